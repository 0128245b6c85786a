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
#include "tests/support/dialogcapture.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/toplevels.h"
#include <QGlyphRun>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QScreen>
#include <QTextLayout>
#include <algorithm>
#include <functional>

namespace
{

// The loader script, the loader and the emitted failure all have to use this same name, or the
// failure would not be meant for the loader under test.
const QString kPlugin = QStringLiteral("kwebzelsarto");

struct ShownText {
    QString text;
    QFont font;
};

// Every text the dialog's widgets show, each in the font it is painted with: the window title, labels and
// buttons, hidden pages included.
QList<ShownText> shownTexts(QWidget *root)
{
    // The window title counts as a shown text, in the font of the dialog itself.
    QList<ShownText> texts{{root->windowTitle(), root->font()}};
    for (const QLabel *label : root->findChildren<QLabel *>())
        texts.append({label->text(), label->font()});
    // A button's text font is asked of the kit through hostsim, not taken from the widget's font()
    // as for the labels.
    for (const VaneButton *button : root->findChildren<VaneButton *>())
        texts.append({button->text(), hostsim::buttonTextFont(button)});
    return texts;
}

// The characters Qt would draw as the missing-glyph box: glyph 0 after every fallback font.
QString missingGlyphs(const ShownText &shown)
{
    QString missing;
    // Works on code points and not on UTF-16 units, so a surrogate pair is tested as the one
    // character it encodes instead of as two halves without glyphs.
    const QVector<uint> codes = shown.text.toUcs4();
    for (const uint code : codes) {
        const QString character = QString::fromUcs4(&code, 1);
        // Control characters and spaces need no visible glyph, and a character already reported is
        // not laid out again.
        if (!QChar::isPrint(code) || QChar::isSpace(code) || missing.contains(character))
            continue;
        // Each character gets a layout of its own, so a glyph 0 in its runs can be blamed on that
        // character. Font fallback has already been applied in these runs.
        QTextLayout layout(character, shown.font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun &run : layout.glyphRuns()) {
            if (run.glyphIndexes().contains(0))
                missing += character;
        }
    }
    return missing;
}

// Finds a button by its theme class, which stays the same when its text changes. Returns the first
// match, or null if there is none.
VaneButton *buttonOfClass(QWidget *dialog, const char *themeClass)
{
    for (VaneButton *button : dialog->findChildren<VaneButton *>()) {
        if (hostsim::themeClass(button) == QLatin1String(themeClass))
            return button;
    }
    return nullptr;
}

QJsonObject agreementEntry()
{
    return QJsonDocument::fromJson(R"({"win_type": "agreement", "title": "Before you use ZEL AI", )"
                                   R"("desc": "Please read and accept the ZEL AI agreements to go on.", )"
                                   R"("button_config": {"button_text": "Agree and start", )"
                                   R"("button_hover_text": "Tick the box first"}})")
        .object();
}

// The consent dialog's run, with the hook given the dialog fully built and shown.
void runConsent(bool agreementCase, const std::function<void(VaneContentDlg *)> &look)
{
    const QJsonObject entry = agreementEntry();
    PrivacyDialogInfo info;
    KVesperConfigToDialogInfo::convert(entry, info);
    // Set after the conversion so that it overrides whatever convert put there; one entry thus
    // serves both the case with the agreement row and the case without.
    info.isAgreementCase = agreementCase;
    // The dialog deletes itself when it ends.
    QPointer<KPrivilegePrivacyWidget> dialog = new KPrivilegePrivacyWidget(entry, {{"comp", "zel"}});
    // The hook stands in for the dialog's modal loop: it shows the dialog, lets the test look and
    // returns at once, so nothing waits for a click.
    hostsim::setDialogExecHook([&look](VaneDialog *d) {
        d->show();
        look(static_cast<VaneContentDlg *>(d));
        return 0;
    });
    dialog->openWithInfo(info);
    // The hook holds a reference to this function's parameter, so it has to be gone before the
    // function returns.
    hostsim::setDialogExecHook(nullptr);
    // If the dialog has already deleted itself, the QPointer is null and this does nothing.
    delete dialog.data();
    // No event loop runs here, so objects given to deleteLater would stay alive into the next case
    // unless their deletion is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Hands out a loader that is already started and has no parent, so the caller owns it and has to
// delete it. The script is set before the loader exists.
HostPluginDependLoader *manualLoader()
{
    hostsim::LoaderScript manual;
    manual.stepMs = -1;
    hostsim::setLoaderScript(kPlugin, manual);
    auto *loader = new HostPluginDependLoader(nullptr, kPlugin);
    loader->loadByIgnoreFlowControl(0);
    return loader;
}

// The dialogs by name, each shown as the user sees it; the hook looks at each.
void withDialog(const QString &name, const std::function<void(QWidget *)> &look)
{
    // Both names start from the loading dialog. The retry dialog is a second one, which appears
    // when the loader of the first reports a failure.
    if (name == QLatin1String("loading") || name == QLatin1String("retry")) {
        QScopedPointer<HostPluginDependLoader> loader(manualLoader());
        QPointer<KPlugnLoadWidget> dialog = new KPlugnLoadWidget(nullptr, loader.data());
        dialog->show();
        if (name == QLatin1String("loading")) {
            look(dialog);
        } else {
            // Has to be installed before the failure is emitted, because the retry dialog is run
            // during that call and look is reached only through this hook.
            hostsim::setContentDlgExecHook([&look](VaneContentDlg *retry) {
                retry->show();
                look(retry);
                return 0;
            });
            hostsim::emitLoaderFailed(kPlugin);
            hostsim::setContentDlgExecHook(nullptr);
        }
        // Deleted here, while the scoped loader is still alive, so that the dialog never outlives
        // the loader it was given.
        delete dialog.data();
    } else if (name == QLatin1String("agreement")) {
        QScopedPointer<KProtocolWidget> dialog(new KProtocolWidget(QStringLiteral("test_panel")));
        dialog->show();
        look(dialog.data());
    } else if (name == QLatin1String("real-name")) {
        // Set before the widget is made, so that its first page load is already held back and the
        // dialog is seen in its loading state.
        hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Held, QString(), 200});
        QScopedPointer<KUserCertificationWidget> dialog(
            new KUserCertificationWidget(nullptr, QStringLiteral("test_panel")));
        dialog->show();
        look(dialog.data());
    } else if (name == QLatin1String("verification")) {
        QScopedPointer<KAuthPrivilegeWebWidget> dialog(
            new KAuthPrivilegeWebWidget(QStringLiteral("https://vas.zel.test/privilege"),
                                        {{QStringLiteral("reason_code"), 2103}}, nullptr));
        dialog->show();
        look(dialog.data());
    } else if (name == QLatin1String("consent")) {
        runConsent(true, [&look](VaneContentDlg *d) { look(d); });
    } else {
        // Without this a mistyped name would call look for nothing, and a test that only collects
        // faults would pass with an empty list.
        QFAIL(qPrintable(QStringLiteral("no dialog named %1").arg(name)));
    }
}

} // namespace

