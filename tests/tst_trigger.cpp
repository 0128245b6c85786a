// The assistant trigger and the task-pane plug-in download: outcomes, the loading dialog's sequences,
// requests that overlap, and the answer to a receiver.
#include "entry/kplugnloadwidget.h"
#include "entry/ksartoentrymgr.h"
#include "host/hostpluginmanager.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanecontentdlg.h"
#include "host/uikit/vaneprogressbar.h"
#include "hostsim/control/application.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/plugins.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/translators.h"
#include "hostsim/control/uikit.h"
#include "tests/support/answerrecorder.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/loglines.h"
#include "tests/support/rowbuilder.h"
#include "tests/support/toplevels.h"
#include <memory>

using hostsim::Service;

namespace
{
// A trigger loads kWeb unless its request names another plug-in. kTaskPanel belongs to
// downloadSartoPlugin() and isSartoPluginExist(), and kFoo plays the plug-in that a request names
// itself.
const QString kWeb = QStringLiteral("kwebzelsarto");
const QString kTaskPanel = QStringLiteral("ktaskpanelsarto");
const QString kFoo = QStringLiteral("kfoosarto");

QList<KPlugnLoadWidget *> visibleDialogs()
{
    return visibleTopLevels<KPlugnLoadWidget>();
}

// Unlike visibleDialogs(), this also finds a hidden dialog: one sent to the background, or one
// closed and still waiting for its deferred delete.
QList<KPlugnLoadWidget *> allDialogs()
{
    return topLevels<KPlugnLoadWidget>();
}

// The two-argument arg() fills both places in one pass, so a percent sign in the message is not
// expanded again. triggerLog("info", "x") gives "func: KSartoEntryMgr::triggerSarto, info: x".
QString triggerLog(const QString &level, const QString &message)
{
    return QStringLiteral("func: KSartoEntryMgr::triggerSarto, %1: %2").arg(level, message);
}

// Both keys are in the map even when an argument is a null QString, so the tests that leave one
// out cover a blank value and not an absent key. The "tabbar" entry is what the trigger's log
// prints after "entry:".
QVariantMap request(const QString &plugin, const QString &funcKey)
{
    return {{"plugin_name", plugin},
            {"ai_func_key", funcKey},
            {"RunningParams", QVariantMap{{"entry", "tabbar"}}}};
}

// The dialog must not be null. Its delete is deferred, so the buttons in the loop outlive the
// click that closes it.
void closeByUser(KPlugnLoadWidget *dialog, bool escape)
{
    if (escape) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        return;
    }
    for (VaneButton *b : dialog->findChildren<VaneButton *>()) {
        // The close button is told from the others by having no text; the background button, for
        // one, carries a label.
        if (b->text().isEmpty())
            QTest::mouseClick(b, Qt::LeftButton);
    }
}

// Keeps a load pending until the test itself emits progress, success or failure, so that the test
// decides what happens in between. It has to run before the load starts.
void manualLoader(const QString &plugin)
{
    hostsim::LoaderScript manual;
    manual.stepMs = -1;
    hostsim::setLoaderScript(plugin, manual);
}

// A row of outcomes(), named by what differs from the word processor with its assistant configured: the
// host and its loaders, the trigger's parameters, then what the trigger does.
class OutcomeRow : public RowBuilder<OutcomeRow>
{
public:
    // Each row is an unnamed temporary: the setters chain on it, and its destructor adds the row
    // at the end of the statement. A named object would add its row only when its scope ends.
    OutcomeRow(const char *name, const QVariantMap &params) : RowBuilder(name), m_params(params) {}
    ~OutcomeRow()
    {
        // The values go in by position, so this order has to match addColumns() and the types have
        // to be the same.
        QTest::newRow(name()) << m_appId << m_configured << m_tixResourceFeature << m_readyPlugin
                              << m_probeAnswer << m_loadsAtOnce << m_params << m_expectLog << m_expectShown
                              << m_expectDialog << m_expectLoader;
    }
    static void addColumns()
    {
        QTest::addColumn<QString>("appId");
        QTest::addColumn<QStringList>("configured"); // plug-ins the plug-in manager knows
        QTest::addColumn<bool>("tixResourceFeature");
        QTest::addColumn<QString>("readyPlugin"); // HostAppObject::isPluginReady
        QTest::addColumn<int>("probeAnswer");
        QTest::addColumn<bool>("loadsAtOnce");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("expectLog");
        QTest::addColumn<bool>("expectShown");
        QTest::addColumn<bool>("expectDialog");
        QTest::addColumn<QString>("expectLoader");
    }

    // Replaces the configured plug-ins together with the host, because the default list holds only
    // the word processor's kzelsarto. A row can thus pair a host with the wrong assistant, as
    // "presentation assistant missing" does.
    OutcomeRow &app(const QString &appId, const QStringList &configured)
    {
        m_configured = configured;
        return set(m_appId, appId);
    }
    OutcomeRow &configured(const QStringList &plugins) { return set(m_configured, plugins); }
    OutcomeRow &tixResourceFeature() { return set(m_tixResourceFeature, true); }
    OutcomeRow &ready(const QString &plugin) { return set(m_readyPlugin, plugin); }
    OutcomeRow &probeAnswers(int state) { return set(m_probeAnswer, state); }
    OutcomeRow &loadsAtOnce() { return set(m_loadsAtOnce, true); }
    OutcomeRow &logs(const QString &line) { return set(m_expectLog, line); }
    OutcomeRow &shows() { return set(m_expectShown, true); }
    OutcomeRow &opensDialog() { return set(m_expectDialog, true); }
    // Names the one plug-in that gets a loader. outcomes() checks that the others get none, so a
    // row without this call expects no loader at all.
    OutcomeRow &makesLoader(const QString &plugin) { return set(m_expectLoader, plugin); }

private:
    QString m_appId = QStringLiteral("zel");
    QStringList m_configured{QStringLiteral("kzelsarto")};
    bool m_tixResourceFeature = false;
    QString m_readyPlugin;
    // With -1 the probe does not find the plug-in loaded, so the trigger goes on to load it; the
    // row that answers 3 shows the assistant without a dialog.
    int m_probeAnswer = -1;
    bool m_loadsAtOnce = false;
    QVariantMap m_params;
    QString m_expectLog;
    bool m_expectShown = false;
    bool m_expectDialog = false;
    QString m_expectLoader;
};
} // namespace

