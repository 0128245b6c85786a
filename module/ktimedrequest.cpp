#include "ktimedrequest.h"
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

namespace
{
// Set on a reply aborted for its size: the abort's own error would read as a dropped request.
constexpr char kBodyTooLarge[] = "sartoBodyTooLarge";
} // namespace

KTimedRequest::KTimedRequest(int timeoutMs, QObject *parent)
    : QObject(parent), m_networkManager(new QNetworkAccessManager(this)), m_timeoutMs(timeoutMs),
      m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early, dropping a reply that came within the time allowed.
    m_timer->setTimerType(Qt::PreciseTimer);
    // Redirects are never followed: readReply answers one as a failed reply.
    m_networkManager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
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
    QNetworkRequest sent = request;
    // Set here, Qt neither asks for a compressed reply nor inflates one.
    sent.setRawHeader("Accept-Encoding", "identity");
    // The access manager's jar neither sends its cookies nor keeps a reply's: the Cookie header is the
    // request's own, and one user's cookie never goes out with another's request.
    sent.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    sent.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = m_networkManager->sendCustomRequest(sent, verb, body);
    m_current = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { checkBodySize(reply); });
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

void KTimedRequest::checkBodySize(QNetworkReply *reply)
{
    if (reply != m_current.data() || reply->bytesAvailable() <= kMaxReplyBytes)
        return;
    reply->setProperty(kBodyTooLarge, true);
    reply->abort(); // finishes at once, as the current reply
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
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->property(kBodyTooLarge).toBool()) {
        result.error = QNetworkReply::UnknownContentError;
        result.errorText = QStringLiteral("Reply larger than %1 bytes").arg(kMaxReplyBytes);
        return result;
    }
    result.error = reply->error();
    result.errorText = reply->errorString();
    if (result.error == QNetworkReply::NoError && result.httpStatus >= 300 && result.httpStatus < 400) {
        // Its body is not the answer, and Qt reports no error for it.
        result.error = QNetworkReply::ProtocolFailure;
        result.errorText = QStringLiteral("Redirect not followed");
        return result;
    }
    result.body = reply->readAll();
    // Qt takes a chunk-size line it cannot read for the last chunk and ends the reply without an error.
    // Every answer of the module's services is one JSON document: a chunked body that is none was cut.
    if (result.error == QNetworkReply::NoError &&
        reply->rawHeader("Transfer-Encoding").toLower().contains("chunked")) {
        QJsonParseError parsed;
        QJsonDocument::fromJson(result.body, &parsed);
        if (parsed.error != QJsonParseError::NoError) {
            result.error = QNetworkReply::ProtocolFailure;
            result.errorText = QStringLiteral("Chunked body broken off");
        }
    }
    return result;
}
