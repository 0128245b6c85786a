/*
 * Counts references to a page callback and records its calls. The count does not control lifetime:
 * reaching zero deletes nothing, as SimJsCore's callbacks map owns the object. Misuse can
 * therefore be written to the core's violations.
 */
#include "simjscallback.h"
#include "pageapi/values/kjsvariant.h"
#include "simjscore.h"

HRESULT SimJsCallback::QueryInterface(REFIID riid, void **out)
{
    if (riid == IID_IUnknown || riid == IID_IJSCallback) {
        *out = static_cast<IJSCallback *>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG SimJsCallback::AddRef()
{
    if (m_refs <= 0)
        SimJsCore::instance().violations.append("AddRef of released callback " + m_name);
    return ULONG(++m_refs);
}

ULONG SimJsCallback::Release()
{
    // The count stops at zero, so each surplus release adds one violation.
    if (m_refs <= 0) {
        SimJsCore::instance().violations.append("Release below zero of callback " + m_name);
        return 0;
    }
    return ULONG(--m_refs);
}

HRESULT SimJsCallback::invoke(const KJSVariantList &arguments)
{
    SimJsCore &core = SimJsCore::instance();
    if (m_refs <= 0)
        core.violations.append("call of released callback " + m_name);
    QList<QJsonValue> args;
    for (const KJSVariant &a : arguments)
        args.append(SimJsCore::toJson(a));
    core.callbackCalls.append({m_name, args});
    // Runs after the call is recorded, so the action already finds it in callbackCalls.
    if (core.callbackAction)
        core.callbackAction(m_name);
    return S_OK;
}
