// Form fields and links: the widget or link annotation of each, the
// standard fonts their default appearances name, the appearances of check
// boxes and radio buttons and the form dictionary. The parent fields of
// grouped widgets are in WriterFieldGroups.cpp, the faces drawn from the
// records of the other fields in FieldAppearance.cpp.
#include "QPDFWriter.h"

#include "AsReadDictionary.h"
#include "DictionaryEntries.h"
#include "FieldAppearance.h"
#include "FieldColours.h"
#include "NumberFormat.h"
#include "PdfStrings.h"
#include "StandardFonts.h"
#include "StandardMetrics.h"

#include <QtDebug>

namespace {

// The encoding of the form's text fonts, written once per file.
const char kFormEncoding[] =
    "<</Differences[24/breve/caron/circumflex/dotaccent/hungarumlaut/ogonek/ring/tilde 39/quotesingle 96/grave "
    "128/bullet/dagger/daggerdbl/ellipsis/emdash/endash/florin/fraction/guilsinglleft/guilsinglright/minus/"
    "perthousand/quotedblbase/quotedblleft/quotedblright/quoteleft/quoteright/quotesinglbase/trademark/fi/fl/"
    "Lslash/OE/Scaron/Ydieresis/Zcaron/dotlessi/lslash/oe/scaron/zcaron 160/Euro 164/currency 166/brokenbar "
    "168/dieresis/copyright/ordfeminine 172/logicalnot/.notdef/registered/macron/degree/plusminus/twosuperior/"
    "threesuperior/acute/mu 183/periodcentered/cedilla/onesuperior/ordmasculine 188/onequarter/onehalf/"
    "threequarters 192/Agrave/Aacute/Acircumflex/Atilde/Adieresis/Aring/AE/Ccedilla/Egrave/Eacute/Ecircumflex/"
    "Edieresis/Igrave/Iacute/Icircumflex/Idieresis/Eth/Ntilde/Ograve/Oacute/Ocircumflex/Otilde/Odieresis/"
    "multiply/Oslash/Ugrave/Uacute/Ucircumflex/Udieresis/Yacute/Thorn/germandbls/agrave/aacute/acircumflex/"
    "atilde/adieresis/aring/ae/ccedilla/egrave/eacute/ecircumflex/edieresis/igrave/iacute/icircumflex/"
    "idieresis/eth/ntilde/ograve/oacute/ocircumflex/otilde/odieresis/divide/oslash/ugrave/uacute/ucircumflex/"
    "udieresis/yacute/thorn/ydieresis]/Type/Encoding>>";

// The font of check marks and radio dots, and its resource name: other
// readers that draw a check box or radio button themselves look the symbol
// font up under this name in the form's resources.
const char kSymbolFont[] = "ZapfDingbats";
const char kSymbolResource[] = "ZaDb";
// The default font's resource name when the field names no font.
const char kDefaultFontResource[] = "HF";

// "/BC[ r g b]" and the like.
QByteArray colourEntry(const char* key, const QColor& c)
{
    return QByteArray(key) + "[ " + colourComponents(c) + "]";
}

QByteArray linkHighlight(int mode)
{
    switch (mode) {
    case 1: return "I";
    case 2: return "O";
    case 3: return "P";
    default: return "N";
    }
}

QByteArray buttonHighlight(int mode)
{
    switch (mode) {
    case 1: return "P";
    case 2: return "O";
    case 3: return "I";
    default: return "N";
    }
}

// A field kind decides its field type: the flag bits that tell buttons
// and choices apart follow the kind, whatever the record carried.
int flagsForKind(int kind, int flags)
{
    using P = pdf_field_prop_t;
    switch (kind) {
    case P::KindPushButton: return (flags | P::FlagPushButton) & ~P::FlagRadio;
    case P::KindCheckBox: return flags & ~(P::FlagPushButton | P::FlagRadio);
    case P::KindRadioButton: return (flags | P::FlagRadio) & ~P::FlagPushButton;
    case P::KindComboBox: return flags | P::FlagCombo;
    case P::KindListBox: return flags & ~P::FlagCombo;
    default: return flags;
    }
}

// The symbol-font character a check box or radio button shows when on: its
// own, else a check mark for a check box and a dot for a radio button.
QByteArray onStateCharacter(const pdf_field_prop_t& field)
{
    if (!field.checkChar.isEmpty())
        return field.checkChar.toLatin1();
    return field.kind == pdf_field_prop_t::KindRadioButton ? QByteArray("l") : QByteArray("4");
}

// A widget written as a field of its own carries its parent's actions for
// the triggers it has none of.
QVector<pdf_action_t> withParentActions(const pdf_field_prop_t& field)
{
    QVector<pdf_action_t> actions = field.actions;
    for (const pdf_action_t& a : field.parentActions) {
        bool own = false;
        for (const pdf_action_t& mine : field.actions)
            own = own || mine.trigger == a.trigger;
        if (!own)
            actions.append(a);
    }
    return actions;
}

bool symbolic(const QString& baseFont)
{
    return baseFont == QLatin1String("Symbol") || baseFont == QLatin1String(kSymbolFont);
}

} // namespace

