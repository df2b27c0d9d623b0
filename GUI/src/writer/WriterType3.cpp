// Runs of Type 3 fonts written with the font the file held: the font's
// dictionary copied with its glyph procedures, each glyph shown by its own
// code under the run's text matrix, so that every reader draws the glyphs
// the procedures draw. Where the file no longer gives the font, it is
// written again from its traced outlines, in its own glyph space.
#include "QPDFWriter.h"

#include "FontSubsetOutline.h"
#include "NumberFormat.h"
#include "PdfStrings.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The run's matrix in the content's coordinates (y down), from the glyph
// matrix (y up) of one em of the outline font, which stands for emScale
// units of the font's text space.
struct TextSpace {
    double a, b, c, d;
    double determinant() const { return a * d - b * c; }
};

TextSpace textSpaceOf(const float m[6], double emScale)
{
    return TextSpace{m[0] / emScale, -m[1] / emScale, m[2] / emScale, -m[3] / emScale};
}

// x as the content writes it, and the value a reader reads back from it.
double written(double x, char* buffer)
{
    formatReal(x, buffer);
    return std::strtod(buffer, nullptr);
}

void appendHexCode(ByteStream& out, int code)
{
    static const char digits[] = "0123456789ABCDEF";
    out << '<' << digits[(code >> 4) & 15] << digits[code & 15] << '>';
}

// The text glyph i of a run stands for: its own unit, the second unit of a
// surrogate pair, and the units of the entries of glyph -1 after it (a
// code whose map gives several characters). Word spaces the loader found
// belong to no glyph.
QString glyphText(const QList<int>& glyphIds, const QString& text, int i, int n)
{
    QString out;
    for (int k = i; k < n && k < text.size(); ++k) {
        if (k > i && glyphIds[k] != -1)
            break;
        if (text.at(k) != QChar(0))
            out += text.at(k);
    }
    return out;
}

// Maps outline font units onto the font's glyph space: units -> text space
// (emScale text units an em) -> glyph space (the font matrix inverted).
struct UnitsToGlyphSpace {
    double a, b, c, d, e, f;
    bool valid = false;

    UnitsToGlyphSpace(const OriginalFont& font, double unitsPerEm)
    {
        const float* m = font.fontMatrix;
        const double det = double(m[0]) * m[3] - double(m[1]) * m[2];
        if (!(unitsPerEm > 0) || !std::isfinite(det) || std::fabs(det) < 1e-15)
            return;
        const double s = font.emScale / unitsPerEm;
        // Inverse of [m0 m1; m2 m3] with translation (m4, m5).
        const double ia = m[3] / det, ib = -m[1] / det, ic = -m[2] / det, id = m[0] / det;
        a = s * ia;
        b = s * ib;
        c = s * ic;
        d = s * id;
        e = -(m[4] * ia + m[5] * ic);
        f = -(m[4] * ib + m[5] * id);
        valid = true;
    }
    void map(double x, double y, double* gx, double* gy) const
    {
        *gx = x * a + y * c + e;
        *gy = x * b + y * d + f;
    }
};

} // namespace

bool QPDFWriter::copiesOriginalFontText(const QList<int>& glyphIds, int fontIndex, const float matrix[6]) const
{
    const OriginalFontPtr& font =
        fontIndex >= 0 && fontIndex < originalFonts.size() ? originalFonts[fontIndex] : OriginalFontPtr();
    if (!font || !font->copied || !(std::fabs(font->emScale) > 0) || !std::isfinite(font->emScale))
        return false;
    for (const int id : glyphIds) {
        if (id >= 0 && OriginalFont::codeOfGlyph(id) < 0)
            return false;
    }
    const double det = textSpaceOf(matrix, font->emScale).determinant();
    return std::isfinite(det) && std::fabs(det) >= 1e-12;
}

