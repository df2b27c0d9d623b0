#pragma once
// One page of the open document as a widget: a view over the page's data
// (model(): its objects in stacking order, index 0 at the bottom, geometry,
// ids and undo and redo records) that adds the current object and the
// selection, the state of a mouse gesture, the in-place editors and the
// context-menu actions. Its state is private: read it through the accessors,
// change it through the setters, which repaint what the change shows. The
// Document creates pages hidden and not loaded, hands them its modes and
// settings through the setters below, and deletes the pages.

#include "FormPropertiesEditor.h"
#include "PageModel.h"
#include "PdfShape.h"
#include "QPDFPlainTextEdit.h"
#include "SearchResult.h"

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QMouseEvent;
class QTimer;
class QPainter;
class AttachmentsPanel;
class QPDFTextWidget;
struct doc_font_t;
struct PagePaintSettings;

class DocPage : public QWidget, protected PageModel {
    Q_OBJECT
public:
    // Index of each resize handle in handleFlags, in hit-test flag order.
    enum Handle {
        HandleBottomLeft = 0,
        HandleBottomRight,
        HandleBottomMiddle,
        HandleTopLeft,
        HandleTopRight,
        HandleTopMiddle,
        HandleRightMiddle,
        HandleLeftMiddle,
        HandleCount
    };

    DocPage(QWidget* parent, double width, double height, const QString& programDir,
            QList<doc_font_t>* fontList);
    ~DocPage() override;

    // ---- modes and settings -------------------------------------------
    void setSelectTextMode(bool on);
    void setEditTextMode(bool on);
    void setHighlightFields(bool on);
    void setTool(int id);
    void setAntialiasing(bool on);
    // Absolute (relative false) or added (relative true) display scale.
    void setZoom(const double& z, bool relative);
    void moveNoteEditors(int dy);

    // ---- small queries ------------------------------------------------
    QString currentShapeId() const;
    int nextListKey() const;
    void addFormControl(PdfShape& s);
    void clearTextSelection(bool notify);
    // The context menu for the present state, enabled states set, or null
    // when the page shows none; the caller runs and deletes it. The entries
    // in unansweredEntries are shown disabled.
    QMenu* createContextMenu();
    // Makes the context menu's actions (act... below) on the first call;
    // until then they are null. A document opens with every page at once,
    // so pages leave their twelve actions to the first menu asked for; code
    // that wires an entry calls this first.
    void ensureContextActions();

    // ---- shape list and object ids ------------------------------------
    // Appends the object with a new id (PageModel::appendObject), current
    // when makeCurrent is set.
    QString addShape(PdfShape& shape, bool makeCurrent);
    PdfShape currentShape() const;
    PdfShape currentShapeCopy() const;
    // The page's data (objects, ids, takeObjects, undo records) is model().
    void clearPage();

    // ---- undo records -------------------------------------------------
    // Pushes a finished record of a new edit: appends it to undoStack, drops
    // the redo steps (they describe a state the edit has left) and emits
    // addUndo, and redoDropped when there were redo steps.
    void pushUndoRecord(const page_undo_t& record, bool keepRedo = false);
    // Records the object at index, just placed by the user, as one undo step
    // that removes it again.
    void recordPlacedObject(int index);

    // ---- selection, moving, restacking and deleting -------------------
    // Makes the object at index current (an index past the end means none)
    // and selects its annotation group; prepares undoRecord with the objects
    // a following drag would move. Nothing when it is current already.
    void setCurrentShape(int index);
    // Selects the objects wholly inside rubberBand (only text in Edit Text
    // mode); prepares undoRecord like setCurrentShape.
    void selectShapesInRect();
    void setLockFields(bool lock);
    // Moves one object to newRect (text and paths keep their size); no undo.
    void moveShape(const QString& id, const QRectF& newRect, bool repaint);
    // Gives the object at index the rectangle a handle drag made (as
    // moveShape); the face of a push button follows it. No undo.
    void resizeShape(int index, const QRectF& newRect);
    // Drags the selected and the pressed objects by pointer - pressPoint.
    void moveSelectedShapes(const QPoint& pointer);
    // Turns the page and every object: 0 by 90 degrees, 1 by 180, 2 or more
    // by 270 (PageModel::rotateObjects), and repaints. No undo step.
    void rotateObjects(int direction) override;
    void sendToBack(const QString& id);
    void bringToFront(const QString& id);
    // Deletes the first attachment object with that number, with its
    // annotation group when it has one; false when there is none.
    bool deleteAttachmentShape(int attachmentNo);
    // Records the objects marked pendingPlacement as one inserted step and
    // selects them.
    void pushInsertUndo();