// Drives a real KSartoEntryMgr against the simulated host. Loads mostly stand still until a test
// ends them, so overlaps and late answers can be played in an exact order.
class TestTrigger : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around each test function, and around each row of one that
    // has data, so no state is meant to pass from one row to the next.
    void init();
    void cleanup();
    void outcomes_data();
    void outcomes();
    void triggerLogsEntryAndVisibility();
    void successShowsThenReportsLoaded();
    void loadedStateRequiredForShow();
    void retryRestartsLoad();
    void closeAbandonsWait();
    void closingAbandonsTheWaitAtOnce_data();
    void closingAbandonsTheWaitAtOnce();
    void triggerAfterCloseBeforeDelete_data();
    void triggerAfterCloseBeforeDelete();
    void sameTriggerAgainKeepsDialog();
    void triggerForAnotherPlugin();
    void triggerInsideRetryDialog();
    void queuedTriggerWhileRetryDialogOpen();
    void pluginExistAsksTaskPanelLoader();
    void downloadAnswers_data();
    void downloadAnswers();
    void downloadAnswersReceiverQueued();
    void downloadSkipsGoneReceiver();
    void downloadLogsBadSlot();
    void downloadRaisesTriggerDialog_data();
    void downloadRaisesTriggerDialog();
    void triggerReplacesDownloadDialog();
    void translationInstalledOnce();
    void loadersGoWhenNothingFollows_data();
    void loadersGoWhenNothingFollows();

private:
    // Made anew by init() and destroyed by cleanup(). outcomes() replaces it once more, after it
    // has set up its own host.
    std::unique_ptr<KSartoEntryMgr> m_mgr;
};

// The host is prepared before the manager exists. State 0 is enough for kzelsarto to count as
// configured, so a trigger gets past that check and reaches the loaders.
void TestTrigger::init()
{
    hostsim::reset();
    hostsim::setPluginState(QStringLiteral("kzelsarto"), 0);
    for (const QString &p : {kWeb, kTaskPanel, kFoo})
        manualLoader(p);
    m_mgr = std::make_unique<KSartoEntryMgr>();
}

