#pragma once
// One object on a page: a text run, a vector path, an image, an image shown
// through glyph outlines, a form field, a link, a markup or note annotation,
// or a file attachment.
//
// A plain value type without virtual operations: copies are member-wise
// (Qt's implicitly shared members, the properties record and the dash
// pattern included, share until changed). A page keeps its objects in a list
// whose order is the stacking order.
//
// Two geometries: the unzoomed members (unzoomedRect, unzoomedPath,
// unzoomedClipPath) are in page units (points, origin top left, y downwards)
// and are what writers and exporters use; the display geometry is the same
// times `zoom`, in widget pixels, and is what painting and hit tests use.
// Of the display geometry only `rect` is stored; path() and clipPath() are
// made from the page-unit paths when asked for, and the page paints a path
// object's page path under a painter scaled by the zoom, so that a zoom
// costs no second copy of every outline. Glyph positions are kept in page
// units only.

#include "FieldProperties.h"
#include "GlyphPos.h"
#include "OptionalContent.h"
#include "FilePicture.h"
#include "PictureSource.h"
#include "ShapeCopyCount.h"
#include "TextSoftMask.h"
#include "stroke_style.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QRectF>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QTransform>
#include <QtGlobal>

#include <ft2build.h>
#include FT_FREETYPE_H

// How a path object's outline is stroked: the graphics core's StrokeStyle
// with the dash pattern kept out of line (shared between copies), so that
// the many objects without dashes do not carry 32 empty entries. Cap and
// join codes as in StrokeStyle.
struct ShapeStroke {
    qint32 start_cap = 0;
    qint32 dash_cap = 0;
    qint32 end_cap = 0;
    qint32 line_join = 0;
    float line_width = 0.0f;    // user units times the scale it was given with
    float miter_limit = 10.0f;
    float dash_phase = 0.0f;
    qint32 dash_count = 0;      // entries of dashes in use; 0 = solid
    // Alternating on and off lengths; may hold more than dash_count entries.
    QList<float> dashes;

    // The graphics core's record of the same stroke (dashes past its
    // capacity dropped).
    StrokeStyle toStrokeStyle() const;

    // Every member equal, dash entries past dash_count included.
    bool operator==(const ShapeStroke& other) const = default;
};

// A page object's handle on its stroke: only stroked paths have one of
// their own. Copies share one record until a holder changes it through
// edit() (copy-on-write); a new handle shares one process-wide default
// record (solid, width 0, miter limit 10), so the many objects that are not
// stroked carry a pointer, not a record. Reading never copies. Sharing is
// thread-safe (atomic counts); one handle is not, like any value.
class SharedStroke {
public:
    // The shared default record.
    SharedStroke();

    const ShapeStroke* operator->() const { return &d->stroke; }
    const ShapeStroke& operator*() const { return d->stroke; }
    // The record, made this handle's own first.
    ShapeStroke& edit() { return d->stroke; }
    // True when both handles read the same record.
    bool sharesWith(const SharedStroke& other) const { return d == other.d; }

private:
    struct Data : QSharedData {
        ShapeStroke stroke;
    };
    QSharedDataPointer<Data> d;
};

class PdfShape {
public:
    enum Type : qint32 {
        None = 0,
        Path = 1,           // vector path drawn with pen and brush
        Text = 2,           // text run drawn from the glyphs of its font
        ClipImageText = 3,  // image shown only inside the outlines of its glyphs
        Image = 4,
        CheckBox = 5,
        RadioBox = 6,
        ComboBox = 7,
        ListBox = 8,
        TextField = 9,
        PushButton = 10,
        Link = 11,
        Sig = 12,
        Highlight = 13,     // markup annotation over a region of text
        Popup = 14,         // note annotation with its note window
        Attach = 15         // file attachment annotation
    };

    // Glyph transform of a text run: a, b, c and d scale and shear the
    // glyphs (c carries the italic skew); e and f are stored, but glyph
    // positions come from glyphPositions. An image keeps its placement in
    // it (see pictureInBox).
    struct TextMatrix {
        float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, e = 0.0f, f = 0.0f;
    };

    // A shape of that kind with `text`, fillColor = color, and rect and
    // unzoomedRect both = rect; every other member at its default.
    PdfShape(Type type, const QColor& color, const QString& text, const QRectF& rect);
    // The empty shape (type None) handed out when there is no current shape;
    // also lets containers default-construct shapes.
    PdfShape();

