/*
 * Hands out the user agent text through a static call, without an instance.
 */
#pragma once
#include "host/hostglobal.h"
#include <QString>

class HOST_API HostUserAgentUtil
{
public:
    static QString getBase64UserAgent();
};
