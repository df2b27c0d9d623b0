#include "XpsParser.h"

#include "DocumentModel.h"
#include "XpsDrawState.h"
#include "xps_metadata.h"
#include "xps_package.h"
#include "xps_page.h"

#include "PdfLog.h"
#include "graphics_log.h"
#include "input_bounds.h"

#include <QList>

#include <algorithm>

xpsParser::xpsParser(QObject* parent) : QObject(parent), m_drawState(std::make_unique<XpsDrawState>())
{
    // The graphics core's lines join the reader's log, and with it the
    // bound on lines per page, unless someone else already takes them.
    graphics_set_default_log(&pdfLog);
}

xpsParser::~xpsParser()
{
    // A loader opened but never run still holds its package.
    closePackage();
}

void xpsParser::closePackage()
{
    if (m_package) {
        xps_close_document(m_context, m_package);
        m_package = nullptr;
    }
    if (m_context) {
        zipReaderDelete(&m_context->zip);
        delete m_context;
        m_context = nullptr;
    }
    m_drawer.reset();
}

bool xpsParser::open(const QString& fileName, DocumentModel* document)
{
    closePackage();
    m_document = document;
    m_abort.store(false);
    m_drawState->setDocument(document);
    m_documentPageOf.clear();
    m_documentPages.clear();
    m_outline.clear();
    m_info = PdfInfo();

    m_context = new XpsContext;
    m_context->draw_state = m_drawState.get();
    zipReaderCreate(&m_context->zip, fileName);
    m_drawer = std::make_unique<XpsPageDrawer>();
    m_drawer->draw_state = m_drawState.get();
    m_drawer->ctx = m_context;
    // A file that is no zip archive (no directory to read) is no package.
    if (!zipReaderIsReadable(&m_context->zip) || m_context->zip.reader->fileNames().isEmpty()) {
        closePackage();
        return false;
    }

    m_package = xps_open_document(m_context);
    const int count = xps_count_pages(m_context, m_package);

    const XpsCoreProperties core = xps_read_core_properties(m_context);
    m_info.Title = core.title;
    m_info.Subject = core.subject;
    m_info.description = core.description;
    m_info.Author = core.author;
    m_info.Keywords = core.keywords;
    m_info.category = core.category;

    const QMap<QString, int> targets = xps_read_link_targets(m_context, m_package);
    placeOutline(xps_read_outline(m_context, m_package, targets));

    // A package page that cannot be loaded becomes no document page; the
    // loop maps package pages to the document pages they became.
    m_documentPageOf.fill(-1, count);
    // Sizes come from each page's start tag; a page is loaded here only
    // when its start tag cannot be read that way.
    for (int i = 0; i < count; ++i) {
        double width = 0, height = 0;
        if (xps_read_page_size(m_context, m_package, i, &width, &height) != 0) {
            XpsPageEntry* page = nullptr;
            if (xps_load_page(m_context, &page, m_package, i) != 0)
                continue;
            width = page->width;
            height = page->height;
            xps_free_page(m_context, page);
        }
        const double w = width * XpsDrawState::kScale;
        const double h = height * XpsDrawState::kScale;
        m_documentPageOf[i] = int(m_documentPages.size());
        m_documentPages.append({w, h});
        if (m_document)
            m_document->addPage(w, h, 0.0f, 0.0f, float(w), float(h));
    }
    // A package without a page the editor could show opens nothing, as a
    // PDF file without pages does.
    if (m_documentPages.isEmpty()) {
        closePackage();
        return false;
    }
    return true;
}

void xpsParser::placeOutline(const QVector<XpsOutlineEntry>& entries)
{
    // Each entry goes under the nearest entry before it with a lower level;
    // none such makes it a top-level entry. A level that skips steps (1 then
    // 3) nests one step; a missing level counts as the top. Nesting stops at
    // the tree depth bound: deeper entries become siblings there.
    struct Open {
        int level;
        int row;
    };
    QVector<Open> open;
    for (const XpsOutlineEntry& e : entries) {
        const int level = std::max(0, e.level);
        while (!open.isEmpty() && (open.last().level >= level || open.size() >= bounds::kMaxTreeDepth))
            open.removeLast();
        OutlineRow row;
        row.mode = 1;
        row.reference = open.isEmpty() ? -1 : open.last().row;
        pdf_bookmarks& b = row.bookmark;
        b.level = int(open.size());
        b.title = e.title;
        b.page = e.page;
        pdf_action_t action;
        action.index = -1;
        action.kind = QStringLiteral("GoTo");
        action.trigger = QStringLiteral("A");
        action.page = e.page;
        b.actions.append(action);
        open.append({level, int(m_outline.size())});
        m_outline.append(row);
    }
}

void xpsParser::readPages()
{
    const int count = m_package ? xps_count_pages(m_context, m_package) : 0;
    // Every page is built in this list, which keeps its room from page to
    // page (DocumentModel::deliverBuilt).
    QList<PdfShape> objects;
    for (int i = 0; i < count && !m_abort.load(); ++i) {
        const int target = i < m_documentPageOf.size() ? m_documentPageOf[i] : -1;
        if (target < 0)
            continue;
        const PdfLogPage pageLog;
        XpsPageEntry* page = nullptr;
        if (xps_load_page(m_context, &page, m_package, i) == 0) {
            DocumentModel::setBuildTarget(target, &objects);
            m_drawState->reset(target, m_documentPages[target].width, m_documentPages[target].height);
            m_drawer->tiles_drawn = 0;
            xps_draw_fixed_page(m_drawer.get(), m_package, page);
            DocumentModel::setBuildTarget(-1, nullptr);
            xps_free_page(m_context, page);
        }
        if (m_document)
            m_document->deliverBuilt(target, objects);
        else
            objects.clear();
        emit updatePage(target);
    }
    closePackage();
    emit Exit();
}