    // "Path", "Text", ... for 1 to 15; "None" for any other value.
    static QString typeName(int type);

    // ---- members ----------------------------------------------------------
    // Grouped by size so that the record packs tightly; the names are the
    // interface.
    // One per glyph of a text run, in text order (compact; see GlyphPos.h).
    GlyphPositions glyphPositions;
    // FreeType glyph index per glyph; -1 for one more character of the glyph
    // before (a ligature's letters, the second half of a surrogate pair),
    // TEXT_WORD_SPACE_GLYPH (-2) for a word space the run's geometry gave
    // (see text_span.h): both draw nothing.
    GlyphIds glyphIds;
    // The form-field or annotation properties, shared until changed (see
    // SharedFieldProps): read with `shape.props->member`.
    SharedFieldProps props;
    // UTF-16 unit i belongs to glyph i in a text run; U+0000 for a glyph that
    // stands for no known character (see readableText).
    QString text;
    QString objectId;                   // page-unique name, given by the page
    QImage image;
    // Draws `image` again at other resolutions (a shading); null for an
    // ordinary picture. Dropped when the image itself is changed.
    SharedPictureSource pictureSource;
    // The picture as a file gave it, and its image's stream (null for a
    // picture made here); it speaks for the object while pictureAsRead().
    FilePicturePtr filePicture;
    QRect imageRect;                    // shown part of image; image.rect() when set
    QRectF rect;                        // display pixels: hit tests, painting, handles
    QRectF unzoomedRect;                // page units
    QPainterPath unzoomedPath;          // page units
    QPainterPath unzoomedClipPath;      // page units; empty = no clip
    QBrush brush;                       // fill of a Path shape (no brush)
    QPen pen;                           // outline of a Path shape
    QColor strokeColor = QColor(Qt::black);
    QColor fillColor;                   // text colour; colour an image mask is painted in
    // How a Path shape's outline is stroked (read with
    // `shape.strokeStyle->member`; setStrokeStyle or strokeStyle.edit()
    // change it).
    SharedStroke strokeStyle;
    double lineWidth = 0.3;             // outline width of a text run, page units
    double zoom = 1.0;                  // zoom the display members were computed at
    double fontSize = 1.0;
    FT_Face face = nullptr;             // face of that font entry, not owned
    TextMatrix textMatrix;
    Type type = None;
    qint32 renderMode = 0;              // PDF Tr: 0 fill, 1 stroke, 2 both, 3 invisible, +4 clip
    // Ties together the shapes of one annotation (or a push button and the
    // objects of its face); -1 none. Shapes with a key show no resize
    // handles.
    qint32 annotKey = -1;
    // The pictures a Type 3 font's procedures drew for one run's glyphs and
    // that run (the text, invisible, beside them) share a mark (0 none).
    // The run keeps in type3Check a digest of the group as loaded
    // (type3GroupDigest); while it holds, a save writes the run with the
    // font the file held and leaves the pictures out.
    quint32 type3Mark = 0;
    quint32 type3Check = 0;
    qint32 fontIndex = -1;              // index in the document font list; < 0 not drawn
    quint8 alpha = 255;                 // opacity of a text run's fill
    quint8 strokeAlpha = 255;           // opacity of a text run's outlines (render modes 1 and 2)
    // A form field or annotation; the writer writes one that is content
    // (isContent) as a form field, the others as annotations.
    bool interactive = false;
    bool noteOpen = false;              // the annotation's note window is open
    bool selected = false;              // part of the page's multiple selection
    // False only for the one shape that stands for an annotation itself.
    bool isContent = true;
    bool bold = false;                  // synthetic bold
    bool italic = false;                // synthetic italic
    // A glyph whose advance in the face is larger than its pdfWidth is drawn
    // narrowed to it: a face standing in for the document's font. False for
    // a font the document embedded, whose glyphs are drawn as they are
    // whatever widths the document gives them.
    bool narrowGlyphs = true;
    bool boundsDirty = true;            // glyph boxes and rect must be measured before painting
    bool isMask = false;                // image is a stencil mask painted in fillColor
    // The innermost mark the object was drawn inside (null: none), with the
    // marks around it (OptionalContent.h).
    OptionalContentPtr optionalContent;
    // Turned off by the document's optional content: kept and saved, never
    // drawn, found, picked or exported.
    bool hidden() const { return isHiddenContent(optionalContent); }
    // The soft mask a text run is shown through (TextSoftMask.h); null for
    // a run shown whole and for every other kind of object.
    TextSoftMaskPtr softMask;

