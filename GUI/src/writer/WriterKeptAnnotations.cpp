// Annotations kept as read: the dictionary the file held, written back with
// its entries, appearances, pop-up and reply thread, placed where the page
// now puts it, and only the entries the user changed replaced.
#include "QPDFWriter.h"

#include "AsReadDictionary.h"
#include "NumberFormat.h"
#include "PdfStrings.h"

#include <QList>
#include <QRectF>
#include <QTransform>
#include <QtDebug>

#include <cmath>

namespace {

// Two placings of one annotation that put it on the same spot.
bool samePlace(const QTransform& a, const QTransform& b)
{
    const auto near = [](double x, double y) { return std::abs(x - y) < 1e-4; };
    return near(a.m11(), b.m11()) && near(a.m12(), b.m12()) && near(a.m21(), b.m21()) && near(a.m22(), b.m22())
           && near(a.dx(), b.dx()) && near(a.dy(), b.dy());
}

bool nearlyIdentity(const QTransform& m)
{
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    return near(m.m11(), 1) && near(m.m12(), 0) && near(m.m21(), 0) && near(m.m22(), 1) && near(m.dx(), 0)
        && near(m.dy(), 0);
}

QByteArray rectText(const QRectF& r)
{
    return '[' + fixedSix(r.left()) + ' ' + fixedSix(r.top()) + ' ' + fixedSix(r.right()) + ' '
           + fixedSix(r.bottom()) + ']';
}

QByteArray matrixText(const QTransform& m)
{
    return fixedSix(m.m11()) + ' ' + fixedSix(m.m12()) + ' ' + fixedSix(m.m21()) + ' ' + fixedSix(m.m22()) + ' '
           + fixedSix(m.dx()) + ' ' + fixedSix(m.dy());
}

QByteArray pointsText(const QVector<double>& numbers, const QTransform& place)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2) {
        const QPointF p = place.map(QPointF(numbers[i], numbers[i + 1]));
        if (i)
            out += ' ';
        out += fixedSix(p.x()) + ' ' + fixedSix(p.y());
    }
    return out + ']';
}

// The key of one line of copied entries ("/Key value").
QByteArray lineKey(const QByteArray& line)
{
    const qsizetype space = line.indexOf(' ');
    return space > 1 ? line.mid(1, space - 1) : QByteArray();
}

// The keys of the whole entries in `replaced`, one a line.
QList<QByteArray> replacedKeys(const QByteArray& replaced)
{
    QList<QByteArray> keys;
    for (const QByteArray& line : replaced.split('\n'))
        if (line.startsWith('/'))
            keys.append(lineKey(line));
    return keys;
}

// Page units as the object's rectangle says now, from the rectangle the
// annotation was read with: the annotation object's rectangle is the
// annotation's grown by 5 units on the left and top and 6 on the right and
// bottom (PageModel::setShapeRectByKey), which a quarter turn may move by
// one unit; a move or resize past that is the user's.
QTransform userMove(const QRectF& readInPage, const QRectF& shapeRect)
{
    const QRectF now(shapeRect.x() + 5, shapeRect.y() + 5, shapeRect.width() - 11, shapeRect.height() - 11);
    const bool sameSize = std::abs(now.width() - readInPage.width()) < 0.5
                          && std::abs(now.height() - readInPage.height()) < 0.5;
    if (sameSize && std::abs(now.x() - readInPage.x()) <= 1.5 && std::abs(now.y() - readInPage.y()) <= 1.5)
        return QTransform();
    const double sx = readInPage.width() > 0 && now.width() > 0 ? now.width() / readInPage.width() : 1.0;
    const double sy = readInPage.height() > 0 && now.height() > 0 ? now.height() / readInPage.height() : 1.0;
    return QTransform::fromTranslate(-readInPage.x(), -readInPage.y()) * QTransform::fromScale(sx, sy)
           * QTransform::fromTranslate(now.x(), now.y());
}

} // namespace

QVector<int> QPDFWriter::placedFaces(const QList<AsReadDictionary::Appearance>& appearances,
                                     const QVector<int>& streams, const QTransform& place, const QRectF& rect,
                                     bool moved)
{
    // A face placed anew is a form that draws the copied one where `place`
    // puts it: its box is the new /Rect, which readers then leave as it is.
    QVector<int> faces;
    for (const AsReadDictionary::Appearance& a : appearances) {
        const int stream = streams.value(a.stream, 0);
        if (!moved || stream <= 0) {
            faces.append(stream);
            continue;
        }
        const int form = addXrefEntry(-1, true);
        const StreamBody body = prepareStreamBody("q " + matrixText(a.fit * place) + " cm /A Do Q\n", form);
        writeBytes("<</Type/XObject/Subtype/Form/BBox" + rectText(rect));
        xprintf("/Resources<</XObject<</A %d 0 R>>>>/Length %lld%s>>\nstream\n", stream,
                static_cast<long long>(body.bytes.size()), body.flate ? "/Filter/FlateDecode" : "");
        writeBytes(body.bytes);
        writeBytes("\nendstream\nendobj\n");
        faces.append(form);
    }
    return faces;
}

