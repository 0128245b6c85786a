/*
 * Runs a list of access checks one after another against a simulated server. next() loads the
 * server with one case's replies and asks the manager; the answer comes back to onServerAnswer,
 * which prints it and calls next() again, so a new case starts only once the previous one is
 * answered. When the list is used up, next() stops the server and emits finished().
 */
#include "serverscene.h"
#include "demohost.h"
#include "hostsim/control/platformserver.h"
#include "hostsim/control/privilege.h"
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
const QByteArray kAuth = "/api/v2/privilege/auth";
const QByteArray kCanUse = "/privilege_auth/v2/can_use";
// The two literals join into one JSON text, so the comma at the end of the first is needed.
const QByteArray kSuccess = R"({"result":"ok","msg":"m","data":{"ai_available":true,"ai_limited_free":true,)"
                            R"("ai_limited_free_user":true,"can_continue":true}})";
} // namespace

void ServerScene::run(DemoHost *host)
{
    m_host = host;
    if (!hostsim::startPlatformServer()) {
        host->print(QStringLiteral("the simulated AI platform cannot listen; no server access checks"));
        emit finished();
        return;
    }
    host->print(QStringLiteral("-- the AI API server answers privilege requests at %1")
                    .arg(hostsim::platformOrigin()));
    // Each body answers one request to kAuth, in order: the last case has two because the check is
    // sent a second time after the login reply.
    m_cases = {
        {QStringLiteral("success"), {kSuccess}},
        {QStringLiteral("not a limited-free function: handed over to the local check"),
         {R"({"result":"ok","msg":"m","data":{"ai_available":false}})"}},
        {QStringLiteral("banned (limit code 5)"),
         {R"({"result":"ok","msg":"m","data":{"ai_available":false,"ai_limited_free":true,)"
          R"("ai_limited_free_user":true,"limit_code":5,"reason_code":8}})"}},
        {QStringLiteral("the server asks for a login although the user is signed in: sent once more"),
         {R"({"result":"ok","msg":"m","data":{"ai_available":false,"ai_limited_free":true,"client_action":1}})",
          kSuccess}},
    };
    next();
}

void ServerScene::next()
{
    // m_index starts at -1, so the first call runs case 0; with four cases the fifth call reaches
    // 4 and ends the scene.
    if (++m_index >= m_cases.size()) {
        hostsim::stopPlatformServer();
        emit finished();
        return;
    }
    const Case &c = m_cases.at(m_index);
    // Drops replies that an earlier case left unused, which could otherwise answer this case's
    // first request.
    hostsim::clearPlatformScript();
    // The local check's own request, for a hand-over.
    hostsim::setPlatformDefault(
        "POST", kCanUse,
        hostsim::PlatformAnswer::reply(200, R"({"result":"ok","msg":"m","data":{"ai_available":true}})"));
    for (const QByteArray &body : c.bodies)
        hostsim::scriptPlatformAnswer("POST", kAuth, hostsim::PlatformAnswer::reply(200, body));
    // Taken before the check goes out: with 3 requests seen so far and 2 sent by this case,
    // onServerAnswer prints entries 3 and 4.
    m_sentBefore = hostsim::platformRequestCount();
    m_host->print(QStringLiteral("-- server check: %1").arg(c.what));
    const QVariantMap params{{"product_name", "writer"},
                             {"intention_code", "polish"},
                             {"open_position", "menu"},
                             {"comp", "zel"},
                             {"show_error_toast", false}};
    QMetaObject::invokeMethod(m_host->manager(), "checkAIServerAccess", Q_ARG(QVariantMap, params),
                              Q_ARG(QObject *, this), Q_ARG(QString, QStringLiteral("onServerAnswer")));
}

void ServerScene::onServerAnswer(bool ok, const QVariantMap &result)
{
    QStringList paths;
    const QList<hostsim::PlatformRequest> requests = hostsim::platformRequests();
    for (int i = m_sentBefore; i < requests.size(); ++i)
        paths.append(QString::fromLatin1(requests.at(i).path));
    m_host->print(
        QStringLiteral("answer: %1 %2 (requests sent: %3)")
            .arg(ok ? QStringLiteral("true") : QStringLiteral("false"),
                 QString::fromUtf8(
                     QJsonDocument(QJsonObject::fromVariantMap(result)).toJson(QJsonDocument::Compact)),
                 paths.join(QStringLiteral(", "))));
    const QList<QVariantMap> notices = hostsim::banNotices();
    if (!notices.isEmpty()) {
        m_host->print(QStringLiteral("the host showed its ban notice for %1")
                          .arg(notices.last().value("reportInfo").toMap().value("open_positon").toString()));
        // Cleared so that the next case does not report this ban again.
        hostsim::clearBanNotices();
    }
    next();
}
