/*
 * Models several processes inside one: process 0 uses the ordinary singletons, the others are
 * pairs of proxy and message centre owned by the bus. relay turns an updateCotStatus call into a
 * broadcast and, by the mode, delivers, drops or holds it. Delivery queues the payload for each
 * process and also sends it down the link if one exists, so receivers see nothing until the event
 * loop runs. What arrives over the link enters at deliverHere, which does not send it on and so
 * prevents an echo.
 */
#include "simbus.h"
#include "host/hostfunctions.h"
#include "hostsim/application/simapplication.h"
#include "hostsim/application/simcloudsvrproxy.h"
#include "hostsim/application/simlocalmessagecenter.h"
#include "hostsim/simresetlist.h"
#include "simbuslink.h"
#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <utility>

namespace
{
const SimResetList::Entry joined([] { SimBus::instance().reset(); });

// Joins the fields in this fixed order, for example
// action=update_cot_status&appName=a&version=7&keys=k&value=true. A missing field keeps its name
// with nothing after the equals sign.
QString broadcastText(const QVariantMap &broadcast)
{
    QStringList pairs;
    for (const char *name : {"action", "appName", "version", "keys", "value"})
        pairs << QString::fromLatin1(name) + QLatin1Char('=') +
                     broadcast.value(QString::fromLatin1(name)).toString();
    return pairs.join(QLatin1Char('&'));
}
} // namespace

struct SimBus::Process {
    SimCloudSvrProxy proxy;
    SimLocalMessageCenter centre;
};

SimBus &SimBus::instance()
{
    static SimBus bus;
    return bus;
}

SimBus::SimBus() = default;
SimBus::~SimBus() = default;

int SimBus::addProcess()
{
    m_processes.push_back(std::make_unique<Process>());
    // Process 0 is not in the vector, so the size after the append is the new process's number:
    // the first call returns 1.
    return int(m_processes.size());
}

void SimBus::setCurrent(int process)
{
    // A number out of range leaves the current process as it was.
    if (process >= 0 && process < processCount())
        m_current = process;
}

SimCloudSvrProxy *SimBus::proxy(int process)
{
    // Process 0 and numbers out of range get the singleton. With two added processes, 2 maps to
    // index 1 and 3 falls back to the singleton.
    if (process <= 0 || process >= processCount())
        return SimCloudSvrProxy::instance();
    return &m_processes[size_t(process - 1)]->proxy;
}

SimLocalMessageCenter *SimBus::messageCenter(int process)
{
    if (process <= 0 || process >= processCount())
        return SimLocalMessageCenter::instance();
    return &m_processes[size_t(process - 1)]->centre;
}

void SimBus::relay(const hostsim::CloudServiceCall &call)
{
    if (call.method != QLatin1String("tarnIpcCall") || call.ipcMethod != "updateCotStatus")
        return;
    const auto text = [&call](const char *name) { return QString::fromUtf8(call.argMap.value(name)); };
    QVariantMap broadcast;
    broadcast.insert(QStringLiteral("action"), QStringLiteral("update_cot_status"));
    broadcast.insert(QStringLiteral("appName"), text("appName"));
    // A missing or non-numeric version becomes 0; likewise only the exact text true makes the
    // value below true.
    broadcast.insert(QStringLiteral("version"), text("version").toULongLong());
    broadcast.insert(QStringLiteral("keys"), text("changedKeys"));
    broadcast.insert(QStringLiteral("value"), text("value") == QLatin1String("true"));
    // Recorded before the mode is looked at, so busBroadcasts also lists what was dropped or is
    // still held.
    broadcasts.append(broadcast);
    switch (mode) {
    case hostsim::BroadcastMode::Deliver:
        deliver(broadcast);
        break;
    case hostsim::BroadcastMode::Drop:
        ++dropped;
        break;
    case hostsim::BroadcastMode::Hold:
        held.append(broadcast);
        break;
    }
}

void SimBus::deliver(const QVariantMap &broadcast)
{
    // The form is chosen at delivery, so a held broadcast follows the edition in force when it is
    // released.
    const bool intranet = ambrel::isSupported(kHostIntranetEdition);
    const QVariant payload = intranet ? QVariant(broadcastText(broadcast)) : QVariant(broadcast);
    deliverHere(payload, intranet);
    if (m_link)
        m_link->sendBroadcast(payload, intranet);
}

