// The demo host's answers to bad input: the built sartodemo run with bad files and options, as a newcomer
// would run it.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the built demo as a child process, as a user would, and judges it by exit code, standard
// error and standard output. Every run goes through runDemo. The rejection test is driven by a
// table: a row may supply a host set-up, an entry configuration and options, and names the exit
// code and the message fragment it expects. The other tests expect exit code 0 and check the
// transcript, and two of them also check the images written. Tests that need files make their own
// temporary directory, so nothing passes from one to the next. The installation test also needs a
// finished build tree, because it installs from it.
class TestDemoInput : public QObject
{
    Q_OBJECT
private slots:
    void rejectsWithAReason_data();
    void rejectsWithAReason();
    void helpNeedsNoDisplay();
    void agreementDialogCaptured();
    void realNameDialogCaptured();
    void runsOnAnInstallation();
};

namespace
{
// What one run left behind. An exitCode still at -1 means the demo did not end normally, which
// cannot be mistaken for the 0, 1 or 2 that the tests expect.
struct Run {
    int exitCode = -1;
    QString err;
    QString out;
};

// Blocks until the demo has ended and only then reads both channels, so the texts are complete.
// The environment defaults to the test's own; pass another to change what the demo sees.
Run runDemo(const QStringList &args,
            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess demo;
    demo.setProcessEnvironment(env);
    demo.start(SARTO_DEMO_PATH, args);
    Run run;
    // A demo that cannot start, runs past two minutes or crashes ends up here. The caller gets -1
    // and empty texts, so its exit code comparison fails. If the demo is still running, the
    // QProcess destructor kills it.
    if (!demo.waitForFinished(120000) || demo.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = demo.exitCode();
    run.err = QString::fromLocal8Bit(demo.readAllStandardError());
    run.out = QString::fromLocal8Bit(demo.readAllStandardOutput());
    return run;
}

// Compares the first eight bytes with the PNG signature. A missing, empty or shorter file gives
// false; the image itself is not decoded.
bool isPng(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(8) == QByteArray("\x89PNG\r\n\x1a\n");
}
} // namespace

// An empty set-up or configuration column means that no file is written and no option is passed
// for it. The messages are fragments, found anywhere in standard error, so a row can leave out a
// part that varies, such as the temporary directory before the file name.
void TestDemoInput::rejectsWithAReason_data()
{
    QTest::addColumn<QString>("hostSetup");   // empty: the demo's own
    QTest::addColumn<QString>("entryConfig"); // empty: the demo's own
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString goodSetup;
    // The offset counts from zero. In this text the n of nope is character 7 and the o is 8, so 9
    // is where the parser stands once it has read the o that rules out null.
    QTest::newRow("entry configuration not JSON") << goodSetup << R"({"60": nope})" << QStringList() << 2
                                                  << "entry.json: not JSON: illegal value at offset 9";
    QTest::newRow("entry configuration an array")
        << goodSetup << "[1, 2]" << QStringList() << 2
        << "entry.json: expected an object at the top, found an array";
    QTest::newRow("group not an object") << goodSetup << R"({"60": 5})" << QStringList() << 2
                                         << "entry.json: \"60\": expected an object of children by child id, "
                                            "found a number (5)";
    QTest::newRow("children not an array")
        << goodSetup << R"({"60": {"40954": {"children": {"properties": {}}}}})" << QStringList() << 2
        << "entry.json: \"60/40954/children\": expected an array of nodes, found an object";
    QTest::newRow("group key not a number") << goodSetup << R"({"sixty": {}})" << QStringList() << 2
                                            << "entry.json: \"sixty\": expected a group number as key";
    // The comma before the closing brace makes this invalid JSON. The expected text stops after
    // the colon, so the parser's own wording is left open.
    QTest::newRow("host set-up not JSON")
        << "{\"appId\": \"zel\",}" << QString() << QStringList() << 2 << "host.json: not JSON: ";
    QTest::newRow("appId a number") << R"({"appId": 5})" << QString() << QStringList() << 2
                                    << "host.json: \"appId\": expected a string (zel, tix, qor or rhe), "
                                       "found a number (5)";
    QTest::newRow("loggedIn a string")
        << R"({"accounts": {"": {"loggedIn": "yes"}}})" << QString() << QStringList() << 2
        << "host.json: \"accounts//loggedIn\": expected a bool, found a string (\"yes\")";
    QTest::newRow("feature not a string")
        << R"({"features": ["Dyxcomb", 1]})" << QString() << QStringList() << 2
        << "host.json: \"features[1]\": expected a string, found a number (1)";
    // Differs from the known member appId only in case, so names have to match exactly and a
    // misspelt one is reported instead of being ignored.
    QTest::newRow("unknown set-up member")
        << R"({"appid": "zel"})" << QString() << QStringList() << 2 << "host.json: \"appid\": unknown member";
    QTest::newRow("missing file") << goodSetup << QString()
                                  << QStringList{"--entry-config", "/nonexistent/x.json"} << 2
                                  << "/nonexistent/x.json: cannot read";
    QTest::newRow("unknown capture") << goodSetup << QString() << QStringList{"--capture", "dialog"} << 2
                                     << "unknown --capture value \"dialog\" (expected loading, retry, "
                                        "protocol, realname, verification, aitips or window)";
    QTest::newRow("unknown option") << goodSetup << QString() << QStringList{"--screen", "x.png"} << 2
                                    << "Unknown option 'screen'";
    // A single id still has to stand in an array. The path in the message leads to the value
    // through group, child and node index.
    QTest::newRow("entry list a string")
        << goodSetup
        << R"({"60": {"40954": {"children": [{"properties": {"entryList": "zel_tabbarAIEntry_visible"}}]}}})"
        << QStringList() << 2
        << "entry.json: \"60/40954/children[0]/properties/entryList\": expected an array of entry ids, found "
           "a "
           "string (\"zel_tabbarAIEntry_visible\")";
    // Indexes in the path count from zero: "a" is entryList[0] and is accepted, so the 7 is
    // reported as entryList[1].
    QTest::newRow("entry list holding a number")
        << goodSetup << R"({"60": {"50139": {"children": [{"properties": {"entryList": ["a", 7]}}]}}})"
        << QStringList() << 2
        << "entry.json: \"60/50139/children[0]/properties/entryList[1]\": expected an entry id (a string), "
           "found "
           "a number (7)";
    QTest::newRow("library missing") << goodSetup << QString()
                                     << QStringList{"--library", "/nonexistent/lib.so"} << 2
                                     << "could not load /nonexistent/lib.so: ";
    // This file exists and can be read but is JSON, so the failure comes from loading it, not from
    // finding it as in the row before. SARTO_DEMO_DIR has to be a string literal, since it is
    // joined to its neighbours at compile time.
    QTest::newRow("library not a library")
        << goodSetup << QString() << QStringList{"--library", SARTO_DEMO_DIR "/demo-host.json"} << 2
        << "could not load " SARTO_DEMO_DIR "/demo-host.json: ";
    QTest::newRow("prefix without an installation")
        << goodSetup << QString() << QStringList{"--prefix", "/nonexistent"} << 2
        << "/nonexistent: no installation of the add-in (/nonexistent/plugins/ksartoentrylite/"
           "libksartoentrylite.so is missing; make one with cmake --install build --prefix /nonexistent)";
    // The one row that ends with 1 instead of 2: the files and options are acceptable, and the
    // failure comes only when the result is written.
    QTest::newRow("screenshot not writable")
        << goodSetup << QString()
        << QStringList{"--screenshot", "/nonexistent/shot.png", "--capture", "window"} << 1
        << "could not write the screenshot /nonexistent/shot.png";
}

void TestDemoInput::rejectsWithAReason()
{
    QFETCH(QString, hostSetup);
    QFETCH(QString, entryConfig);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList args{"--offscreen"};
    // Writes one input file and adds its option and path to the arguments. The file names matter,
    // since the expected messages quote host.json and entry.json. The QFile is local, so its text
    // is flushed and closed before the demo starts.
    const auto write = [&](const QString &name, const QString &text, const char *option) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        args << option << file.fileName();
    };
    if (!hostSetup.isEmpty())
        write("host.json", hostSetup, "--config");
    if (!entryConfig.isEmpty())
        write("entry.json", entryConfig, "--entry-config");
    // The row's own options come last. The row for a missing file relies on its empty
    // configuration column: otherwise --entry-config would be given twice.
    const Run run = runDemo(args + options);
    QCOMPARE(run.exitCode, exitCode);
    // The program's name has to be the very first thing on standard error, so a warning printed
    // ahead of the reason fails the row too.
    QVERIFY2(run.err.startsWith("sartodemo: "), qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

void TestDemoInput::helpNeedsNoDisplay()
{
    // Starts from the full environment and changes only the display settings, so the demo still
    // finds whatever else it needs from there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb"); // would abort if the demo opened a display
    const Run run = runDemo({"--help"}, env);
    QCOMPARE(run.exitCode, 0);
    // Checked in two pieces because the path the demo was started with may stand between them.
    QVERIFY2(run.out.startsWith("Usage: ") && run.out.contains("sartodemo [options]"), qPrintable(run.out));
    QVERIFY(run.out.contains("--entry-config <file>"));
    QVERIFY(run.out.contains("--capture <what>"));
}

void TestDemoInput::agreementDialogCaptured()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shot = dir.filePath("protocol.png");
    // One --screenshot path yields two files: the second takes the first one's name with -toast
    // before the suffix, so protocol.png is joined by protocol-toast.png.
    const Run run = runDemo({"--offscreen", "--screenshot", shot, "--capture", "protocol"});
    QCOMPARE(run.exitCode, 0);
    // The dialog as first shown, and with its error toast after the scripted agree failure.
    for (const QString &path : {shot, dir.filePath("protocol-toast.png")})
        QVERIFY2(isPng(path), qPrintable(path));
    QVERIFY(run.out.contains("showProtocolWidget -> request "));
    // The line break inside the text requires the answer to follow directly on the signal's line,
    // with nothing printed in between.
    QVERIFY(run.out.contains("signal sigCertificationFinish(true)\nanswer to onProtocolResult: true"));
    QVERIFY(run.out.contains("the dialog hands over to the real-name dialog"));
}

void TestDemoInput::realNameDialogCaptured()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shot = dir.filePath("realname.png");
    const Run run = runDemo({"--offscreen", "--screenshot", shot, "--capture", "realname"});
    QCOMPARE(run.exitCode, 0);
    // The loading page, and the error page after the scripted failure.
    for (const QString &path : {shot, dir.filePath("realname-error.png")})
        QVERIFY2(isPng(path), qPrintable(path));
    // Position of the last step found. Each search starts there, so the steps have to appear in
    // the listed order and not merely somewhere in the transcript.
    int at = 0;
    for (const char *step : {"the dialog hands over to the real-name dialog", "fails to load (HTTP 502)",
                             "the retry loads with HTTP 200", "onFunctionList(", "clientAPI.v1IdentityFinish",
                             "signal sigCertificationFinish(true)\nanswer to onProtocolResult: true"}) {
        // A step that is absent, or that appears only before the previous one, gives -1, and the
        // check below fails with that step's text.
        at = run.out.indexOf(QLatin1String(step), at);
        QVERIFY2(at >= 0, step);
    }
    // The session ids the page gets as cookies are never printed.
    for (const char *secret : {"demo-session-secret", "sid-demo-uncertified"})
        QVERIFY(!run.out.contains(secret) && !run.err.contains(secret));
}

