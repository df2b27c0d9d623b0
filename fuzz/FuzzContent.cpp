/*
 * Builds a one-page PDF in memory with the input bytes as its content stream, writes it to a
 * scratch file and loads it through QPDFParser into a DocumentModel. The surrounding objects are
 * the same for every input, so runs differ only in the content. When the loader does not open the
 * file, the run ends before the page loop.
 */
#include "FuzzInputs.h"
#include "FuzzScratch.h"

#include "DocumentModel.h"
#include "QPDFParser.h"

#include <QByteArray>
#include <QList>

namespace {

QByteArray streamObject(const QByteArray& entries, const QByteArray& data)
{
    return "<< " + entries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
           + "\nendstream";
}

// A one-page file around the content: the resources name something of every
// kind the operators look up, so that mutations of the names reach them.
QByteArray pageFile(const QByteArray& content)
{
    // One byte for each of the image's 8 by 8 samples, rising from 0 to 252.
    QByteArray gray;
    for (int i = 0; i < 64; ++i)
        gray += char(i * 4);
    // An object's number is its position here plus one, and the references are written out by
    // hand: the content is the fourth entry and so 4 0 R, the resources are 5 0 R. Inserting or
    // reordering entries means renumbering the references.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources 5 0 R /Contents 4 0 R >>",
        streamObject("", content),
        "<< /ExtGState << /G0 << /LW 3 /D [[2 1] 0] /CA 0.5 /ca 0.4 /BM /Multiply /LC 1 /LJ 1 /ML 4 >> "
        "/G1 << /SMask << /S /Luminosity /G 7 0 R /BC [0.5] >> >> /G2 << /SMask /None /Font [8 0 R 12] >> >> "
        "/ColorSpace << /C0 [/Indexed /DeviceRGB 1 <ff000000ff00>] /C1 [/ICCBased 9 0 R] /C2 /DeviceCMYK "
        "/P0 [/Pattern /DeviceRGB] >> "
        "/XObject << /Im0 6 0 R /Fm0 7 0 R >> /Font << /F0 8 0 R >> >>",
        streamObject("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                     "/BitsPerComponent 8",
                     gray),
        streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /CS /DeviceGray >> "
                     "/Resources 5 0 R",
                     "0.5 g 0 0 50 50 re f /Im0 Do"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        streamObject("/N 3", "profile"),
    };
    QByteArray out = "%PDF-1.7\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's number: the first is
        // 9, the length of the header line.
        offsets << int(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = int(out.size());
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry takes 20 bytes, as the table format requires: offset 9 becomes 0000000009 00000
    // n.
    for (int off : offsets)
        out += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace

void fuzzContentInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(qMin<std::size_t>(size, 1u << 20)));
    const QByteArray file = pageFile(content);
    const FuzzScratchFile scratch("content", file.constData(), std::size_t(file.size()));
    DocumentModel document;
    QPDFParser loader(nullptr, 0);
    loader.setDocument(&document);
    if (loader.open(scratch.name(), QString()) != 0)
        return;
    // The page loop on this thread: the page reaches the document directly.
    loader.loadPages();
}
