#pragma once
#include "demoscene.h"
#include <QString>

// Asks whether the two AI agreements are accepted and whether the user is certified, before and after the
// stand-in cloud kit's state changes, and prints the answers with their request ids.
class GateScene : public DemoScene
{
    Q_OBJECT
public:
    using DemoScene::DemoScene;
    QString title() const override { return QStringLiteral("agreement and certification gate"); }
    void run(DemoHost *host) override;

public slots:
    void onAcceptedAnswer(const QString &requestId, bool isSuccess, bool accepted);
    void onCertifiedAnswer(const QString &requestId, bool isSuccess, bool certified);

private:
    void ask();
    void answered();

    DemoHost *m_host = nullptr;
    int m_round = 0;
    int m_pending = 0;
};
