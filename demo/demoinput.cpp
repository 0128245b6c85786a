#include "demoinput.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace
{

// Builds the message from the path and the value itself, for example "intranet": expected a bool,
// found a number (1).
QString wrongType(const QString &key, const QString &expected, const QJsonValue &found)
{
    return QStringLiteral("\"%1\": expected %2, found %3").arg(key, expected, DemoInput::kindOf(found));
}

// The whole key must parse as a decimal integer: 60 passes, 60a and an empty key do not.
bool isNumberKey(const QString &key)
{
    bool ok = false;
    key.toLongLong(&ok);
    return ok;
}

bool checkNode(const QJsonValue &value, const QString &key, QString *error);

// The entry lists (all entries, public test, no login) are read as arrays of ids; another shape would
// quietly list nothing.
bool checkEntryList(const QJsonValue &value, const QString &key, QString *error)
{
    if (!value.isArray()) {
        *error = wrongType(key, QStringLiteral("an array of entry ids"), value);
        return false;
    }
    const QJsonArray ids = value.toArray();
    for (int i = 0; i < ids.size(); ++i) {
        if (!ids.at(i).isString()) {
            *error = wrongType(QStringLiteral("%1[%2]").arg(key).arg(i),
                               QStringLiteral("an entry id (a string)"), ids.at(i));
            return false;
        }
    }
    return true;
}

bool checkProperty(const QJsonValue &value, const QString &name, const QString &key, QString *error)
{
    if (name == QLatin1String("entryList"))
        return checkEntryList(value, key, error);
    if (!value.isObject() || !value.toObject().contains(QLatin1String("$kind")))
        return true; // a plain JSON value takes its kind from its type
    const QJsonObject explicitKind = value.toObject();
    if (!explicitKind.value(QLatin1String("$kind")).isDouble()) {
        *error = wrongType(key + QStringLiteral("/$kind"), QStringLiteral("a number"),
                           explicitKind.value(QLatin1String("$kind")));
        return false;
    }
    return true;
}

bool checkNode(const QJsonValue &value, const QString &key, QString *error)
{
    if (value.isNull())
        return true; // a null child
    if (!value.isObject()) {
        *error = wrongType(key, QStringLiteral("a node (an object)"), value);
        return false;
    }
    const QJsonObject node = value.toObject();
    for (auto it = node.begin(); it != node.end(); ++it) {
        const QString sub = key + QLatin1Char('/') + it.key();
        const QJsonValue v = it.value();
        if (it.key() == QLatin1String("valid") || it.key() == QLatin1String("empty")) {
            if (!v.isBool()) {
                *error = wrongType(sub, QStringLiteral("a bool"), v);
                return false;
            }
        } else if (it.key() == QLatin1String("text")) {
            if (!v.isString() && !v.isObject() && !v.isArray()) {
                *error = wrongType(sub, QStringLiteral("a string, an object or an array"), v);
                return false;
            }
        } else if (it.key() == QLatin1String("properties")) {
            if (!v.isObject()) {
                *error = wrongType(sub, QStringLiteral("an object of properties"), v);
                return false;
            }
            const QJsonObject props = v.toObject();
            for (auto p = props.begin(); p != props.end(); ++p) {
                if (!checkProperty(p.value(), p.key(), sub + QLatin1Char('/') + p.key(), error))
                    return false;
            }
        } else if (it.key() == QLatin1String("children")) {
            if (!v.isArray()) {
                *error = wrongType(sub, QStringLiteral("an array of nodes"), v);
                return false;
            }
            const QJsonArray children = v.toArray();
            for (int i = 0; i < children.size(); ++i) {
                if (!checkNode(children.at(i), QStringLiteral("%1[%2]").arg(sub).arg(i), error))
                    return false;
            }
        } else {
            *error =
                QStringLiteral("\"%1\": unknown member of a node (expected valid, empty, text, properties "
                               "or children)")
                    .arg(sub);
            return false;
        }
    }
    return true;
}

} // namespace

// Describes a value for an error message, with its content for simple types, so a reader can find
// it in the file.
QString DemoInput::kindOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a bool (%1)").arg(value.toBool() ? "true" : "false");
    case QJsonValue::Double:
        return QStringLiteral("a number (%1)").arg(value.toDouble());
    case QJsonValue::String:
        // Cut to 40 characters so that a long string does not swamp the message.
        return QStringLiteral("a string (\"%1\")").arg(value.toString().left(40));
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    // An undefined value, such as the result of looking up an absent key, leaves the switch and is
    // described as nothing.
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// An empty result alone does not mean failure, since a file holding {} gives one too. Failure
// shows in *error, which is left untouched on success, so the caller should pass it in empty.
QJsonObject DemoInput::readObject(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot read: %2").arg(path, file.errorString());
        return {};
    }
    // Reports the place of a syntax error as an offset from the start of the data. An empty file
    // fails here as well.
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error =
            QStringLiteral("%1: not JSON: %2 at offset %3").arg(path, parse.errorString()).arg(parse.offset);
        return {};
    }
    // A document that parsed without error and is not an object has an array at the top, hence the
    // fixed wording.
    if (!doc.isObject()) {
        *error = QStringLiteral("%1: expected an object at the top, found an array").arg(path);
        return {};
    }
    return doc.object();
}

