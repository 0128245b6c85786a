/*
 * Makes two requests through the manager, one after the other, and gets each answer in a slot that
 * it passed by name. The answer to the refused address starts the real request, play() then acts
 * as the loaded page, and closeByPage() closes it once the dialog's own check is due. Each step
 * starts the next by a slot call or a timer, so the scene is over only when finished() is emitted,
 * either by the last answer or by play() when no dialog is found.
 */
#include "verificationscene.h"
#include "demohost.h"
#include "host/web/cefviewwidget.h"
#include "hostsim/control/reports.h"
#include "hostsim/control/web.h"
#include "tests/support/dialogcapture.h"
#include "tests/support/toplevels.h"
#include <QDir>
#include <QTimer>
#include <QVariantMap>

namespace
{
const char *const kPage = "https://vas.zel.example/ai/privilege?from=demo";

int pageErrorReports()
{
    int count = 0;
    // Each comparison adds 0 or 1. The count covers whatever the report list holds, not just what
    // came since the scene began, and looks at the event's name only.
    for (const hostsim::ReportEvent &event : hostsim::reports())
        count += event.name == QLatin1String("vas_dialog_result");
    return count;
}
} // namespace

// The path and the capture name are folded into one flag, so play() can save without testing the
// path again.
VerificationScene::VerificationScene(const QString &screenshotPath, const QString &capture, QObject *parent)
    : DemoScene(parent), m_screenshotPath(screenshotPath),
      m_capture(!screenshotPath.isEmpty() && capture == QLatin1String("verification"))
{
}

// The slot's bare name travels with this object and is resolved at run time, so a method named
// here has to stay a slot and keep its bool parameter.
QString VerificationScene::ask(const QString &url, const char *slot)
{
    const QVariantMap params{{QStringLiteral("reason_code"), 2103}, {QStringLiteral("isNewRealName"), false}};
    QString requestId;
    // The return value needs a direct call, so the manager has to live on this thread. If the call
    // fails, the id stays empty.
    QMetaObject::invokeMethod(m_host->manager(), "showAuthPrivilegeWebWidget",
                              Q_RETURN_ARG(QString, requestId), Q_ARG(QString, url),
                              Q_ARG(QVariantMap, params), Q_ARG(QObject *, this),
                              Q_ARG(QString, QString::fromLatin1(slot)));
    return requestId;
}

void VerificationScene::run(DemoHost *host)
{
    // Set before ask(), which uses it and whose answer may arrive while the call is still running.
    m_host = host;
    host->print(QStringLiteral(
        "-- an access check is told to show a page that is no web page: file:///tmp/page.html"));
    ask(QStringLiteral("file:///tmp/page.html"), "onRefusedResult");
}

void VerificationScene::onRefusedResult(bool result)
{
    m_host->print(
        QStringLiteral("answer to onRefusedResult: %1 (refused, no dialog)").arg(result ? "true" : "false"));
    m_host->print(QStringLiteral("-- the AI service asks for its verification page (reason code 2103)"));
    // The second request starts only from the first one's answer, so the two do not overlap.
    const QString requestId = ask(QString::fromLatin1(kPage), "onVerificationResult");
    m_host->print(QStringLiteral("showAuthPrivilegeWebWidget -> request %1").arg(requestId));
    // Lets this slot and the request call return before play() looks for a visible dialog.
    QTimer::singleShot(0, this, &VerificationScene::play);
}

void VerificationScene::play()
{
    const QList<QWidget *> dialogs = visibleTopLevels<QWidget>("KAuthPrivilegeWebWidget");
    auto *view = dialogs.isEmpty() ? nullptr : dialogs.first()->findChild<CefViewWidget *>();
    // The timer that leads on to the page closing the dialog would not be started, so the scene
    // emits finished() here itself.
    if (!view) {
        m_host->fail(QStringLiteral("the verification dialog did not show"));
        emit finished();
        return;
    }
    m_dialog = dialogs.first();
    m_host->print(QStringLiteral("the verification dialog is shown, %1 x %2, modal: %3")
                      .arg(m_dialog->width())
                      .arg(m_dialog->height())
                      .arg(m_dialog->isModal() ? "yes" : "no"));
    // Readiness and the successful load both come before the script count is read, so scripts that
    // the dialog runs on either are included.
    hostsim::cefViewPageReady(view);
    hostsim::cefViewFinishLoad(view, true);
    m_host->print(QStringLiteral("the page loads; the dialog runs %1 script(s) on it")
                      .arg(hostsim::cefViewScripts(view).size()));
    // What the page's "confirmAuthWidgetLoadSuccess" call does through the page handle.
    QMetaObject::invokeMethod(m_dialog, "setHasExtensionApi", Q_ARG(bool, true));
    m_host->print(QStringLiteral("the page announces the extension API"));
    // Taken while the page is up and the dialog is sure to be open; closeByPage() comes later.
    if (m_capture) {
        if (composeOverHost(m_host->window(), m_dialog).save(m_screenshotPath))
            m_host->print(QStringLiteral("screenshot of the verification dialog saved to %1")
                              .arg(QDir(m_screenshotPath).absolutePath()));
        else
            m_host->fail(QStringLiteral("could not write the screenshot %1").arg(m_screenshotPath));
    }
    // Past the dialog's 700 ms check.
    QTimer::singleShot(800, this, &VerificationScene::closeByPage);
}

void VerificationScene::closeByPage()
{
    // The API was announced before the dialog's check, so the count shows whether that check still
    // reported an error.
    m_host->print(QStringLiteral("700 ms later: %1 page error report(s)").arg(pageErrorReports()));
    auto *view = m_dialog ? m_dialog->findChild<CefViewWidget *>() : nullptr;
    m_host->print(QStringLiteral("-- the page closes the dialog"));
    // Closing brings the manager's answer to onVerificationResult(), which ends the scene.
    hostsim::cefViewClose(view);
}

void VerificationScene::onVerificationResult(bool result)
{
    m_host->print(QStringLiteral("answer to onVerificationResult: %1 (the dialog is gone; the page reports "
                                 "its outcome through the extension API)")
                      .arg(result ? "true" : "false"));
    emit finished();
}
