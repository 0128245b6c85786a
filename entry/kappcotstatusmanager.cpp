/*
 * Keeps an application's on/off switches, combining stored values with what the server says about
 * the available models, and keeps them in step with other processes by versioned broadcasts.
 * insertKeys() ties a switch to an intention code, and getAIAvailableModels() fetches the flags
 * for such codes, which can force a switch on or take it out. A local change is stored, signalled
 * and broadcast by setCotStatus(); a broadcast from elsewhere enters through applyRemoteStatus()
 * and changes memory only. Each request is tracked in m_pending until a reply, a timeout or the
 * end of the object.
 */
#include "kappcotstatusmanager.h"
#include "host/hostapplication.h"
#include "host/hostconfigstore.h"
#include "host/hostservices.h"
#include "ipc/kaiserverprotocolrequestbase.h"
#include "ipc/ksartoclientrequestproxy.h"
#include "ipc/ksartorequestoptions.h"
#include "ipc/wire/nimbekwiretypes.h"
#include "kaiavailablemodelsrequestprotocol.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace
{
// 100-ns units between 1970-01-01 00:00 UTC and now.
quint64 wallClock()
{
    // One millisecond is 10000 units, so this clock moves in steps of 10000 and two changes within
    // a millisecond read the same value. updateVersion() adds one in that case.
    return quint64(QDateTime::currentMSecsSinceEpoch()) * 10000u;
}

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}
} // namespace

// Both updateVersion() and the check in applyRemoteStatus() read the time through this pointer, so
// replacing it moves both together.
quint64 (*KAppCotStatusManager::s_clock)() = &wallClock;

KAppCotStatusManager::KAppCotStatusManager(const QString &appId, QObject *parent)
    : QObject(parent), m_appId(appId), m_requestProxy(new KSartoClientRequestProxy)
{
    m_version = corvo::configstore::flushRead(configKey(QStringLiteral("version")), QVariant(quint64(0)),
                                              corvo::configstore::ReadOptions())
                    .toULongLong();
    reloadStatus();
}

KAppCotStatusManager::~KAppCotStatusManager()
{
    releaseRequestProxy();
}

void KAppCotStatusManager::releaseRequestProxy()
{
    // Deleted first, so that it can post nothing more once the queue is cleared. Clearing also
    // drops the queued failure answers of getAIAvailableModels(), so requests still open get no
    // signal.
    delete m_requestProxy.data();
    // Replies the channel posted before it ended.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    for (const PendingRequest &pending : qAsConst(m_pending))
        delete pending.timer;
    m_pending.clear();
}

QString KAppCotStatusManager::configKey(const QString &key) const
{
    // The version lies beside the switches: for the application "app1" the paths end in
    // "cot/app1/version" and "cot/app1/all".
    return QStringLiteral("zeloffice/plugins/ksartoentrylite/cot/") + m_appId + QLatin1Char('/') + key;
}

bool KAppCotStatusManager::readKeyStatus(const QString &key) const
{
    return corvo::configstore::flushRead(configKey(key), QVariant(false), corvo::configstore::ReadOptions())
        .toBool();
}

void KAppCotStatusManager::writeKeyStatus(const QString &key, bool on)
{
    corvo::configstore::flushWrite(configKey(key), on, nullptr, QVariantMap(),
                                   corvo::configstore::WriteOptions());
}

bool KAppCotStatusManager::isForcedOn(const QString &key) const
{
    // "all" is forced by the last global reply. Any other switch is forced when its code has
    // reasoning models only: flags (true, false) force it on, while (true, true) leaves the choice
    // to the user. A code without an answer forces nothing.
    if (key == QLatin1String("all"))
        return m_allForced == 1;
    const auto flags = m_modelFlags.constFind(m_keyIntentions.value(key));
    return flags != m_modelFlags.cend() && flags->first && !flags->second;
}

bool KAppCotStatusManager::cotStatus(const QString &key) const
{
    // A forced switch reads as on whatever the table holds, and an unknown key reads as off.
    return isForcedOn(key) || m_keyStatus.value(key, false);
}

