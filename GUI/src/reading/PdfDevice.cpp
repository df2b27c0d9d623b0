/*
 * Serves reads and writes from a memory array or a QFile, with m_fileMode choosing the branch and
 * a separate position kept for each. File reads go through one window that FillFileBuffer reloads
 * at m_filePos. The file's own position is not relied on, so refills and writes seek first.
 * Writing, opening and closing a file drop the window, so later reads load fresh bytes.
 */
#include "PdfDevice.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
constexpr std::int64_t kWindowBytes = 64 * 1024;
}

PdfDevice::PdfDevice() = default;

PdfDevice::PdfDevice(QByteArray bytes) : m_memory(std::move(bytes)) {}

PdfDevice::~PdfDevice()
{
    if (m_fileMode) m_file.close();
}

bool PdfDevice::FillFileBuffer()
{
    // A window that still covers m_filePos is kept; otherwise the new one starts exactly at that
    // position.
    if (m_filePos >= m_windowStart && m_filePos < m_windowStart + m_window.size()) return true;
    if (!m_file.seek(m_filePos)) { m_window.clear(); return false; }
    m_window.resize(kWindowBytes);
    const qint64 got = m_file.read(m_window.data(), kWindowBytes);
    // A short read trims the window to the bytes received. At the end or on an error it is left
    // empty, which makes Read and GetCharSlow stop.
    m_window.resize(got > 0 ? int(got) : 0);
    m_windowStart = m_filePos;
    return !m_window.isEmpty();
}

void PdfDevice::DropFileBuffer()
{
    m_window.clear();
    m_windowStart = 0;
}

int PdfDevice::Read(char* buffer, int n)
{
    int done = 0;
    if (n > 0) {
        if (m_fileMode) {
            // With a window starting at 0 and m_filePos at 65500, a request for 100 bytes copies
            // 36, refills at 65536 and copies the other 64.
            while (done < n && FillFileBuffer()) {
                const std::int64_t at = m_filePos - m_windowStart;
                const int take = int(std::min<std::int64_t>(n - done, m_window.size() - at));
                std::memcpy(buffer + done, m_window.constData() + at, size_t(take));
                done += take;
                m_filePos += take;
            }
        } else {
            const std::int64_t left = std::max<std::int64_t>(0, m_memory.size() - m_memPos);
            done = int(std::min<std::int64_t>(n, left));
            if (done > 0) std::memcpy(buffer, m_memory.constData() + m_memPos, size_t(done));
            m_memPos += done;
        }
    }
    m_lastCount = done;
    m_bytesRead += done;
    return done;
}

int PdfDevice::GetCharSlow()
{
    // GetChar has already tried the memory buffer, so in this mode only its end leads here.
    if (!m_fileMode) {
        m_lastCount = 0;
        return 0;
    }
    if (!FillFileBuffer()) { m_lastCount = 0; return 0; }
    m_lastCount = 1;
    ++m_bytesRead;
    return static_cast<unsigned char>(m_window.constData()[m_filePos++ - m_windowStart]);
}

void PdfDevice::PutChar(int c)
{
    // Write overwrites the last count; putting it back keeps the outcome of the preceding call for
    // GetLastCount.
    const int saved = m_lastCount;
    char b = char(c);
    int one = 1;
    Write(&b, one);
    m_lastCount = saved;
}

int PdfDevice::Write(const char* buffer, int& length)
{
    int done = 0;
    if (length > 0) {
        if (m_fileMode) {
            DropFileBuffer();
            if (m_file.seek(m_filePos)) {
                const qint64 w = m_file.write(buffer, length);
                done = w > 0 ? int(w) : 0;
                m_filePos += done;
                m_fileSize = std::max(m_fileSize, m_filePos);
            }
        } else {
            const std::int64_t end = m_memPos + length;
            // Doubling spares small writes a reallocation each time: at capacity 1000, a write
            // ending at 1001 reserves 2000.
            if (end > m_memory.capacity()) m_memory.reserve(std::max<std::int64_t>(end, 2 * m_memory.capacity()));
            // The size only grows, so overwriting in the middle keeps the bytes behind it.
            if (end > m_memory.size()) m_memory.resize(end);
            std::memcpy(m_memory.data() + m_memPos, buffer, size_t(length));
            m_memPos = end;
            done = length;
        }
    }
    m_lastCount = done;
    m_bytesRead += done;
    return done;
}

int PdfDevice::WriteString(const char* text)
{
    int length = text ? int(std::strlen(text)) : 0;
    return Write(text, length);
}

std::int64_t PdfDevice::Size() const
{
    return m_fileMode ? m_fileSize : m_memory.size();
}

std::int64_t PdfDevice::Seek(std::int64_t pos)
{
    if (pos < 0) pos = 0;
    // A file position may lie past the end, where reads yield nothing. A memory position is held
    // to the size, so Write leaves no gap.
    if (m_fileMode) {
        m_filePos = pos;
        return m_filePos;
    }
    m_memPos = std::min<std::int64_t>(pos, m_memory.size());
    return m_memPos;
}

void PdfDevice::Close()
{
    if (m_fileMode) {
        m_file.close();
        DropFileBuffer();
        m_fileMode = false;
        m_filePos = 0;
        m_memPos = 0;
    } else {
        m_memPos = 0;
    }
}

bool PdfDevice::Open(QIODevice::OpenMode& mode)
{
    if (m_fileMode) m_file.close();
    DropFileBuffer();
    if (!m_file.open(mode)) {
        if (m_fileMode) { m_fileMode = false; }
        return false;
    }
    m_fileMode = true;
    m_filePos = 0;
    m_fileSize = m_file.size();
    return true;
}

bool PdfDevice::SetFileName(const QString& name)
{
    if (m_fileMode) m_file.close();
    // Cleared before Open, which would otherwise close the file again.
    m_fileMode = false;
    DropFileBuffer();
    m_file.setFileName(name);
    QIODevice::OpenMode mode = QIODevice::ReadOnly;
    return Open(mode);
}

QByteArray PdfDevice::ReadAll()
{
    QByteArray out;
    const std::int64_t left = Size() - Pos();
    if (left <= 0) { m_lastCount = 0; return out; }
    if (!m_fileMode) {
        out = m_memory.mid(m_memPos);
        m_memPos = m_memory.size();
        m_bytesRead += out.size();
        m_lastCount = int(std::min<std::int64_t>(out.size(), INT32_MAX));
        return out;
    }
    out.resize(left);
    const int got = Read(out.data(), int(std::min<std::int64_t>(left, INT32_MAX)));
    // The file may give fewer bytes than its recorded size promised, so the array is cut to what
    // arrived.
    out.resize(got);
    return out;
}
