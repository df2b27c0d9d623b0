#pragma once
// Colours of form fields as their dictionaries and faces are written.

#include <QByteArray>
#include <QColor>

// A field's colour is written unless it is transparent (a field read
// without that colour has it transparent).
bool fieldColourSet(const QColor& c);
// "r g b": the colour's RGB components as fractions (colourFraction).
QByteArray colourComponents(const QColor& c);
