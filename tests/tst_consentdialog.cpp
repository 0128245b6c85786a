// The AI-tips consent dialog and its record: the converter's defaults, the report fields, the modal run with
// its box, links, hover tip and title icon, on real kit widgets offscreen.
#include "access/dialogs/kprivilegeprivacywidget.h"
#include "access/dialogs/kvesperconfigtodialoginfo.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanecheckbox.h"
#include "host/uikit/vaneclickablelabel.h"
#include "host/uikit/vanetooltip.h"
#include "hostsim/control/domains.h"
#include "hostsim/control/icons.h"
#include "hostsim/control/privilege.h"
#include "hostsim/control/reports.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/uikit.h"
#include "hostsim/control/web.h"
#include "module/ksartoentrycontext.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/toplevels.h"
#include <QDesktopServices>
#include <QJsonDocument>
#include <QPainter>
#include <QSignalSpy>

namespace
{

const char *const kOrigin = "https://privacy.example.test";
const char *const kLogo = ":/icons_svg/other/zel_ai_logo.svg";

// Stands in for the browser: QDesktopServices calls open() by its name for the schemes registered
// in initTestCase, so it has to stay a slot of a Q_OBJECT class.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QJsonObject agreementEntry(int agreementType)
{
    QJsonObject entry = json(R"({"win_type": "agreement", "title": "ZEL AI", "desc": "Please agree", )"
                             R"("service_url": "https://docs.example.test/service", )"
                             R"("privacy_url": "https://docs.example.test/privacy", )"
                             R"("button_config": {"button_text": "Agree and go on", )"
                             R"("button_hover_text": "Tick the box first"}})");
    entry.insert(QStringLiteral("agreement_type"), agreementType);
    return entry;
}

// The flag is set after convert because the converter leaves it to the caller. convert's result is
// not looked at, as the entries used here are not empty.
PrivacyDialogInfo infoOf(const QJsonObject &entry, bool agreementCase)
{
    PrivacyDialogInfo info;
    KVesperConfigToDialogInfo::convert(entry, info);
    info.isAgreementCase = agreementCase;
    return info;
}

QImage imageOf(const QIcon &icon)
{
    // A fixed size and pixel format make two icons comparable with ==, which for images also
    // compares the format.
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage builtInLogo()
{
    // The logo is drawn to a 16 by 16 pixmap and wrapped in an icon again, so what is compared is
    // the raster picture and not the file's own rendering at another size.
    return imageOf(QIcon(QIcon(QString::fromLatin1(kLogo)).pixmap(16, 16)));
}

QIcon filled(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// The dialog's underlined links, service then privacy.
QList<VaneClickableLabel *> links(QWidget *dialog)
{
    QList<VaneClickableLabel *> found;
    for (VaneClickableLabel *label : dialog->findChildren<VaneClickableLabel *>()) {
        // Underline mode 2 tells the licence links from the Agree label, which is clickable too.
        // The order is that of the dialog's children, and the tests rely on it to click service
        // before privacy.
        if (hostsim::underlineMode(label) == 2)
            found.append(label);
    }
    return found;
}

VaneClickableLabel *agreeLabel(QWidget *dialog)
{
    for (VaneClickableLabel *label : dialog->findChildren<VaneClickableLabel *>()) {
        if (hostsim::underlineMode(label) != 2)
            return label;
    }
    return nullptr;
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
}

// The names of the reports posted, each with its click name when it has one.
QStringList reportTrail()
{
    QStringList trail;
    // A click report reads name:button, such as ai_remindclick:close; one without click_btn stays
    // a bare name, such as ai_remind. One list of strings lets the tests compare content and order
    // together.
    for (const hostsim::ReportEvent &event : hostsim::reports())
        trail.append(event.fields.contains(QStringLiteral("click_btn"))
                         ? event.name + QLatin1Char(':') + event.fields.value(QStringLiteral("click_btn"))
                         : event.name);
    return trail;
}

// Opens the dialog as the reminder does: the answers it gave by the time the call returned.
QList<bool> openAndAnswer(KPrivilegePrivacyWidget *dialog, const PrivacyDialogInfo &info)
{
    QSignalSpy spy(dialog, &KPrivilegePrivacyWidget::sigAnswered);
    dialog->openWithInfo(info);
    QList<bool> answers;
    for (const QList<QVariant> &arguments : qAsConst(spy))
        answers.append(arguments.value(0).toBool());
    return answers;
}

} // namespace

class TestConsentDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void convert_data();
    void convert();
    void reportParams_data();
    void reportParams();
    void run_data();
    void run();
    void links_data();
    void links();
    void hoverTip_data();
    void hoverTip();
    void titleIcon();
    void cachedTitleIcon();
    void opensWithoutALoopOfItsOwn_data();
    void opensWithoutALoopOfItsOwn();

private:
    // The URL handlers point at this object for the whole run, so it lives in the test class and
    // not in one test.
    UrlRecorder m_urls;
};

void TestConsentDialog::initTestCase()
{
    KSartoEntryContext::instance()->initResources();
    // The handlers are registered once and stay for all tests; without them a clicked link would
    // open the desktop's browser.
    for (const char *scheme : {"https", "http", ""})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "open");
}

