#pragma once
// Persistence of the simulated stores: a whole value map in one file, so a later process reads back what
// an earlier one wrote. An empty path means memory only.
#include <QMap>
#include <QString>
#include <QVariant>

class SimMapFile
{
public:
    static void save(const QString &path, const QMap<QString, QVariant> &values);
    // Empty when the path is empty or the file cannot be read.
    static QMap<QString, QVariant> load(const QString &path);
};
