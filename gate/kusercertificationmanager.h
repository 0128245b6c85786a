#pragma once
// The gate's process-wide owner: answers the agreement and certification queries from the per-user cache
// first and always refreshes the cache with a fresh query; keeps the latest agreement id of each name. Owns
// the tasks of its queries. Opens or raises the agreement and real-name dialogs and answers the callers
// waiting for them when the dialog chain ends.
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <json/value.h>
#include <memory>
#include <vector>

#include <QWidget>
class QTimer;
class KAIProtocolTask;
class KAuthPrivilegeWebWidget;
class KProtocolWidget;
class KUserCertificationWidget;

class KUserCertificationManager : public QObject
{
    Q_OBJECT
public:
    using ProtocolCallback = std::function<void(int err, bool isSuccess, bool isAccepted)>;
    using CertificationCallback =
        std::function<void(int kNetworkError, int qNetworkError, bool isSuccess, const Json::Value &info)>;
    using ResultCallback = std::function<void(bool result)>;

    // Result code of an answer taken from the cache.
    static constexpr int kCacheAnswer = 1000;

    static KUserCertificationManager *instance();
    ~KUserCertificationManager() override;
    // Ends what the gate started (tasks, dialogs, the toasts), dropping their callers uncalled. Run at
    // unload, or when the application goes first.
    void release();

    void queryProtocol(const QStringList &names, ProtocolCallback callback);
    void queryUserCertification(CertificationCallback callback);
    // False when nobody is signed in: the callback is then answered false from the event loop.
    bool showProtocolWidget(QWidget *parent, const QString &source, ResultCallback callback);
    // The real-name dialog on its own, refused like the agreement dialog.
    bool showUserCertificationWidget(QWidget *parent, const QString &source, ResultCallback callback);
    // Gives an agreement dialog what it asks of the gate: the known ids, its certification queries, and the
    // keeping of its error toasts. Each dialog the gate opens is served so.
    void serveProtocolWidget(KProtocolWidget *dialog);

    // Opens the verification dialog for an http or https page, or raises the open one (true). Any other
    // address is refused: the callback is answered false from the event loop. Each waiting callback is
    // answered false once the dialog is gone.
    bool showAuthPrivilegeWebWidget(QWidget *parent, const QString &url, const QVariantMap &params,
                                    ResultCallback callback);
    // The open verification dialog; null once it has closed.
    QPointer<KAuthPrivilegeWebWidget> authPrivilegeWidget() const;
    // True while the gate takes its dialogs down at unload: their watchers start nothing new.
    bool isClosing() const { return m_closing; }
    QMap<QString, QString> protocolNameToId() const { return m_protocolNameToId; }
    bool isAcceptedFromCache(const QStringList &names) const;
    static bool isUserLogin();

private slots:
    void showProtocolWidgetImpl(QWidget *parent, QString source);
    void showUserCertificationWidgetImpl(QWidget *parent, QString source);
    void broadcastCertificationInfo(bool isFinish);
    void onIdentityFinished(bool isFinish);
    void updateProtocolCache(const KAIProtocolTask &task);
    void updateCertificationCache(const Json::Value &info);

private:
    KUserCertificationManager();
    // A caller of the agreement or real-name dialog, with the user it asked for.
    struct Waiting {
        QString userId;
        ResultCallback callback;
    };

    bool refuseSignedOut(const ResultCallback &callback);
    // Every agreement dialog's error toast outlives its dialog; the gate deletes those still open at unload.
    void keepProtocolToast(QWidget *toast);
    // Callers waiting for another user's chain are answered false once the signed-in user has changed.
    void followLoginChanges();
    void answerOtherUsers();
    using ShowImpl = void (KUserCertificationManager::*)(QWidget *, QString);
    // The agreement and the real-name dialog: refused, raised where open, or made.
    bool showGateDialog(std::vector<Waiting> *callbacks, ShowImpl impl, QWidget *parent,
                        const QString &source, ResultCallback callback);

    QPointer<KUserCertificationWidget> m_userCertificationWidget;
    QPointer<KProtocolWidget> m_protocolWidget;
    QMap<QString, QString> m_protocolNameToId;
    QPointer<KAuthPrivilegeWebWidget> m_authPrivilegeWidget;
    std::vector<Waiting> m_protocolCallbacks;
    std::vector<Waiting> m_certificationCallbacks;
    QList<QPointer<QWidget>> m_protocolToasts;
    // Started by the account SDK's login change, which reaches only a named slot.
    QPointer<QTimer> m_loginChange;
    bool m_closing = false;
    // The callbacks waiting for the open verification dialog; its destruction answers them.
    std::shared_ptr<std::vector<ResultCallback>> m_authPrivilegeCallbacks;
};
