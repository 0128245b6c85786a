#pragma once
#include "hostglobal.h"
#include <QObject>
#include <QString>

class HostPluginDependLoaderPrivate;

// The host's loader of one plug-in and what it depends on: option 1 probes for a local copy, option 0
// starts downloading and loading; both answer a plug-in state (3: loaded).
class HOST_API HostPluginDependLoader : public QObject
{
    Q_OBJECT
public:
    HostPluginDependLoader(QObject *parent, const QString &pluginName);
    ~HostPluginDependLoader() override;

    QString pluginName() const;
    enum FlowControl { StartLoad = 0, ProbeLocal = 1 };
    int loadByIgnoreFlowControl(int option);
    bool isLoaded() const;

signals:
    void dependLoadProgress(double fraction);
    void dependLoadSuccess();
    void dependLoadFailed();

private:
    HostPluginDependLoaderPrivate *d;
};
