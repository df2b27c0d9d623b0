#pragma once
// Writes one document as a complete new PDF 1.6 file in a single forward
// pass: header and marker comment, information dictionary, optional XMP
// metadata, catalog, one page object per page with its content stream,
// resources and annotations array, page tree, form dictionary, optional
// encryption dictionary (RC4, 128 bits, revision 3), one cross-reference
// table and the trailer.
//
// Calling order (the document's save entry point):
//   QPDFWriter w(path, pages);  the six information setters;
//   set pdfA, resolution, pageMode, settings; for a protected file
//   setPermissions(), encrypt, userPassword, ownerPassword;
//   w.begin(hasAcroForm, hasOutlines, hasEmbeddedFiles);
//   for each page: w.newPage(...), then the page's objects through the
//   drawing operations;
//   w.end()  -> true only when every byte reached the disk.
//
// Saving is all or nothing: the bytes go to a temporary file in the
// target's folder, which replaces the target only after the last byte was
// written and flushed. On any failure (the folder cannot be written, a write
// error, a password that cannot be used, a file past ten-digit offsets) end()
// returns false, errorString() says why, and an existing target keeps its
// bytes. Destroying the writer without a successful end() discards the
// temporary file.
//
// Numbers are printed without regard to the process locale. Containers whose
// order reaches the file keep insertion order, so the same calls give the
// same bytes, apart from the dates and the file identifier.
//
// GUI thread only; the writer takes no locks.

#include "AsReadDictionary.h"
#include "AttachmentRecord.h"
#include "FieldProperties.h"
#include "FileSettings.h"
#include "OriginalFont.h"
#include "OriginalImage.h"
#include "PictureTurn.h"
#include "GlyphPos.h"
#include "KeptDocument.h"
#include "NamedDestination.h"
#include "PageContentBuffer.h"
#include "PdfAction.h"
#include "PdfBookmark.h"
#include "QFontSubset.h"
#include "TextSoftMask.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTransform>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

// The producer written when the document names none.
inline constexpr char kDefaultProducer[] = "Quillmark - 1.9.20";

class FlateCompressor;
struct AsReadDictionary;
class PdfEncrypt;
class QBrush;
class QColor;
class QImage;
class QPainterPath;
class QPen;
class QRectF;
class QSaveFile;
struct StrokeStyle;
struct FieldFace;

class QPDFWriter {
public:
    QPDFWriter(const QString& fileName, int pageCount);
    ~QPDFWriter();

    QPDFWriter(const QPDFWriter&) = delete;
    QPDFWriter& operator=(const QPDFWriter&) = delete;

    // ---- document-level values, set before begin() ------------------------
    void setTitle(const QString& text) { title = text; }
    void setAuthor(const QString& text) { author = text; }
    void setSubject(const QString& text) { subject = text; }
    void setKeywords(const QString& text) { keywords = text; }
    void setCreator(const QString& text) { creator = text; }
    void setProducer(const QString& text) { producer = text; }
    // Permission flags as Document::computePdfPermissionFlags makes them:
    // 4, 8, 16, 32 when print, modify, copy, notes are allowed; 0x100,
    // 0x200, 0x400, 0x800 when fill and sign, accessibility, assembly,
    // high-quality print are denied. The security handler inverts bits 9
    // and up for /P, so a print-only file passes 4 | 0xF00.
    void setPermissions(int bits) { permissions = bits; }

    // Write the PDF/A-1 identification in the metadata (never into an
    // encrypted file), text strings in hexadecimal form and a file
    // identifier. The flag states a claim; nothing checks conformance.
    bool pdfA = true;
    int resolution = 72;            // page units per inch of the coordinates given
    QString pageMode;               // written as /PageMode unless empty or "UseNone"
    file_settings_t settings;       // open page and image options
    // Document pages before the first page written (a page range): GoTo
    // actions name document pages and are written as pages of the file.
    int firstPageOffset = 0;
    bool encrypt = false;
    QString userPassword;           // Latin-1 only; others make begin() fail
    QString ownerPassword;          // empty: the user password stands in
    // The /O of the file the document came from (32 bytes), written as it is
    // in place of one made from ownerPassword: its owner password, unknown
    // here, stays the file's. Empty: ownerPassword is used.
    QByteArray ownerEntry;
    bool compress = true;           // Flate-compress streams
    // The named destinations, each on a page of the file (from 1; a row on
    // no page of it is left out), written by end() as the catalog's
    // /Names /Dests tree, and those read from the catalog's own /Dests as
    // that dictionary, so that the links naming them by name objects still
    // find them (WriterNamedDestinations.cpp).
    QVector<NamedDestinationRow> namedDestinations;
    // The opened file's own dictionaries (KeptDocument.h): the catalog's and
    // the information dictionary's other entries are written back as read,
    // the metadata packet keeps its other properties, and the file
    // identifier keeps its first part. Null for a new document.
    KeptDocumentPtr kept;
    // The catalog's associated files (/AF), in their order, set before
    // begin() (WriterAssociatedFiles.cpp): each either the file of record
    // `attachment` of those writeEmbeddedFiles will be given, named by the
    // object that record's file dictionary is written as, or an entry kept
    // as read (`value`, its marks those of associatedCopies).
    // An attachment's row names its file dictionary by the source object
    // it was read from (`source`, `sourceObject`; keptObjectNumber), so
    // that a page's /AF naming the same file names the same object.
    struct AssociatedFileRow {
        int attachment = -1;
        QByteArray value;
        const void* source = nullptr;
        int sourceObject = 0;
    };
    QVector<AssociatedFileRow> associatedFiles;
    OriginalImagePtr associatedCopies;
    // The key of each of `records` in the embedded-files tree, in their
    // order (empty for one that is no embedded file): the key the file was
    // read under, which other dictionaries may name it by, where no earlier
    // record holds it; else its position with leading zeros, made unique.
    static QVector<QByteArray> embeddedFileKeys(const QVector<AttachmentRecord>& records);
    // The keys writeEmbeddedFiles will write (embeddedFileKeys), set before
    // begin(): a kept /Collection names the file it shows first only while
    // that file is written.
    QSet<QByteArray> embeddedFileKeysWritten;
    // The optional-content groups of the files pages were inserted from
    // (DocumentModel::insertedLayers), set before begin().
    QVector<InsertedLayers> insertedLayers;

