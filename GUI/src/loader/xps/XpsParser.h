#pragma once
// The XPS loader: opens a package on the GUI thread (empty pages of the right
// size, document information, outline) and fills the pages on the XPS loader
// thread, one by one, as the PDF loader does.
//
// Threads and who owns what:
//  - Construction, open() and the getters run on the GUI thread. After open()
//    the package (context, document record, drawer) belongs to the page loop
//    on the loader thread, which closes it; the GUI thread touches the loader
//    again only through abort() and, after Exit(), to delete it.
//  - Pages are created by open() on the GUI thread; the loop builds each
//    page's objects into its own list and hands it over (Document's
//    deliverBuilt), then emits updatePage(i) with the document's index.
//  - The abort flag is atomic. The loop tests it before every page, so a loop
//    started after a stop draws nothing, and always ends with Exit().
//
// Units: FixedPage sizes are 1/96 inch; pages are created in points (72/96).

#include "PdfBookmark.h"
#include "PdfInfo.h"
#include "XpsThread.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>

class DocumentModel;
class XpsDrawState;
struct XpsContext;
struct XpsDocument;
struct XpsPageDrawer;

class xpsParser : public QObject, public XpsPageLoop {
    Q_OBJECT
public:
    explicit xpsParser(QObject* parent = nullptr);
    ~xpsParser() override;

    // True when the file is a package with at least one loadable page: one
    // empty page per loadable package page has been added to document, and
    // the information and outline have been read. False (nothing added) when
    // the file is no zip archive or no page of it can be loaded.
    bool open(const QString& fileName, DocumentModel* document);
    PdfInfo documentInfo() const { return m_info; }
    // The outline in reading order, placed by the XPS two-level rule.
    const QVector<OutlineRow>& outline() const { return m_outline; }
    // Package pages that became document pages.
    int pageCount() const { return int(m_documentPages.size()); }

    // The page loop (loader thread).
    void readPages();
    void loadPages() override { readPages(); }
    void abort() override { m_abort.store(true); }
    bool aborted() const override { return m_abort.load(); }

signals:
    void updatePage(int index);
    void Exit();

private:
    void closePackage();
    void placeOutline(const QVector<struct XpsOutlineEntry>& entries);

    std::unique_ptr<XpsDrawState> m_drawState;
    std::unique_ptr<XpsPageDrawer> m_drawer;
    XpsContext* m_context = nullptr;
    XpsDocument* m_package = nullptr;
    DocumentModel* m_document = nullptr;
    std::atomic<bool> m_abort{false};
    // For each package page, the document page it became (-1: none).
    QVector<int> m_documentPageOf;
    // Document pages in order: their size in points.
    struct PageSize {
        double width, height;
    };
    QVector<PageSize> m_documentPages;
    PdfInfo m_info;
    QVector<OutlineRow> m_outline;
};
