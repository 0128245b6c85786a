// Stand-in for the cloud-service kit: an in-memory account service behind the kit's three exports, answering
// compact-encoded envelopes from a worker thread of its own, with reply modes that tests and the demo set.
#include "hostsim/control/nimbekstub.h"
#include "ipc/wire/inimbekapicallback.h"
#include "ipc/wire/nimbekcodec.h"
#include "nimbekapi_account_types.h"
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <thrift/protocol/TCompactProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <vector>

// Answers each account call at once from in-memory tables and encodes the reply there and then;
// the reply mode decides how the bytes are bent and whether they go out from the worker thread,
// inside the call, twice, later or not at all. One process-wide kit holds the tables, counters,
// reply queue and worker, with its mutex guarding them and the control functions reading and
// setting them. Callbacks run with that mutex released, so they may call back into the kit. After
// the free export, calls are only recorded and counted as dropped until the init export runs
// again.
#define NIMBEK_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

using Callback = std::weak_ptr<INimbekApiCallback<QByteArray>>;

struct Agreement {
    std::string name;
    int id;
};

// The callback is held weakly, so a queued or held reply does not keep its receiver alive. The
// reply is already encoded, so later changes to the mode or the tables do not alter it.
struct Delivery {
    Callback callback;
    QByteArray reply;
};

class Kit
{
public:
    // Destroying a std::thread that is still joinable ends the process, so the worker has to be
    // stopped first.
    ~Kit() { stopWorker(); }

    // The kit's free function: no call after it. Replies queued for the worker or held are dropped and
    // counted, and the worker is joined, so no delivery runs on once the caller goes on.
    void free()
    {
        std::lock_guard<std::mutex> lock(mutex);
        freed = true;
        // Counted before the clearing below, while the sizes still tell how many replies are lost:
        // 2 queued and 1 held add 3.
        dropped += int(queue.size() + held.size());
        queue.clear();
        held.clear();
    }

    void stopWorker()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Set under the mutex so that the worker cannot miss it between testing its wait
            // condition and going to sleep.
            stopping = true;
        }
        wake.notify_all();
        // Joined without the mutex, which the worker needs to wake up and see the flag; a callback
        // in progress is waited for. A thread cannot join itself, hence the other branch for a
        // call made from a callback.
        if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
            worker.join();
        else if (worker.joinable())
            worker.detach();
        std::lock_guard<std::mutex> lock(mutex);
        // After a join the flag must go down again, or a worker started by a later post would exit
        // at once.
        stopping = false;
    }

    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        mode = nimbekstub::ReplyFromWorker;
        kNetworkError = qNetworkError = 0;
        expired = calls = inits = frees = dropped = 0;
        freed = false;
        // Held replies are discarded here without being counted as dropped.
        held.clear();
        agreements = {{"zelaiagreement", 101}, {"zelaiprivacy", 102}};
        accepted.clear();
        certifications.clear();
        lastMethod.clear();
        lastArgument.clear();
    }

    // Delivers on the worker thread, in order.
    void post(std::vector<Delivery> deliveries)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Checked under the same mutex that sets the flag, so nothing can slip into the queue
        // after the free function has emptied it.
        if (freed) {
            dropped += int(deliveries.size());
            return;
        }
        for (Delivery &d : deliveries)
            queue.push_back(std::move(d));
        // The worker is started by the first post, and again by the first one after a stop. It
        // blocks on the mutex until this function returns, then finds the queue filled.
        if (!worker.joinable())
            worker = std::thread([this] { run(); });
        wake.notify_all();
    }

    // Must be called without the mutex: the expired branch takes it, and so may the callback by
    // calling the kit. The strong reference keeps the receiver alive until onCompleted returns; a
    // receiver already gone only raises the expired count.
    void deliver(const Delivery &delivery)
    {
        if (auto callback = delivery.callback.lock()) {
            callback->onCompleted(delivery.reply);
        } else {
            std::lock_guard<std::mutex> lock(mutex);
            ++expired;
        }
    }

    // Guards the fields below and the queue and stop flag. It is not recursive, so code that holds
    // it must not call the methods that lock it themselves.
    std::mutex mutex;
    int mode = nimbekstub::ReplyFromWorker;
    int kNetworkError = 0;
    int qNetworkError = 0;
    int expired = 0;
    int calls = 0;
    int inits = 0;
    int frees = 0;
    // Counts replies discarded because the kit was freed, and calls made while it is freed.
    // Replies withheld by the ReplyDropped mode are not included.
    int dropped = 0;
    bool freed = false;
    std::vector<Delivery> held;
    std::vector<Agreement> agreements{{"zelaiagreement", 101}, {"zelaiprivacy", 102}};
    // User id to the agreement ids that user has accepted.
    std::map<std::string, std::set<int>> accepted;
    // User id to the certification JSON, returned word for word.
    std::map<std::string, std::string> certifications;
    QString lastMethod;
    QByteArray lastArgument;

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            // Stopping is tested before the queue, so a stop does not wait for the remaining
            // replies to go out.
            if (stopping)
                return;
            Delivery next = std::move(queue.front());
            queue.pop_front();
            // Released for the delivery, since the callback may make another call, which locks the
            // same mutex.
            lock.unlock();
            deliver(next);
            // Lets go of the reply and the callback reference before the mutex is taken again.
            next = Delivery();
            lock.lock();
        }
    }

    std::condition_variable wake;
    std::deque<Delivery> queue;
    std::thread worker;
    bool stopping = false;
};

