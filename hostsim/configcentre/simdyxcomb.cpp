/*
 * Builds configuration nodes from JSON and serves them through the host's KDyxcomb interface. load
 * replaces the whole configuration and setChild a single child; neither tells the watchers, which
 * is left to notifyChanged, calling their slots by signature. Whether a group has finished
 * initialising is tracked apart from its data, and watches on that fire once. The host functions
 * and the hostsim functions below work on the same singleton, and reset returns it to an
 * available, empty centre.
 */
#include "simdyxcomb.h"
#include "host/hostentrycontrol.h"
#include "hostsim/control/configcentre.h"
#include "hostsim/simresetlist.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QObject>

namespace
{

const SimResetList::Entry joined([] { SimDyxcomb::instance().reset(); });

// Declared ahead because the map and list builders call it for their members and it calls them for
// nested objects and arrays.
KDyxcombValuePtr makeValue(const QJsonValue &json);

KDyxcombValueMap makeValueMap(const QJsonObject &object)
{
    KDyxcombValueMap map;
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), makeValue(it.value()));
    return map;
}

KDyxcombValueList makeValueList(const QJsonArray &array)
{
    KDyxcombValueList list;
    list.reserve(array.size());
    // A null element becomes a null pointer that keeps its place, whereas a null member of an
    // object goes through makeValue and becomes a value of kind -1.
    for (const QJsonValue &element : array)
        list.append(element.isNull() ? KDyxcombValuePtr() : makeValue(element));
    return list;
}

KDyxcombValuePtr makeValue(const QJsonValue &json)
{
    auto value = KDyxcombValuePtr::create();
    switch (json.type()) {
    case QJsonValue::Bool:
        value->kind = KDyxcombValue::Bool;
        value->boolValue = json.toBool();
        break;
    case QJsonValue::Double:
        value->kind = KDyxcombValue::Number;
        value->numberValue = json.toDouble();
        break;
    case QJsonValue::String:
        value->kind = KDyxcombValue::String;
        value->stringValue = json.toString();
        break;
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        // The explicit form sets kind and contents independently, even in combinations plain JSON
        // cannot express: {"$kind": 7, "string": "x"} gives kind 7 with the string x. Members left
        // out give false, 0 or empty contents, and a kind that is not a whole number gives 0.
        if (object.contains(QLatin1String("$kind"))) {
            value->kind = object.value(QLatin1String("$kind")).toInt();
            value->boolValue = object.value(QLatin1String("bool")).toBool();
            value->numberValue = object.value(QLatin1String("number")).toDouble();
            value->stringValue = object.value(QLatin1String("string")).toString();
            value->objectValue = makeValueMap(object.value(QLatin1String("object")).toObject());
            value->arrayValue = makeValueList(object.value(QLatin1String("array")).toArray());
        } else {
            value->kind = KDyxcombValue::Object;
            value->objectValue = makeValueMap(object);
        }
        break;
    }
    case QJsonValue::Array:
        value->kind = KDyxcombValue::Array;
        value->arrayValue = makeValueList(json.toArray());
        break;
    // JSON null ends up here.
    default:
        value->kind = -1; // a kind the module does not know
        break;
    }
    return value;
}

// Turns properties back into plain JSON for a node's text: {"a": {"$kind": 1, "number": 5}, "b":
// true} becomes {"a": 5, "b": true}. Only the top level is unwrapped; an explicit value nested
// deeper keeps its $kind form.
QJsonObject propertiesAsJson(const QJsonObject &properties)
{
    // Explicit values carry their JSON under the member of their kind.
    QJsonObject out;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const QJsonObject explicitValue = it.value().toObject();
        if (!it.value().isObject() || !explicitValue.contains(QLatin1String("$kind"))) {
            out.insert(it.key(), it.value());
            continue;
        }
        static const char *const members[] = {"bool", "number", "string", "object", "array"};
        // A kind outside 0 to 4 is written as null. If the member for the kind is absent, the
        // value is undefined, and inserting that leaves the property out of the result.
        const int kind = explicitValue.value(QLatin1String("$kind")).toInt();
        out.insert(it.key(),
                   kind >= 0 && kind < 5 ? explicitValue.value(QLatin1String(members[kind])) : QJsonValue());
    }
    return out;
}

} // namespace

