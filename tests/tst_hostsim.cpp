// The simulated host's own contract, which every other suite leans on: one reset brings back every slice, the
// dialog hooks answer a modal run at once, and the message dialog gives its contents room.
#include "host/hostaccountsdk.h"
#include "host/hostapplication.h"
#include "host/hostconfigstore.h"
#include "host/hostentrycontrol.h"
#include "host/hostfunctions.h"
#include "host/hostjsonhelper.h"
#include "host/hostplugindependloader.h"
#include "host/hostpluginmanager.h"
#include "host/hostservices.h"
#include "host/hostsettings.h"
#include "host/kdyxcomb.h"
#include "host/uikit/vanecheckbox.h"
#include "host/uikit/vanecontentdlg.h"
#include "host/uikit/vanedrawhelper.h"
#include "host/uikit/vanestyle.h"
#include "host/web/websafety.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/configcentre.h"
#include "hostsim/control/configstore.h"
#include "hostsim/control/domains.h"
#include "hostsim/control/jsonhelper.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/plugins.h"
#include "hostsim/control/reports.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/settings.h"
#include "hostsim/control/skin.h"
#include "hostsim/control/translators.h"
#include "hostsim/control/uikit.h"
#include "hostsim/control/web.h"
#include "tests/support/hostsimtest.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkRequest>
#include <QPointer>
#include <functional>

namespace
{

// A change to one slice, and whether that slice shows its default again.
struct SliceChange {
    // Must move the slice off its default in a way isDefault can see, or the row fails before it
    // reaches the reset.
    std::function<void()> change;
    // Called three times in a row: before the change, after it and after the reset. Some checks
    // act on the host themselves, by writing a log line or opening a dialog, so they must give a
    // true result again on a later call.
    std::function<bool()> isDefault;
};

// An address inside this program, by which the translators find the calling module.
const int kAddressInProgram = 0;

// The rows use the result without a null check, so they need the host application to be running.
HostApplication *app()
{
    return HostApplication::instance();
}

// A dialog of the module's kind: a VaneDialog subclass that builds itself in its constructor.
class BuiltDialog : public VaneDialog
{
public:
    // The name is set in the subclass constructor, so a hook that finds it knows that the whole
    // object was built and not just its VaneDialog base.
    BuiltDialog() { setObjectName(QStringLiteral("built")); }
};

} // namespace

// Lets a SliceChange travel through a test data column and QFETCH. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(SliceChange)

class TestHostSim : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void resetBringsBackEverySlice_data();
    void resetBringsBackEverySlice();
    void dialogHookAnswersEveryDialog_data();
    void dialogHookAnswersEveryDialog();
    void contentDlgHookOnlyForTheMessageDialog();
    void openHookMayDeleteTheDialog();
    void contentDlgFitsItsContent_data();
    void contentDlgFitsItsContent();
    void countingLoggerKeepsNoLinesAndStillGuardsSecrets();
    void loggerGuardsEverySignatureToken();
};

void TestHostSim::init()
{
    // Also clears up after a row that failed halfway, so that its change does not reach the next
    // one.
    hostsim::reset();
}

