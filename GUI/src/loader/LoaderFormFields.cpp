// Form fields and links: each widget annotation and each link becomes one
// interactive page object whose properties record holds what the field
// editor and the writer need. The form's default-resource fonts are read
// once per document so that a default appearance names a real font.

#include "QPDFParser.h"

#include "AsReadDictionary.h"
#include "DeviceConvert.h"
#include "FieldParents.h"
#include "HeldObject.h"
#include "OriginalImageRead.h"

#include "PdfLog.h"
#include "PdfShape.h"
#include "StandardFonts.h"
#include "input_bounds.h"

#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace {

// A number from a /DA token; 0 for anything that is not one.
double daNumber(const QString& token)
{
    bool ok = false;
    const double v = token.toDouble(&ok);
    return ok ? v : 0.0;
}

int channel(double v)
{
    return qBound(0, int(v * 255.0), 255);
}

} // namespace

QString QPDFParser::readFieldFullName(PdfObject* field)
{
    // The /Parent chain is walked in a loop; it ends at a field already met
    // (a field that is its own ancestor) or past the chain bound.
    QStringList parts;
    QSet<int> seen;
    // Every resolved parent stays held until the walk ends: a direct /Parent
    // dictionary lives inside the field that names it.
    std::vector<HeldObject> held;
    PdfObject* f = field;
    int depth = 0;
    while (f && f->IsDictOrStream()) {
        if (f->GetObjectNumber() > 0) {
            if (seen.contains(f->GetObjectNumber())) {
                pdfLog("QPDFParser::readFieldFullName: field hierarchy loops: stopped.");
                break;
            }
            seen.insert(f->GetObjectNumber());
        }
        if (++depth > bounds::kMaxFieldChain) {
            pdfLog("QPDFParser::readFieldFullName: field hierarchy too deep: cut.");
            break;
        }
        parts.prepend(textStringToQString(GetDictValue(f, "T")));
        held.push_back(m_fieldParents->link(m_reader, GetDictValue(f, "Parent")));
        f = held.back().get();
    }
    // Empty partial names are left out: a field whose parent has no /T keeps
    // its own name, and a kid without /T takes its parent's.
    QString name;
    for (const QString& p : parts) {
        if (p.isEmpty())
            continue;
        name = name.isEmpty() ? p : name + QLatin1Char('.') + p;
    }
    return name;
}

void QPDFParser::readChoiceOptions(PdfObject* value, pdf_field_prop_t& rec)
{
    HeldObject opt(m_reader, value);
    PdfArray* list = opt.array();
    if (!list)
        return;
    for (int i = 0; i < list->GetSize(); ++i) {
        PdfObject* e = list->At(i);
        if (e && e->GetTag() == PdfTypeString) {
            rec.items.append(textStringToQString(e));
            rec.exportValues.append(textStringToQString(e));
            continue;
        }
        HeldObject pair(m_reader, e);
        if (PdfArray* p = pair.array()) {
            rec.exportValues.append(textStringToQString(p->At(0)));
            rec.items.append(textStringToQString(p->At(p->GetSize() > 1 ? 1 : 0)));
        }
    }
}

void QPDFParser::readAcroFormFonts()
{
    formFonts.clear();
    formDefaultAppearance.clear();
    HeldObject af(m_reader->GetAcroForm());
    if (!af.isDict())
        return;
    formDefaultAppearance = dictText(af.get(), "DA");
    HeldObject dr(m_reader, af.entry("DR"));
    if (!dr.isDict())
        return;
    HeldObject fonts(m_reader, dr.entry("Font") ? dr.entry("Font") : dr.entry("font"));
    if (!fonts.isDict())
        return;
    const auto& entries = static_cast<PdfDictionary*>(fonts.get())->Entries();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        PdfObject* v = it.value();
        if (!v || !(v->IsReference() || v->GetTag() == PdfTypeDictionary))
            continue;
        HeldObject font(m_reader, v);
        if (font.isDict())
            formFonts.append({it.key(), dictText(font.get(), "BaseFont")});
    }
}

