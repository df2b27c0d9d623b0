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

std::uint32_t crcOf(const QByteArray& data)
{
    return std::uint32_t(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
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
    // The entry's bytes, or with `prefix` >= 0 at most its first `prefix`
    // bytes (see fileDataPrefix).
    QByteArray readEntry(const QString& name, qint64 prefix);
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

QByteArray ZipReader::State::readEntry(const QString& name, qint64 prefix)
{
    if (scanNeeded)
        scanFiles();
    const auto found = firstByName.constFind(name);
    if (found == firstByName.constEnd() || !device.isOpen() || !device.isReadable())
        return {};
    const QByteArray& header = entries[std::size_t(*found)].header;

    const std::uint16_t flags = readU16(header, kCentralFlags);
    const std::uint32_t crc = readU32(header, kCentralCrc);
    const std::uint32_t packedSize = readU32(header, kCentralCompressedSize);
    const std::uint32_t size = readU32(header, kCentralUncompressedSize);
    const std::uint32_t localOffset = readU32(header, kCentralLocalOffset);
    if (packedSize == kZip64Marker32 || size == kZip64Marker32 || localOffset == kZip64Marker32) {
        qWarning("QZip: ZIP64 entry not supported");
        return {};
    }

    QByteArray local;
    if (!readAt(localOffset, kLocalHeaderSize, &local)) {
        qWarning("QZip: entry lies past the end of the file");
        return {};
    }
    if ((flags | readU16(local, kLocalFlags)) & kFlagEncrypted) {
        qWarning("QZip: encrypted entry not supported");
        return {};
    }
    if (qint64(size) > bounds::kMaxZipEntryBytes || qint64(packedSize) > bounds::kMaxZipEntryBytes) {
        qWarning("QZip: entry too large");
        return {};
    }
    const qint64 wanted = prefix >= 0 ? std::min<qint64>(prefix, size) : qint64(size);
    if (bytesReturned + wanted > bounds::kMaxZipPackageBytes) {
        qWarning("QZip: archive content too large");
        return {};
    }

    const qint64 dataStart = qint64(localOffset) + kLocalHeaderSize + readU16(local, kLocalNameLength)
                             + readU16(local, kLocalExtraLength);
    const std::uint16_t method = readU16(local, kLocalMethod);
    if (method != kMethodStored && method != kMethodDeflated) {
        qWarning("QZip: Unknown compression method");
        return {};
    }
    QByteArray packed;
    if (!readAt(dataStart, packedSize, &packed)) {
        qWarning("QZip: entry lies past the end of the file");
        return {};
    }

    QByteArray data;
    if (method == kMethodStored) {
        // Only the declared size counts; a shorter entry is corrupt.
        if (packed.size() < qint64(size)) {
            qWarning("QZip: Z_DATA_ERROR: Input data is corrupted");
            return {};
        }
        packed.truncate(qsizetype(wanted));
        data = std::move(packed);
    } else {
        // A declared size far past what its compressed bytes plausibly hold
        // is a deflate bomb: refused before anything is inflated.
        if (!bounds::fitsZipExpansion(packedSize, size)) {
            qWarning("QZip: entry compression ratio too high, entry dropped");
            return {};
        }
        switch (inflateRaw(packed, size, &data, prefix >= 0 ? wanted : -1)) {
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
    if (prefix < 0 && crcOf(data) != crc) {
        qWarning("QZip: CRC-32 mismatch, entry dropped");
        return {};
    }
    bytesReturned += data.size();
    return data;
}
