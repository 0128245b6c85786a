#pragma once
// Control API of the simulated suite: a bus of processes, each with its own cloud-service proxy, event
// object and local message emitter, all sharing the one configuration store. The cloud service turns every
// "updateCotStatus" call into the "update_cot_status" broadcast and delivers it queued to every process,
// the sender included: a map outside the intranet edition, "name=value&..." text on it.
// The bus may span real processes joined by a local socket. The configuration store stays per process.
#include "hostsimglobal.h"
#include <QList>
#include <QStringList>
#include <QVariant>

namespace hostsim
{

enum class BroadcastMode {
    Deliver, // queued to every process
    Drop,    // counted, never delivered
    Hold,    // kept until releaseHeldBroadcasts
};

// Process 0 is there from the start; reset() leaves only it.
HOSTSIM_API int addBusProcess();
HOSTSIM_API int busProcessCount();
// The process whose services HostApplication hands out: cloudSvrProxy and localMessageCenter.
HOSTSIM_API void setCurrentBusProcess(int process);
HOSTSIM_API int currentBusProcess();

HOSTSIM_API void setBroadcastMode(BroadcastMode mode);
// Delivers the held broadcasts as in Deliver; answers how many.
HOSTSIM_API int releaseHeldBroadcasts();
HOSTSIM_API int droppedBroadcasts();
// Every broadcast the service made, in order, as maps (delivered, held or dropped).
HOSTSIM_API QList<QVariantMap> busBroadcasts();
// Delivers a payload of a test's making queued to one process: through its event object, or as text
// through its local message emitter.
HOSTSIM_API void injectBroadcast(int process, const QVariant &payload);
HOSTSIM_API void injectLocalMessage(int process, const QString &text);

// One real process listens on a local socket name (a path is best: unique per run), the others connect to
// it. Every broadcast delivered here is also sent down the link, and each one the link brings is delivered
// queued to every process here in the form it was made (the map, or the text); a dropped or held broadcast
// crosses only when delivered. The link carries no further: two real processes.
HOSTSIM_API bool listenBusLink(const QString &name);
// Waits up to timeoutMs for the connection.
HOSTSIM_API bool connectBusLink(const QString &name, int timeoutMs);
HOSTSIM_API int busLinkPeerCount();
// Plain text between the linked processes, for a test and its helper to talk; the notes received, in order.
HOSTSIM_API void sendBusLinkNote(const QString &note);
HOSTSIM_API QStringList busLinkNotes();
// Writes what is still buffered, then closes the link; reset() closes it too.
HOSTSIM_API void closeBusLink();

// Makes process current for its lifetime, then restores the one before.
class BusProcessScope
{
public:
    explicit BusProcessScope(int process) : m_previous(currentBusProcess()) { setCurrentBusProcess(process); }
    ~BusProcessScope() { setCurrentBusProcess(m_previous); }
    BusProcessScope(const BusProcessScope &) = delete;
    BusProcessScope &operator=(const BusProcessScope &) = delete;

private:
    int m_previous;
};

} // namespace hostsim
