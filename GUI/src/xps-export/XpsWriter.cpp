// The package parts of an XPS file: content types, relationships, core
// properties, sequence, fixed document, pages and the outline. The page
// content itself is written by XpsPageMarkup.cpp.

#include "XpsWriter.h"
#include "XmlText.h"

#include "ZipHandle.h"

#include <cmath>

namespace {

const char kPlainDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
// Used for the fixed document's relationships alone; the other relationship parts, the content
// types, the sequence and the core properties start with the plain form.
const char kStandaloneDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char kFixedNamespace[] = "http://schemas.microsoft.com/xps/2005/06";
const char kRelationshipsNamespace[] = "http://schemas.openxmlformats.org/package/2006/relationships";
const char kRequiredResourceType[] = "http://schemas.microsoft.com/xps/2005/06/required-resource";
// No leading slash, as package entries are named here; finish puts the "/" in front when it names
// the part as a relationship target. One constant keeps the entry and the target the same.
const char kStructurePart[] = "Documents/1/Structure/DocumentStructure.struct";

// Page units (points) to XPS units (1/96 inch).
constexpr double kXpsPerPoint = 96.0 / 72.0;

} // namespace

XpsWriter::XpsWriter(const QString& fileName) : m_zip(std::make_unique<ZipWriterHandle>())
{
    zipWriterCreate(m_zip.get(), fileName);
}

// Defined here because unique_ptr needs the complete ZipWriterHandle, which the header only
// declares. The zip call works on the raw pointer, so it has to run before m_zip frees the handle
// object.
XpsWriter::~XpsWriter()
{
    zipWriterDelete(m_zip.get());
}

// Hands one whole part to the zip writer, in call order. No outcome is looked at here: finish
// takes one result for the whole package from zipWriterClose.
void XpsWriter::addPart(const QString& name, const QByteArray& data)
{
    zipWriterAddFile(m_zip.get(), name, data);
}

QByteArray XpsWriter::colourText(const QColor& colour)
{
    const QRgb c = colour.rgba();
    QByteArray s = "#";
    // Alpha goes first and each channel is padded to two digits: red 255 with alpha 128 gives
    // "#80FF0000", and a channel of 5 gives "05", not "5".
    for (int v : {qAlpha(c), qRed(c), qGreen(c), qBlue(c)})
        s += QByteArray::number(v, 16).rightJustified(2, '0').toUpper();
    return s;
}

