// The OLE Automation stand-in: Windows' string, variant and array functions over malloc, with live counts.
#include "platform/oleauto.h"
#include "platform/oleautocounts.h"
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_set>

namespace
{
// Gives strings, variants and one-dimensional arrays explicit ownership over malloc, and tracks in
// one process-wide State which strings and arrays are live. Copies and conversions are built in a
// temporary VARIANT, and the destination is cleared only once that has succeeded, so a failed copy
// or conversion leaves the old value in place. Arrays copy and release their elements through the
// same variant and string functions, so nested values follow the same rules. The State mutex is
// not recursive: code holding it must not call a function that takes it, which is why elements are
// copied and released with the lock dropped. The functions in the oleauto namespace read the
// counts and steer strict mode and simulated allocation failures.
struct State {
    std::mutex mutex;
    // Keys are the text pointers handed to callers, four bytes past the start of the malloc block.
    std::unordered_set<const void *> strings;
    // Keys are the SAFEARRAY pointers handed to callers, which point inside an ArrayBlock and not
    // at its start.
    std::unordered_set<const void *> arrays;
    std::vector<std::string> violations;
    // Read without the lock by the string reads, which check liveness only in strict mode.
    std::atomic<bool> strict{false};
    // Allocations still to be refused; strings and arrays draw on the same number.
    int failing = 0;
};

State &state()
{
    // Built on first use, which the language makes thread-safe, so a call made during static
    // initialisation elsewhere still finds it ready.
    static State s;
    return s;
}

// Kept outside State and its mutex, so a value can be counted with a single atomic step.
std::atomic<long> s_jsonValues{0};

// Uses up one pending failure and says whether this allocation must fail. The caller holds the
// mutex.
bool takeFailure(State &s)
{
    if (s.failing <= 0)
        return false;
    --s.failing;
    return true;
}

// The caller holds the mutex, which guards the list. Outside strict mode nothing is recorded, so
// the list does not grow.
void violation(State &s, const std::string &what)
{
    if (s.strict)
        s.violations.push_back(what);
}

// These values have neither the 0x2000 array bit nor the 0x4000 by-reference bit, so in
// VariantClear they get past both flag tests and reach the switch's default.
bool isHostKind(VARTYPE vt)
{
    return vt >= 0x8001 && vt <= 0x800F;
}

HRESULT copyInto(VARIANT *dest, const VARIANT *src);
} // namespace

extern "C" {
BSTR SysAllocStringLen(const OLECHAR *text, UINT length)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The limit keeps the 32-bit length prefix from wrapping: the largest length accepted is
    // 2147483644, which is 4294967288 bytes of text and 4294967294 with prefix and terminator.
    if (takeFailure(s) || length > (std::numeric_limits<UINT>::max() - 6) / 2)
        return nullptr;
    auto *block = static_cast<char *>(std::malloc(4 + std::size_t(length) * 2 + 2));
    if (!block)
        return nullptr;
    // The prefix counts bytes and leaves out the terminator: three characters store 6.
    const std::uint32_t bytes = length * 2;
    std::memcpy(block, &bytes, 4);
    auto *str = reinterpret_cast<BSTR>(block + 4);
    // Null text asks for a zero-filled string of the given length, which the caller can fill in
    // afterwards.
    if (text)
        std::memcpy(str, text, std::size_t(length) * 2);
    else
        std::memset(str, 0, std::size_t(length) * 2);
    str[length] = 0;
    s.strings.insert(str);
    return str;
}

BSTR SysAllocString(const OLECHAR *text)
{
    // Null stays null and does not become an empty string, so a null result here is not
    // necessarily a failed allocation.
    if (!text)
        return nullptr;
    UINT length = 0;
    while (text[length])
        ++length;
    return SysAllocStringLen(text, length);
}

UINT SysStringByteLen(BSTR text)
{
    if (!text)
        return 0;
    State &s = state();
    // Outside strict mode the length is read without taking the lock, so the caller must be sure
    // the string is still live.
    if (s.strict) {
        // The length sits before the text: reading it from a freed string is a use after free.
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.strings.count(text) == 0) {
            s.violations.push_back("read of a string that is not live");
            return 0;
        }
    }
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<char *>(text) - 4, 4);
    return bytes;
}

