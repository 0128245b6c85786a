#pragma once
#include "demoscene.h"
#include <QVariantMap>

class QTimer;

// The AI brand: the map the add-in hands to the host with its logos as data URLs, the registry values it
// writes, and one change of the brand configuration with the announcements it brings. On the intranet
// set-up the logos come through the simulated download service.
class BrandScene : public DemoScene
{
    Q_OBJECT
public:
    using DemoScene::DemoScene;
    // Before the add-in loads: the brand in both configurations (the add-in reads the one of its edition),
    // its logo files, and the download service's answers for the logos' addresses.
    static void prepareHost(DemoHost *host);
    QString title() const override { return QStringLiteral("AI brand"); }
    void run(DemoHost *host) override;

private slots:
    void onBrandMapChanged(const QVariantMap &brandMap);

private:
    void printStart(const QVariantMap &brandMap);
    void changeConfiguration();
    void end(const QString &why = QString());
    void printMap(const QVariantMap &brandMap);
    void printRegistry();

    DemoHost *m_host = nullptr;
    QTimer *m_guard = nullptr;
    bool m_changed = false;
    int m_announcements = 0;
};
