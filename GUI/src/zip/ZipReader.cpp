#include "ZipReader.h"

#include "ZipFormat.h"
#include "input_bounds.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <vector>
#include <zlib.h>

using namespace zipformat;

namespace {

// One central directory record: the 46 fixed bytes as they stand in the
// file, then the name.
struct Entry {
    QByteArray header;
    QString name;
};

// Inflation grows its output by at most this much per step.
constexpr qint64 kInflateStep = qint64(1) << 20;

enum class Inflated { Ok, DataError, MemoryError };

// Raw deflate data into exactly `expected` bytes. Output beyond that, or a
// stream that ends short of it, is a data error. With a `prefix` of 0 or
// more, inflation stops once that many bytes are out and they are the
// result (Ok); a stream that ends before is judged as a whole.
Inflated inflateRaw(const QByteArray& packed, qint64 expected, QByteArray* out, qint64 prefix = -1)
{
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return Inflated::MemoryError;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    zs.avail_in = uInt(packed.size());

    // One byte past the declared size shows an entry that lies about it.
    const qint64 limit = expected + 1;
    qint64 produced = 0;
    Inflated result = Inflated::DataError;
    for (;;) {
        if (produced == qint64(out->size())) {
            if (produced == limit)
                break;   // more output than declared
            // Grow with the real output, never past the declared size + 1.
            const qint64 grow = std::clamp<qint64>(produced, 4096, kInflateStep);
            const qint64 next = std::min(limit, produced + grow);
            if (out->capacity() < next)
                out->reserve(qsizetype(std::min(limit, std::max(next, 2 * qint64(out->capacity())))));
            out->resize(qsizetype(next));
        }
        zs.next_out = reinterpret_cast<Bytef*>(out->data() + produced);
        zs.avail_out = uInt(out->size() - produced);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        produced = out->size() - zs.avail_out;
        if (prefix >= 0 && produced >= prefix && rc != Z_STREAM_END && rc != Z_MEM_ERROR
            && (rc == Z_OK || rc == Z_BUF_ERROR)) {
            produced = prefix;
            result = Inflated::Ok;
            break;
        }
        if (rc == Z_STREAM_END) {
            result = produced == expected ? Inflated::Ok : Inflated::DataError;
            break;
        }
        if (rc == Z_MEM_ERROR) {
            result = Inflated::MemoryError;
            break;
        }
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_out == 0))
            break;   // corrupt data, a dictionary request, or input ran out
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            break;   // all input used and the stream did not end
    }
    inflateEnd(&zs);
    out->resize(qsizetype(produced));
    return result;
}

// Raw deflate data into exactly `size` bytes at `out`: a stream that ends
// short of them or holds more is a data error.
Inflated inflateInto(const QByteArray& packed, qint64 size, char* out)
{
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return Inflated::MemoryError;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    zs.avail_in = uInt(packed.size());
    zs.next_out = reinterpret_cast<Bytef*>(out);
    zs.avail_out = uInt(size);
    int rc = inflate(&zs, Z_FINISH);
    if (rc == Z_BUF_ERROR && zs.avail_out == 0) {
        // The room is full: the stream must end here, with no byte more.
        Bytef extra = 0;
        zs.next_out = &extra;
        zs.avail_out = 1;
        rc = inflate(&zs, Z_FINISH);
        if (rc == Z_STREAM_END && zs.avail_out == 0)
            rc = Z_DATA_ERROR;
    }
    const bool whole = rc == Z_STREAM_END && qint64(zs.total_out) == size;
    inflateEnd(&zs);
    if (rc == Z_MEM_ERROR)
        return Inflated::MemoryError;
    return whole ? Inflated::Ok : Inflated::DataError;
}

std::uint32_t crcOf(const char* data, qint64 size)
{
    return std::uint32_t(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data), uInt(size)));
}

} // namespace

struct ZipReader::State {
    QFile device;
    bool scanNeeded = true;
    std::vector<Entry> entries;
    // Index of the first entry of each name.
    QHash<QString, int> firstByName;
    qint64 bytesReturned = 0;

    void scanFiles();
    void readIndex();
    bool readAt(qint64 offset, qint64 length, QByteArray* out);

    // Where an entry's data lies and what it declares, once every check
    // that needs no data has passed.
    struct Located {
        std::uint32_t crc = 0, packedSize = 0, size = 0;
        std::uint16_t method = 0;
        qint64 dataStart = 0;
        qint64 wanted = 0;   // bytes to return: the size, or the prefix
    };
    // False (with its "QZip: " line, none for a missing entry) when the
    // entry is missing or refused.
    bool locate(const QString& name, qint64 prefix, Located* out);
    // The entry's bytes, or with `prefix` >= 0 at most its first `prefix`
    // bytes (see fileDataPrefix).
    QByteArray readEntry(const QString& name, qint64 prefix);
    // See fileDataInto.
    qint64 readEntryInto(const QString& name, const std::function<char*(qint64)>& place);
};

