#include "demohost.h"
#include "demoscene.h"
#include "host/hostpluginmanager.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/reset.h"
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

DemoHost::DemoHost(const QJsonObject &setup, QObject *parent) : QObject(parent), m_setup(setup)
{
    applySetup(setup);
    m_window = new QWidget;
    m_window->setWindowTitle(QStringLiteral("Sarto entry demo host"));
    auto *layout = new QVBoxLayout(m_window);
    layout->addWidget(new QLabel(QStringLiteral("What the AI entry add-in did:"), m_window));
    m_list = new QListWidget(m_window);
    layout->addWidget(m_list);
    m_window->resize(720, 480);
}

DemoHost::~DemoHost()
{
    delete m_window;
}

QWidget *DemoHost::window() const
{
    return m_window;
}

void DemoHost::applySetup(const QJsonObject &setup)
{
    hostsim::reset();
    hostsim::setAppId(setup.value(QStringLiteral("appId")).toString(QStringLiteral("zel")));
    hostsim::setIntranet(setup.value(QStringLiteral("intranet")).toBool());
    for (const QJsonValue &f : setup.value(QStringLiteral("features")).toArray())
        hostsim::setFeature(f.toString(), true);
    const QJsonObject accounts = setup.value(QStringLiteral("accounts")).toObject();
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        const QJsonObject a = it.value().toObject();
        hostsim::setAccount(it.key(), a.value(QStringLiteral("loggedIn")).toBool(),
                            a.value(QStringLiteral("userId")).toString(),
                            a.value(QStringLiteral("sessionId")).toString());
        if (it.key().isEmpty()) {
            m_userId = a.value(QStringLiteral("userId")).toString();
            m_sessionId = a.value(QStringLiteral("sessionId")).toString();
        }
    }
}

void DemoHost::print(const QString &line)
{
    m_transcript.append(line);
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    if (m_list)
        m_list->addItem(line);
}

bool DemoHost::loadModule(const QString &path)
{
    m_library.setFileName(path);
    if (!m_library.load()) {
        print(QStringLiteral("could not load %1: %2").arg(path, m_library.errorString()));
        return false;
    }
    using GetObject = QObject *(*)();
    auto get = reinterpret_cast<GetObject>(m_library.resolve("getSartoEntryObject"));
    m_manager = get ? get() : nullptr;
    if (!m_manager) {
        print(QStringLiteral("the library has no manager object"));
        return false;
    }
    print(QStringLiteral("loaded %1").arg(m_library.fileName()));
    HostPluginManager *pm = HostPluginManager::getInstance();
    const bool registered = pm && pm->getPluginInstanceObject(QStringLiteral("ksartoentrylite")) == m_manager;
    print(QStringLiteral("manager registered as \"ksartoentrylite\": %1").arg(registered ? "yes" : "no"));
    print(QStringLiteral("isEntryEnabled (signed in): %1")
              .arg(m_manager->property("isEntryEnabled").toBool() ? "true" : "false"));

    connect(m_manager, SIGNAL(sigEntryEnabledChanged(bool)), this, SLOT(onEntryEnabledChanged(bool)));
    connect(m_manager, SIGNAL(sigEntryVisibleChanged(QString, bool)), this,
            SLOT(onEntryVisibleChanged(QString, bool)));
    return true;
}

void DemoHost::onEntryEnabledChanged(bool loggedIn)
{
    print(QStringLiteral("signal sigEntryEnabledChanged(%1)").arg(loggedIn ? "true" : "false"));
}

void DemoHost::onEntryVisibleChanged(const QString &entryId, bool visible)
{
    print(QStringLiteral("signal sigEntryVisibleChanged(%1, %2)").arg(entryId, visible ? "true" : "false"));
}

void DemoHost::addScene(DemoScene *scene)
{
    scene->setParent(this);
    m_scenes.append(scene);
    connect(scene, &DemoScene::finished, this, &DemoHost::runNextScene, Qt::QueuedConnection);
}

void DemoHost::runScript()
{
    m_nextScene = 0;
    QTimer::singleShot(0, this, &DemoHost::runNextScene);
}

void DemoHost::runNextScene()
{
    if (m_nextScene >= m_scenes.size()) {
        print(QStringLiteral("-- done"));
        emit scriptFinished();
        return;
    }
    DemoScene *scene = m_scenes.at(m_nextScene++);
    print(QStringLiteral("== %1").arg(scene->title()));
    scene->run(this);
}
