#pragma once
// A page callback of the simulated core: a function of a page, handed to add-ins as VT_DISPATCH. It records
// its calls and counts references; a release below zero or a call after the last release is a violation.
#include "host/vrnjscore.h"
#include <QJsonValue>
#include <QList>
#include <QString>

class SimJsCallback : public IJSCallback
{
public:
    explicit SimJsCallback(const QString &name) : m_name(name) {}
    virtual ~SimJsCallback() = default;

    HRESULT QueryInterface(REFIID riid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT *count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo **info) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids) override;
    HRESULT Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
                   EXCEPINFO *excepInfo, UINT *argErr) override;

    void call(const QList<QJsonValue> &args);
    QString name() const { return m_name; }
    int refs() const { return m_refs; }

private:
    QString m_name;
    int m_refs = 1; // the core's own
};
