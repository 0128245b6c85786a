#pragma once
// The real-name dialog's error page: "Page loading fail" and a retry button.
#include "host/uikit/vanewidget.h"

class KCertificationErrorWidget : public VaneWidget
{
    Q_OBJECT
public:
    explicit KCertificationErrorWidget(QWidget *parent = nullptr);

signals:
    void sigRetry();
};
