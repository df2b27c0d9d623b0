// quillmark-inspect objects FILE [--page N] [--password P]: opens the file
// through the document loader into a document model, waits for the page
// loop and prints every page's objects as JSON.
//
// Per page: index, width, height (page units, as shown), rotation and, only
// when the loader cut its objects short at the objects-per-page bound,
// "cutShort": true; per
// object: kind, bounds [x, y, w, h] of its outline in page units, fill and
// pen colours as #rrggbbaa (null when absent), pen width, dash ("solid",
// "dot") and the bounds of its clip path (null when it has none); for an
// image its pixel size, colour kind ("mono", "gray", "rgb") and mask kind
// ("stencil", "alpha" when some pixel is not opaque, "none"); for text runs
// also the text, font, face, font size, glyph count, render mode and glyph
// origins (page units, y down). Form fields, links and annotations add their
// properties (InteractiveJson.h).

#include "InspectObjects.h"
#include "InspectLoad.h"
#include "InteractiveJson.h"

#include "AttachmentList.h"
#include "DocFont.h"
#include "DocumentModel.h"
#include "ImageAlpha.h"
#include "KeptFace.h"
#include "PdfParser.h"
#include "QPDFParser.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

QJsonArray rectValue(const QRectF& r)
{
    auto round2 = [](double v) { return qRound(v * 100.0) / 100.0; };
    return QJsonArray{round2(r.x()), round2(r.y()), round2(r.width()), round2(r.height())};
}

// "mono" for a one-bit picture, "gray" when every pixel is gray, else "rgb".
QString imageColorKind(const QImage& image)
{
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
        return QStringLiteral("mono");
    return image.allGray() ? QStringLiteral("gray") : QStringLiteral("rgb");
}

// Text runs: the PDF font name the run was loaded with, the PostScript name
// of the face that draws it (for a substituted font, the substitute's),
// the font size on the page and the origin of every glyph (word spaces the
// loader found between glyphs included).
void textValues(QJsonObject& o, const PdfShape& s, DocumentModel& document)
{
    auto round2 = [](double v) { return qRound(v * 100.0) / 100.0; };
    o["text"] = s.readableText();
    doc_font_t entry;
    const bool known = fontListEntry(document.fontList(), s.fontIndex, &entry);
    o["font"] = known ? QJsonValue(entry.familyName) : QJsonValue();
    o["face"] = known ? QJsonValue(document.fontPostscriptName(s.fontIndex)) : QJsonValue();
    const PdfShape::TextMatrix& m = s.textMatrix;
    o["fontSize"] = round2(std::sqrt(std::fabs(double(m.a) * m.d - double(m.b) * m.c)) * s.fontSize);
    // Entries of glyph -1 carry a glyph's further characters and draw nothing.
    o["glyphs"] = int(std::count_if(s.glyphIds.cbegin(), s.glyphIds.cend(), [](int g) { return g >= 0; }));
    o["renderMode"] = s.renderMode;
    // One origin per unit of "text": glyphs without a known character are
    // left out of both.
    QJsonArray origins;
    for (qsizetype i = 0; i < s.glyphPositions.size(); ++i) {
        if (i < s.text.size() && s.text.at(i).isNull())
            continue;
        const glyph_pos_t& g = s.glyphPositions[i];
        origins.append(QJsonArray{round2(g.x), round2(g.y)});
    }
    o["origins"] = origins;
}

QJsonObject shapeValue(const PdfShape& s, DocumentModel& document)
{
    QJsonObject o;
    o["kind"] = PdfShape::typeName(s.type);
    if (s.type == PdfShape::Path) {
        o["bounds"] = rectValue(s.unzoomedPath.boundingRect());
        o["fill"] = s.brush.style() == Qt::NoBrush ? QJsonValue() : colorValue(s.brush.color());
        const bool pen = s.pen.style() != Qt::NoPen;
        o["stroke"] = pen ? colorValue(s.pen.color()) : QJsonValue();
        o["penWidth"] = pen ? qRound(s.pen.widthF() * 1000.0) / 1000.0 : 0.0;
        o["dash"] = !pen ? QString("none") : s.pen.style() == Qt::SolidLine ? QString("solid") : QString("dot");
        if (s.brush.style() != Qt::NoBrush)
            o["evenOdd"] = s.unzoomedPath.fillRule() == Qt::OddEvenFill;
    } else {
        o["bounds"] = rectValue(s.unzoomedRect);
    }
    o["clip"] = s.unzoomedClipPath.isEmpty() ? QJsonValue() : QJsonValue(rectValue(s.unzoomedClipPath.boundingRect()));
    if (s.type == PdfShape::Text) {
        o["fill"] = colorValue(s.fillColor);
        textValues(o, s, document);
    }
    if (s.type == PdfShape::ClipImageText)
        textValues(o, s, document);
    if (s.type == PdfShape::Image) {
        o["imageWidth"] = s.image.width();
        o["imageHeight"] = s.image.height();
        o["colorKind"] = imageColorKind(s.image);
        o["maskKind"] = s.isMask ? QString("stencil") : imageHasTransparency(s.image) ? QString("alpha") : QString("none");
    }
    if (s.annotKey >= 0)
        o["annotKey"] = s.annotKey;
    // Drawn in an optional-content group the document turns off.
    if (s.hidden())
        o["hidden"] = true;
    if (s.interactive)
        addInteractiveProperties(o, s);
    // A widget the page does not show keeps its face beside the page.
    if (s.interactive && s.props->keptFace)
        o["keptFace"] = int(s.props->keptFace->objects.size());
    return o;
}

} // namespace

int inspectObjects(int argc, char** argv, const QString& file, const QString& password, int onlyPage)
{
    inspectUseOffscreen();
    QGuiApplication app(argc, argv);
    DocumentModel document;
    QPDFParser loader(nullptr, 0);
    AttachmentList attachments;
    loader.attachmentsPanel = &attachments;
    const bool xps = inspectIsXps(file);
    const int r = xps ? inspectLoadXps(document, file, nullptr) : inspectLoad(document, loader, file, password);
    if (r != 0)
        return r;

    QJsonArray pages;
    for (int i = 0; i < document.pageCount(); ++i) {
        if (onlyPage >= 1 && i != onlyPage - 1)
            continue;
        const PageModel* page = document.pageModel(i);
        QJsonObject p;
        p["index"] = i + 1;
        p["width"] = page->pageWidth;
        p["height"] = page->pageHeight;
        p["rotation"] = xps ? 0 : QPDFParser::normaliseRotation(loader.reader()->GetPageRotate(i));
        if (page->objectsCutShort)
            p["cutShort"] = true;
        QJsonArray objects;
        for (const PdfShape& s : page->shapes)
            objects.append(shapeValue(s, document));
        p["objects"] = objects;
        pages.append(p);
    }
    QJsonObject root;
    root["pages"] = pages;
    const QByteArray out = QJsonDocument(root).toJson(QJsonDocument::Indented);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
