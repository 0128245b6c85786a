#pragma once
// The host's remote reminder resources: its configuration service, the actions of its buttons, its
// collection of what the reminders showed, and its notice for a banned AI use.
#include "hostglobal.h"
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

class QObject;

// State of a reminder configuration fetch as the host reports it; 0 carries data.
enum VesperStatus : int { VesperStatusData = 0 };
// The callback's argument types. The host registers them, since it queues the callback.
Q_DECLARE_METATYPE(VesperStatus)

class HOST_API HostPrivilegeResource
{
public:
    // Shows the host's notice for a banned use; params carry "reportInfo".
    static bool CheckAIPrivilegeForbid(const QVariantMap &params);

    // Asks for the reminder configuration of a position. The answer comes later, queued to the context's
    // slot callback(VesperStatus, QList<QJsonObject>); none comes once the context is gone. The host applies
    // the time-out (ms) itself and answers with a non-zero status then.
    static bool getVesperConfigAsync(const QString &positionCode, const QString &resourceId, QObject *context,
                                     const QString &callback, bool cached, int timeoutMs,
                                     const QVariantMap &params, bool force);
    // Runs the action a reminder's button configuration names.
    static bool afterClickVesperInfo(const QJsonObject &buttonConfig);
    static void collectVesperShow(const QString &positionCode, const QVariantMap &extra, int level,
                                  const QString &text);
    static void collectVesperClicked(const QString &positionCode, const QString &buttonText,
                                     const QVariantMap &extra, const QString &text);
};
