/*
 * Builds a browser-like agent string from the application's name and version, encoded as Base64.
 */
#include "host/web/hostuseragentutil.h"
#include <QCoreApplication>

QString HostUserAgentUtil::getBase64UserAgent()
{
    const QString agent =
        QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) %1/%2")
            .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
    return QString::fromLatin1(agent.toUtf8().toBase64());
}
