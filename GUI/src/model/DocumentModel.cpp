// The document model: its own pages, the font list, the hand-over of loaded
// pages, and the builders through which the loaders fill pages. Each builder
// turns one object the loader describes (a run of glyphs, a path, an image,
// an image seen through glyph outlines, a finished annotation object) into a
// PdfShape and appends it on top of a page, without making it current and
// without undo.
//
// A loader thread never appends to a page: it names its own list for the
// page it runs (setBuildTarget), the builders append there, and the list
// reaches the page whole on the GUI thread (deliverPage, updatePage).

#include "DocumentModel.h"
#include "PathElements.h"

#include "PdfLog.h"
#include "RotateImage.h"
#include "stroke_style.h"
#include "input_bounds.h"

#include <QByteArray>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <iterator>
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

// The calling thread's build target (see DocumentModel::setBuildTarget).
struct BuildTarget {
    int index = -1;
    QList<PdfShape>* objects = nullptr;
    // The list reached DocumentModel::pageObjectBound(): further objects are
    // dropped (the loader keeps the page whole instead where it can).
    bool full = false;
    // Pixels of the transformed pictures made for this page so far.
    std::int64_t placedPixels = 0;
    // Objects made for the page outside `objects` (a diverted build's
    // earlier lists), counted toward the page's object bound.
    int counted = 0;
    // A drawn build (DocumentModel::DrawnBuild): where full lists go, and
    // how many objects went there so far.
    std::function<void(QList<PdfShape>&)> draw;
    int drawn = 0;
};
thread_local BuildTarget t_buildTarget;
// The optional-content group of the objects the calling thread builds.
thread_local OptionalContentPtr t_buildGroup;
// See DocumentModel::setBuildType3Mark.
thread_local quint32 t_type3Mark = 0;

// Counts a transformed picture of width x height against the page being
// built; false when it would take the page past its placed-image pixels.
// Pictures made outside a load (an image the user inserts) are not counted.
bool takePlacedPixels(double width, double height)
{
    if (!t_buildTarget.objects)
        return true;
    const std::int64_t pixels = (std::int64_t(width) + 1) * (std::int64_t(height) + 1);
    if (pixels > bounds::kMaxPagePlacedImagePixels - t_buildTarget.placedPixels)
        return false;
    t_buildTarget.placedPixels += pixels;
    return true;
}

// The image mapped into the placement rectangle: the inverse of the scale
// (1/W, 1/H) followed by the image matrix. False, after the log line
// tooLarge, when the result would be past the placed-image bounds, alone or
// with the pictures the page has made already. A null result of the
// transform falls back to the image unchanged, after the log line
// nullResult when one is given.
bool placeImage(const QImage& image, int W, int H, float a, float b, float c, float d, float e, float f,
                const char* tooLarge, const char* nullResult, QImage* out)
{
    const QTransform scale = QTransform::fromScale(1.0 / W, 1.0 / H);
    const QTransform inverse = (scale * QTransform(a, b, c, d, e, f)).inverted();
    const QRectF box = inverse.mapRect(QRectF(0, 0, image.width(), image.height()));
    if (!bounds::fitsPlacedImage(box.width(), box.height()) || !takePlacedPixels(box.width(), box.height())) {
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

// For a picture placed by the axis-aligned matrix (a, 0, 0, d) into `rect`
// (display axes, y down): whether it shows mirrored left to right
// (`horizontal`) or top to bottom. A picture upright in its rectangle has a
// and d above 0. On a page turned a quarter the rectangle's width is d's
// side, and the picture, already turned with the page, mirrors across the
// other axis.
bool thinSideMirrored(const QRectF& rect, float a, float d, bool horizontal)
{
    const double sa = std::fabs(a), sd = std::fabs(d);
    const bool turned = std::fabs(rect.width() - sd) + std::fabs(rect.height() - sa)
                        < std::fabs(rect.width() - sa) + std::fabs(rect.height() - sd);
    return (horizontal != turned ? a : d) < 0;
}

} // namespace

DocumentModel::DocumentModel(QObject* parent) : QObject(parent) {}

DocumentModel::~DocumentModel()
{
    clearPages(true);
}

void DocumentModel::clearPages(bool freeFontList)
{
    qDeleteAll(m_pages);
    m_pages.clear();
    m_currentPage = -1;
    if (freeFontList)
        freeFonts();
    dropPlacedPictures();
    // Objects delivered for pages that are gone; the loader has stopped.
    dropDeliveries();
    m_keptReported.clear();
}

// ---- pages -------------------------------------------------------------------

int DocumentModel::pageCount() const
{
    return int(m_pages.size());
}

PageModel* DocumentModel::pageModel(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index] : nullptr;
}