// Runs after a failed check too, when dialogs may still be open. The manager goes first, then the
// dialogs left over.
void TestTrigger::cleanup()
{
    m_mgr.reset();
    deleteTopLevels<KPlugnLoadWidget, VaneContentDlg>();
    // Objects released with deleteLater() go only when their event is delivered. Without this they
    // would live on into the next test and upset its counts of dialogs and loaders.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestTrigger::outcomes_data()
{
    OutcomeRow::addColumns();

    const QStringList zel{"kzelsarto"};
    const QVariantMap plain = request(QString(), QString());
    const QVariantMap foo = request(kFoo, "summarise");
    // Three places for the same flag: true inside "custom_params", false inside it, and true at
    // the top level. Only the first one skips the download.
    QVariantMap skip = plain;
    skip.insert("custom_params", QVariantMap{{"skip_download_plugin", true}});
    QVariantMap skipFalse = plain;
    skipFalse.insert("custom_params", QVariantMap{{"skip_download_plugin", false}});
    QVariantMap skipTop = plain;
    skipTop.insert("skip_download_plugin", true);
    const QString info = QStringLiteral("info");

    OutcomeRow("assistant not configured", plain)
        .configured({})
        .logs(triggerLog("error", "The sarto plugin: kzelsarto is not configured!"));
    OutcomeRow("skip download in custom_params", skip)
        .logs(triggerLog(info, "skipDownload and emit sigShowZELSartoAI"))
        .shows();
    OutcomeRow("skip download false loads", skipFalse).opensDialog().makesLoader(kWeb);
    OutcomeRow("skip download at top level is ignored", skipTop).opensDialog().makesLoader(kWeb);
    // For this host and the spreadsheet the log line names sigShowQORSartoAI, while the signal
    // that outcomes() counts is sigShowZELSartoAI in each row. No loader is made here, although
    // the request names kFoo.
    OutcomeRow("presentation shows at once", foo)
        .app("qor", {"kqorsarto"})
        .logs(triggerLog(info, "emit sigShowQORSartoAI"))
        .shows();
    OutcomeRow("presentation assistant missing", foo)
        .app("qor", zel)
        .logs(triggerLog("error", "The sarto plugin: kqorsarto is not configured!"));
    // With the feature on, the spreadsheet needs ktixsartoresource besides its assistant. The row
    // without the feature lists only ktixsarto and still shows.
    OutcomeRow("spreadsheet resource required and missing", plain)
        .app("tix", {"ktixsarto"})
        .tixResourceFeature()
        .logs(triggerLog("error", "The ktixsartoresource is not configured!"));
    OutcomeRow("spreadsheet resource present, plug-in ready", foo)
        .app("tix", {"ktixsarto", "ktixsartoresource"})
        .tixResourceFeature()
        .ready(kFoo)
        .logs(triggerLog(info, "emit sigShowQORSartoAI"))
        .shows();
    OutcomeRow("spreadsheet without the feature, plug-in ready", foo)
        .app("tix", {"ktixsarto"})
        .ready(kFoo)
        .logs(triggerLog(info, "emit sigShowQORSartoAI"))
        .shows();
    // Readiness counts only for the plug-in the request asks for: kWeb is ready, kFoo is wanted,
    // so kFoo is loaded behind a dialog.
    OutcomeRow("spreadsheet, another plug-in ready", foo)
        .app("tix", {"ktixsarto"})
        .ready(kWeb)
        .opensDialog()
        .makesLoader(kFoo);
    // The probe itself needs a loader, so one is made for kWeb even though nothing is loaded and
    // no dialog opens.
    OutcomeRow("probe finds it loaded", plain)
        .probeAnswers(3)
        .logs(triggerLog(info, "emit sigShowZELSartoAI"))
        .shows()
        .makesLoader(kWeb);
    // The load ends inside triggerSarto(), so the signal has already come and no dialog is on
    // screen when the call returns.
    OutcomeRow("load finishes at once", foo)
        .loadsAtOnce()
        .logs(triggerLog(info, "emit sigShowZELSartoAI"))
        .shows()
        .makesLoader(kFoo);
    // These last three rows show that "plugin_name" is followed only together with "ai_func_key";
    // either one alone leads to kWeb.
    OutcomeRow("plugin_name without ai_func_key loads the default", request(kFoo, QString()))
        .opensDialog()
        .makesLoader(kWeb);
    OutcomeRow("ai_func_key without plugin_name loads the default", request(QString(), "summarise"))
        .opensDialog()
        .makesLoader(kWeb);
    OutcomeRow("plugin_name with ai_func_key loads it", foo).opensDialog().makesLoader(kFoo);
}

void TestTrigger::outcomes()
{
    QFETCH(QString, appId);
    QFETCH(QStringList, configured);
    QFETCH(bool, tixResourceFeature);
    QFETCH(QString, readyPlugin);
    QFETCH(int, probeAnswer);
    QFETCH(bool, loadsAtOnce);
    QFETCH(QVariantMap, params);
    QFETCH(QString, expectLog);
    QFETCH(bool, expectShown);
    QFETCH(bool, expectDialog);
    QFETCH(QString, expectLoader);

    // Clears what init() set up, above all its configured kzelsarto, which would spoil the rows
    // where that plug-in must be missing.
    hostsim::reset();
    hostsim::setAppId(appId);
    for (const QString &p : configured)
        hostsim::setPluginState(p, 0);
    hostsim::setFeature(QStringLiteral("TixSartoResource"), tixResourceFeature);
    if (!readyPlugin.isEmpty())
        hostsim::setAppPluginReady(readyPlugin, true);
    // Both plug-ins that a trigger may load get the same script, so a wrong choice shows up in the
    // loader counts and not as a different course.
    for (const QString &p : {kWeb, kFoo}) {
        hostsim::LoaderScript script;
        script.stepMs = -1;
        script.probeAnswer = probeAnswer;
        script.loadsAtOnce = loadsAtOnce;
        hostsim::setLoaderScript(p, script);
    }
    // The new manager is built before the assignment destroys the one from init(). The spy below
    // has to watch the new one, so it comes after this line.
    m_mgr = std::make_unique<KSartoEntryMgr>();
    QSignalSpy shown(m_mgr.get(), &KSartoEntryMgr::sigShowZELSartoAI);

    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), params);

    if (!expectLog.isEmpty())
        QVERIFY2(hasLog(expectLog), qPrintable(expectLog));
    QCOMPARE(shown.count(), expectShown ? 1 : 0);
    // The signal hands on the trigger's whole parameter map unchanged, "custom_params" and
    // "RunningParams" included.
    if (expectShown)
        QCOMPARE(shown.first().first().toMap(), params);
    const QList<KPlugnLoadWidget *> dialogs = visibleDialogs();
    QCOMPARE(dialogs.size(), expectDialog ? 1 : 0);
    if (expectDialog) {
        // A trigger's dialog blocks the whole application and belongs to the main window. A
        // download's dialog does neither, see downloadAnswers().
        QCOMPARE(dialogs.first()->windowModality(), Qt::ApplicationModal);
        QCOMPARE(dialogs.first()->parentWidget(), hostsim::mainWindowWidget());
    }
    // Compares each plug-in in turn: for an expected kFoo the counts must be 0 for kWeb, 1 for
    // kFoo and 0 for kTaskPanel.
    for (const QString &p : {kWeb, kFoo, kTaskPanel})
        QCOMPARE(hostsim::loadersMade(p), p == expectLoader ? 1 : 0);
}

// The log line takes its entry from "RunningParams" and its appName from the second argument;
// "visible:0" goes with the assistant plug-in having been removed.
void TestTrigger::triggerLogsEntryAndVisibility()
{
    hostsim::removePlugin(QStringLiteral("kzelsarto"));
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(QString(), QString()));
    QVERIFY(hasLog(triggerLog("info", "entry:tabbar,appName:zel_tabbarAIEntry_visible, visible:0")));

    // State 3 does not help while the plug-in manager service is away: the trigger still opens no
    // dialog.
    hostsim::setServiceAvailable(Service::PluginMgrInstance, false);
    hostsim::setPluginState(QStringLiteral("kzelsarto"), 3);
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), {});
    QVERIFY(hasLog(triggerLog("error", "The sarto plugin: kzelsarto is not configured!")));
    QVERIFY(visibleDialogs().isEmpty());
}