bool QPDFWriter::keptHas(const QByteArray& lines, const char* key)
{
    const QByteArray entry = '/' + QByteArray(key) + ' ';
    return lines.startsWith(entry) || lines.contains('\n' + entry);
}

int QPDFWriter::keptFieldObject(const pdf_field_prop_t& field)
{
    const AsReadDictionary* read = field.asRead.get();
    if (!read || !read->fieldSource || read->fieldObject <= 0)
        return reserveObjectNumber();
    return claimKeptObject(read->fieldSource.get(), read->fieldObject);
}

QByteArray QPDFWriter::keptFieldEntries(const pdf_field_prop_t& field, int object)
{
    const AsReadDictionary* kept = field.asRead && !field.asRead->copied ? field.asRead.get() : nullptr;
    if (!kept)
        return QByteArray();
    QByteArray lines = keptEntries(kept->fieldEntries, object);
    if (kept->fieldValue && field.value == kept->readValue && field.exportValue == kept->readExport
        && field.selectedIndex == kept->readIndex)
        lines += keptEntries(kept->fieldValue, object);
    return lines;
}

QString QPDFWriter::formFontName(const QString& wanted) const
{
    const KeptForm* form = kept && kept->form ? kept->form.get() : nullptr;
    if (!form || !form->fontNames.contains(wanted))
        return wanted;
    for (int n = 1;; ++n) {
        const QString name = wanted + QString::number(n);
        if (!form->fontNames.contains(name))
            return name;
    }
}

int QPDFWriter::formFont(const QString& resourceName, const QString& baseFont, bool withEncoding)
{
    for (const auto& font : std::as_const(formFonts))
        if (font.first == resourceName)
            return font.second;
    if (withEncoding && formEncodingObject < 0) {
        formEncodingObject = addXrefEntry(-1, true);
        writeBytes(kFormEncoding);
        writeBytes("\nendobj\n");
    }
    const int f = addXrefEntry(-1, true);
    formFonts.append({resourceName, f});
    writeBytes("<</Subtype/Type1/Name/");
    writeName(resourceName);
    writeBytes("/BaseFont/");
    writeName(baseFont);
    if (withEncoding)
        xprintf("/Encoding %d 0 R", formEncodingObject);
    writeBytes("/Type/Font>>\nendobj\n");
    return f;
}

