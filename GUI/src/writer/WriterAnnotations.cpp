// Markup annotations (text notes, highlights and other markup, file
// attachments): the annotation object, its appearance form drawn from the
// page's paths that belong to it, a file attachment's embedded file and a
// text note's pop-up.
#include "QPDFWriter.h"

#include "NumberFormat.h"
#include "PdfStrings.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QtDebug>

namespace {

// The flags an annotation gets when its record carries none: print, no
// zoom and no rotate for a text note, nothing for the other kinds.
int defaultAnnotationFlags(int kind)
{
    // 28 is 4 + 8 + 16, the print, no-zoom and no-rotate bits.
    return kind == pdf_field_prop_t::KindFileNote ? 28 : 0;
}

// Size of a text note's pop-up, in points.
constexpr double kPopupWidth = 180;
constexpr double kPopupHeight = 100;

} // namespace

// Starts the annotation's object and leaves its dictionary open in the file.
// writeAnnotationAppearance then collects drawing operators in memory, and writeAppearanceXObject
// adds /AP, ends the object and writes what it refers to.
void QPDFWriter::writeAnnotation(const pdf_field_prop_t& annotation)
{
    // pageIndex counts from 1, so 0 means that no page has been started.
    if (!begun || ended || pageIndex == 0 || failed()) {
        qWarning("QPDFWriter::writeAnnotation: no page is being written; annotation left out");
        return;
    }
    // An annotation still open has an unfinished dictionary in the file; a new object begun now
    // would land inside it.
    if (appearanceContent) {
        qWarning("QPDFWriter::writeAnnotation: the previous annotation was left open; closed first");
        writeAppearanceXObject();
    }
    const bool attachment = annotation.kind == pdf_field_prop_t::KindAttachment;
    // The file specification and its embedded file are whole objects, so they go out before this
    // annotation's own object is opened.
    const int fileSpecObject = attachment ? writeAnnotationFileSpec(annotation) : -1;

    auto open = std::make_unique<OpenAnnotation>();
    const double H = pageRect[3];
    const QRectF& b = annotation.rect;
    // The record's rectangle has y running down and a margin of 5 at the left and top and 6 at the
    // right and bottom. With H 800, x 100, y 50, width 111 and height 61, left is 105, right 205,
    // top 745 and bottom 695.
    const double left = b.x() + 5;
    const double right = left + (b.width() - 11);
    const double top = H - (b.y() + 5);
    const double bottom = H - ((b.y() + 5) + (b.height() - 11));
    const int A = addXrefEntry(-1, true);
    if (!currentPage->annotations.contains(A))
        currentPage->annotations.append(A);
    open->object = A;
    open->cropX = left;
    open->cropY = bottom;
    open->cropWidth = right - left;
    open->cropHeight = top - bottom;
    // The bottom edge measured down from the page's top (105 in the example above), from which the
    // appearance's y values are subtracted.
    open->originY = H - bottom;

    QString subtype = annotation.subtype;
    if (subtype.isEmpty())
        subtype = attachment ? QStringLiteral("FileAttachment") : QStringLiteral("Text");
    writeBytes("<<\n/Type/Annot\n/Subtype/");
    writeName(subtype);
    if (attachment) {
        xprintf("\n/FS %d 0 R\n/Name /", fileSpecObject);
        writeName(annotation.name.isEmpty() ? QStringLiteral("PushPin") : annotation.name);
    } else {
        // The record's value serves as the modification date when it has one; the creation date is
        // the fallback.
        const QString date = !annotation.value.isEmpty() ? annotation.value : annotation.creationDate;
        writeBytes("\n/M ");
        writeDocEncodedString(date, A);
        writeBytes(" ");
    }
    // A fully transparent colour is the empty array (no colour); an invalid
    // one is black.
    const QColor c = annotation.fillColor.toRgb();
    const bool noColour = annotation.fillColor.isValid() && annotation.fillColor.alpha() == 0;
    writeBytes("\n/Rect[ " + fixedSix(left) + ' ' + fixedSix(bottom) + ' ' + fixedSix(right) + ' ' + fixedSix(top)
               + " ]\n/C[" + (noColour ? QByteArray()
                                        : ' ' + colourFraction(c.red()) + ' ' + colourFraction(c.green()) + ' '
                                              + colourFraction(c.blue()))
               + "]\n");
    if (!attachment) {
        writeBytes("/Subj ");
        writeString(annotation.name, A);
        writeBytes("\n");
    }
    // The corners run top left, top right, bottom left, bottom right, so they do not go round the
    // rectangle.
    writeBytes("/QuadPoints[ " + fixedSix(left) + ' ' + fixedSix(top) + ' ' + fixedSix(right) + ' ' + fixedSix(top)
               + ' ' + fixedSix(left) + ' ' + fixedSix(bottom) + ' ' + fixedSix(right) + ' ' + fixedSix(bottom)
               + "]\n");
    // The record's own flags (print and hidden among them); the locked bit
    // follows `locked`.
    int flags = annotation.annotFlags != 0 ? annotation.annotFlags : defaultAnnotationFlags(annotation.kind);
    // The locked bit is cleared as well as set, so a 128 in the record's flags does not survive
    // when `locked` is false. A locked file note with no flags of its own gets 28 | 128 = 156.
    flags = annotation.locked ? flags | 128 : flags & ~128;
    xprintf("/F %d\n", flags);
    if (!annotation.blendMode.isEmpty()) {
        writeBytes("/BM/");
        writeName(annotation.blendMode);
        writeBytes("\n");
    }
    xprintf("/P %d 0 R\n/T", pageObjects.value(pageIndex - 1));
    writeString(annotation.author, A);
    writeBytes("\n/Contents");
    writeString(annotation.caption, A);
    writeBytes("\n/CA " + fixedSix(annotation.opacity) + "\n");
    // Only the number is reserved here, because this dictionary is still open;
    // writeAppearanceXObject writes the pop-up object from the values kept now.
    if (subtype == QLatin1String("Text")) {
        // The pop-up that shows the note's text, open when the note is.
        open->popupObject = reserveObjectNumber();
        open->popupOpen = annotation.visible;
        // The pop-up sits to the right of the note, or to its left when it would cross the page's
        // right edge. On a page 595 wide, a note from 480 to 500 would need 680, so the pop-up
        // starts at 300; the start never goes below 0.
        double x0 = right;
        if (x0 + kPopupWidth > pageRect[2])
            x0 = qMax(0.0, left - kPopupWidth);
        open->popupRect[0] = x0;
        open->popupRect[1] = top - kPopupHeight;
        open->popupRect[2] = x0 + kPopupWidth;
        open->popupRect[3] = top;
        xprintf("/Popup %d 0 R\n", open->popupObject);
    }
    open->multiplyBlend = subtype == QLatin1String("Highlight");
    // A non-null appearanceContent is what marks an annotation as open for the two methods below.
    appearanceContent = std::move(open);
}

