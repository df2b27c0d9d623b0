// Content forms: page objects drawn into a form XObject instead of the page
// (an annotation's pictures and text, a push button's face), with the same
// drawing calls and resources as page content.
#include "QPDFWriter.h"

#include "NumberFormat.h"

#include <QtDebug>

void QPDFWriter::beginContentForm()
{
    if (formOuterPage) {
        qWarning("QPDFWriter::beginContentForm: a content form is already open");
        return;
    }
    formOuterPage = std::move(currentPage);
    currentPage = std::make_unique<PageContentBuffer>();
    PageContentBuffer& form = *currentPage;
    form.width = formOuterPage->width;
    form.height = formOuterPage->height;
    // The form starts as a page starts: default alpha and colour spaces,
    // then the page's top-down coordinates.
    float m[6];
    pageMatrix(m);
    form << "/GSa gs /CSp cs /CSp CS\n" << formatMatrix(m) << "q q\n";
    alphaDirty = true;
}

int QPDFWriter::endContentForm(const QRectF& box)
{
    if (!formOuterPage) {
        qWarning("QPDFWriter::endContentForm: no content form is open");
        return -1;
    }
    markContent(nullptr);
    const std::unique_ptr<PageContentBuffer> form = std::move(currentPage);
    currentPage = std::move(formOuterPage);
    alphaDirty = true;
    if (failed() || appearanceContent)
        return -1;
    *form << "Q Q\n";

    // The box in PDF space: through the page matrix, corners in order.
    float m[6];
    pageMatrix(m);
    const double xa = m[0] * box.left() + m[4], xb = m[0] * box.right() + m[4];
    const double ya = m[3] * box.top() + m[5], yb = m[3] * box.bottom() + m[5];
    const QByteArray bbox = fixedSix(qMin(xa, xb)) + ' ' + fixedSix(qMin(ya, yb)) + ' ' + fixedSix(qMax(xa, xb))
                            + ' ' + fixedSix(qMax(ya, yb));

    const int F = addXrefEntry(-1, true);
    const StreamBody body = prepareStreamBody(form->bytes(), F);
    writeBytes("<<\n/Type/XObject\n/Subtype/Form\n/BBox [" + bbox + "]\n/Resources " + resourceDictionary(*form)
               + "\n/Length " + QByteArray::number(body.bytes.size()) + "\n");
    if (body.flate)
        writeBytes("/Filter /FlateDecode\n");
    writeBytes(">>\nstream\n");
    writeBytes(body.bytes);
    writeBytes("\nendstream\nendobj\n");
    return F;
}

void QPDFWriter::writeAnnotationAppearanceForm(int formObject)
{
    if (!appearanceContent) {
        qWarning("QPDFWriter::writeAnnotationAppearanceForm: no annotation is open");
        return;
    }
    if (formObject <= 0)
        return;
    OpenAnnotation& a = *appearanceContent;
    if (!a.forms.contains(formObject))
        a.forms.append(formObject);
    // The form draws in page space; the appearance's origin is the lower
    // left corner of the annotation's rectangle.
    ByteStream& out = a.content;
    out << "q\n";
    if (a.multiplyBlend)
        out << "/TransGs gs ";
    out << "1 0 0 1 " << -a.cropX << -a.cropY << "cm /Fm" << QByteArray::number(formObject) << " Do\nQ\n";
}
