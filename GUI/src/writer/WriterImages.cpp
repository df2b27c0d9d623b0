// Image XObjects: colour images, 1-bit images, their masks and stencils,
// and the choice of compression for each.
#include "QPDFWriter.h"

#include "JpegCompress.h"
#include "KeptEntriesReadable.h"
#include "MonoImage.h"
#include "NumberFormat.h"
#include "PdfSourceFile.h"
#include "codecs/J2kEncoder.h"
#include "codecs/Jbig2GenericEncoder.h"
#include "input_bounds.h"
#include "security/PdfEncrypt.h"

#include <QColor>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QRectF>
#include <QSet>
#include <QtDebug>

#include <algorithm>
#include <cstring>

namespace {

// Colour images of at most this many bytes of RGB stay lossless whatever the
// setting: a JPEG or JPEG 2000 header alone would outweigh them.
constexpr qint64 kSmallImageBytes = 8000;

// Decides which road an image takes: true leads to addMonoImage, false to addColourImage. A 1-bit
// image whose colour table does not hold exactly two entries is treated as a colour image and
// converted to 32 bits there.
bool isMonoWithTwoColours(const QImage& image)
{
    return (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
           && image.colorCount() == 2;
}

// Rows of (width + 7) / 8 bytes from rows of `stride` bytes.
QByteArray packRows(const uchar* rows, qsizetype stride, int width, int height, bool invert)
{
    // A width of 10 needs 2 bytes. QImage rows are padded to 32 bits, so `stride` would be 4 for
    // the same width, and the surplus bytes are dropped by the copy below.
    const int rowBytes = (width + 7) / 8;
    QByteArray out(qsizetype(rowBytes) * height, Qt::Uninitialized);
    for (int y = 0; y < height; ++y) {
        const uchar* src = rows + qsizetype(y) * stride;
        char* dst = out.data() + qsizetype(y) * rowBytes;
        // Whole bytes are inverted, so the unused bits at the end of a row are flipped along with
        // the pixels.
        for (int i = 0; i < rowBytes; ++i) dst[i] = char(invert ? ~src[i] : src[i]);
    }
    return out;
}

// The 1-bit plane of an alpha plane: bit 0x80 >> (x mod 8) set where the
// alpha is 0.
QByteArray transparentBits(const uchar* alpha, int width, int height)
{
    const int rowBytes = (width + 7) / 8;
    QByteArray plane(qsizetype(rowBytes) * height, '\0');
    for (int y = 0; y < height; ++y) {
        // The alpha plane holds one byte a pixel without row padding, so row y starts at y *
        // width; only the 1-bit plane rounds its rows up to whole bytes.
        const uchar* a = alpha + qsizetype(y) * width;
        uchar* row = reinterpret_cast<uchar*>(plane.data()) + qsizetype(y) * rowBytes;
        // Pixel 10 lands in byte 1 under the mask 0x80 >> 2 = 0x20. An alpha of 1 already counts
        // as painted.
        for (int x = 0; x < width; ++x)
            if (a[x] == 0) row[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    return plane;
}

// The matrix (as written) that stretches an image drawn over `source`'s size
// onto `target`.
QByteArray placementMatrix(const QRectF& target, const QRectF& source)
{
    // A target of 200 x 50 at (10, 20) and a source of 100 x 100 give 2 0 0 0.5 10 20. The
    // source's own x and y play no part. Callers must have ruled out a source without width or
    // height, since both are divisors.
    const float m[6] = {float(static_cast<long double>(target.width()) / source.width()), 0, 0,
                        float(static_cast<long double>(target.height()) / source.height()), float(target.x()),
                        float(target.y())};
    return formatMatrix(m);
}

} // namespace

// Reports an oversized picture through fail() itself, so callers only have to give up and need no
// message of their own.
bool QPDFWriter::imageFitsBounds(int width, int height)
{
    if (bounds::fitsWrittenImage(width, height)) return true;
    fail(QCoreApplication::translate("QPDFWriter", "An image of %1 x %2 pixels is too large to be saved.")
             .arg(width)
             .arg(height));
    return false;
}

// Answers in three ways: a positive number is an object already written for this image and use, 0
// means the caller must write it and put it in imageCache, and -1 means nothing can be drawn (a
// null image, or one beyond the bounds). The size is checked only when the cache has no entry.
int QPDFWriter::cachedImageObject(const QImage& image, const QPair<qint64, int>& key)
{
    if (image.isNull()) return -1;
    const auto cached = imageCache.constFind(key);
    if (cached != imageCache.constEnd()) return *cached;
    return imageFitsBounds(image.width(), image.height()) ? 0 : -1;
}

// With `nested` the caller has already written the opening q, and the Q written at the end here
// closes it. Without it, both are written here.
void QPDFWriter::drawImage(const QRectF& target, const QImage& image, const QRectF& source, bool nested,
                           bool lossless)
{
    alphaDirty = true;
    // Asking for "not greater than 0" rather than "0 or less" also turns away NaN sizes, for which
    // every comparison is false.
    if (!(source.width() > 0 && source.height() > 0 && target.width() > 0 && target.height() > 0) || image.isNull())
        return;
    const int object = addImage(image, image.cacheKey(), lossless);
    if (object < 0) return;
    PageContentBuffer& page = *currentPage;
    page << (nested ? "/GSa gs\n" : "q\n/GSa gs\n");
    page << placementMatrix(target, source);
    page.streamImage(image.width(), image.height(), object);
    page << "Q\n";
}

namespace {

// The six numbers of a placement as a cm operator.
QByteArray placementText(const double m[6])
{
    const float f[6] = {float(m[0]), float(m[1]), float(m[2]), float(m[3]), float(m[4]), float(m[5])};
    return formatMatrix(f);
}

// Hex digits let a string hold arbitrary bytes, encrypted ones included, without escaping: the
// bytes 41 42 become <4142>.
QByteArray hexText(const QByteArray& bytes)
{
    return '<' + bytes.toHex() + '>';
}

// Where a copied stream's bytes lie in its source file.
PdfStreamPlace placeOf(const CopiedStream& s)
{
    PdfStreamPlace place;
    place.offset = s.offset;
    place.length = s.length;
    place.objectNumber = s.objectNumber;
    place.generation = s.generation;
    place.encrypted = s.encrypted;
    return place;
}

} // namespace

bool QPDFWriter::drawOriginalImage(const QRectF& target, const OriginalImage& original, PictureTurn turn, bool nested,
                                   int opacity)
{
    // An area without width or height is not a failure: there is nothing to draw, so the answer is
    // true.
    if (!(target.width() > 0 && target.height() > 0)) {
        alphaDirty = true;
        return true;
    }
    double m[6];
    turnedPlacement(target.x(), target.y(), target.width(), target.height(), turn, m);
    return drawOriginalImage(m, original, nested, nullptr, opacity);
}

// False means only that the original could not be copied: no source, no streams, or a stream that
// cannot be read. The page content is untouched by then, so the caller is free to draw the picture
// another way. An empty or oversized picture returns true although nothing is drawn.
bool QPDFWriter::drawOriginalImage(const double placement[6], const OriginalImage& original, bool nested,
                                   const QColor* stencilColour, int opacity)
{
    alphaDirty = true;
    if (original.width < 1 || original.height < 1)
        return true;
    const int object = addOriginalImage(original);
    if (object == 0)
        return false;
    if (object < 0)
        return true;
    // The colour has to be set inside the q that placeImageObject's Q will close, or it would leak
    // into what the page draws next. So q is written here, and `nested` is then set to keep
    // placeImageObject from writing a second one.
    if (stencilColour) {
        if (!nested)
            *currentPage << "q\n";
        selectStencilColour(*stencilColour);
        nested = true;
    }
    placeImageObject(object, placement, nested, opacity);
    return true;
}

bool QPDFWriter::drawOriginalStencil(const double placement[6], const OriginalImage& original, const QColor& colour,
                                     bool nested, int opacity)
{
    return drawOriginalImage(placement, original, nested, &colour, opacity);
}

// An image mask has no colours of its own and is painted in the current fill colour, which this
// sets. Callers do it between q and Q, so the colour ends with the picture.
void QPDFWriter::selectStencilColour(const QColor& colour)
{
    *currentPage << "/CSp cs " << colour.redF() << colour.greenF() << colour.blueF() << "scn\n";
}

void QPDFWriter::placeTurnedImage(int object, const QRectF& target, PictureTurn turn, bool nested)
{
    double m[6];
    turnedPlacement(target.x(), target.y(), target.width(), target.height(), turn, m);
    placeImageObject(object, m, nested);
}

void QPDFWriter::selectImageOpacity(int opacity)
{
    // From 255 up the fixed state /GSa serves; lower values go through selectAlphaState, with
    // negative ones raised to 0. This branch leaves alphaDirty alone, as the draw methods here set
    // it before they get this far.
    if (opacity >= 255) {
        *currentPage << "/GSa gs\n";
        return;
    }
    selectAlphaState(std::max(opacity, 0), std::max(opacity, 0));
    // The picture's state ends with its Q.
    alphaDirty = true;
}

// The Q is written in either case, so a caller passing `nested` must have one q open for it to
// close. The opacity is chosen after the q and so ends with the picture. The object's number is
// part of its name, 12 giving /Im12, and page.images takes each number once however often the page
// draws it.
void QPDFWriter::placeImageObject(int object, const double placement[6], bool nested, int opacity)
{
    PageContentBuffer& page = *currentPage;
    if (!nested)
        page << "q\n";
    selectImageOpacity(opacity);
    page << placementText(placement) << "/Im" << object << " Do\nQ\n";
    if (!page.images.contains(object))
        page.images.append(object);
}

void QPDFWriter::drawPictureAsRead(const QRectF& target, const QImage& picture, PictureTurn turn, bool interpolate,
                                   bool nested)
{
    alphaDirty = true;
    if (!(target.width() > 0 && target.height() > 0) || picture.isNull())
        return;
    // The turn belongs in the key because the pixels written are the picture turned back, which
    // differ from turn to turn. Three quarters and upside down add 7. No turn adds 0, which is the
    // key the overload taking a placement uses, so the two share an object.
    const QPair<qint64, int> key(picture.cacheKey(),
                                 int(PictureAsReadUse) + turn.quarters + (turn.upsideDown ? 4 : 0));
    int object = cachedImageObject(picture, key);
    if (object < 0)
        return;
    if (object == 0) {
        // The image's own rows, at its own size: the turn goes in the
        // placement.
        const QImage own = turnedPicture(picture, inverseTurn(turn));
        // Both roads keep the pixels without loss: the colour road is asked for it by its `true`.
        // A null result of turning back becomes -1, and nothing is drawn.
        object = own.isNull() ? -1
                 : isMonoWithTwoColours(own) ? addMonoImage(own, interpolate)
                                             : addColourImage(own, true, interpolate);
        if (object < 0)
            return;
        imageCache.insert(key, object);
    }
    placeTurnedImage(object, target, turn, nested);
}

void QPDFWriter::drawPictureAsRead(const double placement[6], const QImage& picture, bool interpolate, bool nested)
{
    alphaDirty = true;
    if (picture.isNull())
        return;
    const QPair<qint64, int> key(picture.cacheKey(), int(PictureAsReadUse));
    int object = cachedImageObject(picture, key);
    if (object < 0)
        return;
    // Only a successful write reaches imageCache; a failed one leaves no entry, so a later call
    // tries again.
    if (object == 0) {
        object = isMonoWithTwoColours(picture) ? addMonoImage(picture, interpolate)
                                               : addColourImage(picture, true, interpolate);
        if (object < 0)
            return;
        imageCache.insert(key, object);
    }
    placeImageObject(object, placement, nested);
}

// Returns the object number of the image, 0 when it cannot be copied, or -1 when it is too large,
// which has been reported already. drawOriginalImage relies on the difference between the last
// two.
int QPDFWriter::addOriginalImage(const OriginalImage& original)
{
    if (!original.source || original.streams.isEmpty())
        return 0;
    if (!imageFitsBounds(original.width, original.height))
        return -1;
    // Streams written before (an image shown again) are found, not written
    // again.
    QVector<int> numbers;
    if (!copyOriginalStreams(original, &numbers))
        return 0;
    // The image itself must be the last stream of the record; the streams before it are those it
    // needs, such as a mask.
    return numbers.last();
}

// Writes the copied dictionary as an object of its own, under `reserved` when that is above 0 and
// otherwise under a new number. Returns 0 when there is nothing to copy or a stream cannot be
// read; a reserved number is then still unwritten.
int QPDFWriter::addOriginalDictionary(const OriginalImage& original, int reserved)
{
    if (!original.source || original.dictionary.isEmpty())
        return 0;
    // Loaded again for another page or form, the same font is the same
    // object of the source with the same entries and streams.
    QByteArray identity = QByteArray::number(original.objectNumber) + '\0' + original.dictionary;
    for (const CopiedStream& s : original.streams)
        identity += '\0' + QByteArray::number(s.offset) + ':' + QByteArray::number(s.length) + ':' + s.entries;
    for (const QByteArray& text : original.strings)
        identity += '\0' + text;
    const auto key = qMakePair(static_cast<const void*>(original.source.get()), identity);
    // A reserved number has been given out already and must get its object, so a known copy is not
    // returned in its place.
    if (const int known = reserved > 0 ? 0 : copiedDictionaries.value(key, 0))
        return known;
    QVector<int> numbers;
    // Streams are whole objects of the file and have to be out before this dictionary's own object
    // is begun, because objects cannot nest.
    if (!copyOriginalStreams(original, &numbers))
        return 0;
    const int object = addXrefEntry(reserved > 0 ? reserved : -1, true);
    writeBytes("<<\n");
    writeBytes(resolveCopiedEntries(original.dictionary, numbers, original.strings, original.source.get(), object));
    writeBytes(">>\nendobj\n");
    // The first copy stays the one that later calls share; a further copy under a reserved number
    // does not replace it.
    if (!copiedDictionaries.contains(key))
        copiedDictionaries.insert(key, object);
    return object;
}

// Returns entries as text for the caller to write inside `object`, whose number also encrypts
// their strings. Call it before that object is begun, since copying the streams can write whole
// objects to the file. An empty result means nothing could be kept.
QByteArray QPDFWriter::keptEntries(const OriginalImagePtr& kept, int object)
{
    if (!kept || !kept->source || kept->dictionary.isEmpty() || failed())
        return QByteArray();
    QVector<int> numbers;
    // A failure here has written and numbered nothing, so the second attempt below starts from a
    // clean state.
    if (copyOriginalStreams(*kept, &numbers))
        return resolveCopiedEntries(kept->dictionary, numbers, kept->strings, kept->source.get(), object);
    // A stream it names cannot be read again (the file changed since it was
    // opened): the entries that need none of the unreadable ones are kept.
    QSet<int> unreadable;
    for (qsizetype i = 0; i < kept->streams.size(); ++i) {
        const CopiedStream& s = kept->streams[i];
        // These need no read from the source: a plain object is only text, a held stream's bytes
        // are in the record, and a copied one already has its object.
        if (s.plain || !s.held.isEmpty() || copiedStreams.contains(qMakePair(kept->source.get(), qint64(s.offset))))
            continue;
        QByteArray data;
        // A trial read: the bytes are thrown away and only the indexes of the streams that fail
        // are kept. The second copyOriginalStreams reads the rest again.
        if (!kept->source->read(placeOf(s), &data))
            unreadable.insert(int(i));
    }
    QList<QByteArray> leftOut;
    const OriginalImage readable = keptEntriesWithout(*kept, unreadable, &leftOut);
    // keptLeftOut gathers the keys lost over the whole save, each listed once however many
    // dictionaries lose it.
    for (const QByteArray& key : std::as_const(leftOut))
        if (!keptLeftOut.contains(key))
            keptLeftOut.append(key);
    if (readable.dictionary.isEmpty() || !copyOriginalStreams(readable, &numbers))
        return QByteArray();
    return resolveCopiedEntries(readable.dictionary, numbers, readable.strings, readable.source.get(), object);
}

// Works in three passes: read, number, write. On success (*numbers)[i] is the object of
// streams[i], the index that the marks in the entries use. On false `numbers` is unchanged, no
// number has been taken and nothing has been written.
bool QPDFWriter::copyOriginalStreams(const OriginalImage& original, QVector<int>* numbers)
{
    const void* file = original.source.get();
    // A stream of the file is known by its place, one held in the record
    // (an inline image's) by what it is.
    const auto heldKey = [&](const CopiedStream& s) {
        // The entries name their strings by index only, so the texts must be in the key too: equal
        // entries over different strings are different objects.
        QByteArray key = s.entries + '\0' + s.held;
        for (const QByteArray& text : original.strings)
            key += '\0' + text;
        return key;
    };
    const auto written = [&](const CopiedStream& s) {
        return s.held.isEmpty() ? copiedStreams.value(qMakePair(file, qint64(s.offset)), 0)
                                : heldStreams.value(heldKey(s), 0);
    };
    // Every stream not written yet is read before anything is written, so
    // that a file that cannot give them all leaves no half of the resource.
    QList<QByteArray> bytes;
    bytes.reserve(original.streams.size());
    for (const CopiedStream& s : original.streams) {
        QByteArray data;
        if (s.plain) {
            // An object, not a stream: nothing to read.
        } else if (!written(s) && !s.held.isEmpty()) {
            data = s.held;
        } else if (!written(s)) {
            if (!original.source->read(placeOf(s), &data))
                return false;
        }
        // An empty array is added even for a stream that is not read, so that bytes[i] still
        // belongs to streams[i] in the last pass.
        bytes.append(data);
    }
    // Every object gets its number before any is written: objects of a
    // record may name each other both ways (a ring of actions, a parent and
    // its kids), and each names the others by these numbers.
    numbers->fill(0, original.streams.size());
    // Marks the streams numbered by this call, which are the ones it must write; the others have
    // their object from before.
    QVector<bool> writeHere(original.streams.size(), false);
    for (qsizetype i = 0; i < original.streams.size(); ++i) {
        const CopiedStream& s = original.streams[i];
        // The maps are filled as the loop goes, so a stream listed twice in one record is written
        // once: the first gets, say, 12, and the second finds 12 and stays unmarked.
        int object = written(s);
        if (!object) {
            object = reserveObjectNumber();
            writeHere[i] = true;
            if (s.held.isEmpty())
                copiedStreams.insert(qMakePair(file, qint64(s.offset)), object);
            else
                heldStreams.insert(heldKey(s), object);
        }
        (*numbers)[i] = object;
    }
    for (qsizetype i = 0; i < original.streams.size(); ++i) {
        if (!writeHere[i])
            continue;
        const CopiedStream& s = original.streams[i];
        const int object = (*numbers)[i];
        if (s.plain) {
            addXrefEntry(object, true);
            // For a plain object `entries` is the whole object, not the inside of a dictionary, so
            // no << and >> are put around it.
            writeBytes(resolveCopiedEntries(s.entries, *numbers, original.strings, file, object));
            writeBytes("\nendobj\n");
        } else {
            writeCopiedStream(s, std::move(bytes[i]), *numbers, original.strings, file, object);
        }
    }
    return true;
}

// Copies `text`, replacing its marks: a decimal number k between two equal control bytes. With
// numbers {12}, a k of 0 between two \x01 bytes becomes "12 0 R". \x02 stands for a string, \x03
// for another kept object, \x04 for a page, and \x05 and \x07 open a stretch that stays only if
// its page or object is written.
QByteArray QPDFWriter::resolveCopiedEntries(const QByteArray& text, const QVector<int>& numbers,
                                            const QList<QByteArray>& strings, const void* source, int object)
{
    QByteArray entries;
    entries.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\x06')
            continue;   // the end of a destination whose page is written
        // This holds whether char is signed or not: bytes from 0x80 up are either negative or
        // above 7, and are copied as they are. Tabs and line ends lie above 7 as well.
        if (c < '\x01' || c > '\x07') {
            entries += c;
            continue;
        }
        const qsizetype close = text.indexOf(c, i + 1);
        // k is -1 for a mark that is never closed, which the range checks below turn into null or
        // an empty string.
        const int k = close > i ? text.mid(i + 1, close - i - 1).toInt() : -1;
        const qsizetype start = i;
        // Moves the loop to the closing byte, which the ++ then steps over. An unclosed mark uses
        // up the rest of the text.
        i = close > i ? close : text.size();
        if (c == '\x05') {
            // When the page is written only the mark itself goes, and the loop copies the text
            // behind it as usual; otherwise that text is skipped up to guardEnd.
            if (!keptPageWritten(source, k))
                i = guardEnd(text, i + 1);
        } else if (c == '\x07') {
            // What names an object its road does not write goes with it.
            if (!keptObjectsPlanned.contains({source, k}))
                i = guardEnd(text, i + 1);
        } else if (c == '\x04') {
            // keptPageReference is given &i, so it can move the loop beyond the mark itself.
            entries += close > start ? keptPageReference(text, source, start, &i, k) : QByteArray("null");
        } else if (c == '\x03') {
            // Another annotation, field or embedded file of the source
            // file: its one number, whichever road writes it, now or later
            // (null when none does: writeUnwrittenKeptObjects).
            const int n = keptObjectNumber(source, k);
            entries += n > 0 ? QByteArray::number(n) + " 0 R" : QByteArray("null");
        } else if (c == '\x01') {
            // An index out of range gives null rather than nothing, because a key without a value
            // would throw the rest of the dictionary out of step.
            const int n = k >= 0 && k < numbers.size() ? numbers[k] : 0;
            entries += n > 0 ? QByteArray::number(n) + " 0 R" : QByteArray("null");
        } else {
            QByteArray value = k >= 0 && k < strings.size() ? strings[k] : QByteArray();
            // Encrypted for the object the text is written into, so `object` must be that very
            // number. An empty string is left alone and comes out as <>.
            if (encryptor && !value.isEmpty())
                encryptor->Encrypt(object, 0, value);
            entries += hexText(value);
        }
    }
    return entries;
}

// Writes one copied stream under a number reserved before. Its entries should carry no /Length, as
// that is written here, and a stream that is not `unfiltered` must name its /Filter in them, since
// none is added for it.
void QPDFWriter::writeCopiedStream(const CopiedStream& stream, QByteArray bytes, const QVector<int>& numbers,
                                   const QList<QByteArray>& strings, const void* source, int object)
{
    addXrefEntry(object, true);
    // The entries with their marks made references and strings.
    const QByteArray entries = resolveCopiedEntries(stream.entries, numbers, strings, source, object);
    writeBytes("<<\n");
    writeBytes(entries);
    if (stream.unfiltered) {
        // Stored without a filter: compressed now, losslessly.
        StreamBody body = prepareStreamBody(bytes, object);
        if (body.flate)
            writeBytes("/Filter /FlateDecode\n");
        bytes = std::move(body.bytes);
    } else if (encryptor) {
        encryptor->Encrypt(object, 0, bytes);
    }
    // The length is taken last, because both compression and encryption can change the size.
    xprintf("/Length %lld\n>>\nstream\n", static_cast<long long>(bytes.size()));
    writeBytes(bytes);
    writeBytes("\nendstream\nendobj\n");
}

void QPDFWriter::drawImageMask(const QRectF& target, const QImage& image, const QRectF& source,
                               const QColor& colour, bool nested, int opacity)
{
    alphaDirty = true;
    // Also keeps the divisions in placementMatrix away from zero.
    if (!(source.width() > 0 && source.height() > 0 && target.width() > 0 && target.height() > 0) || image.isNull())
        return;
    const int object = addImageMask(image, image.cacheKey());
    if (object < 0) return;
    PageContentBuffer& page = *currentPage;
    if (!nested) page << "q\n";
    selectStencilColour(colour);
    selectImageOpacity(opacity);
    page << placementMatrix(target, source);
    page.streamImage(image.width(), image.height(), object);
    page << "Q\n";
}

void QPDFWriter::drawImageMask(const double placement[6], const QImage& image, const QColor& colour, bool nested,
                               int opacity)
{
    alphaDirty = true;
    if (image.isNull())
        return;
    const int object = addImageMask(image, image.cacheKey());
    if (object < 0) return;
    if (!nested) *currentPage << "q\n";
    selectStencilColour(colour);
    // `nested` is passed as true because a q is open by now, written just above or by the caller;
    // placeImageObject's Q closes it.
    placeImageObject(object, placement, true, opacity);
}

int QPDFWriter::addImage(const QImage& image, qint64 cacheKey, bool lossless)
{
    const QPair<qint64, int> key(cacheKey, int(lossless ? LosslessImageUse : ColourImageUse));
    // Any answer but 0 ends it here: a known object as well as the -1 of an image that cannot be
    // written.
    if (const int known = cachedImageObject(image, key)) return known;
    // `lossless` does not reach 1-bit images. Asked for both ways, one has two cache keys, but
    // writeImage recognises the equal content and gives the same object.
    const int object = isMonoWithTwoColours(image) ? addMonoImage(image) : addColourImage(image, lossless);
    if (object > 0) imageCache.insert(key, object);
    return object;
}

int QPDFWriter::addMonoImage(const QImage& source, bool interpolate, int maskObject, int softMaskObject)
{
    // Format_Mono puts the leftmost pixel in the highest bit, the order PDF rows need; a
    // Format_MonoLSB image is reordered by this.
    QImage image = source.convertToFormat(QImage::Format_Mono);
    // White must be the 1 bit: a table whose first entry is the lighter one
    // is turned round.
    const QVector<QRgb> table = image.colorTable();
    // With a table of white, black a white pixel is bit 0; inverted, it is bit 1. A table of
    // black, white is right already.
    if (table.size() == 2 && qGray(table[0]) > qGray(table[1])) image.invertPixels();
    const int w = image.width(), h = image.height();
    if (settings.monochrome_images == 2)
        return writeImage(packRows(image.constBits(), image.bytesPerLine(), w, h, false), w, h, 1, maskObject,
                          softMaskObject, false, ImageEncoding::Raw, interpolate);
    image.invertPixels();   // JBIG2 codes black as 1
    // The rows keep QImage's padding to 32 bits: 33 pixels take 8 bytes. writeImage's fallback
    // reckons with the same padding and the same inverted bits, so the three places must change
    // together.
    return writeImage(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()), w, h, 1,
                      maskObject, softMaskObject, false, ImageEncoding::Raw, interpolate);
}

int QPDFWriter::addColourImage(const QImage& source, bool lossless, bool interpolate)
{
    const QImage::Format own = source.format();
    // After this each pixel can be read as a QRgb. Other formats become ARGB32 even when they are
    // opaque; the alpha scan below then finds nothing to mask.
    const QImage image = own == QImage::Format_RGB32 || own == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return -1;
    const int w = image.width(), h = image.height();
    const bool hasAlpha = image.format() == QImage::Format_ARGB32;
    // Lossy encoders only for large pictures the caller did not ask to keep.
    const bool mayBeLossy = !lossless && qint64(w) * h * 3 > kSmallImageBytes;
    // An image that came in another format, such as one with a palette, goes to Flate at any size.
    // Premultiplied pixels count as 32-bit because the conversion above has already undone the
    // premultiplying.
    const bool ownIs32Bit = own == QImage::Format_RGB32 || own == QImage::Format_ARGB32
                            || own == QImage::Format_ARGB32_Premultiplied;

    // A picture kept without loss keeps its depth: gray, or black and
    // white, as far as its pixels tell.
    bool gray = lossless, blackAndWhite = lossless;
    // The first coloured pixel clears both flags and so ends both loops. A value of 128 128 128
    // leaves gray but not black and white; 128 128 129 leaves neither. Alpha is not looked at, so
    // the colour of a fully transparent pixel counts too.
    for (int y = 0; gray && y < h; ++y) {
        const QRgb* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const int r = qRed(px[x]);
            if (r != qGreen(px[x]) || r != qBlue(px[x])) {
                gray = blackAndWhite = false;
                break;
            }
            blackAndWhite = blackAndWhite && (r == 0 || r == 255);
        }
    }

