#pragma once
// The form-field and annotation properties record carried by every page
// object. For a form control it holds the field's PDF properties; for an
// annotation object several members take a second meaning (noted below).
//
// Two initial states:
//  - the plain record (default construction): strings, lists and the byte
//    array empty, colours invalid, rect 0; its numbers carry no meaning until
//    a defaulted record is assigned (they start at 0);
//  - the defaulted record (reset()): see reset() below. Every creation tool
//    and the loader start from a defaulted record.

#include "PdfAction.h"

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QVector>

#include <memory>

struct KeptFace;
struct AsReadDictionary;

struct pdf_field_prop_t {
    // Field kinds (form controls): 0 Link, 1 TextField, 2 PushButton,
    // 3 CheckBox, 4 RadioButton, 5 ComboBox, 6 ListBox, 7 Signature.
    // Annotation kinds: 7 file attachment, 8 markup or sticky note made in
    // the program, 9 text note read from a file.
    enum Kind {
        KindLink = 0, KindTextField = 1, KindPushButton = 2, KindCheckBox = 3,
        KindRadioButton = 4, KindComboBox = 5, KindListBox = 6, KindSignature = 7,
        KindAttachment = 7, KindMarkup = 8, KindFileNote = 9
    };

    // PDF field flag bits (fieldFlags).
    enum FieldFlag {
        FlagReadOnly = 0x1, FlagRequired = 0x2, FlagMultiline = 0x1000,
        FlagPassword = 0x2000, FlagRadio = 0x8000, FlagPushButton = 0x10000,
        FlagCombo = 0x20000, FlagEdit = 0x40000, FlagSort = 0x80000,
        FlagMultiSelect = 0x200000, FlagDoNotSpellCheck = 0x400000,
        FlagDoNotScroll = 0x800000, FlagComb = 0x1000000, FlagRichText = 0x2000000,
        FlagCommitOnSelChange = 0x4000000,
        // The bit of rich text, read on a radio group: buttons with one
        // on-state turn on and off together.
        FlagRadiosInUnison = 0x2000000
    };

    QRectF rect;                    // field / annotation rectangle
    QString subtype;                // annotation: subtype name as in the file
    QString author;                 // annotation: T
    QString name;                   // field name (T); annotation subject; attachment icon
    QString caption;                // button caption (MK CA); annotation: Contents
    QString tooltip;                // TU
    QString rolloverCaption;        // MK RC
    QString downCaption;            // MK AC
    QString fileName;               // annotation: attached file's name
    QString blendMode;              // annotation: BM
    QString creationDate;           // annotation: PDF date string
    QVector<QString> items;         // combo / list box item texts (Opt)
    QVector<QString> exportValues;  // export value of each item
    QString checkChar;              // ZapfDingbats character of a checked box ("4", "l")
    QVector<pdf_action_t> actions;  // the field's actions by trigger
    // The actions of the field a widget belongs to (its parent in the field
    // tree, such as a radio group), kept so that a save writes them there
    // again; not edited by the properties dialog.
    QVector<pdf_action_t> parentActions;
    // Set on a widget that is one of the widgets of a field (a kid without a
    // name of its own): every widget of that field carries the field's full
    // name, and a save writes those of one name and kind as the kids of one
    // field again, so that they keep sharing its value.
    bool sharesField = false;
    QColor fillColor;               // background (MK BG); annotation colour (C)
    QColor borderColor;             // border (MK BC); Highlight paint colour
    int kind = 0;                   // see Kind
    QString borderStyle;            // "S", "D", "U", "B", "I"
    int borderWidth = 0;
    bool visible = false;
    bool printable = false;
    bool locked = false;
    bool checked = false;
    int annotFlags = 0;             // annotation F word as read
    int fieldFlags = 0;             // PDF Ff word, see FieldFlag
    int rotation = 0;               // MK R: 0, 90, 180, 270
    int linkBorderWidth = 0;        // Border of a link
    int maxLength = 0;              // MaxLen, written when above 0
    QString value;                  // V of a text/combo/list field; annotation: M date
    QString exportValue;            // on-state name of a check box or radio button; the
                                    // chosen entry's value (V) of a combo or list box
    QString fontName;               // default appearance font
    int fontSize = 0;               // default appearance size; below 1 = automatic
    QColor textColor;               // default appearance colour
    int highlightMode = 0;          // H: 0 none, 1 invert, 2 outline, 3 push
    int alignment = 0;              // Q: 0 left, 1 centre, 2 right; attachment number
    double opacity = 0.0;           // annotation CA; reset() leaves it as it is
    int selectedIndex = 0;          // I of a combo or list box
    QByteArray fileData;            // annotation: attached file's bytes
    // The face of a widget the page does not show (a Hidden or NoView push
    // button), kept for the save (KeptFace.h); null for none.
    std::shared_ptr<const KeptFace> keptFace;
    // An annotation as the file held it (AsReadDictionary.h), written back
    // by a save with only what the user changed replaced; null for one
    // made here or one that cannot be copied.
    std::shared_ptr<const AsReadDictionary> asRead;

