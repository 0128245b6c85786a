/*
 * Simulates the configuration store and the skin manager with its theme on one shared
 * SimGateState. Values sit under a key joined from user and key, reads come from memory, and each
 * write hands the whole map to save(). Two flags decide whether the skin manager and its theme are
 * handed out or come back as null.
 */
#include "simgatestate.h"
#include "simmapfile.h"
#include "simvanetheme.h"
#include "host/hostconfigstore.h"
#include "host/hosttheme.h"
#include "host/uikit/vaneskin.h"
#include "hostsim/control/configstore.h"

namespace
{

class SimSkinManager : public VaneSkin
{
public:
    HostTheme *currentTheme() const override
    {
        const SimGateState &st = SimGateState::instance();
        if (!st.themeAvailable)
            return nullptr;
        // Set again at each call because the one theme object is shared and the dark setting may
        // have changed; a caller that kept the pointer sees the new value only after the next call
        // here.
        m_theme.setProperty(QStringLiteral("CommonPalette"), QStringLiteral("is-dark-skin"),
                            SimVaneTheme::instance().isDark() ? 1 : 0);
        return &m_theme;
    }

private:
    mutable HostTheme m_theme;
};

SimSkinManager *simSkinManager()
{
    // Made once and never deleted, so the pointer stays the same while availability is switched
    // off and on.
    static SimSkinManager *manager = new SimSkinManager;
    return manager;
}

} // namespace

SimGateState &SimGateState::instance()
{
    static SimGateState state;
    return state;
}

// Changes memory only: save() is not called, so the store file keeps its contents.
void SimGateState::resetValues()
{
    store.clear();
    storeFile.clear();
    writes = 0;
    skinManagerAvailable = true;
    themeAvailable = true;
    jsonHelperPassesExceptions = false;
}

QString SimGateState::storeKey(const QString &userId, const QString &key)
{
    // The line break keeps the two parts apart: without it user "ab" with key "c" and user "a"
    // with key "bc" would share one entry. A user id must not contain a line break itself.
    return userId + QLatin1Char('\n') + key;
}

void SimGateState::save()
{
    SimMapFile::save(storeFile, store);
}

void SimGateState::load()
{
    store = SimMapFile::load(storeFile);
}

QString corvo::configstore::commonPerfix()
{
    return QStringLiteral("zeloffice/plugins/");
}

QVariant corvo::configstore::flushRead(const QString &key, const QVariant &defaultValue,
                                       const ReadOptions &options)
{
    return SimGateState::instance().store.value(SimGateState::storeKey(options.userId, key), defaultValue);
}

bool corvo::configstore::flushWrite(const QString &key, const QVariant &value, const WriteCallback &callback,
                                    const QVariantMap &extra, const WriteOptions &options)
{
    Q_UNUSED(extra)
    SimGateState &st = SimGateState::instance();
    st.store.insert(SimGateState::storeKey(options.userId, key), value);
    ++st.writes;
    st.save();
    // Runs before flushWrite() returns, after the value is stored and counted, so a callback that
    // reads the key gets the new value.
    if (callback)
        callback(true);
    return true;
}

namespace hostsim
{

void setConfigStoreFile(const QString &path)
{
    SimGateState &st = SimGateState::instance();
    // Set before load(), which reads from this path and replaces the values held so far.
    st.storeFile = path;
    st.load();
}

QVariant configStoreValue(const QString &userId, const QString &key)
{
    return SimGateState::instance().store.value(SimGateState::storeKey(userId, key));
}

// Saves like flushWrite() but leaves the write count alone, so configStoreWriteCount() counts
// flushWrite() calls only.
void setConfigStoreValue(const QString &userId, const QString &key, const QVariant &value)
{
    SimGateState &st = SimGateState::instance();
    st.store.insert(SimGateState::storeKey(userId, key), value);
    st.save();
}

int configStoreWriteCount()
{
    return SimGateState::instance().writes;
}

void setSkinManagerAvailable(bool available)
{
    SimGateState::instance().skinManagerAvailable = available;
}

void setJsonHelperPassesExceptions(bool passes)
{
    SimGateState::instance().jsonHelperPassesExceptions = passes;
}

void setThemeAvailable(bool available)
{
    SimGateState::instance().themeAvailable = available;
}

VaneSkin *skinManager()
{
    return SimGateState::instance().skinManagerAvailable ? simSkinManager() : nullptr;
}

} // namespace hostsim
