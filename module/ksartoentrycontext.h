#pragma once
// Module-wide context: installs translations, icons and the skin package once, and owns the single
// cloud-kit proxy from first use to the application's quit or the unload. What it installs goes with it.
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

class QTranslator;

namespace KSartoNimbek
{
class KSartoNimbekApiProxy;
}

class KSartoEntryContext
{
public:
    static KSartoEntryContext *instance();
    ~KSartoEntryContext();

    void initResources();
    bool resourcesInstalled() const { return m_resourcesInstalled; }
    // The host's installPluginTranslation for the module; what it installs is removed at unload. False
    // without the application object or its translator.
    bool installTranslation();
    // The cloud-kit proxy, created and initialised on first use; a failed init is not retried while it lives.
    KSartoNimbek::KSartoNimbekApiProxy *apiProxy();
    void releaseApiProxy();

    // The module's resources folder, computed once per process.
    static QString pluginResourcesDir();

private:
    KSartoEntryContext();
    QPointer<KSartoNimbek::KSartoNimbekApiProxy> m_apiProxy;
    bool m_resourcesInstalled = false;
    QMetaObject::Connection m_quitConnection;
    QList<QPointer<QTranslator>> m_translators;
    QString m_iconsResourceFile; // empty unless registered
};
