/*
 * Plays a web page that talks to the add-in's extension object through the simulated script
 * engine. run() obtains the object, prints its member table and sends one event to itself, all in
 * one go; askTheManager() then tries visibility and access checks and ends later, from a timer.
 * Calls to the page's listeners collect in hostsim::jsCallbackCalls(), and m_printedCalls marks
 * how many of them are already printed. Only the timer, or the early exit without an object, emits
 * finished().
 */
#include "pagescene.h"
#include "demohost.h"
#include "hostsim/control/configcentre.h"
#include "hostsim/control/jscore.h"
#include "hostsim/control/platformserver.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

void PageScene::run(DemoHost *host)
{
    // Two steps: the exported function returns the address of a factory, and calling that factory
    // registers the object. A missing export leaves both pointers null, and the test below then
    // stops before calling anything.
    auto get = reinterpret_cast<void *(*)()>(host->entryPoint("GetExtensionJsApiObj"));
    auto factory = get ? reinterpret_cast<HRESULT (*)(void *, void *)>(get()) : nullptr;
    if (!factory || factory(nullptr, nullptr) != S_OK || hostsim::jsRegisteredObjects().isEmpty()) {
        host->print(QStringLiteral("no extension object"));
        emit finished();
        return;
    }
    // The last entry is the one registered most recently.
    IJSExtentionObject *object = hostsim::jsRegisteredObjects().last().object;
    // Asked for before the committed members are read, as those are what the listing prints.
    object->getMethodTable(nullptr, nullptr);
    object->attachEventHost();
    const auto members = hostsim::jsCommittedMembers();
    host->print(QStringLiteral("member table: %1 members").arg(members.size()));
    for (const auto &m : members) {
        // Types are printed in hex, followed by the name if there is one: type 16 named "id"
        // becomes "0x10 id".
        QStringList args;
        for (const auto &a : m.args)
            args << QStringLiteral("0x%1%2")
                        .arg(a.type, 0, 16)
                        .arg(a.name.isNull() ? QString() : " " + a.name);
        host->print(QStringLiteral("  %1 %2 (%3) -> 0x%4")
                        .arg(m.memberId)
                        .arg(m.name, args.join(", "))
                        .arg(m.returnType, 0, 16));
    }

    const JsCallContext page{1, 1};
    const QJsonObject listener{{"function", "onDemoPing"}};
    hostsim::jsInvoke(object, page, QStringLiteral("addEventListener"), {"demo.ping", listener});
    host->print(QStringLiteral("-- the page dispatches \"demo.ping\" with {\"n\": 1} to itself"));
    hostsim::jsInvoke(object, page, QStringLiteral("dispatchEvent"),
                      {"demo.ping", true, QJsonObject{{"n", 1}}});
    for (const auto &call : hostsim::jsCallbackCalls()) {
        QJsonArray args;
        for (const QJsonValue &v : call.args)
            args.append(v);
        host->print(
            QStringLiteral("listener %1 got %2")
                .arg(call.callback, QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact))));
    }
    // Names the same event and listener object as the addEventListener call.
    hostsim::jsInvoke(object, page, QStringLiteral("removeEventListener"), {"demo.ping", listener});
    askTheManager(host, object, page);
}

namespace
{
// QJsonDocument takes only an array or an object at the top, so the value is wrapped in an array
// and the outer brackets are cut off: "zel" becomes ["zel"] and then "zel" with its quotes. An
// undefined value comes out as null, since an array cannot hold it.
QString compactJson(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}
} // namespace

// Makes one call as the page and prints it on one line. The arguments go through compactJson() as
// an array, whose own brackets are then cut too, so they read like a parameter list; no arguments
// give "()".
void PageScene::printCall(DemoHost *host, IJSExtentionObject *object, const JsCallContext &page,
                          const QString &method, const QList<QJsonValue> &args)
{
    QJsonValue result, error;
    const HRESULT status = hostsim::jsInvoke(object, page, method, args, &result, &error);
    QJsonArray shown;
    for (const QJsonValue &a : args)
        shown.append(a);
    host->print(QStringLiteral("page %1(%2) -> status %3, result %4%5")
                    .arg(method, compactJson(shown).mid(1).chopped(1))
                    .arg(status)
                    .arg(compactJson(result))
                    .arg(error.isUndefined() ? QString() : QStringLiteral(", error ") + compactJson(error)));
}

