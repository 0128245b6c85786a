/*
 * Finds an add-on library on disk and fetches the cloud-skin object from it. getCloudSkinProxy
 * prefers a module that is already loaded; otherwise findAddonModulePath picks candidate folders
 * and checkModuleFile accepts one by its library file and version tag. The accepted path is then
 * loaded and its exported getter called.
 */
#include "kaddonmodule.h"
#include "host/hostapplication.h"
#include "host/hostfunctions.h"
#include "host/hostpluginmanager.h"
#include "host/hostskin.h"
#include "platform/winapi.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTextStream>

namespace KAddonModule
{

const AddonModuleInfo &cloudSkinModuleInfo()
{
    static const AddonModuleInfo info{QStringLiteral("kzelcloudskin"), QStringLiteral("kzelcloudskin"),
                                      QStringLiteral("1.0.0"), QStringLiteral("version.tag")};
    return info;
}

ModuleVersion parseModuleVersion(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // "1.0.0" gives 1, 0, 0, but "1.0" has too few parts and gives 0, 0, 0; a part that is not a
    // number becomes 0.
    if (parts.size() != 3)
        return {};
    return {parts.at(0).toUInt(), parts.at(1).toUInt(), parts.at(2).toUInt()};
}

namespace
{
ModuleVersion requiredVersionOf(const QString &text)
{
    // Parsed once per text: in practice one text per process.
    static QMutex mutex;
    static QHash<QString, ModuleVersion> parsed;
    QMutexLocker lock(&mutex);
    auto it = parsed.find(text);
    if (it == parsed.end())
        it = parsed.insert(text, parseModuleVersion(text));
    // Returned by value while the lock is held, so a later insert that rehashes cannot disturb the
    // caller's result.
    return it.value();
}

QString addonsFolder(const QString &frameworks, const QString &moduleName)
{
    return QDir::toNativeSeparators(QStringLiteral("%1/addons/%2").arg(frameworks, moduleName));
}
} // namespace

QString checkModuleFile(const QString &folder, const QString &libraryBaseName, const QString &requiredVersion,
                        const QString &tagFileName)
{
    if (folder.isEmpty())
        return {};
    const QString file = folder + QDir::separator() + corvo::getLibFileName(libraryBaseName);
    if (!QFileInfo::exists(file))
        return {};
    const ModuleVersion required = requiredVersionOf(requiredVersion);
    ModuleVersion found;
    QFile tag(folder + QDir::separator() + tagFileName);
    if (tag.exists() && tag.open(QIODevice::ReadOnly | QIODevice::Text))
        found = parseModuleVersion(QTextStream(&tag).readLine());
    // With "1.0.0" required, a tag of "1.4.2" passes and "2.0.0" does not. A missing or malformed
    // tag leaves found at 0.0.0, which fails that requirement.
    return found.major == required.major ? file : QString();
}

QString findAddonModulePath(const AddonModuleInfo &info)
{
    QString folder =
        QDir::toNativeSeparators(ambrel::pluginconfig::getPluginPath(info.moduleName, QString()));
    if (folder.isEmpty()) {
        HostApplication *app = HostApplication::instance();
        HostPluginManager *pluginMgr = app ? app->getPluginMgr() : nullptr;
        // Without a plug-in manager the search ends here; the add-ons folder is not tried.
        if (!pluginMgr)
            return {};
        folder = QDir::toNativeSeparators(pluginMgr->getPluginPath(info.moduleName, true));
    }
    const QString frameworks = QDir::toNativeSeparators(corvo::dirs::frameworks());
    const QString root = QDir::toNativeSeparators(corvo::dirs::officeInstallRoot());
    // A folder inside the install root but outside the frameworks folder is replaced before the
    // first check, so its own contents are never looked at.
    if (folder.startsWith(root) && !folder.startsWith(frameworks))
        folder = addonsFolder(frameworks, info.moduleName);
    QString hit = checkModuleFile(folder, info.libraryBaseName, info.requiredVersion, info.tagFileName);
    if (!hit.isEmpty())
        return hit;
    // Second try for an empty folder or one outside the install root; a folder under frameworks
    // has just been checked.
    if (!folder.startsWith(frameworks)) {
        folder = addonsFolder(frameworks, info.moduleName);
        hit = checkModuleFile(folder, info.libraryBaseName, info.requiredVersion, info.tagFileName);
    }
    return hit;
}

HostCloudSkinProxy *getCloudSkinProxy()
{
    const AddonModuleInfo &info = cloudSkinModuleInfo();
    const QByteArray libName = corvo::getLibFileName(info.libraryBaseName).toLocal8Bit();
    HMODULE module = GetModuleHandleA(libName.constData());
    // A module found under its bare name is used as it is, with no path search or version check.
    if (!module) {
        // Static, so the search runs once and later calls reuse its result.
        static const QString modulePath = findAddonModulePath(info);
        if (modulePath.isEmpty())
            return nullptr;
        const QByteArray path = QFile::encodeName(modulePath);
        module = GetModuleHandleA(path.constData());
        if (!module)
            module = LoadLibraryA(path.constData());
    }
    auto getter = reinterpret_cast<GetZelCloudSkinProxyFn>(GetProcAddress(module, "getZelCloudSkinProxy"));
    return getter ? getter() : nullptr;
}

} // namespace KAddonModule
