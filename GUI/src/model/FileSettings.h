#pragma once
// The document-properties record: information strings, passwords, the
// protection flag and permission options, the initial page and page mode,
// and the image compression choices. The main window keeps one for the open
// document; a copy is the option set handed to the save entry points and
// the PDF writer.

#include "PageLabel.h"

#include <QString>
#include <QVector>

struct file_settings_t {
    bool protect = false;      // "Password Encryption"
    bool print = false;        // the eight permissions of a protected file
    bool edit = false;
    bool copy = false;
    bool editnotes = false;
    bool fillandsign = false;
    bool accessible = false;
    bool assemble = false;
    bool highprint = false;
    QString title, subject, author, keywords, creator, producer;
    QString description, category;  // XPS core properties only; never shown
    QString user_pw;
    QString owner_pw;
    // A protected file opened with its user password only is saved with the
    // owner entry (/O, 32 bytes) it had, its owner password being unknown;
    // empty otherwise. Set by the main window for each save, never stored.
    QByteArray kept_owner_entry;
    // Set instead when the opened file's protection cannot be written again
    // as it was (KeptProtection.h): a PDF save is refused with this reason
    // rather than written with less protection. Never stored.
    QString unwritable_protection;
    QString page_mode = QStringLiteral("UseNone");
    int open_page = 1;         // counted from 1
    int page_count = 0;        // upper bound of open_page
    int color_images = 0;      // 0 JPEG, 1 JPEG 2000, 2 ZIP
    int jpeg_quality = 80;
    bool jp2_lossless = false;
    int monochrome_images = 3; // 2 ZIP, 3 JBIG2
    // What the opened file brings that a save keeps: its creation date as
    // written (empty for a new document: the save time is used), whether it
    // carried XMP metadata (the saved file then carries a packet too), and
    // its page labels.
    QString creation_date;
    bool has_metadata = false;
    QVector<page_label_t> page_labels;

    void clearInformation();
    // After a page operation (DocumentModel::pagesRenumbered: the page
    // numbered n is newNumbers[n - 1] now, -1 when gone) that left pageCount
    // pages: the opening page follows its page, to the first page when that
    // page is gone, and each page keeps its label (pageLabelsAfterRenumbering).
    void followPages(const QVector<int>& newNumbers, int pageCount);
};