UINT SysStringLen(BSTR text)
{
    // Bytes to UTF-16 units: a prefix of 6 gives 3. Null gives 0.
    return SysStringByteLen(text) / 2;
}

void SysFreeString(BSTR text)
{
    if (!text)
        return;
    State &s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // The entry is removed before the memory is freed. The other way round, another thread
        // could be given the same address and register it, and this erase would then drop the new
        // string's entry.
        if (s.strings.erase(text) == 0) {
            if (s.strict) {
                s.violations.push_back("SysFreeString of a string that is not live");
                return;
            }
        }
    }
    std::free(reinterpret_cast<char *>(text) - 4);
}

void VariantInit(VARIANT *v)
{
    if (!v)
        return;
    // All zero bytes mean VT_EMPTY with a null payload; copyInto and convert rely on starting from
    // that state.
    std::memset(v, 0, sizeof(VARIANT));
}

HRESULT VariantClear(VARIANT *v)
{
    if (!v)
        return E_INVALIDARG;
    const VARTYPE vt = v->vt;
    // A by-reference value owns nothing, so only the VARIANT is reset and the data it points to is
    // left alone. This test comes before the array test, so a reference to an array does not
    // destroy the array.
    if (vt & VT_BYREF) {
        // By reference to no base type: the host's own value, as its kinds are.
        if (vt == VT_BYREF) {
            State &s = state();
            std::lock_guard<std::mutex> lock(s.mutex);
            violation(s, "VariantClear of 0x4000");
        }
        VariantInit(v);
        return S_OK;
    }
    if (vt & VT_ARRAY) {
        const HRESULT hr = SafeArrayDestroy(v->parray);
        // A locked or non-live array leaves the VARIANT as it was, still holding its pointer.
        if (FAILED(hr))
            return hr;
        VariantInit(v);
        return S_OK;
    }
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_ERROR:
    case VT_BOOL:
    case VT_I8:
        break;
    case VT_BSTR:
        SysFreeString(v->bstrVal);
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        // Serves VT_DISPATCH too: the pointers share the union and IDispatch derives from
        // IUnknown.
        if (v->punkVal)
            v->punkVal->Release();
        break;
    default:
        if (isHostKind(vt)) {
            State &s = state();
            std::lock_guard<std::mutex> lock(s.mutex);
            violation(s, "VariantClear of a host kind");
        }
        // An unknown type is not reset, since what it owns cannot be released here. Callers that
        // were about to overwrite it get the failure and keep the old value.
        return DISP_E_BADVARTYPE;
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT *dest, const VARIANT *src)
{
    if (!dest || !src)
        return E_INVALIDARG;
    if (dest == src)
        return S_OK;
    VARIANT tmp;
    VariantInit(&tmp);
    // The copy is complete before dest is cleared, so src may lie inside something dest owns, such
    // as an element of its array.
    const HRESULT hr = copyInto(&tmp, src);
    if (FAILED(hr))
        return hr;
    const HRESULT cleared = VariantClear(dest);
    if (FAILED(cleared)) {
        // The new copy has no owner yet when dest refuses to be cleared, so it is released here.
        VariantClear(&tmp);
        return cleared;
    }
    *dest = tmp;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT *dest, const VARIANT *src)
{
    // Values that are not by reference, and a null src, take the plain copy path, which also does
    // the argument checks.
    if (!src || !(src->vt & VT_BYREF))
        return VariantCopy(dest, src);
    const VARTYPE base = src->vt & ~VT_BYREF;
    if (!src->byref)
        return E_INVALIDARG;
    // A reference to a VARIANT is followed until a value or a typed reference is reached.
    if (base == VT_VARIANT)
        return VariantCopyInd(dest, static_cast<const VARIANT *>(src->byref));
    // A borrowed view of the referenced value: it takes no ownership and must not be cleared.
    // VariantCopy then makes the owned copy.
    VARIANT deref;
    VariantInit(&deref);
    deref.vt = base;
    switch (base) {
    case VT_I2:
        deref.iVal = *static_cast<const short *>(src->byref);
        break;
    case VT_I4:
    case VT_ERROR:
        deref.lVal = *static_cast<const LONG *>(src->byref);
        break;
    case VT_BOOL:
        deref.boolVal = *static_cast<const VARIANT_BOOL *>(src->byref);
        break;
    case VT_I8:
    case VT_R8:
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        // These types are all 8 bytes wide, so one raw copy fills whichever union member applies.
        std::memcpy(&deref.llVal, src->byref, 8);
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    return VariantCopy(dest, &deref);
}
}