QByteArray QPDFWriter::appearanceEntry(const QList<AsReadDictionary::Appearance>& appearances,
                                       const QVector<int>& faces)
{
    QByteArray out = "/AP<<";
    for (qsizetype i = 0; i < appearances.size(); ++i) {
        const AsReadDictionary::Appearance& a = appearances[i];
        const bool first = i == 0 || appearances[i - 1].key != a.key;
        const bool last = i + 1 == appearances.size() || appearances[i + 1].key != a.key;
        const int face = faces.value(i, 0);
        const QByteArray ref = face > 0 ? QByteArray::number(face) + " 0 R" : QByteArray("null");
        if (a.state.isEmpty()) {
            out += '/' + a.key + ' ' + ref;
            continue;
        }
        if (first)
            out += '/' + a.key + "<<";
        out += '/' + pdfNameBytes(QString::fromLatin1(a.state)) + ' ' + ref;
        if (last)
            out += ">>";
    }
    return out + ">>";
}

QByteArray QPDFWriter::keptCoordinatesEntries(const AsReadDictionary& kept, const QTransform& place)
{
    QByteArray out;
    for (const AsReadDictionary::Coordinates& c : kept.coordinates) {
        out += '/' + c.key + ' ';
        if (c.nested) {
            out += '[';
            for (const QVector<double>& list : c.lists)
                out += pointsText(list, place);
            out += "]\n";
        } else {
            out += pointsText(c.lists.value(0), place) + '\n';
        }
    }
    return out;
}

void QPDFWriter::writeKeptDictionary(const AsReadDictionary& kept, int object, const QTransform& place,
                                     const QByteArray& replaced, const QVector<int>& streams,
                                     const QList<QByteArray>& dropped)
{
    // The appearances: the copied streams themselves while the annotation
    // stays where it was read; else each placed anew.
    const QRectF rect = place.mapRect(kept.rect);
    const QVector<int> faces = placedFaces(kept.appearances, streams, place, rect, !nearlyIdentity(place));

    addXrefEntry(object, true);
    writeBytes("<<\n");
    const QList<QByteArray> keys = replacedKeys(replaced) + dropped;
    const QByteArray entries = resolveCopiedEntries(kept.copied->dictionary, streams, kept.copied->strings,
                                                    kept.copied->source.get(), object);
    for (const QByteArray& line : entries.split('\n'))
        if (line.startsWith('/') && !keys.contains(lineKey(line)))
            writeBytes(line + '\n');
    writeBytes(replaced);
    if (pageIndex > 0)
        xprintf("/P %d 0 R\n", pageObjects.value(pageIndex - 1));
    writeBytes("/Rect" + rectText(rect) + '\n');
    writeBytes(keptCoordinatesEntries(kept, place));
    if (!kept.appearances.isEmpty())
        writeBytes(appearanceEntry(kept.appearances, faces) + '\n');
    writeBytes(">>\nendobj\n");
    if (!currentPage->annotations.contains(object))
        currentPage->annotations.append(object);
}