// Built on first use, which the language makes thread-safe, and destroyed at exit, where its
// destructor stops the worker.
Kit &kit()
{
    static Kit instance;
    return instance;
}

// Splits at commas, skips empty parts and trims the rest: "101, 102," gives "101" and "102".
std::vector<std::string> splitIds(const std::string &text)
{
    std::vector<std::string> parts;
    for (const QString &part : QString::fromStdString(text).split(QLatin1Char(','), Qt::SkipEmptyParts))
        parts.push_back(part.trimmed().toStdString());
    return parts;
}

#ifndef NIMBEK_STUB_WITHOUT_CALL
// Adds the quotes only, without escaping, so the text must contain no quotes or backslashes.
std::string quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

// On failure userId is left as it was, which in answer() means empty. An argument without a
// "userId" entry decodes well and also gives an empty id.
template <typename Arg> bool decodeArg(const QByteArray &argument, Arg &arg, std::string &userId)
{
    if (!nimbek::decodeProtocol(argument, arg))
        return false;
    userId = arg.baseInfo.extraParam["userId"];
    return true;
}

template <typename Result> std::string encoded(const Result &result)
{
    QByteArray bytes;
    nimbek::encodeProtocol(result, bytes);
    return bytes.toStdString();
}

// The account service itself; called with the kit's mutex held.
nimbekapi::NimbekApiResult answer(Kit &k, const QString &method, const QByteArray &argument)
{
    nimbekapi::NimbekApiResult envelope;
    envelope.kNetworkError = k.kNetworkError;
    envelope.qNetworkError = k.qNetworkError;
    envelope.httpStatusCode = 200;
    envelope.api = method.toStdString();
    std::string userId;
    if (method == QLatin1String("account.setAgreeProtocol")) {
        nimbekapi::account::SetAgreeProtocolArg arg;
        nimbekapi::ResultMsgResult result;
        if (decodeArg(argument, arg, userId)) {
            // Adds to what the user accepted before; nothing is taken back. A part that is not a
            // number counts as id 0, as atoi gives it.
            for (const std::string &id : splitIds(arg.agreementIds))
                k.accepted[userId].insert(std::atoi(id.c_str()));
            result.resultMsg = "ok";
        } else {
            envelope.resultState = 2;
            result.errMsg = "bad argument";
        }
        envelope.resultData = encoded(result);
    } else if (method == QLatin1String("account.getProtocolAgreementAccepted")) {
        nimbekapi::account::GetProtocolAgreementAcceptedArg arg;
        nimbekapi::account::GetProtocolAgreementAcceptedResult result;
        if (decodeArg(argument, arg, userId)) {
            const std::set<int> &ids = k.accepted[userId];
            // Goes by the ids asked for, so the reply keeps their order: with only 101 accepted,
            // "102,101" gives {"accepted":[101]}.
            for (const std::string &id : splitIds(arg.agreementIds)) {
                if (ids.count(std::atoi(id.c_str())))
                    result.acceptedIdList.push_back(std::atoi(id.c_str()));
            }
            std::string json = "{\"accepted\":[";
            for (size_t i = 0; i < result.acceptedIdList.size(); ++i)
                json += (i ? "," : "") + std::to_string(result.acceptedIdList[i]);
            result.jsonValue = json + "]}";
        } else {
            envelope.resultState = 2;
        }
        envelope.resultData = encoded(result);
    } else if (method == QLatin1String("account.getLatestProtocolAgreement")) {
        nimbekapi::account::GetLatestProtocolAgreementArg arg;
        nimbekapi::account::GetLatestProtocolAgreementResult result;
        if (decodeArg(argument, arg, userId)) {
            std::string json = "{\"agreements\":[";
            // Spans both loops, so the comma depends on what has been written and not on the
            // position of the name. Names without an agreement are skipped: "other,zelaiprivacy"
            // gives one entry, with id 102 by default, and no leading comma.
            bool first = true;
            for (const std::string &name : splitIds(arg.names)) {
                for (const Agreement &a : k.agreements) {
                    if (a.name != name)
                        continue;
                    json += std::string(first ? "" : ",") + "{\"name\":" + quoted(a.name) +
                            ",\"id\":" + std::to_string(a.id) + "}";
                    first = false;
                }
            }
            result.jsonValue = json + "]}";
        } else {
            envelope.resultState = 2;
        }
        envelope.resultData = encoded(result);
    } else if (method == QLatin1String("account.getUserCertificationInfo")) {
        nimbekapi::account::GetUserCertificationInfoArg arg;
        nimbekapi::DirectJsonResult result;
        if (decodeArg(argument, arg, userId)) {
            // Looked up with find so that asking adds no entry; a user with nothing set gets
            // certification 0.
            const auto it = k.certifications.find(userId);
            result.jsonValue =
                it != k.certifications.end() ? it->second : std::string("{\"certification\":0}");
        } else {
            envelope.resultState = 2;
        }
        envelope.resultData = encoded(result);
    } else {
        // An unknown method is told from a bad argument by state 3 against 2 and by status 404
        // against 200. Its argument is not decoded, so result data and user id stay empty.
        envelope.resultState = 3;
        envelope.httpStatusCode = 404;
    }
    envelope.userId = userId;
    return envelope;
}

