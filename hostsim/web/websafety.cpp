/*
 * Judges web addresses and cuts them down to a domain. checkUrl() leaves the decision to a filter
 * when one is set, and otherwise accepts http and https addresses that have a host.
 */
#include "host/web/websafety.h"
#include "simweb.h"
#include <QUrl>

namespace
{
std::function<bool(const QString &)> &filter()
{
    static std::function<bool(const QString &)> f;
    return f;
}
} // namespace

void hostsim::setCheckUrlFilter(std::function<bool(const QString &)> f)
{
    // An empty function brings the built-in rule back.
    filter() = std::move(f);
}

bool corvo::safety::checkUrl(const QString &url)
{
    if (filter())
        return filter()(url);
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}

QString ambrel::getDomainFromUrl(const QString &url)
{
    const QString host = QUrl(url).host(QUrl::FullyDecoded);
    const QStringList labels = host.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (labels.size() < 2)
        return host;
    // A host of a.b.c gives .b.c, while a single label comes back unchanged, without a dot.
    return QLatin1Char('.') + labels.mid(labels.size() - 2).join(QLatin1Char('.'));
}
