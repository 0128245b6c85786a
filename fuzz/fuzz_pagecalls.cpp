// Page calls as a page could make them: member ids (unknown ones too) and arguments from the input, through
// the extension object's invoke, against the recording entry manager; then every answer each call's receiver
// can get.
// Afterwards nothing may be left alive and no page callback held.
#include "host/hostapplication.h"
#include "hostsim/control/jscore.h"
#include "hostsim/control/reset.h"
#include "pageapi/kjobjsartoentry.h"
#include "pageapi/ksartoentryhandle.h"
#include "platform/oleautocounts.h"
#include "tests/support/ksartoentryhandletestaccess.h"
#include "tests/support/quietstart.h"
#include "tests/support/recordingmanager.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
// Aborting is how a broken promise reaches the fuzzer: it counts the input as a crash and keeps
// it.
void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_pagecalls: %s\n", what);
    std::abort();
}

// The body runs once per process. The application and the argc and argv it refers to are all
// static, so they last through every later input.
void startHost()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // Has to be set before the application is constructed, as Qt picks its platform plugin there.
    // A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Constructed before the application and so destroyed after it, as statics go in reverse
    // order.
    static quietstart::RuntimeDir runtimeDir;
    static int argc = 1;
    static char name[] = "fuzz_pagecalls";
    static char *argv[] = {name, nullptr};
    static HostApplication app(argc, argv);
    // Qt's own messages are dropped, while fail still shows because it writes to stderr directly.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    oleauto::setStrict(true);
}

// A member by its position in the table (wrapping), by name, or by a raw id the table may lack.
QString memberOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    const auto members = hostsim::jsCommittedMembers();
    const double d = value.toDouble();
    // A cast of a double outside the range of qint64 is undefined, so such numbers become -1
    // first. A JSON value that is no number reads as 0 and picks the first member. With 7 members,
    // 10 gives index 3, while 1000 gives the raw id "#1000" and 1e300 gives "#-1".
    const qint64 n = std::isfinite(d) && std::abs(d) < 9e18 ? qint64(d) : -1;
    if (n >= 0 && n < 1000 && !members.isEmpty())
        return members.at(int(n % members.size())).name;
    return QStringLiteral("#%1").arg(n);
}

void answerEverything(RecordingManager &manager)
{
    const QVariantMap map{{"code", 1}, {"msg", "m"}};
    // Each call's receiver by the slot it was given, twice, as a stand-in that answers twice would.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < manager.arguments.size(); ++i) {
            const QVariantList &args = manager.arguments.at(i);
            QObject *receiver = manager.receivers.at(i);
            const QByteArray slot = args.value(2).toString().toUtf8();
            if (!receiver || slot.isEmpty())
                continue;
            const QString id = args.value(0).toMap().value("requestId").toString();
            if (slot == "onSignPrivacyAgreementTrigger" || slot == "onHandleUserAitrigger")
                QMetaObject::invokeMethod(receiver, slot.constData(), Q_ARG(bool, round == 0));
            else if (slot == "onGetPrivacyAgreementTrigger")
                QMetaObject::invokeMethod(receiver, slot.constData(), Q_ARG(QVariantMap, map));
            else if (slot == "onRevokeUserAgreementsFinish")
                QMetaObject::invokeMethod(receiver, slot.constData(),
                                          Q_ARG(QVariantMap, (QVariantMap{{"requestId", id}, {"r", 1}})));
            else
                QMetaObject::invokeMethod(receiver, slot.constData(), Q_ARG(bool, true),
                                          Q_ARG(QVariantMap, map));
        }
    }
    emit manager.sigEntryVisibleChanged("zel_a_visible", true);
    emit manager.sigNotifyPrivilegeAuthDlgShow();
    emit manager.sigAiBrandCfgMapChanged(map);
    std::pair<bool, bool> flags{true, false};
    emit manager.sigCotVisible(true, "c", flags);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startHost();
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    // The input is an array of calls, each an array of member and arguments: [[0,"a"],[3]] calls
    // the first member with "a", then the fourth with nothing. Text that does not parse gives a
    // null document and ends here too.
    if (!doc.isArray())
        return 0;
    hostsim::reset();
    oleauto::clearViolations();
    // Taken after the reset, so that only what this input creates or releases shows in the
    // comparison at the end.
    const oleauto::LiveCounts baseline = oleauto::liveCounts();
    {
        RecordingManager manager;
        if (createExtensionObject(nullptr, nullptr) != S_OK)
            fail("no extension object");
        IJSExtentionObject *object = hostsim::jsRegisteredObjects().last().object;
        object->getMethodTable(nullptr, nullptr);
        object->attachEventHost();
        KSartoEntryHandle::instance().m_eventHost = hostsim::jsEventHost(object->getClassId());
        int page = 0;
        for (const QJsonValue &call : doc.array()) {
            const QJsonArray parts = call.toArray();
            // An entry that is not an array converts to an empty one and is skipped without using
            // up a page number.
            if (parts.isEmpty())
                continue;
            const QList<QJsonValue> args(parts.begin() + 1, parts.end());
            // Pages take turns: contexts recorded by one call are answered to another's.
            const JsCallContext context{page % 3, page % 3};
            // Counted up after the context is built: the fifth call runs with context 1 (4 % 3),
            // then page is 5 and the null-object call repeats it with that same context.
            ++page;
            hostsim::jsInvoke(object, context, memberOf(parts.first()), args);
            // A null object, as the host may pass it.
            if (page % 5 == 0)
                hostsim::jsCallHandler(memberOf(parts.first()), nullptr, context);
        }
        // Lets work queued by the calls run before the answers arrive.
        QCoreApplication::processEvents();
        answerEverything(manager);
    }
    QCoreApplication::processEvents();
    // The handle and the registered objects must let go before the counts are read, or whatever
    // they still hold would be taken for a leak.
    KSartoEntryHandleTestAccess::reset();
    hostsim::closeJsObjects();
    const oleauto::LiveCounts now = oleauto::liveCounts();
    // Any difference fails, a lower count too, which is how one release too many would show.
    if (now.strings != baseline.strings || now.arrays != baseline.arrays ||
        now.jsonValues != baseline.jsonValues)
        fail("live counts left above their baseline");
    if (!oleauto::violations().empty())
        fail(oleauto::violations().front().c_str());
    if (!hostsim::jsViolations().isEmpty())
        fail(qPrintable(hostsim::jsViolations().first()));
    return 0;
}
