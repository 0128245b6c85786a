/*
 * Plays the agreement dialog in two rounds, first for a certified user and then for one who is
 * not. In each round open() asks the manager for the dialog and play(), run from the event loop,
 * finds it on screen and acts as the user. The answer arrives in onProtocolResult(), which either
 * signs in the second user and calls open() again or emits finished(). m_round tells the steps
 * which round they are in, and m_dialog follows the dialog being played. A "protocol" capture adds
 * a detour to round one: a refused confirm, a picture of the toast, then a second confirm.
 */
#include "protocolscene.h"
#include "demohost.h"
#include "host/uikit/vanebutton.h"
#include "hostsim/control/account.h"
#include "hostsim/control/domains.h"
#include "hostsim/control/nimbekstub.h"
#include "hostsim/control/uikit.h"
#include "realnamepage.h"
#include "tests/support/dialogcapture.h"
#include "tests/support/nimbekkit.h"
#include "tests/support/toplevels.h"
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

using nimbekkit::kit;

namespace
{

const char *const kOtherUser = "u-demo-uncertified";

// Recognises the button by its theme class, not its caption; null when the dialog has none.
VaneButton *confirmButton(QWidget *dialog)
{
    for (VaneButton *button : dialog->findChildren<VaneButton *>()) {
        if (hostsim::themeClass(button) == QLatin1String("KProtocolWidget_ConfirmBtn"))
            return button;
    }
    return nullptr;
}

// FILE for the dialog as first shown, FILE's name with "-toast" for the dialog with its error toast.
QString toastPath(const QString &path)
{
    // "/tmp/a.b.png" becomes "/tmp/a.b-toast.png", since completeBaseName() cuts only the last
    // suffix. A name without suffix, such as "shot", becomes "shot-toast.png".
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-toast.") +
                               (info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix()));
}

} // namespace

// Both flags need a path, so save() is not reached from here with an empty one.
ProtocolScene::ProtocolScene(const QString &screenshotPath, const QString &capture, QObject *parent)
    : DemoScene(parent), m_screenshotPath(screenshotPath),
      m_capture(!screenshotPath.isEmpty() && capture == QLatin1String("protocol")),
      m_captureRealName(!screenshotPath.isEmpty() && capture == QLatin1String("realname"))
{
}

void ProtocolScene::run(DemoHost *host)
{
    m_host = host;
    // Without the kit the scene ends at once, inside run(), and nothing is connected or changed.
    if (!host->cloudKitReady()) {
        emit finished();
        return;
    }
    // Connected by signature text, so the manager's class need not be known here; a changed
    // signature shows up only at run time.
    connect(host->manager(), SIGNAL(sigCertificationFinish(bool)), this, SLOT(onCertificationFinish(bool)));
    // Qt calls the handler by its name, so onOpenUrl must remain a slot under that name. The empty
    // scheme covers URLs without one.
    for (const char *scheme : {"https", "http", ""})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "onOpenUrl");
    // The host's domain table names the privacy site the agreement links open on.
    hostsim::setDomainUrl(QStringLiteral("privacy"), QStringLiteral("https://privacy.zel.example"));
    nimbekkit::publishAiAgreements(kit());
    // Kept in a named variable because constData() points into it for both calls below.
    const QByteArray user = host->userId().toUtf8();
    kit().setAccepted(user.constData(), "");
    kit().setCertification(user.constData(), R"({"certification":1})");
    host->print(QStringLiteral("-- the user is certified; the host asks for the agreement dialog"));
    open();
}

// Starts a round. The manager's method is called by name and gets the name of the slot that takes
// the answer, so renaming onProtocolResult also means changing the string. play() is deferred to
// the event loop, letting this call return before the dialog is looked for.
void ProtocolScene::open()
{
    ++m_round;
    QString requestId;
    QMetaObject::invokeMethod(m_host->manager(), "showProtocolWidget", Q_RETURN_ARG(QString, requestId),
                              Q_ARG(QWidget *, m_host->window()),
                              Q_ARG(QString, QStringLiteral("demo_panel")), Q_ARG(QObject *, this),
                              Q_ARG(QString, QStringLiteral("onProtocolResult")));
    m_host->print(QStringLiteral("showProtocolWidget -> request %1").arg(requestId));
    QTimer::singleShot(0, this, &ProtocolScene::play);
}