    // ---- lifecycle ----------------------------------------------------------
    // Sets up encryption, stores the flags and writes the beginning of the
    // file. A flag passed as true obliges the caller to write that object
    // before end(): the outline root and the embedded-files tree by their
    // writers; the form dictionary is written by end(). False when the save
    // has already failed.
    bool begin(bool hasAcroForm, bool hasOutlines, bool hasEmbeddedFiles);
    // Starts the next page: its box and its crop rectangle (left and right x,
    // top and bottom y in the page's top-down coordinates), in units of
    // `resolution`. At most pageCount pages; further calls are ignored.
    void newPage(float x, float y, float width, float height,
                 float cropX0, float cropTop, float cropX1, float cropBottom);
    // Writes the last page, the page tree, the form dictionary, the
    // encryption dictionary, the cross-reference table and the trailer, and
    // puts the file in place. True when the file was saved.
    bool end();
    QString errorString() const { return m_error; }
    // The objects drawn next lie inside the mark `innermost` and the marks
    // around it (OptionalContent.h; null: none). The marks open in the
    // current content that do not hold it end, and those of its marks not
    // open yet open, outermost first, each as it was read: an
    // optional-content mark naming its group (the group object copied once
    // per save), a span with its /ActualText, /Alt, /Lang and /E. So a mark
    // shared by neighbouring objects is written once. Call with null
    // before the content ends.
    void markContent(const OptionalContentPtr& innermost);
    // The page just started (newPage) keeps these entries of its dictionary
    // as read, and these boxes (page units, top-down, as the crop rectangle).
    void setPageKept(const OriginalImagePtr& entries, const QVector<KeptPageBox>& boxes)
    {
        pageKeptEntries = entries;
        pageKeptBoxes = boxes;
    }

    // ---- paths, colours and transparency ------------------------------------
    // Path modes of drawPath.
    enum PathMode { ClipPath = 0, FillPath = 1, StrokePath = 2, FillStrokePath = 3, BrushPenPath = 4 };
    // "q\n".
    void save();
    // Puts what is drawn next, until the group open now (save, or a clip)
    // closes, under the soft mask of a text run (TextSoftMask.h): the
    // /SMask the file gave, set in its own user space, where it can be
    // copied; else a luminosity mask made of the coverage. Selecting a
    // colour afterwards resets the mask (the default state has none): the
    // caller selects colours first. False, with nothing written, when no
    // mask could be written.
    bool selectSoftMask(const TextSoftMaskPtr& mask);
    // The fill colour of the text that follows, and its transparency.
    void setFillColor(const QColor& fill);
    void setFillStrokeColor(const QColor& fill, const QColor& stroke);
    // One path in page coordinates. Mode 0 opens a group ("q") and clips to
    // the path; the drawing that follows closes it (restore). Other modes
    // select the alpha state, the stroke settings and colours the mode needs
    // and paint by the path's fill rule; a path that nothing paints ends
    // with "n". restore appends "Q".
    void drawPath(const QBrush& brush, const QPen& pen, const QPainterPath& path, int mode, bool restore,
                  const StrokeStyle& stroke);