void QPDFParser::keepFieldEntries(pdf_field_prop_t& rec, PdfObject* field, bool shared)
{
    using P = pdf_field_prop_t;
    if (!field || rec.kind == P::KindLink)
        return;
    // What depends on the field alone: read once for all the widgets of a
    // shared field, whose copies then share it.
    const int sharedNumber = shared ? field->GetObjectNumber() : 0;
    const KeptFieldShare* known = sharedNumber > 0 ? m_fieldParents->share(sharedNumber, rec.kind) : nullptr;
    KeptFieldShare read;
    if (!known) {
        static const char* const kField[] = {"DV", "TM", nullptr};
        static const char* const kSignature[] = {"DV", "TM", "V", "Lock", "SV", nullptr};
        // A check box's or radio group's /Opt: the export value of each
        // widget, whose states name them by number.
        static const char* const kButton[] = {"DV", "TM", "Opt", nullptr};
        const bool button = rec.kind == P::KindCheckBox || rec.kind == P::KindRadioButton;
        read.fieldEntries = keptEntriesNamed(m_reader, field,
                                             rec.kind == P::KindSignature ? kSignature : button ? kButton : kField);
        HeldObject aa(m_reader, GetDictValue(field, "AA"));
        static const char* const kScripts[] = {"K", "F", "V", "C", nullptr};
        if (aa.isDict())
            read.fieldScripts = keptEntriesNamed(m_reader, aa.get(), kScripts);
        // A list with several entries chosen holds them all in /V and /I;
        // the record holds one.
        const PdfObject* v = GetDictValue(field, "V");
        if (rec.kind == P::KindListBox && PdfObject::IsArray(v)) {
            static const char* const kValue[] = {"V", "I", nullptr};
            read.fieldValue = keptEntriesNamed(m_reader, field, kValue);
        }
        // A shared field's own entries, for a widget written as the field
        // itself.
        static const char* const kOwn[] = {"FT", "Ff", "T", "V", "Opt", "DA", "Q", "MaxLen", "TU", nullptr};
        if (shared)
            read.standAloneEntries = keptEntriesNamed(m_reader, field, kOwn);
        // Its place in the field tree, which a save writes again.
        PdfObject* up = GetDictValue(field, "Parent");
        if (up && up->IsReference()) {
            read.fieldParent = up->GetObjectNumber();
            HeldObject parent = m_fieldParents->link(m_reader, up);
            if (parent.isDict())
                read.parentName = readFieldFullName(parent.get());
        }
        read.partialName = textStringToQString(GetDictValue(field, "T"));
        m_fieldParents->keepShare(sharedNumber, rec.kind, read);
        known = &read;
    }
    auto kept = std::make_shared<AsReadDictionary>();
    kept->fieldEntries = known->fieldEntries;
    kept->fieldScripts = known->fieldScripts;
    kept->fieldValue = known->fieldValue;
    kept->standAloneEntries = known->standAloneEntries;
    kept->readValue = rec.value;
    kept->readExport = rec.exportValue;
    kept->readIndex = rec.selectedIndex;
    kept->fieldSource = m_reader->SourceFile();
    kept->fieldObject = kept->fieldSource ? field->GetObjectNumber() : 0;
    kept->fieldParent = known->fieldParent;
    kept->parentName = known->parentName;
    kept->partialName = known->partialName;
    kept->readName = rec.name;
    if (kept->fieldEntries || kept->fieldScripts || kept->fieldValue || kept->standAloneEntries || kept->fieldObject > 0)
        rec.asRead = std::move(kept);
}

