/*
 * Folds the overloads of one slot into a single list, so answers of different shapes stay in
 * arrival order.
 */
#include "answerrecorder.h"

QStringList AnswerRecorder::requestIds() const
{
    QStringList ids;
    for (const Answer &answer : answers)
        ids.append(answer.requestId());
    return ids;
}

void AnswerRecorder::onAnswer()
{
    record({});
}

void AnswerRecorder::onAnswer(bool result)
{
    record({result});
}

void AnswerRecorder::onAnswer(const QVariantMap &map)
{
    record({map});
}

void AnswerRecorder::onAnswer(bool result, const QVariantMap &map)
{
    record({result, map});
}

void AnswerRecorder::onAnswer(const QString &requestId, bool isSuccess, bool value)
{
    record({requestId, isSuccess, value});
}

void AnswerRecorder::record(const QVariantList &arguments)
{
    // The flag is copied on arrival, so a later callReturned() leaves answers already recorded as
    // they were.
    answers.append({arguments, m_callReturned});
}
