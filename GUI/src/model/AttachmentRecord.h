#pragma once
// One file attached to the document, as the attachments panel keeps it and
// hands it to the PDF writer. A plain value record.

#include "OriginalImage.h"

#include <QByteArray>
#include <QString>

#include <memory>

// A document-level embedded file as the file held it: its file
// dictionary with every entry and its embedded-file stream (/Params,
// /Subtype and all, the OriginalImage record), and the name, description
// and bytes it was read with. A save writes it back as it came while the
// record still holds those.
struct AttachmentAsRead {
    // Null when the dictionary could not be copied (past the copy bounds).
    OriginalImagePtr copied;
    // The file dictionary's object in the source file (0 when the name
    // tree gives it directly), by which the catalog's /AF names it.
    int objectNumber = 0;
    // Its key in the name tree, as read (a portfolio's /Collection /D and
    // GoToE targets name the file by it); empty when the key was no string.
    QByteArray key;
    QString fileName;
    QString description;
    QByteArray data;
};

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
    // The file as read (see AttachmentAsRead); null for one added here.
    std::shared_ptr<const AttachmentAsRead> asRead;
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
