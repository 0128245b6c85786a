// Demo host: a small suite application that loads the AI entry add-in the way the suite does.
#include "accessscene.h"
#include "aitipsscene.h"
#include "brandscene.h"
#include "cloudkitscene.h"
#include "cotscene.h"
#include "demohost.h"
#include "demoinput.h"
#include "entryscene.h"
#include "gatescene.h"
#include "host/hostapplication.h"
#include "loginscene.h"
#include "pagescene.h"
#include "protocolscene.h"
#include "serverscene.h"
#include "settingsscene.h"
#include "tests/support/quietstart.h"
#include "triggerscene.h"
#include "verificationscene.h"
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace
{
// Both error helpers put this name in front of their message.
const char *const kProgram = "sartodemo";
// The values --capture accepts. The option's help text and the error for an unknown value spell
// the same names out by hand, and the code that takes a picture compares against the literals, so
// a new value has to be added in each of those places.
const QStringList kCaptures{QStringLiteral("loading"),  QStringLiteral("retry"),
                            QStringLiteral("window"),   QStringLiteral("protocol"),
                            QStringLiteral("realname"), QStringLiteral("verification"),
                            QStringLiteral("aitips")};

// For a wrong command line: the message points at --help, and main() returns the 2 as the exit
// status.
int usageError(const QString &reason)
{
    std::fprintf(stderr, "%s: %s (see %s --help)\n", kProgram, qPrintable(reason), kProgram);
    return 2;
}

// For a bad file or installation rather than a bad option, so there is no --help hint. The status
// is 2 here as well, which keeps 1 for a script that ran and failed.
int inputError(const QString &reason)
{
    std::fprintf(stderr, "%s: %s\n", kProgram, qPrintable(reason));
    return 2;
}
} // namespace