    // ---- images (WriterImages.cpp) -------------------------------------------
    // Each distinct image becomes one image XObject, written the first time
    // a page paints it and named by every page that paints it again. The
    // compression follows settings: colour images losslessly with Flate, or,
    // when larger than 8,000 bytes of RGB and held in a 32-bit format, as
    // JPEG (color_images 0, quality jpeg_quality) or JPEG 2000
    // (color_images 1, lossless when jp2_lossless); 1-bit images and masks
    // with Flate (monochrome_images 2) or our JBIG2 encoder (3). An encoder
    // that fails leaves that image to Flate. Partial alpha becomes a soft
    // mask, alpha of only 0 and 255 a 1-bit /Mask. An image past the written-
    // image bounds fails the save with a clear error.
    //
    // Paints `image` into `target` (page coordinates); only the sizes of
    // `source` count. Nested: a clip group was opened by drawPath mode 0 (or
    // save()) and this call closes it. Lossless: Flate whatever the
    // settings (a picture as the file gave it).
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source, bool nested,
                   bool lossless = false);
    // Paints an image read from a file into `target` from its own stream,
    // as the file stored it with every stream it names (masks, profiles,
    // palettes, functions), each written once however many images share
    // it (a stream the file stored without a filter is compressed with
    // Flate); `turn` says how its picture lies in the target. The streams
    // are read from the source file now: false, with nothing written,
    // when they cannot be (the file has changed since it was opened).
    // Nested as for drawImage. `opacity` (0..255) is the opacity the page
    // drew the picture with beyond its own mask: the picture is drawn
    // under a state of that fill opacity.
    bool drawOriginalImage(const QRectF& target, const OriginalImage& original, PictureTurn turn, bool nested,
                           int opacity = 255);
    // The same, placed by the six numbers of `placement`: the image's unit
    // square (y up, as in PDF) on the page (points, y down); a stencil when
    // stencilColour is given, painted in it.
    bool drawOriginalImage(const double placement[6], const OriginalImage& original, bool nested,
                           const QColor* stencilColour = nullptr, int opacity = 255);
    // A stencil read from a file, from its own stream, placed as above and
    // painted in `colour` at `opacity`; false, with nothing written, as for
    // drawOriginalImage.
    bool drawOriginalStencil(const double placement[6], const OriginalImage& original, const QColor& colour,
                             bool nested, int opacity = 255);
    // Paints a picture a file gave (`picture`, lying in `target` as `turn`
    // says) without loss: the picture turned back to the image's own rows,
    // at its pixel size, in 1-bit or 8-bit gray when it is black and white
    // or gray, else RGB, its transparency as a mask, with /Interpolate
    // when `interpolate`; the turn goes in its placement. Nested as for
    // drawImage.
    void drawPictureAsRead(const QRectF& target, const QImage& picture, PictureTurn turn, bool interpolate,
                           bool nested);
    // The same for a picture in its own rows, placed as for
    // drawOriginalImage.
    void drawPictureAsRead(const double placement[6], const QImage& picture, bool interpolate, bool nested);
    // Paints `colour` at `opacity` (0..255) where the image's pixels are
    // not fully transparent.
    void drawImageMask(const QRectF& target, const QImage& image, const QRectF& source, const QColor& colour,
                       bool nested, int opacity = 255);
    // The same for a whole picture in its own rows, placed as for
    // drawOriginalImage.
    void drawImageMask(const double placement[6], const QImage& image, const QColor& colour, bool nested,
                       int opacity = 255);
    // The image XObject of a colour (or 1-bit) image; -1 for a null image or
    // one that failed the save.
    int addImage(const QImage& image, qint64 cacheKey, bool lossless = false);
    // The 1-bit image mask (stencil) of an image: transparent pixels unpainted.
    int addImageMask(const QImage& image, qint64 cacheKey);
    // How writeImage's data is already encoded.
    enum class ImageEncoding { Raw, Jpeg, Jpeg2000 };
    // Writes one image XObject and its length object; returns its number.
    // Depth 1: rows of (width + 7) / 8 bytes, 1 white (or, with isMask,
    // unpainted) for Flate; with monochrome_images 3 the rows of a 1-bit Qt
    // image (padded to 32 bits) with 1 black, coded as JBIG2. Depth 8: one
    // gray byte per pixel. Depth 32: packed RGB bytes, or JPEG / JPEG 2000
    // data as `encoding` says.
    int writeImage(const QByteArray& data, int width, int height, int depth, int maskObject, int softMaskObject,
                   bool isMask, ImageEncoding encoding, bool interpolate = false);
    // Writes an encoded JBIG2 stream body for object objectNumber
    // (encrypted in an encrypted file); returns the bytes written.
    qint64 writeJBIG2Image(QByteArray coded, int objectNumber);
    // Our JBIG2 coding of 1-bit rows padded to 32 bits (1 black), in the
    // form a JBIG2Decode stream embeds; empty, with a warning, on failure.
    static QByteArray encodeJBIG2(const QByteArray& rows, int width, int height);
    // Written image XObjects by Qt cache key and use: a colour image and a
    // stencil made from the same image are different objects. A picture as
    // read is keyed by its use plus its turn (0..7).
    enum ImageUse { ColourImageUse = 0, StencilMaskUse = 1, LosslessImageUse = 2, PictureAsReadUse = 3 };
    QHash<QPair<qint64, int>, int> imageCache;
    // Streams copied from source files, by file and place: an image shown
    // many times, or a profile many images name, is written once.
    QHash<QPair<const void*, qint64>, int> copiedStreams;
    // Streams held in their records (inline images), by their entries,
    // bytes and strings: identical ones are written once.
    QHash<QByteArray, int> heldStreams;
    // Small stencils written, by their size and bits: identical ones (each
    // inline image of a file decodes to a picture of its own) share one
    // stream.
    QHash<QByteArray, int> stencilPlanes;
    // Image XObjects written, by a digest of their entries and bytes:
    // pictures with the same pixels (an effect drawn alike in many places,
    // each a picture of its own) share one stream.
    QHash<QByteArray, int> writtenImages;
    // The graphics states written for soft masks: by the /SMask as read
    // (written once, set under each run's own matrix) and by the mask of a
    // run written from its coverage. The records are held while the save
    // runs, so that no key is reused.
    QHash<const void*, int> softMaskStates;
    QList<std::shared_ptr<const void>> softMaskKeys;
    // The image XObject of an original (see drawOriginalImage); 0 when its
    // streams cannot be read again, -1 when the save failed.
    int addOriginalImage(const OriginalImage& original);
    // The object of an original that is a dictionary (a Type 3 font), its
    // streams written first; 0 when they cannot be read again. Written once
    // per record; as object `object` when given (reserved, not written
    // yet), whether or not it was written before.
    int addOriginalDictionary(const OriginalImage& original, int object = 0);
    // Copied dictionary resources by file and what they are (their object,
    // entries and streams): a font every page loaded for itself is written
    // once.
    QHash<QPair<const void*, QByteArray>, int> copiedDictionaries;

    // ---- objects of source files: one number each (WriterKeptObjects.cpp) ---
    // Every object of a source file that a road of the save writes by
    // itself (an annotation, a pop-up, a widget or field, a field's parent,
    // an embedded file) has one number in the saved file, handed out at its
    // first use: by the road that writes it, or by a kept dictionary that
    // names it first ("\x03n\x03", OriginalImage.h), in any order. So a
    // reply's /IRT, a pop-up's /Parent, a Hide or ResetForm action of a
    // page or of the catalog, a page's /AF naming an attachment all name
    // the object written for it. A number no road writes by end() is
    // written as null there.
    //
    // The number of object `number` of file `source` (0 for number <= 0).
    int keptObjectNumber(const void* source, int number);
    // The number the road that writes object `number` of `source` writes
    // it under: keptObjectNumber the first time, a fresh number for any
    // further copy (a shared annotation placed differently on another page,
    // a widget of a field already written), so nothing is written twice
    // under one number. A road that writes source objects calls this and
    // then writes exactly one object under the answer.
    int claimKeptObject(const void* source, int number);
    // keptObjectNumber, its answer unused: numbered before the pages.
    void reserveKeptObject(const void* source, int number);
    // By source file and object number: the numbers handed out, in order.
    QHash<QPair<const void*, int>, int> keptObjects;
    QVector<int> keptObjectOrder;
    QSet<int> keptObjectsClaimed;
    // Objects of source files whose road decides before anything is written
    // whether it writes them (an embedded file of the records the save is
    // given, set before begin(); an article thread or bead on a page
    // written, planKeptThreads): a kept dictionary's entry or item naming
    // one of these ("\x07n\x07" ... "\x06", OriginalImage.h) is left out
    // when the object is not among them, never written naming a null.
    QSet<QPair<const void*, int>> keptObjectsPlanned;

    // ---- annotations kept as read (WriterKeptAnnotations.cpp) ---------------
    // Writes the annotation of `record` (record.asRead set) on the current
    // page from the dictionary it was read from: every entry as it came,
    // references to pages, annotations and fields made those of this file;
    // /P this page; /Rect, the entries of points and the appearances where
    // the page now puts them (`shapeRect`: the annotation object's
    // rectangle, page units); the text entries the user changed (contents,
    // author, subject, flags, dates, the pop-up's open state) replaced.
    // False, with nothing written but the object reserved for it (then
    // null), when its streams cannot be read again.
    // `group`: the optional-content group the annotation was read in (its
    // /OC, written as the same object the page's marks and the document's
    // optional-content properties name); null for none.
    // An annotation several pages list is written once for all the pages
    // that place it alike, and once more for each other placing (a page
    // turned differently), each copy with its own pop-up.
    bool writeKeptAnnotation(const pdf_field_prop_t& record, const QRectF& shapeRect,
                             const OriginalImagePtr& group = nullptr);
    // The copies of each kept annotation written so far (by source file and
    // object number): where each places the annotation, its object and its
    // pop-up's (0 for none).
    struct KeptAnnotationCopy {
        QTransform place;
        int object = 0;
        int popup = 0;
        // The entries its page's record changed (with their strings).
        QByteArray edits;
    };
    // The copy of its source file the page being written is
    // (PageModel::sourceCopy), set before its objects are written: an
    // annotation or widget read from a file is one object only for the pages
    // of one copy. A file inserted twice gives each copy its own.
    int pageCopy = 0;
    // A kept object of one copy: source file, object number, copy.
    using KeptCopyKey = QPair<const void*, QPair<int, int>>;
    QHash<KeptCopyKey, QVector<KeptAnnotationCopy>> keptAnnotationCopies;
    // The widgets read from files written so far (by source file, object
    // number and copy): the objects each was written as, with where each
    // lies (keptWidgetPlace).
    QHash<KeptCopyKey, QVector<QPair<QTransform, int>>> keptWidgetsWritten;
    // The pages of this file by the page objects they were read from
    // (source file, object number): each one's number here (from 1) and its
    // source page space to page units as the page is now. A kept
    // annotation's references to pages (its destinations) become these.
    struct KeptPage {
        int page = 0;
        QTransform toPage;
    };
    QHash<QPair<const void*, int>, KeptPage> keptPages;
    // The entries of a kept dictionary as text for object `object`, the
    // objects and streams they name written first (each once per save and
    // source file); empty when there are none. An entry that needs a stream
    // that cannot be read again (the file changed on disk) is left out
    // alone, its key added to keptLeftOut; a kept value that needs one is
    // left out whole.
    QByteArray keptEntries(const OriginalImagePtr& kept, int object);
    // The document's /OCProperties is not written (KeptDocument::layersLeftOut,
    // or what it names could not be read again): the content drawn in the
    // layers the document hides is left out. Set by begin().
    bool leaveOutHiddenContent = false;
    // False when content drawn inside `innermost` (OptionalContent.h) is
    // hidden as read and the marks this save writes would not hide it from
    // a reader: leaveOutHiddenContent, or the mark that hides it (the
    // outermost hidden one) names a group or membership that cannot be
    // copied (past the copy bounds, or its objects not readable again), or
    // lies deeper than the marks written. Such content is left out of the
    // save. `innermostOnly`: only the innermost mark's group is written (an
    // annotation's or a field's /OC). True for content that is not hidden.
    bool keepsHidden(const OptionalContentPtr& innermost, bool innermostOnly = false);
    // By group record (held by the document through the save): whether
    // keepsHidden found it written.
    QHash<const OriginalImage*, bool> hidingGroupWritten;
    // The keys ("/Key") of the kept entries left out so far because what
    // they name could not be read again from their file, each once.
    QList<QByteArray> keptLeftOut;

