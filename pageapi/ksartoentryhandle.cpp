/*
 * Carries page calls to the entry manager, a QObject owned by a plugin, and carries its answers
 * and signals back to the pages. A handler reads its arguments, invokes a manager method by name
 * and fills the immediate result; for a later answer it passes this handle and the name of a slot.
 * Such slots fire a named event through the event host or call a callback stored earlier with its
 * page context. One handle serves the whole process, so stored callbacks of different pages meet
 * here: pageObjectGone drops those of a closing page, releaseStored the rest.
 */
#include "ksartoentryhandle.h"
#include "gate/dialogs/kauthprivilegewebwidget.h"
#include "gate/kusercertificationmanager.h"
#include "host/hostapplication.h"
#include "host/hostjsapiutil.h"
#include "host/hostjsonhelper.h"
#include "host/hostpluginmanager.h"
#include "ipc/wire/nimbekwiretypes.h"
#include "kjobjsartoentry.h"
#include "module/ksartoentrylog.h"
#include "pageapi/values/kjsonvalue.h"
#include <QJsonDocument>
#include <QUuid>
#include <QWidget>

namespace
{
// Result codes follow the COM VARIANT_BOOL convention, in which true is -1, all bits set.
constexpr short kTrue = -1;
constexpr short kFalse = 0;
// Used where the host passed no context and for events that belong to no particular page.
const JsCallContext kNoPage;

// A reference the handler took, released when the handler returns.
template <typename T> class KHeldRef
{
public:
    // Adopts the reference without AddRef. The pointer must already carry one for this holder, as
    // after QueryInterface or new; otherwise the caller adds it, as onCheckAIServerAccess does.
    explicit KHeldRef(T *p = nullptr) : m_p(p) {}
    ~KHeldRef()
    {
        if (m_p)
            m_p->Release();
    }
    // A copy would release the same reference twice.
    KHeldRef(const KHeldRef &) = delete;
    KHeldRef &operator=(const KHeldRef &) = delete;
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T *m_p;
};

// Never past the host's count.
KJSVariant *argumentAt(JsArgs *args, std::int64_t index)
{
    // With a count of 2, index 1 gives the second value and index 2 gives null. Only the upper
    // bound is tested; callers pass fixed indexes from 0 to 2.
    return args && args->args && index < args->count ? &args->args[index] : nullptr;
}

// Returns a reference that the caller owns and has to release, normally through KHeldRef. Null
// covers a missing argument, a value that holds no interface and an object without the wanted one.
// T and iid must name the same interface, because the cast from void pointer checks nothing.
template <typename T> T *queryArgument(JsArgs *args, std::int64_t index, REFIID iid)
{
    KJSVariant *value = argumentAt(args, index);
    IUnknown *unknown = value ? value->interfaceValue() : nullptr;
    void *found = nullptr;
    if (!unknown || FAILED(unknown->QueryInterface(iid, &found)))
        return nullptr;
    return static_cast<T *>(found);
}

// Handlers that take JSON expect it as the first argument. The result carries a reference, as with
// queryArgument.
IJSONValue *jsonArgument(JsArgs *args)
{
    return queryArgument<IJSONValue>(args, 0, IID_IJSONValue);
}

// Handlers such as checkAIAccess do not look at the pointer separately: whether this map is empty
// is their one test for unusable input.
QVariantMap mapOf(IJSONValue *json)
{
    return HostJsApiUtil::v8JsonValueToQVariantMap(json);
}

QString textArgument(JsArgs *args, std::int64_t index)
{
    KJSVariant *value = argumentAt(args, index);
    // A missing argument becomes a null string and not an error, so getCotVisible goes on with
    // fewer than three texts.
    if (!value)
        return QString();
    // A copy: the conversion to text must not touch the host's value.
    KJSVariant copy(*value);
    BSTR text = copy.bstrValue();
    // SysStringLen counts 16-bit units, which is the length fromUtf16 expects. Passing it keeps
    // text after an embedded null character, where a search for the terminator would cut it off.
    return text ? QString::fromUtf16(text, int(SysStringLen(text))) : QString();
}

void setError(KJSVariant *error, const QString &text)
{
    if (error)
        setPageString(*error, text);
}

// Like setError it ignores a null output, so handlers can report without testing the pointer
// first.
void setReturn(KJSVariant *result, short code, const QString &errormsg = QString(),
               const QString &text = QString())
{
    if (result)
        makeReturnObject(*result, code, errormsg, text);
}

// Gives text without spaces or line breaks: a map with continue set to true becomes
// {"continue":true}.
QString compactJson(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

// Looked up again at each use and not owned by the caller. It may be null, and each handler
// decides what that means: checkAIAccess still reports success, while handleAIEntryTrigger fails
// with a message.
QObject *entryManager()
{
    HostPluginManager *plugins = HostPluginManager::getInstance();
    return plugins ? plugins->getPluginInstanceObject(QString::fromLatin1(kModuleName)) : nullptr;
}

// Returns a copy, so that a handler can keep the context after the host's pointer has gone out of
// use.
JsCallContext contextOf(const JsCallContext *context)
{
    return context ? *context : kNoPage;
}

// A stored callback keeps no reference into the host's argument, which lives only for the call: a value
// passed by reference is stored resolved.
KJSVariant storedCopy(const KJSVariant *argument)
{
    if (!argument)
        return KJSVariant();
    if (!(argument->vt() & VT_BYREF))
        return *argument;
    KJSVariant stored;
    VARIANT plain;
    VariantInit(&plain);
    // VariantCopyInd follows the reference and makes an independent value: a VT_BYREF | VT_VARIANT
    // that points to a VT_DISPATCH comes out as a plain VT_DISPATCH with its own reference. That
    // copy is handed to stored, which is why plain is not cleared here. If the copy fails, the
    // caller gets the same default value as for a missing argument.
    if (SUCCEEDED(VariantCopyInd(&plain, argument->variant())))
        stored.attach(plain);
    return stored;
}

bool isObjectKind(VARTYPE vt)
{
    return vt == VT_DISPATCH || vt == VT_UNKNOWN;
}

// Accepts an object passed directly or through one variant reference. VT_DISPATCH passes, as does
// VT_BYREF | VT_VARIANT pointing to VT_UNKNOWN; VT_BSTR and VT_BYREF | VT_DISPATCH do not. Only
// the type is tested, not whether the object can be called.
bool isCallbackValue(const KJSVariant *argument)
{
    if (!argument)
        return false;
    const VARIANT *raw = argument->variant();
    if (isObjectKind(raw->vt))
        return true;
    return raw->vt == (VT_BYREF | VT_VARIANT) && raw->pvarVal && isObjectKind(raw->pvarVal->vt);
}

// A queued call copies its arguments through their meta-types; the module registers QWidget* only when
// nobody has, and takes that registration back when it is unloaded.
void registerWidgetPointerType()
{
    using Helper = QtMetaTypePrivate::QMetaTypeFunctionHelper<QWidget *>;
    // The local static makes the lookup and a possible registration run once, at the first
    // trigger. Qt finds the type of a queued argument by this name and refuses the call when the
    // name is unknown, so it has to match the type written in Q_ARG.
    static const int id = QMetaType::type("QWidget*")
                              ? QMetaType::type("QWidget*")
                              : nimbek::registerUnloadableMetaType(
                                    "QWidget*", Helper::Destruct, Helper::Construct, int(sizeof(QWidget *)),
                                    QMetaType::TypeFlags(QtPrivate::QMetaTypeTypeFlags<QWidget *>::Flags));
    Q_UNUSED(id)
}

// Set while the handle lives: a page may close after the module's statics are gone.
KSartoEntryHandle *s_liveHandle = nullptr;
} // namespace

KSartoEntryHandle &KSartoEntryHandle::instance()
{
    // Built at first use and destroyed with the module's statics. Code that may run after that,
    // such as pageObjectGone, goes through s_liveHandle and does not call instance().
    static KSartoEntryHandle handle;
    return handle;
}

KSartoEntryHandle::KSartoEntryHandle()
{
    s_liveHandle = this;
}

KSartoEntryHandle::~KSartoEntryHandle()
{
    // Cleared before the release: if dropping a callback ends a page object, its call to
    // pageObjectGone returns at once and does not enter containers that are being emptied.
    s_liveHandle = nullptr;
    releaseStored();
}

// Forgets what was stored for a closing page, so that a late answer does not call into it. Static
// and guarded by s_liveHandle, so a closing page neither creates the handle nor touches a
// destroyed one.
void KSartoEntryHandle::pageObjectGone(IJSExtentionObject *object)
{
    KSartoEntryHandle *h = s_liveHandle;
    if (!h || !object)
        return;
    // One page may have several revocations waiting, each under its own request id, so the whole
    // map is searched. erase already returns the next position, which is why the loop header has
    // no increment.
    for (auto it = h->m_revokeCallbacks.begin(); it != h->m_revokeCallbacks.end();)
        it = it->object == object ? h->m_revokeCallbacks.erase(it) : std::next(it);
    // The get and sign sets are handled alike through pointers to their members.
    for (auto pair : {std::make_pair(&h->m_getPrivacyObject, &h->m_getPrivacyCallback),
                      std::make_pair(&h->m_signPrivacyObject, &h->m_signPrivacyCallback)}) {
        if (*pair.first == object) {
            *pair.first = nullptr;
            // The stored context stays behind; the trigger slots test the callback before they use
            // it.
            pair.second->clear();
        }
    }
    // When another page has called checkAIServerAccess since, the stored object is that page's and
    // its callback is kept.
    if (h->m_serverAccessObject == object)
        h->dropServerAccessCallback();
}

void KSartoEntryHandle::dropServerAccessCallback()
{
    m_serverAccessObject = nullptr;
    // The member is null before Release runs, so anything the release sets off finds no callback
    // left to release a second time.
    if (IJSCallback *callback = std::exchange(m_serverAccessCallback, nullptr))
        callback->Release();
}

// A second call finds only empty containers and null pointers, so it may run ahead of the
// destructor, which calls it again.
void KSartoEntryHandle::releaseStored()
{
    m_cotContexts.clear();
    m_revokeCallbacks.clear();
    m_getPrivacyCallback.clear();
    m_signPrivacyCallback.clear();
    m_getPrivacyObject = m_signPrivacyObject = nullptr;
    dropServerAccessCallback();
}

// Wires a manager signal to a slot of this handle once per manager. The memory is kept by signal
// and does not look at the slot, so a signal has to keep to one slot: a second one for the same
// manager would be skipped.
void KSartoEntryHandle::connectManager(QObject *manager, const char *signal, const char *slot)
{
    // A string-based connect costs more than a page call's own work: a manager once connected is remembered.
    QPointer<QObject> &connected = m_connectedManagers[signal];
    // The QPointer turns null when its manager is destroyed, so a new manager is connected even if
    // it is created at the old address.
    if (connected == manager)
        return;
    // The signatures are compared as text at run time; a mismatch shows up only as a Qt warning.
    // UniqueConnection prevents a doubled connection, which would fire each event twice.
    connect(manager, signal, this, slot, Qt::UniqueConnection);
    connected = manager;
}

// Sends one event to the pages. With toContext set it uses the event host's context call,
// otherwise its general one; the context goes along in both cases.
void KSartoEntryHandle::fire(const char *eventName, const JsCallContext &context,
                             const KJSVariantList &arguments, bool toContext)
{
    const QString name = QString::fromLatin1(eventName);
    // Set by the first attachEventHost. Events before that are logged and dropped, not kept for
    // later.
    if (!m_eventHost) {
        SARTO_WARNING(QStringLiteral("no event host yet, %1 dropped").arg(name));
        return;
    }
    if (toContext)
        m_eventHost->fireEventToContext(name, &context, arguments);
    else
        m_eventHost->fireEvent(name, &context, arguments);
}

QJsonObject KSartoEntryHandle::entryStateJson(const QString &entryId)
{
    QObject *manager = entryManager();
    if (!manager)
        return QJsonObject();
    bool visible = false;
    // The call has to be direct: the return value is written into a local, which must be filled
    // before the next statement. If the manager has no such method, the entry counts as not
    // visible.
    if (!QMetaObject::invokeMethod(manager, "getEntryVisible", Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, visible), Q_ARG(QString, entryId)))
        visible = false;
    // An enabled but hidden entry gives
    // {"action":"notifySartoEntryState","param":{"enable":true,"visible":false}}. A property the
    // manager does not have reads as false.
    const QJsonObject param{{"enable", manager->property("isEntryEnabled").toBool()}, {"visible", visible}};
    return QJsonObject{{"action", "notifySartoEntryState"}, {"param", param}};
}

