#pragma once
#include "demoscene.h"
#include <QPointer>
#include <QString>

class QUrl;
class QWidget;

// The AI-tips reminder: loads the reminder configuration of demo/reminder-config.json (one window per type),
// triggers an AI entry for a certified user who has not accepted the AI agreements, and plays the user in
// the "agreement" dialog (ticks the box, confirms); prints the signing and the button action. With
// --capture aitips it saves the dialog as first shown.
class AiTipsScene : public DemoScene
{
    Q_OBJECT
public:
    AiTipsScene(const QString &screenshotPath, const QString &capture, QObject *parent = nullptr);
    QString title() const override { return QStringLiteral("AI-tips reminder and consent dialog"); }
    void run(DemoHost *host) override;

public slots:
    void onTipsResult(bool goOn);
    void onAccepted(const QString &requestId, bool ok, bool accepted);
    void onOpenUrl(const QUrl &url);

private:
    void waitForConfiguration();
    void trigger();
    void play();
    void afterDialog();

    DemoHost *m_host = nullptr;
    QString m_screenshotPath;
    bool m_capture = false;
    int m_polls = 0;
};
