/*
 * Runs one HTTP request at a time under a time-out. startRequest makes its reply the current one;
 * then either the manager's finished signal or the timer ends it and calls the subclass. Both
 * paths compare against m_current, and dropCurrent clears that before aborting, which is what
 * keeps an abandoned reply from answering.
 */
#include "ktimedrequest.h"
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

KTimedRequest::KTimedRequest(int timeoutMs, QObject *parent)
    : QObject(parent), m_networkManager(new QNetworkAccessManager(this)), m_timeoutMs(timeoutMs),
      m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_networkManager, &QNetworkAccessManager::finished, this, &KTimedRequest::takeFinished);
    connect(m_timer, &QTimer::timeout, this, &KTimedRequest::takeTimeout);
}

KTimedRequest::~KTimedRequest()
{
    // No answer from the destructor: the access manager's replies go with it.
    m_networkManager->disconnect(this);
    dropCurrent();
}

QNetworkReply *KTimedRequest::startRequest(const QNetworkRequest &request, const QByteArray &verb,
                                           const QByteArray &body)
{
    dropCurrent();
    QNetworkReply *reply = m_networkManager->sendCustomRequest(request, verb, body);
    m_current = reply;
    // Limits the whole request up to its finished signal, not the pause between two pieces of
    // data.
    m_timer->start(m_timeoutMs);
    return reply;
}

void KTimedRequest::abortRequest()
{
    dropCurrent();
}

void KTimedRequest::failLater(std::function<void()> failure)
{
    abortRequest();
    // Taken after abortRequest has moved the number on. If it is 5 here and a new request makes it
    // 6 before the event loop runs, the failure is dropped.
    const quint64 number = requestNumber();
    QMetaObject::invokeMethod(
        this,
        [this, number, failure = std::move(failure)] {
            if (requestNumber() == number)
                failure();
        },
        Qt::QueuedConnection);
}

void KTimedRequest::dropCurrent()
{
    ++m_requestNumber;
    m_timer->stop();
    QNetworkReply *reply = m_current.data();
    // Must precede abort(), which emits finished synchronously: takeFinished then sees a foreign
    // reply and only deletes it.
    m_current.clear();
    if (reply && reply->isRunning())
        reply->abort(); // finishes at once, as a reply that is not the current one
}

void KTimedRequest::takeFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_current.data())
        return;
    // Cleared before the answer, so onFinished may start the next request itself.
    m_current.clear();
    m_timer->stop();
    onFinished(reply);
}

void KTimedRequest::takeTimeout()
{
    if (m_current.isNull())
        return;
    dropCurrent();
    onRequestTimeout();
}

KTimedRequest::ReplyResult KTimedRequest::readReply(QNetworkReply *reply)
{
    ReplyResult result;
    result.error = reply->error();
    result.errorText = reply->errorString();
    // 0 when no HTTP status arrived, as after a failed connection.
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Empties the reply; a second readReply would find no body.
    result.body = reply->readAll();
    return result;
}
