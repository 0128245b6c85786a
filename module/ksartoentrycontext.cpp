#include "ksartoentrycontext.h"
#include "../host/hostapplication.h"
#include "../host/hostfunctions.h"
#include "../host/hostservices.h"
#include "../host/hostskin.h"
#include "../ipc/ksartonimbekapiproxy.h"
#include "ksartoentrylog.h"
#include "ksartoentryutil.h"
#include <QDir>
#include <QResource>

KSartoEntryContext *KSartoEntryContext::instance()
{
    static KSartoEntryContext context;
    return &context;
}

KSartoEntryContext::KSartoEntryContext()
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        m_quitConnection = QObject::connect(
            app, &QCoreApplication::aboutToQuit, app, [this] { releaseApiProxy(); }, Qt::DirectConnection);
    }
}

KSartoEntryContext::~KSartoEntryContext()
{
    // The application outlives an unloaded module: leave no connection into unmapped code.
    QObject::disconnect(m_quitConnection);
}

QString KSartoEntryContext::pluginResourcesDir()
{
    static const QString dir =
        corvo::dirs::resources(QString::fromLatin1(kModuleName), KSartoEntryUtil::moduleAddress());
    return dir;
}

void KSartoEntryContext::initResources()
{
    if (m_resourcesInstalled)
        return;
    m_resourcesInstalled = true;

    const QString module = QString::fromLatin1(kModuleName);
    HostApplication *app = HostApplication::instance();
    if (app && app->translator())
        app->translator()->installPluginTranslation(module, {module}, KSartoEntryUtil::moduleAddress());

    const QString resDir = pluginResourcesDir();
    QResource::registerResource(resDir + QStringLiteral("/mui/default/icons_svg.data"), QString());

    const QString themeDir = QDir(resDir).filePath(QStringLiteral("mui/default/theme"));
    if (HostCloudSkinProxy *skinProxy = KSartoEntryUtil::getCloudSkinProxy()) {
        skinProxy->addSkinSubPackage(module, themeDir, QString());
    } else if (app) {
        for (HostSkin *skin : app->findChildren<HostSkin *>()) {
            if (!skin->hasSubPackage(module))
                skin->addSubPackage(module, themeDir, QString());
        }
    }
}

KSartoNimbek::KSartoNimbekApiProxy *KSartoEntryContext::apiProxy()
{
    if (!m_apiProxy) {
        m_apiProxy = new KSartoNimbek::KSartoNimbekApiProxy;
        m_apiProxy->init();
    }
    return m_apiProxy;
}

void KSartoEntryContext::releaseApiProxy()
{
    if (!m_apiProxy)
        return;
    m_apiProxy->unInit();
    delete m_apiProxy.data();
    m_apiProxy.clear();
}
