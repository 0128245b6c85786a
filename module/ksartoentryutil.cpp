#include "ksartoentryutil.h"
#include "host/hostaccountsdk.h"
#include "host/hostapplication.h"
#include "host/hostfunctions.h"
#include "host/hostjsonhelper.h"
#include "host/hostservices.h"
#include "host/hostsettings.h"
#include "kaddonmodule.h"
#include "ksartoentrylog.h"
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QWidget>

namespace KSartoEntryUtil
{

HostAccountSdk *accountSdk()
{
    HostApplication *app = HostApplication::instance();
    return app ? app->getAccountSDK() : nullptr;
}

// Null both without an SDK and when the SDK has no such account; a non-null account may still be
// signed out, so callers test isLoggedIn themselves.
HostAccount *sartoAccount()
{
    HostAccountSdk *sdk = accountSdk();
    return sdk ? sdk->getAccount(QString::fromLatin1(kSartoClientId)) : nullptr;
}

QString currentUserId()
{
    HostAccountSdk *sdk = accountSdk();
    HostAccount *account = sdk ? sdk->getAccount(QString()) : nullptr;
    if (!account || !account->isLoggedIn())
        return {};
    return account->userId();
}

QString accountLack(const QString &clientId)
{
    HostApplication *app = HostApplication::instance();
    if (!app)
        return QStringLiteral("no host application (the application object is no HostApplication)");
    HostAccountSdk *sdk = app->getAccountSDK();
    if (!sdk)
        return QStringLiteral("the host application hands out no account SDK");
    HostAccount *account = sdk->getAccount(clientId);
    if (!account)
        return QStringLiteral("the account SDK has no account \"%1\"").arg(clientId);
    if (!account->isLoggedIn())
        return QStringLiteral("nobody is signed in");
    return QString();
}

// False has several meanings: never revoked, no account, or nobody signed in. A caller that must
// tell them apart has to check the account first.
bool getEverRevokedAgreement()
{
    HostAccount *account = sartoAccount();
    if (!account)
        return false;
    if (!account->isLoggedIn()) {
        SARTO_INFO(QStringLiteral("userId is empty,please login first"));
        return false;
    }
    HostPluginsSettings settings(false);
    settings.beginGroup(QString::fromLatin1(kModuleName));
    // The flag is kept per user, in a group named by the user id inside the module's group, so the
    // sign-in check has to come before this.
    settings.beginGroup(account->userId());
    return settings.value(QStringLiteral("hasEverRevokedAgreement"), false, true).toBool();
}

bool readUsingVrnsidEnabled()
{
    HostCommonSettings settings(false);
    return settings.value(QStringLiteral("usingVrnsidEnabled"), true, false).toBool();
}

bool isUsingVrnsidEnabled()
{
    // Read once, at the first call; a later change of the setting shows only through
    // readUsingVrnsidEnabled, which reads it each time.
    static const bool enabled = readUsingVrnsidEnabled();
    return enabled;
}

// Posts nothing when the application or its data collector is missing. The errors map is optional
// in content: of its entries only kNetworkError and qNetworkError are read.
void reportAIAccessRequest(const QString &type, bool ipc, int state,
                           const std::map<std::string, std::string> &errors)
{
    HostApplication *app = HostApplication::instance();
    HostDataCollector *dc = app ? app->getDcInfo() : nullptr;
    if (!dc)
        return;
    // An absent key is reported as "0", so both error fields are present in each report.
    auto errorField = [&errors](const char *key) {
        const auto it = errors.find(key);
        return it == errors.end() ? QStringLiteral("0") : stdStringToQString(it->second);
    };
    QHash<QString, QString> fields;
    fields.insert(QStringLiteral("type"), type);
    fields.insert(QStringLiteral("ipc"), flagText(ipc));
    fields.insert(QStringLiteral("state"), QString::number(state));
    fields.insert(QStringLiteral("app_name"), QCoreApplication::applicationName());
    fields.insert(QStringLiteral("knetworkerror"), errorField("kNetworkError"));
    fields.insert(QStringLiteral("qnetworkerror"), errorField("qNetworkError"));
    dc->postGeneralEvent(QStringLiteral("ai_access_request"), fields, 0, 0, 1, true);
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

// Centres the widget horizontally and leaves a fifth of the spare height above it. On a 1920x1080
// screen at (0,0), a 400x300 widget goes to x = (1920 - 400) / 2 = 760 and y = (1080 - 300) / 5 =
// 156. A widget larger than the screen gets a negative offset.
QPoint cursorScreenPosition(const QList<QRect> &screens, const QRect &defaultScreen, const QPoint &cursor,
                            const QSize &widget)
{
    QRect rect = defaultScreen;
    // If no screen holds the cursor, rect ends as the last one in the list; defaultScreen counts
    // only when the list is empty.
    for (const QRect &screen : screens) {
        rect = screen;
        if (screen.contains(cursor))
            break;
    }
    // Integer division truncates toward zero, as the placement has always done.
    return {rect.left() + (rect.width() - widget.width()) / 2,
            rect.top() + (rect.height() - widget.height()) / 5};
}

void moveToCursorScreen(QWidget *widget)
{
    // Screens and the cursor need a QGuiApplication; under a plain QCoreApplication the widget
    // stays where it is.
    if (!widget || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    QList<QRect> rects;
    for (QScreen *screen : QGuiApplication::screens())
        rects.append(screen->geometry());
    widget->move(cursorScreenPosition(rects, primary->geometry(), QCursor::pos(), widget->size()));
}

QString stdStringToQString(const std::string &text)
{
    return QString::fromStdString(text);
}

std::string qStringToStdString(const QString &text)
{
    return text.toStdString();
}

namespace
{
// Accepts an empty name; addonLibraryPath has replaced or refused empty ones before it asks.
bool isPlainFileName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}
} // namespace

QString addonLibraryPath(const QString &addonName, const QString &libraryBaseName)
{
    if (addonName.isEmpty())
        return {};
    const QString base = libraryBaseName.isEmpty() ? addonName : libraryBaseName;
    // Both names come from the remote configuration: a path in either must not leave the add-ons folder.
    if (!isPlainFileName(addonName) || !isPlainFileName(base)) {
        SARTO_WARNING(QStringLiteral("refused add-on name %1 / %2").arg(addonName, base));
        return {};
    }
    // The three-argument arg() fills all places in one pass, so a "%1" inside an add-on name is
    // not taken for a placeholder.
    const QString path = QStringLiteral("%1/addons/%2/%3")
                             .arg(corvo::dirs::frameworks(), addonName, corvo::getLibFileName(base));
    // Empty for a missing file too, so a non-empty result names something that existed at the time
    // of the check.
    return QFileInfo::exists(path) ? path : QString();
}

HostCloudSkinProxy *getCloudSkinProxy()
{
    return KAddonModule::getCloudSkinProxy();
}

QString certificationLogText(const Json::Value &record)
{
    // isObject comes first because jsoncpp's isMember may not be asked of an array or a scalar.
    if (!record.isObject() || !record.isMember("certification"))
        return QStringLiteral("certification: none");
    const Json::Value &value = record["certification"];
    // Only a scalar is the state; the members of an object or array may be anything the server sent.
    if (value.isObject())
        return QStringLiteral("certification: object");
    if (value.isArray())
        return QStringLiteral("certification: array");
    return QStringLiteral("certification: %1").arg(HostJsonHelper::convertJsonValueToString(value));
}

const void *moduleAddress()
{
    // The function's own address serves, since its code necessarily lies inside this module.
    return reinterpret_cast<const void *>(&moduleAddress);
}

} // namespace KSartoEntryUtil
