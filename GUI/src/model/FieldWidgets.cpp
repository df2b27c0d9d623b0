#include "FieldWidgets.h"

namespace {

using P = pdf_field_prop_t;

bool isButton(int kind)
{
    return kind == P::KindCheckBox || kind == P::KindRadioButton;
}

bool isChoice(int kind)
{
    return kind == P::KindComboBox || kind == P::KindListBox;
}

// Applies `change` to each member of the field, other than the on and off
// state of buttons: change(member of widget, member before, member after).
template <typename Change> void forFieldMembers(P& widget, const P& before, const P& after, Change change)
{
    change(widget.tooltip, before.tooltip, after.tooltip);
    change(widget.parentActions, before.parentActions, after.parentActions);
    // Each button of a radio group runs actions of its own.
    if (after.kind != P::KindRadioButton)
        change(widget.actions, before.actions, after.actions);
    if (after.kind == P::KindTextField) {
        change(widget.value, before.value, after.value);
        change(widget.maxLength, before.maxLength, after.maxLength);
        change(widget.alignment, before.alignment, after.alignment);
    } else if (isChoice(after.kind)) {
        change(widget.value, before.value, after.value);
        change(widget.exportValue, before.exportValue, after.exportValue);
        change(widget.items, before.items, after.items);
        change(widget.exportValues, before.exportValues, after.exportValues);
        change(widget.selectedIndex, before.selectedIndex, after.selectedIndex);
    }
}

// The on or off state a button widget takes from an edit of another
// widget of its field.
bool checkedAfter(const P& widget, const P& before, const P& after)
{
    if (before.checked == after.checked)
        return widget.checked;
    const bool sameState = widget.exportValue == after.exportValue;
    if (!after.checked)
        return sameState ? false : widget.checked;
    if (!sameState)
        return false;
    // A radio group's value names one button unless its buttons turn in
    // unison; a check box's widgets of one state are one box.
    return after.kind == P::KindCheckBox || (after.fieldFlags & P::FlagRadiosInUnison) != 0;
}

} // namespace

bool isWidgetOfField(const PdfShape& object, const pdf_field_prop_t& record)
{
    if (!object.interactive || !object.isContent)
        return false;
    const P& p = *object.props;
    if (p.kind != record.kind || p.name != record.name || p.kind == P::KindLink)
        return false;
    return p.kind == P::KindRadioButton || (p.sharesField && record.sharesField);
}

bool changesField(const pdf_field_prop_t& before, const pdf_field_prop_t& after)
{
    if (before.fieldFlags != after.fieldFlags || (isButton(after.kind) && before.checked != after.checked))
        return true;
    bool changed = false;
    P unused = after;
    forFieldMembers(unused, before, after, [&](auto&, const auto& was, const auto& now) {
        changed = changed || !(was == now);
    });
    return changed;
}

bool takeFieldEdit(pdf_field_prop_t& widget, const pdf_field_prop_t& before, const pdf_field_prop_t& after)
{
    // What the edit changed goes over; what it left alone stays as the
    // widget has it (widgets may differ where a file made them so).
    bool changed = false;
    forFieldMembers(widget, before, after, [&](auto& mine, const auto& was, const auto& now) {
        if (was == now || mine == now)
            return;
        mine = now;
        changed = true;
    });
    const int flipped = before.fieldFlags ^ after.fieldFlags;
    const int flags = (widget.fieldFlags & ~flipped) | (after.fieldFlags & flipped);
    changed = changed || flags != widget.fieldFlags;
    widget.fieldFlags = flags;
    if (isButton(widget.kind)) {
        const bool on = checkedAfter(widget, before, after);
        changed = changed || on != widget.checked;
        widget.checked = on;
    }
    return changed;
}

bool changesButtonFace(const pdf_field_prop_t& before, const pdf_field_prop_t& after)
{
    return before.caption != after.caption || before.fillColor != after.fillColor
           || before.borderColor != after.borderColor || before.borderWidth != after.borderWidth
           || before.borderStyle != after.borderStyle || before.fontName != after.fontName
           || before.fontSize != after.fontSize || before.textColor != after.textColor
           || before.rotation != after.rotation;
}

bool hasOwnFace(const PdfShape& object)
{
    return object.type == PdfShape::PushButton && object.interactive && object.isContent && object.annotKey >= 0;
}

bool isFaceObjectOf(const PdfShape& object, const PdfShape& button)
{
    return hasOwnFace(button) && object.annotKey == button.annotKey && object.isContent && !object.interactive;
}
