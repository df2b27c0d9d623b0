/*
 * Deflates each entry whole in memory, writes it behind a local header and keeps a matching
 * central record for close(). addFile() must come before close(), which writes the kept records
 * and the end record, then commits. Both work on one State: a running offset says where the next
 * header goes, and the stored error turns later addFile() calls into no-ops and makes close()
 * return false. Sizes and offsets are checked as 64-bit values before they are narrowed into
 * header fields.
 */
#include "ZipWriter.h"

#include "ZipFormat.h"
#include "input_bounds.h"

#include <QDateTime>
#include <QSaveFile>

#include <vector>
#include <zlib.h>

using namespace zipformat;

namespace {

// Regular file, owner read and write (0100600), in the high half of the
// external attributes as Unix zip tools keep it.
constexpr std::uint32_t kExternalAttributes = 0x81800000u;
// The high byte, 3, marks the external attributes as Unix ones, so that readers take the mode bits
// from them.
constexpr std::uint16_t kVersionMadeByUnix = 0x0300;
// Version 2.0 of the format, the one deflated entries call for.
constexpr std::uint16_t kVersionNeeded = 20;

struct DosStamp {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};

// Packs local time into the two 16-bit DOS fields. An invalid clock or a year before 1980, which
// the date cannot hold, gives zeros in both.
DosStamp dosStamp(const QDateTime& now)
{
    DosStamp s;
    if (!now.isValid() || now.date().year() < 1980)
        return s;
    const QTime t = now.time();
    const QDate d = now.date();
    // Seconds are kept in steps of two: 13:45:30 gives 26624 + 1440 + 15 = 28079, and 13:45:31
    // gives the same.
    s.time = std::uint16_t(t.hour() * 2048 + t.minute() * 32 + t.second() / 2);
    s.date = std::uint16_t((d.year() - 1980) * 512 + d.month() * 32 + d.day());
    return s;
}

// Raw deflate (no zlib header) in one call, into a buffer zlib says is
// always large enough. False when zlib fails (memory).
bool deflateRaw(const QByteArray& data, QByteArray* out)
{
    z_stream zs{};
    // Negative window bits select raw deflate. The zeroed z_stream makes zlib use its own
    // allocator.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    const uLong bound = deflateBound(&zs, uLong(data.size()));
    out->resize(qsizetype(bound));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out->data());
    zs.avail_out = uInt(bound);
    const int rc = deflate(&zs, Z_FINISH);
    const uLong produced = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return false;
    // Cut from the bound to the real length, because addFile() takes the compressed size and the
    // next offset from the array's size.
    out->resize(qsizetype(produced));
    return true;
}

} // namespace

struct ZipWriter::State {
    QSaveFile device;
    // The central directory records of the entries written so far: the 46
    // fixed bytes followed by the name.
    std::vector<QByteArray> records;
    // Where the next local header, and finally the directory, goes.
    qint64 startOfDirectory = 0;
    // Until close() has run to its end without an error, result stays false.
    bool closed = false;
    bool result = false;
    QString error;

    // Only the first call has an effect. Cancelling makes the later commit() discard the file; the
    // device is not open when opening it was what failed.
    void fail(const QString& message)
    {
        if (!error.isEmpty())
            return;
        error = message;
        qWarning("%s", qPrintable(message));
        if (device.isOpen())
            device.cancelWriting();
    }

    bool write(const QByteArray& bytes)
    {
        if (device.write(bytes) == bytes.size())
            return true;
        fail(QStringLiteral("QZip: write failed: %1").arg(device.errorString()));
        return false;
    }
};

ZipWriter::ZipWriter(const QString& fileName) : d(std::make_unique<State>())
{
    d->device.setFileName(fileName);
    if (!d->device.open(QIODevice::WriteOnly))
        d->fail(QStringLiteral("QZip: cannot create the archive: %1").arg(d->device.errorString()));
}

ZipWriter::~ZipWriter()
{
    close();
}

QString ZipWriter::errorString() const
{
    return d->error;
}

