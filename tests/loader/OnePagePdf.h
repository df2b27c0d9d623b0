#pragma once
// Writing small PDF files for a test, in the test's scratch folder.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// Writes a PDF whose object i + 1 is objs[i] (object 1 the catalog) and
// returns its path in the test's scratch folder.
inline QString writePdfObjects(const QString& name, const QList<QByteArray>& objs)
{
    QByteArray out = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objs.size(); ++i) {
        offsets << int(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
    }
    const int xref = int(out.size());
    out += "xref\n0 " + QByteArray::number(objs.size() + 1) + "\n0000000000 65535 f \n";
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

// A stream object's body with its /Length.
inline QByteArray pdfStreamObject(const QByteArray& dictEntries, const QByteArray& data)
{
    return "<< " + dictEntries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
           + "\nendstream";
}

inline QString writeOnePagePdf(const QString& name, const QByteArray& pageEntries, const QByteArray& content)
{
    return writePdfObjects(name, {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R " + pageEntries + " /Resources << >> /Contents 4 0 R >>",
        pdfStreamObject("", content),
    });
}
