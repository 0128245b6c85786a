#pragma once
// The agreement dialog: the user accepts the AI service agreement and privacy policy; they are signed while
// the certification is asked, and the chain ends with sigCertificationFinish (accepted and certified, or
// closed) or hands over to the real-name dialog with sigShowUserCertificationWidget. Deletes itself on close.
// Its owner gives it the known agreement ids, runs its certification queries and keeps its error toast.
#include "host/uikit/vanedialog.h"
#include <QMap>
#include <QPointer>
#include <functional>
#include <json/value.h>

class QHBoxLayout;
class QVBoxLayout;
class HostMorphManager;
class KCertificationToastWidget;
class VaneButton;
class VaneCheckBox;
class VaneClickableLabel;
class VaneCloseButton;
class VaneShadowBorder;
class VaneToolTip;

class KProtocolWidget : public VaneDialog
{
    Q_OBJECT
public:
    // The agreement ids known by name, read at each confirm.
    using ProtocolIds = std::function<QMap<QString, QString>()>;

    KProtocolWidget(const QString &source, QWidget *parent = nullptr);
    ~KProtocolWidget() override;

    // True from the close on, while the dialog only waits for its deferred delete.
    bool isClosed() const { return m_closed; }
    // Escape rejects without a close event: it closes the dialog as the close button does.
    void reject() override;

    void queryUserCertification();
    void openServiceAgreement();
    void openPrivacyPolicy();
    void setWaiting(bool waiting);
    void showCheckTip(QWidget *anchor);
    void updateCheckTip(bool ticked);
    void showErrorToast();
    // Without it every confirm asks the service for the ids first.
    void setProtocolIds(ProtocolIds protocolIds) { m_protocolIds = std::move(protocolIds); }

signals:
    void sigCertificationFinish(bool result);
    void sigShowUserCertificationWidget();
    // The owner runs the query; its answer comes back through onUserCertificationInfoComplete.
    void sigQueryUserCertification();
    // The error toast has no parent and outlives the dialog: the owner keeps it, to delete it at unload.
    void sigErrorToastCreated(QWidget *toast);

public slots:
    void onCloseWidget();
    void onAuthenticatConfirm();
    void onAuthenticatCancel();
    void onLabelClicked();
    void onStateChanged(int state);
    void onUserCertificationInfoComplete(int kNetworkError, int qNetworkError, bool isSuccess,
                                         const Json::Value &info);
    // Reached by name from agreeProtocolIds: the signature stays.
    void onAgreeProtocolRpcComplete(int err, bool isSuccess, const QString &errorResult,
                                    const QString &protocolIds);
    void onUserLoginStatusChanged();
    void onSkinChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void init() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initShadow();
    QHBoxLayout *buildTitleRow();
    QVBoxLayout *buildContentColumn();
    QHBoxLayout *buildAgreementRow();
    QHBoxLayout *buildButtonRow();
    // The confirm button's text and icon, waiting or not.
    void setConfirmLook(bool waiting);
    void initConnections();
    void releaseConnections();
    // One half of the two answers is in; the dialog ends when both are.
    void onHalfAnswered(bool *half);
    void openPolicy(const QString &path);

    VaneButton *m_confirmBtn = nullptr;
    VaneCheckBox *m_checkBox = nullptr;
    QObject *m_checkBoxFilter = nullptr;
    VaneClickableLabel *m_readLabel = nullptr;
    VaneToolTip *m_toolTip = nullptr;
    VaneCloseButton *m_closeBtn = nullptr;
    VaneShadowBorder *m_shadowBorder = nullptr;
    QPointer<KCertificationToastWidget> m_toast;
    ProtocolIds m_protocolIds;
    QPointer<HostMorphManager> m_morphManager;
    bool m_isCertification = false;
    // One flag per half, cleared at each confirm: two answers of one kind never end the dialog.
    bool m_agreeAnswered = false;
    bool m_certificationAnswered = false;
    bool m_finished = false;
    bool m_clickReportHandedOver = false;
    bool m_waiting = false;
    QString m_item;
    QString m_resultCode;
    const QString m_source;
    QList<QMetaObject::Connection> m_connections;
    bool m_closed = false;
};
