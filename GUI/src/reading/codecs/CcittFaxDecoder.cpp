#include "CcittFaxDecoder.h"

#include "CcittCodes.h"
#include "PdfLog.h"
#include "input_bounds.h"

#include <algorithm>

namespace {

constexpr int kWhite = 0;
constexpr int kBlack = 1;
// Run lengths are summed from make-up codes; past this they are only counted
// as "beyond the row" (any value above the widest row plus one code will do).
constexpr int kRunCap = 1 << 24;
// An EOL is eleven 0 bits and a 1; fill bits add more 0 bits in front.
constexpr int kEolZeros = 11;

const char kInvalid1D[] = "Invalid code encountered.";
const char kInvalidG3[] = "Invalid code encountered while decoding 2D group 3 compressed data.";
const char kInvalidG4[] = "Invalid code encountered while decoding 2D group 4 compressed data.";

} // namespace

QByteArray ccittFaxDecode(const QByteArray& data, const CcittParams& params)
{
    QByteArray out;
    CcittFaxDecoder decoder;
    if (decoder.Init(&out, params.k, params.columns, params.rows, params.encodedByteAlign,
                     params.blackIs1))
        decoder.Decode(reinterpret_cast<const unsigned char*>(data.constData()),
                       std::size_t(data.size()));
    return out;
}

bool CcittFaxDecoder::Init(QByteArray* output, int k, int columns, int rows,
                           bool encodedByteAlign, bool blackIs1)
{
    Free();
    if (!output || !bounds::fitsSamples(columns, rows, 1)) {
        pdfLog("CcittFaxDecoder::Init: Columns or Rows not positive or too large");
        return false;
    }
    output_ = output;
    k_ = k;
    columns_ = columns;
    rows_ = rows;
    stride_ = (columns + 7) / 8;
    outputSize_ = std::int64_t(stride_) * rows;
    encodedByteAlign_ = encodedByteAlign;
    blackIs1_ = blackIs1;
    bitmap_.assign(std::size_t(outputSize_), 0);
    // At most one changing element per pixel and per zero-length run at the
    // row start, then the three end entries.
    const std::size_t entries = std::size_t(columns) * 2 + 4;
    reference_.assign(entries, columns);
    current_.assign(entries, columns);
    ready_ = true;
    return true;
}

void CcittFaxDecoder::Free()
{
    std::vector<unsigned char>().swap(bitmap_);
    std::vector<int>().swap(reference_);
    std::vector<int>().swap(current_);
    ready_ = false;
}

std::int64_t CcittFaxDecoder::Decode(const unsigned char* data, std::size_t length)
{
    if (!ready_) return 0;
    data_ = data;
    totalBits_ = data ? std::uint64_t(length) * 8 : 0;
    bit_ = 0;
    noEolFrom_ = UINT64_MAX;
    lastErrorBit_ = UINT64_MAX;
    eolMissingLogged_ = false;
    // The reference line above the first row is all white.
    std::fill(reference_.begin(), reference_.end(), columns_);

    if (k_ == 0)
        Decode1D();
    else if (k_ > 0)
        Decode2D();
    else
        DecodeG4();

    // Decoding sets black pixels to 1; the PDF default wants 0 for black.
    if (!blackIs1_)
        for (unsigned char& b : bitmap_) b = static_cast<unsigned char>(~b);
    output_->append(reinterpret_cast<const char*>(bitmap_.data()), qsizetype(outputSize_));
    data_ = nullptr;
    return outputSize_;
}

// ---- bits ------------------------------------------------------------------

std::uint32_t CcittFaxDecoder::peekBits(int n) const
{
    // n <= 25: the wanted bits lie within four bytes from the current one.
    const std::uint64_t byte = bit_ >> 3;
    const std::uint64_t totalBytes = totalBits_ >> 3;
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t at = byte + std::uint64_t(i);
        word = (word << 8) | (at < totalBytes ? data_[at] : 0u);
    }
    word <<= unsigned(bit_ & 7);
    return word >> (32 - n);
}

