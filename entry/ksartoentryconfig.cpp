#include "ksartoentryconfig.h"
#include "host/hostfunctions.h"
#include "host/hostjsonhelper.h"
#include "host/hostsettings.h"
#include "kcodeunitorder.h"
#include "kjsontext.h"
#include "module/ksartoentrylog.h"
#include <QJsonDocument>
#include <algorithm>
#include <vector>

namespace
{

// Gives a null pointer for a node without children; the node itself must not be null.
KDyxcombDataPtr firstChild(const KDyxcombDataPtr &node)
{
    const QList<KDyxcombDataPtr> children = node->children();
    return children.isEmpty() ? KDyxcombDataPtr() : children.first();
}

// The first child of every grandchild of a three-level tree, in list order. The lists are walked as const
// locals: a loop over the temporary would detach it and copy every shared pointer.
template <typename Visit> void forEachLeaf(const KDyxcombDataPtr &root, Visit visit)
{
    const QList<KDyxcombDataPtr> children = root->children();
    for (const KDyxcombDataPtr &c : children) {
        if (!c)
            continue;
        const QList<KDyxcombDataPtr> grandchildren = c->children();
        for (const KDyxcombDataPtr &g : grandchildren) {
            if (!g)
                continue;
            // Only the first child counts, however many a grandchild has. A missing or null one is
            // skipped, so the visitor may use its argument unchecked.
            if (KDyxcombDataPtr n = firstChild(g))
                visit(n);
        }
    }
}

QStringList entryListOf(const QString &text)
{
    const QJsonArray list =
        HostJsonHelper::convertStringToQJson(text).value(QLatin1String("entryList")).toArray();
    QStringList ids;
    ids.reserve(list.size());
    for (const QJsonValue &id : list)
        ids.append(id.toString());
    return ids;
}

QSet<QString> specialEntriesOf(const QString &text)
{
    QSet<QString> ids;
    const QJsonArray list = HostJsonHelper::convertStringToQJson(text).value(QLatin1String("list")).toArray();
    for (const QJsonValue &element : list) {
        const QString entry = element.toObject().value(QLatin1String("entry")).toString();
        if (!entry.isEmpty())
            ids.insert(entry);
    }
    return ids;
}

// The result of the text of the node's first child, nothing without a node or a child; the memo left
// holding what was returned.
template <typename Result, typename Parse>
Result parsedFirstChild(const KDyxcombDataPtr &node, KSartoEntryConfig::ParsedText<Result> &memo, Parse parse)
{
    const KDyxcombDataPtr child = node && node->isValid() ? firstChild(node) : KDyxcombDataPtr();
    if (!child) {
        memo = {};
        return Result();
    }
    return memo.resultFor(child->toText(), parse);
}

// Recurses through dyxValueMapToJson and dyxValueListToJson, which call back here for each
// element, so nesting of any depth is converted. A kind without a case of its own becomes JSON
// null.
QJsonValue valueToJson(const KDyxcombValue &value)
{
    switch (value.kind) {
    case KDyxcombValue::Bool:
        return value.boolValue;
    case KDyxcombValue::Number:
        return value.numberValue;
    case KDyxcombValue::String:
        return value.stringValue;
    case KDyxcombValue::Object: {
        QJsonObject object;
        KSartoEntryConfig::dyxValueMapToJson(value.objectValue, object);
        return object;
    }
    case KDyxcombValue::Array: {
        QJsonArray array;
        KSartoEntryConfig::dyxValueListToJson(value.arrayValue, array);
        return array;
    }
    default:
        return QJsonValue::Null;
    }
}

using KSartoEntryConfig::SwitchAssignment;

bool entryLess(const SwitchAssignment &a, const SwitchAssignment &b)
{
    return KCodeUnitOrder::less(a.entry, b.entry);
}

// Sorts by entry and keeps, of equal entries, the one met last: a later node overwrites an earlier one.
void keepLastPerKey(std::vector<SwitchAssignment> &assignments)
{
    std::stable_sort(assignments.begin(), assignments.end(), entryLess);
    size_t kept = 0;
    for (size_t i = 0; i < assignments.size(); ++i) {
        if (i + 1 < assignments.size() && assignments[i + 1].entry == assignments[i].entry)
            continue;
        if (kept != i)
            assignments[kept] = std::move(assignments[i]);
        ++kept;
    }
    assignments.resize(kept);
}

// Sets map[a.entry] = valueOf(a) for the sorted, unique assignments in one walk of the map; true when
// that changed the map.
template <typename T, typename ValueOf>
bool mergeInKeyOrder(QMap<QString, T> &map, const std::vector<SwitchAssignment> &sorted, ValueOf valueOf)
{
    bool changed = false;
    if (map.isEmpty()) {
        // Largest key first, each before the one inserted last: the hint is exact and costs nothing.
        for (auto a = sorted.crbegin(); a != sorted.crend(); ++a)
            map.insert(map.constBegin(), a->entry, valueOf(*a));
        return !sorted.empty();
    }
    // One iterator serves the whole walk and only moves forward, which needs the assignments
    // sorted and unique. With map {a, c} and assignments b, c: a is passed over, b is inserted
    // before c, the iterator returns to c, and c is compared in place. Keys that no assignment
    // names, such as a, keep their old value.
    auto it = map.begin();
    for (const SwitchAssignment &a : sorted) {
        while (it != map.end() && KCodeUnitOrder::less(it.key(), a.entry))
            ++it;
        if (it != map.end() && it.key() == a.entry) {
            T value = valueOf(a);
            // Compared before writing, so that a read bringing the same values again reports no
            // change.
            if (!(it.value() == value)) {
                it.value() = std::move(value);
                changed = true;
            }
            ++it;
        } else {
            // The hint is exact, so the insert does not search the tree.
            it = std::next(map.insert(typename QMap<QString, T>::const_iterator(it), a.entry, valueOf(a)));
            changed = true;
        }
    }
    return changed;
}

} // namespace

