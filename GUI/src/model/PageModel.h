#pragma once
// One page of a document as data: its objects in stacking order (index 0 at
// the bottom) with page-unique ids, its size and margins in page units, the
// display zoom its objects' rectangles were computed for, whether the loader
// has filled it, and its undo and redo records.
//
// Plain data with the operations that keep it consistent; no widget and no
// signal. The page view (DocPage) shows one (DocPage::model()) and adds
// painting, mouse handling and menus; a document without a view keeps PageModels of its own
// (DocumentModel). GUI thread only, like the view: a loader builds a page's
// objects into its own list and hands them over whole (DocumentModel).

#include "KeptDocument.h"
#include "PageUndo.h"
#include "PdfShape.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QVector>

#include <utility>

// The page area inside its margins, in page units.
struct page_margin_t {
    float left = 0, top = 0, right = 0, bottom = 0;
};

class PageModel {
public:
    PageModel(double width, double height);
    virtual ~PageModel() = default;

    // ---- objects and their ids ----------------------------------------
    // Appends the object on top and gives it (and the caller's copy) a new
    // page-unique id, which it returns. The counter only grows, so an id
    // is never handed out twice on a page, not even after deletions, undo
    // or clearing.
    QString appendObject(PdfShape& shape);
    // The same for an object handed over whole: it is moved, not copied.
    QString appendObject(PdfShape&& shape);
    // Index of the object with that id, or -1.
    int findShapeById(const QString& id) const;
    // `base` when no object has that id, else base with the first free
    // number appended.
    QString uniqueObjectName(const QString& base) const;
    // A copy of the object with that id, or an empty object (kind None).
    PdfShape shapeById(const QString& id) const;
    // The objects a loader built, received whole: appended after the page's
    // own, each given a page-unique id, placed (pendingPlacement cleared).
    void takeObjects(QList<PdfShape>&& objects);
    // Gives every object of annotation group `group` the rectangle of an
    // annotation at (x, y, w, h) with the 5-unit margin of its appearance.
    void setShapeRectByKey(int group, double x, double y, double w, double h);
    static void setShapeRectByKey(QList<PdfShape>& list, int group, double x, double y, double w,
                                  double h);
    // Sets the description of the first attachment object with that number;
    // false when there is none.
    bool renameAttachment(const QString& description, int attachmentNo);
    static bool renameAttachment(QList<PdfShape>& list, const QString& description, int attachmentNo);
    void clearNewFlags();
    // True when an object is a form field (interactive, not part of an
    // annotation group, not a link).
    bool hasFormFields() const;

    // Moves the object with that id so that its display rectangle starts at
    // newRect's corner (text and paths keep their size, other kinds take
    // newRect); glyphs, path and clip move by whole display pixels. The
    // display rectangle before the move, or a null one when no object has
    // that id. No undo step.
    QRectF moveObject(const QString& id, const QRectF& newRect);
    // Moves the object with that id by (dx, dy) page units as one undo step
    // (pushUndoRecord). False when no object has that id.
    bool moveObjectBy(const QString& id, double dx, double dy);

    // ---- fields shown by several widgets and button faces ----------------
    // After the object `editedId`, a widget, went from `before` to `after`:
    // every other widget of its field on this page takes the field's part
    // of the edit (FieldWidgets.h), recorded as it was in `step` when one is
    // given. Returns the display rectangles of the widgets changed.
    QVector<QRectF> takeFieldEdit(const pdf_field_prop_t& before, const pdf_field_prop_t& after,
                                  const QString& editedId, page_undo_t* step);
    // The push button at index no longer shows its own face: the objects of
    // the face are deleted (each recorded in `step`) and the button leaves
    // their key, so that it is drawn from its record. Returns the display
    // area the face covered (null when it had none).
    QRectF dropButtonFace(int index, page_undo_t& step);
    // The face of the push button at index follows the button from the
    // page-unit rectangle `from` to the one it has now (ShapeScale.h).
    void scaleButtonFace(int index, const QRectF& from);

    // Turns the page with its objects: direction 0 clockwise 90 degrees,
    // 1 180 degrees, 2 counterclockwise 90 degrees. The page size and the
    // contents box turn with it, and so do the copies the undo and redo
    // steps keep, so that undo after the turn puts objects back turned. A
    // view repaints.
    virtual void rotateObjects(int direction);
    // Turns the objects of `list` with the page by `angle` (page `width` x
    // `height` after the turn); the objects of an annotation kept upright
    // (NoRotate) move with the upper-left corner of its rectangle instead,
    // by `upright` (annotation number -> move), see uprightMoves.
    static void turnObjects(QList<PdfShape>& list, int angle, double width, double height,
                            const QHash<int, QPointF>& upright);
    // The move a page turn gives each annotation of `list` that stays
    // upright: its rectangle's upper-left corner to where the turn puts it.
    static QHash<int, QPointF> uprightMoves(const QList<PdfShape>& list, int angle, double width, double height);

