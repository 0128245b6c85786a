#pragma once
// The host's page-value helpers: Qt values to page values and back, and the host's return values.
#include "hostglobal.h"
#include "platform/oleauto.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class KJSVariant;
class KJSVariantList;
struct IJSONValue;

class HOST_API HostJsApiUtil
{
public:
    // The host's return value {code, errormsg, result}; an invalid data gives a null result.
    static void setRetVal(KJSVariant *result, short code, const QString &message,
                          const QVariant &data = QVariant());
    // The members of a JSON value as a map; a null value gives an empty map.
    static QVariantMap v8JsonValueToQVariantMap(IJSONValue *value);
    // Whether every one of names is a member.
    static bool reqJsonArgsCheck(IJSONValue &value, const QStringList &names);
    static QVariant ConvertJSVariantToQVariant(const VARIANT *value);
    // The arguments of an asynchronous answer: one value {code, errormsg, result}.
    static KJSVariantList getAsynRetValList(short code, const QString &message, const QVariant &value);
    // Maps become JSON values (VT_UNKNOWN), lists arrays of VARIANT (VT_SAFEARRAY), an invalid QVariant
    // VT_NULL.
    static KJSVariant ConvertQVariantToJSVariant(const QVariant &value);
};
