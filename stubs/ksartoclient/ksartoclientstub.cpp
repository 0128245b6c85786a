// Stand-in for the assistant client library: request channels that answer the available-models path from a
// per-code table of model flags, working on a thread of their own and invoking the receiver's slot queued,
// with reply modes that tests and the demo set.
#include "hostsim/control/ksartoclientstub.h"
#include "host/ksartoclient.h"
#include "ipc/wire/nimbekwiretypes.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#define KSARTO_EXPORT extern "C" __attribute__((visibility("default")))

// Registered by this library, and taken back when it goes.
NIMBEK_DECLARE_UNLOADABLE_METATYPE(ksarto::KSartoIpcArg)
NIMBEK_DECLARE_UNLOADABLE_METATYPE(ksarto::KSartoIpcResult)

namespace
{

struct Flags {
    bool hasReasoning = false;
    bool hasNonReasoning = false;
};

// One accepted call waiting for its answer. The receiver is watched, not owned: the pointer turns
// null when the object is destroyed. The mode is a copy taken at the call, so a later mode change
// leaves the job alone.
struct Job {
    QString id;
    QPointer<QObject> receiver;
    QByteArray slot;
    ksarto::KSartoIpcArg arg;
    int mode = ksartoclientstub::ReplyNormal;
};

struct Request {
    QString ipcMethod;
    QJsonObject data;
    QJsonObject ext;
};

// The owner serves only as a key for removal and is never dereferenced.
struct Registration {
    QObject *owner;
    std::function<void()> callback;
};

class Channel;

// Everything the library keeps, behind one mutex.
struct State {
    std::mutex mutex;
    int mode = ksartoclientstub::ReplyNormal;
    std::map<QString, Flags> table;
    QString scriptedData;
    std::vector<Request> requests;
    std::set<Channel *> channels;
    // Not reset, so ids stay unique across resets.
    int nextId = 0;
    int refused = 0;
    int answered = 0;
    int channelRequests = 0;
    int destroyed = 0;
    int registered = 0;
    int unregistered = 0;
    int dropped = 0;

    // Called with the mutex held. Channels, their held jobs and their registrations survive, so
    // the live count is not zeroed with the others.
    void reset()
    {
        mode = ksartoclientstub::ReplyNormal;
        table.clear();
        scriptedData.clear();
        requests.clear();
        refused = answered = channelRequests = destroyed = registered = unregistered = dropped = 0;
    }
};

State &state()
{
    static State s;
    return s;
}

// Called with the mutex held, as it reads the table. Codes missing from the table are left out.
// With a and c set to reasoning only and b to both, the codes a, b, c give two elements, one
// listing a and c, the other b. No known code gives an empty list.
QString availableModels(const QJsonObject &data)
{
    // One element per set of flags, in the order the codes first come.
    std::vector<std::pair<Flags, QJsonArray>> groups;
    for (const QJsonValue &code : data.value(QStringLiteral("intention_code")).toArray()) {
        const auto it = state().table.find(code.toString());
        if (it == state().table.end())
            continue;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto &g) {
            return g.first.hasReasoning == it->second.hasReasoning &&
                   g.first.hasNonReasoning == it->second.hasNonReasoning;
        });
        // Inserting may move the elements, so the iterator is taken anew from insert().
        if (group == groups.end())
            group = groups.insert(groups.end(), {it->second, QJsonArray()});
        group->second.append(code);
    }
    QJsonArray models;
    for (const auto &group : groups) {
        models.append(QJsonObject{{QStringLiteral("intention_code"), group.second},
                                  {QStringLiteral("has_reasoning_model"), group.first.hasReasoning},
                                  {QStringLiteral("has_non_reasoning_model"), group.first.hasNonReasoning}});
    }
    const QJsonObject body{{QStringLiteral("available_models"), models}};
    return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// The server's answer; called with the state's mutex held.