void TestConsentDialog::init()
{
    // The reset comes first so that it cannot wipe the domain set after it. The recorder belongs
    // to the test, so it is emptied separately.
    hostsim::reset();
    hostsim::setDomainUrl(QStringLiteral("privacy"), QString::fromLatin1(kOrigin));
    m_urls.urls.clear();
}

void TestConsentDialog::cleanup()
{
    // Several hooks capture locals of the finished test by reference, so the hook must go before
    // another dialog can run it. cleanup also runs after a failed check.
    hostsim::setDialogExecHook(nullptr);
    // The hover tip goes with a deferred delete.
    QTRY_VERIFY(topLevels<VaneToolTip>().isEmpty());
}

void TestConsentDialog::convert_data()
{
    QTest::addColumn<QJsonObject>("entry");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariantMap>("expected");
    const QString origin = QString::fromLatin1(kOrigin);
    // A row lists just the fields it cares about; convert() skips the others. These are the values
    // filled in for missing keys, with both links built on the privacy domain.
    const QVariantMap defaults{
        {"preChecked", false},
        {"originalSwitch", false},
        {"buttonText", ""},
        // The default text in its own context.
        {"buttonHoverText", QCoreApplication::translate("KVesperConfigToDialogInfo", "Read and Confirm")},
        {"serviceUrl", origin + "/policies/agreements/ZEL-AI"},
        {"privacyUrl", origin + "/policies/privacy/ZEL-AI"},
        {"privacyIds", "90,109"},
        {"winType", ""}};
    // An empty entry must return false and leave the record alone: the title put there beforehand
    // has to survive.
    QTest::newRow("empty entry: no record")
        << QJsonObject() << false << QVariantMap{{"title", "untouched"}, {"isAgreementCase", true}};
    QTest::newRow("no button_config: defaults") << json(R"({"title": "T"})") << true << defaults;
    QVariantMap typeZero = defaults;
    typeZero.insert("winType", "agreement");
    QTest::newRow("agreement_type 0: unticked")
        << json(R"({"win_type": "agreement", "agreement_type": 0})") << true << typeZero;
    QVariantMap typeOne = typeZero;
    typeOne.insert("preChecked", true);
    QTest::newRow("agreement_type 1: ticked")
        << json(R"({"win_type": "agreement", "agreement_type": 1})") << true << typeOne;
    // Type 2 ticks the box as well, so 1 is not the one value that does. No default may replace a
    // value the entry gives.
    QTest::newRow("every field given")
        << json(R"({"win_type": "realname", "agreement_type": 2, "original_switch": true, "title": "T", )"
                R"("titleicon_url": "https://cdn.example.test/a.png", "desc": "D", )"
                R"("service_url": "https://s.example.test", "privacy_url": "https://p.example.test", )"
                R"("privacyIds": "7,8", )"
                R"("button_config": {"button_text": "Go", "button_hover_text": "Hover"}})")
        << true
        << QVariantMap{{"preChecked", true},
                       {"originalSwitch", true},
                       {"title", "T"},
                       {"titleIconUrl", "https://cdn.example.test/a.png"},
                       {"desc", "D"},
                       {"buttonText", "Go"},
                       {"buttonHoverText", "Hover"},
                       {"serviceUrl", "https://s.example.test"},
                       {"privacyUrl", "https://p.example.test"},
                       {"privacyIds", "7,8"},
                       {"winType", "realname"},
                       {"isAgreementCase", true}};
}

