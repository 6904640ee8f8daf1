#pragma once

#include <QProcess>

// Whether the process has ended within the bound. QProcess::waitForFinished answers false for a
// process the event loop already saw end, so that case is checked first.
inline bool processEnded(QProcess& process, int bound)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(bound);
}
