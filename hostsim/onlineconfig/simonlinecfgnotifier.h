/*
 * Emits a signal without arguments; receivers must fetch the changed values themselves.
 */
#pragma once
#include <QObject>

// The object behind KOrvanOnlineCfgMgr::notifier.
class SimOnlineCfgNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void emitUpdate() { emit signalOnlineCfgUpdate(); }

signals:
    void signalOnlineCfgUpdate();
};