void TestTrigger::successShowsThenReportsLoaded()
{
    // Both handlers append to one list, so it records the order of the two signals, which two
    // separate spies could not show.
    QStringList order;
    connect(m_mgr.get(), &KSartoEntryMgr::sigShowZELSartoAI, this, [&](const QVariantMap &p) {
        order << QStringLiteral("show:") + p.value("ai_func_key").toString();
    });
    connect(m_mgr.get(), &KSartoEntryMgr::sigPluginLoaded, this, [&] { order << QStringLiteral("loaded"); });
    const QVariantMap params = request(kFoo, "summarise");
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), params);
    QVERIFY(order.isEmpty());
    // The dialog deletes itself later, so it is held in a QPointer, which turns null at that
    // moment and can be waited on.
    QPointer<KPlugnLoadWidget> dialog = visibleDialogs().value(0);
    QVERIFY(dialog);

    // The loader reports a fraction and the bar shows percent: 0.5 becomes 50.
    hostsim::emitLoaderProgress(kFoo, 0.5);
    QCOMPARE(dialog->findChild<VaneProgressBar *>()->value(), 50);
    // Drops the trigger's own log lines, so the checks below can only find what the success
    // handler writes.
    hostsim::clearLogs();
    hostsim::emitLoaderSuccess(kFoo);
    // No event loop runs in between, so both signals are sent from within emitLoaderSuccess(), the
    // show before the loaded report.
    QCOMPARE(order, (QStringList{"show:summarise", "loaded"}));
    QVERIFY(hasLog(QStringLiteral("KSartoEntryMgr::onPluginDownloadSuccess")));
    QVERIFY(hasLog(
        QStringLiteral("func: KSartoEntryMgr::onPluginDownloadSuccess, info: emit sigShowZELSartoAI")));
    QTRY_VERIFY(dialog.isNull());

    // The parameters were used up.
    QMetaObject::invokeMethod(m_mgr.get(), "onPluginDownloadSuccess");
    QCOMPARE(order.size(), 2);
    QVERIFY(hasLog(QStringLiteral("KSartoEntryMgr::onPluginDownloadSuccess plugin state error")));

    // The plug-in is there now: the next trigger shows at once.
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), params);
    // Only a show is added, 2 + 1 = 3. sigPluginLoaded reports a load that was waited for, and
    // this trigger had nothing to wait for.
    QCOMPARE(order.size(), 3);
    QVERIFY(visibleDialogs().isEmpty());
}

void TestTrigger::loadedStateRequiredForShow()
{
    QSignalSpy shown(m_mgr.get(), &KSartoEntryMgr::sigShowZELSartoAI);
    QSignalSpy loaded(m_mgr.get(), &KSartoEntryMgr::sigPluginLoaded);
    hostsim::setPluginState(kWeb, 1);
    const QVariantMap params = request(QString(), QString());
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), params);
    // The loader reports success while the plug-in is still in state 1. The handler checks the
    // state itself, logs an error and sends neither signal.
    hostsim::emitLoaderSuccess(kWeb, false);
    QVERIFY(hasLog(QStringLiteral("KSartoEntryMgr::onPluginDownloadSuccess plugin state error")));
    QVERIFY(shown.isEmpty());
    QVERIFY(loaded.isEmpty());

    // The parameters stayed waiting.
    hostsim::setPluginState(kWeb, 3);
    // Called by name from the same thread, the slot runs before this line returns, so the counts
    // can be checked at once.
    QMetaObject::invokeMethod(m_mgr.get(), "onPluginDownloadSuccess");
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.first().first().toMap(), params);
    QCOMPARE(loaded.count(), 1);
}

void TestTrigger::retryRestartsLoad()
{
    QSignalSpy shown(m_mgr.get(), &KSartoEntryMgr::sigShowZELSartoAI);
    // The hook answers the retry dialog in place of a user; 1 means retry.
    hostsim::setContentDlgExecHook([](VaneContentDlg *) { return 1; });
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(QString(), QString()));
    QCOMPARE(hostsim::loadsStarted(kWeb), 1);
    hostsim::emitLoaderFailed(kWeb);
    QCOMPARE(hostsim::contentDlgExecCount(), 1);
    // The first load plus the retry make two starts. The waiting request survives the failure, so
    // the later success still shows the assistant once.
    QCOMPARE(hostsim::loadsStarted(kWeb), 2);
    QCOMPARE(visibleDialogs().size(), 1);
    QVERIFY(shown.isEmpty());
    hostsim::emitLoaderSuccess(kWeb);
    QCOMPARE(shown.count(), 1);
}

void TestTrigger::closeAbandonsWait()
{
    QSignalSpy shown(m_mgr.get(), &KSartoEntryMgr::sigShowZELSartoAI);
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(QString(), QString()));
    QPointer<KPlugnLoadWidget> dialog = visibleDialogs().value(0);
    closeByUser(dialog, false);
    QTRY_VERIFY(dialog.isNull());
    // The loader lives on while it loads, then goes, since nothing follows it.
    QCOMPARE(hostsim::liveLoaders(kWeb), 1);
    // Nobody waits any more, so nothing is shown, but this success does leave the plug-in loaded.
    // The trigger below relies on that.
    hostsim::emitLoaderSuccess(kWeb);
    QVERIFY(shown.isEmpty());
    QTRY_COMPARE(hostsim::liveLoaders(kWeb), 0);

    // The plug-in is loaded now.
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(QString(), QString()));
    // The count is 1 and not 2: only this trigger was answered, the abandoned one never.
    QCOMPARE(shown.count(), 1);
    QVERIFY(allDialogs().isEmpty());
}

void TestTrigger::closingAbandonsTheWaitAtOnce_data()
{
    QTest::addColumn<bool>("download"); // else a trigger waits
    QTest::addColumn<bool>("escape");   // else the close button
    QTest::newRow("trigger, close button") << false << false;
    QTest::newRow("trigger, Escape") << false << true;
    QTest::newRow("download, close button") << true << false;
    QTest::newRow("download, Escape") << true << true;
}

