// The plug-in loading dialog on real offscreen widgets, driven through the simulated host's loader.
#include "entry/kplugnloadwidget.h"
#include "host/hostplugindependloader.h"
#include "host/hostskin.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanecontentdlg.h"
#include "host/uikit/vanelabel.h"
#include "host/uikit/vaneprogressbar.h"
#include "hostsim/control/application.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/plugins.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/skin.h"
#include "hostsim/control/uikit.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/loglines.h"
#include "tests/support/toplevels.h"
#include <cmath>
#include <limits>

namespace
{
// The same name goes into the loader script, the loader itself and the emit and count calls, which
// is what ties them to one load.
const QString kPlugin = QStringLiteral("kwebzelsarto");

// Finds a label by its theme class, which stays the same when the text changes, as the percentage
// does. Gives the first match, or null if there is none.
VaneLabel *labelOf(QWidget *dialog, const QString &themeClass)
{
    for (VaneLabel *label : dialog->findChildren<VaneLabel *>()) {
        if (hostsim::themeClass(label) == themeClass)
            return label;
    }
    return nullptr;
}

VaneButton *buttonWithText(QWidget *dialog, const QString &text)
{
    for (VaneButton *b : dialog->findChildren<VaneButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The close button shows only an icon, so it is recognised by its empty text. This holds as long
// as the dialog has no other button without text.
VaneButton *closeButton(QWidget *dialog)
{
    for (VaneButton *b : dialog->findChildren<VaneButton *>()) {
        if (b->text().isEmpty())
            return b;
    }
    return nullptr;
}

// value(0) gives null for an empty list, so a caller can check for "no retry dialog open" without
// an index error.
VaneContentDlg *openRetryDialog()
{
    return visibleTopLevels<VaneContentDlg>().value(0);
}
} // namespace

class TestPlugnLoadWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void builtAsShown();
    void lengthsFollowDpiScaling();
    void progress_data();
    void progress();
    void successClosesThenSignals();
    void successWhileInBackground();
    void failureOffersRetry_data();
    void failureOffersRetry();
    void retryWithoutLoaderCloses();
    void secondFailureDoesNotStackRetryDialogs();
    void retryAnsweredAfterTheFailureReturned();
    void retryDialogGoesWithTheDialog_data();
    void retryDialogGoesWithTheDialog();
    void closingEndsIt_data();
    void closingEndsIt();
    void darkSkinCloseIcon();
    void dragging();

private:
    KPlugnLoadWidget *makeDialog();
    // Both are QPointers because the objects can go during a test: the dialog deletes itself on
    // closing, and one test deletes the loader. The pointers then become null, and the tests use
    // m_dialog.isNull() as the sign that the dialog is gone.
    QPointer<HostPluginDependLoader> m_loader;
    QPointer<KPlugnLoadWidget> m_dialog;
};

void TestPlugnLoadWidget::init()
{
    hostsim::reset();
    hostsim::LoaderScript manual;
    // With this script the load makes no steps of its own; progress, success and failure come from
    // the emitLoader calls in each test.
    manual.stepMs = -1;
    hostsim::setLoaderScript(kPlugin, manual);
    m_loader = new HostPluginDependLoader(nullptr, kPlugin);
    // One load is thus running before any dialog exists. Tests that count loads take the number
    // beforehand and compare with it, not with zero.
    m_loader->loadByIgnoreFlowControl(0);
}

void TestPlugnLoadWidget::cleanup()
{
    // Deleting through a null QPointer does nothing, so this also fits tests whose dialog has
    // already gone.
    delete m_dialog.data();
    delete m_loader.data();
    // Retry dialogs are children of the host's main window, so one left by a failed check would
    // otherwise stay visible and be found by openRetryDialog() in the next test.
    deleteTopLevels<VaneContentDlg>();
    // Objects given to deleteLater() normally wait for the event loop. Sending these events here
    // finishes them before the next init().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

KPlugnLoadWidget *TestPlugnLoadWidget::makeDialog()
{
    m_dialog = new KPlugnLoadWidget(nullptr, m_loader);
    m_dialog->show();
    return m_dialog;
}

void TestPlugnLoadWidget::builtAsShown()
{
    KPlugnLoadWidget *dialog = makeDialog();
    QCOMPARE(dialog->size(), QSize(400, 174));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(dialog->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(dialog->windowFlags() & Qt::Tool);
    QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog->shadowMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(dialog->themeClass(), QStringLiteral("KPlugnLoadWidget"));
    QVERIFY(!hostsim::isAreaDragable(dialog));
    QVERIFY(!hostsim::isDefaultCloseBtnVisible(dialog));

    QCOMPARE(labelOf(dialog, "KPlugnLoadWidget_titleLabel")->text(), QStringLiteral("Loading ZEL AI"));
    QCOMPARE(labelOf(dialog, "KPlugnLoadWidget_contentLabel")->text(), QStringLiteral("0%"));
    VaneButton *bottom = buttonWithText(dialog, QStringLiteral("Background loading"));
    QVERIFY(bottom);
    QCOMPARE(hostsim::themeClass(bottom), QStringLiteral("VaneButton_Text_Major"));
    QCOMPARE(bottom->height(), 32);
    VaneButton *close = closeButton(dialog);
    QVERIFY(close && !close->icon().isNull());
    QCOMPARE(close->size(), QSize(24, 24));
    auto *bar = dialog->findChild<VaneProgressBar *>();
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->height(), 6);

    // The error icon is loaded but never shown.
    QLabel *errorIcon = nullptr;
    for (QLabel *l : dialog->findChildren<QLabel *>()) {
        // The title and percentage are VaneLabels and are passed over. What remains is the plain
        // QLabel that holds a pixmap, which is the error icon.
        if (!qobject_cast<VaneLabel *>(l) && !l->pixmap(Qt::ReturnByValue).isNull())
            errorIcon = l;
    }
    QVERIFY(errorIcon);
    // isHidden() asks about the label's own state. A check with isVisible() would also come out
    // false merely because a parent was not shown.
    QVERIFY(errorIcon->isHidden());
}

void TestPlugnLoadWidget::lengthsFollowDpiScaling()
{
    // The scale is set before the dialog is built. At 1.5 the lengths of builtAsShown() become 400
    // x 174 to 600 x 261, 6 to 9 and 24 to 36.
    hostsim::setDpiScale(1.5);
    KPlugnLoadWidget *dialog = makeDialog();
    QCOMPARE(dialog->size(), QSize(600, 261));
    QCOMPARE(dialog->findChild<VaneProgressBar *>()->height(), 9);
    QCOMPARE(closeButton(dialog)->size(), QSize(36, 36));
}

void TestPlugnLoadWidget::progress_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    // 0.425 gives 42.5, and truncating makes it 42 where rounding would give 43. In the same way
    // 0.999 stays at 99, so 100% appears only when loading is complete.
    QTest::newRow("0.425 truncates") << 0.425 << 42 << "42%";
    QTest::newRow("0.999 stays below full") << 0.999 << 99 << "99%";
    QTest::newRow("full") << 1.0 << 100 << "100%";
    QTest::newRow("start") << 0.0 << 0 << "0%";
    QTest::newRow("above one") << 7.5 << 100 << "100%";
    QTest::newRow("negative") << -0.3 << 0 << "0%";
    // Converting NaN, an infinity or 1e300 to int is undefined in C++, so the fraction has to be
    // bounded before the conversion. NaN counts as 0, the others go to the nearer end of 0 to 100.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0 << "0%";
    QTest::newRow("+inf") << std::numeric_limits<double>::infinity() << 100 << "100%";
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << 0 << "0%";
    QTest::newRow("huge") << 1e300 << 100 << "100%";
}

void TestPlugnLoadWidget::progress()
{
    QFETCH(double, fraction);
    QFETCH(int, value);
    QFETCH(QString, text);
    KPlugnLoadWidget *dialog = makeDialog();
    // The bar starts at 0, so rows that expect 0 would pass even if the second signal were
    // ignored. Going to 50 first makes them prove a change.
    hostsim::emitLoaderProgress(kPlugin, 0.5);
    hostsim::emitLoaderProgress(kPlugin, fraction);
    QCOMPARE(dialog->findChild<VaneProgressBar *>()->value(), value);
    QCOMPARE(labelOf(dialog, "KPlugnLoadWidget_contentLabel")->text(), text);
}

void TestPlugnLoadWidget::successClosesThenSignals()
{
    KPlugnLoadWidget *dialog = makeDialog();
    bool hiddenWhenSignalled = false;
    int barWhenSignalled = -1;
    // The state is read inside the signal, because the order is what matters: a receiver must find
    // the loading dialog already hidden and the bar full. The start value of -1 is one the bar
    // cannot have.
    connect(dialog, &KPlugnLoadWidget::downloadSuccess, this, [&] {
        hiddenWhenSignalled = !dialog->isVisible();
        barWhenSignalled = dialog->findChild<VaneProgressBar *>()->value();
    });
    QSignalSpy success(dialog, &KPlugnLoadWidget::downloadSuccess);
    hostsim::emitLoaderSuccess(kPlugin);
    QCOMPARE(success.count(), 1);
    QVERIFY(hiddenWhenSignalled);
    QCOMPARE(barWhenSignalled, 100);
    // Closing only schedules the deletion, so the dialog is still there right after the signal and
    // goes once the event loop runs.
    QTRY_VERIFY(m_dialog.isNull());
}

void TestPlugnLoadWidget::successWhileInBackground()
{
    KPlugnLoadWidget *dialog = makeDialog();
    QSignalSpy backward(dialog, &KPlugnLoadWidget::backwardBtnClicked);
    QSignalSpy success(dialog, &KPlugnLoadWidget::downloadSuccess);
    QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Background loading")), Qt::LeftButton);
    QCOMPARE(backward.count(), 1);
    QVERIFY(!dialog->isVisible());
    // Background loading hides the dialog without closing it. It has to stay alive, since it is
    // still the one that reports the success to its owner.
    QVERIFY(!m_dialog.isNull());
    QVERIFY(hostsim::isLoadRunning(kPlugin));

    hostsim::emitLoaderSuccess(kPlugin);
    QCOMPARE(success.count(), 1);
    QTRY_VERIFY(m_dialog.isNull());
}

void TestPlugnLoadWidget::failureOffersRetry_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("staysOpen");
    // Only the answer 1 means retry. The row with 2 shows that any other value is treated like a
    // dismissal and not as a second kind of retry.
    QTest::newRow("retry") << 1 << true;
    QTest::newRow("dismissed") << 0 << false;
    QTest::newRow("other answer") << 2 << false;
}

