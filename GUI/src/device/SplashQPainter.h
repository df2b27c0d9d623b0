#pragma once
// The output device of the content interpreter. Every path, text run and
// image it is handed becomes an editable object of the target Document, in
// page pixels (origin top left, y down, one pixel per point) and turned by
// the page rotation, carrying the combined outline of the open clips as its
// clip path.
//
// What has to be composited in pixels is rasterised into a stack of layers
// (at most 96): clips that are not plain rectangles, soft masks and their
// masked content, image masks and transparency groups. Shadings are always
// painted into pixels. A clip that is not a rectangle gets its mask and
// layer only when something has to be drawn in pixels under it (a shading,
// a stencil, a soft mask, a group): until then the objects drawn inside
// take its outline, and nothing of it is rasterised. When a layer is closed at page level its composite
// becomes an Image object in its place; inside another layer it is
// composited into that one. Nothing is ever composited into the page
// itself, so no drawing is lost: at page level every composite is an object.
//
// Every push (clip, mask, group) records what it pushed; the pop that closes
// it takes back exactly that, also when the stacks were full and the push
// was partly or wholly skipped.
//
// The device runs on the thread that loads the pages and takes no lock.

#include "GlyphPos.h"
#include "OriginalFont.h"
#include "OriginalImage.h"
#include "PreparedPicture.h"
#include "TextSoftMask.h"
#include "colorspace.h"
#include "geometry.h"
#include "path.h"
#include "pixmap.h"
#include "stroke_style.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QRect>
#include <QSize>
#include <QTransform>

#include <vector>

class DocumentModel;
class GlyphCapture;
struct EdgeList;
struct ImageRun;
struct PictureRecord;
struct shading;
struct text_span;

// One entry of the raster layer stack: the state before the push.
struct LayerStackEntry {
    bbox scissor = {0, 0, 0, 0};
    pixmap* dest = nullptr;    // the destination before the push: the new layer's backdrop
    pixmap* layer = nullptr;   // owned: the layer pushed; null when only the scissor changed
    pixmap* mask = nullptr;    // owned: a clip, soft or image mask; null for groups
    pixmap* shape = nullptr;   // the shape before the push
    pixmap* newShape = nullptr;   // owned: the shape pushed, null when the shape is shared
    int flags = 0;             // raster flags before the push
    int luminosity = 0;        // soft masks
    float alpha = 1.0f;        // groups
    int blend = 0;             // groups
    int isolated = 0;          // groups
    // A group drawn in pixels: the build list's object count at its begin,
    // where its composite goes; -1 otherwise.
    int objectsAt = -1;
    bool group = false;
    bool softMaskContent = false;   // the entry of beginMask (its layer is the mask being drawn)
    // The entry of endMask: `mask` (null when the mask covers nothing) is a
    // soft mask, whose /SMask entry as read and user space were given to
    // beginMask.
    bool softMasked = false;
    OriginalImagePtr maskAsRead;
    matrix maskSpace = matrix_identity;
    // A clip that is not a rectangle whose mask and layer are not made yet:
    // its edges (owned), ready to be rasterised over `lazyBox` with the fill
    // rule. Null once they are made (makeClipMasks), and for every other
    // entry.
    EdgeList* lazyEdges = nullptr;
    bbox lazyBox = {0, 0, 0, 0};
    bool lazyEvenOdd = false;
};

inline constexpr int kLayerStackSize = 96;

// The layer stack of one page. dest null is the page itself: nothing is
// drawn into it, what reaches it becomes an object.
struct RasterState {
    EdgeList* edges = nullptr;   // owned
    pixmap* dest = nullptr;      // current destination, null at page level
    pixmap* shape = nullptr;     // current shape (alpha only) or null
    bbox scissor = {0, 0, 0, 0};
    int flags = 0;               // blend mode in the low 4 bits, 16 in a group or masked layer
    int top = 0;
    long long layerBytes = 0;    // bytes of the layers now allocated
    int lazyClips = 0;           // entries whose lazyEdges are set
    std::vector<EdgeList*> spareEdges;   // owned: edge lists for the next lazy clips
    LayerStackEntry stack[kLayerStackSize];
};

