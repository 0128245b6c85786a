#pragma once
// The one long-lived object through which the host reaches the module: its signals, slots and invokable
// methods are the host and page contract, called by name through the meta-object. One class, split by
// concern across ksartoentrymgr{,_entries,_trigger,_fronts,_brand,_cot}.cpp, its state in ksartoentrymgr_p.h.
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <utility>

class QWidget;
class HostPluginDependLoader;
class KPlugnLoadWidget;
class KAnswerChannel;
class KSartoEntryAiTips;
struct KSartoEntryMgrEntries;
struct KSartoEntryMgrTrigger;
struct KSartoEntryMgrFronts;
struct KSartoEntryMgrBrand;
class KOrvanOnlineCfgMgr;
struct KSartoEntryMgrCot;

class KSartoEntryMgr : public QObject
{
    Q_OBJECT
public:
    explicit KSartoEntryMgr(QObject *parent = nullptr);
    ~KSartoEntryMgr() override;

signals:
    // Sent after the flag is stored. The value may equal the previous one, when the store was
    // forced or a missing plug-in turned a wanted true back into false, so receivers must accept
    // repeats. Hiding by the host is tested in getEntryVisible, which can answer false for an
    // entry a load announced as true.
    void sigEntryVisibleChanged(const QString &entryId, bool visible);
    // Sent when the login state flips, after the isEntryEnabled property has been set but before
    // the entries are refreshed. A receiver that needs the new entry flags must wait for
    // sigEntryVisibleChanged.
    void sigEntryEnabledChanged(bool loggedIn);
    void sigExistTaskPanelAIFuncChanged(bool, const QString &);
    void sigTriggerAiFunc(const QString &, const QString &);
    void sigShowZELSartoAI(const QVariantMap &params);
    void sigPluginLoaded();
    void sigCertificationFinish(bool result);
    // A load sends this before it decides the entries, and not at all when the map it read is
    // empty.
    void sigNotifySartoMap(const QVariantMap &);
    // The argument is a non-const reference, which Qt cannot copy into a queued event, so a
    // receiver has to be connected directly.
    void sigGetFirstValidTaskPanelFuncEntryInfo(QVariantMap &out);
    void sigQueryFunctionInfo(const QString &, QVariantMap &out);
    void sigShowAISettingsOnIntranet();
    void sigAiShowListChanged(const QStringList &);
    void sigNotifyPrivilegeAuthDlgShow();
    void sigCotStatusChanged(const QString &app, const QString &key, bool on);
    // Carries the whole map, so a receiver should replace its copy rather than merge. On the
    // intranet edition a change is announced first with the logo paths and again, with data URLs
    // added, once the downloads have ended.
    void sigAiBrandCfgMapChanged(const QVariantMap &brandMap);
    // In getCotVisible the flags are a local of the emitting call: a receiver must not keep the
    // reference after it returns.
    void sigCotVisible(bool ok, const QString &intentionCode, std::pair<bool, bool> &modelFlags);
    void sigHasCotFunction(bool anyReasoningModel, bool anyModel);

public slots:
    void onDyxCfgInited();
    void onDyxCfgChange(qlonglong, qlonglong childId);
    // Looks at sender() to learn whether a signal brought it here. Outside the intranet edition,
    // that decides whether the entries are loaded again.
    void onLoginStatusChanged();
    void onPluginDownloadSuccess();
    void emitCertificationFinish(bool);
    void onQuitAISetting();
    void onDownloadTaskFinished();
    void onOnlineCfgChanged();

private slots:
    // Serves one notification: it disconnects itself before it repeats the load that had to wait
    // for the plug-in manager.
    void onPluginManagerLoadFinished();
    void retriveAiTipsData(const QString & = QString());

public:
    Q_INVOKABLE void triggerSarto(QWidget *parent, const QString &entryId, const QVariantMap &params);
    Q_INVOKABLE void triggerAiFunc(const QString &, const QString &);
    Q_INVOKABLE bool downloadSartoPlugin(QObject *receiver, const QString &slotName);
    Q_INVOKABLE bool isSartoPluginExist();
    Q_INVOKABLE QString queryIsAcceptedProtocol(const QString &protocolName, QObject *receiver,
                                                const QString &slotName, bool showToast = true);
    Q_INVOKABLE QString showProtocolWidget(QWidget *parent, const QString &source, QObject *receiver,
                                           const QString &slotName, bool useParent = false);
    Q_INVOKABLE QString queryUserCertification(QObject *receiver, const QString &slotName,
                                               bool showToast = true);
    Q_INVOKABLE bool getEntryVisible(const QString &entryId);
    Q_INVOKABLE void getAiSartoMap(QVariantMap &out);
    Q_INVOKABLE QVariantMap getSartoBetaMap();
    Q_INVOKABLE void setIntranetDeepseekConfig(int displayType);
    Q_INVOKABLE void getIntranetDeepseekConfig(int &out);
    Q_INVOKABLE bool handleUserAitrigger(const QVariantMap &params, QObject *receiver,
                                         const QString &slotName);
    Q_INVOKABLE bool checkAIAccess(const QVariantMap &params, QObject *receiver, const QString &slotName);
    Q_INVOKABLE void checkAIServerAccess(const QVariantMap &params, QObject *receiver,
                                         const QString &slotName);
    Q_INVOKABLE void notifyCheckAIAccessResult(bool, const QVariantMap &);
    Q_INVOKABLE void notifyCheckAIServerAccessResult(bool, const QVariantMap &);
    Q_INVOKABLE QString showCertificationWidget(const QString &source, QObject *receiver,
                                                const QString &slotName);
    Q_INVOKABLE QString showAuthPrivilegeWebWidget(const QString &url, const QVariantMap &params,
                                                   QObject *receiver, const QString &slotName);
    Q_INVOKABLE void retriveAiTips(const QString &);
    Q_INVOKABLE void notifyAiTipsResult(bool);
    Q_INVOKABLE bool showAISettingWidget(const QVariantMap &params);
    Q_INVOKABLE QVariantMap getFirstValidTaskPanelFuncEntryInfo();
    Q_INVOKABLE void showZELSartoAI(const QVariantMap &);
    Q_INVOKABLE QVariantMap queryFunctionInfo(const QString &);
    Q_INVOKABLE void updateIntranetAIEntryInfo(const QStringList &);
    Q_INVOKABLE void signPrivacyAgreement(const QStringList &protocols, QObject *receiver,
                                          const QString &slotName);
    Q_INVOKABLE void getPrivacyAgreement(const QStringList &protocols, QObject *receiver,
                                         const QString &slotName);
    Q_INVOKABLE bool revokeUserAgreements(const QVariantMap &params, QObject *receiver,
                                          const QString &slotName);
    Q_INVOKABLE bool hasEverRevokedAgreement();
    Q_INVOKABLE bool setHasEverRevokedAgreement(bool);
    Q_INVOKABLE void notifyPrivilegeAuthDlgShow();
    Q_INVOKABLE bool getCotStatus(const QString &app, const QString &key);
    Q_INVOKABLE void setCotStatus(const QString &app, const QString &key, bool on);
    Q_INVOKABLE void insertCotStatusMgrKeys(const QString &app, const QString &key,
                                            const QString &intentionCode);
    // Returns nothing: when the store reports success, the answer goes out as sigCotVisible before
    // the call ends. Otherwise this method itself emits nothing.
    Q_INVOKABLE void getCotVisible(const QString &app, const QString &productName,
                                   const QString &intentionCode);
    Q_INVOKABLE QVariantMap getAIBrandCfgMap();
    Q_INVOKABLE void getGlobalCotSwitchVisibleAsync();

private:
    // Tests and the load benchmark reach the private operations below through this one friend, defined in
    // tests/support/ksartoentrymgrtestaccess.h; the module and the host never use it.
    friend struct KSartoEntryMgrTestAccess;

