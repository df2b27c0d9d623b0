// Undoing TIFF and PNG prediction after Flate or LZW.

#include "PdfParser.h"

#include "PdfLog.h"
#include "input_bounds.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Sample i of a packed row; 1, 2, 4, 8 and 16-bit samples, first sample in
// the most significant bits.
unsigned getSample(const unsigned char* row, std::int64_t i, int bits)
{
    // The index picks the byte, the remainder the shift from the top: with 2 bits, sample 5 is in
    // byte 1, shifted right by 4.
    switch (bits) {
    case 1: return (row[i >> 3] >> (7 - (i & 7))) & 1;
    case 2: return (row[i >> 2] >> ((3 - (i & 3)) * 2)) & 3;
    case 4: return (i & 1) ? (row[i >> 1] & 15) : (row[i >> 1] >> 4);
    case 8: return row[i];
    case 16: return (unsigned(row[2 * i]) << 8) | row[2 * i + 1];
    default: return 0;
    }
}

// Writes sample i; 1-, 2- and 4-bit values are ORed into a cleared byte.
void putSample(unsigned char* row, std::int64_t i, int bits, unsigned value)
{
    switch (bits) {
    case 1: row[i >> 3] |= static_cast<unsigned char>((value & 1) << (7 - (i & 7))); break;
    case 2: row[i >> 2] |= static_cast<unsigned char>((value & 3) << ((3 - (i & 3)) * 2)); break;
    case 4: row[i >> 1] |= static_cast<unsigned char>((i & 1) ? (value & 15) : ((value & 15) << 4)); break;
    case 8: row[i] = static_cast<unsigned char>(value); break;
    case 16:
        row[2 * i] = static_cast<unsigned char>(value >> 8);
        row[2 * i + 1] = static_cast<unsigned char>(value);
        break;
    default: break;
    }
}

int paeth(int a, int b, int c)
{
    // Picks whichever of left (a), up (b) and upper left (c) lies nearest a + b - c. For 10, 20,
    // 12 the estimate is 18, the distances 8, 2, 6, so 20 wins. Ties must go to a, then b, as in
    // the PNG encoder, or the bytes decode differently.
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    if (pb <= pc) return b;
    return c;
}

// A parameter that must be a number; `fallback` when absent or not one.
std::int64_t numberParam(const PdfDictionary* d, const char* key, std::int64_t fallback)
{
    const PdfObject* v = d->Get(key);
    return (v && v->IsNumber()) ? pdfTruncToInt64(PdfObject::GetReal(v)) : fallback;
}

} // namespace