// Each test builds real dialogs and measures them. Qt Test runs init and cleanup around every data
// row, so rows start from a reset host simulation and leave no hooks or toasts behind. Most
// measuring happens inside a callback, which gathers findings in a local list; the checks follow
// once the dialog is gone.
class TestDialogLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void confirmButtonTextIsWhole_data();
    void confirmButtonTextIsWhole();
    void errorToastWithinTheDialog_data();
    void errorToastWithinTheDialog();
    void everyCharacterHasAGlyph_data();
    void everyCharacterHasAGlyph();
    void consentConfirmButtonIsFramed_data();
    void consentConfirmButtonIsFramed();
    void screenshotShowsTheShadow_data();
    void screenshotShowsTheShadow();
};

void TestDialogLook::initTestCase()
{
    // Done once, ahead of all rows, since the dialogs are built from these resources.
    KSartoEntryContext::instance()->initResources();
}

void TestDialogLook::init()
{
    hostsim::reset();
}

// Also runs after a row that failed halfway, when a hook could still be set that refers to locals
// of a function that has returned.
void TestDialogLook::cleanup()
{
    hostsim::setDialogExecHook(nullptr);
    hostsim::setContentDlgExecHook(nullptr);
    // A toast is a top-level window, so it can outlive its row. One left over would upset the next
    // count, which expects exactly one.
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
    // Taken before the look is switched, so that the comparison further down shows whether the
    // waiting look changes the button's width.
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
    // QRect::right() is the last column inside the rectangle. A button at 10 that is 100 wide has
    // right() 109, so the other may start at 110 at the earliest.
    QVERIFY(confirm->geometry().right() < quit->geometry().left());
}

void TestDialogLook::errorToastWithinTheDialog_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("100 %: the message wraps") << 1.0;
    QTest::newRow("150 %: room for one line") << 1.5;
}