// The success arrives after the close, before the dialog's deferred delete.
void TestTrigger::closingAbandonsTheWaitAtOnce()
{
    QFETCH(bool, download);
    QFETCH(bool, escape);
    QSignalSpy shown(m_mgr.get(), &KSartoEntryMgr::sigShowZELSartoAI);
    AnswerRecorder receiver;
    // A false return means that the answer is still to come, so the receiver counts as waiting
    // when the dialog is closed.
    if (download)
        QVERIFY(!m_mgr->downloadSartoPlugin(&receiver, QStringLiteral("onAnswer")));
    else
        m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"),
                            request(QString(), QString()));
    QPointer<KPlugnLoadWidget> dialog = visibleDialogs().value(0);
    QVERIFY(dialog);
    closeByUser(dialog, escape);
    // The dialog must still exist here, only hidden. That proves the success below falls between
    // the close and the delete, the gap in which a wait dropped only by the destructor would still
    // be answered.
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());

    const QString plugin = download ? kTaskPanel : kWeb;
    hostsim::emitLoaderSuccess(plugin);
    QTRY_VERIFY(dialog.isNull());
    // The receiver's answer would be a queued call, so the event loop gets a turn before the test
    // concludes that none came.
    QCoreApplication::processEvents();
    QVERIFY(shown.isEmpty());
    QCOMPARE(receiver.answers.size(), 0);
    QTRY_COMPARE(hostsim::liveLoaders(plugin), 0);
}

void TestTrigger::triggerAfterCloseBeforeDelete_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close button") << false;
    QTest::newRow("Escape") << true;
}

// A page's trigger posted before the close click runs while the closed dialog waits for its delete.
void TestTrigger::triggerAfterCloseBeforeDelete()
{
    QFETCH(bool, escape);
    QSignalSpy shown(m_mgr.get(), &KSartoEntryMgr::sigShowZELSartoAI);
    const QVariantMap params = request(QString(), QString());
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), params);
    QPointer<KPlugnLoadWidget> closed = visibleDialogs().value(0);
    // Only posted here. It runs once QTRY_VERIFY below lets the event loop turn, when the first
    // dialog is closed but may not be deleted yet.
    QMetaObject::invokeMethod(m_mgr.get(), "triggerSarto", Qt::QueuedConnection, Q_ARG(QWidget *, nullptr),
                              Q_ARG(QString, QStringLiteral("zel_tabbarAIEntry_visible")),
                              Q_ARG(QVariantMap, params));
    closeByUser(closed, escape);

    QTRY_VERIFY(closed.isNull());
    // The trigger must open a new dialog, because the closed one is about to be deleted and would
    // take the wait with it.
    const QList<KPlugnLoadWidget *> dialogs = visibleDialogs();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first()->windowModality(), Qt::ApplicationModal);
    // The load from the first trigger is still running, so the second one joins its loader and
    // makes no other.
    QCOMPARE(hostsim::loadersMade(kWeb), 1);
    hostsim::emitLoaderSuccess(kWeb);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.first().first().toMap(), params);
    QTRY_VERIFY(allDialogs().isEmpty());
    // Checked again after the event loop has run, in case the old dialog's end causes a second
    // show.
    QCOMPARE(shown.count(), 1);
}

void TestTrigger::sameTriggerAgainKeepsDialog()
{
    QSignalSpy shown(m_mgr.get(), &KSartoEntryMgr::sigShowZELSartoAI);
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(QString(), "first"));
    KPlugnLoadWidget *first = visibleDialogs().value(0);
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(QString(), "second"));
    // The same dialog object stays, with none hidden beside it. Only the waiting parameters are
    // replaced, which is why "second" is what arrives.
    QCOMPARE(allDialogs(), (QList<KPlugnLoadWidget *>{first}));
    QCOMPARE(hostsim::loadersMade(kWeb), 1);
    hostsim::emitLoaderSuccess(kWeb);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.first().first().toMap().value("ai_func_key").toString(), QStringLiteral("second"));
}

void TestTrigger::triggerForAnotherPlugin()
{
    QSignalSpy shown(m_mgr.get(), &KSartoEntryMgr::sigShowZELSartoAI);
    // The pending "plugin_name" names kfoosarto, but without "ai_func_key" the default plug-in loads.
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(kFoo, QString()));
    QPointer<KPlugnLoadWidget> first = visibleDialogs().value(0);
    // The name is sent in upper case and still leads to the loader counted under kFoo, so case
    // does not make it a different plug-in.
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"),
                        request(kFoo.toUpper(), "summarise"));

    // The replaced dialog is hidden at once but deleted later, so for a while both exist and only
    // one may be visible.
    QVERIFY(first);
    QVERIFY(!first->isVisible());
    const QList<KPlugnLoadWidget *> shownDialogs = visibleDialogs();
    QCOMPARE(shownDialogs.size(), 1);
    QPointer<KPlugnLoadWidget> second = shownDialogs.first();
    QVERIFY(second != first);
    QCOMPARE(hostsim::loadersMade(kWeb), 1);
    QCOMPARE(hostsim::loadersMade(kFoo), 1);
    QTRY_VERIFY(first.isNull());
    QVERIFY(second);

    // The first plug-in's success shows nothing: the waiting request is for the other plug-in.
    hostsim::emitLoaderSuccess(kWeb);
    QVERIFY(shown.isEmpty());
    QVERIFY(second->isVisible());

    // The old dialog's late destruction left the pointer to the new one: a third trigger reuses it.
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(kFoo, "summarise"));
    QCOMPARE(allDialogs(), (QList<KPlugnLoadWidget *>{second.data()}));

    hostsim::emitLoaderSuccess(kFoo);
    QCOMPARE(shown.count(), 1);
    // The third trigger's parameters win: the second had the name in upper case, and this one is
    // in kFoo's own spelling.
    QCOMPARE(shown.first().first().toMap().value("plugin_name").toString(), kFoo);
}