// Prints the calls since the last time and moves the mark, so none is shown twice: with the mark
// at 3 and 5 calls recorded, it prints indexes 3 and 4 and sets the mark to 5.
void PageScene::printEvents(DemoHost *host)
{
    const auto calls = hostsim::jsCallbackCalls();
    for (int i = m_printedCalls; i < calls.size(); ++i) {
        QJsonArray args;
        for (const QJsonValue &v : calls.at(i).args)
            args.append(v);
        host->print(QStringLiteral("listener %1 got %2").arg(calls.at(i).callback, compactJson(args)));
    }
    m_printedCalls = calls.size();
}

void PageScene::askTheManager(DemoHost *host, IJSExtentionObject *object, const JsCallContext &page)
{
    // run() has already printed the calls recorded so far, so the mark starts behind them.
    m_printedCalls = hostsim::jsCallbackCalls().size();
    // value(0) gives an empty string for an empty list, where at(0) would assert.
    const QString entry = host->listedEntries().value(0);
    host->print(QStringLiteral("-- the page asks for %1 and listens to visibility changes").arg(entry));
    printCall(host, object, page, QStringLiteral("addEntryVisibleListener"),
              {QJsonObject{{"function", "onEntryVisible"}}});
    printCall(host, object, page, QStringLiteral("getEntryVisible"), {QJsonObject{{"entryId", entry}}});
    host->print(
        QStringLiteral("-- the configuration centre changes child 40954 (all entries): drops %1").arg(entry));
    QStringList list = host->listedEntries();
    list.removeAll(entry);
    // The host's list is changed first, so it matches the centre's new child when the add-in
    // reacts.
    host->setListedEntries(list);
    hostsim::setDyxcombChild(
        60, 40954,
        QJsonObject{{"children",
                     QJsonArray{QJsonObject{
                         {"properties", QJsonObject{{"entryList", QJsonArray::fromStringList(list)}}}}}}});
    // Shows the events that arrived during the change; later ones are picked up when the timer
    // ends the scene.
    printEvents(host);

    host->print(QStringLiteral("-- the page listens to access checks and asks twice, the second time without "
                               "\"intention_code\""));
    // The checks go to the simulated AI platform, which finds the function available.
    if (hostsim::startPlatformServer()) {
        // The answer has to be in place before the first checkAIAccess, and the request log is
        // emptied so that the count printed at the end covers only what comes after this point.
        hostsim::setPlatformDefault(
            "POST", "/privilege_auth/v2/can_use",
            hostsim::PlatformAnswer::reply(
                200, R"({"result":"ok","msg":"m","data":{"ai_available":true,"is_sign_privacy":true}})"));
        hostsim::clearPlatformRequests();
    }
    // Registered before the checks, so that no answer can come before there is a listener for it.
    printCall(host, object, page, QStringLiteral("addCheckAIAccessListener"),
              {QJsonObject{{"function", "onAccess"}}});
    printCall(host, object, page, QStringLiteral("checkAIAccess"),
              {QJsonObject{{"product_name", "zel"}, {"intention_code", "doc_summary"}, {"comp", "zel"}}});
    printCall(host, object, page, QStringLiteral("checkAIAccess"), {QJsonObject{{"product_name", "zel"}}});
    // The answers come later, one at a time; the scene waits for both or gives up after a while.
    m_deadline.start();
    // Looks every 20 ms, which leaves the event loop free to deliver the answers in between.
    auto *poll = new QTimer(this);
    poll->setInterval(20);
    connect(poll, &QTimer::timeout, this, [this, host, poll] {
        int access = 0;
        for (const auto &call : hostsim::jsCallbackCalls())
            access += call.callback == QLatin1String("onAccess");
        // Goes on waiting while fewer than 2 events are in and less than 3000 ms have passed. With
        // 1 event after 3 seconds it gives up and prints "1 of 2 access events arrived", and the
        // script goes on.
        if (access < 2 && m_deadline.elapsed() < 3000)
            return;
        // Not a plain delete, because the timer is still emitting timeout() here.
        poll->deleteLater();
        printEvents(host);
        if (access < 2)
            host->print(QStringLiteral("%1 of 2 access events arrived").arg(access));
        host->print(
            QStringLiteral("the AI platform saw %1 can-use request(s)").arg(hostsim::platformRequestCount()));
        // The page closes before the add-in may go: the object's code is the add-in's.
        hostsim::closeJsObjects();
        emit finished();
    });
    poll->start();
}
