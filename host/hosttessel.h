#pragma once
#include "hostglobal.h"
#include <QObject>
#include <QString>

// The host's download service: a task per file, created by the default manager and run through a task object
// that reports its end by signal.
using TASKID = qint64;

struct HOST_API TesselParams {
    QString url;
    QString savePath;
    int operation = 0;
    bool ssl = false;
    int priority = 0;
};

struct HOST_API TesselErrorInfo {
    int code = 0;
    QString message;
};

class HOST_API TesselMgr
{
public:
    virtual ~TesselMgr();
    // The default manager, or null.
    static TesselMgr *getDefault();
    // An id for the new task; 0 when it could not be made.
    virtual TASKID createTask(const TesselParams &params) = 0;
};

struct TesselTaskPrivate;

class HOST_API TesselTask : public QObject
{
    Q_OBJECT
public:
    explicit TesselTask(QObject *parent = nullptr);
    ~TesselTask() override;

    // Binds the object to a created task; without a manager, the default one's.
    void attach(TASKID id, TesselMgr *mgr = nullptr);
    TASKID taskId() const;
    // Starts the download; the result comes later, by signal.
    void run();
    // Stops the download; nothing is reported afterwards.
    void cancel();

signals:
    void onSuccess(TASKID id, const QString &savePath);
    void onError(TASKID id, const TesselErrorInfo &error);

private:
    TesselTaskPrivate *d;
};