void TestTrigger::triggerInsideRetryDialog()
{
    QSignalSpy shown(m_mgr.get(), &KSartoEntryMgr::sigShowZELSartoAI);
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(QString(), QString()));
    QPointer<KPlugnLoadWidget> first = visibleDialogs().value(0);
    // The hook runs inside the failure handling of kWeb. It triggers another plug-in, which
    // replaces the dialog that is asking, and then still answers retry.
    hostsim::setContentDlgExecHook([&](VaneContentDlg *) {
        m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(kFoo, "summarise"));
        return 1;
    });
    hostsim::emitLoaderFailed(kWeb);

    // The dropped dialog neither comes back nor retries.
    QCOMPARE(hostsim::loadsStarted(kWeb), 1);
    QCOMPARE(visibleDialogs().size(), 1);
    QVERIFY(visibleDialogs().first() != first);
    QTRY_VERIFY(first.isNull());
    hostsim::emitLoaderSuccess(kFoo);
    QCOMPARE(shown.count(), 1);
}

// Like triggerInsideRetryDialog(), but without a hook: the retry dialog waits in its own event
// loop, which delivers the posted trigger.
void TestTrigger::queuedTriggerWhileRetryDialogOpen()
{
    QSignalSpy shown(m_mgr.get(), &KSartoEntryMgr::sigShowZELSartoAI);
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(QString(), QString()));
    QPointer<KPlugnLoadWidget> first = visibleDialogs().value(0);
    // A page's trigger arrives queued and runs while the retry dialog asks.
    QMetaObject::invokeMethod(m_mgr.get(), "triggerSarto", Qt::QueuedConnection, Q_ARG(QWidget *, nullptr),
                              Q_ARG(QString, QStringLiteral("zel_tabbarAIEntry_visible")),
                              Q_ARG(QVariantMap, request(kFoo, "summarise")));
    hostsim::emitLoaderFailed(kWeb);

    QTRY_VERIFY(first.isNull());
    QCOMPARE(hostsim::loadsStarted(kWeb), 1);
    QCOMPARE(visibleDialogs().size(), 1);
    // The retry dialog has to close along with the loading dialog it belongs to, or its question
    // would outlive the load it asks about.
    QVERIFY(visibleTopLevels<VaneContentDlg>().isEmpty());
    hostsim::emitLoaderSuccess(kFoo);
    QCOMPARE(shown.count(), 1);
}

void TestTrigger::pluginExistAsksTaskPanelLoader()
{
    hostsim::setPluginState(kWeb, 3);
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(QString(), QString()));
    QCOMPARE(hostsim::loadersMade(kWeb), 1);
    // kWeb is loaded and has a loader, yet the answer is no: the question is about the task-pane
    // plug-in alone, which gets its own loader. The second call reuses that loader.
    QVERIFY(!m_mgr->isSartoPluginExist());
    QCOMPARE(hostsim::loadersMade(kTaskPanel), 1);
    hostsim::setPluginState(kTaskPanel, 3);
    QVERIFY(m_mgr->isSartoPluginExist());
    QCOMPARE(hostsim::loadersMade(kTaskPanel), 1);
}

void TestTrigger::downloadAnswers_data()
{
    QTest::addColumn<int>("probeAnswer");
    QTest::addColumn<bool>("loadsAtOnce");
    QTest::addColumn<bool>("expectResult");
    QTest::addColumn<QString>("expectLog");
    QTest::newRow("already there") << 3 << false << true
                                   << "func: KSartoEntryMgr::downloadSartoPlugin, info: isLoadLocalPlugin";
    QTest::newRow("loads at once")
        << -1 << true << true
        << "func: KSartoEntryMgr::downloadSartoPlugin, info: load emit sigShowZELSartoAI";
    // Here the answer comes later, so the call returns false and a dialog opens. No log line is
    // checked for this row.
    QTest::newRow("must download") << -1 << false << false << QString();
}

void TestTrigger::downloadAnswers()
{
    QFETCH(int, probeAnswer);
    QFETCH(bool, loadsAtOnce);
    QFETCH(bool, expectResult);
    QFETCH(QString, expectLog);
    hostsim::LoaderScript script;
    script.stepMs = -1;
    script.probeAnswer = probeAnswer;
    script.loadsAtOnce = loadsAtOnce;
    hostsim::setLoaderScript(kTaskPanel, script);
    // A loader made for another plug-in does not answer for the task-pane plug-in.
    hostsim::setPluginState(kWeb, 3);
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(QString(), QString()));

    // Attached only after the trigger above, which shows the assistant itself. From here on the
    // download must not send this signal, whichever way it ends.
    QSignalSpy shown(m_mgr.get(), &KSartoEntryMgr::sigShowZELSartoAI);
    AnswerRecorder receiver;
    QCOMPARE(m_mgr->downloadSartoPlugin(&receiver, QStringLiteral("onAnswer")), expectResult);
    QVERIFY(shown.isEmpty());
    if (!expectLog.isEmpty())
        QVERIFY(hasLog(expectLog));
    const QList<KPlugnLoadWidget *> dialogs = visibleDialogs();
    QCOMPARE(dialogs.size(), expectResult ? 0 : 1);
    if (!expectResult) {
        // A download runs beside the user's work: its dialog blocks nothing and has no parent
        // window.
        QCOMPARE(dialogs.first()->windowModality(), Qt::NonModal);
        QVERIFY(!dialogs.first()->parentWidget());
    }
}

