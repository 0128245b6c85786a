#pragma once
// Readers of the AI entries' feature configuration: they turn the configuration centre's children into
// the lists and maps from which the manager decides every entry's visibility.
#include "host/kdyxcomb.h"
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace KSartoEntryConfig
{
// The group of every child read here except the beta labels.
constexpr int kEntryGroup = 60;
constexpr int kMainSwitchId = 40956;
constexpr int kAllEntryListId = 40954;
constexpr int kEmbeddedListId = 40958;
constexpr int kSwitchsEntryId = 40960;
constexpr int kAiEnergyListId = 42982;
constexpr int kPublicTestListId = 45729;
constexpr int kSpecialEntryListId = 45855;
constexpr int kAiTipsSwitchId = 48148;
constexpr int kNoLoginListId = 50139;
constexpr int kBetaLabelGroup = 128;
constexpr int kBetaLabelId = 58131;

// Entry ids of an "entryList" child of the entry group.
QStringList readDyxEntryList(int childId);
QStringList readEmbeddedEntryList();
// False, with nothing changed, when the centre has no switch child. pluginMapChanged, when given, tells
// whether the dependency-plug-in map is other than before.
bool readDyxSwitchLists(QMap<QString, bool> &switchMap, QMap<QString, QStringList> &pluginMap,
                        bool *pluginMapChanged = nullptr);
// An entry's switch as the switch tree leaves it: of the nodes naming the entry, the last one.
struct EntrySwitch {
    QString entry;
    bool on;
};
// The same read for a load: the switches in entry order, one per entry, in place of a map made and walked
// once; the plug-in map is a hash, merged in as above.
bool readDyxSwitches(std::vector<EntrySwitch> &switches, QHash<QString, QStringList> &pluginMap,
                     bool *pluginMapChanged = nullptr);
QSet<QString> readSpecialEntryList();
// Adds the AI function list to the AI assistant map (product name → intention code → "csource").
void loadSartoMap(QVariantMap &sartoMap);
// Fills the beta-label map once per manager; loaded stays false until a non-empty list was found.
void loadBetaLabelConfig(QVariantMap &betaMap, bool &loaded);

QMap<QString, int> dyxChildIds();
QStringList knownAppIds();
QString currentAppId();

void dyxValueListToJson(const KDyxcombValueList &values, QJsonArray &out);
void dyxValueMapToJson(const KDyxcombValueMap &values, QJsonObject &out);
QStringList switchMapToLogLines(const QMap<QString, bool> &switchMap);
QStringList pluginMapToLogLines(const QMap<QString, QStringList> &pluginMap);
// The same lines joined with the separator, built in one text.
QString switchMapToLogText(const QMap<QString, bool> &switchMap, QChar separator);
QString pluginMapToLogText(const QMap<QString, QStringList> &pluginMap, QChar separator);
// The same texts of the load's shapes, lines in entry order. switches: the read that last merged into the
// plug-in map, whose entries are all keys of it; when they are every key, their order spares the sort.
void appendSwitchesLogText(QString &out, const std::vector<EntrySwitch> &switches, QChar separator);
QString pluginHashToLogText(const QHash<QString, QStringList> &pluginMap, QChar separator,
                            const std::vector<EntrySwitch> &switches);
} // namespace KSartoEntryConfig

// The setting "logswitch" of the module's plug-in settings group; isLogSwitchOn reads it once per process.
bool readLogSwitch();
bool isLogSwitchOn();
