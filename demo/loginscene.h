#pragma once
#include "demoscene.h"

// Signs the user out and in again.
class LoginScene : public DemoScene
{
    Q_OBJECT
public:
    using DemoScene::DemoScene;
    QString title() const override { return QStringLiteral("sign out and in"); }
    void run(DemoHost *host) override;
};