namespace
{
// Makes an owned copy of src in dest. dest must be freshly initialised: its old content is not
// released, and a null string leaves the zero payload as it is.
HRESULT copyInto(VARIANT *dest, const VARIANT *src)
{
    const VARTYPE vt = src->vt;
    // Only the pointer is copied, so both VARIANTs refer to the same data, which must outlive
    // them.
    if (vt & VT_BYREF) {
        *dest = *src;
        return S_OK;
    }
    if (vt & VT_ARRAY) {
        SAFEARRAY *copy = nullptr;
        const HRESULT hr = SafeArrayCopy(src->parray, &copy);
        if (FAILED(hr))
            return hr;
        dest->vt = vt;
        dest->parray = copy;
        return S_OK;
    }
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_ERROR:
    case VT_BOOL:
    case VT_I8:
        *dest = *src;
        return S_OK;
    case VT_BSTR:
        dest->vt = VT_BSTR;
        if (src->bstrVal) {
            // The stored length is used rather than a search for the terminator, so embedded NULs
            // survive.
            dest->bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (!dest->bstrVal) {
                // Back to empty, so that clearing dest after the failure has nothing to free.
                dest->vt = VT_EMPTY;
                return E_OUTOFMEMORY;
            }
        }
        return S_OK;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        *dest = *src;
        if (dest->punkVal)
            dest->punkVal->AddRef();
        return S_OK;
    default:
        return DISP_E_BADVARTYPE;
    }
}

// Text of a number in the C locale; the shortest form that reads back the same.
std::u16string numberText(double d)
{
    char buf[40];
    // 15 digits are enough for 0.1, while the sum 0.1 + 0.2 needs 17 and gives
    // 0.30000000000000004. 17 digits bring back any finite double.
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, d);
        if (std::strtod(buf, nullptr) == d)
            break;
    }
    return std::u16string(buf, buf + std::strlen(buf));
}

