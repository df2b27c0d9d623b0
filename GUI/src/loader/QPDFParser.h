#pragma once
// The document loader: opens one PDF file through PdfParser, adds one empty
// page per PDF page to the Document, and then, in the page loop (run by
// PdfThread), runs each page's content through the interpreter so that its
// drawings become page objects through the rendering device.
//
// One loader serves one road (open, import of pages, one page's content, page
// count) and is deleted by its owner afterwards; a stopped page loop is never
// resumed.
//
// Results: 0 read, 1 a password is needed or wrong, -1 the file cannot be
// read. No password is ever logged.

#include "PageLabel.h"
#include "PdfInfo.h"
#include "geometry.h"
#include "InteractiveRecords.h"
#include "KeptSoftMasks.h"
#include "NamedDestination.h"
#include "OriginalImage.h"
#include "OptionalContent.h"
#include "OptionalContentReading.h"
#include "LoaderThread.h"
#include "PreparedPicture.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSet>
#include <QObject>
#include <QString>
#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class AttachmentsPanel;
struct AsReadDictionary;
struct KeptDocument;
struct KeptForm;
class PdfShape;
class QPainterPath;
class DocumentModel;
class PdfObject;
struct ContentCursor;
class DocumentFontCache;
class FieldParents;
class PdfParser;
class SplashQPainter;
struct FormXObject;
struct KeptFace;

class QPDFParser : public QObject, public PageLoop {
    Q_OBJECT
public:
    QPDFParser(QObject* parent, int attachmentNumber);
    ~QPDFParser() override;

    // Not owned. Connects the loader's updatePage signal to the document's
    // updatePage (queued when the loop runs on another thread).
    void setDocument(DocumentModel* document);
    DocumentModel* document() const { return m_document; }
    SplashQPainter* device() const { return m_device; }
    PdfParser* reader() const { return m_reader; }

    // Results as above; a file without pages fails like an unreadable one.
    int open(const QString& fileName, const QString& password);
    // The page loop. Threads: it may run on a worker thread. It never
    // touches a document page: each page's objects are built into a list
    // the loop owns (DocumentModel::setBuildTarget), delivered to the document
    // at the page's end (DocumentModel::deliverBuilt), and updatePage(i) is
    // emitted; the page receives them on the GUI thread
    // (DocumentModel::updatePage). Exit() is emitted once at the end, finished
    // or stopped; a stopped page is not delivered.
    void loadPages() override;
    // GUI thread, as the two below: pages [from, to) of the file are loaded
    // after document page insertAfter. Both imports end the document's open
    // edits first (DocumentModel::endOpenEdits).
    int importPages(const QString& fileName, const QString& password, int from, int to,
                    int insertAfter);
    // Runs page `pageIndex` of the file into the existing document page
    // `targetIndex`: 0, or -1 when the file cannot be read or the page does
    // not exist.
    int importPageContent(const QString& fileName, int pageIndex, int targetIndex);
    // The file's page count (0 for a readable file without pages), -1 when
    // it cannot be read as a PDF, kPageCountProtected when it is encrypted
    // and the password does not open it.
    static constexpr int kPageCountProtected = -2;
    int openForPageCount(const QString& fileName, const QString& password);

    // Stops the page loop before the next page, or inside the current
    // page's content run (looked at every few thousand operators). Safe
    // from any thread.
    void abort() override { m_abort.store(true); }
    bool aborted() const override { return m_abort.load() || (m_stopsWith && m_stopsWith->load()); }

    // ---- per-page steps ----
    // Geometry of the current source page; with addPage, an empty page is
    // inserted into the document at `index`.
    void setupPage(bool addPage, int index);
    void computePageBox() { setupPage(false, 0); }
    // The current source page's entries the program does not model and its
    // trim, bleed and art boxes, onto the document's page at `index`
    // (LoaderKept.cpp).
    void keepPageEntries(int index);
    // The catalog's, the information dictionary's and the trailer's
    // entries the program does not model, onto the document.
    void readKeptDocument();
    // The catalog's /OpenAction as read into `kept`, with the page it opens
    // at; nothing when it names its page by number.
    void keepOpenAction(KeptDocument& kept, PdfObject* catalog);
    // The /Names trees the program does not model and the catalog's
    // associated files (/AF), into `kept` (LoaderKeptNames.cpp).
    void readKeptNames(KeptDocument& kept);
    // The objects of the /Names /EmbeddedFiles tree's file dictionaries into
    // m_embeddedFileObjects: a kept entry naming one names the attachment
    // the save writes (LoaderKeptNames.cpp).
    void readEmbeddedFileObjects();
    // The catalog's article threads into `kept` (LoaderKeptThreads.cpp).
    void readKeptThreads(KeptDocument& kept);
    // The form's field tree beyond the widgets the pages show (KeptForm.h,
    // LoaderFormTree.cpp); null without a form or for a file in memory.
    std::shared_ptr<const KeptForm> readFormTree();

