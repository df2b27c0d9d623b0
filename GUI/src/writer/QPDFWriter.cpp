// The writer's lifecycle and the layout of the file: header, information
// dictionary, catalog, pages, page tree, form dictionary, cross-reference
// table and trailer.
#include "QPDFWriter.h"

#include "FlateCompressor.h"
#include "NumberFormat.h"
#include "security/PdfEncrypt.h"
#include "PdfStrings.h"
#include "PdfText.h"
#include "input_bounds.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QtDebug>

namespace {

// The version the header names.
constexpr char kHeaderVersion[] = "1.6";

QString tr(const char* text)
{
    return QCoreApplication::translate("QPDFWriter", text);
}

} // namespace

QPDFWriter::QPDFWriter(const QString& fileName, int pageCount)
    : pageCount(pageCount < 0 ? 0 : pageCount), currentPage(std::make_unique<PageContentBuffer>()),
      creationTime(QDateTime::currentDateTimeUtc()), fileName(fileName)
{
    settings.color_images = 0;
    settings.jpeg_quality = 80;
    settings.monochrome_images = 2;
    // Object 0 heads the free list at offset 0.
    xrefOffsets.append(0);
    file = std::make_unique<QSaveFile>(fileName);
    if (!file->open(QIODevice::WriteOnly))
        fail(tr("Can't save to the file:") + QLatin1Char(' ') + fileName + QLatin1String(": ")
             + file->errorString());
}

QPDFWriter::~QPDFWriter()
{
    delete encryptor;
    // A save that did not end well leaves the target as it was.
    if (file && file->isOpen())
        file->cancelWriting();
}

void QPDFWriter::fail(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
    if (file && file->isOpen())
        file->cancelWriting();
}

bool QPDFWriter::begin(bool acroForm, bool outlines, bool embeddedFiles)
{
    if (begun || failed()) return false;
    begun = true;
    if (encrypt && !setupEncryption())
        return false;
    hasAcroForm = acroForm;
    hasOutlines = outlines;
    hasEmbeddedFiles = embeddedFiles;
    writeHeader();
    return !failed();
}