    // ---- text style of the chosen objects (selected or current) -------
    // Each pushes one undo step; while text is edited in place the editor
    // takes the style instead.
    void setFont(FT_Face face, int fontIndex);
    void setBold(const bool& on);
    void setItalic(const bool& on);
    void setLineWidth(const double& width);
    void changeFontSize(const int& direction);
    void setTextColor(const QColor& fill, const QColor& stroke);
    void setTextMode(int mode);

    // ---- clipboard ----------------------------------------------------
    // Appends copies of the selected objects and the current one, in
    // stacking order.
    void selectedShapes(QList<PdfShape>* out) const;
    // Adds an image at the last press point as one undoable insertion.
    void placePastedImage(const QImage& image);

    // ---- search -------------------------------------------------------
    QList<search_st_t> search(const QString& text, bool caseSensitive);
    // The next text object after searchPos containing text (any case), shown
    // as selected text; its vertical position, or -1.
    int findText(const QString& text);
    int gotoSearchResult(int shapeNo, const QString& text, bool caseSensitive, int position = -1);

    // ---- text selection and note connector (mouse handling) -----------
    void dragSelectText(int x, int y);
    void areaSelectText(int x, int y);
    void showNoteConnector(int annotKey);

    // ---- entry points of the object editors ---------------------------
    // Opens the in-place editor for a new text at a point, in the default
    // font (Helvetica when there is none); "Error loading default font"
    // when no font can be had.
    void startNewText(const QPoint& at);
    // Writes the editor's runs into the edited object (one undo step) or
    // into a new text object (one undo step that removes it).
    void commitTextEdit();
    // The object the editor's present state describes (kind Text with its
    // colours, font, flags, render mode and outline width); an empty object
    // when no editor is open.
    PdfShape shapeFromEditor() const;
    // The (glyph id, characters) pairs of the page's text objects in that
    // font, in list and text order, duplicates kept: every glyph with all
    // the characters it stands for.
    void glyphMapForFont(GlyphCodeList& map, int fontIndex) const;
    // Makes a text-markup annotation over the glyphs of the page's text
    // that a drag covered (displayRect in widget pixels, pageRect the same
    // box in page units): kind 0 highlight, 1 underline, 2 strike-out. Two
    // objects of one new annotation group (the invisible record the writer
    // writes, on top of it the drawing of the boxes or strokes), both
    // selected, the drawing current; one undo step. Nothing is made when no
    // glyph lies in the box. The tool is 0 afterwards.
    void addMarkupAnnot(QRectF displayRect, QRectF pageRect, int kind);
    // Makes a sticky note whose 30 x 30 box has its top-left corner at
    // (x, y) widget pixels: its record object (current) and its comment
    // icon, one new annotation group, one undo step; then opens its note
    // window. The tool is 0 afterwards.
    void addStickyNote(int x, int y);
    // Copies the values of the open note window of `note` (an object of
    // this page) into its record, renews the modification date and
    // recolours the group's drawing (not a stamp's): one undo step holding
    // the group as it was. Nothing without an open window for it.
    void applyPopupEditor(PdfShape& note);
    // Opens the note window of the annotation the object at index belongs
    // to, next to its note object, or saves the file of an attachment.
    // Nothing for an object of no group, or when the window is open.
    void openNotePopup(int index);
    // Applies and closes every note window; no object stays marked open.
    void closeAllNoteEditors();
    // Applies every open note window; they stay open.
    void applyAllNoteEditors();
    // Asks for a file name (the attachment's own name, folders stripped,
    // proposed) and writes the attached file there; a failed write is
    // reported with ShowMessage and leaves no file behind.
    void saveAttachmentToFile(const PdfShape& object);
    // How the page asks for a file name to save to (tests answer without a
    // dialog): caption, proposed name, filters; the chosen filter is
    // written to selectedFilter when it is not null. Empty: cancelled.
    using SaveNamePrompt = std::function<QString(QWidget* parent, const QString& caption, const QString& proposed,
                                                 const QString& filters, QString* selectedFilter)>;
    // An empty prompt restores the file dialog.
    void setSaveNamePrompt(SaveNamePrompt prompt) { m_saveNamePrompt = std::move(prompt); }
    // Creates what the armed tool stands for at a point in widget pixels:
    // a form control or link (tools 3-10) over the box dragged from
    // createStart (15 x 15 at least; 31 x 31 from the point without a drag
    // start), with its kind's defaults, one undo step and the properties
    // editor; tools 1 and 2 ask the window through add_new_control. The
    // selection is dropped and createStart reset whatever the tool; the
    // caller sets the tool back to 0.
    void createShapeAt(int x, int y);
    // The editor showFormProperties runs (see FormPropertiesEditor.h);
    // without one the record stays as it is.
    void setFormPropertiesEditor(FormPropertiesEditor editor) { m_formEditor = std::move(editor); }
    // The names of the page's text fields, check boxes, radio buttons,
    // combo and list boxes other than `ownName`, in stacking order,
    // duplicates kept: the names a field's actions may name.
    QVector<QString> otherFieldNames(const QString& ownName) const;

