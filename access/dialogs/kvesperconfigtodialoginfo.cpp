/*
 * Fills the dialog's record from one window entry: general texts and switches come from the entry
 * itself, the button's texts from its "button_config" object. Missing members read as empty or
 * false, and textOr puts defaults in place of empty texts.
 */
#include "kvesperconfigtodialoginfo.h"
#include "host/hostapplication.h"
#include "host/hostservices.h"
#include <QVariantMap>

namespace
{
QString privacyOrigin()
{
    HostApplication *app = HostApplication::instance();
    HostDomainMgr *domains = app ? app->getDomainMgr() : nullptr;
    return domains ? domains->getDomainUrl(QStringLiteral("privacy")) : QString();
}

// An absent key and an empty text are treated alike; both give the fallback.
QString textOr(const QVariantMap &map, const char *key, const QString &fallback)
{
    const QString text = map.value(QLatin1String(key)).toString();
    return text.isEmpty() ? fallback : text;
}
} // namespace

bool KVesperConfigToDialogInfo::convert(const QJsonObject &winConfig, PrivacyDialogInfo &info)
{
    if (winConfig.isEmpty())
        return false;
    const QVariantMap entry = winConfig.toVariantMap();
    const QVariantMap button = entry.value(QStringLiteral("button_config")).toMap();
    // A missing or non-numeric value converts to 0 and leaves the box unticked; every other number
    // ticks it.
    info.preChecked = entry.value(QStringLiteral("agreement_type")).toInt() != 0;
    info.originalSwitch = entry.value(QStringLiteral("original_switch")).toBool();
    info.title = entry.value(QStringLiteral("title")).toString();
    info.titleIconUrl = entry.value(QStringLiteral("titleicon_url")).toString();
    info.desc = entry.value(QStringLiteral("desc")).toString();
    info.buttonText = button.value(QStringLiteral("button_text")).toString();
    info.buttonHoverText = textOr(button, "button_hover_text", tr("Read and Confirm"));
    // Without a domain table the origin is empty, and the default links are then just their paths.
    const QString origin = privacyOrigin();
    info.serviceUrl = textOr(entry, "service_url", origin + QStringLiteral("/policies/agreements/ZEL-AI"));
    info.privacyUrl = textOr(entry, "privacy_url", origin + QStringLiteral("/policies/privacy/ZEL-AI"));
    info.privacyIds = textOr(entry, "privacyIds", QStringLiteral("90,109"));
    info.winType = entry.value(QStringLiteral("win_type")).toString();
    return true;
}
