// Soft masks of text runs: an extended graphics state whose /SMask is the
// mask the file gave, or one made of the mask's coverage.
#include "QPDFWriter.h"

#include "NumberFormat.h"

#include <cmath>

namespace {

bool finiteTransform(const QTransform& t)
{
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) && std::isfinite(t.m22())
           && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

QByteArray matrixOperator(const QTransform& t)
{
    char buffer[kNumberBufferSize];
    QByteArray out;
    for (const double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        out += realToString(v, buffer);
    return out + "cm\n";
}

} // namespace

bool QPDFWriter::selectSoftMask(const TextSoftMaskPtr& mask)
{
    if (!currentPage || !mask)
        return false;
    PageContentBuffer& page = *currentPage;
    const auto listed = [&](int object) {
        for (const AlphaState& g : page.graphicStates) {
            if (g.object == object)
                return;
        }
        // Never taken for an alpha state: no alpha is negative.
        page.graphicStates.append({object, -1.0, -1.0});
    };

    // The mask as read, in the user space it was set in.
    bool invertible = false;
    const QTransform back = mask->groupToPage.inverted(&invertible);
    if (mask->asRead && invertible && finiteTransform(mask->groupToPage) && finiteTransform(back)) {
        int object = softMaskStates.value(mask->asRead.get(), 0);
        if (!object) {
            const QByteArray value = keptEntries(mask->asRead, 0).trimmed();
            if (!value.isEmpty() && !failed()) {
                object = addXrefEntry(-1, true);
                writeBytes("<< /Type /ExtGState /SMask " + value + " >>\nendobj\n");
                softMaskStates.insert(mask->asRead.get(), object);
                softMaskKeys.append(mask->asRead);
            }
        }
        if (object) {
            listed(object);
            page << matrixOperator(mask->groupToPage) << "/GState" << object << " gs\n" << matrixOperator(back);
            return true;
        }
    }

    // Its coverage as a luminosity mask: a gray picture in a group whose
    // backdrop is black, so that nothing outside the picture shows.
    const QImage& coverage = mask->coverage;
    if (coverage.isNull() || coverage.format() != QImage::Format_Alpha8)
        return false;
    int object = softMaskStates.value(mask.get(), 0);
    if (!object) {
        const int w = coverage.width(), h = coverage.height();
        QByteArray gray;
        gray.reserve(qsizetype(w) * h);
        for (int y = 0; y < h; ++y)
            gray.append(reinterpret_cast<const char*>(coverage.constScanLine(y)), w);
        const int picture = writeImage(gray, w, h, 8, 0, 0, false, ImageEncoding::Raw, true);
        if (picture <= 0 || failed())
            return false;
        // The picture's unit square, its first row at the top, on the page.
        const QTransform placed = QTransform(w, 0, 0, -h, 0, h) * mask->pixelsToPage;
        const QRectF box = placed.mapRect(QRectF(0, 0, 1, 1));
        char buffer[kNumberBufferSize];
        QByteArray bbox;
        for (const double v : {box.left(), box.top(), box.right(), box.bottom()})
            bbox += realToString(v, buffer);
        const int form = addXrefEntry(-1, true);
        const StreamBody body =
            prepareStreamBody(matrixOperator(placed) + "/Im" + QByteArray::number(picture) + " Do\n", form);
        writeBytes("<< /Type /XObject /Subtype /Form /BBox [" + bbox.trimmed()
                   + "] /Group << /S /Transparency /CS /DeviceGray >> /Resources << /XObject << /Im"
                   + QByteArray::number(picture) + " " + QByteArray::number(picture) + " 0 R >> >> /Length "
                   + QByteArray::number(body.bytes.size()) + (body.flate ? " /Filter /FlateDecode" : "")
                   + " >>\nstream\n");
        writeBytes(body.bytes);
        writeBytes("\nendstream\nendobj\n");
        object = addXrefEntry(-1, true);
        writeBytes("<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G " + QByteArray::number(form)
                   + " 0 R >> >>\nendobj\n");
        softMaskStates.insert(mask.get(), object);
        softMaskKeys.append(mask);
    }
    listed(object);
    page << "/GState" << object << " gs\n";
    return true;
}
