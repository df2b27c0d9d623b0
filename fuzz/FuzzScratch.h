#pragma once
// A scratch file per process for the fuzz bodies that open files by name,
// removed when the holder ends.

#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

class FuzzScratchFile {
public:
    FuzzScratchFile(const char* tag, const char* data, std::size_t size)
        : m_name(QDir::tempPath() + QStringLiteral("/quill-fuzz-%1-%2.pdf").arg(QLatin1String(tag)).arg(qint64(::getpid())))
    {
        QFile f(m_name);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(data, qint64(size));
    }
    ~FuzzScratchFile() { QFile::remove(m_name); }
    FuzzScratchFile(const FuzzScratchFile&) = delete;
    FuzzScratchFile& operator=(const FuzzScratchFile&) = delete;

    const QString& name() const { return m_name; }

private:
    QString m_name;
};
