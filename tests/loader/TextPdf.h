#pragma once
// Writes a one-page PDF (300 x 200 points) for a text test: the content
// stream, the /Font resource entries ("/F1 5 0 R ..." or direct
// dictionaries) and further objects numbered from 5 on. Returns the file's
// path in the test's scratch folder.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

inline QString writeTextPdf(const QString& name, const QByteArray& content, const QByteArray& fontEntries,
                            const QList<QByteArray>& more = {})
{
    QList<QByteArray> objs = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << " + fontEntries
            + " >> >> /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    objs += more;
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

// A stream object with the given dictionary entries and data.
inline QByteArray streamObject(const QByteArray& entries, const QByteArray& data)
{
    return "<< " + entries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}