    // ---- Life cycle and login (ksartoentrymgr.cpp)
    void connectAccountSignals();
    // The constructor's pass gives false, because the constructor starts its own load right
    // afterwards and a second one would be wasted.
    void applyLoginState(bool throughSignal);

    // ---- Entry configuration and visibility (ksartoentrymgr_entries.cpp)
    bool initDyxcom();
    bool getAiTipsSwitchOn();
    void loadDyxCfgData();
    // The one gate through which every entry's flag is stored and signalled.
    void updateEntryVisible(const QString &entryId, bool visible, bool forceSendSig, bool needLogin);
    // A decision of a load or a cache replay: kept for the primary entries' refresh, then handed to the gate.
    void decideEntryVisible(const QString &entryId, bool visible, bool forceSendSig, bool needLogin);
    void turnOffUndecidedEntries(const QStringList &clearedVisibleIds);
    bool isPluginCfgOrAvailable(const QString &entryId, const QString &plugin);
    // The entry id's application prefix and the application name, lower-cased.
    QString loweredAppPrefix(const QString &entryId);
    QString loweredAppName();
    bool isEntryHiddenByHost(const QString &entryId) const;
    void loadEntryVisibleFromCache();
    void hideCachedEntries();
    void refreshPrimaryEntries();

    // ---- Assistant trigger and plug-in loading (ksartoentrymgr_trigger.cpp)
    HostPluginDependLoader *ensureDependLoader(const QString &pluginName);
    HostPluginDependLoader *switchDependLoader(const QString &pluginName);
    bool startDependLoad(HostPluginDependLoader *loader);
    void onDependLoadEnded(HostPluginDependLoader *loader, bool success);
    void releaseIdleLoaders();
    KPlugnLoadWidget *currentLoadDialog();
    void forgetLoadDialog();
    void dropLoadDialog();
    void clearLoadDialog(QObject *dialog);
    KPlugnLoadWidget *createLoadDialog(HostPluginDependLoader *loader, const QString &pluginName,
                                       QWidget *parent);
    void raiseLoadDialog();
    void notifyDownloadReceiver(const KAnswerChannel &channel, const char *madeBy);
    void installTranslationOnce();

    // ---- Brand configuration and icon downloads (ksartoentrymgr_brand.cpp)
    void watchOnlineConfig();
    void loadAiBrandConfig();
    void saveAiBrandConfig();
    // Reads the logo the map names under key for its data URL, made when the map is first read.
    void takeLogo(const QString &key);
    // The brand map with every data URL made.
    const QVariantMap &completeBrandMap();
    // Announces the map; its data URLs are made only when someone receives it.
    void announceBrandMap();
    // The online configuration manager on the intranet edition, else null.
    KOrvanOnlineCfgMgr *onlineCfgMgr() const;
    // ---- Fronts (ksartoentrymgr_fronts.cpp)
    KSartoEntryAiTips *ensureAiTips();
    // ---- Reasoning-display status (ksartoentrymgr_cot.cpp)
    void relayCotStatusSignals();
    void releaseCotStatus();

    // ---- State by concern (ksartoentrymgr_p.h)
    const std::unique_ptr<KSartoEntryMgrEntries> m_entries;
    const std::unique_ptr<KSartoEntryMgrTrigger> m_trigger;
    const std::unique_ptr<KSartoEntryMgrFronts> m_fronts;
    const std::unique_ptr<KSartoEntryMgrBrand> m_brand;
    const std::unique_ptr<KSartoEntryMgrCot> m_cot;
};
