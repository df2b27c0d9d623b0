#include "FieldAppearance.h"

#include "FieldColours.h"
#include "NumberFormat.h"
#include "PdfDocEncoding.h"
#include "PdfStrings.h"
#include "StandardMetrics.h"

#include <QList>

#include <algorithm>

namespace {

using P = pdf_field_prop_t;

// Text of an automatic size is at most this large, as readers make it.
constexpr double kMaxAutoSize = 12.0;
constexpr double kMinAutoSize = 4.0;
constexpr double kLineSpacing = pdf_field_prop_t::kTextLineSpacing;

// A colour the face paints: set (FieldColours.h), and not a record's
// missing one.
bool colourSet(const QColor& c)
{
    return c.isValid() && fieldColourSet(c);
}

QByteArray n(double v)
{
    return fixedSix(v);
}

QByteArray rectangle(double x, double y, double w, double h)
{
    return n(x) + ' ' + n(y) + ' ' + n(std::max(0.0, w)) + ' ' + n(std::max(0.0, h)) + " re";
}

// Where the text of a field may go: inside the border, with padding.
struct Layout {
    double width = 0, height = 0;   // the upright frame
    double inset = 0;               // the border's share of each side
    double pad = 0;                 // inset plus padding
    double innerWidth() const { return std::max(0.0, width - 2 * pad); }
    double innerHeight() const { return std::max(0.0, height - 2 * pad); }
};

// Background, then border: solid, dashed, or only underlined; beveled and
// inset borders are drawn solid.
QByteArray drawBox(const pdf_field_prop_t& f, const Layout& l)
{
    QByteArray out;
    if (colourSet(f.fillColor))
        out += colourComponents(f.fillColor) + " rg " + rectangle(0, 0, l.width, l.height) + " f\n";
    if (l.inset <= 0)
        return out;
    const double b = f.borderWidth;
    out += colourComponents(f.borderColor) + " RG " + n(b) + " w\n";
    if (f.borderStyle == QLatin1String("U"))
        return out + "0 " + n(b / 2) + " m " + n(l.width) + ' ' + n(b / 2) + " l S\n";
    if (f.borderStyle == QLatin1String("D"))
        out += "[3] 0 d\n";
    return out + rectangle(b / 2, b / 2, l.width - b, l.height - b) + " S\n";
}

struct Line {
    QByteArray bytes;
    double width = 0;
};

// Breaks encoded text into lines no wider than `room`: at line breaks,
// then between words (the blanks where a line breaks are dropped); a word
// wider than a whole line is cut between letters.
QList<Line> wrapLines(const QByteArray& text, const StandardFontMetrics& face, double size, double room)
{
    QList<Line> lines;
    const QByteArray unified = QByteArray(text).replace("\r\n", "\n").replace('\r', '\n');
    for (const QByteArray& paragraph : unified.split('\n')) {
        Line line;
        qsizetype i = 0;
        while (i < paragraph.size()) {
            // The next word with the blanks before it.
            qsizetype end = i;
            while (end < paragraph.size() && paragraph[end] == ' ')
                ++end;
            while (end < paragraph.size() && paragraph[end] != ' ')
                ++end;
            const QByteArray word = paragraph.mid(i, end - i);
            const double w = standardTextWidth(face, word, size);
            if (line.width + w <= room) {
                line.bytes += word;
                line.width += w;
                i = end;
                continue;
            }
            if (!line.bytes.isEmpty()) {
                lines.append(line);
                line = Line();
                while (i < paragraph.size() && paragraph[i] == ' ')
                    ++i;
                continue;
            }
            // Alone on its line and still too wide: as many letters as fit
            // (one at the least).
            qsizetype k = i;
            double taken = 0;
            while (k < end) {
                const double letter = standardTextWidth(face, paragraph.mid(k, 1), size);
                if (k > i && taken + letter > room)
                    break;
                taken += letter;
                ++k;
            }
            lines.append(Line{paragraph.mid(i, k - i), taken});
            i = k;
        }
        lines.append(line);
    }
    return lines;
}

QByteArray showText(const QByteArray& bytes, double x, double y)
{
    return "1 0 0 1 " + n(x) + ' ' + n(y) + " Tm (" + escapeLiteralBytes(bytes) + ") Tj\n";
}

double alignedX(int alignment, double lineWidth, const Layout& l)
{
    if (alignment == 1)
        return (l.width - lineWidth) / 2;
    if (alignment == 2)
        return l.width - l.pad - lineWidth;
    return l.pad;
}

// Text placed at one size: the size and the showing operators.
struct PlacedText {
    double size = 0;
    QByteArray shown;
};

// The size of one line of text: the field's own, else as large as the box
// allows (up to kMaxAutoSize) and small enough for the width.
double singleLineSize(const pdf_field_prop_t& f, const QByteArray& text, const StandardFontMetrics& face,
                      const Layout& l)
{
    if (f.fontSize > 0)
        return f.fontSize;
    const double em = (face.capHeight - face.descent) / 1000.0;
    double size = std::min(kMaxAutoSize, l.innerHeight() / em);
    const double w = standardTextWidth(face, text, size);
    if (w > l.innerWidth() && w > 0)
        size *= l.innerWidth() / w;
    return std::max(size, 1.0);
}

// One line centred on the box's height; comb fields put each character in
// the middle of its cell.
PlacedText placeOneLine(const pdf_field_prop_t& f, const QByteArray& text, const StandardFontMetrics& face,
                        const Layout& l, int alignment, bool comb)
{
    PlacedText out;
    out.size = singleLineSize(f, text, face, l);
    const double y = (l.height - out.size * face.capHeight / 1000.0) / 2;
    if (comb) {
        const double cell = l.width / f.maxLength;
        for (qsizetype k = 0; k < text.size() && k < f.maxLength; ++k) {
            const QByteArray c = text.mid(k, 1);
            out.shown += showText(c, k * cell + (cell - standardTextWidth(face, c, out.size)) / 2, y);
        }
        return out;
    }
    out.shown = showText(text, alignedX(alignment, standardTextWidth(face, text, out.size), l), y);
    return out;
}

// Lines from the top; an automatic size shrinks until they fit the height.
PlacedText placeLines(const pdf_field_prop_t& f, const QByteArray& text, const StandardFontMetrics& face,
                      const Layout& l)
{
    PlacedText out;
    out.size = f.fontSize > 0 ? f.fontSize : kMaxAutoSize;
    QList<Line> lines = wrapLines(text, face, out.size, l.innerWidth());
    while (f.fontSize <= 0 && out.size > kMinAutoSize
           && lines.size() * out.size * kLineSpacing > l.innerHeight()) {
        out.size = std::max(kMinAutoSize, out.size - 1);
        lines = wrapLines(text, face, out.size, l.innerWidth());
    }
    double y = l.height - l.pad - out.size * face.capHeight / 1000.0;
    for (const Line& line : std::as_const(lines)) {
        if (y < -out.size)
            break;
        if (!line.bytes.isEmpty())
            out.shown += showText(line.bytes, alignedX(f.alignment, line.width, l), y);
        y -= out.size * kLineSpacing;
    }
    return out;
}

// The value a choice field writes as /V, and the entry that holds it (-1
// for none).
QString choiceValue(const pdf_field_prop_t& f)
{
    return f.exportValue.isEmpty() ? f.value : f.exportValue;
}

qsizetype chosenEntry(const pdf_field_prop_t& f)
{
    return f.entryForValue(choiceValue(f));
}

// Every entry from the first, one per line; `band` marks the chosen one.
PlacedText placeEntries(const pdf_field_prop_t& f, const QList<QByteArray>& entries, qsizetype chosen,
                        const StandardFontMetrics& face, const Layout& l, QByteArray& band)
{
    PlacedText out;
    out.size = f.fontSize > 0 ? f.fontSize : kMaxAutoSize;
    const double lineHeight = out.size * kLineSpacing;
    const double top = l.height - l.inset;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const double bottom = top - (k + 1) * lineHeight;
        if (bottom + lineHeight < l.inset)
            break;
        if (k == chosen)
            band = "0.600000 0.756863 0.854902 rg " + rectangle(l.inset, bottom, l.width - 2 * l.inset, lineHeight)
                   + " f\n";
        out.shown += showText(entries[k], l.pad, bottom + (lineHeight - out.size * face.capHeight / 1000.0) / 2);
    }
    return out;
}

} // namespace

