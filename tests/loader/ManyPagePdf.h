/*
 * Builds the whole file in memory and writes it in one go: object 1 is the catalog, 2 the page
 * tree, 3 a content stream that all pages share, and the pages follow from 4 on. The offset of
 * each object is noted as it is appended, and the cross-reference table is made from these.
 */
#pragma once
// Writes a PDF of `pages` pages (A4) for a test, each page filling
// `rectangles` small squares in a grid (two operators each), empty
// resources. Returns the file's path in the test's scratch folder.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

inline QString writeManyPagePdf(const QString& name, int pages, int rectangles)
{
    QByteArray content;
    content.reserve(rectangles * 24);
    for (int i = 0; i < rectangles; ++i) {
        // 50 squares a row and 70 rows, 11 points apart: square 50 starts the second row at (10,
        // 21), and square 3500 lands on the first again.
        const int x = 10 + (i % 50) * 11, y = 10 + (i / 50) % 70 * 11;
        content += QByteArray::number(x) + ' ' + QByteArray::number(y) + " 8 8 re f\n";
    }
    QByteArray kids;
    for (int p = 0; p < pages; ++p)
        kids += QByteArray::number(4 + p) + " 0 R ";
    QList<QByteArray> objs = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    for (int p = 0; p < pages; ++p)
        objs << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << >> /Contents 3 0 R >>";
    QByteArray out = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objs.size(); ++i) {
        offsets << int(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
    }
    const int xref = int(out.size());
    out += "xref\n0 " + QByteArray::number(objs.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, line end included, hence the padding to ten digits and
    // the space before the newline.
    for (int off : offsets)
        out += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objs.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    const QString path = QStringLiteral(QUILL_TEST_TMP "/") + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(out);
    return path;
}
