#pragma once
// The simulated domain table: origins by key, and the account service's origin.
#include "host/hostservices.h"
#include <QMap>

class SimDomainMgr : public HostDomainMgr
{
public:
    static SimDomainMgr *instance();

    QString getDomainUrl(const QString &key) const override;
    QString getAccountUrl() const override;

    void setDomainUrl(const QString &key, const QString &origin) { m_domains.insert(key, origin); }
    void setAccountUrl(const QString &origin) { m_accountUrl = origin; }
    void reset();

private:
    QMap<QString, QString> m_domains;
    QString m_accountUrl;
};