void QPDFWriter::writeHeader()
{
    writeBytes("%PDF-" + QByteArray(kHeaderVersion) + "\n%QLK-1920\n");
    writeInfo();

    // Every object the catalog names is numbered first, the pages too,
    // which the entries kept as read may name; those entries go next with
    // what they name, then the catalog itself.
    catalogObject = reserveObjectNumber();
    pageTreeObject = reserveObjectNumber();
    // A file that came with XMP metadata keeps a packet, made from the
    // information the writer holds.
    if (pdfA || settings.has_metadata || (kept && !kept->xmp.isEmpty()))
        metadataObject = reserveObjectNumber();
    if (hasOutlines)
        outlinesObject = reserveObjectNumber();
    if (hasAcroForm)
        acroFormObject = reserveObjectNumber();
    bool hasNamedDests = false, hasCatalogDests = false;
    for (const NamedDestinationRow& row : std::as_const(namedDestinations)) {
        const bool written = row.page >= 1 && row.page <= pageCount;
        (row.inCatalogDests ? hasCatalogDests : hasNamedDests) |= written;
    }
    if (hasEmbeddedFiles)
        embeddedFilesObject = reserveObjectNumber();
    if (hasNamedDests)
        namedDestsObject = reserveObjectNumber();
    if (hasCatalogDests)
        catalogDestsObject = reserveObjectNumber();
    for (int i = 0; i < pageCount; ++i)
        pageObjects.append(reserveObjectNumber());
    planKeptThreads();

    const QByteArray keptCatalog = kept ? keptEntries(kept->catalog, catalogObject) : QByteArray();
    const QByteArray ownLayers = kept ? keptEntries(kept->layers, catalogObject) : QByteArray();
    // Without the layers' entry the content they hide would show.
    leaveOutHiddenContent = kept && (kept->layersLeftOut || (kept->layers && ownLayers.isEmpty()));
    const QByteArray keptLayers = layersEntry(ownLayers);
    // The name trees the program does not model (document JavaScript...),
    // beside the ones it writes.
    const QByteArray keptNames = kept ? keptEntries(kept->names, catalogObject) : QByteArray();
    const QByteArray associated = associatedFilesEntry();
    const QByteArray collection = collectionEntry();
    const QByteArray keptOpenAction = openActionAsRead();
    const QByteArray threads = writeKeptThreads();

    addXrefEntry(catalogObject, true);
    xprintf("<<\n/Type /Catalog\n/Pages %d 0 R\n", pageTreeObject);
    // A file of a later version than the header says stays of its version.
    const int version = kept ? pdfVersionNumber(kept->version) : 0;
    if (version > pdfVersionNumber(QString::fromLatin1(kHeaderVersion)))
        xprintf("/Version /%d.%d\n", version / 100, version % 100);
    writeBytes(keptCatalog);
    writeBytes(keptLayers);
    writeBytes(associated);
    writeBytes(collection);
    writeBytes(threads);
    if (metadataObject > 0)
        xprintf("/Metadata %d 0 R\n", metadataObject);
    writePageLabels();
    if (outlinesObject > 0)
        xprintf("/Outlines %d 0 R\n", outlinesObject);
    if (catalogDestsObject > 0)
        xprintf("/Dests %d 0 R\n", catalogDestsObject);
    if (acroFormObject > 0)
        xprintf("/AcroForm %d 0 R\n", acroFormObject);
    if (embeddedFilesObject > 0 || namedDestsObject > 0 || !keptNames.isEmpty()) {
        writeBytes("/Names <<");
        writeBytes(keptNames);
        if (embeddedFilesObject > 0)
            xprintf("/EmbeddedFiles %d 0 R", embeddedFilesObject);
        if (namedDestsObject > 0)
            xprintf("/Dests %d 0 R", namedDestsObject);
        writeBytes(">>\n");
    }
    const int openPage = settings.open_page;
    if (!keptOpenAction.isEmpty())
        writeBytes("/OpenAction " + keptOpenAction + '\n');
    else if (openPage > 1 && openPage <= pageObjects.size())
        xprintf("/OpenAction[%d 0 R /FitH null]\n", pageObjects[openPage - 1]);
    if (!pageMode.isEmpty() && pageMode != QLatin1String("UseNone")) {
        writeBytes("/PageMode /");
        writeName(pageMode);
        writeBytes(" \n");
    }
    writeBytes(">>\nendobj\n");

    if (metadataObject > 0)
        writeXmpMetadata();

    defaultGStateObject = addXrefEntry(-1, true);
    writeBytes("<<\n/Type /ExtGState\n/SA true\n/SM 0.02\n/ca 1.0\n/CA 1.0\n/AIS false\n/SMask /None>>\nendobj\n");
    patternColorSpaceObject = addXrefEntry(-1, true);
    writeBytes("[/Pattern /DeviceRGB]\nendobj\n");
}

void QPDFWriter::writeInfo()
{
    infoObject = reserveObjectNumber();
    // Custom keys and /Trapped, as the file had them.
    const QByteArray keptInfo = kept ? keptEntries(kept->info, infoObject) : QByteArray();
    addXrefEntry(infoObject, true);
    writeBytes("<<\n");
    writeBytes(keptInfo);
    // A property without a value has no entry.
    const auto entry = [this](const char* key, const QString& value) {
        if (value.isEmpty())
            return;
        writeBytes('/' + QByteArray(key) + ' ');
        writeString(value, infoObject);
        writeBytes("\n");
    };
    entry("Title", title);
    entry("Author", author);
    entry("Subject", subject);
    entry("Keywords", keywords);
    entry("Creator", creator);
    entry("Producer", producer.isEmpty() ? QString::fromLatin1(kDefaultProducer) : producer);
    // The document was created when the original says; it was modified now.
    const QByteArray now = pdfDateText(creationTime);
    const QByteArray created = settings.creation_date.isEmpty() ? now : settings.creation_date.toLatin1();
    writeBytes("/CreationDate ");
    writeDate(created);
    writeBytes("\n/ModDate ");
    writeDate(now);
    writeBytes("\n>>\nendobj\n");
}

