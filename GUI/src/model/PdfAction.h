#pragma once
// One action run by a bookmark, a link or a form field, with the trigger it
// runs on. A plain value record: copy and assignment copy every field.
//
// Kinds: "GoTo", "URI", "Launch", "JavaScript", "SubmitForm", "Hide",
// "ResetForm", "Named", "GoToR". Triggers: "A" (mouse up), "D", "E", "X",
// "Fo", "Bl". Only the fields of the action's kind mean anything:
//   GoTo: page, left, top, zoom, and for a view read from a file its kind
//         and numbers in view and viewParams (GoToView.h)
//                                        URI: uri       Launch: file
//   JavaScript: script                   Hide: hide, fields
//   SubmitForm: submitFlags, file, fields ResetForm: resetFlags, fields
//   Named: name (NextPage, PrevPage, FirstPage, LastPage or the viewer's own)
//   GoToR: file, and either destination (a named destination of that file)
//          or remotePage, view and viewParams (an explicit one)
//
// A default-constructed record is the zero record (every number 0, texts and
// vectors empty); it is also what a QVariant holding anything else yields.

#include <QMetaType>
#include <QString>
#include <QVector>

struct pdf_action_t {
    // Object number the PDF writer gives the action; set by the writer.
    qint32 objectNumber = 0;
    // Object number of the next action of the same trigger in the written
    // chain, -1 for none; set by the writer.
    qint32 nextActionObject = 0;
    // Sequence number inside the list that holds the action; the dialogs
    // find the action to edit or delete by it. -1 in a new record.
    qint32 index = 0;
    bool hide = false;        // Hide: true hides the named fields, false shows them
    qint32 resetFlags = 0;    // ResetForm flags; 1 = the named fields are excluded
    qint32 submitFlags = 0;   // SubmitForm flags (0 FDF, 4 HTML, 32 XFDF, 256 PDF)
    QString kind;
    QString trigger;
    QVector<QString> fields;  // form fields a Hide, ResetForm or SubmitForm concerns
    QString script;
    QString uri;
    QString file;             // Launch file, or the SubmitForm address
    qint32 page = 0;          // GoTo target page from 1; -1 none
    qint32 left = 0;          // GoTo view left, points from the page's left edge
    qint32 top = 0;           // GoTo view top, points down from the page's top edge
    qint32 zoom = 0;          // GoTo zoom in percent; 0 keeps the viewer's zoom
    QString name;             // Named: the name of the viewer's command
    QString destination;      // GoToR: named destination in the other file; empty for an explicit one
    qint32 remotePage = -1;   // GoToR: page of the other file from 1; -1 none
    QString view;             // GoToR, GoTo: view kind of the explicit destination ("XYZ", "Fit", "FitH", ...)
    // GoToR: the view's numbers as written (the other file's PDF space);
    // GoTo: in page units, y down (GoToView.h). NaN for null.
    QVector<double> viewParams;

    // Every field equal (a NaN view number equals nothing).
    friend bool operator==(const pdf_action_t&, const pdf_action_t&) = default;
};

Q_DECLARE_METATYPE(pdf_action_t)