bool ZipReader::State::readAt(qint64 offset, qint64 length, QByteArray* out)
{
    if (offset < 0 || length < 0 || offset > device.size() || length > device.size() - offset)
        return false;
    if (!device.seek(offset))
        return false;
    *out = device.read(length);
    return out->size() == length;
}

void ZipReader::State::scanFiles()
{
    readIndex();
    // The first entry of a name wins: walk backwards so it is inserted last.
    for (int i = int(entries.size()) - 1; i >= 0; --i)
        firstByName.insert(entries[std::size_t(i)].name, i);
}

// The central directory into `entries`; a damaged index keeps the records
// read before the damage.
void ZipReader::State::readIndex()
{
    if (!device.isOpen() && !device.open(QIODevice::ReadOnly))
        return;
    if (!device.isReadable())
        return;
    scanNeeded = false;

    QByteArray bytes;
    if (!readAt(0, 4, &bytes) || readU32(bytes, 0) != kLocalHeaderSignature) {
        qWarning("QZip: not a zip file!");
        return;
    }

    // The end record nearest the end of the file, within the largest comment.
    const qint64 fileSize = device.size();
    const qint64 tailStart = std::max<qint64>(0, fileSize - kMaxEndSearch);
    QByteArray tail;
    if (!readAt(tailStart, fileSize - tailStart, &tail)) {
        qWarning("QZip: EndOfDirectory not found");
        return;
    }
    qint64 at = -1;
    int after = 0;   // bytes between the end record and the end of the file
    for (qint64 pos = qint64(tail.size()) - kEndRecordSize; pos >= 0; --pos, ++after) {
        if (readU32(tail, int(pos)) == kEndRecordSignature) {
            at = pos;
            break;
        }
    }
    if (at < 0) {
        qWarning("QZip: EndOfDirectory not found");
        return;
    }
    const QByteArray end = tail.mid(qsizetype(at), kEndRecordSize);
    const std::uint16_t count = readU16(end, kEndEntries);
    const std::uint32_t directorySize = readU32(end, kEndDirectorySize);
    const std::uint32_t directoryOffset = readU32(end, kEndDirectoryOffset);
    if (readU16(end, kEndCommentLength) != after)
        qWarning("QZip: failed to parse zip file.");
    if (count == kZip64Marker16 || directorySize == kZip64Marker32 || directoryOffset == kZip64Marker32) {
        qWarning("QZip: ZIP64 archives are not supported");
        return;
    }

    if (!device.seek(directoryOffset)) {
        qWarning("QZip: Failed to read complete header, index may be incomplete");
        return;
    }
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        Entry entry;
        entry.header = device.read(kCentralHeaderSize);
        if (entry.header.size() != kCentralHeaderSize) {
            qWarning("QZip: Failed to read complete header, index may be incomplete");
            return;
        }
        if (readU32(entry.header, 0) != kCentralHeaderSignature) {
            qWarning("QZip: invalid header signature, index may be incomplete");
            return;
        }
        const int nameLength = readU16(entry.header, kCentralNameLength);
        const int extraLength = readU16(entry.header, kCentralExtraLength);
        const int commentLength = readU16(entry.header, kCentralCommentLength);
        const QByteArray name = device.read(nameLength);
        if (name.size() != nameLength) {
            qWarning("QZip: Failed to read filename from zip index, index may be incomplete");
            return;
        }
        if (device.read(extraLength).size() != extraLength) {
            qWarning("QZip: Failed to read extra field in zip file, skipping file, index may be incomplete");
            return;
        }
        if (device.read(commentLength).size() != commentLength) {
            qWarning("QZip: Failed to read read file comment, index may be incomplete");
            return;
        }
        entry.name = QString::fromLocal8Bit(name);
        entries.push_back(std::move(entry));
    }
}

ZipReader::ZipReader(const QString& fileName) : d(std::make_unique<State>())
{
    d->device.setFileName(fileName);
    d->device.open(QIODevice::ReadOnly);
}

ZipReader::~ZipReader() = default;

bool ZipReader::isReadable() const
{
    return d->device.isOpen() && d->device.isReadable();
}

void ZipReader::close()
{
    d->device.close();
}

QStringList ZipReader::fileNames()
{
    if (d->scanNeeded)
        d->scanFiles();
    QStringList names;
    names.reserve(qsizetype(d->entries.size()));
    for (const Entry& e : d->entries)
        names.append(e.name);
    return names;
}

QByteArray ZipReader::fileData(const QString& name)
{
    return d->readEntry(name, -1);
}

QByteArray ZipReader::fileDataPrefix(const QString& name, qint64 maxBytes)
{
    return d->readEntry(name, std::max<qint64>(0, maxBytes));
}

qint64 ZipReader::fileDataInto(const QString& name, const std::function<char*(qint64)>& place)
{
    return d->readEntryInto(name, place);
}

