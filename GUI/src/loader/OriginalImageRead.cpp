#include "OriginalImageRead.h"

#include "QPDFParser.h"
#include "ResolvedObject.h"

#include "PdfObject.h"
#include "PdfLog.h"
#include "PdfParser.h"
#include "input_bounds.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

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

// Entries left out of a kept annotation's dictionaries: they tie it to the
// file's structure tree and layers, which a save does not carry over.
bool droppedInteractiveEntry(const QString& key)
{
    return key == QLatin1String("StructParent") || key == QLatin1String("StructParents")
        || key == QLatin1String("OC");
}

// An optional-content group or membership dictionary: a copy names it as an
// object of its own, the one the document's /OCProperties lists, never as a
// copy of its own.
bool isOptionalContentGroup(const PdfObject* dict)
{
    if (!dict || dict->GetTag() != PdfTypeDictionary)
        return false;
    const PdfObject* type = GetDictValue(dict, "Type");
    const QString t = type && type->GetTag() == PdfTypeName ? PdfObject::GetText(type) : QString();
    return t == QLatin1String("OCG") || t == QLatin1String("OCMD");
}

// A dictionary a kept annotation names by reference that is written as an
// object of its own (a page, another annotation, a field), never copied
// into it: 4 a page or the page tree, 3 an annotation or a field, 0
// another dictionary.
int linkedKind(const PdfObject* dict)
{
    if (!dict || !dict->IsDictOrStream() || dict->GetTag() == PdfTypeStream)
        return 0;
    const PdfObject* type = GetDictValue(dict, "Type");
    const QString t = type && type->GetTag() == PdfTypeName ? PdfObject::GetText(type) : QString();
    if (t == QLatin1String("Page") || t == QLatin1String("Pages"))
        return 4;
    if (t == QLatin1String("Annot") || GetDictValue(dict, "FT")
        || (GetDictValue(dict, "Subtype") && GetDictValue(dict, "Rect"))
        || (GetDictValue(dict, "Kids") && (GetDictValue(dict, "T") || GetDictValue(dict, "Parent"))))
        return 3;
    return 0;
}

// An article thread or one of its beads: written by the save's threads
// (KeptDocument.h), never copied into what names it. A bead without /Type
// is known by its entries.
bool isThreadOrBead(const PdfObject* dict)
{
    if (!dict || dict->GetTag() != PdfTypeDictionary)
        return false;
    const PdfObject* type = GetDictValue(dict, "Type");
    if (type && type->GetTag() == PdfTypeName) {
        const QString t = PdfObject::GetText(type);
        return t == QLatin1String("Thread") || t == QLatin1String("Bead");
    }
    return !type && GetDictValue(dict, "T") && GetDictValue(dict, "N") && GetDictValue(dict, "V")
           && GetDictValue(dict, "R");
}

