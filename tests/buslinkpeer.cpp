// The second real process of the bus-link test: brings up the simulated host, joins the link the test
// listens on, loads the built add-in, and answers the first reasoning-display change it hears. Exit code 0
// only when every step worked and the add-in unloaded.
#include "host/hostapplication.h"
#include "hostsim/control/application.h"
#include "hostsim/control/bus.h"
#include "tests/support/quietstart.h"
#include <QLibrary>
#include <QTimer>

namespace
{
enum Failure { BadArguments = 2, NoLink, NoLibrary, NoManager, NoAnswer, UnloadFailed };
}

class PeerAnswer : public QObject
{
    Q_OBJECT
public:
    explicit PeerAnswer(QObject *manager) : m_manager(manager) {}

public slots:
    // Reports the change and its status read back, then answers with a change of its own.
    void onCotStatusChanged(const QString &app, const QString &key, bool on)
    {
        if (m_answered)
            return;
        m_answered = true;
        bool status = false;
        QMetaObject::invokeMethod(m_manager, "getCotStatus", Q_RETURN_ARG(bool, status), Q_ARG(QString, app),
                                  Q_ARG(QString, key));
        hostsim::sendBusLinkNote(QStringLiteral("%1:%2=%3 getCotStatus=%4")
                                     .arg(app, key, QString::number(on), QString::number(status)));
        QMetaObject::invokeMethod(m_manager, "setCotStatus", Q_ARG(QString, app), Q_ARG(QString, "summary"),
                                  Q_ARG(bool, true));
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    QObject *m_manager;
    bool m_answered = false;
};

int main(int argc, char **argv)
{
    quietstart::RuntimeDir runtimeDir;
    HostApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The link's name, and the edition: "intranet" or "map".
    if (args.size() != 3)
        return BadArguments;
    hostsim::setIntranet(args.at(2) == QLatin1String("intranet"));
    // The test listens before it starts us: the link is there or never will be.
    if (!hostsim::connectBusLink(args.at(1), -1))
        return NoLink;
    QLibrary library(SARTO_LIBRARY_PATH);
    if (!library.load())
        return NoLibrary;
    auto get = reinterpret_cast<QObject *(*)()>(library.resolve("getSartoEntryObject"));
    QObject *manager = get ? get() : nullptr;
    if (!manager)
        return NoManager;
    for (const char *key : {"deep", "summary"})
        QMetaObject::invokeMethod(manager, "insertCotStatusMgrKeys", Q_ARG(QString, "zel"),
                                  Q_ARG(QString, key),
                                  Q_ARG(QString, QString::fromLatin1(key) + QLatin1String("-code")));
    PeerAnswer answer(manager);
    QObject::connect(manager, SIGNAL(sigCotStatusChanged(QString, QString, bool)), &answer,
                     SLOT(onCotStatusChanged(QString, QString, bool)));
    hostsim::sendBusLinkNote(QStringLiteral("ready"));
    // Nothing comes once the test has gone, however long it took to ask.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [] {
        if (hostsim::busLinkPeerCount() == 0)
            QCoreApplication::exit(NoAnswer);
    });
    watch.start(50);

    int code = app.exec();
    hostsim::closeBusLink();
    if (!library.unload() && code == 0)
        code = UnloadFailed;
    return code;
}

#include "buslinkpeer.moc"
