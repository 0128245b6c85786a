#pragma once
// Small utilities every subsystem uses: accounts, per-user flags, switches, reports, placement, paths.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <map>
#include <string>

class QWidget;
class HostAccount;
class HostAccountSdk;
class HostCloudSkinProxy;
namespace Json
{
class Value;
}

namespace KSartoEntryUtil
{
// The assistant's client id: its account's key in the account SDK and the name of its task-pane plug-in.
constexpr char kSartoClientId[] = "ktaskpanelsarto";
// The assistant's account (client id kSartoClientId), or null.
HostAccount *sartoAccount();
HostAccountSdk *accountSdk();
// The suite account's user id while signed in, else empty.
QString currentUserId();
// What the host lacks for a call that needs the signed-in account of clientId ("" the suite's): no host
// application, no account SDK, no such account, nobody signed in; empty when the account is signed in.
// For the one log line of a refusal.
QString accountLack(const QString &clientId);
bool getEverRevokedAgreement();
bool readUsingVrnsidEnabled();
bool isUsingVrnsidEnabled();
void reportAIAccessRequest(const QString &type, bool ipc, int state,
                           const std::map<std::string, std::string> &errors);
void moveToCursorScreen(QWidget *widget);
// Where moveToCursorScreen puts a widget of the given size.
QPoint cursorScreenPosition(const QList<QRect> &screens, const QRect &defaultScreen, const QPoint &cursor,
                            const QSize &widget);
// "1" or "0", as flags are written in log lines and reports.
QString flagText(bool flag);
QString stdStringToQString(const std::string &text);
std::string qStringToStdString(const QString &text);
QString addonLibraryPath(const QString &addonName, const QString &libraryBaseName);
HostCloudSkinProxy *getCloudSkinProxy();
// The one part of a certification record that may be logged (it is personal data):
// "certification: <value>" for a scalar, "certification: object" or "array", or "certification: none".
QString certificationLogText(const Json::Value &record);
// An address inside this module, for host calls that locate the module by it.
const void *moduleAddress();
} // namespace KSartoEntryUtil
