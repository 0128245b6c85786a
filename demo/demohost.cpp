#include "demohost.h"
#include "demoinput.h"
#include "demoscene.h"
#include "entrypanel.h"
#include "host/hostpluginmanager.h"
#include "hostsim/control/account.h"
#include "hostsim/control/application.h"
#include "hostsim/control/folders.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reset.h"
#include "tests/support/nimbekkit.h"
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace
{
// Lines of one run of per-entry lines before the rest is only counted: the transcript's cost stays the
// same however many entries the configuration lists.
constexpr int kDetailRun = 40;

// A missing group or child yields an empty object, since Qt's JSON conversions return empty values
// for absent keys. The two helpers below behave the same way, so callers chain them without
// checks.
QJsonObject child(const QJsonObject &config, const char *group, const char *id)
{
    return config.value(QLatin1String(group)).toObject().value(QLatin1String(id)).toObject();
}

QJsonArray children(const QJsonValue &node)
{
    return node.toObject().value(QLatin1String("children")).toArray();
}

QJsonObject properties(const QJsonValue &node)
{
    return node.toObject().value(QLatin1String("properties")).toObject();
}

// The nodes three levels down, as the add-in walks the embedded list and the switches.
QList<QJsonObject> leafNodes(const QJsonObject &node)
{
    // Takes the first node of each group at the second level and skips groups without children.
    // Two children with three filled groups apiece give six nodes.
    QList<QJsonObject> out;
    for (const QJsonValue &c : children(node)) {
        for (const QJsonValue &g : children(c)) {
            const QJsonArray n = children(g);
            if (!n.isEmpty())
                out.append(n.first().toObject());
        }
    }
    return out;
}

// Reads the entryList property of the child's first node. On an empty array first() gives an
// undefined value, so an absent list ends as an empty one.
QStringList entryListOf(const QJsonObject &config, const char *id)
{
    QStringList ids;
    for (const QJsonValue &v :
         properties(children(child(config, "60", id)).first()).value(QLatin1String("entryList")).toArray())
        ids.append(v.toString());
    return ids;
}

// Compares the part between the first and second underscore: zel_tabbarAIEntry_visible gives
// tabbarAIEntry and matches. An id without an underscore has no such part and is no tab-bar entry.
bool isTabBarEntry(const QString &id)
{
    return id.section(QLatin1Char('_'), 1, 1) == QLatin1String("tabbarAIEntry");
}
} // namespace

DemoHost::DemoHost(const QJsonObject &setup, const QJsonObject &entryConfig, QObject *parent)
    : QObject(parent), m_entryConfig(entryConfig)
{
    applySetup(setup);
    setListedEntries(DemoInput::entryList(entryConfig));
    for (const QJsonObject &n : leafNodes(child(entryConfig, "60", "40958"))) {
        const QJsonObject props = properties(n);
        for (auto it = props.begin(); it != props.end(); ++it) {
            // An id flagged false is left out, so membership in m_embedded means flagged true in
            // at least one node.
            if (it.value().toBool())
                m_embedded.insert(it.key());
        }
    }
    for (const QJsonObject &n : leafNodes(child(entryConfig, "60", "40960"))) {
        const QJsonObject props = properties(n);
        QStringList plugins;
        for (const QJsonValue &p : props.value(QLatin1String("plugins")).toArray())
            plugins.append(p.toString());
        for (auto it = props.begin(); it != props.end(); ++it) {
            // The boolean properties are the entry ids; the test skips the "plugins" array itself.
            // The value does not matter here, so an entry switched off keeps its plug-in list too.
            // If an id occurs in several nodes, the last one's list replaces the earlier ones.
            if (it.value().isBool())
                m_plugins.insert(it.key(), plugins);
        }
    }
    const QStringList noLogin = entryListOf(entryConfig, "50139");
    m_noLogin = QSet<QString>(noLogin.begin(), noLogin.end());

    // Has no parent, since a widget cannot be the child of a plain QObject; the destructor deletes
    // it, and the panel and transcript go with it.
    m_window = new QWidget;
    m_window->setWindowTitle(QStringLiteral("Sarto entry demo host"));
    auto *layout = new QHBoxLayout(m_window);
    m_panel = new EntryPanel(m_window);
    m_panel->setEntries(m_listed);
    layout->addWidget(m_panel, 0);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("<b>What the AI entry add-in did</b>"), m_window));
    m_transcript = new QPlainTextEdit(m_window);
    m_transcript->setReadOnly(true);
    m_transcript->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(mono.pointSizeF() * 0.85);
    m_transcript->setFont(mono);
    right->addWidget(m_transcript, 1);
    layout->addLayout(right, 1);
    m_window->resize(1100, 680);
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
    // The set-up was checked (DemoInput::checkHostSetup): every member has its type.
    hostsim::reset();
    // The values are set after the reset so that it cannot undo them. Absent members fall back to
    // application zel, no intranet, no features and no accounts.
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
        // The account under the empty client id is the one whose ids the host hands out through
        // userId() and sessionId(). Its sign-in state holds until loadModule reads the add-in's
        // own.
        if (it.key().isEmpty()) {
            m_userId = a.value(QStringLiteral("userId")).toString();
            m_sessionId = a.value(QStringLiteral("sessionId")).toString();
            m_signedIn = a.value(QStringLiteral("loggedIn")).toBool();
        }
    }
}