// An action that starts reading an article thread (/S /Thread).
bool isThreadAction(const PdfObject* dict)
{
    if (!dict || dict->GetTag() != PdfTypeDictionary)
        return false;
    const PdfObject* s = GetDictValue(dict, "S");
    return s && s->GetTag() == PdfTypeName && PdfObject::GetText(s) == QLatin1String("Thread");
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

// A name of the file goes out as the bytes it was read as: the reader gives
// each byte its own character.
void appendName(QByteArray& out, const QString& name)
{
    out += '/';
    for (const char c : name.toLatin1()) {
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
    Copier(PdfParser* reader, OriginalImage* out, int maxStreams = kMaxStreams, qsizetype maxText = kMaxTextBytes)
        : m_reader(reader), m_out(out), m_maxStreams(maxStreams), m_maxText(maxText)
    {
    }

    // Copies keep the objects they name as objects (CopiedStream::plain),
    // and every entry but the length and structure links: the road of the
    // catalog's and the pages' own entries, whose objects other parts of the
    // file (content marks, annotations) name too.
    // References to these objects become marks (OriginalImage.h), the
    // objects written by roads of their own.
    void setOwnObjects(const QSet<int>* numbers) { m_ownObjects = numbers; }

    // An interactive copy whose objects name each other in a ring (actions
    // whose /Next comes back): what it names by reference is copied as
    // objects of their own, each once, so that the ring stays a ring.
    void referencesAsObjects() { m_referencesAsObjects = true; }
    // The copy failed on a ring that referencesAsObjects() would keep.
    bool metCycle() const { return m_metCycle; }

    void keepObjects(int maxStrings = bounds::kMaxKeptStrings)
    {
        m_keepObjects = true;
        m_maxStrings = maxStrings;
    }

    // A value as a kept dictionary's entries hold it; false when it cannot
    // be copied.
    bool keptValue(QByteArray& out, PdfObject* v)
    {
        const qsizetype from = out.size();
        if (!value(out, v, false, 1))
            return false;
        guard(out, from, v);
        return true;
    }

    // One entry of a kept dictionary as "/Key value\n" after `out`; false,
    // with `out` as it was, when the value cannot be copied (it names the
    // page tree, a page outside it, the catalog or itself, or is past the
    // bounds). A page of the document is named by its mark; an entry that
    // holds a destination goes between the marks of its page.
    bool keptEntry(QByteArray& out, const QString& key, PdfObject* v)
    {
        QByteArray entry;
        appendName(entry, key);
        entry += ' ';
        m_pairedArray = isTreeArrayKey(key);
        if (!value(entry, v, false, 1))
            return false;
        entry += '\n';
        guard(entry, 0, v);
        if ((m_textBytes += entry.size()) > m_maxText)
            return false;
        out += entry;
        return true;
    }

    // A dictionary resource's entries into m_out->dictionary; false when
    // it cannot be copied. `number` is its object number (0 for a direct
    // one), so that an entry naming the dictionary itself ends the copy.
    bool dictionary(PdfObject* dict, int number)
    {
        if (!dict || dict->GetTag() != PdfTypeDictionary)
            return false;
        if (number > 0)
            m_open.insert(number);
        QByteArray entries;
        bool ok = true;
        const auto& all = static_cast<const PdfDictionary*>(dict)->Entries();
        for (auto it = all.constBegin(); ok && it != all.constEnd(); ++it) {
            if (droppedEntry(it.key()))
                continue;
            appendName(entries, it.key());
            entries += ' ';
            ok = value(entries, it.value(), false, 1);
            entries += '\n';
        }
        if (number > 0)
            m_open.remove(number);
        if (!ok || (m_textBytes += entries.size()) > m_maxText)
            return false;
        m_out->dictionary = std::move(entries);
        return true;
    }

    // A /Resources entry after the dictionary's own: the entries of
    // `shownWith`'s categories whose names `names` holds; false when one
    // cannot be copied or none is named.
    bool borrowedResources(PdfObject* shownWith, const QSet<QByteArray>& names, int number)
    {
        static const char* const categories[] = {"ExtGState", "ColorSpace", "Pattern", "Shading",
                                                 "XObject",   "Font",       "Properties"};
        if (number > 0)
            m_open.insert(number);
        QByteArray entries = "/Resources <<";
        bool any = false, ok = true;
        for (const char* category : categories) {
            ResolvedObject table(m_reader, GetDictValue(shownWith, category), ResolvedObject::dictionaryOnly);
            if (!ok || !table || table->GetTag() != PdfTypeDictionary)
                continue;
            QByteArray inner;
            const auto& all = static_cast<const PdfDictionary*>(table.get())->Entries();
            for (auto it = all.constBegin(); ok && it != all.constEnd(); ++it) {
                if (!names.contains(it.key().toUtf8()))
                    continue;
                appendName(inner, it.key());
                inner += ' ';
                ok = value(inner, it.value(), false, 2);
                inner += '\n';
            }
            if (ok && !inner.isEmpty()) {
                appendName(entries, QLatin1String(category));
                entries += " <<\n" + inner + ">>\n";
                any = true;
            }
        }
        if (number > 0)
            m_open.remove(number);
        entries += ">>\n";
        if (!ok || !any || (m_textBytes += entries.size()) > m_maxText)
            return false;
        m_out->dictionary += entries;
        return true;
    }

    // An annotation's entries into m_out->dictionary, but /P, /Rect, /AP
    // and the entries of points, which go into `kept`; false when it
    // cannot be copied.
    bool annotation(PdfObject* dict, int number, AsReadDictionary* kept, bool withAppearances = true)
    {
        if (!dict || dict->GetTag() != PdfTypeDictionary)
            return false;
        m_interactive = true;
        if (number > 0)
            m_open.insert(number);
        QByteArray entries;
        bool ok = true;
        // A widget's /Parent is the field tree's link, which the save makes
        // itself: never looked up (a form's kids all name one parent).
        const PdfObject* subtype = GetDictValue(dict, "Subtype");
        const bool widget = subtype && subtype->GetTag() == PdfTypeName
                            && PdfObject::GetText(subtype) == QLatin1String("Widget");
        const auto& all = static_cast<const PdfDictionary*>(dict)->Entries();
        for (auto it = all.constBegin(); ok && it != all.constEnd(); ++it) {
            const QString& key = it.key();
            if (droppedInteractiveEntry(key) || key == QLatin1String("P") || key == QLatin1String("AP")
                || key == QLatin1String("Rect") || (widget && key == QLatin1String("Parent")))
                continue;
            if (points(key, it.value(), kept))
                continue;
            const qsizetype from = entries.size();
            const qsizetype streams = m_out->streams.size(), strings = m_out->strings.size();
            const qsizetype text = m_textBytes;
            appendName(entries, key);
            entries += ' ';
            if (!value(entries, it.value(), false, 1)) {
                // A ring is copied again, its objects as objects
                // (referencesAsObjects); past a bound only this entry goes,
                // with what its copy took, for the save to write it from
                // the record.
                ok = !m_metCycle;
                entries.truncate(from);
                dropFrom(streams);
                m_out->strings.resize(strings);
                m_textBytes = text;
                kept->leftOut.append(key.toLatin1());
                continue;
            }
            entries += '\n';
            guard(entries, from, it.value());
        }
        ok = ok && (!withAppearances || appearances(dict, kept));
        if (number > 0)
            m_open.remove(number);
        if (!ok || (m_textBytes += entries.size()) > m_maxText)
            return false;
        m_out->dictionary = std::move(entries);
        return true;
    }

    // A widget's appearance streams (the states of /N, /R and /D) into
    // m_out->streams and `kept`, its /Rect already in kept->rect; false when
    // one cannot be copied.
    bool widgetFaces(PdfObject* widget, AsReadDictionary* kept)
    {
        m_interactive = true;
        return appearances(widget, kept) && !kept->appearances.isEmpty();
    }

    // The stream as an entry of the list (its index), or -1 when it cannot
    // be copied. `image`: the picture's own stream or one of its masks,
    // whose dictionary keeps only the entries a reader of images uses.
    int stream(PdfObject* stream, bool image, int depth)
    {
        if (!stream || stream->GetTag() != PdfTypeStream || depth > bounds::kMaxCopyNesting)
            return -1;
        const int number = stream->GetObjectNumber();
        if (number > 0) {
            const auto known = m_streams.constFind(number);
            if (known != m_streams.constEnd())
                return *known;
            if (m_open.contains(number))
                return -1;   // a stream that names itself
        }
        if (m_out->streams.size() >= m_maxStreams)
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
            // A kept appearance's forms and pictures keep their groups.
            const bool keptGroup = m_interactive && it.key() == QLatin1String("OC");
            if ((m_keepObjects ? dropped(it.key(), image) : droppedEntry(it.key(), image) && !keptGroup)
                || (image && !imageEntry(it.key())))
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
        if (!ok || (m_textBytes += entries.size()) > m_maxText)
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

    // An inline image's dictionary (the content's abbreviations written in
    // full) with its data bytes held, as an entry of the list (its index);
    // -1 when it cannot be copied.
    int inlineImage(PdfObject* image, const QByteArray& data)
    {
        if (!image || !image->IsDictOrStream() || m_out->streams.size() >= kMaxStreams)
            return -1;
        const PdfDictionary* dictionary = image->GetTag() == PdfTypeStream
                                              ? static_cast<PdfStream*>(image)->GetDictionary()
                                              : static_cast<const PdfDictionary*>(image);
        if (!dictionary)
            return -1;
        const bool unfiltered = !dictionary->Get("F") && !dictionary->Get("Filter");
        QByteArray entries = "/Type /XObject\n/Subtype /Image\n";
        QSet<QString> written;
        const auto& all = dictionary->Entries();
        for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
            const QString key = inlineKey(it.key());
            if (key == QLatin1String("Type") || key == QLatin1String("Subtype") || !imageEntry(key)
                || written.contains(key))
                continue;
            if (unfiltered && key == QLatin1String("DecodeParms"))
                continue;
            written.insert(key);
            appendName(entries, key);
            entries += ' ';
            bool ok = true;
            if (key == QLatin1String("Filter"))
                ok = inlineFilters(entries, it.value());
            else if (key == QLatin1String("ColorSpace"))
                ok = inlineSpace(entries, it.value());
            else if (key == QLatin1String("Mask") || key == QLatin1String("SMask"))
                ok = false;   // a stream of the file an inline image cannot name
            else
                ok = value(entries, it.value(), false, 1);
            if (!ok)
                return -1;
            entries += '\n';
        }
        if ((m_textBytes += entries.size()) > kMaxTextBytes)
            return -1;
        CopiedStream copied;
        copied.entries = std::move(entries);
        copied.length = data.size();
        copied.unfiltered = unfiltered;
        copied.held = data;
        m_out->streams.append(std::move(copied));
        return int(m_out->streams.size()) - 1;
    }

private:
    // An entry of points (a flat list of numbers, or /InkList's lists of
    // them) into `kept`; false for any other entry, or one that is not a
    // list of numbers (copied as it is then).
    bool points(const QString& key, PdfObject* entry, AsReadDictionary* kept)
    {
        const bool nested = key == QLatin1String("InkList");
        if (!nested && key != QLatin1String("QuadPoints") && key != QLatin1String("L")
            && key != QLatin1String("Vertices") && key != QLatin1String("CL"))
            return false;
        ResolvedObject list(m_reader, entry, ResolvedObject::dictionaryOnly);
        if (!list || list->GetTag() != PdfTypeArray)
            return false;
        const auto numbers = [](const PdfObject* a, QVector<double>* out) {
            if (!a || a->GetTag() != PdfTypeArray)
                return false;
            const int n = PdfObject::GetArraySize(a);
            if (n % 2 != 0 || n > bounds::kMaxKeptAnnotationPoints)
                return false;
            for (int i = 0; i < n; ++i) {
                const PdfObject* v = PdfObject::GetArrayItem(a, i);
                if (!v || !v->IsNumber() || !std::isfinite(PdfObject::NumberValue(v)))
                    return false;
                out->append(PdfObject::NumberValue(v));
            }
            return true;
        };
        AsReadDictionary::Coordinates c;
        c.key = key.toLatin1();
        c.nested = nested;
        if (nested) {
            const int n = PdfObject::GetArraySize(list.get());
            if (n > bounds::kMaxKeptAnnotationPoints)
                return false;
            for (int i = 0; i < n; ++i) {
                QVector<double> one;
                if (!numbers(PdfObject::GetArrayItem(list.get(), i), &one))
                    return false;
                c.lists.append(std::move(one));
            }
        } else {
            QVector<double> one;
            if (!numbers(list.get(), &one))
                return false;
            c.lists.append(std::move(one));
        }
        kept->coordinates.append(std::move(c));
        return true;
    }

    // One appearance stream of /AP into `kept`; false when it cannot be
    // copied.
    bool appearance(PdfObject* entry, const QByteArray& key, const QByteArray& state, AsReadDictionary* kept)
    {
        ResolvedObject form(m_reader, entry, ResolvedObject::dictionaryOnly);
        if (!form || form->GetTag() != PdfTypeStream)
            return true;   // nothing a reader could draw: left out
        const int index = stream(form.get(), false, 1);
        if (index < 0)
            return false;
        AsReadDictionary::Appearance a;
        a.key = key;
        a.state = state;
        a.stream = index;
        // Readers fit the form's box, after its own matrix, to /Rect.
        float b[4];
        GetDictRect(b, form.get(), "BBox");
        QRectF box = QRectF(QPointF(b[0], b[1]), QPointF(b[2], b[3])).normalized();
        const PdfObject* m = GetDictValue(form.get(), "Matrix");
        if (PdfObject::IsArray(m) && PdfObject::GetArraySize(m) == 6) {
            double v[6];
            for (int i = 0; i < 6; ++i)
                v[i] = static_cast<const PdfArray*>(m)->GetNumber(i);
            box = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]).mapRect(box);
        }
        const QRectF& r = kept->rect;
        const double sx = box.width() > 0 ? r.width() / box.width() : 1.0;
        const double sy = box.height() > 0 ? r.height() / box.height() : 1.0;
        a.fit = QTransform::fromTranslate(-box.x(), -box.y()) * QTransform::fromScale(sx, sy)
                * QTransform::fromTranslate(r.x(), r.y());
        kept->appearances.append(std::move(a));
        return true;
    }

    bool appearances(PdfObject* dict, AsReadDictionary* kept)
    {
        ResolvedObject ap(m_reader, GetDictValue(dict, "AP"), ResolvedObject::dictionaryOnly);
        if (!ap || ap->GetTag() != PdfTypeDictionary)
            return true;
        for (const char* key : {"N", "R", "D"}) {
            PdfObject* entry = GetDictValue(ap.get(), key);
            if (!entry)
                continue;
            ResolvedObject target(m_reader, entry, ResolvedObject::dictionaryOnly);
            if (target && target->GetTag() == PdfTypeDictionary) {
                const auto& states = static_cast<const PdfDictionary*>(target.get())->Entries();
                for (auto it = states.constBegin(); it != states.constEnd(); ++it)
                    if (!appearance(it.value(), key, it.key().toLatin1(), kept))
                        return false;
            } else if (!appearance(entry, key, QByteArray(), kept)) {
                return false;
            }
        }
        return true;
    }

    // The full name of an inline image's entry (its abbreviation or itself).
    static QString inlineKey(const QString& key)
    {
        static const char* const pairs[][2] = {{"BPC", "BitsPerComponent"}, {"CS", "ColorSpace"}, {"D", "Decode"},
                                               {"DP", "DecodeParms"},       {"F", "Filter"},      {"H", "Height"},
                                               {"IM", "ImageMask"},         {"I", "Interpolate"}, {"W", "Width"}};
        for (const auto& p : pairs)
            if (key == QLatin1String(p[0]))
                return QLatin1String(p[1]);
        return key;
    }

    // A filter name, abbreviated or not, in full.
    static bool appendFilterName(QByteArray& out, PdfObject* name)
    {
        if (!name || name->GetTag() != PdfTypeName)
            return false;
        static const char* const pairs[][2] = {{"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"},
                                               {"LZW", "LZWDecode"},      {"Fl", "FlateDecode"},
                                               {"RL", "RunLengthDecode"}, {"CCF", "CCITTFaxDecode"},
                                               {"DCT", "DCTDecode"}};
        const QString n = PdfObject::GetText(name);
        if (n == QLatin1String("Crypt"))
            return false;
        for (const auto& p : pairs) {
            if (n == QLatin1String(p[0])) {
                appendName(out, QLatin1String(p[1]));
                return true;
            }
        }
        appendName(out, n);
        return true;
    }

    bool inlineFilters(QByteArray& out, PdfObject* v)
    {
        if (v && v->GetTag() == PdfTypeArray) {
            out += '[';
            const int n = PdfObject::GetArraySize(v);
            for (int i = 0; i < n; ++i) {
                if (i)
                    out += ' ';
                if (!appendFilterName(out, PdfObject::GetArrayItem(v, i)))
                    return false;
            }
            out += ']';
            return true;
        }
        return appendFilterName(out, v);
    }

    // A device space, abbreviated or not, in full; false for another name
    // (a space of the page's resources).
    static bool appendDeviceSpace(QByteArray& out, PdfObject* name)
    {
        if (!name || name->GetTag() != PdfTypeName)
            return false;
        const QString n = PdfObject::GetText(name);
        static const char* const pairs[][2] = {{"G", "DeviceGray"},
                                               {"RGB", "DeviceRGB"},
                                               {"CMYK", "DeviceCMYK"},
                                               {"DeviceGray", "DeviceGray"},
                                               {"DeviceRGB", "DeviceRGB"},
                                               {"DeviceCMYK", "DeviceCMYK"}};
        for (const auto& p : pairs) {
            if (n == QLatin1String(p[0])) {
                appendName(out, QLatin1String(p[1]));
                return true;
            }
        }
        return false;
    }

    // An inline image's colour space: a device space, or a palette over
    // one; anything else is named from the page and refused.
    bool inlineSpace(QByteArray& out, PdfObject* v)
    {
        if (!v || v->GetTag() != PdfTypeArray)
            return appendDeviceSpace(out, v);
        PdfObject* family = PdfObject::GetArrayItem(v, 0);
        const QString name = family && family->GetTag() == PdfTypeName ? PdfObject::GetText(family) : QString();
        if (PdfObject::GetArraySize(v) != 4 || (name != QLatin1String("I") && name != QLatin1String("Indexed")))
            return false;
        out += "[/Indexed ";
        if (!appendDeviceSpace(out, PdfObject::GetArrayItem(v, 1)))
            return false;
        for (int i = 2; i < 4; ++i) {
            out += ' ';
            if (!value(out, PdfObject::GetArrayItem(v, i), false, 1))
                return false;
        }
        out += ']';
        return true;
    }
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
        // Whether an array reached here holds keys and values in turn.
        const bool paired = std::exchange(m_pairedArray, false);
        // Whether this is a /Thread action's thread or bead.
        const bool threadTarget = std::exchange(m_threadTarget, false);
        if (!v || depth > bounds::kMaxCopyNesting || out.size() > m_maxText)
            return false;
        if (v->IsReference()) {
            const int number = v->GetObjectNumber();
            // A page of the document, which the save writes itself (told by
            // the page tree, never read again): a mark the writer makes the
            // page's reference.
            if (marksPages() && m_reader->FindPageIndex(number) >= 1) {
                out += '\x04' + QByteArray::number(number) + '\x04';
                return true;
            }
            if (m_keepObjects || m_referencesAsObjects) {
                const auto known = m_streams.constFind(number);
                if (known != m_streams.constEnd()) {
                    // A ring of objects closes here (actions whose /Next
                    // comes back, /Prev and /Next links); a tree's /Kids
                    // lead down and never back.
                    if (m_throughKids && m_open.contains(number))
                        return false;
                    out += '\x01' + QByteArray::number(*known) + '\x01';
                    return true;
                }
            }
            if (m_open.contains(number) && !m_interactive)
                return false;   // an object that names itself
            // An object a road of its own writes (an embedded file of the
            // document): a mark the writer makes the reference to what that
            // road writes, never a second copy.
            if (m_keepObjects && m_ownObjects && m_ownObjects->contains(number)) {
                out += '\x03' + QByteArray::number(number) + '\x03';
                return true;
            }
            // A chain of objects each naming the next costs one object a
            // link, whichever way it nests.
            if (m_open.size() >= m_maxStreams)
                return false;
            ResolvedObject target(m_reader, v, ResolvedObject::dictionaryOnly);
            if (!target) {
                // An object the file does not have: a reference to it is
                // null to every reader, and stays so.
                out += "null";
                return true;
            }
            if (marksPages() && !m_destinationPages.contains(number))
                m_destinationPages.insert(number, destinationPageOf(target.get()));
            // A thread or a bead (a /Thread action's /D and /B) is the object
            // the save's threads write for it, never a private copy.
            if (marksPages()) {
                if (threadTarget || isThreadOrBead(target.get()))
                    m_plannedObjects.insert(number, number);
                else if (!m_plannedObjects.contains(number))
                    m_plannedObjects.insert(number, threadOfAction(target.get()));
                if (m_plannedObjects.value(number) == number) {
                    out += '\x03' + QByteArray::number(number) + '\x03';
                    return true;
                }
            }
            // An annotation or a field named by a kept dictionary (a Hide or
            // ResetForm action of the catalog's or a page's own) is the
            // object the save writes for it.
            if (m_keepObjects && linkedKind(target.get()) == 3) {
                out += '\x03' + QByteArray::number(number) + '\x03';
                return true;
            }
            if (m_interactive) {
                // Written as objects of their own: a mark the writer makes
                // a reference (an annotation may name itself this way).
                if (const int kind = linkedKind(target.get())) {
                    const char mark = kind == 4 ? '\x04' : '\x03';
                    out += mark + QByteArray::number(number) + mark;
                    return true;
                }
                // A layer (an action's /State, /OCGs): the one object the
                // save writes for it, which the document's layer list names.
                if (isOptionalContentGroup(target.get()) && !m_open.contains(number))
                    return keptObject(out, target.get(), number, depth);
                if (m_open.contains(number)) {
                    m_metCycle = true;   // copied again, its objects as objects
                    return false;
                }
            }
            if (target->GetTag() == PdfTypeStream) {
                const int index = stream(target.get(), maskValue, depth);
                if (index < 0)
                    return false;
                out += '\x01' + QByteArray::number(index) + '\x01';
                return true;
            }
            m_pairedArray = paired;
            if (m_keepObjects || m_referencesAsObjects)
                return keptObject(out, target.get(), number, depth);
            // A group that a kept appearance's marks, forms or pictures name
            // (their /OC, their /Properties) stays the document's group.
            if (isOptionalContentGroup(target.get())) {
                const auto known = m_streams.constFind(number);
                if (known != m_streams.constEnd()) {
                    out += '\x01' + QByteArray::number(*known) + '\x01';
                    return true;
                }
                return keptObject(out, target.get(), number, depth);
            }
            m_open.insert(number);
            const bool ok = value(out, target.get(), false, depth + 1);
            m_open.remove(number);
            return ok;
        }
        // The keyword null as the parser leaves it.
        if (v->IsLiteral() && static_cast<const PdfLiteral*>(v)->GetText() == QLatin1String("null")) {
            out += "null";
            return true;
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
            if (m_out->strings.size() >= m_maxStrings)
                return false;
            m_out->strings.append(static_cast<const PdfString*>(v)->GetBytes());
            out += '\x02' + QByteArray::number(m_out->strings.size() - 1) + '\x02';
            return true;
        case PdfTypeArray: {
            out += '[';
            const int n = PdfObject::GetArraySize(v);
            // An item holding a destination whose page is not written goes;
            // in a tree's array of keys and values, with its key.
            qsizetype from = out.size();
            for (int i = 0; i < n; ++i) {
                if (i)
                    out += ' ';
                if (!paired || i % 2 == 0)
                    from = out.size();
                PdfObject* item = PdfObject::GetArrayItem(v, i);
                if (!value(out, item, false, depth + 1))
                    return false;
                if (!paired || i % 2 == 1)
                    guard(out, from, item);
            }
            out += ']';
            return true;
        }
        case PdfTypeDictionary: {
            out += "<<";
            const auto& entries = static_cast<const PdfDictionary*>(v)->Entries();
            const bool outerKids = m_throughKids;
            const bool threadAction = isThreadAction(v);
            for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
                if (dropped(it.key()))
                    continue;
                const qsizetype from = out.size();
                appendName(out, it.key());
                out += ' ';
                m_pairedArray = isTreeArrayKey(it.key());
                m_threadTarget = threadAction && (it.key() == QLatin1String("D") || it.key() == QLatin1String("B"));
                m_throughKids = it.key() == QLatin1String("Kids");
                const bool ok = value(out, it.value(), false, depth + 1);
                m_throughKids = outerKids;
                if (!ok)
                    return false;
                guard(out, from, it.value());
            }
            out += ">>";
            return true;
        }
        default:
            return false;
        }
    }

