#pragma once
// The brand icons' downloads through the host's download service: counts the pending ones and says when the
// last has ended. Every task object is its child, so the downloads go with it.
#include "host/hosttessel.h"
#include <QObject>
#include <QSet>

// A download that has not reported by then ends as an error.
constexpr int kDownloadTimeoutMs = 60000;

class KSartoDownloadTaskMgr : public QObject
{
    Q_OBJECT
public:
    explicit KSartoDownloadTaskMgr(QObject *parent = nullptr);
    ~KSartoDownloadTaskMgr() override;

    // Starts a download unless the host refuses the URL.
    void addDownloadTask(const QString &url, const QString &savePath);
    qint32 pendingCount() const { return m_pendingCount; }

signals:
    void sigDownloadTaskFinished();

public slots:
    void onTaskSuccess(TASKID id, const QString &savePath);
    void onTaskError(TASKID id, const TesselErrorInfo &error);

private:
    void onTaskTimeout(TesselTask *task);
    // Counts the task as ended once; a second or late report of it finds it gone and is dropped.
    void endTask(TesselTask *task);

    qint32 m_pendingCount = 0;
    QSet<TesselTask *> m_running;
};
