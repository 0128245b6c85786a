#pragma once
// One step of the demo's script. A scene prints through the host and emits finished() when done,
// at once or later (after a dialog, a reply).
#include <QObject>

class DemoHost;

class DemoScene : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString title() const = 0;
    virtual void run(DemoHost *host) = 0;

signals:
    void finished();
};
