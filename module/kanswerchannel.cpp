/*
 * Posts an answer to the receiver's slot by name; Qt copies the queued arguments, so the caller's
 * values may go at once.
 */
#include "kanswerchannel.h"

KAnswerChannel::KAnswerChannel(QObject *receiver, const QString &slotName)
    : m_receiver(receiver), m_slotName(slotName)
{
}

bool KAnswerChannel::invoke(std::initializer_list<QGenericArgument> args) const
{
    if (!isValid())
        return false;
    // Places left unfilled stay default-constructed, which invokeMethod reads as no argument.
    QGenericArgument a[4];
    int i = 0;
    for (const QGenericArgument &arg : args)
        a[i++] = arg;
    const QByteArray slot = m_slotName.toUtf8();
    return QMetaObject::invokeMethod(m_receiver.data(), slot.constData(), Qt::QueuedConnection, a[0], a[1],
                                     a[2], a[3]);
}
