// Records of the pictures one drawing made, and the Image objects placed
// from them at each use (see DevicePictures.h).

#include "SplashQPainter.h"

#include "DeviceConvert.h"
#include "DevicePictures.h"
#include "DocumentModel.h"

#include <QHashFunctions>

#include <cstring>

bool SplashQPainter::canRecordPictures() const
{
    return m_document && !m_record && !annotationPass && !textClip() && atPageLevel()
           && !(m_raster && m_raster->shape) && DocumentModel::builtObjectCount() >= 0;
}

quint64 SplashQPainter::pictureStateKey() const
{
    const float alpha = m_clipList.isEmpty() ? 1.0f : m_clipAlpha;
    quint32 alphaBits = 0;
    std::memcpy(&alphaBits, &alpha, sizeof alphaBits);
    // The page's exact size: a picture placed on a page of another size
    // (by a fraction of a unit) lands elsewhere once turned.
    const quint64 page = quint64(quint32(qHashMulti(0, m_pageWidth, m_pageHeight)));
    return (page << 32) ^ (quint64(m_pageRotation) << 30) ^ alphaBits;
}

void SplashQPainter::beginPictureRecord()
{
    delete m_record;
    m_record = new OpenRecord;
    m_record->objectsBefore = DocumentModel::builtObjectCount();
    m_record->pendingTextBefore = pendingTextCount();
    m_record->layersBefore = layerDepth();
    m_record->rasterPendingBefore = m_rasterPending;
    m_record->clip = m_clipOutline;
}

bool SplashQPainter::endPictureRecord(PictureRecord* record)
{
    OpenRecord* r = m_record;
    m_record = nullptr;
    if (!r)
        return false;
    const bool usable = r->usable && record && DocumentModel::builtObjectCount() == r->objectsBefore
                        && pendingTextCount() == r->pendingTextBefore && layerDepth() == r->layersBefore
                        && m_rasterPending == r->rasterPendingBefore;
    if (usable) {
        record->pictures = std::move(r->pictures);
    } else {
        // What the drawing made besides its pictures is taken back: it is
        // drawn again as it is.
        DocumentModel::dropBuiltAfter(r->objectsBefore);
        dropTextClipsAfter(r->pendingTextBefore);
        m_rasterPending = r->rasterPendingBefore;
    }
    delete r;
    return usable;
}

void SplashQPainter::repeatPictures(const PictureRecord& record, float originX, float originY)
{
    if (!m_document)
        return;
    flushWaitingPixels();
    for (const RecordedPicture& p : record.pictures) {
        // The origin is added last, as the drawing's own matrices add it.
        matrix ctm = p.ctm;
        ctm.e += originX;
        ctm.f += originY;
        QRectF target = imageTarget(ctm);
        if (m_pageRotation != 0)
            target = pageRotateRect(target, m_pageHeight, m_pageWidth, m_pageRotation);
        // Outside the text areas nothing shows.
        bool none = false;
        const QPainterPath clip = objectClip(&none);
        if (none)
            return;
        ImageRun run;
        run.clip = clip;
        run.rect = target;
        run.image = p.image;
        run.placed = true;
        run.matrix = {ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f};
        run.mask = p.mask;
        run.fill = p.fill;
        run.interpolate = p.interpolate;
        run.fromFile = p.fromFile;
        run.pageTurn = p.pageTurn;
        if (p.pageTurn >= 0)
            run.onPage = imageOnPage(ctm);
        m_document->addImage(std::move(run), m_pageIndex);
    }
}

void SplashQPainter::addImageRun(ImageRun run, matrix ctm)
{
    // A picture of an annotation's appearance belongs to that annotation.
    run.annotKey = annotKey;
    if (!m_record) {
        flushWaitingPixels();
        m_document->addImage(std::move(run), m_pageIndex);
        return;
    }
    // While a record is open the picture is only kept. A stencil, or an
    // inline image (whose bytes its record holds), repeated is written from
    // its pixels, identical ones once. A picture that stands for a stream
    // of its file, or drawn under a clip of the drawing's own, cannot be
    // repeated.
    const bool held = run.original && !run.original->streams.isEmpty() && !run.original->streams.last().held.isEmpty();
    if (run.mask || held)
        run.original.reset();
    if (run.original || run.clip != m_record->clip) {
        m_record->usable = false;
        return;
    }
    RecordedPicture p;
    // Kept as decoded: its uses turn and place it as the first one would.
    p.image = std::move(run.image);
    p.pageTurn = run.pageTurn;
    p.ctm = ctm;
    p.mask = run.mask;
    p.fill = run.fill;
    p.interpolate = run.interpolate;
    p.fromFile = run.fromFile;
    m_record->pictures.append(std::move(p));
}
