#include "aitipsscene.h"
#include "demohost.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanecheckbox.h"
#include "host/uikit/vanecontentdlg.h"
#include "hostsim/control/account.h"
#include "hostsim/control/domains.h"
#include "hostsim/control/nimbekstub.h"
#include "hostsim/control/privilege.h"
#include "hostsim/control/uikit.h"
#include "tests/support/dialogcapture.h"
#include "tests/support/nimbekkit.h"
#include "tests/support/toplevels.h"
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>

using nimbekkit::kit;

namespace
{

const char *const kUser = "u-demo-tips";

// A file that cannot be opened and one that holds no JSON array both give an empty list, which run
// reports as a failure.
QList<QJsonObject> reminderConfiguration()
{
    QFile file(QStringLiteral(SARTO_DEMO_DIR "/reminder-config.json"));
    QList<QJsonObject> configs;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).array())
            configs.append(value.toObject());
    }
    return configs;
}

// Looks at the latest kit call alone, so a later call of another method turns the answer back to
// false.
bool lastCallSigned()
{
    QString method;
    QByteArray argument;
    kit().lastCall(&method, &argument);
    return method == QLatin1String("account.setAgreeProtocol");
}

} // namespace

AiTipsScene::AiTipsScene(const QString &screenshotPath, const QString &capture, QObject *parent)
    : DemoScene(parent), m_screenshotPath(screenshotPath),
      m_capture(!screenshotPath.isEmpty() && capture == QLatin1String("aitips"))
{
}

void AiTipsScene::run(DemoHost *host)
{
    m_host = host;
    if (!host->cloudKitReady()) {
        emit finished();
        return;
    }
    // Takes over web links, and those without a scheme, so that a link opened during the demo is
    // printed instead of starting a browser. Qt finds the handler by name, so onOpenUrl must
    // remain a slot taking a QUrl.
    for (const char *scheme : {"https", "http", ""})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "onOpenUrl");
    hostsim::setDomainUrl(QStringLiteral("privacy"), QStringLiteral("https://privacy.zel.example"));
    nimbekkit::publishAiAgreements(kit());
    // A user of its own: certified, no agreement accepted yet.
    kit().setAccepted(kUser, "");
    kit().setCertification(kUser, R"({"certification":1})");
    const QList<QJsonObject> configs = reminderConfiguration();
    if (configs.isEmpty()) {
        host->fail(QStringLiteral("demo/reminder-config.json holds no configuration"));
        emit finished();
        return;
    }
    hostsim::VesperScript script;
    script.configs = configs;
    script.delayMs = 50;
    // Set before signIn, since the login starts the load that this script answers.
    hostsim::setVesperScript(script);
    host->print(QStringLiteral("-- the host's reminder service holds three windows: realname, agreement, "
                               "no_agreement; a certified user without the AI agreements signs in"));
    // The login makes the add-in load the configuration for this user.
    hostsim::signIn(QString::fromLatin1(kUser), QStringLiteral("sid-demo-tips"));
    waitForConfiguration();
}

// Polls every 20 ms until no call is outstanding. It relies on the login having issued its call by
// the first poll: last() needs a non-empty list.
void AiTipsScene::waitForConfiguration()
{
    if (hostsim::pendingVesperCalls() > 0) {
        QTimer::singleShot(20, this, &AiTipsScene::waitForConfiguration);
        return;
    }
    const hostsim::VesperCall call = hostsim::vesperCalls().last();
    m_host->print(QStringLiteral("getVesperConfigAsync(%1, %2, component %3) answered")
                      .arg(call.positionCode, call.resourceId, call.params.value("component").toString()));
    trigger();
}

void AiTipsScene::trigger()
{
    const QVariantMap params{{"entryId", "zel_tabbarAIEntry_visible"},
                             {"comp", "zel"},
                             {"ai_app", "writer"},
                             {"ai_type", "ZEL_AI"},
                             {"open_position", "tab_start"}};
    bool goOn = true;
    m_host->print(QStringLiteral("-- the user clicks the AI entry"));
    // The dialog opens modally and the call returns; the user is played from the event loop.
    QTimer::singleShot(20, this, &AiTipsScene::play);
    // goOn keeps its initial true if the invocation itself fails. The final decision comes later
    // through onTipsResult, which the manager is given by name.
    QMetaObject::invokeMethod(m_host->manager(), "handleUserAitrigger", Q_RETURN_ARG(bool, goOn),
                              Q_ARG(QVariantMap, params), Q_ARG(QObject *, this),
                              Q_ARG(QString, QStringLiteral("onTipsResult")));
    m_host->print(
        QStringLiteral("handleUserAitrigger -> %1 (wait for the reminder)").arg(goOn ? "true" : "false"));
}