    // A member of a markup annotation (the annotation or its appearance),
    // whose note a double click opens; a keyed push button is not.
    bool inNoteGroup() const { return annotKey >= 0 && !(interactive && isContent); }
    // An image whose file asked for no smoothing (no /Interpolate): shown
    // four times its size or more, its pixels stay blocks, as other viewers
    // show them.
    bool blocky = false;
    bool pendingPlacement = true;       // inserted, placement not yet recorded for undo
    [[no_unique_address]] ShapeCopyCount copyCount;   // copies of any object (ShapeCopyCount.h)

    // ---- plain setters (no further effect) -------------------------------
    void setText(const QString& value) { text = value; }
    // The text as it is shown to the user (copied, listed, exported): the
    // units of glyphs without a known character left out.
    QString readableText() const;
    void setFont(FT_Face fontFace, int index) { face = fontFace; fontIndex = index; }
    void setTextMatrix(float a, float b, float c, float d, float e, float f);
    void setRect(const QRectF& r) { rect = r; unzoomedRect = r; }
    void setOriginalRect(const QRectF& r) { unzoomedRect = r; }
    // The page-unit path and clip; the display forms follow from them.
    void setPath(const QPainterPath& p) { unzoomedPath = p; }
    void setClipPath(const QPainterPath& p) { unzoomedClipPath = p; }
    void setImage(const QImage& img) { imageRect = img.rect(); image = img; pictureSource.reset(); }
    // The stream the image was read from, while the object shows all of the
    // picture decoded from it unchanged (turned with its page or not; an
    // edit or a crop makes a new picture, and the writer encodes that one);
    // else null.
    const OriginalImage* originalImage() const
    {
        return pictureAsRead() ? filePicture->original.get() : nullptr;
    }

    // True while the object shows all of the picture the file gave it,
    // unchanged: a save writes such a picture without loss even where its
    // stream cannot stand for it.
    bool pictureAsRead() const
    {
        return filePicture && !image.isNull() && image.cacheKey() == filePicture->key && imageRect == image.rect();
    }

    // ---- placement of an image ------------------------------------------
    // Where the picture lies in the object's rectangle: the map from the
    // shown part's unit square (rows downwards) onto the rectangle's unit
    // square, kept in textMatrix. The identity, every picture's but one
    // drawn at a slant, fills the rectangle upright; a slanted picture keeps
    // its own pixels, its rectangle is the box around it, and a move or
    // resize of the box carries the picture with it.
    QTransform pictureInBox() const;
    void setPictureInBox(const QTransform& placement);
    // True for an image whose picture does not simply fill its rectangle.
    bool slanted() const;
    // The shown part's unit square (rows downwards) onto `box` (the
    // object's rectangle in display or page units).
    QTransform pictureOnto(const QRectF& box) const;

    // ---- text style ------------------------------------------------------
    // Changes fontSize; with adjustMatrix a and d move by the same amount
    // (a result below 0 becomes 1). Nothing happens when size is unchanged.
    void setFontSize(double size, bool adjustMatrix);
    // Records italic; with apply, adds or removes the tan 15 degree skew in c.
    void setItalic(bool on, bool apply);
    // Records bold; with apply, on fills and strokes the glyphs in the fill
    // colour with a width from the matrix, off goes back to plain fill.
    void setBold(bool on, bool apply);
    // Copies style with width, phase and dashes multiplied by scale.
    void setStrokeStyle(const StrokeStyle& style, const double& scale);