bool QPDFWriter::drawOriginalFontText(const QList<int>& glyphIds, const QList<glyph_pos_t>& positions, FT_Face face,
                                      int fontIndex, const QString& text, const float matrix[6], int renderMode,
                                      double lineWidth, bool restore)
{
    const OriginalFontPtr& font =
        fontIndex >= 0 && fontIndex < originalFonts.size() ? originalFonts[fontIndex] : OriginalFontPtr();
    // Invisible text (render mode 3) is never set in a Type 3 font: some
    // readers run a Type 3 glyph's procedure in that mode all the same. It
    // goes out in the font made from the traced outlines instead.
    if (!font || renderMode < 0 || renderMode > 2 || !(std::fabs(font->emScale) > 0)
        || !std::isfinite(font->emScale))
        return false;
    const int n = int(std::min(glyphIds.size(), positions.size()));
    for (int i = 0; i < n; ++i) {
        if (glyphIds[i] >= 0 && OriginalFont::codeOfGlyph(glyphIds[i]) < 0)
            return false;
    }
    const TextSpace t = textSpaceOf(matrix, font->emScale);
    const double det = t.determinant();
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return false;
    int object = font->copied ? addOriginalDictionary(*font->copied) : 0;
    RedrawnType3* redrawn = nullptr;
    if (object <= 0) {
        if (!face || !FT_IS_SCALABLE(face))
            return false;
        redrawn = &redrawnType3[fontIndex];
        if (redrawn->object == 0) {
            redrawn->object = reserveObjectNumber();
            redrawn->font = font;
            redrawn->face = face;
        }
        object = redrawn->object;
    }

    PageContentBuffer& page = *currentPage;
    if (!page.fonts.contains(object))
        page.fonts.append(object);
    alphaDirty = true;
    // A glyph that strokes with the pen of the run (one its procedure does
    // not set) was drawn with the default pen's caps, join and dashes, and
    // the run's width: the run carries them.
    page << "[] 0 d 0 J 0 j\n";
    page << "BT\n/F" << object << " 1 Tf\n" << renderMode << "Tr ";
    page.coordinate(lineWidth) << "w\n";
    // The first glyph is placed by the text matrix, each further one by a
    // move in text space from where the reader has the glyph before: the
    // move is worked out from the values as written, so that rounding never
    // adds up along a line.
    char buffer[kNumberBufferSize];
    bool started = false;
    double x = 0, y = 0;
    for (int i = 0; i < n; ++i) {
        if (glyphIds[i] < 0)
            continue;
        // Positions are kept in single precision: a glyph the file put on a
        // whole point may come back a few hundred-thousandths off it, which
        // moves a bitmap glyph a pixel row in readers that snap to the
        // grid. Tenths of a thousandth of a point are kept.
        const double px = std::round(double(positions[i].x) * 1e4) / 1e4;
        const double py = std::round(double(positions[i].y) * 1e4) / 1e4;
        if (!started) {
            page << t.a << t.b << t.c << t.d;
            x = written(px, buffer);
            page << buffer;
            y = written(py, buffer);
            page << buffer << "Tm ";
            started = true;
        } else {
            const double dx = px - x, dy = py - y;
            const double tx = written((dx * t.d - dy * t.c) / det, buffer);
            page << buffer;
            const double ty = written((dy * t.a - dx * t.b) / det, buffer);
            page << buffer << "Td ";
            x += tx * t.a + ty * t.c;
            y += tx * t.b + ty * t.d;
        }
        const int code = OriginalFont::codeOfGlyph(glyphIds[i]);
        appendHexCode(page, code);
        page << "Tj\n";
        if (redrawn && !redrawn->codes.contains(code))
            redrawn->codes.insert(code, glyphText(glyphIds, text, i, n));
    }
    page << "ET\n";
    if (restore)
        page << "Q\n";
    return true;
}

int QPDFWriter::writeStreamObject(const QByteArray& data)
{
    const int object = reserveObjectNumber();
    const StreamBody stream = prepareStreamBody(data, object);
    addXrefEntry(object, true);
    xprintf("<< /Length %lld", static_cast<long long>(stream.bytes.size()));
    writeBytes(stream.flate ? " /Filter /FlateDecode >>\nstream\n" : " >>\nstream\n");
    writeBytes(stream.bytes);
    writeBytes("\nendstream\nendobj\n");
    return object;
}

