#pragma once
// The reader's one byte source and sink: a file or a growable memory buffer,
// with a last-count field telling how many bytes the last Read, GetChar,
// Write or WriteString moved. Positions and sizes are 64-bit.
//
// A new device is in memory mode, empty. SetFileName switches it to a file
// opened read-only; when that fails it stays an empty memory device. Decoders
// build a memory device, write into it, then Close (rewind) it.

#include <QByteArray>
#include <QFile>
#include <QIODevice>

#include <cstdint>

class PdfDevice {
public:
    PdfDevice();
    // A memory device holding `bytes` (shared, not copied), rewound.
    explicit PdfDevice(QByteArray bytes);
    ~PdfDevice();
    PdfDevice(const PdfDevice&) = delete;
    PdfDevice& operator=(const PdfDevice&) = delete;

    int Read(char* buffer, int n);
    // 0..255; test GetLastCount() < 1 for the end. A byte of the memory or
    // of the file's read-ahead window is taken here, in line: the lexer
    // asks for every byte of the file this way.
    int GetChar()
    {
        if (!m_fileMode) {
            if (m_memPos >= 0 && m_memPos < m_memory.size()) {
                m_lastCount = 1;
                ++m_bytesRead;
                return static_cast<unsigned char>(m_memory.constData()[m_memPos++]);
            }
        } else if (m_filePos >= m_windowStart && m_filePos < m_windowStart + m_window.size()) {
            m_lastCount = 1;
            ++m_bytesRead;
            return static_cast<unsigned char>(m_window.constData()[m_filePos++ - m_windowStart]);
        }
        return GetCharSlow();
    }
    void PutChar(int c);
    int Write(const char* buffer, int& length);
    int WriteString(const char* text);
    // The bytes held; for a file, its size when it was opened (grown by
    // writes through the device), asked of the system once.
    std::int64_t Size() const;
    std::int64_t Pos() const { return m_fileMode ? m_filePos : m_memPos; }
    std::int64_t Seek(std::int64_t pos);
    void Close();
    bool Open(QIODevice::OpenMode& mode);
    bool SetFileName(const QString& name);
    int GetLastCount() const { return m_lastCount; }
    // Bytes handed out by Read, GetChar and ReadAll since the device was
    // made: the reading work done on it, which tests of work bounds count.
    std::int64_t BytesRead() const { return m_bytesRead; }
    bool IsFileMode() const { return m_fileMode; }
    // The descriptor of the open file in file mode, else -1.
    int FileHandle() const { return m_fileMode ? m_file.handle() : -1; }

    // Memory mode only: the bytes held (empty in file mode).
    const QByteArray& Buffer() const { return m_memory; }
    // Reads everything from the current position to the end.
    QByteArray ReadAll();

private:
    // GetChar past the memory's end or outside the file's window.
    int GetCharSlow();
    bool FillFileBuffer();
    void DropFileBuffer();

    // memory mode
    QByteArray m_memory;
    std::int64_t m_memPos = 0;
    // file mode: reads go through a read-ahead window of the file
    QFile m_file;
    QByteArray m_window;
    std::int64_t m_windowStart = 0;
    std::int64_t m_filePos = 0;
    std::int64_t m_fileSize = 0;
    bool m_fileMode = false;
    int m_lastCount = -1;
    std::int64_t m_bytesRead = 0;
};
