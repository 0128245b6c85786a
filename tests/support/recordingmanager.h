#pragma once
// Stands for the entry manager under its registered name: the invokables and signals the page handle uses,
// scriptable answers, and a record of every call with its arguments. "Rejecting" registers a plain object
// under the name instead, so that every invoke by name fails.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <utility>

class QWidget;

class RecordingManager : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Present, Absent, Rejecting };

    // A plain object registered under the name until the returned holder goes.
    static std::unique_ptr<QObject> registerRejecting();
    // Registers itself under the name for its lifetime.
    RecordingManager();
    ~RecordingManager() override;

    // One line per call: the method, then its arguments as compact JSON; the page handle reads "handle",
    // the host's main window "mainWindow", a braced UUID "{uuid}".
    QStringList calls;
    QList<QVariantList> arguments;
    // Per call, the receiver it was given, watched: a receiver may have gone since.
    QList<QPointer<QObject>> receivers;
    // Runs inside every call with the method's name (a stand-in that answers at once, or re-enters).
    std::function<void(const QString &)> during;

    bool entryVisible = true;
    bool userAitriggerAnswer = false;
    bool checkAIAccessAnswer = true;
    int displayType = -1; // -1 leaves the value alone
    QVariantMap brand;
    bool everRevoked = true;

signals:
    void sigEntryVisibleChanged(const QString &entryId, bool visible);
    void sigNotifyPrivilegeAuthDlgShow();
    void sigAiBrandCfgMapChanged(const QVariantMap &brandMap);
    void sigCotVisible(bool ok, const QString &intentionCode, std::pair<bool, bool> &modelFlags);

public:
    Q_INVOKABLE void triggerSarto(QWidget *parent, const QString &entryId, const QVariantMap &params);
    Q_INVOKABLE bool getEntryVisible(const QString &entryId);
    Q_INVOKABLE void getIntranetDeepseekConfig(int &out);
    Q_INVOKABLE bool handleUserAitrigger(const QVariantMap &params, QObject *receiver,
                                         const QString &slotName);
    Q_INVOKABLE bool checkAIAccess(const QVariantMap &params, QObject *receiver, const QString &slotName);
    Q_INVOKABLE void checkAIServerAccess(const QVariantMap &params, QObject *receiver,
                                         const QString &slotName);
    Q_INVOKABLE void notifyCheckAIAccessResult(bool, const QVariantMap &);
    Q_INVOKABLE void notifyCheckAIServerAccessResult(bool, const QVariantMap &);
    Q_INVOKABLE void showZELSartoAI(const QVariantMap &);
    Q_INVOKABLE void signPrivacyAgreement(const QStringList &protocols, QObject *receiver,
                                          const QString &slotName);
    Q_INVOKABLE void getPrivacyAgreement(const QStringList &protocols, QObject *receiver,
                                         const QString &slotName);
    Q_INVOKABLE bool revokeUserAgreements(const QVariantMap &params, QObject *receiver,
                                          const QString &slotName);
    Q_INVOKABLE bool hasEverRevokedAgreement();
    Q_INVOKABLE bool setHasEverRevokedAgreement(bool);
    Q_INVOKABLE void getCotVisible(const QString &app, const QString &productName,
                                   const QString &intentionCode);
    Q_INVOKABLE QVariantMap getAIBrandCfgMap();

private:
    void record(const char *method, const QVariantList &args);
};