    QByteArray data;
    ImageEncoding encoding = ImageEncoding::Raw;
    if (gray) {
        data = QByteArray(qsizetype(w) * h, Qt::Uninitialized);
        uchar* out = reinterpret_cast<uchar*>(data.data());
        for (int y = 0; y < h; ++y) {
            const QRgb* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x)
                *out++ = uchar(qRed(px[x]));
        }
    } else if (mayBeLossy && ownIs32Bit && settings.color_images == 0) {
        // Rows of Format_RGB888 are padded to 32 bits: 3 pixels are 9 bytes in a row of 12. The
        // copy below closes the gaps, as the data must be without padding.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        QByteArray packed(qsizetype(w) * 3 * h, Qt::Uninitialized);
        for (int y = 0; y < h; ++y)
            std::memcpy(packed.data() + qsizetype(y) * w * 3, rgb.constScanLine(y), std::size_t(w) * 3);
        data = jpegCompressRgb(reinterpret_cast<const uchar*>(packed.constData()), w, h, settings.jpeg_quality);
        // When the encoder returns nothing the encoding stays Raw, and the Flate branch below
        // fills `data` afresh.
        if (!data.isEmpty()) encoding = ImageEncoding::Jpeg;
    } else if (mayBeLossy && ownIs32Bit && settings.color_images == 1) {
        int length = 0;
        unsigned char* coded = encodeJ2k(image.constBits(), w, h, image.bytesPerLine(), settings.jp2_lossless, length);
        if (coded && length > 0) {
            data = QByteArray(reinterpret_cast<const char*>(coded), length);
            encoding = ImageEncoding::Jpeg2000;
        }
        // Freed even when the length is 0; delete[] on a null pointer does nothing.
        delete[] coded;
    }
    if (encoding == ImageEncoding::Raw && !gray) {
        // Flate: packed red, green, blue (also where a lossy encoder failed).
        data = QByteArray(qsizetype(w) * 3 * h, Qt::Uninitialized);
        uchar* out = reinterpret_cast<uchar*>(data.data());
        for (int y = 0; y < h; ++y) {
            const QRgb* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                *out++ = uchar(qRed(px[x]));
                *out++ = uchar(qGreen(px[x]));
                *out++ = uchar(qBlue(px[x]));
            }
        }
    }

    int maskObject = 0, softMaskObject = 0;
    // The mask is written first, because objects cannot nest and the image's dictionary needs its
    // number. One alpha between 1 and 254 calls for an 8-bit soft mask; alphas of just 0 and 255
    // get by with a 1-bit mask; a fully opaque picture gets none.
    if (hasAlpha) {
        QByteArray alpha(qsizetype(w) * h, Qt::Uninitialized);
        bool partial = false, masked = false;
        uchar* a = reinterpret_cast<uchar*>(alpha.data());
        for (int y = 0; y < h; ++y) {
            const QRgb* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const int v = qAlpha(px[x]);
                *a++ = uchar(v);
                partial |= v > 0 && v < 255;
                masked |= v != 255;
            }
        }
        if (partial)
            softMaskObject = writeImage(alpha, w, h, 8, 0, 0, false, ImageEncoding::Raw);
        else if (masked)
            maskObject = writeMaskPlane(transparentBits(reinterpret_cast<const uchar*>(alpha.constData()), w, h), w, h);
    }
    if (blackAndWhite) {
        QImage mono(w, h, QImage::Format_Mono);
        if (mono.isNull()) return -1;
        // Black comes first in the table, so addMonoImage finds the lighter colour at 1 and does
        // not turn the bits round.
        mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        mono.fill(0);
        for (int y = 0; y < h; ++y) {
            uchar* row = mono.scanLine(y);
            // `data` is the gray plane made above, with w bytes a row and only 0 or 255 in it, so
            // any value but 0 is white.
            const uchar* g = reinterpret_cast<const uchar*>(data.constData()) + qsizetype(y) * w;
            for (int x = 0; x < w; ++x)
                if (g[x]) row[x >> 3] |= uchar(0x80 >> (x & 7));
        }
        return addMonoImage(mono, interpolate, maskObject, softMaskObject);
    }
    // A depth of 32 tells writeImage to declare RGB; the data itself holds three bytes a pixel, or
    // a coded JPEG or JPEG 2000 picture.
    return writeImage(data, w, h, gray ? 8 : 32, maskObject, softMaskObject, false, encoding, interpolate);
}

