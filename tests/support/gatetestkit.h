#pragma once
// Shared set-up of the gate's tests: the stand-in cloud-service kit, as the module loads it, with the two AI
// agreements and a signed-in user.
#include "host/hostfunctions.h"
#include "hostsim/control/account.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/nimbekstub.h"
#include "hostsim/control/reset.h"
#include <memory>

namespace gatetest
{

constexpr const char *kUser = "u-3003";
constexpr const char *kSession = "sid-gate-secret";
constexpr int kServiceId = 201;
constexpr int kPrivacyId = 202;

inline nimbekstub::Control &kit()
{
    static std::unique_ptr<nimbekstub::Control> control;
    if (!control)
        control =
            std::make_unique<nimbekstub::Control>(hostsim::pluginsDir() + QStringLiteral("/nimbekapi/") +
                                                  corvo::getLibFileName(QStringLiteral("nimbekapi")));
    return *control;
}

// Back to a signed-in user, the kit knowing both AI agreements and nothing accepted.
inline void resetHostAndKit()
{
    hostsim::reset();
    hostsim::signIn(QString::fromLatin1(kUser), QString::fromLatin1(kSession));
    kit().reset();
    kit().setAgreement("zel_ai_service", kServiceId);
    kit().setAgreement("zel_ai_service_privacy", kPrivacyId);
}

} // namespace gatetest
