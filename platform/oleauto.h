#pragma once
// The OLE Automation types and functions that page values use, with Windows' names, layouts and meaning.
// One shared library holds them, so the module, the host and the tests share one string allocator.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#define OLEAUT_API __attribute__((visibility("default")))

using OLECHAR = char16_t;
using BSTR = OLECHAR *;
using LPOLESTR = OLECHAR *;
using LPCOLESTR = const OLECHAR *;
using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = std::uint32_t;
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using LONGLONG = std::int64_t;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using DISPID = LONG;
using LCID = std::uint32_t;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002);
constexpr HRESULT E_POINTER = HRESULT(0x80004003);
constexpr HRESULT E_FAIL = HRESULT(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003);
constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005);
constexpr HRESULT DISP_E_BADVARTYPE = HRESULT(0x80020008);
constexpr HRESULT DISP_E_OVERFLOW = HRESULT(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = HRESULT(0x8002000B);
constexpr HRESULT DISP_E_ARRAYISLOCKED = HRESULT(0x8002000D);

constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I8 = 20,
    VT_SAFEARRAY = 27,
    VT_LPWSTR = 31,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using REFIID = const IID &;
inline bool operator==(const GUID &a, const GUID &b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::equal(a.Data4, a.Data4 + 8, b.Data4);
}
inline bool operator!=(const GUID &a, const GUID &b)
{
    return !(a == b);
}

// {00000000-0000-0000-C000-000000000046}
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00020400-0000-0000-C000-000000000046}
constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void **out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct VARIANT;
struct ITypeInfo;
struct DISPPARAMS {
    VARIANT *rgvarg;
    DISPID *rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};
struct EXCEPINFO;

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT *count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo **info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params,
                           VARIANT *result, EXCEPINFO *excepInfo, UINT *argErr) = 0;

protected:
    ~IDispatch() = default;
};

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_DISPATCH = 0x0400;
constexpr USHORT FADF_VARIANT = 0x0800;

struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void *pvData;
    SAFEARRAYBOUND rgsabound[1];
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        short iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown *punkVal;
        IDispatch *pdispVal;
        SAFEARRAY *parray;
        VARIANT *pvarVal;
        void *byref;
        struct {
            void *pvRecord;
            void *pRecInfo;
        } brecVal;
    };
};
using VARIANTARG = VARIANT;
static_assert(sizeof(VARIANT) == 24, "the host reads 24-byte VARIANTs");

extern "C" {
// Strings: a 32-bit byte length before the text and a NUL after it; the pointer is to the text.
OLEAUT_API BSTR SysAllocString(const OLECHAR *text);
OLEAUT_API BSTR SysAllocStringLen(const OLECHAR *text, UINT length);
OLEAUT_API UINT SysStringLen(BSTR text);
OLEAUT_API UINT SysStringByteLen(BSTR text);
OLEAUT_API void SysFreeString(BSTR text);

OLEAUT_API void VariantInit(VARIANT *v);
OLEAUT_API HRESULT VariantClear(VARIANT *v);
OLEAUT_API HRESULT VariantCopy(VARIANT *dest, const VARIANT *src);
OLEAUT_API HRESULT VariantCopyInd(VARIANT *dest, const VARIANT *src);
// Conversions with flags 0 in the C locale; dest may be src (the old value is cleared, a string freed).
//   from \ to        BOOL            I4 / I8                 R8             BSTR             UNKNOWN
//   EMPTY            false           0                       0.0            ""               mismatch
//   NULL             mismatch        mismatch                mismatch       mismatch         mismatch
//   BOOL             copy            -1 / 0                  -1.0 / 0.0     "-1" / "0"       mismatch
//   I4, I8           != 0            value (overflow)        value          decimal          mismatch
//   R8               != 0            round half even (ovfl)  copy           shortest text    mismatch
//   BSTR             "true"/"false"  number text, rounded    number text    copy             mismatch
//                    (any case) or a number; anything else mismatch, out of range overflow
//   UNKNOWN          mismatch        mismatch                mismatch       mismatch         copy
//   DISPATCH         mismatch        mismatch                mismatch       mismatch         same pointer
// Other types (host kinds, arrays, by-reference) give DISP_E_BADVARTYPE; a failure leaves dest unchanged.
OLEAUT_API HRESULT VariantChangeType(VARIANT *dest, const VARIANT *src, USHORT flags, VARTYPE vt);

// Arrays: one dimension, elements VARIANT, BSTR, IUnknown* or plain values.
OLEAUT_API SAFEARRAY *SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
OLEAUT_API HRESULT SafeArrayDestroy(SAFEARRAY *array);
OLEAUT_API HRESULT SafeArrayCopy(SAFEARRAY *array, SAFEARRAY **out);
OLEAUT_API HRESULT SafeArrayGetVartype(SAFEARRAY *array, VARTYPE *vt);
OLEAUT_API HRESULT SafeArrayGetLBound(SAFEARRAY *array, UINT dim, LONG *bound);
OLEAUT_API HRESULT SafeArrayGetUBound(SAFEARRAY *array, UINT dim, LONG *bound);
// Element access copies: a VARIANT with VariantCopy, a string as a new BSTR, an interface with AddRef.
OLEAUT_API HRESULT SafeArrayGetElement(SAFEARRAY *array, LONG *indices, void *out);
OLEAUT_API HRESULT SafeArrayPutElement(SAFEARRAY *array, LONG *indices, void *value);
}
