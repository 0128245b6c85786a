#pragma once
// The UI kit's toast: a short message near an anchor (or centred on its screen) that hides itself.
#include "vanewidgetcontainerwindow.h"

class QTimer;

class HOST_API VaneToastWidget : public VaneWidgetContainerWindow
{
    Q_OBJECT
public:
    // The kit's message types; their meaning is the kit's.
    enum MessageType { NoticeMessage = 2 };

    explicit VaneToastWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Tool);
    ~VaneToastWidget() override;

    void setMessageType(int type);
    int messageType() const { return m_messageType; }
    void setAutoHide(bool on);
    bool autoHide() const { return m_autoHide; }
    void setAutoVisible(bool on);
    bool autoVisible() const { return m_autoVisible; }
    void setShowUpDuration(int ms);
    int showUpDuration() const { return m_showUpDuration; }
    void setShowOffDuration(int ms);
    int showOffDuration() const { return m_showOffDuration; }
    void setDefaultCloseButtonVisible(bool visible);
    bool isDefaultCloseButtonVisible() const { return m_closeButtonVisible; }

    // Shows the toast by the anchor, or centred on the screen without one; with auto hide on it closes
    // itself after its show-up and show-off durations.
    void showToast(QWidget *anchor, Qt::Alignment alignment);
    QWidget *anchorWidget() const { return m_anchor; }
    Qt::Alignment toastAlignment() const { return m_alignment; }
    int showCount() const { return m_showCount; }

private:
    int m_messageType = 0;
    bool m_autoHide = false;
    bool m_autoVisible = true;
    int m_showUpDuration = 3000;
    int m_showOffDuration = 300;
    bool m_closeButtonVisible = false;
    QWidget *m_anchor = nullptr;
    Qt::Alignment m_alignment;
    int m_showCount = 0;
    QTimer *m_hideTimer = nullptr;
};
