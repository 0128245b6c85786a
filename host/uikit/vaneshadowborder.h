#pragma once
#include "host/hostglobal.h"
#include <QColor>
#include <QPoint>
#include <QWidget>

struct VaneShadowBorderPrivate;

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    VaneShadowBorderPrivate *d;
};
