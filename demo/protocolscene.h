#pragma once
#include "demoscene.h"
#include <QPointer>
#include <QString>

class QUrl;
class QWidget;

// Asks the add-in for the agreement dialog through the manager, plays the user (ticks the box, confirms)
// and prints how the chain ends: accepted for a certified user, handed over to the real-name dialog for one
// who is not. With --capture protocol it saves the dialog as first shown and with its error toast after an
// agree failure.
class ProtocolScene : public DemoScene
{
    Q_OBJECT
public:
    ProtocolScene(const QString &screenshotPath, const QString &capture, QObject *parent = nullptr);
    QString title() const override { return QStringLiteral("agreement dialog"); }
    void run(DemoHost *host) override;

public slots:
    void onProtocolResult(bool result);
    void onCertificationFinish(bool result);
    void onHandOver();
    // Every URL the add-in opens comes here: nothing leaves the demo.
    void onOpenUrl(const QUrl &url);

private:
    void open();
    void play();
    void confirm();
    void captureToast();
    void save(const QString &path, QWidget *dialog, QWidget *toast, const char *what);

    DemoHost *m_host = nullptr;
    QString m_screenshotPath;
    bool m_capture = false;
    bool m_captureRealName = false;
    QPointer<QWidget> m_dialog;
    int m_round = 0;
    bool m_failedOnce = false;
};