void ProtocolScene::play()
{
    const QList<QWidget *> dialogs = visibleTopLevels<QWidget>("KProtocolWidget");
    // Even on failure finished() is emitted, as it is the scene's only sign that it is done.
    if (dialogs.isEmpty()) {
        m_host->fail(QStringLiteral("the agreement dialog did not show"));
        emit finished();
        return;
    }
    m_dialog = dialogs.first();
    // Done once per round, as each round looks its dialog up afresh.
    connect(m_dialog, SIGNAL(sigShowUserCertificationWidget()), this, SLOT(onHandOver()));
    m_host->print(QStringLiteral("the dialog \"%1\" is shown").arg(m_dialog->windowTitle()));
    if (m_capture && m_round == 1)
        save(m_screenshotPath, m_dialog, nullptr, "agreement dialog");
    if (m_round == 1) {
        // The link is a label, so the click is made of a press and a release at its centre.
        // sendEvent() delivers before it returns, which is why the events can live on the stack.
        // The release lists no buttons as held, as Qt expects once the last one is up.
        for (QLabel *label : m_dialog->findChildren<QLabel *>()) {
            if (label->text() == QLatin1String("ZEL AI Service Agreement")) {
                m_host->print(QStringLiteral("-- the user clicks \"ZEL AI Service Agreement\""));
                const QPoint inside = label->rect().center();
                QMouseEvent press(QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier);
                QMouseEvent release(QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton,
                                    Qt::NoModifier);
                QCoreApplication::sendEvent(label, &press);
                QCoreApplication::sendEvent(label, &release);
            }
        }
    }
    if (auto *box = m_dialog->findChild<QCheckBox *>())
        box->setChecked(true);
    m_host->print(QStringLiteral("-- the user ticks \"I have read\" and clicks \"Acknowledge and agree\""));
    // The failure mode must be set before confirm(), whose request is meant to be refused. play()
    // stops here; captureToast() carries the round on.
    if (m_capture && m_round == 1 && !m_failedOnce) {
        // The service refuses this once: the dialog stays and shows its error toast.
        m_failedOnce = true;
        kit().setReplyMode(nimbekstub::ReplyFailureState);
        confirm();
        QTimer::singleShot(0, this, &ProtocolScene::captureToast);
        return;
    }
    confirm();
}

void ProtocolScene::confirm()
{
    // m_dialog is a QPointer and this may run from a delayed timer, so a dialog deleted meanwhile
    // makes it do nothing.
    if (VaneButton *button = m_dialog ? confirmButton(m_dialog) : nullptr)
        button->click();
}

void ProtocolScene::captureToast()
{
    // The refusal comes in asynchronously, so this looks again every 20 ms until a toast is
    // visible.
    const QList<QWidget *> toasts = visibleTopLevels<QWidget>("KCertificationToastWidget");
    if (toasts.isEmpty()) {
        QTimer::singleShot(20, this, &ProtocolScene::captureToast);
        return;
    }
    m_host->print(QStringLiteral("the service fails; the dialog shows its error toast"));
    save(toastPath(m_screenshotPath), m_dialog, toasts.first(), "agreement dialog with its error toast");
    // Back to normal replies before the second confirm, which would otherwise be refused like the
    // first.
    kit().setReplyMode(nimbekstub::ReplyFromWorker);
    m_host->print(QStringLiteral("-- the user clicks \"Acknowledge and agree\" again"));
    // Both answers of the failed round must be in before the dialog takes a new confirm.
    QTimer::singleShot(300, this, &ProtocolScene::confirm);
}

void ProtocolScene::save(const QString &path, QWidget *dialog, QWidget *toast, const char *what)
{
    // The picture format follows from the path's suffix. A failed write is reported to the host,
    // and the scene plays on.
    if (composeOverHost(m_host->window(), dialog, toast).save(path))
        m_host->print(QStringLiteral("screenshot of the %1 saved to %2")
                          .arg(QLatin1String(what), QDir(path).absolutePath()));
    else
        m_host->fail(QStringLiteral("could not write the screenshot %1").arg(path));
}

void ProtocolScene::onCertificationFinish(bool result)
{
    m_host->print(QStringLiteral("signal sigCertificationFinish(%1)").arg(result ? "true" : "false"));
}

void ProtocolScene::onOpenUrl(const QUrl &url)
{
    m_host->print(QStringLiteral("the system browser would open %1").arg(url.toString()));
}

void ProtocolScene::onHandOver()
{
    m_host->print(QStringLiteral("the user is not certified: the dialog hands over to the real-name dialog"));
    // The real-name dialog is made while the agreement dialog closes; it is played once that is done.
    QTimer::singleShot(0, this, [this] {
        // The page is a child of this scene, which thereby owns it.
        auto *page = new RealNamePage(m_host, m_screenshotPath, m_captureRealName, this);
        page->play();
    });
}

void ProtocolScene::onProtocolResult(bool result)
{
    m_host->print(QStringLiteral("answer to onProtocolResult: %1").arg(result ? "true" : "false"));
    // Round one's answer leads to open(), which raises m_round to 2, so the next answer falls
    // through to finished(). The new user's sign-in, agreement and certification state and
    // RealNamePage::prepare() must all precede open(), because the dialog is requested there.
    if (m_round == 1) {
        // Another user, whose certification nothing has cached yet.
        hostsim::signIn(QString::fromLatin1(kOtherUser), QStringLiteral("sid-demo-uncertified"));
        kit().setAccepted(kOtherUser, "");
        kit().setCertification(kOtherUser, R"({"certification":0})");
        RealNamePage::prepare();
        m_host->print(QStringLiteral("-- another user signs in, not certified; the host asks again"));
        open();
        return;
    }
    emit finished();
}