std::u16string integerText(LONGLONG n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// A number written in the C locale, with spaces around it; false for anything else.
bool parseNumber(BSTR text, double *out)
{
    if (!text)
        return false;
    const UINT len = SysStringLen(text);
    std::string ascii;
    for (UINT i = 0; i < len; ++i) {
        // A NUL would end the C string early and hide whatever follows it from strtod.
        if (text[i] > 0x7F || text[i] == 0)
            return false;
        ascii += char(text[i]);
    }
    const auto first = ascii.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const auto last = ascii.find_last_not_of(" \t");
    ascii = ascii.substr(first, last - first + 1);
    // strtod also accepts words such as "inf" and "nan" and hexadecimal such as "0x10"; this
    // character set keeps them out.
    if (ascii.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return false;
    char *end = nullptr;
    errno = 0;
    const double d = std::strtod(ascii.c_str(), &end);
    // The whole text must be consumed: "1-2" passes the character test but strtod stops after "1".
    // A huge number such as "1e999" comes back as infinity and is accepted here, leaving the range
    // check to the caller.
    if (end != ascii.c_str() + ascii.size() || std::isnan(d))
        return false;
    *out = d;
    return true;
}

bool equalsIgnoringCase(BSTR text, const char *word)
{
    const UINT len = SysStringLen(text);
    if (len != std::strlen(word))
        return false;
    for (UINT i = 0; i < len; ++i) {
        // Only A to Z are folded, so word must be given in lower case.
        const OLECHAR c = text[i] >= 'A' && text[i] <= 'Z' ? OLECHAR(text[i] + 32) : text[i];
        if (c != OLECHAR(word[i]))
            return false;
    }
    return true;
}

double roundHalfEven(double d)
{
    // Under the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(d);
}

HRESULT toInteger(double d, VARTYPE vt, VARIANT *out)
{
    const double r = roundHalfEven(d);
    if (vt == VT_I4) {
        // The range is tested after rounding: 2147483647.4 fits, while 2147483647.5 rounds up to
        // 2147483648 and overflows. The negated form also rejects NaN, for which every comparison
        // is false.
        if (!(r >= -2147483648.0 && r <= 2147483647.0))
            return DISP_E_OVERFLOW;
        out->vt = VT_I4;
        out->lVal = LONG(r);
    } else {
        // The upper bound is exclusive because 2^63 is a double but not a LONGLONG, and the
        // largest LONGLONG has no exact double.
        if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
            return DISP_E_OVERFLOW;
        out->vt = VT_I8;
        out->llVal = LONGLONG(r);
    }
    return S_OK;
}

// Takes the source as n when integral is set and as d otherwise; the other argument is ignored.
// Keeping integers out of double preserves values such as 9007199254740993, which a double cannot
// hold.
HRESULT fromNumber(double d, bool integral, LONGLONG n, VARTYPE vt, VARIANT *out)
{
    switch (vt) {
    case VT_BOOL:
        out->vt = VT_BOOL;
        out->boolVal = (integral ? n != 0 : d != 0) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case VT_I4:
    case VT_I8:
        if (integral) {
            if (vt == VT_I4 && (n < std::numeric_limits<LONG>::min() || n > std::numeric_limits<LONG>::max()))
                return DISP_E_OVERFLOW;
            out->vt = vt;
            if (vt == VT_I4)
                out->lVal = LONG(n);
            else
                out->llVal = n;
            return S_OK;
        }
        return toInteger(d, vt, out);
    case VT_R8:
        out->vt = VT_R8;
        out->dblVal = integral ? double(n) : d;
        return S_OK;
    case VT_BSTR: {
        const std::u16string text = integral ? integerText(n) : numberText(d);
        out->bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
        if (!out->bstrVal)
            return E_OUTOFMEMORY;
        // The type is set only once the string exists, so after a failure the caller can still
        // clear out as an empty value.
        out->vt = VT_BSTR;
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Narrower than the set of accepted sources: VT_I2 can be converted from but not to, so even VT_I2
// to VT_I2 is refused.
bool isConvertibleTarget(VARTYPE vt)
{
    return vt == VT_BOOL || vt == VT_I4 || vt == VT_I8 || vt == VT_R8 || vt == VT_BSTR || vt == VT_UNKNOWN ||
           vt == VT_EMPTY || vt == VT_NULL;
}

// Writes the converted value to out, which must start empty, and leaves src untouched.
// VariantChangeType depends on that when source and destination are the same VARIANT.
HRESULT convert(VARIANT *out, const VARIANT *src, VARTYPE vt)
{
    if (!isConvertibleTarget(vt))
        return DISP_E_BADVARTYPE;
    // Same-type requests end here, so further down a VT_NULL or VT_UNKNOWN target means the source
    // has another type.
    if (src->vt == vt)
        return copyInto(out, src);
    // out is already empty, so there is nothing to write.
    if (vt == VT_EMPTY) {
        return S_OK;
    }
    switch (src->vt) {
    case VT_EMPTY:
        if (vt == VT_UNKNOWN || vt == VT_NULL)
            return DISP_E_TYPEMISMATCH;
        // Handled apart because fromNumber would turn the zero into the text "0".
        if (vt == VT_BSTR) {
            out->bstrVal = SysAllocStringLen(u"", 0);
            if (!out->bstrVal)
                return E_OUTOFMEMORY;
            out->vt = VT_BSTR;
            return S_OK;
        }
        return fromNumber(0, true, 0, vt, out);
    case VT_NULL:
        return DISP_E_TYPEMISMATCH;
    case VT_BOOL:
        // True becomes -1, the value of VARIANT_TRUE, and so reads "-1" as a string.
        return vt == VT_UNKNOWN || vt == VT_NULL ? DISP_E_TYPEMISMATCH
                                                 : fromNumber(0, true, src->boolVal ? -1 : 0, vt, out);
    case VT_I2:
        return vt == VT_UNKNOWN || vt == VT_NULL ? DISP_E_TYPEMISMATCH
                                                 : fromNumber(0, true, src->iVal, vt, out);
    case VT_I4:
        return vt == VT_UNKNOWN || vt == VT_NULL ? DISP_E_TYPEMISMATCH
                                                 : fromNumber(0, true, src->lVal, vt, out);
    case VT_I8:
        return vt == VT_UNKNOWN || vt == VT_NULL ? DISP_E_TYPEMISMATCH
                                                 : fromNumber(0, true, src->llVal, vt, out);
    case VT_R8:
        return vt == VT_UNKNOWN || vt == VT_NULL ? DISP_E_TYPEMISMATCH
                                                 : fromNumber(src->dblVal, false, 0, vt, out);
    case VT_BSTR: {
        if (vt == VT_UNKNOWN || vt == VT_NULL)
            return DISP_E_TYPEMISMATCH;
        // Words are tried before numbers. A null string has length 0, matches neither word and
        // then fails in parseNumber as a mismatch.
        if (vt == VT_BOOL &&
            (equalsIgnoringCase(src->bstrVal, "true") || equalsIgnoringCase(src->bstrVal, "false"))) {
            out->vt = VT_BOOL;
            out->boolVal = equalsIgnoringCase(src->bstrVal, "true") ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        double d = 0;
        if (!parseNumber(src->bstrVal, &d))
            return DISP_E_TYPEMISMATCH;
        // Only VT_R8 needs this test: for integer targets toInteger rejects infinity by range, and
        // for VT_BOOL it counts as nonzero.
        if (vt == VT_R8 && std::isinf(d))
            return DISP_E_OVERFLOW;
        return fromNumber(d, false, 0, vt, out);
    }
    case VT_DISPATCH:
        if (vt != VT_UNKNOWN)
            return DISP_E_TYPEMISMATCH;
        out->vt = VT_UNKNOWN;
        out->punkVal = src->punkVal;
        // out becomes a second owner of the object, so it needs its own reference.
        if (out->punkVal)
            out->punkVal->AddRef();
        return S_OK;
    case VT_UNKNOWN:
    case VT_ERROR:
    case VT_R4:
        return DISP_E_TYPEMISMATCH;
    default:
        return DISP_E_BADVARTYPE;
    }
}

// Keeps the element type just ahead of the SAFEARRAY. Callers see only the address of the array
// member, and blockOf steps back from it.
struct ArrayBlock {
    VARTYPE vt;
    SAFEARRAY array;
};

// Zero marks a type that arrays do not support, such as VT_R4, and makes SafeArrayCreateVector
// return null.
ULONG elementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_VARIANT:
        return sizeof(VARIANT);
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
    case VT_I8:
    case VT_R8:
        return 8;
    case VT_I4:
    case VT_ERROR:
        return 4;
    case VT_BOOL:
    case VT_I2:
        return 2;
    default:
        return 0;
    }
}

// Valid only for arrays made by SafeArrayCreateVector, since it computes an address in front of
// the one given.
ArrayBlock *blockOf(SAFEARRAY *array)
{
    return reinterpret_cast<ArrayBlock *>(reinterpret_cast<char *>(array) - offsetof(ArrayBlock, array));
}

// Takes the mutex itself, so the caller must not hold it. A dead array is refused in either mode;
// strict mode also records it.
bool isLiveArray(SAFEARRAY *array)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.arrays.count(array))
        return true;
    violation(s, "use of an array that is not live");
    return false;
}

void *elementAt(SAFEARRAY *array, LONG *indices, HRESULT *hr)
{
    if (!array || !indices) {
        *hr = E_INVALIDARG;
        return nullptr;
    }
    // With lower bound 1 and two elements, index 2 gives offset 1 and is valid, while index 3
    // gives offset 2 and is refused.
    const LONG offset = indices[0] - array->rgsabound[0].lLbound;
    if (offset < 0 || ULONG(offset) >= array->rgsabound[0].cElements) {
        *hr = DISP_E_BADINDEX;
        return nullptr;
    }
    *hr = S_OK;
    return static_cast<char *>(array->pvData) + std::size_t(offset) * array->cbElements;
}

// A string or interface slot still holds its old pointer afterwards, so the caller must overwrite
// it or free the storage.
void releaseElement(VARTYPE vt, void *element)
{
    if (vt == VT_VARIANT)
        VariantClear(static_cast<VARIANT *>(element));
    else if (vt == VT_BSTR)
        SysFreeString(*static_cast<BSTR *>(element));
    else if ((vt == VT_UNKNOWN || vt == VT_DISPATCH) && *static_cast<IUnknown **>(element))
        (*static_cast<IUnknown **>(element))->Release();
}

// Treats dest as raw memory and releases nothing there. size is used for the types copied
// bytewise.
HRESULT copyElement(VARTYPE vt, void *dest, const void *src, ULONG size)
{
    if (vt == VT_VARIANT) {
        VariantInit(static_cast<VARIANT *>(dest));
        return VariantCopy(static_cast<VARIANT *>(dest), static_cast<const VARIANT *>(src));
    }
    if (vt == VT_BSTR) {
        const BSTR s = *static_cast<const BSTR *>(src);
        *static_cast<BSTR *>(dest) = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        return s && !*static_cast<BSTR *>(dest) ? E_OUTOFMEMORY : S_OK;
    }
    std::memcpy(dest, src, size);
    if ((vt == VT_UNKNOWN || vt == VT_DISPATCH) && *static_cast<IUnknown **>(dest))
        (*static_cast<IUnknown **>(dest))->AddRef();
    return S_OK;
}
} // namespace

extern "C" {
HRESULT VariantChangeType(VARIANT *dest, const VARIANT *src, USHORT flags, VARTYPE vt)
{
    (void)flags;
    if (!dest || !src)
        return E_INVALIDARG;
    VARIANT tmp;
    VariantInit(&tmp);
    const HRESULT hr = convert(&tmp, src, vt);
    if (FAILED(hr)) {
        // tmp is discarded without dest having been touched.
        VariantClear(&tmp);
        return hr;
    }
    // In place, as on Windows: the old value (a string) is freed before the new one is stored.
    const HRESULT cleared = VariantClear(dest);
    if (FAILED(cleared)) {
        VariantClear(&tmp);
        return cleared;
    }
    *dest = tmp;
    return S_OK;
}

SAFEARRAY *SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count)
{
    const ULONG size = elementSize(vt);
    // The cap of 16777216 elements keeps the largest request, with 24-byte VARIANTs, at 402653184
    // bytes. Refusals here come before takeFailure and do not use up a pending failure.
    if (size == 0 || count > (1u << 24))
        return nullptr;
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (takeFailure(s))
        return nullptr;
    // Zeroed memory leaves the lock count at 0 and makes each element an empty VARIANT, a null
    // pointer or a zero, so a partly filled array can be destroyed.
    auto *block = static_cast<ArrayBlock *>(std::calloc(1, sizeof(ArrayBlock)));
    // An empty array still asks for one element, because calloc may answer null for a zero size
    // and that would look like a failure.
    void *data = std::calloc(count ? count : 1, size);
    if (!block || !data) {
        std::free(block);
        std::free(data);
        return nullptr;
    }
    block->vt = vt;
    SAFEARRAY *a = &block->array;
    a->cDims = 1;
    a->fFeatures = FADF_HAVEVARTYPE | (vt == VT_VARIANT    ? FADF_VARIANT
                                       : vt == VT_BSTR     ? FADF_BSTR
                                       : vt == VT_UNKNOWN  ? FADF_UNKNOWN
                                       : vt == VT_DISPATCH ? FADF_DISPATCH
                                                           : 0);
    a->cbElements = size;
    a->pvData = data;
    a->rgsabound[0].cElements = count;
    a->rgsabound[0].lLbound = lowerBound;
    s.arrays.insert(a);
    return a;
}

HRESULT SafeArrayDestroy(SAFEARRAY *array)
{
    // Null counts as success, which lets VariantClear reset an array VARIANT that has no array.
    if (!array)
        return S_OK;
    if (!isLiveArray(array))
        return E_INVALIDARG;
    if (array->cLocks > 0)
        return DISP_E_ARRAYISLOCKED;
    const VARTYPE vt = blockOf(array)->vt;
    // Runs without the mutex: freeing a string element takes it, and Release can run code that
    // calls back into these functions.
    for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i)
        releaseElement(vt, static_cast<char *>(array->pvData) + std::size_t(i) * array->cbElements);
    {
        State &s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Unregistered before the memory is freed, so the address cannot be reused by a new array
        // while the old entry is still there.
        s.arrays.erase(array);
    }
    std::free(array->pvData);
    std::free(blockOf(array));
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY *array, SAFEARRAY **out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    // Copying a null array succeeds with a null result.
    if (!array)
        return S_OK;
    if (!isLiveArray(array))
        return E_INVALIDARG;
    const VARTYPE vt = blockOf(array)->vt;
    SAFEARRAY *copy = SafeArrayCreateVector(vt, array->rgsabound[0].lLbound, array->rgsabound[0].cElements);
    if (!copy)
        return E_OUTOFMEMORY;
    for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) {
        const std::size_t at = std::size_t(i) * array->cbElements;
        const HRESULT hr = copyElement(vt, static_cast<char *>(copy->pvData) + at,
                                       static_cast<char *>(array->pvData) + at, array->cbElements);
        if (FAILED(hr)) {
            // Elements not reached yet are still zero, so destroying the partial copy releases
            // just what was copied.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *out = copy;
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY *array, VARTYPE *vt)
{
    if (!array || !vt)
        return E_INVALIDARG;
    *vt = blockOf(array)->vt;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY *array, UINT dim, LONG *bound)
{
    if (!array || !bound)
        return E_INVALIDARG;
    if (dim != 1)
        return DISP_E_BADINDEX;
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY *array, UINT dim, LONG *bound)
{
    if (!array || !bound)
        return E_INVALIDARG;
    // Dimensions are numbered from 1.
    if (dim != 1)
        return DISP_E_BADINDEX;
    *bound = array->rgsabound[0].lLbound + LONG(array->rgsabound[0].cElements) - 1;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY *array, LONG *indices, void *out)
{
    HRESULT hr = S_OK;
    void *element = elementAt(array, indices, &hr);
    if (!element || !out)
        return FAILED(hr) ? hr : E_INVALIDARG;
    // The caller owns the copy. Whatever out held before is overwritten without being released, so
    // it must not hold a live value.
    return copyElement(blockOf(array)->vt, out, element, array->cbElements);
}

HRESULT SafeArrayPutElement(SAFEARRAY *array, LONG *indices, void *value)
{
    HRESULT hr = S_OK;
    void *element = elementAt(array, indices, &hr);
    if (!element || !value)
        return FAILED(hr) ? hr : E_INVALIDARG;
    const VARTYPE vt = blockOf(array)->vt;
    // The new value is copied before the old one is released. A failed copy leaves the element as
    // it was, and value may be the element itself.
    std::vector<char> fresh(array->cbElements);
    hr = copyElement(vt, fresh.data(), value, array->cbElements);
    if (FAILED(hr))
        return hr;
    releaseElement(vt, element);
    std::memcpy(element, fresh.data(), array->cbElements);
    return S_OK;
}
}

namespace oleauto
{
LiveCounts liveCounts()
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    LiveCounts c;
    c.strings = long(s.strings.size());
    c.arrays = long(s.arrays.size());
    // Read from its own atomic, so it may belong to a slightly different moment than the two
    // counts taken under the lock.
    c.jsonValues = s_jsonValues.load();
    return c;
}

void setStrict(bool on)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.strict = on;
}

std::vector<std::string> violations()
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Returns a copy made under the lock, so the caller can read it while other threads record
    // more.
    return s.violations;
}

void clearViolations()
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.violations.clear();
    // Pending simulated failures are cancelled too, so failNextAllocations has to come after this
    // call.
    s.failing = 0;
}

void failNextAllocations(int n)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Replaces the pending number and does not add to it; zero or less turns failures off. Copying
    // an array of three non-null strings makes four requests: one for the array and one for each
    // string.
    s.failing = n;
}

void jsonValueMade()
{
    ++s_jsonValues;
}
void jsonValueFreed()
{
    --s_jsonValues;
}
} // namespace oleauto
