// Creation with a tool: the box a click or drag gives, and the form controls
// and links made over it with the defaults of their kind. The mouse code
// calls createShapeAt at the press (image and note tools) or the release
// (every other tool) and sets the tool back to 0 afterwards.

#include "DocPage.h"

#include <algorithm>

namespace {

// A corner-to-corner box in whole widget pixels or page units.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    // Qt's rectangle with those corners included: a box of equal corners is
    // one pixel wide.
    QRectF rectF() const { return QRectF(left, top, right - left + 1, bottom - top + 1); }
};

// Narrowest side of a dragged box: a click makes a 15-pixel control.
constexpr int kMinDragSide = 14;
// Side of the box made from the release point alone (no drag start).
constexpr int kUndraggedSide = 30;

Box displayBox(const QPoint& start, int x, int y)
{
    if (start.x() < 1 || start.y() < 1)
        return {x, y, x + kUndraggedSide, y + kUndraggedSide};
    Box b {std::min(start.x(), x), std::min(start.y(), y), std::max(start.x(), x), std::max(start.y(), y)};
    if (b.right - b.left < kMinDragSide)
        b.right = b.left + kMinDragSide;
    if (b.bottom - b.top < kMinDragSide)
        b.bottom = b.top + kMinDragSide;
    return b;
}

// Each corner divided by the zoom and truncated toward zero.
Box pageBox(const Box& d, double zoom)
{
    const double z = zoom > 0 ? zoom : 1.0;
    return {int(d.left / z), int(d.top / z), int(d.right / z), int(d.bottom / z)};
}

PdfShape::Type controlType(int tool)
{
    switch (tool) {
    case 3: return PdfShape::CheckBox;
    case 4: return PdfShape::RadioBox;
    case 5: return PdfShape::ComboBox;
    case 6: return PdfShape::ListBox;
    case 7: return PdfShape::TextField;
    case 8: return PdfShape::PushButton;
    case 9: return PdfShape::Sig;
    case 10: return PdfShape::Link;
    default: return PdfShape::None;
    }
}

// The default appearance text of fields that show text: Helvetica in black
// at the automatic size.
void setDefaultText(pdf_field_prop_t& p)
{
    p.fontName = QStringLiteral("Helvetica");
    p.fontSize = 0;
    p.textColor = QColor(Qt::black);
}

// A new control's properties: the defaulted record with its kind's values.
// Signature fields keep the defaulted colours. The field flags are only the
// kind's own: the defaulted record's 4 is the NoExport bit to every reader,
// which would keep a new check box's value out of a submitted form.
pdf_field_prop_t newControlProperties(PdfShape::Type type)
{
    pdf_field_prop_t p;
    p.reset();
    p.fieldFlags = 0;
    if (type != PdfShape::Sig) {
        p.fillColor = QColor(Qt::transparent);
        p.borderColor = QColor(Qt::gray);
    }
    switch (type) {
    case PdfShape::CheckBox:
        p.kind = pdf_field_prop_t::KindCheckBox;
        p.exportValue = QStringLiteral("Yes");
        p.checkChar = QStringLiteral("4");
        break;
    case PdfShape::RadioBox:
        p.kind = pdf_field_prop_t::KindRadioButton;
        p.fieldFlags = pdf_field_prop_t::FlagRadio;
        p.exportValue = QStringLiteral("Yes");
        p.checkChar = QStringLiteral("l");
        break;
    case PdfShape::ComboBox:
        p.kind = pdf_field_prop_t::KindComboBox;
        p.fieldFlags = pdf_field_prop_t::FlagDoNotSpellCheck | pdf_field_prop_t::FlagCombo;
        setDefaultText(p);
        break;
    case PdfShape::ListBox:
        p.kind = pdf_field_prop_t::KindListBox;
        p.fieldFlags = pdf_field_prop_t::FlagDoNotSpellCheck;
        setDefaultText(p);
        break;
    case PdfShape::TextField:
        p.kind = pdf_field_prop_t::KindTextField;
        p.fieldFlags = pdf_field_prop_t::FlagDoNotSpellCheck | pdf_field_prop_t::FlagDoNotScroll;
        setDefaultText(p);
        break;
    case PdfShape::PushButton:
        p.kind = pdf_field_prop_t::KindPushButton;
        p.fieldFlags = pdf_field_prop_t::FlagPushButton;
        p.fillColor = QColor(Qt::lightGray);
        p.highlightMode = 1;
        setDefaultText(p);
        break;
    case PdfShape::Sig:
        p.kind = pdf_field_prop_t::KindSignature;
        break;
    case PdfShape::Link:
        p.kind = pdf_field_prop_t::KindLink;
        p.borderColor = QColor(Qt::transparent);
        break;
    default:
        break;
    }
    return p;
}

} // namespace

void DocPage::createShapeAt(int x, int y)
{
    unSelectShapes();
    setCursor(m_modeCursor);
    const Box display = displayBox(m_createStart, x, y);
    const Box onPage = pageBox(display, zoom);
    m_createStart = QPoint(-1, -1);

    switch (m_tool) {
    case 1:
    case 2: {
        const PdfShape::Type asked = m_tool == 1 ? PdfShape::Text : PdfShape::Image;
        m_tool = 0;
        emit add_new_control(asked, QPoint(x, y));
        return;
    }
    case 11:
        // The note's icon sits up and to the left of the pointer.
        addStickyNote(int(x + zoom * -14.0), int(y + zoom * -12.0));
        return;
    case 12:
        addMarkupAnnot(display.rectF(), onPage.rectF(), 0); // highlight
        return;
    case 13:
        addMarkupAnnot(display.rectF(), onPage.rectF(), 2); // strike-out
        return;
    case 14:
        addMarkupAnnot(display.rectF(), onPage.rectF(), 1); // underline
        return;
    default:
        break;
    }
    const PdfShape::Type type = controlType(m_tool);
    if (type == PdfShape::None)
        return;

    PdfShape s(type, QColor(), QString(), display.rectF());
    s.zoom = zoom;
    pdf_field_prop_t props = newControlProperties(type);
    props.rect = onPage.rectF();
    s.props = props;
    s.unzoomedRect = onPage.rectF();
    // Its placement is recorded below, not by a later insertion step.
    s.pendingPlacement = false;
    addFormControl(s);
    update(s.rect.toRect());
    showFormProperties(true);
}
