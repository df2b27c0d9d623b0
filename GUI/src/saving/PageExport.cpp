/*
 * Translates a page's shapes and the document's font list into plain records that the format
 * writers can use without knowing the page model. exportPageRecords filters the shapes, keeps
 * their order and fills one record for each that remains, with textRun and pathRecord doing the
 * text and vector cases. Text runs refer to fonts by index, and exportFonts returns a list with
 * the same numbering, so a caller that stores fonts collects the indexes from the records first
 * and passes them in.
 */
#include "PageExport.h"

#include <algorithm>

#include "DocFont.h"
#include "DocumentModel.h"
#include "PageModel.h"
#include "input_bounds.h"

#include <QFile>

#include FT_TRUETYPE_TABLES_H

namespace {

// All three conditions must hold, whatever the type of the shape; the choice by type comes later,
// in exportPageRecords.
bool exportable(const PdfShape& s)
{
    return s.isContent && !s.interactive && s.annotKey < 0;
}

ExportTextRun textRun(const PdfShape& s)
{
    ExportTextRun r;
    // A word space found from the glyphs' placement is held as a glyph that
    // draws nothing; the packages place every glyph themselves, so it is left
    // out here together with its character and position, and only its place
    // is kept for the exports that flow text.
    const qsizetype n = s.glyphIds.size();
    r.glyphIds.reserve(n);
    r.origins.reserve(s.glyphPositions.size());
    // Glyphs 5, -2, 7 become 5, 7 with a word space at 1, the index of the glyph that follows it.
    // Subtracting the spaces already dropped keeps later places in step with the shortened list,
    // and two spaces in a row land on the same index and are recorded once.
    qsizetype left = 0;   // word spaces left out so far
    // Glyphs, characters and positions may differ in number, so the loop runs to the longer of the
    // first two and each list is checked on its own.
    for (qsizetype i = 0; i < std::max(n, s.text.size()); ++i) {
        const bool wordSpace = i < n && s.glyphIds[i] == -2;
        if (wordSpace) {
            const int next = int(i - left++);
            if (r.wordSpaces.isEmpty() || r.wordSpaces.last() != next)
                r.wordSpaces.append(next);
            continue;
        }
        if (i < n)
            r.glyphIds.append(s.glyphIds[i]);
        if (i < s.text.size())
            r.text.append(s.text[i]);
        if (i < s.glyphPositions.size())
            r.origins.append(QPointF(s.glyphPositions[i].x, s.glyphPositions[i].y));
    }
    // Positions beyond both the glyphs and the characters are passed on unchanged.
    for (qsizetype i = std::max(n, s.text.size()); i < s.glyphPositions.size(); ++i)
        r.origins.append(QPointF(s.glyphPositions[i].x, s.glyphPositions[i].y));
    r.fontIndex = s.face ? s.fontIndex : -1;
    r.fontSize = s.fontSize;
    r.a = s.textMatrix.a;
    r.b = s.textMatrix.b;
    r.c = s.textMatrix.c;
    r.d = s.textMatrix.d;
    // Outlined text (render modes 1 and 5) shows in its stroke colour.
    const int mode = s.renderMode & 3;
    // Masking with 3 folds the clipping modes 4 to 7 onto 0 to 3, which is how mode 5 counts as
    // outlined.
    QColor colour = mode == 1 ? s.strokeColor : s.fillColor;
    // The colour's own alpha and the shape's are multiplied on a 0 to 255 scale: 128 and 128 give
    // 64.
    colour.setAlpha(colour.alpha() * (mode == 1 ? s.strokeAlpha : s.alpha) / 255);
    r.colour = colour;
    r.bounds = s.unzoomedRect;
    r.clip = s.unzoomedClipPath;
    if (s.softMask && !s.softMask->coverage.isNull()) {
        // The soft mask travels as a black picture whose alpha channel is the coverage; both have
        // the same size, as setAlphaChannel requires.
        QImage opacity(s.softMask->coverage.size(), QImage::Format_ARGB32);
        opacity.fill(Qt::black);
        opacity.setAlphaChannel(s.softMask->coverage);
        r.opacity = opacity;
        r.opacityPlacement = s.softMask->pixelsToPage;
    }
    return r;
}

ExportPath pathRecord(const PdfShape& s)
{
    ExportPath p;
    p.path = s.unzoomedPath;
    p.brush = s.brush;
    p.pen = s.pen;
    p.clip = s.unzoomedClipPath;
    // The stroke style is read only for dashed pens, which must therefore have one; a solid or
    // absent pen leaves the dash list empty.
    if (s.pen.style() != Qt::NoPen && s.pen.style() != Qt::SolidLine && s.strokeStyle->dash_count > 0) {
        // Bounded by the stored list as well as by the count, so a count that is too large reads
        // nothing past the end.
        for (int i = 0; i < s.strokeStyle->dash_count && i < s.strokeStyle->dashes.size(); ++i)
            p.dashes.append(s.strokeStyle->dashes[i]);
        p.dashPhase = s.strokeStyle->dash_phase;
    }
    return p;
}

QByteArray fontFile(const QString& path)
{
    QFile f(path);
    // The size is checked before reading, so an oversized file is never loaded; the empty result
    // lets exportFonts try the face instead.
    if (!f.open(QIODevice::ReadOnly) || f.size() > bounds::kMaxFontFileBytes)
        return QByteArray();
    return f.readAll();
}

// The whole font an SFNT face was opened from (tag 0 reads every byte).
QByteArray faceBytes(FT_Face face)
{
    if (!face || !FT_IS_SFNT(face))
        return QByteArray();
    FT_ULong length = 0;
    // With no buffer, the first call only reports the length, which is checked before that much
    // memory is allocated.
    if (FT_Load_Sfnt_Table(face, 0, 0, nullptr, &length) != 0 || length == 0 ||
        length > FT_ULong(bounds::kMaxFontFileBytes))
        return QByteArray();
    QByteArray bytes(qsizetype(length), '\0');
    if (FT_Load_Sfnt_Table(face, 0, 0, reinterpret_cast<FT_Byte*>(bytes.data()), &length) != 0)
        return QByteArray();
    return bytes;
}

} // namespace