public:
    // A kept annotation's copy: references to pages, annotations and
    // fields become marks, and only its own ties to the file's structure
    // are left out of its dictionaries.
    bool m_interactive = false;

private:
    // An entry a copy leaves out: in a kept dictionary only the old length
    // and the links into the tagged structure, which a save does not carry.
    bool dropped(const QString& key, bool image = false) const
    {
        // Inside a kept annotation (its appearances' forms and pictures) a
        // group membership is kept with the group the document lists; only
        // the annotation's own /OC is left to the writer (annotation()).
        if (!m_keepObjects && m_interactive)
            return key == QLatin1String("StructParent") || key == QLatin1String("StructParents");
        if (!m_keepObjects)
            return droppedEntry(key, image);
        return key == QLatin1String("Length") || key == QLatin1String("DL") || key == QLatin1String("StructParent")
               || key == QLatin1String("StructParents");
    }

    // The page a value sends the reader to: the page's object number when
    // `v` is a destination whose page (of the page tree) is named by
    // reference, or a GoTo action to one; 0 otherwise. Only the copies whose
    // page references become marks look. An object the copy has read is
    // not read again (value() notes what it finds).
    int destinationPage(PdfObject* v)
    {
        if (!v || !marksPages())
            return 0;
        if (!v->IsReference())
            return destinationPageOf(v);
        const int number = v->GetObjectNumber();
        if (m_reader->FindPageIndex(number) >= 1)
            return 0;   // a page itself
        const auto known = m_destinationPages.constFind(number);
        if (known != m_destinationPages.constEnd())
            return *known;
        ResolvedObject target(m_reader, v, ResolvedObject::dictionaryOnly);
        const int page = destinationPageOf(target.get());
        m_destinationPages.insert(number, page);
        return page;
    }

    // destinationPage of a value already resolved.
    int destinationPageOf(PdfObject* target)
    {
        if (!target)
            return 0;
        if (target->GetTag() == PdfTypeDictionary) {
            const PdfObject* s = GetDictValue(target, "S");
            if (!s || s->GetTag() != PdfTypeName || PdfObject::GetText(s) != QLatin1String("GoTo"))
                return 0;
            ResolvedObject d(m_reader, GetDictValue(target, "D"), ResolvedObject::dictionaryOnly);
            return explicitDestinationPage(d.get());
        }
        return explicitDestinationPage(target);
    }

    int explicitDestinationPage(PdfObject* destination)
    {
        if (!destination || destination->GetTag() != PdfTypeArray || PdfObject::GetArraySize(destination) < 1)
            return 0;
        const PdfObject* first = PdfObject::GetArrayItem(destination, 0);
        if (!first || !first->IsReference() || m_reader->FindPageIndex(first->GetObjectNumber()) < 1)
            return 0;
        return first->GetObjectNumber();
    }

    // The copies that name pages, annotations and fields by marks.
    bool marksPages() const { return m_interactive || m_keepObjects; }

    // The array of a name tree's or number tree's node: keys and values in
    // turn.
    static bool isTreeArrayKey(const QString& key)
    {
        return key == QLatin1String("Names") || key == QLatin1String("Nums");
    }

    // The text copied from out[from] on (an entry, an item, or a key and
    // its value), which holds `v`, goes between the marks of the page of
    // the destination `v` holds, if any: the writer leaves it all out when
    // it does not write that page (OriginalImage.h).
    void guard(QByteArray& out, qsizetype from, PdfObject* v)
    {
        if (const int page = destinationPage(v); page > 0) {
            out.insert(from, '\x05' + QByteArray::number(page) + '\x05');
            out += '\x06';
        }
        // The same for an object the save writes by a road of its own that
        // may leave it out: an embedded file, a thread, a bead.
        if (const int object = plannedObject(v); object > 0) {
            out.insert(from, '\x07' + QByteArray::number(object) + '\x07');
            out += '\x06';
        }
    }

    // The object of the file, written by a road of its own that decides
    // whether it writes it (OriginalImage.h), that `v` names or whose
    // going takes `v` with it: `v` itself when it is one, the thread of a
    // /Thread action; 0 otherwise. Only the copies that mark pages look.
    int plannedObject(PdfObject* v)
    {
        if (!v || !marksPages())
            return 0;
        if (!v->IsReference())
            return threadOfAction(v);
        const int number = v->GetObjectNumber();
        if (m_keepObjects && m_ownObjects && m_ownObjects->contains(number))
            return number;
        if (m_reader->FindPageIndex(number) >= 1)
            return 0;
        const auto known = m_plannedObjects.constFind(number);
        if (known != m_plannedObjects.constEnd())
            return *known;
        ResolvedObject target(m_reader, v, ResolvedObject::dictionaryOnly);
        const int object = isThreadOrBead(target.get()) ? number : threadOfAction(target.get());
        m_plannedObjects.insert(number, object);
        return object;
    }

    // The thread a /Thread action names by reference; 0 for another value.
    static int threadOfAction(const PdfObject* action)
    {
        if (!isThreadAction(action))
            return 0;
        const PdfObject* d = GetDictValue(action, "D");
        return d && d->IsReference() ? d->GetObjectNumber() : 0;
    }

    // A dictionary or array named by reference, as an object of its own
    // (each once per record); a page, the page tree or the catalog is not
    // copied: the save writes its own (a page of the document is named by
    // its mark, one outside the page tree cannot be).
    bool keptObject(QByteArray& out, PdfObject* target, int number, int depth)
    {
        if (target->GetTag() == PdfTypeDictionary) {
            PdfObject* type = static_cast<const PdfDictionary*>(target)->Get("Type");
            const QString name = type && type->GetTag() == PdfTypeName ? PdfObject::GetText(type) : QString();
            if (name == QLatin1String("Page") || name == QLatin1String("Pages") || name == QLatin1String("Catalog"))
                return false;
        }
        if (m_out->streams.size() >= m_maxStreams)
            return false;
        // Its place in the list is taken before its value is copied, so that
        // what it names may name it back (a ring of /Next actions, of /Prev
        // and /Next links) and the copy stays a ring.
        const qsizetype mark = m_out->streams.size();
        CopiedStream copied;
        copied.plain = true;
        copied.offset = -qint64(number);
        copied.objectNumber = number;
        m_out->streams.append(std::move(copied));
        const int index = int(mark);
        m_streams.insert(number, index);
        m_open.insert(number);
        QByteArray text;
        const bool ok = value(text, target, false, depth + 1);
        m_open.remove(number);
        if (!ok || (m_textBytes += text.size()) > m_maxText) {
            // Nothing copied since names anything outside the failed value.
            dropFrom(mark);
            return false;
        }
        m_out->streams[index].entries = std::move(text);
        out += '\x01' + QByteArray::number(index) + '\x01';
        return true;
    }

    // The streams and objects from `mark` on taken out of the list again,
    // with the numbers that found them.
    void dropFrom(qsizetype mark)
    {
        for (auto it = m_streams.begin(); it != m_streams.end();)
            it = it.value() >= mark ? m_streams.erase(it) : std::next(it);
        m_out->streams.resize(mark);
    }

    PdfParser* m_reader;
    OriginalImage* m_out;
    int m_maxStreams;
    qsizetype m_maxText;
    bool m_keepObjects = false;
    bool m_referencesAsObjects = false;
    bool m_metCycle = false;
    const QSet<int>* m_ownObjects = nullptr;
    int m_maxStrings = kMaxStrings;
    QHash<int, int> m_streams;   // object number -> index in m_out->streams
    QSet<int> m_open;            // objects being copied (a cycle ends the copy)
    QHash<int, int> m_destinationPages;   // object number -> destinationPage
    QHash<int, int> m_plannedObjects;     // object number -> plannedObject
    bool m_threadTarget = false;  // the next value copied is a /Thread action's /D or /B
    bool m_pairedArray = false;  // the next array copied is a tree node's keys and values
    bool m_throughKids = false;  // the value being copied is reached by a /Kids entry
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

