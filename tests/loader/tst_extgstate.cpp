// Extended graphics states: which entries of a gs dictionary reach the
// graphics state, in which order a failing entry stops the rest, and that
// the alphas reach the page objects and end with their Q.
#include "ContentRun.h"
#include "DocPage.h"
#include "Document.h"
#include "ExtGState.h"
#include "ImageFixtures.h"
#include "InterpreterState.h"
#include "OnePagePdf.h"
#include "QPDFParser.h"
#include "SplashQPainter.h"
#include "XObjects.h"
#include "render_compare.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A state on a loader without a file; destroyed with its loader.
struct Interp {
    QPDFParser loader{nullptr, 0};
    InterpreterState* state = create_interpreter_state(&loader, nullptr, matrix_identity);
    ~Interp() { destroy_interpreter_state(&loader, state); }
    GraphicsState& gs() { return state->gs(); }
    int apply(PdfObject* dict) { return apply_extgstate(&loader, state, nullptr, dict); }
};

QByteArray repeated(const char* item, int n)
{
    QByteArray s;
    for (int i = 0; i < n; ++i)
        s += item;
    return s;
}

} // namespace

class TstExtGState : public QObject {
    Q_OBJECT
private slots:
    void entries_data()
    {
        QTest::addColumn<QByteArray>("dict");
        QTest::addColumn<int>("result");
        QTest::addColumn<double>("lineWidth");
        QTest::addColumn<int>("dashCount");
        QTest::addColumn<double>("firstDash");
        QTest::addColumn<double>("phase");
        QTest::addColumn<double>("strokeAlpha");
        QTest::addColumn<double>("fillAlpha");
        QTest::addColumn<int>("blend");
        QTest::newRow("width and dash") << QByteArray("/LW 2 /D [[3] 0]") << 0 << 2.0 << 1 << 3.0 << 0.0 << 1.0 << 1.0 << 0;
        QTest::newRow("dash phase") << QByteArray("/D [[4 2] 7]") << 0 << 1.0 << 2 << 4.0 << 7.0 << 1.0 << 1.0 << 0;
        QTest::newRow("40 dashes keep 32") << "/D [[" + repeated("2 ", 40) + "] 0]" << 0 << 1.0 << 32 << 2.0 << 0.0 << 1.0 << 1.0 << 0;
        QTest::newRow("empty dash is solid") << QByteArray("/D [[] 0]") << 0 << 1.0 << 0 << 0.0 << 0.0 << 1.0 << 1.0 << 0;
        QTest::newRow("dash not an array pair fails") << QByteArray("/D [[3]]") << -1 << 1.0 << 0 << 0.0 << 0.0 << 1.0 << 1.0 << 0;
        QTest::newRow("alphas") << QByteArray("/CA 0.25 /ca 0.5") << 0 << 1.0 << 0 << 0.0 << 0.0 << 0.25 << 0.5 << 0;
        QTest::newRow("alphas clamped") << QByteArray("/CA 1.7 /ca -0.2") << 0 << 1.0 << 0 << 0.0 << 0.0 << 1.0 << 0.0 << 0;
        QTest::newRow("blend name") << QByteArray("/BM /Multiply") << 0 << 1.0 << 0 << 0.0 << 0.0 << 1.0 << 1.0 << 1;
        QTest::newRow("blend array takes its first")
            << QByteArray("/BM [/Luminosity /Normal]") << 0 << 1.0 << 0 << 0.0 << 0.0 << 1.0 << 1.0 << 15;
        QTest::newRow("blend names are case-sensitive")
            << QByteArray("/BM /multiply") << 0 << 1.0 << 0 << 0.0 << 0.0 << 1.0 << 1.0 << 0;
        // Keys apply in order (CA, D, LW): the failing D stops LW, CA stays.
        QTest::newRow("failure stops later keys")
            << QByteArray("/CA 0.5 /D 5 /LW 3") << -1 << 1.0 << 0 << 0.0 << 0.0 << 0.5 << 1.0 << 0;
        QTest::newRow("font without size fails") << QByteArray("/Font [<< /Type /Font >>]") << -1 << 1.0 << 0 << 0.0
                                                 << 0.0 << 1.0 << 1.0 << 0;
        QTest::newRow("unknown keys ignored") << QByteArray("/Type /ExtGState /OP true /SA true /TR /Identity")
                                              << 0 << 1.0 << 0 << 0.0 << 0.0 << 1.0 << 1.0 << 0;
    }

