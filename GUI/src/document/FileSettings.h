#pragma once
// The document-properties record: information strings, passwords, the
// protection flag and permission options, the initial page and page mode,
// and the image compression choices. The main window keeps one for the open
// document; a copy is the option set handed to the save entry points and
// the PDF writer.

#include <QString>

struct file_settings_t {
    bool protect = false;
    bool allowPrint = false;
    bool allowEdit = false;
    bool allowCopy = false;
    bool allowEditNotes = false;
    bool allowFillAndSign = false;
    bool allowAccessible = false;
    bool allowAssemble = false;
    bool allowHighPrint = false;
    QString title, author, subject, keywords, creator, producer, description, category;
    QString userPassword;
    QString ownerPassword;
    QString pageMode = QStringLiteral("UseNone");
    int initialPage = 1;
    int pageCount = 0;
    int colorCompression = 0;  // 0 JPEG, 1 JPEG 2000, 2 ZIP
    int jpegQuality = 80;
    bool jp2Lossless = false;
    int monoCompression = 3;  // 2 ZIP, 3 JBIG2

    void clearInformation();
};