void TestPlugnLoadWidget::failureOffersRetry()
{
    QFETCH(int, answer);
    QFETCH(bool, staysOpen);
    KPlugnLoadWidget *dialog = makeDialog();
    hostsim::emitLoaderProgress(kPlugin, 0.6);
    const int loadsBefore = hostsim::loadsStarted(kPlugin);

    bool loadingHidden = false;
    QString title, content, retryText;
    // These start with the opposite of what is expected, so the checks fail if the hook never
    // runs.
    bool retryVisible = false, cancelVisible = true;
    QWidget *parent = nullptr;
    // The hook stands in for the user: it runs while the failure is being handled, looks at the
    // retry dialog and returns the answer. Capturing locals by reference works because
    // emitLoaderFailed() returns only after the hook has.
    hostsim::setContentDlgExecHook([&](VaneContentDlg *dlg) {
        loadingHidden = !dialog->isVisible();
        title = hostsim::contentDlgTitle(dlg);
        content = hostsim::contentDlgContent(dlg);
        retryText = hostsim::contentDlgButtonText(dlg, 0);
        retryVisible = hostsim::isContentDlgButtonVisible(dlg, 0);
        cancelVisible = hostsim::isContentDlgButtonVisible(dlg, 2);
        parent = dlg->parentWidget();
        return answer;
    });
    hostsim::clearLogs();
    hostsim::emitLoaderFailed(kPlugin);

    QCOMPARE(hostsim::contentDlgExecCount(), 1);
    QVERIFY(loadingHidden);
    QCOMPARE(title, QStringLiteral("Load failed"));
    QCOMPARE(content, QStringLiteral("Function loading failed, please click retry"));
    QCOMPARE(retryText, QStringLiteral("Retry"));
    QVERIFY(retryVisible);
    QVERIFY(!cancelVisible);
    // The loading dialog is hidden by then, so the question belongs to the host's main window
    // instead.
    QCOMPARE(parent, hostsim::mainWindowWidget());

    if (staysOpen) {
        QVERIFY(dialog->isVisible());
        // The bar was at 60 before the failure. A retry starts from 0 again, and exactly one new
        // load is begun.
        QCOMPARE(dialog->findChild<VaneProgressBar *>()->value(), 0);
        QCOMPARE(labelOf(dialog, "KPlugnLoadWidget_contentLabel")->text(), QStringLiteral("0%"));
        QCOMPARE(hostsim::loadsStarted(kPlugin), loadsBefore + 1);
        QCOMPARE(hostsim::countLogs(QStringLiteral("KPlugnLoadWidget::onLoadFailed : plugin load retry")), 1);
        QCOMPARE(logTexts().last(), QStringLiteral("KPlugnLoadWidget::onLoadFailed : plugin load retry"));
    } else {
        QTRY_VERIFY(m_dialog.isNull());
        QCOMPARE(hostsim::loadsStarted(kPlugin), loadsBefore);
    }
}

