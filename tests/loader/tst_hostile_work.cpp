// Bounds that cap the work of one page, not only its depth: the hand-made
// hostile files of fuzz/regressions/document (made by fuzz/make_hostile.py)
// load through the loader, each bound saying so in exactly one log line for
// the page; a page whose content passes a bound is kept as the file has it.
#include "AsReadDictionary.h"
#include "DocPage.h"
#include "OnePagePdf.h"
#include "Document.h"
#include "PdfParser.h"
#include "QPDFParser.h"
#include "XpsParser.h"
#include "input_bounds.h"
#include "graphics_log.h"
#include "path.h"

#include <QtTest>

#include <set>

namespace {

QStringList g_lines;

void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_lines << message;
}

QString reproducer(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/../../fuzz/regressions/document/") + name;
}

// Loads the file (PDF, or XPS by its name) into document, its page loop on
// this thread; the log lines it wrote.
QStringList load(Document& document, const QString& file, bool* opened)
{
    g_lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    if (file.endsWith(QLatin1String(".xps"))) {
        xpsParser loader;
        *opened = loader.open(file, document.model());
        if (*opened) {
            loader.readPages();
            for (int i = 0; i < document.pageCount(); ++i)
                document.updatePage(i);
        }
    } else {
        QPDFParser loader(nullptr, 0);
        loader.setDocument(document.model());
        *opened = loader.open(file, QString()) == 0;
        if (*opened)
            loader.loadPages();
    }
    qInstallMessageHandler(previous);
    return g_lines;
}

// A one-page file loaded through the loader, its page loop on this thread:
// the reader's counts of decoded streams and parsed objects, and the page's
// objects (empty when the file does not open).
struct CountedLoad {
    std::int64_t decoded = 0, parsed = 0;
    QList<PdfShape> shapes;
};

CountedLoad countedLoad(const QString& file)
{
    Document document(nullptr, 800, 600, QString());
    QPDFParser loader(nullptr, 0);
    loader.setDocument(document.model());
    CountedLoad result;
    if (loader.open(file, QString()) != 0 || !loader.reader())
        return result;
    loader.loadPages();
    result.decoded = loader.reader()->DecodedStreamCount();
    result.parsed = loader.reader()->ParsedObjectCount();
    document.updatePage(0);
    result.shapes = document.page(0)->model().shapes;
    return result;
}

int linesWith(const QStringList& lines, const QString& text)
{
    int n = 0;
    for (const QString& line : lines)
        n += line.contains(text) ? 1 : 0;
    return n;
}

} // namespace