// Returns `in` itself when there is nothing to undo or the parameters are unusable, otherwise a
// new device; `in` is not deleted here, so a caller has to compare the two pointers before freeing
// either.
PdfDevice* PdfParser::DecodePredictor(PdfDevice* in, PdfObject* params)
{
    if (!in || !params || params->GetTag() != PdfTypeDictionary) return in;
    const PdfDictionary* d = static_cast<const PdfDictionary*>(params);
    const PdfObject* predictorObj = d->Get("Predictor");
    if (!predictorObj || !predictorObj->IsNumber()) return in;
    const std::int64_t predictor = pdfTruncToInt64(PdfObject::GetReal(predictorObj));
    if (predictor == 1) return in;

    const std::int64_t columns = numberParam(d, "Columns", 1);
    const std::int64_t colors = numberParam(d, "Colors", 1);
    const std::int64_t bpc = numberParam(d, "BitsPerComponent", 8);
    // The colour limit is also the size of running[] below, and the listed depths are the ones
    // getSample and putSample handle.
    if (columns < 1 || colors < 1 || colors > bounds::kMaxPredictorColors ||
        !(bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8 || bpc == 16)) {
        pdfLog("PdfParser::DecodePredictor: Invalid /Columns, /Colors or /BitsPerComponent, data left as it is.");
        return in;
    }
    std::int64_t samples = 0, rowBits = 0;
    if (!bounds::mulFits(columns, colors, &samples) || !bounds::mulFits(samples, bpc, &rowBits) ||
        (rowBits + 7) / 8 > bounds::kMaxPredictorRowBytes) {
        pdfLog("PdfParser::DecodePredictor: Predictor row too large, data left as it is.");
        return in;
    }
    std::int64_t rowLength = (rowBits + 7) / 8;
    // Distance in bytes to the left neighbour, rounded up so it is at least 1: three 8-bit colours
    // give 3, one 1-bit colour gives 1, the byte before.
    const int bytesPerPixel = int((bpc * colors + 7) / 8);

    in->Seek(0);
    const QByteArray data = in->ReadAll();
    const unsigned char* src = reinterpret_cast<const unsigned char*>(data.constData());
    const std::int64_t size = data.size();
    QByteArray output;
    output.reserve(size);
    std::int64_t pos = 0;
    // No row is longer than the data: a huge /Columns costs no memory.
    rowLength = qMin(rowLength, size);

    // Predictor 2 adds samples along a row; any other value left here takes the PNG branch, where
    // each row's own tag byte chooses the filter.
    if (predictor == 2) {
        QByteArray outRow;
        unsigned running[bounds::kMaxPredictorColors];
        const unsigned modulus = 1u << bpc;
        while (pos < size) {
            // Only the last row can be shorter than rowLength; it is decoded as far as it goes.
            const std::int64_t n = qMin(rowLength, size - pos);
            rowLength = n;
            const unsigned char* row = src + pos;
            pos += n;
            // Sizes the row and clears it, which putSample needs because it ORs small samples in;
            // padding bits after the last sample stay zero.
            outRow.fill('\0', n);
            unsigned char* o = reinterpret_cast<unsigned char*>(outRow.data());
            for (int c = 0; c < colors; ++c) running[c] = 0;
            const std::int64_t available = n * 8 / bpc;   // whole samples in this row
            const std::int64_t total = qMin(samples, available);
            for (std::int64_t i = 0; i < total; ++i) {
                const int c = int(i % colors);
                // Each component adds to its own previous value, wrapping at the sample width: at
                // 8 bits, 250 followed by a difference of 10 gives 260 & 255 = 4.
                const unsigned value = (getSample(row, i, int(bpc)) + running[c]) & (modulus - 1);
                putSample(o, i, int(bpc), value);
                running[c] = value;
            }
            output.append(outRow);
        }
    } else {
        // The first row has no row above, so the filters see zeros there.
        QByteArray previous(rowLength, '\0');
        QByteArray current(rowLength, '\0');
        while (pos < size) {
            // The tag is not part of rowLength. If it is the last byte of the data, n becomes 0
            // and nothing is appended.
            const int tag = src[pos++];
            const std::int64_t n = qMin(rowLength, size - pos);
            rowLength = n;
            unsigned char* cur = reinterpret_cast<unsigned char*>(current.data());
            const unsigned char* up = reinterpret_cast<const unsigned char*>(previous.constData());
            std::memcpy(cur, src + pos, size_t(n));
            pos += n;
            switch (tag) {
            case 0: break;
            case 1:
                // Runs left to right in place, since the left byte must already be decoded: 5 1 1
                // becomes 5 6 7 at one byte per pixel. The first pixel has no left neighbour and
                // stays as read.
                for (std::int64_t i = bytesPerPixel; i < n; ++i) cur[i] = static_cast<unsigned char>(cur[i] + cur[i - bytesPerPixel]);
                break;
            case 2:
                for (std::int64_t i = 0; i < n; ++i) cur[i] = static_cast<unsigned char>(cur[i] + up[i]);
                break;
            case 3:
                for (std::int64_t i = 0; i < n; ++i) {
                    const int left = i >= bytesPerPixel ? cur[i - bytesPerPixel] : 0;
                    // The sum is halved as an int, before any wrap to a byte: 200 and 101 give
                    // 150.
                    cur[i] = static_cast<unsigned char>(cur[i] + ((left + up[i]) >> 1));
                }
                break;
            case 4:
                for (std::int64_t i = 0; i < n; ++i) {
                    const int left = i >= bytesPerPixel ? cur[i - bytesPerPixel] : 0;
                    const int upLeft = i >= bytesPerPixel ? up[i - bytesPerPixel] : 0;
                    cur[i] = static_cast<unsigned char>(cur[i] + paeth(left, up[i], upLeft));
                }
                break;
            default:
                // The row is kept as read and still serves as the row above for the next one.
                pdfLog("PdfParser::DecodePredictor: PNG filter unknown.");
                break;
            }
            output.append(current.constData(), n);
            // The finished row becomes the row above; the other buffer's old bytes are overwritten
            // by the next memcpy. The swap is why cur and up are fetched anew for each row.
            std::swap(previous, current);
        }
    }

    PdfDevice* out = new PdfDevice;
    int length = int(qMin<qsizetype>(output.size(), INT32_MAX));
    out->Write(output.constData(), length);
    out->Close();
    return out;
}