    // ---- optional content (OptionalContentReading.h) ----
    // The groups the default configuration turns off, read from the
    // catalog's /OCProperties.
    void readOptionalContent();
    // The record of an /OC value (a group or a membership dictionary, by
    // reference or given in place) with its one answer to "hidden"; null
    // for a value that names neither. The road every /OC takes: marks,
    // forms, pictures, annotations, widgets and links.
    OptionalContentPtr optionalContentOf(PdfObject* value);
    // The group of the XObject `entry` of a resource table names (its
    // /OC), null when it has none.
    OptionalContentPtr xobjectGroup(PdfObject* entry);
    // The catalog has /OCProperties: marks and /OC entries are followed.
    bool hasOptionalContent() const { return m_optionalContent.present(); }
    OptionalContentReading& optionalContent() { return m_optionalContent; }
    // The soft masks' kept copies, made once for this reader.
    KeptSoftMasks& keptSoftMasks() { return m_keptSoftMasks; }
    // Runs the page's joined content streams; 0, or -1 when the run was
    // abandoned.
    int loadPageContent(int pageIndex);
    // The page's annotations, fields and links, with the device in its
    // annotation pass.
    void loadPageAnnotations(int pageIndex);

    // ---- a page kept as the file has it (KeptPage.cpp) ----
    // True when the content run of the page just loaded passed a bound that
    // cuts a page's content: its objects (DocumentModel::pageObjectBound),
    // its operators, its forms' runs or nesting, a path's points or a run's
    // glyphs (`cutsBefore`: graphics_cut_count() before the run).
    bool pageContentCut(long long cutsBefore) const;
    // Keeps the current page, built into the document's page `index`, as
    // the file has it: what was built of its content is dropped for one
    // Image object over the whole page, its picture the page's content
    // drawn whole (drawPageWhole) and its record (FilePicture::original)
    // the page's content and resources as a form XObject, which a save
    // copies as read in the picture's place. False, with the page left as
    // built (cut short) and a log line, when it cannot be (a file in
    // memory, content or resources past the copy bounds, a picture past
    // the page image bounds).
    bool keepPageWhole(int index);
    // Runs page `pageIndex`'s content into `draw` a chunk of objects at a
    // time (DocumentModel::DrawnBuild), the last chunk included.
    void drawPageContent(int pageIndex, const std::function<void(QList<PdfShape>&)>& draw);
    void beginPageRender();
    void endPageRender();

    // ---- stream helpers of the resource loaders ----
    // When obj is a stream, or a reference to one, copies the first `length`
    // bytes of its decoded data into buffer (the rest of the buffer is zeroed
    // when the data is shorter): 0, or -1 for anything else.
    int readStreamData(char* buffer, int length, PdfObject* obj);
    // When obj itself is a stream (references are not followed), fills the
    // cursor with a copy of its decoded data in a new[] array that the
    // cursor's owner frees with delete[]: 0, or -1 for anything else.
    int loadStreamBuffer(ContentCursor& cursor, PdfObject* obj);

    // ---- work of the page being loaded (reset by beginPageRender) ----
    // Operators executed and form XObjects run by the page's content runs,
    // against bounds::kMaxContentOperators and bounds::kMaxFormRunsPerPage;
    // each bound, once passed, logs one line for the page.
    // Pixels of the pictures the page has built, against
    // bounds::kMaxPagePicturePixels.
    struct PageWork {
        long long operators = 0;
        long long formRuns = 0;
        long long picturePixels = 0;
        bool operatorsLogged = false;
        bool formRunsLogged = false;
        bool formNestingLogged = false;
        bool picturesLogged = false;
    };
    PageWork pageWork;

