/*
 * Keeps a key-value map in step with one file by streaming the whole map at each change; a file
 * that cannot be opened is passed over without a report.
 */
#include "simmapfile.h"
#include <QDataStream>
#include <QFile>

void SimMapFile::insert(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
    save();
}

void SimMapFile::remove(const QString &key)
{
    m_values.remove(key);
    save();
}

void SimMapFile::setPath(const QString &path)
{
    m_path = path;
    // Emptied before the file is opened, so an unreadable file does not leave the previous file's
    // values behind.
    m_values.clear();
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    QDataStream in(&f);
    in >> m_values;
}

void SimMapFile::clear()
{
    m_values.clear();
    m_path.clear();
}

void SimMapFile::save() const
{
    if (m_path.isEmpty())
        return;
    QFile f(m_path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QDataStream out(&f);
    out << m_values;
}