void QPDFParser::keepWidgetDictionary(pdf_field_prop_t& rec, PdfObject* widget, int number, int top)
{
    using P = pdf_field_prop_t;
    const bool unlisted = m_listedFieldsKnown && rec.kind != P::KindLink && !m_listedFields.contains(top);
    // Without /AP: the faces are a copy of their own (`faces`), written
    // only while what they show is as read.
    AsReadDictionaryPtr copy = asReadAnnotationOf(m_reader, widget, number, pageSpaceToPage(), false);
    if (!copy && !unlisted)
        return;
    auto kept = rec.asRead ? std::make_shared<AsReadDictionary>(*rec.asRead) : std::make_shared<AsReadDictionary>();
    kept->unlisted = unlisted;
    const bool button = rec.kind == P::KindCheckBox || rec.kind == P::KindRadioButton;
    // A face that cannot be copied (past the copy bounds, naming what the
    // file does not have) is drawn anew by the save; the dictionary stays.
    if (copy && !button && !keepWidgetFacesOf(m_reader, widget, kept.get())) {
        kept->faces.reset();
        kept->appearances.clear();
        kept->faceLost = GetDictValue(widget, "AP") != nullptr;
    }
    if (copy) {
        kept->widget = copy->copied;
        kept->objectNumber = copy->objectNumber;
        kept->subtype = copy->subtype;
        kept->coordinates = copy->coordinates;
        kept->leftOut = copy->leftOut;
        kept->rect = copy->rect;
        kept->toPage = copy->toPage;
        pdf_field_prop_t loaded = rec;
        loaded.asRead.reset();
        loaded.rotation = (rec.rotation + shownTurn(kept->toPage)) % 360;
        kept->loaded = std::make_shared<const pdf_field_prop_t>(std::move(loaded));
    }
    rec.asRead = std::move(kept);
}

