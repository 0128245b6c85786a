#include "kusercertificationmanager.h"
#include "gate/dialogs/kauthprivilegewebwidget.h"
#include "gate/dialogs/kbringtofront.h"
#include "gate/dialogs/kprotocolwidget.h"
#include "gate/dialogs/kusercertificationwidget.h"
#include "host/hostaccountsdk.h"
#include "host/hostapplication.h"
#include "kaiprotocoltask.h"
#include "kgatecache.h"
#include "module/ksartoentrycontext.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include "platform/winuser.h"
#include <QCoreApplication>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <utility>

namespace
{

// Shared by the agreement and the real-name dialog, so that one of them at most is shown.
const char *const kGateWindowClass = "__#_USER_PROTOCOL_CERTIFICATION_WND_#__";

// Raises the gate's window, of this process or another of the suite's; false when there is none.
bool raiseGateWindow()
{
    const HWND window = FindWindowA(kGateWindowClass, nullptr);
    if (!window)
        return false;
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    ShowWindow(window, SW_SHOW);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    return true;
}

// The record's "certification" member when it is an integer; a record that is no object has no members.
bool certificationState(const Json::Value &info, int *state)
{
    if (!info.isObject() || !info.isMember("certification"))
        return false;
    const Json::Value &member = info["certification"];
    if (!member.isInt())
        return false;
    *state = member.asInt();
    return true;
}

} // namespace

KUserCertificationManager *KUserCertificationManager::instance()
{
    static KUserCertificationManager manager;
    return &manager;
}

KUserCertificationManager::KUserCertificationManager() : QObject(nullptr) {}

KUserCertificationManager::~KUserCertificationManager()
{
    release();
}

void KUserCertificationManager::release()
{
    m_closing = true;
    // The module may be unloaded with queries and agree requests in flight: their tasks, handlers and
    // callback wrappers go with it, while its code is mapped; the callbacks they hold are dropped uncalled.
    qDeleteAll(findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly));
    // An open dialog may hang on a host window or on none and would outlive the unload; its waiting callers
    // are dropped uncalled. Widgets can only go while the application exists.
    if (QCoreApplication::instance()) {
        for (QWidget *dialog : {static_cast<QWidget *>(m_protocolWidget.data()),
                                static_cast<QWidget *>(m_userCertificationWidget.data()),
                                static_cast<QWidget *>(m_authPrivilegeWidget.data())}) {
            if (dialog) {
                disconnect(dialog, nullptr, this, nullptr);
                delete dialog;
            }
        }
        for (const QPointer<QWidget> &toast : std::exchange(m_protocolToasts, {}))
            delete toast.data();
    }
    m_protocolCallbacks.clear();
    m_certificationCallbacks.clear();
}

void KUserCertificationManager::queryProtocol(const QStringList &names, ProtocolCallback callback)
{
    auto held = std::make_shared<ProtocolCallback>(std::move(callback));
    if (isAcceptedFromCache(names)) {
        if (*held)
            (*held)(kCacheAnswer, true, true);
        // The fresh query below still refreshes the cache; its answer reaches nobody.
        *held = nullptr;
    }

    auto *task = new KAIProtocolTask(this);
    connect(task, &KAIProtocolTask::sigComplete, this, [this, task, held](int err, bool isSuccess) {
        if (!task->isUserChanged())
            updateProtocolCache(*task);
        if (*held)
            (*held)(err, isSuccess, task->isAccepted());
        task->deleteLater();
    });

    QMap<QString, QString> wanted;
    for (const QString &name : names) {
        const QString key = name.toLower();
        if (!m_protocolNameToId.contains(key))
            m_protocolNameToId.insert(key, QString());
        wanted.insert(key, m_protocolNameToId.value(key));
    }
    task->start(wanted);
}