    void entries()
    {
        QFETCH(QByteArray, dict);
        QFETCH(int, result);
        QFETCH(double, lineWidth);
        QFETCH(int, dashCount);
        QFETCH(double, firstDash);
        QFETCH(double, phase);
        QFETCH(double, strokeAlpha);
        QFETCH(double, fillAlpha);
        QFETCH(int, blend);
        std::unique_ptr<PdfObject> d(parsePdf(dict));
        QVERIFY(d);
        Interp in;
        QCOMPARE(in.apply(d.get()), result);
        const GraphicsState& g = in.gs();
        QCOMPARE(double(g.strokeStyle.line_width), lineWidth);
        QCOMPARE(g.strokeStyle.dash_count, dashCount);
        if (dashCount > 0)
            QCOMPARE(double(g.strokeStyle.dashes[0]), firstDash);
        QCOMPARE(double(g.strokeStyle.dash_phase), phase);
        QCOMPARE(double(g.strokePaint.alpha), strokeAlpha);
        QCOMPARE(double(g.fillPaint.alpha), fillAlpha);
        QCOMPARE(g.blendMode, blend);
    }

    // A soft-mask dictionary loads its group and records its kind and
    // backdrop (as many components as the group's space has); /None clears
    // it, another name keeps it; no /G fails.
    void softMask_data()
    {
        QTest::addColumn<QByteArray>("groupDict");
        QTest::addColumn<QByteArray>("maskEntries");
        QTest::addColumn<int>("luminosity");
        QTest::addColumn<QList<double>>("backdrop");
        QTest::newRow("luminosity over RGB")
            << QByteArray("/BBox [0 0 10 10] /Group << /S /Transparency /CS /DeviceRGB >>")
            << QByteArray("/S /Luminosity /BC [0.2 0.3 0.4]") << 1 << QList<double>{0.2, 0.3, 0.4};
        QTest::newRow("gray when the group names no space")
            << QByteArray("/BBox [0 0 10 10] /Group << /S /Transparency >>")
            << QByteArray("/S /Luminosity /BC [0.2 0.3 0.4]") << 1 << QList<double>{0.2, 0.0, 0.0};
        QTest::newRow("alpha mask, no backdrop") << QByteArray("/BBox [0 0 10 10]") << QByteArray("/S /Alpha") << 0
                                                 << QList<double>{0.0, 0.0, 0.0};
    }

    void softMask()
    {
        QFETCH(QByteArray, groupDict);
        QFETCH(QByteArray, maskEntries);
        QFETCH(int, luminosity);
        QFETCH(QList<double>, backdrop);
        std::unique_ptr<PdfObject> gs(parsePdf("/SMask << " + maskEntries + " >>"));
        auto* mask = static_cast<PdfDictionary*>(GetDictValue(gs.get(), "SMask"));
        mask->Set("G", imageStream(groupDict, "0 0 10 10 re f"));
        Interp in;
        in.gs().transformation = matrix{2, 0, 0, 2, 5, 5};
        QCOMPARE(in.apply(gs.get()), 0);
        const GraphicsState& g = in.gs();
        QVERIFY(g.softMask);
        QCOMPARE(g.softMaskLuminosity, luminosity);
        QCOMPARE(g.softMaskMatrix.a, 2.0f);
        QCOMPARE(g.softMaskMatrix.e, 5.0f);
        for (int i = 0; i < backdrop.size(); ++i)
            QCOMPARE(double(g.softMaskBackdrop[i]), double(float(backdrop[i])));

        // q keeps the mask for the saved state, Q gives it back; then /Foo
        // leaves it and /None clears it.
        FormXObject* form = g.softMask;
        const int refs = form->references;
        run_cmd_q(&in.loader, in.state);
        QCOMPARE(form->references, refs + 1);
        run_cmd_Q(&in.loader, in.state);
        QCOMPARE(form->references, refs);
        std::unique_ptr<PdfObject> foo(parsePdf("/SMask /Foo"));
        QCOMPARE(in.apply(foo.get()), 0);
        QCOMPARE(in.gs().softMask, form);
        std::unique_ptr<PdfObject> none(parsePdf("/SMask /None"));
        QCOMPARE(in.apply(none.get()), 0);
        QVERIFY(!in.gs().softMask);
    }