// ---- Page methods

std::int32_t KSartoEntryHandle::getEntryVisible(IJSExtentionObject *object, const JsCallContext *,
                                                JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    // Registered directly and therefore static, so it has no this and fetches the handle further
    // down.
    if (!object)
        return E_FAIL;
    KHeldRef<IJSONValue> json(jsonArgument(args));
    if (!json) {
        setError(error, QStringLiteral("empty Json"));
        return E_FAIL;
    }
    KJSVariant member;
    json->getValue(QStringLiteral("entryId"), &member);
    BSTR text = member.bstrValue();
    const QString entryId = text ? QString::fromUtf16(text, int(SysStringLen(text))) : QString();
    KSartoEntryHandle &handle = instance();
    // The change signal is wired here and not in addEntryVisibleListener, so change events start
    // with the first query that finds a manager.
    if (QObject *manager = entryManager())
        handle.connectManager(manager, SIGNAL(sigEntryVisibleChanged(QString, bool)),
                              SLOT(onAIEntryVisibleChanged(QString, bool)));
    // The state travels as JSON text inside the return object; without a manager it is the text of
    // an empty object.
    setReturn(result, kTrue, QString(), HostJsonHelper::convertQJsonToString(handle.entryStateJson(entryId)));
    return 0;
}

std::int32_t KSartoEntryHandle::confirmAuthWidgetLoadSuccess(IJSExtentionObject *, const JsCallContext *,
                                                             JsArgs *, KJSVariant *result, KJSVariant *)
{
    // The dialog may not exist at this moment; the page gets success either way.
    if (KAuthPrivilegeWebWidget *dialog = KUserCertificationManager::instance()->authPrivilegeWidget())
        dialog->setHasExtensionApi(true);
    setReturn(result, kTrue);
    return 0;
}

