/*
 * Offers the demo's feature configuration to the simulated configuration centre, then shows how
 * the entries' visibility follows it. prepareHost() belongs before the add-in loads; run() later
 * asks the manager about one set of ids four times: at the start, after a configuration change,
 * signed out and signed in again. The scene runs straight through and emits finished() before
 * run() returns. It leaves the changed entry list in the host for later scenes.
 */
#include "entryscene.h"
#include "demohost.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/configcentre.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

bool EntryScene::prepareHost(DemoHost *host, const QString &configPath)
{
    hostsim::setFeature(QStringLiteral("Dyxcomb"), true);
    if (!hostsim::loadDyxcombJson(host->entryConfig()))
        return false;
    host->print(QStringLiteral("feature configuration: %1 (%2 entries listed)")
                    .arg(configPath)
                    .arg(host->listedEntries().size()));
    return true;
}

void EntryScene::printVisibility(DemoHost *host, const QString &when)
{
    host->print(QStringLiteral("entries %1:").arg(when));
    for (const QString &id : qAsConst(m_entries)) {
        if (!host->takeDetail())
            continue;
        // Stays false when the call cannot be made, so such an id prints as hidden.
        bool visible = false;
        QMetaObject::invokeMethod(host->manager(), "getEntryVisible", Q_RETURN_ARG(bool, visible),
                                  Q_ARG(QString, id));
        QString line =
            QStringLiteral("  %1 %2").arg(visible ? QLatin1String("visible") : QLatin1String("hidden "), id);
        const QString why = host->whyVisible(id, visible);
        if (!why.isEmpty())
            line += QStringLiteral("  <- ") + why;
        host->printDetail(line);
    }
}

void EntryScene::run(DemoHost *host)
{
    if (!host->manager()) {
        emit finished();
        return;
    }
    const QString added = QStringLiteral("zel_docSummaryAIEntry_visible");
    const QString dropped = QStringLiteral("tix_formulaAIEntry_visible");
    // One set for all four rounds: it gains the id to be added, so that id is also shown before
    // the change, and it is not touched by the drop, so a dropped id is still asked about
    // afterwards.
    m_entries = host->listedEntries();
    if (!m_entries.contains(added))
        m_entries.append(added);
    printVisibility(host, QStringLiteral("after the load"));

    QVariantMap sartoMap;
    // The map is passed by reference for the manager to fill; the type written in Q_ARG has to
    // match the method's parameter by name.
    QMetaObject::invokeMethod(host->manager(), "getAiSartoMap", Q_ARG(QVariantMap &, sartoMap));
    host->print(
        QStringLiteral("AI assistant map: %1")
            .arg(QString::fromUtf8(
                QJsonDocument(QJsonObject::fromVariantMap(sartoMap)).toJson(QJsonDocument::Compact))));

    host->print(
        QStringLiteral("-- the configuration centre changes child 40954 (all entries): adds %1, drops %2")
            .arg(added, dropped));
    QStringList list = host->listedEntries();
    list.removeAll(dropped);
    if (!list.contains(added))
        list.append(added);
    // The host's own list changes before the centre's, so the two already agree when the add-in
    // hears of the new child.
    host->setListedEntries(list);
    const QJsonObject node{{QStringLiteral("children"),
                            QJsonArray{QJsonObject{{QStringLiteral("properties"),
                                                    QJsonObject{{QStringLiteral("entryList"),
                                                                 QJsonArray::fromStringList(list)}}}}}}};
    hostsim::setDyxcombChild(60, 40954, node);
    printVisibility(host, QStringLiteral("after the change"));

    host->print(QStringLiteral("-- the user signs out"));
    hostsim::signOut();
    printVisibility(host, QStringLiteral("signed out"));
    host->print(QStringLiteral("-- the user signs in again"));
    hostsim::signIn(host->userId(), host->sessionId());
    printVisibility(host, QStringLiteral("signed in"));
    emit finished();
}
