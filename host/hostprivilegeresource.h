#pragma once
// The host's remote reminder resources and its notice for a banned AI use.
#include "hostglobal.h"
#include <QVariantMap>

// State of a reminder configuration fetch as the host reports it; 0 carries data.
enum VesperStatus : int { VesperStatusData = 0 };

class HOST_API HostPrivilegeResource
{
public:
    // Shows the host's notice for a banned use; params carry "reportInfo".
    static bool CheckAIPrivilegeForbid(const QVariantMap &params);
};
