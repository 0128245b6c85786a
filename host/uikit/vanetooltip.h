#pragma once
#include "vanepopupwidget.h"
#include <QIcon>

class VaneToolTipPrivate;

// The UI kit's tooltip: a default text line in a popup by an anchor widget, with an arrow towards it.
class HOST_API VaneToolTip : public VanePopupWidget
{
    Q_OBJECT
public:
    explicit VaneToolTip(QWidget *parent = nullptr);
    ~VaneToolTip() override;

    QString defaultText() const;
    void applyThemeClass(const QString &themeClass);
    void setAnchorSpacing(int spacing);
    void setArrowVisible(bool visible);
    void setArrowSize(const QSize &size);
    void setArrowIcon(const QIcon &icon);
    // The kit's popup directions; their meaning is the kit's (3: above the anchor).
    void setPopupDirection(int direction, bool flag, int first, int second);
    void setRelatedWindow(QWidget *window);
    void resetHiddenTimeDetection();
    void popupAt(QWidget *anchor, bool flag, bool plainWindow, bool last);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VaneToolTipPrivate *d;
};
