// A page kept as the file has it. Past a bound that cuts a page's content
// (its objects, its operators, its forms' runs or nesting, a path's points,
// a run's glyphs) the page is not shown or saved cut: it becomes one Image
// object over the whole page, whose picture is the page's content drawn
// whole by a loader of its own a chunk of objects at a time (never holding
// them all), and whose record (FilePicture::original) is the page's content
// with its resources as a form XObject. The save road writes a picture as
// read from its record (PageObjectsWriter, QPDFWriter::drawOriginalImage):
// the form is copied as read by the one kept-object copier and drawn where
// the picture lies, turned and placed as the page is now.

#include "QPDFParser.h"

#include "DocumentModel.h"
#include "GlyphMemo.h"
#include "OriginalImageRead.h"
#include "PagePaint.h"
#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "graphics_log.h"
#include "input_bounds.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Pixels per page unit of a kept page's picture (144 dpi), less for a page
// whose picture would pass kMaxKeptPageSide pixels on its longer side.
constexpr double kKeptPageScale = 2.0;
constexpr double kKeptPageSide = 4096.0;

// A number of the form's box or matrix: the matrix takes the page's space
// onto the unit square and the placement takes it back, so it keeps every
// digit of the double (readers that put glyphs on whole pixels would put a
// glyph at 29.999999 one pixel off).
QByteArray number(double v)
{
    if (!(std::fabs(v) < 1e-12))
        return QByteArray::number(v, 'g', 17);
    return QByteArrayLiteral("0");
}

QByteArray numbers(std::initializer_list<double> values)
{
    QByteArray out = "[";
    for (double v : values) {
        if (out.size() > 1)
            out += ' ';
        out += number(v);
    }
    return out + ']';
}

// True when `entries` hold marks of a kept record (references, strings, pages).
bool hasMarks(const QByteArray& entries)
{
    for (const char c : entries)
        if (c >= '\x01' && c <= '\x07')
            return true;
    return false;
}

} // namespace

bool QPDFParser::pageContentCut(long long cutsBefore) const
{
    return DocumentModel::buildTargetFull() || pageWork.operatorsLogged || pageWork.formRunsLogged
           || pageWork.formNestingLogged || graphics_cut_count() != cutsBefore;
}

void QPDFParser::drawPageContent(int pageIndex, const std::function<void(QList<PdfShape>&)>& draw)
{
    m_sourceIndex = pageIndex;
    m_targetIndex = pageIndex;
    m_rotation = normaliseRotation(m_reader->GetPageRotate(pageIndex));
    setupPage(false, pageIndex);
    QList<PdfShape> objects;
    {
        const DocumentModel::DrawnBuild build(pageIndex, &objects, draw);
        beginPageRender();
        loadPageContent(pageIndex);
        endPageRender();
    }
    draw(objects);
    releasePageFonts();
    releasePagePictures();
    clearPictures();
}

