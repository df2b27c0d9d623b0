// The face of a push button drawn from its record, for a button that has no
// face of its own (a new one, or one whose face the user changed): its
// background, its border and its caption centred in its font, as the page
// shows it. Turned by the button's rotation entry.
#include "QPDFWriter.h"

#include "FieldColours.h"
#include "NumberFormat.h"
#include "PdfDocEncoding.h"
#include "PdfStrings.h"
#include "StandardFontWidths.h"

namespace {

// A colour the face paints: set, and not an empty record's.
bool painted(const QColor& c)
{
    return c.isValid() && fieldColourSet(c);
}

// The largest caption size: the size a caption takes when the record asks
// for automatic size and the button is large.
constexpr double kLargestAutoSize = 12.0;

} // namespace

bool QPDFWriter::buttonDrawsFromRecord(const pdf_field_prop_t& field)
{
    return !field.caption.isEmpty() || painted(field.fillColor)
           || (painted(field.borderColor) && field.borderWidth > 0);
}

void QPDFWriter::writeButtonAppearance(int object, const pdf_field_prop_t& field, const QString& fontResource,
                                       const QString& baseFont, int fontObject)
{
    const int turn = ((field.rotation % 360) + 360) % 360;
    const bool sideways = turn == 90 || turn == 270;
    // The face is drawn upright in a box of the turned button's size; the
    // matrix turns it onto the button.
    const double W = qMax(0.0, sideways ? field.rect.height() : field.rect.width());
    const double H = qMax(0.0, sideways ? field.rect.width() : field.rect.height());
    const QByteArray box = "0 0 " + fixedSix(W) + ' ' + fixedSix(H);

    QByteArray content = "q " + box + " re W n\n";
    if (painted(field.fillColor))
        content += colourComponents(field.fillColor) + " rg " + box + " re f\n";
    const bool border = painted(field.borderColor) && field.borderWidth > 0;
    const double b = border ? field.borderWidth : 0;
    if (border) {
        content += colourComponents(field.borderColor) + " RG " + QByteArray::number(field.borderWidth) + " w ";
        if (field.borderStyle == QLatin1String("D"))
            content += "[3] 0 d ";
        if (field.borderStyle == QLatin1String("U"))
            content += "0 " + fixedSix(b / 2) + " m " + fixedSix(W) + ' ' + fixedSix(b / 2) + " l S\n";
        else
            content += fixedSix(b / 2) + ' ' + fixedSix(b / 2) + ' ' + fixedSix(qMax(0.0, W - b)) + ' '
                       + fixedSix(qMax(0.0, H - b)) + " re S\n";
    }
    const bool symbolic = baseFont == QLatin1String("Symbol") || baseFont == QLatin1String("ZapfDingbats");
    const QByteArray codes = symbolic ? field.caption.toLatin1() : pdfDocEncodingFromText(field.caption);
    if (!codes.isEmpty() && fontObject > 0) {
        // Inside the border, with a point of air.
        const double inner = 2 * (b + 1);
        const double room = qMax(0.0, W - inner), height = qMax(0.0, H - inner);
        const double em = standardTextWidth(baseFont, codes);
        double size = field.fontSize >= 1 ? field.fontSize : qMin(kLargestAutoSize, height * 0.7);
        if (field.fontSize < 1 && em > 0 && em * size > room)
            size = room / em;
        size = qMax(1.0, size);
        const QColor text = field.textColor.isValid() ? field.textColor : QColor(Qt::black);
        // Centred across by the caption's width, down by a capital's height.
        content += "BT /" + pdfNameBytes(fontResource) + ' ' + fixedSix(size) + " Tf " + colourComponents(text) + " rg "
                   + fixedSix((W - em * size) / 2) + ' ' + fixedSix((H - 0.7 * size) / 2) + " Td ("
                   + escapeLiteralBytes(codes) + ") Tj ET\n";
    }
    content += "Q\n";

    const QByteArray turns[4] = {QByteArray(), "0 1 -1 0 0 0", "-1 0 0 -1 0 0", "0 -1 1 0 0 0"};
    writeFieldAppearance(object, box, turns[turn / 90 % 4], fontResource, codes.isEmpty() ? -1 : fontObject,
                         content);
}
