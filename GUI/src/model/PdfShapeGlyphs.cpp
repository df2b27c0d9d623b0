// Text runs are drawn from the PDF's own glyphs: measuring a run's box,
// moving it to another font, and rendering it filled or outlined into an
// image the page draws into the run's rectangle.
//
// Every call sets the shared face's character size and transform before it
// loads a glyph: 0x10000 (1024 points) at 72 dpi, so 1024 pixels to the em
// before the 16.16 transform made from the text matrix, zoom and font size.

#include "PdfShape.h"

#include "PdfLog.h"
#include "GlyphMemo.h"
#include "GlyphOutline.h"
#include "PageGeometry.h"
#include "input_bounds.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include FT_OUTLINE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include "TrueTypeFile.h"

#include <cstring>

namespace {

constexpr FT_Int32 kLoadOutline = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;           // 10
constexpr FT_Int32 kLoadMetrics = kLoadOutline | FT_LOAD_IGNORE_TRANSFORM;          // 0x80A
constexpr FT_F26Dot6 kRenderCharSize = 0x10000;

// A 16.16 entry from a real value, truncated toward zero and kept inside the
// 32-bit range FreeType's fixed-point arithmetic expects.
FT_Fixed toFixed(double v)
{
    constexpr double kMax = double(std::numeric_limits<std::int32_t>::max());
    if (!(v == v))
        return 0;
    if (v > kMax)
        v = kMax;
    if (v < -kMax)
        v = -kMax;
    return FT_Fixed(std::trunc(v));
}

// The glyph transform of a run at zoom z and font size s. False when the em
// would be larger than the page bounds allow (matrices and sizes come from
// the file).
bool glyphTransform(const PdfShape::TextMatrix& m, double z, double s, FT_Matrix* out)
{
    const double k = 64.0 * z * s;
    const double xx = m.a * k, xy = m.c * k, yx = m.b * k, yy = m.d * k;
    // 0x10000 in the matrix is one em of 1024 pixels.
    const double largest = std::max({std::fabs(xx), std::fabs(xy), std::fabs(yx), std::fabs(yy)});
    if (!(largest * 1024.0 / 65536.0 <= bounds::kMaxGlyphEmPixels))
        return false;
    out->xx = toFixed(xx);
    out->xy = toFixed(xy);
    out->yx = toFixed(yx);
    out->yy = toFixed(yy);
    return true;
}

void applyTransform(FT_Face face, FT_Matrix m)
{
    FT_Set_Char_Size(face, kRenderCharSize, kRenderCharSize, 72, 72);
    FT_Set_Transform(face, &m, nullptr);
}

// Narrows a glyph whose advance in the face is larger than the document's
// width for it; a glyph is never widened.
FT_Matrix narrowed(FT_Face face, FT_Matrix m, int glyphId, int pdfWidth)
{
    if (pdfWidth <= 0)
        return m;
    FT_Set_Char_Size(face, 1000, 1000, 72, 72);
    if (FT_Load_Glyph(face, FT_UInt(glyphId), kLoadMetrics) != 0)
        return m;
    // At a character size of 1000 the advance is in thousandths of an em.
    const FT_Pos advance = face->glyph->advance.x;
    if (advance > 0 && pdfWidth < advance)
        m.xx = FT_Fixed(double(m.xx) * pdfWidth / double(advance));
    return m;
}

// Loads and renders one glyph with the transform set; false on failure.
bool renderGlyph(FT_Face face, int glyphId)
{
    if (FT_Load_Glyph(face, FT_UInt(glyphId), kLoadOutline) != 0)
        return false;
    return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

// Renders one glyph of a run at `base`, narrowed to the document's width for
// it; false on failure. The bitmap is left in the face's glyph slot.
bool renderRunGlyph(FT_Face face, FT_Matrix base, int glyphId, int pdfWidth)
{
    applyTransform(face, narrowed(face, base, glyphId, pdfWidth));
    return renderGlyph(face, glyphId);
}

// Glyph images are rendered at a quarter of a pixel's precision along the
// line: the origin's x splits into the whole pixel it falls in and a phase of
// 0 to 3 quarters, and the outline is moved by the phase before it is
// rasterised; y is the whole pixel the baseline falls in. This is how the
// reference renderers place glyphs, so that letter spacing comes out even.
constexpr int kPhasesPerPixel = 4;

QImage coverageImage(const FT_Bitmap& bitmap, const QColor& colour);

struct PixelPlace {
    int x, y;           // whole pixels
    int phaseX, phaseY; // quarters right and down (phaseY stays 0)
};

PixelPlace splitPosition(double x, double y)
{
    x = bounds::clampPageCoordinate(x);
    y = bounds::clampPageCoordinate(y);
    PixelPlace p{};
    p.x = int(std::floor(x));
    p.phaseX = std::clamp(int(std::floor((x - p.x) * kPhasesPerPixel)), 0, kPhasesPerPixel - 1);
    p.y = int(std::floor(y));
    p.phaseY = 0;
    return p;
}

// The bitmap of glyph `glyphId` at transform m (at the render size) moved
// by delta (26.6 pixels), handed to use(bitmap, left, top, box) with the
// control box of the moved outline (26.6 pixels; empty for a glyph without
// points). `use` may change the bitmap's coverage in place. While a page
// paint keeps outlines (GlyphMemo.h) the glyph is loaded once at m, its
// outline kept, and each bitmap rendered from a moved copy of it; FreeType
// moves and renders the copy as the load's own transform and a render of
// the slot would. Otherwise the glyph is loaded at m and delta and the slot
// rendered. False when the glyph cannot be loaded or rendered.
template <typename Use>
bool withGlyphBitmap(FT_Face face, const FT_Matrix& m, FT_Vector delta, int glyphId, Use use)
{
    const GlyphBoxKey key{face, m.xx, m.xy, m.yx, m.yy, glyphId};
    FT_Glyph outline = glyphMemoFindOutline(key);
    if (!outline && glyphMemoKeepsOutlines()) {
        FT_Set_Char_Size(face, kRenderCharSize, kRenderCharSize, 72, 72);
        FT_Set_Transform(face, const_cast<FT_Matrix*>(&m), nullptr);
        if (FT_Load_Glyph(face, FT_UInt(glyphId), kLoadOutline) != 0)
            return false;
        FT_Glyph loaded = nullptr;
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && FT_Get_Glyph(face->glyph, &loaded) == 0
            && glyphMemoStoreOutline(key, loaded))
            outline = loaded;
    }
    if (outline) {
        FT_Glyph copy = nullptr;
        if (FT_Glyph_Copy(outline, &copy) != 0)
            return false;
        if ((delta.x != 0 || delta.y != 0) && FT_Glyph_Transform(copy, nullptr, &delta) != 0) {
            FT_Done_Glyph(copy);
            return false;
        }
        FT_BBox box{};
        if (reinterpret_cast<FT_OutlineGlyph>(copy)->outline.n_points > 0)
            FT_Outline_Get_CBox(&reinterpret_cast<FT_OutlineGlyph>(copy)->outline, &box);
        if (FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
            FT_Done_Glyph(copy);
            return false;
        }
        auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(copy);
        use(bitmap->bitmap, bitmap->left, bitmap->top, box);
        FT_Done_Glyph(copy);
        return true;
    }
    FT_Set_Char_Size(face, kRenderCharSize, kRenderCharSize, 72, 72);
    FT_Set_Transform(face, const_cast<FT_Matrix*>(&m), &delta);
    if (FT_Load_Glyph(face, FT_UInt(glyphId), kLoadOutline) != 0)
        return false;
    FT_BBox box{};
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0)
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    use(slot->bitmap, slot->bitmap_left, slot->bitmap_top, box);
    return true;
}