// An envelope written field by field, leaving out the required resultState.
QByteArray envelopeWithoutState(const nimbekapi::NimbekApiResult &envelope)
{
    using namespace apache::thrift;
    auto buffer = std::make_shared<transport::TMemoryBuffer>();
    protocol::TCompactProtocolT<transport::TMemoryBuffer> out(buffer);
    out.writeStructBegin("NimbekApiResult");
    // The compact protocol writes a field's number and type but not its name, so the numbers here
    // must match those of the generated envelope. The api name and HTTP status are left out as
    // well.
    out.writeFieldBegin("kNetworkError", protocol::T_I32, 2);
    out.writeI32(envelope.kNetworkError);
    out.writeFieldEnd();
    out.writeFieldBegin("qNetworkError", protocol::T_I32, 3);
    out.writeI32(envelope.qNetworkError);
    out.writeFieldEnd();
    out.writeFieldBegin("resultData", protocol::T_STRING, 7);
    out.writeBinary(envelope.resultData);
    out.writeFieldEnd();
    out.writeFieldBegin("userId", protocol::T_STRING, 13);
    out.writeString(envelope.userId);
    out.writeFieldEnd();
    out.writeFieldStop();
    out.writeStructEnd();
    return QByteArray::fromStdString(buffer->getBufferAsString());
}