    // ---- hit tests ----------------------------------------------------
    int shapeAt(const QPoint& p) const;
    bool hitHandle(PdfShape& object, int x, int y);
    QRectF resizedRect(PdfShape& object, int x, int y) const;
    // The rectangle a handle drag gives the object: resizedRect with width
    // and height raised to at least kMinResizeSide each.
    QRectF clampedResizeRect(PdfShape& object, int x, int y) const;
    static constexpr double kMinResizeSide = 15;
    void updateHoverCursor(int x, int y);

    // ---- painting -----------------------------------------------------
    void paintTo(QImage& out, const int& maxSide);
    void renderAtZoom(QImage& out, const double& zoom);

    // ---- settings and place the document hands to its pages -------------
    // Plain setters: the value takes effect from the next event or paint on.
    // The document calls them on every page, present and new.
    void setSelectOnHover(bool on) { m_selectOnHover = on; }
    void setMouseMoveTime(int ms) { m_mouseMoveTime = ms; }
    void setCtrlHeld(bool held) { m_ctrlHeld = held; }
    void setHighlightColors(const QColor& normal, const QColor& required)
    {
        m_highlightColor = normal;
        m_requiredHighlightColor = required;
    }
    void setDefaultFontName(const QString& name) { m_defaultFontName = name; }
    // The panel that lists attachment files (not owned; may be null).
    void setAttachments(AttachmentsPanel* panel) { m_attachments = panel; }
    // Index of the page in its document (from 0), and whether the document's
    // layout shows it.
    void setPageIndex(int index) { m_pageIndex = index; }
    void setShown(bool shown) { m_shown = shown; }
    // Disarms the insertion tool and shows the arrow; a text selection stays.
    void clearTool();
    // Forgets the last search: the next findText starts at the first object.
    void resetSearch();