// The glyphs of one run at one transform, each glyph and phase rendered once
// per thread (GlyphMemo.h): runs in the same face, transform and colour share
// them.
// True for a font of glyphs traced from drawings (TrueTypeFile.h).
bool tracedGlyphs(FT_Face face)
{
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    return os2 && std::memcmp(os2->achVendID, kTracedGlyphsVendor, 4) == 0;
}

// A traced glyph thinner than a pixel either way covers at least one whole
// pixel, as a picture that thin does: its coverage is raised so that its
// strongest pixel is full.
void wholePixelCoverage(FT_Bitmap& bitmap, const FT_BBox& box)
{
    if (box.xMax - box.xMin >= 64 && box.yMax - box.yMin >= 64)
        return;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !bitmap.buffer || bitmap.width == 0 || bitmap.rows == 0)
        return;
    const int pitch = std::abs(bitmap.pitch);
    int strongest = 0;
    for (unsigned y = 0; y < bitmap.rows; ++y)
        for (unsigned x = 0; x < bitmap.width; ++x)
            strongest = std::max(strongest, int(bitmap.buffer[y * pitch + x]));
    if (strongest == 0) {
        // Nothing reached the pixels: the one in the middle.
        bitmap.buffer[(bitmap.rows / 2) * pitch + bitmap.width / 2] = 255;
        return;
    }
    if (strongest == 255)
        return;
    for (unsigned y = 0; y < bitmap.rows; ++y)
        for (unsigned x = 0; x < bitmap.width; ++x) {
            unsigned char& v = bitmap.buffer[y * pitch + x];
            v = static_cast<unsigned char>(std::min(255, int(v) * 255 / strongest));
        }
}

