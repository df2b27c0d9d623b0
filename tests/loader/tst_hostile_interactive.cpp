// Hostile interactive content: outlines, name trees, action chains and field
// hierarchies that are huge, deep or loop. Each file must open and load in
// bounded work, keep what it can and log one line naming the problem.

#include "OnePagePdf.h"
#include "../reading/log_capture.h"

#include "DocPage.h"
#include "Document.h"
#include "PdfParser.h"
#include "PdfThread.h"
#include "QPDFParser.h"
#include "DocumentModel.h"
#include "KeptForm.h"
#include "input_bounds.h"

#include <QtTest>

namespace {

QList<QByteArray> onePage(const QByteArray& catalogExtra, const QByteArray& pageExtra = QByteArray())
{
    return {
        "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R " + pageExtra + " >>",
        pdfStreamObject("", ""),
    };
}

// Pads the list with nulls up to object number n - 1.
void padTo(QList<QByteArray>& objs, int n)
{
    while (objs.size() < n - 1)
        objs << "null";
}

bool logged(const char* text)
{
    for (const QString& line : std::as_const(g_log))
        if (line.contains(QLatin1String(text)))
            return true;
    return false;
}

struct Opened {
    Document document{nullptr, 800, 600, QString()};
    QPDFParser loader{nullptr, 0};
    int result = -1;
    explicit Opened(const QString& file)
    {
        loader.setDocument(document.model());
        result = loader.open(file, QString());
    }
    int outlinesReady = 0;
    void loadPages()
    {
        PdfThread thread;
        QEventLoop loop;
        QObject::connect(&loader, &QPDFParser::outlineReady, &loop, [this] { ++outlinesReady; },
                         Qt::QueuedConnection);
        QObject::connect(&loader, &QPDFParser::Exit, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        thread.startLoading(&loader);
        loop.exec();
        thread.wait();
    }
    // The page loop reads the outline after the first page; it says so
    // once, before it ends.
    bool loadOutline()
    {
        loadPages();
        return outlinesReady == 1;
    }
};

} // namespace

class HostileInteractive : public QObject {
    Q_OBJECT
private slots:
    void init() { captureLog(); }
    void cleanup() { releaseLog(); }
    void outlineOfManySiblings();
    void outlineLoops_data();
    void outlineLoops();
    void deepOutline();
    void nameTreesThatLoop_data();
    void nameTreesThatLoop();
    void fieldParentsThatLoop();
    void directLinksInsideResolvedObjects();
    void appearancesThatCallThemselves_data();
    void appearancesThatCallThemselves();
    void linksToAStreamDecodeNothing_data();
    void linksToAStreamDecodeNothing();
    void keptNamesAndAssociatedFiles_data();
    void keptNamesAndAssociatedFiles();
    void formTreesThatLoop_data();
    void formTreesThatLoop();
    void pagesNamingOneLargeAction();
};

void HostileInteractive::outlineOfManySiblings()
{
    const int count = 100000;
    QList<QByteArray> objs = onePage("/Outlines 5 0 R");
    objs << "<< /First 6 0 R >>";
    for (int i = 0; i < count; ++i) {
        QByteArray item = "<< /Title (t" + QByteArray::number(i) + ")";
        if (i + 1 < count)
            item += " /Next " + QByteArray::number(7 + i) + " 0 R";
        objs << item + " >>";
    }
    Opened o(writePdfObjects(QStringLiteral("siblings.pdf"), objs));
    QCOMPARE(o.result, 0);
    QVERIFY(o.loadOutline());
    QCOMPARE(o.loader.outline.size(), qsizetype(bounds::kMaxOutlineItems));
    QCOMPARE(o.loader.outline.first().bookmark.title, QStringLiteral("t0"));
    QCOMPARE(o.loader.outline.last().bookmark.title, QStringLiteral("t%1").arg(bounds::kMaxOutlineItems - 1));
    for (const OutlineRow& r : std::as_const(o.loader.outline))
        QCOMPARE(r.reference, -1);
    QVERIFY(logged("outline too long"));
}

void HostileInteractive::outlineLoops_data()
{
    QTest::addColumn<QList<QByteArray>>("items");   // objects 6 and on
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("next back to first")
        << QList<QByteArray>{"<< /Title (a) /Next 7 0 R >>", "<< /Title (b) /Next 6 0 R >>"}
        << QStringList{"a", "b"};
    QTest::newRow("next to itself") << QList<QByteArray>{"<< /Title (a) /Next 6 0 R >>"} << QStringList{"a"};
    QTest::newRow("first to ancestor")
        << QList<QByteArray>{"<< /Title (a) /First 7 0 R >>", "<< /Title (b) /First 6 0 R /Next 5 0 R >>"}
        << QStringList{"a", "b"};
}

void HostileInteractive::outlineLoops()
{
    QFETCH(QList<QByteArray>, items);
    QFETCH(QStringList, titles);
    QList<QByteArray> objs = onePage("/Outlines 5 0 R");
    objs << "<< /First 6 0 R >>" << items;
    Opened o(writePdfObjects(QStringLiteral("loop.pdf"), objs));
    QCOMPARE(o.result, 0);
    QVERIFY(o.loadOutline());
    QStringList got;
    for (const OutlineRow& r : std::as_const(o.loader.outline))
        got << r.bookmark.title;
    QCOMPARE(got, titles);
    QVERIFY(logged("outline item met twice"));
}

void HostileInteractive::deepOutline()
{
    const int depth = 5000;
    QList<QByteArray> objs = onePage("/Outlines 5 0 R");
    objs << "<< /First 6 0 R >>";
    for (int i = 0; i < depth; ++i)
        objs << "<< /Title (d) /First " + QByteArray::number(7 + i) + " 0 R >>";
    objs << "<< /Title (leaf) >>";
    Opened o(writePdfObjects(QStringLiteral("deep.pdf"), objs));
    QCOMPARE(o.result, 0);
    QVERIFY(o.loadOutline());
    QCOMPARE(o.loader.outline.size(), qsizetype(bounds::kMaxTreeDepth));
    QVERIFY(logged("outline too deep"));
}

void HostileInteractive::nameTreesThatLoop_data()
{
    QTest::addColumn<QByteArray>("names");
    QTest::addColumn<QList<QByteArray>>("objects");   // objects 5 and on
    QTest::newRow("files kids to itself")
        << QByteArray("/Names << /EmbeddedFiles 5 0 R >>")
        << QList<QByteArray>{"<< /Kids [5 0 R 6 0 R] >>", "<< /Names [(a) << /F (a) /EF << /F 7 0 R >> >>] >>",
                             pdfStreamObject("", "abc")};
    QTest::newRow("dests kids to parent")
        << QByteArray("/Names << /Dests 5 0 R >>")
        << QList<QByteArray>{"<< /Kids [6 0 R] >>", "<< /Kids [5 0 R 7 0 R] >>", "<< /Names [(x) [3 0 R /Fit]] >>"};
}

void HostileInteractive::nameTreesThatLoop()
{
    QFETCH(QByteArray, names);
    QFETCH(QList<QByteArray>, objects);
    QList<QByteArray> objs = onePage(names);
    objs << objects;
    Opened o(writePdfObjects(QStringLiteral("names.pdf"), objs));
    QCOMPARE(o.result, 0);
    // The destination names are read by the page loop (after the first
    // page), the files by the open.
    o.loadPages();
    QVERIFY(logged("name tree node met twice"));
    // What the tree does hold is read once.
    if (names.contains("Dests")) {
        const std::optional<DestinationRecord> x = o.loader.namedDestination(QStringLiteral("x"));
        QVERIFY(x.has_value());
        QCOMPARE(x->page, 1);
    }
}

void HostileInteractive::fieldParentsThatLoop()
{
    // A widget whose /Parent chain comes back to itself, and one whose
    // parent is its own parent.
    QList<QByteArray> objs = onePage("", "/Annots [5 0 R 7 0 R]");
    objs << "<< /Subtype /Widget /FT /Tx /T (a) /Rect [0 0 10 10] /Parent 6 0 R >>"
         << "<< /T (b) /Parent 5 0 R >>"
         << "<< /Subtype /Widget /FT /Tx /T (c) /Rect [0 0 10 10] /Parent 8 0 R >>"
         << "<< /T (d) /Parent 8 0 R >>";
    Opened o(writePdfObjects(QStringLiteral("parents.pdf"), objs));
    QCOMPARE(o.result, 0);
    o.loadPages();
    QStringList names;
    for (const PdfShape& s : o.document.page(0)->model().shapes)
        if (s.type == PdfShape::TextField)
            names << s.props->name;
    QCOMPARE(names, (QStringList{"b.a", "d.c"}));
    QVERIFY(logged("field hierarchy loops"));
}

// A field's /Parent and an action's /Next may be a dictionary written inside
// the object that names it; the walk must keep that object while it reads
// the dictionary (a found fault: the object was released first).
void HostileInteractive::directLinksInsideResolvedObjects()
{
    QList<QByteArray> objs = onePage("", "/Annots [5 0 R]");
    objs << "<< /Subtype /Widget /FT /Tx /T (a) /Rect [0 0 10 10] /Parent 6 0 R /A 7 0 R >>"
         << "<< /T (p) /Parent << /T (q) /Parent << /T (r) >> >> >>"
         << "<< /S /URI /URI (http://a.example/) /Next 8 0 R >>"
         << "<< /S /Named /N /NextPage /Next << /S /URI /URI (http://b.example/) >> >>";
    Opened o(writePdfObjects(QStringLiteral("direct-links.pdf"), objs));
    QCOMPARE(o.result, 0);
    o.loadPages();
    const PdfShape* field = nullptr;
    for (const PdfShape& s : o.document.page(0)->model().shapes)
        if (s.type == PdfShape::TextField)
            field = &s;
    QVERIFY(field);
    QCOMPARE(field->props->name, QStringLiteral("r.q.p.a"));
    QStringList kinds;
    for (const pdf_action_t& a : field->props->actions)
        kinds << a.kind + QLatin1Char(' ') + (a.kind == QLatin1String("URI") ? a.uri : a.name);
    QCOMPARE(kinds, (QStringList{"URI http://a.example/", "Named NextPage", "URI http://b.example/"}));
}

// An appearance stream is a form: one that paints itself again, directly or
// through a second form, is drawn once per form and the call back skipped.
void HostileInteractive::appearancesThatCallThemselves_data()
{
    QTest::addColumn<QByteArray>("second");  // object 7
    QTest::addColumn<int>("paths");
    QTest::newRow("itself") << QByteArray("null") << 1;
    QTest::newRow("through a second form")
        << pdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Resources << /XObject << /A 6 0 R >> >>",
                           "0 0 5 5 re f /A Do")
        << 2;
}

