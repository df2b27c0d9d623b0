#pragma once
// What a document is, without a widget: its pages (PageModel), its font
// list, the outline and attachment records the save road writes, the values
// a protected save needs, and the builders through which loaders fill pages.
//
// Pages: a DocumentModel keeps PageModels of its own; the document view
// (Document) supplies its page views instead by overriding the page
// functions below, so that loaders, the device and the save road work on the
// same data whether a view exists or not.
//
// Threads and who owns what:
//  - The pages and their object lists belong to the GUI thread. A loader
//    thread never touches a page or its list.
//  - A loader thread builds a page's objects into a list it owns: it names
//    that list with setBuildTarget() for the page it runs, and the builders
//    called on that thread append there. At the end of the page it hands the
//    list over (deliverPage(); the hand-over box is the only state both
//    threads touch, under its one lock), and the page receives it whole on
//    the GUI thread in updatePage().
//  - While a build target is set, a builder naming another page is a
//    programming fault: it asserts (and, in a release build, the object is
//    dropped with a log line); it never falls back to the GUI thread's page.
//  - The builders called without a build target (imports and object
//    operations on the GUI thread) add to the page directly.
//  - The font list guards itself (DocFont.h).

#include "AttachmentRecord.h"
#include "BuildRecords.h"
#include "DocFont.h"
#include "FileSettings.h"
#include "KeptLayers.h"
#include "NamedDestination.h"
#include "PageModel.h"
#include "PdfBookmark.h"
#include "PdfShape.h"
#include "PlacedPictures.h"

#include <QBrush>
#include <QHash>
#include <QSet>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <mutex>

struct StrokeStyle;

class DocumentModel : public QObject {
    Q_OBJECT
public:
    explicit DocumentModel(QObject* parent = nullptr);
    ~DocumentModel() override;

    // ---- pages (GUI thread) -----------------------------------------------
    virtual int pageCount() const;
    // The page at index, or null when the index is out of range.
    virtual PageModel* pageModel(int index) const;
    // The page builders address with a negative index; -1 none.
    virtual int currentPageIndex() const;
    // A new empty page at index (appended for -1 or an index past the end);
    // the current page does not change.
    virtual void insertPage(double width, double height, float left, float top, float right, float bottom,
                            int index);
    // A new page at the end; it becomes the current page.
    virtual void addPage(double width, double height, float left, float top, float right, float bottom);
    // The page list changed (imports): a view lays its pages out again.
    virtual void layoutPages(bool repaint);
    // The pages' ids in page order.
    QVector<int> pageIds() const;

    // ---- edits a view still holds (GUI thread) -------------------------------
    // A view of the pages may hold an edit its page has not received yet:
    // the in-place text editor keeps what is typed until the edit ends. This
    // ends every such edit, each kept as its own undo step, so that what
    // follows meets the pages as the user sees them: the edit turns and moves
    // with its page. The page operations below and the imports (QPDFParser)
    // run it before they change anything. Nothing for a model without a view.
    virtual void endOpenEdits() {}

    // ---- page operations (GUI thread) ---------------------------------------
    // The Document menu's operations on the page list. Each keeps every GoTo
    // target naming the page it named (retargetDestinations). Objects and
    // undo steps stay with their pages: undo after an operation still
    // reaches every page that is left.
    //
    // Deletes the pages at indexes from..to (from 0; indexes outside the
    // list skipped). The deleted pages' undo steps go with them.
    void deletePageRange(int from, int to);
    // Deletes the pages that have these indexes (ascending) before the call.
    void deletePages(const QList<int>& indexes);
    // Turns the pages at indexes from..to (from 0; outside the list skipped)
    // with their objects: direction 0 clockwise 90 degrees, 1 180 degrees,
    // 2 counterclockwise 90 degrees.
    void rotatePages(int from, int to, int direction);
    // Moves the pages numbered from..to (from 1) to page number dest: moving
    // toward the end, the block's last page lands on dest; toward the
    // start, its first page does. -1 (and nothing moved) for a single page
    // onto itself or numbers outside the document, else 0.
    int movePageRange(int from, int to, int dest);
    // Moves the pages at these indexes (ascending, from 0) to index dest:
    // pages before dest are pulled to it one after another, later ones
    // placed behind it in order. False (nothing moved) for an index outside
    // the document.
    bool movePages(const QList<int>& indexes, int dest);
    // Inserts `count` empty loaded pages of that size and contents box
    // (left, top, width, height) at index (appended for -1 or past the
    // end); each goes before the one inserted just before it.
    void insertBlankPages(int count, double width, double height, float left, float top, float boxWidth,
                          float boxHeight, int index);
    // After the page list changed from `idsBefore` (the page ids in their
    // old order, pageIds()): every GoTo target on the pages that were there
    // (their objects and undo steps) and in the outline is carried to its
    // page's new number; a target on a page that is gone becomes none
    // (PageRetarget.h). Pages new to the list are left as they are. Emits
    // pagesRenumbered when a page moved or went.
    void retargetDestinations(const QVector<int>& idsBefore);

