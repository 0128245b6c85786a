#pragma once
// The demo's input files, checked before anything starts: a file that is not JSON or not of the expected
// shape is rejected with a reason (the parser's message and offset, or the key, what was expected and what
// was found).
#include <QJsonObject>
#include <QString>
#include <QStringList>

class DemoInput
{
public:
    // The file's JSON object; on failure an empty object and the reason in *error.
    static QJsonObject readObject(const QString &path, QString *error);
    // The host set-up: "appId" string, "intranet" bool, "features" array of strings, "accounts" object of
    // {"loggedIn" bool, "userId" string, "sessionId" string}. Every member is optional; no others.
    static bool checkHostSetup(const QJsonObject &setup, QString *error);
    // A feature configuration in the configuration centre's format: group id → child id → node.
    static bool checkEntryConfig(const QJsonObject &config, QString *error);
    // The entry ids of the all-entry list (group 60, child 40954), empty when there is none.
    static QStringList entryList(const QJsonObject &config);
    // What a JSON value is, for messages: "a string", "an array", …
    static QString kindOf(const QJsonValue &value);
};