    // ---- parsed form XObjects of this load ----
    // The form of object `number` parsed earlier by this loader, with a new
    // reference (drop_xobject), or null. Forms are kept by object number for
    // the life of the reader, at most bounds::kMaxCachedForms of them and
    // bounds::kMaxCachedFormBytes of content; past that cacheForm keeps
    // nothing. The loader thread only.
    FormXObject* cachedForm(int number);
    void cacheForm(FormXObject* form);

    // ---- parsed graphics state parameter dictionaries of this load ----
    // The ExtGState dictionary of object `number` parsed earlier by this
    // loader (owned by the loader, unchanged by its users), or null. A page
    // names the same few dictionaries with every `gs`; they are kept by
    // object number for the life of the reader, at most
    // bounds::kMaxCachedExtGStates of them. cacheExtGState takes `parsed`
    // (a dictionary the caller owns) and returns true, or returns false and
    // leaves it with the caller. The loader thread only.
    const PdfObject* cachedExtGState(int number) const;
    bool cacheExtGState(int number, PdfObject* parsed);

    // ---- resource tables of this load ----
    // The table under `key` (ExtGState, ColorSpace, Pattern, Shading,
    // XObject, Font) of resource dictionary `resources`, ready for names to
    // be looked up in: a table named by reference is parsed at its first use
    // and kept by its object number for the life of the reader (a page names
    // the same table with every `gs`, `cs` or `Do`), at most
    // bounds::kMaxCachedResourceTables of them; a direct table is the
    // dictionary's own. Past the bound the table is parsed into `spare`,
    // which the caller holds for its step. Null when there is none, or it is
    // neither a dictionary nor a stream. The loader thread only.
    PdfObject* resourceTable(PdfObject* resources, const char* key, std::unique_ptr<PdfObject>& spare);

    // ---- originals of the images of this load (see OriginalImageRead.h) ----
    // What originalOf made for the image of object `number` (null when it
    // found the stream cannot be written back as it is); *known false when
    // it has not been asked yet. At most bounds::kMaxCachedOriginals are
    // kept, for the life of the reader. The loader thread only.
    OriginalImagePtr cachedOriginal(int number, bool* known) const;
    void cacheOriginal(int number, const OriginalImagePtr& original);

    // ---- pictures of the images of this load ----
    // The picture the first draw of image XObject `number` made (see
    // SplashQPainter::madePicture), or null: its later draws in the same
    // state share its pixels instead of decoding the image again. At most
    // bounds::kMaxCachedPictures are kept, until the end of the road that
    // loads pages; after each page those held by nothing but this cache go
    // while they come to more than bounds::kMaxCachedPictureBytes. The
    // pixels are implicitly shared with the pages' objects (which reach the
    // GUI thread): neither side ever writes them, a change copies them. The
    // loader thread only.
    const PreparedPicture* cachedPicture(int number) const;
    void cachePicture(int number, const PreparedPicture& picture);
    void releasePagePictures();
    void clearPictures();

    // ---- fonts of the load (see DocumentFontCache) ----
    DocumentFontCache& fontCache() { return *m_fontCache; }
    // Ends the page for the font cache: fonts given directly are released,
    // and the least recently used ones past its budget; done after every
    // page.
    void releasePageFonts();
    // Set while one page's content is imported into an existing page: the
    // names of its fonts carry importSuffix, unique in the process, so they
    // are not taken for the document's fonts of the same name.
    bool importContent = false;
    QByteArray importSuffix;

    // /Rotate reduced modulo 360 to 0, 90, 180 or 270 (rounded down to a
    // quarter turn).
    static int normaliseRotation(int rotate);

    int attachmentNumber = 0;
    int startPage = 0;
    QString pageMode;
    QString programDir;
    PdfInfo documentInfo;
    // Read by open: the catalog's page labels, in page order (pages past the
    // file's left out), and whether the catalog has XMP /Metadata.
    QVector<page_label_t> pageLabels;
    bool hasMetadata = false;

    // Current page geometry (read by tests and tools).
    double pageWidth() const { return m_pageWidth; }
    double pageHeight() const { return m_pageHeight; }
    int rotation() const { return m_rotation; }
    const float* cropRect() const { return m_crop; }
    // Matrix the content of the current page starts with: a translation that
    // brings a negative MediaBox origin to 0.
    matrix contentMatrix() const { return m_contentMatrix; }