    bool selectOnHover() const { return m_selectOnHover; }
    int mouseMoveTime() const { return m_mouseMoveTime; }
    bool ctrlHeld() const { return m_ctrlHeld; }
    const QColor& highlightColor() const { return m_highlightColor; }
    const QColor& requiredHighlightColor() const { return m_requiredHighlightColor; }
    const QString& defaultFontName() const { return m_defaultFontName; }
    AttachmentsPanel* attachments() const { return m_attachments; }
    int pageIndex() const { return m_pageIndex; }
    bool shown() const { return m_shown; }
    bool editTextMode() const { return m_editTextMode; }
    bool selectTextMode() const { return m_selectTextMode; }
    bool lockFields() const { return m_lockFields; }
    bool highlightFields() const { return m_highlightFields; }
    bool antialiasing() const { return m_antialiasing; }
    // The armed insertion tool, 0 for none.
    int tool() const { return m_tool; }
    QList<doc_font_t>* fontList() const { return m_fontList; }
    const QString& programDir() const { return m_programDir; }
    // Set by clearPage until the page is filled again.
    bool cleared() const { return m_cleared; }
    // Index of the object the last findText stopped at, and its text.
    int searchPos() const { return m_searchPos; }
    const QString& searchText() const { return m_searchText; }

    // ---- gesture and menu state, read-only ---------------------------
    // The note whose connector is drawn, and the rectangle it leads to
    // (isNeedDrawArrow sets both).
    const QString& arrowShapeName() const { return m_arrowShapeName; }
    const QRect& arrowRect() const { return m_arrowRect; }
    // A drag is selecting text.
    bool textSelecting() const { return m_textSelecting; }
    // The press has been held mouseMoveTime: a drag moves the objects.
    bool moveArmed() const { return m_moveArmed; }
    // Where an insertion tool's drag started; (-1, -1) without one.
    const QPoint& createStart() const { return m_createStart; }
    // The selection rectangle being dragged, and whether one is.
    const QRectF& rubberBand() const { return m_rubberBand; }
    bool rubberBandActive() const { return m_rubberBandActive; }
    // The mode's cursor shows (no object under the pointer).
    bool modeCursorShown() const { return m_modeCursorShown; }
    // A handle drag: the resize is under way, the fixed corner, and which
    // handle was taken (one flag per Handle).
    bool resizing() const { return m_resizing; }
    const QPointF& anchor() const { return m_anchor; }
    const std::array<bool, HandleCount>& handleFlags() const { return m_handleFlags; }
    // Context-menu entries that no operation answers, shown disabled. The
    // list is empty once ensureContextActions has run (it connects all
    // twelve entries); markAnswered takes an entry out of it.
    const QList<QAction*>& unansweredEntries() const { return m_unansweredEntries; }
    void markAnswered(QAction* entry) { m_unansweredEntries.removeAll(entry); }

    // ---- the page's data ----------------------------------------------
    // The objects, geometry, ids and undo records this page shows: what the
    // document, the save road and the loaders work on. Changes made through
    // it show from the next paint on.
    PageModel& model() { return *this; }
    const PageModel& model() const { return *this; }