OriginalImagePtr originalDictionaryOf(PdfParser* reader, PdfObject* dict, int number)
{
    if (!reader || !reader->SourceFile() || !dict)
        return nullptr;
    auto original = std::make_shared<OriginalImage>();
    original->source = reader->SourceFile();
    Copier copier(reader, original.get(), bounds::kMaxCopiedFontStreams, bounds::kMaxCopiedFontText);
    if (!copier.dictionary(dict, number))
        return nullptr;
    original->objectNumber = std::max(number, 0);
    return original;
}

OriginalImagePtr originalDictionaryOf(PdfParser* reader, PdfObject* dict, int number, PdfObject* shownWith,
                                      const QSet<QByteArray>& names)
{
    if (!reader || !reader->SourceFile() || !dict || !shownWith || names.isEmpty() || GetDictValue(dict, "Resources"))
        return originalDictionaryOf(reader, dict, number);
    auto original = std::make_shared<OriginalImage>();
    original->source = reader->SourceFile();
    Copier copier(reader, original.get(), bounds::kMaxCopiedFontStreams, bounds::kMaxCopiedFontText);
    if (!copier.dictionary(dict, number) || !copier.borrowedResources(shownWith, names, number))
        return originalDictionaryOf(reader, dict, number);
    original->objectNumber = std::max(number, 0);
    return original;
}