QStringList KSartoEntryConfig::readDyxEntryList(int childId)
{
    ParsedList memo;
    return readDyxEntryList(childId, memo);
}

QStringList KSartoEntryConfig::readDyxEntryList(int childId, ParsedList &memo)
{
    KDyxcomb *centre = KDyxcomb::getInstance();
    const KDyxcombDataPtr node = centre ? centre->getData(kEntryGroup, childId) : KDyxcombDataPtr();
    return parsedFirstChild(node, memo, entryListOf);
}

QStringList KSartoEntryConfig::readEmbeddedEntryList()
{
    KDyxcomb *centre = KDyxcomb::getInstance();
    const KDyxcombDataPtr node = centre ? centre->getData(kEmbeddedListId) : KDyxcombDataPtr();
    if (!node)
        return {};
    QStringList ids;
    // The ids are the names of the properties whose flag is true. Leaves only add: an entry set in
    // two leaves appears twice, and a false in a later leaf does not take back an earlier true,
    // unlike in the switch tree.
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

namespace
{

KDyxcombDataPtr switchTree()
{
    KDyxcomb *centre = KDyxcomb::getInstance();
    return centre ? centre->getData(KSartoEntryConfig::kSwitchsEntryId) : KDyxcombDataPtr();
}

// Leaf by leaf in tree order: onSwitch(name, on) for each of its switches, then onLeaf(its plug-ins).
template <typename OnSwitch, typename OnLeaf>
void visitSwitchTree(const KDyxcombDataPtr &node, OnSwitch onSwitch, OnLeaf onLeaf)
{
    forEachLeaf(node, [&](const KDyxcombDataPtr &n) {
        QStringList plugins;
        const KDyxcombValueMap properties = n->properties();
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            const KDyxcombValuePtr &value = it.value();
            if (!value)
                continue;
            if (it.key() == QLatin1String("plugins")) {
                if (value->kind == KDyxcombValue::Array) {
                    for (const KDyxcombValuePtr &element : value->arrayValue) {
                        if (element)
                            plugins.append(element->stringValue);
                    }
                } else if (value->kind == KDyxcombValue::String) {
                    plugins.append(value->stringValue);
                }
            } else if (value->kind == KDyxcombValue::Bool) {
                onSwitch(it.key(), value->boolValue);
            }
        }
        onLeaf(plugins);
    });
}

// The switch tree's assignments in tree order, and each leaf's plug-ins.
void walkSwitchTree(const KDyxcombDataPtr &node, std::vector<SwitchAssignment> &assignments,
                    std::vector<QStringList> &leafPlugins)
{
    visitSwitchTree(
        node,
        [&](const QString &name, bool on) {
            assignments.push_back({name, on, int(leafPlugins.size())});
        },
        [&](const QStringList &plugins) { leafPlugins.push_back(plugins); });
}

// Whether the tree walks as the one kept, compared in place: a steady tree is not copied.
bool walksAsBefore(const KDyxcombDataPtr &node, const KSartoEntryConfig::SwitchTreeRead &memo)
{
    size_t at = 0;
    size_t leaf = 0;
    bool same = true;
    visitSwitchTree(
        node,
        [&](const QString &name, bool on) {
            same = same && at < memo.walk.size() && memo.walk[at].on == on &&
                   memo.walk[at].leaf == int(leaf) && memo.walk[at].entry == name;
            ++at;
        },
        [&](const QStringList &plugins) {
            same = same && leaf < memo.leafPlugins.size() && memo.leafPlugins[leaf] == plugins;
            ++leaf;
        });
    return same && at == memo.walk.size() && leaf == memo.leafPlugins.size();
}

// The switch tree's assignments, sorted and one per entry, and each leaf's plug-ins; false without a tree.
bool readSwitchTree(std::vector<SwitchAssignment> &assignments, std::vector<QStringList> &leafPlugins)
{
    const KDyxcombDataPtr node = switchTree();
    if (!node)
        return false;
    walkSwitchTree(node, assignments, leafPlugins);
    keepLastPerKey(assignments);
    return true;
}

// Appends to the text it is given, so the same function serves single lines and joined texts
// without temporary strings.
void appendSwitchLine(QString &out, const QString &entry, bool on)
{
    out.append(QLatin1Char('{'));
    KJsonText::appendJsonString(out, entry);
    out.append(on ? QLatin1String(":true}") : QLatin1String(":false}"));
}

QString switchesLogText(const std::vector<KSartoEntryConfig::EntrySwitch> &switches)
{
    QString text;
    int size = 0;
    for (const KSartoEntryConfig::EntrySwitch &entrySwitch : switches)
        size += entrySwitch.entry.size() + 10;
    text.reserve(size);
    for (size_t i = 0; i < switches.size(); ++i) {
        if (i > 0)
            text.append(QLatin1Char(';'));
        appendSwitchLine(text, switches[i].entry, switches[i].on);
    }
    return text;
}

} // namespace

