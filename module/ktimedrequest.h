#pragma once
// The one pattern of the module's HTTP requests: one request at a time on its own access manager, exactly
// one answer per request (its reply or its time-out), and any reply that is not the current one's aborted
// and dropped unread. A reply is bounded (uncompressed, its body capped as it arrives) and no cookie but the
// request's own goes out or is kept. Subclasses answer in onFinished and onRequestTimeout and do their own
// logging, so that their log lines carry their own names.
#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <functional>

class QNetworkAccessManager;
class QNetworkRequest;
class QTimer;

class KTimedRequest : public QObject
{
    Q_OBJECT
public:
    // What a finished reply says, read once.
    struct ReplyResult {
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorText;
        int httpStatus = 0;
        QByteArray body;
    };

    // Far above any answer of the services: a bigger body is a failed reply, read no further.
    static constexpr qint64 kMaxReplyBytes = 1024 * 1024;

    explicit KTimedRequest(int timeoutMs, QObject *parent = nullptr);
    ~KTimedRequest() override;

    bool isRunning() const { return !m_current.isNull(); }
    // Ends the current request without an answer, as when its owner no longer waits for it.
    void abortRequest();
    // Moves on with every start and every end without an answer: an answer posted for a request tests it.
    quint64 requestNumber() const { return m_requestNumber; }

    // A body over the cap, an unfollowed redirect and a broken chunked body read as network errors.
    static ReplyResult readReply(QNetworkReply *reply);

protected:
    // Sends, after aborting a request still running (it gets no answer), and starts the time-out.
    QNetworkReply *startRequest(const QNetworkRequest &request, const QByteArray &verb,
                                const QByteArray &body);
    // A request that cannot be sent: ends the current one and runs failure from the event loop, unless a
    // later send or an abort has moved on by then (so it never lands on the next request's receivers).
    void failLater(std::function<void()> failure);

    // Exactly one of the two per request started; the reply is deleted later after onFinished returns.
    virtual void onFinished(QNetworkReply *reply) = 0;
    virtual void onRequestTimeout() = 0;

    QNetworkAccessManager *m_networkManager = nullptr;
    int m_timeoutMs;
    QTimer *m_timer = nullptr;

private:
    friend struct KTimedRequestTestAccess;

    void takeFinished(QNetworkReply *reply);
    void checkBodySize(QNetworkReply *reply);
    void takeTimeout();
    void dropCurrent();

    QPointer<QNetworkReply> m_current;
    quint64 m_requestNumber = 0;
};
