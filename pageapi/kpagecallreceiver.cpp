/*
 * Carries the answer to one deferred page call back to its page. An answer slot claims the call
 * through takeAnswer before it builds the payload, then sends it as an event through the parent
 * handle, through the stored callback value or through the callback interface. dismiss ends the
 * call without an answer, and m_done lets only one of these endings happen. The parent has to be a
 * KSartoEntryHandle, or events are dropped.
 */
#include "kpagecallreceiver.h"
#include "host/hostjsapiutil.h"
#include "kpageargs.h"
#include "ksartoentryhandle.h"
#include "pageapi/values/kjsonvalue.h"
#include <utility>

using KPageArgs::HeldRef;
using KPageArgs::kTrue;

KPageCallReceiver::KPageCallReceiver(QObject *handle, const IJSExtentionObject *object,
                                     const JsCallContext &context)
    : QObject(handle), m_object(object), m_context(context)
{
}

KPageCallReceiver::~KPageCallReceiver()
{
    // Covers a receiver deleted along with the handle, which has not passed through dismiss; after
    // dismiss nothing is left to release.
    releaseCallbacks();
}

void KPageCallReceiver::setServerCallback(IJSCallback *callback)
{
    // The new reference is taken before the old one is released, so setting the same callback
    // again cannot drop its last reference in between. Null only releases the one held.
    if (callback)
        callback->AddRef();
    if (IJSCallback *old = std::exchange(m_serverCallback, callback))
        old->Release();
}

void KPageCallReceiver::setCotQuestion(const QString &intentionCode)
{
    m_key = intentionCode;
    m_cotQuestion = true;
}

bool KPageCallReceiver::waitsForCotVisible(const QString &intentionCode) const
{
    // An answered question no longer matches, although deleteLater keeps the object among the
    // handle's children until the event loop runs. One whose page is gone still matches.
    return m_cotQuestion && !m_done && m_key == intentionCode;
}

void KPageCallReceiver::releaseCallbacks()
{
    m_callback.clear();
    setServerCallback(nullptr);
}

void KPageCallReceiver::pageGone()
{
    if (m_cotQuestion)
        m_pageGone = true;
    else
        dismiss();
}

void KPageCallReceiver::dismiss()
{
    if (m_done)
        return;
    // Set before the callbacks are released, so that a call back into this object during a Release
    // finds it finished.
    m_done = true;
    releaseCallbacks();
    deleteLater();
}

bool KPageCallReceiver::takeAnswer()
{
    if (m_done || m_pageGone)
        return false;
    m_done = true;
    // Deletion waits for the event loop, so the calling slot can still use the members to send its
    // answer.
    deleteLater();
    return true;
}

void KPageCallReceiver::fireToPage(const char *eventName, const KJSVariantList &arguments)
{
    if (auto *handle = qobject_cast<KSartoEntryHandle *>(parent()))
        handle->fire(eventName, m_context, arguments, true);
}

void KPageCallReceiver::callPage(const KJSVariantList &arguments)
{
    // Taken out first: the page may call again or close inside its callback, and keeps nothing of this call.
    const KJSVariant callback = std::move(m_callback);
    const JsCallContext context = m_context;
    releaseCallbacks();
    IVRNJSCore *core = ambrel::GetVRNJSCore();
    IJSCallbackInvoker *invoker = core ? core->callbackInvoker() : nullptr;
    if (invoker && callback.vt() != VT_EMPTY)
        invoker->invokeCallback(&context, &callback, &arguments, 1);
}

// takeAnswer would refuse once the page is gone, but a silent question must still be finished and
// deleted by its answer, so the steps are done here.
void KPageCallReceiver::answerCotVisible(const KJSVariantList &arguments)
{
    if (m_done)
        return;
    const bool pageThere = !m_pageGone;
    m_done = true;
    deleteLater();
    if (pageThere)
        fireToPage("event.sartoentry.cotvisible", arguments);
}

void KPageCallReceiver::onCheckAIAccess(bool, const QVariantMap &result)
{
    if (!takeAnswer())
        return;
    // code is true for each answer; the first parameter is not passed on, and what the page learns
    // is in result.
    const QVariantMap payload{{"code", true}, {"errormsg", QString("")}, {"result", result}};
    fireToPage("event.sartoentry.checkaiaccess",
               KJSVariantList{HostJsApiUtil::ConvertQVariantToJSVariant(payload)});
}

void KPageCallReceiver::onHandleUserAitrigger(bool ok)
{
    if (!takeAnswer())
        return;
    KJSVariantList arguments(1);
    makeReturnObject(arguments[0], 1, QString(), ok ? QStringLiteral("true") : QStringLiteral("false"));
    fireToPage("event.sartoentry.handleuseraitrigger", arguments);
}

void KPageCallReceiver::onCheckAIServerAccess(bool ok, const QVariantMap &params)
{
    if (!takeAnswer())
        return;
    // Moves the member's reference into the holder, which releases it on return; the null left
    // behind keeps the destructor from releasing it a second time.
    HeldRef<IJSCallback> callback(std::exchange(m_serverCallback, nullptr));
    if (!callback)
        return;
    const KJSVariant data =
        HostJsApiUtil::ConvertQVariantToJSVariant(QVariantMap{{"result", ok}, {"params", params}});
    HeldRef<KJSONValue> object(new KJSONValue);
    object->putValue(QStringLiteral("data"), data);
    VARIANT raw;
    VariantInit(&raw);
    raw.vt = VT_UNKNOWN;
    raw.punkVal = object.get();
    // Setting punkVal by hand adds no reference. This one is for the variant, besides the one the
    // holder gives up on return.
    object->AddRef();
    KJSVariantList arguments(1);
    arguments[0].attach(raw);
    callback->invoke(arguments);
}

void KPageCallReceiver::onSignPrivacyAgreementTrigger(bool ok)
{
    if (!takeAnswer())
        return;
    // The code is kTrue in both cases; a failure shows only in the text.
    callPage(HostJsApiUtil::getAsynRetValList(kTrue, QString(),
                                              ok ? QStringLiteral("ok") : QStringLiteral("failed")));
}

void KPageCallReceiver::onGetPrivacyAgreementTrigger(const QVariantMap &result)
{
    if (!takeAnswer())
        return;
    callPage(HostJsApiUtil::getAsynRetValList(kTrue, QString(), result));
}

// The id is compared before takeAnswer, so an answer for request B leaves the receiver of request
// A waiting. An answer without a requestId reads as an empty string and matches only an empty
// m_key.
void KPageCallReceiver::onRevokeUserAgreementsFinish(const QVariantMap &result)
{
    // Another request's answer is not this call's.
    if (result.value(QStringLiteral("requestId")).toString() != m_key || !takeAnswer())
        return;
    QVariantMap answer = result;
    answer.remove(QStringLiteral("requestId"));
    callPage(KJSVariantList{HostJsApiUtil::ConvertQVariantToJSVariant(answer)});
}
