// The device's two stacks: the clip list (outlines that every object takes
// as its clip path, alphas that scale path objects) and the raster layer
// stack (clips that are not rectangles, image masks, soft masks and their
// masked content, transparency groups), with the page begin and end and the
// composition of a finished layer into an Image object.

#include "SplashQPainter.h"

#include "DeviceConvert.h"
#include "DevicePictures.h"
#include "DeviceImages.h"
#include "DocumentModel.h"
#include "GlyphCapture.h"
#include "PdfLog.h"
#include "input_bounds.h"
#include "pixmap.h"
#include "raster/pixel_math.h"
#include "raster/blend_pixmap.h"
#include "raster/edge_list.h"
#include "raster/image_paint.h"
#include "raster/pixmap_paint.h"
#include "raster/stroke.h"

#include <QElapsedTimer>

#include <cmath>
#include <cstdlib>

namespace {

// Adds the time until the end of its scope to a work counter.
struct WorkTimer {
    explicit WorkTimer(qint64& total) : total(total) { timer.start(); }
    ~WorkTimer() { total += timer.nsecsElapsed(); }
    qint64& total;
    QElapsedTimer timer;
};

bool finiteMatrix(matrix m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d)
           && std::isfinite(m.e) && std::isfinite(m.f);
}

bool boxEmpty(bbox b)
{
    return b.x0 >= b.x1 || b.y0 >= b.y1;
}

// A rectangle of the page's device space rounded out; empty for anything
// not finite.
bbox roundOut(rect r)
{
    if (rect_is_infinite(r))
        return bbox{1, 1, 0, 0};
    if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1))
        return bbox{0, 0, 0, 0};
    return rect_round_out(r);
}

bbox intersect(bbox a, bbox b)
{
    if (bbox_is_infinite(a))
        return b;
    if (bbox_is_infinite(b))
        return a;
    const bbox r = bbox_intersect(a, b);
    return boxEmpty(r) ? bbox{0, 0, 0, 0} : r;
}

long long pixmapBytes(const pixmap* p)
{
    return p ? (long long)p->w * p->h * p->n : 0;
}

// Builds the edges of a fill (style null) or a stroke of p under m into
// edges, bounded by scissor, and returns their bounds within it. e is the
// expansion of m (positive and finite); a stroke thinner than a tenth of a
// pixel is widened to one pixel.
bbox buildEdges(EdgeList* edges, bbox scissor, const path* p, const StrokeStyle* style, matrix m, float e)
{
    const float flatness = 0.3f / e;
    edge_list_reset(edges, scissor);
    if (style) {
        float width = style->line_width;
        if (width * e < 0.1f)
            width = 1.0f / e;
        if (style->dash_count >= 1)
            path_stroke_dashed(edges, p, style, m, flatness, width);
        else
            path_stroke_flatten(edges, p, style, m, flatness, width);
    } else {
        path_fill_flatten(edges, p, m, flatness);
    }
    edge_list_sort(edges);
    return intersect(edge_list_bounds(edges), scissor);
}

} // namespace

// ---- page begin and end ---------------------------------------------------------

void SplashQPainter::beginPage(float width, float height, int rotation)
{
    m_pageMatrix = matrix_multiply(matrix_translation(0, -height), matrix_scaling(1, -1));
    m_pageWidth = width;
    m_pageHeight = height;
    m_pageRotation = rotation;
    qDeleteAll(m_clipList);
    m_clipList.clear();
    m_frames.clear();
    m_ignoredClips = 0;
    m_clipOutline = QPainterPath();
    m_clipAlpha = 1.0f;
    dropTextAreasAfter(0);
    m_softMask = false;
    m_maskedLayer = false;
    m_rasterPending = false;
    m_layerPixels = false;
    annotationPass = false;
    annotKey = -1;
    highlightAppearance = 0;
    releaseRaster();
    delete m_record;   // a record never outlives its page
    m_record = nullptr;
    m_raster = new RasterState;
    m_raster->edges = edge_list_create();
    // The raster canvas is the page's unrotated box under the page matrix:
    // rotation turns only the objects made from it. A 270 page comes with
    // its sides exchanged, so its box reaches above the device origin. The
    // box is rounded out to whole pixels: a page's fraction of a point is
    // painted too.
    const double boxW = std::max(rotation == 270 ? m_pageHeight : m_pageWidth, 0.0);
    const double boxH = std::max(rotation == 270 ? m_pageWidth : m_pageHeight, 0.0);
    m_pageBox = bbox{0, int(std::floor(m_pageHeight - boxH)), int(std::ceil(boxW)), int(std::ceil(m_pageHeight))};
    m_raster->scissor = m_pageBox;
}

void SplashQPainter::endPage()
{
    endTextClips(0);
    dropTextAreasAfter(0);
    qDeleteAll(m_clipList);
    m_clipList.clear();
    m_frames.clear();
    m_ignoredClips = 0;
    m_softMask = false;
    m_maskedLayer = false;
    updateClipPath();
    releaseRaster();
}

