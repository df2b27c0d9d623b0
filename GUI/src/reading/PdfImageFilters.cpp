// The image-codec filters of the chain: DCT (JPEG) and CCITT fax. The
// decoding itself works on byte buffers in codecs/; these members only move
// bytes between devices and read the filter parameters.

#include "PdfParser.h"

#include "PdfDevice.h"
#include "PdfObject.h"
#include "codecs/CcittFaxDecoder.h"
#include "codecs/JpegDecodeContext.h"

#include <QByteArray>

PdfDevice* PdfParser::DCTDecode(PdfDevice* in, PdfStream* stream)
{
    // Data not beginning with FF D8 comes back unchanged.
    int reduction = 1;
    auto* out = new PdfDevice(dctDecode(in->ReadAll(), &reduction));
    if (stream) stream->SetDecodedReduction(reduction);
    return out;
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
    return new PdfDevice(ccittFaxDecode(in->ReadAll(), p));
}
