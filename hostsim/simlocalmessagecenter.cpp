/*
 * Hands out the emitter only while its service is marked available.
 */
#include "simlocalmessagecenter.h"
#include "hostsimstate.h"

QObject *SimLocalMessageCenter::emitter()
{
    return HostSimState::instance().available(hostsim::Service::LocalMessageEmitter) ? &m_emitter : nullptr;
}
