/*
 * Opens the settings window through the manager, then withdraws two agreements and shows what the
 * simulated services received. run() does the window part and passes on to revoke(), which
 * prepares the account server and sends the request; onRevoked prints the recorded request and the
 * answer and emits finished(). A last print is tied to aboutToQuit, so the scene object has to
 * live until then for it to appear.
 */
#include "settingsscene.h"
#include "demohost.h"
#include "hostsim/control/application.h"
#include "hostsim/control/cloudservice.h"
#include "hostsim/control/platformserver.h"
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace
{
// The session id travels in the cookie "zel_sid"; the transcript shows that it does, not what it is.
QString masked(const QByteArray &value)
{
    // "a=1; zel_sid=xyz; b=2" becomes "a=1; zel_sid=<session id>; b=2": the match stops before the
    // next semicolon, and a value without the cookie is unchanged.
    return QString::fromUtf8(value).replace(QRegularExpression(QStringLiteral("zel_sid=[^;]*")),
                                            QStringLiteral("zel_sid=<session id>"));
}
} // namespace

void SettingsScene::run(DemoHost *host)
{
    m_host = host;
    const QVariantMap params{{"nameSpace", "aisetting"},
                             {"method", "showAISettingWidget"},
                             {"extraArg", QVariantMap{{"from", "demo"}, {"tab", 2}}}};
    host->print(QStringLiteral("showAISettingWidget {nameSpace: aisetting, method: showAISettingWidget, "
                               "extraArg: {from: demo, tab: 2}}"));
    // Stays false if the call by name does not go through.
    bool shown = false;
    QMetaObject::invokeMethod(host->manager(), "showAISettingWidget", Q_RETURN_ARG(bool, shown),
                              Q_ARG(QVariantMap, params));
    host->print(QStringLiteral("  -> %1").arg(shown ? "true" : "false"));
    // Read straight after the call, so the newest record is taken as the one this request caused.
    printLastCall(QStringLiteral("the cloud service took"));

    // The add-in's own quit handler was connected at load, so it has run when this one does.
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { printLastCall(QStringLiteral("at quit the cloud service took")); });
    host->print(QStringLiteral("-- the close message follows when the suite quits"));
    revoke();
}

bool SettingsScene::hasEverRevoked()
{
    // Asked before and after the withdrawal, so the transcript shows whether the answer changes;
    // false also stands for a call that did not go through.
    bool revoked = false;
    QMetaObject::invokeMethod(m_host->manager(), "hasEverRevokedAgreement", Q_RETURN_ARG(bool, revoked));
    return revoked;
}

void SettingsScene::revoke()
{
    // No request is sent on this path, so onRevoked will not end the scene and finished() is
    // emitted here.
    if (!hostsim::startPlatformServer()) {
        m_host->print(QStringLiteral("the simulated account service could not listen: no revocation"));
        emit finished();
        return;
    }
    // The domain, the reply and the feature switch are all in place before the manager is asked
    // anything about agreements.
    hostsim::pointDomainAtPlatform(QStringLiteral("account"));
    hostsim::setPlatformDefault("DELETE", "/api/user/agreement",
                                hostsim::PlatformAnswer::reply(200, R"({"result":"ok"})"));
    hostsim::setFeature(QStringLiteral("RevokeUserAIAgreements"), true);
    m_host->print(QStringLiteral("-- the user withdraws the two AI agreements (201, 202)"));
    m_host->print(QStringLiteral("hasEverRevokedAgreement -> %1").arg(hasEverRevoked() ? "true" : "false"));
    const QVariantMap params{{"requestId", "demo-revoke-1"}, {"agreementIds", QStringList{"201", "202"}}};
    bool sent = false;
    QMetaObject::invokeMethod(m_host->manager(), "revokeUserAgreements", Q_RETURN_ARG(bool, sent),
                              Q_ARG(QVariantMap, params), Q_ARG(QObject *, this),
                              Q_ARG(QString, QStringLiteral("onRevoked")));
    // A refusal answers onRevoked too.
    m_host->print(QStringLiteral("revokeUserAgreements -> %1").arg(sent ? "true" : "false"));
}

void SettingsScene::onRevoked(const QVariantMap &answer)
{
    const auto requests = hostsim::platformRequests();
    // A refused revocation may answer without a request having reached the server, so the list can
    // be empty.
    if (!requests.isEmpty()) {
        // The reference points into the local list, which must stay alive through the prints
        // below.
        const hostsim::PlatformRequest &seen = requests.last();
        m_host->print(QStringLiteral("the account service saw %1 %2")
                          .arg(QString::fromLatin1(seen.method), QString::fromUtf8(seen.target)));
        // Each header value goes through masked(), so the cookie is hidden whichever header
        // carries it.
        for (const auto &header : seen.headers)
            m_host->print(
                QStringLiteral("  %1: %2").arg(QString::fromLatin1(header.first), masked(header.second)));
        m_host->print(QStringLiteral("  body: %1 bytes").arg(seen.body.size()));
    }
    m_host->print(
        QStringLiteral("answer: %1")
            .arg(QString::fromUtf8(
                QJsonDocument(QJsonObject::fromVariantMap(answer)).toJson(QJsonDocument::Compact))));
    m_host->print(QStringLiteral("hasEverRevokedAgreement -> %1").arg(hasEverRevoked() ? "true" : "false"));
    emit finished();
}

void SettingsScene::printLastCall(const QString &what)
{
    const auto calls = hostsim::cloudServiceCalls();
    if (calls.isEmpty()) {
        m_host->print(QStringLiteral("%1 nothing").arg(what));
        return;
    }
    const hostsim::CloudServiceCall &call = calls.last();
    QStringList entries;
    for (auto it = call.argMap.cbegin(); it != call.argMap.cend(); ++it)
        entries << QStringLiteral("%1: %2").arg(QString::fromUtf8(it.key()), QString::fromUtf8(it.value()));
    // Each arg() fills the lowest-numbered markers left, so the calls must follow the order of the
    // text: %1 to %3 together, then flags, text and size as %4 to %6, then %7 to %9 together.
    m_host->print(QStringLiteral("%1 %2(%3, flags %4, \"%5\"): %6 bytes, nameSpace \"%7\", method \"%8\", "
                                 "argMap {%9}")
                      .arg(what, call.method, QString::fromLatin1(call.argumentType))
                      .arg(call.flags)
                      .arg(call.text)
                      .arg(call.wire.size())
                      .arg(QString::fromUtf8(call.nameSpace), QString::fromUtf8(call.ipcMethod),
                           entries.join(QStringLiteral(", "))));
}