// Appends one path to the open annotation's content and writes nothing to the file, so it can be
// called repeatedly before writeAppearanceXObject.
void QPDFWriter::writeAnnotationAppearance(const QBrush& brush, const QPen& pen, const QPainterPath& path, int mode,
                                           bool closeGroup)
{
    if (!appearanceContent) {
        qWarning("QPDFWriter::writeAnnotationAppearance: no annotation is open");
        return;
    }
    OpenAnnotation& a = *appearanceContent;
    ByteStream& out = a.content;
    // The name must match the graphics state that writeAppearanceXObject puts into the resources
    // under the same flag.
    if (a.multiplyBlend)
        out << "/TransGs gs ";
    const bool stroke = pen.style() != Qt::NoPen;
    const bool fill = brush.style() != Qt::NoBrush;
    if (stroke) {
        const QColor c = pen.color().toRgb();
        out << c.redF() << c.greenF() << c.blueF() << "RG\n" << pen.widthF() << "w\n";
    }
    if (fill) {
        const QColor c = brush.color().toRgb();
        out << c.redF() << c.greenF() << c.blueF() << "rg\n";
    }
    // Moves a page point, y down, into the form's box, whose origin is the bottom left corner.
    // With cropX 105 and originY 105, the point (105, 55) becomes (0, 50).
    auto point = [&](const QPainterPath::Element& e) {
        out.coordinate(e.x - a.cropX).coordinate(a.originY - e.y);
    };
    bool subpathOpen = false;
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // A move closes the subpath before it if that one has drawn a line or curve; the last
            // subpath gets no h.
            if (subpathOpen)
                out << "h\n";
            point(e);
            out << "m\n";
            subpathOpen = false;
            break;
        case QPainterPath::LineToElement:
            point(e);
            out << "l\n";
            subpathOpen = true;
            break;
        case QPainterPath::CurveToElement:
            // A curve takes three elements, its own and two data elements. If the path ends before
            // them, the curve is dropped and the loop stops, which keeps elementAt within range.
            if (i + 2 >= count) {
                i = count;
                break;
            }
            point(e);
            point(path.elementAt(i + 1));
            point(path.elementAt(i + 2));
            out << "c\n";
            // Steps over the two data elements already used as the second control point and the
            // end point.
            i += 2;
            subpathOpen = true;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    // BrushPenPath leaves the choice to the brush and pen; a caller's other mode is used as given.
    if (mode == BrushPenPath)
        mode = stroke && fill ? FillStrokePath : fill ? FillPath : stroke ? StrokePath : BrushPenPath;
    const bool winding = path.fillRule() == Qt::WindingFill;
    // The starred operators use the even-odd rule, the plain ones the winding rule. W n sets the
    // clip without painting.
    switch (mode) {
    case FillPath: out << (winding ? "f\n" : "f*\n"); break;
    case StrokePath: out << "S\n"; break;
    case FillStrokePath: out << (winding ? "B\n" : "B*\n"); break;
    case ClipPath: out << (winding ? "W n\n" : "W* n\n"); break;
    default: break;
    }
    // Restores a graphics state saved earlier in the content; this method writes no matching q
    // itself.
    if (closeGroup)
        out << "Q\n";
}

