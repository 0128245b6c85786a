/*
 * Checks FindWindowA, SetWindowPos and ShowWindow as they act on Qt widgets. A widget takes part
 * through its winClassName property and its window title, and the handle found must equal its
 * internal window id. The tests go from lookup, through stale handles and refused arguments, to
 * the full sequence that raises a window. Activation arrives through the event loop, so those
 * checks retry, while return values are compared at once.
 */
#include "platform/winuser.h"
#include <QPointer>
#include <QWidget>
#include <QtTest>
#include <memory>

namespace
{

// Has upper-case letters, which the lower-case lookup row depends on.
const char *const kClass = "__#_USER_PROTOCOL_CERTIFICATION_WND_#__";

// Counts hide events, which would betray a window being hidden and shown again even if it ends up
// visible.
struct HideCounter : QObject {
    int hides = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            ++hides;
        return QObject::eventFilter(watched, event);
    }
};

// The caller owns the window, so a test can destroy it midway with reset(). It is returned
// unshown, and so has no native handle yet.
std::unique_ptr<QWidget> classWindow(const char *cls, const QString &title = QString())
{
    auto widget = std::make_unique<QWidget>();
    widget->setProperty("winClassName", QString::fromLatin1(cls));
    widget->setWindowTitle(title);
    return widget;
}

} // namespace

class TestWinApi : public QObject
{
    Q_OBJECT
private slots:
    void findWindow_data();
    void findWindow();
    void staleHandleFails();
    void otherFlagsAndCommandsFail();
    void raiseLeavesTheWindowShownActiveNotOnTop();
};

void TestWinApi::findWindow_data()
{
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("state"); // shown, hidden, never, deleted
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("askedTitle"); // empty: no title asked
    QTest::addColumn<bool>("found");
    const QString cls = QString::fromLatin1(kClass);
    QTest::newRow("shown") << cls << "shown"
                           << "" << QByteArray() << true;
    QTest::newRow("class in other case") << cls.toLower() << "shown"
                                         << "" << QByteArray() << true;
    QTest::newRow("other class") << "OtherWnd"
                                 << "shown"
                                 << "" << QByteArray() << false;
    // A widget gets its native window only when first shown, so there is nothing to find yet.
    // Hiding it later keeps that window, which is why the next row succeeds.
    QTest::newRow("never shown") << cls << "never"
                                 << "" << QByteArray() << false;
    QTest::newRow("hidden after show") << cls << "hidden"
                                       << "" << QByteArray() << true;
    QTest::newRow("destroyed") << cls << "deleted"
                               << "" << QByteArray() << false;
    QTest::newRow("title matches") << cls << "shown"
                                   << "Gate" << QByteArray("Gate") << true;
    // The title counts only when one is asked for; then both class and title have to match.
    QTest::newRow("title differs") << cls << "shown"
                                   << "Gate" << QByteArray("Other") << false;
}

void TestWinApi::findWindow()
{
    QFETCH(QString, windowClass);
    QFETCH(QString, state);
    QFETCH(QString, title);
    QFETCH(QByteArray, askedTitle);
    QFETCH(bool, found);
    // A visible window of another class, so a lookup that ignored the class would return the wrong
    // handle.
    auto decoy = classWindow("DecoyWnd");
    decoy->show();
    auto widget = classWindow(windowClass.toLatin1().constData(), title);
    if (state != QLatin1String("never"))
        widget->show();
    if (state == QLatin1String("hidden"))
        widget->hide();
    // internalWinId only reads the handle. winId would create a native window and spoil the
    // "never" row. It has to be read before reset() destroys the widget.
    const HWND expected = reinterpret_cast<HWND>(widget->internalWinId());
    if (state == QLatin1String("deleted"))
        widget.reset();
    const HWND hwnd = FindWindowA(kClass, askedTitle.isEmpty() ? nullptr : askedTitle.constData());
    QCOMPARE(hwnd != nullptr, found);
    if (found)
        QCOMPARE(hwnd, expected);
}

void TestWinApi::staleHandleFails()
{
    auto widget = classWindow(kClass);
    widget->show();
    const HWND hwnd = FindWindowA(kClass, nullptr);
    QVERIFY(hwnd);
    // From here hwnd names a destroyed window, and each call must report failure for it, just as
    // for a null handle.
    widget.reset();
    QCOMPARE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE), FALSE);
    QCOMPARE(ShowWindow(hwnd, SW_SHOW), FALSE);
    QCOMPARE(SetWindowPos(nullptr, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE), FALSE);
    QVERIFY(!FindWindowA(kClass, nullptr));
}

void TestWinApi::otherFlagsAndCommandsFail()
{
    auto widget = classWindow(kClass);
    widget->show();
    // Starts hidden, so a refused call that showed the window anyway would be caught by the last
    // check.
    widget->hide();
    const HWND hwnd = FindWindowA(kClass, nullptr);
    QVERIFY(hwnd);
    // Each call departs from the accepted form in one way: SWP_NOMOVE is left out, then an
    // ordinary window handle replaces the topmost markers, then the command is not SW_SHOW.
    QCOMPARE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE), FALSE);
    QCOMPARE(SetWindowPos(hwnd, hwnd, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE), FALSE);
    QCOMPARE(ShowWindow(hwnd, 0), FALSE);
    QVERIFY(!widget->isVisible());
}

void TestWinApi::raiseLeavesTheWindowShownActiveNotOnTop()
{
    auto other = classWindow("OtherWnd");
    auto widget = classWindow(kClass);
    widget->show();
    // The other window is shown later and made active, so the target starts inactive and its
    // activation at the end must come from the calls under test.
    other->show();
    other->activateWindow();
    QTRY_VERIFY(other->isActiveWindow());
    HideCounter hides;
    widget->installEventFilter(&hides);
    const Qt::WindowFlags flags = widget->windowFlags();

    const HWND hwnd = FindWindowA(kClass, nullptr);
    // Topmost, show, then not topmost: the last step has to undo the first, so the window comes to
    // the front without staying pinned there.
    QCOMPARE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE), TRUE);
    QCOMPARE(ShowWindow(hwnd, SW_SHOW), TRUE);
    QCOMPARE(SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE), TRUE);

    QTRY_VERIFY(widget->isActiveWindow());
    QVERIFY(widget->isVisible());
    QCOMPARE(widget->windowFlags(), flags);
    QVERIFY(!(widget->windowFlags() & Qt::WindowStaysOnTopHint));
    // Changing a visible widget's window flags in Qt hides it. Zero hides, with the flags
    // unchanged, shows the raise did not go that way.
    QCOMPARE(hides.hides, 0);
}

QTEST_MAIN(TestWinApi)
#include "tst_winapi.moc"