// Rebuilds the table from the store and the forced flags without emitting signals. Keys that are
// not registered, such as those added by a broadcast, drop out.
void KAppCotStatusManager::reloadStatus()
{
    m_keyStatus.clear();
    m_enabledCount = 0;
    const bool all = m_allForced == 1 || readKeyStatus(QStringLiteral("all"));
    m_keyStatus.insert(QStringLiteral("all"), all);
    // "all" counts as a switch of its own, which the comparisons in setCotStatus() allow for.
    m_enabledCount += all ? 1 : 0;
    for (const QString &key : qAsConst(m_registeredKeys)) {
        const bool on = isForcedOn(key) || readKeyStatus(key);
        m_keyStatus.insert(key, on);
        m_enabledCount += on ? 1 : 0;
    }
}

void KAppCotStatusManager::insertKeys(const QString &key, const QString &intentionCode)
{
    // The key becomes part of a configuration key and of the broadcast's comma-joined list: a host's or a
    // page's key may not leave the prefix, take the version's place, split in the list or outgrow what a
    // broadcast takes.
    const bool unsafe = key.isEmpty() || key.size() > kMaxRemoteKeyLength || key == QLatin1String(".") ||
                        key == QLatin1String("..") || key == QLatin1String("version") ||
                        key.contains(QLatin1Char('/')) || key.contains(QLatin1Char('\\')) ||
                        key.contains(QLatin1Char(','));
    if (unsafe) {
        SARTO_WARNING(QStringLiteral("key \"%1\" is not a switch key, not registered")
                          .arg(key.left(kMaxRemoteKeyLength)));
        return;
    }
    if (!m_registeredKeys.contains(key)) {
        m_registeredKeys.append(key);
        // A code that another key brought first keeps that key as its only one.
        if (!m_intentionCodes.contains(intentionCode)) {
            // With "a" and then "b" registered for code x, both become switches but only "a" maps
            // to x, so the flags of x can force "a" alone.
            m_intentionCodes.append(intentionCode);
            // A key that a reply took out of m_registeredKeys still has its code here and keeps it
            // when it is registered again.
            if (!m_keyIntentions.contains(key))
                m_keyIntentions.insert(key, intentionCode);
        }
    }
    // Runs for a known key too, so registering it again picks up what the store holds now.
    reloadStatus();
}

void KAppCotStatusManager::applyKeyStatus(const QString &key, bool on, QStringList &changedKeys)
{
    // A forced switch is neither stored nor signalled nor listed for the broadcast, so the user's
    // stored choice survives until the force is lifted.
    if (isForcedOn(key))
        return;
    changedKeys.append(key);
    // Stored before the signal, so a slot that reads the store finds the new value.
    writeKeyStatus(key, on);
    emit sigCotStatusChanged(m_appId, key, on);
    m_enabledCount += on ? 1 : -1;
}

void KAppCotStatusManager::setCotStatus(const QString &key, bool on)
{
    const QString all = QStringLiteral("all");
    QStringList changedKeys;
    if (key != all) {
        const auto entry = m_keyStatus.find(key);
        // An unknown key or an unchanged value ends here, without a new version or a broadcast.
        if (entry == m_keyStatus.end() || *entry == on)
            return;
        *entry = on;
        applyKeyStatus(key, on, changedKeys);
        const bool allOn = m_keyStatus.value(all);
        // "all" follows the others. With "all", "a" and "b" the table has three entries: when "a"
        // is on and "b" goes on, the count is 2 = 3 - 1 and "all" goes on too, making 3. Turning
        // "a" off leaves 2 and "all" stays on; turning "b" off leaves 1, which is "all" itself, so
        // it goes off.
        if ((!on && m_enabledCount == 1 && allOn) ||
            (on && m_enabledCount == m_keyStatus.size() - 1 && !allOn)) {
            m_keyStatus[all] = on;
            applyKeyStatus(all, on, changedKeys);
        }
    } else {
        // While "all" is forced, a request to turn it off is treated as one to turn it on.
        // applyKeyStatus() passes over a forced switch, so the signal for "all" is sent here.
        if (m_allForced == 1) {
            on = true;
            emit sigCotStatusChanged(m_appId, all, true);
        }
        // applyKeyStatus() emits a signal inside this loop, so a slot must not register keys or
        // reload: that would change the table under the iterator.
        for (auto it = m_keyStatus.begin(); it != m_keyStatus.end(); ++it) {
            if (it.value() == on)
                continue;
            it.value() = on;
            applyKeyStatus(it.key(), on, changedKeys);
        }
    }
    // Comes before the broadcast, which carries the new version. One value is enough for the whole
    // list, because each changed key went to the same state.
    updateVersion();
    broadcastCotStatus(changedKeys, on);
}