void QPDFWriter::writeDate(const QByteArray& date)
{
    if (encrypt) {
        writeBytes("<");
        writeEncryptedHex(date, infoObject);
        writeBytes(">");
    } else {
        writeBytes("(" + escapeLiteralBytes(date) + ")");
    }
}

QByteArray QPDFWriter::pdfDateText(const QDateTime& utc)
{
    const QDate d = utc.date();
    const QTime t = utc.time();
    return QByteArray("D:")
           + QString::asprintf("%04d%02d%02d%02d%02d%02dZ", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                               t.second())
                 .toLatin1();
}

void QPDFWriter::writePageLabels()
{
    const QVector<page_label_t>& labels = settings.page_labels;
    if (labels.isEmpty())
        return;
    // A number tree's first range must begin at page 0.
    writeBytes("/PageLabels <</Nums [");
    if (labels.first().firstPage != 0)
        writeBytes("0 <<>> ");
    for (const page_label_t& r : labels) {
        if (r.firstPage < 0 || r.firstPage >= pageCount)
            continue;
        xprintf("%d <<", r.firstPage);
        if (!r.style.isEmpty()) {
            writeBytes("/S /");
            writeName(r.style);
        }
        if (!r.prefix.isEmpty()) {
            writeBytes("/P ");
            writeString(r.prefix, catalogObject);
        }
        if (r.start != 1)
            xprintf("/St %d", r.start);
        writeBytes(">> ");
    }
    writeBytes("]>>\n");
}

void QPDFWriter::newPage(float x, float y, float width, float height,
                         float cropX0, float cropTop, float cropX1, float cropBottom)
{
    if (!begun || ended || pageIndex >= pageCount) {
        qWarning("QPDFWriter::newPage: more pages than announced; page ignored");
        return;
    }
    pageRect[0] = x;
    pageRect[1] = y;
    pageRect[2] = width;
    pageRect[3] = height;
    cropBox[0] = cropX0;
    cropBox[1] = height - cropBottom;
    cropBox[2] = cropX1;
    cropBox[3] = height - cropTop;
    if (resolution != 72 && resolution > 0) {
        const float s = 72.0f / float(resolution);
        pageRect[2] *= s;
        pageRect[3] *= s;
        for (float& c : cropBox)
            c *= s;
    }
    // An annotation still open ends before the page's objects are written.
    writeAppearanceXObject();
    // GoTo views on this page convert their tops with its height.
    if (knownPageHeights.size() < pageCount)
        knownPageHeights.resize(pageCount, -1.0);
    knownPageHeights[pageIndex] = pageRect[3];
    startPageContent();
    pageKeptEntries.reset();
    pageKeptBoxes.clear();
    ++pageIndex;
}

void QPDFWriter::pageMatrix(float m[6]) const
{
    const float s = resolution == 72 || resolution <= 0 ? 1.0f : 72.0f / float(resolution);
    m[0] = s;
    m[1] = 0;
    m[2] = 0;
    m[3] = -s;
    m[4] = 0;
    m[5] = pageRect[3];
}

void QPDFWriter::startPageContent()
{
    writePage();
    currentPage = std::make_unique<PageContentBuffer>();
    PageContentBuffer& page = *currentPage;
    page.width = pageRect[2];
    page.height = pageRect[3];
    page.cropX = cropBox[0];
    page.cropY = cropBox[1];
    page.cropWidth = double(cropBox[2]) - double(cropBox[0]);
    page.cropHeight = double(cropBox[3]) - double(cropBox[1]);
    float m[6];
    pageMatrix(m);
    page << "/GSa gs /CSp cs /CSp CS\n" << formatMatrix(m) << "q q\n";
}

