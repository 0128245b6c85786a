/*
 * Checks that a KAnswerChannel, made from a receiver and a slot name, posts its answer to that
 * slot and reports whether the call could be made. An answer arrives only when the event loop
 * runs, and it needs a living receiver and a slot that takes exactly the given arguments.
 */
#include "module/kanswerchannel.h"
#include "tests/support/answerrecorder.h"
#include <QtTest>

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
    AnswerRecorder r;
    const QVariantMap map{{QStringLiteral("k"), 1}};
    const QString slot = QStringLiteral("onAnswer");
    QVERIFY(KAnswerChannel(&r, slot).answer(true));
    QVERIFY(KAnswerChannel(&r, slot).answer(map));
    QVERIFY(KAnswerChannel(&r, slot).answer(false, map));
    QVERIFY(KAnswerChannel(&r, slot).answer(QStringLiteral("ID1"), true, false));
    // No events have been processed since the four calls, so a recorded answer here would mean a
    // direct call.
    QVERIFY2(r.answers.isEmpty(), "answers must not arrive inside the call that asked");
    QTRY_COMPARE(r.answers.size(), 4);
    QCOMPARE(r.answers.at(0).arguments, QVariantList{true});
    QCOMPARE(r.answers.at(1).arguments, QVariantList{map});
    QCOMPARE(r.answers.at(2).arguments, (QVariantList{false, map}));
    QCOMPARE(r.answers.at(3).arguments, (QVariantList{QStringLiteral("ID1"), true, false}));
}

void TestAnswerChannel::skipsReceiverThatHasGone()
{
    auto *r = new AnswerRecorder;
    KAnswerChannel channel(r, QStringLiteral("onAnswer"));
    QVERIFY(channel.isValid());
    delete r;
    // The channel notices the deletion by itself, so its holder need not tell it.
    QVERIFY(!channel.isAlive());
    QVERIFY(!channel.answer(true));

    // Gone after the answer was queued: Qt drops the queued call with its receiver.
    auto *r2 = new AnswerRecorder;
    QVERIFY(KAnswerChannel(r2, QStringLiteral("onAnswer")).answer(true));
    delete r2;
    QCoreApplication::processEvents();
}

void TestAnswerChannel::unknownSlotIsAFailure()
{
    AnswerRecorder r;
    // Must be set before the call. It covers one message, and the test fails if that message never
    // comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such method"));
    QVERIFY(!KAnswerChannel(&r, QStringLiteral("noSuchSlot")).answer(true));
    QVERIFY(!KAnswerChannel(&r, QString()).answer(true));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such method"));
    // The slot name exists, but no form of it takes a single string.
    QVERIFY(!KAnswerChannel(&r, QStringLiteral("onAnswer")).answer(QStringLiteral("wrong type")));
    // The name reaches Qt as UTF-8: Qt's message names the slot as it was written, not with '?' for Ω.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "No such method AnswerRecorder::on\u03a9\\(bool\\)")));
    QVERIFY(!KAnswerChannel(&r, QStringLiteral("on\u03a9")).answer(true));
}

QTEST_GUILESS_MAIN(TestAnswerChannel)
#include "tst_answerchannel.moc"