ksarto::KSartoIpcResult answer(const Job &job)
{
    QVariantMap values;
    values.insert(QStringLiteral("error_code"), 0);
    values.insert(QStringLiteral("error_message"), QString());
    const QJsonObject data = job.arg.args.value(QStringLiteral("data")).toJsonObject();
    const QJsonObject ext = job.arg.args.value(QStringLiteral("ext")).toJsonObject();
    // ReplyDropped and ReplyHeld do not arrive here: asyncCall() queues nothing for the first and
    // turns the second into ReplyNormal. A reply with an error code carries no data.
    switch (job.mode) {
    case ksartoclientstub::ReplyErrorCode:
        values.insert(QStringLiteral("error_code"), ksartoclientstub::kErrorCode);
        values.insert(QStringLiteral("error_message"), QStringLiteral("server busy"));
        break;
    case ksartoclientstub::ReplyDataNotJson:
        values.insert(QStringLiteral("data"), QStringLiteral("<html>busy"));
        break;
    case ksartoclientstub::ReplyScriptedData:
        // Read when the answer is made, not when the call came in.
        values.insert(QStringLiteral("data"), state().scriptedData);
        break;
    default:
        if (ext.value(QStringLiteral("api_path")).toString() ==
            QLatin1String(ksartoclientstub::kAvailableModelsPath)) {
            values.insert(QStringLiteral("data"), availableModels(data));
        } else {
            values.insert(QStringLiteral("error_code"), 404);
            values.insert(QStringLiteral("error_message"), QStringLiteral("no such api"));
        }
        break;
    }
    return {values};
}

// One request channel with its own queue and worker thread, but no mutex of its own: the state's
// mutex guards its fields as well. asyncCall() queues a job, run() answers it, and end() has to
// come before deletion, because destroying a joinable std::thread terminates the program.
class Channel : public ksarto::KSartoRequestChannel
{
public:
    // Called with the state's mutex held; joins the worker, so that no answer is made after it.
    int end(std::unique_lock<std::mutex> &lock)
    {
        stopping = true;
        // Two queued jobs and one held job count as three dropped.
        const int count = int(queue.size() + held.size());
        queue.clear();
        held.clear();
        registrations.clear();
        // The worker needs the mutex to wake from its wait and see the flag, so joining with it
        // held would deadlock.
        lock.unlock();
        wake.notify_all();
        if (worker.joinable())
            worker.join();
        lock.lock();
        return count;
    }

    // Called with the state's mutex held, by asyncCall() and by ksartostub_releaseHeld(). The
    // first job starts the thread, which blocks on the mutex until the caller lets go.
    void post(Job job)
    {
        queue.push_back(std::move(job));
        if (!worker.joinable())
            worker = std::thread([this] { run(); });
        wake.notify_all();
    }

    QString asyncCall(const QString &method, QGenericArgument argument, QObject *receiver,
                      const QString &slot) override
    {
        State &s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // The cast further down relies on the type name, so it must match exactly. Refused calls
        // return an empty id and use up no number.
        if (method != QLatin1String("sartoIpcCall") || !argument.name() || !argument.data() ||
            qstrcmp(argument.name(), "const ksarto::KSartoIpcArg&") != 0 || !receiver || slot.isEmpty()) {
            ++s.refused;
            return QString();
        }
        // The caller's argument lives only for this call.
        Job job{QStringLiteral("sarto-%1").arg(++s.nextId), receiver, slot.toLatin1(),
                *static_cast<const ksarto::KSartoIpcArg *>(argument.data()), s.mode};
        // Recorded before the mode is looked at, so calls that are dropped or held show up as
        // well.
        s.requests.push_back({job.arg.method, job.arg.args.value(QStringLiteral("data")).toJsonObject(),
                              job.arg.args.value(QStringLiteral("ext")).toJsonObject()});
        const QString id = job.id;
        // The caller gets an id but no answer follows; droppedCount does not include these.
        if (job.mode == ksartoclientstub::ReplyDropped)
            return id;
        if (job.mode == ksartoclientstub::ReplyHeld) {
            // A held job gets the normal answer once released, whatever the mode is by then.
            job.mode = ksartoclientstub::ReplyNormal;
            held.push_back(std::move(job));
            return id;
        }
        post(std::move(job));
        return id;
    }

