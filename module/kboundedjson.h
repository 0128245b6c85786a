#pragma once
// A caller's map as JSON, refused when it nests too deep or holds too many values: a map can share its
// levels, small in memory and enormous once expanded, so the values are counted as the conversion would
// write them.
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace KBoundedJson
{
// Levels of nesting, the top map being the first: as deep as the wire goes.
constexpr int kMaxDepth = 64;
// Values at every level together, counted as expanded; far above any caller's parameters.
constexpr int kMaxValues = 100000;

// QJsonObject::fromVariantMap of the map into out, or false with out untouched and error saying which limit
// it passed. Stops as soon as a limit is passed, so a refusal costs no more than kMaxValues steps.
bool fromVariantMap(const QVariantMap &map, QJsonObject *out, QString *error = nullptr);
// The same test without the conversion.
bool withinLimits(const QVariantMap &map, QString *error = nullptr);
} // namespace KBoundedJson
