/*
 * Scripts a download that fails once and then succeeds, and reacts to it from the loader's
 * progress signal and the manager's two signals. run() sets up the simulated state and the
 * connections before it invokes the trigger, then hooks the loader that the call created. Full
 * progress of the first attempt schedules the answer to the retry dialog, whose click starts the
 * second attempt, and the plug-in's arrival ends the scene. m_attempt says which attempt a
 * progress value belongs to, and m_captured limits the scene to one picture.
 */
#include "triggerscene.h"
#include "demohost.h"
#include "host/hostplugindependloader.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanecontentdlg.h"
#include "host/uikit/vanelabel.h"
#include "host/uikit/vaneshadowborder.h"
#include "hostsim/control/plugins.h"
#include "hostsim/control/uikit.h"
#include "tests/support/dialogcapture.h"
#include "tests/support/toplevels.h"
#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace
{
const QString kPlugin = QStringLiteral("kwebzelsarto");

// Null when no such window is visible; callers test for that.
QWidget *visibleTopLevel(const char *className)
{
    return visibleTopLevels(className).value(0);
}
} // namespace

TriggerScene::TriggerScene(const QString &screenshotPath, const QString &capture, QObject *parent)
    : DemoScene(parent), m_screenshotPath(screenshotPath), m_capture(capture)
{
}

void TriggerScene::run(DemoHost *host)
{
    m_host = host;
    // The assistant of the word processor is configured; the trigger's default plug-in is not there yet.
    hostsim::setPluginState(QStringLiteral("kzelsarto"), 0);
    hostsim::removePlugin(kPlugin);
    hostsim::LoaderScript script;
    // The script fits the tests in followLoader(): 1.0 marks the end of an attempt, and 0.6 is the
    // first value above 0.5, where the loading picture is taken. The outcomes below are one per
    // attempt, first a failure and then a success.
    script.progress = {0.08, 0.21, 0.37, 0.6, 0.74, 0.9, 1.0};
    script.outcomes = {false, true};
    script.stepMs = 150;
    hostsim::setLoaderScript(kPlugin, script);

    QObject *mgr = host->manager();
    // These connections are matched by text at run time. If a signal or slot signature changes,
    // the code still compiles, but Qt only prints a warning and the slot is not called.
    connect(mgr, SIGNAL(sigShowZELSartoAI(QVariantMap)), this, SLOT(onShowZELSartoAI(QVariantMap)));
    connect(mgr, SIGNAL(sigPluginLoaded()), this, SLOT(onPluginLoaded()));

    const QVariantMap params{{"RunningParams", QVariantMap{{"entry", "tabbarAIEntry"}}},
                             {"custom_params", QVariantMap{{"from", "demo"}}}};
    host->print(QStringLiteral("-- the user clicks the AI button: triggerSarto(zel_tabbarAIEntry_visible)"));
    // Invoked by name, so the argument types have to match the method's exactly. On the manager's
    // own thread the call completes before the next line, which lets followLoader() find the
    // loader.
    QMetaObject::invokeMethod(mgr, "triggerSarto", Q_ARG(QWidget *, nullptr),
                              Q_ARG(QString, QStringLiteral("zel_tabbarAIEntry_visible")),
                              Q_ARG(QVariantMap, params));
    followLoader();
    if (QWidget *dialog = visibleTopLevel("KPlugnLoadWidget"))
        host->print(QStringLiteral("loading dialog shown (%1, modal: %2)")
                        .arg(dialog->findChildren<VaneLabel *>().value(0)->text(),
                             dialog->isModal() || dialog->windowModality() != Qt::NonModal ? "yes" : "no"));
}

