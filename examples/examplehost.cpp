// A host of the AI entry add-in in one file, on the simulated host: the host application, a signed-in user,
// the add-in loaded from an installation (`cmake --install build --prefix DIR`), one query and its answer.
//
//     sarto_examplehost DIR
#include "host/hostapplication.h"
#include "hostsim/control/account.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/nimbekstub.h"
#include <QLibrary>
#include <cstdio>

namespace
{
const char kUserId[] = "example-user";
} // namespace

// The add-in answers by calling a slot by name, queued: the receiver needs a meta-object.
class ExampleReceiver : public QObject
{
    Q_OBJECT
public slots:
    void onCertified(const QString &requestId, bool isSuccess, bool certified)
    {
        std::printf("answer %s: isSuccess %d, certified %d\n", qPrintable(requestId), isSuccess, certified);
        // The add-in writes its log through the host's logger; a refusal says there what the host lacks.
        for (const hostsim::LogLine &line : hostsim::logLines()) {
            if (line.level != QLatin1String("info"))
                std::printf("add-in log: %s\n", qPrintable(line.text));
        }
        QCoreApplication::exit(isSuccess && certified ? 0 : 1);
    }
};

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR (an installation made by cmake --install build --prefix DIR)\n",
                     argv[0]);
        return 2;
    }
    const QString prefix = QString::fromLocal8Bit(argv[1]);

    // 1. The host application, before anything else: the add-in finds the host by casting the application
    //    object, and a plain QApplication means "no host application".
    HostApplication app(argc, argv);

    // 2. Where the host keeps the add-in's resources: the installation's. The simulated host lays out the
    //    rest of its folders itself, the stand-in cloud-service kit among them.
    hostsim::setResourcesRoot(prefix + QStringLiteral("/resources"));

    // 3. A user signed in: the suite's account and the assistant's. The stand-in kit is told that this user
    //    passed real-name certification (a real kit asks the account service).
    hostsim::signIn(QString::fromLatin1(kUserId), QStringLiteral("example-session"));
    nimbekstub::Control kit(hostsim::pluginsDir() + QStringLiteral("/nimbekapi/libnimbekapi.so"));
    if (!kit.library.isLoaded()) {
        std::fprintf(stderr, "no stand-in cloud kit: %s\n", qPrintable(kit.library.errorString()));
        return 1;
    }
    kit.setCertification(kUserId, R"({"certification":1})");

    // 4. The load, as the suite loads its plug-ins: the library finds the host's functions in this process.
    QLibrary library(prefix + QStringLiteral("/plugins/ksartoentrylite/libksartoentrylite.so"));
    if (!library.load()) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        return 1;
    }
    auto getObject = reinterpret_cast<QObject *(*)()>(library.resolve("getSartoEntryObject"));
    QObject *manager = getObject ? getObject() : nullptr;
    if (!manager) {
        std::fprintf(stderr, "%s has no getSartoEntryObject\n", qPrintable(library.fileName()));
        return 1;
    }
    std::printf("loaded %s, signed in: %s\n", qPrintable(library.fileName()),
                manager->property("isEntryEnabled").toBool() ? "yes" : "no");

    // 5. One query; the answer comes from the event loop, never inside the call.
    ExampleReceiver receiver;
    QString requestId;
    QMetaObject::invokeMethod(manager, "queryUserCertification", Q_RETURN_ARG(QString, requestId),
                              Q_ARG(QObject *, &receiver), Q_ARG(QString, QStringLiteral("onCertified")),
                              Q_ARG(bool, false));
    std::printf("queryUserCertification -> request %s\n", qPrintable(requestId));
    std::fflush(stdout);
    // The manager ends with the application object.
    return app.exec();
}

#include "examplehost.moc"