    void registerNotify(QObject *owner, const std::function<void()> &callback) override
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        ++state().registered;
        registrations.push_back({owner, callback});
    }

    // std::function objects cannot be compared, so the callback is ignored and all registrations
    // of the owner go. The counter rises even when none matched.
    void unregisterNotify(QObject *owner, const std::function<void()> &) override
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        ++state().unregistered;
        registrations.erase(std::remove_if(registrations.begin(), registrations.end(),
                                           [owner](const Registration &r) { return r.owner == owner; }),
                            registrations.end());
    }

    std::vector<Job> held;
    std::vector<Registration> registrations;

private:
    // The worker's loop. The mutex is held except while waiting, so no setter can change the state
    // while an answer is being built.
    void run()
    {
        State &s = state();
        std::unique_lock<std::mutex> lock(s.mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping)
                return;
            Job job = std::move(queue.front());
            queue.pop_front();
            const ksarto::KSartoIpcResult result = answer(job);
            // Counted even if the receiver has gone and no slot is invoked.
            ++s.answered;
            // Queued: the slot runs on the receiver's thread, never on this one.
            if (QObject *receiver = job.receiver.data()) {
                QMetaObject::invokeMethod(receiver, job.slot.constData(), Qt::QueuedConnection,
                                          Q_ARG(QString, job.id), Q_ARG(ksarto::KSartoIpcResult, result));
            }
        }
    }

    std::condition_variable wake;
    std::deque<Job> queue;
    std::thread worker;
    bool stopping = false;
};

// A queued invocation copies its arguments by meta type, so both types have to be registered
// before the first answer; both factories call this.
void registerTypes()
{
    qMetaTypeId<ksarto::KSartoIpcArg>();
    qMetaTypeId<ksarto::KSartoIpcResult>();
}

class SessionChannel : public ksarto::KSartoChannel
{
};

// Session channels still alive, guarded by the state's mutex. DestroySartoChannel() uses the set
// to tell them from request channels.
std::set<ksarto::KSartoChannel *> &sessionChannels()
{
    static std::set<ksarto::KSartoChannel *> channels;
    return channels;
}

} // namespace

KSARTO_EXPORT ksarto::KSartoChannel *CreateSartoSessionChannel()
{
    registerTypes();
    std::lock_guard<std::mutex> lock(state().mutex);
    ksarto::KSartoChannel *channel = new SessionChannel;
    sessionChannels().insert(channel);
    return channel;
}

KSARTO_EXPORT ksarto::KSartoRequestChannel *CreateSartoRequestChannel()
{
    registerTypes();
    std::lock_guard<std::mutex> lock(state().mutex);
    ++state().channelRequests;
#ifdef KSARTO_STUB_NULL_CHANNEL
    return nullptr;
#else
    auto *channel = new Channel;
    state().channels.insert(channel);
    return channel;
#endif
}

// Deletes a channel that one of the two factories gave out. An unknown pointer is only counted.
KSARTO_EXPORT void DestroySartoChannel(ksarto::KSartoChannel *channel)
{
    State &s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    ++s.destroyed;
    if (sessionChannels().erase(channel)) {
        delete channel;
        return;
    }
    for (Channel *c : s.channels) {
        if (static_cast<ksarto::KSartoChannel *>(c) != channel)
            continue;
        // Taken out first, because end() releases the mutex for a while and
        // ksartostub_releaseHeld() must not find a channel that is going away. The function
        // returns from here, so the erased iterator is never advanced.
        s.channels.erase(c);
        s.dropped += c->end(lock);
        lock.unlock();
        delete c;
        return;
    }
}