SimDyxcombNode::SimDyxcombNode(const QJsonObject &node)
{
    // A node counts as valid unless its JSON holds false here; a value that is not a bool is
    // ignored.
    m_valid = node.value(QLatin1String("valid")).toBool(true);
    const QJsonObject properties = node.value(QLatin1String("properties")).toObject();
    m_properties = makeValueMap(properties);
    // A child that is not an object becomes a null pointer, so the list keeps its length and
    // order.
    for (const QJsonValue &child : node.value(QLatin1String("children")).toArray())
        m_children.append(child.isObject() ? KDyxcombDataPtr(new SimDyxcombNode(child.toObject()))
                                           : KDyxcombDataPtr());
    // Must follow the properties and children, from which the default is worked out. An explicit
    // bool wins, so a node can claim to be empty while it has contents.
    m_empty = node.value(QLatin1String("empty")).toBool(m_properties.isEmpty() && m_children.isEmpty());
    // A string is taken as it stands, and an array or object as compact JSON. Anything else, a
    // number or null included, gives the text made from the properties, in which children do not
    // appear.
    const QJsonValue text = node.value(QLatin1String("text"));
    if (text.isString())
        m_text = text.toString();
    else if (text.isArray())
        m_text = QString::fromUtf8(QJsonDocument(text.toArray()).toJson(QJsonDocument::Compact));
    else if (text.isObject())
        m_text = QString::fromUtf8(QJsonDocument(text.toObject()).toJson(QJsonDocument::Compact));
    else
        m_text =
            QString::fromUtf8(QJsonDocument(propertiesAsJson(properties)).toJson(QJsonDocument::Compact));
}

KDyxcombData::~KDyxcombData() = default;
KDyxcomb::~KDyxcomb() = default;

KDyxcomb *KDyxcomb::getInstance()
{
    SimDyxcomb &centre = SimDyxcomb::instance();
    // Only this access is cut off while the centre is unavailable; its data and watches remain,
    // and the hostsim functions still work on them.
    return centre.available ? &centre : nullptr;
}

SimDyxcomb &SimDyxcomb::instance()
{
    static SimDyxcomb centre;
    return centre;
}

KDyxcombDataPtr SimDyxcomb::getData(qint64 group, qint64 child)
{
    // An unknown group or child gives a null pointer, and the lookup adds no entry to either map.
    return m_groups.value(group).value(child);
}

KDyxcombDataPtr SimDyxcomb::getData(qint64 child)
{
    // Group 60 takes precedence, then the lowest group number that has the child: one held by
    // groups 20 and 60 comes from 60, one held by 20 and 70 comes from 20.
    if (KDyxcombDataPtr node = getData(60, child))
        return node;
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
        if (it.value().contains(child))
            return it.value().value(child);
    }
    return {};
}

QByteArray SimDyxcomb::methodSignature(const char *slot)
{
    // SLOT(...) puts a one-digit code in front of the signature.
    if (!slot || !*slot)
        return {};
    // Skips the digit and normalises the rest to the form indexOfMethod expects:
    // SLOT(onChanged(qint64, qint64)) is stored as onChanged(qint64,qint64).
    return QMetaObject::normalizedSignature(slot + 1);
}

void SimDyxcomb::addWatch(qint64 group, qint64 child, QObject *receiver, const char *slot)
{
    // Duplicates are kept, so a receiver that adds the same watch twice is called twice per
    // change.
    if (receiver)
        m_watches.append({group, child, receiver, methodSignature(slot)});
}

void SimDyxcomb::addInitFinishedWatch(qint64 group, QObject *receiver, const char *slot)
{
    // Does not call the slot at once, even if the group has already finished; the watch waits for
    // the next change from pending to finished.
    if (receiver)
        m_initWatches.append({group, 0, receiver, methodSignature(slot)});
}

void SimDyxcomb::reset()
{
    available = true;
    m_groups.clear();
    m_initPending.clear();
    m_watches.clear();
    m_initWatches.clear();
    configedPlugins.clear();
    hiddenEntries.clear();
}

bool SimDyxcomb::load(const QJsonObject &config)
{
    // Collected apart from the live data, so a key that is not a number or a value that is not an
    // object fails the whole load and leaves the present configuration intact.
    QMap<qint64, QMap<qint64, KDyxcombDataPtr>> groups;
    for (auto g = config.begin(); g != config.end(); ++g) {
        bool ok = false;
        const qint64 group = g.key().toLongLong(&ok);
        if (!ok || !g.value().isObject())
            return false;
        const QJsonObject children = g.value().toObject();
        for (auto c = children.begin(); c != children.end(); ++c) {
            const qint64 child = c.key().toLongLong(&ok);
            if (!ok || !c.value().isObject())
                return false;
            groups[group].insert(child, KDyxcombDataPtr(new SimDyxcombNode(c.value().toObject())));
        }
    }
    // Replaces all groups, including those the new configuration does not name; watches and
    // pending groups stay.
    m_groups = groups;
    return true;
}

void SimDyxcomb::setChild(qint64 group, qint64 child, const QJsonValue &node)
{
    // Any value that is not an object, such as null, removes the child.
    if (node.isObject())
        m_groups[group].insert(child, KDyxcombDataPtr(new SimDyxcombNode(node.toObject())));
    else
        m_groups[group].remove(child);
}

