/*
 * Owns the emitter; simEmitter() returns it even while emitter() gives null.
 */
#pragma once
#include "host/hostservices.h"
#include "simlocalmessageemitter.h"

class SimLocalMessageCenter : public HostLocalMessageCenter
{
public:
    QObject *emitter() override;
    SimLocalMessageEmitter *simEmitter() { return &m_emitter; }

private:
    SimLocalMessageEmitter m_emitter;
};
