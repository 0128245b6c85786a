#pragma once
#include "host/hostglobal.h"
#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QWidget>

// The UI kit's drop shadow: a window of its own behind a host widget that follows it.
class HOST_API VaneShadowBorder : public QWidget
{
    Q_OBJECT
public:
    // The kit's painting methods and fundamental styles; their meaning is the kit's.
    enum PaintingMethod { DialogPainting = 3 };
    enum FundamentalStyle { DialogStyle = 3 };

    VaneShadowBorder(QWidget *parent, QWidget *host, bool flag, int value);
    ~VaneShadowBorder() override;

    void setPaintingMethod(int method);
    void setRetainZOrderToParent(bool retain);
    void setFundamentalStyle(int style);
    void setShadowGrabToHostCorner(bool grab);
    void setRadius(int radius);
    void setShadowOffset(const QPoint &offset);
    void setShadowWidth(int width);
    void setShadowColor(const QColor &color);

    QWidget *hostWidget() const { return m_host; }
    int radius() const { return m_radius; }
    QPoint shadowOffset() const { return m_offset; }
    int shadowWidth() const { return m_width; }
    QColor shadowColor() const { return m_color; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    QPointer<QWidget> m_host;
    int m_paintingMethod = 0;
    bool m_retainZOrder = false;
    int m_fundamentalStyle = 0;
    bool m_grabToHostCorner = false;
    int m_radius = 0;
    QPoint m_offset;
    int m_width = 0;
    QColor m_color;
};
