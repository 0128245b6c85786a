#pragma once
// The value map of a simulated store, kept whole in one file when the store has one, so a later process
// reads back what an earlier one wrote. Without a file it lives in memory only.
#include <QMap>
#include <QString>
#include <QVariant>

class SimMapFile
{
public:
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const
    {
        return m_values.value(key, defaultValue);
    }
    bool contains(const QString &key) const { return m_values.contains(key); }
    // Each change writes the whole map to the file.
    void insert(const QString &key, const QVariant &value);
    void remove(const QString &key);
    // Replaces the values with what the file holds (nothing when it cannot be read); empty: memory only.
    void setPath(const QString &path);
    // No values, no file.
    void clear();

private:
    void save() const;

    QMap<QString, QVariant> m_values;
    QString m_path;
};
