#pragma once
// The simulated settings stores: values by full key "<store>/<groups>/<key>", optionally kept in a file.
#include <QMap>
#include <QString>
#include <QVariant>

class SimSettings
{
public:
    static SimSettings &instance();

    QVariant value(const QString &fullKey, const QVariant &defaultValue = QVariant()) const
    {
        return m_values.value(fullKey, defaultValue);
    }
    bool contains(const QString &fullKey) const { return m_values.contains(fullKey); }
    void setValue(const QString &fullKey, const QVariant &value);
    void remove(const QString &fullKey);
    void setFile(const QString &path);
    void reset();

private:
    QMap<QString, QVariant> m_values;
    QString m_file;
};