#ifndef KSARTO_STUB_WITHOUT_ERROR_MESSAGES
KSARTO_EXPORT QString GetErrorMessage(int errorCode)
{
    return QStringLiteral("error %1").arg(errorCode);
}
#endif

KSARTO_EXPORT bool InitErrorMessageResource(const QString &language)
{
    Q_UNUSED(language)
    registerTypes();
    return true;
}

KSARTO_EXPORT void ksartostub_reset()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().reset();
}

// Applies to calls made from now on; jobs already taken keep theirs.
KSARTO_EXPORT void ksartostub_setReplyMode(int mode)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().mode = mode;
}

KSARTO_EXPORT void ksartostub_setModelFlags(const char *code, bool hasReasoning, bool hasNonReasoning)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().table[QString::fromUtf8(code)] = {hasReasoning, hasNonReasoning};
}

KSARTO_EXPORT void ksartostub_setScriptedData(const char *data)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().scriptedData = QString::fromUtf8(data);
}

// Queues the held jobs behind those already waiting on their channels. The mutex is kept
// throughout, so no answer is made before all are queued. The result is how many there were.
KSARTO_EXPORT int ksartostub_releaseHeld()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    int count = 0;
    for (Channel *channel : state().channels) {
        std::vector<Job> held;
        held.swap(channel->held);
        count += int(held.size());
        for (Job &job : held)
            channel->post(std::move(job));
    }
    return count;
}

// Runs the registered callbacks on a thread that is not the caller's and waits for them, so a
// callback must not wait for the calling thread.
KSARTO_EXPORT int ksartostub_notify()
{
    // Copied under the mutex and called without it, because a callback may itself register,
    // unregister or make a call, and the mutex is not recursive. A callback unregistered meanwhile
    // by an earlier one still runs.
    std::vector<std::function<void()>> callbacks;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        for (Channel *channel : state().channels) {
            for (const Registration &r : channel->registrations)
                callbacks.push_back(r.callback);
        }
    }
    std::thread announcer([&callbacks] {
        for (const auto &callback : callbacks)
            callback();
    });
    announcer.join();
    return int(callbacks.size());
}

// Index 0 is the oldest request since the last reset. Null outputs are skipped, and an index out
// of range leaves all of them untouched.
KSARTO_EXPORT bool ksartostub_request(int index, QString *ipcMethod, QJsonObject *data, QJsonObject *ext)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    if (index < 0 || index >= int(state().requests.size()))
        return false;
    const Request &r = state().requests.at(size_t(index));
    if (ipcMethod)
        *ipcMethod = r.ipcMethod;
    if (data)
        *data = r.data;
    if (ext)
        *ext = r.ext;
    return true;
}

#define KSARTO_COUNT_EXPORT(name, expression)                                                                \
    KSARTO_EXPORT int ksartostub_##name()                                                                    \
    {                                                                                                        \
        std::lock_guard<std::mutex> lock(state().mutex);                                                     \
        return int(expression);                                                                              \
    }

// A call raises either requestCount or refusedCount, never both. droppedCount covers jobs
// discarded with their channel.
KSARTO_COUNT_EXPORT(requestCount, state().requests.size())
KSARTO_COUNT_EXPORT(refusedCount, state().refused)
KSARTO_COUNT_EXPORT(answeredCount, state().answered)
KSARTO_COUNT_EXPORT(channelRequests, state().channelRequests)
KSARTO_COUNT_EXPORT(liveChannels, state().channels.size())
KSARTO_COUNT_EXPORT(destroyCount, state().destroyed)
KSARTO_COUNT_EXPORT(registerCount, state().registered)
KSARTO_COUNT_EXPORT(unregisterCount, state().unregistered)
KSARTO_COUNT_EXPORT(droppedCount, state().dropped)