void TestPlugnLoadWidget::retryWithoutLoaderCloses()
{
    KPlugnLoadWidget *dialog = makeDialog();
    hostsim::setContentDlgExecHook([&](VaneContentDlg *) {
        // The loader goes while the question is open. Answering "retry" then has nothing to start,
        // so the dialog closes and the retry log line is not written.
        delete m_loader.data();
        return 1;
    });
    // The slot is called by name and not through the loader's signal, because the hook deletes the
    // loader and a sender must not be destroyed in the middle of its own emission.
    QMetaObject::invokeMethod(dialog, "onLoadFailed");
    QTRY_VERIFY(m_dialog.isNull());
    QCOMPARE(hostsim::countLogs(QStringLiteral("plugin load retry")), 0);
}

void TestPlugnLoadWidget::secondFailureDoesNotStackRetryDialogs()
{
    makeDialog();
    hostsim::setContentDlgExecHook([&](VaneContentDlg *) {
        // A second failure arrives while the first question is still being answered. It has to be
        // ignored: opening another dialog would run this hook again, which would fail again,
        // without end.
        hostsim::emitLoaderFailed(kPlugin);
        return 1;
    });
    hostsim::emitLoaderFailed(kPlugin);
    QCOMPARE(hostsim::contentDlgExecCount(), 1);
    QVERIFY(m_dialog->isVisible());
}