OriginalImagePtr inlineOriginalOf(QPDFParser* loader, PdfObject* image, const QByteArray& data)
{
    PdfParser* reader = loader ? loader->reader() : nullptr;
    if (!reader || !reader->SourceFile() || !image || data.isEmpty()
        || data.size() > bounds::kMaxHeldInlineImageBytes)
        return nullptr;
    const auto side = [image](const char* abbreviation, const char* name) {
        return pdfTruncToInt(GetDictReal(image, GetDictValue(image, abbreviation) ? abbreviation : name));
    };
    auto original = std::make_shared<OriginalImage>();
    original->source = reader->SourceFile();
    original->width = side("W", "Width");
    original->height = side("H", "Height");
    Copier copier(reader, original.get());
    if (original->width > 0 && original->height > 0 && copier.inlineImage(image, data) >= 0)
        return original;
    return nullptr;
}

namespace {

// An annotation's /Rect, normalised, its numbers as read (not narrowed, so
// that a save writes an untouched one back as it came); false when a
// number is not finite. One that is no array of four numbers is empty.
bool readFiniteRect(PdfObject* annotation, QRectF* rect)
{
    double r[4] = {0, 0, 0, 0};
    const PdfObject* value = GetDictValue(annotation, "Rect");
    if (PdfObject::GetArraySize(value) == 4) {
        const PdfArray* a = static_cast<const PdfArray*>(value);
        for (int i = 0; i < 4; ++i)
            r[i] = a->GetNumber(i);
    }
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(r[i]))
            return false;
    *rect = QRectF(QPointF(r[0], r[1]), QPointF(r[2], r[3])).normalized();
    return true;
}

} // namespace

