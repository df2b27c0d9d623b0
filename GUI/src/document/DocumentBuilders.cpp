// The builders through which the loaders fill pages: each turns one object
// the loader describes (a run of glyphs, a path, an image, an image seen
// through glyph outlines, a finished annotation object) into a PdfShape and
// appends it on top of a page, without making it current and without undo.
//
// A loader thread never appends to a page: it names its own list for the
// page it runs (setBuildTarget), the builders append there, and the list
// reaches the page whole on the GUI thread (deliverPage, updatePage).

#include "Document.h"

#include "DocPage.h"
#include "PdfLog.h"
#include "RotateImage.h"
#include "stroke_style.h"
#include "input_bounds.h"

#include <QTransform>

#include <limits>
#include <utility>

namespace {

// Truncation toward zero that stays defined for values outside int (NaN
// gives 0, the rest is clamped), since coordinates come from the file.
int truncated(double v)
{
    if (!(v == v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

// qRound with the same clamping.
int rounded(double v)
{
    if (!(v == v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()) || v <= double(std::numeric_limits<int>::min()))
        return truncated(v);
    return qRound(v);
}

// The image mapped into the placement rectangle: the inverse of the scale
// (1/W, 1/H) followed by the image matrix. False, after the log line
// tooLarge, when the result would be past the placed-image bounds. A null
// result of the transform falls back to the image unchanged, after the log
// line nullResult when one is given.
bool placeImage(const QImage& image, int W, int H, float a, float b, float c, float d, float e, float f,
                const char* tooLarge, const char* nullResult, QImage* out)
{
    const QTransform scale = QTransform::fromScale(1.0 / W, 1.0 / H);
    const QTransform inverse = (scale * QTransform(a, b, c, d, e, f)).inverted();
    const QRectF box = inverse.mapRect(QRectF(0, 0, image.width(), image.height()));
    if (!bounds::fitsPlacedImage(box.width(), box.height())) {
        pdfLog(tooLarge);
        return false;
    }
    *out = image.transformed(inverse, Qt::FastTransformation);
    if (out->isNull()) {
        if (nullResult)
            pdfLog(nullResult);
        *out = image;
    }
    return true;
}

// The calling thread's build target (see Document::setBuildTarget).
struct BuildTarget {
    int index = -1;
    QList<PdfShape>* objects = nullptr;
};
thread_local BuildTarget t_buildTarget;

QList<PdfShape>* targetFor(int index)
{
    return t_buildTarget.objects && t_buildTarget.index == index ? t_buildTarget.objects : nullptr;
}

} // namespace

void Document::setBuildTarget(int index, QList<PdfShape>* objects)
{
    t_buildTarget.index = objects ? index : -1;
    t_buildTarget.objects = objects;
}

void Document::deliverPage(int index, QList<PdfShape> objects)
{
    // The list has its final size now; the growth reserve would stay with
    // the page for good.
    objects.squeeze();
    std::lock_guard<std::mutex> lock(m_handOverLock);
    QList<PdfShape>& waiting = m_delivered[index];
    if (waiting.isEmpty())
        waiting = std::move(objects);
    else
        waiting.append(std::move(objects));
}

bool Document::updatePage(int index)
{
    DocPage* p = page(index);
    if (!p)
        return false;
    QList<PdfShape> objects;
    bool delivered = false;
    {
        std::lock_guard<std::mutex> lock(m_handOverLock);
        auto it = m_delivered.find(index);
        if (it != m_delivered.end()) {
            objects = std::move(it.value());
            m_delivered.erase(it);
            delivered = true;
        }
    }
    if (!delivered && p->loaded)
        return false;
    p->takeObjects(std::move(objects));
    p->loaded = true;
    p->setZoom(zoom, false);
    p->repaint();
    return true;
}

bool Document::addBuilt(int index, bool currentAllowed, PdfShape& shape)
{
    if (QList<PdfShape>* objects = targetFor(index)) {
        objects->append(std::move(shape));
        return true;
    }
    DocPage* p = builderPage(index, currentAllowed);
    if (!p)
        return false;
    p->addShape(shape, false);
    return true;
}

DocPage* Document::builderPage(int index, bool currentAllowed) const
{
    if (index < 0 && currentAllowed)
        index = currentPage;
    return page(index);
}

QRectF Document::pathShapeRect(const QPainterPath& path, int penWidth)
{
    const int half = (penWidth + 1) / 2;
    const QRectF r = path.controlPointRect();
    const int tx = truncated(r.x() - half);
    const int ty = truncated(r.y() - half);
    return QRectF(double(tx) - 5, double(ty) - 5, 11.0 + truncated(r.width() + penWidth + 1),
                  11.0 + truncated(r.height() + penWidth + 1));
}

void Document::addTextShape(const QPainterPath& clip, double lineWidth, float a, float b, float c,
                            float d, float e, float f, int x0, int y0, int x1, int y1, const QString& text,
                            const QColor& fill, const QColor& stroke, int fontIndex, int fontSize,
                            const QList<glyph_pos_t>& positions, const QList<int>& glyphIds,
                            double alpha, int index, int renderMode)
{
    if (!targetFor(index) && !builderPage(index, true))
        return;
    PdfShape s(PdfShape::Text, fill, text,
               QRectF(x0, y0, double(x1) + 1 - x0, double(y1) + 1 - y0));
    s.setClipPath(clip);
    s.fillColor = fill;
    s.strokeColor = stroke;
    s.zoom = 1.0;
    // A font index the list does not hold leaves the run without a font,
    // which is not drawn, instead of pointing at nothing.
    FT_Face face = fontListFace(&fonts, fontIndex);
    s.setFont(face, face ? fontIndex : -1);
    s.setTextMatrix(a, b, c, d, e, f);
    s.alpha = quint8(qRound(qBound(0.0, alpha, 1.0) * 255));
    s.selected = false;
    s.lineWidth = lineWidth;
    s.setFontSize(fontSize, false);
    s.glyphPositions = positions;
    s.glyphIds = glyphIds;
    s.renderMode = renderMode;
    s.bold = false;
    addBuilt(index, true, s);
}

void Document::addPathShape(const StrokeStyle* stroke, double scale, int annotGroup,
                            const QPainterPath& path, const QPainterPath& clip, const QBrush& brush,
                            const QPen& pen, int index)
{
    if (!targetFor(index) && !builderPage(index, true))
        return;
    PdfShape s(PdfShape::Path, QColor(Qt::black), QString(), pathShapeRect(path, pen.width()));
    if (stroke)
        s.setStrokeStyle(*stroke, scale);
    s.setPath(path);
    s.setClipPath(clip);
    s.pen = pen;
    s.brush = brush;
    s.annotKey = annotGroup;
    addBuilt(index, true, s);
}

void Document::addImageShape(const QPainterPath& clip, QRectF rect, const QImage& image, int index,
                             bool activate)
{
    if (index < 0)
        index = currentPage;
    if (!targetFor(index) && !page(index))
        return;
    PdfShape s(PdfShape::Image, QColor(Qt::black), QString(), rect);
    s.setClipPath(clip);
    s.setImage(image);
    addBuilt(index, false, s);
    if (activate)
        emit needReloadDoc(index);
}

void Document::addPDFImageData(const QPainterPath& clip, QRectF rect, const QImage& image, int index,
                               float a, float b, float c, float d, float e, float f, bool imageMask,
                               const QColor& fill, OriginalImagePtr original)
{
    if (image.isNull())
        return;
    if (!targetFor(index) && !builderPage(index, true))
        return;
    PdfShape s(PdfShape::Image, fill, QString(), rect);
    if (imageMask) {
        // The mask keeps its colour for painting and for the writer.
        s.isMask = true;
        s.fillColor = fill;
    }
    const int W = rect.width() > 1 ? truncated(rect.width()) : 1;
    const int H = rect.height() > 1 ? truncated(rect.height()) : 1;
    const int ra = truncated(a), rb = truncated(b), rc = truncated(c), rd = truncated(d);

    QImage picture;
    const bool axisAligned = rb == 0 && rc == 0;
    if (axisAligned && ra == W && (rd == H || rd == 0))
        picture = image;
    else if (axisAligned && ra == -H && rd == -W)
        picture = rotateImage(image, 180);
    else if (axisAligned && ra == H && rd == W)
        picture = image;
    else if (ra == 1 && axisAligned && rd == -1)
        picture = image;
    else if (!placeImage(image, W, H, a, b, c, d, e, f, "Document::addPDFImageData w||h > max",
                             "addPDFImageData:: image is null ", &picture))
        return;
    s.setImage(picture);
    // The file's own stream stands for the picture when the picture is its
    // rows as they are (or upside down), placed without a turn.
    if (original && !imageMask && image.width() == original->width && image.height() == original->height) {
        const bool upright = picture.cacheKey() == image.cacheKey();
        const bool flipped = !upright && b == 0 && c == 0 && a > 0 && d < 0 && ra == W && rd == -H
                             && picture.size() == image.size();
        if (upright || flipped) {
            auto kept = std::make_shared<OriginalImage>(*original);
            kept->pictureKey = picture.cacheKey();
            kept->flipped = flipped;
            s.original = std::move(kept);
        }
    }
    s.setClipPath(clip);
    addBuilt(index, true, s);
}

void Document::addClipImageTextShape(const QString& text, const QPainterPath& clip, QRectF rect,
                                     const QImage& image, int index, float ia, float ib, float ic,
                                     float id, float ie, float if_, float a, float b, float c, float d,
                                     float e, float f, int fontSize, const QList<glyph_pos_t>& positions,
                                     const QList<int>& glyphIds, int fontIndex)
{
    if (image.isNull())
        return;
    if (!targetFor(index) && !page(index))
        return;
    PdfShape s(PdfShape::ClipImageText, QColor(Qt::black), QString(), rect);
    s.setClipPath(clip);
    const int W = rect.width() > 1 ? rounded(rect.width()) : 1;
    const int H = rect.height() > 1 ? rounded(rect.height()) : 1;
    const int ra = rounded(ia), rb = rounded(ib), rc = rounded(ic), rd = rounded(id);

    QImage picture;
    const bool axisAligned = rb == 0 && rc == 0;
    if (axisAligned && ((ra == W && rd == H) || (ra == H && rd == W)))
        picture = image;
    else if (axisAligned && ra == -H && rd == -W)
        picture = rotateImage(image, 180);
    else if (!placeImage(image, W, H, ia, ib, ic, id, ie, if_, "Document::addClipImageTextShape w||h > max",
                             nullptr, &picture))
        return;
    s.setImage(picture);
    s.setFontSize(fontSize, false);
    FT_Face face = fontListFace(&fonts, fontIndex);
    s.setFont(face, face ? fontIndex : -1);
    s.text = text;
    s.glyphPositions = positions;
    s.glyphIds = glyphIds;
    s.setTextMatrix(a, b, c, d, e, f);
    addBuilt(index, false, s);
}

void Document::addShape(const PdfShape& shape, int index)
{
    PdfShape copy = shape;
    addBuilt(index, true, copy);
}

void Document::setShapeRectByKey(int annotGroup, int index, double x, double y, double width,
                                 double height)
{
    if (QList<PdfShape>* objects = targetFor(index))
        DocPage::setShapeRectByKey(*objects, annotGroup, x, y, width, height);
    else if (DocPage* p = page(index))
        p->setShapeRectByKey(annotGroup, x, y, width, height);
}

void Document::renameAttachment(const QString& description, int number)
{
    // A loader renames in the page it builds; the GUI thread in the pages
    // that have been handed over.
    if (t_buildTarget.objects) {
        DocPage::renameAttachment(*t_buildTarget.objects, description, number);
        return;
    }
    for (DocPage* p : pages) {
        if (p->loaded && p->renameAttachment(description, number))
            return;
    }
}
