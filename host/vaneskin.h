#pragma once
// The UI kit's skin manager, handed out by the cloud-skin module: the current theme and its changes.
#include "hostglobal.h"
#include <QObject>

class HostTheme;

class HOST_API VaneSkin : public QObject
{
    Q_OBJECT
public:
    explicit VaneSkin(QObject *parent = nullptr);
    ~VaneSkin() override;

    // Null while no theme is loaded.
    virtual HostTheme *currentTheme() const = 0;

signals:
    void skinChanged();
};