private:
    int addColourImage(const QImage& image, bool lossless, bool interpolate = false);
    // One kept dictionary as object `object`, placed by `place` (its page
    // space to this file's), with the lines of `replaced` (whole entries)
    // in place of its own entries of those keys and its entries of the keys
    // `dropped` left out; `streams` the objects of its copied streams.
    void writeKeptDictionary(const AsReadDictionary& kept, int object, const QTransform& place,
                             const QByteArray& replaced, const QVector<int>& streams,
                             const QList<QByteArray>& dropped = {});
    // The faces of a kept record's appearances (`streams` the objects of its
    // copied streams): the copied streams themselves unless `moved`, else
    // each drawn by a form of box `rect` (this file's page space) that
    // places it by `place` (its fit to /Rect, then the file's page space to
    // this file's).
    QVector<int> placedFaces(const QList<AsReadDictionary::Appearance>& appearances, const QVector<int>& streams,
                             const QTransform& place, const QRectF& rect, bool moved);
    // "/AP<<...>>" naming `faces` for `appearances`, their states grouped
    // under their keys as read.
    static QByteArray appearanceEntry(const QList<AsReadDictionary::Appearance>& appearances,
                                      const QVector<int>& faces);
    // One stream of an original, its bytes read: written as `object` with
    // its entries, the marks in them made references to `numbers` and
    // strings.
    void writeCopiedStream(const CopiedStream& stream, QByteArray bytes, const QVector<int>& numbers,
                           const QList<QByteArray>& strings, const void* source, int object);
    // The streams of an original, each written once per source file and
    // place: numbers[k] is the object of stream k. Every stream not written
    // yet is read before any is written; false, with nothing written, when
    // one cannot be read.
    bool copyOriginalStreams(const OriginalImage& original, QVector<int>* numbers);
    // Copied entries of file `source` with their marks made references to
    // `numbers` and strings (encrypted for `object` in an encrypted file);
    // marks of annotations and fields to keptObjects, of pages to keptPages
    // (null for a page not written), and a destination whose page is not
    // written left out with what holds it (OriginalImage.h).
    QByteArray resolveCopiedEntries(const QByteArray& text, const QVector<int>& numbers,
                                    const QList<QByteArray>& strings, const void* source, int object);
    // Whether page object `number` of file `source` is a page of this save.
    bool keptPageWritten(const void* source, int number) const;
    // The place of the mark closing the guard (of a destination's page, or
    // of a planned object) whose content starts at text[from] (the text's
    // end when there is none).
    static qsizetype guardEnd(const QByteArray& text, qsizetype from);
    // The reference for page mark `number` of file `source`, the mark
    // ending at text[*at]; at the head of a destination array also the
    // view, turned to where the page now puts it, *at moved past it.
    QByteArray keptPageReference(const QByteArray& text, const void* source, qsizetype markStart, qsizetype* at,
                                 int number);
    // " /Fit n ..." of a view in page units on page `page` of this file
    // (y turned up with that page's height).
    QByteArray destinationViewText(int page, const DestinationView& view);
    // A two-colour picture as a 1-bit image (Flate or JBIG2 as the settings
    // say), with the masks already written.
    int addMonoImage(const QImage& image, bool interpolate = false, int maskObject = 0, int softMaskObject = 0);
    int writeMaskPlane(const QByteArray& plane, int width, int height);
    // False, and the save failed with a message, past the written-image bounds.
    bool imageFitsBounds(int width, int height);
    // How every cached image entry starts: -1 for a null picture or one past
    // the bounds, the object already written under `key`, else 0 (write it,
    // then cache the object under `key`).
    int cachedImageObject(const QImage& image, const QPair<qint64, int>& key);
    // Draws image XObject `object` into `target` (points, y down), turned
    // by `turn` in its placement, and lists it on the page.
    void placeTurnedImage(int object, const QRectF& target, PictureTurn turn, bool nested);
    // Draws image XObject `object` placed as for drawOriginalImage, at
    // `opacity`, and lists it on the page.
    void placeImageObject(int object, const double placement[6], bool nested, int opacity = 255);
    // The state a picture is drawn in: the default one, or one of fill and
    // stroke opacity `opacity` (0..255).
    void selectImageOpacity(int opacity);
    // "/CSp cs" and `colour` as the fill of the stencil that follows.
    void selectStencilColour(const QColor& colour);