void TestTrigger::downloadAnswersReceiverQueued()
{
    AnswerRecorder first, second;
    QVERIFY(!m_mgr->downloadSartoPlugin(&first, QStringLiteral("onAnswer")));
    // The second caller joins the same load and dialog, and both receivers are kept and answered.
    QVERIFY(!m_mgr->downloadSartoPlugin(&second, QStringLiteral("onAnswer")));
    QCOMPARE(allDialogs().size(), 1);
    QSignalSpy shown(m_mgr.get(), &KSartoEntryMgr::sigShowZELSartoAI);
    hostsim::emitLoaderSuccess(kTaskPanel);
    // The answer is posted and not called directly, so no receiver has it yet when the loader's
    // success returns.
    QCOMPARE(first.answers.size(), 0);
    QTRY_COMPARE(first.answers.size(), 1);
    QTRY_COMPARE(second.answers.size(), 1);
    QVERIFY(shown.isEmpty());
}

void TestTrigger::downloadSkipsGoneReceiver()
{
    auto *receiver = new AnswerRecorder;
    QVERIFY(!m_mgr->downloadSartoPlugin(receiver, QStringLiteral("onAnswer")));
    delete receiver;
    hostsim::emitLoaderSuccess(kTaskPanel);
    QCoreApplication::processEvents();
    // A receiver that is gone is skipped before any call is tried, so even the line for a failed
    // call must be missing.
    QCOMPARE(hostsim::countLogs(QStringLiteral("invokeMethod slotName")), 0);
}

void TestTrigger::downloadLogsBadSlot()
{
    AnswerRecorder receiver;
    // The slot name is not checked up front: the call returns false as usual, and the bad name is
    // logged only when the answer is due.
    QVERIFY(!m_mgr->downloadSartoPlugin(&receiver, QStringLiteral("noSuchSlot")));
    hostsim::emitLoaderSuccess(kTaskPanel);
    QVERIFY(hasLog(QStringLiteral(
        "func: KSartoEntryMgr::downloadSartoPlugin, info: invokeMethod slotName: noSuchSlot error")));
}

void TestTrigger::downloadRaisesTriggerDialog_data()
{
    QTest::addColumn<bool>("taskPanelFirst"); // which plug-in finishes first
    QTest::newRow("trigger's plug-in first") << false;
    QTest::newRow("task-pane plug-in first") << true;
}

// Each waiter is answered once, from its own loader, whichever dialog is on screen.
void TestTrigger::downloadRaisesTriggerDialog()
{
    // Two waits at once on two loaders with one dialog: the trigger waits for kWeb, the receiver
    // for kTaskPanel. Both finishing orders have to give one answer each.
    QFETCH(bool, taskPanelFirst);
    QSignalSpy shown(m_mgr.get(), &KSartoEntryMgr::sigShowZELSartoAI);
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(QString(), QString()));
    QPointer<KPlugnLoadWidget> triggerDialog = visibleDialogs().value(0);
    QVERIFY(triggerDialog);
    // Sent to the background first, so that bringing it to the front shows.
    for (VaneButton *b : triggerDialog->findChildren<VaneButton *>()) {
        if (b->text() == QLatin1String("Background loading"))
            QTest::mouseClick(b, Qt::LeftButton);
    }
    QVERIFY(!triggerDialog->isVisible());
    AnswerRecorder receiver;
    QVERIFY(!m_mgr->downloadSartoPlugin(&receiver, QStringLiteral("onAnswer")));

    // Only brought to the front.
    QCOMPARE(allDialogs(), (QList<KPlugnLoadWidget *>{triggerDialog.data()}));
    QVERIFY(triggerDialog->isVisible());
    // The dialog stays modal, so it is still the trigger's own and was not turned into a download
    // dialog. The task-pane load has started without one.
    QCOMPARE(triggerDialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(hostsim::loadsStarted(kTaskPanel), 1);

    for (const QString &plugin :
         taskPanelFirst ? QStringList{kTaskPanel, kWeb} : QStringList{kWeb, kTaskPanel})
        hostsim::emitLoaderSuccess(plugin);
    QCOMPARE(shown.count(), 1);
    QTRY_COMPARE(receiver.answers.size(), 1);
    QTRY_VERIFY(triggerDialog.isNull());
    // One more turn of the event loop, so that a second show or a second answer, if one were
    // queued, would be counted below.
    QCoreApplication::processEvents();
    QCOMPARE(shown.count(), 1);
    QCOMPARE(receiver.answers.size(), 1);
    QTRY_COMPARE(hostsim::liveLoaders(kWeb) + hostsim::liveLoaders(kTaskPanel), 0);
}

void TestTrigger::triggerReplacesDownloadDialog()
{
    QSignalSpy shown(m_mgr.get(), &KSartoEntryMgr::sigShowZELSartoAI);
    AnswerRecorder receiver;
    QVERIFY(!m_mgr->downloadSartoPlugin(&receiver, QStringLiteral("onAnswer")));
    QPointer<KPlugnLoadWidget> downloadDialog = visibleDialogs().value(0);
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(QString(), QString()));
    // Either state will do right after the trigger: already deleted, or hidden and waiting for its
    // delete.
    QVERIFY(!downloadDialog || !downloadDialog->isVisible());
    QTRY_VERIFY(downloadDialog.isNull());
    QCOMPARE(visibleDialogs().size(), 1);

    // The download caller waits on without a dialog of its own.
    hostsim::emitLoaderSuccess(kTaskPanel);
    QTRY_COMPARE(receiver.answers.size(), 1);
    QVERIFY(shown.isEmpty());
    // The dialog on screen belongs to the trigger, which waits for kWeb, so the end of the
    // task-pane load must leave it open.
    QCOMPARE(visibleDialogs().size(), 1);
    hostsim::emitLoaderSuccess(kWeb);
    QCOMPARE(shown.count(), 1);
    QTRY_VERIFY(allDialogs().isEmpty());
    // The receiver's wait ended with its answer, so another success of the same plug-in must not
    // reach it again.
    hostsim::emitLoaderSuccess(kTaskPanel);
    QCoreApplication::processEvents();
    QCOMPARE(receiver.answers.size(), 1);
    QTRY_COMPARE(hostsim::liveLoaders(kWeb) + hostsim::liveLoaders(kTaskPanel), 0);
}

