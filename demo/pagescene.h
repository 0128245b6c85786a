#pragma once
// A page of the suite: makes the extension object through the add-in's factory, prints its member table
// and hears the event it dispatches to its own listener.
#include "demoscene.h"

class PageScene : public DemoScene
{
    Q_OBJECT
public:
    using DemoScene::DemoScene;
    QString title() const override { return QStringLiteral("a page and the extension object"); }
    void run(DemoHost *host) override;
};
