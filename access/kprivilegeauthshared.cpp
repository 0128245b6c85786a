/*
 * Gathers the helpers that the access checks share: device identity, session and user lookup,
 * result maps, login parameters, page addresses and event reports. The device values are read once
 * and feed the vesper extension, and the result for a changed account is put together from the
 * general result and error text helpers. Apart from that cache the functions keep no state here. A
 * missing host object gives an empty value or a skipped report, not a failure.
 */
#include "kprivilegeauthshared.h"
#include "gate/dialogs/kauthprivilegewebwidget.h"
#include "gate/kusercertificationmanager.h"
#include "host/hostaccountsdk.h"
#include "host/hostapplication.h"
#include "host/hostdeviceinfo.h"
#include "host/hostfunctions.h"
#include "host/hostservices.h"
#include "kprivilegeauthconstants.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QHash>
#include <QNetworkReply>
#include <QStringList>

namespace
{
// A field may carry a server's text (a refusal's message): a report takes an excerpt of it, never the whole.
constexpr int kMaxReportFieldLength = 256;

// Counts UTF-16 units. A text of 300 units is cut to 256, or to 255 if the unit at index 255 is
// the first half of a surrogate pair.
QString excerpt(const QString &text)
{
    if (text.size() <= kMaxReportFieldLength)
        return text;
    // Not half a surrogate pair.
    const int length = text.at(kMaxReportFieldLength - 1).isHighSurrogate() ? kMaxReportFieldLength - 1
                                                                            : kMaxReportFieldLength;
    return text.left(length);
}
} // namespace

