#pragma once
// How far this process's resident memory rose during a piece of work, read
// from Linux's /proc: the high-water mark is reset to what is resident when
// a PeakResidentGrowth is made, and read back by bytes(). Memory a step
// allocates and fills counts; memory it only reserves does not.

#include <QByteArray>
#include <QFile>

#include <cstdint>

class PeakResidentGrowth {
public:
    PeakResidentGrowth()
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        m_valid = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
        reset.close();
        m_start = field("VmRSS:");
    }

    // False when the kernel did not let the mark be reset.
    bool valid() const { return m_valid && m_start >= 0; }

    // The peak since construction minus what was resident then.
    std::int64_t bytes() const { return field("VmHWM:") - m_start; }

private:
    // A "Name:   N kB" line of /proc/self/status, in bytes; -1 when absent.
    static std::int64_t field(const char* name)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(name))
                return line.mid(int(qstrlen(name))).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return -1;
    }

    bool m_valid = false;
    std::int64_t m_start = -1;
};
