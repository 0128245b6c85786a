/*
 * Declares a domain manager that holds no addresses itself.
 */
#pragma once
#include "host/hostservices.h"

class SimDomainMgr : public HostDomainMgr
{
public:
    QString getDomainUrl(const QString &key) const override;
    QString getAccountUrl() const override;
};