void KAppCotStatusManager::updateVersion()
{
    // Never at or below a version the other processes may hold: the clock may step back or not move. At
    // the top it stays there rather than wrap to the clock.
    const quint64 next = m_version == std::numeric_limits<quint64>::max() ? m_version : m_version + 1;
    // With 500 held, a clock at 400 gives 501 and a clock at 900 gives 900.
    m_version = std::max(s_clock(), next);
    corvo::configstore::flushWrite(configKey(QStringLiteral("version")),
                                   QVariant::fromValue<quint64>(m_version), nullptr, QVariantMap(),
                                   corvo::configstore::WriteOptions());
}

void KAppCotStatusManager::broadcastCotStatus(const QStringList &changedKeys, bool on)
{
    HostApplication *app = HostApplication::instance();
    HostCloudSvrProxy *proxy = app ? app->cloudSvrProxy() : nullptr;
    // Without a host application or its proxy nothing is sent, but the store already holds the
    // change and its version.
    if (!proxy)
        return;
    zel::tarn::TarnIpcArg arg;
    arg.method = "updateCotStatus";
    arg.argMap["changedKeys"] = utf8(changedKeys.join(QLatin1Char(',')));
    arg.argMap["value"] = on ? "true" : "false";
    arg.argMap["version"] = std::to_string(m_version);
    arg.argMap["appName"] = utf8(m_appId);
    // The argument is passed by address and lives only until this function returns.
    proxy->invokeService(QStringLiteral("tarnIpcCall"), QGenericArgument("TarnIpcArg", &arg), 0, QString());
}

bool KAppCotStatusManager::isRemoteKeyAccepted(const QString &key) const
{
    // Not a switch: the store's version sits beside them.
    if (key == QLatin1String("version"))
        return false;
    // A key already in the table passes whatever its form: a registered "my.key" is accepted,
    // while an unknown one is refused for its dot.
    if (m_keyStatus.contains(key))
        return true;
    // Otherwise the form of a switch key: it becomes part of a configuration key, so ASCII letters, digits,
    // '_' and '-' only: no separator, no dot.
    if (key.isEmpty() || key.size() > kMaxRemoteKeyLength)
        return false;
    // Compared by code unit, because QChar's own letter test would also accept letters outside
    // ASCII.
    return std::all_of(key.cbegin(), key.cend(), [](QChar c) {
        const ushort u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
               u == '-';
    });
}

void KAppCotStatusManager::applyRemoteStatus(quint64 version, const QStringList &keys, bool value)
{
    // An equal version is old as well, so this process ignores its own broadcast if it comes back.
    if (version <= m_version)
        return;
    const quint64 now = s_clock();
    // The first test keeps the subtraction from wrapping below zero, and subtracting avoids the
    // overflow that now plus the lead could cause. With a lead of 100 and now at 1000, version
    // 1100 passes and 1101 is refused. Taking a version far ahead would make the ordinary ones
    // after it look old.
    if (version > kMaxRemoteVersionLead && version - kMaxRemoteVersionLead > now) {
        SARTO_WARNING(QStringLiteral("broadcast version %1 is beyond any change, ignored").arg(version));
        return;
    }
    // Taken even if each key below is refused. Neither the version nor the values are stored or
    // sent on from here, so a broadcast does not bounce between processes.
    m_version = version;
    for (const QString &key : keys) {
        if (!isRemoteKeyAccepted(key)) {
            SARTO_WARNING(QStringLiteral("broadcast key \"%1\" is not a switch key, ignored")
                              .arg(key.left(kMaxRemoteKeyLength)));
            continue;
        }
        auto entry = m_keyStatus.find(key);
        // A new key starts as off, so a broadcast of "off" adds it silently and one of "on" also
        // counts and signals it. "all" is not worked out here; it changes only if the list names
        // it.
        if (entry == m_keyStatus.end())
            entry = m_keyStatus.insert(key, false);
        if (*entry == value)
            continue;
        *entry = value;
        m_enabledCount += value ? 1 : -1;
        emit sigCotStatusChanged(m_appId, key, value);
    }
}

