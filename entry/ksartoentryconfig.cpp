#include "ksartoentryconfig.h"
#include "../host/hostfunctions.h"
#include "../host/hostjsonhelper.h"
#include "../host/hostsettings.h"
#include "../module/ksartoentrylog.h"
#include <QJsonDocument>

namespace
{

KDyxcombDataPtr firstChild(const KDyxcombDataPtr &node)
{
    const QList<KDyxcombDataPtr> children = node->children();
    return children.isEmpty() ? KDyxcombDataPtr() : children.first();
}

// The first child of every grandchild of a three-level tree, in list order.
template <typename Visit> void forEachLeaf(const KDyxcombDataPtr &root, Visit visit)
{
    for (const KDyxcombDataPtr &c : root->children()) {
        if (!c)
            continue;
        for (const KDyxcombDataPtr &g : c->children()) {
            if (!g)
                continue;
            if (KDyxcombDataPtr n = firstChild(g))
                visit(n);
        }
    }
}

QJsonObject firstChildJson(const KDyxcombDataPtr &node)
{
    const KDyxcombDataPtr child = firstChild(node);
    return child ? HostJsonHelper::toJsonObject(child->toText()) : QJsonObject();
}

QJsonValue valueToJson(const KDyxcombValue &value)
{
    switch (value.kind) {
    case 0:
        return value.boolValue;
    case 1:
        return value.numberValue;
    case 2:
        return value.stringValue;
    case 3: {
        QJsonObject object;
        KSartoEntryConfig::dyxValueMapToJson(value.objectValue, object);
        return object;
    }
    case 4: {
        QJsonArray array;
        KSartoEntryConfig::dyxValueListToJson(value.arrayValue, array);
        return array;
    }
    default:
        return QJsonValue::Null;
    }
}

// The JSON text of a string, as the host's JSON writer gives it; the writer itself is asked only for the
// rare text that needs escaping.
void appendJsonString(QString &out, const QString &text)
{
    const ushort *u = text.utf16();
    for (const ushort *end = u + text.size(); u != end; ++u) {
        if (*u < 0x20 || *u == '"' || *u == '\\' || QChar::isSurrogate(*u)) {
            const QString array = HostJsonHelper::toJsonString(QJsonArray{text});
            out.append(array.midRef(1, array.size() - 2));
            return;
        }
    }
    out.append(QLatin1Char('"'));
    out.append(text);
    out.append(QLatin1Char('"'));
}

} // namespace

QString KSartoEntryConfig::boolMapToJsonText(const QStringList &sortedKeys,
                                             const QHash<QString, bool> &values)
{
    QString text;
    text.reserve(sortedKeys.size() * 40 + 2);
    text.append(QLatin1Char('{'));
    for (const QString &key : sortedKeys) {
        if (text.size() > 1)
            text.append(QLatin1Char(','));
        appendJsonString(text, key);
        text.append(values.value(key) ? QLatin1String(":true") : QLatin1String(":false"));
    }
    text.append(QLatin1Char('}'));
    return text;
}

QStringList KSartoEntryConfig::readDyxEntryList(int childId)
{
    KDyxcomb *centre = KDyxcomb::getInstance();
    const KDyxcombDataPtr node = centre ? centre->getData(kEntryGroup, childId) : KDyxcombDataPtr();
    if (!node || !node->isValid())
        return {};
    const QJsonArray list = firstChildJson(node).value(QLatin1String("entryList")).toArray();
    QStringList ids;
    ids.reserve(list.size());
    for (const QJsonValue &id : list)
        ids.append(id.toString());
    return ids;
}

QStringList KSartoEntryConfig::readEmbeddedEntryList()
{
    KDyxcomb *centre = KDyxcomb::getInstance();
    const KDyxcombDataPtr node = centre ? centre->getData(kEmbeddedListId) : KDyxcombDataPtr();
    if (!node)
        return {};
    QStringList ids;
    forEachLeaf(node, [&ids](const KDyxcombDataPtr &n) {
        if (n->isEmpty())
            return;
        const KDyxcombValueMap properties = n->properties();
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            if (it.value() && it.value()->boolValue)
                ids.append(it.key());
        }
    });
    return ids;
}

