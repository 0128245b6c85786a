#pragma once
#include "demoscene.h"
#include <QByteArray>
#include <QList>
#include <QVariantMap>

// Access checks through the manager against the simulated AI platform: available, banned, a login the
// server asks for while signed in (resent once), a server failure and a time-out.
class AccessScene : public DemoScene
{
    Q_OBJECT
public:
    using DemoScene::DemoScene;
    QString title() const override { return QStringLiteral("access checks"); }
    void run(DemoHost *host) override;

public slots:
    void onAccessAnswer(bool ok, const QVariantMap &result);

private:
    struct Case {
        QString what;
        QList<QByteArray> bodies;
        int status;
        bool hold;
    };
    void next();

    DemoHost *m_host = nullptr;
    QList<Case> m_cases;
    int m_index = -1;
    int m_sentBefore = 0;
};