// A text run recorded by clipText: the images and shadings drawn next are
// shown through its glyphs. The span copy holds its own font reference, so
// the run stays valid after the page's fonts are released.
struct PendingTextItem {
    text_span* span = nullptr;   // owned copy
    matrix ctm = matrix_identity;
    int accumulate = 0;
    // A clip-only run (7 Tr): no object holds its words until a picture is
    // shown through it.
    bool words = false;
};

// One open clip or group: its alpha (1 for a clip) and its outline in page
// pixels, not turned by the page rotation; empty when the clip has no area.
struct ClipEntry {
    float alpha = 1.0f;
    QPainterPath outline;
    // The intersection of this outline with those of the entries below and
    // the product of their alphas, kept so that a push intersects once.
    QPainterPath combined;
    float combinedAlpha = 1.0f;
    // `combined` turned with the page, made when first handed out: every
    // object drawn under the entry shares this one record.
    QPainterPath shown;
    bool shownMade = false;
};

// Work of the heavy kinds of drawing, summed over the pages a device has
// drawn (read by the loader benchmark): nanoseconds spent and counts.
struct DrawingWork {
    qint64 type3Nanos = 0;       // running Type 3 glyph procedures (outermost)
    long type3Runs = 0;          // procedures run
    long type3Repeats = 0;       // glyphs repeated from the objects of an earlier run
    qint64 imageNanos = 0;       // decoding images into pixmaps
    long imagesDecoded = 0;
    qint64 groupNanos = 0;       // transparency groups and soft masks: layers made and composited
    long groups = 0;             // groups and soft masks begun
};

class SplashQPainter : public QObject {
    Q_OBJECT
public:
    explicit SplashQPainter(QObject* parent = nullptr);
    ~SplashQPainter() override;

    // Not owned; null makes every drawing produce nothing.
    void setDocument(DocumentModel* document);
    DocumentModel* document() const { return m_document; }

    // Page begin: page size in points (truncated to whole pixels) and the
    // rotation in degrees (0, 90, 180 or 270). A 270 page arrives with its
    // sides exchanged (width = the box's height), as the object mapping
    // expects; the raster canvas still covers the whole box under the page
    // matrix. Empties the clip list and resets every flag.
    void beginPage(float width, float height, int rotation);
    void endPage();
    // The page that receives the objects.
    void clearObjects(int pageIndex);

    void fillPath(const path* p, int evenOdd, matrix ctm, const colorspace* cs, const float* color,
                  float alpha);
    void strokePath(const path* p, const StrokeStyle* style, matrix ctm, const colorspace* cs,
                    const float* color, float alpha);
    void clipPath(const path* p, int evenOdd, matrix ctm);
    void clipStrokePath(const path* p, const rect* bounds, const StrokeStyle* style, matrix ctm);
    // Ends the last clip, image mask or masked painting.
    void popClip();
    // A mask layer from an image mask (alpha-only pixmap) placed by ctm;
    // bounds (user space, may be null) limit it. What is drawn until the
    // matching popClip goes into the layer as pixels.
    void clipImageMask(const pixmap* mask, const rect* bounds, matrix ctm);
    // Soft mask content: drawn into a gray layer over bounds (device space
    // of the page), started from the backdrop colour for a luminosity mask.
    // `asRead` is the /SMask entry as the file gave it (null when it cannot
    // be copied) and `space` the user space it was set in: text shown under
    // the mask keeps both (TextSoftMask.h).
    void beginMask(rect bounds, int luminosity, const colorspace* backdropCs, const float* backdrop,
                   OriginalImagePtr asRead = nullptr, matrix space = matrix_identity);
    // The drawn mask becomes the mask of a new layer that receives the
    // masked painting, until popClip.
    void endMask();
    // A shading painted under ctm with alpha: an Image object at page level
    // (ClipImageText objects while clip-text runs are pending), pixels in a
    // layer. Only inside its /BBox; its /Background first where a paint is
    // filled with it (`background`), never by sh.
    void fillShading(const shading* s, matrix ctm, float alpha, bool background = true);

