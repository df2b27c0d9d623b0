// The stream filter chain: every loaded stream is decoded once, filter by
// filter, and its decoded bytes replace the raw ones.
//
// Adding a filter: one branch in DecodeFilterStep naming the filter (full
// name and abbreviation) and calling its decoder, which lives in its own
// file as a PdfParser member.

#include "PdfParser.h"

#include "PdfLog.h"
#include "input_bounds.h"

#include <QByteArray>

namespace {

} // namespace

void PdfParser::GetStreamBytes(PdfStream* stream)
{
    if (!stream || !stream->GetDevice()) return;
    ++m_decodedStreams;

    PdfObject* filterValue = stream->DictGet("Filter", "F");
    PdfObject* filter = Resolve(filterValue);
    PdfObject* parmsValue = stream->DictGet("DecodeParms", "DP");
    PdfObject* parms = Resolve(parmsValue);

    // Array elements may be references too; the ones loaded here are
    // released with the chain.
    QVector<PdfObject*> loaded;
    auto element = [this, &loaded](PdfObject* array, int i) {
        PdfObject* item = PdfObject::GetArrayItem(array, i);
        PdfObject* resolved = Resolve(item);
        if (pdfOwnsResolved(resolved, item)) loaded.append(resolved);
        return resolved;
    };
    QVector<PdfObject*> filters;
    if (filter && filter->GetTag() == PdfTypeName) {
        filters.append(filter);
    } else if (PdfObject::IsArray(filter)) {
        for (int i = 0; i < PdfObject::GetArraySize(filter); ++i) filters.append(element(filter, i));
    }
    QVector<PdfObject*> params;
    if (parms && parms->GetTag() == PdfTypeDictionary) {
        params.append(parms);
    } else if (PdfObject::IsArray(parms)) {
        for (int i = 0; i < PdfObject::GetArraySize(parms); ++i) params.append(element(parms, i));
    }

    // A filter may resolve objects (and so decode other streams) while it
    // runs: keep the outer chain's measure.
    const std::int64_t outerEncoded = m_chainEncodedBytes;
    m_chainEncodedBytes = stream->GetDevice()->Size();
    for (int i = 0; i < filters.size(); ++i) {
        PdfObject* f = filters[i];
        if (!f || f->GetTag() != PdfTypeName) {
            pdfLog("PdfParser::GetStreamBytes: Filter entry is not a name.");
            continue;
        }
        PdfDevice* in = stream->GetDevice();
        in->Seek(0);
        PdfDevice* out = DecodeFilterStep(PdfObject::GetText(f), in, i < params.size() ? params[i] : nullptr, stream);
        // A step that yields nothing leaves the data as it was before it.
        if (out) stream->SetDevice(out);
    }

    m_chainEncodedBytes = outerEncoded;
    qDeleteAll(loaded);
    pdfReleaseResolved(filter, filterValue);
    pdfReleaseResolved(parms, parmsValue);
}

bool PdfParser::PlausibleOutput(std::int64_t consumed, std::int64_t produced) const
{
    const std::int64_t base = m_chainEncodedBytes >= 0 ? m_chainEncodedBytes : consumed;
    return bounds::plausibleExpansion(base, produced);
}

PdfDevice* PdfParser::DecodeFilterStep(const QString& name, PdfDevice* in, PdfObject* params, PdfStream* stream)
{
    if (name == QLatin1String("FlateDecode") || name == QLatin1String("Fl"))
        return ApplyPredictor(FlateDecode(in), params);

    if (name == QLatin1String("LZWDecode") || name == QLatin1String("LZW")) {
        PdfDevice* out = LZWDecode(in);
        if (out == in) return in;   // refused: the data stays encoded, no predictor
        return ApplyPredictor(out, params);
    }

    if (name == QLatin1String("DCTDecode") || name == QLatin1String("DCT"))
        return DCTDecode(in, stream);

    if (name == QLatin1String("JBIG2Decode")) {
        // Globals only from this filter's own parameters dictionary; loading
        // the globals stream decodes it through its own chain.
        PdfObject* globalsValue = (params && params->GetTag() == PdfTypeDictionary)
                                      ? static_cast<PdfDictionary*>(params)->Get("JBIG2Globals")
                                      : nullptr;
        PdfObject* globals = globalsValue ? Resolve(globalsValue) : nullptr;
        PdfDevice* globalsDevice =
            (globals && globals->GetTag() == PdfTypeStream) ? static_cast<PdfStream*>(globals)->GetDevice() : nullptr;
        PdfDevice* out = JBIG2Decode(in, globalsDevice, stream);
        pdfReleaseResolved(globals, globalsValue);
        return out;
    }

    if (name == QLatin1String("ASCIIHexDecode") || name == QLatin1String("AHx"))
        return ASCIIHexDecode(in);
    if (name == QLatin1String("ASCII85Decode") || name == QLatin1String("A85"))
        return ASCII85Decode(in);
    if (name == QLatin1String("RunLengthDecode") || name == QLatin1String("RL"))
        return RunLengthDecode(in);

    if (name == QLatin1String("JPXDecode"))
        return in;   // left encoded: the image loader decodes JPEG 2000 itself

    if (name == QLatin1String("CCITTFaxDecode") || name == QLatin1String("CCF")) {
        if (!params) return in;   // without parameters the data stays encoded
        return CCITTFaxDecode(in, params, GetInt(stream, "Height", "H"), GetInt(stream, "Width", "W"));
    }

    const QByteArray message = "PdfParser::GetStreamBytes: Filter " + name.toLatin1() + " not supported";
    pdfLog(message.constData());
    return in;
}

PdfDevice* PdfParser::ApplyPredictor(PdfDevice* decoded, PdfObject* params)
{
    if (!decoded || !params) return decoded;
    PdfDevice* predicted = DecodePredictor(decoded, params);
    if (predicted && predicted != decoded) {
        delete decoded;
        return predicted;
    }
    return decoded;
}