void HostileInteractive::appearancesThatCallThemselves()
{
    QFETCH(QByteArray, second);
    QFETCH(int, paths);
    const QByteArray next = second == "null" ? "6 0 R" : "7 0 R";
    QList<QByteArray> objs = onePage("", "/Annots [5 0 R]");
    objs << "<< /Type /Annot /Subtype /Square /Rect [100 100 120 120] /AP << /N 6 0 R >> >>"
         << pdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Resources << /XObject << /B " + next
                                + " >> >>",
                            "0 0 10 10 re f /B Do")
         << second;
    Opened o(writePdfObjects(QStringLiteral("appearance-loop.pdf"), objs));
    QCOMPARE(o.result, 0);
    o.loadPages();
    int drawn = 0;
    for (const PdfShape& s : o.document.page(0)->model().shapes)
        drawn += s.type == PdfShape::Path ? 1 : 0;
    QCOMPARE(drawn, paths);
    QVERIFY(logged("calling itself"));
}

// A link of a walk (/Parent, /Kids, /First, /Next) that names a stream, an
// image here, ends that branch; the walk reads the stream's dictionary at
// most and never decodes its data (a found fault: the image was decoded at
// every inherited-attribute lookup). The file has no other stream, so the
// open, the page load and the repeated lookups decode nothing at all.
void HostileInteractive::linksToAStreamDecodeNothing_data()
{
    QTest::addColumn<QList<QByteArray>>("objects");   // 1 catalog, 2 pages, 3 page; 4 is the image
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] ";
    const QByteArray tree = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    const QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R ";
    QTest::newRow("page /Parent")
        << QList<QByteArray>{catalog + ">>", tree, "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 200 100] >>"};
    QTest::newRow("tree root /Parent, /Kids entry")
        << QList<QByteArray>{catalog + ">>", "<< /Type /Pages /Kids [4 0 R 3 0 R] /Count 1 /Parent 4 0 R >>",
                             page + ">>"};
    QTest::newRow("field /Parent")
        << QList<QByteArray>{catalog + ">>", tree, page + "/Annots [5 0 R] >>", {},
                             "<< /Subtype /Widget /T (a) /Rect [0 0 10 10] /Parent 4 0 R >>"};
    QTest::newRow("outline /First, /Next")
        << QList<QByteArray>{catalog + "/Outlines 5 0 R >>", tree, page + ">>", {}, "<< /First 6 0 R >>",
                             "<< /Title (a) /First 4 0 R /Next 4 0 R >>"};
    QTest::newRow("name tree /Kids")
        << QList<QByteArray>{catalog + "/Names << /Dests 5 0 R /EmbeddedFiles 5 0 R >> >>", tree, page + ">>", {},
                             "<< /Kids [4 0 R] >>"};
    QTest::newRow("action /Next")
        << QList<QByteArray>{catalog + ">>", tree, page + "/Annots [5 0 R] >>", {},
                             "<< /Subtype /Widget /FT /Tx /T (a) /Rect [0 0 10 10] /A 6 0 R >>",
                             "<< /S /URI /URI (http://a.example/) /Next 4 0 R >>"};
}

