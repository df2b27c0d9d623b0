#pragma once
// The reader's diagnostic line. Every layer that reads outside files reports
// through it: one line on Qt's debug output, no prefix, no level.

// Writes `message` as one line. The text is printed as data, never used as a
// format; bytes that are not printable ASCII (names and strings taken from a
// file often carry them) are written as \xHH so a log line stays one line.
void pdfLog(const char* message);
