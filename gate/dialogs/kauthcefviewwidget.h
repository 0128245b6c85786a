#pragma once
// The verification dialog's page view: once the page is ready it may resize the view freely.
#include "host/web/cefviewwidget.h"

class KAuthCefViewWidget : public CefViewWidget
{
    Q_OBJECT
public:
    explicit KAuthCefViewWidget(QWidget *parent = nullptr);

    void pageReady() override;
    // Lifts the fixed size the dialog gave the view.
    void releaseSize();
};