void TestDialogLook::errorToastWithinTheDialog()
{
    QFETCH(double, scale);
    // Set before the dialog is built, so that the dialog and its toast are laid out at this scale
    // from the start.
    hostsim::setDpiScale(scale);
    KProtocolWidget dialog(QStringLiteral("test_panel"));
    dialog.show();
    // Where its parent puts it: the middle of the screen, the middle line of the toast's screen too.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Moves the dialog's centre onto the screen's. On a screen of 800 by 600 at the origin, a
    // dialog of 400 by 300 goes from centre (199, 149) to (399, 299), so its corner lands at (200,
    // 150).
    dialog.move(screen.center() - dialog.rect().center());
    // Calls the reply handler directly, with no request or waiting. The toast has to exist as soon
    // as the call returns, since the next line counts it.
    dialog.onAgreeProtocolRpcComplete(3, false, QString(), QStringLiteral("201,202"));
    const QList<KCertificationToastWidget *> toasts = topLevels<KCertificationToastWidget>();
    QCOMPARE(toasts.size(), 1);
    const KCertificationToastWidget *toast = toasts.first();
    QVERIFY(toast->isVisible());

    const QRect inside = dialog.geometry();
    // Both are windows of their own, so both rectangles are in screen coordinates and can be
    // compared directly. Only the sides are checked, not the height.
    QVERIFY2(toast->geometry().left() >= inside.left() && toast->geometry().right() <= inside.right(),
             qPrintable(QStringLiteral("toast %1 wide at %2, dialog %3 wide at %4")
                            .arg(toast->width())
                            .arg(toast->x())
                            .arg(inside.width())
                            .arg(inside.x())));
    // The whole message shows at the label's size.
    const QLabel *message = nullptr;
    // Labels without text are passed over; the message is the one label that has some.
    for (const QLabel *label : toast->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            message = label;
    }
    QVERIFY(message);
    // Asks how much room the text takes when wrapped at the label's present width. The height of
    // 10000 is only there to be ample, so the result is not limited by it.
    const QRect needed = message->fontMetrics().boundingRect(QRect(0, 0, message->width(), 10000),
                                                             Qt::TextWordWrap, message->text());
    // Wrapping breaks between words, so a single word wider than the label shows up here as too
    // much width.
    QVERIFY(needed.width() <= message->width());
    QVERIFY(needed.height() <= message->height());
    // Wrapping has to be on exactly when one line is not enough. With a line height of 16, a
    // needed height of 32 demands it and one of 16 forbids it.
    QCOMPARE(message->wordWrap(), needed.height() > message->fontMetrics().height());
}

void TestDialogLook::everyCharacterHasAGlyph_data()
{
    // The verification dialog shows nothing but its page.
    QTest::addColumn<QString>("dialog");
    for (const char *name : {"loading", "retry", "agreement", "real-name", "consent"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDialogLook::everyCharacterHasAGlyph()
{
    QFETCH(QString, dialog);
    QList<ShownText> texts;
    withDialog(dialog, [&texts](QWidget *shown) {
        // Collects the texts of the first look before the branch below changes the dialog, so both
        // looks end up in the list.
        texts = shownTexts(shown);
        if (auto *agreement = qobject_cast<KProtocolWidget *>(shown)) {
            // Its other look and its toast.
            agreement->setWaiting(true);
            texts += shownTexts(agreement);
            agreement->showErrorToast();
            for (KCertificationToastWidget *toast : topLevels<KCertificationToastWidget>())
                texts += shownTexts(toast);
        }
    });
    // Guards against an empty pass: if no text had been collected, the loop below would find
    // nothing missing.
    QVERIFY(std::any_of(texts.cbegin(), texts.cend(),
                        [](const ShownText &shown) { return !shown.text.isEmpty(); }));
    for (const ShownText &shown : qAsConst(texts)) {
        const QString missing = missingGlyphs(shown);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no glyph for \"%1\" (U+%2) in \"%3\" (%4)")
                                                   .arg(missing.left(1))
                                                   .arg(missing.at(0).unicode(), 4, 16, QLatin1Char('0'))
                                                   .arg(shown.text, shown.font.family())));
    }
}

void TestDialogLook::consentConfirmButtonIsFramed_data()
{
    QTest::addColumn<bool>("agreementCase");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("agreement, box unticked: the button does nothing yet") << true << false << true;
    QTest::newRow("agreement, box ticked") << true << true << true;
    QTest::newRow("no agreement row") << false << false << true;
    // Differs from the first row only in the kit's enabled state. An unticked box alone leaves the
    // button enabled, so the disabled look needs a row of its own.
    QTest::newRow("disabled kit button") << true << false << false;
}

