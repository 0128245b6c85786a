#include "simmapfile.h"
#include <QDataStream>
#include <QFile>

void SimMapFile::save(const QString &path, const QMap<QString, QVariant> &values)
{
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QDataStream out(&f);
    out << values;
}

QMap<QString, QVariant> SimMapFile::load(const QString &path)
{
    QMap<QString, QVariant> values;
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return values;
    QDataStream in(&f);
    in >> values;
    return values;
}
