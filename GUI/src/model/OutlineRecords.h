#pragma once
// The outline list the writers take (pdf_outline_item_t), built straight
// from a loaded outline's rows, as the bookmark panel builds it from the tree
// those rows make: every entry in pre-order, an unknown level (-1) taken
// from its parent's, children and sibling links by position.

#include "PdfBookmark.h"

#include <QVector>

QVector<pdf_outline_item_t> outlineFromRows(const QVector<OutlineRow>& rows);