    // Shows the page at `value` display pixels per page unit: the page's zoom
    // and every object's display rectangle (from its page rectangle).
    void applyZoom(double value);

    // ---- undo and redo ------------------------------------------------
    // Appends a finished record of a new edit to undoStack and drops the redo
    // steps (they describe a state the edit has left); true when there were
    // redo steps. keepRedo keeps them: for a step an undo makes and takes
    // back at once, which leaves the state the redo steps start from.
    bool recordUndo(const page_undo_t& record, bool keepRedo = false);
    // What one undo or redo step did.
    struct StepResult {
        bool applied = false;      // there was a step
        bool recorded = false;     // the opposite stack received a step
        // Attachment objects the step put back (the view re-lists their files).
        QList<PdfShape> restoredAttachments;
        // Objects a redo deleted again (an undone deletion redone): the
        // attachments among them (the view un-lists their files) and the ids
        // of all (the view closes their note windows).
        QList<PdfShape> removedAttachments;
        QStringList removedIds;
    };
    // Undoes the last step: objects the edit deleted come back at their old
    // places, objects it added leave, changed objects take their old copies;
    // the opposite step goes to redoStack. Objects are matched by id.
    StepResult undoStep();
    // Redoes the last undone step; the opposite step goes to undoStack.
    StepResult redoStep();

    // ---- restyling ----------------------------------------------------
    // Applies a style change to the chosen objects: every selected object
    // and the one at `current` (-1 none), only Text objects when textOnly.
    // change(object, nullptr) says whether the object takes the change;
    // change(object, &object) makes it. Each changed object is recorded as
    // it was in undoRecord, which starts empty; the caller pushes the record
    // as one step. Returns the display rectangles of the changed objects
    // before and after the change (what a view repaints).
    template <typename Change> QVector<QRectF> restyleObjects(int current, bool textOnly, Change change);

    // ---- data ---------------------------------------------------------
    QList<PdfShape> shapes;
    double pageWidth = 0;
    double pageHeight = 0;
    page_margin_t marginBox;
    // The page dictionary's entries the program does not model, written back
    // as read (KeptDocument.h), and its trim, bleed and art boxes (and a
    // media box that does not start at 0 0), which turn with the page as
    // marginBox does. Null and empty for a new page.
    OriginalImagePtr keptEntries;
    QVector<KeptPageBox> keptBoxes;
    // The page object the page was read from, which a kept annotation's
    // destinations name: its file and object number (null and 0 for a new
    // page), and that page's space to page units as the page is now (the
    // loader's placement, then every turn since).
    std::shared_ptr<const PdfSourceFile> sourceFile;
    int sourceObject = 0;
    QTransform sourceToPage;
    // Which reading of that file made the page: 0 for the document's own
    // opening, a number of its own for each insertion of pages. The same
    // file inserted twice, or into itself, gives pages of two copies, each
    // with annotations and widgets of its own in a save.
    int sourceCopy = 0;
    // Identity in the document's undo order; never reused in a document.
    int pageId = -1;
    int objectCounter = 0;
    // Filled by the loader (or created empty by the user).
    bool loaded = false;
    // The loader dropped objects past the per-page object bound.
    bool objectsCutShort = false;
    // Past a bound of its content (its objects, its operators, its forms'
    // runs or nesting, a path's points, a run's glyphs) the page is kept as
    // the file has it: one Image object shows its whole drawing, which a save
    // writes as the file's content with its resources (QPDFParser::
    // keepPageWhole); it is not edited object by object.
    bool keptWhole = false;
    // Display zoom the objects' rectangles are computed for.
    double zoom = 1.0;
    QVector<page_undo_t> undoStack;
    QVector<page_undo_t> redoStack;
    // The record an edit in progress builds, and the last step's opposite.
    page_undo_t undoRecord;
    page_undo_t redoRecord;
};

template <typename Change> QVector<QRectF> PageModel::restyleObjects(int current, bool textOnly, Change change)
{
    QVector<QRectF> changed;
    undoRecord.clear();
    for (int i = 0; i < shapes.size(); ++i) {
        const PdfShape& s = std::as_const(shapes)[i];
        if (!s.selected && i != current)
            continue;
        if (textOnly && s.type != PdfShape::Text)
            continue;
        if (!change(s, nullptr))
            continue;
        undoRecord.append(i, s, false);
        changed.append(s.rect);
        PdfShape& target = shapes[i];
        change(target, &target);
        changed.append(target.rect);
    }
    return changed;
}
