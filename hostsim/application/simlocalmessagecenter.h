#pragma once
// The simulated local message centre of the intranet edition.
#include "host/hostservices.h"
#include "simlocalmessageemitter.h"

class SimLocalMessageCenter : public HostLocalMessageCenter
{
public:
    static SimLocalMessageCenter *instance();

    // Null while the control API withholds the emitter.
    QObject *emitter() override;
    SimLocalMessageEmitter *simEmitter() { return &m_emitter; }

private:
    SimLocalMessageEmitter m_emitter;
};
