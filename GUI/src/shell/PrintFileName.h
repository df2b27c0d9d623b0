#pragma once
// The file name File > Print offers when the user prints to a file: beside
// the document, the document's name with ".pdf". A name that is taken (the
// open document is itself a PDF of that name) gets a number, "-1", "-2" and
// so on, so that printing never overwrites a file unasked; a folder that
// cannot be written gives way to the home folder (then the temporary one).
// A document without a file prints as "print.pdf".

#include <QString>

QString printFileName(const QString& documentPath);
