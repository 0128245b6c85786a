#pragma once
// What the consent dialog shows, read from one window entry of the reminder configuration.
#include <QString>

struct PrivacyDialogInfo {
    bool isAgreementCase = false;
    bool preChecked = false;
    bool originalSwitch = false;
    QString title;
    QString titleIconUrl;
    QString desc;
    QString buttonText;
    QString buttonHoverText;
    QString serviceUrl;
    QString privacyUrl;
    QString privacyIds;
    QString winType;
};
