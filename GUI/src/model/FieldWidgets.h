#pragma once
// The widgets of one form field. A field shown in several places (a text
// field repeated on every page, the buttons of a radio group) is one field
// with one value: each place is a page object of its own, and an edit made
// on any of them is the field's. What belongs to the field (its value and
// default, flags, tool tip, maximum length, alignment, entries, selection
// and actions) goes to every widget; what belongs to one widget (its
// rectangle and page, border and colours, font, caption, rotation,
// visibility, on-state name) stays with it.
//
// Which objects are widgets of one field: interactive content of the same
// kind and full name that are radio buttons, or that were read as widgets
// of one parent field (sharesField) - the same objects a save writes as the
// kids of one field.
//
// Plain functions over plain records; no Qt object, any thread that owns
// the records.

#include "FieldProperties.h"
#include "PdfShape.h"

// True when `object` is a widget of the field whose widget has `record`
// (an object is a widget of its own field, too).
bool isWidgetOfField(const PdfShape& object, const pdf_field_prop_t& record);

// True when an edit that took a widget's record from `before` to `after`
// changed anything the field's other widgets show or save.
bool changesField(const pdf_field_prop_t& before, const pdf_field_prop_t& after);

// Gives `widget` (another widget of the field) the field's part of an edit
// of one of its widgets from `before` to `after`: each member of the field
// the edit changed (each flag bit it flipped); its own part stays. A
// check box or radio button turned on turns on the widgets with the same
// on-state and off the others (radio buttons with the same on-state stay
// off unless the group turns in unison); one turned off turns off those
// with its on-state. True when the record changed.
bool takeFieldEdit(pdf_field_prop_t& widget, const pdf_field_prop_t& before, const pdf_field_prop_t& after);

// True when an edit from `before` to `after` changes what a push button's
// face shows: its caption, colours, border, font or rotation. A button
// whose face the user changes is drawn from its record from then on.
bool changesButtonFace(const pdf_field_prop_t& before, const pdf_field_prop_t& after);

// True for a push button that shows a face of its own: the objects its
// normal appearance drew, which share its key.
bool hasOwnFace(const PdfShape& object);
// True when `object` draws part of the face of `button` (hasOwnFace).
bool isFaceObjectOf(const PdfShape& object, const PdfShape& button);
