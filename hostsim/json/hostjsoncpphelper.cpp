/*
 * Parses and writes JsonCpp values, reaching Qt's JSON types by way of text. Two switches, off by
 * default and again after a reset, let a test choose how a failed parse looks to the caller.
 */
#include "host/hostjsonhelper.h"
#include "hostsim/control/jsonhelper.h"
#include "hostsim/simresetlist.h"
#include <QJsonDocument>
#include <exception>
#include <json/reader.h>
#include <json/writer.h>
#include <memory>

namespace
{
bool g_passesExceptions = false;
bool g_leavesPartialValue = false;
const SimResetList::Entry joined([] {
    g_passesExceptions = false;
    g_leavesPartialValue = false;
});
} // namespace

// Clears out first, so a failure leaves it null unless partial values are switched on. Empty text
// fails without being parsed.
bool HostJsonHelper::parseJsonString(Json::Value &out, const QString &text)
{
    out = Json::Value();
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return false;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // Parsed aside so that an incomplete value reaches out only by choice; after an exception it
    // never does.
    Json::Value parsed;
    try {
        if (!reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &parsed, &errors)) {
            if (g_leavesPartialValue)
                out = parsed;
            return false;
        }
    } catch (const std::exception &) {
        // JsonCpp throws on some texts (nesting beyond its stack limit): to the caller that is bad text too.
        if (g_passesExceptions)
            throw;
        return false;
    }
    out = parsed;
    return true;
}

QString HostJsonHelper::convertJsonValueToString(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    // No indentation puts the whole text on one line.
    builder["indentation"] = "";
    return QString::fromStdString(Json::writeString(builder, value));
}

// Anything but an object, an array included, gives an empty object.
QJsonObject HostJsonHelper::convertJsonCppToQJson(const Json::Value &value)
{
    if (!value.isObject())
        return {};
    return QJsonDocument::fromJson(convertJsonValueToString(value).toUtf8()).object();
}

void hostsim::setJsonHelperPassesExceptions(bool passes)
{
    g_passesExceptions = passes;
}

void hostsim::setJsonHelperLeavesPartialValue(bool leaves)
{
    g_leavesPartialValue = leaves;
}
