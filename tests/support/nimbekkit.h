#pragma once
// The stand-in cloud-service kit where the simulated host lays it out, and the two AI agreements it
// publishes.
#include "host/hostfunctions.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/nimbekstub.h"

namespace nimbekkit
{

constexpr int kServiceId = 201;
constexpr int kPrivacyId = 202;

inline QString libraryPath()
{
    return hostsim::pluginsDir() + QStringLiteral("/nimbekapi/") +
           corvo::getLibFileName(QStringLiteral("nimbekapi"));
}

// The process's one control of the kit, the same loaded library the module uses.
inline nimbekstub::Control &kit()
{
    static nimbekstub::Control control(libraryPath());
    return control;
}

inline void publishAiAgreements(nimbekstub::Control &control)
{
    control.setAgreement("zel_ai_service", kServiceId);
    control.setAgreement("zel_ai_service_privacy", kPrivacyId);
}

} // namespace nimbekkit