    // The defaulted record: the plain record, then "" strings, yellow fill,
    // red border, style "S", width 1, visible and printable, not locked or
    // checked, field flags 4, black text, other numbers 0. opacity is kept.
    void reset();

    // Entries of a combo or list box (items, exportValues). An entry whose
    // export value is empty, missing or its own text has none of its own:
    // its text serves, and /Opt writes it as a plain string.
    // The value entry `index` stands for: its export value, else its text;
    // empty outside the entries.
    QString entryValue(int index) const;
    // The first entry that stands for `v`, else the first whose text is `v`;
    // -1 when none does.
    int entryForValue(const QString& v) const;

    // What the border takes from each side of the field's box: its width,
    // twice that for a beveled or inset border, nothing for a border without
    // colour (transparent) or width.
    double borderInset() const;
    // Where a field's text may begin, from each side of its box: the border
    // and two points of padding.
    double textInset() const { return borderInset() + 2.0; }
    // A text field's value as its face shows it: a password field's as one
    // asterisk a character, never in clear.
    QString shownValue() const
    {
        return (fieldFlags & FlagPassword) ? QString(value.size(), QLatin1Char('*')) : value;
    }
    // The distance of the lines of a multi-line field, in font sizes.
    static constexpr double kTextLineSpacing = 1.15;
};


// A page object's handle on its properties record, with the semantics of
// QSharedDataPointer: copies share one record, reading through a const
// handle (`shape.props->member` on a const shape) never copies, and any
// access through a non-const handle first makes the record its own
// (copy-on-write). A new handle shares one process-wide plain record, so
// the many objects that are not fields or annotations carry a pointer, not
// a record. The handle is never null. Sharing is thread-safe (atomic
// counts); one handle is not, like any value.
class SharedFieldProps {
public:
    // The shared plain record.
    SharedFieldProps();
    explicit SharedFieldProps(const pdf_field_prop_t& record);

    const pdf_field_prop_t* operator->() const { return &d->record; }
    pdf_field_prop_t* operator->() { return &d->record; }
    const pdf_field_prop_t& operator*() const { return d->record; }
    pdf_field_prop_t& operator*() { return d->record; }
    const pdf_field_prop_t* constData() const { return &d->record; }

    // Replaces the whole record.
    SharedFieldProps& operator=(const pdf_field_prop_t& record);

    // True while this handle shares its record with another one (the empty
    // default included).
    bool isShared() const { return d.constData()->ref.loadRelaxed() > 1; }
    // True when both handles read the same record (no copy between them).
    bool sharesWith(const SharedFieldProps& other) const { return d == other.d; }

private:
    struct Data : QSharedData {
        pdf_field_prop_t record;
    };
    QSharedDataPointer<Data> d;
};
Q_DECLARE_TYPEINFO(SharedFieldProps, Q_RELOCATABLE_TYPE);
