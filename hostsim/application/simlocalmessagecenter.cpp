/*
 * Shares one message centre across the process and lets a test raise its signals. The test
 * functions go through simEmitter, so they still reach the emitter while emitter() returns null.
 */
#include "simlocalmessagecenter.h"
#include "hostsim/control/localmessages.h"
#include "simapplication.h"

SimLocalMessageCenter *SimLocalMessageCenter::instance()
{
    static auto *centre = new SimLocalMessageCenter;
    return centre;
}

QObject *SimLocalMessageCenter::emitter()
{
    return SimApplication::instance().available(hostsim::Service::LocalMessageEmitter) ? &m_emitter : nullptr;
}

void hostsim::notifyLocalLoginChanged()
{
    SimLocalMessageCenter::instance()->simEmitter()->emitLoginStatusChanged();
}

void hostsim::notifyLocalMessage(const QString &message)
{
    SimLocalMessageCenter::instance()->simEmitter()->emitLocalMsg(message);
}
