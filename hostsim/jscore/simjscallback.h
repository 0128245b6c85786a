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
    HRESULT invoke(const KJSVariantList &arguments) override;

    QString name() const { return m_name; }
    int refs() const { return m_refs; }
    // The page that first passed it on.
    bool hasPage = false;
    JsCallContext page;

private:
    QString m_name;
    int m_refs = 1; // the core's own
};
