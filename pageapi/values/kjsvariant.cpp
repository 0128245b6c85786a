#include "kjsvariant.h"
#include <cstddef>
#include <cstdlib>
#include <cstring>

// A member because Guard and m_guard are private; static_assert is checked when compiling, so no
// call is needed. The sizes add up as 24 + 16 = 40.
void KJSVariant::checkLayout()
{
    static_assert(sizeof(VARIANT) == 24, "the host reads 24-byte VARIANTs");
    static_assert(sizeof(KJSVariant) == 40, "the host steps through arguments 40 bytes at a time");
    static_assert(offsetof(KJSVariant, m_guard) == 24, "the guard follows the VARIANT");
    static_assert(sizeof(Guard) == 16, "the guard is a stored pointer and a shared block");
}

bool KJSVariant::isGuardedKind(VARTYPE vt)
{
    return vt == VT_BSTR || vt == 0x8002 || vt == 0x8003 || vt == VT_HOST_STRING || vt == 0x800E;
}

KJSVariant::KJSVariant()
{
    VariantInit(&m_value);
}

KJSVariant::KJSVariant(const KJSVariant &other)
{
    VariantInit(&m_value);
    // Goes before copyFrom, which compares the source pointer with m_guard.ptr; in the other order
    // the string would be duplicated.
    takeGuard(other.m_guard);
    copyFrom(other.m_value);
}

KJSVariant::KJSVariant(KJSVariant &&other) noexcept : m_value(other.m_value), m_guard(other.m_guard)
{
    // The pointers moved without touching the count, so other has to be emptied or its destructor
    // would release them a second time.
    VariantInit(&other.m_value);
    other.m_guard = Guard();
}

KJSVariant &KJSVariant::operator=(const KJSVariant &other)
{
    if (this != &other)
        shareFrom(other);
    return *this;
}

KJSVariant &KJSVariant::operator=(KJSVariant &&other) noexcept
{
    if (this != &other) {
        clear();
        m_value = other.m_value;
        m_guard = other.m_guard;
        VariantInit(&other.m_value);
        other.m_guard = Guard();
    }
    return *this;
}

KJSVariant::~KJSVariant()
{
    clear();
}

void KJSVariant::dropGuard()
{
    Share *share = m_guard.share;
    m_guard = Guard();
    // fetch_sub returns the count before the decrement, so 1 means this was the last holder, which
    // frees the string and the block.
    if (share && share->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        SysFreeString(share->owned);
        delete share;
    }
}

void KJSVariant::takeGuard(const Guard &other)
{
    if (other.share == m_guard.share)
        return;
    if (other.share)
        other.share->count.fetch_add(1, std::memory_order_relaxed);
    dropGuard();
    m_guard = other;
}

// Takes ownership of str, which must come from the SysAllocString family because dropGuard ends in
// SysFreeString. A null str leaves a VT_BSTR with no guard.
bool KJSVariant::ownNewString(BSTR str)
{
    dropGuard();
    m_value.vt = VT_BSTR;
    m_value.bstrVal = str;
    if (str)
        m_guard = Guard{str, new Share{{1}, str}};
    return true;
}

// The clear rules, without dropping the guard: guarded kinds are only forgotten here.
HRESULT KJSVariant::releaseValue()
{
    const VARTYPE vt = m_value.vt;
    if (isGuardedKind(vt) || isHostKind(vt) || vt == VT_BYREF) {
        VariantInit(&m_value);
        return S_OK;
    }
    // Plain VT_SAFEARRAY lacks the VT_ARRAY bit that VariantClear tests, so the array is destroyed
    // here.
    if (vt == VT_SAFEARRAY) {
        SafeArrayDestroy(m_value.parray);
        VariantInit(&m_value);
        return S_OK;
    }
    return VariantClear(&m_value);
}

HRESULT KJSVariant::clear()
{
    const HRESULT hr = releaseValue();
    dropGuard();
    return hr;
}

HRESULT KJSVariant::copyFrom(const VARIANT &source)
{
    const VARTYPE vt = source.vt;
    if (isHostKind(vt) || vt == VT_BYREF) {
        m_value = source;
        return S_OK;
    }
    if (vt == VT_BSTR) {
        if (source.bstrVal && m_guard.share && m_guard.ptr == source.bstrVal) {
            m_value.vt = VT_BSTR;
            m_value.bstrVal = source.bstrVal;
            return S_OK;
        }
        clear();
        if (!source.bstrVal) {
            m_value.vt = VT_BSTR;
            return S_OK;
        }
        const UINT length = SysStringLen(source.bstrVal);
        BSTR copy = SysAllocStringLen(source.bstrVal, length);
        // A null result for length 0 is kept as a null VT_BSTR, which measures as an empty string.
        // For longer text the failure shows in the value as VT_ERROR, while the call still returns
        // S_OK.
        if (!copy && length > 0) {
            m_value.vt = VT_ERROR;
            m_value.scode = E_OUTOFMEMORY;
            return S_OK;
        }
        ownNewString(copy);
        return S_OK;
    }
    if (vt == VT_SAFEARRAY) {
        m_value.vt = VT_SAFEARRAY;
        return SafeArrayCopy(source.parray, &m_value.parray);
    }
    return VariantCopy(&m_value, &source);
}

