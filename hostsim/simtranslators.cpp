/*
 * Installs Qt translators from a module's resource folder and records the requests that pass the
 * address check.
 */
#include "simtranslators.h"
#include "host/hostfunctions.h"
#include "hostsimstate.h"
#include <QCoreApplication>
#include <QTranslator>
#include <dlfcn.h>

bool SimTranslators::installPluginTranslation(const QString &moduleName, const QStringList &names,
                                              const void *addressInModule)
{
    // The host finds the calling module by an address inside it.
    Dl_info info{};
    // dladdr() returns 0 when no loaded module contains the address; such a call is not recorded.
    if (!addressInModule || dladdr(addressInModule, &info) == 0 || !info.dli_fname)
        return false;
    auto &st = HostSimState::instance();
    st.translationInstalls.append(moduleName);
    bool any = false;
    const QString folder = corvo::dirs::resources(moduleName, addressInModule) + QStringLiteral("/mui/default");
    for (const QString &name : names) {
        // Installed translators live on as children of the application. One loaded name out of
        // three is enough for a true result.
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator))
            any = true;
        else
            delete translator;
    }
    return any;
}