void AiTipsScene::play()
{
    const QList<VaneContentDlg *> dialogs = visibleTopLevels<VaneContentDlg>("KPrivilegePrivacyWidget");
    if (dialogs.isEmpty()) {
        // 250 further polls at 20 ms give the dialog about 5 s to appear before the scene gives
        // up.
        if (++m_polls > 250) {
            m_host->fail(QStringLiteral("the consent dialog did not show"));
            emit finished();
            return;
        }
        QTimer::singleShot(20, this, &AiTipsScene::play);
        return;
    }
    VaneContentDlg *dialog = dialogs.first();
    m_host->print(QStringLiteral("the consent dialog \"%1\" is shown").arg(hostsim::contentDlgTitle(dialog)));
    if (m_capture) {
        if (composeOverHost(m_host->window(), dialog).save(m_screenshotPath))
            m_host->print(QStringLiteral("screenshot of the consent dialog saved to %1")
                              .arg(QDir(m_screenshotPath).absolutePath()));
        else
            m_host->fail(QStringLiteral("could not write the screenshot %1").arg(m_screenshotPath));
    }
    VaneButton *confirm = hostsim::contentDlgButton(dialog, 2);
    m_host->print(QStringLiteral("-- the user clicks \"%1\" without ticking the box: nothing happens")
                      .arg(confirm->text()));
    // This click must leave the dialog open, as the same dialog and button are used again below.
    confirm->click();
    if (auto *box = dialog->findChild<VaneCheckBox *>())
        box->setChecked(true);
    // The caption is read before the click, which may close the dialog and take the button with
    // it.
    m_host->print(QStringLiteral("-- the user ticks the box and clicks \"%1\"").arg(confirm->text()));
    confirm->click();
    // play runs inside the dialog's event loop; the zero timer lets it return so that the loop can
    // end before afterDialog goes on.
    QTimer::singleShot(0, this, &AiTipsScene::afterDialog);
}

void AiTipsScene::afterDialog()
{
    const QList<QJsonObject> actions = hostsim::vesperActions();
    if (!actions.isEmpty())
        m_host->print(
            QStringLiteral("afterClickVesperInfo runs the button action %1")
                .arg(QString::fromUtf8(QJsonDocument(actions.last()).toJson(QJsonDocument::Compact))));
    // Until signing shows up as the latest kit call, the method comes back every 20 ms. Asking the
    // gate earlier could find the agreements not accepted yet.
    if (!lastCallSigned()) {
        QTimer::singleShot(20, this, &AiTipsScene::afterDialog);
        return;
    }
    m_host->print(QStringLiteral("the add-in signs the two AI agreements; the host asks the gate again"));
    QString requestId;
    QMetaObject::invokeMethod(m_host->manager(), "queryIsAcceptedProtocol", Q_RETURN_ARG(QString, requestId),
                              Q_ARG(QString, QStringLiteral("zel_ai_service")), Q_ARG(QObject *, this),
                              Q_ARG(QString, QStringLiteral("onAccepted")));
}

// The request id is ignored, since the scene makes a single query. Telling the manager that the
// wait is over is what brings the answer to onTipsResult, and with it the end of the scene.
void AiTipsScene::onAccepted(const QString &, bool ok, bool accepted)
{
    m_host->print(QStringLiteral("queryIsAcceptedProtocol answers ok %1, accepted %2")
                      .arg(ok ? "true" : "false", accepted ? "true" : "false"));
    m_host->print(QStringLiteral("-- the host ends the wait: notifyAiTipsResult(true)"));
    QMetaObject::invokeMethod(m_host->manager(), "notifyAiTipsResult", Q_ARG(bool, true));
}

void AiTipsScene::onTipsResult(bool goOn)
{
    m_host->print(QStringLiteral("answer to onTipsResult: %1").arg(goOn ? "true" : "false"));
    emit finished();
}

void AiTipsScene::onOpenUrl(const QUrl &url)
{
    m_host->print(QStringLiteral("the system browser would open %1").arg(url.toString()));
}