void HostileInteractive::linksToAStreamDecodeNothing()
{
    QFETCH(QList<QByteArray>, objects);
    const QByteArray pixels(64 * 64, '\x5a');
    objects.resize(qMax<qsizetype>(objects.size(), 4));
    objects[3] = pdfStreamObject("/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray"
                                 " /BitsPerComponent 8 /Filter /FlateDecode /Resources << >> /MediaBox [0 0 9 9]",
                                 qCompress(pixels).mid(4));
    Opened o(writePdfObjects(QStringLiteral("link-to-stream.pdf"), objects));
    QCOMPARE(o.result, 0);
    PdfParser* reader = o.loader.reader();
    QVERIFY(reader);
    QCOMPARE(reader->GetPageCount(), 1);
    float box[4];
    reader->GetPageMediaBox(0, box);
    QCOMPARE(box[2], 200.0f);
    o.loadPages();
    for (int k = 0; k < 3; ++k)
        delete reader->GetPageResources(0);
    QCOMPARE(reader->DecodedStreamCount(), std::int64_t(0));
    // The count does see the image when it is asked for.
    delete reader->GetObject(4);
    QCOMPARE(reader->DecodedStreamCount(), std::int64_t(1));
}

// The /Names trees and the catalog's /AF kept for the save: an entry that
// names the catalog or itself, or a tree whose kids loop, is left out with
// a line, the others kept (a script whose /Next comes back is kept, a
// ring); a long /AF is cut at the kept-object bound.
void HostileInteractive::keptNamesAndAssociatedFiles_data()
{
    QTest::addColumn<QByteArray>("catalogExtra");
    QTest::addColumn<QList<QByteArray>>("objects");   // objects 5 and on
    QTest::addColumn<int>("associated");              // entries of /AF kept
    QTest::addColumn<bool>("namesKept");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("af names the catalog and itself")
        << QByteArray("/AF 5 0 R")
        << QList<QByteArray>{"[1 0 R 5 0 R << /Type /Filespec /F (x) >>]"} << 1 << false
        << QByteArray("kept value: an entry left out");
    QTest::newRow("javascript kids loop")
        << QByteArray("/Names << /JavaScript 5 0 R /AP 7 0 R >>")
        << QList<QByteArray>{"<< /Kids [6 0 R] >>", "<< /Kids [5 0 R] >>", "<< /Names [(f) 8 0 R] >>",
                             pdfStreamObject("/Subtype /Form /BBox [0 0 1 1]", "")}
        << 0 << true << QByteArray("entry /JavaScript left out");
    QTest::newRow("script chained to itself")
        << QByteArray("/Names << /JavaScript << /Names [(a) 5 0 R] >> >>")
        << QList<QByteArray>{"<< /S /JavaScript /JS (a) /Next 5 0 R >>"} << 0 << true << QByteArray();
    QByteArray many = "/AF [";
    for (int i = 0; i < bounds::kMaxKeptObjects + 10; ++i)
        many += "<< /F (f) >> ";
    QTest::newRow("too many associated files")
        << many + "]" << QList<QByteArray>() << bounds::kMaxKeptObjects << false
        << QByteArray("associated files: too many entries");
}