AsReadDictionaryPtr asReadAnnotationOf(PdfParser* reader, PdfObject* annotation, int number, const QTransform& toPage,
                                       bool withAppearances)
{
    if (!reader || !reader->SourceFile() || !annotation || annotation->GetTag() != PdfTypeDictionary)
        return nullptr;
    auto kept = std::make_shared<AsReadDictionary>();
    if (!readFiniteRect(annotation, &kept->rect))
        return nullptr;
    kept->toPage = toPage;
    kept->objectNumber = std::max(number, 0);
    const PdfObject* subtype = GetDictValue(annotation, "Subtype");
    if (subtype && subtype->GetTag() == PdfTypeName)
        kept->subtype = PdfObject::GetText(subtype).toLatin1();
    // Values named by reference are copied in place, but for a ring, which
    // only objects of their own can hold.
    for (const bool asObjects : {false, true}) {
        auto original = std::make_shared<OriginalImage>();
        original->source = reader->SourceFile();
        AsReadDictionary attempt = *kept;
        Copier copier(reader, original.get(), bounds::kMaxCopiedAnnotationStreams, bounds::kMaxCopiedAnnotationText);
        if (asObjects)
            copier.referencesAsObjects();
        if (copier.annotation(annotation, kept->objectNumber, &attempt, withAppearances)) {
            *kept = std::move(attempt);
            kept->copied = std::move(original);
            return kept;
        }
        if (!copier.metCycle())
            break;
    }
    return nullptr;
}

