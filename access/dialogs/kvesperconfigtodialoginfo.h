#pragma once
// Turns one window entry of the reminder configuration into the consent dialog's record; its class name is
// the translation context of the record's default texts.
#include "privacydialoginfo.h"
#include <QJsonObject>
#include <QObject>

class KVesperConfigToDialogInfo : public QObject
{
    Q_OBJECT
public:
    // False for an empty entry, which leaves the record as it was; isAgreementCase is the caller's.
    static bool convert(const QJsonObject &winConfig, PrivacyDialogInfo &info);
};
