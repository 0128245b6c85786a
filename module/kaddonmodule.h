#pragma once
// Locating an add-on module of the suite (the cloud-skin module) by folder candidates and version tag.
#include <QString>

class HostCloudSkinProxy;

struct ModuleVersion {
    quint32 major = 0;
    quint32 minor = 0;
    quint32 patch = 0;
};

struct AddonModuleInfo {
    QString moduleName;
    QString libraryBaseName;
    QString requiredVersion;
    QString tagFileName;
};

namespace KAddonModule
{
const AddonModuleInfo &cloudSkinModuleInfo();
ModuleVersion parseModuleVersion(const QString &text);
// The library file in folder when its tag's major version matches, else empty.
QString checkModuleFile(const QString &folder, const QString &libraryBaseName, const QString &requiredVersion,
                        const QString &tagFileName = QStringLiteral("version.tag"));
QString findAddonModulePath(const AddonModuleInfo &info);
HostCloudSkinProxy *getCloudSkinProxy();
} // namespace KAddonModule
