#pragma once
// Writes a document as one XHTML 1.0 Strict page: every glyph of every text
// run and every picture is an absolutely positioned element where it stands
// on its page, the pages stacked one below the other. Page units become CSS
// pixels at 96 per inch. Pictures are PNG files in a folder beside the page,
// named after it (page.html -> page/image_1.png), referred to by relative,
// percent-encoded names, so the page and its folder can move together.
//
// Order of calls: begin; per page addText and addImage for its objects, and
// endPage between pages; end. The page file is written beside the target and
// takes its place only when complete. A folder or file that cannot be made
// fails the export, and end says why. One thread; one converter per export.

#include "ExportRecords.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <memory>

class HtmlConverter {
public:
    HtmlConverter() = default;
    HtmlConverter(const HtmlConverter&) = delete;
    HtmlConverter& operator=(const HtmlConverter&) = delete;

    // Family name for each entry of the document font list, by index.
    QStringList fontFamilies;

    // Makes the picture folder and starts the page; false when either
    // cannot be made (end then reports it).
    bool begin(const QString& htmlPath, const QString& title);
    void addText(const ExportTextRun& run);
    void addImage(const ExportImage& image);
    // Moves what follows below a page of this height (page units).
    void endPage(double height);
    ExportResult end();

    // The folder the pictures of htmlPath go to: the path without ".html"
    // (any case), or with "_files" added when it has no such ending.
    static QString imageFolderFor(const QString& htmlPath);

private:
    void fail(const QString& error);

    std::unique_ptr<QSaveFile> m_file;
    QString m_imageFolder;
    QByteArray m_folderReference;   // the folder's name, percent-encoded
    QString m_error;
    double m_pageOffset = 0;        // CSS pixels
    int m_imageCounter = 0;
    bool m_began = false;
};
