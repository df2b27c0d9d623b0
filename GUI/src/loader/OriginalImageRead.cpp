#include "OriginalImageRead.h"

#include "QPDFParser.h"
#include "ResolvedObject.h"

#include "PdfObject.h"
#include "PdfParser.h"
#include "input_bounds.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <cstring>

namespace {

// Entries left out of every copied dictionary: they belong to the file's
// own structure (its tags, layers, metadata, other renditions), which a
// save does not carry over, or say how long the old stream was. An image
// dictionary (`image`) keeps its own metadata stream and name, which
// describe the picture itself.
bool droppedEntry(const QString& key, bool image = false)
{
    if (image && (key == QLatin1String("Metadata") || key == QLatin1String("Name")))
        return false;
    static const char* const names[] = {"Length", "DL", "Metadata", "StructParent", "StructParents", "OC",
                                        "Alternates", "OPI", "PieceInfo", "AF", "Measure", "PtData",
                                        "ID", "LastModified", "Name"};
    for (const char* n : names)
        if (key == QLatin1String(n))
            return true;
    return false;
}

// Entries of an image dictionary that reach the copy (the others: see
// droppedEntry, or data of no use to a reader of the image).
bool imageEntry(const QString& key)
{
    static const char* const names[] = {"Type", "Subtype", "Width", "Height", "BitsPerComponent", "ColorSpace",
                                        "Decode", "Interpolate", "Intent", "Mask", "SMask", "SMaskInData",
                                        "Filter", "DecodeParms", "ImageMask", "Matte", "Metadata", "Name"};
    for (const char* n : names)
        if (key == QLatin1String(n))
            return true;
    return false;
}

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

bool isDeviceSpaceName(const QString& name)
{
    static const char* const names[] = {"DeviceGray", "DeviceRGB", "DeviceCMYK", "G", "RGB", "CMYK"};
    for (const char* n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// Copies an image and what it names into an OriginalImage: streams become
// entries of its list, every other object is written out where it is named.
class Copier {
public:
    Copier(PdfParser* reader, OriginalImage* out) : m_reader(reader), m_out(out) {}

    // The stream as an entry of the list (its index), or -1 when it cannot
    // be copied. `image`: the picture's own stream or one of its masks,
    // whose dictionary keeps only the entries a reader of images uses.
    int stream(PdfObject* stream, bool image, int depth)
    {
        if (!stream || stream->GetTag() != PdfTypeStream || depth > kMaxDepth)
            return -1;
        const int number = stream->GetObjectNumber();
        if (number > 0) {
            const auto known = m_streams.constFind(number);
            if (known != m_streams.constEnd())
                return *known;
            if (m_open.contains(number))
                return -1;   // a stream that names itself
        }
        if (m_out->streams.size() >= kMaxStreams)
            return -1;
        PdfStreamPlace place;
        if (!m_reader->EncodedStreamPlace(static_cast<PdfStream*>(stream), &place))
            return -1;
        const PdfDictionary* dictionary = static_cast<PdfStream*>(stream)->GetDictionary();
        if (!dictionary || dictionary->Get("F") || !filtersCopyable(dictionary->Get("Filter")))
            return -1;
        const bool unfiltered = !dictionary->Get("Filter");
        if (number > 0)
            m_open.insert(number);
        QByteArray entries;
        bool ok = true;
        const auto& all = dictionary->Entries();
        for (auto it = all.constBegin(); ok && it != all.constEnd(); ++it) {
            if (droppedEntry(it.key(), image) || (image && !imageEntry(it.key())))
                continue;
            // Parameters of a filter there is not: a save adds Flate.
            if (unfiltered && (it.key() == QLatin1String("DecodeParms") || it.key() == QLatin1String("DP")))
                continue;
            if (image && it.key() == QLatin1String("ColorSpace") && !colourSpaceCopyable(it.value()))
                ok = false;
            appendName(entries, it.key());
            entries += ' ';
            ok = ok && value(entries, it.value(), image && isMaskKey(it.key()), depth + 1);
            entries += '\n';
        }
        if (number > 0)
            m_open.remove(number);
        if (!ok || (m_textBytes += entries.size()) > kMaxTextBytes)
            return -1;
        CopiedStream copied;
        copied.entries = std::move(entries);
        copied.offset = place.offset;
        copied.length = place.length;
        copied.objectNumber = place.objectNumber;
        copied.generation = place.generation;
        copied.encrypted = place.encrypted;
        copied.unfiltered = unfiltered;
        m_out->streams.append(std::move(copied));
        const int index = int(m_out->streams.size()) - 1;
        if (number > 0)
            m_streams.insert(number, index);
        return index;
    }

private:
    static constexpr int kMaxDepth = 12;
    static constexpr int kMaxStreams = 64;
    static constexpr int kMaxStrings = 256;
    static constexpr qsizetype kMaxTextBytes = 64 * 1024;

    static bool isMaskKey(const QString& key)
    {
        return key == QLatin1String("SMask") || key == QLatin1String("Mask");
    }

    // Everything but encryption steps (a save encrypts with its own key)
    // goes with the stream as it is.
    bool filtersCopyable(PdfObject* entry)
    {
        if (!entry)
            return true;
        ResolvedObject f(m_reader, entry, ResolvedObject::dictionaryOnly);
        if (f && f->GetTag() == PdfTypeName)
            return PdfObject::GetText(f.get()) != QLatin1String("Crypt");
        if (!f || f->GetTag() != PdfTypeArray)
            return false;
        const int n = PdfObject::GetArraySize(f.get());
        for (int i = 0; i < n; ++i) {
            ResolvedObject item(m_reader, PdfObject::GetArrayItem(f.get(), i), ResolvedObject::dictionaryOnly);
            if (!item || item->GetTag() != PdfTypeName || PdfObject::GetText(item.get()) == QLatin1String("Crypt"))
                return false;
        }
        return true;
    }

    // A space named by a resource name means nothing outside its page.
    bool colourSpaceCopyable(PdfObject* entry)
    {
        ResolvedObject cs(m_reader, entry, ResolvedObject::dictionaryOnly);
        if (cs && cs->GetTag() == PdfTypeName)
            return isDeviceSpaceName(PdfObject::GetText(cs.get()));
        return cs && cs->GetTag() == PdfTypeArray;
    }

    // `v` as PDF text after `out`. A mask entry (maskValue) that is a
    // stream is copied as an image.
    bool value(QByteArray& out, PdfObject* v, bool maskValue, int depth)
    {
        if (!v || depth > kMaxDepth || out.size() > kMaxTextBytes)
            return false;
        if (v->IsReference()) {
            const int number = v->GetObjectNumber();
            if (m_open.contains(number))
                return false;   // an object that names itself
            ResolvedObject target(m_reader, v, ResolvedObject::dictionaryOnly);
            if (!target)
                return false;
            if (target->GetTag() == PdfTypeStream) {
                const int index = stream(target.get(), maskValue, depth);
                if (index < 0)
                    return false;
                out += '\x01' + QByteArray::number(index) + '\x01';
                return true;
            }
            m_open.insert(number);
            const bool ok = value(out, target.get(), false, depth + 1);
            m_open.remove(number);
            return ok;
        }
        switch (v->GetTag()) {
        case PdfTypeNull:
            out += "null";
            return true;
        case PdfTypeBoolean:
            out += static_cast<const PdfBoolean*>(v)->GetValue() ? "true" : "false";
            return true;
        case PdfTypeNumber:
            appendNumber(out, v);
            return true;
        case PdfTypeName:
            appendName(out, PdfObject::GetText(v));
            return true;
        case PdfTypeString:
            if (m_out->strings.size() >= kMaxStrings)
                return false;
            m_out->strings.append(static_cast<const PdfString*>(v)->GetBytes());
            out += '\x02' + QByteArray::number(m_out->strings.size() - 1) + '\x02';
            return true;
        case PdfTypeArray: {
            out += '[';
            const int n = PdfObject::GetArraySize(v);
            for (int i = 0; i < n; ++i) {
                if (i)
                    out += ' ';
                if (!value(out, PdfObject::GetArrayItem(v, i), false, depth + 1))
                    return false;
            }
            out += ']';
            return true;
        }
        case PdfTypeDictionary: {
            out += "<<";
            const auto& entries = static_cast<const PdfDictionary*>(v)->Entries();
            for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
                if (droppedEntry(it.key()))
                    continue;
                appendName(out, it.key());
                out += ' ';
                if (!value(out, it.value(), false, depth + 1))
                    return false;
            }
            out += ">>";
            return true;
        }
        default:
            return false;
        }
    }

    PdfParser* m_reader;
    OriginalImage* m_out;
    QHash<int, int> m_streams;   // object number -> index in m_out->streams
    QSet<int> m_open;            // objects being copied (a cycle ends the copy)
    qsizetype m_textBytes = 0;
};

} // namespace

OriginalImagePtr originalOf(QPDFParser* loader, PdfObject* image)
{
    PdfParser* reader = loader ? loader->reader() : nullptr;
    if (!reader || !reader->SourceFile() || !image || image->GetTag() != PdfTypeStream)
        return nullptr;
    const int number = image->GetObjectNumber();
    bool known = false;
    OriginalImagePtr kept = number > 0 ? loader->cachedOriginal(number, &known) : nullptr;
    if (known)
        return kept;
    OriginalImagePtr made;
    auto original = std::make_shared<OriginalImage>();
    original->source = reader->SourceFile();
    original->width = pdfTruncToInt(GetDictReal(image, "Width"));
    original->height = pdfTruncToInt(GetDictReal(image, "Height"));
    Copier copier(reader, original.get());
    if (original->width > 0 && original->height > 0 && copier.stream(image, true, 0) >= 0)
        made = std::move(original);
    if (number > 0)
        loader->cacheOriginal(number, made);
    return made;
}
