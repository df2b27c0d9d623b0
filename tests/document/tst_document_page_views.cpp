// Page views made as pages come into view: a long document laid out in the
// scroll area has widgets only for the pages around the view; the others are
// data (the model's pages) until scrolling, navigation or a caller asks for
// them, and a view made late is the same page with the document's settings,
// placed where the layout put it.

#include "DocPage.h"
#include "Document.h"
#include "ScrollArea.h"

#include "hang_bound.h"

#include <QScrollBar>
#include <QtTest>

namespace {

constexpr int kPages = 120;

// Path objects of page `index` built through the loaders' road: into a list
// of their own, delivered, then handed over.
void buildPage(Document& doc, int index, int objects)
{
    QList<PdfShape> built;
    DocumentModel::setBuildTarget(index, &built);
    for (int o = 0; o < objects; ++o) {
        QPainterPath path;
        path.addRect(10 + 7 * o, 20 + 3 * o, 30.5, 12.25);
        doc.model()->addPathShape(nullptr, 1.0, -1, path, QPainterPath(), QBrush(Qt::yellow), QPen(Qt::blue),
                                  index);
    }
    DocumentModel::setBuildTarget(index, nullptr);
    doc.model()->deliverPage(index, std::move(built));
    doc.updatePage(index);
}

// A document of kPages A4 pages in a 600 x 400 scroll area, laid out.
struct Column {
    ScrollArea area;
    Document* doc = new Document(nullptr, 600, 800, QString());
    Column()
    {
        area.resize(600, 400);
        area.setWidget(doc);
        for (int i = 0; i < kPages; ++i)
            doc->insertPage(595, 842, 0, 0, 595, 842, -1);
        doc->layoutPages(false);
    }
    int views() const
    {
        int n = 0;
        for (int i = 0; i < doc->pageCount(); ++i)
            n += doc->hasView(i) ? 1 : 0;
        return n;
    }
};

// The objects' places and ids, for comparing a page before and after its
// view was made.
QList<QPair<QString, QRectF>> placesOf(const PageModel& page)
{
    QList<QPair<QString, QRectF>> out;
    for (const PdfShape& s : page.shapes)
        out.append({s.objectId, s.rect});
    return out;
}

} // namespace

class TestDocumentPageViews : public QObject {
    Q_OBJECT
private slots:
    // Only pages near the view get widgets; the rest stay data.
    void openMakesViewsNearTheViewOnly()
    {
        Column c;
        QVERIFY(c.doc->hasView(0));
        QVERIFY(!c.doc->hasView(kPages / 2));
        QVERIFY(!c.doc->hasView(kPages - 1));
        QVERIFY(c.views() <= 4);
        QCOMPARE(c.doc->pageCount(), kPages);
        QCOMPARE(c.doc->model()->pageCount(), kPages);
        // The model's pages are there all the same, and hand-overs reach them
        // without making their views.
        buildPage(*c.doc, kPages - 1, 3);
        QVERIFY(!c.doc->hasView(kPages - 1));
        QVERIFY(c.doc->model()->pageModel(kPages - 1)->loaded);
        QCOMPARE(c.doc->model()->pageModel(kPages - 1)->shapes.size(), 3);
    }

    // A view made late holds the page as it was (objects, ids, zoom, page
    // id, margins), with the rectangles the zoom gives, at the layout's place.
    void lateViewIsTheSamePage()
    {
        Column c;
        const int far = kPages - 2;
        buildPage(*c.doc, 0, 4);
        buildPage(*c.doc, far, 4);
        c.doc->setZoom(1.75);
        QVERIFY(!c.doc->hasView(far));
        const PageModel* data = c.doc->model()->pageModel(far);
        const auto places = placesOf(*data);
        const int id = data->pageId;
        const double zoom = data->zoom;
        QCOMPARE(zoom, 1.75);
        // The same objects on a page that had its view all along are zoomed
        // to the same rectangles.
        const auto viewed = placesOf(c.doc->page(0)->model());
        for (int i = 0; i < places.size(); ++i)
            QCOMPARE(places[i].second.size(), viewed[i].second.size());

        DocPage* p = c.doc->page(far);
        QVERIFY(p && c.doc->hasView(far));
        QCOMPARE(&p->model(), c.doc->model()->pageModel(far));
        QCOMPARE(placesOf(p->model()), places);
        QCOMPARE(p->model().pageId, id);
        QCOMPARE(p->model().zoom, zoom);
        QCOMPARE(p->pageIndex(), far);
        QCOMPARE(p->size(), QSize(qRound(1.75 * 595) + 1, qRound(1.75 * 842) + 1));
        QCOMPARE(c.doc->windowTop() + p->y(), c.doc->pageTop(far));
        QCOMPARE(c.doc->findPageById(id), far);
    }

