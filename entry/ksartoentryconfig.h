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

class KSartoEntryConfig
{
public:
    // The group of every child read here except the beta labels.
    static constexpr int kEntryGroup = 60;
    static constexpr int kMainSwitchId = 40956;
    static constexpr int kAllEntryListId = 40954;
    static constexpr int kEmbeddedListId = 40958;
    static constexpr int kSwitchsEntryId = 40960;
    static constexpr int kAiEnergyListId = 42982;
    static constexpr int kPublicTestListId = 45729;
    static constexpr int kSpecialEntryListId = 45855;
    static constexpr int kAiTipsSwitchId = 48148;
    static constexpr int kNoLoginListId = 50139;
    static constexpr int kBetaLabelGroup = 128;
    static constexpr int kBetaLabelId = 58131;

    // Entry ids of an "entryList" child of the entry group.
    static QStringList readDyxEntryList(int childId);
    static QStringList readEmbeddedEntryList();
    // False, with nothing changed, when the centre has no switch child. pluginMapChanged, when given, tells
    // whether the dependency-plug-in map is other than before.
    static bool readDyxSwitchLists(QMap<QString, bool> &switchMap, QMap<QString, QStringList> &pluginMap,
                                   bool *pluginMapChanged = nullptr);
    static QSet<QString> readSpecialEntryList();
    // Adds the AI function list to the AI assistant map (product name → intention code → "csource").
    static void loadSartoMap(QVariantMap &sartoMap);
    // Fills the beta-label map once per manager; loaded stays false until a non-empty list was found.
    static void loadBetaLabelConfig(QVariantMap &betaMap, bool &loaded);

    static QMap<QString, int> dyxChildIds();
    static QStringList knownAppIds();
    static QString currentAppId();

    static void dyxValueListToJson(const KDyxcombValueList &values, QJsonArray &out);
    static void dyxValueMapToJson(const KDyxcombValueMap &values, QJsonObject &out);
    static QStringList switchMapToLogLines(const QMap<QString, bool> &switchMap);
    static QStringList pluginMapToLogLines(const QMap<QString, QStringList> &pluginMap);
    // The same lines joined with the separator, built in one text.
    static QString switchMapToLogText(const QMap<QString, bool> &switchMap, QChar separator);
    static QString pluginMapToLogText(const QMap<QString, QStringList> &pluginMap, QChar separator);
    // The JSON object text of the values in the keys' order, as the host's JSON writer writes it compact.
    static QString boolMapToJsonText(const QStringList &sortedKeys, const QHash<QString, bool> &values);
};

// The setting "logswitch" of the module's plug-in settings group; isLogSwitchOn reads it once per process.
bool readLogSwitch();
bool isLogSwitchOn();
