#pragma once
// A page of the suite: makes the extension object through the add-in's factory, prints its member table
// and hears the event it dispatches to its own listener; then asks the manager through the page methods and
// prints the events that answer.
#include "demoscene.h"
#include "host/vrnjscore.h"
#include <QElapsedTimer>
#include <QJsonValue>
#include <QList>

class PageScene : public DemoScene
{
    Q_OBJECT
public:
    using DemoScene::DemoScene;
    QString title() const override { return QStringLiteral("a page and the extension object"); }
    void run(DemoHost *host) override;

private:
    void askTheManager(DemoHost *host, IJSExtentionObject *object, const JsCallContext &page);
    void printCall(DemoHost *host, IJSExtentionObject *object, const JsCallContext &page,
                   const QString &method, const QList<QJsonValue> &args);
    void printEvents(DemoHost *host);

    int m_printedCalls = 0;
    QElapsedTimer m_deadline;
};