bool KUserCertificationManager::isAcceptedFromCache(const QStringList &names) const
{
    const QMap<QString, QString> latest = Cache::getCachedAgreementLatest();
    if (latest.isEmpty())
        return false;
    QSet<QString> ids;
    for (const QString &name : names) {
        const QString id = latest.value(name.toLower());
        if (!id.isEmpty())
            ids.insert(id);
    }
    // A name without a cached id, or two names sharing one, cannot be decided from the cache.
    if (ids.size() < names.size())
        return false;
    const QSet<QString> accepted = Cache::getCachedAgreementAccepted(true);
    for (const QString &id : qAsConst(ids)) {
        if (!accepted.contains(id))
            return false;
    }
    return true;
}

void KUserCertificationManager::updateProtocolCache(const KAIProtocolTask &task)
{
    const QMap<QString, QString> latest = task.latestProtocols();
    for (auto it = latest.begin(); it != latest.end(); ++it) {
        if (!it.value().isEmpty())
            m_protocolNameToId.insert(it.key(), it.value());
    }
    Cache::setCachedAgreementLatest(m_protocolNameToId);

    // Only a successful answer is the service's word on the ids it was asked about: those it left out are
    // no longer accepted (a revoked agreement must not stay accepted in the cache).
    if (!task.isAcceptedAnswerSuccess())
        return;
    QSet<QString> accepted = Cache::getCachedAgreementAccepted(false);
    const QMap<QString, QString> requested = task.requestedProtocols();
    for (const QString &id : requested)
        accepted.remove(id);
    for (const QString &id : task.acceptedProtocolIds())
        accepted.insert(id);
    Cache::setCachedAgreementAccepted(accepted);
}

void KUserCertificationManager::queryUserCertification(CertificationCallback callback)
{
    auto held = std::make_shared<CertificationCallback>(std::move(callback));
    const Json::Value cached = Cache::getCacheCertification();
    int state = 0;
    if (certificationState(cached, &state) && state == 1) {
        if (*held)
            (*held)(kCacheAnswer, kCacheAnswer, true, cached);
        *held = nullptr;
    }

    auto *task = new KAIProtocolTask(this);
    connect(
        task, &KAIProtocolTask::sigUserCertificationInfoComplete, this,
        [this, task, held](int kNetworkError, int qNetworkError, bool isSuccess, const Json::Value &info) {
            if (!task->isUserChanged())
                updateCertificationCache(info);
            if (*held)
                (*held)(kNetworkError, qNetworkError, isSuccess, info);
            task->deleteLater();
        });
    task->queryUserCertification();
}

void KUserCertificationManager::updateCertificationCache(const Json::Value &info)
{
    int state = 0;
    if (certificationState(info, &state))
        Cache::setCacheCertification(info);
}

bool KUserCertificationManager::isUserLogin()
{
    HostApplication *app = HostApplication::instance();
    HostAccountSdk *sdk = app ? app->getAccountSDK() : nullptr;
    HostAccount *account = sdk ? sdk->getAccount(QString()) : nullptr;
    return account && account->isLoggedIn();
}

bool KUserCertificationManager::refuseSignedOut(const ResultCallback &callback)
{
    if (isUserLogin())
        return false;
    SARTO_WARNING(QStringLiteral("refused: %1").arg(KSartoEntryUtil::accountLack(QString())));
    // Answered from the event loop, with the gate as context so that an unload drops it.
    if (callback)
        QMetaObject::invokeMethod(
            this, [callback] { callback(false); }, Qt::QueuedConnection);
    return true;
}

bool KUserCertificationManager::showGateDialog(std::vector<Waiting> *callbacks, ShowImpl impl,
                                               QWidget *parent, const QString &source,
                                               ResultCallback callback)
{
    if (refuseSignedOut(callback))
        return false;
    followLoginChanges();
    callbacks->push_back({KSartoEntryUtil::currentUserId(), std::move(callback)});
    if (!raiseGateWindow())
        (this->*impl)(parent, source);
    return true;
}

bool KUserCertificationManager::showProtocolWidget(QWidget *parent, const QString &source,
                                                   ResultCallback callback)
{
    return showGateDialog(&m_protocolCallbacks, &KUserCertificationManager::showProtocolWidgetImpl, parent,
                          source, std::move(callback));
}

