// The gate dialogs' overlays on offscreen widgets: loading and error pages, the shadow window, the toast, and
// raising a window to the front.
#include "gate/dialogs/kbringtofront.h"
#include "gate/dialogs/kcertificationerrorwidget.h"
#include "gate/dialogs/kcertificationloadingwidget.h"
#include "gate/dialogs/kcertificationshadowwidget.h"
#include "gate/dialogs/kcertificationtoastwidget.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanelabel.h"
#include "host/uikit/vaneprogressring.h"
#include "host/uikit/vaneprogressringgroup.h"
#include "hostsim/control/reset.h"
#include "hostsim/control/uikit.h"
#include "tests/support/eventlog.h"
#include "tests/support/hostsimtest.h"
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace
{

// Shared by the shadow tests; shadowAround() holds the measurements that belong to this theme
// class, so the two have to change together.
const QString kShadowClass = QStringLiteral("Sarto_KUserCertificationWidget");

// Returns a hidden window without a parent, owned by the caller. With no frame, geometry() is also
// the outer edge of the window, so shadow positions can be worked out from it directly.
std::unique_ptr<QWidget> frameless(const QRect &geometry, Qt::WindowFlags extra = Qt::WindowFlags())
{
    auto widget = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::FramelessWindowHint | extra);
    widget->setGeometry(geometry);
    return widget;
}

// The theme gives the class a blur of 16 shifted down by 4 and a border radius of 12: the shadow reaches
// 16 + 12 left and right, 12 + 12 above and 20 + 12 below the target.
QRect shadowAround(const QRect &g)
{
    // QRect's right() and bottom() are the last pixels inside, and the two-point constructor takes
    // them the same way, so no correction by one is needed. A target at (100, 100) sized 300x200
    // ends at (399, 299); its shadow runs from (72, 76) to (427, 331), which is 356x256.
    return QRect(QPoint(g.left() - 28, g.top() - 24), QPoint(g.right() + 28, g.bottom() + 32));
}

bool paintsNothing(QWidget *widget)
{
    // A new QImage holds uninitialised memory, hence the transparent fill. Rendering with
    // DrawChildren alone leaves out DrawWindowBackground, so the window's palette background does
    // not count as paint: a pixel with non-zero alpha was drawn by the widget or its children.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

// Searches the whole widget tree, nested labels included, and keeps empty texts in the list.
QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const VaneLabel *label : widget->findChildren<VaneLabel *>())
        texts.append(label->text());
    return texts;
}

} // namespace

// QtTest calls init() before and cleanup() after each test function, and once per row where a
// _data function supplies rows. Every test thus starts from a reset host simulation and may leave
// widgets behind, even when a failed check returns early.
class TestCertificationOverlays : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadingPage_data();
    void loadingPage();
    void errorPageRetries();
    void shadowFollowsItsTarget_data();
    void shadowFollowsItsTarget();
    void shadowHandsTheFocusToItsTarget();
    void shadowRisesUnderItsActivatedTarget();
    void shadowWithoutTarget();
    void shadowCopiesStayOnTop_data();
    void shadowCopiesStayOnTop();
    void shadowGoesWithItsTarget();
    void shadowPaintsOnlyAKnownThemeClass();
    void toastTextAndShape();
    void toastClosesTwoSecondsAfterConstruction();
    void toastCloseButton();
    void bringToFrontRaisesOnce();
};

void TestCertificationOverlays::init()
{
    hostsim::reset();
}

void TestCertificationOverlays::cleanup()
{
    // Runs after the test's locals are gone, so it meets only widgets that were left on the heap.
    // They are deleted later rather than at once because a window in the list may be the child of
    // another; deleting the parent directly would leave a dangling pointer in the list.
    for (QWidget *widget : QApplication::topLevelWidgets())
        widget->deleteLater();
    // Deferred deletions otherwise wait for an event loop; sending them here keeps leftover
    // windows out of the next test's activation and stacking.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestCertificationOverlays::loadingPage_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("1.5x") << 1.5;
}

