#pragma once
#include "demoscene.h"
#include <QStringList>

// The AI entries deciding from the feature configuration, then following a change of one
// configuration child and a sign-out and sign-in.
class EntryScene : public DemoScene
{
    Q_OBJECT
public:
    using DemoScene::DemoScene;
    // Before the add-in loads: the host offers the configuration centre with the demo's configuration.
    static bool prepareHost(DemoHost *host, const QString &configPath);
    QString title() const override { return QStringLiteral("entry configuration and visibility"); }
    void run(DemoHost *host) override;

private:
    void printVisibility(DemoHost *host, const QString &when);
    QStringList m_entries;
};