void QPDFWriter::writeCheckAppearance(int object, const pdf_field_prop_t& field, bool on, int fontObject)
{
    const double w = qMax(0.0, field.rect.width());
    const double h = qMax(0.0, field.rect.height());
    QByteArray content;
    if (fieldColourSet(field.fillColor))
        content += colourComponents(field.fillColor) + " rg 0 0 " + fixedSix(w) + ' ' + fixedSix(h) + " re f\n";
    if (fieldColourSet(field.borderColor) && field.borderWidth > 0) {
        const double b = field.borderWidth;
        content += colourComponents(field.borderColor) + " RG " + QByteArray::number(field.borderWidth) + " w "
                   + fixedSix(b / 2) + ' ' + fixedSix(b / 2) + ' ' + fixedSix(qMax(0.0, w - b)) + ' '
                   + fixedSix(qMax(0.0, h - b)) + " re S\n";
    }
    if (on) {
        const double size = field.fontSize > 0 ? field.fontSize : qMin(w, h) * 0.8;
        const QByteArray glyph = onStateCharacter(field);
        const QColor text = field.textColor.isValid() ? field.textColor : QColor(Qt::black);
        content += "q BT /" + pdfNameBytes(formFontName(QLatin1String(kSymbolResource))) + ' ' + fixedSix(size) + " Tf "
                   + colourComponents(text) + " rg " + fixedSix((w - 0.78 * size) / 2) + ' '
                   + fixedSix((h - 0.7 * size) / 2) + " Td (" + escapeLiteralBytes(glyph) + ") Tj ET Q\n";
    }
    const StreamBody body = prepareStreamBody(content, object);
    addXrefEntry(object, true);
    writeBytes("<</Type/XObject/Subtype/Form/BBox[0 0 " + fixedSix(w) + ' ' + fixedSix(h) + "]");
    if (on) {
        writeBytes("/Resources<</Font<</");
        writeName(formFontName(QLatin1String(kSymbolResource)));
        xprintf(" %d 0 R>>>>", fontObject);
    }
    xprintf("/Length %d 0 R%s>>\nstream\n", object + 1, body.flate ? "/Filter/FlateDecode" : "");
    writeBytes(body.bytes);
    writeBytes("\nendstream\nendobj\n");
    addXrefEntry(object + 1, true);
    xprintf("%lld\nendobj\n", static_cast<long long>(body.bytes.size()));
}

void QPDFWriter::writeFieldFace(int object, const FieldFace& face, const QString& fontResource, int fontObject)
{
    const StreamBody body = prepareStreamBody(face.content, object);
    addXrefEntry(object, true);
    writeBytes("<</Type/XObject/Subtype/Form/BBox[0 0 " + fixedSix(face.width) + ' ' + fixedSix(face.height) + "]");
    if (face.quarterTurns != 0)
        writeBytes("/Matrix[" + faceMatrix(face.quarterTurns) + "]");
    if (face.usesFont && fontObject > 0) {
        writeBytes("/Resources<</Font<</");
        writeName(fontResource);
        xprintf(" %d 0 R>>>>", fontObject);
    }
    xprintf("/Length %lld%s>>\nstream\n", static_cast<long long>(body.bytes.size()),
            body.flate ? "/Filter/FlateDecode" : "");
    writeBytes(body.bytes);
    writeBytes("\nendstream\nendobj\n");
}

void QPDFWriter::writeChoiceOptions(const pdf_field_prop_t& field, int object)
{
    writeBytes("/Opt[");
    for (qsizetype i = 0; i < field.items.size(); ++i) {
        const QString& item = field.items[i];
        if (field.entryValue(int(i)) == item) {
            writeString(item, object);
        } else {
            writeBytes("[");
            writeString(field.exportValues[i], object);
            writeString(item, object);
            writeBytes("]");
        }
    }
    writeBytes("]");
}

QString QPDFWriter::choiceValue(const pdf_field_prop_t& field)
{
    return field.exportValue.isEmpty() ? field.value : field.exportValue;
}

QByteArray QPDFWriter::choiceIndexEntry(const pdf_field_prop_t& field)
{
    // A value that is the entry's text rather than its export value (as some
    // files write it) still names that entry.
    const int i = field.selectedIndex;
    const QString v = choiceValue(field);
    if (i < 0 || i >= field.items.size() || (field.entryValue(i) != v && field.items[i] != v))
        return QByteArray();
    return "/I[ " + QByteArray::number(i) + "]";
}