// An empty set-up passes, and DemoHost then uses its defaults. Type errors and unknown members
// fail, at the top level and within an account.
bool DemoInput::checkHostSetup(const QJsonObject &setup, QString *error)
{
    for (auto it = setup.begin(); it != setup.end(); ++it) {
        const QString &key = it.key();
        const QJsonValue v = it.value();
        if (key == QLatin1String("appId")) {
            // Tests the type alone; the four names in the message are a hint, and another string
            // passes.
            if (!v.isString()) {
                *error = wrongType(key, QStringLiteral("a string (zel, tix, qor or rhe)"), v);
                return false;
            }
        } else if (key == QLatin1String("intranet")) {
            if (!v.isBool()) {
                *error = wrongType(key, QStringLiteral("a bool"), v);
                return false;
            }
        } else if (key == QLatin1String("features")) {
            if (!v.isArray()) {
                *error = wrongType(key, QStringLiteral("an array of feature names"), v);
                return false;
            }
            const QJsonArray features = v.toArray();
            for (int i = 0; i < features.size(); ++i) {
                // Checked one by one so the message can name the position, for example
                // features[2].
                if (!features.at(i).isString()) {
                    *error = wrongType(QStringLiteral("features[%1]").arg(i), QStringLiteral("a string"),
                                       features.at(i));
                    return false;
                }
            }
        } else if (key == QLatin1String("accounts")) {
            if (!v.isObject()) {
                *error = wrongType(key, QStringLiteral("an object of accounts by client id"), v);
                return false;
            }
            const QJsonObject accounts = v.toObject();
            // The client id is taken as it is, also when empty, because DemoHost reads its own
            // user from the account with the empty id. An account may leave out members, which
            // then read as signed out or as empty text.
            for (auto a = accounts.begin(); a != accounts.end(); ++a) {
                const QString where = QStringLiteral("accounts/%1").arg(a.key());
                if (!a.value().isObject()) {
                    *error = wrongType(where, QStringLiteral("an object"), a.value());
                    return false;
                }
                const QJsonObject account = a.value().toObject();
                for (auto m = account.begin(); m != account.end(); ++m) {
                    const QString sub = where + QLatin1Char('/') + m.key();
                    if (m.key() == QLatin1String("loggedIn")) {
                        if (!m.value().isBool()) {
                            *error = wrongType(sub, QStringLiteral("a bool"), m.value());
                            return false;
                        }
                    } else if (m.key() == QLatin1String("userId") || m.key() == QLatin1String("sessionId")) {
                        if (!m.value().isString()) {
                            *error = wrongType(sub, QStringLiteral("a string"), m.value());
                            return false;
                        }
                    } else {
                        *error =
                            QStringLiteral("\"%1\": unknown member (expected loggedIn, userId or sessionId)")
                                .arg(sub);
                        return false;
                    }
                }
            }
        } else {
            *error = QStringLiteral("\"%1\": unknown member (expected appId, intranet, features or accounts)")
                         .arg(key);
            return false;
        }
    }
    return true;
}

// Expects two levels of numeric keys, group and then child id, with a node below them. Which
// groups and children exist is not checked, so a configuration without group 60 passes and simply
// lists no entries.
bool DemoInput::checkEntryConfig(const QJsonObject &config, QString *error)
{
    for (auto g = config.begin(); g != config.end(); ++g) {
        if (!isNumberKey(g.key())) {
            *error = QStringLiteral("\"%1\": expected a group number as key").arg(g.key());
            return false;
        }
        if (!g.value().isObject()) {
            *error = wrongType(g.key(), QStringLiteral("an object of children by child id"), g.value());
            return false;
        }
        const QJsonObject children = g.value().toObject();
        for (auto c = children.begin(); c != children.end(); ++c) {
            // Starts the path that checkNode extends, for example 60/40954.
            const QString key = g.key() + QLatin1Char('/') + c.key();
            if (!isNumberKey(c.key())) {
                *error = QStringLiteral("\"%1\": expected a child id as key").arg(key);
                return false;
            }
            // A child may be null, which checkNode accepts.
            if (!checkNode(c.value(), key, error))
                return false;
        }
    }
    return true;
}

// Follows group 60, child 40954, to the entryList property of its first node. Where a step is
// missing the conversions yield empty values, so the result is an empty list and not an error.
// Order and duplicates are kept as in the file.
QStringList DemoInput::entryList(const QJsonObject &config)
{
    const QJsonArray children = config.value(QLatin1String("60"))
                                    .toObject()
                                    .value(QLatin1String("40954"))
                                    .toObject()
                                    .value(QLatin1String("children"))
                                    .toArray();
    QStringList ids;
    for (const QJsonValue &id : children.first()
                                    .toObject()
                                    .value(QLatin1String("properties"))
                                    .toObject()
                                    .value(QLatin1String("entryList"))
                                    .toArray())
        ids.append(id.toString());
    return ids;
}
