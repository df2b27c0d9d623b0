// writePageObjects: a page's objects as drawing calls on the PDF writer's
// current page, in stacking order (what comes later in the list lies on
// top). The page's own objects are read, never changed.
//
// Objects by kind:
//   Path (not part of an annotation)  drawPath by pen and brush, inside its
//                                     clip when it has one
//   Text                              drawText / drawTextTransformed
//   Image                             drawImage / drawImageMask
//   ClipImageText                     glyphs as a clip, then the picture
//   form fields and links             writeFormField (rectangle = object's);
//                                     a push button with a key gets the
//                                     objects of its key as its face, a
//                                     hidden one the face it keeps
//   annotation groups                 second pass: one kept as read and
//                                     not restyled as it came
//                                     (writeKeptAnnotation), else
//                                     writeAnnotation and the appearance
//                                     from the group's paths, pictures and
//                                     text
// Every kind is written. An object that draws nothing (a text run without
// text, an image without pixels, an object of no kind) writes nothing.

#include "PageObjectsWriter.h"

#include "AsReadDictionary.h"
#include "KeptFace.h"
#include "PageModel.h"
#include "SharedFieldWidgets.h"
#include "TextColourState.h"
#include "TextSpanPlacement.h"

#include "QPDFWriter.h"

#include <stroke_style.h>

#include <algorithm>

#include <QBrush>
#include <QHash>
#include <QPainterPath>
#include <QPen>
#include <QSet>