bool keepWidgetFacesOf(PdfParser* reader, PdfObject* widget, AsReadDictionary* kept)
{
    if (!reader || !reader->SourceFile() || !widget || widget->GetTag() != PdfTypeDictionary || !kept)
        return false;
    if (!readFiniteRect(widget, &kept->rect))
        return false;
    kept->appearances.clear();
    auto original = std::make_shared<OriginalImage>();
    original->source = reader->SourceFile();
    Copier copier(reader, original.get(), bounds::kMaxCopiedAnnotationStreams, bounds::kMaxCopiedAnnotationText);
    if (!copier.widgetFaces(widget, kept)) {
        kept->appearances.clear();
        return false;
    }
    kept->faces = std::move(original);
    return true;
}

namespace {

// The bounds of one kept record: the kept bounds, or the layers' own.
struct KeptBounds {
    int objects = bounds::kMaxKeptObjects;
    int text = bounds::kMaxKeptText;
    int strings = bounds::kMaxKeptStrings;
};

// A record of the reader's file made by `fill`, which copies what it keeps
// through a copier that keeps whole objects within `limits` and gives the
// record's text; null when it gives nothing.
template <typename Fill>
OriginalImagePtr keptCopy(PdfParser* reader, Fill fill, const QSet<int>* ownObjects = nullptr,
                          const KeptBounds& limits = KeptBounds())
{
    if (!reader || !reader->SourceFile())
        return nullptr;
    auto original = std::make_shared<OriginalImage>();
    original->source = reader->SourceFile();
    Copier copier(reader, original.get(), limits.objects, limits.text);
    copier.keepObjects(limits.strings);
    copier.setOwnObjects(ownObjects);
    std::optional<QByteArray> text = fill(copier);
    if (!text)
        return nullptr;
    original->dictionary = std::move(*text);
    return original;
}

} // namespace

OriginalImagePtr keptEntriesOf(PdfParser* reader, PdfObject* dict, const char* const* modelled,
                               const QSet<int>* ownObjects)
{
    if (!dict || dict->GetTag() != PdfTypeDictionary)
        return nullptr;
    return keptCopy(reader, [&](Copier& copier) -> std::optional<QByteArray> {
        const int number = dict->GetObjectNumber();
        QByteArray entries;
        const auto& all = static_cast<const PdfDictionary*>(dict)->Entries();
        for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
            bool skip = false;
            for (const char* const* m = modelled; m && *m && !skip; ++m)
                skip = it.key() == QLatin1String(*m);
            if (skip)
                continue;
            // The dictionary itself may be named inside an entry (a page's
            // own): that entry is left out like any other it cannot copy.
            if (number > 0 && it.value() && it.value()->IsReference() && it.value()->GetObjectNumber() == number)
                continue;
            if (!copier.keptEntry(entries, it.key(), it.value()))
                pdfLog(("kept dictionary: entry /" + it.key().toLatin1().toPercentEncoding() + " left out").constData());
        }
        return entries.isEmpty() ? std::nullopt : std::optional<QByteArray>(std::move(entries));
    }, ownObjects);
}