    // ---- images (DeviceImageOutput.cpp) ----
    // An image (its mask, when set, is its soft or explicit mask) placed by
    // the unit square under ctm becomes an Image object, its alpha scaled by
    // the open groups' alpha; while clip-text runs wait, it becomes one
    // ClipImageText object per run instead. Drawings that need pixels are
    // skipped.
    void fillImage(const pixmap* image, matrix ctm, float alpha);
    // The encoded stream of the image the next fillImage draws, set by the
    // loader just before and taken by that call: an image object made from
    // the picture keeps it, so that a save can write the stream back.
    OriginalImagePtr pendingOriginal;
    // A stencil (alpha-only pixmap) painted in a colour becomes a two-colour
    // Image object.
    void fillImageMask(const pixmap* mask, matrix ctm, const colorspace* cs, const float* color, float alpha);
    void addImageShape(const pixmap* image, matrix ctm, float alpha, OriginalImagePtr original = nullptr);
    // The pixmap whose conversion the loader wants to keep: when fillImage
    // or fillImageMask makes an Image object of exactly this pixmap, the
    // picture it made goes into madePicture. Set by the loader just before
    // it draws a decoded image, and cleared by it after.
    const pixmap* preparing = nullptr;
    PreparedPicture madePicture;
    // Draws a picture made earlier (madePicture of an earlier draw of the
    // same image) under ctm, as fillImage (a stencil: fillImageMask in cs
    // and color) would draw the pixmap it was made from, taking
    // pendingOriginal. True when it became the same Image object; false,
    // with nothing drawn and pendingOriginal left, when this draw needs the
    // pixmap: pixels (a soft mask, a masked layer or a clip mask below), an
    // outline capture, another opacity or colour.
    bool drawPrepared(const PreparedPicture& picture, matrix ctm, float alpha, const colorspace* cs,
                      const float* color);
    // An image resampled to dx x dy device pixels before it is drawn through
    // the device matrix m. An axis-aligned or quarter-turn m is resampled
    // straight onto its pixel rectangle (snapped outward to whole pixels
    // with gridfit) and m becomes the matrix that places the result pixel
    // for pixel; any other m keeps its value and gets a dx x dy picture.
    // Null when nothing could be made (the caller draws the image as it is).
    static pixmap* prescaleImage(const pixmap* image, matrix& m, int dx, int dy, bool gridfit);
    // A transparency group over bounds (device space of the page): a clip
    // entry of the group's alpha, so that every object inside takes that
    // alpha, and a layer; endGroup composes the layer (blend mode, alpha)
    // and removes both. With `inPixels` (an isolated group whose content
    // blends, so that its blends meet the group's own drawing) everything
    // but text is drawn into the layer, and at page level its composite
    // becomes an Image object beneath the text the group made.
    void beginGroup(rect bounds, int isolated, int knockout, int blendMode, float alpha, bool inPixels = false);
    void endGroup();
    // Drawings captured as pixels: until endCapture everything is painted
    // into a transparent layer over bounds (user space of the page, cut to
    // the page) instead of becoming objects. endCapture hands the layer to
    // the caller (pixmap_release), or null when none could be made.
    void beginCapture(rect bounds);
    pixmap* endCapture();

    // ---- gathered outlines (GlyphCapture.h) ----
    // Until endGlyphCapture every drawing goes into `capture` (not owned)
    // instead of becoming objects or pixels; the page's clips, layers and
    // pending text are not touched meanwhile.
    void beginGlyphCapture(GlyphCapture* capture) { m_capture = capture; }
    void endGlyphCapture() { m_capture = nullptr; }
    // The capture open now, null when drawings become objects.
    GlyphCapture* capturingGlyph() const { return m_capture; }

    // ---- recorded drawings (DevicePictures.cpp) ----
    // True when what is drawn now becomes objects as it is (page level, no
    // clip-text runs waiting, not the annotation pass, no record open, a
    // page being loaded): only then is a drawing recorded or repeated.
    bool canRecordPictures() const;
    // From here on the images and stencils that would become Image objects
    // are kept in the record instead (their matrices as drawn: the caller
    // draws with the origin at 0, 0).
    void beginPictureRecord();
    // Ends the record. True, with the pictures in *record, when nothing but
    // such pictures was made since the begin, under the clip of the begin;
    // otherwise false, and whatever the drawing made is taken back (to be
    // drawn again without a record).
    bool endPictureRecord(PictureRecord* record);
    // The recorded pictures as Image objects of the drawing placed at the
    // user-space origin (x, y), under the current clip: pictures shared.
    void repeatPictures(const PictureRecord& record, float originX, float originY);
    // The state a recorded drawing's objects depend on besides its scale
    // and colour: the page (size, turn) and the alpha of the open groups.
    quint64 pictureStateKey() const;

