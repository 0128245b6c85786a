#include "module/kanswerchannel.h"
#include <QtTest>

class Receiver : public QObject
{
    Q_OBJECT
public:
    QList<QVariantList> calls;
public slots:
    void onBool(bool b) { calls.append({b}); }
    void onMap(const QVariantMap &m) { calls.append({m}); }
    void onBoolMap(bool b, const QVariantMap &m) { calls.append({b, m}); }
    void onIdBools(const QString &id, bool ok, bool value) { calls.append({id, ok, value}); }
};

class TestAnswerChannel : public QObject
{
    Q_OBJECT
private slots:
    void answersQueuedWithTypedArguments();
    void skipsReceiverThatHasGone();
    void unknownSlotIsAFailure();
};

void TestAnswerChannel::answersQueuedWithTypedArguments()
{
    Receiver r;
    const QVariantMap map{{QStringLiteral("k"), 1}};
    QVERIFY(KAnswerChannel(&r, QStringLiteral("onBool")).answer(true));
    QVERIFY(KAnswerChannel(&r, QStringLiteral("onMap")).answer(map));
    QVERIFY(KAnswerChannel(&r, QStringLiteral("onBoolMap")).answer(false, map));
    QVERIFY(KAnswerChannel(&r, QStringLiteral("onIdBools")).answer(QStringLiteral("ID1"), true, false));
    QVERIFY2(r.calls.isEmpty(), "answers must not arrive inside the call that asked");
    QTRY_COMPARE(r.calls.size(), 4);
    QCOMPARE(r.calls.at(0), QVariantList{true});
    QCOMPARE(r.calls.at(1), QVariantList{map});
    QCOMPARE(r.calls.at(2), (QVariantList{false, map}));
    QCOMPARE(r.calls.at(3), (QVariantList{QStringLiteral("ID1"), true, false}));
}

void TestAnswerChannel::skipsReceiverThatHasGone()
{
    auto *r = new Receiver;
    KAnswerChannel channel(r, QStringLiteral("onBool"));
    QVERIFY(channel.isValid());
    delete r;
    QVERIFY(!channel.isAlive());
    QVERIFY(!channel.answer(true));

    // Gone after the answer was queued: Qt drops the queued call with its receiver.
    auto *r2 = new Receiver;
    QVERIFY(KAnswerChannel(r2, QStringLiteral("onBool")).answer(true));
    delete r2;
    QCoreApplication::processEvents();
}

void TestAnswerChannel::unknownSlotIsAFailure()
{
    Receiver r;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such method"));
    QVERIFY(!KAnswerChannel(&r, QStringLiteral("noSuchSlot")).answer(true));
    QVERIFY(!KAnswerChannel(&r, QString()).answer(true));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such method"));
    QVERIFY(!KAnswerChannel(&r, QStringLiteral("onBool")).answer(QStringLiteral("wrong type")));
    // The name reaches Qt as UTF-8: Qt's message names the slot as it was written, not with '?' for Ω.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("No such method Receiver::on\u03a9\\(bool\\)")));
    QVERIFY(!KAnswerChannel(&r, QStringLiteral("on\u03a9")).answer(true));
}

QTEST_GUILESS_MAIN(TestAnswerChannel)
#include "tst_answerchannel.moc"
