/*
 * Carries a run's soft mask along with the run and applies it to a rendered picture by resampling
 * the coverage onto the picture's pixels.
 */
#include "TextSoftMask.h"

#include <QPainter>

TextSoftMaskPtr mappedSoftMask(const TextSoftMaskPtr& mask, const QTransform& map)
{
    if (!mask)
        return mask;
    // The mask may be shared with other runs, so a copy is changed; QImage shares its pixels until
    // one side writes.
    auto moved = std::make_shared<TextSoftMask>(*mask);
    moved->pixelsToPage = mask->pixelsToPage * map;
    moved->groupToPage = mask->groupToPage * map;
    return moved;
}

void applySoftMask(QImage& picture, const TextSoftMask& mask, const QTransform& pictureToPage)
{
    if (picture.isNull())
        return;
    bool invertible = false;
    const QTransform pageToPicture = pictureToPage.inverted(&invertible);
    if (!invertible) {
        picture.fill(Qt::transparent);
        return;
    }
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The coverage on the picture's pixels, zero where the mask has none,
    // then taken into the picture's alpha.
    QImage shown(picture.size(), QImage::Format_Alpha8);
    shown.fill(0);
    {
        // The block ends this painter before shown is read below.
        QPainter p(&shown);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Qt applies the left factor first: coverage pixel to page, then page to picture.
        p.setTransform(mask.pixelsToPage * pageToPicture);
        p.drawImage(QPointF(0, 0), mask.coverage);
    }
    QPainter p(&picture);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(QPointF(0, 0), shown);
}