class PhasedGlyphCache {
public:
    PhasedGlyphCache(FT_Face face, FT_Matrix base, const QColor& colour)
        : m_face(face), m_base(base), m_colour(colour), m_wholePixels(tracedGlyphs(face))
    {
    }

    PhasedGlyph glyph(int glyphId, int pdfWidth, int phaseX, int phaseY)
    {
        const GlyphImageKey key{m_face,   m_base.xx, m_base.xy, m_base.yx, m_base.yy,
                                glyphId,  pdfWidth,  phaseX << 4 | phaseY,
                                m_colour.rgba64(), int(m_colour.spec())};
        PhasedGlyph g;
        if (glyphMemoFindImage(key, &g))
            return g;
        const FT_Matrix m = narrowed(m_face, m_base, glyphId, pdfWidth);
        // FreeType's y grows upwards: a move down the page is a negative delta.
        const FT_Vector delta{FT_Pos(phaseX * 64 / kPhasesPerPixel), -FT_Pos(phaseY * 64 / kPhasesPerPixel)};
        withGlyphBitmap(m_face, m, delta, glyphId, [&](FT_Bitmap& bitmap, int left, int top, const FT_BBox& box) {
            const bool drawsSomething = box.xMax > box.xMin || box.yMax > box.yMin;
            if (m_wholePixels && drawsSomething && bitmap.rows * bitmap.width == 0) {
                // Too small for the rasteriser to cover anything: the pixel
                // its middle falls in.
                unsigned char full = 255;
                FT_Bitmap pixel{};
                pixel.rows = 1;
                pixel.width = 1;
                pixel.pitch = 1;
                pixel.buffer = &full;
                pixel.num_grays = 256;
                pixel.pixel_mode = FT_PIXEL_MODE_GRAY;
                g.ok = true;
                g.left = int(std::floor((box.xMin + box.xMax) / 128.0));
                g.top = int(std::floor((box.yMin + box.yMax) / 128.0)) + 1;
                g.coverage = coverageImage(pixel, m_colour).copy();
                return;
            }
            if (m_wholePixels)
                wholePixelCoverage(bitmap, box);
            g.ok = true;
            g.left = left;
            g.top = top;
            g.coverage = coverageImage(bitmap, m_colour).copy();
        });
        FT_Set_Transform(m_face, &m_base, nullptr);
        glyphMemoStoreImage(key, g);
        return g;
    }

private:
    FT_Face m_face;
    FT_Matrix m_base;
    QColor m_colour;
    bool m_wholePixels;
};