// Ends the open annotation, then writes its appearance form, the form's length and any pop-up. It
// lists the pop-up on currentPage, so it has to run while the annotation's page is still the
// current one.
void QPDFWriter::writeAppearanceXObject()
{
    if (!appearanceContent)
        return;
    // Taking the state over leaves appearanceContent null, so a second call does nothing and the
    // next annotation can be opened.
    const std::unique_ptr<OpenAnnotation> a = std::move(appearanceContent);
    const int F = nextObjectNumber;
    // F is the form and F + 1 its length, claimed together because both are referred to before
    // they are written.
    nextObjectNumber += 2;
    xprintf("/AP <<\n/N %d 0 R\n>>\n>>\nendobj\n", F);

    addXrefEntry(F, true);
    writeBytes("<<\n/Subtype/Form\n/BBox [0 0 " + fixedSix(a->cropWidth) + ' ' + fixedSix(a->cropHeight)
               + "]\n/Matrix [1 0 0 1 0 0]\n/FormType 1\n");
    // Resources: the multiply state of a highlight, the content forms of
    // pictures and text drawn in the appearance.
    QByteArray forms;
    // The resource name carries the object number, such as /Fm12 for object 12, and the content
    // has to use that same name.
    for (int f : a->forms)
        forms += "/Fm" + QByteArray::number(f) + ' ' + QByteArray::number(f) + " 0 R";
    if (!forms.isEmpty())
        forms = "/XObject<<" + forms + ">>";
    if (a->multiplyBlend)
        writeBytes("/Resources<</ProcSet[/PDF]/ExtGState<</TransGs<</Type/ExtGState/CA 1/ca 1/AIS false/BM/Multiply>>"
                   ">>" + forms + ">>/Group<</S/Transparency/Type/Group>>\n");
    else if (!forms.isEmpty())
        writeBytes("/Resources<<" + forms + ">>\n");
    const StreamBody body = prepareStreamBody(a->content.bytes(), F);
    xprintf("/Length %d 0 R\n%s>>\nstream\n", F + 1, body.flate ? "/Filter /FlateDecode\n" : "");
    writeBytes(body.bytes);
    writeBytes("\nendstream\nendobj\n");
    addXrefEntry(F + 1, true);
    // Counts the body as it was written, after any compression, and not the newline before
    // endstream.
    xprintf("%lld\nendobj\n", static_cast<long long>(body.bytes.size()));

    if (a->popupObject >= 0) {
        addXrefEntry(a->popupObject, true);
        xprintf("<</Type/Annot/Subtype/Popup/Parent %d 0 R/Rect[ ", a->object);
        writeBytes(fixedSix(a->popupRect[0]) + ' ' + fixedSix(a->popupRect[1]) + ' ' + fixedSix(a->popupRect[2])
                   + ' ' + fixedSix(a->popupRect[3]));
        writeBytes(a->popupOpen ? " ]/Open true/F 28>>\nendobj\n" : " ]/Open false/F 28>>\nendobj\n");
        if (!currentPage->annotations.contains(a->popupObject))
            currentPage->annotations.append(a->popupObject);
    }
}

// Writes three objects, the file specification, the embedded file and its stream length, and
// returns the number of the first for the annotation's /FS entry.
int QPDFWriter::writeAnnotationFileSpec(const pdf_field_prop_t& annotation)
{
    const int S = addXrefEntry(-1, true);
    writeBytes("<<\n/Type /Filespec\n/F ");
    writeDocEncodedString(annotation.fileName, S);
    writeBytes(" /UF ");
    writeString(annotation.fileName, S);
    // Reserved while the specification is being written, since /EF names the file's object before
    // that exists.
    const int E = reserveObjectNumber();
    xprintf("\n/EF <</F %d 0 R>>\n>>\nendobj\n", E);
    // The stream's length goes into an object of its own after the data, so /Length can refer
    // ahead to it.
    const int N = reserveObjectNumber();
    const StreamBody body = prepareStreamBody(annotation.fileData, E);
    addXrefEntry(E, true);
    xprintf("<<\n/Type /EmbeddedFile\n%s/Length %d 0 R \n>>\nstream\n", body.flate ? "/Filter/FlateDecode\n" : "", N);
    writeBytes(body.bytes);
    writeBytes("\nendstream\nendobj\n");
    addXrefEntry(N, true);
    xprintf("%lld\nendobj\n", static_cast<long long>(body.bytes.size()));
    return S;
}
