#pragma once
#include "hostglobal.h"
#include <QString>

class QLibrary;

// The host's registry of the libraries its plug-ins bring: a plug-in's library is loaded once from the
// plug-in's folder and then handed out by name. The registry keeps every library it loaded.
class HOST_API HostLibraries
{
public:
    // Loads lib<library>.so of plugin from folder; a relative folder lies below the host's frameworks folder.
    static bool loadPluginLibrary(const QString &plugin, const QString &library, const QString &folder);
    // The loaded library of that name, or null.
    static QLibrary *library(const QString &name);
};
