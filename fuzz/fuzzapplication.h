#pragma once
// The one host application of a fuzz process, made by the first input and kept for the whole run.
#include "host/hostapplication.h"

inline HostApplication &fuzzApplication(const char *name)
{
    static int argc = 1;
    static char *argv[] = {const_cast<char *>(name), nullptr};
    static HostApplication *app = new HostApplication(argc, argv);
    return *app;
}