void TestHostSim::resetBringsBackEverySlice_data()
{
    QTest::addColumn<SliceChange>("slice");
    // Packs the two functions into one column value. A new slice needs just one more call, with a
    // change and a check that answers false after it.
    const auto row = [](const char *name, std::function<void()> change, std::function<bool()> isDefault) {
        QTest::newRow(name) << SliceChange{std::move(change), std::move(isDefault)};
    };

    row(
        "application: withheld service",
        [] { hostsim::setServiceAvailable(hostsim::Service::AccountSdk, false); },
        [] { return app()->getAccountSDK() != nullptr; });
    row(
        "application: capability", [] { hostsim::setIntranet(true); },
        [] { return !ambrel::isSupported(kHostIntranetEdition); });
    row(
        "application: feature", [] { hostsim::setFeature(QStringLiteral("Dyxcomb"), true); },
        [] { return !corvo::features::support(QStringLiteral("Dyxcomb")); });
    // Two places hold the name, the host's own and Qt's. The check wants both back at "zel", so a
    // reset that restored only one would fail.
    row(
        "application: name", [] { hostsim::setAppId(QStringLiteral("rhe")); },
        [] {
            return corvo::appName() == QLatin1String("zel") &&
                   QCoreApplication::applicationName() == QLatin1String("zel");
        });
    row(
        "domains", [] { hostsim::setDomainUrl(QStringLiteral("account"), QStringLiteral("https://a.test")); },
        [] { return app()->getDomainMgr()->getDomainUrl(QStringLiteral("account")).isEmpty(); });
    row(
        "reports", [] { app()->getDcInfo()->postGeneralEvent(QStringLiteral("ev"), {}, 0, 0, 0, false); },
        [] { return hostsim::reports().isEmpty(); });
    row(
        "logger", [] { HostLogger::writeInfo(QStringLiteral("tag"), QStringLiteral("line")); },
        [] { return hostsim::logLines().isEmpty(); });
    // The mode cannot be read directly, so the check clears the log, writes one line and counts:
    // one line kept means recording is on, none means counting only. Clearing first keeps earlier
    // lines out of the count.
    row(
        "logger: counting only", [] { hostsim::setLogRecording(false); },
        [] {
            hostsim::clearLogs();
            HostLogger::writeInfo(QStringLiteral("tag"), QStringLiteral("line"));
            return hostsim::logLines().size() == 1;
        });
    row(
        "translators",
        [] { app()->translator()->installPluginTranslation(QStringLiteral("m"), {}, &kAddressInProgram); },
        [] { return hostsim::translationInstallCount() == 0; });
    row(
        "account: signed in", [] { hostsim::setAccount(QString(), true, QStringLiteral("u1")); },
        [] { return !app()->getAccountSDK()->getAccount(QString())->isLoggedIn(); });
    row(
        "account: removed", [] { hostsim::removeAccount(QStringLiteral("ktaskpanelsarto")); },
        [] { return app()->getAccountSDK()->getAccount(QStringLiteral("ktaskpanelsarto")) != nullptr; });
    row(
        "plugins: state", [] { hostsim::setPluginState(QStringLiteral("p"), kHostPluginLoaded); },
        [] { return app()->getPluginMgr()->getPlugin(QStringLiteral("p")) == nullptr; });
    row(
        "plugins: loading", [] { hostsim::setPluginManagerLoadFinished(false, false); },
        [] { return app()->getPluginMgr()->isLoadFinished(); });
    row(
        "plugins: config path",
        [] { hostsim::setPluginConfigPath(QStringLiteral("m"), QStringLiteral("/x")); },
        [] { return ambrel::pluginconfig::getPluginPath(QStringLiteral("m"), QString()).isEmpty(); });
    // The loader is a temporary that is gone at the end of the statement. The check still sees it,
    // because it asks how many were made and not how many are alive.
    row(
        "plugins: loaders made", [] { HostPluginDependLoader(nullptr, QStringLiteral("p")); },
        [] { return hostsim::loadersMade(QStringLiteral("p")) == 0; });
    row(
        "plugins: ready", [] { hostsim::setAppPluginReady(QStringLiteral("p"), true); },
        [] { return !app()->appObject(QString())->isPluginReady(QStringLiteral("p")); });
    row(
        "configuration centre", [] { hostsim::setDyxcombAvailable(false); },
        [] { return KDyxcomb::getInstance() != nullptr; });
    row(
        "entry policy", [] { hostsim::setEntryNeedHide(QStringLiteral("cmd"), true); },
        [] { return !corvo::entrycontrol::isEntryNeedHide(QStringLiteral("cmd")); });
    // Checks the write count and the stored value together, so a reset that emptied the store but
    // kept the count would be caught.
    row(
        "configuration store",
        [] {
            corvo::configstore::flushWrite(QStringLiteral("k"), 1, nullptr, {},
                                           corvo::configstore::WriteOptions{});
        },
        [] {
            return hostsim::configStoreWriteCount() == 0 &&
                   !hostsim::configStoreValue(QString(), QStringLiteral("k")).isValid();
        });
    row(
        "settings", [] { HostPluginsSettings(false).setValue(QStringLiteral("k"), 1); },
        [] { return !hostsim::settingValue(QStringLiteral("plugins"), QStringLiteral("k")).isValid(); });
    row(
        "skin: dark", [] { hostsim::setDarkSkin(true); }, [] { return !VaneDrawHelper::isDarkSkin(); });
    row(
        "skin: manager", [] { hostsim::setSkinManagerAvailable(false); },
        [] { return hostsim::skinManager() != nullptr; });
    row(
        "skin: sub-packages", [] { hostsim::recordSkinSubPackage(QStringLiteral("m")); },
        [] { return hostsim::skinSubPackageCount() == 0; });
    // At the default scale a length of 10 stays 10; after the change to 2 it must come out
    // different.
    row(
        "ui kit: scale", [] { hostsim::setDpiScale(2); }, [] { return VaneStyle::dpiScaled(10) == 10; });
    // The check opens a real dialog. Without a hook it becomes visible and the count goes from 0
    // to 1. With the hook it is answered unseen, and the count reaches 2. After the reset it is
    // visible again with a count of 1, which shows that the counter was reset along with the hook.
    row(
        "ui kit: dialog hook", [] { hostsim::setDialogExecHook([](VaneDialog *) { return 7; }); },
        [] {
            BuiltDialog dialog;
            dialog.open();
            return dialog.isVisible() && hostsim::dialogExecCount() == 1;
        });
    // The brackets are never closed, so the parse cannot succeed. By default the helper reports
    // that as false; with exceptions let through, the parser's throw ends in the catch block,
    // which counts as not default.
    row(
        "json helper", [] { hostsim::setJsonHelperPassesExceptions(true); },
        [] {
            Json::Value value;
            try {
                return !HostJsonHelper::parseJsonString(value, QString(2000, QLatin1Char('[')));
            } catch (...) {
                return false;
            }
        });
    row(
        "web: scripted load reply",
        [] {
            // With this reply the load is answered inside loadURL, so nothing is pending when the
            // check asks; that is how it differs from the default.
            hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Now, QString(), 404});
        },
        [] {
            // Made anew for each check and destroyed on return, so the load it starts does not
            // outlast the check.
            WebViewContainer container(nullptr, 0, QString(), false, QString());
            container.loadURL(QStringLiteral("https://a.test"));
            // The default answers from the event loop.
            return hostsim::webLoadPending(&container);
        });
    row(
        "web: URL check", [] { hostsim::setCheckUrlFilter([](const QString &) { return false; }); },
        [] { return corvo::safety::checkUrl(QStringLiteral("https://a.test")); });
}