void QPDFWriter::writeFormField(pdf_field_prop_t& field, int appearanceObject, const OriginalImagePtr& layer)
{
    using P = pdf_field_prop_t;
    if (!begun || ended || pageIndex == 0 || failed()) {
        qWarning("QPDFWriter::writeFormField: no page is being written; field left out");
        return;
    }
    const int kind = field.kind;
    if (kind < P::KindLink || kind > P::KindSignature) {
        qWarning("QPDFWriter::writeFormField: unknown field kind %d; left out", kind);
        return;
    }
    // Read from a file: what the user changed, told before the record takes
    // the defaults below.
    const AsReadDictionary* read = keptWidget(field);
    WidgetEdits edits = read ? widgetEdits(field, *read) : WidgetEdits();
    if (read && !edits.actions && goesToUnwrittenPage(field.actions)) {
        edits.actions = true;
        edits.keys += {"A", "AA", "Dest"};
    }
    // A field read from a file gets no value nor default it did not have.
    const bool fromFile = field.asRead && !field.asRead->copied;
    const bool keptFace = read && keepsWidgetFace(field);
    const bool button = kind == P::KindCheckBox || kind == P::KindRadioButton;
    // A check box's or radio button's faces as read, written before the
    // widget begins (WriterButtonFaces.cpp).
    const QByteArray keptButtonFaces = button ? writeKeptButtonFaces(field) : QByteArray();
    const bool usesFont = kind != P::KindLink && !button;
    const QString bf = baseFontName(field.fontName);
    if (field.fontSize < 0)
        field.fontSize = 0;
    if (field.borderStyle.isEmpty())
        field.borderStyle = QStringLiteral("S");
    if (button && field.exportValue.isEmpty())
        field.exportValue = QStringLiteral("YES");

    // Fonts: the font of a /DA this save writes, and of a face it draws,
    // is in the form's resources (check marks are drawn with the symbol
    // font); they join them once the widget shows which it uses, under names
    // the file's own resources do not use.
    // Check boxes and radio buttons name their symbol font whatever their
    // colour, so that the font comes back with the field.
    const bool writesDA = usesFont || button || field.textColor != QColor(Qt::black);
    const QString symbolName = formFontName(QLatin1String(kSymbolResource));
    QString daFont;
    QString daBase;
    if (button) {
        daFont = symbolName;
        daBase = QLatin1String(kSymbolFont);
    } else if (writesDA) {
        daFont = formFontName(bf.isEmpty() ? QLatin1String(kDefaultFontResource) : bf);
        daBase = bf.isEmpty() ? QStringLiteral("Helvetica") : bf;
    }
    QByteArray defaultAppearance;
    if (writesDA)
        defaultAppearance = "/" + pdfNameBytes(daFont) + ' ' + QByteArray::number(field.fontSize) + " Tf "
                            + colourComponents(field.textColor.toRgb()) + " rg";

    // A widget of a grouped field is a kid of that field, which holds the
    // type, the flags, the value and the field's own actions (written with
    // the first kid, before the kid's object begins).
    const int ff = flagsForKind(kind, field.fieldFlags);
    FieldGroup* group = fieldGroupFor(field, ff, defaultAppearance);
    // A kid of a shared field written as a field of its own: the field's
    // actions and scripts come with it from the record.
    const bool standsAlone = read && !group && read->loaded->sharesField;
    if (standsAlone) {
        edits.actions = true;
        edits.keys += {"A", "AA"};
    }

    // Actions as read stay in the kept dictionary.
    QString actionEntries;
    const bool actionsAsRead = read && !edits.actions;
    if (!group && !actionsAsRead && field.asRead && !field.asRead->copied)
        pendingFieldScripts = field.asRead->fieldScripts;
    if (actionsAsRead) {
        // written with the rest of the kept entries
    } else if (group || field.parentActions.isEmpty()) {
        writeActions(actionEntries, field.actions);
    } else {
        QVector<pdf_action_t> actions = withParentActions(field);
        writeActions(actionEntries, actions);
    }
    const QByteArray entries = actionEntries.toLatin1();

    // Fields whose look follows their record get a face drawn from it; a
    // push button keeps the face it came with when it has one.
    const bool facedFromRecord = !keptFace
                                 && (kind == P::KindTextField || kind == P::KindComboBox || kind == P::KindListBox
                                     || kind == P::KindSignature || (kind == P::KindPushButton && appearanceObject <= 0));
    FieldFace face;
    if (facedFromRecord)
        face = drawFieldFace(field, daFont, symbolic(daBase) ? nullptr : &standardFontMetrics(daBase));
    const int normalFace = appearanceObject > 0 ? appearanceObject : face.drawn ? reserveObjectNumber() : -1;

    // The field's entries kept as read go on the field: this widget unless
    // it is a kid of a grouped field.
    // A widget read from a file keeps the number the kept copier gives its
    // source object, which other kept dictionaries name.
    const int W = read && read->objectNumber > 0 ? claimKeptObject(read->widget->source.get(), read->objectNumber)
                  : group                        ? reserveObjectNumber()
                                                 : keptFieldObject(field);
    const QByteArray kept = group ? QByteArray() : keptFieldEntries(field, W);
    // The dictionary drawn from the record, set beside the kept one before
    // it is written.
    QByteArray made;
    captured = &made;
    // Hidden (bit 2) has no flag of its own in the record: kept from the
    // flags read.
    const int F = (field.printable ? 4 : 0) + (field.visible ? 0 : 32) + (field.locked ? 128 : 0)
                  + (field.annotFlags & 2);
    const double H = pageRect[3];
    const QRectF& b = field.rect;
    // Lower-left corner first, then upper-right, as readers expect.
    const double x1 = qMin(b.left(), b.right()), x2 = qMax(b.left(), b.right());
    const double y1 = H - qMax(b.top(), b.bottom()), y2 = H - qMin(b.top(), b.bottom());
    const QByteArray rect = "/Rect[ " + fixedSix(x1) + ' ' + fixedSix(y1) + ' ' + fixedSix(x2) + ' ' + fixedSix(y2)
                            + " ]";
    const bool borderSet = fieldColourSet(field.borderColor);
    const bool fillSet = fieldColourSet(field.fillColor);
    auto writeMkColours = [&] {
        if (borderSet)
            writeBytes(colourEntry("/BC", field.borderColor));
        if (fillSet)
            writeBytes(colourEntry("/BG", field.fillColor));
    };
    auto writeBorderStyle = [&] {
        xprintf("/BS<</W %d/S/", field.borderWidth);
        writeName(field.borderStyle);
        writeBytes(">>");
    };
    auto writeTooltip = [&] {
        if (field.tooltip.isEmpty())
            return;
        writeBytes("/TU");
        writeString(field.tooltip, W);
        writeBytes("\n");
    };
    const int pageObject = pageObjects.value(pageIndex - 1);
    int appearance = -1;    // on state, its length, Off state, its length
    // What the form lists: the field, which is the widget unless grouped.
    int fieldObject = W;
    if (group) {
        group->kids.append(W);
        group->kidSources.append(read ? read->objectNumber : 0);
        // The tool tip is the field's: the kids' widgets carry none.
        if (group->tooltip.isEmpty())
            group->tooltip = field.tooltip;
        fieldObject = group->object;
    }
    // Its place in the field tree as read: under its parent, by its own
    // partial name.
    const FieldPlace place = placeField(field, fieldObject);
    auto writeKidEntries = [&] {
        xprintf("/F %d\n/Parent %d 0 R\n/P %d 0 R\n", F, group->object, pageObject);
    };

    switch (kind) {
    case P::KindLink:
        xprintf("<</F %d/Type /Annot /Subtype/Link", F);
        writeBytes(rect);
        if (borderSet && field.linkBorderWidth > 0)
            writeBytes(colourEntry("/C", field.borderColor));
        writeBytes("/H /" + linkHighlight(field.highlightMode));
        if (borderSet && field.linkBorderWidth > 0) {
            xprintf("/BS<</W %d /S/", field.linkBorderWidth);
            writeName(field.borderStyle);
            writeBytes(">>");
        }
        xprintf("/Border[ 0 0 %d ]", field.linkBorderWidth);
        writeBytes(entries);
        break;
    case P::KindTextField:
        writeBytes("<</Type/Annot\n/Subtype/Widget\n" + rect);
        if (group) {
            writeBytes("\n");
            writeKidEntries();
            xprintf("/MK<</R %d \n", field.rotation);
            writeMkColours();
            writeBytes(">>\n");
            writeBorderStyle();
            writeBytes("\n" + entries);
            break;
        }
        xprintf("\n/FT/Tx \n/Ff %d\n/F %d\n/T", ff, F);
        writeString(place.name, W);
        if (!fromFile || !field.value.isEmpty() || edits.keys.contains("V")) {
            writeBytes("\n/V");
            writeString(field.value, W);
        }
        if (!fromFile && !keptHas(kept, "DV")) {
            writeBytes("\n/DV");
            writeString(field.value, W);
        }
        xprintf("\n/MK<</R %d \n", field.rotation);
        writeMkColours();
        writeBytes(">>\n");
        writeBorderStyle();
        xprintf("\n/Q %d", field.alignment);
        if (field.maxLength > 0)
            xprintf("/MaxLen %d", field.maxLength);
        if (!field.tooltip.isEmpty()) {
            writeBytes("/TU");
            writeString(field.tooltip, W);
        }
        writeBytes("\n" + entries);
        break;
    case P::KindPushButton:
        writeBytes("<</Type/Annot\n/Subtype/Widget\n" + rect + "\n");
        if (group) {
            writeKidEntries();
        } else {
            xprintf("/FT /Btn\n/Ff %d\n/F %d\n/T", ff, F);
            writeString(place.name, W);
            writeBytes("\n");
        }
        writeBorderStyle();
        writeBytes("\n");
        if (!group && !field.tooltip.isEmpty()) {
            writeBytes("/TU");
            writeString(field.tooltip, W);
            writeBytes("\n");
        }
        xprintf("/MK<</R %d \n/CA ", field.rotation);
        writeString(field.caption, W);
        writeBytes("\n");
        if (!field.downCaption.isEmpty()) {
            writeBytes("/AC");
            writeString(field.downCaption, W);
            writeBytes("\n");
        }
        if (!field.rolloverCaption.isEmpty()) {
            writeBytes("/RC");
            writeString(field.rolloverCaption, W);
            writeBytes("\n");
        }
        writeMkColours();
        writeBytes(">>\n/H /" + buttonHighlight(field.highlightMode) + "\n");
        writeBytes(entries);
        break;
    case P::KindCheckBox:
    case P::KindRadioButton: {
        const QByteArray on = pdfNameBytes(field.exportValue);
        writeBytes("<</Type/Annot\n/Subtype/Widget\n" + rect + "\n");
        if (group) {
            // The checked kid's state is the group's value.
            if (field.checked && group->onState.isEmpty())
                group->onState = on;
            writeKidEntries();
        } else {
            xprintf("/FT /Btn\n/Ff %d\n/F %d\n/T", ff, F);
            writeString(place.name, W);
            writeBytes("\n");
            writeTooltip();
            if (field.checked)
                writeBytes((fromFile || keptHas(kept, "DV") ? QByteArray() : "/DV /" + on) + " /V /" + on + "\n");
        }
        writeBorderStyle();
        writeBytes("\n/MK<<\n/CA");
        writeLiteralBytes(onStateCharacter(field), W);
        xprintf("\n/R %d \n", field.rotation);
        writeMkColours();
        writeBytes(">>\n");
        if (!keptButtonFaces.isEmpty()) {
            writeBytes(keptButtonFaces + ' ');
        } else {
            appearance = reserveObjectNumber();
            reserveObjectNumber();
            reserveObjectNumber();
            reserveObjectNumber();
            writeBytes("/AP <</N <</" + on + ' ' + QByteArray::number(appearance) + " 0 R/Off "
                       + QByteArray::number(appearance + 2) + " 0 R>> >> ");
        }
        writeBytes("/AS /" + (field.checked ? on : QByteArray("Off")) + "\n");
        writeBytes(entries);
        break;
    }
    case P::KindComboBox:
    case P::KindListBox:
        writeBytes("<</Type/Annot\n/Subtype/Widget\n" + rect + "\n");
        if (group) {
            writeKidEntries();
            writeBorderStyle();
            xprintf("\n/MK<</R %d \n", field.rotation);
            writeMkColours();
            writeBytes(">>\n" + entries);
            break;
        }
        writeBytes(kind == P::KindComboBox ? "/FT /Ch" : "/FT /Ch\n");
        xprintf("/Ff %d\n/F %d\n\n/T", ff, F);
        writeString(place.name, W);
        writeBytes("\n");
        writeTooltip();
        writeBorderStyle();
        xprintf("\n/MK<</R %d \n", field.rotation);
        writeMkColours();
        writeBytes(">>\n");
        writeChoiceOptions(field, W);
        if (!keptHas(kept, "V")) {
            writeBytes("\n" + choiceIndexEntry(field) + " /V");
            writeString(choiceValue(field), W);
        }
        if (!fromFile && !keptHas(kept, "DV")) {
            writeBytes("/DV");
            writeString(choiceValue(field), W);
        }
        writeBytes("\n" + entries);
        break;
    case P::KindSignature:
        xprintf("<</Type/Annot\n/Subtype/Widget/FT/Sig /F %d\n", F);
        writeBytes(rect + "\n\n/T");
        writeString(place.name, W);
        writeBytes("\n");
        writeTooltip();
        xprintf("/P %d 0 R/MK<</R %d \n", pageObject, field.rotation);
        writeMkColours();
        writeBytes(">>\n");
        writeBorderStyle();
        writeBytes("\n" + entries);
        break;
    }

    writeBytes(kept);
    if (!group && place.parent > 0)
        xprintf("/Parent %d 0 R\n", place.parent);
    if (normalFace > 0)
        writeBytes("/AP<</N " + QByteArray::number(normalFace) + " 0 R>>\n");
    if (writesDA) {
        writeBytes("/DA");
        writeLiteralBytes(defaultAppearance, W);
        writeBytes("\n");
    }
    captured = nullptr;
    // A field of its own under the parent it was read under finds there
    // what it inherits.
    const bool underParent = !group && !standsAlone && place.parent > 0;
    // A widget read as its own field, written as one of a field's kids.
    const bool kidOfField = read && group && !read->loaded->sharesField;
    const QByteArray keptBody =
        read ? keptWidgetEntries(field, *read, edits, made, W, layer, standsAlone, underParent, kidOfField)
             : QByteArray();
    // The layer's objects are written before the widget's begins.
    const QByteArray layerReference = keptBody.isEmpty() && layer ? keptEntries(layer, 0).trimmed() : QByteArray();
    addXrefEntry(W, true);
    if (!keptBody.isEmpty()) {
        writeBytes("<<\n" + keptBody);
    } else {
        writeBytes(made);
        if (!layerReference.isEmpty())
            writeBytes("/OC " + layerReference + '\n');
    }
    writeBytes(">>\nendobj\n");

    // The /DA written is this save's where the widget is drawn from the
    // record or its font, size or colour changed; a grouped field's is on
    // the group, which keeps the file's the same way.
    const bool ownDA = writesDA && (keptBody.isEmpty() || edits.keys.contains("DA"));
    const bool symbolUsed = appearance > 0 || (button && ownDA);
    const bool textUsed = !button && ((face.drawn && face.usesFont) || ownDA);
    const int symbolFont = symbolUsed ? formFont(symbolName, QLatin1String(kSymbolFont), false) : -1;
    const int daFontObject = textUsed && !daFont.isEmpty() ? formFont(daFont, daBase, !symbolic(daBase)) : -1;
    if (appearance > 0) {
        writeCheckAppearance(appearance, field, true, symbolFont);
        writeCheckAppearance(appearance + 2, field, false, symbolFont);
    }
    if (face.drawn)
        writeFieldFace(normalFace, face, daFont, daFontObject);
    if (!currentPage->annotations.contains(W))
        currentPage->annotations.append(W);
    if (read && read->objectNumber > 0)
        keptWidgetsWritten[{read->widget->source.get(), {read->objectNumber, pageCopy}}].append({keptWidgetPlace(field, *read), W});
    // Readers are asked to make faces only for a shown field whose text its
    // font cannot show; a hidden field shows nothing either way.
    if (facedFromRecord && !face.drawn && (F & (2 | 32)) == 0)
        fieldWithoutAppearance = true;
    // A widget the form did not list stays out of it.
    const bool unlisted = field.asRead && field.asRead->unlisted;
    if (kind != P::KindLink && !unlisted && !formFields.contains(place.listed))
        formFields.append(place.listed);
}

