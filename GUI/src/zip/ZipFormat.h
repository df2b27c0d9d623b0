#pragma once
// The byte layout shared by the zip reader and writer: signatures, the sizes
// of the fixed records and the offsets of the fields both sides use. Every
// number in a zip file is little-endian.

#include <QByteArray>

#include <cstdint>

namespace zipformat {

inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr std::uint32_t kEndRecordSignature = 0x06054b50;

inline constexpr int kLocalHeaderSize = 30;
inline constexpr int kCentralHeaderSize = 46;
inline constexpr int kEndRecordSize = 22;
// The end record is followed by a comment of at most 65535 bytes.
inline constexpr int kMaxEndSearch = kEndRecordSize + 65535;

// Central directory header fields.
inline constexpr int kCentralVersionMadeBy = 4;
inline constexpr int kCentralVersionNeeded = 6;
inline constexpr int kCentralFlags = 8;
inline constexpr int kCentralMethod = 10;
inline constexpr int kCentralTime = 12;
inline constexpr int kCentralDate = 14;
inline constexpr int kCentralCrc = 16;
inline constexpr int kCentralCompressedSize = 20;
inline constexpr int kCentralUncompressedSize = 24;
inline constexpr int kCentralNameLength = 28;
inline constexpr int kCentralExtraLength = 30;
inline constexpr int kCentralCommentLength = 32;
inline constexpr int kCentralExternalAttributes = 38;
inline constexpr int kCentralLocalOffset = 42;

// Local file header fields.
inline constexpr int kLocalFlags = 6;
inline constexpr int kLocalMethod = 8;
inline constexpr int kLocalNameLength = 26;
inline constexpr int kLocalExtraLength = 28;

// End of central directory record fields.
inline constexpr int kEndEntriesOnDisk = 8;
inline constexpr int kEndEntries = 10;
inline constexpr int kEndDirectorySize = 12;
inline constexpr int kEndDirectoryOffset = 16;
inline constexpr int kEndCommentLength = 20;

// General purpose flag bit 0: the entry is encrypted.
inline constexpr std::uint16_t kFlagEncrypted = 0x0001;
inline constexpr std::uint16_t kMethodStored = 0;
inline constexpr std::uint16_t kMethodDeflated = 8;
// A 16-bit or 32-bit field holding all ones stands for a ZIP64 value.
inline constexpr std::uint16_t kZip64Marker16 = 0xFFFF;
inline constexpr std::uint32_t kZip64Marker32 = 0xFFFFFFFF;

// Callers check that offset + 2 (or 4) lies within the bytes.
inline std::uint16_t readU16(const QByteArray& bytes, int offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + offset;
    return std::uint16_t(p[0] | (p[1] << 8));
}

inline std::uint32_t readU32(const QByteArray& bytes, int offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + offset;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
           | (std::uint32_t(p[3]) << 24);
}

inline void writeU16(QByteArray& bytes, int offset, std::uint16_t value)
{
    bytes[offset] = char(value & 0xFF);
    bytes[offset + 1] = char(value >> 8);
}

inline void writeU32(QByteArray& bytes, int offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace zipformat