// Keeps the list for its order and the set for lookups in whyVisible. Both must change together,
// so new lists have to come through here. The panel is not told.
void DemoHost::setListedEntries(const QStringList &ids)
{
    m_listed = ids;
    m_listedSet = QSet<QString>(ids.begin(), ids.end());
}

void DemoHost::printLegend()
{
    static const char *const kLegend[] = {
        "legend: the suite's applications and the prefix of their entry ids:",
        "  zel word processor, tix spreadsheet, qor presentation, rhe PDF reader",
        "  an entry id reads <application>_<place>AIEntry_visible; a tab-bar entry has the place \"tabbar\"",
        "legend: the configuration children (group 60) and what each decides:",
        "  40956 main switch: off hides every listed entry",
        "  40954 all entries: the entries decided at each load; one no longer listed keeps its last flag",
        "  40958 embedded list: an entry flagged true there is hidden, unless a tab-bar entry decided "
        "visible",
        "  40960 switches: true turns a tab-bar entry on; \"plugins\" names plug-ins its entries need",
        "  45729 public-test list, 45855 special entries: each turns a tab-bar entry on",
        "  50139 no-login list: turns a tab-bar entry on, and lets its entries show while signed out",
        "  42982 AI function list: the AI assistant map (product, intention, source)",
        "  48148 AI-tips switch; group 128 child 58131: beta labels of the application's AI functions",
        "  other entries than tab-bar ones are visible exactly when not in the embedded list, then need",
        "  sign-in (unless in the no-login list) and their plug-ins",
    };
    for (const char *line : kLegend)
        print(QString::fromLatin1(line));
}

// Writes one line to standard output and to the transcript widget, so it needs the window to
// exist. Flushing keeps the console output current while the event loop runs.
void DemoHost::append(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    m_transcript->appendPlainText(line);
    // A host's log view follows the newest line, also for a picture taken mid-run.
    m_transcript->verticalScrollBar()->setValue(m_transcript->verticalScrollBar()->maximum());
}

// Closes a run of detail lines first, so the count of those left out stands before the new line.
void DemoHost::print(const QString &line)
{
    flushDetails();
    append(line);
}

// Must be asked once per detail line, with printDetail called when it says true. With 57 lines in
// a run, 40 are printed, 17 are counted, and the next print() reports the 17.
bool DemoHost::takeDetail()
{
    if (m_detailRun < kDetailRun) {
        ++m_detailRun;
        return true;
    }
    ++m_detailLeftOut;
    return false;
}

void DemoHost::printDetail(const QString &line)
{
    append(line);
}

