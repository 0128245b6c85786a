#pragma once
// The AI-tips reminder and consent dialog: title with icon, text, one confirm button with a hover tip and,
// in the agreement case, a box with the agreement links that the confirm button requires. Reports its
// showing and clicks. Modal without a nested loop of its own (the host may unload the module while it is
// open): it tells its answer once through sigAnswered and deletes itself.
#include "host/uikit/vanecontentdlg.h"
#include "privacydialoginfo.h"
#include <QHash>
#include <QJsonObject>
#include <QVariantMap>

class VaneCheckBox;
class VaneToolTip;

class KPrivilegePrivacyWidget : public VaneContentDlg
{
    Q_OBJECT
public:
    KPrivilegePrivacyWidget(const QJsonObject &winConfig, const QVariantMap &reportExtra,
                            QWidget *parent = nullptr);
    ~KPrivilegePrivacyWidget() override;

    void setVesperResource(const QString &positionCode, const QString &mkKey);
    // Shows the dialog modally and returns; sigAnswered follows when it ends.
    void openWithInfo(const PrivacyDialogInfo &info);

    // The fields of a report: the dialog's own, then the extra map's, which win.
    QHash<QString, QString> buildReportParams(const QVariantMap &extra, const QString &clickName) const;
    // The host's cache name of the title icon; empty without an icon address.
    QString titleIconCacheName() const;

signals:
    // Once: true when the user confirmed, false when the dialog ended any other way.
    void sigAnswered(bool confirmed);

public slots:
    void onServiceLinkLabelClicked();
    void onPrivacyLinkLabelClicked();
    void onAgreeLabelClicked();
    void onIconLoadFinished(const QString &cacheName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void onRightButtonClicked() override;
    void initButtonArea() override;
    void changeStyle() override;

private:
    QWidget *createAgreementRow();
    void loadTitleIcon();
    void showButtonToolTip();
    void openLink(const QString &url, const QString &clickName);
    void postReport(const QString &eventName, const QString &clickName);
    void onFinished(int result);

    VaneCheckBox *m_checkBox = nullptr;
    VaneToolTip *m_toolTip = nullptr;
    PrivacyDialogInfo m_info;
    QJsonObject m_winConfig;
    QVariantMap m_reportExtra;
    QString m_positionCode;
    QString m_mkKey;
    bool m_answered = false;
};