void HostileInteractive::keptNamesAndAssociatedFiles()
{
    QFETCH(QByteArray, catalogExtra);
    QFETCH(QList<QByteArray>, objects);
    QFETCH(int, associated);
    QFETCH(bool, namesKept);
    QFETCH(QByteArray, line);
    QList<QByteArray> objs = onePage(catalogExtra);
    objs << objects;
    Opened o(writePdfObjects(QStringLiteral("kept-names.pdf"), objs));
    QCOMPARE(o.result, 0);
    const KeptDocumentPtr kept = o.document.model()->keptDocument();
    QVERIFY(kept);
    QCOMPARE(int(kept->associatedFiles.size()), associated);
    QCOMPARE(kept->names != nullptr, namesKept);
    QVERIFY(line.isEmpty() || logged(line.constData()));
}

void HostileInteractive::formTreesThatLoop_data()
{
    QTest::addColumn<QList<QByteArray>>("objects");   // objects 5 and on
    QTest::addColumn<QByteArray>("fields");           // the form's /Fields
    QTest::addColumn<int>("parents");                 // -1: at most the chain bound
    QTest::addColumn<int>("unshown");
    QTest::newRow("kids back to an ancestor")
        << QList<QByteArray>{"<< /T (a) /Kids [6 0 R] >>", "<< /T (b) /Parent 5 0 R /Kids [5 0 R 7 0 R] >>",
                             "<< /T (z) /FT /Tx /Parent 6 0 R >>"}
        << QByteArray("[5 0 R 5 0 R]") << 2 << 1;
    QTest::newRow("a field in two parents")
        << QList<QByteArray>{"<< /T (a) /Kids [7 0 R] >>", "<< /T (b) /Kids [7 0 R] >>",
                             "<< /T (z) /FT /Tx /Parent 5 0 R >>"}
        << QByteArray("[5 0 R 6 0 R]") << 2 << 1;
    QList<QByteArray> chain;
    const int deep = bounds::kMaxFieldChain + 40;
    for (int i = 0; i < deep; ++i)
        chain << "<< /T (n) /Kids [" + QByteArray::number(6 + i) + " 0 R] >>";
    chain << "<< /T (z) /FT /Tx >>";
    QTest::newRow("a chain past the bound") << chain << QByteArray("[5 0 R]") << -1 << 0;
}

