#pragma once
// Writes a document as a WordprocessingML package (Office Open XML): the
// content types, relationships, extended and core properties, font table,
// settings and web settings, and the main document, whose body holds each
// page's text as paragraphs in reading order (one per block of lines, see
// ReadingOrder.h) with the page's pictures inline where they stand, and a
// page break between pages.
//
// Order of calls: writeStaticParts; per page beginPage, addText and
// addImage for its objects; writeDocument. The package is built beside the
// target and takes its place only when complete; writeDocument says
// whether it did. One thread; one writer per export.

#include "ExportRecords.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <memory>

struct ZipWriterHandle;

class DocxWriter {
public:
    explicit DocxWriter(const QString& fileName);
    ~DocxWriter();
    DocxWriter(const DocxWriter&) = delete;
    DocxWriter& operator=(const DocxWriter&) = delete;

    void setInfo(const ExportInfo& info) { m_info = info; }

    void writeStaticParts();
    // Ends the page being collected, if any, and starts the next one.
    void beginPage(double width, double height);
    void addText(const ExportTextRun& run);
    void addImage(const ExportImage& image);
    ExportResult writeDocument();

private:
    void endPage();

    std::unique_ptr<ZipWriterHandle> m_zip;
    ExportInfo m_info;
    QByteArray m_body;
    QVector<ExportTextRun> m_pageText;
    QVector<ExportImage> m_pageImages;
    QVector<QByteArray> m_imageRelationships;
    double m_firstWidth = 0, m_firstHeight = 0;
    int m_pageCount = 0;
    bool m_pageOpen = false;
};
