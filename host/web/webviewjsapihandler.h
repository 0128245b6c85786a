#pragma once
#include "host/hostglobal.h"
#include "webviewjscontext.h"
#include <QVariantMap>

class HOST_API WebViewJsApiHandler
{
public:
    // The call's arguments; with decode, string values holding JSON objects come back as maps.
    static QVariantMap parseContextArgs(const WebViewJsContext &context, bool decode);
};