bool KSartoEntryConfig::readDyxSwitchLists(QMap<QString, bool> &switchMap,
                                           QMap<QString, QStringList> &pluginMap, bool *pluginMapChanged)
{
    // Reset before the tree is read, so the caller's flag is also defined when the function
    // returns false.
    if (pluginMapChanged)
        *pluginMapChanged = false;
    // Collected first and merged into the maps in key order: one walk per map instead of a tree search
    // per entry.
    std::vector<SwitchAssignment> assignments;
    std::vector<QStringList> leafPlugins;
    if (!readSwitchTree(assignments, leafPlugins))
        return false;
    // The result is dropped on purpose: the flag reports changes of the plug-in map only, so
    // flipping a switch leaves it false.
    mergeInKeyOrder(switchMap, assignments, [](const SwitchAssignment &a) { return a.on; });
    const bool changed = mergeInKeyOrder(pluginMap, assignments, [&leafPlugins](const SwitchAssignment &a) {
        return leafPlugins[size_t(a.leaf)];
    });
    if (pluginMapChanged)
        *pluginMapChanged = changed;
    return true;
}

bool KSartoEntryConfig::readDyxSwitches(SwitchListPtr &switches, QHash<QString, QStringList> &pluginMap,
                                        SwitchTreeRead &memo, bool *pluginMapChanged)
{
    if (pluginMapChanged)
        *pluginMapChanged = false;
    const KDyxcombDataPtr node = switchTree();
    if (!node) {
        switches = std::make_shared<const SwitchList>();
        return false;
    }
    if (memo.list && walksAsBefore(node, memo)) {
        switches = memo.list;
        return true;
    }
    std::vector<SwitchAssignment> walk;
    std::vector<QStringList> leafPlugins;
    walkSwitchTree(node, walk, leafPlugins);
    std::vector<SwitchAssignment> assignments = walk;
    keepLastPerKey(assignments);
    bool changed = false;
    auto list = std::make_shared<SwitchList>();
    list->switches.reserve(assignments.size());
    pluginMap.reserve(pluginMap.size() + int(assignments.size()));
    for (SwitchAssignment &a : assignments) {
        const QStringList &plugins = leafPlugins[size_t(a.leaf)];
        auto it = pluginMap.find(a.entry);
        if (it == pluginMap.end()) {
            pluginMap.insert(a.entry, plugins);
            changed = true;
        } else if (it.value() != plugins) {
            it.value() = plugins;
            changed = true;
        }
        list->switches.push_back({std::move(a.entry), a.on});
    }
    list->logText = switchesLogText(list->switches);
    memo.walk = std::move(walk);
    memo.leafPlugins = std::move(leafPlugins);
    memo.list = list;
    switches = std::move(list);
    if (pluginMapChanged)
        *pluginMapChanged = changed;
    return true;
}

