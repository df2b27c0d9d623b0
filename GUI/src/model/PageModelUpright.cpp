// Annotations that stay upright when their page turns (the NoRotate flag of
// an annotation kept as read): a page turn moves the upper-left corner of
// the annotation's rectangle with the page and leaves its appearance
// unturned, as readers show such an annotation on a turned page.

#include "PageModel.h"

#include "AsReadDictionary.h"
#include "GoToView.h"

namespace {

constexpr int kNoRotate = 16;

// The annotation object of a kept annotation that stays upright.
bool keptUpright(const PdfShape& s)
{
    if (!s.interactive || s.isContent || s.annotKey < 0)
        return false;
    // Read through the const handle: most objects share the empty record.
    const pdf_field_prop_t& r = *std::as_const(s.props);
    return (r.annotFlags & kNoRotate) != 0 && r.asRead && r.asRead->copied;
}

} // namespace

void PdfShape::shift(double dx, double dy)
{
    unzoomedRect.translate(dx, dy);
    rect = QRectF(unzoomedRect.x() * zoom, unzoomedRect.y() * zoom, unzoomedRect.width() * zoom,
                  unzoomedRect.height() * zoom);
    unzoomedPath.translate(dx, dy);
    unzoomedClipPath.translate(dx, dy);
    softMask = mappedSoftMask(softMask, QTransform::fromTranslate(dx, dy));
    if (!glyphPositions.isEmpty())
        translateGlyphs(dx, dy);
}

QHash<int, QPointF> PageModel::uprightMoves(const QList<PdfShape>& list, int angle, double width, double height)
{
    QHash<int, QPointF> moves;
    const QTransform turn = pageTurnMap(angle, width, height);
    for (const PdfShape& s : list) {
        if (!keptUpright(s))
            continue;
        // The object's rectangle is the annotation's grown by 5 units on the
        // left and top (setShapeRectByKey).
        const QPointF corner = s.unzoomedRect.topLeft() + QPointF(5, 5);
        moves.insert(s.annotKey, turn.map(corner) - corner);
    }
    return moves;
}

void PageModel::turnObjects(QList<PdfShape>& list, int angle, double width, double height,
                            const QHash<int, QPointF>& upright)
{
    for (PdfShape& s : list) {
        const auto move = s.annotKey >= 0 ? upright.constFind(s.annotKey) : upright.constEnd();
        if (move == upright.constEnd()) {
            s.rotate(angle, width, height);
            continue;
        }
        s.shift(move->x(), move->y());
        // The kept dictionary's page space moves the same way, unturned.
        if (const AsReadDictionaryPtr kept = std::as_const(s.props)->asRead) {
            auto moved = std::make_shared<AsReadDictionary>(*kept);
            moved->toPage = kept->toPage * QTransform::fromTranslate(move->x(), move->y());
            s.props->asRead = std::move(moved);
        }
    }
}