int DocumentModel::currentPageIndex() const
{
    return m_currentPage;
}

void DocumentModel::insertPage(double width, double height, float left, float top, float right, float bottom,
                               int index)
{
    auto* p = new PageModel(width, height);
    p->marginBox = page_margin_t{left, top, right, bottom};
    p->pageId = m_nextPageId++;
    if (index < 0 || index > m_pages.size())
        index = int(m_pages.size());
    m_pages.insert(index, p);
}

void DocumentModel::addPage(double width, double height, float left, float top, float right, float bottom)
{
    insertPage(width, height, left, top, right, bottom, -1);
    m_currentPage = int(m_pages.size()) - 1;
}

void DocumentModel::layoutPages(bool) {}

// ---- font list -----------------------------------------------------------------

int DocumentModel::findFont(const QString& name, const QString& familyName)
{
    return fontListFind(&m_fonts, name, familyName);
}

int DocumentModel::findFontWithKey(const QString& name, const QString& familyName, int key)
{
    return fontListFindWithKey(&m_fonts, name, familyName, key);
}

int DocumentModel::findFontByName(const QString& name)
{
    return fontListFindByName(&m_fonts, name);
}

QString DocumentModel::fontName(int index)
{
    return fontListName(&m_fonts, index);
}

QString DocumentModel::fontPostscriptName(int index)
{
    return fontListPostscriptName(&m_fonts, index);
}

QVector<OriginalFontPtr> DocumentModel::fontOriginals() const
{
    // The list functions only read; they take a list they may lock.
    DocFontList* fonts = const_cast<DocFontList*>(&m_fonts);
    const int n = fontListSize(fonts);
    QVector<OriginalFontPtr> originals(n);
    for (int i = 0; i < n; ++i)
        originals[i] = fontListOriginal(fonts, i);
    return originals;
}

QVector<QString> DocumentModel::fontFamilies() const
{
    // The list functions only read; they take a list they may lock.
    DocFontList* fonts = const_cast<DocFontList*>(&m_fonts);
    const int n = fontListSize(fonts);
    QVector<QString> families(n);
    for (int i = 0; i < n; ++i) {
        doc_font_t entry;
        if (fontListEntry(fonts, i, &entry))
            families[i] = entry.familyName;
    }
    return families;
}

int DocumentModel::addEmbeddedFont(const char* data, int length, const QString& name, const QString& familyName,
                                   bool used, int key, OriginalFontPtr original)
{
    return fontListAddEmbedded(&m_fonts, data, length, name, familyName, used, key, std::move(original));
}

int DocumentModel::addMemoryFont(const char* data, int length, const QString& name, const QString& familyName,
                                 bool used)
{
    return fontListAddMemory(&m_fonts, data, length, name, familyName, QString(), used);
}

int DocumentModel::addFontFile(const QString& name, const QString& path)
{
    return fontListAddFile(&m_fonts, name, path);
}

int DocumentModel::addQtFont(const QString& name, const QFont& font)
{
    return fontListAddQFont(&m_fonts, name, font);
}

void DocumentModel::freeFonts()
{
    fontListFree(&m_fonts);
}

// ---- hand-over -------------------------------------------------------------------

void DocumentModel::setBuildOptionalContent(OptionalContentPtr group)
{
    t_buildGroup = std::move(group);
}

OptionalContentPtr DocumentModel::buildOptionalContent()
{
    return t_buildGroup;
}

