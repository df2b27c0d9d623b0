// The faces a check box or radio button was read with (every state of its
// normal, rollover and down appearances), written back as the file stored
// them while what they show is as read. A face the user changed (its check
// character, caption, colours, border, font size, rotation, on state or
// size) is drawn from the record instead, and the rollover and down faces
// read with it go: they would show the old look while the field is pressed.
#include "QPDFWriter.h"

#include "AsReadDictionary.h"

#include <QRectF>
#include <QTransform>

#include <cmath>

namespace {

// Whether what the faces show is still as read.
bool facesAsRead(const pdf_field_prop_t& field, const AsReadDictionary& kept)
{
    const pdf_field_prop_t& l = *kept.loaded;
    const QRectF read = kept.toPage.mapRect(kept.rect);
    const bool sameSize = std::abs(field.rect.width() - read.width()) < 0.5
                          && std::abs(field.rect.height() - read.height()) < 0.5;
    const int rotation = (field.rotation + shownTurn(kept.toPage)) % 360;
    return sameSize && rotation == l.rotation && field.kind == l.kind && field.exportValue == l.exportValue
           && field.checkChar == l.checkChar && field.caption == l.caption && field.fillColor == l.fillColor
           && field.borderColor == l.borderColor && field.textColor == l.textColor
           && field.borderWidth == l.borderWidth && field.borderStyle == l.borderStyle
           && field.fontSize == l.fontSize;
}

bool linearIdentity(const QTransform& m)
{
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    return near(m.m11(), 1) && near(m.m12(), 0) && near(m.m21(), 0) && near(m.m22(), 1);
}

} // namespace

QByteArray QPDFWriter::writeKeptButtonFaces(const pdf_field_prop_t& field)
{
    const AsReadDictionary* kept = field.asRead && !field.asRead->copied ? field.asRead.get() : nullptr;
    if (!kept || !kept->faces || !kept->loaded || kept->appearances.isEmpty() || !facesAsRead(field, *kept)
        || failed())
        return QByteArray();
    QVector<int> streams;
    if (!copyOriginalStreams(*kept->faces, &streams)) {
        qWarning("QPDFWriter::writeKeptButtonFaces: the file changed since it was opened; faces drawn anew");
        return QByteArray();
    }
    // The file's page space to this file's: where the page puts the widget
    // now (every turn since it was read, the user's move), the page matrix.
    float pm[6];
    pageMatrix(pm);
    const QRectF read = kept->toPage.mapRect(kept->rect);
    const QTransform place = kept->toPage
                             * QTransform::fromTranslate(field.rect.x() - read.x(), field.rect.y() - read.y())
                             * QTransform(pm[0], pm[1], pm[2], pm[3], pm[4], pm[5]);
    // Readers fit a face to /Rect wherever it lies: only a turn (or a scale
    // of the page) needs faces placed anew.
    const QVector<int> faces =
        placedFaces(kept->appearances, streams, place, place.mapRect(kept->rect), !linearIdentity(place));
    return appearanceEntry(kept->appearances, faces);
}