std::int32_t KSartoEntryHandle::handleUserAitrigger(IJSExtentionObject *object, const JsCallContext *,
                                                    JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    if (!object)
        return E_FAIL;
    KHeldRef<IJSONValue> json(jsonArgument(args));
    if (!json) {
        setError(error, QStringLiteral("empty Json"));
        return E_FAIL;
    }
    const QVariantMap params = mapOf(json.get());
    // Two failures are told apart by status: no JSON object gives E_FAIL, an object without
    // members gives 1.
    if (params.isEmpty()) {
        setError(error, QStringLiteral("empty Json"));
        return 1;
    }
    // Stays true when there is no manager, so the page is told to go on with {"continue":true}.
    bool proceed = true;
    if (QObject *manager = entryManager()) {
        // The manager can answer twice: at once through proceed, and later by calling the named
        // slot, which fires an event. The slot is given as text, so renaming onHandleUserAitrigger
        // means changing this string too; the compiler does not notice a difference.
        if (!QMetaObject::invokeMethod(manager, "handleUserAitrigger", Qt::DirectConnection,
                                       Q_RETURN_ARG(bool, proceed), Q_ARG(QVariantMap, params),
                                       Q_ARG(QObject *, this),
                                       Q_ARG(QString, QStringLiteral("onHandleUserAitrigger")))) {
            setReturn(result, kFalse);
            return 1;
        }
    }
    setReturn(result, kTrue, QString(), compactJson({{"continue", proceed}}));
    return 0;
}

std::int32_t KSartoEntryHandle::checkAIAccess(IJSExtentionObject *, const JsCallContext *, JsArgs *args,
                                              KJSVariant *result, KJSVariant *error)
{
    KHeldRef<IJSONValue> json(jsonArgument(args));
    const QVariantMap params = mapOf(json.get());
    if (params.isEmpty()) {
        setError(error, QStringLiteral("empty Json"));
        return 1;
    }
    if (QObject *manager = entryManager()) {
        bool accepted = true;
        // The immediate result tells the page only that the request was taken. The outcome comes
        // through onCheckAIAccess, which fires it as an event.
        const bool invoked = QMetaObject::invokeMethod(manager, "checkAIAccess", Qt::DirectConnection,
                                                       Q_RETURN_ARG(bool, accepted),
                                                       Q_ARG(QVariantMap, params), Q_ARG(QObject *, this),
                                                       Q_ARG(QString, QStringLiteral("onCheckAIAccess")));
        connectManager(manager, SIGNAL(sigNotifyPrivilegeAuthDlgShow()),
                       SLOT(onNotifyPrivilegeAuthDlgShow()));
        if (!invoked) {
            setReturn(result, kFalse);
            return 1;
        }
    }
    setReturn(result, kTrue);
    return 0;
}

