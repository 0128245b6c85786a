#pragma once
// The simulated library registry behind HostLibraries. Libraries it loaded stay loaded and are never
// unloaded, as the host keeps them for the life of the process.
#include <QHash>
#include <QLibrary>
#include <QSet>
#include <QString>
#include <memory>

class SimLibraries
{
public:
    static SimLibraries &instance();

    bool load(const QString &plugin, const QString &library, const QString &folder);
    QLibrary *library(const QString &name) const;
    void reset();

    QHash<QString, QString> folders;
    QSet<QString> withheld;
    QHash<QString, int> loadRequests;

private:
    QString resolveFolder(const QString &plugin, const QString &folder) const;

    QHash<QString, std::shared_ptr<QLibrary>> m_loaded;
};
