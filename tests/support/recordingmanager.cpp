/*
 * Puts a fake object into the host's plugin manager under one fixed name and logs what is called
 * on it. Each invokable passes its name and arguments to record(), which adds one entry to each of
 * three lists, so the same index in calls, arguments and receivers belongs to the same call. A
 * scripted answer is read after record() returns, so the hook run there can still change it. A
 * small holder does the same registration for a plain QObject, with its own lifetime as the
 * registration's.
 */
#include "recordingmanager.h"
#include "host/hostpluginmanager.h"
#include "hostsim/control/application.h"
#include "pageapi/kpagecallreceiver.h"
#include "pageapi/ksartoentryhandle.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QWidget>

namespace
{
const QString kName = QStringLiteral("ksartoentrylite");

// Owns the object and keeps it registered. The destructor's body runs before the members are
// destroyed, so the name is taken back while the object still exists.
class Registration : public QObject
{
public:
    explicit Registration(QObject *object) : m_object(object)
    {
        if (HostPluginManager *plugins = HostPluginManager::getInstance())
            plugins->registerPluginInstanceObject(kName, m_object.get());
    }
    ~Registration() override
    {
        if (HostPluginManager *plugins = HostPluginManager::getInstance())
            plugins->unRegisterPluginInstanceObject(kName);
    }

private:
    std::unique_ptr<QObject> m_object;
};

QVariant rendered(const QVariant &value)
{
    // The types are compared exactly: a widget stored as QWidget * does not match here and needs
    // the branch further down.
    if (value.userType() == qMetaTypeId<QObject *>()) {
        QObject *object = value.value<QObject *>();
        // The handle's receiver of one page call.
        if (qobject_cast<KPageCallReceiver *>(object) && object->parent() == &KSartoEntryHandle::instance())
            return QStringLiteral("receiver");
        // A null pointer gets past the cast above without being dereferenced and reads "object".
        return object == &KSartoEntryHandle::instance() ? QStringLiteral("handle") : QStringLiteral("object");
    }
    if (value.userType() == qMetaTypeId<QWidget *>()) {
        QWidget *widget = value.value<QWidget *>();
        return !widget                                 ? QStringLiteral("null")
               : widget == hostsim::mainWindowWidget() ? QStringLiteral("mainWindow")
                                                       : QStringLiteral("widget");
    }
    return value;
}
} // namespace

std::unique_ptr<QObject> RecordingManager::registerRejecting()
{
    return std::make_unique<Registration>(new QObject);
}

RecordingManager::RecordingManager()
{
    if (HostPluginManager *plugins = HostPluginManager::getInstance())
        plugins->registerPluginInstanceObject(kName, this);
}

RecordingManager::~RecordingManager()
{
    HostPluginManager *plugins = HostPluginManager::getInstance();
    // Takes the name back only while it still points here; an object registered since under the
    // same name stays.
    if (plugins && plugins->getPluginInstanceObject(kName) == this)
        plugins->unRegisterPluginInstanceObject(kName);
}

// For example, getEntryVisible("x") becomes the line getEntryVisible ["x"], while a call without
// arguments is the bare method name.
void RecordingManager::record(const char *method, const QVariantList &args)
{
    QVariantList shown;
    for (const QVariant &a : args)
        shown.append(rendered(a));
    QString line = QString::fromLatin1(method);
    if (!shown.isEmpty())
        line += ' ' + QString::fromUtf8(
                          QJsonDocument(QJsonArray::fromVariantList(shown)).toJson(QJsonDocument::Compact));
    // Generated ids differ from run to run, so they are masked to keep whole lines comparable. The
    // pattern wants the braces, lower-case hex digits or hyphens, and 36 characters between the
    // braces.
    static const QRegularExpression uuid(QStringLiteral("\\{[0-9a-f-]{36}\\}"));
    line.replace(uuid, QStringLiteral("{uuid}"));
    calls.append(line);
    arguments.append(args);
    // Stays null for a call without a QObject * argument, so that the list grows all the same;
    // with several such arguments the last one counts.
    QObject *receiver = nullptr;
    for (const QVariant &a : args)
        if (a.userType() == qMetaTypeId<QObject *>())
            receiver = a.value<QObject *>();
    receivers.append(receiver);
    // Runs last, when this call's entries are complete: a call made from inside the hook is listed
    // after this one.
    if (during)
        during(QString::fromLatin1(method));
}

void RecordingManager::triggerSarto(QWidget *parent, const QString &entryId, const QVariantMap &params)
{
    record("triggerSarto", {QVariant::fromValue(parent), entryId, params});
}

bool RecordingManager::getEntryVisible(const QString &entryId)
{
    record("getEntryVisible", {entryId});
    return entryVisible;
}

void RecordingManager::getIntranetDeepseekConfig(int &out)
{
    // The value is recorded as it came in, before it may be overwritten.
    record("getIntranetDeepseekConfig", {out});
    if (displayType >= 0)
        out = displayType;
}

bool RecordingManager::handleUserAitrigger(const QVariantMap &params, QObject *receiver,
                                           const QString &slotName)
{
    record("handleUserAitrigger", {params, QVariant::fromValue(receiver), slotName});
    return userAitriggerAnswer;
}

bool RecordingManager::checkAIAccess(const QVariantMap &params, QObject *receiver, const QString &slotName)
{
    record("checkAIAccess", {params, QVariant::fromValue(receiver), slotName});
    return checkAIAccessAnswer;
}

void RecordingManager::checkAIServerAccess(const QVariantMap &params, QObject *receiver,
                                           const QString &slotName)
{
    record("checkAIServerAccess", {params, QVariant::fromValue(receiver), slotName});
}

void RecordingManager::notifyCheckAIAccessResult(bool value, const QVariantMap &params)
{
    record("notifyCheckAIAccessResult", {value, params});
}

void RecordingManager::notifyCheckAIServerAccessResult(bool value, const QVariantMap &params)
{
    record("notifyCheckAIServerAccessResult", {value, params});
}

void RecordingManager::showZELSartoAI(const QVariantMap &params)
{
    record("showZELSartoAI", {params});
}

void RecordingManager::signPrivacyAgreement(const QStringList &protocols, QObject *receiver,
                                            const QString &slotName)
{
    record("signPrivacyAgreement", {protocols, QVariant::fromValue(receiver), slotName});
}

void RecordingManager::getPrivacyAgreement(const QStringList &protocols, QObject *receiver,
                                           const QString &slotName)
{
    record("getPrivacyAgreement", {protocols, QVariant::fromValue(receiver), slotName});
}

bool RecordingManager::revokeUserAgreements(const QVariantMap &params, QObject *receiver,
                                            const QString &slotName)
{
    record("revokeUserAgreements", {params, QVariant::fromValue(receiver), slotName});
    return true;
}

bool RecordingManager::hasEverRevokedAgreement()
{
    record("hasEverRevokedAgreement", {});
    return everRevoked;
}

bool RecordingManager::setHasEverRevokedAgreement(bool value)
{
    record("setHasEverRevokedAgreement", {value});
    return true;
}

void RecordingManager::getCotVisible(const QString &app, const QString &productName,
                                     const QString &intentionCode)
{
    record("getCotVisible", {app, productName, intentionCode});
}

QVariantMap RecordingManager::getAIBrandCfgMap()
{
    record("getAIBrandCfgMap", {});
    return brand;
}
