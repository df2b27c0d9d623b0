// Text runs in the page's content stream and the font objects of each
// subset: font descriptor, TrueType program, CID font, ToUnicode map and the
// Type0 font the content names.
#include "QPDFWriter.h"

#include "NumberFormat.h"
#include "PdfStrings.h"
#include "security/PdfEncrypt.h"
#include "text_span.h"

#include <algorithm>
#include <cmath>

#include FT_TRUETYPE_TABLES_H

namespace {

// The character glyph i of a run stands for: the unit itself, the whole
// character for the first unit of a surrogate pair, nothing (0) for the
// second unit or a surrogate without its partner.
std::uint32_t characterAt(const QString& text, int i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate()) {
        if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            return QChar::surrogateToUcs4(c, text.at(i + 1));
        return 0;
    }
    return c.isLowSurrogate() ? 0 : c.unicode();
}

// The characters after glyph i's own that it stands for: those of the
// entries of glyph -1 right after it (a ligature's further letters; nothing
// for the second half of a surrogate pair). A word space the loader found
// between glyphs belongs to no glyph: the written positions keep the gap.
// *next is the entry after them.
QList<std::uint32_t> followingCharacters(const QList<int>& glyphIds, const QString& text, int i, int n, int* next)
{
    QList<std::uint32_t> more;
    int k = i + 1;
    for (; k < n && glyphIds[k] < 0; ++k) {
        if (glyphIds[k] == TEXT_WORD_SPACE_GLYPH)
            continue;
        if (const std::uint32_t c = characterAt(text, k))
            more.append(c);
    }
    *next = k;
    return more;
}

// "<hhhh>Tj\n" for one glyph, written straight into the content (a run
// writes one per glyph).
struct HexCode {
    int code;
};

HexCode hexCode(int code)
{
    return HexCode{code};
}

ByteStream& operator<<(ByteStream& out, HexCode h)
{
    char buffer[kNumberBufferSize];
    return out << '<' << toHexDigits(std::uint16_t(h.code), buffer) << ">Tj\n";
}

// "Q" and five letters from the first object number of the font's objects.
QByteArray subsetTag(int n)
{
    QByteArray tag("Q");
    int v = n < 0 ? 0 : n;
    for (int k = 0; k < 5; ++k) {
        tag += char('A' + v % 26);
        v /= 26;
    }
    return tag;
}

} // namespace

QFontSubset* QPDFWriter::selectFont(FT_Face face, int fontIndex)
{
    const QByteArray family = face && face->family_name ? QByteArray(face->family_name) : QByteArray();
    const QPair<QByteArray, int> key(family, fontIndex);
    QFontSubset* subset = fontSubsetByKey.value(key);
    if (!subset) {
        const QByteArray listed = fontFamilies.value(fontIndex).toLatin1();
        fontSubsets.push_back(std::make_unique<QFontSubset>(face, fontIndex, nextObjectNumber++, listed));
        subset = fontSubsets.back().get();
        fontSubsetByKey.insert(key, subset);
    }
    if (!currentPage->fonts.contains(subset->objectNumber))
        currentPage->fonts.append(subset->objectNumber);
    return subset;
}

void QPDFWriter::drawText(const QList<int>& glyphIds, const QList<glyph_pos_t>& positions, FT_Face face,
                          const int& fontIndex, const QString& text, double fontSize, int renderMode,
                          double lineWidth, bool restore)
{
    PageContentBuffer& page = *currentPage;
    const bool own = !page.textObjectOpen;
    const int n = int(std::min({positions.size(), text.size(), glyphIds.size()}));
    if (n > 0 && face) {
        QFontSubset* font = selectFont(face, fontIndex);
        if (own)
            page << "BT\n";
        page << "/F" << font->objectNumber;
        page.coordinate(fontSize) << "Tf\n";
        if (renderMode >= 0) {
            page << renderMode << "Tr ";
            page.coordinate(lineWidth) << "w ";
        }
        page << "1 0 0 -1 0 0 Tm\n";
        int previous = -1;
        for (int i = 0, next = 0; i < n; i = next) {
            const QList<std::uint32_t> more = followingCharacters(glyphIds, text, i, n, &next);
            if (glyphIds[i] < 0)
                continue;  // no glyph before it to stand with
            const int code = font->addGlyph(glyphIds[i], characterAt(text, i), more, positions[i].pdfWidth);
            // The text matrix flips y, so a move down the page is a negative
            // move in text space.
            if (previous < 0) {
                page.coordinate(positions[i].x).coordinate(-positions[i].y) << " Td ";
            } else {
                page.coordinate(positions[i].x - positions[previous].x)
                    .coordinate(positions[previous].y - positions[i].y)
                    << " Td";
            }
            page << hexCode(code);
            previous = i;
        }
        if (own)
            page << "ET\n";
    }
    if (restore && own) page << "Q\n";
    alphaDirty = true;
}

