#pragma once
#include "demoscene.h"

class DemoHost;

// One latest-agreement query through the loaded library and the stand-in cloud-service kit: the module asks
// for the latest agreements before it can tell whether they are accepted; the scene prints what travelled.
class CloudKitScene : public DemoScene
{
    Q_OBJECT
public:
    using DemoScene::DemoScene;
    QString title() const override
    {
        return QStringLiteral("latest agreements through the cloud-service kit");
    }
    void run(DemoHost *host) override;

public slots:
    void onAnswer(const QString &requestId, bool isSuccess, bool accepted);

private:
    DemoHost *m_host = nullptr;
    int m_firstLog = 0;
};
