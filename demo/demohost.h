#pragma once
// The demo host: brings the simulated suite up, loads the add-in as the suite does and prints what it does.
#include <QJsonObject>
#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QListWidget;
class QWidget;
class DemoScene;

class DemoHost : public QObject
{
    Q_OBJECT
public:
    DemoHost(const QJsonObject &setup, QObject *parent = nullptr);
    ~DemoHost() override;

    bool loadModule(const QString &path);
    // Scenes run in the order added, each after the previous one finished.
    void addScene(DemoScene *scene);
    void runScript();
    QWidget *window() const;
    const QStringList &transcript() const { return m_transcript; }
    QObject *manager() const { return m_manager; }
    const QJsonObject &setup() const { return m_setup; }
    QString userId() const { return m_userId; }
    QString sessionId() const { return m_sessionId; }
    void print(const QString &line);

signals:
    void scriptFinished();

public slots:
    void onEntryEnabledChanged(bool loggedIn);
    void onEntryVisibleChanged(const QString &entryId, bool visible);

private:
    void applySetup(const QJsonObject &setup);
    void runNextScene();

    QLibrary m_library;
    QPointer<QObject> m_manager;
    QListWidget *m_list = nullptr;
    QWidget *m_window = nullptr;
    QStringList m_transcript;
    QJsonObject m_setup;
    QList<DemoScene *> m_scenes;
    int m_nextScene = 0;
    QString m_userId;
    QString m_sessionId;
};
