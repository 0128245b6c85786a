#pragma once
// Stands for the host object that answers come back to by slot name: records each answer with its arguments
// and whether the asking call had returned by then.
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class AnswerRecorder : public QObject
{
    Q_OBJECT
public:
    struct Answer {
        QVariantList arguments;
        bool afterReturn; // arrived after the test marked the asking call as returned

        // The gate fronts' answer: (request id, isSuccess, value).
        QString requestId() const { return arguments.value(0).toString(); }
        bool isSuccess() const { return arguments.value(1).toBool(); }
        bool value() const { return arguments.value(2).toBool(); }
    };

    // Set right after the asking call returns.
    void callReturned() { m_callReturned = true; }
    QStringList requestIds() const;

    QList<Answer> answers;

public slots:
    // One name, one overload per answer shape of the host contract.
    void onAnswer();
    void onAnswer(bool result);
    void onAnswer(const QVariantMap &map);
    void onAnswer(bool result, const QVariantMap &map);
    void onAnswer(const QString &requestId, bool isSuccess, bool value);

private:
    void record(const QVariantList &arguments);

    bool m_callReturned = false;
};