    // ---- interactive content (LoaderActions, LoaderOutline,
    // LoaderEmbeddedFiles, LoaderAnnotations, LoaderFormFields) ----
    // Receives the embedded files (during open, on the calling thread) and
    // the files of file-attachment annotations: those found by the page loop
    // reach the panel on the GUI thread, queued in reading order. Set by the
    // owner before open; may stay null.
    AttachmentsPanel* attachmentsPanel = nullptr;
    // The outline read by open, in reading order (see OutlineRow).
    QVector<OutlineRow> outline;
    // The named destinations on pages of the document, read with the
    // outline (same thread and hand-over), in reading order.
    QVector<NamedDestinationRow> namedDestinationRows;
    // (resource name, base font) of the form's default resources.
    QList<QPair<QString, QString>> formFonts;
    // The form's own /DA, which every field without one takes: read once
    // with formFonts, as a form may list thousands of fields.
    QString formDefaultAppearance;

    // The text of a PDF text string; "" for any other object.
    static QString textStringToQString(const PdfObject* object);
    // Fills q from a destination array (page -1 when it names none).
    void readDestination(PdfObject* destination, DestinationRecord& q);
    // The destination a resolved /D or /Dest value names: a name or string
    // looked up among the named destinations, an array read as by
    // readDestination; page -1 when it names none.
    DestinationRecord lookUpDestination(PdfObject* destination);
    // The key a name or string destination is looked up by: a name's text,
    // a UTF-16 string's text, any other string's bytes one character each
    // up to a zero byte (not decoded as PDFDocEncoding, so /caf#85 and
    // (caf\205) name the same destination).
    static QString destinationKey(const PdfObject* object);
    // The destination named `name` (exactly, a destinationKey), none when the file names none
    // so. The names are read at the
    // first look-up after an open or import (a document's first page rarely
    // needs them), each named destination at its own first look-up. The
    // thread that runs the reader.
    // `asName`: the destination is named by a name object (looked up in the
    // catalog's /Dests first), else by a string (the /Names tree first).
    std::optional<DestinationRecord> namedDestination(const QString& name, bool asName = false);
    void readOpenAction();
    // The outline into `outline`. The page loop reads it after the first
    // page is handed over (or, stopped before, before it ends) and then
    // emits outlineReady(); a road without the page loop calls it itself.
    void readOutlines();
    void readPageLabels();
    void readEmbeddedFiles();
    // The form's default resources' fonts and its /DA (formFonts,
    // formDefaultAppearance), from the reader's /AcroForm.
    void readAcroFormFonts();
    // Appends the action and its /Next chain under trigger.
    void readAction(PdfObject* action, QVector<pdf_action_t>& out, const QString& trigger);
    // Appends the destination, /A and /AA actions of a field, link or
    // outline item.
    void readAdditionalActions(PdfObject* dict, QVector<pdf_action_t>& out);
    static void readStringArray(const PdfObject* object, QVector<QString>& list);
    // The page's annotations, fields and links become page objects.
    void readPageAnnotations(int pageIndex);
    // `number`: the annotation's object number, 0 for a direct one.
    void readAnnotation(PdfObject* annotation, int number = 0);
    // Draws /AP /N into the rectangle (PDF page space); true when drawn.
    // `turnBack`: degrees the appearance turns counterclockwise about the
    // rectangle's upper-left corner (an annotation kept upright on a page
    // /Rotate turns), 0 for none.
    // `faceState`: with a dictionary of appearance states, the state
    // drawn (none drawn for an empty one).
    bool runAppearanceStream(PdfObject* annotation, float x0, float y0, float x1, float y1, int turnBack = 0,
                             const QString& faceState = QString());
    // Draws the look readers give an annotation of `subtype` that has no
    // appearance (AnnotationLooks.h), turned back as runAppearanceStream
    // does; true when something was drawn.
    bool runAnnotationLook(PdfObject* annotation, const QString& subtype, int turnBack = 0);
    // Whether `annotation` stays upright on the page being read: the
    // NoRotate flag, or a Text note, on a page that /Rotate turns.
    bool staysUpright(PdfObject* annotation) const;
    QColor readColorArray(const PdfObject* dict, const char* key);
    void readFileSpec(PdfObject* annotation, pdf_field_prop_t& record);
    QString readFieldFullName(PdfObject* field);

signals:
    void updatePage(int index);
    // Emitted once by the page loop when `outline` holds the document's
    // outline, before Exit(); the receiver reads it on its own thread (the
    // loop never writes it again).
    void outlineReady();
    void Exit();

private:
    // Height of page `page` (from 1) as destinations measure it: the top of
    // the page in PDF y; the current page's height for a page out of range.
    double destinationPageHeight(int page) const;
    // The view of destination array `a` on page `page` (DestinationRecord).
    DestinationView readView(const PdfObject* destination, int page) const;
    // A view on a page the file turns (/Rotate), or whose box starts below
    // or left of 0, moved onto the spot the page as shown puts it, as every
    // object of the page is.
    DestinationView turnedForPage(int page, const DestinationView& view) const;
    // A GoTo record of the destination, its view turned with its page.
    void setGoTo(pdf_action_t& action, const DestinationRecord& q) const;
    // Every name of the destination name trees, with its value where it is
    // cheap (a page, a direct array) and the object to read otherwise.
    void readNamedDestinations();
    DestinationRecord readNamedValue(PdfObject* value);
    // Every name with its page and view into namedDestinationRows.
    void readDestinationNames();
    // Fills row's page and view from a destination array; false when it
    // names no page of the document.
    bool readDestinationView(PdfObject* destination, NamedDestinationRow& row);
    // The outline of the page loop, emitted once.
    void readOutlineForLoop();
    // A note, markup, file attachment or any other annotation but a widget,
    // a link or a pop-up, kept as read (AsReadDictionary.h) when it can be;
    // false, with nothing added, for a kind the editor has no record of
    // whose dictionary cannot be kept.
    bool readMarkupAnnotation(PdfObject* annotation, const QString& subtype, int number);
    // The kept dictionary of an annotation (and of its pop-up) on the page
    // being read; null when it cannot be kept.
    std::shared_ptr<const AsReadDictionary> asReadAnnotation(PdfObject* annotation, int number);
    // The page being read: its space to page units (y down), placed and
    // turned as its objects are.
    QTransform pageSpaceToPage() const;
    // Keeps the entries of the form field `field` that `rec` does not hold
    // (AsReadDictionary's field members) on rec.asRead. `shared`: `field`
    // is the widget's parent, whose entries its other kids keep too; they
    // are then read once for them all.
    void keepFieldEntries(pdf_field_prop_t& rec, PdfObject* field, bool shared);
    // Keeps the appearance streams of a check box's or radio button's
    // widget (AsReadDictionary::faces) on rec.asRead, with the record as
    // read, when its normal appearance holds its on state.
    void keepButtonFaces(pdf_field_prop_t& rec, PdfObject* widget);
    // `number`: the widget's or link's object number (0 for a direct one).
    void readFormField(PdfObject* annotation, int number);
    // Keeps the widget's or link's own dictionary (AsReadDictionary::widget)
    // on rec.asRead, with the record as read; `top` is the object number of
    // the topmost field above it (its own for a field without parent).
    void keepWidgetDictionary(pdf_field_prop_t& rec, PdfObject* widget, int number, int top);
    // A choice field's /Opt (`value`, as the field holds it) into
    // rec.items and rec.exportValues.
    void readChoiceOptions(PdfObject* value, pdf_field_prop_t& rec);
    // Draws a widget's normal appearance as objects of the next annotation
    // number; that number when something was drawn, else -1.
    int drawWidgetFace(PdfObject* widget);
    // Draws the normal appearance of a widget the page does not show into
    // a list of its own, kept by the widget (KeptFace.h), with `box` (the
    // widget's rectangle on the page); null when it has none that can be
    // drawn. A face that draws nothing is kept empty.
    // `state`: the state of a dictionary of appearance states to keep.
    std::shared_ptr<const KeptFace> keepWidgetFace(PdfObject* widget, const QRectF& box,
                                                   const QString& state = QString());
    // A check box's or radio button's faces as readers show them: its
    // on-state's and Off's normal appearance, kept by the widget
    // (KeptFace.h) for the page to draw the one its state names; null when
    // it has no face for its on-state.
    std::shared_ptr<const KeptFace> keepButtonStateFaces(PdfObject* widget, const QRectF& box,
                                                         const QString& onState);
    void addAnnotationAttachment(const pdf_field_prop_t& record);
    // Builders of the interactive roads (one place that reaches the page).
    void addInteractiveShape(PdfShape&& shape);
    void addIconShape(const QPainterPath& icon, int key);

