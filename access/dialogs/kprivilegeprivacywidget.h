#pragma once
// The AI-tips reminder and consent dialog: title with icon, text, one confirm button with a hover tip and,
// in the agreement case, a box with the agreement links that the confirm button requires. Reports its
// showing and clicks; lives on its caller's stack for one modal run.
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
    // Runs the dialog modally; true when the user confirmed.
    bool execWithInfo(const PrivacyDialogInfo &info);

    // The fields of a report: the dialog's own, then the extra map's, which win.
    QHash<QString, QString> buildReportParams(const QVariantMap &extra, const QString &clickName) const;
    // The host's cache name of the title icon; empty without an icon address.
    QString titleIconCacheName() const;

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

    VaneCheckBox *m_checkBox = nullptr;
    VaneToolTip *m_toolTip = nullptr;
    PrivacyDialogInfo m_info;
    QJsonObject m_winConfig;
    QVariantMap m_reportExtra;
    QString m_positionCode;
    QString m_mkKey;
};
