#pragma once
// Reads whole entries of a zip archive by name. The central directory is
// read once, on the first request, and every size and offset is taken from
// it; entries followed by data descriptors therefore read normally.
//
// Every byte comes from a file a user did not write. A request returns the
// entry's exact bytes or an empty array, never part of an entry: the reader
// checks each entry against the file size before reading, refuses encrypted
// entries, ZIP64 values, entries past bounds::kMaxZipEntryBytes, deflated
// entries whose declared size is past bounds::fitsZipExpansion of their
// compressed size and, over its life, more than
// bounds::kMaxZipPackageBytes in all, inflates in steps that
// follow the real output (a lying size never makes a large allocation), and
// drops an entry whose data is corrupt, shorter or longer than declared or
// fails its CRC-32. Each refusal is one "QZip: " line on Qt's warning output;
// a missing entry is no error and is not reported.
//
// One thread at a time; the object may move between threads between calls.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ZipReader {
public:
    // Opens the file read-only; the directory is not read yet.
    explicit ZipReader(const QString& fileName);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // True while the file is open for reading.
    bool isReadable() const;
    // The uncompressed bytes of the first entry whose name equals `name`
    // exactly (case-sensitive; a leading "/" is part of the name), or empty.
    QByteArray fileData(const QString& name);
    // At most the first maxBytes bytes of that entry, inflating no further
    // than they need (the whole entry when it is shorter). A part cannot be
    // checked against the entry's CRC-32: callers read only what they can
    // read from a part (the start tag of an XML part). Counted against
    // bounds::kMaxZipPackageBytes like whole entries.
    QByteArray fileDataPrefix(const QString& name, qint64 maxBytes);
    // The same entry's bytes written straight into room the caller makes:
    // once every check that needs no data has passed, `place` is called
    // with the entry's size and returns room for that many bytes (or null
    // to give up). Returns the size, or -1 when the entry is missing,
    // refused or fails while it is read; the room then holds no usable
    // bytes and stays the caller's to free.
    qint64 fileDataInto(const QString& name, const std::function<char*(qint64)>& place);
    // The entry names in directory order, duplicates included.
    QStringList fileNames();
    void close();

private:
    struct State;
    std::unique_ptr<State> d;
};