void SplashQPainter::releaseRaster()
{
    if (!m_raster)
        return;
    while (m_raster->top > 0) {
        LayerStackEntry& e = m_raster->stack[--m_raster->top];
        releaseLayer(e.layer);
        releaseLayer(e.mask);
        releaseLayer(e.newShape);
        edge_list_release(e.lazyEdges);
        e = LayerStackEntry();
    }
    for (EdgeList* spare : m_raster->spareEdges)
        edge_list_release(spare);
    edge_list_release(m_raster->edges);
    delete m_raster;
    m_raster = nullptr;
}

// ---- helpers ---------------------------------------------------------------------

bool SplashQPainter::isPageSized(const pixmap* p) const
{
    return !p || (p->w >= m_pageBox.x1 - m_pageBox.x0 && p->h >= m_pageBox.y1 - m_pageBox.y0);
}

bool SplashQPainter::forcesPixels() const
{
    return (m_softMask || m_maskedLayer) && !annotationPass;
}

bool SplashQPainter::hiddenPaint() const
{
    return isHiddenContent(DocumentModel::buildOptionalContent());
}

bool SplashQPainter::drawsUnderSoftMask() const
{
    if (!forcesPixels())
        return false;
    for (const Frame& f : m_frames)
        if (f.mask || f.softMasked)
            return true;
    return false;
}

bool SplashQPainter::atPageLevel() const
{
    if (!m_raster || m_softMask || m_maskedLayer || !isPageSized(m_raster->dest))
        return false;
    for (int i = 0; i < m_raster->top; ++i) {
        const LayerStackEntry& e = m_raster->stack[i];
        if (e.mask || e.lazyEdges || e.softMaskContent || (e.group && e.blend != 0))
            return false;
    }
    return true;
}

colorspace* SplashQPainter::destSpace() const
{
    if (m_raster && m_raster->dest)
        return m_raster->dest->colorspace;
    return colorspace_device_rgb;
}

bool SplashQPainter::stackFull()
{
    if (!m_raster)
        return true;
    if (m_raster->top >= kLayerStackSize) {
        pdfLog("many buffers on stack");
        return true;
    }
    return false;
}

EdgeList* SplashQPainter::takeSpareEdges()
{
    if (m_raster->spareEdges.empty())
        return edge_list_create();
    EdgeList* edges = m_raster->spareEdges.back();
    m_raster->spareEdges.pop_back();
    return edges;
}

void SplashQPainter::returnSpareEdges(EdgeList* edges)
{
    // A few lists serve every clip of a page: they keep their arrays.
    if (edges && m_raster->spareEdges.size() < 4)
        m_raster->spareEdges.push_back(edges);
    else
        edge_list_release(edges);
}

void SplashQPainter::makeClipMasks()
{
    if (!m_raster || m_raster->lazyClips == 0)
        return;
    int first = 0;
    while (first < m_raster->top && !m_raster->stack[first].lazyEdges)
        ++first;
    // Only clips lie above the first clip waiting for its mask (anything
    // else makes the masks before it pushes), and a clip waiting changed
    // nothing but the scissor: the state each entry above saved is the
    // one below the first, until a mask is made.
    pixmap* dest = first < m_raster->top ? m_raster->stack[first].dest : m_raster->dest;
    pixmap* shape = first < m_raster->top ? m_raster->stack[first].shape : m_raster->shape;
    int flags = first < m_raster->top ? m_raster->stack[first].flags : m_raster->flags;
    for (int i = first; i < m_raster->top; ++i) {
        LayerStackEntry& e = m_raster->stack[i];
        e.dest = dest;
        e.shape = shape;
        e.flags = flags;
        EdgeList* edges = e.lazyEdges;
        if (!edges)
            continue;
        e.lazyEdges = nullptr;
        --m_raster->lazyClips;
        const bbox b = e.lazyBox;
        pixmap* mask = newLayer(nullptr, b);
        pixmap* layer = mask ? newLayer(dest ? dest->colorspace : colorspace_device_rgb, b) : nullptr;
        if (!layer) {
            releaseLayer(mask);
            mask = nullptr;
        }
        if (layer) {
            edge_list_rasterize(edges, e.lazyEvenOdd, b, mask, nullptr);
            e.mask = mask;
            e.layer = layer;
            if (shape)
                e.newShape = newLayer(nullptr, b);
            flags |= 16;
            dest = layer;
            shape = e.newShape;
        }
        returnSpareEdges(edges);
    }
    m_raster->dest = dest;
    m_raster->shape = shape;
    m_raster->flags = flags;
}

LayerStackEntry& SplashQPainter::pushEntry()
{
    makeClipMasks();
    LayerStackEntry& e = m_raster->stack[m_raster->top++];
    e = LayerStackEntry();
    e.scissor = m_raster->scissor;
    e.dest = m_raster->dest;
    e.shape = m_raster->shape;
    e.flags = m_raster->flags;
    return e;
}

