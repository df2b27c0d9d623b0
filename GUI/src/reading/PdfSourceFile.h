#pragma once
// The file a parser opened, kept so that stream bytes can be read again
// after the parser is gone: a save writes pictures back as the file stored
// them, reading their bytes only then.
//
// It holds a descriptor of its own on the file the parser opened, so a file
// renamed over (a save to the same name) or deleted since still reads as it
// was. A file written over in place is noticed by its size and modification
// time, taken when the parser had read the file's structure: it then reads
// nothing, and the caller writes what it has instead.
//
// One file as it is on disk is one source: a second parser over the same
// file, unchanged (an import of pages from a file already open or imported),
// is given the source the first was, so that what both read from it is one
// object of a save.
//
// Threads: the state is fixed once made and reads are positioned (no shared
// offset), so any thread may read, while the parser also reads the file.
// keep() may be called from any thread.

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <memory>

class PdfDecryptor;

// Where one stream's bytes lie in its file.
struct PdfStreamPlace {
    std::int64_t offset = 0;
    std::int64_t length = 0;
    int objectNumber = 0;
    int generation = 0;
    bool encrypted = false;    // decrypted with the object's key when read
};

class PdfSourceFile {
public:
    // The file open on `handle` (a descriptor of its own is taken), with the
    // security handler its streams are decrypted with (null for a file in
    // the clear); null when the handle cannot be kept. The source still kept
    // for the same file with the same size and modification time, when
    // there is one, encrypted alike.
    static std::shared_ptr<const PdfSourceFile> keep(int handle, std::shared_ptr<const PdfDecryptor> decryptor);
    ~PdfSourceFile();
    PdfSourceFile(const PdfSourceFile&) = delete;
    PdfSourceFile& operator=(const PdfSourceFile&) = delete;

    // The stream's bytes as stored, decrypted: empty when the file has
    // changed since it was opened, or cannot give them all.
    QByteArray read(const PdfStreamPlace& place) const;
    // The same into *out, telling a stream that holds nothing (a length of
    // 0, or encrypted bytes that decrypt to nothing) from one that cannot be
    // read: false only for the second.
    bool read(const PdfStreamPlace& place, QByteArray* out) const;
    // False once the file was written over in place.
    bool unchanged() const;

private:
    PdfSourceFile() = default;

    int m_handle = -1;
    std::shared_ptr<const PdfDecryptor> m_decryptor;
    // The file as it was: size and modification time.
    std::int64_t m_size = 0;
    mutable std::atomic<bool> m_changeLogged {false};
    std::int64_t m_modifiedSeconds = 0;
    long m_modifiedNanoseconds = 0;
};