void TestPlugnLoadWidget::retryAnsweredAfterTheFailureReturned()
{
    KPlugnLoadWidget *dialog = makeDialog();
    const int loadsBefore = hostsim::loadsStarted(kPlugin);
    // No hook: the retry dialog stays open, modal, once the failure's handling has returned.
    hostsim::emitLoaderFailed(kPlugin);
    QPointer<VaneContentDlg> retry = openRetryDialog();
    QVERIFY(retry);
    QVERIFY(retry->isModal());
    QVERIFY(!dialog->isVisible());

    // Button 0 is the retry button. The click alone brings the dialog back and starts the load,
    // with no call from the failure handling still waiting for an answer.
    QTest::mouseClick(hostsim::contentDlgButton(retry, 0), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QCOMPARE(hostsim::loadsStarted(kPlugin), loadsBefore + 1);
    QTRY_VERIFY(retry.isNull());
}

void TestPlugnLoadWidget::retryDialogGoesWithTheDialog_data()
{
    QTest::addColumn<bool>("deleted"); // else closed
    QTest::newRow("dialog closed") << false;
    QTest::newRow("dialog deleted") << true;
}

// The retry dialog hangs on the host's main window: it must not outlive the loading dialog.
void TestPlugnLoadWidget::retryDialogGoesWithTheDialog()
{
    QFETCH(bool, deleted);
    KPlugnLoadWidget *dialog = makeDialog();
    const int loadsBefore = hostsim::loadsStarted(kPlugin);
    hostsim::emitLoaderFailed(kPlugin);
    QPointer<VaneContentDlg> retry = openRetryDialog();
    QVERIFY(retry);
    if (deleted) {
        delete dialog;
        // Deletion of the loading dialog must take the retry dialog along at once, so this is
        // checked without waiting. The test ends here because the dialog pointer is no longer
        // valid.
        QVERIFY(retry.isNull());
        return;
    }
    dialog->close();
    // When closed, both dialogs are hidden immediately but deleted later through the event loop,
    // hence the waits. The unchanged load count shows that closing does not pass for a retry.
    QVERIFY(!retry->isVisible());
    QTRY_VERIFY(retry.isNull());
    QTRY_VERIFY(m_dialog.isNull());
    QCOMPARE(hostsim::loadsStarted(kPlugin), loadsBefore);
}

void TestPlugnLoadWidget::closingEndsIt_data()
{
    QTest::addColumn<bool>("escape"); // else the close button
    QTest::newRow("close button") << false;
    QTest::newRow("Escape") << true;
}

void TestPlugnLoadWidget::closingEndsIt()
{
    QFETCH(bool, escape);
    KPlugnLoadWidget *dialog = makeDialog();
    QSignalSpy success(dialog, &KPlugnLoadWidget::downloadSuccess);
    if (escape)
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(closeButton(dialog), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog->isClosed());
    // Closing gives up the dialog, not the load: the loader keeps running and could still succeed
    // without anyone listening here.
    QVERIFY(hostsim::isLoadRunning(kPlugin));
    // Before the deferred delete: a closed dialog follows the loader no more.
    hostsim::emitLoaderSuccess(kPlugin);
    QVERIFY(success.isEmpty());
    QTRY_VERIFY(m_dialog.isNull());
}

void TestPlugnLoadWidget::darkSkinCloseIcon()
{
    auto *skin = new HostSkin(qApp);
    KPlugnLoadWidget *dialog = makeDialog();
    VaneButton *close = closeButton(dialog);
    // A QIcon's cacheKey changes when its content does, so comparing keys shows whether the button
    // got another icon without comparing pixels.
    const qint64 light = close->icon().cacheKey();
    hostsim::setDarkSkin(true);
    const qint64 dark = close->icon().cacheKey();
    QVERIFY(dark != light);
    hostsim::setDarkSkin(false);
    QCOMPARE(close->icon().cacheKey(), dark);
    // The skin belongs to qApp and would outlive this test, so it is deleted to let the following
    // ones run without it.
    delete skin;
}

void TestPlugnLoadWidget::dragging()
{
    KPlugnLoadWidget *dialog = makeDialog();
    dialog->move(100, 100);
    const QPoint start = dialog->pos();

    // A move without a press, and a press outside the dialog, move nothing.
    QMouseEvent moveOnly(QEvent::MouseMove, QPointF(50, 40), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent() hands the event straight to the dialog without looking at where the pointer is.
    // That is how a press at (-5, 500), outside the 400 x 174 area, can reach it at all.
    QApplication::sendEvent(dialog, &moveOnly);
    QCOMPARE(dialog->pos(), start);
    QMouseEvent pressOutside(QEvent::MouseButtonPress, QPointF(-5, 500), Qt::LeftButton, Qt::LeftButton,
                             Qt::NoModifier);
    QApplication::sendEvent(dialog, &pressOutside);
    QApplication::sendEvent(dialog, &moveOnly);
    QCOMPARE(dialog->pos(), start);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(dialog, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 25), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &move);
    // Positions are relative to the dialog: pressed at (10, 10) and moved to (30, 25), it shifts
    // by the difference of (20, 15).
    QCOMPARE(dialog->pos(), start + QPoint(20, 15));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(30, 25), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(dialog, &release);
    // After the release the same move to (50, 40) must have no effect. If the drag were still on,
    // the dialog would shift by another (40, 30).
    QApplication::sendEvent(dialog, &moveOnly);
    QCOMPARE(dialog->pos(), start + QPoint(20, 15));
}

HOSTSIM_TEST_MAIN(TestPlugnLoadWidget)
#include "tst_plugnloadwidget.moc"
