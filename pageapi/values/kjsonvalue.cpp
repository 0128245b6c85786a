#include "kjsonvalue.h"
#include "platform/oleautocounts.h"

KJSONValue::KJSONValue()
{
    oleauto::jsonValueMade();
}

KJSONValue::~KJSONValue()
{
    clear();
    oleauto::jsonValueFreed();
}

bool KJSONValue::answersInterface(REFIID riid) const
{
    return riid == IID_IJSONValueBase;
}

int KJSONValue::count()
{
    return int(m_index.size());
}

HRESULT KJSONValue::enumerate(int count, KJSVariant *names, KJSVariant *values)
{
    // Setting "b" and then "a" stores them at positions 0 and 1, yet "a" is listed first, with its
    // value read from position 1. Slots beyond the last member are left untouched, and either
    // array may be null.
    int i = 0;
    for (auto it = m_index.begin(); it != m_index.end() && i < count; ++it, ++i) {
        if (names)
            names[i].setString(reinterpret_cast<const OLECHAR *>(it->first.utf16()), UINT(it->first.size()));
        if (values)
            values[i] = m_values[std::size_t(it->second)];
    }
    return S_OK;
}

HRESULT KJSONValue::clear()
{
    // Both containers must be emptied together, since a name left in the index would point past
    // the end of the values.
    m_index.clear();
    m_values.clear();
    return S_OK;
}

HRESULT KJSONValue::keys(std::vector<QString> *out)
{
    if (!out)
        return E_POINTER;
    // Names are appended, so whatever the caller's vector already holds stays in front.
    for (const auto &entry : m_index)
        out->push_back(entry.first);
    return S_OK;
}

bool KJSONValue::contains(const QString &name)
{
    return m_index.count(name) > 0;
}

HRESULT KJSONValue::getRawValue(const QString &name, VARIANT *out)
{
    if (!out)
        return E_POINTER;
    const auto it = m_index.find(name);
    if (it == m_index.end()) {
        // Clearing reads the old type, so out must be an initialised VARIANT even when the name is
        // missing.
        VariantClear(out);
        return E_FAIL;
    }
    // Detaching from a copy leaves the stored member in place.
    KJSVariant copy(m_values[std::size_t(it->second)]);
    return copy.detach(out);
}

HRESULT KJSONValue::setRawValue(const QString &name, const VARIANT *value)
{
    if (!value)
        return E_POINTER;
    // The input is copied before the store is touched, so a failed copy leaves an existing member
    // as it was.
    KJSVariant fresh;
    const HRESULT hr = fresh.assign(*value);
    if (FAILED(hr))
        return hr;
    return setValue(name, fresh);
}

HRESULT KJSONValue::getValue(const QString &name, KJSVariant *out)
{
    if (!out)
        return E_POINTER;
    // Cleared before the lookup, so a missing name leaves VT_EMPTY. The typed getters ignore the
    // HRESULT and rely on that.
    out->clear();
    const auto it = m_index.find(name);
    if (it == m_index.end())
        return E_FAIL;
    return out->shareFrom(m_values[std::size_t(it->second)]);
}

void KJSONValue::reserve(int count)
{
    m_values.reserve(std::size_t(count));
}

HRESULT KJSONValue::setValue(const QString &name, const KJSVariant &value)
{
    // One walk of the index for both the look-up and the insertion.
    const auto it = m_index.lower_bound(name);
    if (it != m_index.end() && !(name < it->first))
        return m_values[std::size_t(it->second)].shareFrom(value);
    m_values.push_back(value);
    m_index.emplace_hint(it, name, int(m_values.size() - 1));
    return S_OK;
}

namespace
{
KJSVariant scalar(VARTYPE vt, LONGLONG bits)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    // Fills all eight payload bytes, so callers that then write a narrower field leave zeros in
    // the rest.
    v.llVal = bits;
    KJSVariant value;
    value.attach(v);
    return value;
}
} // namespace

HRESULT KJSONValue::setBool(const QString &name, bool value)
{
    KJSVariant v = scalar(VT_BOOL, 0);
    v.variant()->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return setValue(name, v);
}

HRESULT KJSONValue::setInt32(const QString &name, int value)
{
    KJSVariant v = scalar(VT_I4, 0);
    v.variant()->lVal = value;
    return setValue(name, v);
}

HRESULT KJSONValue::setInt64(const QString &name, qint64 value)
{
    return setValue(name, scalar(VT_I8, value));
}

HRESULT KJSONValue::setDouble(const QString &name, double value)
{
    KJSVariant v = scalar(VT_R8, 0);
    v.variant()->dblVal = value;
    return setValue(name, v);
}

HRESULT KJSONValue::setString(const QString &name, const QString &value)
{
    KJSVariant v;
    setPageString(v, value);
    return setValue(name, v);
}

HRESULT KJSONValue::putValue(const QString &name, const KJSVariant &value)
{
    return setValue(name, value);
}

