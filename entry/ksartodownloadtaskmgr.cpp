/*
 * Runs each download as a child task object with its own single-shot timeout. A task is held in
 * the running set and counted until its first report; success, error and timeout all meet in
 * endTask, which takes it out, and the last one out emits the finished signal. A download added
 * after that starts a new round with its own signal.
 */
#include "ksartodownloadtaskmgr.h"
#include "host/web/websafety.h"
#include "module/ksartoentrylog.h"
#include <QTimer>
#include <QUrl>

KSartoDownloadTaskMgr::KSartoDownloadTaskMgr(QObject *parent) : QObject(parent) {}

KSartoDownloadTaskMgr::~KSartoDownloadTaskMgr()
{
    // The task objects die with this one; the service must not go on writing for nobody.
    for (TesselTask *task : qAsConst(m_running))
        task->cancel();
}

void KSartoDownloadTaskMgr::addDownloadTask(const QString &url, const QString &savePath)
{
    const QString encoded = QUrl::fromUserInput(url).toString(QUrl::FullyEncoded);
    // A refused URL leaves before anything is counted, so when no URL passes, the finished signal
    // is not emitted; pendingCount() then stays 0.
    if (!corvo::safety::checkUrl(encoded))
        return;
    TesselMgr *service = TesselMgr::getDefault();
    if (!service) {
        SARTO_WARNING(QStringLiteral("no download service"));
        return;
    }
    TesselParams params;
    params.url = encoded;
    params.savePath = savePath;
    params.operation = 5;
    params.ssl = true;
    params.priority = 2;
    const TASKID id = service->createTask(params);

    auto *task = new TesselTask(this);
    task->attach(id);
    connect(task, &TesselTask::onSuccess, this, &KSartoDownloadTaskMgr::onTaskSuccess);
    connect(task, &TesselTask::onError, this, &KSartoDownloadTaskMgr::onTaskError);
    auto *timeout = new QTimer(task);
    timeout->setObjectName(QStringLiteral("downloadTimeout"));
    timeout->setSingleShot(true);
    timeout->setInterval(kDownloadTimeoutMs);
    connect(timeout, &QTimer::timeout, this, [this, task] { onTaskTimeout(task); });
    // Registered and counted before run(), so that a report arriving while run() is still
    // executing finds its task.
    m_running.insert(task);
    ++m_pendingCount;
    timeout->start();
    task->run();
}

void KSartoDownloadTaskMgr::onTaskSuccess(TASKID, const QString &)
{
    endTask(qobject_cast<TesselTask *>(sender()));
}

void KSartoDownloadTaskMgr::onTaskError(TASKID, const TesselErrorInfo &error)
{
    auto *task = qobject_cast<TesselTask *>(sender());
    if (!m_running.contains(task))
        return;
    sartoLogPlain(QString::fromLatin1(kModuleName), error.message);
    endTask(task);
}

void KSartoDownloadTaskMgr::onTaskTimeout(TesselTask *task)
{
    if (!m_running.contains(task))
        return;
    task->cancel();
    SARTO_INFO(QStringLiteral("download timed out after %1 ms").arg(kDownloadTimeoutMs));
    endTask(task);
}

void KSartoDownloadTaskMgr::endTask(TesselTask *task)
{
    if (!m_running.remove(task))
        return;
    disconnect(task, nullptr, this, nullptr);
    // Deferred because this runs inside a signal of the task or of its timer, which is the task's
    // child and goes with it.
    task->deleteLater();
    if (--m_pendingCount == 0)
        emit sigDownloadTaskFinished();
}
