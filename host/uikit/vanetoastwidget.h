#pragma once
// The UI kit's toast: a short message near an anchor (or centred on its screen) that hides itself.
#include "vanewidgetcontainerwindow.h"

class VaneToastWidgetPrivate;

class HOST_API VaneToastWidget : public VaneWidgetContainerWindow
{
    Q_OBJECT
public:
    // The kit's message types; their meaning is the kit's.
    enum MessageType { NoticeMessage = 2 };

    explicit VaneToastWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Tool);
    ~VaneToastWidget() override;

    void setMessageType(int type);
    void setAutoHide(bool on);
    void setAutoVisible(bool on);
    void setShowUpDuration(int ms);
    int showUpDuration() const;
    void setShowOffDuration(int ms);
    void setDefaultCloseButtonVisible(bool visible);

    // Shows the toast by the anchor, or centred on the screen without one; with auto hide on it closes
    // itself after its show-up and show-off durations.
    void showToast(QWidget *anchor, Qt::Alignment alignment);

private:
    VaneToastWidgetPrivate *d;
};