    // ---- font list ----------------------------------------------------------
    DocFontList* fontList() { return &m_fonts; }
    // By font index: the Type 3 font each entry was traced from, as the file
    // held it (null for every other font).
    QVector<OriginalFontPtr> fontOriginals() const;
    // By font index: the family each entry is listed under; of a font
    // embedded in a PDF, the name the file gave it (subset tag and all).
    QVector<QString> fontFamilies() const;
    int findFont(const QString& name, const QString& familyName);
    int findFontWithKey(const QString& name, const QString& familyName, int key);
    int findFontByName(const QString& name);
    QString fontName(int index);
    QString fontPostscriptName(int index);
    int addEmbeddedFont(const char* data, int length, const QString& name, const QString& familyName,
                        bool used, int key, OriginalFontPtr original = nullptr);
    int addMemoryFont(const char* data, int length, const QString& name, const QString& familyName,
                      bool used);
    int addFontFile(const QString& name, const QString& path);
    // A system font, opened from the file fontconfig finds for it.
    int addQtFont(const QString& name, const QFont& font);
    void freeFonts();

    // ---- hand-over of loaded pages ------------------------------------------
    // Loader thread: until the next call, the builders called on this thread
    // append to `objects` (owned by the caller, not given ids), and may name
    // only page `index`. A null list ends it. Per thread.
    static void setBuildTarget(int index, QList<PdfShape>* objects);
    // Loader thread: the objects built next on this thread were drawn inside
    // these marks (the innermost, OptionalContent.h; null: none). Per thread.
    static void setBuildOptionalContent(OptionalContentPtr group);
    static OptionalContentPtr buildOptionalContent();
    // The most objects one page's build list holds (pageObjectBound: the one
    // measure every road asks). It is bounds::kMaxPageObjects, lowered (never
    // raised) by the environment variable QUILLMARK_PAGE_OBJECT_BOUND, read
    // once, so that a test reaches it with a small page.
    static std::int64_t pageObjectBound();
    // Loader thread: true when the calling thread's build list has reached
    // pageObjectBound() and drops what follows; the page that receives it is
    // marked (PageModel::objectsCutShort) unless the loader keeps it whole
    // (keepBuiltPageWhole).
    static bool buildTargetFull();
    // Loader thread: the page `index` now being built is kept as the file
    // has it (PageModel::keptWhole): what its build list holds is dropped,
    // the list takes objects again (the one object that shows the page
    // whole, then its annotations) and the page is no longer marked cut
    // short. Every later call on this thread goes to the list as before.
    void keepBuiltPageWhole(int index);
    // True (once) when page `index` was kept whole by its loader; a view
    // receiving the page marks it.
    bool takeKeptWhole(int index);
    // Any thread that draws a page's content instead of keeping its objects:
    // while alive, the builders called on this thread for page `index`
    // append to `objects`, and each time it holds kDrawnChunk objects they
    // go to `draw` (which paints them), and the list is emptied: the page's
    // objects are never all held at once and the object bound does not
    // apply. The caller hands the last ones over itself. Counts and
    // positions of the build list (builtObjectCount, dropBuiltAfter,
    // moveLastBuiltTo) run on past the objects drawn; those already drawn
    // are not taken back. The earlier target is back at its end.
    static constexpr int kDrawnChunk = 4096;
    class DrawnBuild {
    public:
        DrawnBuild(int index, QList<PdfShape>* objects, std::function<void(QList<PdfShape>&)> draw);
        ~DrawnBuild();
        DrawnBuild(const DrawnBuild&) = delete;
        DrawnBuild& operator=(const DrawnBuild&) = delete;