void SplashQPainter::enterMaskedLayer(LayerStackEntry& entry, pixmap* mask, pixmap* layer, bbox b)
{
    entry.mask = mask;
    entry.layer = layer;
    if (m_raster->shape)
        entry.newShape = newLayer(nullptr, b);
    m_raster->flags |= 16;
    m_raster->dest = layer;
    m_raster->shape = entry.newShape;
}

pixmap* SplashQPainter::newLayer(colorspace* cs, bbox b, bool pooled)
{
    if (boxEmpty(b))
        return nullptr;
    const long long bytes = ((long long)b.x1 - b.x0) * ((long long)b.y1 - b.y0) * ((cs ? cs->n : 0) + 1);
    if (m_raster->layerBytes + bytes > bounds::kMaxLayerBytes) {
        pdfLog("layers past their memory bound: drawn without the layer");
        return nullptr;
    }
    pixmap* p = nullptr;
    if (pooled) {
        // The samples of a closed layer serve the next one: memory the
        // process already has is cleared far faster than fresh pages are
        // brought in, and a page of many groups opens a page-size layer for
        // each.
        unsigned char* block = takePooledBlock(bytes);
        if (block) {
            p = pixmap_create_with_data(cs, int(b.x1 - b.x0), int(b.y1 - b.y0), block);
            if (!p) {
                returnPooledBlock(block);
                return nullptr;
            }
            p->x = b.x0;
            p->y = b.y0;
        }
    } else {
        p = pixmap_create_in_bbox(cs, b);
    }
    if (!p)
        return nullptr;
    pixmap_clear(p);
    m_raster->layerBytes += bytes;
    return p;
}

unsigned char* SplashQPainter::takePooledBlock(long long bytes)
{
    // The smallest kept block that holds the layer, not more than twice its
    // size (a small layer does not take a page-size block).
    int best = -1;
    for (int i = 0; i < int(m_pool.free.size()); ++i) {
        const LayerPool::Block& k = m_pool.free[size_t(i)];
        if (k.capacity >= bytes && k.capacity <= 2 * bytes
            && (best < 0 || k.capacity < m_pool.free[size_t(best)].capacity))
            best = i;
    }
    LayerPool::Block block{nullptr, 0};
    if (best >= 0) {
        block = m_pool.free[size_t(best)];
        m_pool.free.erase(m_pool.free.begin() + best);
        m_pool.freeBytes -= block.capacity;
    } else {
        block.data = static_cast<unsigned char*>(std::malloc(size_t(bytes)));
        block.capacity = bytes;
        if (!block.data)
            return nullptr;
    }
    m_pool.lent.insert(block.data, block.capacity);
    return block.data;
}

void SplashQPainter::returnPooledBlock(unsigned char* data)
{
    const auto it = m_pool.lent.constFind(data);
    if (it == m_pool.lent.constEnd())
        return;
    const LayerPool::Block block{data, it.value()};
    m_pool.lent.erase(it);
    if (m_pool.free.size() >= LayerPool::kMaxBlocks || m_pool.freeBytes + block.capacity > LayerPool::kMaxBytes) {
        std::free(block.data);
        return;
    }
    m_pool.free.push_back(block);
    m_pool.freeBytes += block.capacity;
}

void SplashQPainter::releasePool()
{
    for (const LayerPool::Block& k : m_pool.free)
        std::free(k.data);
    m_pool.free.clear();
    m_pool.freeBytes = 0;
}

void SplashQPainter::releaseLayer(pixmap* p)
{
    if (!p)
        return;
    if (m_raster)
        m_raster->layerBytes -= pixmapBytes(p);
    // A pooled layer's samples are lent to it: they go back to the pool
    // when the layer goes (no layer is held by anything else).
    unsigned char* lent = !p->free_samples && p->refs == 1 ? p->samples : nullptr;
    pixmap_release(p);
    if (lent)
        returnPooledBlock(lent);
}

void SplashQPainter::refreshMaskFlags()
{
    m_softMask = false;
    m_maskedLayer = false;
    for (const Frame& f : m_frames) {
        m_softMask = m_softMask || f.mask;
        m_maskedLayer = m_maskedLayer || f.masked;
    }
}

// ---- the clip list -----------------------------------------------------------------

bool SplashQPainter::pushClip(const QPainterPath& outline, float alpha)
{
    if (m_clipList.size() >= bounds::kMaxDeviceClips)
        return false;
    auto* entry = new ClipEntry;
    entry->alpha = alpha;
    entry->outline = outline;
    if (m_clipList.isEmpty()) {
        entry->combined = outline;
        entry->combinedAlpha = entry->alpha;
    } else {
        const ClipEntry* below = m_clipList.last();
        entry->combined = below->combined.intersected(outline);
        entry->combinedAlpha = below->combinedAlpha * entry->alpha;
    }
    m_clipList.append(entry);
    updateClipPath();
    return true;
}

