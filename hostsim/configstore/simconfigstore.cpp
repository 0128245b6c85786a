/*
 * Backs the corvo::configstore calls and the hostsim control functions with one shared store, so a
 * value planted by a test is what flushRead returns. Both sides build their keys the same way.
 * Only flushWrite raises the write count; setConfigStoreValue leaves it alone.
 */
#include "simconfigstore.h"
#include "host/hostconfigstore.h"
#include "hostsim/control/configstore.h"
#include "hostsim/simresetlist.h"

namespace
{
// Built during static initialisation; the lambda looks the singleton up only when it runs.
const SimResetList::Entry joined([] { SimConfigStore::instance().reset(); });
}

SimConfigStore &SimConfigStore::instance()
{
    static SimConfigStore store;
    return store;
}

QString SimConfigStore::storeKey(const QString &userId, const QString &key)
{
    // The line feed keeps user "a" with key "bc" ("a\nbc") apart from user "ab" with key "c"
    // ("ab\nc").
    return userId + QLatin1Char('\n') + key;
}

QVariant SimConfigStore::value(const QString &userId, const QString &key, const QVariant &defaultValue) const
{
    return m_values.value(storeKey(userId, key), defaultValue);
}

void SimConfigStore::setValue(const QString &userId, const QString &key, const QVariant &value)
{
    m_values.insert(storeKey(userId, key), value);
}

void SimConfigStore::setFile(const QString &path)
{
    m_values.setPath(path);
}

void SimConfigStore::reset()
{
    m_values.clear();
    writes = 0;
}

QString corvo::configstore::commonPerfix()
{
    return QStringLiteral("zeloffice/plugins/");
}

QVariant corvo::configstore::flushRead(const QString &key, const QVariant &defaultValue,
                                       const ReadOptions &options)
{
    return SimConfigStore::instance().value(options.userId, key, defaultValue);
}

bool corvo::configstore::flushWrite(const QString &key, const QVariant &value, const WriteCallback &callback,
                                    const QVariantMap &extra, const WriteOptions &options)
{
    Q_UNUSED(extra)
    SimConfigStore &store = SimConfigStore::instance();
    // Counts calls, not changes: writing an equal value again still adds one.
    ++store.writes;
    store.setValue(options.userId, key, value);
    // Runs before flushWrite returns and after the value is stored, so a read inside the callback
    // sees it.
    if (callback)
        callback(true);
    return true;
}

namespace hostsim
{

void setConfigStoreFile(const QString &path)
{
    SimConfigStore::instance().setFile(path);
}

QVariant configStoreValue(const QString &userId, const QString &key)
{
    return SimConfigStore::instance().value(userId, key);
}

void setConfigStoreValue(const QString &userId, const QString &key, const QVariant &value)
{
    SimConfigStore::instance().setValue(userId, key, value);
}

int configStoreWriteCount()
{
    return SimConfigStore::instance().writes;
}

} // namespace hostsim