void QPDFWriter::drawTextTransformed(const QList<int>& glyphIds, const QList<glyph_pos_t>& positions,
                                     double fontSize, FT_Face face, const int& fontIndex, const QString& text,
                                     const float matrix[6], int renderMode, double lineWidth, bool restore)
{
    alphaDirty = true;
    PageContentBuffer& page = *currentPage;
    const bool own = !page.textObjectOpen;
    const int n = int(std::min({positions.size(), text.size(), glyphIds.size()}));
    if (n <= 0 || !face) {
        if (restore && own) page << "Q\n";
        return;
    }
    QFontSubset* font = selectFont(face, fontIndex);
    if (own)
        page << "BT\n";
    page << "/F" << font->objectNumber;
    page.coordinate(fontSize) << "Tf\n";
    if (renderMode >= 0) {
        page << renderMode << "Tr ";
        page.coordinate(lineWidth) << "w ";
    }
    const double a = matrix[0], b = matrix[1], c = matrix[2], d = matrix[3];
    if (b == 0 && c == 0 && a != 0 && d != 0) {
        // One text matrix for the run; moves are in text space, divided by
        // its scale. The content's y runs down, so the matrix takes -d (a
        // run drawn upside down keeps its turn) and y moves divide by d.
        const double ad = d;
        page.coordinate(a).coordinate(0).coordinate(0).coordinate(-ad).coordinate(0).coordinate(0) << "Tm\n";
        int previous = -1;
        for (int i = 0, next = 0; i < n; i = next) {
            const QList<std::uint32_t> more = followingCharacters(glyphIds, text, i, n, &next);
            if (glyphIds[i] < 0)
                continue;
            const int code = font->addGlyph(glyphIds[i], characterAt(text, i), more, positions[i].pdfWidth);
            if (previous < 0) {
                page.coordinate(positions[i].x / a).coordinate(-positions[i].y / ad) << " Td ";
            } else {
                page.coordinate((positions[i].x - positions[previous].x) / a)
                    .coordinate((positions[previous].y - positions[i].y) / ad)
                    << " Td";
            }
            page << hexCode(code);
            previous = i;
        }
    } else {
        // One text matrix for the run: the glyph transform in the page's
        // flipped coordinates (the content already runs under the page
        // matrix, so its scale is not applied twice), placed at the first
        // glyph. The glyphs of a line follow as one TJ array whose numbers
        // take each glyph from where the advance of the one before leaves it
        // to its own place along the line; a glyph off that line starts a
        // new one with a move of the line matrix. A reader thus finds one
        // run with one matrix, as it was drawn.
        const double r[4] = {a, -b, c, (a + d == 0 && b + c == 0) ? d : -d};
        const double det = r[0] * r[3] - r[1] * r[2];
        const double size = fontSize != 0 ? fontSize : 1.0;
        // Text space from the content's: the inverse of the matrix.
        auto toText = [&](double dx, double dy, double* tx, double* ty) {
            *tx = (dx * r[3] - dy * r[2]) / det;
            *ty = (dy * r[0] - dx * r[1]) / det;
        };
        int first = -1;
        for (int i = 0; i < n && first < 0; ++i)
            if (glyphIds[i] >= 0) first = i;
        if (first >= 0 && std::isfinite(det) && std::fabs(det) > 1e-12) {
            const double x0 = positions[first].x, y0 = positions[first].y;
            page.coordinate(r[0]).coordinate(r[1]).coordinate(r[2]).coordinate(r[3]);
            page.coordinate(x0).coordinate(y0) << "Tm\n[";
            // Where the line matrix stands and where the pen is, text space.
            double lineX = 0, lineY = 0, penX = 0;
            for (int i = first, next = 0; i < n; i = next) {
                const QList<std::uint32_t> more = followingCharacters(glyphIds, text, i, n, &next);
                if (glyphIds[i] < 0)
                    continue;
                const int code = font->addGlyph(glyphIds[i], characterAt(text, i), more, positions[i].pdfWidth);
                double tx = 0, ty = 0;
                toText(positions[i].x - x0, positions[i].y - y0, &tx, &ty);
                if (std::fabs(ty - lineY) > 1e-4 * std::fabs(size)) {
                    page << "]TJ\n";
                    page.coordinate(tx - lineX).coordinate(ty - lineY) << "Td\n[";
                    lineX = tx;
                    lineY = ty;
                    penX = tx;
                }
                const double adjust = (penX - tx) * 1000.0 / size;
                if (std::fabs(adjust) >= 0.005)
                    page.coordinate(adjust);
                char buffer[kNumberBufferSize];
                page << '<' << toHexDigits(std::uint16_t(code), buffer) << '>';
                penX = tx + font->writtenWidth(code) * size / 1000.0;
            }
            page << "]TJ\n";
        } else {
            // A matrix that flattens the glyphs has no text space to step
            // in: each glyph keeps its own matrix at its place, so its text
            // is kept though nothing shows.
            for (int i = 0, next = 0; i < n; i = next) {
                const QList<std::uint32_t> more = followingCharacters(glyphIds, text, i, n, &next);
                if (glyphIds[i] < 0)
                    continue;
                const int code = font->addGlyph(glyphIds[i], characterAt(text, i), more, positions[i].pdfWidth);
                page.coordinate(r[0]).coordinate(r[1]).coordinate(r[2]).coordinate(r[3]);
                page.coordinate(positions[i].x).coordinate(positions[i].y) << "Tm " << hexCode(code);
            }
        }
    }
    if (own) {
        page << "ET\n";
        if (restore) page << "Q\n";
    }
}

