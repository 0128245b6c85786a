#pragma once
// The page handle: the one object behind the extension object's own page methods. It reaches the entry
// manager by name on every call; each call answered later gets a receiver of its own (KPageCallReceiver, a
// child of the handle) that takes the answer to that call's page alone, while the manager's signals that
// answer no call reach every listening page as events. One class, split by concern across
// ksartoentryhandle{,_entries,_access,_privacy,_events}.cpp; the page call's values are read and written
// through KPageArgs (kpageargs.h).
#include "host/vrnjscore.h"
#include "pageapi/values/kjsvariant.h"
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <utility>

class KPageCallReceiver;

class KSartoEntryHandle : public QObject
{
    Q_OBJECT
public:
    static KSartoEntryHandle &instance();
    ~KSartoEntryHandle() override;

    // Set once by the first extension object that attaches; every page event goes through it.
    IJSEventHost *m_eventHost = nullptr;

    // The extension object of a page goes with its page: the receivers of the calls that came through it go
    // too, so no later answer reaches a closed page. Safe after the handle itself has gone.
    static void pageObjectGone(IJSExtentionObject *object);

    // Registered as plain functions.
    static std::int32_t getEntryVisible(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                        KJSVariant *);
    static std::int32_t confirmAuthWidgetLoadSuccess(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                     KJSVariant *, KJSVariant *);

    // The other page methods, called on the instance with the handler's five values.
    std::int32_t handleUserAitrigger(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                     KJSVariant *);
    std::int32_t addEntryVisibleListener(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                         KJSVariant *);
    std::int32_t removeEntryVisibleListener(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                            KJSVariant *, KJSVariant *);
    std::int32_t addHandleUserAitriggerListener(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                KJSVariant *, KJSVariant *);
    std::int32_t removeHandleUserAitriggerListener(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                   KJSVariant *, KJSVariant *);
    std::int32_t checkAIAccess(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                               KJSVariant *);
    std::int32_t addCheckAIAccessListener(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                          KJSVariant *);
    std::int32_t removeCheckAIAccessListener(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                             KJSVariant *, KJSVariant *);
    std::int32_t notifyCheckAIAccessResult(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                           KJSVariant *, KJSVariant *);
    std::int32_t handleAIEntryTrigger(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                      KJSVariant *);
    std::int32_t triggerZELSartoAI(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                   KJSVariant *);
    std::int32_t checkAIServerAccess(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                     KJSVariant *);
    std::int32_t notifyCheckAIServerAccessResult(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                 KJSVariant *, KJSVariant *);
    std::int32_t signPrivacyAgreement(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                      KJSVariant *);
    std::int32_t getPrivacyAgreement(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                     KJSVariant *);
    std::int32_t getInteranetDeepseekConfig(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                            KJSVariant *, KJSVariant *);
    std::int32_t getAIBrandCfgMap(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                  KJSVariant *);
    std::int32_t addAIBrandCfgMapListener(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                          KJSVariant *);
    std::int32_t removeAIBrandCfgMapListener(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                             KJSVariant *, KJSVariant *);
    std::int32_t revokeUserAgreements(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                      KJSVariant *);
    std::int32_t hasEverRevokedAgreement(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                         KJSVariant *);
    std::int32_t setHasEverRevokedAgreement(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                            KJSVariant *, KJSVariant *);
    std::int32_t addCotVisibleListener(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                       KJSVariant *);
    std::int32_t removeCotVisibleListener(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                                          KJSVariant *);
    std::int32_t getCotVisible(IJSExtentionObject *, const JsCallContext *, JsArgs *, KJSVariant *,
                               KJSVariant *);

private slots:
    void onAIEntryVisibleChanged(const QString &entryId, bool visible);
    void onNotifyPrivilegeAuthDlgShow();
    void onGetCotVisible(bool ok, const QString &intentionCode, std::pair<bool, bool> &flags);
    void onAIBrandCfgMapChanged(const QVariantMap &brandMap);

private:
    // Tests reach the receivers through this one friend (tests/support/); the module never uses it.
    friend struct KSartoEntryHandleTestAccess;
    // A receiver answers its page through the handle's event host.
    friend class KPageCallReceiver;

    KSartoEntryHandle();

    // The entry manager, looked up by name on every call: it may come and go while the handle lives.
    static QObject *entryManager();
    std::int32_t listen(bool add, const char *eventName, const char *missingObjectText,
                        IJSExtentionObject *object, const JsCallContext *context, JsArgs *args,
                        KJSVariant *result, KJSVariant *error);
    std::int32_t privacyCall(const char *method, const char *answerSlot, IJSExtentionObject *object,
                             const JsCallContext *context, JsArgs *args, KJSVariant *result,
                             KJSVariant *error);
    void connectManager(QObject *manager, const char *signal, const char *slot);
    void fire(const char *eventName, const JsCallContext &context, const KJSVariantList &arguments,
              bool toContext);
    // The receiver of one call from the page behind object, at its context.
    KPageCallReceiver *newReceiver(const IJSExtentionObject *object, const JsCallContext *context);

    // The manager each signal was last connected from, by signal.
    QHash<const char *, QPointer<QObject>> m_connectedManagers;
};