// The rendered coverage bitmap in `colour` (coverage k is alpha k), sharing
// the slot's bytes: valid until the next load. Null for an empty glyph.
QImage coverageImage(const FT_Bitmap& bitmap, const QColor& colour)
{
    if (bitmap.width == 0 || bitmap.rows == 0)
        return QImage();
    return glyphBitmapToImage(&bitmap, colour);
}

// Every pixel's opacity (an ARGB32 image's, not premultiplied) times
// alpha: a glyph's partly covered edge stays as much lighter than its
// middle as it was.
void applyAlpha(QImage& image, quint8 alpha)
{
    if (alpha == 255)
        return;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(line[x]);
            if (a != 0)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), (a * alpha + 127) / 255);
        }
    }
}

// The colour at `alpha` (0..255) of its own opacity.
QColor atAlpha(QColor colour, quint8 alpha)
{
    colour.setAlpha((colour.alpha() * alpha + 127) / 255);
    return colour;
}

// floor(v + 0.5): halves go up.
int roundHalfUp(double v)
{
    return int(std::floor(bounds::clampPageCoordinate(v) + 0.5));
}

// True when an image of `size` placed at `at` meets the target of `target`
// pixels; positions far outside (from the file) are not drawn at all.
bool meetsTarget(const QPointF& at, const QSize& size, const QSize& target)
{
    return at.x() > -size.width() && at.x() < target.width() && at.y() > -size.height()
           && at.y() < target.height();
}

// The transparent image a run is rendered into: the size of its rectangle,
// or null past the page image bounds.
QImage renderTarget(const QRectF& rect)
{
    const int w = qRound(bounds::clampPageCoordinate(rect.width()));
    const int h = qRound(bounds::clampPageCoordinate(rect.height()));
    if (!bounds::fitsPageImage(w, h)) {
        pdfLog("PdfShape: text run image too large, not drawn");
        return QImage();
    }
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(0);
    return image;
}

} // namespace

void PdfShape::updateTextBounds()
{
    boundsDirty = false;
    const qsizetype n = std::min(glyphPositions.size(), glyphIds.size());
    if (!face || n == 0)
        return;
    const double z = zoom;
    if (!(z > 0))
        return;
    FT_Matrix m;
    if (!glyphTransform(textMatrix, z, fontSize, &m)) {
        pdfLog("PdfShape::updateTextBounds: glyphs too large, run not measured");
        return;
    }
    applyTransform(face, m);

    // The box holds every glyph's ink as it is rendered at this transform,
    // whichever way the run turns: a glyph may reach left of its origin
    // (a turned run, a negative bearing) or far right of it (a centred dot
    // in a monospaced cell). A glyph without ink counts as its origin.
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    for (qsizetype i = 0; i < n; ++i) {
        const glyph_pos_t g = glyphPositions[i];
        const double X = bounds::clampPageCoordinate(g.x * z);
        const double Y = bounds::clampPageCoordinate(g.y * z);
        // The box of the glyph's bitmap at this transform, rendered once
        // per thread.
        const GlyphBoxKey key{face, m.xx, m.xy, m.yx, m.yy, int(glyphIds[i])};
        GlyphBox box;
        if (!glyphMemoFindBox(key, &box)) {
            withGlyphBitmap(face, m, FT_Vector{0, 0}, int(glyphIds[i]),
                            [&](const FT_Bitmap& bitmap, int left, int top, const FT_BBox&) {
                                box.ok = true;
                                box.width = int(bitmap.width);
                                box.rows = int(bitmap.rows);
                                box.left = left;
                                box.top = top;
                            });
            glyphMemoStoreBox(key, box);
        }
        const int bw = box.width, rows = box.rows, left = box.left, top = box.top;
        glyphPositions.setMeasure(i, GlyphMeasure{int(top / z), int(rows / z), int(bw / z), int(left / z)});
        minX = std::min(minX, X + left);
        maxX = std::max(maxX, X + left + bw);
        minY = std::min(minY, Y - top);
        maxY = std::max(maxY, Y - top + rows);
    }

    // Room on every side for the quarter-pixel placement of the glyph
    // images, the rounding of the rectangle to whole pixels, and the pen of
    // outlined text.
    const double lw = lineWidth;
    const double pad = 2 + std::max(lw, lw * z / 2);
    rect = QRectF(minX - pad, minY - pad, maxX - minX + 2 * pad, maxY - minY + 2 * pad);
    unzoomedRect = QRectF(rect.x() / z, rect.y() / z, rect.width() / z, rect.height() / z);
}

