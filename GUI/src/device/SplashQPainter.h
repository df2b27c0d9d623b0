#pragma once
// The output device of the content interpreter. Every path it is handed
// becomes an editable Path object of the target Document, in page pixels
// (origin top left, y down, one pixel per point) and turned by the page
// rotation, carrying the combined outline of the open clips as its clip path.
//
// What has to be composited in pixels (a path under a clip whose combined
// outline is empty) needs the raster layer stack, which this device does not
// have yet: such drawings are skipped, the first of each page logged.
//
// The device runs on the thread that loads the pages and takes no lock.

#include "GlyphPos.h"
#include "colorspace.h"
#include "geometry.h"
#include "path.h"
#include "pixmap.h"
#include "stroke_style.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QRect>

class Document;
struct text_span;

// A text run recorded by clipText: the images and shadings drawn next are
// shown through its glyphs. The span copy holds its own font reference, so
// the run stays valid after the page's fonts are released.
struct PendingTextItem {
    text_span* span = nullptr;   // owned copy
    matrix ctm = matrix_identity;
    int accumulate = 0;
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
};

class SplashQPainter : public QObject {
    Q_OBJECT
public:
    explicit SplashQPainter(QObject* parent = nullptr);
    ~SplashQPainter() override;

    // Not owned; null makes every drawing produce nothing.
    void setDocument(Document* document);
    Document* document() const { return m_document; }

    // Page begin: page size in points (truncated to whole pixels) and the
    // rotation in degrees (0, 90, 180 or 270). Empties the clip list and
    // resets every flag.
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
    // Ends the last clip.
    void popClip();

    // ---- images (DeviceImageOutput.cpp) ----
    // An image (its mask, when set, is its soft or explicit mask) placed by
    // the unit square under ctm becomes an Image object, its alpha scaled by
    // the open groups' alpha; while clip-text runs wait, it becomes one
    // ClipImageText object per run instead. Drawings that need pixels are
    // skipped.
    void fillImage(const pixmap* image, matrix ctm, float alpha);
    // A stencil (alpha-only pixmap) painted in a colour becomes a two-colour
    // Image object.
    void fillImageMask(const pixmap* mask, matrix ctm, const colorspace* cs, const float* color, float alpha);
    void addImageShape(const pixmap* image, matrix ctm, float alpha);
    // A transparency group at object level: a clip entry of the group's
    // alpha over its bounds (user space under the page matrix, rounded out),
    // so that every object inside takes that alpha. endGroup removes it.
    void beginGroup(rect bounds, int isolated, int knockout, int blendMode, float alpha);
    void endGroup();

    // A text run becomes a Text object (mode 0 fill, 1 stroke, 2 both, 3
    // invisible). `bounds` is the run's rectangle in user space under ctm.
    // Colours may be null (black); the stroke style may be null.
    void addText(const rect& bounds, const text_span* span, matrix ctm, const colorspace* fillCs,
                 const colorspace* strokeCs, const float* fillColor, const float* strokeColor,
                 float fillAlpha, float strokeAlpha, const StrokeStyle* style, int mode);
    // Records a copy of the run as a pending clip-text run; nothing is drawn.
    void clipText(const text_span* span, matrix ctm, int accumulate);
    // One ClipImageText object from the last pending run: the image in
    // rectangle r (page pixels) shown through its glyphs, with image matrix
    // m. The run is removed whether or not an object was made.
    void flushText(const QRect& r, const QImage& image, matrix m);
    bool textClip() const { return !m_pendingText.isEmpty(); }
    int pendingTextCount() const { return int(m_pendingText.size()); }

    // Every glyph position and the rectangle turned by the page rotation
    // (page height a, page width b).
    static void mapTextToPage(int a, int b, int rotation, QList<glyph_pos_t>& positions, QRect& bounds);

    // The object colour: converted to RGB, each component clamped to 0..1
    // and truncated to a byte; alpha 255.
    static QColor objectColor(const colorspace* cs, const float* color);

    // Written by the loader around a page's annotations.
    int highlightAppearance = 0;
    int annotKey = -1;
    bool annotationPass = false;

    int pageRotation() const { return m_pageRotation; }
    int clipDepth() const { return int(m_clipList.size()) + m_ignoredClips; }
    const QPainterPath& clipOutline() const { return m_clipOutline; }
    float clipAlpha() const { return m_clipAlpha; }
    matrix pageMatrix() const { return m_pageMatrix; }

private:
    // True when a path may become an object rather than pixels.
    bool canTakeObjects() const;
    void addPathShape(const QPainterPath& outline, const StrokeStyle* style, const QColor& color,
                      matrix m, bool stroke);
    void updateClipPath();
    // Logs the first drawing of a page that needed pixels.
    void rasterSkipped(const char* message);
    void pushClip(const QPainterPath& outline, float alpha = 1.0f);
    // The document font-list index of the span's font (added when new), -1
    // when it cannot be added.
    int fontIndexFor(struct font* f, bool fillResourceName);
    void releasePendingText();

    Document* m_document = nullptr;
    QList<ClipEntry*> m_clipList;
    QList<PendingTextItem*> m_pendingText;
    float m_clipAlpha = 1.0f;
    // Clips refused past bounds::kMaxDeviceClips; as many pops are ignored.
    int m_ignoredClips = 0;
    bool m_rasterSkipLogged = false;
    QPainterPath m_clipOutline;
    int m_pageRotation = 0;
    int m_pageIndex = 0;
    matrix m_pageMatrix = matrix_identity;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
};
