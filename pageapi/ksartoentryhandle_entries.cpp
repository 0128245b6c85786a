// The handle's entry methods: visibility, the AI-tips gate before an entry, triggering an entry or the
// assistant, and the entries' configuration (intranet model display, brand map, reasoning display).
#include "ksartoentryhandle.h"
#include "host/hostapplication.h"
#include "host/hostjsapiutil.h"
#include "host/hostjsonhelper.h"
#include "ipc/wire/nimbekwiretypes.h"
#include "kpageargs.h"
#include "kpagecallreceiver.h"
#include "module/ksartoentrylog.h"
#include "pageapi/values/kjsonvalue.h"
#include <QMetaMethod>
#include <QWidget>

using KPageArgs::compactJson;
using KPageArgs::HeldRef;
using KPageArgs::jsonArgument;
using KPageArgs::kFalse;
using KPageArgs::kTrue;
using KPageArgs::mapOf;
using KPageArgs::setError;
using KPageArgs::setReturn;
using KPageArgs::textArgument;

namespace
{
// A queued call copies its arguments through their meta-types; the module registers QWidget* only when
// nobody has, and takes that registration back when it is unloaded.
void registerWidgetPointerType()
{
    using Helper = QtMetaTypePrivate::QMetaTypeFunctionHelper<QWidget *>;
    static const int id = QMetaType::type("QWidget*")
                              ? QMetaType::type("QWidget*")
                              : nimbek::registerUnloadableMetaType(
                                    "QWidget*", Helper::Destruct, Helper::Construct, int(sizeof(QWidget *)),
                                    QMetaType::TypeFlags(QtPrivate::QMetaTypeTypeFlags<QWidget *>::Flags));
    Q_UNUSED(id)
}

// A manager method found once per meta-object, not by name on every call: pages call on every change.
class ManagerMethod
{
public:
    explicit ManagerMethod(const char *signature) : signature(signature) {}

    const QMetaMethod &of(const QObject *manager)
    {
        const QMetaObject *current = manager->metaObject();
        if (current != meta) {
            meta = current;
            method = current->method(current->indexOfMethod(signature));
        }
        return method;
    }

private:
    const char *signature; // normalised
    const QMetaObject *meta = nullptr;
    QMetaMethod method;
};

// The manager's flag for the entry, false when the call fails.
bool managerEntryVisible(QObject *manager, const QString &entryId)
{
    static ManagerMethod getEntryVisible("getEntryVisible(QString)");
    bool visible = false;
    if (!getEntryVisible.of(manager).invoke(manager, Qt::DirectConnection, Q_RETURN_ARG(bool, visible),
                                            Q_ARG(QString, entryId)))
        visible = false;
    return visible;
}

// The entry state's JSON text as the host's writer writes it (compact, members in key order): one of four
// fixed texts, made once.
const QString &entryStateText(QObject *manager, const QString &entryId)
{
    static const QString none = QStringLiteral("{}");
    if (!manager)
        return none;
    const bool visible = managerEntryVisible(manager, entryId);
    const bool enabled = manager->property("isEntryEnabled").toBool();
    const auto text = [](bool enable, bool shown) -> QString {
        return QLatin1String("{\"action\":\"notifySartoEntryState\",\"param\":{\"enable\":") +
               (enable ? QLatin1String("true") : QLatin1String("false")) + QLatin1String(",\"visible\":") +
               (shown ? QLatin1String("true") : QLatin1String("false")) + QLatin1String("}}");
    };
    static const QString texts[4] = {text(false, false), text(false, true), text(true, false),
                                     text(true, true)};
    return texts[(enabled ? 2 : 0) + (visible ? 1 : 0)];
}
} // namespace

std::int32_t KSartoEntryHandle::getEntryVisible(IJSExtentionObject *object, const JsCallContext *,
                                                JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    if (!object)
        return E_FAIL;
    HeldRef<IJSONValue> json(jsonArgument(args));
    if (!json) {
        setError(error, QStringLiteral("empty Json"));
        return E_FAIL;
    }
    static const QString entryIdName = QStringLiteral("entryId");
    KJSVariant member;
    json->getValue(entryIdName, &member);
    const QString entryId = bstrText(member.bstrValue());
    KSartoEntryHandle &handle = instance();
    QObject *manager = entryManager();
    if (manager)
        handle.connectManager(manager, SIGNAL(sigEntryVisibleChanged(QString, bool)),
                              SLOT(onAIEntryVisibleChanged(QString, bool)));
    setReturn(result, kTrue, QString(), entryStateText(manager, entryId));
    return 0;
}

std::int32_t KSartoEntryHandle::handleUserAitrigger(IJSExtentionObject *object, const JsCallContext *context,
                                                    JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    if (!object)
        return E_FAIL;
    HeldRef<IJSONValue> json(jsonArgument(args));
    if (!json) {
        setError(error, QStringLiteral("empty Json"));
        return E_FAIL;
    }
    const QVariantMap params = mapOf(json.get());
    if (params.isEmpty()) {
        setError(error, QStringLiteral("empty Json"));
        return 1;
    }
    bool proceed = true;
    if (QObject *manager = entryManager()) {
        // A flow that waits answers later, as the handleuseraitrigger event at the asking page's context.
        KPageCallReceiver *receiver = newReceiver(object, context);
        const bool invoked = QMetaObject::invokeMethod(
            manager, "handleUserAitrigger", Qt::DirectConnection, Q_RETURN_ARG(bool, proceed),
            Q_ARG(QVariantMap, params), Q_ARG(QObject *, receiver),
            Q_ARG(QString, QStringLiteral("onHandleUserAitrigger")));
        // Going on at once, the caller waits for nothing.
        if (!invoked || proceed)
            receiver->dismiss();
        if (!invoked) {
            setReturn(result, kFalse);
            return 1;
        }
    }
    setReturn(result, kTrue, QString(), compactJson({{"continue", proceed}}));
    return 0;
}

