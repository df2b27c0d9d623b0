#pragma once
// JSON of the interactive content the loader reads, shared by the objects
// and outline commands: colours as #rrggbbaa (null when invalid), action
// lists, form-field and annotation properties.

#include "PdfAction.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QVector>

class PdfShape;

QJsonValue colorValue(const QColor& c);
// One object per action: kind, trigger and the fields of its kind.
QJsonArray actionsValue(const QVector<pdf_action_t>& actions);
// Adds the properties of a form field, link or annotation object to o.
void addInteractiveProperties(QJsonObject& o, const PdfShape& shape);