    // Creates the reader; the open result.
    int createReader(const QString& fileName, const QString& password);
    // A new reader for fileName; the forms and ExtGState dictionaries
    // parsed from the old one go.
    void replaceReader(const QString& fileName, const QString& password);
    void clearFormCache();

    struct NamedDestination {
        int object = -1;   // read at the first look-up when >= 0
        DestinationRecord record;
    };
    QHash<QString, NamedDestination> m_namedDestinations;    // the /Names /Dests tree
    QHash<QString, NamedDestination> m_catalogDestinations;  // the catalog's /Dests
    bool m_namedDestinationsRead = false;
    // False from an open until the page loop has read the outline.
    bool m_outlineRead = true;
    // The page height destinations out of the page range are measured with
    // in the outline: the last page's, as the open leaves it.
    double m_outlinePageHeight = 0;

    // The content of page `pageIndex` of this loader's file drawn whole by a
    // loader of its own into a white picture of width x height pixels,
    // `scale` pixels per page unit over `box` (page units); null when the
    // file cannot be opened again.
    QImage drawPageWhole(int pageIndex, const QRectF& box, double scale, int width, int height);

    QString m_fileName;
    // The password the file was opened with: a page kept whole is drawn by
    // a loader of its own, which opens the file again.
    QString m_password;
    // The content streams kept pages copy, by their place in the file, with
    // the form entries each was given: a second page whose content is the
    // same stream with other entries holds its bytes (the copier writes a
    // stream of the file once).
    QHash<qint64, QByteArray> m_keptContentEntries;
    // A loader drawing a kept page for another stops with that one's stop.
    const std::atomic<bool>* m_stopsWith = nullptr;
    int m_annotationNumber = -1;
    // Objects of the kept faces of the page being read (bounded with the
    // page's own).
    int m_keptFaceObjects = 0;
    int m_startIndex = -1;
    std::atomic<bool> m_abort{false};
    float m_crop[4] = {0, 0, 0, 0};   // left, top, right, bottom
    DocumentModel* m_document = nullptr;
    int m_sourceIndex = 0;
    int m_targetIndex = 0;
    int m_rotation = 0;
    PdfParser* m_reader = nullptr;
    QByteArray m_content;
    // The current page's MediaBox as read (cut to the page bounds).
    double m_mediaBox[4] = {0, 0, 0, 0};
    double m_pageWidth = 0;
    double m_pageHeight = 0;
    matrix m_contentMatrix = matrix_identity;
    SplashQPainter* m_device = nullptr;
    DocumentFontCache* m_fontCache = nullptr;
    QHash<int, FormXObject*> m_formCache;   // one reference each
    QHash<int, PdfObject*> m_extGStateCache;   // owned
    QHash<int, PdfObject*> m_resourceTables;   // owned; null: not a table
    QHash<int, OriginalImagePtr> m_originals;
    // The text the pages' kept entries of this file hold so far
    // (bounds::kMaxKeptPagesText).
    qsizetype m_keptPagesText = 0;
    // The fields widgets name as their parents (FieldParents.h).
    std::unique_ptr<FieldParents> m_fieldParents;
    // The fields the form's /Fields lists (readFormTree), and whether the
    // list was looked for: a widget whose topmost field is not in it is
    // kept out of the form by a save.
    QSet<int> m_listedFields;
    bool m_listedFieldsKnown = false;
    // cachePicture's pictures, and their numbers from the oldest.
    QHash<int, PreparedPicture> m_pictures;
    QList<int> m_pictureOrder;
    // Optional content: the default configuration and the records made.
    OptionalContentReading m_optionalContent;
    KeptSoftMasks m_keptSoftMasks;
    long long m_formCacheBytes = 0;
    QSet<int> m_embeddedFileObjects;
};

// One step's look at a resource table (see QPDFParser::resourceTable): the
// loader's kept table, the resource dictionary's own direct one, or one
// parsed for the step and deleted with the holder. Without a loader only a
// direct table is found.
class ResourceTable {
public:
    ResourceTable(QPDFParser* loader, PdfObject* resources, const char* key);
    ~ResourceTable();
    ResourceTable(const ResourceTable&) = delete;
    ResourceTable& operator=(const ResourceTable&) = delete;

    PdfObject* get() const { return m_table; }
    PdfObject* operator->() const { return m_table; }
    explicit operator bool() const { return m_table != nullptr; }

private:
    std::unique_ptr<PdfObject> m_spare;
    PdfObject* m_table = nullptr;
};
