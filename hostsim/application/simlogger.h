#pragma once
// The simulated host logger: keeps every line, and stops a test whose module logged a session id.
#include "hostsim/control/logger.h"

class SimLogger
{
public:
    static SimLogger &instance();

    void write(const QString &level, const QString &tag, const QString &text);
    void reset();

    QList<hostsim::LogLine> lines;
    static bool recordsByDefault();

    bool recording = recordsByDefault();
    int written = 0;
    std::function<void(const hostsim::LogLine &)> secretHandler;
};