QSet<QString> KSartoEntryConfig::readSpecialEntryList()
{
    ParsedSet memo;
    return readSpecialEntryList(memo);
}

QSet<QString> KSartoEntryConfig::readSpecialEntryList(ParsedSet &memo)
{
    KDyxcomb *centre = KDyxcomb::getInstance();
    const KDyxcombDataPtr node =
        centre ? centre->getData(kEntryGroup, kSpecialEntryListId) : KDyxcombDataPtr();
    return parsedFirstChild(node, memo, specialEntriesOf);
}

void KSartoEntryConfig::loadSartoMap(QVariantMap &sartoMap)
{
    KDyxcomb *centre = KDyxcomb::getInstance();
    const KDyxcombDataPtr node = centre ? centre->getData(kEntryGroup, kAiEnergyListId) : KDyxcombDataPtr();
    if (!node || !node->isValid())
        return;
    const KDyxcombValueMap properties = node->properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // Property names play no part here: every array among the properties is taken as a list of
        // functions.
        if (!it.value() || it.value()->kind != KDyxcombValue::Array)
            continue;
        for (const KDyxcombValuePtr &element : it.value()->arrayValue) {
            if (!element)
                continue;
            QJsonDocument doc;
            if (element->kind == KDyxcombValue::Object) {
                QJsonObject object;
                dyxValueMapToJson(element->objectValue, object);
                doc = QJsonDocument(object);
            } else if (element->kind == KDyxcombValue::Array) {
                QJsonArray array;
                dyxValueListToJson(element->arrayValue, array);
                doc = QJsonDocument(array);
            }
            // Writes the converted value out as text and parses it again with the helper used for
            // the other configuration texts, giving a plain variant map to look names up in.
            const QVariantMap function =
                HostJsonHelper::convertStringToQJson(QString::fromUtf8(doc.toJson(QJsonDocument::Compact)))
                    .toVariantMap();
            // An element with product_name "p" and an intention_arr holding i_code "x" with
            // csource "y" ends as sartoMap["p"] = {"x": "y"}. Within one element a repeated i_code
            // keeps the last csource.
            QVariantMap intentions;
            for (const QVariant &intention : function.value(QStringLiteral("intention_arr")).toList()) {
                const QVariantMap item = intention.toMap();
                intentions.insert(item.value(QStringLiteral("i_code")).toString(),
                                  item.value(QStringLiteral("csource")).toString());
            }
            // Replaces the product's whole inner map: if two elements name the same product, the
            // intentions of the later one stand alone.
            sartoMap.insert(function.value(QStringLiteral("product_name")).toString(), intentions);
        }
    }
}

void KSartoEntryConfig::loadBetaLabelConfig(QVariantMap &betaMap, bool &loaded)
{
    KDyxcomb *centre = KDyxcomb::getInstance();
    // Once loaded is true the map is left alone. Until then each early return below keeps it
    // false, so a later call tries again.
    if (!centre || loaded)
        return;
    const KDyxcombDataPtr node = centre->getData(kBetaLabelGroup, kBetaLabelId);
    if (!node)
        return;
    const KDyxcombValueMap properties = node->properties();
    if (properties.isEmpty())
        return;
    const KDyxcombValuePtr betaSwitch = properties.value(QStringLiteral("beta_switch"));
    // The master switch: unless it is a Bool and true, the labels are not looked at.
    if (!betaSwitch || betaSwitch->kind != KDyxcombValue::Bool || !betaSwitch->boolValue)
        return;
    // The list is stored under the application's name in lower case, so each application reads its
    // own labels.
    const KDyxcombValuePtr labels = properties.value(corvo::appName().toLower());
    if (!labels || labels->kind != KDyxcombValue::Array || labels->arrayValue.isEmpty())
        return;
    // Set before the elements are examined: a non-empty list counts as loaded even if none of its
    // elements has both keys.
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

// The table is built on the first call; the returned copy shares its data until someone modifies
// it.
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
    // Asked on every page call and entry query: built once.
    static const QStringList ids{QStringLiteral("zel"), QStringLiteral("qor"), QStringLiteral("tix"),
                                 QStringLiteral("rhe"), QStringLiteral("zeloffice")};
    return ids;
}

QString KSartoEntryConfig::currentAppId()
{
    const QString appId = corvo::appName();
    // The match is exact, case included: "zel" is returned as it is, while "Zel" or an unlisted
    // name becomes "dependApp".
    return knownAppIds().contains(appId, Qt::CaseSensitive) ? appId : QStringLiteral("dependApp");
}