ExportPage exportPageRecords(const PageModel& page, UndrawnText undrawn)
{
    ExportPage out;
    out.width = page.pageWidth;
    out.height = page.pageHeight;
    for (const PdfShape& s : page.shapes) {
        // Content of a layer the document turns off is not shown, so no
        // package shows it either.
        if (!exportable(s) || s.hidden())
            continue;
        ExportObject o;
        // An image shape whose picture is null fails this test and, unless a later branch accepts
        // it, is skipped.
        if (s.type == PdfShape::Image && !s.image.isNull()) {
            o.kind = ExportObject::Image;
            o.image.rect = s.unzoomedRect;
            // Only the part in imageRect is copied out; an invalid rectangle, or one covering the
            // whole picture, passes the picture on as it is.
            o.image.image = s.imageRect.isValid() && s.imageRect != s.image.rect() ? s.image.copy(s.imageRect) : s.image;
            o.image.clip = s.unzoomedClipPath;
            o.image.slanted = s.slanted();
            o.image.placement = s.pictureOnto(s.unzoomedRect);
            o.image.hardPixels = s.blocky;
        } else if (!s.text.isEmpty() &&
                   ((s.type == PdfShape::Text && (s.renderMode & 3) != 3) ||
                    (undrawn == UndrawnText::Take && (s.type == PdfShape::Text || s.type == PdfShape::ClipImageText)))) {
            o.kind = ExportObject::Text;
            o.text = textRun(s);
        } else if (s.type == PdfShape::Path) {
            o.kind = ExportObject::Path;
            o.path = pathRecord(s);
        } else {
            // Reached, among others, by text with an empty string and, under LeaveOut, by
            // invisible text.
            continue;
        }
        out.objects.append(o);
    }
    return out;
}

QVector<ExportFont> exportFonts(DocumentModel& document, const QSet<int>& used)
{
    QVector<ExportFont> fonts;
    DocFontList* list = document.fontList();
    const int n = fontListSize(list);
    for (int k = 0; k < n; ++k) {
        ExportFont f;
        doc_font_t entry;
        if (!fontListEntry(list, k, &entry)) {
            // An unreadable entry still takes its place as an empty font, since the position in
            // this list is the fontIndex of the runs.
            fonts.append(f);
            continue;
        }
        f.name = entry.name;
        f.postscriptName = fontListPostscriptName(list, k);
        // Unused fonts keep their names but get no data, which spares reading their files.
        if (used.contains(k)) {
            if (entry.data && entry.dataLength > 0)
                f.data = QByteArray(entry.data, entry.dataLength);
            else if (!entry.path.isEmpty())
                f.data = fontFile(entry.path);
            // The last resort, also when the font file could not be read or was too large; for a
            // face that is not SFNT the data stays empty.
            if (f.data.isEmpty())
                f.data = faceBytes(entry.face);
        }
        fonts.append(f);
    }
    return fonts;
}

ExportInfo exportInfo(const file_settings_t& o)
{
    // In the record's order: title, author, subject, description, keywords, category.
    return ExportInfo{o.title, o.author, o.subject, o.description, o.keywords, o.category};
}