bool KSartoEntryConfig::readDyxSwitchLists(QMap<QString, bool> &switchMap,
                                           QMap<QString, QStringList> &pluginMap)
{
    KDyxcomb *centre = KDyxcomb::getInstance();
    const KDyxcombDataPtr node = centre ? centre->getData(kSwitchsEntryId) : KDyxcombDataPtr();
    if (!node)
        return false;
    forEachLeaf(node, [&](const KDyxcombDataPtr &n) {
        QStringList entries;
        QStringList plugins;
        const KDyxcombValueMap properties = n->properties();
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            const KDyxcombValuePtr &value = it.value();
            if (!value)
                continue;
            if (it.key() == QLatin1String("plugins")) {
                if (value->kind == 4) {
                    for (const KDyxcombValuePtr &element : value->arrayValue) {
                        if (element)
                            plugins.append(element->stringValue);
                    }
                } else if (value->kind == 2) {
                    plugins.append(value->stringValue);
                }
            } else if (value->kind == 0) {
                entries.append(it.key());
                switchMap.insert(it.key(), value->boolValue);
            }
        }
        for (const QString &entry : qAsConst(entries))
            pluginMap.insert(entry, plugins);
    });
    return true;
}

QSet<QString> KSartoEntryConfig::readSpecialEntryList()
{
    KDyxcomb *centre = KDyxcomb::getInstance();
    const KDyxcombDataPtr node =
        centre ? centre->getData(kEntryGroup, kSpecialEntryListId) : KDyxcombDataPtr();
    if (!node || !node->isValid())
        return {};
    QSet<QString> ids;
    for (const QJsonValue &element : firstChildJson(node).value(QLatin1String("list")).toArray()) {
        const QString entry = element.toObject().value(QLatin1String("entry")).toString();
        if (!entry.isEmpty())
            ids.insert(entry);
    }
    return ids;
}

void KSartoEntryConfig::loadSartoMap(QVariantMap &sartoMap)
{
    KDyxcomb *centre = KDyxcomb::getInstance();
    const KDyxcombDataPtr node = centre ? centre->getData(kEntryGroup, kAiEnergyListId) : KDyxcombDataPtr();
    if (!node || !node->isValid())
        return;
    const KDyxcombValueMap properties = node->properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (!it.value() || it.value()->kind != 4)
            continue;
        for (const KDyxcombValuePtr &element : it.value()->arrayValue) {
            if (!element)
                continue;
            QJsonDocument doc;
            if (element->kind == 3) {
                QJsonObject object;
                dyxValueMapToJson(element->objectValue, object);
                doc = QJsonDocument(object);
            } else if (element->kind == 4) {
                QJsonArray array;
                dyxValueListToJson(element->arrayValue, array);
                doc = QJsonDocument(array);
            }
            const QVariantMap function =
                HostJsonHelper::toJsonObject(QString::fromUtf8(doc.toJson(QJsonDocument::Compact)))
                    .toVariantMap();
            QVariantMap intentions;
            for (const QVariant &intention : function.value(QStringLiteral("intention_arr")).toList()) {
                const QVariantMap item = intention.toMap();
                intentions.insert(item.value(QStringLiteral("i_code")).toString(),
                                  item.value(QStringLiteral("csource")).toString());
            }
            sartoMap.insert(function.value(QStringLiteral("product_name")).toString(), intentions);
        }
    }
}

