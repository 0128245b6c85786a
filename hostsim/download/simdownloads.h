#pragma once
// The simulated download service's state: scripts by URL, the tasks created and the held ones.
#include "host/hosttessel.h"
#include "hostsim/control/downloads.h"
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>

class SimTesselMgr : public TesselMgr
{
public:
    static SimTesselMgr &instance();

    TASKID createTask(const TesselParams &params) override;
    // Reports the task's outcome from the event loop, as scripted for its URL.
    void start(TesselTask *task, TASKID id);
    // A released held download succeeds with its bytes.
    void report(TesselTask *task, TASKID id, bool released);
    void releaseHeld();
    void reset();

    bool available = true;
    QMap<QString, hostsim::DownloadScript> scripts;
    QList<hostsim::DownloadRequest> requests;
    QStringList runUrls;
    QSet<TASKID> cancelled;

private:
    struct Held {
        QPointer<TesselTask> task;
        TASKID id;
    };
    const hostsim::DownloadRequest *request(TASKID id) const;

    TASKID m_nextId = 1;
    QList<Held> m_held;
};

struct TesselTaskPrivate {
    TASKID id = 0;
};
