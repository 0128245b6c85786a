/*
 * Wraps two signals in public methods for the code that simulates messages; receivers on direct
 * connections have run when the call returns.
 */
#pragma once
#include <QObject>

// The object behind HostLocalMessageCenter::emitter on the intranet edition.
class SimLocalMessageEmitter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void emitLoginStatusChanged() { emit signalLoginStatusChanged(); }
    void emitLocalMsg(const QString &msg) { emit signal_notifyLocalMsg(msg); }

signals:
    void signalLoginStatusChanged();
    void signal_notifyLocalMsg(const QString &msg);
};
