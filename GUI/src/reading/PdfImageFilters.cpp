// The image-codec filters of the chain: DCT (JPEG) and CCITT fax. The
// decoding itself works on byte buffers in codecs/; these members only move
// bytes between devices and read the filter parameters.

#include "PdfParser.h"

#include "PdfDevice.h"
#include "PdfObject.h"
#include "codecs/CcittFaxDecoder.h"
#include "codecs/JpegDecodeContext.h"

#include <QByteArray>

namespace {

PdfDevice* memoryDevice(const QByteArray& bytes)
{
    auto* out = new PdfDevice;
    int length = int(bytes.size());
    if (length > 0) out->Write(bytes.constData(), length);
    out->Close();
    return out;
}

} // namespace

PdfDevice* PdfParser::DCTDecode(PdfDevice* in)
{
    // Data not beginning with FF D8 comes back unchanged.
    return memoryDevice(dctDecode(in->ReadAll()));
}

PdfDevice* PdfParser::CCITTFaxDecode(PdfDevice* in, PdfObject* params, int height, int width)
{
    if (!params || params->GetTag() != PdfTypeDictionary) return in;
    auto* dict = static_cast<PdfDictionary*>(params);

    // Each value is resolved and used only when it has the right type.
    auto lookUp = [&](const char* key, auto use) {
        PdfObject* value = dict->Get(key);
        PdfObject* resolved = Resolve(value);
        if (resolved) use(resolved);
        pdfReleaseResolved(resolved, value);
    };
    CcittParams p;
    p.columns = width;
    p.rows = height;
    lookUp("K", [&](PdfObject* v) { if (v->IsNumber()) p.k = PdfObject::GetInt(v); });
    lookUp("Columns", [&](PdfObject* v) { if (v->IsNumber()) p.columns = PdfObject::GetInt(v); });
    lookUp("Rows", [&](PdfObject* v) { if (v->IsNumber()) p.rows = PdfObject::GetInt(v); });
    lookUp("BlackIs1", [&](PdfObject* v) {
        if (v->GetTag() == PdfTypeBoolean) p.blackIs1 = static_cast<PdfBoolean*>(v)->GetValue();
    });
    lookUp("EncodedByteAlign", [&](PdfObject* v) {
        if (v->GetTag() == PdfTypeBoolean) p.encodedByteAlign = static_cast<PdfBoolean*>(v)->GetValue();
    });
    // Sizes that are not positive or past the image bounds give empty data.
    return memoryDevice(ccittFaxDecode(in->ReadAll(), p));
}