void TestTrigger::translationInstalledOnce()
{
    // An attempt without the translator service must not count as done. Otherwise the trigger
    // below would never install the file once the service is back.
    hostsim::setServiceAvailable(Service::Translator, false);
    AnswerRecorder receiver;
    m_mgr->downloadSartoPlugin(&receiver, QStringLiteral("onAnswer"));
    QCOMPARE(hostsim::translationInstallCount(), 0);
    hostsim::emitLoaderSuccess(kTaskPanel);
    QTRY_VERIFY(allDialogs().isEmpty());

    hostsim::setServiceAvailable(Service::Translator, true);
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(QString(), QString()));
    QCOMPARE(hostsim::translationInstalls(), QStringList{"ksartoentrylite"});
    // The third call finds the translation installed and leaves the count at 1, though it opens a
    // dialog for another plug-in.
    m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(kFoo, "summarise"));
    QCOMPARE(hostsim::translationInstallCount(), 1);
}

void TestTrigger::loadersGoWhenNothingFollows_data()
{
    QTest::addColumn<QString>("course");     // of every load but the last trigger's
    QTest::addColumn<bool>("underDialog");   // it ends while its own dialog is still on screen
    QTest::addColumn<bool>("stillFollowed"); // its load runs on when the next trigger comes
    QTest::newRow("loaded after its dialog went") << "loaded" << false << false;
    QTest::newRow("failed after its dialog went") << "failed" << false << false;
    // Declining the retry ends the load for good, so its loader may go. After an accepted retry
    // the load runs on, hence the different last column in the next row.
    QTest::newRow("failed under its dialog") << "failed" << true << false;
    QTest::newRow("retried under its dialog") << "retried" << true << true;
    QTest::newRow("retried under its dialog, loaded within the retry") << "retried at once" << true << false;
    QTest::newRow("still loading") << "loading" << false << true;
}

// Many triggers, each naming its own plug-in: a loader goes once its load has ended and no dialog and no
// waiter follows it; the last trigger's dialog follows its own.
void TestTrigger::loadersGoWhenNothingFollows()
{
    QFETCH(QString, course);
    QFETCH(bool, underDialog);
    QFETCH(bool, stillFollowed);
    const int count = 60;
    QStringList plugins;
    for (int i = 0; i < count; ++i) {
        plugins << QStringLiteral("kplugin%1sarto").arg(i);
        // The script must be in place before the trigger makes the loader. Each load then stays
        // open until end() closes it.
        manualLoader(plugins.last());
    }
    const QStringList earlier = plugins.mid(0, count - 1);
    auto liveTotal = [&plugins] {
        int live = 0;
        for (const QString &p : plugins)
            live += hostsim::liveLoaders(p);
        return live;
    };
    // "failed" and both "retried" courses report a failure, and the hook's answer then tells them
    // apart. "loading" does nothing.
    auto end = [&course](const QString &plugin) {
        if (course == QLatin1String("loaded"))
            hostsim::emitLoaderSuccess(plugin);
        else if (course != QLatin1String("loading"))
            hostsim::emitLoaderFailed(plugin);
    };
    const bool retry = course.startsWith(QLatin1String("retried"));
    hostsim::setContentDlgExecHook([retry](VaneContentDlg *) { return retry ? 1 : 0; });

    for (const QString &p : plugins) {
        m_mgr->triggerSarto(nullptr, QStringLiteral("zel_tabbarAIEntry_visible"), request(p, "summarise"));
        // The last plug-in is left out, because its dialog has to stay on screen for the checks
        // after the loop.
        if (underDialog && p != plugins.last()) {
            if (course == QLatin1String("retried at once")) {
                // Set after the trigger, so the running load is not touched and only the one that
                // the retry starts ends at once.
                hostsim::LoaderScript atOnce;
                atOnce.endsAtOnce = true;
                hostsim::setLoaderScript(p, atOnce);
            }
            end(p);
        }
    }
    // By now each earlier dialog has been replaced by the next trigger's, so these loads end with
    // nobody following them.
    if (!underDialog) {
        for (const QString &p : earlier)
            end(p);
    }

    // The replaced dialogs are gone, and what they let go of with them.
    QTRY_COMPARE(allDialogs().size(), 1);
    // Loaders go by deferred delete as well, so those events are delivered before the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Either all 60 loaders are alive, the 59 earlier ones because their loads still run, or only
    // the last trigger's is left.
    QCOMPARE(liveTotal(), stillFollowed ? count : 1);
    QCOMPARE(hostsim::liveLoaders(plugins.last()), 1);
    QCOMPARE(visibleDialogs().size(), 1);
    if (stillFollowed) {
        // Their loads end now, followed by nobody.
        for (const QString &p : earlier)
            hostsim::emitLoaderSuccess(p);
        QTRY_COMPARE(liveTotal(), 1);
    }
    // Ends the only wait left. After it neither a loader nor a dialog may remain, hidden ones
    // included.
    hostsim::emitLoaderSuccess(plugins.last());
    QTRY_COMPARE(liveTotal(), 0);
    QTRY_VERIFY(allDialogs().isEmpty());
}

HOSTSIM_TEST_MAIN(TestTrigger)
#include "tst_trigger.moc"