    // Modes and settings set before the view exists reach it when it is made.
    void lateViewTakesTheSettings()
    {
        Column c;
        c.doc->setEditTextMode(true);
        c.doc->setLockFields(true);
        c.doc->setHighlightFields(true);
        c.doc->setAntialiasing(false);
        c.doc->setSelectOnHover(true);
        c.doc->setMouseMoveTime(321);
        c.doc->setCtrlHeld(true);
        c.doc->setHighlightColors(qRgb(1, 2, 3), qRgb(4, 5, 6));
        c.doc->setDefaultFontName(QStringLiteral("Standart Font: Courier"));
        c.doc->setTool(7);
        QVERIFY(!c.doc->hasView(90));
        const DocPage* p = c.doc->page(90);
        QVERIFY(p->editTextMode() && p->lockFields() && p->highlightFields() && p->selectOnHover());
        QVERIFY(!p->antialiasing());
        QVERIFY(p->ctrlHeld());
        QCOMPARE(p->mouseMoveTime(), 321);
        QCOMPARE(p->highlightColor(), QColor(1, 2, 3));
        QCOMPARE(p->requiredHighlightColor(), QColor(4, 5, 6));
        QCOMPARE(p->defaultFontName(), QStringLiteral("Standart Font: Courier"));
        QCOMPARE(p->tool(), 7);
        c.doc->clearTool();
        QCOMPARE(c.doc->page(91)->tool(), 0);
        QCOMPARE(p->tool(), 0);
    }

    // Scrolling and navigation make the views of the pages they bring into
    // view, shown where the layout puts them; a parentless document shows
    // all of itself and so has every view.
    void scrollingMakesViews()
    {
        Column c;
        c.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.area, kHangMs));
        const int target = kPages / 2;
        QVERIFY(!c.doc->hasView(target));
        c.area.verticalScrollBar()->setValue(int(c.doc->pageTop(target)));
        QVERIFY(c.doc->hasView(target));
        QVERIFY(c.doc->page(target)->shown() && !c.doc->page(target)->isHidden());
        QVERIFY(!c.doc->hasView(kPages - 1));
        c.doc->lastPage();
        QVERIFY(c.doc->hasView(kPages - 1));
        QVERIFY(c.doc->page(kPages - 1)->isVisible());
        QVERIFY(c.views() < kPages / 2);

        Document alone(nullptr, 600, 800, QString());
        for (int i = 0; i < 5; ++i)
            alone.addPage(100, 100, 0, 0, 100, 100);
        alone.layoutPages(false);
        for (int i = 0; i < 5; ++i)
            QVERIFY(alone.hasView(i));
    }

    // Page operations and undo work on pages with and without views alike.
    void pageOperationsAcrossViews()
    {
        Column c;
        for (int i = 0; i < kPages; ++i)
            buildPage(*c.doc, i, 1);
        const int lastId = c.doc->model()->pageModel(kPages - 1)->pageId;
        c.doc->deletePageRange(0, 0);
        QCOMPARE(c.doc->pageCount(), kPages - 1);
        QCOMPARE(c.doc->findPageById(lastId), kPages - 2);
        QCOMPARE(c.doc->movePageRange(kPages - 1, kPages - 1, 1), 0);
        QCOMPARE(c.doc->findPageById(lastId), 0);
        QCOMPARE(c.doc->page(0)->model().pageId, lastId);
        QCOMPARE(c.doc->page(0)->pageIndex(), 0);
        c.doc->rotatePages(kPages - 3, kPages - 2, 0);
        QCOMPARE(c.doc->model()->pageModel(kPages - 2)->pageWidth, 842.0);
    }
};

QTEST_MAIN(TestDocumentPageViews)
#include "tst_document_page_views.moc"