std::uint32_t CcittFaxDecoder::ReadBits(int n)
{
    const std::uint32_t v = peekBits(n);
    skipBits(n);
    return v;
}

// Length of the EOL (with any fill bits before it) at the read position, or 0.
int CcittFaxDecoder::eolLength() const
{
    std::uint64_t at = bit_;
    int zeros = 0;
    while (at < totalBits_) {
        const bool one = (data_[at >> 3] >> (7 - (at & 7))) & 1;
        ++at;
        if (one) return zeros >= kEolZeros ? zeros + 1 : 0;
        if (zeros < kRunCap) ++zeros;
    }
    return 0;
}

// Searches forward for an EOL, skipping what comes before it, consumes it and
// reads the tag bit after it. Without one the position stays where it was.
bool CcittFaxDecoder::ReadEol(int* tag)
{
    if (bit_ < noEolFrom_) {
        int zeros = 0;
        for (std::uint64_t at = bit_; at < totalBits_; ++at) {
            const bool one = (data_[at >> 3] >> (7 - (at & 7))) & 1;
            if (!one) {
                ++zeros;
                continue;
            }
            if (zeros >= kEolZeros) {
                bit_ = at + 1;
                *tag = int(ReadBits(1));
                return true;
            }
            zeros = 0;
        }
        noEolFrom_ = bit_;
    }
    if (!eolMissingLogged_) {
        // Logged once: every later row would find the same.
        pdfLog("EOL not found");
        eolMissingLogged_ = true;
    }
    return false;
}

// Reads one run: make-up codes followed by a terminating code.
CcittFaxDecoder::RunRead CcittFaxDecoder::readRun(int colour, int* run)
{
    const ccitt::RunCode* table = colour == kWhite ? ccitt::whiteRunTable()
                                                   : ccitt::blackRunTable();
    int total = 0;
    for (;;) {
        const ccitt::RunCode code = table[peekBits(ccitt::kRunLookupBits)];
        if (code.bits == 0) return eolLength() > 0 ? RunRead::Eol : RunRead::Invalid;
        skipBits(code.bits);
        total = std::min(total + int(code.run), kRunCap);
        if (code.run < 64) {
            *run = total;
            return RunRead::Ok;
        }
    }
}

// ---- rows ------------------------------------------------------------------