std::int32_t KSartoEntryHandle::notifyCheckAIAccessResult(IJSExtentionObject *, const JsCallContext *,
                                                          JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    KHeldRef<IJSONValue> json(jsonArgument(args));
    QVariantMap params = mapOf(json.get());
    if (params.isEmpty()) {
        setError(error, QStringLiteral("empty Json"));
        return 1;
    }
    // The lookup enters "can_continue" without a value when the page left it out; the manager gets that.
    const bool bContinue = params[QStringLiteral("can_continue")].toBool();
    SARTO_INFO(QStringLiteral("notifyCheckAIAccessResult, bContinue:%1").arg(bContinue ? 1 : 0));
    if (QObject *manager = entryManager()) {
        // No return value is requested; a failure here means that the manager has no method with
        // this name and these argument types.
        if (!QMetaObject::invokeMethod(manager, "notifyCheckAIAccessResult", Qt::DirectConnection,
                                       Q_ARG(bool, bContinue), Q_ARG(QVariantMap, params))) {
            setReturn(result, kFalse);
            return 1;
        }
    }
    setReturn(result, kTrue);
    return 0;
}

std::int32_t KSartoEntryHandle::notifyCheckAIServerAccessResult(IJSExtentionObject *, const JsCallContext *,
                                                                JsArgs *args, KJSVariant *result,
                                                                KJSVariant *error)
{
    KHeldRef<IJSONValue> json(jsonArgument(args));
    QVariantMap params = mapOf(json.get());
    if (params.isEmpty()) {
        setError(error, QStringLiteral("empty Json"));
        return 1;
    }
    // A missing key reads as false, and operator[] adds it to the map. From {"msg":"x"} the
    // manager gets false together with a map that also holds can_continue without a value. The
    // value() call below leaves the map unchanged.
    const bool isContinue = params[QStringLiteral("can_continue")].toBool();
    SARTO_INFO(QStringLiteral("notifyCheckAIServerAccessResult, isContinue:%1, msg:%2")
                   .arg(isContinue ? 1 : 0)
                   .arg(params.value(QStringLiteral("msg")).toString()));
    if (QObject *manager = entryManager()) {
        if (!QMetaObject::invokeMethod(manager, "notifyCheckAIServerAccessResult", Qt::DirectConnection,
                                       Q_ARG(bool, isContinue), Q_ARG(QVariantMap, params))) {
            setReturn(result, kFalse, QStringLiteral("invoke handleCheckAIServerResult error"));
            return 1;
        }
    }
    setReturn(result, kTrue);
    return 0;
}

// Starts an entry by its id. The error branches only set errorMsg and share the exit at the end,
// which logs the text and returns it to the page; the success path leaves early.
std::int32_t KSartoEntryHandle::handleAIEntryTrigger(IJSExtentionObject *object, const JsCallContext *,
                                                     JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    if (!object) {
        setError(error, QStringLiteral("empty handleAIEntryTrigger obj"));
        return 1;
    }
    KHeldRef<IJSONValue> json(jsonArgument(args));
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
            // The id travels as an argument of its own, so the map keeps only the other
            // parameters.
            params.remove(QStringLiteral("entry_id"));
            HostApplication *app = HostApplication::instance();
            QWidget *window = app ? app->mainWindow() : nullptr;
            // Has to come before the queued call, which needs the pointer type to be known.
            registerWidgetPointerType();
            // Queued, so the manager runs it from its event loop, outside this page call, on
            // copies of the arguments. The success reported below therefore says nothing about the
            // outcome.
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
    KHeldRef<IJSONValue> json(jsonArgument(args));
    // Parameters are not required here: the map is passed on without a test for emptiness. The
    // call is direct, so the page gets its result after the manager's method has returned.
    QMetaObject::invokeMethod(manager, "showZELSartoAI", Qt::DirectConnection,
                              Q_ARG(QVariantMap, mapOf(json.get())));
    HostJsApiUtil::setRetVal(result, kTrue, QString());
    return 0;
}

std::int32_t KSartoEntryHandle::checkAIServerAccess(IJSExtentionObject *object, const JsCallContext *,
                                                    JsArgs *args, KJSVariant *result, KJSVariant *)
{
    SARTO_INFO(QString());
    // Starts as failure and turns 0 only when the manager has taken the call. Each failing branch
    // leaves its reason in text, and the single exit derives the page's code from status.
    std::int32_t status = 1;
    QString text;
    KHeldRef<IJSONValue> json(jsonArgument(args));
    const QVariantMap params = mapOf(json.get());
    if (params.isEmpty()) {
        text = QStringLiteral("empty Json");
    } else {
        KHeldRef<IJSCallback> callback(queryArgument<IJSCallback>(args, 1, IID_IJSCallback));
        if (!callback) {
            text = QStringLiteral("callback is null");
        } else {
            // One reference however often the same callback comes.
            if (callback.get() != m_serverAccessCallback) {
                if (m_serverAccessCallback)
                    m_serverAccessCallback->Release();
                // The holder above gives back the reference from QueryInterface when the scope
                // ends, so the stored pointer takes one of its own.
                m_serverAccessCallback = callback.get();
                m_serverAccessCallback->AddRef();
            }
            // Updated even when the callback is unchanged, because pageObjectGone has to match the
            // page that called last.
            m_serverAccessObject = object;
            QObject *manager = entryManager();
            if (!manager) {
                text = QStringLiteral("get ksartoentrylite plugin instance error");
            } else {
                // Connected before the invoke, so that a dialog shown during the direct call is
                // already reported.
                connectManager(manager, SIGNAL(sigNotifyPrivilegeAuthDlgShow()),
                               SLOT(onNotifyPrivilegeAuthDlgShow()));
                // The check result comes later through onCheckAIServerAccess, which calls the
                // stored callback; here success only means that the method was invoked.
                if (QMetaObject::invokeMethod(manager, "checkAIServerAccess", Qt::DirectConnection,
                                              Q_ARG(QVariantMap, params), Q_ARG(QObject *, this),
                                              Q_ARG(QString, QStringLiteral("onCheckAIServerAccess"))))
                    status = 0;
                else
                    text = QStringLiteral("invoke checkAIServerAccess error");
            }
        }
    }
    HostJsApiUtil::setRetVal(result, status == 1 ? kFalse : kTrue, text);
    return status;
}