bool QPDFParser::keepPageWhole(int index)
{
    const auto refuse = [](const char* why) {
        pdfLog((QByteArray("page past a bound of its content cannot be kept as the file has it (") + why
                + "): what lies past the bound is left out")
                   .constData());
        return false;
    };
    if (!m_document || !m_reader)
        return false;
    if (m_fileName.isEmpty())
        return refuse("a file in memory");
    // The part of the page's space the page shows: from its media box's far
    // corner back to 0 0, or to a negative origin (setupPage).
    const double x0 = std::min(m_mediaBox[0], 0.0), y0 = std::min(m_mediaBox[1], 0.0);
    const double x1 = m_mediaBox[2], y1 = m_mediaBox[3];
    if (!(x1 > x0 && y1 > y0))
        return refuse("an empty page");
    const QTransform toPage = pageSpaceToPage();
    const QRectF box = toPage.mapRect(QRectF(x0, y0, x1 - x0, y1 - y0));
    if (!(box.width() > 0 && box.height() > 0))
        return refuse("an empty page");
    const double scale = std::min(kKeptPageScale, kKeptPageSide / std::max(box.width(), box.height()));
    const int w = std::max(1, int(std::ceil(box.width() * scale)));
    const int h = std::max(1, int(std::ceil(box.height() * scale)));
    if (!bounds::fitsPageImage(w, h))
        return refuse("its picture is past the page image bounds");

    // The form's space is the page's; its matrix takes it onto the picture's
    // unit square (y up, the picture's first row at the top).
    const QTransform toUnit(1.0 / box.width(), 0, 0, -1.0 / box.height(), -box.x() / box.width(),
                            1.0 + box.y() / box.height());
    const QTransform m = toPage * toUnit;
    const QByteArray formEntries = "/Type /XObject\n/Subtype /Form\n/BBox " + numbers({x0, y0, x1, y1})
                                   + "\n/Matrix "
                                   + numbers({m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}) + '\n';

    // The resources, the page's own or those it inherits.
    PdfObject* dict = m_reader->GetPageDictionary(m_sourceIndex);
    PdfObject* ownResources = GetDictValue(dict, "Resources");
    PdfObject* inherited = ownResources ? nullptr : m_reader->GetPageResources(m_sourceIndex);
    std::unique_ptr<PdfObject> ownedInherited(inherited && inherited->IsCallerOwned() ? inherited : nullptr);
    PdfObject* resources = ownResources ? ownResources : inherited;
    auto form = std::make_shared<OriginalImage>();
    form->source = m_reader->SourceFile();
    if (!form->source)
        return refuse("a file in memory");
    QByteArray resourcesText = "<< >>";
    if (resources) {
        QVector<QByteArray> texts;
        const OriginalImagePtr kept = keptValuesOf(m_reader, {resources}, &texts);
        if (!kept || texts.value(0).isEmpty())
            return refuse("its resources are past the copy bounds");
        form->streams = kept->streams;
        form->strings = kept->strings;
        resourcesText = texts[0];
    }

    // The content: its one stream as stored, or the streams it joins held
    // decoded (a form has one stream).
    CopiedStream content;
    bool asStored = false;
    PdfObject* contents = GetDictValue(dict, "Contents");
    if (contents && contents->IsReference()) {
        QVector<QByteArray> texts;
        const OriginalImagePtr stream = keptValuesOf(m_reader, {contents}, &texts);
        if (stream && stream->streams.size() == 1 && !stream->streams[0].plain && stream->strings.isEmpty()
            && texts.value(0) == QByteArrayLiteral("\x01" "0" "\x01") && !hasMarks(stream->streams[0].entries)) {
            content = stream->streams[0];
            const QByteArray entries = formEntries + "/Resources " + resourcesText + '\n' + content.entries;
            // A stream the copier has written for another kept page is that
            // page's form: one with other entries holds its bytes instead.
            const auto known = m_keptContentEntries.constFind(content.offset);
            if (known == m_keptContentEntries.constEnd() || *known == entries) {
                m_keptContentEntries.insert(content.offset, entries);
                content.entries = entries;
                asStored = true;
            }
        }
    }
    if (!asStored) {
        QByteArray joined;
        QList<PdfObject*> list;
        m_reader->GetPageContents(m_sourceIndex, list);
        bool fits = true;
        for (PdfObject*& obj : list) {
            if (fits && obj && obj->GetTag() == PdfTypeStream) {
                QByteArray data;
                static_cast<PdfStream*>(obj)->GetData(data);
                fits = joined.size() + data.size() + 1 <= bounds::kMaxHeldPageContentBytes;
                if (fits) {
                    joined += data;
                    joined += '\n';
                }
            }
            delete obj;
            obj = nullptr;
        }
        if (!fits)
            return refuse("its content is past the held content bound");
        content = CopiedStream();
        content.entries = formEntries + "/Resources " + resourcesText + '\n';
        content.held = joined.isEmpty() ? QByteArray("\n") : joined;
        content.unfiltered = true;
    }
    form->streams.append(content);
    form->width = w;
    form->height = h;

    QImage picture = drawPageWhole(m_sourceIndex, box, scale, w, h);
    if (aborted())
        return false;
    if (picture.isNull())
        return refuse("it cannot be drawn");

    m_document->keepBuiltPageWhole(index);
    pdfLog("page kept as the file has it: shown whole as one object, saved from its own content");
    PdfShape shape(PdfShape::Image, QColor(Qt::black), QString(), box);
    shape.setImage(picture);
    auto read = std::make_shared<FilePicture>();
    read->key = shape.image.cacheKey();
    read->original = std::move(form);
    shape.filePicture = std::move(read);
    m_document->addShape(std::move(shape), index);
    return true;
}

QImage QPDFParser::drawPageWhole(int pageIndex, const QRectF& box, double scale, int width, int height)
{
    // A loader of its own, with fonts of its own: the document's faces are
    // the GUI thread's to draw with. What it meets was logged by the page's
    // own run.
    const PdfLogQuiet quiet;
    DocumentModel model;
    QPDFParser drawer(nullptr, 0);
    drawer.m_stopsWith = &m_abort;
    // It finds the fonts and CMaps a file names but does not hold where
    // this one does.
    drawer.programDir = programDir;
    drawer.setDocument(&model);
    if (drawer.open(m_fileName, m_password) != 0 || !drawer.m_reader || pageIndex >= drawer.m_reader->GetPageCount())
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(Qt::white);
    {
        const GlyphOutlineScope outlines;
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(-box.x() * scale, -box.y() * scale);
        PageObjectPainter objects(painter, scale, PagePaintSettings());
        drawer.drawPageContent(pageIndex, [&](QList<PdfShape>& chunk) {
            for (PdfShape& s : chunk) {
                s.applyZoom(scale);
                if (s.type == PdfShape::Text && s.boundsDirty)
                    s.updateTextBounds();
                QRectF local = s.rect;
                objects.paint(s, local);
            }
        });
        objects.finish();
    }
    return image;
}