// The form's tree is walked once at open for the save: loops, a field met
// twice and a chain past the bound end the walk's branch, never the open.
void HostileInteractive::formTreesThatLoop()
{
    QFETCH(QList<QByteArray>, objects);
    QFETCH(QByteArray, fields);
    QFETCH(int, parents);
    QFETCH(int, unshown);
    QList<QByteArray> objs = onePage("/AcroForm << /Fields " + fields + " /CO [5 0 R 99 0 R] >>");
    objs << objects;
    Opened o(writePdfObjects(QStringLiteral("form-tree.pdf"), objs));
    QCOMPARE(o.result, 0);
    const KeptDocumentPtr kept = o.document.model()->keptDocument();
    QVERIFY(kept && kept->form);
    if (parents < 0) {
        QVERIFY(kept->form->parents.size() <= bounds::kMaxFieldChain);
        QVERIFY(logged("form field tree too large"));
    } else {
        QCOMPARE(int(kept->form->parents.size()), parents);
    }
    QCOMPARE(int(kept->form->unshown.size()), unshown);
}

// Every page's /AA names one action of 2 MB: each page's kept entries copy
// it, until the pages' kept text reaches its bound; the later pages keep
// none, and the open goes on.
void HostileInteractive::pagesNamingOneLargeAction()
{
    const int pages = int(bounds::kMaxKeptPagesText / (2 << 20)) + 4;
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(4 + i) + " 0 R ";
    QList<QByteArray> objs{"<< /Type /Catalog /Pages 2 0 R >>",
                           "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>",
                           "<< /S /JavaScript /JS (" + QByteArray(2 << 20, 'a') + ") >>"};
    for (int i = 0; i < pages; ++i)
        objs << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /AA << /O 3 0 R >> >>";
    Opened o(writePdfObjects(QStringLiteral("large-page-action.pdf"), objs));
    QCOMPARE(o.result, 0);
    DocumentModel& model = *o.document.model();
    QCOMPARE(model.pageCount(), pages);
    QVERIFY(model.pageModel(0)->keptEntries);
    QVERIFY(!model.pageModel(pages - 1)->keptEntries);
    QVERIFY(logged("kept page entries: too much text in all"));
}

QTEST_MAIN(HostileInteractive)
#include "tst_hostile_interactive.moc"