// The common course of signing and reading privacy agreements. The reference parameters select
// which stored set to fill. Each kind has one set, so a later call replaces the context, callback
// and object of the earlier one.
std::int32_t KSartoEntryHandle::privacyCall(const char *method, const char *answerSlot,
                                            JsCallContext &storedContext, KJSVariant &storedCallback,
                                            const IJSExtentionObject *&storedObject,
                                            IJSExtentionObject *object, const JsCallContext *context,
                                            JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    KHeldRef<IJSONValue> json(jsonArgument(args));
    if (!json) {
        setError(error, QStringLiteral("empty json obj"));
        return 1;
    }
    // A missing key and a key without a value fail differently: the first fills the result with a
    // message, the second sets only the error text further down.
    if (!HostJsApiUtil::reqJsonArgsCheck(*json.get(), {QStringLiteral("protocols")})) {
        HostJsApiUtil::setRetVal(result, kFalse, QStringLiteral("wrong json arg"));
        return 1;
    }
    KJSVariant member;
    json->getValue(QStringLiteral("protocols"), &member);
    const QVariant protocols = HostJsApiUtil::ConvertJSVariantToQVariant(member.variant());
    if (!protocols.isValid() || protocols.isNull()) {
        setError(error, QStringLiteral("empty Json"));
        return 1;
    }
    // Stored before the invoke, since the manager may call the answer slot while the direct call
    // is still running, and the slot takes context and callback from these members.
    storedContext = contextOf(context);
    storedCallback = storedCopy(argumentAt(args, 1));
    storedObject = object;
    QObject *manager = entryManager();
    // Without a manager the request still counts as accepted; the callback stays stored until
    // another call replaces it or its page closes.
    if (!manager) {
        setReturn(result, kTrue);
        return 0;
    }
    // toStringList turns a single string into a list with one element, so a page may name one
    // protocol without an array.
    if (!QMetaObject::invokeMethod(manager, method, Qt::DirectConnection,
                                   Q_ARG(QStringList, protocols.toStringList()), Q_ARG(QObject *, this),
                                   Q_ARG(QString, QString::fromLatin1(answerSlot)))) {
        setReturn(result, kFalse);
        return 1;
    }
    setReturn(result, kTrue);
    return 0;
}

std::int32_t KSartoEntryHandle::signPrivacyAgreement(IJSExtentionObject *object, const JsCallContext *context,
                                                     JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    // The slot name and the three members belong together: onSignPrivacyAgreementTrigger reads the
    // members that are filled here. The same goes for the get variant below.
    return privacyCall("signPrivacyAgreement", "onSignPrivacyAgreementTrigger", m_signPrivacyContext,
                       m_signPrivacyCallback, m_signPrivacyObject, object, context, args, result, error);
}

std::int32_t KSartoEntryHandle::getPrivacyAgreement(IJSExtentionObject *object, const JsCallContext *context,
                                                    JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    return privacyCall("getPrivacyAgreement", "onGetPrivacyAgreementTrigger", m_getPrivacyContext,
                       m_getPrivacyCallback, m_getPrivacyObject, object, context, args, result, error);
}

std::int32_t KSartoEntryHandle::getInteranetDeepseekConfig(IJSExtentionObject *, const JsCallContext *,
                                                           JsArgs *, KJSVariant *result, KJSVariant *)
{
    QObject *manager = entryManager();
    // Here a missing manager is a failure, and the result is left untouched.
    if (!manager)
        return 1;
    // The value the page gets, as {"displayType":2}, when the manager leaves the number as it is.
    int displayType = 2;
    // The number comes back through a reference argument, which works only because the call is
    // direct and the local outlives it. The type text with its ampersand is part of how Qt matches
    // the method. The manager's method is spelled differently from the page's, and each string has
    // to keep its own spelling.
    if (!QMetaObject::invokeMethod(manager, "getIntranetDeepseekConfig", Qt::DirectConnection,
                                   Q_ARG(int &, displayType)))
        return 1;
    setReturn(result, kTrue, QString(), compactJson({{"displayType", displayType}}));
    return 0;
}

std::int32_t KSartoEntryHandle::getAIBrandCfgMap(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                 KJSVariant *result, KJSVariant *)
{
    QString text;
    if (QObject *manager = entryManager()) {
        // As with the entry state, the change signal is wired by the query and not by the listener
        // method.
        connectManager(manager, SIGNAL(sigAiBrandCfgMapChanged(QVariantMap)),
                       SLOT(onAIBrandCfgMapChanged(QVariantMap)));
        QVariantMap brand;
        // A failed invoke is answered like an empty map; without a manager the text stays empty.
        // The page gets a true code in both cases.
        if (!QMetaObject::invokeMethod(manager, "getAIBrandCfgMap", Qt::DirectConnection,
                                       Q_RETURN_ARG(QVariantMap, brand)))
            brand.clear();
        text = HostJsonHelper::variantMapSerialize(brand);
    }
    setReturn(result, kTrue, QString(), text);
    return 0;
}