OriginalImagePtr keptEntriesNamed(PdfParser* reader, PdfObject* dict, const char* const* wanted)
{
    if (!dict || dict->GetTag() != PdfTypeDictionary)
        return nullptr;
    return keptCopy(reader, [&](Copier& copier) -> std::optional<QByteArray> {
        QByteArray entries;
        for (const char* const* w = wanted; w && *w; ++w) {
            PdfObject* v = GetDictValue(dict, *w);
            if (!v)
                continue;
            if (!copier.keptEntry(entries, QString::fromLatin1(*w), v))
                pdfLog((QByteArray("kept field: entry /") + *w + " left out").constData());
        }
        return entries.isEmpty() ? std::nullopt : std::optional<QByteArray>(std::move(entries));
    });
}

OriginalImagePtr keptLayersOf(PdfParser* reader, PdfObject* catalog)
{
    PdfObject* value = GetDictValue(catalog, "OCProperties");
    if (!value)
        return nullptr;
    return keptCopy(
        reader,
        [&](Copier& copier) -> std::optional<QByteArray> {
            QByteArray entry;
            return copier.keptEntry(entry, QStringLiteral("OCProperties"), value) ? std::optional<QByteArray>(entry)
                                                                                   : std::nullopt;
        },
        nullptr, KeptBounds{bounds::kMaxKeptLayers, bounds::kMaxKeptLayerText, bounds::kMaxKeptLayers});
}

KeptLayerPartsPtr keptLayerPartsOf(PdfParser* reader, PdfObject* catalog)
{
    ResolvedObject properties(reader, GetDictValue(catalog, "OCProperties"), ResolvedObject::dictionaryOnly);
    if (!properties || properties->GetTag() != PdfTypeDictionary)
        return nullptr;
    ResolvedObject config(reader, GetDictValue(properties.get(), "D"), ResolvedObject::dictionaryOnly);
    auto parts = std::make_shared<KeptLayerParts>();
    static const char* const lists[] = {"ON", "OFF", "Order", "Locked"};
    QByteArray* const listTexts[] = {&parts->on, &parts->off, &parts->order, &parts->locked};
    parts->names = keptCopy(
        reader,
        [&](Copier& copier) -> std::optional<QByteArray> {
            qsizetype total = 0;
            const auto entriesBut = [&](PdfObject* dict, const char* const* but, QByteArray* out) {
                const auto& all = static_cast<const PdfDictionary*>(dict)->Entries();
                for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
                    bool skip = false;
                    for (const char* const* b = but; *b && !skip; ++b)
                        skip = it.key() == QLatin1String(*b);
                    if (!skip && !copier.keptEntry(*out, it.key(), it.value()))
                        return false;
                }
                total += out->size();
                return true;
            };
            static const char* const propertiesBut[] = {"OCGs", "D", nullptr};
            if (!entriesBut(properties.get(), propertiesBut, &parts->properties))
                return std::nullopt;
            if (!config || config->GetTag() != PdfTypeDictionary)
                return QByteArray("parts");
            static const char* const configurationBut[] = {"ON", "OFF", "Order", "Locked", nullptr};
            if (!entriesBut(config.get(), configurationBut, &parts->configuration))
                return std::nullopt;
            for (int k = 0; k < 4; ++k) {
                PdfObject* entry = GetDictValue(config.get(), lists[k]);
                ResolvedObject list(reader, entry, ResolvedObject::dictionaryOnly);
                if (!list || list->GetTag() != PdfTypeArray)
                    continue;
                parts->hasOrder = parts->hasOrder || k == 2;
                QByteArray& text = *listTexts[k];
                const int n = PdfObject::GetArraySize(list.get());
                for (int i = 0; i < n; ++i) {
                    if (!text.isEmpty())
                        text += ' ';
                    if (!copier.keptValue(text, PdfObject::GetArrayItem(list.get(), i))
                        || total + text.size() > bounds::kMaxKeptLayerText)
                        return std::nullopt;
                }
                total += text.size();
            }
            // The record's own text is unused; a record needs one.
            return QByteArray("parts");
        },
        nullptr, KeptBounds{bounds::kMaxKeptLayers, bounds::kMaxKeptLayerText, bounds::kMaxKeptLayers});
    if (!parts->names)
        return nullptr;
    if (config && config->GetTag() == PdfTypeDictionary) {
        ResolvedObject base(reader, GetDictValue(config.get(), "BaseState"));
        const QString state = base && base->GetTag() == PdfTypeName ? PdfObject::GetText(base.get()) : QString();
        if (state == QLatin1String("OFF"))
            parts->baseState = KeptLayerParts::BaseState::Off;
        else if (state == QLatin1String("Unchanged"))
            parts->baseState = KeptLayerParts::BaseState::Unchanged;
        ResolvedObject name(reader, GetDictValue(config.get(), "Name"));
        if (name && name->IsString())
            parts->name = static_cast<PdfString*>(name.get())->GetText();
    }
    return parts;
}

OriginalImagePtr keptValueOf(PdfParser* reader, PdfObject* value)
{
    if (!value)
        return nullptr;
    return keptCopy(reader, [&](Copier& copier) -> std::optional<QByteArray> {
        QByteArray text;
        return copier.keptValue(text, value) ? std::optional<QByteArray>(std::move(text)) : std::nullopt;
    });
}

OriginalImagePtr keptValuesOf(PdfParser* reader, const QVector<PdfObject*>& values, QVector<QByteArray>* texts)
{
    texts->fill(QByteArray(), values.size());
    // The values' texts go to `texts`; the record holds only what they name.
    return keptCopy(reader, [&](Copier& copier) -> std::optional<QByteArray> {
        bool any = false;
        qsizetype total = 0;
        for (qsizetype i = 0; i < values.size(); ++i) {
            QByteArray text;
            if (values[i] && copier.keptValue(text, values[i]) && (total += text.size()) <= bounds::kMaxKeptText) {
                (*texts)[i] = std::move(text);
                any = true;
            } else {
                pdfLog("kept value: an entry left out");
            }
        }
        return any ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    });
}
