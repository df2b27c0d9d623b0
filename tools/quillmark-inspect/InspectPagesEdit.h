#pragma once
// quillmark-inspect pages-edit FILE OUT OPS...: the file opened through the
// loader into a document model as `save` opens it, the document's own page
// operations run on the model in the order given, and the model saved
// through the save road as `save` saves it (an XPS package for OUT ending
// in ".xps"). Targets, the opening page and the page labels follow their
// pages as in the window. Operations (pages numbered from 1 at the moment
// each runs):
//   --insert-blank N      an empty page becomes page N (1 to count + 1), of
//                         the size of the page it goes before (the last
//                         page's when appended)
//   --move A[-B]:D        pages A..B moved to page D, as Move Pages moves
//   --delete A[-B]        pages A..B deleted (never every page)
//   --rotate A[-B]:DEG    pages A..B turned clockwise by 90, 180 or 270
//   --insert-file PATH    every page of the PDF file PATH after the last
//                         page, as Insert Page(s) from PDF inserts them

#include <QString>
#include <QStringList>

// args: FILE OUT OPS... Exit 0 saved, 1 password needed or wrong,
// 2 unreadable, 3 an operation names pages the document does not have (or
// would delete every page), 4 usage, 5 the save failed.
int inspectPagesEdit(int argc, char** argv, const QStringList& args, const QString& password);