HRESULT KJSVariant::shareFrom(const KJSVariant &other)
{
    if (this == &other)
        return S_OK;
    // Take the share first: clearing may drop the last share of the very string other holds.
    Guard keep = other.m_guard;
    if (keep.share)
        keep.share->count.fetch_add(1, std::memory_order_relaxed);
    const VARIANT source = other.m_value;
    clear();
    m_guard = keep;
    return copyFrom(source);
}

KJSVariant KJSVariant::resolvedCopy() const
{
    if (!(m_value.vt & VT_BYREF))
        return *this;
    KJSVariant resolved;
    VARIANT plain;
    VariantInit(&plain);
    if (SUCCEEDED(VariantCopyInd(&plain, &m_value)))
        resolved.attach(plain);
    return resolved;
}

HRESULT KJSVariant::assign(const VARIANT &source)
{
    if (&source == &m_value)
        return S_OK;
    const VARIANT copy = source;
    clear();
    return copyFrom(copy);
}

HRESULT KJSVariant::attach(VARIANT &source)
{
    if (&source == &m_value)
        return S_OK;
    const HRESULT hr = clear();
    if (FAILED(hr))
        return hr;
    if (source.vt == VT_BSTR)
        ownNewString(source.bstrVal);
    else
        m_value = source;
    // The contents now belong to this value; VT_EMPTY keeps the caller's VariantClear from
    // releasing them too.
    source.vt = VT_EMPTY;
    return S_OK;
}

HRESULT KJSVariant::setString(const OLECHAR *text, UINT length)
{
    // text must not point into the current string, which this may free before the copy is made.
    clear();
    if (!text) {
        m_value.vt = VT_BSTR;
        return S_OK;
    }
    BSTR str = SysAllocStringLen(text, length);
    if (!str) {
        m_value.vt = VT_ERROR;
        m_value.scode = E_OUTOFMEMORY;
        return E_OUTOFMEMORY;
    }
    ownNewString(str);
    return S_OK;
}

HRESULT KJSVariant::changeType(VARTYPE type, const VARIANT *source)
{
    // A temporary takes the result, because VariantChangeType clears its destination and would
    // free a string the guard still owns. A failed conversion also leaves this value as it was.
    VARIANT converted;
    VariantInit(&converted);
    const HRESULT hr = VariantChangeType(&converted, source ? source : &m_value, 0, type);
    if (FAILED(hr))
        return hr;
    clear();
    attach(converted);
    return S_OK;
}

BSTR KJSVariant::bstrValue()
{
    const VARTYPE vt = m_value.vt;
    if (vt == VT_BSTR || vt == VT_LPWSTR || vt == VT_HOST_STRING)
        return m_value.bstrVal;
    if (isHostKind(vt))
        return nullptr;
    // Converts the value itself, not a copy: a VT_I4 of 42 becomes the VT_BSTR "42" and stays one.
    // The returned string still belongs to this value.
    if (FAILED(changeType(VT_BSTR)))
        return nullptr;
    return m_value.bstrVal;
}

IUnknown *KJSVariant::interfaceValue()
{
    const VARTYPE vt = m_value.vt;
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN)
        return m_value.punkVal;
    if (FAILED(changeType(VT_UNKNOWN)))
        return nullptr;
    return m_value.punkVal;
}

namespace
{
// The host's block: a 32-bit count, then per entry a 32-bit length and that many bytes.
void *copyBlock(const void *block)
{
    if (!block)
        return nullptr;
    const auto *bytes = static_cast<const char *>(block);
    std::uint32_t count = 0;
    std::memcpy(&count, bytes, 4);
    std::size_t size = 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t length = 0;
        std::memcpy(&length, bytes + size, 4);
        // Each entry adds its length field and its bytes: two entries of 3 and 5 bytes give 4 + 7
        // + 9 = 20.
        size += 4 + length;
    }
    void *copy = std::malloc(size);
    if (copy)
        std::memcpy(copy, block, size);
    return copy;
}
} // namespace

HRESULT KJSVariant::detach(VARIANT *out)
{
    if (!out)
        return E_POINTER;
    const HRESULT hr = VariantClear(out);
    if (FAILED(hr))
        return hr;
    // A guarded string goes with this value's guard: out gets a copy of its own, of the same kind.
    if (m_value.vt == VT_BSTR || (isGuardedKind(m_value.vt) && m_value.bstrVal == m_guard.ptr)) {
        out->vt = m_value.vt;
        if (m_value.bstrVal) {
            out->bstrVal = SysAllocStringLen(m_value.bstrVal, SysStringLen(m_value.bstrVal));
            if (!out->bstrVal) {
                out->vt = VT_ERROR;
                out->scode = E_OUTOFMEMORY;
            }
        }
        clear();
    } else if (m_value.vt == VT_HOST_BLOCK) {
        out->vt = VT_HOST_BLOCK;
        out->byref = copyBlock(m_value.byref);
        VariantInit(&m_value);
        dropGuard();
    } else {
        *out = m_value;
        VariantInit(&m_value);
    }
    return S_OK;
}