void KAppCotStatusManager::resetModels()
{
    // Has to run before the flags are cleared, because isForcedOn() reads them. A switch that was
    // forced on but stored as off goes back to off and lowers the count by one. No signal is sent.
    for (auto it = m_keyStatus.begin(); it != m_keyStatus.end(); ++it) {
        if (!isForcedOn(it.key()))
            continue;
        const bool stored = readKeyStatus(it.key());
        if (stored != it.value())
            m_enabledCount += stored ? 1 : -1;
        it.value() = stored;
    }
    m_allForced = 0;
    // The table itself keeps its entries until the next reloadStatus().
    m_registeredKeys.clear();
    m_intentionCodes.clear();
    m_keyIntentions.clear();
    m_modelFlags.clear();
}

bool KAppCotStatusManager::modelFlags(const QString &intentionCode, KCotModelFlags &flags) const
{
    const auto found = m_modelFlags.constFind(intentionCode);
    // The caller's flags are left untouched when the code has no answer yet.
    if (found == m_modelFlags.cend())
        return false;
    flags = *found;
    return true;
}

bool KAppCotStatusManager::collectCotFunctionFlags(bool &anyReasoningModel, bool &anyModel) const
{
    anyReasoningModel = false;
    anyModel = false;
    for (const QString &code : m_intentionCodes) {
        const auto flags = m_modelFlags.constFind(code);
        // Stops at the first code without flags, and the outputs then cover only the codes before
        // it. With x at (true, false) and y unanswered, both outputs are true although the result
        // is false.
        if (flags == m_modelFlags.cend())
            return false;
        anyReasoningModel = anyReasoningModel || flags->first;
        anyModel = anyModel || flags->first || flags->second;
    }
    return true;
}

void KAppCotStatusManager::getAIAvailableModels(const QString &productName, const QStringList &intentionCodes,
                                                bool getAll)
{
    KAIAvailableModelsRequestProtocol request;
    request.productName = productName;
    request.intentionCodes = intentionCodes;
    KSartoRequestOptions options;
    options.use_http = 1;
    options.timeout_ms = 1000;
    options.api_path = QStringLiteral("/office/v5/ai/ext/available_models");
    options.api_method = QStringLiteral("POST");

    // The slot is called by name and tells takeResult() which kind of question was asked, so these
    // names have to match the two methods.
    const QString slot =
        getAll ? QStringLiteral("onAIAvailableModelsAllResult") : QStringLiteral("onAIAvailableModelsResult");
    const QString requestId =
        m_requestProxy ? m_requestProxy->asyncCall(&request, options.toJson(), this, slot) : QString();
    SARTO_INFO(QStringLiteral("get MODELGATE requestId:%1, getAll:%2")
                   .arg(requestId, KSartoEntryUtil::flagText(getAll)));

    // Only the first code is tracked as the one that has to get an answer; the others are answered
    // only if the reply names them. A global question needs no code.
    const QString code = getAll ? QString() : intentionCodes.value(0);
    // The failure is queued so that its signal does not fire while the caller is still inside this
    // call.
    if (requestId.isEmpty()) {
        // Nobody else will answer the one who waits for it.
        QMetaObject::invokeMethod(
            this, [this, getAll, code] { answerFailed(getAll, code); }, Qt::QueuedConnection);
        return;
    }
    PendingRequest pending;
    pending.getAll = getAll;
    pending.intentionCode = code;
    // takeResult() compares this with the user signed in when the reply comes.
    pending.userId = KSartoEntryUtil::currentUserId();
    pending.timer = new QTimer(this);
    pending.timer->setSingleShot(true);
    connect(pending.timer, &QTimer::timeout, this, [this, requestId] { onRequestTimedOut(requestId); });
    // This timer is separate from the timeout in the options: it answers the caller even if the
    // channel sends no reply at all.
    pending.timer->start(kAvailableModelsTimeoutMs);
    // A reused id replaces the earlier request, whose answer can no longer be told apart.
    if (m_pending.contains(requestId))
        delete m_pending.take(requestId).timer;
    // takeResult() knows only the entries made here, so a reply has to arrive after asyncCall()
    // has returned.
    m_pending.insert(requestId, pending);
}