void PdfShape::relayoutForFont(int index)
{
    fontIndex = index;
    if (glyphPositions.isEmpty() || !face)
        return;
    const qsizetype n = std::min(glyphPositions.size(), glyphIds.size());
    double curX = glyphPositions[0].x;
    const double s = fontSize;
    const TextMatrix& tm = textMatrix;

    // Font size scales a and d only here; no zoom: positions are page units.
    const double largest = std::max({std::fabs(tm.a * s), std::fabs(double(tm.b)), std::fabs(double(tm.c)),
                                     std::fabs(tm.d * s)});
    if (!(largest * 64.0 * 1024.0 / 65536.0 <= bounds::kMaxGlyphEmPixels)) {
        pdfLog("PdfShape::relayoutForFont: glyphs too large, run kept as it was");
        return;
    }
    FT_Matrix m;
    m.xx = toFixed(tm.a * 64.0 * s);
    m.xy = toFixed(tm.c * 64.0);
    m.yx = toFixed(tm.b * 64.0);
    m.yy = toFixed(tm.d * 64.0 * s);
    applyTransform(face, m);

    for (qsizetype i = 0; i < n; ++i) {
        int g = glyphIds[i];
        // A text shorter than its glyph list keeps the old ids past its end.
        if (i < text.size()) {
            const FT_UInt mapped = FT_Get_Char_Index(face, text.at(i).unicode());
            if (mapped > 0) {
                glyphIds.set(i, int(mapped));
                g = int(mapped);
            }
        }
        FT_Set_Char_Size(face, kRenderCharSize, kRenderCharSize, 72, 72);
        if (!renderGlyph(face, g))
            break;
        const FT_GlyphSlot slot = face->glyph;
        const int top = slot->bitmap_top;
        const int rows = int(slot->bitmap.rows);
        const int bw = int(slot->bitmap.width);

        FT_Set_Char_Size(face, 64, 64, 72, 72);
        FT_Fixed advance = 0;
        FT_Get_Advance(face, FT_UInt(g), kLoadMetrics, &advance);
        const double nextX = double(advance) * 1.52587890625e-5 * tm.a * s + curX;

        const glyph_pos_t p = glyphPositions[i];
        glyphPositions.setOrigin(i, float(curX), p.y);
        glyphPositions.setMeasure(i, GlyphMeasure{top, rows, bw, p.left});
        // A glyph lower than the one before starts a new line at its own x.
        if (i + 1 < n && glyphPositions[i + 1].y > p.y)
            curX = glyphPositions[i + 1].x;
        else
            curX = nextX;
    }

    const double x0 = unzoomedRect.x(), y0 = unzoomedRect.y();
    int right = int(bounds::clampPageCoordinate(x0 + unzoomedRect.width()));
    int bottom = int(bounds::clampPageCoordinate(y0 + unzoomedRect.height()));
    for (const glyph_pos_t p : glyphPositions) {
        right = std::max(right, roundHalfUp(p.x + 3));
        bottom = std::max(bottom, roundHalfUp(p.y + 3 + p.height - p.top));
    }
    unzoomedRect.setWidth(right + 5 - x0);
    unzoomedRect.setHeight(bottom - y0);
    rect.setWidth(unzoomedRect.width() * zoom);
    rect.setHeight(unzoomedRect.height() * zoom);
}

