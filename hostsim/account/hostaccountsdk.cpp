// Out-of-line destructors: they anchor the interfaces' vtables and type information in the host.
#include "host/hostaccountsdk.h"

HostAccount::~HostAccount() = default;
HostAuthProvider::~HostAuthProvider() = default;
HostAccountSdk::~HostAccountSdk() = default;
