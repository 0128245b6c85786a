#include "kusercertificationmanager.h"
#include "host/hostaccountsdk.h"
#include "host/hostapplication.h"
#include "kaiprotocoltask.h"
#include "kgatecache.h"
#include "module/ksartoentrylog.h"
#include <QSet>
#include <memory>

namespace
{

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
    // The module may be unloaded with queries and agree requests in flight: their tasks, handlers and
    // callback wrappers go with it, while its code is mapped; the callbacks they hold are dropped uncalled.
    qDeleteAll(findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly));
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

void KUserCertificationManager::showProtocolWidgetImpl(QWidget *parent, QString source)
{
    Q_UNUSED(parent)
    Q_UNUSED(source)
    SARTO_NOT_AVAILABLE();
}

void KUserCertificationManager::showUserCertificationWidgetImpl(QWidget *parent, QString source)
{
    Q_UNUSED(parent)
    Q_UNUSED(source)
    SARTO_NOT_AVAILABLE();
}

void KUserCertificationManager::broadcastCertificationInfo(bool isFinish)
{
    Q_UNUSED(isFinish)
    SARTO_NOT_AVAILABLE();
}

void KUserCertificationManager::onIdentityFinished(bool isFinish)
{
    Q_UNUSED(isFinish)
    SARTO_NOT_AVAILABLE();
}
