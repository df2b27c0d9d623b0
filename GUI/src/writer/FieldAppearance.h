#pragma once
// The normal appearance the writer draws for a field from its record, so
// that other readers show the field as the window does without being asked
// to make faces of their own: text fields (their value, on one line, over
// several, or in comb cells; a password as asterisks), combo boxes (the
// chosen entry), list boxes (the entries, the chosen one marked), signature
// fields and push buttons without a face of their own (their caption).
// Each draws the field's background and border first.
//
// The content is laid out in the field's own upright frame: width by
// height of its rectangle, swapped when /MK /R turns it a quarter; the
// form's /Matrix turns it onto the page. Text is written in the font of
// the field's default appearance, a standard font with the encoding the
// writer gives form fonts (PDFDocEncoding).

#include "FieldProperties.h"

#include <QByteArray>
#include <QString>

struct StandardFontMetrics;

struct FieldFace {
    // False when the field has text its font cannot show (a character
    // outside the encoding, or a symbol font): no face is written and the
    // field is left to the reader.
    bool drawn = false;
    QByteArray content;         // the content stream
    double width = 0;           // the bounding box: 0 0 width height
    double height = 0;
    int quarterTurns = 0;       // /MK /R in quarter turns, 0 to 3
    bool usesFont = false;      // the content selects fontResource
};

// The face of a field of kind text, combo, list, signature or push button;
// `face` is null for a font without standard metrics (a symbol font), which
// only a field without text can do with. fontResource: the resource name
// the content selects the font by.
FieldFace drawFieldFace(const pdf_field_prop_t& field, const QString& fontResource,
                        const StandardFontMetrics* face);

// The /Matrix entries of a face turned by quarterTurns (counterclockwise),
// six numbers without brackets.
QByteArray faceMatrix(int quarterTurns);
