/*
 * Returns a form field's property record to its starting values while its opacity survives the
 * reset.
 */
#include "FieldProperties.h"

void pdf_field_prop_t::reset()
{
    // Saved first, because assigning a fresh record overwrites every member.
    const double keptOpacity = opacity;
    *this = pdf_field_prop_t();
    opacity = keptOpacity;

    // These strings become empty but not null, so isNull() is false for them.
    name = QLatin1String("");
    caption = QLatin1String("");
    tooltip = QLatin1String("");
    rolloverCaption = QLatin1String("");
    downCaption = QLatin1String("");
    fileName = QLatin1String("");
    value = QLatin1String("");
    exportValue = QLatin1String("");
    fontName = QLatin1String("");

    fillColor = QColor(Qt::yellow);
    borderColor = QColor(Qt::red);
    textColor = QColor(Qt::black);
    borderStyle = QStringLiteral("S");
    borderWidth = 1;
    visible = true;
    printable = true;
    locked = false;
    checked = false;
    fieldFlags = 4;
}
