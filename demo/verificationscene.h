#pragma once
#include "demoscene.h"
#include <QPointer>
#include <QString>

class QWidget;

// The AI service asks for a verification page (reason code 2103): the host opens it through the manager,
// the page loads at its size, announces the extension API and closes the dialog. An address that is no web
// page is refused. With --capture verification it saves the dialog as shown.
class VerificationScene : public DemoScene
{
    Q_OBJECT
public:
    VerificationScene(const QString &screenshotPath, const QString &capture, QObject *parent = nullptr);
    QString title() const override { return QStringLiteral("verification dialog"); }
    void run(DemoHost *host) override;

public slots:
    void onVerificationResult(bool result);
    void onRefusedResult(bool result);

private:
    QString ask(const QString &url, const char *slot);
    void play();
    void closeByPage();

    DemoHost *m_host = nullptr;
    QString m_screenshotPath;
    bool m_capture = false;
    QPointer<QWidget> m_dialog;
};