void DocumentModel::setBuildTarget(int index, QList<PdfShape>* objects)
{
    t_buildTarget.index = objects ? index : -1;
    t_buildTarget.objects = objects;
    t_buildTarget.full = false;
    t_buildTarget.placedPixels = 0;
    t_buildTarget.counted = 0;
    t_buildTarget.draw = nullptr;
    t_buildTarget.drawn = 0;
}

std::int64_t DocumentModel::pageObjectBound()
{
    static const std::int64_t bound = [] {
        bool ok = false;
        const std::int64_t lowered = qEnvironmentVariable("QUILLMARK_PAGE_OBJECT_BOUND").toLongLong(&ok);
        return ok && lowered > 0 && lowered < bounds::kMaxPageObjects ? lowered : bounds::kMaxPageObjects;
    }();
    return bound;
}

DocumentModel::DrawnBuild::DrawnBuild(int index, QList<PdfShape>* objects, std::function<void(QList<PdfShape>&)> draw)
    : m_index(t_buildTarget.index),
      m_objects(t_buildTarget.objects),
      m_full(t_buildTarget.full),
      m_placedPixels(t_buildTarget.placedPixels),
      m_counted(t_buildTarget.counted)
{
    t_buildTarget.index = index;
    t_buildTarget.objects = objects;
    t_buildTarget.full = false;
    t_buildTarget.placedPixels = 0;
    t_buildTarget.counted = 0;
    t_buildTarget.draw = std::move(draw);
    t_buildTarget.drawn = 0;
}

DocumentModel::DrawnBuild::~DrawnBuild()
{
    t_buildTarget.index = m_index;
    t_buildTarget.objects = m_objects;
    t_buildTarget.full = m_full;
    t_buildTarget.placedPixels = m_placedPixels;
    t_buildTarget.counted = m_counted;
    t_buildTarget.draw = nullptr;
    t_buildTarget.drawn = 0;
}

DocumentModel::DivertedBuild::DivertedBuild(int index, QList<PdfShape>* objects, int countedBefore)
    : m_index(t_buildTarget.index),
      m_objects(t_buildTarget.objects),
      m_full(t_buildTarget.full),
      m_placedPixels(t_buildTarget.placedPixels),
      m_counted(t_buildTarget.counted)
{
    const int outer = m_objects ? int(m_objects->size()) + m_counted : 0;
    t_buildTarget.index = index;
    t_buildTarget.objects = objects;
    t_buildTarget.full = false;
    t_buildTarget.counted = outer + std::max(0, countedBefore);
}

DocumentModel::DivertedBuild::~DivertedBuild()
{
    const std::int64_t pixels = t_buildTarget.placedPixels;
    t_buildTarget.index = m_index;
    t_buildTarget.objects = m_objects;
    t_buildTarget.full = m_full;
    t_buildTarget.placedPixels = m_objects ? pixels : m_placedPixels;
    t_buildTarget.counted = m_counted;
}

bool DocumentModel::buildTargetFull()
{
    return t_buildTarget.objects && t_buildTarget.full;
}

int DocumentModel::builtObjectCount()
{
    return t_buildTarget.objects ? t_buildTarget.drawn + int(t_buildTarget.objects->size()) : -1;
}

void DocumentModel::dropBuiltAfter(int count)
{
    // Objects already drawn stay drawn.
    count = std::max(0, count - t_buildTarget.drawn);
    if (t_buildTarget.objects && t_buildTarget.objects->size() > count)
        t_buildTarget.objects->resize(count);
}

void DocumentModel::setBuildType3Mark(quint32 mark)
{
    t_type3Mark = mark;
}

quint32 DocumentModel::buildType3Mark()
{
    return t_type3Mark;
}

void DocumentModel::moveLastBuiltTo(int position)
{
    QList<PdfShape>* objects = t_buildTarget.objects;
    if (position >= 0)
        position = std::max(0, position - t_buildTarget.drawn);
    if (objects && position >= 0 && position < objects->size() - 1)
        objects->move(objects->size() - 1, position);
}

