#include "simjscallback.h"
#include "simjscore.h"

HRESULT SimJsCallback::QueryInterface(REFIID riid, void **out)
{
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
        *out = static_cast<IDispatch *>(this);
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
    if (m_refs <= 0) {
        SimJsCore::instance().violations.append("Release below zero of callback " + m_name);
        return 0;
    }
    return ULONG(--m_refs);
}

HRESULT SimJsCallback::GetTypeInfoCount(UINT *count)
{
    if (count)
        *count = 0;
    return S_OK;
}

HRESULT SimJsCallback::GetTypeInfo(UINT, LCID, ITypeInfo **)
{
    return E_NOTIMPL;
}

HRESULT SimJsCallback::GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *)
{
    return E_NOTIMPL;
}

HRESULT SimJsCallback::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *)
{
    return E_NOTIMPL;
}

void SimJsCallback::call(const QList<QJsonValue> &args)
{
    SimJsCore &core = SimJsCore::instance();
    if (m_refs <= 0)
        core.violations.append("call of released callback " + m_name);
    core.callbackCalls.append({m_name, args});
}
