/*
 * Turns the argument array of a page call into Qt values and interface pointers, and writes
 * results back into the host's variants. A missing argument comes out of argumentAt as null, which
 * the readers turn into an empty value, a null pointer or false; the setters do nothing when their
 * target is null.
 */
#include "kpageargs.h"
#include "host/hostjsapiutil.h"
#include "pageapi/values/kjsonvalue.h"
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
bool isObjectKind(VARTYPE vt)
{
    return vt == VT_DISPATCH || vt == VT_UNKNOWN;
}
} // namespace

namespace KPageArgs
{
KJSVariant *argumentAt(JsArgs *args, std::int64_t index)
{
    return args && args->args && index < args->count ? &args->args[index] : nullptr;
}

IJSONValue *jsonArgument(JsArgs *args)
{
    return queryArgument<IJSONValue>(args, 0, IID_IJSONValue);
}

QVariantMap mapOf(IJSONValue *json)
{
    return HostJsApiUtil::v8JsonValueToQVariantMap(json);
}

bool paramsArgument(JsArgs *args, KJSVariant *error, QVariantMap &params)
{
    // The reference is released on both returns. The test below is on the map, so an object that
    // converts to no entries fails like a missing argument.
    HeldRef<IJSONValue> json(jsonArgument(args));
    params = mapOf(json.get());
    if (!params.isEmpty())
        return true;
    setError(error, QStringLiteral("empty Json"));
    return false;
}

QString textArgument(JsArgs *args, std::int64_t index)
{
    KJSVariant *value = argumentAt(args, index);
    if (!value)
        return QString();
    // A copy: the conversion to text must not touch the host's value.
    KJSVariant copy(*value);
    BSTR text = copy.bstrValue();
    return bstrText(text);
}

JsCallContext contextOf(const JsCallContext *context)
{
    // Returned by value, so the caller can keep it after the host's context is gone.
    return context ? *context : kNoPage;
}

KJSVariant storedCopy(const KJSVariant *argument)
{
    return argument ? argument->resolvedCopy() : KJSVariant();
}

bool isCallbackValue(const KJSVariant *argument)
{
    if (!argument)
        return false;
    const VARIANT *raw = argument->variant();
    if (isObjectKind(raw->vt))
        return true;
    // Looks one level through a reference: one to a VT_DISPATCH variant passes, one to a VT_BSTR
    // or to null does not.
    return raw->vt == (VT_BYREF | VT_VARIANT) && raw->pvarVal && isObjectKind(raw->pvarVal->vt);
}

void setError(KJSVariant *error, const QString &text)
{
    if (error)
        setPageString(*error, text);
}

void setReturn(KJSVariant *result, short code, const QString &errormsg, const QString &text)
{
    if (result)
        makeReturnObject(*result, code, errormsg, text);
}

QString compactJson(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}
} // namespace KPageArgs