    void softMaskWithoutGroupFails()
    {
        std::unique_ptr<PdfObject> gs(parsePdf("/SMask << /S /Luminosity >>"));
        Interp in;
        QCOMPARE(in.apply(gs.get()), -1);
        QVERIFY(!in.gs().softMask);
    }

    // Through the operator: the alphas reach the objects drawn after gs and
    // end at the Q of their q; a name the resources lack changes nothing.
    void alphaReachesObjects()
    {
        Document doc(nullptr, 400, 400, QString());
        doc.insertPage(200, 200, 0, 0, 200, 200, -1);
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        loader.device()->beginPage(200, 200, 0);
        loader.device()->clearObjects(0);
        std::unique_ptr<PdfObject> resources(
            parsePdf("/ExtGState << /Half << /ca 0.5 /CA 0.25 /LW 4 >> >>"));
        InterpreterState* state = create_interpreter_state(&loader, nullptr, matrix_identity);
        const QByteArray content = "q /Half gs 0 0 10 10 re f 0 0 m 10 0 l S Q 0 0 10 10 re f /Missing gs 0 0 5 5 re f";
        ContentCursor cursor;
        cursor.data = content.constData();
        cursor.length = int(content.size());
        QCOMPARE(run_content_buffer(&loader, state, resources.get(), nullptr, cursor), 0);
        destroy_interpreter_state(&loader, state);
        loader.device()->endPage();
        const QList<PdfShape>& shapes = doc.page(0)->model().shapes;
        QCOMPARE(shapes.size(), 4);
        // Half and a quarter of 255, to the byte.
        QVERIFY(qAbs(shapes[0].brush.color().alpha() - 128) <= 1);
        QVERIFY(qAbs(shapes[1].pen.color().alpha() - 64) <= 1);
        QCOMPARE(shapes[1].pen.widthF(), 4.0);
        QCOMPARE(shapes[2].brush.color().alpha(), 255);
        QCOMPARE(shapes[3].brush.color().alpha(), 255);
    }