void TestCertificationOverlays::loadingPage()
{
    QFETCH(double, scale);
    // The scale is set before the page is built, so sizes computed in the constructor already use
    // it.
    hostsim::setDpiScale(scale);
    KCertificationLoadingWidget page;
    auto *group = page.findChild<VaneProgressRingGroup *>();
    QVERIFY(group);
    QCOMPARE(hostsim::progressGroupDirection(group), 1);
    QCOMPARE(hostsim::progressGroupSpacing(group), int(16 * scale));
    // Scaled sizes are truncated, not rounded, which only the 1.5x row can show: 93 becomes 139.5
    // and then 139, while 88 becomes exactly 132. The ring's radius of 21 likewise ends at 31.
    QCOMPARE(group->size(), QSize(int(93 * scale), int(88 * scale)));
    QCOMPARE(group->themeClass(), QString("KCertificationWidget_LoadingWidget"));
    // The order in the group matters: the ring is sub-control 0 and the text is sub-control 1.
    auto *ring = qobject_cast<VaneProgressRing *>(group->subControl(0));
    QCOMPARE(hostsim::progressRingRadius(ring), int(21 * scale));
    QCOMPARE(hostsim::progressRingBorderWidth(ring), int(6 * scale));
    auto *label = qobject_cast<VaneLabel *>(group->subControl(1));
    QVERIFY(label);
    QCOMPARE(label->text(), QString("Page loading..."));
    QCOMPARE(hostsim::themeClass(label), QString("KCertificationWidget_LoadingWidget"));
    QCOMPARE(page.layout()->contentsMargins(), QMargins(0, int(140 * scale), 0, 0));
}

void TestCertificationOverlays::errorPageRetries()
{
    KCertificationErrorWidget page;
    QVERIFY(labelTexts(&page).contains("Page loading fail"));
    auto *retry = page.findChild<VaneButton *>();
    QVERIFY(retry);
    QCOMPARE(retry->text(), QString("Click retry"));
    QCOMPARE(hostsim::themeClass(retry), QString("TarnMajorButton"));
    // The spy must exist before the click, since click() emits synchronously; for the same reason
    // the count can be read without running the event loop.
    QSignalSpy spy(&page, &KCertificationErrorWidget::sigRetry);
    retry->click();
    QCOMPARE(spy.count(), 1);
}

void TestCertificationOverlays::shadowFollowsItsTarget_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("visible");
    // Both input and expectation: the move row takes its position from here and the resize row its
    // size, and every row compares the target's final geometry with it. Hiding must leave the
    // geometry as it was.
    QTest::addColumn<QRect>("targetGeometry");
    QTest::newRow("target shown") << "show" << true << QRect(100, 100, 300, 200);
    QTest::newRow("target hidden") << "hide" << false << QRect(100, 100, 300, 200);
    QTest::newRow("target moved") << "move" << true << QRect(240, 180, 300, 200);
    QTest::newRow("target resized") << "resize" << true << QRect(100, 100, 360, 260);
}

void TestCertificationOverlays::shadowFollowsItsTarget()
{
    QFETCH(QString, step);
    QFETCH(bool, visible);
    QFETCH(QRect, targetGeometry);
    auto target = frameless(QRect(100, 100, 300, 200));
    QPointer<KCertificationShadowWidget> shadow = new KCertificationShadowWidget(target.get(), kShadowClass);
    QVERIFY(!shadow->isVisible());
    target->show();
    // Visibility is checked at once, so the shadow has to react while the target's show() is still
    // running. Its geometry is polled further down and may settle later.
    QVERIFY(shadow->isVisible());
    if (step == QLatin1String("hide"))
        target->hide();
    else if (step == QLatin1String("move"))
        target->move(targetGeometry.topLeft());
    else if (step == QLatin1String("resize"))
        target->resize(targetGeometry.size());
    QCOMPARE(shadow->isVisible(), visible);
    if (visible)
        QTRY_COMPARE(shadow->geometry(), shadowAround(target->geometry()));
    // Following goes one way: the shadow must not move or resize its target.
    QCOMPARE(target->geometry(), targetGeometry);
}

void TestCertificationOverlays::shadowHandsTheFocusToItsTarget()
{
    auto other = frameless(QRect(0, 0, 50, 50));
    other->show();
    other->activateWindow();
    QTRY_VERIFY(other->isActiveWindow());
    auto target = frameless(QRect(100, 100, 300, 200));
    auto *shadow = new KCertificationShadowWidget(target.get(), kShadowClass);
    target->show();
    // Showing the target may have activated it. Giving the activation back to the other window
    // first ensures that the final check can only pass through the shadow's hand-over.
    other->activateWindow();
    QTRY_VERIFY(other->isActiveWindow());
    // The shadow activates itself after its show; the activation goes on to the target.
    shadow->activateWindow();
    QTRY_VERIFY(target->isActiveWindow());
    QVERIFY(!shadow->isActiveWindow());
}