    // ---- zoom ------------------------------------------------------------
    // value 0 is ignored. With add the zoom grows by value and the display
    // rect is recomputed from the unzoomed one. Otherwise, at the current
    // zoom nothing changes; at another zoom, fromUnzoomed recomputes the
    // display rect from the unzoomed one, else the display size follows the
    // unzoomed size and the unzoomed top-left becomes the display top-left
    // divided by the zoom.
    void setZoom(double value, bool add, bool fromUnzoomed);
    // Sets zoom unconditionally and recomputes rect.
    void applyZoom(double value);
    // The display path: unzoomedPath times zoom, with its fill rule; made
    // on every call.
    QPainterPath path() const;
    // The display clip: unzoomedClipPath times zoom with every coordinate
    // rounded to a whole pixel, so that clip edges fall on pixel boundaries;
    // without elements when there is no clip. Made on every call.
    QPainterPath clipPath() const;
    // True when both objects hold one clip record (copies of one clip that
    // neither changed since: objects loaded under one clip). Never copies.
    bool sharesClipWith(const PdfShape& other) const;

    // ---- resize handles: 6 x 6 squares at the corners and edge middles of rect
    QRectF bottomLeftHandle() const;
    QRectF bottomRightHandle() const;
    QRectF bottomMiddleHandle() const;
    QRectF topLeftHandle() const;
    QRectF topRightHandle() const;
    QRectF topMiddleHandle() const;
    QRectF rightMiddleHandle() const;
    QRectF leftMiddleHandle() const;

    // ---- geometry --------------------------------------------------------
    // Adds dx and dy (page units) to every glyph position; the caller moves
    // rectangles and paths itself.
    void translateGlyphs(double dx, double dy);
    // Grows (step >= 0, factor 1.1) or shrinks (step < 0, factor 0.9) a
    // text run about the top-left corner of unzoomedRect.
    void scaleText(const double& step);
    // Maps every glyph position with the page rotation for a page of
    // width x height: 90 (x, y) -> (W - y, x), 180 -> (W - x, H - y),
    // 270 -> (y, H - x); other angles rotate about the origin only.
    void rotateGlyphs(double width, double height, int angle);
    // Turns the whole shape with its page by 90, 180 or 270 degrees:
    // rectangles, image, paths, glyph positions and text matrix. width and
    // height are the page's dimensions in page units. A picture as the file
    // gave it stays so, turned.
    void rotate(int angle, double width, double height);
    // Moves the whole shape by (dx, dy) page units: rectangles, paths,
    // clip and glyph positions (PageModelUpright.cpp).
    void shift(double dx, double dy);
    // Turns path by angle inside a page of width x height (translate by
    // (W, 0), (0, H) or (W, H) for 90, 270, 180, then rotate); any other
    // angle only rotates about the origin.
    static void rotatePathQuarter(double width, double height, int angle, QPainterPath& path);

    // ---- rendering -------------------------------------------------------
    // The shape's image shown only through the outlines of its glyphs, an
    // ARGB image of the rounded rect size; a null image when that size is
    // past the image bounds.
    QImage renderClipImageText() const;

    // ---- glyph metrics and rendering of a text run ------------------------
    // Measures every glyph with FreeType, stores its bitmap box in its
    // glyph_pos_t, sets rect and unzoomedRect and clears boundsDirty.
    void updateTextBounds();
    // Sets fontIndex, maps the characters of text to glyphs of face (set by
    // the caller to that entry's face), spaces them by the new advances and
    // widens the rectangle. Glyphs past the end of a shorter text keep their ids.
    void relayoutForFont(int index);
    // The run in an ARGB image of the rounded rect size: filled in fillColor,
    // or outlined in strokeColor (filled first in render mode 2). Null when
    // the run is too large to render.
    QImage renderGlyphsFill() const;
    QImage renderGlyphsStroke() const;
};

// True when a and b are copies of one path record that neither changed
// since (a path changed by one holder gets a record of its own first).
bool samePathRecord(const QPainterPath& a, const QPainterPath& b);

// Every member moves by memcpy (Qt's implicitly shared values, plain
// numbers and a pointer not owned), so Qt's containers may relocate
// objects instead of copying them one by one.
Q_DECLARE_TYPEINFO(PdfShape, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(ShapeStroke, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(SharedStroke, Q_RELOCATABLE_TYPE);

// The digest of a Type 3 run and the pictures its font's procedures drew
// for it (`pictures`: indexes into `shapes` of the objects bearing the
// run's mark): its glyphs, their places, matrix and colour, and each
// picture's pixels, place and clip. Never 0; 0 when a member is not a
// picture, so that such a group is never taken for the run alone.
quint32 type3GroupDigest(const PdfShape& text, const QList<PdfShape>& shapes, const QList<qsizetype>& pictures);
