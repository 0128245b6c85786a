#pragma once
// The process's reasoning-display switches: one store per application, the suite's broadcast applied to
// them, and linked keys mirrored between applications.
#include "kappcotstatusmanager.h"
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

// Whether the reasoning display can be offered at all: on the intranet edition, or with a signed-in user.
bool isCotFeatureEnabled();

class KCotStatusManager : public QObject
{
    Q_OBJECT
public:
    explicit KCotStatusManager(QObject *parent = nullptr);
    ~KCotStatusManager() override;

    bool getCotStatus(const QString &app, const QString &key);
    void setCotStatus(const QString &app, const QString &key, bool on);
    void insertCotStatusMgrKeys(const QString &app, const QString &key, const QString &intentionCode);
    bool getCotVisible(const QString &app, const QString &productName, const QString &intentionCode,
                       std::pair<bool, bool> &modelFlags);
    void getGlobalCotSwitchVisibleAsync();
    void resetAppModels(const QString &app);
    // A login change: every store forgets what the previous user's registrations and answers made, the
    // current application's store made if there is none yet.
    void resetUserState(const QString &currentApp);
    // Only the suite's own application ids get a store: pages choose the id, and every store is kept for
    // good and names configuration keys.
    KAppCotStatusManager *appManager(const QString &app, bool create);

    // name=value pairs joined by "&", as the intranet edition sends its broadcasts; values as they stand.
    static QVariantMap parseLocalMsg(const QString &text);

signals:
    void sigCotStatusChanged(const QString &app, const QString &key, bool on);
    void sigCotVisible(bool ok, const QString &intentionCode, std::pair<bool, bool> &modelFlags);
    void sigHasCotFunction(bool anyReasoningModel, bool anyModel);

public slots:
    void onBroadCastEx(const QVariant &variant);
    void onBroadCastExV7(const QString &text);
    void updateLinkedKeys(const QString &app, const QString &key, bool on);

private:
    static bool isStoreAppId(const QString &app);

    QMap<QString, KAppCotStatusManager *> m_appManagers;
    QMap<QString, QStringList> m_linkedKeys;
    bool m_propagating = false;
    // The host object whose broadcasts come in, to be let go of before the module goes.
    QPointer<QObject> m_broadcastSource;
};