int main(int argc, char **argv)
{
    // Parsed before the application exists, so that --help and bad options need no display.
    QStringList args;
    // Starts at 0 because QCommandLineParser::parse() expects the program name as the first entry
    // of the list.
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Demo host of the AI entry add-in: loads it as the suite does, shows its AI entry points and prints "
        "what it does."));
    const QCommandLineOption helpOpt = parser.addHelpOption();
    QCommandLineOption configOpt(QStringLiteral("config"), QStringLiteral("Host set-up (JSON)."),
                                 QStringLiteral("file"), QStringLiteral(SARTO_DEMO_DIR "/demo-host.json"));
    QCommandLineOption entryConfigOpt(
        QStringLiteral("entry-config"),
        QStringLiteral("Feature configuration of the AI entries (JSON, the configuration centre's format)."),
        QStringLiteral("file"), QStringLiteral(SARTO_DEMO_DIR "/entry-config.json"));
    // Has no default value on purpose of the lookup below: isSet() decides whether the build
    // tree's or the installation's path is replaced.
    QCommandLineOption libOpt(QStringLiteral("library"),
                              QStringLiteral("The add-in library (default: the build tree's, or the one of "
                                             "--prefix)."),
                              QStringLiteral("file"));
    QCommandLineOption prefixOpt(
        QStringLiteral("prefix"),
        QStringLiteral("Run on an installation made by cmake --install into dir: the add-in library and its "
                       "resources from there."),
        QStringLiteral("dir"));
    QCommandLineOption offscreenOpt(
        QStringLiteral("offscreen"),
        QStringLiteral("Render without a display (the default when there is none)."));
    QCommandLineOption shotOpt(QStringLiteral("screenshot"), QStringLiteral("Save a picture as PNG."),
                               QStringLiteral("file"));
    QCommandLineOption stayOpt(QStringLiteral("stay"),
                               QStringLiteral("Keep the window open after a screenshot."));
    QCommandLineOption captureOpt(
        QStringLiteral("capture"),
        QStringLiteral("What --screenshot captures: loading (the plug-in loading "
                       "dialog over the host window), retry (its retry dialog), "
                       "protocol (the agreement dialog, and FILE-toast with its "
                       "error toast), realname (the real-name dialog's loading "
                       "page, and FILE-error its error page), verification (the "
                       "verification dialog), aitips (the AI-tips consent dialog) or window (the host window "
                       "at the end)."),
        QStringLiteral("what"), QStringLiteral("loading"));
    parser.addOptions(
        {configOpt, entryConfigOpt, libOpt, prefixOpt, offscreenOpt, shotOpt, stayOpt, captureOpt});
    // parse() only reports, unlike process(), which would exit by itself and needs an application
    // object. Errors and help are therefore handled by hand here. An unknown option wins over
    // help: "--help --nosuch" ends as a usage error with status 2.
    if (!parser.parse(args))
        return usageError(parser.errorText());
    if (parser.isSet(helpOpt) || parser.isSet(QStringLiteral("help-all"))) {
        QCoreApplication core(argc, argv); // the help text names the program from the arguments
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    const QString capture = parser.value(captureOpt);
    // Checked even without --screenshot; the default "loading" passes.
    if (!kCaptures.contains(capture))
        return usageError(QStringLiteral("unknown --capture value \"%1\" (expected loading, retry, protocol, "
                                         "realname, verification, aitips or window)")
                              .arg(capture));

    // An installation lays the add-in out as the host's folder does (see the install rules).
    const QString prefix = parser.isSet(prefixOpt) ? QDir(parser.value(prefixOpt)).absolutePath() : QString();
    // Three sources, the later one winning: the build tree's path, the library under --prefix,
    // then --library. With both options given, the installation must still contain its own
    // library, and the host is still pointed at the prefix further down.
    QString library = QStringLiteral(SARTO_LIBRARY_PATH);
    if (!prefix.isEmpty()) {
        library = prefix + QStringLiteral("/plugins/ksartoentrylite/libksartoentrylite.so");
        if (!QFileInfo(library).isFile())
            return inputError(
                QStringLiteral("%1: no installation of the add-in (%2 is missing; make one with "
                               "cmake --install build --prefix %1)")
                    .arg(prefix, library));
    }
    if (parser.isSet(libOpt))
        library = parser.value(libOpt);

    // readObject() reports failure through this string alone, since an empty object may also come
    // from a file holding just {}. Each failure returns at once, so one string can serve all the
    // calls.
    QString error;
    const QJsonObject setup = DemoInput::readObject(parser.value(configOpt), &error);
    if (!error.isEmpty())
        return inputError(error);
    // The check's reason names the key but not the file, so the path is put in front here;
    // readObject()'s reason is printed as it comes.
    if (!DemoInput::checkHostSetup(setup, &error))
        return inputError(QStringLiteral("%1: %2").arg(parser.value(configOpt), error));
    const QJsonObject entryConfig = DemoInput::readObject(parser.value(entryConfigOpt), &error);
    if (!error.isEmpty())
        return inputError(error);
    if (!DemoInput::checkEntryConfig(entryConfig, &error))
        return inputError(QStringLiteral("%1: %2").arg(parser.value(entryConfigOpt), error));

    // Must happen before the application object is constructed, because Qt picks its platform
    // plugin there. --offscreen overrides a QT_QPA_PLATFORM from the environment; without the
    // option, offscreen is chosen only if all three variables are unset or empty. With
    // WAYLAND_DISPLAY=wayland-0 and no DISPLAY, for example, Qt's own choice stands.
    if (parser.isSet(offscreenOpt) ||
        (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
         qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application, so it is destroyed after it.
    quietstart::RuntimeDir runtimeDir;
    HostApplication app(argc, argv);
    quietstart::filterOffscreenNotes();

    // Declared after the application, so the host and its window go first at the end of main();
    // widgets must not outlive the application object.
    DemoHost host(setup, entryConfig);
    host.printLegend();
    // The configuration centre, the brand set-up and the installation path have to be in place
    // before loadModule().
    if (!EntryScene::prepareHost(&host, parser.value(entryConfigOpt)))
        return inputError(
            QStringLiteral("%1: the configuration centre did not take it").arg(parser.value(entryConfigOpt)));
    BrandScene::prepareHost(&host);
    if (!prefix.isEmpty())
        host.useInstallation(prefix);
    if (!host.loadModule(library, &error))
        return inputError(error);
    // Asks Qt for the platform really in use, so an offscreen setting that came from the
    // environment counts too.
    const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen");
    host.window()->show();
    // Connected before runScript(), since scenes may finish at once. The lambda holds references
    // to locals of main(), which live until exec() has returned. The quit goes through a zero
    // timer because quit() has no effect before exec() runs: if the script ends inside
    // runScript(), the timer fires once the loop starts. On a display, --screenshot alone closes
    // the program, and adding --stay keeps the window open.
    QObject::connect(&host, &DemoHost::scriptFinished, &app, [&] {
        // Only the "window" picture is taken here, when the scenes are through; the other kinds
        // are left to the scenes that receive the path and the capture name.
        if (parser.isSet(shotOpt) && capture == QLatin1String("window")) {
            const QString path = parser.value(shotOpt);
            if (host.window()->grab().save(path))
                host.print(QStringLiteral("screenshot of the host window saved to %1")
                               .arg(QDir(path).absolutePath()));
            else
                host.fail(QStringLiteral("could not write the screenshot %1").arg(path));
        }
        // With a display the window stays until it is closed; headless runs end with the script.
        if (headless || (parser.isSet(shotOpt) && !parser.isSet(stayOpt)))
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    host.addScene(new LoginScene);
    host.addScene(new EntryScene);
    host.addScene(new CloudKitScene);
    host.addScene(new CotScene);
    host.addScene(new GateScene);
    host.addScene(new PageScene);
    host.addScene(new AccessScene);
    host.addScene(new ServerScene);
    // Scenes that can take pictures get both values and decide for themselves. ProtocolScene, for
    // instance, acts only on "protocol" and "realname", and only with a non-empty path.
    host.addScene(new TriggerScene(parser.value(shotOpt), capture));
    host.addScene(new ProtocolScene(parser.value(shotOpt), capture));
    host.addScene(new VerificationScene(parser.value(shotOpt), capture));
    host.addScene(new BrandScene);
    host.addScene(new SettingsScene);
    host.addScene(new AiTipsScene(parser.value(shotOpt), capture));
    // Steps that scenes put on timers wait for exec() below.
    host.runScript();
    const int rc = app.exec();
    // A non-zero code from the event loop is passed on; otherwise a failure recorded by the host
    // turns 0 into 1.
    return rc != 0 ? rc : host.failed() ? 1 : 0;
}
