// The filter-chain members for RunLength, ASCII85 and ASCIIHex: they wrap the
// buffer decoders of ByteDecoders.h in devices.

#include "PdfParser.h"

#include "PdfLog.h"
#include "filters/ByteDecoders.h"

namespace {

// Returns a new, closed device that passes to the caller. Empty input still yields a device, so an
// empty result differs from the nullptr of a failed decode.
PdfDevice* deviceWith(const QByteArray& bytes)
{
    PdfDevice* out = new PdfDevice;
    int length = int(bytes.size());
    if (length > 0) out->Write(bytes.constData(), length);
    out->Close();
    return out;
}

} // namespace

PdfDevice* PdfParser::RunLengthDecode(PdfDevice* in)
{
    const QByteArray input = in->ReadAll();
    const QByteArray decoded = runLengthDecode(input);
    // An implausible size relative to the input gives an empty device, not nullptr, so this filter
    // never reports failure that way.
    if (!PlausibleOutput(input.size(), decoded.size())) {
        pdfLog("PdfParser::RunLengthDecode: Decoded data too large.");
        return deviceWith(QByteArray());
    }
    return deviceWith(decoded);
}

PdfDevice* PdfParser::ASCII85Decode(PdfDevice* in)
{
    QByteArray decoded;
    // `out` is meaningful only on success; a decoding error becomes a nullptr result.
    if (!ascii85Decode(in->ReadAll(), &decoded)) return nullptr;
    return deviceWith(decoded);
}

PdfDevice* PdfParser::ASCIIHexDecode(PdfDevice* in)
{
    QByteArray decoded;
    if (!asciiHexDecode(in->ReadAll(), &decoded)) return nullptr;
    return deviceWith(decoded);
}
