#pragma once
#include "hostglobal.h"
#include <QObject>

// A skin of the UI kit; it tells when the user switches the skin.
class HOST_API VaneSkin : public QObject
{
    Q_OBJECT
public:
    explicit VaneSkin(QObject *parent = nullptr);
    ~VaneSkin() override;

signals:
    void skinChanged();
};
