/*
 * Turns each message into one escaped line on Qt's debug output, after two thread-local states
 * have had their say: an open quiet guard drops it, and a running page counts it against a fixed
 * share. The guards change those states in their constructors and destructors, so a guard has to
 * end on the thread that created it.
 */
#include "PdfLog.h"

#include "input_bounds.h"

#include <QByteArray>
#include <QDebug>

namespace {

// The running page of this thread: lines written and lines left out.
struct PageLog {
    bool active = false;
    int written = 0;
    long long omitted = 0;
};
thread_local PageLog t_page;
// Open PdfLogQuiet guards of this thread.
thread_local int t_quiet = 0;

void writeLine(const char* message)
{
    QByteArray line;
    for (const char* p = message; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7F) {
            line.append(char(c));
        } else {
            static const char hex[] = "0123456789ABCDEF";
            line.append("\\x");
            line.append(hex[c >> 4]);
            line.append(hex[c & 15]);
        }
    }
    qDebug().noquote() << QString::fromLatin1(line);
}

} // namespace

void pdfLog(const char* message)
{
    // Tested before the page count, so a silenced line neither uses up the page's share nor shows
    // up as omitted.
    if (!message || t_quiet > 0) return;
    if (t_page.active) {
        if (t_page.written >= bounds::kMaxLogLinesPerPage) {
            ++t_page.omitted;
            return;
        }
        ++t_page.written;
    }
    writeLine(message);
}

PdfLogPage::PdfLogPage()
{
    if (t_page.active)
        return;
    t_page = PageLog{true, 0, 0};
    m_owner = true;
}

PdfLogPage::~PdfLogPage()
{
    if (!m_owner)
        return;
    const long long omitted = t_page.omitted;
    t_page = PageLog{};
    if (omitted > 0)
        writeLine(("... " + QByteArray::number(omitted) + " more log lines of this page not shown").constData());
}

PdfLogQuiet::PdfLogQuiet()
{
    ++t_quiet;
}

PdfLogQuiet::~PdfLogQuiet()
{
    --t_quiet;
}