    // A text run becomes a Text object (mode 0 fill, 1 stroke, 2 both, 3
    // invisible). `bounds` is the run's rectangle in user space under ctm.
    // Colours may be null (black); the stroke style may be null.
    void addText(const rect& bounds, const text_span* span, matrix ctm, const colorspace* fillCs,
                 const colorspace* strokeCs, const float* fillColor, const float* strokeColor,
                 float fillAlpha, float strokeAlpha, const StrokeStyle* style, int mode);
    // The Type 3 font, as the file holds it, whose glyphs the program of
    // traced outlines `f` (a font with a program id) stands for: the
    // font-list entry made for its runs carries it. Set by the loader when
    // the program is made, before its first run. A program is known by its
    // id, never by the names it shares with fonts of other dictionaries.
    void setFontOriginal(const struct font* f, OriginalFontPtr original);
    // Records a copy of the run as a pending clip-text run; nothing is drawn.
    void clipText(const text_span* span, matrix ctm, int accumulate, bool words = false);
    // One ClipImageText object from the last pending run: the image in
    // rectangle r (page pixels) shown through its glyphs, with image matrix
    // m. The run is removed whether or not an object was made.
    void flushText(const QRect& r, const QImage& image, matrix m);
    bool textClip() const { return !m_pendingText.isEmpty(); }
    // Drops the pending clip-text runs recorded after the first `keep`.
    void dropTextClipsAfter(int keep);
    int pendingTextCount() const { return int(m_pendingText.size()); }
    // As dropTextClipsAfter, where the clip ends (Q, the end of the page):
    // the words of a dropped clip-only run no picture was shown through
    // become invisible text, so that they stay in the page's text.
    void endTextClips(int keep);
    // The area of a text clip (render modes 4-7): the union of the run's
    // glyph outlines (page pixels), united with the last area when
    // `accumulate` (a further run of the same text object), else a new
    // area. Paths drawn while areas are held are clipped to every area as
    // vectors; areas stay until dropTextAreasAfter, however many pictures
    // the pending runs showed meanwhile.
    void addTextClipArea(const text_span* span, matrix ctm, bool accumulate);
    int textAreaCount() const { return int(m_textAreas.size()); }
    void dropTextAreasAfter(int keep);

    // Every glyph position and the rectangle turned by the page rotation
    // (page height a, page width b).
    static void mapTextToPage(double a, double b, int rotation, QList<glyph_pos_t>& positions, QRect& bounds);

    // The soft masks a text run over `box` (page pixels before the page
    // turn) is shown under, as one record: null when it is under none.
    // Sets *hidden when they hide all of the box.
    TextSoftMaskPtr textSoftMask(bbox box, bool* hidden) const;

    // The object colour: converted to RGB, each component clamped to 0..1
    // and truncated to a byte; alpha 255.
    static QColor objectColor(const colorspace* cs, const float* color);

    DrawingWork work;

    // Written by the loader around a page's annotations. annotKey: the
    // annotation (or push button) whose appearance is being drawn; every
    // object made meanwhile carries it.
    int highlightAppearance = 0;
    int annotKey = -1;
    bool annotationPass = false;

