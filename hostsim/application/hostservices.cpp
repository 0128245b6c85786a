// Out-of-line destructors: they anchor the interfaces' vtables and type information in the host.
#include "host/hostservices.h"

HostDomainMgr::~HostDomainMgr() = default;
HostDataCollector::~HostDataCollector() = default;
HostTranslators::~HostTranslators() = default;
HostAppObject::~HostAppObject() = default;
HostCloudSvrProxy::~HostCloudSvrProxy() = default;
HostLocalMessageCenter::~HostLocalMessageCenter() = default;
