#pragma once
// Outlines drawn for a file-attachment annotation that has no usable
// appearance, in a box of about 20 x 20 page units, y growing downward.

#include <QPainterPath>
#include <QString>

QPainterPath graphPinIconPath();
QPainterPath tagIconPath();
QPainterPath pushPinIconPath();
QPainterPath paperclipIconPath();

// The icon an annotation's icon name chooses: "Tag", "PushPin", "GraphPin",
// anything else the paper clip.
QPainterPath attachmentIconPath(const QString& iconName);