void TestHostSim::resetBringsBackEverySlice()
{
    QFETCH(SliceChange, slice);
    // Shows that the check recognises the default before anything is changed. Together with the
    // opposite result after the change, it rules out a check that gives the same answer whatever
    // the state.
    QVERIFY(slice.isDefault());
    slice.change();
    QVERIFY(!slice.isDefault());
    hostsim::reset();
    QVERIFY(slice.isDefault());
}

void TestHostSim::dialogHookAnswersEveryDialog_data()
{
    QTest::addColumn<bool>("contentDlg");
    QTest::addColumn<bool>("viaOpen");
    QTest::newRow("VaneDialog subclass, exec") << false << false;
    QTest::newRow("VaneDialog subclass, open") << false << true;
    QTest::newRow("message dialog, exec") << true << false;
    QTest::newRow("message dialog, open") << true << true;
}

void TestHostSim::dialogHookAnswersEveryDialog()
{
    QFETCH(bool, contentDlg);
    QFETCH(bool, viaOpen);
    // The cast gives both branches of the conditional one pointer type; without it the two
    // unrelated subclasses would not compile.
    std::unique_ptr<VaneDialog> dialog(contentDlg ? static_cast<VaneDialog *>(new VaneContentDlg(0))
                                                  : new BuiltDialog);
    bool built = false;
    hostsim::setDialogExecHook([&](VaneDialog *d) {
        // Tests the pointer and the final type. A hook called while the base constructor was still
        // running would find no VaneContentDlg and no object name, and built would stay false.
        built = d == dialog.get() && (contentDlg ? qobject_cast<VaneContentDlg *>(d) != nullptr
                                                 : d->objectName() == QLatin1String("built"));
        return 5;
    });
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    if (viaOpen) {
        dialog->open();
    } else {
        // The hook's number is the return value of exec(); open() returns nothing, so for it the
        // number is checked through result() below.
        QCOMPARE(dialog->exec(), 5);
    }
    // Answered on the caller's stack, with the dialog fully built.
    QVERIFY(built);
    QCOMPARE(dialog->result(), 5);
    QVERIFY(!dialog->isVisible());
    // An answered open() emits finished once, as its caller has no return value to go by; an
    // answered exec() emits none.
    QCOMPARE(finished.size(), viaOpen ? 1 : 0);
    QCOMPARE(hostsim::dialogExecCount(), 1);
    // A message dialog is counted in both counters, 1 and 1; any other dialog only in the general
    // one, 1 and 0.
    QCOMPARE(hostsim::contentDlgExecCount(), contentDlg ? 1 : 0);
}

