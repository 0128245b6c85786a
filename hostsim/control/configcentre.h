#pragma once
// Control API of the simulated feature-configuration centre, the plug-in configuration table and the
// host's entry policy.
//
// A configuration is a JSON object: group id → child id → node. A node is an object with
//   "valid"      bool, default true
//   "empty"      bool, default: no properties and no children
//   "text"       the node's JSON text: a string taken as it stands, or an object or array written compact;
//                default: the properties as a JSON object
//   "properties" name → value; a plain JSON value takes its kind from its type (bool 0, number 1, string 2,
//                object 3, array 4, null: another kind); {"$kind": n, "bool", "number", "string", "object",
//                "array"} sets every member and the kind explicitly; a null element of an array is a null
//                value
//   "children"   array of nodes; a null element is a null child
// The lookup by child id alone finds the child in group 60 first, then in the lowest group holding it.
// After hostsim::reset(): an instance, no data, every group initialised, no watches, nothing configured or
// hidden.
#include "hostsimglobal.h"
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace hostsim
{

// Whether KDyxcomb::getInstance() answers an instance.
HOSTSIM_API void setDyxcombAvailable(bool available);
// Replaces the whole configuration; false (and nothing changed) for text that is no such object.
HOSTSIM_API bool loadDyxcombJson(const QJsonObject &config);
HOSTSIM_API bool loadDyxcombFile(const QString &path);
// Replaces one child (an undefined or null node removes it); with notify its watches are called.
HOSTSIM_API void setDyxcombChild(qint64 group, qint64 child, const QJsonValue &node, bool notify = true);
// Calls the watches of one child, as the centre does when it changed.
HOSTSIM_API void notifyDyxcombChanged(qint64 group, qint64 child);
// Marks a group initialised or not; becoming initialised with notify calls, once, its initialisation watches.
HOSTSIM_API void setDyxcombInitFinished(qint64 group, bool finished, bool notify = true);
// Watches whose receiver still exists.
HOSTSIM_API int dyxcombWatchCount(qint64 group, qint64 child);
HOSTSIM_API int dyxcombInitWatchCount(qint64 group);

// ambrel::pluginconfig::isPluginConfiged(plugin, hostApp).
HOSTSIM_API void setPluginConfiged(const QString &plugin, const QString &hostApp, bool configed);
// corvo::entrycontrol::isEntryNeedHide(command).
HOSTSIM_API void setEntryNeedHide(const QString &command, bool hide);

} // namespace hostsim
