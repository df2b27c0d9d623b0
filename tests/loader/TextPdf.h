#pragma once
// Writes a one-page PDF (300 x 200 points) for a text test: the content
// stream, the /Font resource entries ("/F1 5 0 R ..." or direct
// dictionaries) and further objects numbered from 5 on. Returns the file's
// path in the test's scratch folder.
#include "OnePagePdf.h"

#include <QByteArray>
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
    return writePdfObjects(name, objs);
}

// A stream object with the given dictionary entries and data.
inline QByteArray streamObject(const QByteArray& entries, const QByteArray& data)
{
    return pdfStreamObject(entries, data);
}