void DocumentModel::deliverPage(int index, QList<PdfShape> objects)
{
    // The list has its final size now; the growth reserve would stay with
    // the page for good.
    if (objects.size() <= kSqueezedObjectsLimit)
        objects.squeeze();
    handOver(index, std::move(objects));
}

void DocumentModel::deliverBuilt(int index, QList<PdfShape>& built)
{
    QList<PdfShape> objects;
    if (built.size() > kSqueezedObjectsLimit) {
        objects = std::move(built);
        built = QList<PdfShape>();
    } else {
        // Allocated for exactly this many objects.
        objects = QList<PdfShape>(std::make_move_iterator(built.begin()), std::make_move_iterator(built.end()));
        built.clear();
    }
    handOver(index, std::move(objects));
}

void DocumentModel::handOver(int index, QList<PdfShape> objects)
{
    std::lock_guard<std::mutex> lock(m_handOverLock);
    QList<PdfShape>& waiting = m_delivered[index];
    if (waiting.isEmpty())
        waiting = std::move(objects);
    else
        waiting.append(std::move(objects));
}

bool DocumentModel::takeDelivered(int index, QList<PdfShape>* objects)
{
    std::lock_guard<std::mutex> lock(m_handOverLock);
    auto it = m_delivered.find(index);
    if (it == m_delivered.end())
        return false;
    *objects = std::move(it.value());
    m_delivered.erase(it);
    return true;
}

bool DocumentModel::hasDeliveries() const
{
    std::lock_guard<std::mutex> lock(m_handOverLock);
    return !m_delivered.isEmpty();
}

void DocumentModel::dropDeliveries()
{
    std::lock_guard<std::mutex> lock(m_handOverLock);
    m_delivered.clear();
    m_cutShort.clear();
    m_keptWhole.clear();
}

void DocumentModel::dropPlacedPictures()
{
    m_placed.clear();
}

bool DocumentModel::takeCutShort(int index)
{
    std::lock_guard<std::mutex> lock(m_handOverLock);
    return m_cutShort.remove(index);
}

void DocumentModel::keepBuiltPageWhole(int index)
{
    if (t_buildTarget.objects && t_buildTarget.index == index) {
        t_buildTarget.objects->clear();
        t_buildTarget.full = false;
        t_buildTarget.counted = 0;
    }
    std::lock_guard<std::mutex> lock(m_handOverLock);
    m_cutShort.remove(index);
    m_keptWhole.insert(index);
}

bool DocumentModel::takeKeptWhole(int index)
{
    std::lock_guard<std::mutex> lock(m_handOverLock);
    return m_keptWhole.remove(index);
}

void DocumentModel::reportKeptPages()
{
    QList<int> kept, cut;
    for (int i = 0; i < pageCount(); ++i) {
        const PageModel* p = pageModel(i);
        if (!p || !(p->keptWhole || p->objectsCutShort) || m_keptReported.contains(p->pageId))
            continue;
        m_keptReported.insert(p->pageId);
        (p->keptWhole ? kept : cut).append(i);
    }
    if (!kept.isEmpty() || !cut.isEmpty())
        emit pagesKeptWhole(kept, cut);
}

bool DocumentModel::updatePage(int index)
{
    PageModel* p = pageModel(index);
    if (!p)
        return false;
    QList<PdfShape> objects;
    const bool delivered = takeDelivered(index, &objects);
    if (!delivered && p->loaded)
        return false;
    p->takeObjects(std::move(objects));
    if (takeCutShort(index))
        p->objectsCutShort = true;
    if (takeKeptWhole(index))
        p->keptWhole = true;
    p->loaded = true;
    return true;
}

// ---- builders ----------------------------------------------------------------------

PageModel* DocumentModel::builderPage(int index, bool currentAllowed) const
{
    if (index < 0 && currentAllowed)
        index = currentPageIndex();
    return pageModel(index);
}

