#pragma once
#include "demoscene.h"
#include <QStringList>
#include <utility>

class DemoHost;

// Reasoning-display switches through the loaded library: two switch keys registered for the word
// processor, the two visibility questions answered through the stand-in assistant client, one switch
// changed, the message the cloud service takes and the broadcast it brings back to this very process.
class CotScene : public DemoScene
{
    Q_OBJECT
public:
    using DemoScene::DemoScene;
    QString title() const override { return QStringLiteral("reasoning-display switches across the suite"); }
    void run(DemoHost *host) override;

public slots:
    void onCotVisible(bool ok, const QString &intentionCode, std::pair<bool, bool> &modelFlags);
    void onHasCotFunction(bool anyReasoningModel, bool anyModel);
    void onCotStatusChanged(const QString &app, const QString &key, bool on);
    void onBroadcast(const QVariant &payload);

private:
    void answered();
    void switchOne();
    void finish();

    DemoHost *m_host = nullptr;
    int m_waiting = 0;
    int m_changes = 0;
    int m_changesOfSwitch = 0;
    bool m_switched = false;
    bool m_done = false;
};