std::int32_t KSartoEntryHandle::handleAIEntryTrigger(IJSExtentionObject *object, const JsCallContext *,
                                                     JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    if (!object) {
        setError(error, QStringLiteral("empty handleAIEntryTrigger obj"));
        return 1;
    }
    HeldRef<IJSONValue> json(jsonArgument(args));
    QString errorMsg;
    if (!json || !json->contains(QStringLiteral("entry_id"))) {
        errorMsg = QStringLiteral("can not get entry id");
    } else {
        const QString entryId = json->getString(QStringLiteral("entry_id"), QString());
        QObject *manager = entryManager();
        if (!manager) {
            errorMsg = QStringLiteral("entryObj is null");
        } else {
            QVariantMap params = mapOf(json.get());
            params.remove(QStringLiteral("entry_id"));
            HostApplication *app = HostApplication::instance();
            QWidget *window = app ? app->mainWindow() : nullptr;
            registerWidgetPointerType();
            QMetaObject::invokeMethod(manager, "triggerSarto", Qt::QueuedConnection, Q_ARG(QWidget *, window),
                                      Q_ARG(QString, entryId), Q_ARG(QVariantMap, params));
            HostJsApiUtil::setRetVal(result, kTrue, QString());
            return 0;
        }
    }
    SARTO_WARNING(QStringLiteral("errorMsg: %1").arg(errorMsg));
    HostJsApiUtil::setRetVal(result, kFalse, errorMsg);
    return 1;
}

std::int32_t KSartoEntryHandle::triggerZELSartoAI(IJSExtentionObject *object, const JsCallContext *,
                                                  JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    if (!object) {
        setError(error, QStringLiteral("empty triggerZELSartoAI obj"));
        return 1;
    }
    QObject *manager = entryManager();
    if (!manager) {
        SARTO_WARNING(QStringLiteral("entryObj is null"));
        HostJsApiUtil::setRetVal(result, kFalse, QStringLiteral("entryObj is null"));
        return 1;
    }
    HeldRef<IJSONValue> json(jsonArgument(args));
    QMetaObject::invokeMethod(manager, "showZELSartoAI", Qt::DirectConnection,
                              Q_ARG(QVariantMap, mapOf(json.get())));
    HostJsApiUtil::setRetVal(result, kTrue, QString());
    return 0;
}

std::int32_t KSartoEntryHandle::getInteranetDeepseekConfig(IJSExtentionObject *, const JsCallContext *,
                                                           JsArgs *, KJSVariant *result, KJSVariant *)
{
    QObject *manager = entryManager();
    if (!manager)
        return 1;
    static ManagerMethod getIntranetDeepseekConfig("getIntranetDeepseekConfig(int&)");
    int displayType = 2;
    if (!getIntranetDeepseekConfig.of(manager).invoke(manager, Qt::DirectConnection,
                                                      Q_ARG(int &, displayType)))
        return 1;
    // {"displayType":<n>}, as the JSON writer writes an integer.
    setReturn(result, kTrue, QString(),
              QLatin1String("{\"displayType\":") + QString::number(displayType) + QLatin1Char('}'));
    return 0;
}

std::int32_t KSartoEntryHandle::getAIBrandCfgMap(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                 KJSVariant *result, KJSVariant *)
{
    QString text;
    if (QObject *manager = entryManager()) {
        connectManager(manager, SIGNAL(sigAiBrandCfgMapChanged(QVariantMap)),
                       SLOT(onAIBrandCfgMapChanged(QVariantMap)));
        QVariantMap brand;
        if (!QMetaObject::invokeMethod(manager, "getAIBrandCfgMap", Qt::DirectConnection,
                                       Q_RETURN_ARG(QVariantMap, brand)))
            brand.clear();
        text = HostJsonHelper::variantMapSerialize(brand);
    }
    setReturn(result, kTrue, QString(), text);
    return 0;
}

std::int32_t KSartoEntryHandle::getCotVisible(IJSExtentionObject *object, const JsCallContext *context,
                                              JsArgs *args, KJSVariant *result, KJSVariant *)
{
    if (QObject *manager = entryManager()) {
        const QString app = textArgument(args, 0), productName = textArgument(args, 1),
                      intentionCode = textArgument(args, 2);
        // The manager answers by signal, naming the code: the question's receiver waits for it. Connected
        // here too: an answer that reached no receiver would leave this one to take the next page's.
        connectManager(manager, SIGNAL(sigCotVisible(bool, QString, std::pair<bool, bool> &)),
                       SLOT(onGetCotVisible(bool, QString, std::pair<bool, bool> &)));
        KPageCallReceiver *receiver = newReceiver(object, context);
        receiver->setCotQuestion(intentionCode);
        if (!QMetaObject::invokeMethod(manager, "getCotVisible", Qt::QueuedConnection, Q_ARG(QString, app),
                                       Q_ARG(QString, productName), Q_ARG(QString, intentionCode)))
            receiver->dismiss();
    }
    setReturn(result, kTrue);
    return 0;
}