void KAppCotStatusManager::onAIAvailableModelsResult(const QString &taskId,
                                                     const ksarto::KSartoIpcResult &result)
{
    takeResult(taskId, result, false);
}

void KAppCotStatusManager::onAIAvailableModelsAllResult(const QString &taskId,
                                                        const ksarto::KSartoIpcResult &result)
{
    takeResult(taskId, result, true);
}

void KAppCotStatusManager::takeResult(const QString &taskId, const ksarto::KSartoIpcResult &result,
                                      bool getAll)
{
    const auto found = m_pending.find(taskId);
    // Timed out already, answered before, or never ours.
    if (found == m_pending.end() || found->getAll != getAll) {
        SARTO_WARNING(QStringLiteral("dropped reply of request %1").arg(taskId));
        return;
    }
    // Copied because erase() ends the iterator. The entry goes before any signal is sent, so a
    // second reply or a late timeout finds nothing to answer.
    const PendingRequest pending = *found;
    m_pending.erase(found);
    delete pending.timer;
    // Flags of another user's answer are not this user's.
    if (pending.userId != KSartoEntryUtil::currentUserId()) {
        SARTO_WARNING(QStringLiteral("reply of request %1 for another user").arg(taskId));
        answerFailed(getAll, pending.intentionCode);
        return;
    }
    // These two record what the parse answered, including failures sent by answerFailed(), so that
    // the check below does not answer the same caller twice.
    m_parseAnswers.clear();
    m_parseAnsweredAll = false;
    parsenAIAvailableModelsResult(taskId, result, getAll, pending.intentionCode);
    // An answer naming only other codes, or ending at an empty model, would leave this caller waiting: a
    // reply answers only the codes it names.
    const bool answered = getAll ? m_parseAnsweredAll : m_parseAnswers.contains(pending.intentionCode);
    if (!answered) {
        SARTO_WARNING(QStringLiteral("reply of request %1 answered nothing asked").arg(taskId));
        answerFailed(getAll, pending.intentionCode);
    }
}

void KAppCotStatusManager::onRequestTimedOut(const QString &taskId)
{
    const auto found = m_pending.find(taskId);
    if (found == m_pending.end())
        return;
    const PendingRequest pending = *found;
    m_pending.erase(found);
    // Deleted later because this runs inside the timer's own timeout signal; takeResult() is
    // outside it and deletes at once.
    pending.timer->deleteLater();
    SARTO_WARNING(QStringLiteral("request %1 timed out").arg(taskId));
    answerFailed(pending.getAll, pending.intentionCode);
}

void KAppCotStatusManager::answerFailed(bool getAll, const QString &intentionCode)
{
    // The global question waits for sigHasCotFunction, not for a visibility answer.
    if (getAll) {
        // Noted for takeResult(), which would otherwise send a second failure when the parse has
        // already reported one.
        m_parseAnsweredAll = true;
        emit sigHasCotFunction(false, false);
        return;
    }
    m_parseAnswers << intentionCode;
    KCotModelFlags none(false, false);
    emit sigCotVisible(false, intentionCode, none);
}