void KSartoEntryConfig::loadBetaLabelConfig(QVariantMap &betaMap, bool &loaded)
{
    KDyxcomb *centre = KDyxcomb::getInstance();
    if (!centre || loaded)
        return;
    const KDyxcombDataPtr node = centre->getData(kBetaLabelGroup, kBetaLabelId);
    if (!node)
        return;
    const KDyxcombValueMap properties = node->properties();
    if (properties.isEmpty())
        return;
    const KDyxcombValuePtr betaSwitch = properties.value(QStringLiteral("beta_switch"));
    if (!betaSwitch || betaSwitch->kind != 0 || !betaSwitch->boolValue)
        return;
    const KDyxcombValuePtr labels = properties.value(corvo::appName().toLower());
    if (!labels || labels->kind != 4 || labels->arrayValue.isEmpty())
        return;
    loaded = true;
    for (const KDyxcombValuePtr &element : labels->arrayValue) {
        if (!element)
            continue;
        const KDyxcombValuePtr key = element->objectValue.value(QStringLiteral("ai_func_key"));
        const KDyxcombValuePtr show = element->objectValue.value(QStringLiteral("beta_show"));
        if (key && show)
            betaMap.insert(key->stringValue, show->boolValue);
    }
}

QMap<QString, int> KSartoEntryConfig::dyxChildIds()
{
    static const QMap<QString, int> ids{
        {QStringLiteral("allEntryListID"), kAllEntryListId},
        {QStringLiteral("mainSwitchID"), kMainSwitchId},
        {QStringLiteral("embeddedListID"), kEmbeddedListId},
        {QStringLiteral("switchsEntryID"), kSwitchsEntryId},
        {QStringLiteral("aiEnergyListId"), kAiEnergyListId},
        {QStringLiteral("pulbicTestUserEntryList"), kPublicTestListId},
        {QStringLiteral("specialEntryListID"), kSpecialEntryListId},
        {QStringLiteral("aiTipsSwitchID"), kAiTipsSwitchId},
        {QStringLiteral("visibleForNoLoginUserList"), kNoLoginListId},
    };
    return ids;
}

QStringList KSartoEntryConfig::knownAppIds()
{
    return {QStringLiteral("zel"), QStringLiteral("qor"), QStringLiteral("tix"), QStringLiteral("rhe"),
            QStringLiteral("zeloffice")};
}

QString KSartoEntryConfig::currentAppId()
{
    const QString appId = corvo::appName();
    return knownAppIds().contains(appId, Qt::CaseSensitive) ? appId : QStringLiteral("dependApp");
}

void KSartoEntryConfig::dyxValueListToJson(const KDyxcombValueList &values, QJsonArray &out)
{
    for (const KDyxcombValuePtr &value : values) {
        if (value)
            out.append(valueToJson(*value));
    }
}

void KSartoEntryConfig::dyxValueMapToJson(const KDyxcombValueMap &values, QJsonObject &out)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.value())
            out.insert(it.key(), valueToJson(*it.value()));
    }
}

QStringList KSartoEntryConfig::switchMapToLogLines(const QMap<QString, bool> &switchMap)
{
    QStringList lines;
    lines.reserve(switchMap.size());
    for (auto it = switchMap.cbegin(); it != switchMap.cend(); ++it) {
        QString line(QLatin1Char('{'));
        appendJsonString(line, it.key());
        line.append(it.value() ? QLatin1String(":true}") : QLatin1String(":false}"));
        lines.append(line);
    }
    return lines;
}

QStringList KSartoEntryConfig::pluginMapToLogLines(const QMap<QString, QStringList> &pluginMap)
{
    QStringList lines;
    lines.reserve(pluginMap.size());
    for (auto it = pluginMap.cbegin(); it != pluginMap.cend(); ++it) {
        QString line(QLatin1Char('{'));
        appendJsonString(line, it.key());
        line.append(QLatin1String(":["));
        for (int i = 0; i < it.value().size(); ++i) {
            if (i > 0)
                line.append(QLatin1Char(','));
            appendJsonString(line, it.value().at(i));
        }
        line.append(QLatin1String("]}"));
        lines.append(line);
    }
    return lines;
}

bool readLogSwitch()
{
    HostPluginsSettings settings(false);
    settings.beginGroup(QString::fromLatin1(kModuleName));
    const bool on = settings.value(QStringLiteral("logswitch"), false).toBool();
    settings.endGroup();
    return on;
}

bool isLogSwitchOn()
{
    static const bool on = readLogSwitch();
    return on;
}
