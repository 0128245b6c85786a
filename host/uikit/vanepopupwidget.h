#pragma once
#include "vanewidgetcontainerwindow.h"

class VanePopupWidgetPrivate;

// The UI kit's popup: a container window that hides itself again; the kit ignores a reopening right after
// a hide unless the hidden-time detection is reset.
class HOST_API VanePopupWidget : public VaneWidgetContainerWindow
{
    Q_OBJECT
public:
    explicit VanePopupWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VanePopupWidget() override;

    void hidePopup();
    void invalidateHiddenTimeDetection();

private:
    VanePopupWidgetPrivate *d;
};
