#pragma once
// The simulated settings stores: values by full key "<store>/<groups>/<key>", optionally kept in a file.
#include "hostsim/simmapfile.h"

class SimSettings
{
public:
    static SimSettings &instance();

    SimMapFile values;
};