// Also resets the counters when nothing was left out, so the next run has its full allowance
// again.
void DemoHost::flushDetails()
{
    if (m_detailLeftOut > 0)
        append(QStringLiteral("  ... %1 more lines like these left out").arg(m_detailLeftOut));
    m_detailRun = 0;
    m_detailLeftOut = 0;
}

// Goes to standard error, not to the transcript. The failed flag is not cleared again.
void DemoHost::fail(const QString &reason)
{
    m_failed = true;
    flushDetails();
    std::fprintf(stderr, "sartodemo: %s\n", qPrintable(reason));
}

void DemoHost::useInstallation(const QString &prefix)
{
    hostsim::setResourcesRoot(prefix + QStringLiteral("/resources"));
    print(QStringLiteral("installation: %1 (the add-in and its resources/ksartoentrylite from there)")
              .arg(prefix));
}

// On failure *error holds the reason, so the pointer must be valid. The constructor must have
// listed the entries before, as the loop below asks for their flags.
bool DemoHost::loadModule(const QString &path, QString *error)
{
    m_library.setFileName(path);
    if (!m_library.load()) {
        *error = QStringLiteral("could not load %1: %2").arg(path, m_library.errorString());
        return false;
    }
    using GetObject = QObject *(*)();
    auto get = reinterpret_cast<GetObject>(m_library.resolve("getSartoEntryObject"));
    // Kept in a QPointer, so manager() turns null if the object is destroyed.
    m_manager = get ? get() : nullptr;
    if (!m_manager) {
        *error = QStringLiteral("%1 has no manager object (getSartoEntryObject)").arg(path);
        return false;
    }
    print(QStringLiteral("loaded %1").arg(m_library.fileName()));
    HostPluginManager *pm = HostPluginManager::getInstance();
    // Compares pointers: the plug-in manager has to return this very object, not just something
    // under that name.
    const bool registered = pm && pm->getPluginInstanceObject(QStringLiteral("ksartoentrylite")) == m_manager;
    print(QStringLiteral("manager registered as \"ksartoentrylite\": %1").arg(registered ? "yes" : "no"));
    m_signedIn = m_manager->property("isEntryEnabled").toBool();
    m_panel->setSignedIn(m_signedIn);
    print(QStringLiteral("isEntryEnabled (signed in): %1").arg(m_signedIn ? "true" : "false"));

    // A host asks for the state once, then follows the signals.
    for (const QString &id : qAsConst(m_listed)) {
        bool visible = false;
        QMetaObject::invokeMethod(m_manager, "getEntryVisible", Q_RETURN_ARG(bool, visible),
                                  Q_ARG(QString, id));
        // Seeds the flags that onEntryVisibleChanged compares against; without them a first signal
        // could not be recognised as a repeat.
        m_flags.insert(id, visible);
        m_panel->setEntryVisible(id, visible);
    }
    // String-based connections, because the manager's class is not known at compile time. The
    // signatures must match on both sides or the connection fails at run time.
    connect(m_manager, SIGNAL(sigEntryEnabledChanged(bool)), this, SLOT(onEntryEnabledChanged(bool)));
    connect(m_manager, SIGNAL(sigEntryVisibleChanged(QString, bool)), this,
            SLOT(onEntryVisibleChanged(QString, bool)));
    return true;
}

void DemoHost::onEntryEnabledChanged(bool loggedIn)
{
    m_signedIn = loggedIn;
    m_panel->setSignedIn(loggedIn);
    print(QStringLiteral("signal sigEntryEnabledChanged(%1)").arg(loggedIn ? "true" : "false"));
}

// Updates the flag and the panel even when the line is left out of the transcript; the cap limits
// the text, not the state.
void DemoHost::onEntryVisibleChanged(const QString &entryId, bool visible)
{
    if (takeDetail()) {
        QString line =
            QStringLiteral("signal sigEntryVisibleChanged(%1, %2)").arg(entryId, visible ? "true" : "false");
        // Looked up before the insert below, which would otherwise make the values equal at each
        // signal.
        const auto known = m_flags.constFind(entryId);
        if (known != m_flags.constEnd() && known.value() == visible)
            line += QStringLiteral("  <- ") + whyResent(entryId, visible);
        printDetail(line);
    }
    m_flags.insert(entryId, visible);
    m_panel->setEntryVisible(entryId, visible);
}