void TestHostSim::contentDlgHookOnlyForTheMessageDialog()
{
    int contentAnswers = 0;
    hostsim::setContentDlgExecHook([&](VaneContentDlg *) {
        ++contentAnswers;
        return 3;
    });
    // Without a dialog hook, any other dialog runs as it would: open() shows it.
    BuiltDialog plain;
    plain.open();
    QVERIFY(plain.isVisible());
    // Closes the dialog again, since the same object is run a second time further down.
    plain.reject();
    VaneContentDlg message(0);
    QCOMPARE(message.exec(), 3);
    QCOMPARE(contentAnswers, 1);

    // With both, the message dialog keeps its own hook.
    hostsim::setDialogExecHook([](VaneDialog *) { return 4; });
    // The answer is 3 and not 4, so the more specific hook wins over the general one.
    QCOMPARE(message.exec(), 3);
    QCOMPARE(plain.exec(), 4);
    QCOMPARE(contentAnswers, 2);
    // The four runs are plain.open(), message.exec() twice and plain.exec(). The open() counts
    // although no hook answered it; the two message runs make up the 2 below.
    QCOMPARE(hostsim::dialogExecCount(), 4);
    QCOMPARE(hostsim::contentDlgExecCount(), 2);
}

void TestHostSim::openHookMayDeleteTheDialog()
{
    // A QPointer turns null when its object is deleted, which is how the last line sees that the
    // hook's delete took place.
    QPointer<VaneDialog> dialog = new BuiltDialog;
    hostsim::setDialogExecHook([](VaneDialog *d) {
        // The dialog goes while its own open() is still on the stack, so open() must not touch the
        // object once the hook has returned.
        delete d;
        return 1;
    });
    dialog->open();
    QVERIFY(dialog.isNull());
}

void TestHostSim::contentDlgFitsItsContent_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("rowTexts"); // a row of a check box and these labels; empty: no row
    const QString longText =
        QStringLiteral("This assistant writes, summarises and translates with you. Please "
                       "read and accept its agreements before you go on with your work.");
    const QStringList longRow{QStringLiteral("I have read and agree to"),
                              QStringLiteral("the Service Agreement"), QStringLiteral("and"),
                              QStringLiteral("the Privacy Policy"),
                              QStringLiteral(", and allow my content to be processed")};
    // The rows go from no wrapping and no custom row to both at once. The last adds a row of five
    // labels, which asks for width while the wrapped text asks for height.
    QTest::newRow("short text") << QStringLiteral("Go on?") << QStringList();
    QTest::newRow("wrapped text") << longText << QStringList();
    QTest::newRow("wrapped text and a short row") << longText << QStringList{QStringLiteral("I agree")};
    QTest::newRow("wrapped text and a wide row") << longText << longRow;
}

void TestHostSim::contentDlgFitsItsContent()
{
    QFETCH(QString, content);
    QFETCH(QStringList, rowTexts);
    // Built as the module builds its consent dialog: content and custom row set before the first show.
    VaneContentDlg dialog(1);
    dialog.setTitle(QStringLiteral("Before you start"));
    dialog.setContent(content);
    if (!rowTexts.isEmpty()) {
        auto *row = new QWidget(&dialog);
        // The margin on the widget itself moves its layout down by 16 pixels, leaving a gap
        // between the text and the row; the layout adds no margin of its own.
        row->setContentsMargins(0, 16, 0, 0);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *box = new VaneCheckBox(1, row);
        box->setFixedSize(16, 16);
        layout->addWidget(box);
        for (const QString &text : rowTexts)
            layout->addWidget(new QLabel(text, row));
        // Takes up the spare width at the end, so the labels stay next to each other and are not
        // spread over the row.
        layout->addStretch();
        dialog.setCustomContentWidget(row, -1, 0);
    }
    dialog.show();
    // Sizes are final only after the window has been shown and laid out, so measuring earlier
    // would check provisional numbers.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    for (QWidget *child : dialog.findChildren<QWidget *>()) {
        // Hidden children get no room from a layout, so their sizes would say nothing.
        if (!child->isVisibleTo(&dialog))
            continue;
        const auto *label = qobject_cast<QLabel *>(child);
        const QString name = QString::fromLatin1(child->metaObject()->className()) + QLatin1Char(' ') +
                             (label ? label->text().left(20) : child->objectName());
        // As layouts read it: a minimum size set on the widget stands in for its hint.
        const QSize set = child->minimumSize(), hint = child->minimumSizeHint();
        // The box above has a fixed size, so its minimum of 16 by 16 counts, whatever its hint. A
        // label without a minimum reports 0 and is measured by its hint. Width and height are
        // decided separately.
        const QSize least(set.width() > 0 ? set.width() : hint.width(),
                          set.height() > 0 ? set.height() : hint.height());
        QVERIFY2(child->width() >= least.width() && child->height() >= least.height(),
                 qPrintable(QStringLiteral("%1: %2x%3, at least %4x%5")
                                .arg(name)
                                .arg(child->width())
                                .arg(child->height())
                                .arg(least.width())
                                .arg(least.height())));
        // A wrapped text gets the height of all its lines at the width it was given.
        if (child->hasHeightForWidth())
            QVERIFY2(child->height() >= child->heightForWidth(child->width()),
                     qPrintable(QStringLiteral("%1: %2 high, needs %3")
                                    .arg(name)
                                    .arg(child->height())
                                    .arg(child->heightForWidth(child->width()))));
        // Catches a child that is large enough but cut off at the dialog's edge. Its position is
        // relative to its own parent, so it is mapped first: a label at x 40 in a row at x 24 lies
        // at x 64 in the dialog.
        QVERIFY2(dialog.rect().contains(QRect(child->mapTo(&dialog, QPoint()), child->size())),
                 qPrintable(name));
    }
}

