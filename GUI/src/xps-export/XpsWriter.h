#pragma once
// Writes a document as an XPS package (the fixed-layout XML page format on the
// Open Packaging Conventions): content types, package relationships, core
// properties, the fixed-document sequence, one fixed document with one fixed
// page per page, the fonts and pictures those pages use, and the outline as
// the document structure.
//
// Order of calls: writePackageParts; per page beginPage and then its objects
// in stacking order (drawText, drawPath, drawImage); writeDocumentStructure;
// finish. The package is built in a temporary file beside the target and
// takes the target's place only when finish has written all of it; a
// failure leaves any old file as it was and finish says why.
//
// Units: pages are given in points and written in the 1/96-inch units of
// XPS; each page's content stands in a canvas scaled by 96/72, so every
// coordinate inside it is a page unit.
//
// Objects the format cannot hold as given are left out: a text run without
// a font program or positions, with a size that is not a positive number or
// a matrix that cannot be inverted; anything with coordinates that are not
// finite numbers. One thread; one writer per save.

#include "ExportRecords.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>

struct ZipWriterHandle;

class XpsWriter {
public:
    explicit XpsWriter(const QString& fileName);
    ~XpsWriter();
    XpsWriter(const XpsWriter&) = delete;
    XpsWriter& operator=(const XpsWriter&) = delete;

    void setInfo(const ExportInfo& info) { m_info = info; }
    // The document font list, by index; text runs name fonts by it. A font
    // part is stored the first time a page uses the font.
    void setFonts(const QVector<ExportFont>& fonts) { m_fonts = fonts; }

    void writePackageParts();
    // Ends the page being written, if any, and starts the next one.
    void beginPage(double width, double height);
    void drawText(const ExportTextRun& run);
    void drawPath(const ExportPath& path);
    void drawImage(const ExportImage& image);
    void writeDocumentStructure(const QVector<ExportOutlineEntry>& outline);
    // Ends the last page, writes the fixed document and closes the package.
    ExportResult finish();

    // Path markup: the fill rule ("F0 " even-odd, "F1 " winding) when asked,
    // then the figures; a figure is closed ("Z") only when it ends where it
    // began. Empty when a coordinate is not a finite number.
    static QByteArray pathData(const QPainterPath& path, bool withFillRule);
    // "#AARRGGBB".
    static QByteArray colourText(const QColor& colour);

private:
    void endPage();
    void addPart(const QString& name, const QByteArray& data);
    // The part name of font `index`, storing it first when it is new; empty
    // when the font list has no program for it.
    QString fontPart(int index);
    QByteArray clipAttribute(const QPainterPath& clip) const;
    // The opacity mask of a run shown through a soft mask (its picture
    // stored as a part), for the canvas around the run; empty for none.
    QByteArray opacityMask(const ExportTextRun& run);
    // Filled circles of `radius` at `dots`: the round dots of a stroke.
    void drawDots(const QList<QPointF>& dots, double radius, const QColor& colour, const QPainterPath& clip);

    std::unique_ptr<ZipWriterHandle> m_zip;
    ExportInfo m_info;
    QVector<ExportFont> m_fonts;
    QSet<int> m_storedFonts;
    QVector<QString> m_pageResources;   // relationship targets of the page being written
    QByteArray m_pageMarkup;
    int m_pageCount = 0;
    int m_imageCount = 0;
    bool m_structureWritten = false;
};
