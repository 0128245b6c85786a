#include "entryscene.h"
#include "demohost.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/configcentre.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
const char *const kConfigFile = SARTO_DEMO_DIR "/entry-config.json";

QStringList configuredEntries()
{
    QFile file(QString::fromLatin1(kConfigFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject list = QJsonDocument::fromJson(file.readAll())
                                 .object()
                                 .value(QLatin1String("60"))
                                 .toObject()
                                 .value(QLatin1String("40954"))
                                 .toObject()
                                 .value(QLatin1String("children"))
                                 .toArray()
                                 .first()
                                 .toObject()
                                 .value(QLatin1String("properties"))
                                 .toObject();
    QStringList ids;
    for (const QJsonValue &id : list.value(QLatin1String("entryList")).toArray())
        ids.append(id.toString());
    return ids;
}
} // namespace

bool EntryScene::prepareHost(DemoHost *host)
{
    hostsim::setFeature(QStringLiteral("Dyxcomb"), true);
    if (!hostsim::loadDyxcombFile(QString::fromLatin1(kConfigFile))) {
        host->print(
            QStringLiteral("cannot read the feature configuration %1").arg(QLatin1String(kConfigFile)));
        return false;
    }
    host->print(QStringLiteral("feature configuration: %1").arg(QLatin1String(kConfigFile)));
    return true;
}

void EntryScene::printVisibility(DemoHost *host, const QString &when)
{
    host->print(QStringLiteral("entries %1:").arg(when));
    for (const QString &id : qAsConst(m_entries)) {
        bool visible = false;
        QMetaObject::invokeMethod(host->manager(), "getEntryVisible", Q_RETURN_ARG(bool, visible),
                                  Q_ARG(QString, id));
        host->print(
            QStringLiteral("  %1 %2").arg(visible ? QLatin1String("visible") : QLatin1String("hidden "), id));
    }
}

void EntryScene::run(DemoHost *host)
{
    if (!host->manager()) {
        emit finished();
        return;
    }
    m_entries = configuredEntries();
    m_entries.append(QStringLiteral("zel_docSummaryAIEntry_visible"));
    printVisibility(host, QStringLiteral("after the load"));

    QVariantMap sartoMap;
    QMetaObject::invokeMethod(host->manager(), "getAiSartoMap", Q_ARG(QVariantMap &, sartoMap));
    host->print(
        QStringLiteral("AI assistant map: %1")
            .arg(QString::fromUtf8(
                QJsonDocument(QJsonObject::fromVariantMap(sartoMap)).toJson(QJsonDocument::Compact))));

    host->print(QStringLiteral("-- the configuration centre changes child 40954: a new entry "
                               "zel_docSummaryAIEntry_visible, tix_formulaAIEntry_visible is dropped"));
    QStringList list = configuredEntries();
    list.removeAll(QStringLiteral("tix_formulaAIEntry_visible"));
    list.append(QStringLiteral("zel_docSummaryAIEntry_visible"));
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
