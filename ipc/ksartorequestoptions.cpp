/*
 * Builds the JSON object of a request's options, leaving out those still at their unset value: -1
 * for numbers, empty for texts and the header.
 */
#include "ksartorequestoptions.h"

QJsonObject KSartoRequestOptions::toJson() const
{
    QJsonObject ext;
    if (!api_header.isEmpty())
        ext.insert(QStringLiteral("api_header"), api_header);
    if (timeout_ms != -1)
        ext.insert(QStringLiteral("timeout_ms"), timeout_ms);
    if (use_http != -1)
        ext.insert(QStringLiteral("use_http"), use_http != 0);
    if (!api_path.isEmpty())
        ext.insert(QStringLiteral("api_path"), api_path);
    if (!api_method.isEmpty())
        ext.insert(QStringLiteral("api_method"), api_method);
    if (!component.isEmpty())
        ext.insert(QStringLiteral("component"), component);
    // Has no unset value, so the key is written even when false.
    ext.insert(QStringLiteral("use_sse"), use_sse);
    return ext;
}
