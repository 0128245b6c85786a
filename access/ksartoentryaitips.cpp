// The AI-tips object's life cycle and the signed-in user its flows check their answers against.
#include "ksartoentryaitips.h"
#include "access/dialogs/kprivilegeprivacywidget.h"
#include "host/hostaccountsdk.h"
#include "host/uikit/vanetoastwidget.h"
#include "module/ksartoentryutil.h"

KSartoEntryAiTips::KSartoEntryAiTips(QObject *parent) : QObject(parent)
{
    // The direct connection makes the emit in onQueryIsAcceptedProtocol run the handler at once,
    // on the same stack, so a dialog opened there is finished before the emit returns.
    connect(this, &KSartoEntryAiTips::sigHandleUserAitrigger, this, &KSartoEntryAiTips::onHandleUserAitrigger,
            Qt::DirectConnection);
}

KSartoEntryAiTips::~KSartoEntryAiTips()
{
    disconnect(m_pageWatch);
    // The toast has no parent and the consent dialogs hang on the host's window: none may outlive the
    // module's code.
    delete m_errorToast.data();
    for (const QPointer<KPrivilegePrivacyWidget> &dialog : qAsConst(m_consentDialogs)) {
        if (dialog) {
            disconnect(dialog, nullptr, this, nullptr);
            delete dialog.data();
        }
    }
}

QString KSartoEntryAiTips::signedInUserId()
{
    HostAccount *account = KSartoEntryUtil::sartoAccount();
    return account && account->isLoggedIn() ? account->userId() : QString();
}