QByteArray faceMatrix(int quarterTurns)
{
    switch (quarterTurns) {
    case 1: return "0 1 -1 0 0 0";
    case 2: return "-1 0 0 -1 0 0";
    case 3: return "0 -1 1 0 0 0";
    default: return "1 0 0 1 0 0";
    }
}

FieldFace drawFieldFace(const pdf_field_prop_t& f, const QString& fontResource, const StandardFontMetrics* face)
{
    FieldFace out;
    const int turn = ((f.rotation % 360) + 360) % 360;
    out.quarterTurns = turn == 90 ? 1 : turn == 180 ? 2 : turn == 270 ? 3 : 0;
    const double w = std::max(0.0, f.rect.width()), h = std::max(0.0, f.rect.height());
    Layout l;
    l.width = out.quarterTurns % 2 ? h : w;
    l.height = out.quarterTurns % 2 ? w : h;
    out.width = l.width;
    out.height = l.height;
    l.inset = f.borderInset();
    l.pad = f.textInset();

    // The text each kind shows.
    QString text;
    QList<QString> entries;
    qsizetype chosen = -1;
    switch (f.kind) {
    case P::KindTextField:
        text = f.shownValue();
        break;
    case P::KindComboBox: {
        const qsizetype i = chosenEntry(f);
        text = i >= 0 ? f.items[i] : choiceValue(f);
        break;
    }
    case P::KindListBox:
        entries = QList<QString>(f.items.begin(), f.items.end());
        chosen = chosenEntry(f);
        break;
    case P::KindPushButton: text = f.caption; break;
    default: break;
    }

    QByteArray box = drawBox(f, l);
    QList<QByteArray> encoded;
    bool complete = true;
    for (const QString& e : std::as_const(entries)) {
        bool ok = true;
        encoded.append(pdfDocEncodingFromText(e, &ok));
        complete = complete && ok;
    }
    const QByteArray bytes = pdfDocEncodingFromText(text, &complete);
    const bool hasText = !text.isEmpty() || !entries.isEmpty();
    if (hasText && (!face || !complete))
        return out;   // drawn stays false
    out.drawn = true;
    if (!hasText) {
        out.content = box;
        return out;
    }

    const QColor ink = f.textColor.isValid() ? f.textColor : QColor(Qt::black);
    QByteArray band;
    PlacedText placed;
    switch (f.kind) {
    case P::KindTextField: {
        const bool multiline = f.fieldFlags & P::FlagMultiline;
        const bool comb = (f.fieldFlags & P::FlagComb) && f.maxLength > 0 && !multiline
                          && !(f.fieldFlags & P::FlagPassword);
        placed = multiline ? placeLines(f, bytes, *face, l) : placeOneLine(f, bytes, *face, l, f.alignment, comb);
        break;
    }
    case P::KindListBox: placed = placeEntries(f, encoded, chosen, *face, l, band); break;
    case P::KindPushButton: placed = placeOneLine(f, bytes, *face, l, 1, false); break;
    default: placed = placeOneLine(f, bytes, *face, l, 0, false); break;
    }
    out.usesFont = true;
    // Variable text is marked as such: a reader that edits the field
    // replaces what lies between the marks.
    const bool variableText = f.kind != P::KindPushButton;
    out.content = box;
    if (variableText)
        out.content += "/Tx BMC\n";
    out.content += "q\n" + rectangle(l.inset, l.inset, l.width - 2 * l.inset, l.height - 2 * l.inset) + " W n\n"
                   + band + "BT\n/" + pdfNameBytes(fontResource) + ' ' + n(placed.size)
                   + " Tf\n" + colourComponents(ink) + " rg\n" + placed.shown + "ET\nQ\n";
    if (variableText)
        out.content += "EMC\n";
    return out;
}