QImage PdfShape::renderGlyphsFill() const
{
    QImage result = renderTarget(rect);
    if (result.isNull() || !face)
        return result;
    FT_Matrix base;
    if (!glyphTransform(textMatrix, zoom, fontSize, &base)) {
        pdfLog("PdfShape::renderGlyphsFill: glyphs too large, run not drawn");
        return QImage();
    }
    const double z = zoom;
    QPainter painter(&result);
    const qsizetype n = std::min(glyphPositions.size(), glyphIds.size());
    PhasedGlyphCache cache(face, base, fillColor);
    // The page draws the image at the rectangle's rounded corner: glyphs
    // are placed from there, so that they land on their own positions.
    const QRect placed = roundedRect(rect);
    for (qsizetype i = 0; i < n; ++i) {
        const glyph_pos_t g = glyphPositions[i];
        if (glyphIds[i] < 0)
            continue;
        const PixelPlace place = splitPosition(g.x * z - placed.x(), g.y * z - placed.y());
        const PhasedGlyph glyph = cache.glyph(glyphIds[i], narrowGlyphs ? g.pdfWidth : 0, place.phaseX, place.phaseY);
        if (!glyph.ok || glyph.coverage.isNull())
            continue;
        const QPoint at(place.x + glyph.left, place.y - glyph.top);
        if (!meetsTarget(at, glyph.coverage.size(), result.size()))
            continue;
        painter.drawImage(at, glyph.coverage);
    }
    painter.end();
    applyAlpha(result, alpha);
    return result;
}

QImage PdfShape::renderGlyphsStroke() const
{
    if (!face || !FT_IS_SCALABLE(face))
        return renderGlyphsFill();
    QImage result = renderTarget(rect);
    if (result.isNull())
        return result;
    FT_Matrix base;
    if (!glyphTransform(textMatrix, zoom, fontSize, &base)) {
        pdfLog("PdfShape::renderGlyphsStroke: glyphs too large, run not drawn");
        return QImage();
    }
    const double z = zoom;
    const double penWidth = lineWidth * z;
    // Each glyph's outline is painted over its fill, each at its own
    // opacity, as the file composites the two.
    QPen pen;
    pen.setColor(atAlpha(strokeColor, strokeAlpha));
    pen.setWidthF(penWidth);
    const FT_Fixed outlineScale = FT_Fixed(face->units_per_EM) * 64;
    // Room for the pen's half width (and the outline's antialiased edge)
    // around the glyph's pixels on every side.
    const int pad = int(std::ceil(penWidth)) + 2;

    QPainter painter(&result);
    const qsizetype n = std::min(glyphPositions.size(), glyphIds.size());
    for (qsizetype i = 0; i < n; ++i) {
        const glyph_pos_t g = glyphPositions[i];
        if (!renderRunGlyph(face, base, glyphIds[i], narrowGlyphs ? g.pdfWidth : 0))
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const int w = int(slot->bitmap.width);
        const int h = int(slot->bitmap.rows);
        if (w <= 0 || h <= 0)
            continue;
        const std::int64_t sw = std::int64_t(w) + 2 * pad, sh = std::int64_t(h) + 2 * pad;
        if (!bounds::fitsPageImage(sw, sh))
            continue;
        const int left = slot->bitmap_left;
        const int top = slot->bitmap_top;
        // The scratch image's (pad, pad) is the glyph's top left pixel.
        const QPointF at(g.x * z - rect.x() + left - pad, g.y * z - rect.y() - top - pad);
        if (!meetsTarget(at, QSize(int(sw), int(sh)), result.size()))
            continue;

        QImage scratch(int(sw), int(sh), QImage::Format_ARGB32);
        scratch.fill(0);
        {
            QPainter sp(&scratch);
            sp.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            if (renderMode == 2) {
                const QImage fill = coverageImage(slot->bitmap, fillColor).convertToFormat(QImage::Format_ARGB32);
                sp.setOpacity(alpha / 255.0);
                sp.drawImage(QPointF(pad, pad), fill);
                sp.setOpacity(1.0);
            }
            // The outline's origin sits where the glyph's pixels put it.
            QPainterPath outline;
            outlineToPainterPath(face, slot, QPointF(pad - left, pad + top), &outline, outlineScale, outlineScale);
            sp.setPen(pen);
            sp.setBrush(Qt::NoBrush);
            sp.drawPath(outline);
        }
        painter.drawImage(at, scratch);
    }
    painter.end();
    return result;
}
