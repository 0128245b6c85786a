#include "kboundedjson.h"
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QVariantHash>
#include <QVariantList>

namespace
{
enum class Stop { None, Depth, Count };

// One walk over what the conversion would expand: every container the JSON conversion descends into, the
// JSON and CBOR ones included, since they share their levels as a variant map does.
class Walk
{
public:
    Stop stop = Stop::None;

    bool variantMap(const QVariantMap &map, int depth)
    {
        if (!enter(depth))
            return false;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (!variant(it.value(), depth))
                return false;
        return true;
    }

private:
    int m_left = KBoundedJson::kMaxValues;

    bool enter(int depth)
    {
        if (depth > KBoundedJson::kMaxDepth) {
            stop = Stop::Depth;
            return false;
        }
        return true;
    }

    bool count()
    {
        if (--m_left < 0) {
            stop = Stop::Count;
            return false;
        }
        return true;
    }

    // A value held at the given depth; a container's members sit one level further down.
    bool variant(const QVariant &value, int depth)
    {
        if (!count())
            return false;
        switch (value.userType()) {
        case QMetaType::QVariantMap:
            return variantMap(*static_cast<const QVariantMap *>(value.constData()), depth + 1);
        case QMetaType::QVariantHash:
            return members(*static_cast<const QVariantHash *>(value.constData()), depth + 1);
        case QMetaType::QVariantList:
            return members(*static_cast<const QVariantList *>(value.constData()), depth + 1);
        case QMetaType::QStringList: {
            const auto &list = *static_cast<const QStringList *>(value.constData());
            if (!enter(depth + 1))
                return false;
            for (int i = 0; i < list.size(); ++i)
                if (!count())
                    return false;
            return true;
        }
        case QMetaType::QJsonValue:
            return json(*static_cast<const QJsonValue *>(value.constData()), depth);
        case QMetaType::QJsonObject:
            return json(*static_cast<const QJsonObject *>(value.constData()), depth);
        case QMetaType::QJsonArray:
            return json(*static_cast<const QJsonArray *>(value.constData()), depth);
        case QMetaType::QJsonDocument: {
            const auto &document = *static_cast<const QJsonDocument *>(value.constData());
            return document.isArray() ? json(document.array(), depth) : json(document.object(), depth);
        }
        case QMetaType::QCborValue:
            return cbor(*static_cast<const QCborValue *>(value.constData()), depth, false);
        case QMetaType::QCborMap:
            return cbor(static_cast<const QCborMap *>(value.constData())->toCborValue(), depth, false);
        case QMetaType::QCborArray:
            return cbor(static_cast<const QCborArray *>(value.constData())->toCborValue(), depth, false);
        default:
            return true;
        }
    }

    template <typename Container> bool members(const Container &container, int depth)
    {
        if (!enter(depth))
            return false;
        for (auto it = container.cbegin(); it != container.cend(); ++it)
            if (!variant(*it, depth))
                return false;
        return true;
    }

    // JSON containers are CBOR ones inside, shared as they are: walked as CBOR.
    bool json(const QJsonValue &value, int depth)
    {
        return cbor(QCborValue::fromJsonValue(value), depth, false);
    }

    // counted: the value itself was counted already (as a variant holding it).
    bool cbor(const QCborValue &value, int depth, bool counted = true)
    {
        if (counted && !count())
            return false;
        if (value.isTag())
            return cbor(value.taggedValue(), depth, false);
        if (value.isMap()) {
            const QCborMap map = value.toMap();
            if (!enter(depth + 1))
                return false;
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                // A CBOR key may be a container too, written out as text.
                const QCborValue key = it.key();
                if ((key.isMap() || key.isArray() || key.isTag()) && !cbor(key, depth + 1))
                    return false;
                if (!cbor(it.value(), depth + 1))
                    return false;
            }
        } else if (value.isArray()) {
            const QCborArray array = value.toArray();
            if (!enter(depth + 1))
                return false;
            for (const QCborValue &member : array)
                if (!cbor(member, depth + 1))
                    return false;
        }
        return true;
    }
};
} // namespace

namespace KBoundedJson
{

bool withinLimits(const QVariantMap &map, QString *error)
{
    Walk walk;
    if (walk.variantMap(map, 1))
        return true;
    if (error)
        *error = walk.stop == Stop::Depth ? QStringLiteral("params nest deeper than %1 levels").arg(kMaxDepth)
                                          : QStringLiteral("params hold more than %1 values").arg(kMaxValues);
    return false;
}

bool fromVariantMap(const QVariantMap &map, QJsonObject *out, QString *error)
{
    if (!withinLimits(map, error))
        return false;
    *out = QJsonObject::fromVariantMap(map);
    return true;
}

} // namespace KBoundedJson
