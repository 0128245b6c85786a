// The AI-tips object's life cycle and the signed-in user its flows check their answers against.
#include "ksartoentryaitips.h"
#include "host/hostaccountsdk.h"
#include "host/uikit/vanetoastwidget.h"
#include "module/ksartoentryutil.h"

KSartoEntryAiTips::KSartoEntryAiTips(QObject *parent) : QObject(parent)
{
    connect(this, &KSartoEntryAiTips::sigHandleUserAitrigger, this, &KSartoEntryAiTips::onHandleUserAitrigger,
            Qt::DirectConnection);
}

KSartoEntryAiTips::~KSartoEntryAiTips()
{
    disconnect(m_pageWatch);
    // The toast has no parent; it must not outlive the module's code.
    delete m_errorToast.data();
}

QString KSartoEntryAiTips::signedInUserId()
{
    HostAccount *account = KSartoEntryUtil::sartoAccount();
    return account && account->isLoggedIn() ? account->userId() : QString();
}