void TestConsentDialog::convert()
{
    QFETCH(QJsonObject, entry);
    QFETCH(bool, ok);
    QFETCH(QVariantMap, expected);
    PrivacyDialogInfo info;
    info.title = QStringLiteral("untouched");
    // The caller's flag: the converter leaves it.
    info.isAgreementCase = true;
    QCOMPARE(KVesperConfigToDialogInfo::convert(entry, info), ok);
    const QVariantMap actual{
        {"isAgreementCase", info.isAgreementCase}, {"preChecked", info.preChecked},
        {"originalSwitch", info.originalSwitch},   {"title", info.title},
        {"titleIconUrl", info.titleIconUrl},       {"desc", info.desc},
        {"buttonText", info.buttonText},           {"buttonHoverText", info.buttonHoverText},
        {"serviceUrl", info.serviceUrl},           {"privacyUrl", info.privacyUrl},
        {"privacyIds", info.privacyIds},           {"winType", info.winType}};
    // The loop walks the expected keys, so the row decides what is checked. A key misspelt in a
    // row finds an invalid value in actual and fails instead of passing unnoticed.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QCOMPARE(actual.value(it.key()), it.value());
}

void TestConsentDialog::reportParams_data()
{
    QTest::addColumn<QJsonObject>("entry");
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<QString>("clickName");
    QTest::addColumn<QVariantMap>("expected");
    const QVariantMap comp{{"comp", "zel"}};
    // A null value stands for a field that must be absent: with no click name there is no
    // click_btn at all. Title and description are joined by an underscore, T and D giving T_D, and
    // the middle of product_name comes from comp.
    QTest::newRow("no button_config")
        << json(R"({"win_type": "agreement", "title": "T", "desc": "D"})") << comp << QString()
        << QVariantMap{{"remind_pop_style", "pop-up"},
                       {"rp", "1"},
                       {"platform", "pc"},
                       {"product_name", "zel-zel-pc"},
                       {"remind_button_jump_type", ""},
                       {"remind_url", ""},
                       {"remind_content_writing", "T_D"},
                       {"remind_button_writing", ""},
                       {"win_type", "agreement"},
                       {"comp", "zel"},
                       {"click_btn", QVariant()}};
    // The jump type names the object whose link is used, so L1 is taken and the link beside it,
    // "no", must be ignored.
    QTest::newRow("innerurl: the named object's link")
        << json(R"({"button_config": {"jump_type": "innerurl", "innerurl": {"link": "L1"}, "link": "no"}})")
        << comp << QStringLiteral("confirm")
        << QVariantMap{
               {"remind_button_jump_type", "innerurl"}, {"remind_url", "L1"}, {"click_btn", "confirm"}};
    QTest::newRow("in_browser_mode: the button's own link")
        << json(R"({"button_config": {"jump_type": "in_browser_mode", "link": "L2", "button_text": "B"}})")
        << comp << QString() << QVariantMap{{"remind_url", "L2"}, {"remind_button_writing", "B"}};
    QTest::newRow("another jump type: no address")
        << json(R"({"button_config": {"jump_type": "app", "link": "L3"}})") << comp << QString()
        << QVariantMap{{"remind_button_jump_type", "app"}, {"remind_url", ""}};
    // Extra fields are laid over the built ones: "mine" replaces the click name "close" and "mac"
    // replaces "pc". product_name still ends in pc, so it does not follow the platform, and the
    // number 1 arrives as text.
    QTest::newRow("extra platform and click_btn win")
        << json(R"({"win_type": "no_agreement"})")
        << QVariantMap{{"comp", "et"}, {"platform", "mac"}, {"click_btn", "mine"}, {"agreement_checkboxs", 1}}
        << QStringLiteral("close")
        << QVariantMap{{"platform", "mac"},
                       {"click_btn", "mine"},
                       {"product_name", "zel-et-pc"},
                       {"agreement_checkboxs", "1"}};
}

