#include "settingsscene.h"
#include "demohost.h"
#include "hostsim/control/cloudservice.h"
#include <QCoreApplication>

void SettingsScene::run(DemoHost *host)
{
    m_host = host;
    const QVariantMap params{{"nameSpace", "aisetting"},
                             {"method", "showAISettingWidget"},
                             {"extraArg", QVariantMap{{"from", "demo"}, {"tab", 2}}}};
    host->print(QStringLiteral("showAISettingWidget {nameSpace: aisetting, method: showAISettingWidget, "
                               "extraArg: {from: demo, tab: 2}}"));
    bool shown = false;
    QMetaObject::invokeMethod(host->manager(), "showAISettingWidget", Q_RETURN_ARG(bool, shown),
                              Q_ARG(QVariantMap, params));
    host->print(QStringLiteral("  -> %1").arg(shown ? "true" : "false"));
    printLastCall(QStringLiteral("the cloud service took"));

    // The add-in's own quit handler was connected at load, so it has run when this one does.
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { printLastCall(QStringLiteral("at quit the cloud service took")); });
    host->print(QStringLiteral("-- the close message follows when the suite quits"));
    emit finished();
}

void SettingsScene::printLastCall(const QString &what)
{
    const auto calls = hostsim::cloudServiceCalls();
    if (calls.isEmpty()) {
        m_host->print(QStringLiteral("%1 nothing").arg(what));
        return;
    }
    const hostsim::CloudServiceCall &call = calls.last();
    QStringList entries;
    for (auto it = call.argMap.cbegin(); it != call.argMap.cend(); ++it)
        entries << QStringLiteral("%1: %2").arg(QString::fromUtf8(it.key()), QString::fromUtf8(it.value()));
    m_host->print(QStringLiteral("%1 %2(%3, flags %4, \"%5\"): %6 bytes, nameSpace \"%7\", method \"%8\", "
                                 "argMap {%9}")
                      .arg(what, call.method, QString::fromLatin1(call.argumentType))
                      .arg(call.flags)
                      .arg(call.text)
                      .arg(call.wire.size())
                      .arg(QString::fromUtf8(call.nameSpace), QString::fromUtf8(call.ipcMethod),
                           entries.join(QStringLiteral(", "))));
}