QByteArray QPDFWriter::resourceDictionary(const PageContentBuffer& page) const
{
    auto ref = [](const char* prefix, int object) {
        return '/' + QByteArray(prefix) + QByteArray::number(object) + ' ' + QByteArray::number(object) + " 0 R\n";
    };
    QByteArray d = "<<\n/ColorSpace <<\n/PCSp " + QByteArray::number(patternColorSpaceObject)
                   + " 0 R\n/CSp /DeviceRGB\n/CSpg /DeviceGray\n>>\n/ExtGState <<\n/GSa "
                   + QByteArray::number(defaultGStateObject) + " 0 R\n";
    for (const AlphaState& g : page.graphicStates)
        d += ref("GState", g.object);
    d += ">>\n/Pattern <<\n";
    for (int p : page.patterns)
        d += ref("Pat", p);
    d += ">>\n/Font <<\n";
    for (int f : page.fonts)
        d += ref("F", f);
    d += ">>\n/XObject <<\n";
    for (int i : page.images)
        d += ref("Im", i);
    d += ">>\n";
    if (!page.markedGroups.isEmpty()) {
        d += "/Properties <<\n";
        for (qsizetype k = 0; k < page.markedGroups.size(); ++k)
            d += "/oc" + QByteArray::number(k) + ' ' + page.markedGroups[k] + '\n';
        d += ">>\n";
    }
    d += ">>";
    return d;
}

namespace {

// A text string in hexadecimal: plain bytes when every character is ASCII,
// else UTF-16BE with its mark (the content stream is encrypted as a whole).
QByteArray hexTextString(const QString& text)
{
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    QByteArray bytes;
    if (ascii) {
        bytes = text.toLatin1();
    } else {
        bytes = QByteArray("\xFE\xFF", 2);
        for (const QChar c : text) {
            bytes += char(c.unicode() >> 8);
            bytes += char(c.unicode() & 0xFF);
        }
    }
    return '<' + bytes.toHex() + '>';
}

// Marks nested deeper than the loader keeps are not written.
constexpr qsizetype kMaxWrittenMarks = 1024;

} // namespace

void QPDFWriter::markContent(const OptionalContentPtr& innermost)
{
    if (!currentPage)
        return;
    PageContentBuffer& page = *currentPage;
    QVector<OptionalContentPtr> wanted;
    for (OptionalContentPtr m = innermost; m && wanted.size() < kMaxWrittenMarks; m = m->outer)
        wanted.prepend(m);
    qsizetype kept = 0;
    while (kept < wanted.size() && kept < page.openMarks.size() && page.openMarks[kept] == wanted[kept])
        ++kept;
    for (qsizetype i = page.openMarks.size(); i > kept; --i)
        page << "EMC\n";
    page.openMarks.resize(kept);
    for (qsizetype i = kept; i < wanted.size(); ++i) {
        const OptionalContent& m = *wanted[i];
        // The group object as the file had it, written once; its reference
        // (or the dictionary given in place).
        const QByteArray group = m.group ? keptEntries(m.group, 0).trimmed() : QByteArray();
        if (!group.isEmpty()) {
            qsizetype k = page.markedGroups.indexOf(group);
            if (k < 0) {
                k = page.markedGroups.size();
                page.markedGroups.append(group);
            }
            page << "/OC /oc" << QByteArray::number(k) << " BDC\n";
        } else if (m.isSpan()) {
            page << "/Span <<";
            if (m.hasActualText)
                page << "/ActualText " << hexTextString(m.actualText);
            if (m.hasAlt)
                page << "/Alt " << hexTextString(m.alt);
            if (m.hasLang)
                page << "/Lang " << hexTextString(m.lang);
            if (m.hasExpansion)
                page << "/E " << hexTextString(m.expansion);
            page << ">> BDC\n";
        } else {
            // A group that could not be copied: the nesting stays whole.
            page << "/Span BMC\n";
        }
        page.openMarks.append(wanted[i]);
    }
}

