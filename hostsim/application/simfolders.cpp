#include "simfolders.h"
#include "hostsim/control/folders.h"
#include "hostsim/simresetlist.h"
#include <QDir>
#include <QFile>

namespace
{

bool copyTree(const QString &from, const QString &to)
{
    QDir src(from);
    // A missing source gives false before anything is created.
    if (!src.exists())
        return false;
    // QFile::copy creates no directories, so the target must exist first.
    QDir().mkpath(to);
    bool ok = true;
    for (const QFileInfo &fi : src.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        const QString target = to + QLatin1Char('/') + fi.fileName();
        // The copy stands left of && so that it runs even after an earlier failure; the remaining
        // entries are still tried.
        if (fi.isDir())
            ok = copyTree(fi.absoluteFilePath(), target) && ok;
        else
            ok = QFile::copy(fi.absoluteFilePath(), target) && ok;
    }
    return ok;
}

QString &resourcesRootSetting()
{
    static QString path; // empty: the copy below the root
    return path;
}
const SimResetList::Entry joined([] { resourcesRootSetting().clear(); });

} // namespace

SimFolders &SimFolders::instance()
{
    static SimFolders folders;
    return folders;
}

QString SimFolders::root()
{
    if (!m_root)
        layOut();
    return m_root->path();
}

void SimFolders::layOut()
{
    // QTemporaryDir replaces the X's with a unique suffix and removes the tree when the static
    // SimFolders is destroyed at exit.
    m_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/hostsim-XXXXXX"));
    const QString base = m_root->path();
    QDir().mkpath(base + QStringLiteral("/office/frameworks/addons"));
    QDir().mkpath(base + QStringLiteral("/office/plugins"));
    QDir().mkpath(base + QStringLiteral("/office/resources"));
    // The module's built resources, where the host would install them.
    copyTree(QStringLiteral(SARTO_BUILD_RESOURCES_DIR),
             base + QStringLiteral("/office/resources/ksartoentrylite"));
    // Stand-in libraries under the folders the host would hand out for them.
    copyTree(QStringLiteral(SARTO_BUILD_STUBS_DIR) + QStringLiteral("/kzelcloudskin"),
             base + QStringLiteral("/office/frameworks/addons/kzelcloudskin"));
    copyTree(QStringLiteral(SARTO_BUILD_STUBS_DIR) + QStringLiteral("/nimbekapi"),
             base + QStringLiteral("/office/plugins/nimbekapi"));
    copyTree(QStringLiteral(SARTO_BUILD_STUBS_DIR) + QStringLiteral("/ksartoclient"),
             base + QStringLiteral("/office/frameworks/addons/ksartosdk"));
}

namespace hostsim
{

QString rootDir()
{
    return SimFolders::instance().root();
}

QString installRootDir()
{
    return rootDir() + QStringLiteral("/office");
}

QString frameworksDir()
{
    return installRootDir() + QStringLiteral("/frameworks");
}

QString resourcesRoot()
{
    const QString &path = resourcesRootSetting();
    return path.isEmpty() ? installRootDir() + QStringLiteral("/resources") : path;
}

void setResourcesRoot(const QString &path)
{
    resourcesRootSetting() = path;
}

QString pluginsDir()
{
    return installRootDir() + QStringLiteral("/plugins");
}

} // namespace hostsim
