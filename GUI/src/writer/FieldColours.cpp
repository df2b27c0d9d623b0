/*
 * Tells set field colours from transparent ones and formats them as RGB.
 */
#include "FieldColours.h"

#include "NumberFormat.h"

bool fieldColourSet(const QColor& c)
{
    // Exact comparison: an invalid QColor counts as set.
    return c != QColor(Qt::transparent);
}

QByteArray colourComponents(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return colourFraction(rgb.red()) + ' ' + colourFraction(rgb.green()) + ' ' + colourFraction(rgb.blue());
}