bool QPDFWriter::keepsHidden(const OptionalContentPtr& innermost, bool innermostOnly)
{
    if (!isHiddenContent(innermost))
        return true;
    if (leaveOutHiddenContent)
        return false;
    // A mark is hidden by its own membership or by one around it: the
    // outermost hidden mark hides by its own.
    const OptionalContent* hiding = innermost.get();
    qsizetype depth = 1;
    for (const OptionalContent* m = hiding->outer.get(); m && m->hidden; m = m->outer.get()) {
        hiding = m;
        ++depth;
    }
    if (innermostOnly ? depth > 1 : depth > kMaxWrittenMarks)
        return false;
    if (!hiding->group)
        return false;
    const auto known = hidingGroupWritten.constFind(hiding->group.get());
    if (known != hidingGroupWritten.constEnd())
        return *known;
    const bool written = !keptEntries(hiding->group, 0).trimmed().isEmpty();
    hidingGroupWritten.insert(hiding->group.get(), written);
    return written;
}

void QPDFWriter::writePage()
{
    if (pageObjects.isEmpty() || pageIndex == 0) return;
    markContent(nullptr);
    PageContentBuffer& page = *currentPage;
    page << "Q Q\n";
    const int n = nextObjectNumber;
    nextObjectNumber += 4;

    // What the page dictionary held that the program does not model goes
    // first: the objects it names are written before the page.
    const QByteArray kept = keptEntries(pageKeptEntries, pageObjects[pageIndex - 1]);
    addXrefEntry(pageObjects[pageIndex - 1], true);
    xprintf("<<\n/Type /Page\n/Parent %d 0 R\n/Contents %d 0 R\n/Resources %d 0 R\n/Annots %d 0 R\n",
            pageTreeObject, n, n + 2, n + 3);
    const double s = resolution == 72 || resolution <= 0 ? 1.0 : 72.0 / resolution;
    // A kept box as the page dictionary writes it: its edges bottom-up.
    const auto edges = [&](double left, double bottom, double right, double top) {
        return '[' + fixedSix(left) + ' ' + fixedSix(bottom) + ' ' + fixedSix(right) + ' ' + fixedSix(top) + ']';
    };
    const auto boxText = [&](const KeptPageBox& box) {
        return edges(box.left * s, page.height - box.bottom * s, box.right * s, page.height - box.top * s);
    };
    // The media box reaches from 0 0 unless the page kept one that starts
    // further in.
    QByteArray media;
    for (const KeptPageBox& box : std::as_const(pageKeptBoxes))
        if (box.name == "MediaBox")
            media = boxText(box);
    if (media.isEmpty()) {
        writeBytes("/MediaBox [0 0 " + fixedSix(page.width) + ' ' + fixedSix(page.height) + "]\n");
        media = edges(0, 0, page.width, page.height);
    } else {
        writeBytes("/MediaBox " + media + '\n');
    }
    const QByteArray crop = edges(page.cropX, page.cropY, page.cropX + page.cropWidth, page.cropY + page.cropHeight);
    if (crop != media)
        writeBytes("/CropBox " + crop + '\n');
    for (const KeptPageBox& box : std::as_const(pageKeptBoxes))
        if (box.name != "MediaBox")
            writeBytes('/' + box.name + ' ' + boxText(box) + '\n');
    writeBytes(kept);
    const QVector<int> beads = pageBeads.value(pageIndex);
    if (!beads.isEmpty()) {
        writeBytes("/B [");
        for (const int b : beads)
            xprintf(" %d 0 R", b);
        writeBytes(" ]\n");
    }
    writeBytes(">>\nendobj\n");

    addXrefEntry(n + 2, true);
    writeBytes(resourceDictionary(page) + "\nendobj\n");

    addXrefEntry(n + 3, true);
    writeBytes("[ ");
    for (int a : page.annotations)
        xprintf("%d 0 R ", a);
    writeBytes("]\nendobj\n");

    StreamBody body = prepareStreamBody(page.bytes(), n);
    addXrefEntry(n, true);
    xprintf("<<\n/Length %d 0 R\n", n + 1);
    if (body.flate)
        writeBytes("/Filter /FlateDecode\n");
    writeBytes(">>\nstream\n");
    writeBytes(body.bytes);
    writeBytes("endstream\nendobj\n");

    addXrefEntry(n + 1, true);
    xprintf("%lld\nendobj\n", static_cast<long long>(body.bytes.size()));
}

