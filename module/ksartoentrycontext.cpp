#include "ksartoentrycontext.h"
#include "host/hostapplication.h"
#include "host/hostfunctions.h"
#include "host/hostservices.h"
#include "host/hostskin.h"
#include "ipc/ksartonimbekapiproxy.h"
#include "ksartoentrylog.h"
#include "ksartoentryutil.h"
#include <QDir>
#include <QResource>
#include <QTranslator>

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
    // The kit must stop calling into the module while its code is still mapped. After the application's
    // quit the proxy has gone already; once the application object has gone, the kit's end is the host's.
    if (QCoreApplication::instance())
        releaseApiProxy();
    // Deleting a translator takes it out of the application; one the application deleted has cleared.
    for (const QPointer<QTranslator> &translator : qAsConst(m_translators))
        delete translator.data();
    // Registered again by the next load.
    if (!m_iconsResourceFile.isEmpty())
        QResource::unregisterResource(m_iconsResourceFile, QString());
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
    installTranslation();

    const QString resDir = pluginResourcesDir();
    const QString iconsFile = resDir + QStringLiteral("/mui/default/icons_svg.data");
    if (QResource::registerResource(iconsFile, QString()))
        m_iconsResourceFile = iconsFile;
    else
        SARTO_WARNING(
            QStringLiteral("icons missing: cannot register %1, dialogs show no icons").arg(iconsFile));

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

bool KSartoEntryContext::installTranslation()
{
    HostApplication *app = HostApplication::instance();
    HostTranslators *translators = app ? app->translator() : nullptr;
    if (!translators)
        return false;
    // The host answers no handle: what it installs shows as new translators among the application's children.
    const auto children = [app] {
        return app->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly);
    };
    const QList<QTranslator *> before = children();
    const QString module = QString::fromLatin1(kModuleName);
    // An installation without its catalogue still works, in the source texts: say so once per install call.
    if (!translators->installPluginTranslation(module, {module}, KSartoEntryUtil::moduleAddress()))
        SARTO_WARNING(
            QStringLiteral("translations missing: no %1.qm in %2/mui/default, texts stay untranslated")
                .arg(module, pluginResourcesDir()));
    for (QTranslator *translator : children()) {
        if (!before.contains(translator))
            m_translators.append(translator);
    }
    return true;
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