bool KUserCertificationManager::showUserCertificationWidget(QWidget *parent, const QString &source,
                                                            ResultCallback callback)
{
    return showGateDialog(&m_certificationCallbacks,
                          &KUserCertificationManager::showUserCertificationWidgetImpl, parent, source,
                          std::move(callback));
}

void KUserCertificationManager::showProtocolWidgetImpl(QWidget *parent, QString source)
{
    SARTO_INFO(QString());
    // A closed dialog only waits for its deferred delete: it is nobody's dialog any more.
    if (m_protocolWidget && m_protocolWidget->isClosed())
        m_protocolWidget = nullptr;
    if (m_userCertificationWidget && m_userCertificationWidget->isClosed())
        m_userCertificationWidget = nullptr;
    if (m_userCertificationWidget) {
        m_userCertificationWidget->showAndRaise();
        return;
    }
    if (!m_protocolWidget) {
        KSartoEntryContext::instance()->initResources();
        auto *dialog = new KProtocolWidget(source, parent);
        m_protocolWidget = dialog;
        serveProtocolWidget(dialog);
        const QPointer<QWidget> guardedParent(parent);
        connect(
            dialog, &KProtocolWidget::sigShowUserCertificationWidget, this,
            [this, guardedParent, source] { showUserCertificationWidgetImpl(guardedParent.data(), source); });
        connect(dialog, &KProtocolWidget::sigCertificationFinish, this,
                &KUserCertificationManager::broadcastCertificationInfo);
        connect(dialog, &QDialog::finished, this, [this, dialog] {
            if (m_protocolWidget == dialog)
                m_protocolWidget = nullptr;
        });
    }
    m_protocolWidget->show();
    bringToFront(m_protocolWidget);
}

void KUserCertificationManager::serveProtocolWidget(KProtocolWidget *dialog)
{
    dialog->setProtocolIds([this] { return m_protocolNameToId; });
    const QPointer<KProtocolWidget> guarded(dialog);
    connect(dialog, &KProtocolWidget::sigQueryUserCertification, this, [this, guarded] {
        queryUserCertification(
            [guarded](int kNetworkError, int qNetworkError, bool isSuccess, const Json::Value &info) {
                if (guarded)
                    guarded->onUserCertificationInfoComplete(kNetworkError, qNetworkError, isSuccess, info);
            });
    });
    connect(dialog, &KProtocolWidget::sigErrorToastCreated, this,
            &KUserCertificationManager::keepProtocolToast);
}

void KUserCertificationManager::keepProtocolToast(QWidget *toast)
{
    m_protocolToasts.erase(std::remove_if(m_protocolToasts.begin(), m_protocolToasts.end(),
                                          [](const QPointer<QWidget> &kept) { return kept.isNull(); }),
                           m_protocolToasts.end());
    m_protocolToasts.append(toast);
}

void KUserCertificationManager::showUserCertificationWidgetImpl(QWidget *parent, QString source)
{
    SARTO_INFO(QString());
    if (m_userCertificationWidget && m_userCertificationWidget->isClosed())
        m_userCertificationWidget = nullptr;
    if (!m_userCertificationWidget) {
        KSartoEntryContext::instance()->initResources();
        auto *dialog = new KUserCertificationWidget(parent, source);
        m_userCertificationWidget = dialog;
        connect(dialog, &KUserCertificationWidget::identityFinished, this,
                &KUserCertificationManager::onIdentityFinished);
        // Closed, it only waits for its deferred delete: the next request makes a new one.
        connect(dialog, &QDialog::finished, this, [this, dialog] {
            if (m_userCertificationWidget == dialog)
                m_userCertificationWidget = nullptr;
        });
    }
    m_userCertificationWidget->showAndRaise();
}

void KUserCertificationManager::broadcastCertificationInfo(bool isFinish)
{
    SARTO_INFO(QStringLiteral("isFinish: %1").arg(int(isFinish)));
    // Taken out first: a request made while the callbacks run waits for the next end of a chain.
    std::vector<Waiting> callbacks = std::exchange(m_protocolCallbacks, {});
    for (Waiting &waiting : m_certificationCallbacks)
        callbacks.push_back(std::move(waiting));
    m_certificationCallbacks.clear();
    // A chain answers only the callers of the user it ran for; the others' user has gone.
    const QString user = KSartoEntryUtil::currentUserId();
    for (const Waiting &waiting : callbacks) {
        if (waiting.callback)
            waiting.callback(isFinish && waiting.userId == user);
    }
}