void TestConsentDialog::reportParams()
{
    QFETCH(QJsonObject, entry);
    QFETCH(QVariantMap, extra);
    QFETCH(QString, clickName);
    QFETCH(QVariantMap, expected);
    const KPrivilegePrivacyWidget dialog(entry, {});
    const QHash<QString, QString> fields = dialog.buildReportParams(extra, clickName);
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        // An empty text is not a null variant, so a row with an empty remind_url goes to the
        // comparison. The default given to value() keeps that strict: a missing field would
        // otherwise read as empty and pass.
        if (it.value().isNull())
            QVERIFY2(!fields.contains(it.key()), qPrintable(it.key()));
        else
            QCOMPARE(fields.value(it.key(), QStringLiteral("<absent>")), it.value().toString());
    }
}

void TestConsentDialog::run_data()
{
    QTest::addColumn<bool>("agreementCase");
    QTest::addColumn<int>("agreementType");
    // Actions are clicks made in turn; checkboxs is the tick state the click report must carry
    // when the dialog ends.
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("checkboxs");
    // Confirm on an unticked box must leave the dialog open, which the close after it needs; had
    // it ended the dialog, the run would be marked as ended early.
    QTest::newRow("agreement, unticked: confirm does nothing, then closed")
        << true << 0 << QStringList{"confirm", "close"} << false << "0";
    QTest::newRow("agreement, unticked: Agree label, then confirm")
        << true << 0 << QStringList{"confirm", "agree", "confirm"} << true << "1";
    QTest::newRow("agreement, Agree label twice unticks")
        << true << 0 << QStringList{"agree", "agree", "confirm", "close"} << false << "0";
    QTest::newRow("agreement, ticked: one confirm") << true << 1 << QStringList{"confirm"} << true << "1";
    // A ticked box is still reported as 1 when the user closes, so the tick and the consent are
    // separate results.
    QTest::newRow("agreement, ticked: title-bar close") << true << 1 << QStringList{"close"} << false << "1";
    QTest::newRow("not the agreement case: confirm") << false << 0 << QStringList{"confirm"} << true << "0";
    QTest::newRow("not the agreement case: close") << false << 0 << QStringList{"close"} << false << "0";
}