// The core properties are taken from m_info at this moment, so setInfo has to come before this
// call; a later change does not reach the package.
void XpsWriter::writePackageParts()
{
    QByteArray types = kPlainDeclaration;
    types += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n";
    // Content types go by file extension, so a new kind of part needs its extension in this table;
    // "ttf", for instance, covers the names that fontPart makes.
    const char* defaults[][2] = {
        {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
        {"fdseq", "application/vnd.ms-package.xps-fixeddocumentsequence+xml"},
        {"fdoc", "application/vnd.ms-package.xps-fixeddocument+xml"},
        {"fpage", "application/vnd.ms-package.xps-fixedpage+xml"},
        {"struct", "application/vnd.ms-package.xps-documentstructure+xml"},
        {"jpg", "image/jpeg"},
        {"png", "image/png"},
        {"ttf", "application/vnd.ms-opentype"},
        {"coreprop", "application/vnd.openxmlformats-package.core-properties+xml"},
    };
    for (const auto& d : defaults)
        types += QByteArray("<Default Extension=\"") + d[0] + "\" ContentType=\"" + d[1] + "\"/>\n";
    types += "</Types>";
    addPart(QStringLiteral("[Content_Types].xml"), types);

    // The sequence points at FixedDocument.fdoc, which finish writes as one of the last parts.
    // Parts refer to each other by name, so a target may come later in the archive.
    QByteArray sequence = kPlainDeclaration;
    sequence += QByteArray("<FixedDocumentSequence xmlns=\"") + kFixedNamespace + "\">\n"
                "<DocumentReference Source=\"/Documents/1/FixedDocument.fdoc\"/>\n"
                "</FixedDocumentSequence>";
    addPart(QStringLiteral("FixedDocumentSequence.fdseq"), sequence);

    QByteArray rels = kPlainDeclaration;
    rels += QByteArray("<Relationships xmlns=\"") + kRelationshipsNamespace + "\">\n"
            "<Relationship Type=\"http://schemas.microsoft.com/xps/2005/06/fixedrepresentation\" "
            "Target=\"/FixedDocumentSequence.fdseq\" Id=\"RGX9434lvt7z05216\"/>\n"
            "<Relationship Target=\"/package/services/metadata/core-properties.coreprop\" Id=\"properties_1\" "
            "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\"/>\n"
            "</Relationships>";
    addPart(QStringLiteral("_rels/.rels"), rels);

    // The texts are escaped; the program's reader decodes the entities.
    QByteArray core = kPlainDeclaration;
    core += "<coreProperties xmlns=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    const std::pair<const char*, const QString*> fields[] = {
        {"dc:title", &m_info.title},       {"dc:creator", &m_info.author}, {"dc:subject", &m_info.subject},
        {"dc:description", &m_info.description}, {"keywords", &m_info.keywords}, {"category", &m_info.category},
    };
    // An empty text still gives its element, with nothing between the tags.
    for (const auto& [tag, text] : fields)
        core += QByteArray("<") + tag + ">" + xmlEscaped(*text) + "</" + tag + ">\n";
    core += "</coreProperties>";
    addPart(QStringLiteral("package/services/metadata/core-properties.coreprop"), core);
}

void XpsWriter::beginPage(double width, double height)
{
    // The page before has to be filed first: endPage names its parts by m_pageCount and lists
    // m_pageResources, and the next two lines change both.
    endPage();
    ++m_pageCount;
    m_pageResources.clear();
    // A size that is zero, negative or not finite becomes 1 point. A page of 612 by 792 points is
    // written as 816 by 1056 units.
    const double w = std::isfinite(width) && width > 0 ? width : 1.0;
    const double h = std::isfinite(height) && height > 0 ? height : 1.0;
    m_pageMarkup = "<FixedPage Width=\"" + xmlNumber(w * kXpsPerPoint) + "\" Height=\"" +
                   xmlNumber(h * kXpsPerPoint) + "\" xmlns=\"" + kFixedNamespace + "\" xml:lang=\"und\">\n";
    m_pageMarkup += "<Canvas RenderTransform=\"" + xmlNumber(kXpsPerPoint, 8) + ",0,0," +
                    xmlNumber(kXpsPerPoint, 8) + ",0,0\">\n";
}

void XpsWriter::endPage()
{
    // Empty markup means that no page is open, so a second call does nothing; beginPage and finish
    // can both call this without knowing the state.
    if (m_pageCount == 0 || m_pageMarkup.isEmpty())
        return;
    const QByteArray n = QByteArray::number(m_pageCount);
    QByteArray rels = kPlainDeclaration;
    rels += QByteArray("<Relationships xmlns=\"") + kRelationshipsNamespace + "\">\n";
    // The ids count from 1 in the order the page first used each resource: R1, R2 and so on. The
    // part is written even when the list is empty.
    for (int i = 0; i < m_pageResources.size(); ++i)
        rels += "<Relationship Target=\"/" + m_pageResources[i].toLatin1() + "\" Id=\"R" +
                QByteArray::number(i + 1) + "\" Type=\"" + kRequiredResourceType + "\"/>\n";
    rels += "</Relationships>";
    addPart(QStringLiteral("Documents/1/Pages/_rels/") + QString::fromLatin1(n) + QStringLiteral(".fpage.rels"), rels);
    m_pageMarkup += "</Canvas>\n</FixedPage>";
    addPart(QStringLiteral("Documents/1/Pages/") + QString::fromLatin1(n) + QStringLiteral(".fpage"), m_pageMarkup);
    m_pageMarkup.clear();
}