void TestDialogLook::consentConfirmButtonIsFramed()
{
    QFETCH(bool, agreementCase);
    QFETCH(bool, ticked);
    QFETCH(bool, enabled);
    QStringList unframed;
    bool looked = false;
    runConsent(agreementCase, [&](VaneContentDlg *d) {
        looked = true;
        // The box may be absent, as in the row without an agreement; ticked then has no effect.
        if (auto *box = d->findChild<VaneCheckBox *>())
            box->setChecked(ticked);
        VaneButton *confirm = hostsim::contentDlgButton(d, 2);
        confirm->setEnabled(enabled);
        // Grabbed after the box and the button have been set, so the picture shows the state that
        // the row asks for.
        const QImage image = d->grab().toImage();
        // Each side of the button against the dialog a few pixels beyond it.
        const QRect r = confirm->geometry();
        const QPoint c = r.center();
        // Samples the middle of each side: the outermost pixel of the button and one three pixels
        // further out. With the top at 40, these are rows 40 and 37.
        const struct {
            const char *side;
            QPoint edge;
            QPoint beyond;
        } sides[] = {{"top", {c.x(), r.top()}, {c.x(), r.top() - 3}},
                     {"bottom", {c.x(), r.bottom()}, {c.x(), r.bottom() + 3}},
                     {"left", {r.left(), c.y()}, {r.left() - 3, c.y()}},
                     {"right", {r.right(), c.y()}, {r.right() + 3, c.y()}}};
        for (const auto &side : sides) {
            // Compares brightness on a scale of 0 to 255. Grey 200 beside 190 differs by 10 and
            // counts as no frame; 200 beside 180 differs by 20 and passes.
            if (qAbs(qGray(image.pixel(side.edge)) - qGray(image.pixel(side.beyond))) < 16)
                unframed.append(QString::fromLatin1(side.side));
        }
    });
    // If the hook had never run, the list of unframed sides would be empty and the next check
    // would pass without a button having been seen.
    QVERIFY(looked);
    QVERIFY2(unframed.isEmpty(), qPrintable(QStringLiteral("no frame at: %1").arg(unframed.join(", "))));
}

void TestDialogLook::screenshotShowsTheShadow_data()
{
    // The dialogs that are given the kit's shadow: the retry and consent dialogs are the kit's plain message
    // dialogs and get none.
    QTest::addColumn<QString>("dialog");
    for (const char *name : {"loading", "agreement", "real-name", "verification"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDialogLook::screenshotShowsTheShadow()
{
    QFETCH(QString, dialog);
    QWidget backdrop;
    backdrop.resize(1000, 760);
    // Without this the widget would not paint the palette's window colour. A flat, light grey
    // gives the dark of a shadow something even to stand out from.
    backdrop.setAutoFillBackground(true);
    QPalette palette = backdrop.palette();
    palette.setColor(QPalette::Window, QColor(200, 200, 200));
    backdrop.setPalette(palette);
    QStringList bare;
    withDialog(dialog, [&](QWidget *shown) {
        const QImage picture = composeOverHost(&backdrop, shown).toImage();
        // The rectangle has to use the origin that the composition uses, or the samples would miss
        // the dialog's edges.
        const QRect r(dialogcapture::dialogOrigin(&backdrop, shown), shown->size());
        // The backdrop's colour as it appears in the finished picture, taken near the corner, away
        // from the centred dialog and its shadow.
        const QRgb dimmed = picture.pixel(2, 2);
        const QPoint c = r.center();
        const struct {
            const char *side;
            QPoint beyond;
        } sides[] = {{"top", {c.x(), r.top() - 3}},
                     {"bottom", {c.x(), r.bottom() + 3}},
                     {"left", {r.left() - 3, c.y()}},
                     {"right", {r.right() + 3, c.y()}}};
        for (const auto &side : sides) {
            // The backdrop is one flat colour, so a pixel just outside the dialog that equals the
            // corner exactly has no shadow on it. The slightest difference counts as shadow.
            if (picture.pixel(side.beyond) == dimmed)
                bare.append(QString::fromLatin1(side.side));
        }
    });
    QVERIFY2(bare.isEmpty(), qPrintable(QStringLiteral("no shadow at: %1").arg(bare.join(", "))));
}

HOSTSIM_TEST_MAIN(TestDialogLook)
#include "tst_dialoglook.moc"
