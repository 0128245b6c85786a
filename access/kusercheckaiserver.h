#pragma once
// The server checks asked of the manager, one in flight at a time: the AI API server's answer decided
// (success, login and resend, verification page, ban, failure) or handed over to the local check, and one
// answer per caller. A check is answered for the user it was asked for, or fails once that user has changed.
#include "checkrequestitem.h"
#include <QHostAddress>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

class KCheckAIServerRequest;

class KUserCheckAIServer : public QObject
{
    Q_OBJECT
public:
    explicit KUserCheckAIServer(QObject *parent = nullptr);
    ~KUserCheckAIServer() override;

    void addCheckRequest(const CheckRequestItem &item);
    void notifyCheckAIServerAccessResult(bool ok, const QVariantMap &result);

    static QString generateRequestId();
    // The first address that is IPv4 and not a loopback one; null without one.
    static QHostAddress firstLocalIPv4Address(const QList<QHostAddress> &addresses);
    // "c.d" of that address, else six random digits; made once per process from the given list.
    static QString localAddressTag(const QList<QHostAddress> &addresses);
    static QString localAddressTag();
    static QVariantMap makeCheckResult(int reasonCode, const QString &msg, bool isSignPrivacy,
                                       bool aiAvailable, bool canContinue);

public slots:
    void onShowAuthPrivilegeWebWidgetFinished(bool result);
    void onCheckAIServerFinished(bool aiAvailable, QString url, QVariantMap result);
    void onCheckAIServerError(QString message, bool fallBack);
    void banRights(QVariantMap result, int limit_code);

private:
    void processNextRequest();
    void finishCurrentRequest();
    // The signed-in user is no longer the one the current request was asked for.
    bool accountChanged() const;
    // Ends the current request as a dropped reply, acting on nothing of it and reporting nothing.
    void endForChangedAccount();
    static void answerAccountChanged(const CheckRequestItem &item);
    // A queued check and the signed-in user (empty for nobody) it was asked for.
    struct QueuedCheck {
        CheckRequestItem item;
        QString userId;
    };
    // A ban acts only on the request it was reported in, and only for its user; one reported while idle
    // shows its notice and posts its report, leaving any request asked since alone.
    void ban(quint64 serial, bool idle, const QString &userId, const QVariantMap &result, int limitCode);
    void handleCheckAIServerResult(bool ok, const QVariantMap &map);
    void login(const QVariantMap &result);
    bool onAccountLoginFinished(quint64 serial, int reasonCode, bool isSignPrivacy,
                                const QVariantMap &loginResult);
    void verifyPrivicy(const QString &url, const QVariantMap &result);
    void showAuthPrivilegeWebWidget(const QString &url, const QVariantMap &params);
    void waitForVerificationPage(const QVariantMap &failure);
    void triggerCheckAIAccess();
    void reportRequestResult(const QString &result, const QString &reason);
    static QVariantMap buildReportFields(const QVariantMap &params);
    void send();

    int m_busy = 0;
    qint32 m_loginRetryCount = 0;
    KCheckAIServerRequest *m_request = nullptr;
    QList<QueuedCheck> m_queue;
    CheckRequestItem m_current;
    QString m_currentUserId;
    // The request in flight's number, moved on at its start and its end: late login callbacks, dialog ends
    // and bans of another request are dropped.
    quint64 m_serial = 0;
    // A page report's ban is queued and the request's send aborted: nothing else ends it before the ban.
    bool m_waitingForBan = false;
    QMetaObject::Connection m_pageWatch;
};
