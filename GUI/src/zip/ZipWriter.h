#pragma once
// Writes a zip archive in one pass: per entry a local header and the
// deflated bytes, then the central directory and the end record on close.
//
// The archive is built in a temporary file beside the target and renamed
// over it only when close() has written everything, so a failed write never
// leaves a truncated or half-written file where the old one was. The first
// error (the file cannot be made, a write fails, too many entries, an entry
// or the archive past the 32-bit limits of the format) is kept; after it the
// writer writes nothing more, close() discards the temporary file and
// returns false, and the target stays as it was. Each error is also one
// "QZip: " line on Qt's warning output.
//
// One thread at a time; no ZIP64, encryption or data descriptors are written.

#include <QByteArray>
#include <QString>

#include <memory>

class ZipWriter {
public:
    explicit ZipWriter(const QString& fileName);
    // Closes first when close() was not called.
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Appends one deflated entry. The name is stored in the local 8-bit
    // encoding, cut to 65535 bytes with a warning. Nothing after close().
    void addFile(const QString& name, const QByteArray& data);
    // Writes the directory and the end record and renames the archive into
    // place. True when the whole archive reached the target; a second call
    // writes nothing and repeats the first result.
    bool close();

    // The first error, empty while there is none.
    QString errorString() const;

private:
    struct State;
    std::unique_ptr<State> d;
};
