#pragma once
#include "hostglobal.h"
#include <QObject>
#include <QString>

// The host's loader of one plug-in and what it depends on: option 1 probes for a local copy, option 0
// starts downloading and loading; both answer a plug-in state (3: loaded).
class HOST_API HostPluginDependLoader : public QObject
{
    Q_OBJECT
public:
    HostPluginDependLoader(QObject *parent, const QString &pluginName);
    ~HostPluginDependLoader() override;

    QString pluginName() const { return m_pluginName; }
    enum FlowControl { StartLoad = 0, ProbeLocal = 1 };
    int loadByIgnoreFlowControl(int option);
    bool isLoaded() const;

signals:
    void dependLoadProgress(double fraction);
    void dependLoadSuccess();
    void dependLoadFailed();

private:
    friend class SimPluginLoaderBackend;
    QString m_pluginName;
    int m_attempt = 0;
    int m_step = -1; // the next progress step of a running load, -1 when none runs
    class QTimer *m_timer = nullptr;
};
