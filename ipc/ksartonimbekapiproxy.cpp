/*
 * Finds the kit library through the host's plug-in manager, resolves its three exports and passes
 * encoded requests to it. Control runs from init through loadLib to libraryPath; call and unInit
 * then work through the function pointers that loadLib stored. The order is init, any number of
 * calls, unInit, then destruction, because the destructor sorts out the callback wrappers left as
 * children.
 */
#include "ksartonimbekapiproxy.h"
#include "host/hostapplication.h"
#include "host/hostfunctions.h"
#include "host/hostpluginmanager.h"
#include "ksartonimbekcallbackwrapper.h"
#include "module/ksartoentrylog.h"
#include <QDir>
#include <QFileInfo>

namespace KSartoNimbek
{

KSartoNimbekApiProxy::KSartoNimbekApiProxy(QObject *parent) : QObject(parent) {}

KSartoNimbekApiProxy::~KSartoNimbekApiProxy()
{
    // Gone after unInit, when the kit holds no wrapper any more. A wrapper the kit let go of last, on its own
    // thread, still waits for its deferred delete, which may come after an unload: it goes now. One that a
    // handler still holds stays with the handler.
    const auto wrappers = findChildren<KSartoNimbekCallbackWrapper *>(QString(), Qt::FindDirectChildrenOnly);
    // The list is a snapshot, so deleting children while walking it is fine. Detaching the others
    // matters: QObject's destructor deletes remaining children, and a handler's shared reference
    // would later release the same wrapper a second time.
    for (KSartoNimbekCallbackWrapper *wrapper : wrappers) {
        if (wrapper->isReleased())
            delete wrapper;
        else
            wrapper->setParent(nullptr);
    }
}

QString KSartoNimbekApiProxy::libraryPath() const
{
    HostApplication *app = HostApplication::instance();
    HostPluginManager *pluginMgr = app ? app->getPluginMgr() : nullptr;
    if (!pluginMgr) {
        SARTO_WARNING(
            app ? QStringLiteral("no cloud-service kit: the host application hands out no plug-in manager")
                : QStringLiteral("no cloud-service kit: no host application (the application object is "
                                 "no HostApplication)"));
        return QString();
    }
    const QString folder = pluginMgr->getPluginPath(QStringLiteral("nimbekapi"), true);
    if (folder.isEmpty())
        return QString();
    const QString path = folder + QDir::separator() + corvo::getLibFileName(QStringLiteral("nimbekapi"));
    // An absent file gives the same empty path as an absent folder, so loadLib has one failure to
    // test and never tries to load it.
    return QFileInfo::exists(path) ? path : QString();
}

bool KSartoNimbekApiProxy::loadLib()
{
    // Loaded is not enough: a library that lacks an export stays unusable on every later attempt.
    if (m_library.isLoaded())
        return m_funcNimbekApiInit && m_funcNimbekApiFree && m_funcNimbekApiCall;
    const QString path = libraryPath();
    SARTO_INFO(QStringLiteral("path: %1").arg(path));
    if (path.isEmpty())
        return false;
    m_library.setFileName(path);
    if (!m_library.load()) {
        SARTO_INFO(QStringLiteral("load error"));
        return false;
    }
    // resolve gives null for a missing export, and the casts must match the signatures declared in
    // inimbekapicallback.h, since nothing checks them at run time.
    m_funcNimbekApiInit = reinterpret_cast<NimbekApiInitFunc>(m_library.resolve("NimbekApiInit"));
    m_funcNimbekApiFree = reinterpret_cast<NimbekApiFreeFunc>(m_library.resolve("NimbekApiFree"));
    m_funcNimbekApiCall = reinterpret_cast<NimbekApiCallFunc>(m_library.resolve("NimbekApiCall"));
    if (m_funcNimbekApiInit && m_funcNimbekApiFree && m_funcNimbekApiCall)
        return true;
    SARTO_INFO(QStringLiteral("resolve failed."));
    return false;
}

bool KSartoNimbekApiProxy::init()
{
    if (!loadLib()) {
        SARTO_INFO(QStringLiteral("loadLib failed"));
        return false;
    }
    if (!m_funcNimbekApiInit) {
        SARTO_INFO(QStringLiteral("m_funcNimbekApiInit is nullptr"));
        return false;
    }
    m_funcNimbekApiInit();
    SARTO_INFO(QStringLiteral("QLMNimbekApiProxy init successed"));
    return true;
}

bool KSartoNimbekApiProxy::call(const QString &method, const QByteArray &argument,
                                std::weak_ptr<INimbekApiCallback<QByteArray>> callback)
{
    // The pointer stays null until loadLib has resolved it, so a call made before a successful
    // init is refused here.
    if (!m_funcNimbekApiCall) {
        SARTO_INFO(QStringLiteral("m_funcNimbekApiCall is nullptr"));
        return false;
    }
    m_funcNimbekApiCall(method, argument, callback);
    // True means only that the request was handed over; the outcome arrives through the callback.
    return true;
}

void KSartoNimbekApiProxy::unInit()
{
    if (!m_library.isLoaded()) {
        SARTO_INFO(QStringLiteral("lib not loaded"));
        return;
    }
    if (!m_funcNimbekApiFree) {
        SARTO_INFO(QStringLiteral("m_funcNimbekApiFree is nullptr"));
        return;
    }
    // The library itself stays loaded, so a later init skips the path lookup and reuses the
    // resolved exports.
    m_funcNimbekApiFree();
    SARTO_INFO(QStringLiteral("QLMNimbekApiProxy unInit successed"));
}

} // namespace KSartoNimbek
