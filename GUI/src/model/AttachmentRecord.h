#pragma once
// One file attached to the document, as the attachments panel keeps it and
// hands it to the PDF writer. A plain value record.

#include <QByteArray>
#include <QString>

struct AttachmentRecord {
    qint32 fileSpecNumber = 0;  // object number the PDF writer gives its file dictionary
    QString fileName;           // without folders
    QString description;
    QByteArray data;
    // True for a document-level embedded file; false for the file of a
    // file-attachment object on a page (written with that annotation).
    bool isEmbeddedFile = false;
    // Attachment number shared with the page object that holds the file;
    // -1 for document-level files.
    qint32 id = -1;
};

// The size text the attachments panel shows: whole KiB rounded down, but 1
// for a file of 1 to 1023 bytes; "0 KB" for an empty file.
inline QString attachmentSizeText(qint64 byteCount)
{
    qint64 kb = byteCount / 1024;
    if (kb == 0 && byteCount > 0)
        kb = 1;
    return QString::number(kb) + QStringLiteral(" KB");
}