void SimBus::deliverHere(const QVariant &payload, bool asText)
{
    for (int process = 0; process < processCount(); ++process)
        deliverTo(process, payload, asText);
}

SimBusLink *SimBus::link()
{
    // The pointer turns null when the application or closeBusLink deletes the link, and the next
    // call then makes a new one.
    if (!m_link)
        m_link = new SimBusLink(QCoreApplication::instance());
    return m_link;
}

SimBusLink *SimBus::existingLink() const
{
    return m_link.data();
}

void SimBus::deliverTo(int process, const QVariant &payload, bool asText)
{
    if (asText) {
        // Takes the emitter directly, so a message arrives even while the centre's emitter()
        // returns null.
        QPointer<SimLocalMessageEmitter> emitter = messageCenter(process)->simEmitter();
        const QString text = payload.toString();
        // Queued on the emitter, the call runs in a later turn of the event loop; if a reset
        // destroys the emitter first, the pending call is discarded with it.
        QMetaObject::invokeMethod(
            emitter.data(),
            [emitter, text] {
                if (emitter)
                    emitter->emitLocalMsg(text);
            },
            Qt::QueuedConnection);
    } else {
        QPointer<SimTarnEventObject> events = proxy(process)->simEvents();
        QMetaObject::invokeMethod(
            events.data(),
            [events, payload] {
                if (events)
                    events->emitBroadcastEx(payload);
            },
            Qt::QueuedConnection);
    }
}

void SimBus::reset()
{
    // Pointers got from proxy or messageCenter for added processes end here, and so do deliveries
    // still queued on their message emitters. The message centre of process 0 lives on, with
    // whatever is queued for it.
    m_processes.clear();
    m_current = 0;
    mode = hostsim::BroadcastMode::Deliver;
    broadcasts.clear();
    held.clear();
    dropped = 0;
    // Deleting the link closes its sockets and sets m_link to null; without a link this does
    // nothing.
    delete m_link.data();
}

int hostsim::addBusProcess()
{
    return SimBus::instance().addProcess();
}

int hostsim::busProcessCount()
{
    return SimBus::instance().processCount();
}

void hostsim::setCurrentBusProcess(int process)
{
    SimBus::instance().setCurrent(process);
}

int hostsim::currentBusProcess()
{
    return SimBus::instance().current();
}

void hostsim::setBroadcastMode(BroadcastMode mode)
{
    SimBus::instance().mode = mode;
}

int hostsim::releaseHeldBroadcasts()
{
    SimBus &bus = SimBus::instance();
    // The list is emptied before delivery starts. Calling deliver rather than relay means the
    // present mode is not consulted and the broadcasts are not recorded a second time.
    const QList<QVariantMap> held = std::exchange(bus.held, {});
    for (const QVariantMap &broadcast : held)
        bus.deliver(broadcast);
    return held.size();
}

int hostsim::droppedBroadcasts()
{
    return SimBus::instance().dropped;
}

QList<QVariantMap> hostsim::busBroadcasts()
{
    return SimBus::instance().broadcasts;
}

void hostsim::injectBroadcast(int process, const QVariant &payload)
{
    // Reaches this one process only: the payload is neither recorded, nor subject to the mode, nor
    // sent over the link.
    SimBus::instance().deliverTo(process, payload, false);
}

void hostsim::injectLocalMessage(int process, const QString &text)
{
    SimBus::instance().deliverTo(process, text, true);
}

bool hostsim::listenBusLink(const QString &name)
{
    return SimBus::instance().link()->listen(name);
}

bool hostsim::connectBusLink(const QString &name, int timeoutMs)
{
    return SimBus::instance().link()->connectTo(name, timeoutMs);
}

int hostsim::busLinkPeerCount()
{
    // Asks for the existing link, since link() would create one merely to report no peers.
    const SimBusLink *link = SimBus::instance().existingLink();
    return link ? link->peerCount() : 0;
}

void hostsim::sendBusLinkNote(const QString &note)
{
    if (SimBusLink *link = SimBus::instance().existingLink())
        link->sendNote(note);
}

QStringList hostsim::busLinkNotes()
{
    const SimBusLink *link = SimBus::instance().existingLink();
    return link ? link->notes : QStringList();
}

void hostsim::closeBusLink()
{
    delete SimBus::instance().existingLink();
}