QString XpsWriter::fontPart(int index)
{
    if (index < 0 || index >= m_fonts.size() || m_fonts[index].data.isEmpty())
        return QString();
    const QString name = QStringLiteral("Documents/1/Resources/Fonts/f%1.ttf").arg(index);
    // The font program goes in once per document, the relationship once per page: font 2 used on
    // pages 1 and 3 gives one f2.ttf and an entry in both pages' lists. Storing it while a page is
    // open is possible because the page's markup stays in memory until endPage.
    if (!m_storedFonts.contains(index)) {
        addPart(name, m_fonts[index].data);
        m_storedFonts.insert(index);
    }
    if (!m_pageResources.contains(name))
        m_pageResources.append(name);
    return name;
}

void XpsWriter::writeDocumentStructure(const QVector<ExportOutlineEntry>& outline)
{
    QByteArray s = "<DocumentStructure xmlns=\"http://schemas.microsoft.com/xps/2005/06/documentstructure\">\n";
    if (!outline.isEmpty()) {
        s += "<DocumentStructure.Outline>\n<DocumentOutline xml:lang=\"und\">\n";
        for (const ExportOutlineEntry& e : outline) {
            const QByteArray p = QByteArray::number(e.page);
            // Levels start at 1 in the file, so level 0 becomes 1, and so does a negative one. The
            // target has to match a LinkTarget name made in finish, which counts pages from 1:
            // page 3 is "PG_3_LNK_3".
            s += "<OutlineEntry OutlineLevel=\"" + QByteArray::number(qMax(0, e.level) + 1) + "\" Description=\"" +
                 xmlEscaped(e.title) + "\" OutlineTarget=\"../FixedDocument.fdoc#PG_" + p + "_LNK_" + p + "\"/>\n";
        }
        s += "</DocumentOutline>\n</DocumentStructure.Outline>\n";
    }
    s += "</DocumentStructure>\n";
    addPart(QString::fromLatin1(kStructurePart), s);
    // finish links the structure part only when this is set, so the outline has to be written
    // before finish.
    m_structureWritten = true;
}

ExportResult XpsWriter::finish()
{
    // Files the last page, which no further beginPage would do.
    endPage();
    QByteArray doc = QByteArray("<FixedDocument xmlns=\"") + kFixedNamespace + "\">\n";
    for (int n = 1; n <= m_pageCount; ++n) {
        const QByteArray k = QByteArray::number(n);
        doc += "<PageContent Source=\"Pages/" + k + ".fpage\">\n<PageContent.LinkTargets>\n<LinkTarget Name=\"PG_" + k +
               "_LNK_" + k + "\"/>\n</PageContent.LinkTargets>\n</PageContent>\n";
    }
    doc += "</FixedDocument>";
    addPart(QStringLiteral("Documents/1/FixedDocument.fdoc"), doc);
    QByteArray rels = kStandaloneDeclaration;
    rels += QByteArray("<Relationships xmlns=\"") + kRelationshipsNamespace + "\">";
    if (m_structureWritten)
        rels += QByteArray("<Relationship Id=\"rId1\" Type=\"http://schemas.microsoft.com/xps/2005/06/documentstructure\" "
                           "Target=\"/") + kStructurePart + "\"/>";
    rels += "</Relationships>";
    addPart(QStringLiteral("Documents/1/_rels/FixedDocument.fdoc.rels"), rels);

    ExportResult result;
    result.saved = zipWriterClose(m_zip.get());
    // The error text is read after the close that failed; without a writer object the result has
    // saved false and an empty text.
    if (!result.saved)
        result.error = m_zip->writer ? m_zip->writer->errorString() : QString();
    return result;
}
