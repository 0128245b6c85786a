#pragma once
// The simulated application's own state: the services it withholds, its capabilities, features and name,
// and its main window.
#include "hostsim/control/application.h"
#include <QPointer>
#include <QSet>
#include <QString>

class HostAppMgr;
class QWidget;

class SimApplication
{
public:
    static SimApplication &instance();

    bool available(hostsim::Service service) const { return !m_withheld.contains(int(service)); }
    void setAvailable(hostsim::Service service, bool available);
    bool supports(unsigned int capability) const;
    void setCapability(unsigned int capability, bool on);
    bool hasFeature(const QString &feature) const { return m_features.contains(feature); }
    void setFeature(const QString &feature, bool on);
    QString appId() const { return m_appId; }
    void setAppId(const QString &appId) { m_appId = appId; }

    HostAppMgr *appMgr();
    // Made on first use once an application exists.
    QWidget *mainWindow();

    void reset();

private:
    SimApplication() { reset(); }

    QSet<int> m_withheld;
    unsigned int m_capabilities = 0;
    QSet<QString> m_features;
    QString m_appId;
    QPointer<QWidget> m_mainWindow;
};
