#pragma once
// The simulated host's log as texts, for checks on whole lines and their order (countLogs matches parts).
#include "hostsim/control/logger.h"
#include <QStringList>

inline QStringList logTexts()
{
    QStringList texts;
    for (const hostsim::LogLine &line : hostsim::logLines())
        texts.append(line.text);
    return texts;
}

inline bool hasLog(const QString &line)
{
    return logTexts().contains(line);
}