bool DocumentModel::canBuild(int index, bool currentAllowed) const
{
    if (t_buildTarget.objects) {
        // A loader names only the page it builds.
        Q_ASSERT_X(t_buildTarget.index == index, "DocumentModel",
                   "a builder named a page other than the thread's build target");
        if (t_buildTarget.index != index) {
            pdfLog("DocumentModel : object for a page other than the one being built dropped");
            return false;
        }
        return true;
    }
    return builderPage(index, currentAllowed) != nullptr;
}

bool DocumentModel::addBuilt(int index, bool currentAllowed, PdfShape& shape)
{
    if (!canBuild(index, currentAllowed))
        return false;
    if (t_buildGroup && !shape.optionalContent)
        shape.optionalContent = t_buildGroup;
    if (t_buildTarget.objects) {
        if (t_buildTarget.draw) {
            // A drawn build holds a chunk at a time and has no object bound.
            if (t_buildTarget.objects->size() >= kDrawnChunk) {
                t_buildTarget.drawn += int(t_buildTarget.objects->size());
                t_buildTarget.draw(*t_buildTarget.objects);
                t_buildTarget.objects->clear();
            }
        } else if (t_buildTarget.objects->size() + t_buildTarget.counted >= pageObjectBound()) {
            if (!t_buildTarget.full) {
                t_buildTarget.full = true;
                pdfLog(("page has more than " + QByteArray::number(qint64(pageObjectBound()))
                        + " objects: the page is kept as the file has it").constData());
                std::lock_guard<std::mutex> lock(m_handOverLock);
                m_cutShort.insert(index);
            }
            return false;
        }
        if (t_type3Mark != 0)
            shape.type3Mark = t_type3Mark;
        t_buildTarget.objects->append(std::move(shape));
        return true;
    }
    builderPage(index, currentAllowed)->appendObject(std::move(shape));
    return true;
}

QRectF DocumentModel::pathShapeRect(const QPainterPath& path, int penWidth)
{
    const int half = (penWidth + 1) / 2;
    const QRectF r = path.controlPointRect();
    const int tx = truncated(r.x() - half);
    const int ty = truncated(r.y() - half);
    return QRectF(double(tx) - 5, double(ty) - 5, 11.0 + truncated(r.width() + penWidth + 1),
                  11.0 + truncated(r.height() + penWidth + 1));
}

void DocumentModel::addText(TextRun run, int index)
{
    if (!canBuild(index, true))
        return;
    const QRect& b = run.box;
    PdfShape s(PdfShape::Text, run.fill, QString(),
               QRectF(b.left(), b.top(), double(b.right()) + 1 - b.left(), double(b.bottom()) + 1 - b.top()));
    s.text = std::move(run.text);
    s.unzoomedClipPath = std::move(run.clip);
    s.softMask = std::move(run.softMask);
    s.fillColor = run.fill;
    s.strokeColor = run.stroke;
    s.zoom = 1.0;
    // A font index the list does not hold leaves the run without a font,
    // which is not drawn, instead of pointing at nothing.
    FT_Face face = fontListFace(&m_fonts, run.fontIndex);
    s.setFont(face, face ? run.fontIndex : -1);
    const PdfShape::TextMatrix& m = run.matrix;
    s.setTextMatrix(m.a, m.b, m.c, m.d, m.e, m.f);
    s.alpha = quint8(qRound(qBound(0.0, run.alpha, 1.0) * 255));
    s.strokeAlpha = quint8(qRound(qBound(0.0, run.strokeAlpha, 1.0) * 255));
    s.selected = false;
    s.lineWidth = run.lineWidth;
    s.setFontSize(run.fontSize, false);
    s.glyphPositions = std::move(run.positions);
    s.glyphIds = std::move(run.glyphIds);
    s.renderMode = run.renderMode;
    s.narrowGlyphs = run.narrowGlyphs;
    s.bold = false;
    s.annotKey = run.annotKey;
    // The pictures the font's procedures drew for these glyphs were built
    // just before the run (it is handed over once its glyphs are shown).
    if (run.type3Mark != 0 && t_buildTarget.objects && t_type3Mark == 0) {
        const QList<PdfShape>& built = *t_buildTarget.objects;
        QList<qsizetype> pictures;
        for (qsizetype k = built.size() - 1; k >= 0 && built[k].type3Mark == run.type3Mark; --k)
            pictures.prepend(k);
        s.type3Mark = run.type3Mark;
        s.type3Check = type3GroupDigest(s, built, pictures);
    }
    addBuilt(index, true, s);
}