// Takes the envelope by value, so each mode can bend its own copy. Modes without a case here, such
// as ReplyTwice, differ only in delivery and get the envelope unchanged.
QByteArray replyBytes(int mode, nimbekapi::NimbekApiResult envelope)
{
    switch (mode) {
    case nimbekstub::ReplyWrongUser:
        envelope.userId = "someone-else";
        break;
    case nimbekstub::ReplyUserOtherCase:
        // "u-3003" comes back as "U-3003"; an id without letters stays the same.
        envelope.userId = QString::fromStdString(envelope.userId).toUpper().toStdString();
        break;
    case nimbekstub::ReplyEmptyUser:
        envelope.userId.clear();
        break;
    case nimbekstub::ReplyFailureState:
        envelope.resultState = 1;
        break;
    case nimbekstub::ReplyBadResultData:
        // Only the inner payload is replaced; the envelope around it is still encoded normally.
        envelope.resultData = "\x19\xfc\xff\xff\xff\x0f";
        break;
    case nimbekstub::ReplyBadEnvelope:
        return QByteArray("\xff\xfe\xfd", 3);
    case nimbekstub::ReplyWithoutState:
        return envelopeWithoutState(envelope);
    default:
        break;
    }
    QByteArray bytes;
    nimbek::encodeProtocol(envelope, bytes);
    // Cuts half the bytes, rounded down, off the end: of 9 bytes the first 5 remain.
    if (mode == nimbekstub::ReplyTruncatedEnvelope)
        bytes.chop(bytes.size() / 2);
    return bytes;
}
#endif

} // namespace

NIMBEK_EXPORT int NimbekApiInit()
{
    std::lock_guard<std::mutex> lock(kit().mutex);
    ++kit().inits;
    // Lets calls be answered again after a free. The tables and counters are kept; only a reset
    // clears them.
    kit().freed = false;
    return 0;
}

NIMBEK_EXPORT int NimbekApiFree()
{
    {
        // The lock has its own scope because free() takes the same mutex.
        std::lock_guard<std::mutex> lock(kit().mutex);
        ++kit().frees;
    }
    // Must come before the worker is stopped: once the kit is marked freed, no post can start a
    // new worker behind the join.
    kit().free();
    kit().stopWorker();
    return 0;
}

#ifndef NIMBEK_STUB_WITHOUT_CALL
// Returns 0 in every case, also when no reply will ever come, so the caller cannot tell a dropped
// call from the result.
NIMBEK_EXPORT int NimbekApiCall(const QString &method, const QByteArray &argument, Callback callback)
{
    Kit &k = kit();
    Delivery delivery;
    int mode = nimbekstub::ReplyFromWorker;
    {
        std::lock_guard<std::mutex> lock(k.mutex);
        ++k.calls;
        // Recorded before the freed check, so the last call can be read back even when it was
        // dropped.
        k.lastMethod = method;
        k.lastArgument = argument;
        if (k.freed) {
            ++k.dropped;
            return 0;
        }
        mode = k.mode;
        const bool hold = mode == nimbekstub::ReplyHeld || mode == nimbekstub::ReplyHeldEmptyUser;
        // replyBytes knows no held modes, so the held reply with an empty user is shaped as the
        // plain empty-user one.
        const int shape = mode == nimbekstub::ReplyHeldEmptyUser ? int(nimbekstub::ReplyEmptyUser) : mode;
        // The answer is worked out even if its reply is then withheld: an agreement accepted under
        // ReplyDropped stays accepted.
        delivery = {std::move(callback), replyBytes(shape, answer(k, method, argument))};
        if (mode == nimbekstub::ReplyDropped)
            return 0;
        if (hold) {
            k.held.push_back(std::move(delivery));
            return 0;
        }
    }
    // The mutex is released by now, as deliver and post both need it. ReplyInsideCall runs the
    // callback on the caller's thread before this function returns.
    if (mode == nimbekstub::ReplyInsideCall)
        k.deliver(delivery);
    else if (mode == nimbekstub::ReplyTwice)
        k.post({delivery, delivery});
    else
        k.post({std::move(delivery)});
    return 0;
}
#endif

