#include "kagreeprotocol.h"
#include "ipc/knimbekagreeprotocolhandler.h"
#include "kusercertificationmanager.h"
#include "module/kanswerchannel.h"
#include "module/ksartoentrylog.h"
#include <QObject>

namespace
{
const char *const kAnswerSlot = "onAgreeProtocolRpcComplete";
const char *const kAnswerSignature = "onAgreeProtocolRpcComplete(int,bool,QString,QString)";
} // namespace

void agreeProtocolIds(QObject *receiver, const QStringList &ids)
{
    if (ids.isEmpty())
        return;
    const QString joined = ids.join(QLatin1Char(','));
    if (ids.contains(QString())) {
        // The failure a handler gives when it cannot send: an "ok" here would end a dialog as accepted.
        SARTO_WARNING(QStringLiteral("empty agreement id, not sent: %1").arg(joined));
        KAnswerChannel(receiver, QString::fromLatin1(kAnswerSlot)).answer(0, false, QString(), joined);
        return;
    }

    auto *handler = new KSartoNimbek::KNimbekAgreeProtocolHandler(joined);
    // Owned by the gate so that an unload takes a request still in flight with it; it deletes itself after
    // its one answer.
    handler->setParent(KUserCertificationManager::instance());
    // Looked up first: a connect by name to a missing slot would only tell Qt's own log.
    if (receiver && receiver->metaObject()->indexOfSlot(kAnswerSignature) >= 0)
        QObject::connect(handler, SIGNAL(rpcComplete(int, bool, QString, QString)), receiver,
                         SLOT(onAgreeProtocolRpcComplete(int, bool, QString, QString)));
    else
        SARTO_WARNING(QStringLiteral("receiver has no slot %1, the request still goes")
                          .arg(QString::fromLatin1(kAnswerSlot)));
    handler->start();
}
