#include "OriginalImageRead.h"

#include "QPDFParser.h"
#include "ResolvedObject.h"

#include "PdfObject.h"
#include "PdfParser.h"

#include <QByteArray>

#include <cstring>

namespace {

// Bounds on the entries copied as text: nesting and length. Real files
// carry a few dozen bytes of parameters.
constexpr int kMaxTextDepth = 6;
constexpr int kMaxTextBytes = 4096;

void appendName(QByteArray& out, const QString& name)
{
    out += '/';
    for (const char c : name.toUtf8()) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || b > 0x7e || std::strchr("()<>[]{}/%#", c))
            out += '#' + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        else
            out += c;
    }
}

void appendNumber(QByteArray& out, const PdfObject* number)
{
    const double v = PdfObject::NumberValue(number);
    if (static_cast<const PdfNumber*>(number)->IsInteger()) {
        out += QByteArray::number(qint64(v));
        return;
    }
    QByteArray text = QByteArray::number(v, 'f', 6);
    while (text.contains('.') && (text.endsWith('0') || text.endsWith('.')))
        text.chop(1);
    out += text.isEmpty() || text == "-" ? QByteArray("0") : text;
}

// A direct value as PDF text: references to other objects than streams are
// followed. False for a stream or a string (which an encrypted save would
// have to encrypt), past the depth or length bounds, or for anything
// unreadable.
bool appendValue(PdfParser* reader, QByteArray& out, PdfObject* value, int depth)
{
    if (!value || depth > kMaxTextDepth || out.size() > kMaxTextBytes)
        return false;
    ResolvedObject v(reader, value, ResolvedObject::dictionaryOnly);
    if (!v)
        return false;
    switch (v->GetTag()) {
    case PdfTypeNull:
        out += "null";
        return true;
    case PdfTypeBoolean:
        out += static_cast<const PdfBoolean*>(v.get())->GetValue() ? "true" : "false";
        return true;
    case PdfTypeNumber:
        appendNumber(out, v.get());
        return true;
    case PdfTypeName:
        appendName(out, PdfObject::GetText(v.get()));
        return true;
    case PdfTypeArray: {
        out += '[';
        const int n = PdfObject::GetArraySize(v.get());
        for (int i = 0; i < n; ++i) {
            if (i)
                out += ' ';
            if (!appendValue(reader, out, PdfObject::GetArrayItem(v.get(), i), depth + 1))
                return false;
        }
        out += ']';
        return out.size() <= kMaxTextBytes;
    }
    case PdfTypeDictionary: {
        out += "<<";
        const auto& entries = static_cast<const PdfDictionary*>(v.get())->Entries();
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
            appendName(out, it.key());
            out += ' ';
            if (!appendValue(reader, out, it.value(), depth + 1))
                return false;
        }
        out += ">>";
        return out.size() <= kMaxTextBytes;
    }
    default:
        return false;
    }
}

QByteArray valueText(PdfParser* reader, PdfObject* value)
{
    QByteArray out;
    return appendValue(reader, out, value, 0) ? out : QByteArray();
}

