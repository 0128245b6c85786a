#pragma once
// A skin of the UI kit: the current theme, and the notification when the user switches the skin. The
// cloud-skin module hands out the suite's skin manager as one.
#include "host/hostglobal.h"
#include <QObject>

class HostTheme;

class HOST_API VaneSkin : public QObject
{
    Q_OBJECT
public:
    explicit VaneSkin(QObject *parent = nullptr);
    ~VaneSkin() override;

    // Null while no theme is loaded.
    virtual HostTheme *currentTheme() const;

signals:
    void skinChanged();
};