void SplashQPainter::updateClipPath()
{
    m_clipOutline = QPainterPath();
    m_clipAlpha = 1.0f;
    if (m_clipList.isEmpty())
        return;
    // Each entry keeps the intersection with the entries below it, so the
    // combined outline is the last entry's. It is turned once per entry, so
    // that the objects under it, before and after inner clips, share it.
    ClipEntry* top = m_clipList.last();
    if (!top->shownMade) {
        top->shown = top->combined;
        pageRotatePath(m_pageHeight, m_pageWidth, m_pageRotation, top->shown);
        top->shownMade = true;
    }
    m_clipOutline = top->shown;
    m_clipAlpha = top->combinedAlpha;
}

bool SplashQPainter::beginFrame()
{
    if (m_frames.size() >= bounds::kMaxDeviceClips) {
        if (m_ignoredClips++ == 0)
            pdfLog("too many clips open: clip ignored");
        return false;
    }
    return true;
}

// ---- clips ---------------------------------------------------------------------------

void SplashQPainter::clipPath(const path* p, int evenOdd, matrix ctm)
{
    if (m_capture) {
        m_capture->clip(p, evenOdd, ctm);
        return;
    }
    clipShape(p, evenOdd, nullptr, nullptr, ctm);
}

void SplashQPainter::clipStrokePath(const path* p, const rect* bounds, const StrokeStyle* style, matrix ctm)
{
    if (m_capture) {
        m_capture->refusePush();
        return;
    }
    StrokeStyle fallback;
    clipShape(p, 0, bounds, style ? style : &fallback, ctm);
}

void SplashQPainter::clipShape(const path* p, int evenOdd, const rect* bounds, const StrokeStyle* style, matrix ctm)
{
    if (!beginFrame())
        return;
    Frame frame;
    if (!style && m_clipList.isEmpty())
        m_rasterPending = false;
    const matrix m = matrix_multiply(ctm, m_pageMatrix);
    const bool finite = finiteMatrix(m);
    QPainterPath outline;
    if (finite) {
        outline = pathToPainterPath(p, m);
        if (!style)
            outline.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
        const QRectF r = outline.controlPointRect();
        if (r.width() <= 0 || r.height() <= 0)
            outline = QPainterPath();
    }
    frame.clip = pushClip(outline);
    if (!stackFull()) {
        frame.layer = true;
        bbox b = {0, 0, 0, 0};
        const float e = finite ? matrix_expansion(m) : 0.0f;
        bool rectangle = true;
        if (e > 0.0f && std::isfinite(e)) {
            b = buildEdges(m_raster->edges, m_raster->scissor, p, style, m, e);
            if (style && bounds)
                b = intersect(b, roundOut(rect_transform(m_pageMatrix, *bounds)));
            rectangle = !style && edge_list_is_rectangle(m_raster->edges);
        }
        // Not pushEntry: a clip does not make the masks of those below it.
        LayerStackEntry& entry = m_raster->stack[m_raster->top++];
        entry = LayerStackEntry();
        entry.scissor = m_raster->scissor;
        entry.dest = m_raster->dest;
        entry.shape = m_raster->shape;
        entry.flags = m_raster->flags;
        if (!boxEmpty(b) && !rectangle) {
            // The objects drawn inside take the outline; the mask waits
            // until something has to be drawn in pixels under it. The entry
            // keeps the edges just built, the device takes fresh ones.
            entry.lazyEdges = m_raster->edges;
            entry.lazyBox = b;
            entry.lazyEvenOdd = style ? false : evenOdd != 0;
            ++m_raster->lazyClips;
            m_raster->edges = takeSpareEdges();
            if (!m_raster->edges) {
                // Out of memory for another list: the mask is made now,
                // and its list serves the next clip.
                makeClipMasks();
                m_raster->edges = takeSpareEdges();
            }
        }
        // A rectangle (or a clip past the layer bound) only narrows the
        // scissor; an empty clip empties it.
        m_raster->scissor = boxEmpty(b) ? bbox{0, 0, 0, 0} : b;
    }
    m_frames.append(frame);
}

