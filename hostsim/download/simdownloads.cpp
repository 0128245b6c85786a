/*
 * Simulates a download service whose outcomes are scripted by URL. Creating a task records a
 * request under a new id. Running the task looks the request up by that id and either parks it or
 * arms a timer that ends in report, which writes the scripted bytes and emits the task's signals.
 * Scripts, requests, cancelled ids and parked tasks sit in one SimTesselMgr instance, which the
 * free functions at the end set and read.
 */
#include "simdownloads.h"
#include "hostsim/simresetlist.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace
{
// The lambda fetches the manager only when it is called, so registering during static
// initialization does not construct it.
const SimResetList::Entry joined([] { SimTesselMgr::instance().reset(); });
} // namespace

TesselMgr::~TesselMgr() = default;

TesselMgr *TesselMgr::getDefault()
{
    SimTesselMgr &mgr = SimTesselMgr::instance();
    return mgr.available ? &mgr : nullptr;
}

TesselTask::TesselTask(QObject *parent) : QObject(parent), d(new TesselTaskPrivate) {}

TesselTask::~TesselTask()
{
    delete d;
}

void TesselTask::attach(TASKID id, TesselMgr *mgr)
{
    Q_UNUSED(mgr)
    d->id = id;
}

TASKID TesselTask::taskId() const
{
    return d->id;
}

// A task that was never attached still has id 0. Ids start at 1, so it ends in the "unknown task"
// error.
void TesselTask::run()
{
    SimTesselMgr::instance().start(this, d->id);
}

// Only marks the id; a pending timer still fires, and report then stops before emitting.
void TesselTask::cancel()
{
    SimTesselMgr::instance().cancelled.insert(d->id);
}

SimTesselMgr &SimTesselMgr::instance()
{
    static SimTesselMgr mgr;
    return mgr;
}

TASKID SimTesselMgr::createTask(const TesselParams &params)
{
    // reset leaves m_nextId alone, so an id from before a reset cannot match a later request.
    const TASKID id = m_nextId++;
    requests.append({id, params.url, params.savePath, params.operation, params.ssl, params.priority});
    return id;
}

const hostsim::DownloadRequest *SimTesselMgr::request(TASKID id) const
{
    for (const hostsim::DownloadRequest &r : requests) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

void SimTesselMgr::start(TesselTask *task, TASKID id)
{
    const hostsim::DownloadRequest *r = request(id);
    const hostsim::DownloadScript script = r ? scripts.value(r->url) : hostsim::DownloadScript();
    if (r)
        runUrls.append(r->url);
    if (r && script.outcome == hostsim::DownloadScript::Held) {
        m_held.append({task, id});
        return;
    }
    // Never inside run: the service answers from its own loop, and only to a task object still alive.
    QPointer<TesselTask> guarded(task);
    // The task is also the timer's context object, so Qt drops the call if the task is destroyed
    // first.
    QTimer::singleShot(script.delayMs, task, [this, guarded, id] {
        if (guarded)
            report(guarded, id, false);
    });
}

void SimTesselMgr::report(TesselTask *task, TASKID id, bool released)
{
    const hostsim::DownloadRequest *r = request(id);
    if (!r) {
        emit task->onError(id, TesselErrorInfo{404, QStringLiteral("unknown task")});
        return;
    }
    // Copied out because a slot may create another task, and appending to requests can invalidate
    // r.
    const QString url = r->url;
    const QString savePath = r->savePath;
    const hostsim::DownloadScript script = scripts.value(url);
    const int times = script.twice ? 2 : 1;
    // A receiver may delete the task from inside its slot.
    QPointer<TesselTask> guarded(task);
    for (int i = 0; i < times; ++i) {
        // Checked on each round: with twice set, a receiver that cancels or deletes the task in
        // the first signal gets no second one.
        if (!guarded || cancelled.contains(id))
            return;
        if (!released && script.outcome == hostsim::DownloadScript::Error) {
            emit task->onError(id, TesselErrorInfo{1, script.errorMessage});
            continue;
        }
        QFile file(savePath);
        if (savePath.isEmpty() || !QDir().mkpath(QFileInfo(savePath).absolutePath()) ||
            !file.open(QIODevice::WriteOnly) || file.write(script.bytes) != script.bytes.size()) {
            emit task->onError(id, TesselErrorInfo{2, QStringLiteral("cannot write the file")});
            continue;
        }
        file.close();
        emit task->onSuccess(id, savePath);
    }
}

void SimTesselMgr::releaseHeld()
{
    // The list is emptied before reporting, so a held download started from a slot waits for the
    // next release.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &h : held) {
        if (h.task)
            report(h.task, h.id, true);
    }
}

void SimTesselMgr::reset()
{
    available = true;
    scripts.clear();
    requests.clear();
    runUrls.clear();
    cancelled.clear();
    m_held.clear();
}

namespace hostsim
{

void scriptDownload(const QString &url, const DownloadScript &script)
{
    SimTesselMgr::instance().scripts.insert(url, script);
}

QList<DownloadRequest> downloadRequests()
{
    return SimTesselMgr::instance().requests;
}

QStringList runDownloadUrls()
{
    return SimTesselMgr::instance().runUrls;
}

void releaseHeldDownloads()
{
    SimTesselMgr::instance().releaseHeld();
}

void setDownloadServiceAvailable(bool available)
{
    SimTesselMgr::instance().available = available;
}

} // namespace hostsim