public:
    // ---- text runs and their fonts (WriterText.cpp) ---------------------------
    // A text run shows every glyph by itself at its own position (page
    // coordinates, y down, on the baseline), in the font `face` of document
    // font `fontIndex`, at fontSize. The run covers min(positions, text
    // length) glyphs; glyphIds holds at least as many. text holds one UTF-16
    // unit per glyph: a glyph whose unit starts a surrogate pair maps to the
    // pair's character, the unit after it to none. An entry of glyph -1 is
    // not shown: its character joins the glyph before it in that glyph's
    // ToUnicode value (a ligature's further letters). renderMode < 0 writes no
    // render mode or line width. restore closes the group a clip opened.
    // Inside a shared text object (beginTextObject) a run writes no BT, ET
    // or Q of its own.
    // The caller has chosen the fill (and stroke) colour.
    // drawText is for a text matrix of a = d = 1, b = c = 0; any other goes
    // through drawTextTransformed, which writes the matrix once per run: a
    // turned or slanted run's glyphs of one line as one TJ array of moves
    // along the line.
    void drawText(const QList<int>& glyphIds, const QList<glyph_pos_t>& positions, FT_Face face,
                  const int& fontIndex, const QString& text, double fontSize, int renderMode, double lineWidth,
                  bool restore);
    void drawTextTransformed(const QList<int>& glyphIds, const QList<glyph_pos_t>& positions, double fontSize,
                             FT_Face face, const int& fontIndex, const QString& text, const float matrix[6],
                             int renderMode, double lineWidth, bool restore);
    // A text object the runs drawn next share ("BT"), until endTextObject
    // ("ET", then "Q" when `restore` closes the group a clip opened before
    // it). Marks opened between its runs (markContent) lie inside it,
    // around the glyphs they hold, where readers take their text from. Each
    // run sets its own font, size, matrix and render mode; the runs of one
    // object share a render mode, and only drawText and drawTextTransformed
    // write into it. Calls that find the state already so do nothing.
    void beginTextObject();
    void endTextObject(bool restore);
    // A run of a Type 3 font's outlines (document font `fontIndex`, whose
    // original the save was given in originalFonts) written with that font
    // as the file held it: the font's dictionary and streams copied (once
    // per save), each glyph as the font's own code, placed by `matrix` (the
    // run's glyph matrix, y up) at its position. False, with nothing
    // written, when the run cannot go that way: no original, a glyph with
    // no code, an invisible or clipping render mode (invisible text goes out
    // in the font made from the outlines), a matrix that draws nothing, or a
    // source file that no longer gives the font's streams.
    // Where the file no longer gives the font's streams (or its dictionary
    // could not be described for copying), the font is written from what
    // was loaded: a Type 3 font in the font's own space whose procedures
    // fill the traced outlines of `face`, with the font's widths and the
    // text of `text` as its ToUnicode map (written by writeFonts).
    bool drawOriginalFontText(const QList<int>& glyphIds, const QList<glyph_pos_t>& positions, FT_Face face,
                              int fontIndex, const QString& text, const float matrix[6], int renderMode,
                              double lineWidth, bool restore);
    // True when drawOriginalFontText writes these glyphs with the font the
    // file held, copied as it came (not redrawn from traced outlines).
    bool copiesOriginalFontText(const QList<int>& glyphIds, int fontIndex, const float matrix[6]) const;
    // By document font index: the Type 3 font each outline font stands for
    // (null for other fonts), set by the caller before the first page.
    QVector<OriginalFontPtr> originalFonts;
    // By document font index: the family each font is listed under (of a
    // font embedded in a PDF, the name the file gave it, subset tag and
    // all), set by the caller before the first page. A subset of a program
    // without a PostScript name of its own is named by it.
    QVector<QString> fontFamilies;
    // Each font used, as a Type0 font with Identity-H encoding over a
    // CIDFontType2 whose program is a TrueType subset of the glyphs shown,
    // with a ToUnicode map; called by end() after the last page.
    void writeFonts();
    void writeFont(QFontSubset* subset);
    // A Type 3 font written from its traced outlines (drawOriginalFontText):
    // its object, reserved at first use, and the codes shown with the text
    // each stands for.
    struct RedrawnType3 {
        int object = 0;
        OriginalFontPtr font;
        FT_Face face = nullptr;
        QMap<int, QString> codes;
    };
    QHash<int, RedrawnType3> redrawnType3;   // by document font index
    void writeRedrawnType3(const RedrawnType3& font);
    // A stream object of `data` (compressed and encrypted as the save
    // says) with no entries but its filter; its object number.
    int writeStreamObject(const QByteArray& data);
    // The subset of (face's family, fontIndex), made with the next object
    // number at its first use; listed in the current page's fonts.
    QFontSubset* selectFont(FT_Face face, int fontIndex);
    // Subsets in order of first use, and the key to each.
    std::vector<std::unique_ptr<QFontSubset>> fontSubsets;
    QHash<QPair<QByteArray, int>, QFontSubset*> fontSubsetByKey;

    // Images are written by further operations of this class, which use the
    // output below and the current page's resource lists.

    // ---- interactive content ------------------------------------------------
    // Actions (WriterActions.cpp), outlines and embedded files
    // (WriterOutline.cpp), form fields and links (WriterFields.cpp), markup
    // annotations and their appearances (WriterAnnotations.cpp). Every text
    // from a record is written verbatim or escaped, never as a format.

    // Heights of all pages, in units of `resolution`, in page order: a GoTo
    // view on a page not yet started is converted with it. A started page's
    // own height always wins; without either the current page's is used.
    void setPageHeights(const QVector<double>& heights);

    // Writes one object per action, chaining the actions of each trigger
    // through /Next, and the additional-actions object when a trigger other
    // than "A" is used. `entries` becomes the text the owner appends to its
    // own dictionary: empty for an empty list, else the optional "/A n 0 R",
    // the optional "/AA n 0 R" and a line end. Sets objectNumber and
    // nextActionObject of the records. A GoTo whose page is outside the
    // document is left out (numbered -1, written nowhere).
    void writeActions(QString& entries, QVector<pdf_action_t>& actions);
    // One action object under the record's objectNumber; called by
    // writeActions after the numbers are given.
    void writeAction(const pdf_action_t& action);

    // The outline root (reserved by begin(hasOutlines)) and one item per
    // entry reachable from entry 0 through firstChild / nextSibling, each
    // with /Parent, /Prev, /Next, /First, /Last and /Count (the number of
    // its descendants: every item is written open). Sets objectNumber and
    // written of the entries. Nothing when begin() had no outline.
    void writeOutlines(QVector<pdf_outline_item_t>& items);
    void writeOutlineItem(QVector<pdf_outline_item_t>& items, int index);
    // One file dictionary and embedded-file stream per record with
    // isEmbeddedFile set (fileSpecNumber is set), then the name tree
    // reserved by begin(hasEmbeddedFiles), its keys in byte order.
    void writeEmbeddedFiles(QVector<AttachmentRecord>& records);
    // "/AF [...]\n" of associatedFiles, what the kept entries name written
    // first and an object reserved for each embedded file listed; empty
    // when no entry is written.
    QByteArray associatedFilesEntry();
    // The catalog's /OCProperties entry: `keptLayers` (the opened file's as
    // read) while no inserted page brings a group it does not list; else
    // the opened file's entry with the new groups added (WriterLayers.cpp):
    // to /OCGs, to its default configuration's /OFF (or /ON, by its base
    // state) as their own files set them, to its /Locked where their files
    // lock them, and to its /Order as one branch a file, labelled, holding
    // that file's own /Order (or its groups). The rest of the opened file's
    // entry, its other configurations included, stays as read.
    QByteArray layersEntry(const QByteArray& keptLayers);
    // `text` (a kept record's text, its marks those of `names`) as this
    // save writes it into object `object`, the objects it names written
    // first; trimmed, empty when it cannot be written.
    QByteArray keptText(const OriginalImagePtr& names, const QByteArray& text, int object);
    // The catalog's /OpenAction value as read while the document opens at
    // the page it names; empty otherwise (the settings' open page is
    // written then).
    QByteArray openActionAsRead();
    // The catalog's /Collection entry as read, its /D left out when no
    // embedded file is written under that key; empty without one.
    QByteArray collectionEntry();
    // By record index (writeEmbeddedFiles): the object its file dictionary
    // is written as, reserved by associatedFilesEntry.
    QHash<int, int> reservedFileSpecs;

    // One form field (kinds 1 to 7) or link (kind 0) of the current page,
    // with its fonts, its actions and, for check boxes and radio buttons,
    // its on and Off appearances. The record's rect is the object's unzoomed
    // rectangle (points, y down). Radio buttons sharing a name, and the
    // widgets of one text field, push button, check box, combo or list box
    // marked sharesField with one name, become the kids of one field,
    // written by end(). Lists the annotation on the page
    // and the field in the form. The record may be changed (defaults).
    // appearanceObject: a form made by endContentForm that becomes the
    // widget's normal appearance (a push button's face); -1 for none.
    // Text fields, combo and list boxes, signature fields and push buttons
    // without such a form get a face drawn from the record
    // (FieldAppearance.h).
    // A widget or link read from a file (record.asRead->widget set) starts
    // from the dictionary it was read from: only the entries the user
    // changed are written from the record, the face it came with kept while
    // what it shows is as read (WriterKeptWidgets.cpp). `group`: the
    // optional-content group it was read in (its /OC), null for none.
    void writeFormField(pdf_field_prop_t& field, int appearanceObject = -1, const OriginalImagePtr& group = nullptr);
    // Whether writeFormField keeps the face `field`'s widget or link was
    // read with, or its lack of one (then it needs no face drawn for it).
    static bool keepsWidgetFace(const pdf_field_prop_t& field);
    // A widget read from a file whose object this save has written already
    // (another page lists it too) where it lies on this page: the current
    // page lists that object, and true; the widget is one field whatever
    // pages list it. False for any other record, or one that lies elsewhere
    // on this page (its page turned, or the widget moved, since it was
    // read), which writeFormField then writes.
    bool listWrittenWidget(const pdf_field_prop_t& field);

    // Objects drawn between beginContentForm and endContentForm (the usual
    // drawing calls, page coordinates) go into a form XObject instead of
    // the page. endContentForm writes it with `box` (page coordinates) as
    // its bounding box, placed where the page would have shown its content,
    // and returns its number (-1 when no form was begun or the save
    // failed). Not while an annotation is open.
    void beginContentForm();
    int endContentForm(const QRectF& box);

    // A markup annotation in three calls: writeAnnotation starts the object
    // (after a file attachment's file dictionary) and leaves it open;
    // writeAnnotationAppearance draws each of its paths (page coordinates)
    // into its appearance; writeAppearanceXObject closes the object and
    // writes the appearance form. No other object may be written between
    // the first and the last call. A text note also gets its pop-up.
    void writeAnnotation(const pdf_field_prop_t& annotation);
    void writeAnnotationAppearance(const QBrush& brush, const QPen& pen, const QPainterPath& path, int mode,
                                   bool closeGroup);
    void writeAppearanceXObject();
    // Draws a form made by endContentForm (written before writeAnnotation)
    // into the open annotation's appearance, where it lies on the page.
    void writeAnnotationAppearanceForm(int formObject);
    // A file attachment's file dictionary and embedded file; returns the
    // dictionary's number.
    int writeAnnotationFileSpec(const pdf_field_prop_t& annotation);

    // ---- output shared by every part of the writer ---------------------------
    // Starts object `objectNumber` (a new number when negative) at the
    // current position and, when print is set, writes "N 0 obj\n".
    int addXrefEntry(int objectNumber, bool print);
    // Hands out an object number to be written later.
    int reserveObjectNumber() { return nextObjectNumber++; }
    // The writer's own fixed formats only (never text from data); integers
    // and strings, no floating-point conversions (use fixedSix or the
    // content formats). At most 9,999 bytes per call.
    void xprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Bytes written as they are (data texts, hexadecimal strings).
    void writeBytes(const QByteArray& bytes);
    void writeBytes(const char* text);
    // A name from data, after its "/", escaped.
    void writeName(const QString& name);
    // A text string value with its delimiters, for object objectNumber:
    // hexadecimal and encrypted in an encrypted file, hexadecimal in a PDF/A
    // file, otherwise a literal of UTF-16BE bytes.
    void writeString(const QString& text, int objectNumber);
    // The same value as bytes, for an object written later.
    QByteArray textString(const QString& text, int objectNumber);
    // A single-byte literal string with its parentheses, in PDFDocEncoding
    // as the reader reads such strings (characters it does not hold become
    // "?"), encrypted with the object's key in an encrypted file.
    void writeDocEncodedString(const QString& text, int objectNumber);
    // Bytes without compression, encrypted first in an encrypted file.
    void writeEncryptedBytes(QByteArray& data, int objectNumber);
    // A stream body ready to write: Flate-compressed when `compress` is on
    // (and zlib succeeded: otherwise the bytes stay as they are and `flate`
    // is false), then encrypted for objectNumber in an encrypted file.
    struct StreamBody {
        QByteArray bytes;
        bool flate = false;
    };
    StreamBody prepareStreamBody(const QByteArray& data, int objectNumber);

    // The page matrix: page coordinates (top-down, units of `resolution`)
    // to PDF user space.
    void pageMatrix(float m[6]) const;

    // ---- state the writer's parts share ------------------------------------
    int nextObjectNumber = 1;
    int pageCount = 0;
    int pageIndex = 0;               // pages started so far
    bool alphaDirty = true;          // select the alpha state again before the next painted path
    std::unique_ptr<PageContentBuffer> currentPage;
    // The page's buffer while a content form takes the drawing calls.
    std::unique_ptr<PageContentBuffer> formOuterPage;
    // A shown field was written without the appearance it needs (its text
    // is beyond its font): readers are asked to make the missing ones,
    // which some also do for the fields that have one, so nothing else asks.
    bool fieldWithoutAppearance = false;
    QVector<int> pageObjects;
    QVector<int> formFields;
    QList<QPair<QString, int>> formFonts;  // resource name -> font object, in order of use
    int formEncodingObject = -1;
    // Widgets grouped into one field by name and kind; written by end() as
    // parent fields.
    struct FieldGroup {
        QString name;
        int kind = 0;
        int object = 0;        // the parent field
        int fieldFlags = 0;
        QByteArray onState;    // name bytes of the checked kid's state, empty for none
        QVector<int> kids;
        // The object number each kid was read as, 0 for one not read from
        // the file.
        QVector<int> kidSources;
        QByteArray actionEntries;  // the group's own /A and /AA entries
        QString tooltip;           // the first tool tip a kid carries
        // Text, combo and list fields: the field's value, options, alignment
        // and maximum length as the first widget holds them, and its default
        // appearance (the text inside the string's parentheses).
        pdf_field_prop_t field;
        QByteArray defaultAppearance;
    };
    QVector<FieldGroup> fieldGroups;
    // A check box's or radio group's /Opt in `entries` (the group's
    // dictionary as written) made one entry a kid saved, in the order of
    // its /Kids: readers give the n-th kid the n-th entry. Left as it was
    // unless the file gave one entry to each kid it listed and every kid
    // saved is one of them.
    void keepOptionsWithKids(QByteArray& entries, const FieldGroup& g) const;
    // Scripts of a field kept as read (AsReadDictionary::fieldScripts) that
    // the next writeActions adds to the /AA it writes.
    OriginalImagePtr pendingFieldScripts;
    // The entries of `field`'s dictionary kept as read, for the field
    // object `object` (reserved, not begun): its kept entries, and its /V
    // and /I while the user left the value as read.
    QByteArray keptFieldEntries(const pdf_field_prop_t& field, int object);
    // A check box's or radio button's faces as read (AsReadDictionary::faces),
    // written now with what they name, placed where the field now lies:
    // their "/AP<<...>>" entry, or empty when the user changed what they
    // show (kind, on state, check character, caption, colours, border, font
    // size, rotation or size) or they cannot be read again; the widget then
    // takes faces drawn from its record, without rollover or down faces.
    QByteArray writeKeptButtonFaces(const pdf_field_prop_t& field);
    // Whether the entry lines `lines` hold `key`.
    static bool keptHas(const QByteArray& lines, const char* key);
    // The object a field read from a file (its record's asRead) is written
    // as: claimKeptObject of the field's object in its file, so that what
    // names the field (a ResetForm's /Fields, a Hide's /T) names it; a
    // fresh number for a field made here.
    int keptFieldObject(const pdf_field_prop_t& field);

    // ---- widgets and links kept as read (WriterKeptWidgets.cpp) -------------
    // What the user changed of a widget or link read from a file: the keys
    // of its dictionary that the record now decides, whether its face shows
    // something else, whether its actions changed.
    struct WidgetEdits {
        QSet<QByteArray> keys;
        bool face = false;
        bool actions = false;
        // /MK edited for its turn (/R) alone: its other entries stay as read.
        bool turnOnly = false;
    };
    // Two action lists equal but for the numbers the writer gives them.
    static bool sameActionRecords(QVector<pdf_action_t> a, QVector<pdf_action_t> b);
    // One of `actions` goes to a page of the document this file does not
    // write (out of the range saved): kept as read it would name a
    // destination the file does not hold, so the actions are written from
    // the record, which leaves that one out as it leaves out one whose page
    // was deleted (writeActions).
    bool goesToUnwrittenPage(const QVector<pdf_action_t>& actions) const;
    // The kept dictionary of `field`'s widget, null for none.
    static const AsReadDictionary* keptWidget(const pdf_field_prop_t& field);
    static WidgetEdits widgetEdits(const pdf_field_prop_t& field, const AsReadDictionary& kept);
    // The file's page space of a widget read from a file to the current
    // page's: every turn of its page since it was read, the user's move, the
    // page matrix.
    QTransform keptWidgetPlace(const pdf_field_prop_t& field, const AsReadDictionary& kept) const;
    // The same to page units (y down), before the page matrix, for the
    // widget's rectangle now `rect`: its place on its page however high the
    // page is. Two widgets of one object lie alike where these and their
    // pages' heights are equal.
    static QTransform keptWidgetPageUnits(const QRectF& rect, const AsReadDictionary& kept);
    // The entries of the widget object `object`: its kept entries, those of
    // `made` (the dictionary drawn from the record) for the keys edited
    // and the ones the save decides (/Rect, /P, /Parent), its points and its
    // face placed where the record now puts it, `group` as its /OC; `edits`
    // as widgetEdits told them before the record took the writer's
    // defaults. `standsAlone` and `underParent` as mergedEntries takes
    // them; a widget standing alone takes its field's entries as read
    // (AsReadDictionary::standAloneEntries) for what it lacks. `kidOfField`:
    // a widget read as its own field (merged with it), written as a kid of
    // a grouped field (pages place it apart), leaves the field's entries
    // (/FT, /T, /V, ...) to that field. Empty when its streams cannot be
    // read again (then `made` stands).
    QByteArray keptWidgetEntries(const pdf_field_prop_t& field, const AsReadDictionary& kept,
                                 const WidgetEdits& edits, const QByteArray& made, int object,
                                 const OriginalImagePtr& group, bool standsAlone, bool underParent,
                                 bool kidOfField = false);
    // The entries of a dictionary kept as read (`asRead`, resolved) set
    // beside those drawn from the record (`made`): the kept ones but the
    // keys `saved` and `edited` (a dictionary the record holds in part, such
    // as /MK, merged with the record's), then the made ones of the keys
    // `saved` and `edited` and those a field standing alone needs that the
    // kept one lacks; /AP and /OC are left to the caller. `madeValues`
    // gets the made entries by key.
    // `standsAlone`: a widget read as a kid sharing its parent's field,
    // written as a field of its own, takes the made entries it inherited
    // but its look (/DA, /Q, /MaxLen, /TU), which only an edit gives.
    // `underParent`: a field written under the parent it was read under,
    // which holds what it inherits (/FT, /Ff, /V, /Opt): those come from
    // the record only when edited.
    static QByteArray mergedEntries(const QByteArray& asRead, const QByteArray& made, const QSet<QByteArray>& edited,
                                    const QSet<QByteArray>& saved, QHash<QByteArray, QByteArray>* madeValues,
                                    bool standsAlone = false, bool underParent = false);
    // The kept record's entries of points (/QuadPoints, ...) placed by `place`.
    static QByteArray keptCoordinatesEntries(const AsReadDictionary& kept, const QTransform& place);
    // While set, what the writer writes goes here instead of the file.
    QByteArray* captured = nullptr;

    // ---- the form's field tree kept as read (WriterFieldTree.cpp) -----------
    // A field written from its widgets' records goes back where the file's
    // tree (kept->form) had it: under the object written for its parent,
    // with its own partial name. The parents, and the fields no page shows,
    // are written from the dictionaries they were read from, each parent
    // with the kids written now (one with none is left out).
    struct FieldPlace {
        int parent = 0;     // the parent field's object; 0 at the top
        int listed = 0;     // what the form lists: the field or its topmost parent
        QString name;       // the /T to write
    };
    // Where the field of `field`'s record, written as `object`, goes: under
    // its parent as read with its partial name while its full name is the
    // one read or a rename within that parent; else at the top with its
    // full name (a field made here, or renamed out of its parent).
    // Records the field as written; the same answer every call.
    FieldPlace placeField(const pdf_field_prop_t& field, int object);
    // The fields no page shows and the parents used, written before the
    // grouped fields (a widget no page shows joins its field's kids).
    void writeFormTree();
    // "/CO[...]" of the fields written, in the order read; empty for none.
    QByteArray calculationOrderEntry() const;
    // By object number in the tree's file: the objects written for its
    // fields and for the parents used, the parents in order of first use,
    // and the objects written under each parent.
    QHash<int, int> writtenFields;
    QHash<int, int> fieldParentObjects;
    QVector<int> fieldParentOrder;
    QHash<int, QVector<int>> fieldParentKids;
    QSet<int> fieldsPlaced;   // objects listed in fieldParentKids
    // The object of the tree's parent `number`, reserved at first use with
    // its own parents'.
    int useFieldParent(int number);
    // The markup annotation between writeAnnotation and writeAppearanceXObject.
    struct OpenAnnotation {
        ByteStream content;
        double cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;
        double originY = 0;     // page y (down) of the rectangle's lower edge
        bool multiplyBlend = false;
        int object = 0;
        int popupObject = -1;   // text notes: the pop-up written after the appearance
        bool popupOpen = false;
        double popupRect[4] = {0, 0, 0, 0};
        QVector<int> forms;     // content forms the appearance draws
    };
    std::unique_ptr<OpenAnnotation> appearanceContent;
    QVector<double> knownPageHeights;   // points, per page; <= 0 unknown
    QDateTime creationTime;          // UTC
    QByteArray documentId;           // 16 lower-case hex characters
    PdfEncrypt* encryptor = nullptr; // while the file is encrypted
    bool failed() const { return !m_error.isEmpty(); }

