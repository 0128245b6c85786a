#pragma once
#include "demoscene.h"
#include <QPointer>
#include <QString>
#include <QVariantMap>

class QWidget;

// Triggers the assistant for an entry whose plug-in is missing: the loading dialog follows the download,
// the first attempt fails and is retried, and the host is told to show the assistant. Optionally saves
// a picture of the loading dialog ("loading") or of its retry dialog ("retry") as the user sees it.
class TriggerScene : public DemoScene
{
    Q_OBJECT
public:
    TriggerScene(const QString &screenshotPath, const QString &capture, QObject *parent = nullptr);
    QString title() const override { return QStringLiteral("trigger the assistant, plug-in missing"); }
    void run(DemoHost *host) override;

public slots:
    void onShowZELSartoAI(const QVariantMap &params);
    void onPluginLoaded();

private:
    void followLoader();
    void answerRetryDialog();
    void capture(QWidget *dialog, const char *what);

    DemoHost *m_host = nullptr;
    QString m_screenshotPath;
    QString m_capture;
    int m_attempt = 1;
    bool m_captured = false;
};