void TriggerScene::followLoader()
{
    // Loaders are looked up as children of the manager, so this works only once the trigger has
    // created one. Those for other plug-ins are left alone.
    for (HostPluginDependLoader *loader : m_host->manager()->findChildren<HostPluginDependLoader *>()) {
        if (loader->pluginName() != kPlugin)
            continue;
        // With the scene as context object the connection ends when the scene is destroyed, so the
        // captured pointer is not used afterwards.
        connect(loader, &HostPluginDependLoader::dependLoadProgress, this, [this](double fraction) {
            QWidget *dialog = visibleTopLevel("KPlugnLoadWidget");
            QString shown;
            // The dialog holds several labels; the theme class picks the one with the progress
            // text. The text stays empty when no dialog is visible.
            for (VaneLabel *label : dialog ? dialog->findChildren<VaneLabel *>() : QList<VaneLabel *>()) {
                if (hostsim::themeClass(label) == QLatin1String("KPlugnLoadWidget_contentLabel"))
                    shown = label->text();
            }
            m_host->print(QStringLiteral("attempt %1: progress %2, the dialog shows %3")
                              .arg(m_attempt)
                              .arg(fraction)
                              .arg(shown));
            // On attempt 2 the values 0.6, 0.74, 0.9 and 1.0 all pass this test, but capture()
            // acts on the first only.
            if (m_capture == QLatin1String("loading") && m_attempt == 2 && fraction > 0.5 && dialog)
                capture(dialog, "loading dialog");
            // Full progress comes before the failure is shown, so the answer waits 500 ms for the
            // retry dialog. Attempt 2 succeeds and needs no answer.
            if (m_attempt == 1 && fraction >= 1.0)
                QTimer::singleShot(500, this, &TriggerScene::answerRetryDialog);
        });
    }
}

void TriggerScene::answerRetryDialog()
{
    // Runs while the retry dialog is open.
    auto *dlg = qobject_cast<VaneContentDlg *>(visibleTopLevel("VaneContentDlg"));
    if (!dlg) {
        m_host->print(QStringLiteral("no retry dialog"));
        return;
    }
    // Prints 1 and moves on to 2. This has to come before the click below, since the progress of
    // the new attempt is judged by m_attempt.
    m_host->print(QStringLiteral("attempt %1 failed").arg(m_attempt++));
    m_host->print(QStringLiteral("retry dialog \"%1\" - \"%2\" [%3]")
                      .arg(hostsim::contentDlgTitle(dlg), hostsim::contentDlgContent(dlg),
                           hostsim::contentDlgButtonText(dlg, 0)));
    // Taken before the click, which closes the dialog.
    if (m_capture == QLatin1String("retry"))
        capture(dlg, "retry dialog");
    m_host->print(QStringLiteral("-- the user clicks %1").arg(hostsim::contentDlgButtonText(dlg, 0)));
    hostsim::contentDlgButton(dlg, 0)->click();
}

void TriggerScene::onShowZELSartoAI(const QVariantMap &params)
{
    // Both the map and the JSON object keep their keys sorted, so the same parameters print as the
    // same text.
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(params)).toJson(QJsonDocument::Compact);
    m_host->print(QStringLiteral("signal sigShowZELSartoAI(%1)").arg(QString::fromUtf8(json)));
}

void TriggerScene::onPluginLoaded()
{
    m_host->print(QStringLiteral("signal sigPluginLoaded()"));
    // Other capture names do not belong to this scene, so a missing picture is a failure only for
    // these two.
    const bool capturesHere = m_capture == QLatin1String("loading") || m_capture == QLatin1String("retry");
    if (!m_screenshotPath.isEmpty() && capturesHere && !m_captured)
        m_host->fail(QStringLiteral("the %1 dialog never showed: no screenshot written").arg(m_capture));
    // Emitted from the event loop, after the manager's signal has returned, so whoever handles
    // finished() does not run inside that emission.
    QTimer::singleShot(0, this, &DemoScene::finished);
}

void TriggerScene::capture(QWidget *dialog, const char *what)
{
    if (m_captured || m_screenshotPath.isEmpty())
        return;
    // Set before the write, so a failed write is reported once: it is not tried again at the next
    // progress value, and onPluginLoaded() does not report it a second time.
    m_captured = true;
    // What the user sees: the host window with the dialog and its shadow window centred above it.
    const QPixmap canvas = composeOverHost(m_host->window(), dialog);
    if (canvas.save(m_screenshotPath))
        m_host->print(QStringLiteral("screenshot of the %1 saved to %2")
                          .arg(QLatin1String(what), QDir(m_screenshotPath).absolutePath()));
    else
        m_host->fail(QStringLiteral("could not write the screenshot %1").arg(m_screenshotPath));
}