void SplashQPainter::clipImageMask(const pixmap* maskImage, const rect* bounds, matrix ctm)
{
    if (m_capture) {
        m_capture->refusePush();
        return;
    }
    makeClipMasks();
    if (!beginFrame())
        return;
    Frame frame;
    const matrix m = matrix_multiply(ctm, m_pageMatrix);
    if (!stackFull()) {
        frame.layer = true;
        bbox b = {0, 0, 0, 0};
        if (maskImage && maskImage->w > 0 && maskImage->h > 0 && finiteMatrix(m)) {
            b = intersect(roundOut(rect_transform(m, rect_unit)), m_raster->scissor);
            if (bounds)
                b = intersect(b, roundOut(rect_transform(m_pageMatrix, *bounds)));
        }
        pixmap* mask = boxEmpty(b) ? nullptr : newLayer(nullptr, b);
        pixmap* layer = mask ? newLayer(destSpace(), b) : nullptr;
        if (!layer) {
            releaseLayer(mask);
            mask = nullptr;
        }
        LayerStackEntry& entry = pushEntry();
        if (layer) {
            // Averaged down to its size on the device first, snapped to
            // whole pixels.
            matrix placed = m;
            pixmap* scaled = scaledForDrawing(maskImage, placed, true);
            image_paint(mask, b, nullptr, scaled ? scaled : maskImage, placed, 255);
            pixmap_release(scaled);
            enterMaskedLayer(entry, mask, layer, b);
            m_rasterPending = true;
            m_raster->scissor = b;
        } else {
            m_raster->scissor = bbox{0, 0, 0, 0};
        }
        // The mask has no outline a page object could be clipped by:
        // whatever is drawn through it until popClip becomes pixels.
        frame.masked = true;
    }
    m_frames.append(frame);
    refreshMaskFlags();
}

// ---- soft masks ------------------------------------------------------------------------

void SplashQPainter::beginMask(rect bounds, int luminosity, const colorspace* backdropCs, const float* backdrop,
                               OriginalImagePtr asRead, matrix space)
{
    if (m_capture) {
        m_capture->refusePush();
        return;
    }
    makeClipMasks();
    WorkTimer timed(work.groupNanos);
    ++work.groups;
    if (!beginFrame())
        return;
    Frame frame;
    frame.mask = true;
    if (!stackFull()) {
        frame.layer = true;
        const bbox b = intersect(roundOut(rect_transform(m_pageMatrix, bounds)), m_raster->scissor);
        pixmap* layer = newLayer(colorspace_device_gray, b);
        LayerStackEntry& entry = pushEntry();
        entry.softMaskContent = true;
        entry.luminosity = luminosity;
        entry.maskAsRead = std::move(asRead);
        entry.maskSpace = space;
        entry.layer = layer;
        if (layer && luminosity) {
            float gray = 0.0f;
            if (backdrop) {
                if (!backdropCs || backdropCs == colorspace_device_gray)
                    gray = backdrop[0];
                else
                    color_convert(backdropCs, backdrop, colorspace_device_gray, &gray);
            }
            pixmap_fill(layer, raster::unit_byte(gray));
        }
        m_raster->dest = layer;
        m_raster->shape = nullptr;
        m_raster->scissor = layer ? b : bbox{0, 0, 0, 0};
    }
    m_frames.append(frame);
    refreshMaskFlags();
}

void SplashQPainter::endMask()
{
    if (m_capture)
        return;
    makeClipMasks();
    WorkTimer timed(work.groupNanos);
    if (m_frames.isEmpty() || !m_frames.last().mask) {
        refreshMaskFlags();
        return;
    }
    Frame& frame = m_frames.last();
    frame.mask = false;
    if (!frame.layer) {
        // The mask was not drawn (the stack was full): the painting it
        // masks is drawn without it.
        refreshMaskFlags();
        return;
    }
    LayerStackEntry& top = m_raster->stack[m_raster->top - 1];
    pixmap* maskLayer = top.layer;
    const int luminosity = top.luminosity;
    OriginalImagePtr asRead = std::move(top.maskAsRead);
    const matrix space = top.maskSpace;
    // Back to the state before beginMask, then the masked layer is pushed
    // in the mask entry's place.
    m_raster->scissor = top.scissor;
    m_raster->dest = top.dest;
    m_raster->shape = top.shape;
    m_raster->flags = top.flags;
    --m_raster->top;
    pixmap* mask = maskLayer ? pixmap_alpha_from_luminosity(maskLayer, luminosity) : nullptr;
    releaseLayer(maskLayer);
    if (mask)
        m_raster->layerBytes += pixmapBytes(mask);
    frame.masked = true;
    frame.softMasked = true;
    const bbox b = mask ? pixmap_int_bounds(mask) : bbox{0, 0, 0, 0};
    pixmap* layer = mask ? newLayer(destSpace(), b) : nullptr;
    if (mask && !layer) {
        releaseLayer(mask);
        mask = nullptr;
    }
    LayerStackEntry& entry = pushEntry();
    entry.softMasked = true;
    entry.maskAsRead = std::move(asRead);
    entry.maskSpace = space;
    if (layer) {
        enterMaskedLayer(entry, mask, layer, b);
        m_raster->scissor = b;
    } else {
        // A mask over nothing hides everything it masks.
        m_raster->scissor = bbox{0, 0, 0, 0};
    }
    refreshMaskFlags();
}

// ---- groups --------------------------------------------------------------------------------

