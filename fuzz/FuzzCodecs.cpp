/*
 * Feeds one input to one of the parser's stream decoders. The first byte modulo 4 picks DCT,
 * CCITT, JBIG2 or JBIG2 with globals, and the bytes after it supply parameters and data. Each
 * payload is wrapped in a device, decoded, and then read out and freed by finish.
 */
#include "FuzzInputs.h"

#include "PdfDevice.h"
#include "PdfObject.h"
#include "PdfParser.h"

namespace {

PdfDevice* deviceOver(const std::uint8_t* data, std::size_t size)
{
    auto* device = new PdfDevice;
    // Lengths are passed as int, so larger inputs are cut at INT32_MAX; an empty input yields a
    // closed device with nothing written.
    int n = int(qMin<std::size_t>(size, std::size_t(INT32_MAX)));
    if (n > 0)
        device->Write(reinterpret_cast<const char*>(data), n);
    device->Close();
    return device;
}

void finish(PdfDevice* in, PdfDevice* out)
{
    // A decoder may return null or the input device itself; the comparison prevents deleting that
    // device twice.
    if (out && out != in) {
        out->Seek(0);
        (void)out->ReadAll();
        delete out;
    }
    delete in;
}

// CCITT parameters from four bytes: K (-1, 0 or 1..), width and height up
// to 4096 and the two flags.
PdfDictionary* ccittParams(const std::uint8_t* p, int* width, int* height)
{
    // Byte 0 holds K in its low two bits (-1 to 2) and the flags in bits 2 and 3. Byte 3 lends its
    // low half to the width and its high half to the height: p[1] = 0x6B with p[3] = 0x0F gives
    // width 1728.
    auto* dict = new PdfDictionary;
    dict->Set(QStringLiteral("K"), new PdfNumber(int(p[0] % 4) - 1));
    *width = 1 + ((p[1] << 4) | (p[3] & 15));
    *height = 1 + ((p[2] << 4) | (p[3] >> 4));
    dict->Set(QStringLiteral("Columns"), new PdfNumber(*width));
    dict->Set(QStringLiteral("BlackIs1"), new PdfBoolean((p[0] & 4) != 0));
    dict->Set(QStringLiteral("EncodedByteAlign"), new PdfBoolean((p[0] & 8) != 0));
    return dict;
}

} // namespace

void fuzzCodecInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return;
    PdfParser parser(nullptr, 0);
    const int which = data[0] % 4;
    ++data;
    --size;
    switch (which) {
    case 0: {
        PdfDevice* in = deviceOver(data, size);
        finish(in, parser.DCTDecode(in, nullptr));
        break;
    }
    case 1: {
        if (size < 4)
            return;
        int width = 0, height = 0;
        PdfDictionary* params = ccittParams(data, &width, &height);
        PdfDevice* in = deviceOver(data + 4, size - 4);
        finish(in, parser.CCITTFaxDecode(in, params, height, width));
        delete params;
        break;
    }
    case 2: {
        PdfDevice* in = deviceOver(data, size);
        finish(in, parser.JBIG2Decode(in, nullptr, nullptr));
        break;
    }
    default: {
        // Globals and page data split by the next byte's share of the rest.
        if (size < 1)
            return;
        // With 100 bytes left after the split byte, a value of 51 gives 20 to the globals and 80
        // to the page; 255 gives the page none.
        const std::size_t split = (size - 1) * data[0] / 255;
        PdfDevice* globals = deviceOver(data + 1, split);
        PdfDevice* in = deviceOver(data + 1 + split, size - 1 - split);
        finish(in, parser.JBIG2Decode(in, globals, nullptr));
        delete globals;
        break;
    }
    }
}
