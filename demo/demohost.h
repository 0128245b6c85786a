#pragma once
// The demo host: brings the simulated suite up, loads the add-in as the suite does and prints what it does.
#include <QJsonObject>
#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QListWidget;
class QWidget;

class DemoHost : public QObject
{
    Q_OBJECT
public:
    DemoHost(const QJsonObject &setup, QObject *parent = nullptr);
    ~DemoHost() override;

    bool loadModule(const QString &path);
    void runScript();
    QWidget *window() const;
    const QStringList &transcript() const { return m_transcript; }

signals:
    void scriptFinished();

public slots:
    void onEntryEnabledChanged(bool loggedIn);
    void onEntryVisibleChanged(const QString &entryId, bool visible);

private:
    void applySetup(const QJsonObject &setup);
    void print(const QString &line);

    QLibrary m_library;
    QPointer<QObject> m_manager;
    QListWidget *m_list = nullptr;
    QWidget *m_window = nullptr;
    QStringList m_transcript;
    QString m_userId;
    QString m_sessionId;
};
