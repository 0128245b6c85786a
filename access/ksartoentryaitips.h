#pragma once
// The access checks asked of the manager, one in flight at a time: the can-use request, the decision on its
// answer (success, ban, verification page, login, failure) and one answer per caller. Also home of the
// AI-tips reminder flow and of the agreements pages read and sign. One class, split by concern across
// ksartoentryaitips{,_canuse,_reminder,_privacy}.cpp.
#include "checkaccessitem.h"
#include "host/hostprivilegeresource.h"
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class KAIProtocolTask;
class KPrivilegePrivacyWidget;
class PrivilegeAuthRequest;
struct PrivacyDialogInfo;
class VaneToastWidget;

class KSartoEntryAiTips : public QObject
{
    Q_OBJECT
public:
    explicit KSartoEntryAiTips(QObject *parent = nullptr);
    ~KSartoEntryAiTips() override;

    bool checkAIAccess(const QVariantMap &params, QObject *receiver, const QString &slotName);
    bool processCheckAIAccess();
    void notifyCheckAIAccessResult(bool ok, const QVariantMap &result);

    // The reminder: its configuration per signed-in user, the gate before an AI entry and its answer.
    void retriveAiTipsData(const QString &component);
    bool handleUserAitrigger(const QVariantMap &params, QObject *receiver, const QString &slotName);
    void notifyAiTipsResult(bool ok);
    // Agreements for pages: the latest records by name (QVariantMap), and signing them (bool).
    void getPrivacyAgreement(const QStringList &names, QObject *receiver, const QString &slotName);
    void signPrivacyAgreement(const QStringList &names, QObject *receiver, const QString &slotName);

signals:
    void sigHandleUserAitrigger();

public slots:
    void onVesperConfigDataArrived(VesperStatus status, const QList<QJsonObject> &configs);
    void onQueryIsAcceptedProtocol(const QString &requestId, bool isSuccess, bool isAccepted);
    void onQueryUserCertification(const QString &requestId, bool isSuccess, bool isCertified);
    void onCertificationFinish(bool result);
    void onHandleUserAitrigger();
    void onCheckAIAccessFinish(bool result);

private:
    // What the handlers of one check carry; the serial ties every late answer to the check it was for.
    struct CheckBinding {
        quint64 serial = 0;
        QVariantMap params;
        QVariantMap reportFields;
        bool showErrorToast = true;
    };
    // What one signing carries: its caller (none for the reminder's own) and the user it signs for.
    struct SignBinding {
        QPointer<QObject> receiver;
        QString slotName;
        QString userId;
    };
    // What the login callback carries.
    struct LoginBinding {
        quint64 serial = 0;
        int reasonCode = 0;
        bool isSignPrivacy = false;
        bool isPostAuth = false;
        QVariantMap runParams;
    };

    // Takes the first queued check; it may be answered before this returns.
    void startNextCheck();
    void onPrivilegeAuthFinished(const CheckBinding &binding, bool aiAvailable, bool isPostAuth,
                                 const QString &url, const QVariantMap &data);
    void onPrivilegeAuthError(const CheckBinding &binding, int code, const QString &msg);
    void handlePrivilegeAuthResult(bool aiAvailable, const QString &url, const QVariantMap &context);
    bool onAccountLoginFinished(const LoginBinding &binding, const QVariantMap &loginResult);
    void showAuthPrivilegeWebWidget(const QString &url, const QVariantMap &params);
    void waitForVerificationPage(quint64 serial, const QVariantMap &failure);
    void reportEvent(const QString &eventName, const QVariantMap &fields);
    void showNetworkErrorToast();
    // Ends the check in flight with the account-changed failure when its user is no longer signed in.
    bool endIfUserChanged();
    bool isCurrentCheck(quint64 serial) const { return m_isChecking && serial == m_checkSerial; }
    // The signed-in user, or an empty id when nobody is.
    static QString signedInUserId();

    void requestVesperConfig(const QString &component);
    bool resolveVesperConfigData(const QJsonObject &config);
    bool isVesperConfigValid() const { return m_isVesperConfigValid && m_vesperStatus == 2; }
    void retriveCertificationData();
    void retriveProtocolData();
    void showConsentDialog(const QJsonObject &winConfig, const PrivacyDialogInfo &info, bool realName);
    void onConsentAnswered(KPrivilegePrivacyWidget *dialog, bool confirmed, const QString &shownTo,
                           bool realName, const QString &privacyIds, const QJsonObject &winConfig);
    void closeConsentDialog();
    void showCertificationWidget();
    void showAiPrivilegeWidget(const QString &privacyIds, const QJsonObject &winConfig);
    void requestAgreePrivacy();
    void startQueryOnlyTask(const QMap<QString, QString> &protocols,
                            const std::function<void(KAIProtocolTask *)> &completion);
    void onSignPrivacyAgreementComplete(KAIProtocolTask *task, const SignBinding &binding);
    void agreeFor(const SignBinding &binding, const QStringList &ids);
    void onAgreeProtocolRpcComplete(const SignBinding &binding, int err, bool isSuccess,
                                    const QString &errorResult, const QString &protoIds);
    void onGetPrivacyAgreementComplete(KAIProtocolTask *task, const QPointer<QObject> &receiver,
                                       const QString &slotName);

    int m_loginRetryCount = 0;
    int m_certificationStatus = -1;
    bool m_isCertified = false;
    int m_protocolStatus = -1;
    bool m_isAcceptedProtocol = false;
    QString m_certRequestId;
    QString m_protocolRequestId;
    QString m_userId;
    QVariantMap m_runParams;
    QPointer<QObject> m_tipsReceiver;
    QString m_tipsSlotName;
    QString m_component;
    QString m_positionCode;
    QString m_mkKey;
    QMap<QString, QJsonObject> m_winConfigs;
    int m_vesperStatus = -1;
    bool m_isVesperConfigValid = false;
    QPointer<QObject> m_checkReceiver;
    QString m_checkSlotName;
    PrivilegeAuthRequest *m_privilegeAuthRequest = nullptr;
    QPointer<VaneToastWidget> m_errorToast;
    bool m_isChecking = false;
    // processCheckAIAccess's loop is running: an answer given inside it leaves the next check to the loop.
    bool m_inCheckLoop = false;
    QList<CheckAccessItem> m_checkAccessItems;
    // The check in flight's number, and the verification dialog it waits on.
    quint64 m_checkSerial = 0;
    QMetaObject::Connection m_pageWatch;
    // The user the check in flight was asked for (or signed in by its own login).
    QString m_checkUserId;
    // The consent dialog of the flow in progress, and every one not yet gone.
    QPointer<KPrivilegePrivacyWidget> m_consentDialog;
    QList<QPointer<KPrivilegePrivacyWidget>> m_consentDialogs;
    // The users a configuration request and a real-name page were started for: their answers count only
    // while that user is signed in.
    QString m_vesperUserId;
    QString m_certificationUserId;
};
