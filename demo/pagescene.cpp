#include "pagescene.h"
#include "demohost.h"
#include "hostsim/control/jscore.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void PageScene::run(DemoHost *host)
{
    auto get = reinterpret_cast<void *(*)()>(host->entryPoint("GetExtensionJsApiObj"));
    auto factory = get ? reinterpret_cast<HRESULT (*)(void *, void *)>(get()) : nullptr;
    if (!factory || factory(nullptr, nullptr) != S_OK || hostsim::jsRegisteredObjects().isEmpty()) {
        host->print(QStringLiteral("no extension object"));
        emit finished();
        return;
    }
    IJSExtentionObject *object = hostsim::jsRegisteredObjects().last().object;
    object->getMethodTable(nullptr, nullptr);
    object->attachEventHost();
    const auto members = hostsim::jsCommittedMembers();
    host->print(QStringLiteral("member table: %1 members").arg(members.size()));
    for (const auto &m : members) {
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
    hostsim::jsInvoke(object, page, QStringLiteral("removeEventListener"), {"demo.ping", listener});
    // The page closes before the add-in may go: the object's code is the add-in's.
    hostsim::closeJsObjects();
    emit finished();
}
