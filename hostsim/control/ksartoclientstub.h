#pragma once
// Control exports of the stand-in assistant client, resolved by tests and the demo from the loaded library.
#include <QJsonObject>
#include <QLibrary>
#include <QString>

namespace ksartoclientstub
{

// How the stand-in answers the next requests.
enum ReplyMode {
    ReplyNormal = 0,  // answered from the channel's worker: available models from the table
    ReplyDropped,     // an id, and never an answer
    ReplyHeld,        // kept until releaseHeld, then answered as in ReplyNormal
    ReplyErrorCode,   // "error_code" not 0 with its "error_message"
    ReplyDataNotJson, // "error_code" 0 with a "data" text that is no JSON
    ReplyScriptedData // "error_code" 0 with the scripted "data" text
};

constexpr char kAvailableModelsPath[] = "/office/v5/ai/ext/available_models";
constexpr int kErrorCode = 500;

using ResetFunc = void (*)();
using SetIntFunc = void (*)(int value);
using CountFunc = int (*)();
using SetModelFlagsFunc = void (*)(const char *code, bool hasReasoning, bool hasNonReasoning);
using SetTextFunc = void (*)(const char *text);
using RequestFunc = bool (*)(int index, QString *ipcMethod, QJsonObject *data, QJsonObject *ext);

// The exports of the library at path; the same loaded library the module uses.
struct Control {
    explicit Control(const QString &path) : library(path) { library.load(); }
    template <typename F> F get(const char *name) { return reinterpret_cast<F>(library.resolve(name)); }
    int count(const char *name) { return get<CountFunc>(name)(); }
    void reset() { get<ResetFunc>("ksartostub_reset")(); }
    void setReplyMode(ReplyMode mode) { get<SetIntFunc>("ksartostub_setReplyMode")(mode); }
    // The answer's flags for an intention code; codes without flags are left out of the answer.
    void setModelFlags(const char *code, bool hasReasoning, bool hasNonReasoning)
    {
        get<SetModelFlagsFunc>("ksartostub_setModelFlags")(code, hasReasoning, hasNonReasoning);
    }
    void setScriptedData(const char *data) { get<SetTextFunc>("ksartostub_setScriptedData")(data); }
    // Held replies go to their channels' workers; answers how many.
    int releaseHeld() { return count("ksartostub_releaseHeld"); }
    // Runs every registered notification callback on a thread of the stand-in's; answers how many ran.
    int notify() { return count("ksartostub_notify"); }
    // Accepted requests, each with its IPC method, "data" and "ext"; calls refused for their method or
    // argument type are counted apart.
    int requestCount() { return count("ksartostub_requestCount"); }
    bool request(int index, QString *ipcMethod, QJsonObject *data, QJsonObject *ext)
    {
        return get<RequestFunc>("ksartostub_request")(index, ipcMethod, data, ext);
    }
    int refusedCount() { return count("ksartostub_refusedCount"); }
    int answeredCount() { return count("ksartostub_answeredCount"); }
    // Calls of CreateSartoRequestChannel, made or not.
    int channelRequests() { return count("ksartostub_channelRequests"); }
    int liveChannels() { return count("ksartostub_liveChannels"); }
    int destroyCount() { return count("ksartostub_destroyCount"); }
    int registerCount() { return count("ksartostub_registerCount"); }
    int unregisterCount() { return count("ksartostub_unregisterCount"); }
    // Held and queued replies a channel's end dropped.
    int droppedCount() { return count("ksartostub_droppedCount"); }
    QLibrary library;
};

} // namespace ksartoclientstub