void SplashQPainter::beginGroup(rect bounds, int isolated, int knockout, int blendMode, float alpha, bool inPixels)
{
    if (m_capture) {
        m_capture->refusePush();
        return;
    }
    makeClipMasks();
    Q_UNUSED(knockout);
    WorkTimer timed(work.groupNanos);
    ++work.groups;
    if (!beginFrame())
        return;
    Frame frame;
    if (m_clipList.isEmpty())
        m_rasterPending = false;
    const bbox b0 = roundOut(rect_transform(m_pageMatrix, bounds));
    QPainterPath outline;
    if (!boxEmpty(b0) && !bbox_is_infinite(b0))
        // In double: a hostile group box can reach the ends of the int range.
        outline.addRect(QRectF(b0.x0, b0.y0, double(b0.x1) - b0.x0, double(b0.y1) - b0.y0));
    frame.clip = pushClip(outline, alpha);
    if (!stackFull()) {
        frame.layer = true;
        const bbox b = intersect(b0, m_raster->scissor);
        pixmap* layer = newLayer(destSpace(), b);
        LayerStackEntry& entry = pushEntry();
        entry.group = true;
        entry.alpha = alpha;
        entry.blend = blendMode & 15;
        entry.isolated = isolated;
        entry.layer = layer;
        if (layer && (entry.blend != 0 || alpha != 1.0f))
            entry.newShape = newLayer(nullptr, b);
        m_raster->flags = entry.blend | 16;
        m_raster->dest = layer;
        if (entry.newShape)
            m_raster->shape = entry.newShape;
        m_raster->scissor = layer ? b : bbox{0, 0, 0, 0};
        if (inPixels && layer) {
            // Drawn as masked content is: pixels only, until endGroup.
            frame.masked = true;
            entry.objectsAt = DocumentModel::builtObjectCount();
        }
    }
    m_frames.append(frame);
    if (frame.masked)
        refreshMaskFlags();
}

void SplashQPainter::endGroup()
{
    popClip();
}

// ---- captures --------------------------------------------------------------------------------

void SplashQPainter::beginCapture(rect bounds)
{
    if (m_capture) {
        m_capture->refusePush();
        return;
    }
    makeClipMasks();
    if (!beginFrame())
        return;
    Frame frame;
    frame.capture = true;
    frame.masked = true;   // everything drawn until endCapture goes to pixels
    if (!stackFull()) {
        // Cut to the page, not to the clip in force: what is captured is
        // drawn elsewhere afterwards (a pattern's tile, made at the page's
        // corner), and the clip applies where it lands.
        const bbox b = intersect(roundOut(rect_transform(m_pageMatrix, bounds)), m_pageBox);
        // Not pooled: the layer is handed to the caller.
        pixmap* layer = newLayer(colorspace_device_rgb, b, false);
        if (layer) {
            frame.layer = true;
            LayerStackEntry& entry = pushEntry();
            entry.layer = layer;
            m_raster->flags = 16;
            m_raster->dest = layer;
            m_raster->shape = nullptr;
            m_raster->scissor = b;
        }
    }
    m_frames.append(frame);
    refreshMaskFlags();
}

pixmap* SplashQPainter::endCapture()
{
    if (m_capture) {
        m_capture->pop();
        return nullptr;
    }
    if (m_ignoredClips > 0) {
        --m_ignoredClips;
        return nullptr;
    }
    if (m_frames.isEmpty() || !m_frames.last().capture)
        return nullptr;
    const Frame frame = m_frames.takeLast();
    refreshMaskFlags();
    if (!frame.layer || !m_raster || m_raster->top <= 0)
        return nullptr;
    const LayerStackEntry e = m_raster->stack[--m_raster->top];
    m_raster->stack[m_raster->top] = LayerStackEntry();
    m_raster->scissor = e.scissor;
    m_raster->flags = e.flags;
    m_raster->dest = e.dest;
    m_raster->shape = e.shape;
    if (e.layer)
        m_raster->layerBytes -= pixmapBytes(e.layer);
    return e.layer;
}

// ---- closing -----------------------------------------------------------------------------

void SplashQPainter::popClip()
{
    if (m_capture) {
        m_capture->pop();
        return;
    }
    if (m_ignoredClips > 0) {
        --m_ignoredClips;
        return;
    }
    if (m_frames.isEmpty())
        return;
    const Frame frame = m_frames.takeLast();
    if (frame.clip && !m_clipList.isEmpty()) {
        delete m_clipList.takeLast();
        updateClipPath();
    }
    refreshMaskFlags();
    if (frame.layer && m_raster && m_raster->top > 0)
        popLayer();
}

