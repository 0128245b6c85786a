/*
 * Runs a list of scripted server answers through the manager's access check, one case at a time,
 * and prints each answer with the number of requests it took. run starts the simulated server and
 * fills the list, next scripts one case and invokes checkAIAccess, and the callback onAccessAnswer
 * prints and calls next again. That callback is what moves the scene on, so a case whose answer
 * never arrived would stop it there.
 */
#include "accessscene.h"
#include "demohost.h"
#include "hostsim/control/platformserver.h"
#include "hostsim/control/privilege.h"
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
const QByteArray kCanUse = "/privilege_auth/v2/can_use";
const QByteArray kAvailable =
    R"({"result":"ok","msg":"m","data":{"ai_available":true,"is_sign_privacy":true}})";
} // namespace

void AccessScene::run(DemoHost *host)
{
    m_host = host;
    if (!hostsim::startPlatformServer()) {
        host->print(QStringLiteral("the simulated AI platform cannot listen; no access checks"));
        emit finished();
        return;
    }
    host->print(
        QStringLiteral("-- the AI platform answers can-use requests at %1").arg(hostsim::platformOrigin()));
    m_cases = {
        {QStringLiteral("available"), {kAvailable}, 200, false},
        {QStringLiteral("banned (limit code 3)"),
         {R"({"result":"ok","msg":"m","data":{"ai_available":false,"limit_code":3,"reason_code":7}})"},
         200,
         false},
        {QStringLiteral("the server asks for a login although the user is signed in: sent once more"),
         {R"({"result":"ok","msg":"m","data":{"ai_available":false,"client_action":1}})", kAvailable},
         200,
         false},
        {QStringLiteral("server failure (HTTP 500)"), {R"({"result":"error"})"}, 500, false},
        {QStringLiteral("no answer within 5 s"), {kAvailable}, 200, true},
    };
    next();
}

void AccessScene::next()
{
    if (++m_index >= m_cases.size()) {
        // The last case may leave a request held open, so it is released before the server stops.
        hostsim::releasePlatformHeld();
        hostsim::stopPlatformServer();
        emit finished();
        return;
    }
    const Case &c = m_cases.at(m_index);
    // The old script goes first, so that an answer the previous case left unused is not served
    // here.
    hostsim::clearPlatformScript();
    for (const QByteArray &body : c.bodies) {
        hostsim::PlatformAnswer answer = hostsim::PlatformAnswer::reply(c.status, body);
        answer.hold = c.hold;
        hostsim::scriptPlatformAnswer("POST", kCanUse, answer);
    }
    // Taken before the call, so the difference in onAccessAnswer counts this case alone: 3 before
    // and 5 after means 2 sent.
    m_sentBefore = hostsim::platformRequestCount();
    m_host->print(QStringLiteral("-- check: %1").arg(c.what));
    const QVariantMap params{{"product_name", "writer"},
                             {"intention_code", "polish"},
                             {"open_position", "menu"},
                             {"comp", "zel"},
                             {"show_error_toast", false}};
    // The callback is passed by name, so onAccessAnswer has to stay a slot with this spelling; a
    // rename would still compile.
    QMetaObject::invokeMethod(m_host->manager(), "checkAIAccess", Q_ARG(QVariantMap, params),
                              Q_ARG(QObject *, this), Q_ARG(QString, QStringLiteral("onAccessAnswer")));
}

void AccessScene::onAccessAnswer(bool ok, const QVariantMap &result)
{
    const int sent = hostsim::platformRequestCount() - m_sentBefore;
    m_host->print(
        QStringLiteral("answer: %1 %2 (requests sent: %3)")
            .arg(ok ? QStringLiteral("true") : QStringLiteral("false"),
                 QString::fromUtf8(
                     QJsonDocument(QJsonObject::fromVariantMap(result)).toJson(QJsonDocument::Compact)))
            .arg(sent));
    const QList<QVariantMap> notices = hostsim::banNotices();
    if (!notices.isEmpty()) {
        m_host->print(QStringLiteral("the host showed its ban notice for %1")
                          .arg(notices.last().value("reportInfo").toMap().value("open_positon").toString()));
        // Cleared so that the next case does not report the same notice again.
        hostsim::clearBanNotices();
    }
    next();
}
