#pragma once
// How a page has a form control's properties edited. The editor changes
// `record` in place and returns when the user is done; `otherFieldNames`
// are the page's other field names, offered to the control's actions. The
// window installs its properties dialog (the document hands it to every
// page); tests install one that answers at once. GUI thread only.

#include "FieldProperties.h"

#include <QString>
#include <QVector>

#include <functional>

using FormPropertiesEditor =
    std::function<void(pdf_field_prop_t& record, const QVector<QString>& otherFieldNames)>;
