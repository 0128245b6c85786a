#pragma once
// Shared set-up of the gate's tests: the stand-in cloud-service kit with the two AI agreements, and a
// signed-in user.
#include "host/hostfunctions.h"
#include "hostsim/control/account.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/nimbekstub.h"
#include "hostsim/control/reset.h"
#include "nimbekkit.h"
#include <memory>

namespace gatetest
{

constexpr const char *kUser = "u-3003";
constexpr const char *kSession = "sid-gate-secret";

using nimbekkit::kit;

// Back to a signed-in user, the kit knowing both AI agreements and nothing accepted.
inline void resetHostAndKit()
{
    hostsim::reset();
    hostsim::signIn(QString::fromLatin1(kUser), QString::fromLatin1(kSession));
    kit().reset();
    nimbekkit::publishAiAgreements(kit());
}

} // namespace gatetest