void TestCertificationOverlays::shadowRisesUnderItsActivatedTarget()
{
    auto other = frameless(QRect(0, 0, 50, 50));
    auto target = frameless(QRect(100, 100, 300, 200));
    auto *shadow = new KCertificationShadowWidget(target.get(), kShadowClass);
    target->show();
    QTRY_VERIFY(target->isActiveWindow());
    other->show();
    other->activateWindow();
    QTRY_VERIFY(other->isActiveWindow());
    // Logging starts only now, so stacking changes from the first show and activation stay out.
    // The list is compared as a whole: one raise each, with the target last and therefore on top.
    EventLog raises(QEvent::ZOrderChange);
    raises.watch(shadow, QStringLiteral("shadow"));
    raises.watch(target.get(), QStringLiteral("target"));
    target->activateWindow();
    QTRY_VERIFY(target->isActiveWindow());
    // Both come to the front, the dialog above its shadow.
    QCOMPARE(raises.entries, (QStringList{"shadow", "target"}));
}

void TestCertificationOverlays::shadowWithoutTarget()
{
    auto other = frameless(QRect(100, 100, 300, 200));
    KCertificationShadowWidget shadow(nullptr, kShadowClass);
    // A known geometry to compare with at the end: without a target, neither another window's show
    // and move nor a direct updateShadowGeometry() may change it or show the shadow.
    shadow.setGeometry(10, 20, 30, 40);
    QVERIFY(!shadow.parentWidget());
    QVERIFY(!(shadow.windowFlags() & Qt::WindowStaysOnTopHint));
    // Qt::Tool is made of several bits, some shared with other window types, so the masked value
    // is compared with the full pattern; a non-zero test would also accept a plain window.
    QCOMPARE(shadow.windowFlags() & (Qt::Tool | Qt::FramelessWindowHint), Qt::Tool | Qt::FramelessWindowHint);
    other->show();
    other->move(300, 300);
    shadow.updateShadowGeometry();
    QVERIFY(!shadow.isVisible());
    QCOMPARE(shadow.geometry(), QRect(10, 20, 30, 40));
}

void TestCertificationOverlays::shadowCopiesStayOnTop_data()
{
    QTest::addColumn<bool>("onTop");
    QTest::newRow("target stays on top") << true;
    QTest::newRow("target does not") << false;
}

void TestCertificationOverlays::shadowCopiesStayOnTop()
{
    QFETCH(bool, onTop);
    // Declared before the shadow so that it is destroyed after it. The shadow becomes a child of
    // this widget, and a parent destroyed first would try to delete an object that lives on the
    // stack.
    QWidget parent;
    auto *target = new QWidget(&parent, Qt::Dialog | Qt::FramelessWindowHint |
                                            (onTop ? Qt::WindowStaysOnTopHint : Qt::WindowFlags()));
    KCertificationShadowWidget shadow(target, kShadowClass);
    // The shadow takes the target's parent, not the target itself, and remains a window of its own
    // despite having a parent.
    QCOMPARE(shadow.parentWidget(), &parent);
    QVERIFY(shadow.isWindow());
    QCOMPARE(bool(shadow.windowFlags() & Qt::WindowStaysOnTopHint), onTop);
}

void TestCertificationOverlays::shadowGoesWithItsTarget()
{
    auto target = frameless(QRect(100, 100, 300, 200));
    // The target has no parent, so the shadow has none that would delete it; its end has to come
    // from the target's destruction. The QPointer turns null when that happens.
    QPointer<KCertificationShadowWidget> shadow = new KCertificationShadowWidget(target.get(), kShadowClass);
    target->show();
    target.reset();
    // Deleted later, on the next pass of the event loop.
    QVERIFY(shadow);
    QTRY_VERIFY(shadow.isNull());
}

void TestCertificationOverlays::shadowPaintsOnlyAKnownThemeClass()
{
    KCertificationShadowWidget unknown(nullptr, QStringLiteral("NoSuchThemeClass"));
    unknown.resize(120, 120);
    // One baseline serves both halves: the unknown class must leave the counter untouched, and a
    // single render of the known class then adds exactly two draws.
    const int before = hostsim::themeDrawCount();
    QVERIFY(paintsNothing(&unknown));
    QCOMPARE(hostsim::themeDrawCount(), before);

    KCertificationShadowWidget known(nullptr, kShadowClass);
    known.resize(120, 120);
    QVERIFY(!paintsNothing(&known));
    QCOMPARE(hostsim::themeDrawCount(), before + 2);
}

