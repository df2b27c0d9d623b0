#pragma once
// The reader's diagnostic line. Every layer that reads outside files reports
// through it: one line on Qt's debug output, no prefix, no level.

// Writes `message` as one line. The text is printed as data, never used as a
// format; bytes that are not printable ASCII (names and strings taken from a
// file often carry them) are written as \xHH so a log line stays one line.
void pdfLog(const char* message);

// One page's share of the log. While a PdfLogPage lives on a thread, the
// lines that thread writes are counted: the first
// bounds::kMaxLogLinesPerPage are written, the rest only counted, and when
// it ends one line says how many were left out. A hostile page repeating one
// fault millions of times thus writes a bounded log. Guards do not nest: an
// inner one leaves the outer one's count running.
class PdfLogPage {
public:
    PdfLogPage();
    ~PdfLogPage();
    PdfLogPage(const PdfLogPage&) = delete;
    PdfLogPage& operator=(const PdfLogPage&) = delete;

private:
    bool m_owner = false;
};

// While a PdfLogQuiet lives on a thread, the lines that thread writes are
// dropped: a second run of what was run and logged once (a page drawn again
// whole) repeats no line. Guards nest.
class PdfLogQuiet {
public:
    PdfLogQuiet();
    ~PdfLogQuiet();
    PdfLogQuiet(const PdfLogQuiet&) = delete;
    PdfLogQuiet& operator=(const PdfLogQuiet&) = delete;
};
