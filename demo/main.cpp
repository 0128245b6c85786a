// Demo host: a small suite application that loads the AI entry add-in the way the suite does.
#include "cloudkitscene.h"
#include "demohost.h"
#include "entryscene.h"
#include "gatescene.h"
#include "host/hostapplication.h"
#include "loginscene.h"
#include "triggerscene.h"
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--offscreen") == 0)
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    HostApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Demo host of the AI entry add-in"));
    parser.addHelpOption();
    QCommandLineOption configOpt(QStringLiteral("config"), QStringLiteral("Host set-up (JSON)."),
                                 QStringLiteral("file"), QStringLiteral(SARTO_DEMO_DIR "/demo-host.json"));
    QCommandLineOption libOpt(QStringLiteral("library"), QStringLiteral("The add-in library."),
                              QStringLiteral("file"), QStringLiteral(SARTO_LIBRARY_PATH));
    QCommandLineOption offscreenOpt(QStringLiteral("offscreen"), QStringLiteral("Render without a display."));
    QCommandLineOption shotOpt(QStringLiteral("screenshot"), QStringLiteral("Save the window as PNG."),
                               QStringLiteral("file"));
    QCommandLineOption stayOpt(QStringLiteral("stay"),
                               QStringLiteral("Keep the window open after a screenshot."));
    QCommandLineOption captureOpt(QStringLiteral("capture"),
                                  QStringLiteral("What --screenshot captures: loading (the plug-in loading "
                                                 "dialog), retry (its retry dialog) or window."),
                                  QStringLiteral("what"), QStringLiteral("loading"));
    parser.addOptions({configOpt, libOpt, offscreenOpt, shotOpt, stayOpt, captureOpt});
    parser.process(app);

    QFile file(parser.value(configOpt));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
        return 1;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(file.fileName()), qPrintable(err.errorString()));
        return 1;
    }

    DemoHost host(doc.object());
    if (!EntryScene::prepareHost(&host))
        return 1;
    if (!host.loadModule(parser.value(libOpt)))
        return 1;
    const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen");
    host.window()->show();
    QObject::connect(&host, &DemoHost::scriptFinished, &app, [&] {
        if (parser.isSet(shotOpt) && parser.value(captureOpt) == QLatin1String("window")) {
            const QString path = parser.value(shotOpt);
            if (host.window()->grab().save(path))
                std::printf("screenshot saved to %s\n", qPrintable(QDir(path).absolutePath()));
            else
                std::fprintf(stderr, "could not save %s\n", qPrintable(path));
        }
        // With a display the window stays until it is closed; headless runs end with the script.
        if (headless || (parser.isSet(shotOpt) && !parser.isSet(stayOpt)))
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    host.addScene(new LoginScene);
    host.addScene(new EntryScene);
    host.addScene(new CloudKitScene);
    host.addScene(new GateScene);
    host.addScene(new TriggerScene(parser.value(shotOpt), parser.value(captureOpt)));
    host.runScript();
    return app.exec();
}
