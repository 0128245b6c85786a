/*
 * Converts values between QVariant and the VARIANT-based form that pages use. Both directions
 * recurse through maps and lists: a map becomes a KJSONValue object, a list becomes a SAFEARRAY of
 * VARIANTs. The return-value helpers build an ordinary QVariantMap and send it through the same
 * conversion. Ownership matters throughout, as each KJSVariant takes over the raw value attached
 * to it, while elements and interfaces fetched for reading must be released here.
 */
#include "host/hostjsapiutil.h"
#include "pageapi/values/kjsonvalue.h"

namespace
{
// Tags a copy of the bits and moves it into the guard. Callers must not clear bits afterwards, or
// its contents would be released twice.
KJSVariant scalar(VARTYPE vt, const VARIANT &bits)
{
    VARIANT v = bits;
    v.vt = vt;
    KJSVariant value;
    value.attach(v);
    return value;
}

// An array of VARIANT elements; nested arrays are VT_ARRAY | VT_VARIANT so that VariantCopy takes them.
SAFEARRAY *arrayOf(const QVariantList &list)
{
    SAFEARRAY *array = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(list.size()));
    if (!array)
        return nullptr;
    for (int i = 0; i < list.size(); ++i) {
        KJSVariant element = HostJsApiUtil::ConvertQVariantToJSVariant(list.at(i));
        VARIANT *raw = element.variant();
        if (raw->vt == VT_SAFEARRAY)
            raw->vt = VT_ARRAY | VT_VARIANT;
        LONG index = i;
        // Stores a copy, so the element may be released at the end of the round.
        SafeArrayPutElement(array, &index, raw);
        // The tag is put back so that the guard clears the value under the type it was given.
        if (raw->vt == (VT_ARRAY | VT_VARIANT))
            raw->vt = VT_SAFEARRAY;
    }
    return array;
}

QVariantList listOf(SAFEARRAY *array)
{
    QVariantList list;
    VARTYPE vt = VT_EMPTY;
    // Only arrays of VARIANT are read; a null array or another element type gives an empty list.
    if (!array || FAILED(SafeArrayGetVartype(array, &vt)) || vt != VT_VARIANT)
        return list;
    // With these starting bounds the loop does not run if the bounds cannot be read.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
        VARIANT element;
        VariantInit(&element);
        if (SUCCEEDED(SafeArrayGetElement(array, &i, &element)))
            list.append(HostJsApiUtil::ConvertJSVariantToQVariant(&element));
        // SafeArrayGetElement hands out a copy, which has to be cleared even after its conversion.
        VariantClear(&element);
    }
    return list;
}

QVariantMap retVal(short code, const QString &message, const QVariant &data)
{
    // The code is reduced to a bool: 0 gives false, and 1 or -1 gives true.
    return {{"code", code != 0}, {"errormsg", message}, {"result", data}};
}
} // namespace

KJSVariant HostJsApiUtil::ConvertQVariantToJSVariant(const QVariant &value)
{
    VARIANT bits;
    VariantInit(&bits);
    switch (value.userType()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return scalar(VT_NULL, bits);
    case QMetaType::Bool:
        bits.boolVal = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        return scalar(VT_BOOL, bits);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
        bits.lVal = value.toInt();
        return scalar(VT_I4, bits);
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        // Unsigned int goes here too, since 4294967295 does not fit the 32-bit VT_I4. On the way
        // back such a value is a qlonglong.
        bits.llVal = value.toLongLong();
        return scalar(VT_I8, bits);
    case QMetaType::Double:
    case QMetaType::Float:
        bits.dblVal = value.toDouble();
        return scalar(VT_R8, bits);
    case QMetaType::QVariantMap: {
        auto *object = new KJSONValue;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object->setValue(it.key(), ConvertQVariantToJSVariant(it.value()));
        bits.punkVal = object; // the only reference moves into the value
        return scalar(VT_UNKNOWN, bits);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        bits.parray = arrayOf(value.toList());
        // If the array cannot be created, the page gets null.
        return bits.parray ? scalar(VT_SAFEARRAY, bits) : scalar(VT_NULL, bits);
    // Any other type travels as its text form, which is empty for types that QVariant cannot turn
    // into a string.
    default: {
        KJSVariant text;
        setPageString(text, value.toString());
        return text;
    }
    }
}

// Does not take ownership of value. Null, empty and unlisted types all come back as an invalid
// QVariant, so a caller that must tell VT_NULL from VT_EMPTY has to look at vt itself.
QVariant HostJsApiUtil::ConvertJSVariantToQVariant(const VARIANT *value)
{
    if (!value)
        return QVariant();
    switch (value->vt) {
    case VT_BOOL:
        return value->boolVal != 0;
    case VT_I4:
        return int(value->lVal);
    case VT_I8:
        return qlonglong(value->llVal);
    case VT_R8:
        return value->dblVal;
    case VT_BSTR:
    case VT_HOST_STRING:
        return value->bstrVal ? bstrText(value->bstrVal) : QString("");
    case VT_UNKNOWN:
    case VT_DISPATCH:
    case VT_HOST_JSON: {
        void *found = nullptr;
        // An object that is not a JSON value, such as a page callback, is refused here and becomes
        // an invalid QVariant.
        if (!value->punkVal || FAILED(value->punkVal->QueryInterface(IID_IJSONValue, &found)))
            return QVariant();
        auto *object = static_cast<IJSONValue *>(found);
        const QVariantMap map = v8JsonValueToQVariantMap(object);
        // Balances the reference that QueryInterface added.
        object->Release();
        return map;
    }
    case VT_SAFEARRAY:
    case VT_ARRAY | VT_VARIANT:
        return listOf(value->parray);
    default:
        return QVariant();
    }
}

// QVariantMap sorts by key, so the order in which the object lists its members is lost.
QVariantMap HostJsApiUtil::v8JsonValueToQVariantMap(IJSONValue *value)
{
    QVariantMap map;
    if (!value)
        return map;
    std::vector<QString> keys;
    value->keys(&keys);
    for (const QString &key : keys) {
        KJSVariant member;
        value->getValue(key, &member);
        map.insert(key, ConvertJSVariantToQVariant(member.variant()));
    }
    return map;
}

bool HostJsApiUtil::reqJsonArgsCheck(IJSONValue &value, const QStringList &names)
{
    for (const QString &name : names)
        if (!value.contains(name))
            return false;
    return true;
}

// A caller that passes no result slot is simply ignored.
void HostJsApiUtil::setRetVal(KJSVariant *result, short code, const QString &message, const QVariant &data)
{
    if (result)
        *result = ConvertQVariantToJSVariant(retVal(code, message, data));
}

KJSVariantList HostJsApiUtil::getAsynRetValList(short code, const QString &message, const QVariant &value)
{
    KJSVariantList list;
    list.push_back(ConvertQVariantToJSVariant(retVal(code, message, value)));
    return list;
}