void QPDFParser::readFormField(PdfObject* a, int number)
{
    pdf_field_prop_t rec;
    rec.reset();
    rec.fillColor = QColor(Qt::transparent);
    rec.borderColor = QColor(Qt::transparent);
    const double H = m_pageHeight;
    const double dx = m_contentMatrix.e, dy = m_contentMatrix.f;
    {
        const PdfObject* r = GetDictValue(a, "Rect");
        if (PdfObject::IsArray(r) && PdfObject::GetArraySize(r) == 4) {
            const PdfArray* arr = static_cast<const PdfArray*>(r);
            const double x0 = arr->GetNumber(0) + dx, x1 = arr->GetNumber(2) + dx;
            const double ya = H - (arr->GetNumber(1) + dy), yb = H - (arr->GetNumber(3) + dy);
            rec.rect = QRectF(qMin(x0, x1), qMin(ya, yb), qAbs(x1 - x0), qAbs(yb - ya));
        }
    }

    // Field type, flags, name, tooltip and value: a widget without /FT is a
    // kid of its field and inherits them.
    QString fieldType;
    QString inheritedValue;
    HeldObject parent = m_fieldParents->link(m_reader, GetDictValue(a, "Parent"));
    PdfObject* const fieldDict = parent.isDict() ? parent.get() : nullptr;
    // The widget's parents, nearest first: the entries a field's kids
    // share (type, flags, value, default appearance, alignment, options)
    // are inherited from the nearest that holds them, however deep.
    std::vector<HeldObject> ancestors;
    {
        QSet<int> seen;
        PdfObject* f = a;
        while (f && int(ancestors.size()) < bounds::kMaxFieldChain) {
            HeldObject up = m_fieldParents->link(m_reader, GetDictValue(f, "Parent"));
            if (!up.isDict() || (up.get()->GetObjectNumber() > 0 && seen.contains(up.get()->GetObjectNumber())))
                break;
            seen.insert(up.get()->GetObjectNumber());
            ancestors.push_back(std::move(up));
            f = ancestors.back().get();
        }
    }
    // The nearest parent that holds `key` (null for none), and the nearest
    // of the widget and its parents (the widget for none).
    auto inheritedFrom = [&](const char* key) -> PdfObject* {
        for (const HeldObject& h : ancestors)
            if (GetDictValue(h.get(), key))
                return h.get();
        return nullptr;
    };
    auto fieldEntryHolder = [&](const char* key) -> PdfObject* {
        if (GetDictValue(a, key))
            return a;
        PdfObject* up = inheritedFrom(key);
        return up ? up : a;
    };
    {
        const bool kid = parent.isDict() && !GetDictValue(a, "FT");
        if (kid) {
            rec.caption = dictText(parent.get(), "CA");
            fieldType = dictName(fieldEntryHolder("FT"), "FT");
            rec.fieldFlags = pdfTruncToInt(GetDictReal(fieldEntryHolder("Ff"), "Ff"));
            rec.tooltip = textStringToQString(GetDictValue(parent.get(), "TU"));
        } else {
            fieldType = dictName(a, "FT");
            rec.fieldFlags = pdfTruncToInt(GetDictReal(fieldEntryHolder("Ff"), "Ff"));
            rec.tooltip = textStringToQString(GetDictValue(a, "TU"));
            rec.exportValue = dictText(a, "V");
        }
        if (parent.isDict()) {
            inheritedValue = dictText(inheritedFrom("V"), "V");
            // The parent field's own actions (a radio group's submit on
            // exit, say) stay with it.
            readAdditionalActions(parent.get(), rec.parentActions);
        }
        if (parent.isDict() && rec.exportValue.isEmpty())
            rec.exportValue = inheritedValue;
        // A kid without a name of its own is a widget of its parent field,
        // which may have more than this one.
        rec.sharesField = parent.isDict() && !GetDictValue(a, "T");
    }
    rec.name = readFieldFullName(a);
    if (fieldType.isEmpty())
        fieldType = dictName(a, "Subtype");

    if (fieldType == QLatin1String("Ch")) {
        // A parent's /Opt is read once for all its kids, which share it.
        PdfObject* holder = fieldEntryHolder("Opt");
        const int optOwner = holder != a ? holder->GetObjectNumber() : 0;
        if (const FieldOptions* known = optOwner > 0 ? m_fieldParents->options(optOwner) : nullptr) {
            rec.items = known->items;
            rec.exportValues = known->exportValues;
        } else {
            readChoiceOptions(GetDictValue(holder, "Opt"), rec);
            m_fieldParents->keepOptions(optOwner, {rec.items, rec.exportValues});
        }
    }

    {
        HeldObject mk(m_reader, GetDictValue(a, "MK"));
        if (mk.isDict()) {
            const QString ca = textStringToQString(mk.entry("CA"));
            if (rec.caption.isEmpty())
                rec.caption = ca;
            rec.checkChar = ca;
            rec.rotation = pdfTruncToInt(GetDictReal(mk.get(), "R"));
            rec.borderColor = readColorArray(mk.get(), mk.entry("BC") ? "BC" : "Border");
            rec.fillColor = readColorArray(mk.get(), "BG");
            rec.downCaption = textStringToQString(mk.entry("AC"));
            rec.rolloverCaption = textStringToQString(mk.entry("RC"));
        }
    }
    {
        HeldObject bs(m_reader, GetDictValue(a, "BS"));
        if (bs.isDict()) {
            rec.borderWidth = pdfTruncToInt(GetDictReal(bs.get(), "W"));
            rec.borderStyle = dictText(bs.get(), "S");
        }
    }
    rec.annotFlags = pdfTruncToInt(GetDictReal(a, "F"));
    rec.visible = (rec.annotFlags & 32) == 0;
    rec.printable = (rec.annotFlags & 4) != 0;
    rec.locked = (rec.annotFlags & 128) != 0;

    PdfShape shape(PdfShape::None, QColor(), QString(), QRectF());
    shape.interactive = true;
    // A check box's or radio button's on-state, by which its faces go.
    QString buttonOnState;
    auto highlightMode = [a](const char* order) {
        const QString h = dictName(a, "H");
        for (int i = 0; order[i]; ++i)
            if (h.size() == 1 && h[0] == QLatin1Char(order[i]))
                return i;
        return 0;
    };

    if (fieldType == QLatin1String("Sig")) {
        shape.type = PdfShape::Sig;
        rec.kind = pdf_field_prop_t::KindSignature;
    } else if (fieldType == QLatin1String("Link")) {
        shape.type = PdfShape::Link;
        rec.kind = pdf_field_prop_t::KindLink;
        rec.fillColor = QColor(Qt::transparent);
        rec.borderColor = readColorArray(a, "C");
        // A link's border width has one home, linkBorderWidth, which the
        // writer writes to both /BS and /Border: /BS /W when the link has
        // it (it overrides /Border), else the third number of /Border.
        const PdfObject* border = GetDictValue(a, "Border");
        if (PdfObject::IsArray(border) && PdfObject::GetArraySize(border) >= 3)
            rec.linkBorderWidth = pdfTruncToInt(static_cast<const PdfArray*>(border)->GetNumber(2));
        HeldObject bs(m_reader, GetDictValue(a, "BS"));
        if (bs.isDict() && bs.entry("W"))
            rec.linkBorderWidth = rec.borderWidth;
        rec.borderWidth = 0;
        rec.highlightMode = highlightMode("NIOP");
    } else if (fieldType == QLatin1String("Btn")) {
        if (rec.fieldFlags & pdf_field_prop_t::FlagPushButton) {
            shape.type = PdfShape::PushButton;
            rec.kind = pdf_field_prop_t::KindPushButton;
            rec.highlightMode = highlightMode("NPOI");
        } else {
            // Radio buttons carry the Radio flag (bit 16); other buttons
            // without the push-button flag are check boxes.
            const bool radio = (rec.fieldFlags & pdf_field_prop_t::FlagRadio) != 0;
            shape.type = radio ? PdfShape::RadioBox : PdfShape::CheckBox;
            rec.kind = radio ? pdf_field_prop_t::KindRadioButton : pdf_field_prop_t::KindCheckBox;
            // The on-state: the first appearance-state name other than Off.
            QString onState;
            HeldObject ap(m_reader, GetDictValue(a, "AP"));
            if (ap.isDictOrStream()) {
                HeldObject normal(m_reader, ap.entry("N"));
                if (normal.isDict()) {
                    const auto& states = static_cast<PdfDictionary*>(normal.get())->Entries();
                    for (auto it = states.constBegin(); it != states.constEnd(); ++it)
                        if (it.key() != QLatin1String("Off")) {
                            onState = it.key();
                            break;
                        }
                }
            }
            // Checked: the widget's own state is its on-state; without /AS,
            // the field value (the widget's, else its parent's) names it.
            const PdfObject* as = GetDictValue(a, "AS");
            // Without faces the state it is in names the on-state: its /AS
            // when that is not Off, else (without /AS) a value other than
            // Off.
            const bool asName = as && as->GetTag() == PdfTypeName;
            if (onState.isEmpty() && asName && PdfObject::GetText(as) != QLatin1String("Off"))
                onState = PdfObject::GetText(as);
            else if (onState.isEmpty() && !as && rec.exportValue != QLatin1String("Off"))
                onState = rec.exportValue;
            if (as && as->GetTag() == PdfTypeName)
                rec.checked = !onState.isEmpty() && PdfObject::GetText(as) == onState;
            else
                rec.checked = !onState.isEmpty() && rec.exportValue == onState;
            rec.exportValue = onState;
            buttonOnState = onState;
            if (rec.checkChar.isEmpty())
                rec.checkChar = dictText(a, "CA");
        }
    } else if (fieldType == QLatin1String("Tx")) {
        shape.type = PdfShape::TextField;
        rec.kind = pdf_field_prop_t::KindTextField;
        rec.maxLength = pdfTruncToInt(GetDictReal(fieldEntryHolder("MaxLen"), "MaxLen"));
        rec.alignment = pdfTruncToInt(GetDictReal(fieldEntryHolder("Q"), "Q"));
        rec.value = textStringToQString(GetDictValue(a, "V"));
        if (rec.value.isEmpty())
            rec.value = rec.exportValue;
    } else if (fieldType == QLatin1String("Ch")) {
        const bool combo = (rec.fieldFlags & pdf_field_prop_t::FlagCombo) != 0;
        shape.type = combo ? PdfShape::ComboBox : PdfShape::ListBox;
        rec.kind = combo ? pdf_field_prop_t::KindComboBox : pdf_field_prop_t::KindListBox;
        rec.exportValue = textStringToQString(GetDictValue(a, "V"));
        if (rec.exportValue.isEmpty())
            rec.exportValue = textStringToQString(GetDictValue(a, "DV"));
        if (rec.exportValue.isEmpty())
            rec.exportValue = inheritedValue;
        const PdfObject* sel = GetDictValue(fieldEntryHolder("I"), "I");
        const bool indexed = PdfObject::IsArray(sel);
        rec.selectedIndex = indexed ? pdfTruncToInt(static_cast<const PdfArray*>(sel)->GetNumber(0)) : 0;
        if (!rec.items.isEmpty()) {
            // Without /I the value names the chosen entry; a value no entry
            // holds (typed into an editable combo box) is shown as it is.
            if (!indexed && !rec.exportValue.isEmpty()) {
                const int named = rec.entryForValue(rec.exportValue);
                if (named >= 0)
                    rec.selectedIndex = named;
                else
                    rec.value = rec.exportValue;
            }
            rec.selectedIndex = qBound(0, rec.selectedIndex, int(rec.items.size()) - 1);
            if (rec.exportValue.isEmpty())
                rec.exportValue = rec.exportValues.value(rec.selectedIndex);
            if (rec.value.isEmpty())
                rec.value = rec.items.value(rec.selectedIndex);
        } else {
            rec.selectedIndex = 0;
        }
    } else {
        return;   // a popup, a widget without field type, any other subtype
    }

    // Default appearance: the font and size of its Tf and the colour of
    // its last g, rg or k, in whatever order they come; a field without one
    // of its own (nor its parent) takes the form's.
    QString da = dictText(fieldEntryHolder("DA"), "DA");
    if (da.trimmed().isEmpty())
        da = formDefaultAppearance;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList tokens = da.split(blanks, Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& op = tokens[i];
        auto n = [&](qsizetype k) { return daNumber(tokens.value(i - k)); };
        if (op == QLatin1String("Tf") && i >= 2 && tokens[i - 2].startsWith(QLatin1Char('/'))) {
            QString font = tokens[i - 2].mid(1);
            for (const auto& pair : std::as_const(formFonts))
                if (pair.first == font) {
                    font = pair.second;
                    break;
                }
            rec.fontName = standardFontNameForFamily(font);
            rec.fontSize = int(n(1));
        } else if (op == QLatin1String("g") && i >= 1) {
            rec.textColor = QColor(channel(n(1)), channel(n(1)), channel(n(1)));
        } else if (op == QLatin1String("rg") && i >= 3) {
            rec.textColor = QColor(channel(n(3)), channel(n(2)), channel(n(1)));
        } else if (op == QLatin1String("k") && i >= 4) {
            rec.textColor = QColor::fromCmyk(channel(n(4)), channel(n(3)), channel(n(2)), channel(n(1)));
        }
    }

    QRectF rect = rec.rect;
    if (m_rotation != 0) {
        rect = pageRotateRect(rect, m_pageHeight, m_pageWidth, m_rotation);
        // The page is kept as it is shown: a field's text turns with the page
        // (clockwise by /Rotate), so that it keeps running the way readers
        // showed it, and a save that writes the page upright writes that
        // turn as the field's own.
        rec.rotation = ((rec.rotation - m_rotation) % 360 + 360) % 360;
    }
    readAdditionalActions(a, rec.actions);
    rec.rect = rect;
    // A push button shows its own face: the objects its normal appearance
    // draws share the button's key, so that they are written back as its
    // appearance and go where the button goes. They lie under the button,
    // which stays the object a click finds. A Hidden or NoView button shows
    // nothing, but keeps its face for the save.
    const bool hidden = rec.annotFlags & (2 | 32);
    if (shape.type == PdfShape::PushButton && hidden)
        rec.keptFace = keepWidgetFace(a, rect);
    // A check box or radio button shows the face of the state it is in,
    // as readers show it; one without faces is drawn from its record.
    if ((shape.type == PdfShape::CheckBox || shape.type == PdfShape::RadioBox) && !hidden)
        rec.keptFace = keepButtonStateFaces(a, rect, buttonOnState);
    const bool shared = rec.sharesField && fieldDict;
    keepFieldEntries(rec, shared ? fieldDict : a, shared);
    if (rec.kind == pdf_field_prop_t::KindCheckBox || rec.kind == pdf_field_prop_t::KindRadioButton)
        keepButtonFaces(rec, a);
    const int top = ancestors.empty() ? number : ancestors.back().get()->GetObjectNumber();
    keepWidgetDictionary(rec, a, number, top);
    shape.props = rec;
    shape.setRect(rect);
    if (shape.type == PdfShape::PushButton && !hidden)
        shape.annotKey = drawWidgetFace(a);
    addInteractiveShape(std::move(shape));
}