    int pageRotation() const { return m_pageRotation; }
    QSize pageSize() const { return QSize(int(m_pageWidth), int(m_pageHeight)); }   // unrotated, in pixels
    int clipDepth() const { return int(m_clipList.size()) + m_ignoredClips; }
    const QPainterPath& clipOutline() const { return m_clipOutline; }
    float clipAlpha() const { return m_clipAlpha; }
    matrix pageMatrix() const { return m_pageMatrix; }
    // Layers open on the raster stack, and whether pixels wait in the
    // current layer for an object.
    int layerDepth() const { return m_raster ? m_raster->top : 0; }
    bool rasterPending() const { return m_rasterPending; }
    bool softMaskActive() const { return m_softMask; }
    // True while drawings become pixels of a soft mask or of the content
    // it masks (outside the annotation pass).
    bool drawsUnderSoftMask() const;

private:
    // What one push recorded, so that its pop undoes exactly that.
    struct Frame {
        bool clip = false;    // a ClipEntry was pushed
        bool layer = false;   // a LayerStackEntry was pushed
        bool mask = false;    // beginMask, until endMask
        bool softMasked = false; // the content a soft mask masks, from endMask
        bool masked = false;  // endMask: the masked painting, until popClip
        bool capture = false; // beginCapture, until endCapture (drawn as masked: pixels only)
    };
    // False (the push and its pop are ignored) past bounds::kMaxDeviceClips.
    bool beginFrame();
    void refreshMaskFlags();
    void clipShape(const path* p, int evenOdd, const rect* bounds, const StrokeStyle* style, matrix ctm);
    void popLayer();
    // True when drawings may become page objects: no soft mask being drawn,
    // no masked painting, no mask or blend group on the stack, and the
    // current destination page-sized.
    bool atPageLevel() const;
    bool forcesPixels() const;
    // True while the content being drawn lies inside marks that turn it off
    // (DocumentModel::buildOptionalContent): what goes to pixels then
    // paints nothing, as a hidden object would show nothing.
    bool hiddenPaint() const;
    bool isPageSized(const pixmap* p) const;
    // Makes the masks and layers of the clips on the stack that have none
    // yet, lowest first, exactly as they would have been made when each was
    // pushed; done before anything is drawn into pixels or pushes a layer.
    void makeClipMasks();
    EdgeList* takeSpareEdges();
    void returnSpareEdges(EdgeList* edges);
    // Pushes a layer entry; false ("many buffers on stack" or the layer
    // bound) when it cannot be had. The entry saves the current state.
    bool stackFull();
    LayerStackEntry& pushEntry();
    // Makes `entry` (just pushed) a masked layer over b: drawing goes to
    // `layer` (and a fresh shape when one is kept) until the entry is popped,
    // where `mask` scales it onto the saved destination.
    void enterMaskedLayer(LayerStackEntry& entry, pixmap* mask, pixmap* layer, bbox b);
    // A cleared layer over b in colour space cs, counted against the layer
    // bound; null when past the bound. A pooled layer's samples are lent
    // from the pool and go back to it at releaseLayer.
    pixmap* newLayer(colorspace* cs, bbox b, bool pooled = true);
    void releaseLayer(pixmap* p);
    unsigned char* takePooledBlock(long long bytes);
    void returnPooledBlock(unsigned char* data);
    void releasePool();
    colorspace* destSpace() const;
    // Rasterises a fill or stroke into the current layer.
    void rasterPath(const path* p, int evenOdd, const StrokeStyle* style, matrix ctm, const colorspace* cs,
                    const float* color, float alpha);
    // A composite of layer `layer` as an Image object in its place: through
    // mask when given, else blended (mode, isolated, shape) with alpha.
    // Replaces layer (and shape, when given) by copies over the box of what
    // was drawn into them; false, leaving both, when nothing was drawn.
    bool cropToDrawing(pixmap*& layer, pixmap*& shape);
    // With `lossless` the object's picture is saved without loss (a group
    // drawn in pixels: flat drawing a lossy encoder would blur).
    // `outerAlpha` scales the object (the alpha of the open clips and
    // groups around the layer); below 0 the clip list's alpha.
    void composeLayer(pixmap* layer, const pixmap* mask, const pixmap* shape, float alpha, int blend,
                      int isolated, bool lossless = false, float outerAlpha = -1.0f);
    // Before an object is made while pixels wait in layers (a shading in a
    // clip that is not a rectangle, a masked painting, a group's pixels):
    // those pixels are composited down the stack now, and at page level
    // become an Image object, so that the object comes after them as the
    // content drew it. The layers stay open, emptied. Nothing is done
    // inside a soft mask's content, an open record, or a group drawn in
    // pixels (whose composite goes beneath its text when it ends).
    void flushWaitingPixels();
    void emitCanvas(pixmap* canvas, float alpha, bool lossless = false);
    void addShadingShape(const shading* s, matrix m, bbox b, float alpha, bool background);
    // Images and stencils drawn into the current layer.
    void rasterImage(const pixmap* image, matrix ctm, float alpha);
    void rasterImageMask(const pixmap* mask, matrix ctm, const colorspace* cs, const float* color, float alpha);
    // An image (or mask) drawn smaller than its pixels through device
    // matrix m, averaged down to its size there so that drawing it reads no
    // more source pixels than it paints; m is adjusted to match. Null when
    // the image is not drawn smaller or cannot be resampled.
    static pixmap* scaledForDrawing(const pixmap* image, matrix& m, bool gridfit);
    void releaseRaster();
    // True when a path may become an object rather than pixels.
    bool canTakeObjects() const;
    void addPathShape(const QPainterPath& outline, const StrokeStyle* style, const QColor& color,
                      matrix m, bool stroke);
    void updateClipPath();
    // The clip of an object made now: the clip outline cut to the text
    // areas (turned with the page). Sets *none when nothing can show.
    QPainterPath objectClip(bool* none) const;
    void remakeTextAreaShown();
    // False when the clip list is full (the clip is not recorded).
    bool pushClip(const QPainterPath& outline, float alpha = 1.0f);
    // The document font-list index of the span's font (added when new), -1
    // when it cannot be added.
    int fontIndexFor(struct font* f, bool fillResourceName);
    void releasePendingText();
    // An Image object made by fillImage or fillImageMask under ctm; kept in
    // the record instead while one is open.
    void addImageRun(ImageRun run, matrix ctm);
    // The Image object of a converted picture at opacity a (the state's
    // alpha with the open groups'), or of a stencil's in colour `fill`.
    void placePicture(const QImage& picture, bool interpolate, matrix ctm, float a, OriginalImagePtr original);
    void placeStencil(const QImage& picture, const QColor& fill, bool interpolate, matrix ctm, float a,
                      OriginalImagePtr original);
    // The rectangle (page pixels, before the page turn) of an image or of a
    // stencil placed by ctm: the unit square under ctm and the page matrix.
    QRectF imageTarget(matrix ctm) const;
    // The image's unit square, its first row at the top, as an Image object
    // of the page places it: page pixels, y down, turned with the page.
    QTransform imageOnPage(matrix ctm) const;

