#pragma once
// Small helpers the benchmarks share: medians of repeated runs and this process's memory.

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <vector>

namespace bench {

// The median wall time of runs calls of step, in milliseconds.
template <typename Step>
double Median(int runs, Step step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A field of /proc/self/status (VmRSS:, VmHWM:) in bytes.
inline qint64 StatusBytes(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// Starts the peak resident memory (VmHWM) anew from the present.
inline void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace bench