void TestCertificationOverlays::toastTextAndShape()
{
    auto *toast = new KCertificationToastWidget;
    QVERIFY(toast->isWindow());
    QCOMPARE(toast->windowFlags() & (Qt::Tool | Qt::FramelessWindowHint), Qt::Tool | Qt::FramelessWindowHint);
    QVERIFY(toast->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(toast->themeClass(), QString("KProtocolWidget_ToastWidget"));
    QCOMPARE(labelTexts(toast), (QStringList{"", ""}));
    toast->setText("The network is abnormal");
    QVERIFY(labelTexts(toast).contains("The network is abnormal"));
    auto *close = toast->findChild<VaneButton *>();
    QVERIFY(close);
    QCOMPARE(hostsim::themeClass(close), QString("TarnCloseButton"));
    // WA_DeleteOnClose acts only on a close, and this toast is never shown or closed, so the test
    // deletes it itself.
    delete toast;
}

void TestCertificationOverlays::toastClosesTwoSecondsAfterConstruction()
{
    QPointer<KCertificationToastWidget> toast = new KCertificationToastWidget;
    auto *timer = toast->findChild<QTimer *>();
    // Running from construction on, before any show.
    QVERIFY(timer && timer->isActive() && timer->isSingleShot());
    QCOMPARE(timer->interval(), 2000);
    toast->show();

    // Told by order, not by elapsed time: timers that are due fire in the order of their time-outs, however
    // late the loop comes to them. A second on, the toast is shown again; a close two seconds from then
    // would come after the marker, which a coarse timer of two seconds from construction (5 %) never does.
    auto precise = [](int interval) {
        // A coarse marker of 2200 ms could fire 5 % early, at 2090 ms, before a toast timer
        // running late at 2100 ms. A precise one keeps the order certain.
        auto timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(true);
        timer->setInterval(interval);
        return timer;
    };
    const auto again = precise(1000);
    const auto marker = precise(2200);
    bool openWhenShownAgain = false;
    bool closedBeforeTheMarker = false;
    // With the toast as context, the connection ends if the toast is deleted early;
    // openWhenShownAgain then stays false and the test fails. hide() is used because close() would
    // delete the toast.
    connect(again.get(), &QTimer::timeout, toast.data(), [&openWhenShownAgain, toast] {
        openWhenShownAgain = toast->isVisible();
        toast->hide();
        toast->show();
    });
    // The context is the test object because the toast may already be deleted when the marker
    // fires; the captured QPointer is then null, which counts as closed.
    connect(marker.get(), &QTimer::timeout, this,
            [&closedBeforeTheMarker, toast] { closedBeforeTheMarker = !toast || !toast->isVisible(); });
    // Created after the lambda's connection: slots run in connection order, so the flag is already
    // set when the spy ends the wait. The 30 seconds are only an upper limit.
    QSignalSpy markerFired(marker.get(), &QTimer::timeout);
    again->start();
    marker->start();
    QVERIFY(markerFired.wait(30000));
    QVERIFY(openWhenShownAgain);
    QVERIFY(closedBeforeTheMarker);
    QTRY_VERIFY(toast.isNull());
}

void TestCertificationOverlays::toastCloseButton()
{
    QPointer<KCertificationToastWidget> toast = new KCertificationToastWidget;
    toast->show();
    // click() triggers the button directly, so no mouse event has to reach the toast. The deletion
    // that follows the close is deferred, hence the polling.
    toast->findChild<VaneButton *>()->click();
    QTRY_VERIFY(toast.isNull());
}

void TestCertificationOverlays::bringToFrontRaisesOnce()
{
    // A null widget must be accepted; the call only has to return.
    bringToFront(nullptr);
    auto target = frameless(QRect(100, 100, 300, 200));
    auto other = frameless(QRect(0, 0, 50, 50));
    target->show();
    other->show();
    other->activateWindow();
    QTRY_VERIFY(other->isActiveWindow());
    // Changing a window's flags with setWindowFlags() hides it. Equal flags afterwards and an
    // empty hide log together show that the target came to the front without being hidden on the
    // way, even briefly.
    const Qt::WindowFlags flags = target->windowFlags();
    EventLog hides(QEvent::Hide);
    hides.watch(target.get(), QStringLiteral("target"));
    bringToFront(target.get());
    QTRY_VERIFY(target->isActiveWindow());
    QVERIFY(target->isVisible());
    QCOMPARE(target->windowFlags(), flags);
    QVERIFY(hides.entries.isEmpty());
}

HOSTSIM_TEST_MAIN(TestCertificationOverlays)
#include "tst_certificationoverlays.moc"
