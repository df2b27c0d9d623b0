#pragma once
// An annotation as the file held it, kept beside the record the editor
// shows (pdf_field_prop_t) so that a save writes it back as it came: every
// entry, its appearance streams with what they name, its reply thread and
// pop-up, and only the entries the user changed replaced.
//
// Made by the loader from the annotation's dictionary without reading
// stream data (the OriginalImage record and its marks, see OriginalImage.h).
// Besides the stream and string marks, `copied->dictionary` names another
// annotation or field of the file by "\x03N\x03" (N its object number), and
// a page by "\x04N\x04": the writer makes them references to the objects
// it writes for them, or null when it writes none. The page the annotation
// lies on (/P), its appearances (/AP) and the entries that hold coordinates
// are kept apart, because a save writes them for the page as it is now.
//
// Shared between copies of the record; never changed in place (a turned
// page gives the record a turned copy).

#include "OriginalImage.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVector>

#include <cmath>
#include <memory>

class PdfSourceFile;
struct pdf_field_prop_t;

struct AsReadDictionary {
    // The entries but /P, /AP and `coordinates`, with the streams and
    // strings they name.
    OriginalImagePtr copied;
    // The annotation's object number in its file (0 for a direct one).
    int objectNumber = 0;
    QByteArray subtype;
    // Its pop-up (/Popup), kept the same way and written with it; null for
    // none. It lies on the same page: `toPage` places both.
    std::shared_ptr<const AsReadDictionary> popup;
    // One appearance stream: /AP's key (N, R or D), the state name (its
    // bytes as read) when the key holds a dictionary of states (empty for a
    // stream), the stream's index in copied->streams, and how the stream's
    // box is fitted to /Rect (its form space, after its own /Matrix, to
    // the file's page space).
    struct Appearance {
        QByteArray key;
        QByteArray state;
        int stream = -1;
        QTransform fit;
    };
    QList<Appearance> appearances;
    // Entries of numbers that are points of the page (/QuadPoints, /L,
    // /Vertices, /CL) and /InkList's lists of them: `lists` holds one list
    // for a flat entry, several for /InkList (nested).
    struct Coordinates {
        QByteArray key;
        QList<QVector<double>> lists;
        bool nested = false;
    };
    QList<Coordinates> coordinates;
    // The keys of entries that could not be copied (past the copy bounds):
    // left out of `copied` or `widget`, a save writes them from the record
    // where it holds them.
    QList<QByteArray> leftOut;
    // /Rect in the file's page space, normalised.
    QRectF rect;
    // The file's page space to page units (y down) as the page is now: the
    // loader's placement, then every turn the page took since.
    QTransform toPage;
    // The record as the loader made it: a record equal to it in what the
    // user can edit is untouched.
    std::shared_ptr<const pdf_field_prop_t> loaded;

    // On a form field's widget (`copied` null): the entries of the
    // field's dictionary (the widget's, or its parent's for a widget of a
    // shared field) the record does not hold, written back on the field as
    // they came. `fieldEntries`: /DV, /TM, a button's /Opt and a signature's /V
    // and /Lock.
    // `fieldScripts`: the calculate, keystroke, format and validate scripts
    // of its /AA (/C /K /F /V). `fieldValue`: /V and /I of a list with
    // several entries chosen, written back while the record's value, index
    // and export value are still `readValue`, `readIndex`, `readExport`.
    OriginalImagePtr fieldEntries;
    OriginalImagePtr fieldScripts;
    OriginalImagePtr fieldValue;
    // On a widget of a shared field: that field's own /FT, /Ff, /T, /V,
    // /Opt, /DA, /Q, /MaxLen and /TU as read, which the widget takes where
    // it has none of its own when a save writes it as the field itself
    // (its field's other widgets gone).
    OriginalImagePtr standAloneEntries;
    QString readValue;
    QString readExport;
    int readIndex = 0;
    // On a check box's or radio button's widget: the streams of its /AP
    // (the states of /N, /R and /D) as the file stores them, each state in
    // `appearances` (its index in faces->streams), fitted to `rect` and
    // placed by `toPage` as an annotation's are. `loaded` is then the record
    // as read, its rotation the /MK /R the file held (the record's rotation
    // plus the turn `toPage` gives): a save writes these faces back while
    // what they show is as read (QPDFWriter::writeKeptButtonFaces).
    OriginalImagePtr faces;
    // On a form field's widget: where its field lies in the file's field
    // tree (KeptForm.h). `fieldSource` the file; `fieldObject` the field's
    // object number (the widget's, or its parent's for a widget of a
    // shared field), `fieldParent` its parent's (0 at the top of the form);
    // `partialName` its own /T, `parentName` its parent's full name and
    // `readName` its full name as read, to tell a rename.
    std::shared_ptr<const PdfSourceFile> fieldSource;
    int fieldObject = 0;
    int fieldParent = 0;
    QString partialName;
    QString parentName;
    QString readName;
    // On a widget or link: its own dictionary as read, copied as an
    // annotation's is (`objectNumber`, `appearances`, `coordinates`, `rect`
    // and `toPage` describe it, the appearances indexing widget->streams
    // unless `faces` holds a button's), the field tree's link (/Parent) left
    // to the save. `loaded` is then the record as read. A save starts from
    // it and replaces only the entries the user changed
    // (QPDFWriter::writeFormField). Null when it cannot be copied.
    OriginalImagePtr widget;
    // The widget had a face (/AP) that could not be copied (past the copy
    // bounds, or naming an object the file does not have): the save draws
    // one anew, the rest of `widget` kept all the same.
    bool faceLost = false;
    // A widget no field of the form's /Fields reaches (an animation's frame,
    // a tool tip): written back without joining the form.
    bool unlisted = false;
};

// The clockwise turn, in degrees (0, 90, 180 or 270), that `toPage` gives
// the file's page space as it is shown.
inline int shownTurn(const QTransform& toPage)
{
    const QPointF up = toPage.map(QPointF(0, 1)) - toPage.map(QPointF(0, 0));
    if (std::abs(up.x()) > std::abs(up.y()))
        return up.x() > 0 ? 90 : 270;
    return up.y() < 0 ? 0 : 180;
}

using AsReadDictionaryPtr = std::shared_ptr<const AsReadDictionary>;