KJSVariant KJSONValue::converted(const QString &name, VARTYPE type)
{
    KJSVariant value;
    getValue(name, &value);
    // Empty and null skip the conversion so that the getters can still recognise them and return
    // their default. With a default of 7, a missing name reads as 7, but text that cannot become a
    // number reads as 0.
    if (value.vt() == VT_EMPTY || value.vt() == VT_NULL || value.vt() == type)
        return value;
    // A failed conversion reads as zero, not as the default.
    if (FAILED(value.changeType(type)))
        return scalar(type, 0);
    return value;
}

bool KJSONValue::getBool(const QString &name, bool defaultValue)
{
    KJSVariant v = converted(name, VT_BOOL);
    if (v.vt() == VT_EMPTY || v.vt() == VT_NULL)
        return defaultValue;
    // Any nonzero value counts as true, 1 as well as VARIANT_TRUE, which is -1.
    return v.variant()->boolVal != 0;
}

int KJSONValue::getInt32(const QString &name, int defaultValue)
{
    KJSVariant v = converted(name, VT_I4);
    if (v.vt() == VT_EMPTY || v.vt() == VT_NULL)
        return defaultValue;
    return v.variant()->lVal;
}

qint64 KJSONValue::getInt64(const QString &name, qint64 defaultValue)
{
    KJSVariant v = converted(name, VT_I8);
    if (v.vt() == VT_EMPTY || v.vt() == VT_NULL)
        return defaultValue;
    return v.variant()->llVal;
}

double KJSONValue::getDouble(const QString &name, double defaultValue)
{
    KJSVariant v = converted(name, VT_R8);
    if (v.vt() == VT_EMPTY || v.vt() == VT_NULL)
        return defaultValue;
    return v.variant()->dblVal;
}

QString KJSONValue::getString(const QString &name, const QString &defaultValue)
{
    KJSVariant v;
    getValue(name, &v);
    const VARTYPE vt = v.vt();
    if (vt == VT_EMPTY || vt == VT_NULL)
        return defaultValue;
    if (vt == VT_BSTR || vt == VT_LPWSTR || vt == VT_HOST_STRING)
        return pageText(v.variant()->bstrVal);
    if (KJSVariant::isHostKind(vt))
        return QString("");
    return pageText(v.bstrValue());
}

HRESULT KJSONValue::getObject(const QString &name, IJSONValue **out)
{
    if (!out)
        return E_FAIL;
    *out = nullptr;
    KJSVariant v;
    getValue(name, &v);
    if (v.vt() == VT_EMPTY || v.vt() == VT_NULL)
        return E_FAIL;
    IUnknown *unknown = v.interfaceValue();
    if (!unknown)
        return E_FAIL;
    // The reference added by QueryInterface passes to the caller, who must release it. The pointer
    // from v is used only while v is alive.
    void *found = nullptr;
    if (FAILED(unknown->QueryInterface(IID_IJSONValue, &found)) || !found)
        return E_FAIL;
    *out = static_cast<IJSONValue *>(found);
    return S_OK;
}

void setPageString(KJSVariant &out, const QString &text)
{
    // For five characters with a NUL at index 2 the length is 2; without a NUL, indexOf gives -1
    // and the whole size is used.
    const int nul = text.indexOf(QChar(0));
    const int length = nul < 0 ? text.size() : nul;
    // A null QString has no text pointer; the page gets "" instead.
    static const OLECHAR empty[1] = {0};
    const OLECHAR *data = text.isNull() ? empty : reinterpret_cast<const OLECHAR *>(text.utf16());
    // With no return value to report failure, out itself becomes a VT_ERROR value.
    if (FAILED(out.setString(data, UINT(length)))) {
        VARIANT error;
        VariantInit(&error);
        error.vt = VT_ERROR;
        error.scode = E_OUTOFMEMORY;
        out.attach(error);
    }
}

QString pageText(const OLECHAR *text, int length)
{
    static_assert(sizeof(OLECHAR) == sizeof(QChar), "a page string is UTF-16 code units");
    return text ? QString(reinterpret_cast<const QChar *>(text), length) : QString();
}

QString bstrText(BSTR text)
{
    return pageText(text, int(SysStringLen(text)));
}

void makeReturnObject(KJSVariant &out, short code, const QString &errormsg, const QString &result)
{
    // Pages ask on every change: the member names are made once (on the heap, as the module's literals are)
    // and the members have their room at once.
    static const QString codeName = QStringLiteral("code"), errormsgName = QStringLiteral("errormsg"),
                         resultName = QStringLiteral("result");
    auto *object = new KJSONValue;
    object->reserve(3);
    VARIANT codeValue;
    VariantInit(&codeValue);
    codeValue.vt = VT_BOOL;
    codeValue.boolVal = code;
    KJSVariant v;
    v.attach(codeValue);
    object->setValue(codeName, v);
    setPageString(v, errormsg);
    object->setValue(errormsgName, v);
    setPageString(v, result);
    object->setValue(resultName, v);

    out.clear();
    VARIANT held;
    VariantInit(&held);
    held.vt = VT_UNKNOWN;
    held.punkVal = object;
    object->AddRef();
    out.attach(held);
    object->Release();
}
