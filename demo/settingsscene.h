#pragma once
// The AI settings window and the agreement revocation it offers: the window opened through the suite's
// cloud service and closed by the add-in when the suite quits; the two AI agreements revoked once against
// the simulated account service. Prints each message as its receiver took it.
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
    QString title() const override
    {
        return QStringLiteral("the AI settings window and agreement revocation");
    }
    void run(DemoHost *host) override;

public slots:
    void onRevoked(const QVariantMap &answer);

private:
    void printLastCall(const QString &what);
    void revoke();
    bool hasEverRevoked();

    DemoHost *m_host = nullptr;
};