// Filters a save can copy with the stream: everything but JPEG 2000 (whose
// colour and mask may live in the codestream) and encryption steps.
bool copyableFilter(const QString& name)
{
    static const char* const names[] = {"FlateDecode", "Fl", "LZWDecode", "LZW", "RunLengthDecode", "RL",
                                        "DCTDecode", "DCT", "CCITTFaxDecode", "CCF", "ASCIIHexDecode", "AHx",
                                        "ASCII85Decode", "A85", "JBIG2Decode"};
    for (const char* n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

bool filtersCopyable(PdfParser* reader, PdfObject* entry)
{
    if (!entry)
        return true;
    ResolvedObject f(reader, entry, ResolvedObject::dictionaryOnly);
    if (f && f->GetTag() == PdfTypeName)
        return copyableFilter(PdfObject::GetText(f.get()));
    if (!f || f->GetTag() != PdfTypeArray)
        return false;
    const int n = PdfObject::GetArraySize(f.get());
    for (int i = 0; i < n; ++i) {
        ResolvedObject item(reader, PdfObject::GetArrayItem(f.get(), i), ResolvedObject::dictionaryOnly);
        if (!item || item->GetTag() != PdfTypeName || !copyableFilter(PdfObject::GetText(item.get())))
            return false;
    }
    return true;
}

int deviceComponents(const QString& name)
{
    return name == QLatin1String("DeviceGray")   ? 1
           : name == QLatin1String("DeviceRGB")  ? 3
           : name == QLatin1String("DeviceCMYK") ? 4
                                                  : 0;
}

// A device space by name or an ICC-based one: its name ("ICCBased" for the
// latter, with the profile) and components; 0 components for anything else.
int readPlainSpace(PdfParser* reader, PdfObject* entry, QString* name, QByteArray* profile)
{
    ResolvedObject cs(reader, entry);
    if (cs && cs->GetTag() == PdfTypeName) {
        *name = PdfObject::GetText(cs.get());
        return deviceComponents(*name);
    }
    if (!cs || cs->GetTag() != PdfTypeArray || PdfObject::GetArraySize(cs.get()) != 2)
        return 0;
    ResolvedObject kind(reader, PdfObject::GetArrayItem(cs.get(), 0));
    if (!kind || kind->GetTag() != PdfTypeName || PdfObject::GetText(kind.get()) != QLatin1String("ICCBased"))
        return 0;
    ResolvedObject stream(reader, PdfObject::GetArrayItem(cs.get(), 1));
    if (!stream || stream->GetTag() != PdfTypeStream)
        return 0;
    const int n = pdfTruncToInt(GetDictReal(stream.get(), "N"));
    if (n != 1 && n != 3 && n != 4)
        return 0;
    static_cast<PdfStream*>(stream.get())->GetData(*profile);
    if (profile->isEmpty())
        return 0;
    *name = QStringLiteral("ICCBased");
    return n;
}

// The colour space of the image into `original`; false for one a save
// cannot write back as it is.
bool readColourSpace(PdfParser* reader, PdfObject* entry, OriginalImage* original)
{
    original->components = readPlainSpace(reader, entry, &original->colourSpace, &original->iccProfile);
    if (original->components > 0)
        return true;
    ResolvedObject cs(reader, entry);
    if (!cs || cs->GetTag() != PdfTypeArray || PdfObject::GetArraySize(cs.get()) != 4)
        return false;
    ResolvedObject kind(reader, PdfObject::GetArrayItem(cs.get(), 0));
    if (!kind || kind->GetTag() != PdfTypeName
        || (PdfObject::GetText(kind.get()) != QLatin1String("Indexed")
            && PdfObject::GetText(kind.get()) != QLatin1String("I")))
        return false;
    const int baseComponents =
        readPlainSpace(reader, PdfObject::GetArrayItem(cs.get(), 1), &original->indexBase, &original->iccProfile);
    ResolvedObject hival(reader, PdfObject::GetArrayItem(cs.get(), 2));
    if (baseComponents == 0 || !hival || !hival->IsNumber())
        return false;
    const int highest = pdfTruncToInt(PdfObject::NumberValue(hival.get()));
    if (highest < 0 || highest > 255)
        return false;
    ResolvedObject lookup(reader, PdfObject::GetArrayItem(cs.get(), 3));
    if (lookup && lookup->GetTag() == PdfTypeString)
        original->lookup = static_cast<const PdfString*>(lookup.get())->GetBytes();
    else if (lookup && lookup->GetTag() == PdfTypeStream)
        static_cast<PdfStream*>(lookup.get())->GetData(original->lookup);
    const qsizetype needed = qsizetype(highest + 1) * baseComponents;
    if (original->lookup.size() < needed)
        return false;
    original->lookup.truncate(needed);
    original->colourSpace = QStringLiteral("Indexed");
    original->components = baseComponents;
    original->highestIndex = highest;
    return true;
}

OriginalImagePtr readOriginal(QPDFParser* loader, PdfObject* image, bool softMask)
{
    PdfParser* reader = loader ? loader->reader() : nullptr;
    if (!reader || !image || image->GetTag() != PdfTypeStream)
        return nullptr;
    if (GetDictBool(image, "ImageMask") == 1 || GetDictValue(image, "SMaskInData"))
        return nullptr;
    auto original = std::make_shared<OriginalImage>();
    original->width = pdfTruncToInt(GetDictReal(image, "Width"));
    original->height = pdfTruncToInt(GetDictReal(image, "Height"));
    original->bitsPerComponent = pdfTruncToInt(GetDictReal(image, "BitsPerComponent"));
    const int bpc = original->bitsPerComponent;
    if (original->width < 1 || original->height < 1
        || (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16))
        return nullptr;
    PdfObject* filter = GetDictValue(image, "Filter");
    if (!filtersCopyable(reader, filter))
        return nullptr;
    if (filter) {
        original->filter = valueText(reader, filter);
        if (original->filter.isEmpty())
            return nullptr;
    }
    if (PdfObject* parms = GetDictValue(image, "DecodeParms")) {
        original->decodeParms = valueText(reader, parms);
        if (original->decodeParms.isEmpty())
            return nullptr;
    }
    if (PdfObject* decode = GetDictValue(image, "Decode")) {
        original->decode = valueText(reader, decode);
        if (original->decode.isEmpty())
            return nullptr;
    }
    if (!readColourSpace(reader, GetDictValue(image, "ColorSpace"), original.get()))
        return nullptr;
    if (original->colourSpace == QLatin1String("Indexed") && bpc == 16)
        return nullptr;
    if (softMask) {
        if (original->colourSpace != QLatin1String("DeviceGray") || GetDictValue(image, "SMask")
            || GetDictValue(image, "Mask"))
            return nullptr;
        if (PdfObject* matte = GetDictValue(image, "Matte")) {
            original->matte = valueText(reader, matte);
            if (original->matte.isEmpty())
                return nullptr;
        }
    } else if (PdfObject* smask = GetDictValue(image, "SMask")) {
        ResolvedObject mask(reader, smask);
        original->softMask = readOriginal(loader, mask.get(), true);
        if (!original->softMask)
            return nullptr;
    } else if (PdfObject* mask = GetDictValue(image, "Mask")) {
        ResolvedObject m(reader, mask, ResolvedObject::dictionaryOnly);
        if (!m || m->GetTag() != PdfTypeArray)
            return nullptr;   // a stencil mask: the picture goes the lossless road
        original->colourKey = valueText(reader, m.get());
        if (original->colourKey.isEmpty())
            return nullptr;
    }
    original->encoded = reader->EncodedStreamBytes(static_cast<PdfStream*>(image));
    if (original->encoded.isEmpty())
        return nullptr;
    return original;
}

} // namespace

OriginalImagePtr originalOf(QPDFParser* loader, PdfObject* image)
{
    return readOriginal(loader, image, false);
}