    DocumentModel* m_document = nullptr;
    // Font-list entries of the programs fontIndexFor added, by program id
    // (font.h); emptied when the document changes.
    QHash<std::uint32_t, int> m_programIndexes;
    QList<ClipEntry*> m_clipList;
    QList<PendingTextItem*> m_pendingText;
    // Text clip areas, unturned, and their intersection turned with the page.
    QList<QPainterPath> m_textAreas;
    QPainterPath m_textAreaShown;
    float m_clipAlpha = 1.0f;
    // Pushes refused past bounds::kMaxDeviceClips; as many pops are ignored.
    int m_ignoredClips = 0;
    QList<Frame> m_frames;
    RasterState* m_raster = nullptr;
    bool m_softMask = false;
    bool m_maskedLayer = false;
    bool m_rasterPending = false;
    // Pixels were drawn into a layer since flushWaitingPixels last ran.
    bool m_layerPixels = false;
    QPainterPath m_clipOutline;
    int m_pageRotation = 0;
    int m_pageIndex = 0;
    // setFontOriginal's records, by program id.
    QHash<std::uint32_t, OriginalFontPtr> m_fontOriginals;
    matrix m_pageMatrix = matrix_identity;
    // The page's size as given (fractions kept for the page-rotation
    // transform); the raster box takes whole units.
    double m_pageWidth = 0;
    double m_pageHeight = 0;
    bbox m_pageBox = {0, 0, 0, 0};  // the page's box under m_pageMatrix: the raster canvas
    // The open record of Image objects (beginPictureRecord), null when none.
    struct OpenRecord;
    OpenRecord* m_record = nullptr;
    // The open outline capture, null when none.
    GlyphCapture* m_capture = nullptr;
    // Sample blocks of closed layers kept for the next layers, and those now
    // lent to open layers (with their capacities).
    struct LayerPool {
        struct Block {
            unsigned char* data;
            long long capacity;
        };
        static constexpr size_t kMaxBlocks = 8;
        static constexpr long long kMaxBytes = 64ll * 1024 * 1024;
        std::vector<Block> free;
        QHash<unsigned char*, long long> lent;
        long long freeBytes = 0;
    };
    LayerPool m_pool;
};