    // ---- selection and editor state -----------------------------------
    // The selected characters and their highlight rectangles.
    const QString& selectedText() const { return m_selectedText; }
    const QVector<QRect>& selectedTextRects() const { return m_selectedTextRects; }
    // Replaces the text selection and repaints the old and the new one.
    void setTextSelection(const QString& text, const QVector<QRect>& rects);
    // The current object (-1 none), the object under the pointer (-1 none),
    // and whether a rubber band or Select All chose several objects.
    int currentIndex() const { return m_currentIndex; }
    int hoverIndex() const { return m_hoverIndex; }
    bool multiSelection() const { return m_multiSelection; }
    // Plain setters of the above, each repainting what the change shows;
    // setCurrentShape is the user's choice with its annotation group and
    // move record.
    void setCurrentIndex(int index);
    void setHoverIndex(int index);
    void setMultiSelection(bool on);
    // The in-place text editor (null when none is open) and the object it
    // edits (shapes.size() for a new text; -1 when none).
    QPDFTextWidget* textEditor() const { return m_textEditor; }
    int editIndex() const { return m_editIndex; }
    // Makes `editor` (set up by the caller, not shown or connected here)
    // the page's in-place editor over the object at index; (nullptr, -1)
    // ends editing without writing anything back. startNewText and editText
    // open a complete editor.
    void setTextEditor(QPDFTextWidget* editor, int index);
    // Open note popups with the object id of their note. The popups are
    // widgets of the object editors; the page only moves and closes them.
    int noteEditorCount() const { return int(m_noteEditors.size()); }
    // Registers the open popup of the note with that object id: the page
    // moves it with scrolling and zoom and closes it with the note.
    void addNoteEditor(const QString& objectId, QWidget* popup);

signals:
    void openAction(QString url, int page);
    void moveDoc(int dx, int dy);
    void currentShapeChanged(PdfShape shape);
    void reloadDoc();
    void add_new_control(PdfShape::Type type, QPoint point);
    void isUnSelected();
    void isSelectedText();
    void isCutToClipboard();
    void isCopyToClipboard();
    void isPasteFromClipboard();
    void addClipboardText(QString text);
    void activatePage(int pageIndex);
    void addUndo(int pageId);
    void addRedo(int pageId);
    // A new edit dropped this page's redo steps; the Document drops the
    // page's ids from its redo order.
    void redoDropped(int pageId);
    void WheelEvent(int delta);
    void ShowMessage(QString text);
    // The properties editor changed the field of a widget that may have
    // widgets on other pages (FieldWidgets.h): the widget's record went
    // from `before` to `after` in the page's last undo step. Emitted after
    // the widgets of this page have followed.
    void fieldEdited(int pageId, const pdf_field_prop_t& before, const pdf_field_prop_t& after);
    // A passing note that takes neither the keyboard nor an answer (the
    // in-place editor's refusal of a character the font lacks): keys typed
    // after it go on into the editor.
    void ShowNote(QString text);

public slots:
    void isNeedDrawArrow(QString shapeName, QRect rect);
    // A note window confirmed: its values go to the note with that id
    // while the note is marked open.
    void isAccept(QString shapeName);
    // A note window closed: applied once more, disposed of, connector off.
    void IsClose(QString shapeName);
    // Writes the current image object's picture to a PNG or BMP file the
    // user names; a failed write is reported with ShowMessage.
    void saveImagetoFile();
    void showMessage(QString text);
    void NeedPasteFromClipboard();
    void setMouseMove();
    void undo();
    void redo();
    void selectAllShapes();
    void unSelectShapes();
    void send_to_BackCurrent();
    void bring_to_FrontCurrent();
    void deleteAllSelectShapes();
    void deleteShapeForNo(int index);
    void copyToClipboard();
    void cutToClipboard();
    void pasteFromClipboard(QList<PdfShape>* list);
    // Opens the in-place editor over the current object when it is text.
    void editText();
    // Ends in-place text editing: a code above 0 keeps a changed text, any
    // other drops it.
    void textedit_exit_event(const int& code);
    // The editor's font, style or colour changed: currentShapeChanged.
    void textedit_format_changed();
    // Edits the current object's properties: a form control or link in
    // the properties editor, recorded as one undo step before it opens
    // (is_new: the step removes the object again); an object of an
    // annotation group opens its note instead. Nothing without a current
    // object. The armed tool is dropped either way.
    void showFormProperties(bool is_new);
    void showFormProperties() { showFormProperties(false); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The pixels that painting an object at rect with its selection frame
    // and handles may touch: rect widened to whole pixels, and two more
    // each side for the antialiased edges of a frame or handle drawn at a
    // fractional place. What a move, a resize or a change of selection
    // repaints, so that no handle is left behind.
    static QRect paintedArea(const QRectF& rect);
    void clickByMode(QMouseEvent* event);
    void pressInBrowseMode(QMouseEvent* event);
    void moveInBrowseMode(QMouseEvent* event);
    // undoRecord = the objects a drag of the current object would move.
    void prepareMoveRecord();
    // The font of a new text: the default font (found, or added from its
    // standard-font file or as a system font), else Helvetica; -1 none.
    int newTextFontIndex();
    // Shows a set-up editor, marks it unchanged and connects it.
    void openEditor();
    // Deletes the objects `doomed` picks, one undo step (see the .cpp).
    template <typename Pick> void deleteShapesWhere(Pick doomed, bool fromPanel);
    // Deletes the one object of that id alone (not its annotation group),
    // one undo step; nothing becomes current in its place.
    void deleteShapeById(const QString& objectId);
    void closeNoteEditor(const QString& objectId);
    // Applies a text-style change to every chosen object it accepts as one
    // undo step; see DocPageTextStyle.cpp.
    template <typename Change> void restyleChosen(Change change, bool textOnly);
    void placeNoteEditors();
    QMenu* buildContextMenu();
    // Builds the text selection from createStart to (x, y); drag: by lines,
    // else by area.
    void selectTextTo(int x, int y, bool drag);

    QTimer* m_moveTimer = nullptr;  // arms moving mouseMoveTime after a press

    // Selection and editor state (see the accessors above).
    QString m_selectedText;
    QVector<QRect> m_selectedTextRects;
    QVector<QPair<QString, QPointer<QWidget>>> m_noteEditors;
    // Set while an undo applies and closes the note windows: the step their
    // values make is taken back by that same undo, so it keeps the redo list.
    bool m_applyingForUndo = false;
    QPDFTextWidget* m_textEditor = nullptr;
    int m_editIndex = -1;
    int m_currentIndex = -1;
    int m_hoverIndex = -1;
    bool m_multiSelection = false;

    // Gesture and menu state (see the accessors above).
    QString m_arrowShapeName;
    QRect m_arrowRect;
    bool m_textSelecting = false;
    bool m_moveArmed = false;
    bool m_focused = false;
    QCursor m_modeCursor;
    QPoint m_createStart;
    QRectF m_rubberBand;
    bool m_modeCursorShown = true;
    bool m_rubberBandActive = false;
    int m_pressedIndex = -1;
    QPointF m_pressPoint;
    QPointF m_anchor;
    bool m_resizing = false;
    std::array<bool, HandleCount> m_handleFlags {};
    QPointF m_mousePoint;
    bool m_dragChanged = false;
    // Context-menu entries, children of the page; null until
    // ensureContextActions().
    QAction* m_actPaste = nullptr;
    QAction* m_actSelectAll = nullptr;
    QAction* m_actUnSelect = nullptr;
    QAction* m_actEditText = nullptr;
    QAction* m_actCut = nullptr;
    QAction* m_actCopy = nullptr;
    QAction* m_actSaveImage = nullptr;
    QAction* m_actSendToBack = nullptr;
    QAction* m_actBringToFront = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actUndo = nullptr;
    QAction* m_actProperties = nullptr;
    // Entries that no operation answers, shown disabled; cleared by
    // ensureContextActions, which connects every entry.
    QList<QAction*> m_unansweredEntries;

    // Settings and place (see the setters above).
    bool m_cleared = false;
    AttachmentsPanel* m_attachments = nullptr;
    QList<doc_font_t>* m_fontList = nullptr;
    int m_searchPos = -1;
    QString m_searchText;
    QString m_defaultFontName;
    QColor m_highlightColor;
    QColor m_requiredHighlightColor;
    int m_mouseMoveTime = 150;
    int m_pageIndex = 0;
    bool m_ctrlHeld = false;
    bool m_editTextMode = false;
    bool m_selectTextMode = false;
    bool m_lockFields = false;
    bool m_highlightFields = false;
    bool m_selectOnHover = false;
    bool m_antialiasing = true;
    int m_tool = 0;
    bool m_shown = false;
    FormPropertiesEditor m_formEditor;
    QString m_programDir;
    SaveNamePrompt m_saveNamePrompt;
    QString askSaveName(const QString& caption, const QString& proposed, const QString& filters,
                        QString* selectedFilter);

    // The page painter's settings from the page's own.
    PagePaintSettings paintSettings() const;
    // True when drawSelection draws a frame (or handles) for the object.
    bool framed(int index) const;
    void drawSelection(QPainter& painter, int index, const QRectF& rect) const;
    void drawMargins(QPainter& painter) const;
    void drawDecorations(QPainter& painter);
    // A turned run being edited, drawn along its own line from the level
    // editor's text, with the editor's caret and frame turned alike (the
    // editor itself draws nothing then).
    void drawTurnedEdit(QPainter& painter, const PagePaintSettings& settings);
};