NIMBEK_EXPORT void nimbekstub_reset()
{
    kit().reset();
}

NIMBEK_EXPORT void nimbekstub_setReplyMode(int mode)
{
    std::lock_guard<std::mutex> lock(kit().mutex);
    kit().mode = mode;
}

NIMBEK_EXPORT int nimbekstub_releaseHeld()
{
    std::vector<Delivery> held;
    {
        std::lock_guard<std::mutex> lock(kit().mutex);
        // Takes the held replies out under the mutex and posts them after releasing it, because
        // post locks it again. They keep their order, and the count is of replies handed on, which
        // may still expire.
        held.swap(kit().held);
    }
    const int count = int(held.size());
    kit().post(std::move(held));
    return count;
}

NIMBEK_EXPORT int nimbekstub_expiredCount()
{
    std::lock_guard<std::mutex> lock(kit().mutex);
    return kit().expired;
}

NIMBEK_EXPORT int nimbekstub_droppedCount()
{
    std::lock_guard<std::mutex> lock(kit().mutex);
    return kit().dropped;
}

NIMBEK_EXPORT int nimbekstub_callCount()
{
    std::lock_guard<std::mutex> lock(kit().mutex);
    return kit().calls;
}

NIMBEK_EXPORT int nimbekstub_initCount()
{
    std::lock_guard<std::mutex> lock(kit().mutex);
    return kit().inits;
}

NIMBEK_EXPORT int nimbekstub_freeCount()
{
    std::lock_guard<std::mutex> lock(kit().mutex);
    return kit().frees;
}

NIMBEK_EXPORT void nimbekstub_setAgreement(const char *name, int id)
{
    std::lock_guard<std::mutex> lock(kit().mutex);
    // A known name gets the new id in place, so each name appears once in the list.
    for (Agreement &a : kit().agreements) {
        if (a.name == name) {
            a.id = id;
            return;
        }
    }
    kit().agreements.push_back({name, id});
}

NIMBEK_EXPORT void nimbekstub_setAccepted(const char *userId, const char *commaJoinedIds)
{
    std::lock_guard<std::mutex> lock(kit().mutex);
    std::set<int> &ids = kit().accepted[userId];
    // Replaces the user's accepted ids, unlike account.setAgreeProtocol, which adds to them; an
    // empty list leaves none.
    ids.clear();
    for (const std::string &id : splitIds(commaJoinedIds))
        ids.insert(std::atoi(id.c_str()));
}

NIMBEK_EXPORT void nimbekstub_setCertification(const char *userId, const char *json)
{
    std::lock_guard<std::mutex> lock(kit().mutex);
    kit().certifications[userId] = json;
}

NIMBEK_EXPORT void nimbekstub_setNetworkErrors(int kNetworkError, int qNetworkError)
{
    std::lock_guard<std::mutex> lock(kit().mutex);
    kit().kNetworkError = kNetworkError;
    kit().qNetworkError = qNetworkError;
}

NIMBEK_EXPORT void nimbekstub_lastCall(QString *method, QByteArray *argument)
{
    std::lock_guard<std::mutex> lock(kit().mutex);
    // Either pointer may be null when the caller wants only the other value.
    if (method)
        *method = kit().lastMethod;
    if (argument)
        *argument = kit().lastArgument;
}
