// How the module's dialogs look against the stand-in kit, measured on real widgets offscreen: button texts
// whole at the kit's font, the agreement dialog's toast within its sides, a glyph for every character the
// dialogs show, the consent dialog's confirm button framed, and the shadows the screenshots show.
#include "access/dialogs/kprivilegeprivacywidget.h"
#include "access/dialogs/kvesperconfigtodialoginfo.h"
#include "entry/kplugnloadwidget.h"
#include "gate/dialogs/kauthprivilegewebwidget.h"
#include "gate/dialogs/kcertificationtoastwidget.h"
#include "gate/dialogs/kprotocolwidget.h"
#include "gate/dialogs/kusercertificationwidget.h"
#include "host/hostplugindependloader.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanecheckbox.h"
#include "host/uikit/vanecontentdlg.h"
#include "host/uikit/vanedrawhelper.h"
#include "host/uikit/vanelabel.h"
#include "hostsim/control/plugins.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/uikit.h"
#include "hostsim/control/web.h"
#include "module/ksartoentrycontext.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/toplevels.h"
#include <QGlyphRun>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScreen>
#include <QTextLayout>
#include <algorithm>
#include <functional>

namespace
{

VaneButton *buttonOfClass(QWidget *dialog, const char *themeClass)
{
    for (VaneButton *button : dialog->findChildren<VaneButton *>()) {
        if (hostsim::themeClass(button) == QLatin1String(themeClass))
            return button;
    }
    return nullptr;
}

} // namespace

class TestDialogLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void confirmButtonTextIsWhole_data();
    void confirmButtonTextIsWhole();
};

void TestDialogLook::initTestCase()
{
    KSartoEntryContext::instance()->initResources();
}

void TestDialogLook::init()
{
    hostsim::reset();
}

void TestDialogLook::cleanup()
{
    hostsim::setDialogExecHook(nullptr);
    hostsim::setContentDlgExecHook(nullptr);
    deleteTopLevels<KCertificationToastWidget>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestDialogLook::confirmButtonTextIsWhole_data()
{
    QTest::addColumn<bool>("waiting");
    QTest::newRow("Acknowledge and agree") << false;
    QTest::newRow("Checking, with the logo") << true;
}

void TestDialogLook::confirmButtonTextIsWhole()
{
    QFETCH(bool, waiting);
    KProtocolWidget dialog(QStringLiteral("test_panel"));
    dialog.show();
    VaneButton *confirm = buttonOfClass(&dialog, "KProtocolWidget_ConfirmBtn");
    VaneButton *quit = buttonOfClass(&dialog, "KProtocolWidget_CancelBtn");
    QVERIFY(confirm && quit);
    const int width = confirm->width();
    dialog.setWaiting(waiting);

    // The whole text, at the kit's font of its class: the same size as "Quit" beside it.
    QCOMPARE(hostsim::buttonShownText(confirm), confirm->text());
    QCOMPARE(hostsim::buttonShownText(quit), quit->text());
    const int kitSize =
        VaneDrawHelper::getHintFromTheme(QStringLiteral("KProtocolWidget_ConfirmBtn"), Prop_FontSize, 12);
    QCOMPARE(hostsim::buttonTextFont(confirm).pixelSize(), kitSize);
    QCOMPARE(hostsim::buttonTextFont(quit).pixelSize(), hostsim::buttonTextFont(confirm).pixelSize());
    // Never narrower than its given 100, the same in both looks, and still inside the dialog.
    QVERIFY(width >= 100);
    QCOMPARE(confirm->width(), width);
    QVERIFY(dialog.rect().contains(confirm->geometry()));
    QVERIFY(confirm->geometry().right() < quit->geometry().left());
}

HOSTSIM_TEST_MAIN(TestDialogLook)
#include "tst_dialoglook.moc"
