#pragma once
// The agreement dialog's network error toast: an icon, the message and a close button; it closes itself
// two seconds after it was made, however often it is shown again.
#include "host/uikit/vanewidget.h"
#include <QTimer>

class VaneLabel;

class KCertificationToastWidget : public VaneWidget
{
    Q_OBJECT
public:
    explicit KCertificationToastWidget(QWidget *parent = nullptr);

    void setText(const QString &text);
    // Sizes the toast to its message on one line, or wraps the message when that would be wider than the
    // given width.
    void fitWithin(int maxWidth);

public slots:
    void onCloseWidget();
    void onDelayClose();

private:
    // A child as well, so that its state can be looked at from outside.
    QTimer m_closeTimer{this};
    VaneLabel *m_textLabel = nullptr;
};
