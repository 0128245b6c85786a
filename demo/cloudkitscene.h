#pragma once
#include "demoscene.h"

// Asks the cloud-service kit for the latest agreements by name and prints the answer.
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
};