void ZipWriter::addFile(const QString& name, const QByteArray& data)
{
    if (d->closed || !d->error.isEmpty())
        return;
    if (qint64(d->records.size()) >= bounds::kMaxZipEntries) {
        d->fail(QStringLiteral("QZip: too many entries for a zip archive"));
        return;
    }
    // Must precede deflateRaw() and crc32(), which receive the size as a uInt.
    if (data.size() > bounds::kMaxZipField) {
        d->fail(QStringLiteral("QZip: entry too large for a zip archive"));
        return;
    }

    QByteArray packed;
    if (!deflateRaw(data, &packed)) {
        d->fail(QStringLiteral("QZip: Z_MEM_ERROR: Not enough memory to compress file"));
        return;
    }

    QByteArray fileName = name.toLocal8Bit();
    // The name length field has 16 bits. The cut comes before the offset and both headers use the
    // size.
    if (fileName.size() > 0xFFFF) {
        qWarning("QZip: Filename too long, chopping it to 65535 characters");
        fileName.truncate(0xFFFF);
    }

    // Where the entry will end: a first entry with a 5-byte name and 100 packed bytes gives 0 + 30
    // + 5 + 100 = 135. Checked before any of the entry is written.
    const qint64 end = d->startOfDirectory + kLocalHeaderSize + fileName.size() + packed.size();
    if (packed.size() > bounds::kMaxZipField || end > bounds::kMaxZipField) {
        d->fail(QStringLiteral("QZip: archive too large for a zip file"));
        return;
    }

    const DosStamp stamp = dosStamp(QDateTime::currentDateTime());
    const std::uint32_t crc = std::uint32_t(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));

    // Fields not set below stay zero: no flags, extra field or comment.
    QByteArray record(kCentralHeaderSize, '\0');
    writeU32(record, 0, kCentralHeaderSignature);
    writeU16(record, kCentralVersionMadeBy, kVersionMadeByUnix);
    writeU16(record, kCentralVersionNeeded, kVersionNeeded);
    writeU16(record, kCentralMethod, kMethodDeflated);
    writeU16(record, kCentralTime, stamp.time);
    writeU16(record, kCentralDate, stamp.date);
    writeU32(record, kCentralCrc, crc);
    writeU32(record, kCentralCompressedSize, std::uint32_t(packed.size()));
    writeU32(record, kCentralUncompressedSize, std::uint32_t(data.size()));
    writeU16(record, kCentralNameLength, std::uint16_t(fileName.size()));
    writeU32(record, kCentralExternalAttributes, kExternalAttributes);
    writeU32(record, kCentralLocalOffset, std::uint32_t(d->startOfDirectory));

    // The local header repeats the central fields from "version needed" to
    // "extra field length", which lie 2 bytes further into the record.
    QByteArray local(kLocalHeaderSize, '\0');
    writeU32(local, 0, kLocalHeaderSignature);
    // Needs the finished record. Both ranges are 26 bytes, so the header keeps its size; the CRC,
    // for one, moves from offset 16 to 14.
    local.replace(4, kLocalHeaderSize - 4, record.mid(kCentralVersionNeeded, kLocalHeaderSize - 4));

    if (!d->write(local) || !d->write(fileName) || !d->write(packed))
        return;
    d->startOfDirectory = end;
    d->records.push_back(record + fileName);
}

bool ZipWriter::close()
{
    if (d->closed)
        return d->result;
    // Set before the work, so a repeated call, also after a failure, returns the stored result.
    d->closed = true;
    if (!d->error.isEmpty()) {
        d->device.commit();   // discards the temporary file after cancelWriting
        return false;
    }

    qint64 directorySize = 0;
    for (const QByteArray& record : d->records) {
        if (!d->write(record))
            break;
        directorySize += record.size();
    }
    // The records are already written here, but fail() cancels the file, so commit() discards
    // them.
    if (d->error.isEmpty() && d->startOfDirectory + directorySize > bounds::kMaxZipField)
        d->fail(QStringLiteral("QZip: archive too large for a zip file"));
    if (d->error.isEmpty()) {
        QByteArray end(kEndRecordSize, '\0');
        writeU32(end, 0, kEndRecordSignature);
        writeU16(end, kEndEntriesOnDisk, std::uint16_t(d->records.size()));
        writeU16(end, kEndEntries, std::uint16_t(d->records.size()));
        writeU32(end, kEndDirectorySize, std::uint32_t(directorySize));
        writeU32(end, kEndDirectoryOffset, std::uint32_t(d->startOfDirectory));
        // The return value can be dropped: a failed write is kept in error, which decides the
        // result below.
        d->write(end);
    }
    // Runs after a failure too, since it is what removes the cancelled temporary file.
    const bool committed = d->device.commit();
    if (d->error.isEmpty() && !committed)
        d->fail(QStringLiteral("QZip: cannot save the archive: %1").arg(d->device.errorString()));
    d->result = d->error.isEmpty();
    return d->result;
}
