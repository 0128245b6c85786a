#pragma once
#include "../host/hostservices.h"

class SimAppObject : public HostAppObject
{
};