void KUserCertificationManager::followLoginChanges()
{
    if (m_loginChange)
        return;
    HostAccountSdk *sdk = KSartoEntryUtil::accountSdk();
    if (!sdk)
        return;
    // The gate's own meta-object is fixed; a zero-delay timer takes the notice, and the queue is looked at
    // from the event loop, once the dialogs have closed for the change.
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(0);
    connect(timer, &QTimer::timeout, this, &KUserCertificationManager::answerOtherUsers);
    if (sdk->connectToLoginInfoChanged(QStringLiteral("plugin_ksartoentrylite"), timer, SLOT(start())))
        m_loginChange = timer;
    else
        delete timer;
}

void KUserCertificationManager::answerOtherUsers()
{
    const QString user = KSartoEntryUtil::currentUserId();
    std::vector<ResultCallback> stale;
    for (std::vector<Waiting> *queue : {&m_protocolCallbacks, &m_certificationCallbacks}) {
        const auto others = std::stable_partition(queue->begin(), queue->end(),
                                                  [&user](const Waiting &w) { return w.userId == user; });
        for (auto it = others; it != queue->end(); ++it)
            stale.push_back(std::move(it->callback));
        queue->erase(others, queue->end());
    }
    if (stale.empty())
        return;
    SARTO_INFO(QStringLiteral("the signed-in user changed, callers answered: %1").arg(stale.size()));
    for (const ResultCallback &callback : stale) {
        if (callback)
            callback(false);
    }
}

void KUserCertificationManager::onIdentityFinished(bool isFinish)
{
    broadcastCertificationInfo(isFinish);
}

bool KUserCertificationManager::showAuthPrivilegeWebWidget(QWidget *parent, const QString &url,
                                                           const QVariantMap &params, ResultCallback callback)
{
    // The address comes from a server answer and the page gets the suite's extension API: web pages only.
    const QUrl address(url, QUrl::TolerantMode);
    const QString scheme = address.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || address.host().isEmpty()) {
        SARTO_WARNING(QStringLiteral("refused address, scheme: %1").arg(scheme));
        if (callback)
            QMetaObject::invokeMethod(
                this, [callback] { callback(false); }, Qt::QueuedConnection);
        return false;
    }
    if (KAuthPrivilegeWebWidget *open = authPrivilegeWidget()) {
        m_authPrivilegeCallbacks->push_back(std::move(callback));
        bringToFront(open);
        SARTO_WARNING(QStringLiteral("has exist authPrivilegeWidget return"));
        return true;
    }
    // A closed dialog waiting for its deferred delete keeps its own callers.
    m_authPrivilegeCallbacks = std::make_shared<std::vector<ResultCallback>>();
    m_authPrivilegeCallbacks->push_back(std::move(callback));
    KSartoEntryContext::instance()->initResources();
    auto *dialog = new KAuthPrivilegeWebWidget(url, params, parent);
    m_authPrivilegeWidget = dialog;
    connect(dialog, &QObject::destroyed, this, [this, waiting = m_authPrivilegeCallbacks] {
        // Answered from the event loop, with the gate as context so that an unload drops them.
        std::vector<ResultCallback> callbacks;
        callbacks.swap(*waiting);
        for (ResultCallback &callback : callbacks) {
            if (callback)
                QMetaObject::invokeMethod(
                    this, [callback] { callback(false); }, Qt::QueuedConnection);
        }
    });
    dialog->showAndRaise();
    return false;
}

QPointer<KAuthPrivilegeWebWidget> KUserCertificationManager::authPrivilegeWidget() const
{
    if (m_authPrivilegeWidget && m_authPrivilegeWidget->isClosed())
        return nullptr;
    return m_authPrivilegeWidget;
}
