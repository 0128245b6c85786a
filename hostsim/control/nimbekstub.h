#pragma once
// Control exports of the stand-in cloud-service kit, resolved by tests and the demo from the loaded library.
#include <QByteArray>
#include <QLibrary>
#include <QString>

namespace nimbekstub
{

// How the stand-in answers the next calls.
enum ReplyMode {
    ReplyFromWorker = 0,    // the reply comes from the kit's own thread
    ReplyInsideCall,        // onCompleted runs before NimbekApiCall returns
    ReplyDropped,           // never answered
    ReplyHeld,              // kept until releaseHeld, then answered from the kit's thread
    ReplyWrongUser,         // names another user
    ReplyUserOtherCase,     // names the requesting user in other letter case
    ReplyEmptyUser,         // names no user
    ReplyFailureState,      // resultState 1 with the valid result data
    ReplyBadResultData,     // resultData that is no struct
    ReplyBadEnvelope,       // bytes that are no envelope
    ReplyTruncatedEnvelope, // a valid envelope cut short
    ReplyWithoutState,      // an envelope without its required resultState
    ReplyTwice,             // the same reply twice on one callback, from the kit's thread
    ReplyHeldEmptyUser,     // as ReplyHeld, naming no user
};

using ResetFunc = void (*)();
using SetReplyModeFunc = void (*)(int mode);
using ReleaseHeldFunc = int (*)();
using CountFunc = int (*)();
using SetAgreementFunc = void (*)(const char *name, int id);
using SetAcceptedFunc = void (*)(const char *userId, const char *commaJoinedIds);
using SetCertificationFunc = void (*)(const char *userId, const char *json);
using SetNetworkErrorsFunc = void (*)(int kNetworkError, int qNetworkError);
using LastCallFunc = void (*)(QString *method, QByteArray *argument);

// The exports of the library at path; the library is the same loaded one the module uses.
struct Control {
    explicit Control(const QString &path) : library(path) { library.load(); }
    template <typename F> F get(const char *name) { return reinterpret_cast<F>(library.resolve(name)); }
    void reset() { get<ResetFunc>("nimbekstub_reset")(); }
    void setReplyMode(ReplyMode mode) { get<SetReplyModeFunc>("nimbekstub_setReplyMode")(mode); }
    int releaseHeld() { return get<ReleaseHeldFunc>("nimbekstub_releaseHeld")(); }
    int expiredCount() { return get<CountFunc>("nimbekstub_expiredCount")(); }
    // Replies and calls the kit dropped because its free function had been called.
    int droppedCount() { return get<CountFunc>("nimbekstub_droppedCount")(); }
    int callCount() { return get<CountFunc>("nimbekstub_callCount")(); }
    int initCount() { return get<CountFunc>("nimbekstub_initCount")(); }
    int freeCount() { return get<CountFunc>("nimbekstub_freeCount")(); }
    void setAgreement(const char *name, int id)
    {
        get<SetAgreementFunc>("nimbekstub_setAgreement")(name, id);
    }
    void setAccepted(const char *userId, const char *ids)
    {
        get<SetAcceptedFunc>("nimbekstub_setAccepted")(userId, ids);
    }
    void setCertification(const char *userId, const char *json)
    {
        get<SetCertificationFunc>("nimbekstub_setCertification")(userId, json);
    }
    void setNetworkErrors(int k, int q) { get<SetNetworkErrorsFunc>("nimbekstub_setNetworkErrors")(k, q); }
    void lastCall(QString *method, QByteArray *argument)
    {
        get<LastCallFunc>("nimbekstub_lastCall")(method, argument);
    }
    QLibrary library;
};

} // namespace nimbekstub