void TestConsentDialog::run()
{
    QFETCH(bool, agreementCase);
    QFETCH(int, agreementType);
    QFETCH(QStringList, actions);
    QFETCH(bool, confirmed);
    QFETCH(QString, checkboxs);
    const QJsonObject entry = agreementEntry(agreementType);
    QPointer<KPrivilegePrivacyWidget> dialog =
        new KPrivilegePrivacyWidget(entry, {{"comp", "zel"}, {"entryId", "e1"}});
    dialog->setVesperResource(QStringLiteral("AIZELNRSR1001"), QStringLiteral("mk-7"));

    QStringList trailAtShow;
    bool hasRow = false;
    bool initiallyTicked = false;
    QString confirmText;
    bool endedEarly = false;
    QStringList rowTexts;
    hostsim::setDialogExecHook([&](VaneDialog *d) {
        auto *content = static_cast<VaneContentDlg *>(d);
        trailAtShow = reportTrail();
        QWidget *row = hostsim::contentDlgCustomWidget(content);
        hasRow = row != nullptr;
        for (QLabel *label :
             row ? row->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly) : QList<QLabel *>())
            rowTexts.append(label->text());
        auto *box = d->findChild<VaneCheckBox *>();
        initiallyTicked = box && box->isChecked();
        confirmText = hostsim::contentDlgButtonText(content, 2);
        int result = -1;
        // Heard while the hook runs only: the kit ends a played dialog again with the answer.
        QObject scope;
        connect(d, &QDialog::finished, &scope, [&result](int r) { result = r; });
        for (const QString &action : actions) {
            if (result != -1) {
                endedEarly = true;
                break;
            }
            if (action == QLatin1String("confirm"))
                click(hostsim::contentDlgButton(content, 2));
            else if (action == QLatin1String("agree"))
                click(agreeLabel(d));
            else
                click(hostsim::contentDlgCloseButton(content));
        }
        return result;
    });
    // Answered once, though the kit ends a played dialog twice.
    QCOMPARE(openAndAnswer(dialog, infoOf(entry, agreementCase)), QList<bool>{confirmed});
    QVERIFY(!endedEarly);

    QCOMPARE(hasRow, agreementCase);
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("KPrivilegePrivacyWidget", text);
    };
    if (agreementCase)
        QCOMPARE(rowTexts, (QStringList{tr("Agree"), tr("Service Licence"), tr("And"), tr("Privacy Licence"),
                                        QChar(0xFF0C) + tr("Privacy Describe End")}));
    QCOMPARE(initiallyTicked, agreementCase && agreementType != 0);
    QCOMPARE(confirmText, QStringLiteral("Agree and go on"));
    QVERIFY(!hostsim::isContentDlgButtonVisible(dialog, 0));
    QCOMPARE(hostsim::contentDlgTitle(dialog), QStringLiteral("ZEL AI"));
    QCOMPARE(hostsim::contentDlgContent(dialog), QStringLiteral("Please agree"));
    QVERIFY(hostsim::contentDlgTitleHitTest(dialog).isValid());
    QCOMPARE(hostsim::contentDlgTitleHitTest(dialog).height(), 50);

    // Shown: the report first, then the show collection; the click report and, on confirm only, the click
    // collection.
    QCOMPARE(trailAtShow, QStringList{"ai_remind"});
    const QString end = confirmed ? QStringLiteral("confirm") : QStringLiteral("close");
    QCOMPARE(reportTrail(), (QStringList{"ai_remind", "ai_remindclick:" + end}));
    const QList<hostsim::ReportEvent> reports = hostsim::reports();
    QVERIFY(!reports.at(0).fields.contains(QStringLiteral("agreement_checkboxs")));
    QCOMPARE(reports.at(1).fields.value(QStringLiteral("agreement_checkboxs")), checkboxs);
    QCOMPARE(reports.at(1).fields.value(QStringLiteral("entryId")), QStringLiteral("e1"));
    const QList<hostsim::VesperCollection> shows = hostsim::vesperShows();
    QCOMPARE(shows.size(), 1);
    QCOMPARE(shows.at(0).positionCode, QStringLiteral("AIZELNRSR1001"));
    QCOMPARE(shows.at(0).extra, (QVariantMap{{"mk_key", "mk-7"}}));
    QCOMPARE(shows.at(0).level, 1);
    const QList<hostsim::VesperCollection> clicks = hostsim::vesperClicks();
    QCOMPARE(clicks.size(), confirmed ? 1 : 0);
    if (confirmed) {
        QCOMPARE(clicks.at(0).buttonText, QStringLiteral("Agree and go on"));
        QCOMPARE(clicks.at(0).extra, (QVariantMap{{"mk_key", "mk-7"}}));
    }
    // Once answered, it goes by itself.
    QTRY_VERIFY(dialog.isNull());
}

void TestConsentDialog::links_data()
{
    QTest::addColumn<QJsonObject>("entry");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("given links, accepted")
        << agreementEntry(0) << true
        << QStringList{"https://docs.example.test/service", "https://docs.example.test/privacy"};
    QTest::newRow("given links, refused") << agreementEntry(0) << false << QStringList();
    const QString origin = QString::fromLatin1(kOrigin);
    // An entry without addresses gets them from the converter, so this row follows the defaults
    // through to the opened URL.
    QTest::newRow("default links") << json(R"({"win_type": "agreement"})") << true
                                   << QStringList{origin + "/policies/agreements/ZEL-AI",
                                                  origin + "/policies/privacy/ZEL-AI"};
}