    private:
        int m_index;
        QList<PdfShape>* m_objects;
        bool m_full;
        std::int64_t m_placedPixels;
        int m_counted;
    };
    // Loader thread: the objects in the calling thread's build list so far;
    // -1 when no list is set.
    static int builtObjectCount();
    // Loader thread: drops the objects of the build list after its first
    // `count` (a drawing whose objects are made again another way).
    static void dropBuiltAfter(int count);
    // Loader thread: the last object of the build list moves to `position`,
    // before the objects made after it (a group's composite, made at the
    // group's end, beneath the objects the group's content made).
    static void moveLastBuiltTo(int position);
    // Loader thread: while not 0, the objects built into the calling
    // thread's build list bear this mark (PdfShape::type3Mark): the drawing
    // of a Type 3 run's glyphs by their procedures.
    static void setBuildType3Mark(quint32 mark);
    static quint32 buildType3Mark();
    // Any thread that builds a page: while alive, the builders called on
    // this thread for page `index` append to `objects` instead of the build
    // target or the page; for objects that are not the page's own (the face
    // of a widget the page does not show). `countedBefore` objects made so
    // for the page count with them toward the page's object bound, as do
    // those of the build target. The earlier target is back at its end.
    class DivertedBuild {
    public:
        DivertedBuild(int index, QList<PdfShape>* objects, int countedBefore);
        ~DivertedBuild();
        DivertedBuild(const DivertedBuild&) = delete;
        DivertedBuild& operator=(const DivertedBuild&) = delete;

    private:
        int m_index;
        QList<PdfShape>* m_objects;
        bool m_full;
        std::int64_t m_placedPixels;
        int m_counted;
    };
    // Loader thread: hands over the finished objects of page `index`; they
    // wait here until updatePage(index) on the GUI thread. A second delivery
    // for a page that has not been handed over is appended to the first.
    void deliverPage(int index, QList<PdfShape> objects);
    // Loader thread: the same for the objects of a build list the caller
    // builds every page in. They leave it for a list of exactly their number
    // (each object moved once), and `built` is left empty with its room kept:
    // the next page is built in memory already in use instead of a list
    // grown again from nothing, and no page keeps a growth reserve.
    void deliverBuilt(int index, QList<PdfShape>& built);
    // GUI thread: moves the objects waiting for page `index` to `objects`;
    // false when none wait.
    bool takeDelivered(int index, QList<PdfShape>* objects);
    // True when objects wait for some page.
    bool hasDeliveries() const;
    // Drops every delivery (the pages they were for are gone).
    void dropDeliveries();
    // Forgets the transformed pictures kept for later placements (the pages
    // are gone); objects that hold one keep it.
    void dropPlacedPictures();
    // True (once) when the build list of page `index` was cut short at the
    // object bound; a view receiving the page marks it.
    bool takeCutShort(int index);
    // GUI thread, once a page loop has ended: emits pagesKeptWhole with the
    // pages (from 0) kept whole or cut short since the last call, when there
    // are any; the window tells the user from it once.
    void reportKeptPages();

    // ---- builders -----------------------------------------------------------
    // Page arguments: a negative index names the current page (GUI thread
    // only); an index out of range makes the call do nothing. The records
    // are taken by value: a caller that hands over its record with std::move
    // gives its lists and paths to the object without a copy, and the object
    // itself is moved on to the build list or the page, never copied.
    void addText(TextRun run, int page);
    void addPathShape(const StrokeStyle* stroke, double scale, int annotGroup, const QPainterPath& path,
                      const QPainterPath& clip, const QBrush& brush, const QPen& pen, int page);
    // `activate` (an image the user placed) asks the view to show it
    // (imagePlaced).
    void addImage(ImageRun run, int page, bool activate = false);
    // The page must be given (no current-page shorthand).
    void addClipImageText(ClipImageTextRun run, int page);
    void addShape(PdfShape shape, int page);
    void setShapeRectByKey(int annotGroup, int page, double x, double y, double width, double height);
    // The description of attachment `number`: in the page being built on a
    // loader thread, else in the first loaded page that has it.
    void renameAttachment(const QString& description, int number);
    // The rectangle addPathShape gives a path drawn with a pen of penWidth.
    static QRectF pathShapeRect(const QPainterPath& path, int penWidth);