bool ZipReader::State::locate(const QString& name, qint64 prefix, Located* out)
{
    if (scanNeeded)
        scanFiles();
    const auto found = firstByName.constFind(name);
    if (found == firstByName.constEnd() || !device.isOpen() || !device.isReadable())
        return false;
    const QByteArray& header = entries[std::size_t(*found)].header;

    const std::uint16_t flags = readU16(header, kCentralFlags);
    out->crc = readU32(header, kCentralCrc);
    out->packedSize = readU32(header, kCentralCompressedSize);
    out->size = readU32(header, kCentralUncompressedSize);
    const std::uint32_t localOffset = readU32(header, kCentralLocalOffset);
    if (out->packedSize == kZip64Marker32 || out->size == kZip64Marker32 || localOffset == kZip64Marker32) {
        qWarning("QZip: ZIP64 entry not supported");
        return false;
    }

    QByteArray local;
    if (!readAt(localOffset, kLocalHeaderSize, &local)) {
        qWarning("QZip: entry lies past the end of the file");
        return false;
    }
    if ((flags | readU16(local, kLocalFlags)) & kFlagEncrypted) {
        qWarning("QZip: encrypted entry not supported");
        return false;
    }
    if (qint64(out->size) > bounds::kMaxZipEntryBytes || qint64(out->packedSize) > bounds::kMaxZipEntryBytes) {
        qWarning("QZip: entry too large");
        return false;
    }
    out->wanted = prefix >= 0 ? std::min<qint64>(prefix, out->size) : qint64(out->size);
    if (bytesReturned + out->wanted > bounds::kMaxZipPackageBytes) {
        qWarning("QZip: archive content too large");
        return false;
    }

    out->dataStart = qint64(localOffset) + kLocalHeaderSize + readU16(local, kLocalNameLength)
                     + readU16(local, kLocalExtraLength);
    out->method = readU16(local, kLocalMethod);
    if (out->method != kMethodStored && out->method != kMethodDeflated) {
        qWarning("QZip: Unknown compression method");
        return false;
    }
    if (out->dataStart > device.size() || qint64(out->packedSize) > device.size() - out->dataStart) {
        qWarning("QZip: entry lies past the end of the file");
        return false;
    }
    // A declared size far past what its compressed bytes plausibly hold
    // is a deflate bomb: refused before anything is inflated.
    if (out->method == kMethodDeflated && !bounds::fitsZipExpansion(out->packedSize, out->size)) {
        qWarning("QZip: entry compression ratio too high, entry dropped");
        return false;
    }
    // Only the declared size counts; a shorter stored entry is corrupt.
    if (out->method == kMethodStored && out->packedSize < out->size) {
        qWarning("QZip: Z_DATA_ERROR: Input data is corrupted");
        return false;
    }
    return true;
}

QByteArray ZipReader::State::readEntry(const QString& name, qint64 prefix)
{
    Located entry;
    if (!locate(name, prefix, &entry))
        return {};
    QByteArray packed;
    if (!readAt(entry.dataStart, entry.packedSize, &packed)) {
        qWarning("QZip: entry lies past the end of the file");
        return {};
    }

    QByteArray data;
    if (entry.method == kMethodStored) {
        packed.truncate(qsizetype(entry.wanted));
        data = std::move(packed);
    } else {
        switch (inflateRaw(packed, entry.size, &data, prefix >= 0 ? entry.wanted : -1)) {
        case Inflated::Ok:
            break;
        case Inflated::DataError:
            qWarning("QZip: Z_DATA_ERROR: Input data is corrupted");
            return {};
        case Inflated::MemoryError:
            qWarning("QZip: Z_MEM_ERROR: Not enough memory");
            return {};
        }
    }
    // Part of an entry cannot be checked against the entry's CRC-32.
    if (prefix < 0 && crcOf(data.constData(), data.size()) != entry.crc) {
        qWarning("QZip: CRC-32 mismatch, entry dropped");
        return {};
    }
    bytesReturned += data.size();
    return data;
}

qint64 ZipReader::State::readEntryInto(const QString& name, const std::function<char*(qint64)>& place)
{
    Located entry;
    if (!locate(name, -1, &entry))
        return -1;
    const qint64 size = entry.size;
    char* target = nullptr;
    if (entry.method == kMethodStored) {
        // Straight from the file into the caller's room.
        target = place(size);
        if (!target)
            return -1;
        if (!device.seek(entry.dataStart) || device.read(target, size) != size) {
            qWarning("QZip: entry lies past the end of the file");
            return -1;
        }
    } else {
        QByteArray packed;
        if (!readAt(entry.dataStart, entry.packedSize, &packed)) {
            qWarning("QZip: entry lies past the end of the file");
            return -1;
        }
        // The room is the declared size, which the ratio bound keeps within
        // a fixed multiple of the bytes the file really holds.
        target = place(size);
        if (!target)
            return -1;
        switch (inflateInto(packed, size, target)) {
        case Inflated::Ok:
            break;
        case Inflated::DataError:
            qWarning("QZip: Z_DATA_ERROR: Input data is corrupted");
            return -1;
        case Inflated::MemoryError:
            qWarning("QZip: Z_MEM_ERROR: Not enough memory");
            return -1;
        }
    }
    if (crcOf(target, size) != entry.crc) {
        qWarning("QZip: CRC-32 mismatch, entry dropped");
        return -1;
    }
    bytesReturned += size;
    return size;
}