class TstHostileWork : public QObject {
    Q_OBJECT
private slots:
    // One row per bound, with its figure: the file that passes it, the one
    // line that says so, and what the page holds afterwards (objects,
    // -1 for any number; the pixel width of its first image, 0 for none).
    void boundsCapWork_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("objects");
        QTest::addColumn<int>("imageWidth");
        QTest::addColumn<bool>("cutShort");
        QTest::addColumn<bool>("keptWhole");
        // Past a bound that cuts the page's content, the page is kept as the
        // file has it: one object shows it whole.
        QTest::newRow("objects per page: 1.6 Mi (2.5 M strokes)")
            << "objects-2.5m-strokes.pdf" << "objects: the page is kept as the file has it" << 1 << 0 << false
            << true;
        QTest::newRow("form runs per page: 65,536 (4 calls, 20 deep)")
            << "forms-4-calls-20-deep.pdf" << "form XObjects: the rest are skipped" << 1 << 0 << false << true;
        QTest::newRow("operators per page: 8 Mi (10 M path segments)")
            << "path-10m-segments.pdf" << "operators: the rest is not run" << 1 << 0 << false << true;
        QTest::newRow("full-resolution pixels: 64 Mi (16384^2 Flate bomb)")
            << "image-at-bound-flate-bomb.pdf" << "built at 1/2 of its resolution" << 1 << 8192 << false << false;
        QTest::newRow("full-resolution pixels: 64 Mi (16384^2, 16 bytes of data)")
            << "image-at-bound-short-data.pdf" << "built at 1/2 of its resolution" << 1 << 8192 << false << false;
        QTest::newRow("full-resolution pixels: 64 Mi (16384^2 JBIG2 page)")
            << "jbig2-16384-page.pdf" << "built at 1/2 of its resolution" << 1 << 8192 << false << false;
        QTest::newRow("full-resolution pixels: 64 Mi (16384^2 DCT, no scan data)")
            << "dct-16384-no-scan-data.pdf" << "built at 1/2 of its resolution" << 1 << 8192 << false << false;
        QTest::newRow("full-resolution pixels: 64 Mi (16384^2 JPEG 2000, empty packets)")
            << "jpx-16384-empty-packets.pdf" << "JPEG 2000 image built at 1/2 of its resolution" << 1 << 8192
            << false << false;
    }

    void boundsCapWork()
    {
        QFETCH(QString, file);
        QFETCH(QString, line);
        QFETCH(int, objects);
        QFETCH(int, imageWidth);
        QFETCH(bool, cutShort);
        QFETCH(bool, keptWhole);
        Document document(nullptr, 400, 400, QString());
        bool opened = false;
        const QStringList lines = load(document, reproducer(file), &opened);
        QVERIFY(opened);
        QCOMPARE(document.pageCount(), 1);
        QCOMPARE(linesWith(lines, line), 1);
        // Whatever repeats, the page writes a bounded log.
        QVERIFY2(lines.size() <= bounds::kMaxLogLinesPerPage + 8, qPrintable(QString::number(lines.size())));
        DocPage* page = document.page(0);
        QVERIFY(page->model().loaded);
        QCOMPARE(page->model().objectsCutShort, cutShort);
        QCOMPARE(page->model().keptWhole, keptWhole);
        if (objects >= 0)
            QCOMPARE(int(page->model().shapes.size()), objects);
        if (imageWidth > 0) {
            QCOMPARE(page->model().shapes[0].type, PdfShape::Image);
            QCOMPARE(page->model().shapes[0].image.width(), imageWidth);
        }
    }

    // A page that repeats one complaint (an image of width 0, drawn 1,000
    // times, two lines each): its first kMaxLogLinesPerPage (200) lines are
    // written, the rest counted in one closing line.
    void logLinesPerPage()
    {
        const QString file = writePdfObjects(QStringLiteral("complaints.pdf"), {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im 5 0 R >> >> "
            "/Contents 4 0 R >>",
            pdfStreamObject("", QByteArray("/Im Do ").repeated(1000)),
            pdfStreamObject("/Type /XObject /Subtype /Image /Width 0 /Height 1 /ColorSpace /DeviceGray "
                            "/BitsPerComponent 8", "x"),
        });
        Document document(nullptr, 400, 400, QString());
        bool opened = false;
        const QStringList lines = load(document, file, &opened);
        QVERIFY(opened);
        const int complaints = linesWith(lines, "error load image");
        QCOMPARE(complaints, bounds::kMaxLogLinesPerPage);
        QCOMPARE(linesWith(lines, "1800 more log lines of this page not shown"), 1);
    }

    // A package part far past the zip ratio bound is never inflated: the
    // package has no page to open.
    void xpsPartBomb()
    {
        Document document(nullptr, 400, 400, QString());
        bool opened = true;
        const QStringList lines = load(document, reproducer("xps-part-bomb.xps"), &opened);
        QVERIFY(!opened);
        QVERIFY(linesWith(lines, "compression ratio too high") >= 1);
    }

    // Page sizes of an XPS package come from each page's start tag; every
    // page is drawn once.
    void xpsPagesSizedFromTheirStartTags()
    {
        Document document(nullptr, 400, 400, QString());
        bool opened = false;
        load(document, reproducer("xps-pages-read-once.xps"), &opened);
        QVERIFY(opened);
        QCOMPARE(document.pageCount(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(document.page(i)->model().pageWidth, 816 * 72.0 / 96.0);
            QCOMPARE(document.page(i)->model().pageHeight, 1056 * 72.0 / 96.0);
            QCOMPARE(document.page(i)->model().shapes.size(), 1);
        }
    }

    // One path past kMaxPathCells (32 Mi cells): the operations past it are
    // dropped with one line, and the cells grew by doubling.
    void pathCellsPerPath()
    {
        g_lines.clear();
        graphics_set_log([](const char* message) { g_lines << QString::fromLatin1(message); });
        path* p = path_create();
        path_move_to(p, 0, 0);
        const int curves = int(bounds::kMaxPathCells / 7) + 1000;
        for (int i = 0; i < curves; ++i)
            path_curve_to(p, 1, 2, 3, 4, float(i), 6);
        QVERIFY(p->len <= bounds::kMaxPathCells);
        QVERIFY(p->len > bounds::kMaxPathCells - 7);
        QCOMPARE(p->cap, std::int32_t(bounds::kMaxPathCells));
        path_release(p);
        graphics_set_log(nullptr);
        QCOMPARE(linesWith(g_lines, "path too long"), 1);
    }

    // A form drawn many times is decoded once: the call looks at the form's
    // dictionary alone and runs the cached form (a found fault: each call
    // read and decoded the form again, 4 calls a level 20 levels deep made
    // the load take minutes), and so is an image drawn twice.
    // Later calls parse nothing either: not the form's dictionary, not its
    // resources, not a form refused for nesting too deeply (a found fault:
    // each call parsed them again, 65,536 calls took half a minute under the
    // sanitizers). A form runs the same with its resources at hand or read.
    void formsAndImagesDecodedOncePerDraw()
    {
        struct Load {
            std::int64_t decoded = 0, parsed = 0;
            int paths = 0;
        };
        auto load = [](int calls) {
            QByteArray content;
            for (int i = 0; i < calls; ++i)
                content += "q 0.1 0 0 0.1 1 1 cm /F Do Q ";
            content += "q 10 0 0 10 0 0 cm /I Do Q q 10 0 0 10 20 0 cm /I Do Q";
            // Form 7 calls itself through 8 until the nesting bound refuses it.
            QByteArray deep = "q 0.5 0 0 0.5 0 0 cm /D Do Q";
            const QString file = writePdfObjects(QStringLiteral("form-calls-%1.pdf").arg(calls), {
                "<< /Type /Catalog /Pages 2 0 R >>",
                "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /F 5 0 R /I 6 0 R"
                " /D 7 0 R >> >> /Contents 4 0 R >>",
                pdfStreamObject("", content + " /D Do"),
                pdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources 9 0 R",
                                "/G gs 0 0 10 10 re f"),
                pdfStreamObject("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray"
                                " /BitsPerComponent 8", "x"),
                pdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /D 8 0 R >> >>",
                                deep),
                pdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /D 7 0 R >> >>",
                                deep),
                "<< /ExtGState << /G 10 0 R >> >>",
                "<< /Type /ExtGState /CA 1 >>",
            });
            const CountedLoad counted = countedLoad(file);
            Load result{counted.decoded, counted.parsed, 0};
            for (const PdfShape& s : counted.shapes)
                result.paths += s.type == PdfShape::Path ? 1 : 0;
            return result;
        };
        const Load once = load(1);
        const Load many = load(50);
        // The content, the form once, the image once (its second draw shares
        // the picture of the first), the two nesting forms.
        QCOMPARE(once.decoded, std::int64_t(5));
        QCOMPARE(many.decoded, once.decoded);
        QCOMPARE(many.parsed, once.parsed);
        QCOMPARE(once.paths, 1);
        QCOMPARE(many.paths, 50);
    }

    // A field with many widget kids (a radio group, a text field shown on
    // every page) is parsed once for them all, as a widget that is a field
    // of its own is parsed once: a found fault parsed the parent, its whole
    // /Kids and /Opt, several times for every kid and kept a copy of its
    // /Opt with each (6,000 kids took minutes and gigabytes). The kids read
    // the parent's entries and share one kept copy of them.
    void fieldParsedOnceForItsKids_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("widget");
        QTest::addColumn<int>("kind");
        QTest::newRow("radio group with /Opt")
            << QByteArray("/FT /Btn /Ff 49152 /V /k1 /Opt [OPT]")
            << QByteArray("/AP << /N << /kK 4 0 R /Off 4 0 R >> >> /AS /Off")
            << int(pdf_field_prop_t::KindRadioButton);
        QTest::newRow("text field") << QByteArray("/FT /Tx /V (typed) /DV (first) /MaxLen 9") << QByteArray()
                                    << int(pdf_field_prop_t::KindTextField);
        QTest::newRow("combo box") << QByteArray("/FT /Ch /Ff 131072 /Opt [OPT] /V (o2) /DV (o1)") << QByteArray()
                                   << int(pdf_field_prop_t::KindComboBox);
    }

    void fieldParsedOnceForItsKids()
    {
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, widget);
        QFETCH(int, kind);
        constexpr int kKids = 40;
        QByteArray opt;
        for (int k = 0; k < kKids; ++k)
            opt += "(o" + QByteArray::number(k) + ") ";
        field.replace("OPT", opt);
        struct Load {
            std::int64_t parsed = 0;
            QList<pdf_field_prop_t> fields;
        };
        // Objects: catalog, pages, page, an appearance, the parent (unused
        // when every widget is a field of its own), then the widgets.
        auto load = [&](bool oneParent) {
            QByteArray annots, fields;
            QList<QByteArray> objects{"", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "",
                                      pdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 9 9]", "0 g"), ""};
            for (int k = 0; k < kKids; ++k) {
                const QByteArray number = QByteArray::number(objects.size() + 1);
                const int y = 10 + 15 * k;
                QByteArray entries = QByteArray(widget).replace("kK", "k" + QByteArray::number(k));
                entries += oneParent ? QByteArray("/Parent 5 0 R") : "/T (f" + QByteArray::number(k) + ") " + field;
                objects << "<< /Type /Annot /Subtype /Widget /P 3 0 R /Rect [10 " + QByteArray::number(y) + " 100 "
                               + QByteArray::number(y + 10) + "] " + entries + " >>";
                annots += number + " 0 R ";
                if (!oneParent)
                    fields += number + " 0 R ";
            }
            objects[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + (oneParent ? "5 0 R" : fields)
                         + "] /DA (/Helv 0 Tf 0 g) >> >>";
            objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 700] /Annots [" + annots + "] >>";
            objects[4] = "<< /T (shared) " + field + " /Kids [" + annots + "] >>";
            const QString file =
                writePdfObjects(QStringLiteral("field-kids-%1-%2.pdf").arg(kind).arg(oneParent), objects);
            const CountedLoad counted = countedLoad(file);
            Load result{counted.parsed, {}};
            for (const PdfShape& s : counted.shapes)
                if (s.interactive)
                    result.fields << *s.props;
            return result;
        };
        const Load own = load(false);
        const Load kids = load(true);
        QCOMPARE(own.fields.size(), kKids);
        QCOMPARE(kids.fields.size(), kKids);
        // The parent twice more than the widgets that are fields of their
        // own: once for the form's tree at the open, once for the pages.
        QVERIFY2(kids.parsed <= own.parsed + 2,
                 qPrintable(QStringLiteral("%1 parses against %2").arg(kids.parsed).arg(own.parsed)));
        std::set<const void*> keptCopies;
        for (const pdf_field_prop_t& f : kids.fields) {
            QCOMPARE(f.kind, kind);
            QCOMPARE(f.name, QStringLiteral("shared"));
            QVERIFY(f.asRead && f.asRead->fieldEntries);
            QCOMPARE(f.asRead->fieldObject, 5);
            keptCopies.insert(f.asRead->fieldEntries.get());
            if (kind == pdf_field_prop_t::KindComboBox) {
                QCOMPARE(f.items.size(), kKids);
                QCOMPARE(f.value, QStringLiteral("o2"));
            }
        }
        QCOMPARE(keptCopies.size(), std::size_t(1));
    }

    // The form's own entries (its /DA, which every widget without one takes)
    // are read once per load: a found fault parsed the whole /AcroForm, its
    // /Fields of thousands of references, again for each such widget. A form
    // whose widgets have no /DA parses no more than one whose widgets each
    // have one, and they take the form's.
    void formEntriesParsedOnce()
    {
        constexpr int kWidgets = 60;
        auto load = [&](bool ownDa) {
            // Objects: catalog, pages, page, the form, then the widgets.
            QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "", ""};
            QByteArray refs;
            for (int k = 0; k < kWidgets; ++k) {
                const int y = 10 + 11 * k;
                refs += QByteArray::number(objects.size() + 1) + " 0 R ";
                objects << "<< /Type /Annot /Subtype /Widget /FT /Tx /T (t" + QByteArray::number(k) + ") /Rect [10 "
                               + QByteArray::number(y) + " 100 " + QByteArray::number(y + 10) + "]"
                               + (ownDa ? " /DA (/Helv 9 Tf 0 0 1 rg)" : "") + " >>";
            }
            objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 700] /Annots [" + refs + "] >>";
            objects[3] = "<< /Fields [" + refs + "] /DA (/Helv 9 Tf 0 0 1 rg) >>";
            return countedLoad(writePdfObjects(QStringLiteral("form-da-%1.pdf").arg(ownDa), objects));
        };
        const CountedLoad own = load(true);
        const CountedLoad formDa = load(false);
        QVERIFY2(formDa.parsed <= own.parsed,
                 qPrintable(QStringLiteral("%1 parses against %2").arg(formDa.parsed).arg(own.parsed)));
        int fields = 0;
        for (const PdfShape& s : formDa.shapes) {
            if (!s.interactive)
                continue;
            ++fields;
            QCOMPARE(s.props->fontSize, 9);
            QCOMPARE(s.props->textColor, QColor(0, 0, 255));
        }
        QCOMPARE(fields, kWidgets);
    }
};

QTEST_MAIN(TstHostileWork)
#include "tst_hostile_work.moc"