void QPDFWriter::writeRedrawnType3(const RedrawnType3& redrawn)
{
    const OriginalFont& font = *redrawn.font;
    FT_Face face = redrawn.face;
    const UnitsToGlyphSpace toGlyph(font, face ? face->units_per_EM : 0);
    const QList<int> codes = redrawn.codes.keys();
    if (codes.isEmpty())
        return;

    // One procedure a code: the traced outline filled, in glyph space.
    QMap<int, int> procedures;
    double boxX0 = 0, boxY0 = 0, boxX1 = 0, boxY1 = 0;
    bool anyInk = false;
    for (const int code : codes) {
        QByteArray body;
        ByteStream out(&body);
        SubsetPath path;
        if (toGlyph.valid
            && FT_Load_Glyph(face, FT_UInt(code + 1), FT_LOAD_NO_SCALE | FT_LOAD_IGNORE_TRANSFORM) == 0
            && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
            path = pathFromOutline(face->glyph->outline, 1.0);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool first = true;
        QByteArray ops;
        ByteStream o(&ops);
        for (const SubsetPathElement& e : path.elements) {
            double p[6];
            int points = 1;
            if (e.kind == SubsetPathElement::CubicTo) {
                toGlyph.map(e.x1, e.y1, &p[0], &p[1]);
                toGlyph.map(e.x2, e.y2, &p[2], &p[3]);
                toGlyph.map(e.x, e.y, &p[4], &p[5]);
                points = 3;
            } else {
                toGlyph.map(e.x, e.y, &p[0], &p[1]);
            }
            for (int k = 0; k < points; ++k) {
                const double px = p[2 * k], py = p[2 * k + 1];
                if (first) {
                    x0 = x1 = px;
                    y0 = y1 = py;
                    first = false;
                }
                x0 = std::min(x0, px);
                x1 = std::max(x1, px);
                y0 = std::min(y0, py);
                y1 = std::max(y1, py);
                o << px << py;
            }
            o << (e.kind == SubsetPathElement::MoveTo ? "m\n" : e.kind == SubsetPathElement::LineTo ? "l\n" : "c\n");
        }
        out << double(font.widths[code]) << 0 << x0 << y0 << x1 << y1 << "d1\n";
        if (!ops.isEmpty())
            out << ops << "f\n";
        if (!first) {
            if (!anyInk) {
                boxX0 = x0, boxY0 = y0, boxX1 = x1, boxY1 = y1;
                anyInk = true;
            }
            boxX0 = std::min(boxX0, x0);
            boxY0 = std::min(boxY0, y0);
            boxX1 = std::max(boxX1, x1);
            boxY1 = std::max(boxY1, y1);
        }
        procedures.insert(code, writeStreamObject(body));
    }

    // The text each code stands for.
    QByteArray map(
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<00> <FF>\n"
        "endcodespacerange\n");
    QList<QByteArray> entries;
    for (auto it = redrawn.codes.constBegin(); it != redrawn.codes.constEnd(); ++it) {
        if (it.value().isEmpty())
            continue;
        QByteArray entry;
        ByteStream e(&entry);
        appendHexCode(e, it.key());
        entries.append(entry + " <" + upperHex(utf16beTextBytes(it.value()).mid(2)) + ">\n");
    }
    for (qsizetype k = 0; k < entries.size(); k += 100) {
        const qsizetype count = std::min<qsizetype>(100, entries.size() - k);
        map += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype j = k; j < k + count; ++j)
            map += entries[j];
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const int mapObject = writeStreamObject(map);

    QByteArray dict;
    ByteStream out(&dict);
    addXrefEntry(redrawn.object, true);
    out << "<< /Type /Font /Subtype /Type3\n/FontMatrix [";
    for (const float v : font.fontMatrix)
        out << double(v);
    out << "]\n/FontBBox [" << boxX0 << boxY0 << boxX1 << boxY1 << "]\n/Resources << >>\n/CharProcs <<";
    for (auto it = procedures.constBegin(); it != procedures.constEnd(); ++it)
        out << " /g" << it.key() << ' ' << it.value() << "0 R";
    out << " >>\n/Encoding << /Type /Encoding /Differences [";
    for (const int code : codes)
        out << code << "/g" << code << ' ';
    const int firstChar = codes.first(), lastChar = codes.last();
    out << "] >>\n/FirstChar " << firstChar << "/LastChar " << lastChar << "/Widths [";
    for (int code = firstChar; code <= lastChar; ++code)
        out << double(redrawn.codes.contains(code) ? font.widths[code] : 0.0f);
    out << "]\n/ToUnicode " << mapObject << "0 R >>\nendobj\n";
    writeBytes(dict);
}