bool QPDFWriter::writeKeptAnnotation(const pdf_field_prop_t& record, const QRectF& shapeRect,
                                     const OriginalImagePtr& group)
{
    if (!begun || ended || pageIndex == 0 || failed() || !record.asRead || !record.asRead->copied)
        return false;
    const AsReadDictionary& kept = *record.asRead;
    const void* source = kept.copied->source.get();
    const AsReadDictionary* popup = kept.popup.get();

    // The file's page space to this file's: where the loader put the page
    // (and every turn since), the user's move, the page matrix.
    float pm[6];
    pageMatrix(pm);
    const QTransform place = kept.toPage * userMove(kept.toPage.mapRect(kept.rect), shapeRect)
                             * QTransform(pm[0], pm[1], pm[2], pm[3], pm[4], pm[5]);

    // The entries the user changed, in full, their strings marked as the
    // copied ones are (and encrypted for this object the same way).
    const pdf_field_prop_t loaded = kept.loaded ? *kept.loaded : record;
    QByteArray replaced;
    QList<QByteArray> strings;
    const auto text = [&](const char* key, const QString& value, bool unicode) {
        QByteArray bytes;
        if (unicode) {
            bytes = "\xfe\xff";
            for (const QChar c : value) {
                bytes += char(c.unicode() >> 8);
                bytes += char(c.unicode() & 0xff);
            }
        } else {
            bytes = value.toLatin1();
        }
        replaced += '/' + QByteArray(key) + " \x02" + QByteArray::number(strings.size()) + "\x02\n";
        strings.append(bytes);
    };
    // New text replaces the rich text that showed the old one.
    QList<QByteArray> dropped;
    if (record.caption != loaded.caption) {
        text("Contents", record.caption, true);
        dropped.append("RC");
    }
    if (record.author != loaded.author)
        text("T", record.author, true);
    if (record.name != loaded.name)
        text("Subj", record.name, true);
    if (record.value != loaded.value)
        text("M", record.value, false);
    // A date the file did not give is not made up by an edit.
    if (record.creationDate != loaded.creationDate && !loaded.creationDate.isEmpty())
        text("CreationDate", record.creationDate, false);
    if (record.annotFlags != loaded.annotFlags || record.locked != loaded.locked) {
        const int flags = record.locked ? record.annotFlags | 128 : record.annotFlags & ~128;
        replaced += "/F " + QByteArray::number(flags) + '\n';
    }
    QByteArray popupEntries;
    if (popup && record.visible != loaded.visible)
        popupEntries = record.visible ? "/Open true\n" : "/Open false\n";
    // What tells this copy's edits from another page's.
    QByteArray editsKey = replaced + '\0' + dropped.join(' ') + '\0' + popupEntries;
    for (const QByteArray& bytes : std::as_const(strings))
        editsKey += '\0' + bytes;

    // Listed by another page already, placed alike and with the same
    // edits: that page's object. A page whose copy the user edited writes
    // its own, and the other pages keep the original.
    const KeptCopyKey key(source, {kept.objectNumber, pageCopy});
    QVector<KeptAnnotationCopy>* copies = kept.objectNumber > 0 ? &keptAnnotationCopies[key] : nullptr;
    if (copies) {
        for (const KeptAnnotationCopy& c : std::as_const(*copies)) {
            if (!samePlace(c.place, place) || c.edits != editsKey)
                continue;
            for (const int n : {c.object, c.popup})
                if (n > 0 && !currentPage->annotations.contains(n))
                    currentPage->annotations.append(n);
            return true;
        }
    }
    const int object = kept.objectNumber > 0 ? claimKeptObject(source, kept.objectNumber) : reserveObjectNumber();
    // The copy written as the number the other kept dictionaries name (a
    // reply's /IRT, its pop-up's /Parent); a further copy (another page's
    // placing, or another copy of the file) names its own pop-up.
    const bool firstCopy = kept.objectNumber <= 0 || object == keptObjectNumber(source, kept.objectNumber);
    const int popupObject = !popup ? 0
                            : popup->objectNumber > 0 ? claimKeptObject(source, popup->objectNumber)
                                                      : reserveObjectNumber();

    // Every stream is read before anything is written. On failure the
    // numbers stay unwritten: end() writes them as null.
    QVector<int> streams, popupStreams;
    if (!copyOriginalStreams(*kept.copied, &streams) || (popup && !copyOriginalStreams(*popup->copied, &popupStreams))) {
        qWarning("QPDFWriter::writeKeptAnnotation: the file changed since it was opened; written from its record");
        return false;
    }
    if (copies)
        copies->append({place, object, popupObject, editsKey});

    // The copy leaves the file's /OC out; the group goes back as the object
    // the rest of the saved file names for it.
    if (group) {
        const QByteArray reference = keptEntries(group, 0).trimmed();
        if (!reference.isEmpty())
            replaced += "/OC " + reference + '\n';
    }
    // A further copy (another page's placing) names its own pop-up, which
    // names it back.
    if (popup && !firstCopy)
        replaced += "/Popup " + QByteArray::number(popupObject) + " 0 R\n";
    replaced = resolveCopiedEntries(replaced, streams, strings, source, object);
    writeKeptDictionary(kept, object, place, replaced, streams, dropped);

    if (popup) {
        QByteArray entries = popupEntries;
        if (!firstCopy)
            entries += "/Parent " + QByteArray::number(object) + " 0 R\n";
        writeKeptDictionary(*popup, popupObject, place, entries, popupStreams);
    }
    return true;
}
