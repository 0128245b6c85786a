/*
 * Loads a module's translation files into the application and notes the module's name for tests to
 * read. The caller's address must first resolve to a loaded library; the named files are then
 * looked up in that module's mui/default folder.
 */
#include "simtranslators.h"
#include "host/hostfunctions.h"
#include "hostsim/control/translators.h"
#include "hostsim/simresetlist.h"
#include <QCoreApplication>
#include <QTranslator>
#include <dlfcn.h>

namespace
{
const SimResetList::Entry joined([] { SimTranslators::instance()->installs.clear(); });
}

SimTranslators *SimTranslators::instance()
{
    static auto *translators = new SimTranslators;
    return translators;
}

bool SimTranslators::installPluginTranslation(const QString &moduleName, const QStringList &names,
                                              const void *addressInModule)
{
    // The host finds the calling module by an address inside it.
    Dl_info info{};
    if (!addressInModule || dladdr(addressInModule, &info) == 0 || !info.dli_fname)
        return false;
    // Noted before a file is tried, so a call whose files all fail to load still counts.
    installs.append(moduleName);
    bool any = false;
    const QString folder =
        corvo::dirs::resources(moduleName, addressInModule) + QStringLiteral("/mui/default");
    for (const QString &name : names) {
        // The application owns an installed translator; a reset clears the list of names but does
        // not uninstall it.
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator))
            any = true;
        else
            delete translator;
    }
    // One installed file is enough for true; an empty list of names gives false.
    return any;
}

int hostsim::translationInstallCount()
{
    return SimTranslators::instance()->installs.size();
}

QStringList hostsim::translationInstalls()
{
    return SimTranslators::instance()->installs;
}