void QPDFWriter::writePageTree()
{
    addXrefEntry(pageTreeObject, true);
    writeBytes("<<\n/Type /Pages\n/Kids \n[\n");
    for (int p : pageObjects)
        xprintf("%d 0 R\n", p);
    xprintf("]\n/Count %d\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>\nendobj\n", int(pageObjects.size()));

    // Grouped fields, and the parents of the fields written, are fields
    // whether or not the form is listed.
    writeFormTree();
    writeFieldGroups();
    if (hasAcroForm)
        writeFormDictionary();
}

void QPDFWriter::writeTail()
{
    if (pageIndex < pageCount)
        qWarning("QPDFWriter::end: %d of %d pages were started", pageIndex, pageCount);
    writeAppearanceXObject();
    writePage();
    writeFonts();
    writePageTree();
    if (namedDestsObject > 0 || catalogDestsObject > 0)
        writeNamedDestinations();
    writeUnwrittenKeptObjects();
    if (encrypt)
        writeEncryptDictionary();

    // Numbers handed out but never written become free entries, chained from
    // object 0, so that no entry points at bytes of another object.
    while (xrefOffsets.size() < nextObjectNumber)
        xrefOffsets.append(-1);
    const int size = int(xrefOffsets.size());
    QVector<int> freeNumbers;
    for (int i = 1; i < size; ++i) {
        if (xrefOffsets[i] < 0) {
            freeNumbers.append(i);
            qWarning("QPDFWriter::end: object %d was numbered but never written; listed as free", i);
        }
    }
    const std::int64_t xrefStart = streamPosition;
    if (xrefStart > bounds::kMaxWrittenFileOffset)
        fail(tr("The file is too large to be written."));
    xprintf("xref\n0 %d\n%010d 65535 f \n", size, freeNumbers.isEmpty() ? 0 : freeNumbers.first());
    int nextFree = 0;
    for (int i = 1; i < size; ++i) {
        if (xrefOffsets[i] < 0) {
            ++nextFree;
            xprintf("%010d 00001 f \n", nextFree < freeNumbers.size() ? freeNumbers[nextFree] : 0);
        } else {
            xprintf("%010lld 00000 n \n", static_cast<long long>(xrefOffsets[i]));
        }
    }
    xprintf("trailer\n<<\n/Size %d\n/Info %d 0 R\n/Root %d 0 R\n", size, infoObject, catalogObject);
    if (encrypt)
        xprintf("/Encrypt %d 0 R\n", encryptObject);
    // Every file has an identifier: the first part the file came with (a
    // new one for a new file), the second made for this save.
    if (documentId.isEmpty())
        documentId = kept && !kept->firstId.isEmpty() ? kept->firstId : makeDocumentId();
    const QByteArray second = kept && !kept->firstId.isEmpty() ? makeDocumentId() : documentId;
    writeBytes("/ID [ <" + upperHex(documentId) + "> <" + upperHex(second) + "> ]\n");
    xprintf(">>\nstartxref\n%lld\n%%%%EOF\n", static_cast<long long>(xrefStart));
}

bool QPDFWriter::end()
{
    if (ended) return false;
    ended = true;
    if (!begun && !failed())
        fail(tr("The file was not begun."));
    if (!failed())
        writeTail();
    if (failed()) return false;
    if (!file->commit()) {
        m_error = tr("Can't save to the file:") + QLatin1Char(' ') + fileName + QLatin1String(": ")
                  + file->errorString();
        return false;
    }
    return true;
}