void DocumentModel::addPathShape(const StrokeStyle* stroke, double scale, int annotGroup,
                                 const QPainterPath& path, const QPainterPath& clip, const QBrush& brush,
                                 const QPen& pen, int index)
{
    if (!canBuild(index, true))
        return;
    PdfShape s(PdfShape::Path, QColor(Qt::black), QString(), pathShapeRect(path, pen.width()));
    if (stroke)
        s.setStrokeStyle(*stroke, scale);
    s.setClipPath(clip);
    // Paths drawn one after another mostly paint alike (a plot's markers,
    // a map's areas), and an outline filled and stroked makes two objects
    // of one outline: the last outline, pen and brush made on this thread
    // are shared when they are the same, instead of a record of each per
    // object.
    thread_local QPainterPath lastPath;
    thread_local QPen lastPen;
    thread_local QBrush lastBrush;
    // A stroke's outline has no fill rule that counts: it shares the
    // outline of the fill before it whatever that fill's rule.
    if (!samePathElements(path, lastPath, brush.style() != Qt::NoBrush, std::numeric_limits<int>::max()))
        lastPath = path;
    if (!(pen == lastPen))
        lastPen = pen;
    if (!(brush == lastBrush))
        lastBrush = brush;
    s.setPath(lastPath);
    s.pen = lastPen;
    s.brush = lastBrush;
    s.annotKey = annotGroup;
    addBuilt(index, true, s);
}

