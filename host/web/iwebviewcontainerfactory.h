#pragma once
#include "host/hostglobal.h"

class WebViewContainer;

// Makes the containers a web view's popups open in.
class HOST_API IWebViewContainerFactory
{
public:
    virtual WebViewContainer *createWebViewContainer() = 0;

protected:
    ~IWebViewContainerFactory() = default;
};