// Unlike the privacy calls, several revocations can be open at once: each has its own id, under
// which the page's context and callback wait for the answer.
std::int32_t KSartoEntryHandle::revokeUserAgreements(IJSExtentionObject *object, const JsCallContext *context,
                                                     JsArgs *args, KJSVariant *result, KJSVariant *error)
{
    KHeldRef<IJSONValue> json(jsonArgument(args));
    QVariantMap params = mapOf(json.get());
    if (params.isEmpty()) {
        setError(error, QStringLiteral("empty Json"));
        return 1;
    }
    QObject *manager = entryManager();
    // Comes before the callback test, so without a manager a call passes even when its second
    // argument is not a callback.
    if (!manager) {
        setReturn(result, kTrue);
        return 0;
    }
    const KJSVariant *callback = argumentAt(args, 1);
    if (!isCallbackValue(callback)) {
        setError(error, QStringLiteral("params 2 need callback type"));
        return 1;
    }
    const QString requestId = QUuid::createUuid().toString();
    // Entered before the invoke, since the answer may arrive during the direct call and
    // onRevokeUserAgreementsFinish looks the entry up by this id. The manager has to send
    // requestId back in its result.
    m_revokeCallbacks.insert(requestId, RevokeEntry{contextOf(context), storedCopy(callback), object});
    params.insert(QStringLiteral("requestId"), requestId);
    // Both keys are put into list form, whatever the page sent. With {"names":"a"} the manager
    // gets names as a list holding "a" and agreementIds as an empty list.
    for (const QString &key : {QStringLiteral("agreementIds"), QStringLiteral("names")})
        params.insert(key, params.value(key).toStringList());
    bool accepted = false;
    if (!QMetaObject::invokeMethod(manager, "revokeUserAgreements", Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, accepted), Q_ARG(QVariantMap, params),
                                   Q_ARG(QObject *, this),
                                   Q_ARG(QString, QStringLiteral("onRevokeUserAgreementsFinish")))) {
        // No answer can follow a call that did not take place, so the entry is taken out again.
        m_revokeCallbacks.remove(requestId);
        setReturn(result, kFalse);
        return 1;
    }
    setReturn(result, kTrue);
    return 0;
}

std::int32_t KSartoEntryHandle::hasEverRevokedAgreement(IJSExtentionObject *, const JsCallContext *, JsArgs *,
                                                        KJSVariant *result, KJSVariant *)
{
    QObject *manager = entryManager();
    // Reports status 0 but leaves the result unfilled, so the page gets no hasRevoked value.
    if (!manager)
        return 0;
    bool revoked = false;
    if (!QMetaObject::invokeMethod(manager, "hasEverRevokedAgreement", Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, revoked))) {
        setReturn(result, kFalse);
        return 1;
    }
    // The holder takes over the reference the new object starts with and releases it on return;
    // the page is given the map made from it.
    KHeldRef<KJSONValue> data(new KJSONValue);
    data->setBool(QStringLiteral("hasRevoked"), revoked);
    HostJsApiUtil::setRetVal(result, kTrue, QString(), mapOf(data.get()));
    return 0;
}

std::int32_t KSartoEntryHandle::setHasEverRevokedAgreement(IJSExtentionObject *, const JsCallContext *,
                                                           JsArgs *args, KJSVariant *result,
                                                           KJSVariant *error)
{
    KHeldRef<IJSONValue> json(jsonArgument(args));
    const QVariantMap params = mapOf(json.get());
    if (params.isEmpty()) {
        setError(error, QStringLiteral("empty Json"));
        return 1;
    }
    // A missing key counts as false as long as the object has some other member; an empty object
    // has already been turned away above.
    const bool value = params.value(QStringLiteral("hasEverRevokedAgreement")).toBool();
    if (QObject *manager = entryManager()) {
        bool stored = false;
        if (!QMetaObject::invokeMethod(manager, "setHasEverRevokedAgreement", Qt::DirectConnection,
                                       Q_RETURN_ARG(bool, stored), Q_ARG(bool, value))) {
            setReturn(result, kFalse);
            return 1;
        }
    }
    setReturn(result, kTrue);
    return 0;
}

std::int32_t KSartoEntryHandle::getCotVisible(IJSExtentionObject *, const JsCallContext *context,
                                              JsArgs *args, KJSVariant *result, KJSVariant *)
{
    if (QObject *manager = entryManager()) {
        const QString app = textArgument(args, 0), productName = textArgument(args, 1),
                      intentionCode = textArgument(args, 2);
        // onGetCotVisible finds the asking page by this code. Asking again with the same code
        // replaces the context. It is stored before the call is posted, so the answer finds it in
        // place.
        m_cotContexts.insert(intentionCode, contextOf(context));
        // Queued, so the answer cannot come within this call. It arrives through sigCotVisible,
        // which addCotVisibleListener connects, so a page should add its listener before it asks.
        QMetaObject::invokeMethod(manager, "getCotVisible", Qt::QueuedConnection, Q_ARG(QString, app),
                                  Q_ARG(QString, productName), Q_ARG(QString, intentionCode));
    }
    setReturn(result, kTrue);
    return 0;
}

// ---- Listener methods

std::int32_t KSartoEntryHandle::listen(bool add, const char *eventName, const char *missingObjectText,
                                       IJSExtentionObject *object, const JsCallContext *context, JsArgs *args,
                                       KJSVariant *result, KJSVariant *error)
{
    if (!object) {
        // Methods that pass no text fail with status 1 and leave the error value alone.
        if (missingObjectText)
            setError(error, QString::fromLatin1(missingObjectText));
        return 1;
    }
    const JsCallContext caller = contextOf(context);
    const QString name = QString::fromLatin1(eventName);
    // The cast is unchecked: the handlers may be registered only for objects of type
    // KJObjSartoEntry, as its registerMethods does.
    if (IJSEventHost *host = static_cast<KJObjSartoEntry *>(object)->eventHost()) {
        const KJSVariant *callback = argumentAt(args, 0);
        // Stands in for a missing callback, so that judging the value is left to the event host.
        const KJSVariant none;
        if (add)
            host->addListener(name, &caller, callback ? *callback : none, error);
        else
            host->removeListener(name, &caller, callback ? *callback : none, error);
    } else {
        SARTO_WARNING(QStringLiteral("no event host for %1").arg(name));
    }
    setReturn(result, kTrue);
    return 0;
}

