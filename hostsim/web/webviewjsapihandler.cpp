/*
 * Copies the context's arguments and, when decoding is asked for, turns string values that hold a
 * JSON object into nested maps.
 */
#include "host/web/webviewjsapihandler.h"
#include <QJsonDocument>
#include <QJsonObject>

QVariantMap WebViewJsApiHandler::parseContextArgs(const WebViewJsContext &context, bool decode)
{
    QVariantMap args = context.arguments;
    if (!decode)
        return args;
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (it.value().type() != QVariant::String)
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(it.value().toString().toUtf8());
        // Text that is no JSON object, such as "[1]" or "5", stays a string.
        if (document.isObject())
            it.value() = document.object().toVariantMap();
    }
    return args;
}
