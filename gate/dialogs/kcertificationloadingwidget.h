#pragma once
// The real-name dialog's loading page: a busy ring above "Page loading...".
#include "host/uikit/vanewidget.h"

class KCertificationLoadingWidget : public VaneWidget
{
    Q_OBJECT
public:
    explicit KCertificationLoadingWidget(QWidget *parent = nullptr);
};
