/*
 * Serves configuration from memory: one manager for keyed values with an update signal, and one
 * store of sections with watches. Setting a value notifies nobody; a test sets it first and then
 * calls emitOnlineCfgUpdate or fireBizConfigWatch, so receivers read the new text. Both stores are
 * emptied by the shared reset.
 */
#include "simonlineconfig.h"
#include "host/korvanapplication.h"
#include "hostsim/control/onlineconfig.h"
#include "hostsim/simresetlist.h"

namespace
{
const SimResetList::Entry joined([] {
    SimOnlineCfgMgr::instance().reset();
    SimBizConfig::instance().reset();
});
} // namespace

KOrvanOnlineCfgMgr::~KOrvanOnlineCfgMgr() = default;

KOrvanApplication::KOrvanApplication(int &argc, char **argv) : QApplication(argc, argv) {}

KOrvanApplication::~KOrvanApplication() = default;

// Callers must expect null, which they get while the manager is switched off.
KOrvanOnlineCfgMgr *KOrvanApplication::getOnlineCfgMgr() const
{
    SimOnlineCfgMgr &mgr = SimOnlineCfgMgr::instance();
    return mgr.available ? &mgr : nullptr;
}

SimOnlineCfgMgr &SimOnlineCfgMgr::instance()
{
    static SimOnlineCfgMgr mgr;
    return mgr;
}

void SimOnlineCfgMgr::reset()
{
    available = true;
    values.clear();
    // Receivers of an earlier test are gone or no longer wanted.
    m_notifier.disconnect();
}

SimBizConfig &SimBizConfig::instance()
{
    static SimBizConfig config;
    return config;
}

void SimBizConfig::reset()
{
    sections.clear();
    watches.clear();
}

// Refuses a watch without section, receiver or slot name. Equal watches are not merged, so one
// added twice is called twice.
bool corvo::bizconfig::addWatch(const corvo::cloudconfig::WatchInfo &watch)
{
    if (watch.section.isEmpty() || !watch.receiver || watch.slotName.isEmpty())
        return false;
    SimBizConfig::instance().watches.append(watch);
    return true;
}

// The default is for a section never set; one set to empty text returns that empty text.
QString corvo::bizconfig::getStringValue(const QString &section, const QString &defaultValue)
{
    return SimBizConfig::instance().sections.value(section, defaultValue);
}

namespace hostsim
{

void setOnlineCfgMgrAvailable(bool available)
{
    SimOnlineCfgMgr::instance().available = available;
}

void setOnlineConfigValue(const QString &key, const QString &text)
{
    SimOnlineCfgMgr::instance().values.insert(key, text);
}

void emitOnlineCfgUpdate()
{
    SimOnlineCfgMgr::instance().emitUpdate();
}

void setBizConfigValue(const QString &section, const QString &text)
{
    SimBizConfig::instance().sections.insert(section, text);
}

// Calls are queued, so a slot runs only once its receiver's thread processes events, not before
// this returns. Watches whose receiver is gone are passed over. The slot name must be bare,
// without parentheses, as invokeMethod expects.
void fireBizConfigWatch(const QString &section)
{
    for (const corvo::cloudconfig::WatchInfo &watch : qAsConst(SimBizConfig::instance().watches)) {
        if (watch.section == section && watch.receiver)
            QMetaObject::invokeMethod(watch.receiver.data(), watch.slotName.toLatin1().constData(),
                                      Qt::QueuedConnection);
    }
}

// Watches whose receiver is gone stay in the list but are not counted.
int bizConfigWatchCount(const QString &section)
{
    int count = 0;
    for (const corvo::cloudconfig::WatchInfo &watch : qAsConst(SimBizConfig::instance().watches))
        count += watch.section == section && watch.receiver ? 1 : 0;
    return count;
}

} // namespace hostsim