void KAppCotStatusManager::parsenAIAvailableModelsResult(const QString &taskId,
                                                         const ksarto::KSartoIpcResult &result, bool getAll,
                                                         const QString &failureCode)
{
    const QVariantMap &values = result.values;
    // A reply without an error code counts as a success and goes on to the data.
    const int errorCode = values.value(QStringLiteral("error_code"), 0).toInt();
    if (errorCode != 0) {
        SARTO_ERROR(QStringLiteral("Get AI Available Models Failed! taskId:%1;error_code:%2;error_message:%3")
                        .arg(taskId)
                        .arg(errorCode)
                        .arg(values.value(QStringLiteral("error_message")).toString()));
        answerFailed(getAll, failureCode);
        return;
    }
    QJsonParseError error;
    // The data is JSON held as text. Missing data gives an empty text, which does not parse and so
    // ends as a failure.
    const QJsonDocument document =
        QJsonDocument::fromJson(values.value(QStringLiteral("data")).toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        answerFailed(getAll, failureCode);
        return;
    }

    // A missing list or a document that is no object gives an empty array. For a single code the
    // loop then names nothing, and takeResult() sends the failure.
    const QJsonArray models = document.object().value(QStringLiteral("available_models")).toArray();
    for (const QJsonValue &element : models) {
        if (!element.isObject())
            continue;
        const QJsonObject model = element.toObject();
        // An empty model ends the whole parse, before the global answer and the reload. Flags
        // taken from earlier models stay.
        if (model.isEmpty())
            return;
        const bool hasReasoning = model.value(QStringLiteral("has_reasoning_model")).toBool();
        const bool hasNonReasoning = model.value(QStringLiteral("has_non_reasoning_model")).toBool();
        for (const QJsonValue &codeValue : model.value(QStringLiteral("intention_code")).toArray()) {
            // Ends this model's list at the first entry that is not text; the next model is still
            // read.
            if (!codeValue.isString())
                break;
            const QString code = codeValue.toString();
            // The first answer for a code holds until resetModels(); later ones do not overwrite
            // it, and the signal below sends the kept flags.
            if (!m_modelFlags.contains(code))
                m_modelFlags.insert(code, KCotModelFlags(hasReasoning, hasNonReasoning));
            // Models without reasoning leave nothing to switch, so the code's key is taken out and
            // the reload at the end drops it from the table. insertKeys() maps at most one key to
            // a code, so the search can stop at the first match.
            if (!hasReasoning && hasNonReasoning) {
                for (auto it = m_keyIntentions.cbegin(); it != m_keyIntentions.cend(); ++it) {
                    if (it.value() == code) {
                        m_registeredKeys.removeOne(it.key());
                        break;
                    }
                }
            }
            if (!getAll) {
                KCotModelFlags flags = m_modelFlags.value(code);
                // Recorded before the signal, so takeResult() knows that this code was answered.
                m_parseAnswers << code;
                emit sigCotVisible(true, code, flags);
            }
            SARTO_INFO(QStringLiteral(
                           "get MODELGATE Result:intention_code:%1, bHasReasoning:%2, bHasNonReasoning:%3")
                           .arg(code, KSartoEntryUtil::flagText(hasReasoning),
                                KSartoEntryUtil::flagText(hasNonReasoning)));
        }
    }

    if (getAll) {
        bool anyReasoningModel = false;
        bool anyModel = false;
        // The result is ignored: the signal goes out with whatever the codes up to the first
        // unanswered one gave.
        collectCotFunctionFlags(anyReasoningModel, anyModel);
        m_parseAnsweredAll = true;
        // Sent before m_allForced is decided, so a slot that asks for "all" at this point sees the
        // state from before this reply.
        emit sigHasCotFunction(anyReasoningModel, anyModel);
        m_allForced = 1;
        bool found = false;
        // "all" is forced only if some code has a model and none has a non-reasoning one. (true,
        // false) twice forces it; changing one to (true, true) or having only (false, false) does
        // not. Flags kept from earlier replies count as well.
        for (const KCotModelFlags &flags : qAsConst(m_modelFlags)) {
            if (flags.first || flags.second)
                found = true;
            if (flags.second) {
                m_allForced = 0;
                break;
            }
        }
        // When "all" is forced, setCotStatus() also turns on the remaining switches, stores them
        // and tells the other processes.
        if (!found)
            m_allForced = 0;
        else if (m_allForced == 1)
            setCotStatus(QStringLiteral("all"), true);
    }
    // Brings in the new forced switches, drops the keys taken out above and counts afresh,
    // including a forced "all" that applyKeyStatus() passed over.
    reloadStatus();
}