void KSartoEntryConfig::dyxValueListToJson(const KDyxcombValueList &values, QJsonArray &out)
{
    // Null pointers are left out rather than written as null, so later elements move up: 1, null
    // pointer, 3 becomes [1,3].
    for (const KDyxcombValuePtr &value : values) {
        if (value)
            out.append(valueToJson(*value));
    }
}

void KSartoEntryConfig::dyxValueMapToJson(const KDyxcombValueMap &values, QJsonObject &out)
{
    // A key whose pointer is null is missing from the object, whereas a value of an unhandled kind
    // appears as null.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.value())
            out.insert(it.key(), valueToJson(*it.value()));
    }
}

namespace
{

void appendPluginLine(QString &out, const QString &entry, const QStringList &plugins)
{
    out.append(QLatin1Char('{'));
    KJsonText::appendJsonString(out, entry);
    out.append(QLatin1String(":["));
    // An entry without plug-ins still gets its line, with an empty pair of brackets.
    for (int i = 0; i < plugins.size(); ++i) {
        if (i > 0)
            out.append(QLatin1Char(','));
        KJsonText::appendJsonString(out, plugins.at(i));
    }
    out.append(QLatin1String("]}"));
}

// The lines of a map, each its own string or all joined into one text.
template <typename T, typename AppendLine>
QStringList mapToLines(const QMap<QString, T> &map, AppendLine appendLine)
{
    QStringList lines;
    lines.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QString line;
        appendLine(line, it.key(), it.value());
        lines.append(line);
    }
    return lines;
}

template <typename T, typename AppendLine>
QString mapToJoinedLines(const QMap<QString, T> &map, QChar separator, AppendLine appendLine)
{
    QString text;
    // Only a first guess at the size, 144 characters for three entries; longer text makes the
    // string grow as usual.
    text.reserve(map.size() * 48);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it != map.cbegin())
            text.append(separator);
        appendLine(text, it.key(), it.value());
    }
    return text;
}

} // namespace

QStringList KSartoEntryConfig::switchMapToLogLines(const QMap<QString, bool> &switchMap)
{
    return mapToLines(switchMap, appendSwitchLine);
}

QStringList KSartoEntryConfig::pluginMapToLogLines(const QMap<QString, QStringList> &pluginMap)
{
    return mapToLines(pluginMap, appendPluginLine);
}

QString KSartoEntryConfig::switchMapToLogText(const QMap<QString, bool> &switchMap, QChar separator)
{
    return mapToJoinedLines(switchMap, separator, appendSwitchLine);
}

QString KSartoEntryConfig::pluginMapToLogText(const QMap<QString, QStringList> &pluginMap, QChar separator)
{
    return mapToJoinedLines(pluginMap, separator, appendPluginLine);
}

QString KSartoEntryConfig::pluginHashToLogText(const QHash<QString, QStringList> &pluginMap, QChar separator,
                                               const std::vector<EntrySwitch> &switches)
{
    QString text;
    text.reserve(pluginMap.size() * 48);
    // Comparing the counts is enough because each switch is a distinct key of the map: three
    // switches and three keys must be the same three. If the map still holds a fourth key from an
    // earlier read, the counts differ and the keys are sorted below.
    if (int(switches.size()) == pluginMap.size()) {
        // Every key is a switch read last, and those are in key order already.
        for (size_t i = 0; i < switches.size(); ++i) {
            if (i > 0)
                text.append(separator);
            appendPluginLine(text, switches[i].entry, pluginMap.value(switches[i].entry));
        }
        return text;
    }
    // Sorts iterators instead of copies of keys and lists; they stay valid because the hash is
    // const and not touched meanwhile.
    std::vector<QHash<QString, QStringList>::const_iterator> sorted;
    sorted.reserve(size_t(pluginMap.size()));
    for (auto it = pluginMap.cbegin(); it != pluginMap.cend(); ++it)
        sorted.push_back(it);
    std::sort(sorted.begin(), sorted.end(),
              [](const auto &a, const auto &b) { return KCodeUnitOrder::less(a.key(), b.key()); });
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0)
            text.append(separator);
        appendPluginLine(text, sorted[i].key(), sorted[i].value());
    }
    return text;
}

// Reads the stored setting on each call and takes a missing one as off.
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
    // Initialised by the first call, so a setting changed later takes effect here only in the next
    // process.
    static const bool on = readLogSwitch();
    return on;
}