void TestHostSim::countingLoggerKeepsNoLinesAndStillGuardsSecrets()
{
    // Makes "sid-123" the session of a signed-in user, which is what turns the second line below
    // into a secret.
    hostsim::signIn(QStringLiteral("u1"), QStringLiteral("sid-123"));
    QStringList secretLines;
    hostsim::setSecretLoggedHandler([&](const hostsim::LogLine &line) { secretLines.append(line.text); });
    hostsim::setLogRecording(false);
    HostLogger::writeInfo(QStringLiteral("tag"), QStringLiteral("plain"));
    HostLogger::writeError(QStringLiteral("tag"), QStringLiteral("cookie sid-123"));
    QVERIFY(hostsim::logLines().isEmpty());
    // Both lines are counted although neither is kept, so code that only needs the number can run
    // without storing text.
    QCOMPARE(hostsim::logLinesWritten(), 2);
    QCOMPARE(secretLines, QStringList{QStringLiteral("cookie sid-123")});
    // The handler refers to the local list, so it is removed before that list goes out of scope.
    hostsim::setSecretLoggedHandler(nullptr);
}

// Any token the signer issued, the first as well as the last, anywhere in a line; a near miss is no secret.
void TestHostSim::loggerGuardsEverySignatureToken()
{
    HostAuthProvider *signer = HostApplication::instance()->getAccountSDK()->getAuthProvider();
    QStringList tokens;
    // Three tokens give a first, a middle and a last one: the outer two are logged whole, the
    // middle one only in altered form.
    for (int i = 0; i < 3; ++i) {
        QNetworkRequest request;
        signer->signRequest(request, QStringLiteral("POST"), QStringLiteral("https://example.test/"));
        tokens.append(QString::fromUtf8(request.rawHeader("X-Sim-Signature")));
    }
    QStringList secretLines;
    hostsim::setSecretLoggedHandler([&](const hostsim::LogLine &line) { secretLines.append(line.text); });
    // The token follows other characters without a space and has text after it, so a guard that
    // compared whole lines or whole words would miss it.
    const QString first = QStringLiteral("zsig zsig") + tokens.first() + QStringLiteral(" tail");
    const QString last = tokens.last();
    HostLogger::writeInfo(QStringLiteral("tag"), first);
    HostLogger::writeInfo(QStringLiteral("tag"), last);
    // The middle token without its last character: matching only the beginning of a token must not
    // raise an alarm.
    HostLogger::writeInfo(QStringLiteral("tag"), tokens.at(1).chopped(1));
    // Four characters replace the token's first five, so the text is one character short at the
    // front while its end is unchanged.
    HostLogger::writeInfo(QStringLiteral("tag"), QStringLiteral("zsig") + tokens.at(1).mid(5));
    // Expects just the two complete tokens, in the order written. A near miss that was reported
    // would make the list longer.
    QCOMPARE(secretLines, (QStringList{first, last}));
    hostsim::setSecretLoggedHandler(nullptr);
}

HOSTSIM_TEST_MAIN(TestHostSim)
#include "tst_hostsim.moc"