void SplashQPainter::popLayer()
{
    WorkTimer timed(work.groupNanos);
    LayerStackEntry e = m_raster->stack[--m_raster->top];
    m_raster->stack[m_raster->top] = LayerStackEntry();
    if (e.lazyEdges) {
        // A clip whose mask was never needed.
        returnSpareEdges(e.lazyEdges);
        --m_raster->lazyClips;
    }
    pixmap* L = e.layer;
    pixmap* S = e.newShape;
    m_raster->scissor = e.scissor;
    m_raster->flags = e.flags;
    m_raster->dest = e.dest;
    m_raster->shape = e.shape;
    if (!L) {
        releaseLayer(e.mask);
        releaseLayer(S);
        return;
    }
    pixmap* B = e.dest;
    if (!e.softMaskContent && (e.group || e.mask) && !cropToDrawing(L, S)) {
        // Nothing was drawn into the layer: there is nothing to composite.
        if (atPageLevel())
            m_rasterPending = false;
        else if (B)
            m_rasterPending = true;
        releaseLayer(S);
        releaseLayer(e.mask);
        releaseLayer(L);
        return;
    }
    if (e.softMaskContent) {
        // A soft mask left open: its drawing is dropped.
    } else if (e.group) {
        const int a = raster::unit_byte(e.alpha);
        if (atPageLevel()) {
            const int before = DocumentModel::builtObjectCount();
            composeLayer(L, nullptr, S, e.alpha, e.blend, e.isolated, e.objectsAt >= 0);
            // The text the group made lies over its drawing.
            if (e.objectsAt >= 0 && before > e.objectsAt && DocumentModel::builtObjectCount() == before + 1)
                DocumentModel::moveLastBuiltTo(e.objectsAt);
            m_rasterPending = false;
        } else if (B) {
            if (e.blend == 0 && !S)
                pixmap_paint(B, L, a);
            else
                blend_pixmap(B, L, a, e.blend, 1, S);
            m_rasterPending = true;
            m_layerPixels = true;
        }
        if (S && e.shape)
            pixmap_paint(e.shape, S, a);
    } else if (e.mask) {
        if (atPageLevel()) {
            composeLayer(L, e.mask, nullptr, 1.0f, 0, 1);
            m_rasterPending = false;
        } else if (B) {
            pixmap_paint_with_mask(B, L, e.mask);
            m_rasterPending = true;
            m_layerPixels = true;
        }
        if (S && e.shape)
            pixmap_paint_with_mask(e.shape, S, e.mask);
    }
    releaseLayer(S);
    releaseLayer(e.mask);
    releaseLayer(L);
}

bool SplashQPainter::cropToDrawing(pixmap*& layer, pixmap*& shape)
{
    // A layer covers its whole box, mostly the page, but what is drawn into
    // it is often a small part: only that part is composited and becomes a
    // picture (untouched pixels are transparent and change nothing).
    bbox drawn = pixmap_alpha_bounds(layer);
    if (shape) {
        const bbox s = pixmap_alpha_bounds(shape);
        if (boxEmpty(drawn))
            drawn = s;
        else if (!boxEmpty(s))
            drawn = bbox{std::min(drawn.x0, s.x0), std::min(drawn.y0, s.y0), std::max(drawn.x1, s.x1),
                         std::max(drawn.y1, s.y1)};
    }
    if (boxEmpty(drawn))
        return false;
    const bbox whole = pixmap_int_bounds(layer);
    if (drawn.x0 == whole.x0 && drawn.y0 == whole.y0 && drawn.x1 == whole.x1 && drawn.y1 == whole.y1)
        return true;
    pixmap* smallLayer = pixmap_crop(layer, drawn);
    pixmap* smallShape = shape ? pixmap_crop(shape, drawn) : nullptr;
    if (!smallLayer || (shape && !smallShape)) {
        // Out of memory for the copy: the whole layer is composited.
        pixmap_release(smallLayer);
        pixmap_release(smallShape);
        return true;
    }
    // The copies are counted against the layer bound in place of the wholes.
    releaseLayer(layer);
    releaseLayer(shape);
    m_raster->layerBytes += pixmapBytes(smallLayer) + pixmapBytes(smallShape);
    layer = smallLayer;
    shape = smallShape;
    return true;
}

