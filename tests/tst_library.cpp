// The shared library as a host loads it: after the host is up, by QLibrary. One load and one unload.
#include "host/hostapplication.h"
#include "host/hostbizconfig.h"
#include "host/hostfunctions.h"
#include "host/hostpluginmanager.h"
#include "host/hostservices.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanecontentdlg.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/bus.h"
#include "hostsim/control/cloudservice.h"
#include "hostsim/control/domains.h"
#include "hostsim/control/downloads.h"
#include "hostsim/control/jscore.h"
#include "hostsim/control/ksartoclientstub.h"
#include "hostsim/control/libraries.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/onlineconfig.h"
#include "hostsim/control/platformserver.h"
#include "hostsim/control/plugins.h"
#include "hostsim/control/privilege.h"
#include "hostsim/control/registry.h"
#include "hostsim/control/uikit.h"
#include "hostsim/control/web.h"
#include "platform/oleautocounts.h"
#include "tests/support/answerrecorder.h"
#include "tests/support/gatetestkit.h"
#include "tests/support/hostsimtest.h"
#include "tests/support/toplevels.h"
#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <json/value.h>
#include <sys/mman.h>

namespace
{

struct Range {
    quintptr start;
    quintptr end;
};

// The address ranges the built add-in is mapped at now, from /proc/self/maps.
QList<Range> libraryRanges()
{
    const QString path = QFileInfo(SARTO_LIBRARY_PATH).canonicalFilePath();
    QList<Range> ranges;
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return ranges;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || QString::fromLocal8Bit(fields.at(5)) != path)
            continue;
        const QList<QByteArray> bounds = fields.at(0).split('-');
        ranges.append({bounds.at(0).toULongLong(nullptr, 16), bounds.at(1).toULongLong(nullptr, 16)});
    }
    return ranges;
}