std::int32_t KSartoEntryHandle::addEntryVisibleListener(IJSExtentionObject *object,
                                                        const JsCallContext *context, JsArgs *args,
                                                        KJSVariant *result, KJSVariant *error)
{
    return listen(true, "event.sartoentry.change", "empty addEntryVisibleListener obj", object, context, args,
                  result, error);
}

std::int32_t KSartoEntryHandle::removeEntryVisibleListener(IJSExtentionObject *object,
                                                           const JsCallContext *context, JsArgs *args,
                                                           KJSVariant *result, KJSVariant *error)
{
    return listen(false, "event.sartoentry.change", "empty removeEntryVisibleListener obj", object, context,
                  args, result, error);
}

std::int32_t KSartoEntryHandle::addHandleUserAitriggerListener(IJSExtentionObject *object,
                                                               const JsCallContext *context, JsArgs *args,
                                                               KJSVariant *result, KJSVariant *error)
{
    return listen(true, "event.sartoentry.handleuseraitrigger", "empty addHandleUserAitriggerListener obj",
                  object, context, args, result, error);
}

std::int32_t KSartoEntryHandle::removeHandleUserAitriggerListener(IJSExtentionObject *object,
                                                                  const JsCallContext *context, JsArgs *args,
                                                                  KJSVariant *result, KJSVariant *error)
{
    return listen(false, "event.sartoentry.handleuseraitrigger",
                  "empty removeHandleUserAitriggerListener obj", object, context, args, result, error);
}

std::int32_t KSartoEntryHandle::addCheckAIAccessListener(IJSExtentionObject *object,
                                                         const JsCallContext *context, JsArgs *args,
                                                         KJSVariant *result, KJSVariant *error)
{
    // Remembers the latest subscriber, because onCheckAIAccess sends its event to this one
    // context. A call without an object leaves the earlier context in place and then fails in
    // listen.
    if (object)
        m_checkAccessContext = contextOf(context);
    return listen(true, "event.sartoentry.checkaiaccess", nullptr, object, context, args, result, error);
}

std::int32_t KSartoEntryHandle::removeCheckAIAccessListener(IJSExtentionObject *object,
                                                            const JsCallContext *context, JsArgs *args,
                                                            KJSVariant *result, KJSVariant *error)
{
    // The stored context is not cleared on removal.
    return listen(false, "event.sartoentry.checkaiaccess", nullptr, object, context, args, result, error);
}

std::int32_t KSartoEntryHandle::addAIBrandCfgMapListener(IJSExtentionObject *object,
                                                         const JsCallContext *context, JsArgs *args,
                                                         KJSVariant *result, KJSVariant *error)
{
    return listen(true, "event.sartoentry.aibrandcfgchange", nullptr, object, context, args, result, error);
}

std::int32_t KSartoEntryHandle::removeAIBrandCfgMapListener(IJSExtentionObject *object,
                                                            const JsCallContext *context, JsArgs *args,
                                                            KJSVariant *result, KJSVariant *error)
{
    return listen(false, "event.sartoentry.aibrandcfgchange", nullptr, object, context, args, result, error);
}

std::int32_t KSartoEntryHandle::addCotVisibleListener(IJSExtentionObject *object,
                                                      const JsCallContext *context, JsArgs *args,
                                                      KJSVariant *result, KJSVariant *error)
{
    const std::int32_t status = listen(true, "event.sartoentry.cotvisible", "empty addCotVisibleListener obj",
                                       object, context, args, result, error);
    // The signal is connected only after a successful listener call. A manager that is absent now
    // can be connected by a later call to this method.
    if (status == 0)
        if (QObject *manager = entryManager())
            connectManager(manager, SIGNAL(sigCotVisible(bool, QString, std::pair<bool, bool> &)),
                           SLOT(onGetCotVisible(bool, QString, std::pair<bool, bool> &)));
    return status;
}

std::int32_t KSartoEntryHandle::removeCotVisibleListener(IJSExtentionObject *object,
                                                         const JsCallContext *context, JsArgs *args,
                                                         KJSVariant *result, KJSVariant *error)
{
    return listen(false, "event.sartoentry.cotvisible", "empty removeCotVisibleListener obj", object, context,
                  args, result, error);
}

// ---- Answers and manager signals

void KSartoEntryHandle::onAIEntryVisibleChanged(const QString &entryId, bool visible)
{
    // For entry "x" becoming visible the text is
    // {"code":true,"errormsg":"","result":{"bVisible":true,"entryId":"x"}}; the keys come out in
    // sorted order.
    const QVariantMap payload{{"code", true},
                              {"errormsg", QString("")},
                              {"result", QVariantMap{{"entryId", entryId}, {"bVisible", visible}}}};
    KJSVariantList arguments(1);
    setPageString(arguments[0], compactJson(payload));
    fire("event.sartoentry.change", kNoPage, arguments, false);
}

void KSartoEntryHandle::onHandleUserAitrigger(bool ok)
{
    KJSVariantList arguments(1);
    // The decision travels as the text "true" or "false" and not as a boolean.
    makeReturnObject(arguments[0], 1, QString(), ok ? QStringLiteral("true") : QStringLiteral("false"));
    fire("event.sartoentry.handleuseraitrigger", kNoPage, arguments, false);
}

// Called by name from the manager, so the parameter types have to stay as they are, including the
// flag that is not used here.
void KSartoEntryHandle::onCheckAIAccess(bool, const QVariantMap &result)
{
    // Passed as a converted value and not as JSON text, unlike the payload of
    // onAIEntryVisibleChanged; listeners of the two events read them differently.
    const QVariantMap payload{{"code", true}, {"errormsg", QString("")}, {"result", result}};
    fire("event.sartoentry.checkaiaccess", m_checkAccessContext,
         KJSVariantList{HostJsApiUtil::ConvertQVariantToJSVariant(payload)}, true);
}