void TestConsentDialog::links()
{
    QFETCH(QJsonObject, entry);
    QFETCH(bool, accepted);
    QFETCH(QStringList, opened);
    hostsim::setCheckUrlFilter([accepted](const QString &) { return accepted; });
    auto *dialog = new KPrivilegePrivacyWidget(entry, {{"comp", "zel"}});
    hostsim::setDialogExecHook([](VaneDialog *d) {
        const QList<VaneClickableLabel *> found = ::links(d);
        if (found.size() == 2) {
            click(found.at(0));
            click(found.at(1));
        }
        return 0;
    });
    QCOMPARE(openAndAnswer(dialog, infoOf(entry, true)), QList<bool>{false});
    QStringList urls;
    for (const QUrl &url : m_urls.urls)
        urls.append(url.toString());
    QCOMPARE(urls, opened);
    // Reported either way.
    QCOMPARE(reportTrail(), (QStringList{"ai_remind", "ai_remindclick:agreement_details",
                                         "ai_remindclick:privacy_details", "ai_remindclick:close"}));
}

void TestConsentDialog::hoverTip_data()
{
    QTest::addColumn<bool>("agreementCase");
    QTest::newRow("agreement case: shown and hidden") << true;
    QTest::newRow("not the agreement case: none") << false;
}

void TestConsentDialog::hoverTip()
{
    QFETCH(bool, agreementCase);
    const QJsonObject entry = agreementEntry(0);
    QPointer<VaneToolTip> tip;
    bool shown = false;
    bool hiddenAfterLeave = false;
    QWidget *related = nullptr;
    QString text;
    int invalidations = 0;
    {
        auto *dialog = new KPrivilegePrivacyWidget(entry, {});
        hostsim::setDialogExecHook([&](VaneDialog *d) {
            VaneButton *confirm = hostsim::contentDlgButton(static_cast<VaneContentDlg *>(d), 2);
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(confirm, &enter);
            const QList<VaneToolTip *> tips = topLevels<VaneToolTip>();
            tip = tips.isEmpty() ? nullptr : tips.first();
            if (tip) {
                shown = tip->isVisible() && hostsim::toolTipAnchor(tip) == confirm;
                related = hostsim::immutableRelatedWindow(tip);
                related = related == confirm ? related : nullptr;
                text = tip->defaultText();
                invalidations = hostsim::hiddenTimeInvalidations(tip);
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(confirm, &leave);
                hiddenAfterLeave = !tip->isVisible();
            }
            return 0;
        });
        openAndAnswer(dialog, infoOf(entry, agreementCase));
    }
    QCOMPARE(!tip.isNull(), agreementCase);
    QCOMPARE(shown, agreementCase);
    QCOMPARE(related != nullptr, agreementCase);
    QCOMPARE(hiddenAfterLeave, agreementCase);
    QCOMPARE(invalidations, agreementCase ? 1 : 0);
    QCOMPARE(text, agreementCase ? QStringLiteral("Tick the box first") : QString());
    // The tip outlives the dialog only until its deferred delete.
    QTRY_VERIFY(tip.isNull());
}