void CcittFaxDecoder::SetToBlack(unsigned char* row, int from, int to) const
{
    from = std::max(from, 0);
    to = std::min(to, columns_);
    if (from >= to) return;
    int x = from;
    // Leading partial byte, whole bytes, trailing partial byte.
    while (x < to && (x & 7)) {
        row[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        ++x;
    }
    if (x + 8 <= to) {
        const int bytes = (to - x) >> 3;
        std::fill(row + (x >> 3), row + (x >> 3) + bytes, static_cast<unsigned char>(0xFF));
        x += bytes * 8;
    }
    while (x < to) {
        row[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        ++x;
    }
}

void CcittFaxDecoder::startRow()
{
    currentCount_ = 0;
    referenceIndex_ = 0;
}

// Records a changing element of the current row; false when the row holds
// more of them than it has room for (only crafted data gets there).
bool CcittFaxDecoder::record(int position)
{
    if (currentCount_ >= int(current_.size()) - 3) return false;
    current_[std::size_t(currentCount_++)] = std::clamp(position, 0, columns_);
    return true;
}

// Closes the current row's list and makes it the next row's reference line.
void CcittFaxDecoder::finishRow()
{
    for (int i = 0; i < 3; ++i) current_[std::size_t(currentCount_ + i)] = columns_;
    reference_.swap(current_);
}

CcittFaxDecoder::RowEnd CcittFaxDecoder::decode1DRow(unsigned char* row)
{
    startRow();
    int column = 0;
    int colour = kWhite;
    for (;;) {
        int run = 0;
        const RunRead r = readRun(colour, &run);
        if (r == RunRead::Eol) return RowEnd::Short;   // the EOL is left for the next row
        if (r == RunRead::Invalid) {
            pdfLog(kInvalid1D);
            lastErrorBit_ = bit_;
            return RowEnd::Error;
        }
        const int end = std::min(column + run, kRunCap);
        if (colour == kBlack) SetToBlack(row, column, end);
        if (!record(end)) {
            pdfLog(kInvalid1D);
            return RowEnd::Fatal;
        }
        column = end;
        if (column == columns_) {
            if (encodedByteAlign_ && k_ == 0 && !eolMode_) alignToByte();
            return RowEnd::Complete;
        }
        if (column > columns_) return RowEnd::Complete;
        colour ^= 1;
    }
}

CcittFaxDecoder::RowEnd CcittFaxDecoder::decode2DRow(unsigned char* row, bool group4)
{
    const char* invalid = group4 ? kInvalidG4 : kInvalidG3;
    startRow();
    int a0 = -1;   // before the first pixel
    int colour = kWhite;
    while (a0 < columns_) {
        // b1: first changing element of the reference line right of a0 with
        // the colour opposite to the current one; b2: the one after it. The
        // reference list alternates: even entries turn black, odd ones white.
        while (reference_[std::size_t(referenceIndex_)] <= a0) ++referenceIndex_;
        int i = referenceIndex_;
        if ((i & 1) != colour) ++i;
        const int b1 = reference_[std::size_t(i)];
        const int b2 = reference_[std::size_t(i + 1)];
        const int start = std::max(a0, 0);

        const std::uint32_t code = peekBits(7);
        int offset = 0;
        if (code & 0x40) {                      // 1         V0
            skipBits(1);
            offset = 0;
        } else if ((code >> 4) == 0x3) {        // 011       VR1
            skipBits(3);
            offset = 1;
        } else if ((code >> 4) == 0x2) {        // 010       VL1
            skipBits(3);
            offset = -1;
        } else if ((code >> 4) == 0x1) {        // 001       horizontal
            skipBits(3);
            int run1 = 0, run2 = 0;
            for (int n = 0; n < 2; ++n) {
                const int runColour = n == 0 ? colour : colour ^ 1;
                const RunRead r = readRun(runColour, n == 0 ? &run1 : &run2);
                if (r == RunRead::Eol) {
                    pdfLog(runColour == kWhite ? "EOL code word encountered in White run."
                                               : "EOL code word encountered in Black run.");
                    return RowEnd::Fatal;
                }
                if (r == RunRead::Invalid) {
                    pdfLog(kInvalid1D);
                    return RowEnd::Fatal;
                }
            }
            const int a1 = std::min(start + run1, kRunCap);
            const int a2 = std::min(a1 + run2, kRunCap);
            if (colour == kBlack)
                SetToBlack(row, start, a1);
            else
                SetToBlack(row, a1, a2);
            if (!record(a1) || !record(a2)) {
                pdfLog(invalid);
                return RowEnd::Fatal;
            }
            a0 = a2;
            continue;
        } else if ((code >> 3) == 0x1) {        // 0001      pass
            skipBits(4);
            if (colour == kBlack) SetToBlack(row, start, b2);
            a0 = b2;
            continue;
        } else if ((code >> 1) == 0x3) {        // 000011    VR2
            skipBits(6);
            offset = 2;
        } else if ((code >> 1) == 0x2) {        // 000010    VL2
            skipBits(6);
            offset = -2;
        } else if (code == 0x3) {               // 0000011   VR3
            skipBits(7);
            offset = 3;
        } else if (code == 0x2) {               // 0000010   VL3
            skipBits(7);
            offset = -3;
        } else if (code == 0x1 && group4) {     // 0000001   extension
            skipBits(7);
            if (ReadBits(3) != 0x7) {
                pdfLog("ERROR Invalid code encountered while decoding 2D group 4 compressed data.");
                return RowEnd::Fatal;
            }
            const RowEnd r = uncompressedMode(row, &a0, &colour);
            if (r != RowEnd::Complete) return r;
            continue;
        } else {
            pdfLog(invalid);
            return RowEnd::Fatal;
        }

        // Vertical mode: a1 is b1 moved by the offset. It can never lie left
        // of a0; crafted data asking for that would otherwise walk backwards
        // forever.
        const int a1 = std::min(b1 + offset, columns_);
        if (a1 < start) {
            pdfLog(invalid);
            return RowEnd::Fatal;
        }
        if (!record(a1)) {
            pdfLog(invalid);
            return RowEnd::Fatal;
        }
        if (colour == kBlack) SetToBlack(row, start, a1);
        a0 = a1;
        colour ^= 1;
    }
    if (group4 && encodedByteAlign_) alignToByte();
    return RowEnd::Complete;
}

// T.6 uncompressed mode, entered at a0; on leaving, a0 and the colour are
// where the coded data goes on. Every change of colour is recorded as a
// changing element, so the next row sees the right reference line.
CcittFaxDecoder::RowEnd CcittFaxDecoder::uncompressedMode(unsigned char* row, int* a0, int* colour)
{
    int position = std::max(*a0, 0);
    int current = *colour;
    auto putPixels = [&](int pixelColour, int count) {
        for (int n = 0; n < count; ++n) {
            if (pixelColour != current) {
                if (!record(position)) return false;
                current = pixelColour;
            }
            if (pixelColour == kBlack) SetToBlack(row, position, position + 1);
            position = std::min(position + 1, columns_);
        }
        return true;
    };
    for (;;) {
        int zeros = 0;
        while (zeros <= 10 && ReadBits(1) == 0) ++zeros;
        if (zeros > 10) {
            pdfLog(kInvalidG4);
            return RowEnd::Fatal;
        }
        bool ok = true;
        if (zeros <= 4) {
            ok = putPixels(kWhite, zeros) && putPixels(kBlack, 1);
        } else if (zeros == 5) {
            ok = putPixels(kWhite, 5);
        } else {
            ok = putPixels(kWhite, zeros - 6);
            const int tag = int(ReadBits(1));
            if (ok && tag != current) ok = record(position);
            if (ok) {
                *colour = tag;
                *a0 = position;
                return RowEnd::Complete;
            }
        }
        if (!ok) {
            pdfLog(kInvalidG4);
            return RowEnd::Fatal;
        }
    }
}

// ---- modes -----------------------------------------------------------------

void CcittFaxDecoder::Decode1D()
{
    // Data that starts with an EOL has one before every row. Encoders then
    // byte-align the EOL (fill bits before it, so that either the EOL or the
    // row after it starts on a byte boundary); skipping fill and EOL together
    // finds the row in both cases, where aligning after the row could cut
    // into the EOL.
    eolMode_ = eolLength() > 0;
    for (int y = 0; y < rows_ && !atEnd(); ++y) {
        if (const int eol = eolLength(); eol > 0) skipBits(eol);
        // The row that stopped here already failed on these bits.
        if (bit_ == lastErrorBit_) break;
        const RowEnd r = decode1DRow(bitmap_.data() + std::size_t(y) * std::size_t(stride_));
        finishRow();
        if (r == RowEnd::Fatal) break;
    }
}

void CcittFaxDecoder::Decode2D()
{
    for (int y = 0; y < rows_ && !atEnd(); ++y) {
        unsigned char* row = bitmap_.data() + std::size_t(y) * std::size_t(stride_);
        int tag = 0;
        const bool found = ReadEol(&tag);
        if (y == 0 && (!found || tag == 0)) {
            pdfLog("First scanline must be 1D encoded.");
            return;
        }
        RowEnd r;
        if (!found || tag == 1) {
            if (bit_ == lastErrorBit_) break;
            r = decode1DRow(row);
        } else {
            r = decode2DRow(row, false);
        }
        finishRow();
        if (r == RowEnd::Fatal) break;
    }
}

void CcittFaxDecoder::DecodeG4()
{
    for (int y = 0; y < rows_ && !atEnd(); ++y) {
        // Group 4 data has no EOLs, but encoders write them (before rows, or
        // two as the end of the data): passed over, as other readers do.
        while (const int eol = eolLength()) skipBits(eol);
        if (atEnd()) break;
        const RowEnd r = decode2DRow(bitmap_.data() + std::size_t(y) * std::size_t(stride_), true);
        finishRow();
        if (r == RowEnd::Fatal) break;
    }
}