void KSartoEntryHandle::onAIBrandCfgMapChanged(const QVariantMap &brandMap)
{
    const QVariantMap payload{{"code", true}, {"errormsg", QString("")}, {"result", brandMap}};
    fire("event.sartoentry.aibrandcfgchange", m_checkAccessContext,
         KJSVariantList{HostJsApiUtil::ConvertQVariantToJSVariant(payload)}, true);
}

void KSartoEntryHandle::onGetCotVisible(bool ok, const QString &intentionCode, std::pair<bool, bool> &flags)
{
    // The pair is only read here: first says whether there is a reasoning model, second whether
    // there is one of the other kind. Flags of true and false therefore give has_reasoning_model
    // true and has_non_reasoning_model false.
    const QVariantMap payload{{"bOK", ok},
                              {"intention_code", intentionCode},
                              {"has_reasoning_model", flags.first},
                              {"has_non_reasoning_model", flags.second}};
    KJSVariantList arguments(1);
    setPageString(arguments[0], compactJson(payload));
    // A code nobody asked for is entered with no page.
    const JsCallContext context = m_cotContexts[intentionCode];
    // Uses the local copy of the context, because a listener may call getCotVisible again and
    // change the map meanwhile. The entry stays, so a repeated answer for the same code finds the
    // same context.
    fire("event.sartoentry.cotvisible", context, arguments, false);
}

void KSartoEntryHandle::onNotifyPrivilegeAuthDlgShow()
{
    // Carries no payload. One slot serves both access checks, which connect the same signal.
    fire("event.sartoentry.notifyprivilegeauthdlgshow", kNoPage, KJSVariantList(), false);
}

void KSartoEntryHandle::onCheckAIServerAccess(bool ok, const QVariantMap &params)
{
    if (!m_serverAccessCallback)
        return;
    // A page that calls checkAIServerAccess again inside its callback may replace the stored one.
    KHeldRef<IJSCallback> callback(m_serverAccessCallback);
    // The holder adopts without AddRef, so the reference it will release is added here. It keeps
    // the callback alive through invoke even if the stored one is dropped meanwhile.
    callback->AddRef();
    // The callback receives one object of the form {"data":{"result":ok,"params":params}}.
    const KJSVariant data =
        HostJsApiUtil::ConvertQVariantToJSVariant(QVariantMap{{"result", ok}, {"params", params}});
    KHeldRef<KJSONValue> object(new KJSONValue);
    object->putValue(QStringLiteral("data"), data);
    VARIANT raw;
    VariantInit(&raw);
    raw.vt = VT_UNKNOWN;
    raw.punkVal = object.get();
    // Two owners need two references: the holder releases the one from new, and the argument list
    // releases this one after attach has taken raw over. For that reason raw is not cleared here.
    object->AddRef();
    KJSVariantList arguments(1);
    arguments[0].attach(raw);
    // The member stays set afterwards, so another answer reaches the same callback until it is
    // replaced or its page closes.
    callback->invoke(arguments);
}

namespace
{
// Null when there is no JS core, in which case the answer slots return without calling the page.
IJSCallbackInvoker *callbackInvoker()
{
    IVRNJSCore *core = ambrel::GetVRNJSCore();
    return core ? core->callbackInvoker() : nullptr;
}
} // namespace

void KSartoEntryHandle::onSignPrivacyAgreementTrigger(bool ok)
{
    IJSCallbackInvoker *invoker = callbackInvoker();
    // Nothing stored, or its page has closed.
    if (!invoker || m_signPrivacyCallback.vt() == VT_EMPTY)
        return;
    // The code is true whether or not the signing succeeded; the page learns the outcome from the
    // text "ok" or "failed".
    const KJSVariantList arguments = HostJsApiUtil::getAsynRetValList(
        kTrue, QString(), ok ? QStringLiteral("ok") : QStringLiteral("failed"));
    // Local copies: a page that signs again inside its callback replaces the stored pair.
    const JsCallContext context = m_signPrivacyContext;
    const KJSVariant callback = m_signPrivacyCallback;
    invoker->invokeCallback(&context, &callback, &arguments, 1);
}

void KSartoEntryHandle::onGetPrivacyAgreementTrigger(const QVariantMap &result)
{
    IJSCallbackInvoker *invoker = callbackInvoker();
    // The same test as for signing: no callback was stored, or it was cleared when its page
    // closed.
    if (!invoker || m_getPrivacyCallback.vt() == VT_EMPTY)
        return;
    const KJSVariantList arguments = HostJsApiUtil::getAsynRetValList(kTrue, QString(), result);
    // Copied for the same reason as in the signing slot: a page that asks again from its callback
    // overwrites these members while the call is running.
    const JsCallContext context = m_getPrivacyContext;
    const KJSVariant callback = m_getPrivacyCallback;
    invoker->invokeCallback(&context, &callback, &arguments, 1);
}

void KSartoEntryHandle::onRevokeUserAgreementsFinish(const QVariantMap &result)
{
    IJSCallbackInvoker *invoker = callbackInvoker();
    if (!invoker)
        return;
    // A result without the id gives an empty text, which matches no entry, because the stored keys
    // are generated UUIDs; the answer is then dropped.
    const QString requestId = result.value(QStringLiteral("requestId")).toString();
    const auto found = m_revokeCallbacks.find(requestId);
    if (found == m_revokeCallbacks.end())
        return;
    // Taken out first: the callback may revoke again, or the answer come twice.
    const RevokeEntry entry = found.value();
    m_revokeCallbacks.erase(found);
    QVariantMap answer = result;
    // The id was added by revokeUserAgreements for the lookup only, so the page's answer goes out
    // without it.
    answer.remove(QStringLiteral("requestId"));
    const KJSVariantList arguments{HostJsApiUtil::ConvertQVariantToJSVariant(answer)};
    // The pointers lead into the local entry, so they stay valid when the callback changes the map
    // or closes its page.
    invoker->invokeCallback(&entry.context, &entry.callback, &arguments, 1);
}