void QPDFWriter::beginTextObject()
{
    PageContentBuffer& page = *currentPage;
    if (page.textObjectOpen)
        return;
    page << "BT\n";
    page.textObjectOpen = true;
}

void QPDFWriter::endTextObject(bool restore)
{
    PageContentBuffer& page = *currentPage;
    if (!page.textObjectOpen)
        return;
    page << "ET\n";
    if (restore) page << "Q\n";
    page.textObjectOpen = false;
    alphaDirty = true;
}

void QPDFWriter::writeFonts()
{
    for (const auto& subset : fontSubsets)
        writeFont(subset.get());
    for (const RedrawnType3& font : std::as_const(redrawnType3))
        writeRedrawnType3(font);
    redrawnType3.clear();
    fontSubsets.clear();
    fontSubsetByKey.clear();
}

void QPDFWriter::writeFont(QFontSubset* subset)
{
    const QByteArray program = subset->toTruetype();
    const int n = nextObjectNumber;
    nextObjectNumber += 4;
    const QByteArray tagged = pdfNameBytes(QString::fromLatin1(subsetTag(n) + '+' + subset->fontName()));
    // A literal string of the CID font, encrypted with its key in an
    // encrypted file.
    auto literal = [&](const QByteArray& text) {
        if (!encryptor) return "(" + text + ")";
        QByteArray bytes = text;
        encryptor->Encrypt(n + 2, 0, bytes);
        return "<" + upperHex(bytes) + ">";
    };

    const double e = subset->unitsPerEm;
    const double s = e > 0 ? 1000.0 / e : 0.0;
    const int ascent = int(std::trunc(subset->ascent * s));
    QByteArray dict;
    ByteStream out(&dict);

    // Font descriptor.
    addXrefEntry(n, true);
    out << "<< /Type /FontDescriptor\n/FontName /" << tagged << "\n/Flags " << 4 << "\n/FontBBox [";
    out << subset->bboxXMin * s << subset->bboxYMin * s << subset->bboxXMax * s << subset->bboxYMax * s;
    out << "]\n/ItalicAngle " << 0 << "\n/Ascent " << ascent << "\n/Descent "
        << int(std::trunc(-subset->descent * s)) << "\n/CapHeight " << ascent << "\n/StemV "
        << int(std::trunc(subset->lineWidth * s)) << "\n/FontFile2 " << (n + 1) << "0 R\n>> endobj\n";
    writeBytes(dict);

    // Font program.
    StreamBody body = prepareStreamBody(program, n + 1);
    const int programLength = reserveObjectNumber();
    dict.clear();
    addXrefEntry(n + 1, true);
    out << "<<\n/Length1 " << int(program.size()) << "\n/Length " << programLength << "0 R\n";
    if (body.flate) out << "/Filter /FlateDecode\n";
    out << ">>\nstream\n";
    writeBytes(dict);
    writeBytes(body.bytes);
    writeBytes("endstream\nendobj\n");
    addXrefEntry(programLength, true);
    xprintf("%lld\nendobj\n", static_cast<long long>(body.bytes.size()));

    // CID font.
    dict.clear();
    addXrefEntry(n + 2, true);
    out << "<< /Type /Font\n/Subtype /CIDFontType2\n/BaseFont /" << tagged << "\n/CIDSystemInfo << /Registry "
        << literal("Adobe") << " /Ordering " << literal("Identity") << " /Supplement 0 >>\n/FontDescriptor " << n
        << "0 R\n/CIDToGIDMap /Identity\n"
        << subset->widthArray() << ">>\nendobj\n";
    writeBytes(dict);

    // ToUnicode map.
    const StreamBody map = prepareStreamBody(subset->createToUnicodeMap(), n + 3);
    const int mapLength = reserveObjectNumber();
    dict.clear();
    addXrefEntry(n + 3, true);
    out << "<</Length " << mapLength << "0 R\n";
    if (map.flate) out << "/Filter /FlateDecode\n";
    out << ">>\nstream\n";
    writeBytes(dict);
    writeBytes(map.bytes);
    writeBytes("endstream\nendobj\n");
    addXrefEntry(mapLength, true);
    xprintf("%lld\nendobj\n", static_cast<long long>(map.bytes.size()));

    // The Type0 font the content names.
    dict.clear();
    addXrefEntry(subset->objectNumber, true);
    out << "<< /Type /Font\n/Subtype /Type0\n/BaseFont /" << tagged << "\n/Encoding /Identity-H\n/DescendantFonts ["
        << (n + 2) << "0 R]\n/ToUnicode " << (n + 3) << "0 R>>\nendobj\n";
    writeBytes(dict);
}