// --prefix reads the library and its resources from an installation: with its resources gone, the transcript
// shows the add-in's warnings (the build tree's resources are still there).
void TestDemoInput::runsOnAnInstallation()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess install;
    // Installing copies what has already been built, so the build in SARTO_BUILD_DIR has to be
    // complete before this test runs.
    install.start(SARTO_CMAKE_COMMAND, {"--install", SARTO_BUILD_DIR, "--prefix", prefix.path()});
    QVERIFY(install.waitForFinished(60000) && install.exitCode() == 0);
    const QString library = prefix.filePath("plugins/ksartoentrylite/libksartoentrylite.so");

    Run run = runDemo({"--offscreen", "--prefix", prefix.path()});
    QCOMPARE(run.exitCode, 0);
    // The line breaks on both sides make this a match of the whole line, so a library loaded from
    // any other path does not pass.
    QVERIFY2(run.out.contains("\nloaded " + library + "\n"), qPrintable(run.out));
    QVERIFY(run.out.contains("installation: " + prefix.path()));
    // The baseline for the second run: both warnings expected there contain this text, so its
    // absence here shows that the complete installation causes neither.
    QVERIFY2(!run.out.contains(" missing: "), qPrintable(run.out));

    // Only the resources go. The library stays in place, so the second run still loads it and has
    // to end with 0 despite the warnings.
    QVERIFY(QDir(prefix.filePath("resources")).removeRecursively());
    run = runDemo({"--offscreen", "--prefix", prefix.path()});
    QCOMPARE(run.exitCode, 0);
    const QString folder = prefix.filePath("resources/ksartoentrylite/mui/default");
    for (const QString &warning : {"warning: icons missing: cannot register " + folder + "/icons_svg.data",
                                   "warning: translations missing: no ksartoentrylite.qm in " + folder}) {
        // Exactly one: zero would mean that the loss went unreported, or that resources were taken
        // from elsewhere, and two that the warning is repeated.
        QCOMPARE(run.out.count(warning), 1);
    }
}

// The test process needs no GUI application of its own, since any window belongs to the demo it
// starts.
QTEST_GUILESS_MAIN(TestDemoInput)
#include "tst_demoinput.moc"