// Keeps the loader off an unloaded image's addresses for the rest of the process, so that anything still
// pointing there faults instead of meeting the next load's code by chance.
bool reserve(const QList<Range> &ranges)
{
    for (const Range &r : ranges) {
        void *want = reinterpret_cast<void *>(r.start);
        void *got =
            mmap(want, r.end - r.start, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (got != want)
            return false;
    }
    return true;
}

bool overlaps(const QList<Range> &a, const QList<Range> &b)
{
    for (const Range &x : a) {
        for (const Range &y : b) {
            if (x.start < y.end && y.start < x.end)
                return true;
        }
    }
    return false;
}

int translatorCount()
{
    return qApp->findChildren<QTranslator *>().size();
}

// Ticks the agreement dialog's box and confirms; the certification query then fails at once, which shows the
// dialog's error toast.
void confirmWithFailedCertification(QWidget *dialog)
{
    dialog->findChild<QCheckBox *>()->setChecked(true);
    for (VaneButton *button : dialog->findChildren<VaneButton *>()) {
        if (hostsim::themeClass(button) == QLatin1String("KProtocolWidget_ConfirmBtn"))
            button->click();
    }
    QVERIFY(QMetaObject::invokeMethod(dialog, "onUserCertificationInfoComplete", Q_ARG(int, 0), Q_ARG(int, 7),
                                      Q_ARG(bool, false), Q_ARG(Json::Value, Json::Value())));
}

// Standard output of a binutils tool, empty when it fails.
QString toolOutput(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// A symbol the add-in leaves undefined, as the dynamic symbol table lists it.
struct Import {
    QByteArray name;
    QByteArray version; // empty when unversioned
    bool weak = false;
};

QList<Import> importsOf(const QString &path)
{
    QList<Import> imports;
    for (const QString &line :
         toolOutput("nm", {"-D", "--undefined-only", path}).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.simplified().split(' ');
        if (fields.size() != 2)
            continue;
        const QByteArray symbol = fields.at(1).toLatin1();
        const int at = symbol.indexOf('@');
        if (at < 0)
            imports.append({symbol, QByteArray(), fields.at(0) != "U"});
        else
            imports.append({symbol.left(at), symbol.mid(symbol.lastIndexOf('@') + 1), fields.at(0) != "U"});
    }
    return imports;
}

// The libraries besides the host's that the add-in may take symbols from: Qt, JsonCpp and the C/C++
// run-time, the sanitizers' included (they stand in for malloc and friends, unversioned).
bool isQtJsonCppOrRunTime(const QString &fileName)
{
    static const QRegularExpression library(
        QStringLiteral("^(libQt5(Core|Gui|Widgets|Network)|libjsoncpp|libstdc\\+\\+|libgcc_s|libc|libm|"
                       "ld-linux[-\\w]*|libasan|libubsan)\\.so"));
    return library.match(QFileInfo(fileName).fileName()).hasMatch();
}

// Qt and the C/C++ run-time version every symbol they export.
bool versionOfQtOrRunTime(const QByteArray &version)
{
    for (const char *prefix : {"Qt_5", "GLIBC_", "GLIBCXX_", "CXXABI_", "GCC_"}) {
        if (version.startsWith(prefix))
            return true;
    }
    return false;
}

QString demangled(const QByteArray &symbol)
{
    int status = 0;
    char *text = abi::__cxa_demangle(symbol.constData(), nullptr, nullptr, &status);
    const QString result = QString::fromLatin1(status == 0 && text ? text : symbol.constData());
    std::free(text);
    return result;
}

// A demangled symbol's qualified name, split at its scopes: what a vtable, type or thunk is for, without
// parameters, template arguments, return type or ABI tags. isType: a class's vtable or type information.
QStringList qualifiedName(QString text, bool *isType)
{
    *isType = false;
    for (const char *prefix : {"vtable for ", "VTT for ", "typeinfo name for ", "typeinfo for "}) {
        if (text.startsWith(QLatin1String(prefix))) {
            text = text.mid(int(qstrlen(prefix)));
            *isType = true;
        }
    }
    for (const char *prefix : {"non-virtual thunk to ", "virtual thunk to ", "covariant return thunk to ",
                               "guard variable for "}) {
        if (text.startsWith(QLatin1String(prefix)))
            text = text.mid(int(qstrlen(prefix)));
    }
    text.remove(QRegularExpression(QStringLiteral("\\[abi:\\w+\\]")));
    // An operator's characters are no brackets: it is kept whole, up to its parameters.
    QString op;
    const QRegularExpressionMatch opMatch =
        QRegularExpression(QStringLiteral("\\boperator\\s*(\\(\\)|[^(]+)")).match(text);
    if (opMatch.hasMatch()) {
        op = opMatch.captured().remove(' ');
        text = text.left(opMatch.capturedStart());
    }
    QString name;
    int depth = 0;
    for (const QChar c : qAsConst(text)) {
        if (c == '(' && depth == 0)
            break;
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0)
            name += c;
    }
    return (name.trimmed().section(' ', -1) + op).split(QStringLiteral("::"));
}

// What the headers of host/ and platform/ declare: the classes they define, the namespaces they open and
// the names they declare as functions.
struct HostDeclarations {
    QSet<QString> classes;
    QSet<QString> namespaces;
    QSet<QString> functions;

    bool declares(const QStringList &parts, bool isType) const
    {
        const QStringList scopes = parts.mid(0, parts.size() - 1);
        for (const QString &scope : scopes) {
            if (!namespaces.contains(scope) && !classes.contains(scope))
                return false;
        }
        if (isType)
            return classes.contains(parts.last());
        // A member is declared with its class; a free function by its own name, in a namespace of theirs.
        return (!scopes.isEmpty() && classes.contains(scopes.last())) || functions.contains(parts.last());
    }
};

HostDeclarations hostDeclarations()
{
    const QRegularExpression noise(
        QStringLiteral("\"(?:\\\\.|[^\"\\\\\\n])*\"|//[^\\n]*|/\\*[\\s\\S]*?\\*/"));
    const QRegularExpression classDefinition(
        QStringLiteral("\\b(?:class|struct|union)\\s+(?:\\w+\\s+)*?(\\w+)\\s*(?:final\\s*)?(?::[^;{]*)?\\{"));
    const QRegularExpression namespaceName(QStringLiteral("\\bnamespace\\s+(\\w+)"));
    const QRegularExpression functionName(
        QStringLiteral("\\b(operator\\s*(?:\\(\\)|[^\\s\\w(]+)|\\w+)\\s*\\("));
    HostDeclarations found;
    for (const char *folder : {"/host", "/platform"}) {
        QDirIterator it(QStringLiteral(SARTO_SOURCE_DIR) + folder, {"*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile header(it.next());
            if (!header.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(header.readAll()).replace(noise, QStringLiteral(" "));
            for (auto m = classDefinition.globalMatch(text); m.hasNext();)
                found.classes.insert(m.next().captured(1));
            for (auto m = namespaceName.globalMatch(text); m.hasNext();)
                found.namespaces.insert(m.next().captured(1));
            for (auto m = functionName.globalMatch(text); m.hasNext();)
                found.functions.insert(m.next().captured(1).remove(' '));
        }
    }
    return found;
}

} // namespace

// The add-in loaded as a host loads it.
struct LoadedAddin {
    QLibrary library{SARTO_LIBRARY_PATH};
    QObject *manager = nullptr;

    bool load()
    {
        if (!library.load())
            return false;
        auto get = reinterpret_cast<QObject *(*)()>(library.resolve("getSartoEntryObject"));
        manager = get ? get() : nullptr;
        return manager;
    }
    QString queryCertification(AnswerRecorder *receiver)
    {
        QString requestId;
        QMetaObject::invokeMethod(manager, "queryUserCertification", Q_RETURN_ARG(QString, requestId),
                                  Q_ARG(QObject *, receiver), Q_ARG(QString, "onAnswer"), Q_ARG(bool, false));
        return requestId;
    }
};

class TestLibrary : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void exportsOnlyEntryPoints();
    void mapsNoOpenSslNorThrift_data();
    void mapsNoOpenSslNorThrift();
    void needsNoLibraryOfTheHost();
    void importsOnlyWhatTheHostDeclares();
    void loadsFindsAndUnloads();
    void pageEventsThroughTheLoadedLibrary();
    void quitClosesTheAISettingsWindow();
    void unloadWhilePagesHoldItsObjects();
    void pageReadsBrandAndReasoningDisplay();
    void unloadTakesLoadingDialogs();
    void unloadAfterASecondTriggerReplacedTheDialog();
    void unloadWithTheRetryDialogOpen();

    void unloadWithQueryHeldInKit();
    void unloadWithReplyPosted();
    void unloadWithCotRequestAndBroadcast();
    void unloadWithRevocationInFlight();
    void unloadWithTheAgreementDialogOpen();
    void unloadWithTheLoginHeld_data();
    void unloadWithTheLoginHeld();
    void unloadWithTheReminderAsked();
    void unloadWithTheServerCheckOnItsPage();
    void unloadWithTheRealNameDialogOpen();
    void unloadWithTheVerificationDialogOpen();
    void reloadAtAnotherAddress();
    void unloadMidBrandDownload();
    void pinnedLibraryEndsWithTheApplication();
    void unloadWithTwoErrorToasts();
    void unloadWithTheConsentDialogOpen();
    void factoryWithoutCoreKeepsNothing();

private:
    static void scriptManualLoads();
};

namespace
{
QList<QPointer<QWidget>> windowsOf(const char *className)
{
    return guarded(topLevels(className));
}

void triggerFor(QObject *mgr, const QString &plugin)
{
    QVERIFY(QMetaObject::invokeMethod(
        mgr, "triggerSarto", Q_ARG(QWidget *, nullptr), Q_ARG(QString, "zel_tabbarAIEntry_visible"),
        Q_ARG(QVariantMap, (QVariantMap{{"plugin_name", plugin}, {"ai_func_key", "summarise"}}))));
}
} // namespace

// The manager of a fresh load, with the assistant configured and its loaders ending only when told.
// The assistant missing and its loads ending only when the test says so.
void TestLibrary::scriptManualLoads()
{
    hostsim::setPluginState("kzelsarto", 0);
    hostsim::LoaderScript manual;
    manual.stepMs = -1;
    for (const char *plugin : {"kwebzelsarto", "kfoosarto"})
        hostsim::setLoaderScript(plugin, manual);
}

// A string freed twice or read after its free is a violation in both builds, not only under ASan.
void TestLibrary::init()
{
    oleauto::setStrict(true);
    oleauto::clearViolations();
}

void TestLibrary::cleanup()
{
    QCOMPARE(oleauto::violations(), std::vector<std::string>());
}

void TestLibrary::exportsOnlyEntryPoints()
{
    QProcess nm;
    nm.start("nm", {"-D", "--defined-only", SARTO_LIBRARY_PATH});
    QVERIFY(nm.waitForFinished(30000));
    QCOMPARE(nm.exitCode(), 0);
    QStringList symbols;
    for (const QString &line :
         QString::fromLocal8Bit(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        symbols << line.section(' ', -1);
    QCOMPARE(symbols, (QStringList{"GetExtensionJsApiObj", "getSartoEntryObject"}));
}

void TestLibrary::mapsNoOpenSslNorThrift_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("add-in") << SARTO_LIBRARY_PATH;
    QTest::newRow("cloud-service kit") << SARTO_NIMBEK_STUB_PATH;
    QTest::newRow("simulated host") << SARTO_HOSTSIM_PATH;
}

// Every host maps these at start-up, and the dynamic linker's relocations of OpenSSL (which the shared
// Thrift library pulls in) cost a load many times what the add-in itself needs.
void TestLibrary::mapsNoOpenSslNorThrift()
{
    QFETCH(QString, path);
    QProcess ldd;
    ldd.start("ldd", {path});
    QVERIFY(ldd.waitForFinished(30000));
    QCOMPARE(ldd.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    QVERIFY2(out.contains("libQt5Core"), qPrintable(out));
    const QRegularExpression unwanted("^\\s*(libssl|libcrypto|libthrift)\\S*",
                                      QRegularExpression::MultilineOption);
    QStringList found;
    for (auto it = unwanted.globalMatch(out); it.hasNext();)
        found << it.next().captured().trimmed();
    QVERIFY2(found.isEmpty(), qPrintable(found.join(' ')));
}

// A host other than the simulated one can load it: it names Qt, JsonCpp and the run-time, and no library of
// the host (neither libhostsim.so nor the OLE Automation stand-in, which a host has loaded already).
void TestLibrary::needsNoLibraryOfTheHost()
{
    const QString dynamic = toolOutput("readelf", {"-d", SARTO_LIBRARY_PATH});
    const QRegularExpression needed(QStringLiteral("\\(NEEDED\\).*\\[(.*)\\]"));
    QStringList names;
    QStringList foreign;
    for (auto it = needed.globalMatch(dynamic); it.hasNext();) {
        names << it.next().captured(1);
        if (!isQtJsonCppOrRunTime(names.last()))
            foreign << names.last();
    }
    QVERIFY2(names.contains("libQt5Core.so.5"), qPrintable(dynamic));
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(' ')));
}

// Every symbol the add-in leaves undefined is bound, all at once, in a host process: one of Qt, JsonCpp or
// the run-time, or one that host/ or platform/ declares. A host provides those and nothing else, so a call
// into a function only the simulated host has fails here and not in a host.
void TestLibrary::importsOnlyWhatTheHostDeclares()
{
    const QList<Import> imports = importsOf(SARTO_LIBRARY_PATH);
    QVERIFY(!imports.isEmpty());
    void *handle = dlopen(SARTO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(handle, dlerror());
    const HostDeclarations host = hostDeclarations();
    QStringList unbound;
    QStringList undeclared;
    QStringList fromHost;
    for (const Import &import : imports) {
        if (import.weak)
            continue;
        // Bound as the loader binds it: the process's global symbols first, then the add-in's own libraries.
        void *address = import.version.isEmpty()
                            ? dlsym(RTLD_DEFAULT, import.name.constData())
                            : dlvsym(RTLD_DEFAULT, import.name.constData(), import.version.constData());
        if (!address)
            address = dlsym(handle, import.name.constData());
        const QString name = demangled(import.name);
        if (!address) {
            unbound << name;
            continue;
        }
        if (!import.version.isEmpty()) {
            if (!versionOfQtOrRunTime(import.version))
                undeclared << name + '@' + import.version;
            continue;
        }
        Dl_info provider{};
        if (dladdr(address, &provider) && provider.dli_fname && isQtJsonCppOrRunTime(provider.dli_fname))
            continue;
        fromHost << name;
        bool isType = false;
        if (!host.declares(qualifiedName(name, &isType), isType))
            undeclared << name;
    }
    QCOMPARE(dlclose(handle), 0);
    QVERIFY2(unbound.isEmpty(), qPrintable(unbound.join('\n')));
    QVERIFY2(undeclared.isEmpty(), qPrintable(undeclared.join('\n')));
    // The host's part is read from the headers: the application class and the OLE string functions.
    QVERIFY(fromHost.contains("HostApplication::instance()"));
    QVERIFY(fromHost.contains("SysFreeString"));
}

void TestLibrary::loadsFindsAndUnloads()
{
    hostsim::signIn("u-lib", "sid-lib");
    QLibrary lib(SARTO_LIBRARY_PATH);
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    using GetObject = QObject *(*)();
    auto get = reinterpret_cast<GetObject>(lib.resolve("getSartoEntryObject"));
    QVERIFY(get);
    QObject *mgr = get();
    QVERIFY(mgr);
    QCOMPARE(get(), mgr);
    QCOMPARE(HostPluginManager::getInstance()->getPluginInstanceObject("ksartoentrylite"), mgr);
    // The module reached the host application through qobject_cast: it read the login state.
    QVERIFY(mgr->property("isEntryEnabled").toBool());
    QSignalSpy spy(mgr, SIGNAL(sigEntryEnabledChanged(bool)));
    hostsim::signOut();
    QCOMPARE(spy.size(), 1);
    bool visible = false;
    QVERIFY(QMetaObject::invokeMethod(mgr, "getEntryVisible", Q_RETURN_ARG(bool, visible),
                                      Q_ARG(QString, "zel_instructionOptimizationAIEntry_visible")));
    QVERIFY(visible);
    QVERIFY(lib.unload());
    QCOMPARE(HostPluginManager::getInstance()->getPluginInstanceObject("ksartoentrylite"), nullptr);
}

// The application's real quit reaches the loaded add-in, which closes the AI settings window.
void TestLibrary::quitClosesTheAISettingsWindow()
{
    hostsim::setAppId(QStringLiteral("wpp"));
    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCOMPARE(qApp->exec(), 0);

    const auto calls = hostsim::cloudServiceCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().method, QStringLiteral("tarnIpcCall"));
    QCOMPARE(calls.first().argumentType, QByteArray("TarnIpcArg"));
    QVERIFY(calls.first().argumentReadBack);
    QCOMPARE(calls.first().ipcMethod, QByteArray("closeAISettingWidget"));
    QCOMPARE(calls.first().argMap, (QMap<QByteArray, QByteArray>{{"component", "wpp"}, {"isQuit", "1"}}));
    QVERIFY(addin.library.unload());
}

// A page of the core makes the extension object through the exported factory and hears its own event.
void TestLibrary::pageEventsThroughTheLoadedLibrary()
{
    QLibrary lib(SARTO_LIBRARY_PATH);
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    auto get = reinterpret_cast<void *(*)()>(lib.resolve("GetExtensionJsApiObj"));
    QVERIFY(get);
    auto factory = reinterpret_cast<HRESULT (*)(void *, void *)>(get());
    QCOMPARE(factory(nullptr, nullptr), S_OK);
    QCOMPARE(hostsim::jsRegisteredObjects().size(), 1);
    IJSExtentionObject *object = hostsim::jsRegisteredObjects().first().object;
    QCOMPARE(object->getMethodTable(nullptr, nullptr), S_OK);
    QCOMPARE(object->attachEventHost(), S_OK);
    QCOMPARE(hostsim::jsCommittedMembers().size(), 31);

    const JsCallContext page{1, 1};
    const QJsonObject listener{{"function", "onPing"}};
    QCOMPARE(hostsim::jsInvoke(object, page, "addEventListener", {"ping", listener}), S_OK);
    QCOMPARE(hostsim::jsInvoke(object, page, "dispatchEvent", {"ping", true, "hello"}), S_OK);
    QCOMPARE(hostsim::jsCallbackCalls().size(), 1);
    QCOMPARE(hostsim::jsCallbackCalls().first().args, (QList<QJsonValue>{"hello"}));
    QCOMPARE(hostsim::jsInvoke(object, page, "removeEventListener", {"ping", listener}), S_OK);
    QCOMPARE(hostsim::jsInvoke(object, page, "dispatchEvent", {"ping", true, "again"}), S_OK);
    QCOMPARE(hostsim::jsCallbackCalls().size(), 1);

    hostsim::closeJsObjects();
    QCOMPARE(hostsim::jsViolations(), QStringList());
    QVERIFY(lib.unload());
}

// A page reads the brand and asks whether a reasoning display is offered, through the loaded library; a
// brand change and the answer reach it as events at its own context.
void TestLibrary::pageReadsBrandAndReasoningDisplay()
{
    const auto argsText = [](const QList<QJsonValue> &args) {
        QJsonArray array;
        for (const QJsonValue &v : args)
            array.append(v);
        return QJsonDocument(array).toJson(QJsonDocument::Compact);
    };
    const QString section = QString::fromLatin1(corvo::cloudconfig::aiConfigSection);
    const auto brandConfig = [](const QString &name) {
        const QByteArray values = QJsonDocument(QJsonObject{{"name", name}}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(
            QJsonDocument(QJsonObject{{"data", QJsonObject{{"values", QString::fromUtf8(values)}}}})
                .toJson(QJsonDocument::Compact));
    };
    hostsim::setBizConfigValue(section, brandConfig("Muse"));
    QLibrary lib(SARTO_LIBRARY_PATH);
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    auto get = reinterpret_cast<void *(*)()>(lib.resolve("GetExtensionJsApiObj"));
    QVERIFY(get);
    QCOMPARE(reinterpret_cast<HRESULT (*)(void *, void *)>(get())(nullptr, nullptr), S_OK);
    IJSExtentionObject *object = hostsim::jsRegisteredObjects().first().object;
    QCOMPARE(object->getMethodTable(nullptr, nullptr), S_OK);
    QCOMPARE(object->attachEventHost(), S_OK);
    const JsCallContext page{3, 7};

    QCOMPARE(
        hostsim::jsInvoke(object, page, "addAIBrandCfgMapListener", {QJsonObject{{"function", "onBrand"}}}),
        S_OK);
    QJsonValue brand;
    QCOMPARE(hostsim::jsInvoke(object, page, "getAIBrandCfgMap", {}, &brand), S_OK);
    QVERIFY2(QJsonDocument(brand.toObject()).toJson().contains("Muse"),
             QJsonDocument(brand.toObject()).toJson());
    hostsim::setBizConfigValue(section, brandConfig("Nova"));
    hostsim::fireBizConfigWatch(section);
    QTRY_VERIFY(!hostsim::jsFiredEvents().isEmpty());
    const hostsim::JsFiredEvent brandEvent = hostsim::jsFiredEvents().last();
    QCOMPARE(brandEvent.name, QStringLiteral("event.sartoentry.aibrandcfgchange"));
    QVERIFY2(argsText(brandEvent.args).contains("Nova"), argsText(brandEvent.args));

    const int fired = hostsim::jsFiredEvents().size();
    QCOMPARE(hostsim::jsInvoke(object, page, "addCotVisibleListener", {QJsonObject{{"function", "onCot"}}}),
             S_OK);
    QCOMPARE(hostsim::jsInvoke(object, page, "getCotVisible", {"zel", "zel", "ic-7"}), S_OK);
    QTRY_COMPARE(hostsim::jsFiredEvents().size(), fired + 1);
    const hostsim::JsFiredEvent cotEvent = hostsim::jsFiredEvents().last();
    QCOMPARE(cotEvent.name, QStringLiteral("event.sartoentry.cotvisible"));
    QCOMPARE(cotEvent.source.page, page.page);
    QCOMPARE(cotEvent.source.frame, page.frame);
    QVERIFY2(argsText(cotEvent.args).contains("ic-7"), argsText(cotEvent.args));

    hostsim::closeJsObjects();
    QCOMPARE(hostsim::jsViolations(), QStringList());
    QVERIFY(lib.unload());
}

// Pages still hold the extension object, a value it returned and a listener when the host unloads the
// add-in: the image stays, so the pages keep working, and closing them afterwards runs mapped code.
void TestLibrary::unloadWhilePagesHoldItsObjects()
{
    QLibrary lib(SARTO_LIBRARY_PATH);
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    auto get = reinterpret_cast<void *(*)()>(lib.resolve("GetExtensionJsApiObj"));
    QVERIFY(get);
    auto factory = reinterpret_cast<HRESULT (*)(void *, void *)>(get());
    QCOMPARE(factory(nullptr, nullptr), S_OK);
    IJSExtentionObject *object = hostsim::jsRegisteredObjects().first().object;
    QCOMPARE(object->getMethodTable(nullptr, nullptr), S_OK);
    QCOMPARE(object->attachEventHost(), S_OK);
    const JsCallContext page{1, 1};
    hostsim::jsKeepResults(true);
    QJsonValue returned;
    hostsim::jsInvoke(object, page, "getEntryVisible",
                      {QJsonObject{{"entryId", "zel_tabbarAIEntry_visible"}}}, &returned);
    QVERIFY(!returned.isUndefined());
    QCOMPARE(
        hostsim::jsInvoke(object, page, "addEventListener", {"ping", QJsonObject{{"function", "onPing"}}}),
        S_OK);

    const QList<Range> image = libraryRanges();
    QVERIFY(lib.unload());
    QCOMPARE(libraryRanges().size(), image.size());
    QCOMPARE(libraryRanges().first().start, image.first().start);
    QCOMPARE(hostsim::jsInvoke(object, page, "dispatchEvent", {"ping", true, "after"}), S_OK);
    QCOMPARE(hostsim::jsCallbackCalls().size(), 1);
    hostsim::closeJsObjects();
    QCOMPARE(hostsim::jsViolations(), QStringList());
    QCOMPARE(hostsim::jsCallbackCalls().size(), 1);
}

// The dialogs' code goes with the library: none may stay on screen after the unload.
void TestLibrary::unloadTakesLoadingDialogs()
{
    hostsim::setPluginState("kzelsarto", 0);
    hostsim::LoaderScript manual;
    manual.stepMs = -1;
    hostsim::setLoaderScript("kwebzelsarto", manual);
    QLibrary lib(SARTO_LIBRARY_PATH);
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    auto get = reinterpret_cast<QObject *(*)()>(lib.resolve("getSartoEntryObject"));
    QVERIFY(get);
    QObject *mgr = get();
    QVERIFY(QMetaObject::invokeMethod(mgr, "triggerSarto", Q_ARG(QWidget *, nullptr),
                                      Q_ARG(QString, "zel_tabbarAIEntry_visible"), Q_ARG(QVariantMap, {})));
    const QList<QPointer<QWidget>> dialogs = windowsOf("KPlugnLoadWidget");
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first()->isVisible());

    QVERIFY(lib.unload());
    QVERIFY(dialogs.first().isNull());
}

// The replaced dialog waits for its deferred delete: it must not run after the unmap.
void TestLibrary::unloadAfterASecondTriggerReplacedTheDialog()
{
    scriptManualLoads();
    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    QObject *mgr = addin.manager;
    triggerFor(mgr, "kwebzelsarto");
    triggerFor(mgr, "kfoosarto");
    const QList<QPointer<QWidget>> dialogs = windowsOf("KPlugnLoadWidget");
    QCOMPARE(dialogs.size(), 2);

    QVERIFY(addin.library.unload());
    for (const QPointer<QWidget> &dialog : dialogs)
        QVERIFY(dialog.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The retry dialog hangs on the host's main window: it must go with the module, and no frame of the
// module may wait for it.
void TestLibrary::unloadWithTheRetryDialogOpen()
{
    scriptManualLoads();
    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    QObject *mgr = addin.manager;
    triggerFor(mgr, "kwebzelsarto");

    bool retryWasOpen = false;
    bool retryGone = false;
    bool unloaded = false;
    QTimer::singleShot(0, this, [&] {
        const QList<QPointer<QWidget>> retry = windowsOf("VaneContentDlg");
        retryWasOpen = retry.size() == 1 && retry.first()->isVisible();
        unloaded = addin.library.unload();
        retryGone = !retry.isEmpty() && retry.first().isNull();
        // The host closes what stayed on screen.
        for (const QPointer<QWidget> &w : retry) {
            if (w)
                QTest::mouseClick(hostsim::contentDlgButton(static_cast<VaneContentDlg *>(w.data()), 0),
                                  Qt::LeftButton);
        }
    });
    hostsim::emitLoaderFailed("kwebzelsarto");
    QTRY_VERIFY(unloaded);
    QVERIFY(retryWasOpen);
    QVERIFY(retryGone);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The kit keeps a reply until it is released; the unload must release the kit first, so that it drops the
// reply instead of calling into unmapped code.
void TestLibrary::unloadWithQueryHeldInKit()
{
    gatetest::resetHostAndKit();
    gatetest::kit().setReplyMode(nimbekstub::ReplyHeld);
    AnswerRecorder receiver;
    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    QVERIFY(!addin.queryCertification(&receiver).isEmpty());
    QCOMPARE(gatetest::kit().callCount(), 1);

    QVERIFY(addin.library.unload());
    QCOMPARE(gatetest::kit().freeCount(), 1);
    QCOMPARE(gatetest::kit().droppedCount(), 1);
    QCOMPARE(gatetest::kit().releaseHeld(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(receiver.answers.size(), 0);
}

// The agreement dialog hangs on a host window, its agree request is held in the kit and its error toast is
// open: all go with the module, and the waiting caller is dropped unanswered.
void TestLibrary::unloadWithTheAgreementDialogOpen()
{
    gatetest::resetHostAndKit();
    gatetest::kit().setReplyMode(nimbekstub::ReplyHeld);
    AnswerRecorder receiver;
    QWidget hostWindow;
    hostWindow.show();
    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    QString requestId;
    QVERIFY(QMetaObject::invokeMethod(
        addin.manager, "showProtocolWidget", Q_RETURN_ARG(QString, requestId), Q_ARG(QWidget *, &hostWindow),
        Q_ARG(QString, "lib"), Q_ARG(QObject *, &receiver), Q_ARG(QString, "onAnswer"), Q_ARG(bool, true)));
    const QList<QPointer<QWidget>> dialogs = windowsOf("KProtocolWidget");
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first()->parentWidget(), &hostWindow);
    // The dialog waits for its agree answer and shows the toast.
    confirmWithFailedCertification(dialogs.first());
    const QList<QPointer<QWidget>> toasts = windowsOf("KCertificationToastWidget");
    QCOMPARE(toasts.size(), 1);

    QVERIFY(addin.library.unload());
    QVERIFY(dialogs.first().isNull());
    QVERIFY(toasts.first().isNull());
    QCOMPARE(gatetest::kit().releaseHeld(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCOMPARE(receiver.answers.size(), 0);
    QVERIFY(hostWindow.isVisible());
}

// The real-name dialog hangs on the host's main window, which outlives the unload: the unload takes the
// dialog, its shadow window and its page, and answers nobody.
void TestLibrary::unloadWithTheRealNameDialogOpen()
{
    gatetest::resetHostAndKit();
    hostsim::setDomainUrl(QStringLiteral("account"), QStringLiteral("https://account.zel.test"));
    hostsim::setAccountUrl(QStringLiteral("https://account.zel.test"));
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Held, QString(), 200});
    AnswerRecorder receiver;
    QWidget *hostWindow = hostsim::mainWindowWidget();
    hostWindow->show();
    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    QString requestId;
    QVERIFY(QMetaObject::invokeMethod(addin.manager, "showCertificationWidget",
                                      Q_RETURN_ARG(QString, requestId), Q_ARG(QString, "lib"),
                                      Q_ARG(QObject *, &receiver), Q_ARG(QString, "onAnswer")));
    const QList<QPointer<QWidget>> dialogs = windowsOf("KUserCertificationWidget");
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first()->parentWidget(), hostWindow);
    const QList<QPointer<QWidget>> shadows = windowsOf("KCertificationShadowWidget");
    QCOMPARE(shadows.size(), 1);
    QCOMPARE(hostsim::webContainers().size(), 1);

    QVERIFY(addin.library.unload());
    QVERIFY(dialogs.first().isNull());
    QVERIFY(shadows.first().isNull());
    QVERIFY(hostsim::webContainers().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCOMPARE(receiver.answers.size(), 0);
    QVERIFY(hostWindow->isVisible());
}

// The verification dialog hangs on the host's main window, which outlives the add-in: the unload takes it,
// and its waiting caller is dropped uncalled.
void TestLibrary::unloadWithTheVerificationDialogOpen()
{
    gatetest::resetHostAndKit();
    AnswerRecorder receiver;
    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    QString requestId;
    QVERIFY(QMetaObject::invokeMethod(
        addin.manager, "showAuthPrivilegeWebWidget", Q_RETURN_ARG(QString, requestId),
        Q_ARG(QString, "https://vas.zel.test/privilege"), Q_ARG(QVariantMap, QVariantMap()),
        Q_ARG(QObject *, &receiver), Q_ARG(QString, "onAnswer")));
    const QList<QPointer<QWidget>> dialogs = windowsOf("KAuthPrivilegeWebWidget");
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first()->isVisible());
    QVERIFY(addin.library.unload());
    QVERIFY(dialogs.first().isNull());
    QVERIFY(hostsim::cefViews().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCOMPARE(receiver.answers.size(), 0);
}

// The reply reached the module's callback, which posted it on to the GUI thread: the unload takes the
// posted call with the objects it was for.
void TestLibrary::unloadWithReplyPosted()
{
    gatetest::resetHostAndKit();
    gatetest::kit().setReplyMode(nimbekstub::ReplyInsideCall);
    AnswerRecorder receiver;
    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    QVERIFY(!addin.queryCertification(&receiver).isEmpty());
    QCOMPARE(gatetest::kit().callCount(), 1);

    QVERIFY(addin.library.unload());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(receiver.answers.size(), 0);
}

// The brand icons' downloads are held in the download service at unload: their task objects go with the
// module, so the service's late reports reach nothing, and the registry values the host keeps are its
// own.
void TestLibrary::unloadMidBrandDownload()
{
    hostsim::setIntranet(true);
    hostsim::setDomainUrl("cloud", "https://cloud.example.test");
    hostsim::setOnlineConfigValue(
        "ai", R"({"values":"{\"name\":\"Muse\",\"logo\":\"/i?type=png\",\"markLogo\":\"/m?type=png\"}"})");
    hostsim::DownloadScript held;
    held.outcome = hostsim::DownloadScript::Held;
    held.bytes = "png";
    for (const char *url : {"https://cloud.example.test/i?type=png", "https://cloud.example.test/m?type=png"})
        hostsim::scriptDownload(url, held);
    {
        LoadedAddin addin;
        QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
        // The two logos the configuration leaves out give no file name: they are not downloaded.
        QCOMPARE(hostsim::runDownloadUrls().size(), 2);
        QVERIFY(addin.library.unload());
    }
    hostsim::releaseHeldDownloads();
    hostsim::emitOnlineCfgUpdate();
    QCoreApplication::processEvents();
    QCOMPARE(hostsim::downloadRequests().size(), 2);
    const QList<hostsim::RegistryWrite> writes = hostsim::registryWrites();
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes.at(0).value.toString(), QStringLiteral("Muse"));
    QVERIFY(writes.at(1).value.toString().endsWith(QStringLiteral("ksartoentrylite/icons/logo.png")));
    QVERIFY(!QFile::exists(writes.at(1).value.toString()));
}

// A revocation the account service still holds goes with the add-in: its reply, released afterwards,
// finds nothing of the module and answers nobody.
void TestLibrary::unloadWithRevocationInFlight()
{
    hostsim::signIn("u-lib", "sid-lib");
    hostsim::setFeature("RevokeUserAIAgreements", true);
    QVERIFY(hostsim::startPlatformServer());
    hostsim::pointDomainAtPlatform("account");
    hostsim::PlatformAnswer held = hostsim::PlatformAnswer::reply(200, R"({"result":"ok"})");
    held.hold = true;
    hostsim::scriptPlatformAnswer("DELETE", "/api/user/agreement", held);
    AnswerRecorder receiver;
    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    bool sent = false;
    QVERIFY(QMetaObject::invokeMethod(
        addin.manager, "revokeUserAgreements", Q_RETURN_ARG(bool, sent),
        Q_ARG(QVariantMap, (QVariantMap{{"requestId", "r1"}, {"agreementIds", QStringList{"201"}}})),
        Q_ARG(QObject *, &receiver), Q_ARG(QString, "onAnswer")));
    QVERIFY(sent);
    QTRY_COMPARE(hostsim::platformHeldCount(), 1);

    QVERIFY(addin.library.unload());
    hostsim::releasePlatformHeld();
    QTest::qWait(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(receiver.answers.size(), 0);
    hostsim::stopPlatformServer();
}

// The account SDK holds the login callback of an access check when the add-in goes: the callback's type goes
// with the add-in, so the SDK ending the login afterwards runs none of the unmapped code.
namespace
{
// Answers every request on the server with the body, counting them.
void answerEveryRequest(QTcpServer *server, const QByteArray &body, int *requests = nullptr)
{
    QObject::connect(server, &QTcpServer::newConnection, server, [server, body, requests] {
        QTcpSocket *socket = server->nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, body, requests] {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            if (requests)
                ++*requests;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
        });
    });
}
} // namespace

void TestLibrary::unloadWithTheLoginHeld()
{
    QFETCH(QString, front);
    QFETCH(QString, domainKey);
    QFETCH(QByteArray, body);
    hostsim::reset();
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    answerEveryRequest(&server, body);
    hostsim::setDomainUrl(domainKey, QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    hostsim::LoginScript held;
    held.timing = hostsim::LoginTiming::Held;
    hostsim::scriptLogin(held);

    AnswerRecorder receiver;
    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    QVERIFY(QMetaObject::invokeMethod(
        addin.manager, front.toLatin1().constData(),
        Q_ARG(QVariantMap, (QVariantMap{{"product_name", "writer"}, {"intention_code", "ic"}})),
        Q_ARG(QObject *, &receiver), Q_ARG(QString, "onAnswer")));
    QTRY_COMPARE(hostsim::heldLoginCount(), 1);
    QCOMPARE(hostsim::loginCalls().first().value("callbackTask").toString(),
             QStringLiteral("pelisdk::AccountCallbackTask"));

    QVERIFY(addin.library.unload());
    QCOMPARE(QMetaType::type("pelisdk::AccountCallbackTask"), int(QMetaType::UnknownType));
    QVERIFY(hostsim::endHeldLogin());
    QCoreApplication::processEvents();
    QCOMPARE(receiver.answers.size(), 0);
}

// The reasoning-display store is tied to the host's broadcast and to the assistant client's channel, which
// holds it as the receiver of a held reply: both ties go with the module, and what comes later finds nobody.
void TestLibrary::unloadWithCotRequestAndBroadcast()
{
    gatetest::resetHostAndKit();
    hostsim::signIn("u1", "s1");
    ksartoclientstub::Control client(hostsim::assistantClientFolder() + QLatin1Char('/') +
                                     corvo::getLibFileName(QStringLiteral("ksartoclient")));
    QVERIFY(client.library.isLoaded());
    client.reset();
    client.setReplyMode(ksartoclientstub::ReplyHeld);
    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    QVERIFY(QMetaObject::invokeMethod(addin.manager, "getCotVisible", Q_ARG(QString, "zel"),
                                      Q_ARG(QString, "zel-zel-pc"), Q_ARG(QString, "1001")));
    QCOMPARE(client.requestCount(), 1);
    // A broadcast already queued to the store when the library goes.
    const QVariantMap broadcast{{"action", "update_cot_status"},
                                {"appName", "zel"},
                                {"version", quint64(-1)},
                                {"keys", "k"},
                                {"value", true}};
    QObject *events = HostApplication::instance()->cloudSvrProxy()->tarnEventObject();
    QVERIFY(QMetaObject::invokeMethod(events, "signal_broadcastEx", Qt::DirectConnection,
                                      Q_ARG(QVariant, broadcast)));

    QVERIFY(addin.library.unload());
    QCOMPARE(client.destroyCount(), 1);
    QCOMPARE(client.releaseHeld(), 0);
    QCOMPARE(client.droppedCount(), 1);
    hostsim::injectBroadcast(0, broadcast);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// A server check waits on its verification page, another behind it: the unload takes the page, drops both
// callers uncalled and sends nothing more.
void TestLibrary::unloadWithTheServerCheckOnItsPage()
{
    gatetest::resetHostAndKit();
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int requests = 0;
    answerEveryRequest(&server,
                       R"({"result":"ok","msg":"","data":{"ai_available":false,"ai_limited_free":true,)"
                       R"("ai_limited_free_user":true,"client_action":0,"check_flow_ext":{"vesper":)"
                       R"({"type":"a","a":{"url":"https://vas.zel.test/p"}}}}})",
                       &requests);
    hostsim::setDomainUrl(QStringLiteral("aiapichatserver"),
                          QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    AnswerRecorder first;
    AnswerRecorder second;
    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    for (AnswerRecorder *receiver : {&first, &second})
        QVERIFY(QMetaObject::invokeMethod(addin.manager, "checkAIServerAccess",
                                          Q_ARG(QVariantMap, (QVariantMap{{"product_name", "writer"}})),
                                          Q_ARG(QObject *, receiver), Q_ARG(QString, "onAnswer")));
    QTRY_COMPARE(windowsOf("KAuthPrivilegeWebWidget").size(), 1);
    QCOMPARE(requests, 1);
    QVERIFY(addin.library.unload());
    QTest::qWait(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(requests, 1);
    QCOMPARE(first.answers.size(), 0);
    QCOMPARE(second.answers.size(), 0);
}

void TestLibrary::unloadWithTheLoginHeld_data()
{
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("domainKey");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("can-use check") << "checkAIAccess"
                                   << "quorelink"
                                   << QByteArray(R"({"result":"ok","msg":"","data":{"ai_available":false,)"
                                                 R"("client_action":1}})");
    QTest::newRow("server check") << "checkAIServerAccess"
                                  << "aiapichatserver"
                                  << QByteArray(R"({"result":"ok","msg":"","data":{"ai_available":false,)"
                                                R"("ai_limited_free":true,"client_action":1}})");
}

// The reminder configuration is asked for at load; its answer must not reach the unloaded module.
void TestLibrary::unloadWithTheReminderAsked()
{
    hostsim::reset();
    hostsim::signIn(QStringLiteral("u-reminder"), QStringLiteral("sid-reminder"));
    hostsim::VesperScript script;
    script.configs = {QJsonObject{{"mk_key", "k"}, {"win_set", QJsonArray()}}};
    script.delayMs = 60000;
    hostsim::setVesperScript(script);
    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    QCOMPARE(hostsim::vesperCalls().size(), 1);
    QCOMPARE(hostsim::pendingVesperCalls(), 1);
    QVERIFY(addin.library.unload());
    QCOMPARE(hostsim::pendingVesperCalls(), 0);
    hostsim::fireVesperCalls();
    QCoreApplication::processEvents();
}

// Nothing of the first image may stay in the host: not its meta-types (the second load's answer would run
// the first image's copy constructor), not its strings (the host frees them at exit), not its translator.
void TestLibrary::reloadAtAnotherAddress()
{
    gatetest::resetHostAndKit();
    const int translators = translatorCount();
    AnswerRecorder receiver;
    QList<Range> firstImage;
    {
        LoadedAddin addin;
        QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
        // A failed answer installs the module's translation on its way.
        gatetest::kit().setReplyMode(nimbekstub::ReplyFailureState);
        QVERIFY(!addin.queryCertification(&receiver).isEmpty());
        QTRY_COMPARE(receiver.answers.size(), 1);
        QVERIFY(!receiver.answers.last().isSuccess());
        QCOMPARE(translatorCount(), translators + 1);
        firstImage = libraryRanges();
        QVERIFY(!firstImage.isEmpty());
        QVERIFY(addin.library.unload());
    }
    // At once, before anything else can be mapped there.
    QVERIFY(reserve(firstImage));
    QCOMPARE(translatorCount(), translators);

    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    QVERIFY(!overlaps(libraryRanges(), firstImage));
    gatetest::kit().setReplyMode(nimbekstub::ReplyFromWorker);
    QVERIFY(!addin.queryCertification(&receiver).isEmpty());
    QTRY_COMPARE(receiver.answers.size(), 2);
    QVERIFY(receiver.answers.last().isSuccess());
    QVERIFY(addin.library.unload());
    QCOMPARE(gatetest::kit().freeCount(), 2);
}

namespace
{
QList<QPointer<QWidget>> s_windowsAtExit;

// Added before the library's own routine, so run after it: by then the add-in has let go of its windows.
void windowsGoneWithTheApplication()
{
    for (const QPointer<QWidget> &window : qAsConst(s_windowsAtExit)) {
        if (window) {
            std::fprintf(stderr, "the pinned add-in's %s outlived the application\n",
                         window->metaObject()->className());
            std::abort();
        }
    }
}
} // namespace

// A page object keeps the library loaded until the process ends, past the application: the application's
// destructor ends the manager and the gate while widgets can still be deleted. The process's clean exit is
// the test.
void TestLibrary::pinnedLibraryEndsWithTheApplication()
{
    gatetest::resetHostAndKit();
    qAddPostRoutine(&windowsGoneWithTheApplication);
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    hostsim::setDomainUrl(QStringLiteral("quorelink"), QStringLiteral("http://127.0.0.1:%1").arg(port));
    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    auto get = reinterpret_cast<void *(*)()>(addin.library.resolve("GetExtensionJsApiObj"));
    QVERIFY(get);
    QCOMPARE(reinterpret_cast<HRESULT (*)(void *, void *)>(get())(nullptr, nullptr), S_OK);

    // The manager's network toast, after a check the service refused.
    AnswerRecorder receiver;
    bool queued = false;
    QVERIFY(QMetaObject::invokeMethod(
        addin.manager, "checkAIAccess", Q_RETURN_ARG(bool, queued),
        Q_ARG(QVariantMap, (QVariantMap{{"product_name", "writer"}, {"intention_code", "ic"}})),
        Q_ARG(QObject *, &receiver), Q_ARG(QString, "onAnswer")));
    QVERIFY(queued);
    QTRY_COMPARE(receiver.answers.size(), 1);
    QTRY_COMPARE(windowsOf("VaneToastWidget").size(), 1);
    s_windowsAtExit << windowsOf("VaneToastWidget");

    // The gate's agreement dialog, its query held in the kit.
    gatetest::kit().setReplyMode(nimbekstub::ReplyHeld);
    AnswerRecorder agreement;
    QString requestId;
    QVERIFY(QMetaObject::invokeMethod(
        addin.manager, "showProtocolWidget", Q_RETURN_ARG(QString, requestId), Q_ARG(QWidget *, nullptr),
        Q_ARG(QString, "lib"), Q_ARG(QObject *, &agreement), Q_ARG(QString, "onAnswer"), Q_ARG(bool, true)));
    QCOMPARE(windowsOf("KProtocolWidget").size(), 1);
    s_windowsAtExit << windowsOf("KProtocolWidget");

    // The page goes; the library stays pinned, with both windows on screen.
    hostsim::closeJsObjects();
    QCOMPARE(hostsim::jsViolations(), QStringList());
}

// Two agreement dialogs in a row, each with its own error toast, which outlives its dialog: the unload takes
// both toasts, not only the last one, so that no toast's close timer runs after the image has gone.
void TestLibrary::unloadWithTwoErrorToasts()
{
    gatetest::resetHostAndKit();
    gatetest::kit().setReplyMode(nimbekstub::ReplyHeld);
    AnswerRecorder receiver;
    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    QList<QPointer<QWidget>> toasts;
    for (int round = 0; round < 2; ++round) {
        QString requestId;
        QVERIFY(QMetaObject::invokeMethod(addin.manager, "showProtocolWidget",
                                          Q_RETURN_ARG(QString, requestId), Q_ARG(QWidget *, nullptr),
                                          Q_ARG(QString, "lib"), Q_ARG(QObject *, &receiver),
                                          Q_ARG(QString, "onAnswer"), Q_ARG(bool, false)));
        const QList<QWidget *> shown = visibleTopLevels("KProtocolWidget");
        QCOMPARE(shown.size(), 1);
        QPointer<QWidget> dialog = shown.first();
        confirmWithFailedCertification(dialog);
        QList<QPointer<QWidget>> open = windowsOf("KCertificationToastWidget");
        QCOMPARE(open.size(), round + 1);
        for (const QPointer<QWidget> &earlier : qAsConst(toasts))
            open.removeAll(earlier);
        QCOMPARE(open.size(), 1);
        const QPointer<QWidget> toast = open.first();
        // Open for as long as the test runs, however slowly: its close timer would end it after two seconds.
        auto *closeTimer = toast->findChild<QTimer *>();
        QVERIFY(closeTimer && closeTimer->isActive());
        closeTimer->stop();
        toasts.append(toast);
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }
    QTRY_COMPARE(receiver.answers.size(), 2);

    const QList<Range> image = libraryRanges();
    QVERIFY(addin.library.unload());
    QVERIFY(reserve(image));
    QVERIFY(toasts.at(0).isNull());
    QVERIFY(toasts.at(1).isNull());
    QCOMPARE(gatetest::kit().releaseHeld(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCOMPARE(receiver.answers.size(), 2);
}

// The host unloads the add-in from a timer while the reminder's consent dialog is open (as a host reacting to
// its own shutdown would): no frame of the module may wait for the dialog, the dialog goes with the module,
// and a second load at another address works.
void TestLibrary::unloadWithTheConsentDialogOpen()
{
    gatetest::resetHostAndKit();
    gatetest::kit().setCertification(gatetest::kUser, R"({"certification":1})");
    hostsim::VesperScript reminder;
    reminder.configs = {QJsonObject{
        {"mk_key", "mk-lib"},
        {"win_set", QJsonArray{QJsonObject{{"win_type", "agreement"},
                                           {"title", "agreement"},
                                           {"button_config", QJsonObject{{"button_text", "Go"}}}}}}}};
    hostsim::setVesperScript(reminder);
    QList<Range> firstImage;
    AnswerRecorder caller;
    QPointer<QWidget> dialog;
    bool unloaded = false;
    {
        LoadedAddin addin;
        QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
        QTRY_COMPARE(hostsim::pendingVesperCalls(), 0);
        firstImage = libraryRanges();
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            const QList<QWidget *> open = visibleTopLevels("KPrivilegePrivacyWidget");
            if (open.isEmpty() || unloaded)
                return;
            dialog = open.first();
            unloaded = addin.library.unload();
        });
        watch.start(10);
        bool atOnce = true;
        QVERIFY(QMetaObject::invokeMethod(addin.manager, "handleUserAitrigger", Q_RETURN_ARG(bool, atOnce),
                                          Q_ARG(QVariantMap, (QVariantMap{{"entryId", "lib"},
                                                                          {"comp", "zel"},
                                                                          {"ai_app", "writer"},
                                                                          {"ai_type", "t"},
                                                                          {"open_position", "p"}})),
                                          Q_ARG(QObject *, &caller), Q_ARG(QString, "onAnswer")));
        QVERIFY(!atOnce);
        QTRY_VERIFY(unloaded);
    }
    QVERIFY(dialog.isNull());
    QVERIFY(reserve(firstImage));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QVERIFY(caller.answers.isEmpty());

    LoadedAddin addin;
    QVERIFY2(addin.load(), qPrintable(addin.library.errorString()));
    QVERIFY(!overlaps(libraryRanges(), firstImage));
    AnswerRecorder receiver;
    QVERIFY(!addin.queryCertification(&receiver).isEmpty());
    QTRY_COMPARE(receiver.answers.size(), 1);
    QVERIFY(receiver.answers.first().isSuccess());
    QVERIFY(addin.library.unload());
}

// Without a JavaScript core the factory hands out nothing, so nothing may keep the library loaded.
void TestLibrary::factoryWithoutCoreKeepsNothing()
{
    hostsim::setJsCoreAvailable(false);
    QLibrary lib(SARTO_LIBRARY_PATH);
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    auto get = reinterpret_cast<void *(*)()>(lib.resolve("GetExtensionJsApiObj"));
    QVERIFY(get);
    QCOMPARE(reinterpret_cast<HRESULT (*)(void *, void *)>(get())(nullptr, nullptr), E_FAIL);
    QVERIFY(hostsim::jsRegisteredObjects().isEmpty());
    QCOMPARE(hostsim::countLogs(QStringLiteral("page objects handed out")), 0);
    QVERIFY(!libraryRanges().isEmpty());
    QVERIFY(lib.unload());
    QVERIFY(libraryRanges().isEmpty());
    hostsim::setJsCoreAvailable(true);
}

HOSTSIM_TEST_MAIN(TestLibrary)
#include "tst_library.moc"
