#pragma once
#include "demoscene.h"
#include <QByteArray>
#include <QList>
#include <QVariantMap>

// Server access checks through the manager against the simulated AI API server: a success, a hand-over to
// the local check, a ban with the host's notice, and a login the server asks for while the user is signed
// in (sent once more).
class ServerScene : public DemoScene
{
    Q_OBJECT
public:
    using DemoScene::DemoScene;
    QString title() const override { return QStringLiteral("server access checks"); }
    void run(DemoHost *host) override;

public slots:
    void onServerAnswer(bool ok, const QVariantMap &result);

private:
    struct Case {
        QString what;
        QList<QByteArray> bodies;
    };
    void next();

    DemoHost *m_host = nullptr;
    QList<Case> m_cases;
    int m_index = -1;
    int m_sentBefore = 0;
};