    // A dictionary given by reference is parsed once and kept by its object
    // number: every page and every use of it, under either name a page gives
    // it, applies the same alphas, and two dictionaries never stand in for
    // each other.
    void sharedDictionariesApplyOnEveryPage()
    {
        const int pages = 3;
        // Object 5 halves the fill, object 6 quarters it. Pages 1 and 3 name
        // them /A and /B; page 2 swaps the names.
        const QByteArray content = "q /A gs 0 0 10 10 re f Q 0 0 9 9 re f /B gs 0 0 8 8 re f /A gs 0 0 7 7 re f";
        QList<QByteArray> objs = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [7 0 R 8 0 R 9 0 R] /Count 3 >>",
            pdfStreamObject("", content),
            "<< /ExtGState << /A 5 0 R /B 6 0 R >> >>",
            "<< /Type /ExtGState /ca 0.5 >>",
            "<< /Type /ExtGState /ca 0.25 >>",
        };
        const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 3 0 R /Resources ";
        objs << page + "4 0 R >>" << page + "<< /ExtGState << /A 6 0 R /B 5 0 R >> >> >>" << page + "4 0 R >>";
        const QString file = writePdfObjects("shared-extgstate.pdf", objs);
        Document doc(nullptr, 400, 400, QString());
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        QCOMPARE(loader.open(file, QString()), 0);
        loader.loadPages();
        QCOMPARE(doc.pageCount(), pages);
        const int half = 128, quarter = 64;
        const QList<QList<int>> expected = {
            {half, 255, quarter, half},
            {quarter, 255, half, quarter},
            {half, 255, quarter, half},
        };
        for (int p = 0; p < pages; ++p) {
            const QList<PdfShape>& shapes = doc.page(p)->model().shapes;
            QCOMPARE(shapes.size(), 4);
            for (int i = 0; i < 4; ++i)
                QVERIFY2(qAbs(shapes[i].brush.color().alpha() - expected[p][i]) <= 1,
                         qPrintable(QStringLiteral("page %1 object %2: alpha %3").arg(p).arg(i)
                                        .arg(shapes[i].brush.color().alpha())));
        }
    }

    // A soft mask set again, on the page or on another, is the copy its
    // first setting made: one record, whether the mask is an object or a
    // dictionary written in the state; another mask is a copy of its own.
    void softMaskCopiedOncePerFile()
    {
        // /M and /N name the same group, /M as a dictionary in the state and
        // /N as object 9; /O names another group. Runs: M M N N O.
        const QByteArray run = "BT /F 12 Tf 10 %1 Td (%2) Tj ET Q ";
        QByteArray content;
        const char* const states[] = {"M", "M", "N", "N", "O"};
        for (int i = 0; i < 5; ++i)
            content += "q /" + QByteArray(states[i]) + " gs "
                       + QString::fromLatin1(run).arg(10 + 15 * i).arg(QChar('A' + i)).toLatin1();
        const QByteArray group = "/Type /XObject /Subtype /Form /BBox [0 0 100 100] "
                                 "/Group << /S /Transparency /CS /DeviceGray >> /Resources << >>";
        QList<QByteArray> objs = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [7 0 R 8 0 R] /Count 2 >>",
            pdfStreamObject("", content),
            "<< /ExtGState << /M << /SMask << /S /Luminosity /G 5 0 R >> >> /N << /SMask 9 0 R >> "
            "/O << /SMask << /S /Luminosity /G 6 0 R >> >> >> /Font << /F 10 0 R >> >>",
            pdfStreamObject(group, "1 g 0 0 100 100 re f"),
            pdfStreamObject(group, ".8 g 0 0 100 100 re f"),
        };
        const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 3 0 R "
                                "/Resources 4 0 R >>";
        objs << page << page << "<< /S /Luminosity /G 5 0 R >>"
             << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
        const QString file = writePdfObjects("shared-soft-mask.pdf", objs);
        Document doc(nullptr, 400, 400, QString());
        QPDFParser loader(nullptr, 0);
        loader.programDir = QStringLiteral(QUILL_PROGRAM_DIR);   // Helvetica's substitute
        loader.setDocument(doc.model());
        QCOMPARE(loader.open(file, QString()), 0);
        loader.loadPages();
        QCOMPARE(doc.pageCount(), 2);
        QList<const OriginalImage*> records;   // by run, page 1 then page 2
        for (int p = 0; p < 2; ++p)
            for (const PdfShape& s : doc.page(p)->model().shapes)
                if (s.type == PdfShape::Text) {
                    QVERIFY(s.softMask && s.softMask->asRead);
                    records << s.softMask->asRead.get();
                }
        QCOMPARE(records.size(), 10);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(records[5 + i], records[i]);
        QCOMPARE(records[1], records[0]);
        QCOMPARE(records[3], records[2]);
        QVERIFY(records[2] != records[0]);
        QVERIFY(records[4] != records[0] && records[4] != records[2]);
    }

    // tests/data/effects/extgstate.pdf painted against pdftoppm at 72 dpi:
    // line width, caps, dash and both alphas (page 1); a /ca 0.3 watermark
    // form whose image takes the alpha too (page 2).
    void fixtureMatchesPdftoppm_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("line style and alphas") << 1;
        QTest::newRow("watermark form with an image") << 2;
    }

    void fixtureMatchesPdftoppm()
    {
        QFETCH(int, page);
        const QString file = QStringLiteral(QUILL_TEST_DATA "/effects/extgstate.pdf");
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), file, page, 72, scratch.path());
        const QImage theirs = renderWithPdftoppm(file, page, 72, scratch.path());
        const PixelDifference d = compareGray(ours, theirs);
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= 4.0 && d.p99 <= 48, qPrintable(QStringLiteral("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
    }

    // Every state of the fixture applies, blend mode and soft mask included.
    void fixtureStatesApply()
    {
        const QString file = QStringLiteral(QUILL_TEST_DATA "/effects/extgstate.pdf");
        const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("objects"), file});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(!r.err.contains("extgstate"), r.err.constData());
    }
};

QTEST_MAIN(TstExtGState)
#include "tst_extgstate.moc"