namespace {

void writePath(QPDFWriter& writer, const PdfShape& s)
{
    const StrokeStyle stroke = s.strokeStyle->toStrokeStyle();
    if (s.unzoomedClipPath.isEmpty()) {
        writer.drawPath(s.brush, s.pen, s.unzoomedPath, QPDFWriter::BrushPenPath, false, stroke);
        return;
    }
    writer.drawPath(s.brush, s.pen, s.unzoomedClipPath, QPDFWriter::ClipPath, false, stroke);
    writer.drawPath(s.brush, s.pen, s.unzoomedPath, QPDFWriter::BrushPenPath, true, stroke);
}

// The glyphs of a text object in render mode `mode`: an upright run of unit
// scale goes through drawText, any other through drawTextTransformed.
void writeGlyphs(QPDFWriter& writer, const PdfShape& s, int mode, bool restore)
{
    const PdfShape::TextMatrix& m = s.textMatrix;
    // A Type 3 font's run goes with the font the file held while it can.
    const float glyphMatrix[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    if (writer.drawOriginalFontText(s.glyphIds.toList(), s.glyphPositions.toList(), s.face, s.fontIndex, s.text,
                                    glyphMatrix, mode, s.lineWidth, restore))
        return;
    if (m.a == 1.0f && m.d == 1.0f && m.b == 0.0f && m.c == 0.0f) {
        writer.drawText(s.glyphIds.toList(), s.glyphPositions.toList(), s.face, s.fontIndex, s.text, s.fontSize, mode, s.lineWidth,
                        restore);
    } else {
        writer.drawTextTransformed(s.glyphIds.toList(), s.glyphPositions.toList(), s.fontSize, s.face, s.fontIndex, s.text, glyphMatrix,
                                   mode, s.lineWidth, restore);
    }
}

// A text run: inside its clip when it has one, its colours when they
// changed since the last run, then the glyphs.
void writeText(QPDFWriter& writer, const PdfShape& s, TextColourState& colours)
{
    if (s.text.isEmpty())
        return;
    const bool clipped = !s.unzoomedClipPath.isEmpty();
    // A run under a soft mask is written in a group of its own, the mask
    // set after its colours (which reset it).
    const bool masked = s.softMask && s.renderMode != 3;
    if (clipped)
        writer.drawPath(s.brush, s.pen, s.unzoomedClipPath, QPDFWriter::ClipPath, false,
                        s.strokeStyle->toStrokeStyle());
    else if (masked)
        writer.save();
    // A traced Type 3 glyph that strokes was drawn as an outline only in a
    // run that strokes in its fill colour: the copied font's procedures
    // stroke in the stroke colour, which goes with the run.
    const bool type3 = s.fontIndex >= 0 && s.fontIndex < writer.originalFonts.size()
                       && writer.originalFonts[s.fontIndex] && s.renderMode <= 0;
    const QColor& stroke = type3 ? s.fillColor : s.strokeColor;
    const std::uint8_t strokeAlpha = type3 ? s.alpha : s.strokeAlpha;
    colours.select(writer, s.fillColor, stroke, s.alpha, strokeAlpha, type3 ? 2 : s.renderMode);
    // A mask that cannot be written leaves the words invisible rather than
    // shown whole.
    const int mode = masked && !writer.selectSoftMask(s.softMask) ? 3 : s.renderMode;
    writeGlyphs(writer, s, mode, clipped || masked);
    colours.written(s.fillColor, stroke, s.alpha, strokeAlpha, clipped || masked);
}

// A text run in a text object it may share with the runs next to it, its
// spans opened inside the object around its glyphs (TextSpanPlacement.h):
// the first run opens the marks outside, its clip and the object; the last
// closes them.
void writePlacedText(QPDFWriter& writer, const PdfShape& s, const TextRunPlacement& placement,
                     TextColourState& colours)
{
    const bool clipped = !s.unzoomedClipPath.isEmpty();
    if (placement.opensObject) {
        writer.markContent(placement.outside);
        if (clipped)
            writer.drawPath(s.brush, s.pen, s.unzoomedClipPath, QPDFWriter::ClipPath, false,
                            s.strokeStyle->toStrokeStyle());
    }
    colours.select(writer, s.fillColor, s.strokeColor, s.alpha, s.strokeAlpha, s.renderMode);
    if (placement.opensObject)
        writer.beginTextObject();
    writer.markContent(s.optionalContent);
    writeGlyphs(writer, s, s.renderMode, false);
    const bool closed = placement.closesObject && clipped;
    if (placement.closesObject) {
        writer.markContent(placement.outside);
        writer.endTextObject(clipped);
    }
    colours.written(s.fillColor, s.strokeColor, s.alpha, s.strokeAlpha, closed);
}

// A Type 3 run whose glyphs its font's procedures drew as pictures, on a
// page where the run and the pictures are as loaded: written with the font
// the file held, shown in its fill colour (a glyph paints alike in every
// render mode that shows it), in place of the pictures.
void writeType3RunAsFont(QPDFWriter& writer, const PdfShape& s, TextColourState& colours)
{
    const bool clipped = !s.unzoomedClipPath.isEmpty();
    if (clipped)
        writer.drawPath(s.brush, s.pen, s.unzoomedClipPath, QPDFWriter::ClipPath, false,
                        s.strokeStyle->toStrokeStyle());
    colours.select(writer, s.fillColor, s.fillColor, s.alpha, s.alpha, 2);
    const PdfShape::TextMatrix& m = s.textMatrix;
    const float glyphMatrix[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    writer.drawOriginalFontText(s.glyphIds.toList(), s.glyphPositions.toList(), s.face, s.fontIndex, s.text,
                                glyphMatrix, 0, s.lineWidth, clipped);
    colours.written(s.fillColor, s.fillColor, s.alpha, s.alpha, clipped);
}

// The marks (PdfShape::type3Mark) of the page's Type 3 runs that are
// written with the font the file held, their pictures left out: the run
// and the pictures bearing its mark are as loaded (its digest holds: none
// moved, changed, removed or added), one run bears the mark, none is part
// of an annotation, and the writer copies the font.
QSet<quint32> type3RunsAsFont(const QPDFWriter& writer, const QList<PdfShape>& shapes)
{
    QHash<quint32, QList<qsizetype>> members;
    QHash<quint32, qsizetype> runs;
    QSet<quint32> shared;
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        const PdfShape& s = shapes[i];
        if (s.type3Mark == 0)
            continue;
        if (s.type != PdfShape::Text || s.type3Check == 0) {
            members[s.type3Mark].append(i);
        } else if (runs.contains(s.type3Mark)) {
            shared.insert(s.type3Mark);
        } else {
            runs.insert(s.type3Mark, i);
        }
    }
    QSet<quint32> kept;
    for (auto it = runs.constBegin(); it != runs.constEnd(); ++it) {
        const PdfShape& run = shapes[it.value()];
        const QList<qsizetype> pictures = members.value(it.key());
        bool inAnnotation = run.annotKey != -1;
        for (const qsizetype k : pictures)
            inAnnotation = inAnnotation || shapes[k].annotKey != -1;
        const PdfShape::TextMatrix& m = run.textMatrix;
        const float glyphMatrix[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
        if (!shared.contains(it.key()) && !inAnnotation
            && writer.copiesOriginalFontText(run.glyphIds.toList(), run.fontIndex, glyphMatrix)
            && type3GroupDigest(run, shapes, pictures) == run.type3Check)
            kept.insert(it.key());
    }
    return kept;
}

// Pixels per page unit of a shading written to a file: 300 dpi.
constexpr double kSavedShadingScale = 300.0 / 72.0;

// Pictures of at most this many pixels are looked at whole for one colour.
constexpr qint64 kUniformPictureCheckPixels = 4096;

// The one colour of every pixel of a picture the page made (an effect, a
// shading) when it has only one and is small enough to be looked at;
// invalid otherwise. A shading redrawn for the save is one colour only when
// it covered a single pixel as loaded.
QColor uniformColour(const PdfShape& s)
{
    if (s.isMask || s.pictureAsRead() || s.slanted())
        return QColor();
    const QImage& image = s.image;
    const QRect shown = s.imageRect.isValid() ? s.imageRect & image.rect() : image.rect();
    if (shown.isEmpty() || qint64(shown.width()) * shown.height() > kUniformPictureCheckPixels)
        return QColor();
    if (s.pictureSource && shown.width() * shown.height() != 1)
        return QColor();
    const QRgb first = image.pixel(shown.topLeft());
    for (int y = shown.top(); y <= shown.bottom(); ++y)
        for (int x = shown.left(); x <= shown.right(); ++x)
            if (image.pixel(x, y) != first)
                return QColor();
    // pixelColor gives the colour as it shows, whatever the format's
    // premultiplication.
    return image.pixelColor(shown.topLeft());
}

// An image or a stencil mask, inside its clip when it has one. Only the shown
// part of the image is written; a shading is drawn again at 300 dpi (or at
// its loaded resolution when that is past the image bounds). A picture the
// page made of one colour (an effect covering a pixel or so) is the fill of
// its rectangle in that colour, none where it shows nothing.
void writeImageShape(QPDFWriter& writer, const PdfShape& s)
{
    if (s.image.isNull())
        return;
    if (const QColor plain = uniformColour(s); plain.isValid()) {
        if (plain.alpha() == 0 || s.unzoomedRect.isEmpty())
            return;
        const bool clipped = !s.unzoomedClipPath.isEmpty();
        const StrokeStyle stroke = s.strokeStyle->toStrokeStyle();
        if (clipped)
            writer.drawPath(s.brush, s.pen, s.unzoomedClipPath, QPDFWriter::ClipPath, false, stroke);
        QPainterPath area;
        area.addRect(s.unzoomedRect);
        writer.drawPath(QBrush(plain), QPen(Qt::NoPen), area, QPDFWriter::BrushPenPath, clipped, stroke);
        return;
    }
    const bool part = s.imageRect.isValid() && s.imageRect != s.image.rect();
    QImage image = part ? s.image.copy(s.imageRect) : s.image;
    if (s.pictureSource && !part && !s.isMask) {
        const QImage sharper = s.pictureSource->render(kSavedShadingScale);
        if (!sharper.isNull())
            image = sharper;
    }
    const QRectF source(0, 0, image.width(), image.height());
    const bool clipped = !s.unzoomedClipPath.isEmpty();
    if (clipped)
        writer.drawPath(s.brush, s.pen, s.unzoomedClipPath, QPDFWriter::ClipPath, false,
                        s.strokeStyle->toStrokeStyle());
    // An image read from a file and not edited goes back as its own stream
    // (turned in its placement as the object shows it), or, where there is
    // no stream that can stand for it or the file no longer gives it,
    // without loss at its own size. A stencil paints its colour.
    const FilePicture* read = s.pictureAsRead() ? s.filePicture.get() : nullptr;
    // The stream lacks the opacity the page drew it with (the picture has
    // it): the stream is drawn under it. A stencil's picture has it too,
    // but its 1-bit mask does not.
    const int opacity = read ? read->opacity : 255;
    if (s.slanted()) {
        // The picture's own rows, placed at its angle.
        const QTransform m = QTransform(1, 0, 0, -1, 0, 1) * s.pictureOnto(s.unzoomedRect);
        const double placement[6] = {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()};
        if (s.isMask) {
            const bool kept = read && read->original
                              && writer.drawOriginalStencil(placement, *read->original, s.fillColor, clipped, opacity);
            if (!kept)
                writer.drawImageMask(placement, image, s.fillColor, clipped, opacity);
        } else if (!read || !read->original
                   || !writer.drawOriginalImage(placement, *read->original, clipped, nullptr, opacity)) {
            writer.drawPictureAsRead(placement, image, !s.blocky, clipped);
        }
    } else if (s.isMask) {
        double placement[6];
        if (read && read->original) {
            const QRectF& r = s.unzoomedRect;
            turnedPlacement(r.x(), r.y(), r.width(), r.height(), read->turn, placement);
        }
        const bool kept = read && read->original
                          && writer.drawOriginalStencil(placement, *read->original, s.fillColor, clipped, opacity);
        if (!kept)
            writer.drawImageMask(s.unzoomedRect, image, source, s.fillColor, clipped, opacity);
    } else if (s.pictureAsRead()) {
        const FilePicture& read = *s.filePicture;
        if (!read.original || !writer.drawOriginalImage(s.unzoomedRect, *read.original, read.turn, clipped, opacity))
            writer.drawPictureAsRead(s.unzoomedRect, s.image, read.turn, !s.blocky, clipped);
    } else {
        writer.drawImage(s.unzoomedRect, image, source, clipped);
    }
}

// A picture seen through the outlines of glyphs: a group (opened by the
// object's clip when it has one), the glyphs in render mode 7 adding their
// outlines to the clip, then the picture, which closes the group. The
// glyphs paint nothing, so the text colour state stays as it was.
void writeClipImageText(QPDFWriter& writer, const PdfShape& s)
{
    if (s.image.isNull() || s.text.isEmpty())
        return;
    if (s.unzoomedClipPath.isEmpty())
        writer.save();
    else
        writer.drawPath(s.brush, s.pen, s.unzoomedClipPath, QPDFWriter::ClipPath, false,
                        s.strokeStyle->toStrokeStyle());
    writeGlyphs(writer, s, 7, false);
    writer.drawImage(s.unzoomedRect, s.image, QRectF(0, 0, s.image.width(), s.image.height()), true);
}

// An object that draws part of an annotation's or a push button's
// appearance (the objects of its key other than the annotation itself).
bool drawsAppearance(const PdfShape& s)
{
    return s.annotKey != -1 && s.isContent && !s.interactive;
}

// A form field or link: interactive objects that are content (a markup
// annotation's own object is not).
bool isFormField(const PdfShape& s)
{
    return s.interactive && s.isContent;
}

void writeContentObject(QPDFWriter& writer, const PdfShape& s, TextColourState& colours,
                        const TextRunPlacement* placement = nullptr)
{
    if (placement && s.type == PdfShape::Text) {
        writePlacedText(writer, s, *placement, colours);
        return;
    }
    // Inside the marks it was drawn in: optional-content groups and spans.
    writer.markContent(s.optionalContent);
    switch (s.type) {
    case PdfShape::Path:
        writePath(writer, s);
        colours.forget();
        break;
    case PdfShape::Text: writeText(writer, s, colours); break;
    case PdfShape::Image:
        writeImageShape(writer, s);
        colours.forget();
        break;
    case PdfShape::ClipImageText: writeClipImageText(writer, s); break;
    default: break;
    }
}

// The objects [first, last] of `order` (indexes into shapes) as one content
// form over `box`; its number, -1 for none.
int writeObjectsForm(QPDFWriter& writer, const QList<PdfShape>& shapes, const QList<qsizetype>& order,
                     qsizetype first, qsizetype last, const QRectF& box)
{
    writer.beginContentForm();
    TextColourState colours;
    const QList<qsizetype> written = order.mid(first, last - first + 1);
    const QHash<qsizetype, TextRunPlacement> placed = placeTextSpans(writer, shapes, written);
    for (const qsizetype i : written) {
        const auto placement = placed.constFind(i);
        writeContentObject(writer, shapes[i], colours, placement != placed.constEnd() ? &*placement : nullptr);
    }
    return writer.endContentForm(box);
}

// A push button's face: every object of its key, in page order. A face
// that drew nothing is written empty, as it came: a button without a face
// would be drawn anew by readers.
int writeButtonFace(QPDFWriter& writer, const QList<PdfShape>& shapes, const PdfShape& button)
{
    QList<qsizetype> face;
    for (qsizetype i = 0; i < shapes.size(); ++i)
        if (drawsAppearance(shapes[i]) && shapes[i].annotKey == button.annotKey)
            face.append(i);
    return writeObjectsForm(writer, shapes, face, 0, face.size() - 1, button.unzoomedRect);
}

// The kept face of a button the page does not show, over the box it was
// drawn into (readers fit that box to the button's rectangle).
int writeKeptFace(QPDFWriter& writer, const KeptFace& face)
{
    writer.beginContentForm();
    TextColourState colours;
    QList<qsizetype> order;
    for (qsizetype i = 0; i < face.objects.size(); ++i)
        order.append(i);
    const QHash<qsizetype, TextRunPlacement> placed = placeTextSpans(writer, face.objects, order);
    for (qsizetype i = 0; i < face.objects.size(); ++i) {
        const auto placement = placed.constFind(i);
        writeContentObject(writer, face.objects[i], colours, placement != placed.constEnd() ? &*placement : nullptr);
    }
    return writer.endContentForm(face.box);
}

// A markup annotation with its appearance: paths go into the appearance as
// they are; each run of other objects (pictures, text) becomes a content
// form, written before the annotation opens and drawn in its place.
void writeMarkupAnnotation(QPDFWriter& writer, const QList<PdfShape>& shapes, const PdfShape& a)
{
    QList<qsizetype> members;
    for (qsizetype i = 0; i < shapes.size(); ++i)
        if (shapes[i].annotKey == a.annotKey && shapes[i].isContent)
            members.append(i);
    // forms[k]: the form drawn at member k (the first of its run), else 0.
    QList<int> forms(members.size(), 0);
    for (qsizetype k = 0; k < members.size();) {
        if (shapes[members[k]].type == PdfShape::Path) {
            ++k;
            continue;
        }
        qsizetype end = k;
        while (end + 1 < members.size() && shapes[members[end + 1]].type != PdfShape::Path)
            ++end;
        forms[k] = writeObjectsForm(writer, shapes, members, k, end, a.unzoomedRect);
        k = end + 1;
    }
    pdf_field_prop_t record = *a.props;
    record.rect = a.unzoomedRect;
    writer.writeAnnotation(record);
    for (qsizetype k = 0; k < members.size(); ++k) {
        const PdfShape& p = shapes[members[k]];
        if (p.type == PdfShape::Path)
            writer.writeAnnotationAppearance(p.brush, p.pen, p.unzoomedPath, QPDFWriter::BrushPenPath, false);
        else if (forms[k] > 0)
            writer.writeAnnotationAppearanceForm(forms[k]);
    }
    writer.writeAppearanceXObject();
}

// An annotation kept as read whose look the user left as it was: written
// from the dictionary it was read from (QPDFWriter::writeKeptAnnotation),
// its appearance the file's own.
bool writtenAsRead(const PdfShape& a)
{
    const pdf_field_prop_t& r = *a.props;
    if (!a.interactive || a.isContent || a.annotKey == -1 || !r.asRead || !r.asRead->loaded)
        return false;
    const pdf_field_prop_t& l = *r.asRead->loaded;
    return r.subtype == l.subtype && r.fillColor == l.fillColor && r.borderColor == l.borderColor
        && r.opacity == l.opacity && r.blendMode == l.blendMode && r.fileData == l.fileData
        && r.fileName == l.fileName;
}

} // namespace

void reserveKeptAnnotations(const PageModel& page, QPDFWriter* writer)
{
    if (!writer)
        return;
    for (const PdfShape& a : page.shapes) {
        // Widgets and links read from a file, which kept dictionaries and
        // actions may name.
        if (a.interactive && a.isContent && a.props->asRead && a.props->asRead->widget) {
            const AsReadDictionary& kept = *a.props->asRead;
            writer->reserveKeptObject(kept.widget->source.get(), kept.objectNumber);
            continue;
        }
        if (!writtenAsRead(a))
            continue;
        const AsReadDictionary& kept = *a.props->asRead;
        const void* source = kept.copied ? kept.copied->source.get() : nullptr;
        writer->reserveKeptObject(source, kept.objectNumber);
        if (kept.popup)
            writer->reserveKeptObject(source, kept.popup->objectNumber);
    }
}

void writePageObjects(const PageModel& page, QPDFWriter* writer, const SharedFieldWidgets* shared)
{
    const QList<PdfShape>& shapes = page.shapes;
    if (!writer || !writer->currentPage)
        return;
    TextColourState colours;
    const QSet<quint32> type3AsFont = type3RunsAsFont(*writer, shapes);
    // Content hidden as read that the save cannot keep hidden (its layers'
    // /OCProperties or the membership that hides it cannot be written).
    // A field or an annotation writes only its own /OC.
    const auto leftOutHidden = [&](const PdfShape& s) {
        return !writer->keepsHidden(s.optionalContent, s.interactive);
    };
    // The page lists its annotations in the order it holds them (as read,
    // new ones after), fields and markup alike: what each shape's write
    // adds to the list, by the shape's place.
    QVector<int>& listed = writer->currentPage->annotations;
    const qsizetype listedBefore = listed.size();
    QVector<QPair<qsizetype, int>> byShape;
    const auto noteListed = [&](qsizetype shape) {
        for (qsizetype k = listedBefore + byShape.size(); k < listed.size(); ++k)
            byShape.append({shape, listed[k]});
    };
    // The page's objects in the order the loop below writes them into the
    // content, a break (-1) where it writes something else.
    QList<qsizetype> contentOrder;
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        const PdfShape& s = shapes[i];
        if (drawsAppearance(s) || leftOutHidden(s))
            continue;
        const bool asFont = s.type3Mark != 0 && type3AsFont.contains(s.type3Mark);
        contentOrder.append(asFont || isFormField(s) ? -1 : i);
    }
    const QHash<qsizetype, TextRunPlacement> placed = placeTextSpans(*writer, shapes, contentOrder);
    for (qsizetype i = 0; i < shapes.size(); noteListed(i), ++i) {
        const PdfShape& s = shapes[i];
        if (drawsAppearance(s) || leftOutHidden(s))
            continue;   // part of an annotation's or a button's appearance, or hidden
        if (s.type3Mark != 0 && type3AsFont.contains(s.type3Mark)) {
            if (s.type == PdfShape::Text && s.type3Check != 0) {
                writer->markContent(s.optionalContent);
                writeType3RunAsFont(*writer, s, colours);
            }
            continue;   // a picture the run's font draws
        }
        if (isFormField(s)) {
            writer->markContent(nullptr);
            // Form fields, buttons, signature fields and links. The record
            // goes as a copy, with the object's own rectangle.
            pdf_field_prop_t record = *s.props;
            record.rect = s.unzoomedRect;
            record.sharesField = shared && shared->writtenTogether(record, page.sourceCopy);
            // Listed by a page written before: that page's object.
            if (writer->listWrittenWidget(record))
                continue;
            // A face kept as read needs none drawn from the page's objects.
            int face = -1;
            if (QPDFWriter::keepsWidgetFace(record)) {
                // none
            } else if (s.type == PdfShape::PushButton && s.annotKey != -1) {
                face = writeButtonFace(*writer, shapes, s);
            } else if (s.type == PdfShape::PushButton && s.props->keptFace) {
                face = writeKeptFace(*writer, *s.props->keptFace);
            }
            writer->writeFormField(record, face, s.optionalContent ? s.optionalContent->group : nullptr);
            continue;
        }
        const auto placement = placed.constFind(i);
        writeContentObject(*writer, s, colours, placement != placed.constEnd() ? &*placement : nullptr);
    }
    writer->markContent(nullptr);

    // Second pass: each annotation's record object, then its appearance from
    // the objects of its group.
    for (qsizetype i = 0; i < shapes.size(); noteListed(i), ++i) {
        const PdfShape& a = shapes[i];
        if (!a.interactive || a.isContent || a.annotKey == -1 || leftOutHidden(a))
            continue;
        if (writtenAsRead(a) && writer->writeKeptAnnotation(*a.props, a.unzoomedRect,
                                                           a.optionalContent ? a.optionalContent->group : nullptr))
            continue;
        writeMarkupAnnotation(*writer, shapes, a);
    }
    std::stable_sort(byShape.begin(), byShape.end(),
                     [](const QPair<qsizetype, int>& a, const QPair<qsizetype, int>& b) { return a.first < b.first; });
    listed.resize(listedBefore);
    for (const auto& entry : std::as_const(byShape))
        listed.append(entry.second);
}
