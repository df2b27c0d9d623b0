// JBIG2 decoding for the filter chain: the stream's segments (after those
// of its /JBIG2Globals stream, when given) become page 1's bitmap, one byte
// per pixel, 0xFF black and 0x00 white, rows of width bytes.

#include "PdfParser.h"

#include "PdfLog.h"
#include "jbig2/JBIG2Decoder.h"

#include <QByteArray>

#include <limits>

PdfDevice* PdfParser::JBIG2Decode(PdfDevice* in, PdfDevice* globals)
{
    PdfDevice* out = new PdfDevice;
    const QByteArray data = in->ReadAll();
    QByteArray globalData;
    if (globals) {
        globals->Seek(0);
        globalData = globals->ReadAll();
    }
    constexpr qsizetype kMaxInput = std::numeric_limits<std::int32_t>::max();
    if (data.size() > kMaxInput || globalData.size() > kMaxInput) {
        pdfLog("ERROR decode jbig2 image");
        out->Close();
        return out;
    }
    JBIG2Decoder decoder;
    decoder.Decode(reinterpret_cast<const std::uint8_t*>(data.constData()), std::int32_t(data.size()),
                   globals ? reinterpret_cast<const std::uint8_t*>(globalData.constData()) : nullptr,
                   globals ? std::int32_t(globalData.size()) : 0);
    const std::int32_t size = decoder.GetPageBitmapSize();
    if (size > 0) {
        int length = size;
        const int written = out->Write(reinterpret_cast<const char*>(decoder.GetPageBitmap()), length);
        if (written < size) pdfLog("ERROR decode jbig2 image");
    }
    out->Close();
    return out;
}
