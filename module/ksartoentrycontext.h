#pragma once
// Module-wide context: installs translations, icons and the skin package once, and owns the single
// cloud-kit proxy from first use to the application's quit.
#include <QMetaObject>
#include <QPointer>
#include <QString>

class KSartoEntryContext
{
public:
    static KSartoEntryContext *instance();
    ~KSartoEntryContext();

    void initResources();
    bool resourcesInstalled() const { return m_resourcesInstalled; }
    void releaseApiProxy();

    // The module's resources folder, computed once per process.
    static QString pluginResourcesDir();

private:
    KSartoEntryContext();
    bool m_resourcesInstalled = false;
    QMetaObject::Connection m_quitConnection;
};
