#pragma once
// The AI settings window: opened through the suite's cloud service, and closed by the add-in when the
// suite quits; prints each message as the cloud service took it.
#include "demoscene.h"

namespace hostsim
{
struct CloudServiceCall;
}

class SettingsScene : public DemoScene
{
    Q_OBJECT
public:
    using DemoScene::DemoScene;
    QString title() const override { return QStringLiteral("the AI settings window"); }
    void run(DemoHost *host) override;

private:
    void printLastCall(const QString &what);

    DemoHost *m_host = nullptr;
};
