#pragma once
// What the benchmarks report besides time: the diagnostics the code under
// test logs, counted instead of printed, and the peak resident memory.

#include <QString>
#include <QtGlobal>

#include <sys/resource.h>

// Messages seen by countMessage since the start.
inline long g_messages = 0;

// A message handler for qInstallMessageHandler that only counts.
inline void countMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
    ++g_messages;
}

inline long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;   // KiB on Linux
}