void DocumentModel::addImage(ImageRun run, int index, bool activate)
{
    if (!run.placed) {
        // A picture already upright in its rectangle.
        if (index < 0 && !t_buildTarget.objects)
            index = currentPageIndex();
        if (!canBuild(index, false))
            return;
        PdfShape s(PdfShape::Image, QColor(Qt::black), QString(), run.rect);
        s.unzoomedClipPath = std::move(run.clip);
        s.setImage(run.image);
        if (run.lossless) {
            auto kept = std::make_shared<FilePicture>();
            kept->key = run.image.cacheKey();
            s.filePicture = std::move(kept);
        }
        addBuilt(index, false, s);
        if (activate)
            emit imagePlaced(index);
        return;
    }
    if (run.image.isNull())
        return;
    if (!canBuild(index, true))
        return;
    const QRectF& rect = run.rect;
    const PdfShape::TextMatrix& m = run.matrix;
    PictureTurn turn;
    if (run.pageTurn >= 0 && turnOfImageMatrix(m.a, m.b, m.c, m.d, &turn)) {
        // Turned, mirrored or upright, at any scale: the picture is the
        // decoded one with its pixels moved, made once per source and turn,
        // and the painter stretches it over its rectangle.
        turn = composeTurns(turn, pageTurn(run.pageTurn));
        addTurnedImage(std::move(run), turn, index);
        return;
    }
    if (run.pageTurn >= 0 && run.onPage) {
        addSlantedImage(std::move(run), index);
        return;
    }
    if (run.pageTurn > 0)
        run.image = rotateImage(run.image, run.pageTurn);
    const QImage& image = run.image;
    PdfShape s(PdfShape::Image, run.fill, QString(), rect);
    if (run.mask) {
        // The mask keeps its colour for painting and for the writer.
        s.isMask = true;
        s.fillColor = run.fill;
    }
    const int W = rect.width() > 1 ? truncated(rect.width()) : 1;
    const int H = rect.height() > 1 ? truncated(rect.height()) : 1;
    const int ra = truncated(m.a), rb = truncated(m.b), rc = truncated(m.c), rd = truncated(m.d);

    QImage picture;
    // A turned or transformed picture is made at the first use of its
    // source at this shape; later uses share it.
    const auto shared = [&](auto make) {
        const PlacementShape shape = placementShape(image, m.a, m.b, m.c, m.d, W, H);
        picture = m_placed.find(shape);
        if (!picture.isNull())
            return true;
        if (!make())
            return false;
        m_placed.keep(shape, picture);
        return true;
    };
    const bool axisAligned = rb == 0 && rc == 0;
    if (m.b == 0 && m.c == 0 && (std::fabs(m.a) < 1 || std::fabs(m.d) < 1)) {
        // Thinner than a page unit one way (a table rule drawn as a one-pixel
        // stencil stretched along it): the picture keeps its own pixels, only
        // mirrored as the matrix mirrors it; the painter gives it whole
        // pixels on the screen.
        const bool mirrorH = thinSideMirrored(rect, m.a, m.d, true);
        const bool mirrorV = thinSideMirrored(rect, m.a, m.d, false);
        if (!mirrorH && !mirrorV)
            picture = image;
        else
            shared([&] { picture = image.mirrored(mirrorH, mirrorV); return !picture.isNull(); });
    } else if (axisAligned && ra == W && (rd == H || rd == 0))
        picture = image;
    else if (axisAligned && ra == -H && rd == -W)
        shared([&] { picture = rotateImage(image, 180); return true; });
    else if (axisAligned && ra == H && rd == W)
        picture = image;
    else if (ra == 1 && axisAligned && rd == -1)
        picture = image;
    else if (!shared([&] {
                 return placeImage(image, W, H, m.a, m.b, m.c, m.d, m.e, m.f, "Document::addPDFImageData w||h > max",
                                   "addPDFImageData:: image is null ", &picture);
             }))
        return;
    s.setImage(picture);
    if (run.fromFile && !run.mask) {
        // Resampled into its placement, the picture is no longer the
        // image's samples: a save writes the picture, without loss.
        auto kept = std::make_shared<FilePicture>();
        kept->key = picture.cacheKey();
        s.filePicture = std::move(kept);
    }
    s.unzoomedClipPath = std::move(run.clip);
    s.blocky = !run.interpolate;
    // Only a picture taken as it was drawn can be drawn again the same way.
    if (picture.cacheKey() == image.cacheKey() && picture.size() == image.size())
        s.pictureSource = std::move(run.source);
    s.annotKey = run.annotKey;
    addBuilt(index, true, s);
}

void DocumentModel::addTurnedImage(ImageRun run, PictureTurn turn, int index)
{
    QImage picture;
    const QImage& image = run.image;
    if (turn == PictureTurn {}) {
        picture = image;
    } else {
        // Keyed apart from resampled placements, whose sizes are never
        // negative.
        const PlacementShape shape = placementShape(image, 0, 0, 0, 0, -1, turn.quarters + (turn.upsideDown ? 4 : 0));
        picture = m_placed.find(shape);
        if (picture.isNull()) {
            picture = turnedPicture(image, turn);
            if (picture.isNull())
                return;
            m_placed.keep(shape, picture);
        }
    }
    PdfShape s(PdfShape::Image, run.fill, QString(), run.rect);
    s.isMask = run.mask;
    s.setImage(picture);
    if (run.fromFile) {
        auto kept = std::make_shared<FilePicture>();
        kept->key = picture.cacheKey();
        kept->turn = turn;
        kept->original = std::move(run.original);
        kept->opacity = run.opacity;
        s.filePicture = std::move(kept);
    }
    s.unzoomedClipPath = std::move(run.clip);
    s.blocky = !run.interpolate;
    if (turn == PictureTurn {})
        s.pictureSource = std::move(run.source);
    s.annotKey = run.annotKey;
    addBuilt(index, true, s);
}