void SimDyxcomb::notifyChanged(qint64 group, qint64 child)
{
    // A receiver may add watches while it runs: call a snapshot.
    const QList<Watch> watches = m_watches;
    for (const Watch &w : watches) {
        // The receiver is tested just before its call, as an earlier slot in this same round may
        // have destroyed it.
        if (w.group != group || w.child != child || !w.receiver)
            continue;
        // A signature the receiver does not declare is passed over silently. The calls are direct,
        // so the slots have run, in the order their watches were added, when this method returns.
        const int index = w.receiver->metaObject()->indexOfMethod(w.method.constData());
        if (index >= 0)
            w.receiver->metaObject()->method(index).invoke(w.receiver, Qt::DirectConnection,
                                                           Q_ARG(qint64, group), Q_ARG(qint64, child));
    }
}

void SimDyxcomb::setInitFinished(qint64 group, bool finished, bool notify)
{
    if (!finished) {
        // Marks the group as pending and calls nobody, whatever notify says.
        m_initPending.insert(group);
        return;
    }
    // Only the step from pending to finished fires, so finishing twice calls the slots once. With
    // notify false the group still becomes finished, but its watches stay for a later round.
    const bool wasPending = m_initPending.remove(group);
    if (!wasPending || !notify)
        return;
    // The group's watches leave the list before any slot runs. Each thus fires once, and one that
    // a slot adds for the same group is kept for the next round instead of disturbing this loop.
    QList<Watch> fire;
    for (auto it = m_initWatches.begin(); it != m_initWatches.end();) {
        if (it->group == group) {
            fire.append(*it);
            it = m_initWatches.erase(it);
        } else {
            ++it;
        }
    }
    for (const Watch &w : fire) {
        if (!w.receiver)
            continue;
        const int index = w.receiver->metaObject()->indexOfMethod(w.method.constData());
        if (index >= 0)
            w.receiver->metaObject()->method(index).invoke(w.receiver, Qt::DirectConnection);
    }
}

int SimDyxcomb::watchCount(qint64 group, qint64 child) const
{
    // Watches whose receiver was destroyed remain in the list but are not counted; duplicates
    // count separately.
    int n = 0;
    for (const Watch &w : m_watches)
        n += (w.group == group && w.child == child && w.receiver) ? 1 : 0;
    return n;
}

int SimDyxcomb::initWatchCount(qint64 group) const
{
    // Drops to 0 once the group's watches have fired.
    int n = 0;
    for (const Watch &w : m_initWatches)
        n += (w.group == group && w.receiver) ? 1 : 0;
    return n;
}

bool ambrel::pluginconfig::isPluginConfiged(const QString &plugin, const QString &hostApp)
{
    // The host application comes first in the key although it is the second parameter: plugin p in
    // application a is looked up as a/p. setPluginConfiged has to build the key in the same way.
    return SimDyxcomb::instance().configedPlugins.contains(hostApp + QLatin1Char('/') + plugin);
}

bool corvo::entrycontrol::isEntryNeedHide(const QString &command)
{
    return SimDyxcomb::instance().hiddenEntries.contains(command);
}

namespace hostsim
{

void setDyxcombAvailable(bool available)
{
    SimDyxcomb::instance().available = available;
}

bool loadDyxcombJson(const QJsonObject &config)
{
    return SimDyxcomb::instance().load(config);
}

bool loadDyxcombFile(const QString &path)
{
    QFile file(path);
    // An unreadable file, malformed JSON or a root that is not an object returns false before the
    // present configuration is touched.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    return error.error == QJsonParseError::NoError && doc.isObject() && loadDyxcombJson(doc.object());
}

void setDyxcombChild(qint64 group, qint64 child, const QJsonValue &node, bool notify)
{
    // The change comes before the notice, so that a watcher calling getData from its slot finds
    // the new node, or null after a removal.
    SimDyxcomb::instance().setChild(group, child, node);
    if (notify)
        notifyDyxcombChanged(group, child);
}

void notifyDyxcombChanged(qint64 group, qint64 child)
{
    SimDyxcomb::instance().notifyChanged(group, child);
}

void setDyxcombInitFinished(qint64 group, bool finished, bool notify)
{
    SimDyxcomb::instance().setInitFinished(group, finished, notify);
}

int dyxcombWatchCount(qint64 group, qint64 child)
{
    return SimDyxcomb::instance().watchCount(group, child);
}

int dyxcombInitWatchCount(qint64 group)
{
    return SimDyxcomb::instance().initWatchCount(group);
}

void setPluginConfiged(const QString &plugin, const QString &hostApp, bool configed)
{
    const QString key = hostApp + QLatin1Char('/') + plugin;
    // Takes effect at the next query; no watcher is called.
    if (configed)
        SimDyxcomb::instance().configedPlugins.insert(key);
    else
        SimDyxcomb::instance().configedPlugins.remove(key);
}

void setEntryNeedHide(const QString &command, bool hide)
{
    if (hide)
        SimDyxcomb::instance().hiddenEntries.insert(command);
    else
        SimDyxcomb::instance().hiddenEntries.remove(command);
}

} // namespace hostsim