void TestConsentDialog::titleIcon()
{
    QJsonObject entry = json(R"({"win_type": "no_agreement"})");
    entry.insert(QStringLiteral("titleicon_url"),
                 QStringLiteral("https://cdn.example.test/img/ai_logo.png?v=3"));
    const QString cacheName = QStringLiteral("KPrivilegePrivacyWidget_ai_logo.png");
    auto *dialog = new KPrivilegePrivacyWidget(entry, {});
    QImage before;
    QImage afterOther;
    QImage afterOwn;
    hostsim::setDialogExecHook([&](VaneDialog *d) {
        auto *content = static_cast<VaneContentDlg *>(d);
        before = imageOf(hostsim::contentDlgTitleIcon(content));
        hostsim::deliverIcon(QStringLiteral("KPrivilegePrivacyWidget_other.png"), filled(Qt::blue));
        afterOther = imageOf(hostsim::contentDlgTitleIcon(content));
        hostsim::deliverIcon(cacheName, filled(Qt::red));
        afterOwn = imageOf(hostsim::contentDlgTitleIcon(content));
        return 0;
    });
    const PrivacyDialogInfo info = infoOf(entry, false);
    openAndAnswer(dialog, info);
    QCOMPARE(dialog->titleIconCacheName(), cacheName);
    QCOMPARE(hostsim::registeredIconUrl(cacheName),
             QStringLiteral("https://cdn.example.test/img/ai_logo.png?v=3"));
    QCOMPARE(hostsim::iconRequests().first(), qMakePair(cacheName, true));
    QCOMPARE(before, builtInLogo());
    QCOMPARE(afterOther, builtInLogo());
    QCOMPARE(afterOwn, imageOf(filled(Qt::red)));
    // Once arrived, later announcements are not followed.
    hostsim::deliverIcon(cacheName, filled(Qt::green));
    QCOMPARE(imageOf(hostsim::contentDlgTitleIcon(dialog)), imageOf(filled(Qt::red)));
}

void TestConsentDialog::cachedTitleIcon()
{
    QJsonObject entry = json(R"({"win_type": "no_agreement"})");
    entry.insert(QStringLiteral("titleicon_url"), QStringLiteral("https://cdn.example.test/b.png"));
    hostsim::deliverIcon(QStringLiteral("KPrivilegePrivacyWidget_b.png"), filled(Qt::darkGreen));
    auto *dialog = new KPrivilegePrivacyWidget(entry, {});
    hostsim::setDialogExecHook([](VaneDialog *) { return 0; });
    openAndAnswer(dialog, infoOf(entry, false));
    QCOMPARE(imageOf(hostsim::contentDlgTitleIcon(dialog)), imageOf(filled(Qt::darkGreen)));

    // Without an address: the built-in logo, and nothing asked of the host.
    auto *plain = new KPrivilegePrivacyWidget(json(R"({"win_type": "no_agreement"})"), {});
    const int requests = hostsim::iconRequests().size();
    openAndAnswer(plain, infoOf(json(R"({"win_type": "no_agreement"})"), false));
    QCOMPARE(imageOf(hostsim::contentDlgTitleIcon(plain)), builtInLogo());
    QCOMPARE(hostsim::iconRequests().size(), requests);
}

void TestConsentDialog::opensWithoutALoopOfItsOwn_data()
{
    QTest::addColumn<QString>("end"); // how the user ends it
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("confirm") << "confirm" << true;
    QTest::newRow("title-bar close") << "close" << false;
    QTest::newRow("closed from outside") << "outside" << false;
}

// Without the kit's hook: the call returns with the dialog modal on screen, and its answer comes from the
// event loop when the user ends it.
void TestConsentDialog::opensWithoutALoopOfItsOwn()
{
    QFETCH(QString, end);
    QFETCH(bool, confirmed);
    QWidget window;
    window.show();
    const QJsonObject entry = json(R"({"win_type": "no_agreement", "title": "T"})");
    QPointer<KPrivilegePrivacyWidget> dialog = new KPrivilegePrivacyWidget(entry, {{"comp", "zel"}}, &window);
    QCOMPARE(openAndAnswer(dialog, infoOf(entry, false)), QList<bool>());
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal() || dialog->windowModality() != Qt::NonModal);
    QSignalSpy answers(dialog.data(), &KPrivilegePrivacyWidget::sigAnswered);
    if (end == QLatin1String("confirm"))
        click(hostsim::contentDlgButton(dialog, 2));
    else if (end == QLatin1String("close"))
        click(hostsim::contentDlgCloseButton(dialog));
    else
        dialog->close();
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().value(0).toBool(), confirmed);
    QCOMPARE(reportTrail().last(), QStringLiteral("ai_remindclick:") +
                                       (confirmed ? QStringLiteral("confirm") : QStringLiteral("close")));
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(answers.size(), 1);
}

HOSTSIM_TEST_MAIN(TestConsentDialog)
#include "tst_consentdialog.moc"
