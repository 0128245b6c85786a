/*
 * Builds request ids, reads the dark flag of the current theme and posts the two access reports,
 * which share postAccessEvent for the host lookup and the common field.
 */
#include "kgateutil.h"
#include "host/hostapplication.h"
#include "host/hostservices.h"
#include "host/hostskin.h"
#include "host/hosttheme.h"
#include "host/uikit/vaneskin.h"
#include "module/ksartoentryutil.h"
#include <QHash>
#include <QRegularExpression>
#include <QUuid>

namespace KGateUtil
{

namespace
{
// Without an application or its data collector the event is dropped, not queued. The hash is taken
// by value, so adding comp leaves the caller's copy alone.
void postAccessEvent(const QString &event, QHash<QString, QString> fields)
{
    HostApplication *app = HostApplication::instance();
    HostDataCollector *dc = app ? app->getDcInfo() : nullptr;
    if (!dc)
        return;
    fields.insert(QStringLiteral("comp"), QCoreApplication::applicationName());
    dc->postGeneralEvent(event, fields, 0, 0, 1, true);
}
} // namespace

QString createRequestId()
{
    // QUuid's text has 38 characters; dropping two braces and four hyphens leaves the 32 digits.
    // Static, so the pattern is built once.
    static const QRegularExpression decoration(QStringLiteral("\\{|\\}|-"));
    return QUuid::createUuid().toString().remove(decoration).toUpper();
}

bool isDarkSkin()
{
    // Looked up on each call and not cached, so the answer follows a change of theme. Each step
    // may be null and is tested before the next uses it.
    HostCloudSkinProxy *proxy = KSartoEntryUtil::getCloudSkinProxy();
    VaneSkin *skin = proxy ? proxy->skinManager() : nullptr;
    HostTheme *theme = skin ? skin->currentTheme() : nullptr;
    if (!theme)
        return false;
    return theme->getProperty(QStringLiteral("CommonPalette"), QStringLiteral("is-dark-skin"), 0, 0)
               .toInt() != 0;
}

void reportAccessShow(const QString &openPosition)
{
    postAccessEvent(QStringLiteral("ai_access_show"), {{QStringLiteral("open_position"), openPosition}});
}

void reportAccessClick(const QString &item, const QString &resultCode, const QString &openPosition)
{
    postAccessEvent(QStringLiteral("ai_access_click"), {{QStringLiteral("item"), item},
                                                        {QStringLiteral("resultcode"), resultCode},
                                                        {QStringLiteral("open_position"), openPosition}});
}

} // namespace KGateUtil