// Expects packed rows with 1 where nothing is painted, as transparentBits and addImageMask make
// them. For the JBIG2 road they are rebuilt as a QImage, whose rows have the 32-bit padding that
// encodeJBIG2 needs.
int QPDFWriter::writeMaskPlane(const QByteArray& plane, int width, int height)
{
    if (settings.monochrome_images == 2) return writeImage(plane, width, height, 1, 0, 0, true, ImageEncoding::Raw);
    QImage bits;
    monoImageFromBits(width, height, reinterpret_cast<const uchar*>(plane.constData()), bits);
    if (bits.isNull()) return -1;
    return writeImage(QByteArray(reinterpret_cast<const char*>(bits.constBits()), bits.sizeInBytes()), width, height,
                      1, 0, 0, true, ImageEncoding::Raw);
}

// Keeps only the shape of the picture: a bit is set where the alpha is 0, and every other pixel
// will be painted in the stencil colour. The pixels' own colours and partial alphas are lost.
int QPDFWriter::addImageMask(const QImage& source, qint64 cacheKey)
{
    const QPair<qint64, int> key(cacheKey, int(StencilMaskUse));
    if (const int known = cachedImageObject(source, key)) return known;
    const QImage image = source.format() == QImage::Format_ARGB32 ? source
                                                                   : source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return -1;
    const int w = image.width(), h = image.height();
    const int rowBytes = (w + 7) / 8;
    QByteArray plane(qsizetype(rowBytes) * h, '\0');
    for (int y = 0; y < h; ++y) {
        const QRgb* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* row = reinterpret_cast<uchar*>(plane.data()) + qsizetype(y) * rowBytes;
        for (int x = 0; x < w; ++x)
            if (qAlpha(px[x]) == 0) row[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    // Small stencils are also known by their bits.
    constexpr qsizetype kSharedPlaneBytes = 512;
    // A stencil of 64 x 64 makes exactly 512 bytes and is still small.
    const bool small = plane.size() <= kSharedPlaneBytes;
    QByteArray bits;
    if (small) {
        // The size goes in with the bits because different shapes can have equal bytes: 8 x 2 and
        // 16 x 1 both take two.
        bits = QByteArray::number(w) + 'x' + QByteArray::number(h) + ':' + plane;
        if (const int known = stencilPlanes.value(bits)) {
            // The image gets its own cache entry as well, so the next call need not build the
            // plane again.
            imageCache.insert(key, known);
            return known;
        }
    }
    const int object = writeMaskPlane(plane, w, h);
    if (object > 0) {
        imageCache.insert(key, object);
        if (small) stencilPlanes.insert(bits, object);
    }
    return object;
}

QByteArray QPDFWriter::encodeJBIG2(const QByteArray& rows, int width, int height)
{
    std::unique_ptr<Jbig2Raster> raster = jbig2RasterCreate(width, height);
    // `rows` must have the raster's own row length, as the copy below takes the buffer in one
    // piece. The check keeps that copy from reading past its end. An empty result tells writeImage
    // to fall back to Flate.
    if (!raster || rows.size() < qsizetype(raster->bits.size())) {
        qWarning("QPDFWriter::writeJBIG2Image: Error in compress()");
        return QByteArray();
    }
    std::memcpy(raster->bits.data(), rows.constData(), raster->bits.size());
    const QByteArray coded = jbig2EncodeGeneric(*raster, false, 0, 0, false);
    if (coded.isEmpty()) qWarning("QPDFWriter::writeJBIG2Image: Error in compress()");
    return coded;
}

qint64 QPDFWriter::writeJBIG2Image(QByteArray coded, int objectNumber)
{
    // The size is taken after this call, from the same array, so that any change made to it counts
    // in the /Length.
    writeEncryptedBytes(coded, objectNumber);
    return coded.size();
}

// Encodes first, then looks for an equal picture, and only then begins an object, so a failed
// encoding or a known picture leaves nothing half written. Raw 1-bit data comes in one of two
// shapes: packed rows with 1 for white, or, for JBIG2, inverted rows padded to 32 bits. Mask
// objects must be written before the call; 0 means none.
int QPDFWriter::writeImage(const QByteArray& data, int width, int height, int depth, int maskObject,
                           int softMaskObject, bool isMask, ImageEncoding encoding, bool interpolate)
{
    QByteArray plain = data;   // what Flate compresses
    QByteArray jbig2;
    if (depth == 1 && settings.monochrome_images == 3 && encoding == ImageEncoding::Raw) {
        jbig2 = encodeJBIG2(data, width, height);
        if (jbig2.isEmpty()) {
            // Our encoder failed: the rows go out with Flate instead, turned
            // back to 1 for white (or unpainted) and without the 32-bit padding.
            const qsizetype stride = qsizetype((width + 31) / 32) * 4;
            if (data.size() < stride * height) return -1;
            plain = packRows(reinterpret_cast<const uchar*>(data.constData()), stride, width, height, true);
        }
    }
    const bool useJbig2 = !jbig2.isEmpty();

    // The same entries and bytes make the same picture: written once. A
    // small picture (an effect's few pixels) is known by its bytes
    // themselves; a larger one by their SHA-256, which no file can make two
    // different pictures share, and which costs far less than the Flate that
    // follows.
    const QByteArray& bytes = useJbig2 ? jbig2 : plain;
    // The mask numbers count as well: equal pixels behind different masks are different pictures.
    // An array of qint64 has no gaps between its members, so its raw bytes can serve as a key.
    const qint64 entries[] = {width, height, depth, maskObject, softMaskObject, int(isMask), int(encoding),
                              int(interpolate), int(useJbig2), bytes.size()};
    QByteArray key(reinterpret_cast<const char*>(entries), sizeof(entries));
    constexpr qsizetype kKeyedByBytes = 4096;
    // The byte count among the entries tells the two kinds of key apart, so a small picture's
    // bytes cannot be taken for a larger one's hash.
    key += bytes.size() <= kKeyedByBytes ? bytes : QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    if (const int known = writtenImages.value(key))
        return known;

    const int object = addXrefEntry(-1, true);
    writtenImages.insert(key, object);
    xprintf("<<\n/Type /XObject\n/Subtype /Image\n/Width %d\n/Height %d\n", width, height);
    if (depth == 1) {
        // An image mask may have no /ColorSpace, and its depth is 1 by definition, so it gets
        // neither entry.
        writeBytes(isMask ? "/ImageMask true\n" : "/BitsPerComponent 1\n/ColorSpace /DeviceGray\n");
        if (!useJbig2) writeBytes("/Decode [0 1]\n");
    } else {
        xprintf("/BitsPerComponent 8\n/ColorSpace %s\n", depth == 32 ? "/DeviceRGB" : "/DeviceGray");
    }
    if (maskObject > 0) xprintf("/Mask %d 0 R\n", maskObject);
    if (softMaskObject > 0) xprintf("/SMask %d 0 R\n", softMaskObject);
    if (interpolate) writeBytes("/Interpolate true\n");
    // The size is known only after the stream has been compressed and encrypted, so /Length points
    // to an object that is written after this one has ended.
    const int lengthObject = reserveObjectNumber();
    xprintf("/Length %d 0 R\n", lengthObject);

    qint64 written = 0;
    if (encoding != ImageEncoding::Raw) {
        writeBytes(encoding == ImageEncoding::Jpeg2000 ? "/Filter /JPXDecode\n>>\nstream\n"
                                                       : "/Filter /DCTDecode\n>>\nstream\n");
        // A copy, because `data` is const and its size is read again after writeEncryptedBytes has
        // worked on it.
        QByteArray bytes = data;
        writeEncryptedBytes(bytes, object);
        written = bytes.size();
    } else if (useJbig2) {
        writeBytes("/Filter /JBIG2Decode\n>>\nstream\n");
        written = writeJBIG2Image(jbig2, object);
    } else {
        const StreamBody body = prepareStreamBody(plain, object);
        // prepareStreamBody decides whether to compress, and the filter is named only when it did;
        // otherwise a reader would try to inflate plain bytes.
        if (body.flate) writeBytes("/Filter /FlateDecode\n");
        writeBytes(">>\nstream\n");
        writeBytes(body.bytes);
        written = body.bytes.size();
    }
    writeBytes("\nendstream\nendobj\n");
    // Fills the number reserved above, now that the image's object is closed and the count is
    // final.
    addXrefEntry(lengthObject, true);
    xprintf("%lld\nendobj\n", static_cast<long long>(written));
    return object;
}