    // ---- what the save road writes ------------------------------------------
    // The outline and the embedded files of the whole document. The side
    // panel's editors keep them here as they change.
    QVector<pdf_outline_item_t> outline() const { return m_outline; }
    void setOutline(const QVector<pdf_outline_item_t>& outline) { m_outline = outline; }
    // The document's named destinations, each on its page by identity
    // (NamedDestination.h): page operations leave them as they are.
    QVector<NamedDestination> namedDestinations() const { return m_namedDestinations; }
    void setNamedDestinations(const QVector<NamedDestination>& names) { m_namedDestinations = names; }
    QVector<AttachmentRecord> attachmentRecords() const { return m_attachments; }
    void setAttachmentRecords(const QVector<AttachmentRecord>& files) { m_attachments = files; }
    // The opened file's own dictionaries as read, for the save (null for a
    // new document or an XPS package).
    KeptDocumentPtr keptDocument() const { return m_kept; }
    void setKeptDocument(KeptDocumentPtr kept) { m_kept = std::move(kept); }
    // The optional-content groups of the files pages were inserted from,
    // one record a file in the order inserted, each group off as its own
    // file turns it off (KeptLayers.h): the save lists them in
    // /OCProperties beside the opened file's own.
    QVector<InsertedLayers> insertedLayers() const { return m_insertedLayers; }
    void addInsertedLayers(const InsertedLayers& layers) { m_insertedLayers.append(layers); }
    bool pdfA() const { return m_pdfA; }
    void setPdfA(bool on) { m_pdfA = on; }
    // Page units per inch.
    int resolution() const { return m_resolution; }
    void setResolution(int unitsPerInch) { m_resolution = unitsPerInch; }
    // The permission flags of a protected file from the eight options: 4, 8,
    // 16, 32 when print, modify, copy, notes are allowed; 0x100, 0x200,
    // 0x400, 0x800 when fill and sign, accessibility, assembly, high-quality
    // print are NOT allowed (the security handler inverts bits 9 and up).
    static qint32 permissionFlags(const file_settings_t& options);
    qint32 permissions() const { return m_permissions; }
    void setPermissions(const file_settings_t& options) { m_permissions = permissionFlags(options); }

    // Empties the model's own pages and deliveries; the font list is kept
    // unless freeFonts is set.
    void clearPages(bool freeFontList);

signals:
    // An image the user placed is on page `page`.
    void imagePlaced(int page);
    // Pages moved or went: the page numbered n (from 1) before is numbered
    // newNumbers[n - 1] now, -1 when it is gone (PageRetarget.h). Holders
    // of targets kept outside the model (the bookmark panel) follow.
    void pagesRenumbered(const QVector<int>& newNumbers);
    // Pages (from 0) a load kept whole as the file has them, past a bound of
    // their content (PageModel::keptWhole), and pages cut short at it that
    // could not be kept (PageModel::objectsCutShort); see reportKeptPages.
    void pagesKeptWhole(const QList<int>& keptWhole, const QList<int>& cutShort);

public slots:
    // GUI thread: page `index` receives its delivered objects whole, after
    // any it holds, with page-unique ids, and counts as loaded. False (and
    // nothing done) for an index out of range, and for a loaded page with
    // nothing delivered. A view also zooms and repaints the page.
    virtual bool updatePage(int index);

protected:
    // The page list's own steps, which a view with its own list replaces:
    // QList::move(from, to) on the list, and the deletion of the page at a
    // valid index (its objects and undo steps go with it).
    virtual void movePageInList(int from, int to);
    virtual void removePageAt(int index);

private:
    // Where a builder puts its object: the calling thread's build target
    // when one is set (which must be for page `index`), else page `index`
    // (a negative index the current page when currentAllowed). False when
    // the object went nowhere.
    bool addBuilt(int index, bool currentAllowed, PdfShape& shape);
    // True when a builder call for page `index` has somewhere to go.
    bool canBuild(int index, bool currentAllowed) const;
    PageModel* builderPage(int index, bool currentAllowed) const;
    // addImage for a picture whose placement only turns, mirrors and
    // scales it: the decoded picture under `turn`, every pixel kept.
    void addTurnedImage(ImageRun run, PictureTurn turn, int index);
    // A picture placed at a slant: its own pixels, its angle kept on the
    // object (PdfShape::pictureInBox).
    void addSlantedImage(ImageRun run, int index);

    DocFontList m_fonts;
    QList<PageModel*> m_pages;   // pages of a model without a view
    int m_currentPage = -1;
    int m_nextPageId = 0;
    QVector<pdf_outline_item_t> m_outline;
    QVector<AttachmentRecord> m_attachments;
    QVector<NamedDestination> m_namedDestinations;
    KeptDocumentPtr m_kept;
    QVector<InsertedLayers> m_insertedLayers;
    bool m_pdfA = false;
    int m_resolution = 72;
    qint32 m_permissions = 0;

    // Turned and transformed pictures, shared by the Image objects placed
    // from one source at one shape (guards itself).
    PlacedPictures m_placed;

    // A standard mutex: the thread checkers see its hand-over directly.
    mutable std::mutex m_handOverLock;          // guards m_delivered and m_cutShort
    QHash<int, QList<PdfShape>> m_delivered;    // page index -> objects not handed over
    QSet<int> m_cutShort;                       // page indexes whose build list was full
    QSet<int> m_keptWhole;                      // page indexes kept whole by their loader
    // Pages (ids) already reported by reportKeptPages.
    QSet<int> m_keptReported;
    // Delivered lists longer than this keep their growth reserve: a second
    // list of their size would double the page's memory at its peak.
    static constexpr qsizetype kSqueezedObjectsLimit = 65536;

    void handOver(int index, QList<PdfShape> objects);
};
