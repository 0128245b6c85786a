// The simulated device information and the corvo:: client identity, with their control functions.
#include "host/hostdeviceinfo.h"
#include "host/hostfunctions.h"
#include "hostsim/control/device.h"
#include "hostsim/simresetlist.h"
#include <atomic>

namespace
{
// One shared state behind both the device queries and the corvo:: functions. The counter covers
// device queries only; client lookups leave it alone.
struct DeviceState {
    hostsim::DeviceInfo device;
    hostsim::ClientInfo client;
    // Atomic so that queries from several threads are counted without loss.
    std::atomic<int> reads{0};
};

DeviceState &state()
{
    static DeviceState s;
    return s;
}

const SimResetList::Entry joined([] {
    state().device = hostsim::DeviceInfo();
    state().client = hostsim::ClientInfo();
    state().reads = 0;
});
} // namespace

QString HostDeviceInfo::getVersion()
{
    ++state().reads;
    return state().device.version;
}

QString HostDeviceInfo::getMC()
{
    ++state().reads;
    return state().device.mc;
}

QString HostDeviceInfo::getHdid()
{
    ++state().reads;
    return state().device.hdid;
}

QString corvo::info::version()
{
    return state().client.version;
}

QString corvo::product::distribNumber()
{
    return state().client.distribNumber;
}

// With "en_US" stored, format 1 gives "en_US" and any other format gives "en-US". The replacement
// edits a local copy, so the stored value keeps its underscore.
QString corvo::i18n::language(int format, bool displayed)
{
    Q_UNUSED(displayed)
    QString language = state().client.language;
    // Format 0 is the dashed form.
    return format == 1 ? language : language.replace(QLatin1Char('_'), QLatin1Char('-'));
}

void hostsim::setDeviceInfo(const DeviceInfo &info)
{
    // The read count carries on across a change of device; the reset is what zeroes it.
    state().device = info;
}

int hostsim::deviceInfoReads()
{
    return state().reads;
}

void hostsim::setClientInfo(const ClientInfo &info)
{
    state().client = info;
}
