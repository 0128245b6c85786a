#pragma once
// The real-name page's "clientAPI": the skin colours, the identity report and the list of its functions.
#include "host/web/webviewasyncjsobject.h"
#include "host/web/webviewjscontext.h"

class KCertificationJsApi : public WebViewAsyncJsObject
{
    Q_OBJECT
public:
    explicit KCertificationJsApi(WebViewContainer *container);

    static QString backgroundColorName();
    static QString titleTextColorName();

signals:
    void identityFinish();

public slots:
    void getCurSkin(WebViewJsContext &context);
    void v1IdentityFinish(WebViewJsContext &context);
    void getFunctionList(WebViewJsContext &context);
};
