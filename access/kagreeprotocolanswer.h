#pragma once
// The answer of one signing: agreeProtocolIds reaches it by slot name, and it hands the answer on once, to
// the flow that owns this signing, then goes. One per signing, so that overlapping signings keep their
// answers apart.
#include <QObject>
#include <QString>

class KAgreeProtocolAnswer : public QObject
{
    Q_OBJECT
public:
    explicit KAgreeProtocolAnswer(QObject *parent);

signals:
    void sigAnswered(int err, bool isSuccess, const QString &errorResult, const QString &protoIds);

public slots:
    // Reached by name from agreeProtocolIds: the signature stays.
    void onAgreeProtocolRpcComplete(int err, bool isSuccess, const QString &errorResult,
                                    const QString &protoIds);

private:
    bool m_answered = false;
};