private:
    void fail(const QString& message);
    void writeRaw(const char* data, qint64 length);
    // The bytes, encrypted for objectNumber, in upper-case hexadecimal.
    void writeEncryptedHex(QByteArray bytes, int objectNumber);
    void writeHeader();
    void writeInfo();
    // A date string of the information dictionary (encrypted with its key).
    void writeDate(const QByteArray& date);
    // "D:YYYYMMDDHHmmSSZ" of a UTC time.
    static QByteArray pdfDateText(const QDateTime& utc);
    // The catalog's /PageLabels from settings.page_labels (nothing when none).
    void writePageLabels();
    void writeXmpMetadata();
    bool setupEncryption();
    void writeEncryptDictionary();
    void startPageContent();
    // The resource dictionary of a page's or content form's buffer.
    QByteArray resourceDictionary(const PageContentBuffer& buffer) const;
    void writePage();
    void writePageTree();
    // The article threads kept as read (WriterKeptThreads.cpp), written with
    // their beads on the pages written: the catalog's "/Threads [...]" entry,
    // empty for none. Fills pageBeads.
    QByteArray writeKeptThreads();
    // The threads' and beads' objects writeKeptThreads will write, into
    // keptObjectsPlanned: called before any kept dictionary is resolved.
    void planKeptThreads();
    // The beads of `thread` on pages this save writes, in reading order.
    QVector<const KeptBead*> keptBeadsWritten(const KeptThread& thread) const;
    // By page of this file (from 1): its beads, for its /B.
    QHash<int, QVector<int>> pageBeads;
    // Numbers handed out by keptObjectNumber that no road wrote, as null.
    void writeUnwrittenKeptObjects();
    void writeTail();
    void selectAlphaState(int fillAlpha, int strokeAlpha);
    // Interactive content: helpers of the files named above.
    double goToPageHeight(int page) const;
    int formFont(const QString& resourceName, const QString& baseFont, bool withEncoding);
    // The resource name a font the save adds to the form takes: `wanted`,
    // else, when the file's /DR already names a font so, the first of
    // wanted1, wanted2, ... it does not.
    QString formFontName(const QString& wanted) const;
    void writeLiteralBytes(QByteArray bytes, int objectNumber);
    // The group's field, found or begun (its number reserved, its own
    // actions written); null for a widget written as a field of its own.
    FieldGroup* fieldGroupFor(const pdf_field_prop_t& field, int fieldFlags, const QByteArray& defaultAppearance);
    void writeFieldGroups();
    // "/Opt[...]": each item, as a pair with its export value when it has
    // one of its own (pdf_field_prop_t::entryValue).
    void writeChoiceOptions(const pdf_field_prop_t& field, int object);
    // The value a choice field writes as /V and /DV: the chosen entry's
    // value, or the value typed when none is chosen.
    static QString choiceValue(const pdf_field_prop_t& field);
    // "/I[ n]" when entry n is chosen and choiceValue is its value or its
    // text; empty otherwise, so that the index never contradicts the value.
    static QByteArray choiceIndexEntry(const pdf_field_prop_t& field);
    // The /Dests name tree under namedDestsObject: keys in byte order, a
    // balanced tree of /Kids with /Limits when one node would hold too many;
    // and the catalog's /Dests dictionary under catalogDestsObject.
    void writeNamedDestinations();
    // One destination array "[P 0 R /Fit ...]" of page `page` (from 1).
    void writeDestinationArray(const NamedDestinationRow& row);
    // The form dictionary: the one read (kept->form) with /Fields made of
    // the fields written, the fonts and encodings this save adds joined to
    // its /DR, and /NeedAppearances true only where a field needs it.
    void writeFormDictionary();
    void writeCheckAppearance(int object, const pdf_field_prop_t& field, bool on, int fontObject);
    // A face drawn from a field's record (FieldAppearance.h) as form object
    // `object`, selecting the form font fontObject by fontResource.
    void writeFieldFace(int object, const FieldFace& face, const QString& fontResource, int fontObject);
    QByteArray makeDocumentId() const;

    QString fileName;
    QString title, author, subject, keywords, creator, producer;
    int permissions = 0;
    bool hasAcroForm = false;
    bool hasOutlines = false;
    bool hasEmbeddedFiles = false;

    float pageRect[4] = {0, 0, 0, 0};   // x, y, width, height in points
    float cropBox[4] = {0, 0, 0, 0};    // x0, y0, x1, y1 in points, bottom-up
    // The current page's kept entries and boxes (setPageKept).
    OriginalImagePtr pageKeptEntries;
    QVector<KeptPageBox> pageKeptBoxes;

    int infoObject = 0;
    int catalogObject = 0;
    int pageTreeObject = 0;
    int metadataObject = 0;
    int outlinesObject = 0;
    int acroFormObject = 0;
    int embeddedFilesObject = 0;
    int namedDestsObject = 0;
    int catalogDestsObject = 0;
    int defaultGStateObject = 0;
    int patternColorSpaceObject = 0;
    int encryptObject = 0;

    QVector<std::int64_t> xrefOffsets;  // -1: never written
    std::int64_t streamPosition = 0;
    std::unique_ptr<QSaveFile> file;
    std::unique_ptr<FlateCompressor> compressor;  // made at the first compressed stream
    bool begun = false;
    bool ended = false;
    QString m_error;
};