void DocumentModel::addSlantedImage(ImageRun run, int index)
{
    // The rectangle is the box around the slanted picture; a placement
    // that folds the picture to a line or a point shows nothing.
    const QRectF& rect = run.rect;
    if (!(rect.width() > 0 && rect.height() > 0) || !run.onPage->isInvertible())
        return;
    PdfShape s(PdfShape::Image, run.fill, QString(), rect);
    s.isMask = run.mask;
    s.setImage(run.image);
    s.setPictureInBox(*run.onPage * QTransform::fromTranslate(-rect.x(), -rect.y())
                      * QTransform::fromScale(1.0 / rect.width(), 1.0 / rect.height()));
    if (run.fromFile) {
        auto kept = std::make_shared<FilePicture>();
        kept->key = run.image.cacheKey();
        kept->original = std::move(run.original);
        kept->opacity = run.opacity;
        s.filePicture = std::move(kept);
    }
    s.unzoomedClipPath = std::move(run.clip);
    s.blocky = !run.interpolate;
    s.annotKey = run.annotKey;
    addBuilt(index, true, s);
}

void DocumentModel::addClipImageText(ClipImageTextRun run, int index)
{
    if (run.image.isNull())
        return;
    if (!canBuild(index, false))
        return;
    const QRectF& rect = run.rect;
    const PdfShape::TextMatrix& im = run.imageMatrix;
    PdfShape s(PdfShape::ClipImageText, QColor(Qt::black), QString(), rect);
    s.unzoomedClipPath = std::move(run.clip);
    const int W = rect.width() > 1 ? rounded(rect.width()) : 1;
    const int H = rect.height() > 1 ? rounded(rect.height()) : 1;
    const int ra = rounded(im.a), rb = rounded(im.b), rc = rounded(im.c), rd = rounded(im.d);

    QImage picture;
    const bool axisAligned = rb == 0 && rc == 0;
    if (axisAligned && ((ra == W && rd == H) || (ra == H && rd == W)))
        picture = run.image;
    else if (axisAligned && ra == -H && rd == -W)
        picture = rotateImage(run.image, 180);
    else if (!placeImage(run.image, W, H, im.a, im.b, im.c, im.d, im.e, im.f,
                         "Document::addClipImageTextShape w||h > max", nullptr, &picture))
        return;
    s.setImage(picture);
    s.setFontSize(run.fontSize, false);
    FT_Face face = fontListFace(&m_fonts, run.fontIndex);
    s.setFont(face, face ? run.fontIndex : -1);
    s.text = std::move(run.text);
    s.glyphPositions = std::move(run.positions);
    s.glyphIds = std::move(run.glyphIds);
    const PdfShape::TextMatrix& t = run.textMatrix;
    s.setTextMatrix(t.a, t.b, t.c, t.d, t.e, t.f);
    addBuilt(index, false, s);
}

void DocumentModel::addShape(PdfShape shape, int index)
{
    addBuilt(index, true, shape);
}

void DocumentModel::setShapeRectByKey(int annotGroup, int index, double x, double y, double width, double height)
{
    if (t_buildTarget.objects) {
        if (canBuild(index, false))
            PageModel::setShapeRectByKey(*t_buildTarget.objects, annotGroup, x, y, width, height);
    } else if (PageModel* p = pageModel(index)) {
        p->setShapeRectByKey(annotGroup, x, y, width, height);
    }
}

void DocumentModel::renameAttachment(const QString& description, int number)
{
    // A loader renames in the page it builds; the GUI thread in the pages
    // that have been handed over.
    if (t_buildTarget.objects) {
        PageModel::renameAttachment(*t_buildTarget.objects, description, number);
        return;
    }
    for (int i = 0; i < pageCount(); ++i) {
        PageModel* p = pageModel(i);
        if (p->loaded && p->renameAttachment(description, number))
            return;
    }
}

qint32 DocumentModel::permissionFlags(const file_settings_t& o)
{
    qint32 flags = 0;
    if (o.print) flags += 4;
    if (o.edit) flags += 8;
    if (o.copy) flags += 16;
    if (o.editnotes) flags += 32;
    if (!o.fillandsign) flags += 0x100;
    if (!o.accessible) flags += 0x200;
    if (!o.assemble) flags += 0x400;
    if (!o.highprint) flags += 0x800;
    return flags;
}