namespace KPrivilegeAuthShared
{

// Read from the host on the first call and kept for good, so every later request carries the same
// values. The initialiser follows the field order of DeviceValues.
const DeviceValues &deviceValues()
{
    static const DeviceValues values{HostDeviceInfo::getVersion(), HostDeviceInfo::getMC(),
                                     HostDeviceInfo::getHdid()};
    return values;
}

QJsonObject vesperExtBase()
{
    const DeviceValues &device = deviceValues();
    QJsonObject ext;
    // Six parts joined by underscores: "pc", the module name, "app", version, mc and hdid. An
    // empty part keeps its place and shows as two underscores in a row, so the positions do not
    // shift.
    ext.insert(QStringLiteral("rmsp"), QStringList{QString::fromLatin1(KPrivilegeAuthConstants::platformName),
                                                   QString::fromLatin1(kModuleName), QStringLiteral("app"),
                                                   device.version, device.mc, device.hdid}
                                           .join(QLatin1Char('_')));
    ext.insert(QStringLiteral("platform"), KPrivilegeAuthConstants::platformCode);
    ext.insert(QStringLiteral("device"), KPrivilegeAuthConstants::deviceCode);
    ext.insert(QStringLiteral("version"), device.version);
    ext.insert(QStringLiteral("hdid"), device.hdid);
    return ext;
}

// Empty without an SDK, without an account or when the account is not logged in; callers need only
// the one test.
QString signedInSessionId()
{
    HostAccountSdk *sdk = KSartoEntryUtil::accountSdk();
    HostAccount *account = sdk ? sdk->getAccount(QString()) : nullptr;
    if (!account || !account->isLoggedIn())
        return QString();
    return account->userInfo().sessionId;
}

// A plain comparison, so somebody signing in after a check was asked for with an empty id counts
// as a change too.
bool isUserChanged(const QString &askedFor)
{
    return KSartoEntryUtil::currentUserId() != askedFor;
}

QString accountChangedText()
{
    return QStringLiteral("the signed-in account changed");
}

// Both availability keys take the same value, so "can_continue" never differs from "ai_available"
// here.
QVariantMap accessResult(bool available, int reasonCode, bool isSignPrivacy, const QString &msg)
{
    return {{QStringLiteral("ai_available"), available},
            {QStringLiteral("can_continue"), available},
            {QStringLiteral("reason_code"), reasonCode},
            {QStringLiteral("is_sign_privacy"), isSignPrivacy},
            {QStringLiteral("msg"), msg}};
}

QString networkErrorText(int code, const QString &msg)
{
    // Both values go in with one arg call, so a percent sign in the message is not taken for a
    // placeholder.
    return QStringLiteral("network error:error code:%1,msg:%2").arg(QString::number(code), msg);
}

// The reason code stays 0; the cancelled state is told only by the text, "network error:error
// code:5,msg:the signed-in account changed".
QVariantMap accountChangedResult()
{
    return accessResult(false, 0, false,
                        networkErrorText(QNetworkReply::OperationCanceledError, accountChangedText()));
}

// Follows the type names down to the address: with a type of "web" it looks at vesper.web, and
// takes its "url" directly or, if that node has a type "page", the "url" of vesper.web.page. A
// missing step gives an empty address. The type pointer must not be null; it is written even when
// no address is found, so that callers can log it.
QString pageUrl(const QJsonObject &checkFlowExt, QString *type)
{
    const QJsonObject vesper = checkFlowExt.value(QStringLiteral("vesper")).toObject();
    *type = vesper.value(QStringLiteral("type")).toString();
    if (type->isEmpty())
        return QString();
    const QJsonObject node = vesper.value(*type).toObject();
    if (node.isEmpty())
        return QString();
    const QString nodeType = node.value(QStringLiteral("type")).toString();
    return nodeType.isEmpty() ? node.value(QStringLiteral("url")).toString()
                              : node.value(nodeType).toObject().value(QStringLiteral("url")).toString();
}

QVariantMap loginMap(const QString &openPosition, const QVariantMap &serverParams,
                     const QVariant &callbackTask)
{
    QVariantMap map{{QStringLiteral("bShowModal"), true},
                    {QStringLiteral("bizSrc"), QStringLiteral("ai_%1").arg(openPosition)}};
    // Server values go in after the defaults and may replace both "bShowModal" and "bizSrc".
    for (auto it = serverParams.cbegin(); it != serverParams.cend(); ++it)
        map.insert(it.key(), it.value());
    // Set last: a server value under this key would cut the request off from its answer.
    map.insert(QStringLiteral("callbackTask"), callbackTask);
    return map;
}

// The component comes from the running application, not from the params. A param that is absent
// still leaves its key in the map, with an invalid value.
QVariantMap banNotice(const QVariantMap &params, const QVariant &reasonCode)
{
    const QVariantMap reportInfo{
        {QStringLiteral("open_positon"), params.value(QStringLiteral("open_position"))},
        {QStringLiteral("comp"), corvo::appName()},
        {QStringLiteral("function_code"), params.value(QStringLiteral("function_code"))},
        {QStringLiteral("reasoncode"), reasonCode},
        {QStringLiteral("ai_theme"), params.value(QStringLiteral("ai_theme"))},
        {QStringLiteral("ai_type"), params.value(QStringLiteral("ai_type"))}};
    return {{QStringLiteral("reportInfo"), reportInfo}};
}

// Reports are best effort: without a collector the event is dropped. Values are sent as text, so a
// nested map arrives empty.
void postEvent(const QString &eventName, const QVariantMap &fields)
{
    HostApplication *app = HostApplication::instance();
    HostDataCollector *collector = app ? app->getDcInfo() : nullptr;
    if (!collector)
        return;
    QHash<QString, QString> texts;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        texts.insert(it.key(), excerpt(it.value().toString()));
    collector->postGeneralEvent(eventName, texts, 0, 0, 1, true);
}

// A plain pointer does not notice the dialog's end, so fetch it anew for each use and test it for
// null.
QWidget *verificationDialog()
{
    return KUserCertificationManager::instance()->authPrivilegeWidget().data();
}

} // namespace KPrivilegeAuthShared
