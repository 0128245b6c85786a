#pragma once
// The entry manager's front to the gate: gives every query a request id at once, answers the receiver's
// slot later (always queued) with (request id, isSuccess, value), reports each answer and shows a toast
// when a query failed.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <json/value.h>

class QWidget;

class VaneToastWidget;
class KAnswerChannel;

class KUserCertificationProxy : public QObject
{
    Q_OBJECT
public:
    explicit KUserCertificationProxy(QObject *parent = nullptr);
    ~KUserCertificationProxy() override;

    // Whether the user has accepted the AI service agreement and the AI privacy policy.
    QString isAcceptedProtocol(QObject *receiver, const QString &slotName, bool showToast);
    QString queryUserCertification(QObject *receiver, const QString &slotName, bool showToast);
    // Opens or raises the agreement dialog, on the parent only when useParent is set; the callback gets the
    // end of the dialog chain. The request id refers to nothing else.
    QString showProtocolWidget(QWidget *parent, const QString &source, std::function<void(bool)> callback,
                               bool useParent);
    QString showUserCertificationWidget(QWidget *parent, const QString &source,
                                        std::function<void(bool)> callback);
    // Opens or raises the verification dialog for the page; the request id refers to nothing else.
    QString showAuthPrivilegeWebWidget(QWidget *parent, const QString &url, const QVariantMap &params,
                                       std::function<void(bool)> callback);

    void showToast(const QString &message);

private:
    // The answer handlers outlive nothing but may outlive the proxy: without it they only skip the toast.
    static void onAcceptedProtocolResult(const QPointer<KUserCertificationProxy> &self,
                                         const QString &requestId, const KAnswerChannel &channel,
                                         bool showToast, int err, bool isSuccess, bool isAccepted);
    static void onUserCertificationResult(const QPointer<KUserCertificationProxy> &self,
                                          const QString &requestId, const KAnswerChannel &channel,
                                          bool showToast, int kNetworkError, int qNetworkError,
                                          bool isSuccess, const Json::Value &info);
    static void deliverAnswer(const char *handlerName, const QPointer<KUserCertificationProxy> &self,
                              const QString &requestId, const KAnswerChannel &channel, bool showToast,
                              bool isSuccess, bool value);

    QPointer<VaneToastWidget> m_toast;
};
