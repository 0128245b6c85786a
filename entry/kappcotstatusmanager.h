#pragma once
// The reasoning-display switches of one application: persisted in the host's configuration store, kept in
// step with the suite's other processes by the cloud service's broadcast, and forced on where the AI server
// offers only reasoning models for a switch's intention.
#include "host/ksartoclient.h"
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <utility>

class KSartoClientRequestProxy;
class QTimer;

// (has reasoning model, has non-reasoning model)
using KCotModelFlags = std::pair<bool, bool>;

class KAppCotStatusManager : public QObject
{
    Q_OBJECT
public:
    // An available-models request unanswered this long is answered as a server error; longer than the
    // transport time-out handed to the assistant client, so that its own answer comes first.
    static constexpr int kAvailableModelsTimeoutMs = 3000;
    // How far ahead of this process's clock a broadcast version may be: versions are clock times, raised
    // by one only where the clock stands still or steps back, so one further ahead is not a real change
    // (and would leave no room for the next). A year in 100-ns units.
    static constexpr quint64 kMaxRemoteVersionLead = Q_UINT64_C(365) * 24 * 3600 * 10000000;
    // The longest switch key a broadcast may bring.
    static constexpr int kMaxRemoteKeyLength = 64;

    KAppCotStatusManager(const QString &appId, QObject *parent);
    ~KAppCotStatusManager() override;

    QString appId() const { return m_appId; }
    bool isForcedOn(const QString &key) const;
    // The switch as the store holds it, forced states included.
    bool cotStatus(const QString &key) const;
    void insertKeys(const QString &key, const QString &intentionCode);
    void setCotStatus(const QString &key, bool on);
    void applyRemoteStatus(quint64 version, const QStringList &keys, bool value);
    void reloadStatus();
    // Forgets what the signed-in user's registrations and server answers made: the registrations, the
    // model flags and the forced states (a switch they forced on reads as stored again); the switches and
    // the version stay.
    void resetModels();
    quint64 version() const { return m_version; }

    bool modelFlags(const QString &intentionCode, KCotModelFlags &flags) const;
    bool hasModelFlags() const { return !m_modelFlags.isEmpty(); }
    QStringList intentionCodes() const { return m_intentionCodes; }
    void getAIAvailableModels(const QString &productName, const QStringList &intentionCodes, bool getAll);
    bool collectCotFunctionFlags(bool &anyReasoningModel, bool &anyModel) const;
    // One answer of the AI server, applied to this store; callable on its own. A failed answer names
    // failureCode: the single code its request asked for.
    void parsenAIAvailableModelsResult(const QString &taskId, const ksarto::KSartoIpcResult &result,
                                       bool getAll, const QString &failureCode = QString());

    // Ends the assistant client's channel of this store, so that no reply of it comes in afterwards.
    void releaseRequestProxy();

signals:
    void sigCotStatusChanged(const QString &app, const QString &key, bool on);
    void sigCotVisible(bool ok, const QString &intentionCode, std::pair<bool, bool> &modelFlags);
    void sigHasCotFunction(bool anyReasoningModel, bool anyModel);

private slots:
    void onAIAvailableModelsResult(const QString &taskId, const ksarto::KSartoIpcResult &result);
    void onAIAvailableModelsAllResult(const QString &taskId, const ksarto::KSartoIpcResult &result);

private:
    friend struct KCotStatusTestAccess;

    // A request sent and not yet answered, with the user it was sent for.
    struct PendingRequest {
        bool getAll = false;
        QString intentionCode; // the single code asked for
        QString userId;
        QTimer *timer = nullptr;
    };

    QString configKey(const QString &key) const;
    bool readKeyStatus(const QString &key) const;
    void writeKeyStatus(const QString &key, bool on);
    void applyKeyStatus(const QString &key, bool on, QStringList &changedKeys);
    bool isRemoteKeyAccepted(const QString &key) const;
    void updateVersion();
    void broadcastCotStatus(const QStringList &changedKeys, bool on);
    void takeResult(const QString &taskId, const ksarto::KSartoIpcResult &result, bool getAll);
    void answerFailed(bool getAll, const QString &intentionCode);
    void onRequestTimedOut(const QString &taskId);

    QMap<QString, KCotModelFlags> m_modelFlags;
    QMap<QString, bool> m_keyStatus;
    QMap<QString, QString> m_keyIntentions;
    int m_enabledCount = 0;
    quint64 m_version = 0;
    QString m_appId;
    QStringList m_registeredKeys;
    QStringList m_intentionCodes;
    QPointer<KSartoClientRequestProxy> m_requestProxy;
    int m_allForced = 0;
    QHash<QString, PendingRequest> m_pending;
    // What the last parse answered: the codes of its visibility answers, and whether the global one.
    QStringList m_parseAnswers;
    bool m_parseAnsweredAll = false;

    // Now in 100-ns units since 1970-01-01 00:00 UTC; only tests put another clock here.
    static quint64 (*s_clock)();
};