void SplashQPainter::flushWaitingPixels()
{
    if (!m_layerPixels || !m_raster || !m_raster->dest || m_softMask || m_record || m_capture)
        return;
    float outer = m_clipList.isEmpty() ? 1.0f : m_clipAlpha;
    for (int i = 0; i < m_raster->top; ++i) {
        const LayerStackEntry& e = m_raster->stack[i];
        if (!e.layer)
            continue;
        if (e.softMaskContent || e.objectsAt >= 0 || !(e.mask || e.group))
            return;
        // The clip list holds each group's alpha, which its composite
        // applies once already.
        if (e.group)
            outer = e.alpha > 0.0f ? outer / e.alpha : 0.0f;
    }
    m_layerPixels = false;
    // From the top down, each layer into the one beneath, the lowest as an
    // object: as the pops would composite them, only sooner.
    for (int i = m_raster->top - 1; i >= 0; --i) {
        LayerStackEntry& e = m_raster->stack[i];
        if (!e.layer)
            continue;
        pixmap* L = pixmap_crop(e.layer, pixmap_alpha_bounds(e.layer));
        pixmap* S = e.newShape ? pixmap_crop(e.newShape, pixmap_alpha_bounds(e.newShape)) : nullptr;
        if (!L) {
            pixmap_release(S);
            continue;   // nothing drawn (a shape alone adds nothing)
        }
        if (e.newShape && !S) {
            // Out of memory for the copy: left for the pop.
            pixmap_release(L);
            continue;
        }
        const int a = raster::unit_byte(e.alpha);
        if (!e.dest) {
            if (e.group)
                composeLayer(L, nullptr, S, e.alpha, e.blend, e.isolated, false, outer);
            else
                composeLayer(L, e.mask, nullptr, 1.0f, 0, 1, false, outer);
        } else if (e.group) {
            if (e.blend == 0 && !S)
                pixmap_paint(e.dest, L, a);
            else
                blend_pixmap(e.dest, L, a, e.blend, 1, S);
        } else {
            pixmap_paint_with_mask(e.dest, L, e.mask);
        }
        if (S && e.shape) {
            if (e.group)
                pixmap_paint(e.shape, S, a);
            else
                pixmap_paint_with_mask(e.shape, S, e.mask);
        }
        pixmap_release(L);
        pixmap_release(S);
        pixmap_clear(e.layer);
        if (e.newShape)
            pixmap_clear(e.newShape);
    }
    m_rasterPending = false;
}

void SplashQPainter::composeLayer(pixmap* layer, const pixmap* mask, const pixmap* shape, float alpha, int blend,
                                  int isolated, bool lossless, float outerAlpha)
{
    if (!m_document || !layer || layer->n != 4)
        return;
    pixmap* canvas = pixmap_create_in_bbox(colorspace_device_rgb, pixmap_int_bounds(layer));
    if (!canvas)
        return;
    pixmap_clear(canvas);
    if (mask)
        pixmap_paint_with_mask(canvas, layer, mask);
    else if (blend == 0 && !shape)
        pixmap_paint(canvas, layer, raster::unit_byte(alpha));
    else
        blend_pixmap(canvas, layer, raster::unit_byte(alpha), blend, shape ? isolated : 1, shape);
    emitCanvas(canvas, outerAlpha >= 0.0f ? outerAlpha : m_clipList.isEmpty() ? 1.0f : m_clipAlpha, lossless);
    pixmap_release(canvas);
}

void SplashQPainter::emitCanvas(pixmap* canvas, float alpha, bool lossless)
{
    flushWaitingPixels();
    bool visible = false;
    QImage picture = pixmapToQImage(canvas, &visible, raster::unit_byte(alpha));
    if (!visible || picture.isNull())
        return;
    QRectF target(canvas->x, canvas->y, canvas->w, canvas->h);
    if (m_pageRotation != 0)
        target = rotateImageForPage(target, m_pageHeight, m_pageWidth, m_pageRotation, picture);
    if (textClip()) {
        // Shown through the glyphs of the waiting clip-text runs, one
        // ClipImageText object per run, as images and shadings are.
        const QRect r = target.toRect();
        const matrix m{float(canvas->w), 0, 0, float(canvas->h), 0, 0};
        while (textClip())
            flushText(r, picture.copy(), m);
        return;
    }
    ImageRun run;
    run.rect = target;
    run.image = picture;
    run.lossless = lossless;
    m_document->addImage(std::move(run), m_pageIndex);
}

// ---- rasterised paths -----------------------------------------------------------------------

void SplashQPainter::rasterPath(const path* p, int evenOdd, const StrokeStyle* style, matrix ctm,
                                const colorspace* cs, const float* color, float alpha)
{
    makeClipMasks();
    if (!m_raster || !m_raster->dest || boxEmpty(m_raster->scissor))
        return;   // nothing reads the page itself
    const matrix m = matrix_multiply(ctm, m_pageMatrix);
    const float e = matrix_expansion(m);
    if (!finiteMatrix(m) || !(e > 0.0f) || !std::isfinite(e))
        return;
    pixmap* dest = m_raster->dest;
    unsigned char colour[COLORSPACE_MAX_COMPONENTS + 1] = {};
    const int n = dest->n - 1;
    float converted[COLORSPACE_MAX_COMPONENTS] = {};
    if (cs && color && dest->colorspace)
        color_convert(cs, color, dest->colorspace, converted);
    for (int k = 0; k < n; ++k)
        colour[k] = (unsigned char)raster::unit_byte(converted[k]);
    colour[n] = (unsigned char)raster::unit_byte(alpha);
    for (int pass = 0; pass < 2; ++pass) {
        pixmap* target = pass == 0 ? dest : m_raster->shape;
        if (!target)
            break;
        // Rasterising steps the edges down their rows: each pass builds them anew.
        const bbox b = buildEdges(m_raster->edges, m_raster->scissor, p, style, m, e);
        if (boxEmpty(b))
            return;
        edge_list_rasterize(m_raster->edges, !style && evenOdd != 0, b, target, pass == 0 ? colour : colour + n);
        m_layerPixels = true;
    }
}
