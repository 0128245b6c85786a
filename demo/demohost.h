#pragma once
// The demo host: brings the simulated suite up, loads the add-in as the suite does, shows its AI entry
// points as a host would and prints what the add-in does, with a short note where a behaviour is
// surprising but intended.
#include <QHash>
#include <QJsonObject>
#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

class QPlainTextEdit;
class QWidget;
class DemoScene;
class EntryPanel;

class DemoHost : public QObject
{
    Q_OBJECT
public:
    DemoHost(const QJsonObject &setup, const QJsonObject &entryConfig, QObject *parent = nullptr);
    ~DemoHost() override;

    // What the configuration children and the application prefixes mean; printed once.
    void printLegend();
    // The add-in's resources from an installation made by cmake --install, not from the build tree; before
    // the load.
    void useInstallation(const QString &prefix);
    bool loadModule(const QString &path, QString *error);
    // Scenes run in the order added, each after the previous one finished.
    void addScene(DemoScene *scene);
    void runScript();
    QWidget *window() const;
    QObject *manager() const { return m_manager; }
    // An exported function of the loaded add-in, or null.
    QFunctionPointer entryPoint(const char *name) { return m_library.resolve(name); }
    const QJsonObject &entryConfig() const { return m_entryConfig; }
    // The entries the configuration lists now (group 60, child 40954).
    const QStringList &listedEntries() const { return m_listed; }
    void setListedEntries(const QStringList &ids);
    QString userId() const { return m_userId; }
    QString sessionId() const { return m_sessionId; }
    // A line of the transcript.
    void print(const QString &line);
    // Whether the stand-in cloud kit is loaded; prints why not when it is not.
    bool cloudKitReady();
    // Lines of a run that grows with the number of entries: after a few dozen the rest is only counted,
    // so takeDetail() tells whether to build the next one at all; print() ends the run.
    bool takeDetail();
    void printDetail(const QString &line);
    // Something the user asked for did not work out (a screenshot not saved): the demo exits non-zero.
    void fail(const QString &reason);
    bool failed() const { return m_failed; }
    // Why an entry shows as it does when that is surprising; empty when it is not.
    QString whyVisible(const QString &id, bool visible) const;

signals:
    void scriptFinished();

public slots:
    void onEntryEnabledChanged(bool loggedIn);
    void onEntryVisibleChanged(const QString &entryId, bool visible);

private:
    void applySetup(const QJsonObject &setup);
    void runNextScene();
    void flushDetails();
    void append(const QString &line);
    QString whyResent(const QString &id, bool visible) const;
    void printMissingResources();

    QLibrary m_library;
    QPointer<QObject> m_manager;
    QWidget *m_window = nullptr;
    EntryPanel *m_panel = nullptr;
    QPlainTextEdit *m_transcript = nullptr;
    QJsonObject m_entryConfig;
    QStringList m_listed;
    QSet<QString> m_listedSet;
    QSet<QString> m_embedded;
    QSet<QString> m_noLogin;
    QHash<QString, QStringList> m_plugins;
    QHash<QString, bool> m_flags;     // what the host last heard of each entry
    QSet<QString> m_missingResources; // the add-in's warnings about them, printed once each
    QList<DemoScene *> m_scenes;
    int m_nextScene = 0;
    int m_detailRun = 0;
    int m_detailLeftOut = 0;
    bool m_signedIn = false;
    bool m_failed = false;
    QString m_userId;
    QString m_sessionId;
};
