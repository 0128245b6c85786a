#pragma once
// A page value: an OLE Automation VARIANT followed by a shared guard that owns its string. The host JS core
// reads and writes this very layout (40 bytes, the element of every argument array); copies share a guarded
// string instead of duplicating it.
#include "platform/oleauto.h"
#include <atomic>
#include <vector>

// The host reserves 0x8001-0x800F for kinds of its own; their 8-byte value is the host's.
enum KJSHostKind : VARTYPE {
    VT_HOST_FIRST = 0x8001,
    VT_HOST_JSON = 0x8004,
    VT_HOST_BLOCK = 0x8007,
    VT_HOST_STRING = 0x800D,
    VT_HOST_LAST = 0x800F,
};

class KJSVariant
{
public:
    KJSVariant();
    KJSVariant(const KJSVariant &other);
    KJSVariant(KJSVariant &&other) noexcept;
    KJSVariant &operator=(const KJSVariant &other);
    KJSVariant &operator=(KJSVariant &&other) noexcept;
    ~KJSVariant();

    VARIANT *variant() { return &m_value; }
    const VARIANT *variant() const { return &m_value; }
    VARTYPE vt() const { return m_value.vt; }
    // The string the guard owns, or null; copies share it.
    BSTR guardedString() const { return m_guard.ptr; }

    HRESULT clear();
    HRESULT assign(const VARIANT &source);
    HRESULT attach(VARIANT &source);
    HRESULT setString(const OLECHAR *text, UINT length);
    HRESULT changeType(VARTYPE type, const VARIANT *source = nullptr);
    BSTR bstrValue();
    IUnknown *interfaceValue();
    // out gets a value the caller owns: a string of a guarded kind is a fresh copy (one of the host's kinds
    // is freed with SysFreeString, never VariantClear).
    HRESULT detach(VARIANT *out);
    // Fills the value from source by the copy rules; a BSTR is shared only when the guard already owns it.
    HRESULT copyFrom(const VARIANT &source);
    // Clears, shares other's guard and copies its value: a guarded string is shared, not duplicated.
    HRESULT shareFrom(const KJSVariant &other);
    // A copy to keep past the call the value came with: a value passed by reference is copied with what it
    // refers to, since the host's slot lives only for the call.
    KJSVariant resolvedCopy() const;

    static bool isHostKind(VARTYPE vt) { return vt >= VT_HOST_FIRST && vt <= VT_HOST_LAST; }
    static bool isGuardedKind(VARTYPE vt);

private:
    struct Share {
        std::atomic<int> count;
        BSTR owned;
    };
    // The stored pointer, then the shared block; null when nothing is owned.
    struct Guard {
        BSTR ptr = nullptr;
        Share *share = nullptr;
    };

    void dropGuard();
    void takeGuard(const Guard &other);
    bool ownNewString(BSTR str);
    HRESULT releaseValue();
    static void checkLayout();

    VARIANT m_value;
    Guard m_guard;
};

// The arguments of a page event or callback, in order; a class, so that host/ can name it.
class KJSVariantList : public std::vector<KJSVariant>
{
public:
    using std::vector<KJSVariant>::vector;
};