// Expects a flag equal to the last one heard. The cases go from specific to general: tab-bar
// entries first, then entries with configured plug-ins, then the remaining ones. The plug-in text
// comes from the configuration; no check is made here that the plug-in is absent.
QString DemoHost::whyResent(const QString &id, bool visible) const
{
    if (isTabBarEntry(id) && visible)
        return QStringLiteral(
            "unchanged, sent anyway: a tab-bar entry decided visible is sent at every load");
    if (isTabBarEntry(id))
        return QStringLiteral(
            "unchanged, sent anyway: a tab-bar entry decided visible is sent at every load, "
            "also when sign-in or a missing plug-in hides it");
    if (!m_plugins.value(id).isEmpty())
        return QStringLiteral("unchanged: configured visible, but its plug-in %1 is missing")
            .arg(m_plugins.value(id).join(QLatin1Char(',')));
    return QStringLiteral("unchanged, sent anyway: the first full load sends every entry afresh");
}

// The order decides which reason wins. Unlisted entries come first, since the configuration no
// longer explains them; then the no-login case; visible entries and a signed-out host need no
// note.
QString DemoHost::whyVisible(const QString &id, bool visible) const
{
    if (!m_listedSet.contains(id)) {
        if (!m_flags.contains(id))
            return QStringLiteral("not listed: the add-in never decided it, so it answers hidden");
        return visible ? QStringLiteral(
                             "kept visible: an entry the configuration no longer lists keeps its last flag")
                       : QStringLiteral(
                             "kept hidden: an entry the configuration no longer lists keeps its last flag");
    }
    if (visible && !m_signedIn && m_noLogin.contains(id))
        return QStringLiteral("shown while signed out: it is in the no-login list (50139)");
    if (visible || !m_signedIn)
        return QString();
    HostPluginManager *pm = HostPluginManager::getInstance();
    // Names the first required plug-in that is not found and stops there. Without a plug-in
    // manager the first one counts as missing.
    for (const QString &plugin : m_plugins.value(id)) {
        if (!pm || !pm->getPlugin(plugin))
            return QStringLiteral("hidden: needs the plug-in %1 (40960), which this host does not have")
                .arg(plugin);
    }
    // Tab-bar entries are excluded because the embedded list does not hide them by itself.
    if (m_embedded.contains(id) && !isTabBarEntry(id))
        return QStringLiteral("hidden: flagged in the embedded list (40958)");
    return QString();
}

// Takes ownership of the scene. The queued connection matters because a scene may emit finished
// inside run(): the next one then starts from the event loop instead of nesting in that call.
// Emitting finished twice would advance the script twice.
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

void DemoHost::printMissingResources()
{
    for (const hostsim::LogLine &line : hostsim::logLines()) {
        if (line.level != QLatin1String("warning") || !line.text.contains(QLatin1String(" missing: ")) ||
            m_missingResources.contains(line.text))
            continue;
        m_missingResources.insert(line.text);
        print(QStringLiteral("  module log: %1  <- the installation lacks them").arg(line.text));
    }
}

void DemoHost::runNextScene()
{
    printMissingResources();
    if (m_nextScene >= m_scenes.size()) {
        print(QStringLiteral("-- done"));
        emit scriptFinished();
        return;
    }
    DemoScene *scene = m_scenes.at(m_nextScene++);
    print(QStringLiteral("== %1").arg(scene->title()));
    scene->run(this);
}

// Prints the library's error when it is not loaded, so a scene can simply end on false.
bool DemoHost::cloudKitReady()
{
    const nimbekstub::Control &kit = nimbekkit::kit();
    if (!kit.library.isLoaded())
        print(QStringLiteral("the stand-in cloud kit is not laid out: %1").arg(kit.library.errorString()));
    return kit.library.isLoaded();
}
