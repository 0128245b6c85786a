#pragma once
// The manager's state, one plain struct per concern, each kept by the manager and used by the source file
// of its concern (ksartoentrymgr_<concern>.cpp). Only those files include it. Tests reach the manager's
// private operations through KSartoEntryMgrTestAccess (tests/support/ksartoentrymgrtestaccess.h), its one
// friend, which is also where a test's look at this state belongs.
#include "kaddonpresence.h"
#include "kentrydecision.h"
#include "ksartobrand.h"
#include "ksartoentryconfig.h"
#include "module/kanswerchannel.h"
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <utility>
#include <vector>

class HostPluginDependLoader;
class KPlugnLoadWidget;
class KSartoEntryAiTips;
class KUserCheckAIServer;
class KUserCertificationProxy;
class KSartoDownloadTaskMgr;
class KUserAgreementManager;
class KCotStatusManager;

// Entry configuration and visibility.
struct KSartoEntryMgrEntries {
    struct Decision {
        bool visible;
        bool needLogin;
    };

    // The signed-in state last seen: the login handling keeps it, the entry gate reads it.
    bool loggedIn = false;
    // Entry id → flag; every change goes through updateEntryVisible.
    QHash<QString, bool> map;
    // The last decision of each primary entry, for their refresh.
    QHash<QString, Decision> decisions;
    QString cacheText; // the entry map as cached; empty after a change
    QHash<QString, QStringList> dependPlugins;
    QString dependPluginsText; // the map's log text, in key order; null until first made
    QVariantMap aiSartoMap;
    QVariantMap betaMap;
    bool betaLabelLoaded = false;
    bool aiTipsSwitchOn = true;
    QStringList intranetAIEntryList;
    KAddonPresence addonPresence;
    // Lower-cased once, not for every entry: the application name as last read, and the few application
    // prefixes of the entry ids (original, lower-cased).
    QString appName;
    QString appNameLower;
    std::vector<std::pair<QString, QString>> loweredPrefixes;
    // The last parse of each list's text. Configuration only, the same for every user: kept across sign-ins.
    KSartoEntryConfig::ParsedList allEntriesParse;
    KSartoEntryConfig::ParsedList publicTestParse;
    KSartoEntryConfig::ParsedList noLoginParse;
    KSartoEntryConfig::ParsedSet specialParse;
    // The switch tree as last read into dependPlugins.
    KSartoEntryConfig::SwitchTreeRead switchTreeRead;
    // A logged list's ids joined for its line, joined again only when the list differs from the last one.
    struct JoinedIds {
        QStringList ids;
        QString text;
        bool made = false;
    };
    JoinedIds allEntriesLog;
    JoinedIds embeddedLog;
    JoinedIds publicTestLog;
    JoinedIds noLoginLog;
    // The last load's decision of each entry of its entry list, and the lists it decided from: the same
    // lists decide every entry the same way.
    struct DecidedLists {
        QStringList allEntries;
        QStringList embedded;
        QStringList publicTest;
        QStringList noLogin;
        QSet<QString> special;
        KSartoEntryConfig::SwitchListPtr switches;
        std::shared_ptr<const std::vector<KEntryDecision::Result>> results;
    };
    DecidedLists decided;
};

// Assistant trigger and plug-in loading.
struct KSartoEntryMgrTrigger {
    // What waits for the task-pane plug-in: answered on its own loader's success, unless the user closed the
    // dialog of that loader that it waited with.
    struct DownloadWaiter {
        KAnswerChannel channel;
        QPointer<KPlugnLoadWidget> dialog;
        const QObject *dialogObject; // null: it waits without a dialog of its own loader
        const char *madeBy;

        bool isAbandoned() const;
    };

    // One dependency loader per plug-in (by lower-case name), kept while a dialog, a waiter or its own
    // load follows it; the loading dialog follows the latest request.
    QMap<QString, QPointer<HostPluginDependLoader>> dependLoaders;
    QSet<QString> loadingPlugins;
    std::vector<DownloadWaiter> downloadWaiters;
    // The current dialog; a closed one is nobody's current dialog, though it lives until its deferred delete.
    QPointer<KPlugnLoadWidget> loadWidget;
    // Every loading dialog made that still lives, replaced and closed ones too: they go with the manager.
    QList<QPointer<KPlugnLoadWidget>> loadDialogs;
    QString loadWidgetPlugin;
    // The dialog's identity for its destroyed(): a widget emits it before its guarded pointers clear.
    const QObject *loadWidgetObject = nullptr;
    QString pendingTriggerPlugin;
    QVariantMap pendingTriggerParams;
    bool translationInstalled = false;
};

// Fronts for the gate, the access checks and the AI settings window.
struct KSartoEntryMgrFronts {
    KUserCertificationProxy *certProxy = nullptr; // made on the first query, deleted with the manager
    KSartoEntryAiTips *aiTips = nullptr;          // a child of the manager, made on first use
    KUserCheckAIServer *serverCheck = nullptr;    // a child of the manager, made on first use
    int intranetDeepseekConfig = 2;               // the intranet model display setting
    QPointer<KUserAgreementManager> agreementMgr; // a child, made on first use
};

// Brand configuration and icon downloads.
struct KSartoEntryMgrBrand {
    QVariantMap brandMap;
    // Logos read for the map, by their data-URL key: encoded into it on first use, as few loads are read.
    std::vector<std::pair<QString, KSartoBrand::LogoFile>> pendingLogos;
    KSartoDownloadTaskMgr *downloads = nullptr; // a child, made by watchOnlineConfig
};

// Reasoning-display status.
struct KSartoEntryMgrCot {
    // Made by the constructor without a parent; deleted with the manager once its ties to the host are cut.
    KCotStatusManager *store = nullptr;
};
