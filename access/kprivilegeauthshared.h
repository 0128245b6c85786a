#pragma once
// Log-free pieces the can-use check and the server check share: the device values, the "vesper_ext" base,
// the signed-in session, the test of a check's user, the page-address walk, the login map, the ban notice's
// report info, report posting and the verification dialog the gate has open.
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QWidget;

namespace KPrivilegeAuthShared
{
struct DeviceValues {
    QString version;
    QString mc;
    QString hdid;
};

// Read from the host once per process: the machine does not change under us.
const DeviceValues &deviceValues();
// "rmsp", "platform", "device", "version", "hdid"; the caller adds "channel_code".
QJsonObject vesperExtBase();
// Empty when nobody is signed in.
QString signedInSessionId();
// The signed-in user (empty: nobody) is no longer the one a check was asked for: its answer is not theirs.
bool isUserChanged(const QString &askedFor);
// The error text of a check answered as dropped because of that.
QString accountChangedText();
// The access result map of an answer without a service answer: five keys, "can_continue" as available.
QVariantMap accessResult(bool available, int reasonCode, bool isSignPrivacy, const QString &msg);
// "network error:error code:<code>,msg:<msg>", as a failed reply is worded.
QString networkErrorText(int code, const QString &msg);
// The access result of such a check, answered as a reply dropped unread (an aborted reply's code).
QVariantMap accountChangedResult();
// The page address under "check_flow_ext"."vesper"; type receives the node's "type" text.
QString pageUrl(const QJsonObject &checkFlowExt, QString *type);
// The account SDK's login map: the server's "login_params" may replace any key but the callback.
QVariantMap loginMap(const QString &openPosition, const QVariantMap &serverParams,
                     const QVariant &callbackTask);
// The host ban notice's {"reportInfo": ...} for a request's params ("open_positon" is the host's spelling).
QVariantMap banNotice(const QVariantMap &params, const QVariant &reasonCode);
// Skipped without the host application or its data collection; each field at most an excerpt.
void postEvent(const QString &eventName, const QVariantMap &fields);
QWidget *verificationDialog();
} // namespace KPrivilegeAuthShared
