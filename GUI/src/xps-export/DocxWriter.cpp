/*
 * Collects the text runs and pictures of one page at a time, turns them into WordprocessingML when
 * the page ends, and puts the finished parts into a zip package. addText and addImage only gather;
 * endPage does the work, appending paragraphs to m_body, adding the PNG files to the package at
 * once and noting their relationships in m_imageRelationships. writeDocument then wraps the
 * gathered body in the main document part, writes the relationships its pictures need, and closes
 * the package. The parts that don't depend on the pages come from writeStaticParts, which reads
 * m_info, so setInfo has to come before it.
 */
#include "DocxWriter.h"
#include "ReadingOrder.h"
#include "XmlText.h"

#include "ZipHandle.h"

#include "input_bounds.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char kRelationshipsNamespace[] = "http://schemas.openxmlformats.org/package/2006/relationships";
const char kOfficeRelationships[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kWordNamespace[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// Margin of the section around the flowed content, in points.
constexpr double kMargin = 36.0;
// English metric units per point.
constexpr double kEmuPerPoint = 12700.0;

// Page sizes and margins are given in twentieths of a point, as whole numbers: 36 points give 720,
// 612 points give 12240.
QByteArray twips(double points)
{
    return QByteArray::number(qRound(points * 20.0));
}

// The runs are inserted as markup, so text has to be escaped before it gets here, as textParagraph
// does.
QByteArray paragraph(const QByteArray& runs)
{
    return "<w:p>" + runs + "</w:p>\n";
}

// One block of text as a paragraph with a single run. Of the look of the text only the size is
// carried over.
QByteArray textParagraph(const TextBlock& line)
{
    // Half-points, within what a word processor accepts.
    const int halfPoints = std::clamp(int(std::lround(line.fontSize * 2.0)), 2, 3276);
    // The size is rounded to the nearest half-point: 12.25 points give 24.5, hence 25, which reads
    // as 12.5 points. A size below one point is raised to 2 half-points.
    return paragraph("<w:r><w:rPr><w:sz w:val=\"" + QByteArray::number(halfPoints) +
                     "\"/></w:rPr><w:t xml:space=\"preserve\">" + xmlEscaped(line.text) + "</w:t></w:r>");
}

// An inline picture in a paragraph of its own. The prefixes w, wp and r used here are declared on
// the root element in writeDocument, while a and pic are declared on the spot. `relationship` must
// be an id listed in the relationships of word/document.xml, or the reference to the picture leads
// nowhere.
QByteArray pictureParagraph(int number, const QByteArray& relationship, double widthPt, double heightPt)
{
    const QByteArray n = QByteArray::number(number);
    // The same cx and cy go into the extent of the inline frame and into the picture's own
    // transform, so that the two agree. A width of 100 points gives 1270000.
    const QByteArray cx = QByteArray::number(qint64(std::llround(widthPt * kEmuPerPoint)));
    const QByteArray cy = QByteArray::number(qint64(std::llround(heightPt * kEmuPerPoint)));
    return paragraph(
        "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" + cx +
        "\" cy=\"" + cy + "\"/><wp:docPr id=\"" + n + "\" name=\"Picture " + n +
        "\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
        "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
        "<pic:nvPicPr><pic:cNvPr id=\"" + n + "\" name=\"image" + n + ".png\"/><pic:cNvPicPr/></pic:nvPicPr>"
        "<pic:blipFill><a:blip r:embed=\"" + relationship + "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
        "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy + "\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
        "</wp:inline></w:drawing></w:r>");
}

// `type` is the last part of the type's address below kOfficeRelationships. A type with another
// base, such as the core properties, can't be made here and is written out by hand. The values are
// not escaped, so callers pass fixed or generated strings.
QByteArray relationship(const QByteArray& id, const char* type, const QByteArray& target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"" + kOfficeRelationships + "/" + type +
           "\" Target=\"" + target + "\"/>";
}

// A slanted picture drawn at its angle into a picture of the box around it,
// transparent outside it: a package's inline picture stands upright. As
// many pixels to the point as the picture has along its denser side (at
// least 96 to the inch), fewer when the box would be longer than the bounds
// header allows; a null image when the placement cannot be drawn.
QImage turnedInBox(const ExportImage& img)
{
    // The rows of the matrix are the page vectors of the unit square's sides, so their lengths are
    // the picture's width and height in points whatever its angle. The divisions by w and h
    // further down rely on addImage having refused null pictures.
    const QTransform& t = img.placement;
    const double w = img.image.width(), h = img.image.height();
    const double along = std::hypot(t.m11(), t.m12()), down = std::hypot(t.m21(), t.m22());
    const QRectF& box = img.rect;
    // Written as !(x > 0) and checked for finite values first, so that a collapsed or undefined
    // placement ends here and not in a division by zero.
    if (!allFinite({along, down, box.width(), box.height()}) || !(along > 0) || !(down > 0) || box.isEmpty())
        return QImage();
    // A picture of 300 pixels along 100 points asks for 3 pixels to the point, well over the floor
    // of 96/72 = 1.33.
    double perPoint = std::max({w / along, h / down, 96.0 / 72.0});
    perPoint = std::min(perPoint, bounds::kMaxExportEnlargedSide / std::max(box.width(), box.height()));
    // Rounded up so that a part of a pixel at the edge still has room: 10.2 points at 2 pixels to
    // the point need 21 pixels, not 20.
    const int pw = std::max(1, int(std::ceil(box.width() * perPoint)));
    const int ph = std::max(1, int(std::ceil(box.height() * perPoint)));
    QImage out(pw, ph, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return QImage();
    // A new QImage holds undefined pixels, so the corners the slanted picture leaves free must be
    // cleared first.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !img.hardPixels);
    // Qt applies the factors from left to right: picture pixels to the unit square, the unit
    // square to the page, the page to the corner of the box, and points to output pixels. Changing
    // the order would move or distort the picture.
    painter.setTransform(QTransform::fromScale(1.0 / w, 1.0 / h) * t * QTransform::fromTranslate(-box.x(), -box.y()) *
                         QTransform::fromScale(perPoint, perPoint));
    painter.drawImage(QRectF(0, 0, w, h), img.image);
    // The painter lets go of the image before it is handed back.
    painter.end();
    return out;
}

} // namespace

// Nothing is reported from here; whether the package came about is told by writeDocument.
DocxWriter::DocxWriter(const QString& fileName) : m_zip(std::make_unique<ZipWriterHandle>())
{
    zipWriterCreate(m_zip.get(), fileName);
}

// Runs while m_zip still owns the handle, whose memory is freed after this body. The destructor
// has to stand in this file because the header only declares ZipWriterHandle, and a unique_ptr
// needs the full type to destroy it.
DocxWriter::~DocxWriter()
{
    zipWriterDelete(m_zip.get());
}

// Core properties take the title and author as they are now; a later setInfo has no effect on
// them. The extended properties wait for writeDocument because they hold the page count.
void DocxWriter::writeStaticParts()
{
    QByteArray types = kDeclaration;
    // A part gets its type from an Override with its name, otherwise from the Default of its
    // extension. The pictures endPage adds as .png are covered by the Default and need no entry. A
    // new XML part with a type of its own needs an Override here.
    types += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>"
             "<Default Extension=\"png\" ContentType=\"image/png\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
             "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
             "<Override PartName=\"/word/settings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
             "<Override PartName=\"/word/fontTable.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml\"/>"
             "<Override PartName=\"/word/webSettings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml\"/>"
             "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/></Types>";
    zipWriterAddFile(m_zip.get(), QStringLiteral("[Content_Types].xml"), types);

    // The relationships of the package itself, with targets counted from its root. This is how a
    // reader finds the main document.
    QByteArray rels = kDeclaration;
    rels += QByteArray("<Relationships xmlns=\"") + kRelationshipsNamespace + "\">" +
            relationship("rId3", "extended-properties", "docProps/app.xml") +
            "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
            "metadata/core-properties\" Target=\"docProps/core.xml\"/>" +
            relationship("rId1", "officeDocument", "word/document.xml") + "</Relationships>";
    zipWriterAddFile(m_zip.get(), QStringLiteral("_rels/.rels"), rels);

    QByteArray fonts = kDeclaration;
    fonts += QByteArray("<w:fonts xmlns:r=\"") + kOfficeRelationships + "\"\nxmlns:w=\"" + kWordNamespace +
             "\"></w:fonts>";
    zipWriterAddFile(m_zip.get(), QStringLiteral("word/fontTable.xml"), fonts);

    QByteArray settings = kDeclaration;
    settings += QByteArray("<w:settings xmlns:r=\"") + kOfficeRelationships + "\" xmlns:w=\"" + kWordNamespace +
                "\">\n</w:settings>";
    zipWriterAddFile(m_zip.get(), QStringLiteral("word/settings.xml"), settings);

    QByteArray web = kDeclaration;
    web += QByteArray("<w:webSettings xmlns:r=\"") + kOfficeRelationships + "\" xmlns:w=\"" + kWordNamespace +
           "\">\n<w:optimizeForBrowser/></w:webSettings>";
    zipWriterAddFile(m_zip.get(), QStringLiteral("word/webSettings.xml"), web);

    QByteArray core = kDeclaration;
    core += "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
            "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    // An empty title is left out altogether, whereas the author is written even when empty, both
    // as creator and as last modifier.
    if (!m_info.title.isEmpty())
        core += "<dc:title>" + xmlEscaped(m_info.title) + "</dc:title>\n";
    core += "<dc:creator>" + xmlEscaped(m_info.author) + "</dc:creator>\n<cp:revision>1</cp:revision>\n"
            "<cp:lastModifiedBy>" + xmlEscaped(m_info.author) + "</cp:lastModifiedBy>\n</cp:coreProperties>";
    zipWriterAddFile(m_zip.get(), QStringLiteral("docProps/core.xml"), core);
}

void DocxWriter::beginPage(double width, double height)
{
    // The open page must be finished before the count goes up, because endPage uses m_pageCount to
    // tell whether its page is the first.
    endPage();
    // The first page sets the paper for the whole document, which has a single section. A side
    // must exceed 2 * 36 + 36 = 108 points, leaving more than 36 between the margins; otherwise
    // that side alone gets its default. A page of 100 by 500 becomes 612 by 500.
    if (m_pageCount == 0) {
        m_firstWidth = std::isfinite(width) && width > 2 * kMargin + 36 ? width : 612;
        m_firstHeight = std::isfinite(height) && height > 2 * kMargin + 36 ? height : 792;
    }
    ++m_pageCount;
    m_pageOpen = true;
}

// Runs that arrive while no page is open are dropped. The others wait for endPage, since reading
// order can only be found from the whole page.
void DocxWriter::addText(const ExportTextRun& run)
{
    if (m_pageOpen)
        m_pageText.append(run);
}

// A picture without pixels or without a finite, positive size is dropped here, so endPage can
// scale by its width without checking again.
void DocxWriter::addImage(const ExportImage& image)
{
    if (m_pageOpen && !image.image.isNull() && std::isfinite(image.rect.width()) &&
        std::isfinite(image.rect.height()) && image.rect.width() > 0 && image.rect.height() > 0)
        m_pageImages.append(image);
}

// Does nothing when no page is open, so both beginPage and writeDocument can call it freely. The
// page break goes in front of the content from the second page on, so none trails after the last
// page, and an empty page still gets its break.
void DocxWriter::endPage()
{
    if (!m_pageOpen)
        return;
    m_pageOpen = false;
    if (m_pageCount > 1)
        m_body += paragraph("<w:r><w:br w:type=\"page\"/></w:r>");

    // These pointers lead into m_pageText, which must not change until the blocks have been made.
    QVector<const ExportTextRun*> runs;
    for (const ExportTextRun& r : m_pageText)
        runs.append(&r);
    // Each entry is a whole block, which may join several lines of the page.
    const QVector<TextBlock> lines = readingOrderBlocks(runs);
    // Pictures by their top edge, before the first block that starts below.
    std::stable_sort(m_pageImages.begin(), m_pageImages.end(),
                     [](const ExportImage& l, const ExportImage& r) { return l.rect.top() < r.rect.top(); });
    // The width between the margins, 540 points on a page 612 wide; the minimum in beginPage keeps
    // it positive.
    const double room = m_firstWidth - 2 * kMargin;
    int line = 0;
    for (const ExportImage& img : m_pageImages) {
        // Blocks keep their reading order, so the loop stops at the first one that starts below
        // the picture even if a later one starts above. With tops of 50, 300 and 120 and a picture
        // at 150, only the first goes before the picture. `line` carries on from picture to
        // picture, so no block is written twice.
        while (line < lines.size() && lines[line].top <= img.rect.top())
            m_body += textParagraph(lines[line++]);
        const QImage picture = img.slanted ? turnedInBox(img) : img.image;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A picture that can't be turned or encoded is left out and the export goes on. As this
        // comes before the numbering, no number is lost.
        if (picture.isNull() || !QImageWriter(&buffer, "png").write(picture))
            continue;
        // Counted over the whole document, so file names and ids stay unique across pages. The
        // rIdImage prefix keeps the ids apart from the fixed rId2 to rId4 in writeDocument.
        const int number = int(m_imageRelationships.size()) + 1;
        const QByteArray id = "rIdImage" + QByteArray::number(number);
        // The target is relative to word/document.xml, while the name in the package starts at its
        // root: media/image1.png is stored as word/media/image1.png.
        const QByteArray target = "media/image" + QByteArray::number(number) + ".png";
        zipWriterAddFile(m_zip.get(), QStringLiteral("word/") + QString::fromLatin1(target), png);
        m_imageRelationships.append(relationship(id, "image", target));
        // As large as on the page, narrowed to the text column.
        const double scale = img.rect.width() > room ? room / img.rect.width() : 1.0;
        // Both sides take the same factor, which keeps the proportions: 720 by 360 points in a
        // column of 540 becomes 540 by 270.
        m_body += pictureParagraph(number, id, img.rect.width() * scale, img.rect.height() * scale);
    }
    // What is left lies after the last picture, or is the whole text of a page without pictures.
    while (line < lines.size())
        m_body += textParagraph(lines[line++]);
    m_pageText.clear();
    m_pageImages.clear();
}

ExportResult DocxWriter::writeDocument()
{
    // The last page has no beginPage after it to finish it. This must come first, as the body and
    // the picture relationships used below are only complete afterwards.
    endPage();
    QByteArray app = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n";
    app += "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\"\n"
           "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">\n"
           "<Pages>" + QByteArray::number(m_pageCount) + "</Pages>\n<Application>Quillmark</Application>\n"
           "</Properties>";
    zipWriterAddFile(m_zip.get(), QStringLiteral("docProps/app.xml"), app);

    QByteArray doc = kDeclaration;
    doc += "<w:document xmlns:ve=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
           "xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:r=\"" + QByteArray(kOfficeRelationships) +
           "\" xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
           "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
           "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
           "xmlns:w10=\"urn:schemas-microsoft-com:office:word\" xmlns:w=\"" + kWordNamespace +
           "\" xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\">\n<w:body>\n";
    doc += m_body;
    const QByteArray margin = twips(kMargin);
    // Placed last in the body, these section properties hold for the whole document. The first
    // sizes are still 0 when no page was begun, and then 612 by 792 is used.
    doc += "<w:sectPr><w:pgSz w:w=\"" + twips(m_firstWidth ? m_firstWidth : 612) + "\" w:h=\"" +
           twips(m_firstHeight ? m_firstHeight : 792) + "\"/><w:pgMar w:top=\"" + margin + "\" w:right=\"" + margin +
           "\" w:bottom=\"" + margin + "\" w:left=\"" + margin +
           "\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>\n</w:body> </w:document>";
    zipWriterAddFile(m_zip.get(), QStringLiteral("word/document.xml"), doc);

    QByteArray rels = kDeclaration;
    rels += QByteArray("<Relationships xmlns=\"") + kRelationshipsNamespace + "\">" +
            relationship("rId3", "webSettings", "webSettings.xml") + relationship("rId2", "settings", "settings.xml") +
            relationship("rId4", "fontTable", "fontTable.xml");
    // The ids match those endPage wrote into the body's picture references.
    for (const QByteArray& r : m_imageRelationships)
        rels += r;
    rels += "</Relationships>";
    zipWriterAddFile(m_zip.get(), QStringLiteral("word/_rels/document.xml.rels"), rels);

    ExportResult result;
    result.saved = zipWriterClose(m_zip.get());
    // Without a writer in the handle the error text stays empty, so a caller must go by `saved`
    // and not by the text.
    if (!result.saved)
        result.error = m_zip->writer ? m_zip->writer->errorString() : QString();
    return result;
}