void QPDFWriter::writeFormDictionary()
{
    // The form's own entries as read (its default appearance, alignment,
    // signature flags, whether readers make the faces) stand; /Fields is
    // made of the fields written now, and the fonts and encodings the save
    // adds join those of its resources. What they name is written before
    // the form begins.
    const KeptForm* form = kept && kept->form ? kept->form.get() : nullptr;
    QByteArray keptForm = form ? keptEntries(form->entries, acroFormObject) : QByteArray();
    const QByteArray keptResources = form ? keptEntries(form->resources, acroFormObject) : QByteArray();
    // The kept entries of a merged dictionary whose keys the save does not
    // give itself.
    const auto keptBeside = [&](const OriginalImagePtr& entries, const QSet<QByteArray>& ours) {
        QByteArray out;
        if (!form)
            return out;
        for (const auto& [key, value] : dictionaryEntries(keptEntries(entries, acroFormObject)))
            if (!ours.contains(key))
                out += '/' + key + ' ' + value + '\n';
        return out;
    };
    QSet<QByteArray> ourFonts;
    for (const auto& font : std::as_const(formFonts))
        ourFonts.insert(pdfNameBytes(font.first));
    const QByteArray keptFonts = keptBeside(form ? form->fonts : nullptr, ourFonts);
    const QByteArray keptEncodings =
        keptBeside(form ? form->encodings : nullptr, QSet<QByteArray>());
    // Readers that honour the request also make new faces for the fields
    // that carry one (a push button's own picture would be lost): asked
    // only when a field was written without its appearance, or when the
    // file asked.
    if (fieldWithoutAppearance && !replaceEntryValue(keptForm, "NeedAppearances", "true"))
        keptForm += "/NeedAppearances true\n";
    addXrefEntry(acroFormObject, true);
    writeBytes("<</Fields [ ");
    for (int f : std::as_const(formFields))
        xprintf("%d 0 R ", f);
    writeBytes("] " + calculationOrderEntry());
    writeBytes(keptForm);
    // The form's default font, on a form this save makes (one read keeps
    // its own, or none): the first text font, the symbol font only when
    // there is no other.
    if (!form && !formFonts.isEmpty()) {
        QString first = formFonts.first().first;
        for (const auto& font : std::as_const(formFonts))
            if (font.first != QLatin1String(kSymbolResource)) {
                first = font.first;
                break;
            }
        writeBytes("/DA");
        writeLiteralBytes("/" + pdfNameBytes(first) + " 0 Tf 0 g ", acroFormObject);
    }
    const bool fonts = !formFonts.isEmpty() || !keptFonts.isEmpty();
    // Our encoding joins the resources of a form this save makes; the
    // fonts that use it name it themselves.
    const bool ownEncoding = formEncodingObject >= 0 && !form;
    const bool encodings = ownEncoding || !keptEncodings.isEmpty();
    if (fonts || encodings || !keptResources.isEmpty()) {
        writeBytes("/DR<<" + keptResources);
        if (fonts) {
            writeBytes("/Font<<" + keptFonts);
            for (const auto& font : std::as_const(formFonts)) {
                writeBytes("/");
                writeName(font.first);
                xprintf(" %d 0 R", font.second);
            }
            writeBytes(">>");
        }
        if (encodings) {
            writeBytes("/Encoding<<" + keptEncodings);
            if (ownEncoding)
                xprintf("/PDFDocEncoding %d 0 R", formEncodingObject);
            writeBytes(">>");
        }
        writeBytes(">> ");
    }
    writeBytes(">>\nendobj\n");
}
