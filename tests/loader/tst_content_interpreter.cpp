// The content interpreter run over small content strings into a one-page
// document: what becomes a Path object, with which colour, pen and clip, and
// where a run is abandoned.
#include "ContentLexer.h"
#include "ContentRun.h"
#include "ImageFixtures.h"
#include "DocPage.h"
#include "Document.h"
#include "InterpreterState.h"
#include "QPDFParser.h"
#include "SplashQPainter.h"

#include <QtTest>

#include <memory>

// Feeds short content strings to the content interpreter and checks the shapes that end up on the
// page. The drawing tests go through run(), which builds a document, loader and interpreter state
// of its own, so nothing carries over from one row to the next. Colours, pens and clips are read
// back from the shapes, while the result code tells whether the run was abandoned. Two tests skip
// run(): the keyword test calls the lexer directly, and the rotation test calls a static function
// of the parser.
class TstContentInterpreter : public QObject {
    Q_OBJECT

    // Runs `content` on a fresh 200 x 200 page; the run's result in *result.
    static QList<PdfShape> run(const QByteArray& content, int* result = nullptr, PdfObject* resources = nullptr)
    {
        Document doc(nullptr, 400, 400, QString());
        doc.insertPage(200, 200, 0, 0, 200, 200, -1);
        QPDFParser loader(nullptr, 0);
        // The loader draws into this document's model, so it is set before the device begins a
        // page.
        loader.setDocument(doc.model());
        loader.device()->beginPage(200, 200, 0);
        loader.device()->clearObjects(0);
        InterpreterState* state = create_interpreter_state(&loader, nullptr, matrix_identity);
        ContentCursor cursor;
        // The cursor points into `content` without copying it, so `content` must stay alive and
        // unchanged during the run.
        cursor.data = content.constData();
        cursor.length = int(content.size());
        // The result is held back until the state is destroyed, so an abandoned run is cleaned up
        // in the same way as a complete one.
        const int r = run_content_buffer(&loader, state, resources, nullptr, cursor);
        // This has to come before the clip depth is read, since destroying the state closes clips
        // that the content left open.
        destroy_interpreter_state(&loader, state);
        if (result)
            *result = r;
        // Every clip the content opened is closed again by the end of the run.
        if (loader.device()->clipDepth() != 0)
            qWarning("device clips left open");
        loader.device()->endPage();
        // The list is returned by value, so the shapes outlive the local document.
        return doc.page(0)->model().shapes;
    }

    // Builds `n` operands, each followed by a space, so that an operator appended directly
    // afterwards is still a word of its own.
    static QByteArray numbers(int n)
    {
        QByteArray s;
        for (int i = 0; i < n; ++i)
            s += "1 ";
        return s;
    }

private slots:
    // Words are told apart exactly: the object keywords, and operators or
    // near misses that share a first letter with one of them.
    void keywordKinds_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<int>("kind");
        // The near misses guard against matching by first letter or prefix: "truer" is longer than
        // a keyword, "endstrea" is shorter, and "Xref" differs only in case.
        const struct {
            const char* word;
            int kind;
        } rows[] = {
            {"R", TokR}, {"true", TokTrue}, {"false", TokFalse}, {"null", TokNull}, {"obj", TokObj},
            {"endobj", TokEndobj}, {"stream", TokStream}, {"endstream", TokEndstream}, {"xref", TokXref},
            {"trailer", TokTrailer}, {"startxref", TokStartxref}, {"RG", TokKeyword}, {"f", TokKeyword},
            {"f*", TokKeyword}, {"n", TokKeyword}, {"s", TokKeyword}, {"scn", TokKeyword}, {"t", TokKeyword},
            {"truer", TokKeyword}, {"endstrea", TokKeyword}, {"endobjx", TokKeyword}, {"Xref", TokKeyword},
            {"ET", TokKeyword}, {"Tj", TokKeyword}, {"q", TokKeyword},
        };
        for (const auto& r : rows)
            QTest::newRow(r.word) << QByteArray(r.word) << r.kind;
    }
    void keywordKinds()
    {
        QFETCH(QByteArray, word);
        QFETCH(int, kind);
        ContentCursor cursor;
        cursor.data = word.constData();
        cursor.length = int(word.size());
        char buffer[64];
        int got = -1;
        int length = 0;
        // Each word is the whole input, so the token is ended by the end of the data and not by a
        // space. The buffer is then read as a C string, which relies on the lexer writing the
        // final zero.
        QCOMPARE(ContentLexer::nextToken(cursor, buffer, int(sizeof buffer), &got, &length), 0);
        QCOMPARE(got, kind);
        QCOMPARE(QByteArray(buffer), word);
    }

    void objectCount_data()
    {
        // `objects` counts the shapes on the page and `result` is what run_content_buffer
        // returned. They are separate because an abandoned run keeps the shapes it made before it
        // stopped.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("objects");
        QTest::addColumn<int>("result");
        QTest::newRow("fill and stroke") << QByteArray("0 0 10 10 re f 0 0 m 10 10 l S") << 2 << 0;
        // One path painted by B becomes two shapes, so a count of 2 does not mean two paths.
        QTest::newRow("B gives fill then stroke") << QByteArray("0 0 10 10 re B") << 2 << 0;
        QTest::newRow("n paints nothing") << QByteArray("0 0 10 10 re n") << 0 << 0;
        QTest::newRow("no final line end") << QByteArray("0 0 10 10 re f") << 1 << 0;
        QTest::newRow("endstream ends the run")
            << QByteArray("0 0 10 10 re f endstream 0 0 5 5 re f") << 1 << 0;
        QTest::newRow("30 operands run") << numbers(30) + "n 0 0 10 10 re f" << 1 << 0;
        // One operand past the limit of 30 ends the run before `n`, so the rectangle that follows
        // is never drawn.
        QTest::newRow("31 operands abandon") << numbers(31) + "n 0 0 10 10 re f" << 0 << -1;
        QTest::newRow("bare true abandons") << QByteArray("true 0 0 10 10 re f") << 0 << -1;
        // The rectangle before the stray bracket stays and the one after it is not reached: one
        // object, although the result is -1.
        QTest::newRow("stray ) abandons") << QByteArray("0 0 10 10 re f ) 0 0 5 5 re f") << 1 << -1;
        // BDCX begins like the real operator BDC but must not be taken for it.
        QTest::newRow("unknown and long keywords do nothing")
            << QByteArray("foo BDCX 0 0 10 10 re f") << 1 << 0;
        QTest::newRow("marked content with a dictionary")
            << QByteArray("/P <</MCID 0>> BDC 0 0 10 10 re f EMC") << 1 << 0;
        QTest::newRow("text operators are stepped over")
            << QByteArray("BT /F1 12 Tf 10 10 Td [(A) -500 (B)] TJ (C) Tj ET 0 0 10 10 re f") << 1 << 0;
        // The all-zero matrix maps every point to the same place, so the line has no extent and
        // makes no shape. The run itself still succeeds.
        QTest::newRow("degenerate matrix skips the stroke")
            << QByteArray("0 0 0 0 0 0 cm 0 0 m 10 10 l S") << 0 << 0;
        // Inline images (one Image object each) end at EI followed by white
        // space, a delimiter or the end of the data.
        QTest::newRow("EI then LF") << QByteArray("BI /W 2 /H 2 /BPC 8 /CS /G ID abcd\nEI\n0 0 10 10 re f") << 2 << 0;
        QTest::newRow("EI then CR") << QByteArray("BI /W 2 /H 2 /BPC 8 /CS /G ID abcd\nEI\r0 0 10 10 re f") << 2 << 0;
        // The slash that ends EI is also the start of the name /x, so it has to be left for the
        // next token.
        QTest::newRow("EI then delimiter") << QByteArray("BI /W 2 /H 2 /BPC 8 /CS /G ID abcdEI/x gs 0 0 10 10 re f") << 2 << 0;
        // The first EI is followed by x, so it belongs to the image data; only the EI with a space
        // after it ends the image.
        QTest::newRow("EIx inside the data") << QByteArray("BI /W 2 /H 2 /BPC 8 /CS /G ID aEIxd EI 0 0 10 10 re f") << 2 << 0;
        // No byte follows EI here, so looking at the next character must stop at the end of the
        // data.
        QTest::newRow("EI at the end") << QByteArray("0 0 10 10 re f BI /W 1 /H 1 /BPC 8 /CS /G ID aEI") << 2 << 0;
        // The data ends inside the image's dictionary: no image is made, the earlier rectangle
        // stays and the run counts as a success.
        QTest::newRow("BI without ID") << QByteArray("0 0 10 10 re f BI /W 1") << 1 << 0;
    }

    void objectCount()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, objects);
        QFETCH(int, result);
        // 99 is neither of the expected results, 0 and -1, so a result that was never written
        // would fail the check.
        int r = 99;
        // The run has to happen first, as it fills `r` for the comparison below.
        QCOMPARE(run(content, &r).size(), objects);
        QCOMPARE(r, result);
    }

    // Array operands nested past the bound abandon the run; a modest depth
    // is read.
    void operandNesting_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("objects");
        QTest::newRow("10 deep") << 10 << 1;
        // 64 levels are the deepest that are read; the next row, one deeper, is abandoned.
        QTest::newRow("64 deep") << 64 << 1;
        QTest::newRow("65 deep") << 65 << 0;
        // Far past the bound: a reader that recursed once for each bracket without a limit could
        // exhaust the stack here.
        QTest::newRow("100000 deep") << 100000 << 0;
    }

    void operandNesting()
    {
        QFETCH(int, depth);
        QFETCH(int, objects);
        // Depth 2 gives "[[]] 0 d 0 0 10 10 re f". The rectangle comes after the array, so it
        // appears only if the array was read and the run went on.
        const QByteArray content = QByteArray(depth, '[') + QByteArray(depth, ']') + " 0 d 0 0 10 10 re f";
        QCOMPARE(run(content).size(), objects);
    }

    // Inside a text object an array operand keeps its meaning for its own
    // operator: the dash stays a dash.
    void dashInsideText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("penStyle");
        QTest::newRow("solid") << QByteArray("0 0 m 10 0 l S") << int(Qt::SolidLine);
        // A dash array is not carried over as a pattern; the pen only becomes a dotted one,
        // whatever the lengths.
        QTest::newRow("dash") << QByteArray("[3 2] 0 d 0 0 m 10 0 l S") << int(Qt::DotLine);
        // Arrays inside BT and ET are usually the operand of TJ, but this one belongs to `d` and
        // must still reach the pen after ET.
        QTest::newRow("dash inside BT") << QByteArray("BT [3 2] 0 d ET 0 0 m 10 0 l S") << int(Qt::DotLine);
        // The array is empty, yet a phase other than zero is enough to make the pen dotted.
        QTest::newRow("phase only") << QByteArray("[] 3 d 0 0 m 10 0 l S") << int(Qt::DotLine);
    }

    void dashInsideText()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, penStyle);
        const QList<PdfShape> shapes = run(content);
        QCOMPARE(shapes.size(), 1);
        QCOMPARE(int(shapes[0].pen.style()), penStyle);
    }

    void colours_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("default black") << QByteArray("0 0 10 10 re f") << QColor(0, 0, 0);
        // 0.5 * 255 is 127.5 and the fraction is cut off, so the expected level is 127, not 128.
        QTest::newRow("gray 0.5") << QByteArray("0.5 g 0 0 10 10 re f") << QColor(127, 127, 127);
        QTest::newRow("rgb") << QByteArray("1 0 0 rg 0 0 10 10 re f") << QColor(255, 0, 0);
        // Full black ink does not become 0, 0, 0 on screen; the row pins the exact result of the
        // CMYK conversion.
        QTest::newRow("cmyk black") << QByteArray("0 0 0 1 k 0 0 10 10 re f") << QColor(35, 31, 32);
        // 2 is limited to 1 and gives 255, -1 is limited to 0, and 0.5 gives 127 as in the gray
        // row.
        QTest::newRow("out of range is clamped") << QByteArray("2 -1 0.5 rg 0 0 10 10 re f") << QColor(255, 0, 127);
        // The value is far beyond the range of an int, so it has to be limited before it is turned
        // into a colour level.
        QTest::newRow("huge gray clamped") << QByteArray("99999999999 g 0 0 10 10 re f") << QColor(255, 255, 255);
        QTest::newRow("stroke colour leaves fill") << QByteArray("1 0 0 rg 0.2 G 0 0 10 10 re f") << QColor(255, 0, 0);
        // The test passes no resources, so device space names must be understood without a lookup.
        QTest::newRow("device cs") << QByteArray("/DeviceRGB cs 0 0 1 sc 0 0 10 10 re f") << QColor(0, 0, 255);
        QTest::newRow("cs without resources keeps colour") << QByteArray("0 1 0 rg /CS0 cs 0 0 10 10 re f")
                                                           << QColor(0, 255, 0);
    }

    void colours()
    {
        QFETCH(QByteArray, content);
        QFETCH(QColor, fill);
        const QList<PdfShape> shapes = run(content);
        QCOMPARE(shapes.size(), 1);
        QCOMPARE(shapes[0].brush.color(), fill);
        // A fill alone has no outline; a pen left on the shape would draw a border that the
        // content never asked for.
        QCOMPARE(shapes[0].pen.style(), Qt::NoPen);
    }

    // Colour spaces named in the resources are loaded; one that cannot be
    // loaded leaves the paint as it was.
    void namedColourSpaces_data()
    {
        QTest::addColumn<QByteArray>("space");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QColor>("fill");
        // Two entries of three bytes each: index 0 is ff0000 and index 1, the highest one, is
        // 00ff00.
        const QByteArray indexed = "[/Indexed /DeviceRGB 1 <ff0000 00ff00>]";
        QTest::newRow("indexed entry 0") << indexed << QByteArray("/CS0 cs 0 sc") << QColor(255, 0, 0);
        // Index 1 equals the highest index of the table, so it picks the last entry, green.
        QTest::newRow("indexed past hival") << indexed << QByteArray("/CS0 cs 1 sc") << QColor(0, 255, 0);
        QTest::newRow("CalRGB") << QByteArray("[/CalRGB << /WhitePoint [1 1 1] >>]") << QByteArray("/CS0 cs 0 0 1 sc")
                                << QColor(0, 0, 255);
        QTest::newRow("string names a device space") << QByteArray("[(DeviceRGB)]")
                                                     << QByteArray("/CS0 cs 1 1 0 sc") << QColor(255, 255, 0);
        // A Pattern space with an underlying space takes plain components for the latter, so 1 0 0
        // is read as RGB red.
        QTest::newRow("Pattern over RGB") << QByteArray("[/Pattern /DeviceRGB]") << QByteArray("/CS0 cs 1 0 0 sc")
                                          << QColor(255, 0, 0);
        // With exponent 1 the function gives C0 + t * (C1 - C0). Tint 1 gives 0 0 0 in the
        // alternate DeviceRGB, which is black.
        QTest::newRow("Separation through its alternate")
            << QByteArray("[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /N 1 /C0 [1 1 1] /C1 [0 0 0] >>]")
            << QByteArray("/CS0 cs 1 sc") << QColor(0, 0, 0);
        // Tint 0 gives C0, no ink in any of the four channels, and that converts to white.
        QTest::newRow("DeviceN of one through CMYK")
            << QByteArray("[/DeviceN [/K] /DeviceCMYK << /FunctionType 2 /Domain [0 1] /N 1 /C0 [0 0 0 0] /C1 [0 0 0 1] >>]")
            << QByteArray("/CS0 cs 0 sc") << QColor(255, 255, 255);
        // The function has neither /Domain nor /N and cannot be loaded. The content sets no colour
        // after `cs`, so the green from `rg` must still be in force.
        QTest::newRow("Separation without a tint transform fails, paint kept")
            << QByteArray("[/Separation /Spot /DeviceCMYK << /FunctionType 2 >>]")
            << QByteArray("0 1 0 rg /CS0 cs") << QColor(0, 255, 0);
        QTest::newRow("bare CalRGB fails, paint kept") << QByteArray("/CalRGB")
                                                       << QByteArray("0 1 0 rg /CS0 cs") << QColor(0, 255, 0);
        QTest::newRow("DeviceN of 33 fails, paint kept")
            << "[/DeviceN [" + QByteArray("/A ").repeated(33) + "] /DeviceCMYK << >>]"
            << QByteArray("0 1 0 rg /CS0 cs") << QColor(0, 255, 0);
    }

    void namedColourSpaces()
    {
        QFETCH(QByteArray, space);
        QFETCH(QByteArray, content);
        QFETCH(QColor, fill);
        // The tree is owned here and lent to run() as a raw pointer, so it has to live until the
        // run ends.
        std::unique_ptr<PdfObject> resources(parsePdf("/ColorSpace << /CS0 " + space + " >>"));
        QVERIFY(resources);
        // The fill is appended to each row's content, so the shape shows whichever paint is in
        // force after the row's operators.
        const QList<PdfShape> shapes = run(content + " 0 0 10 10 re f", nullptr, resources.get());
        QCOMPARE(shapes.size(), 1);
        QCOMPARE(shapes[0].brush.color(), fill);
    }

    // An ICCBased space is its /N's device space: /CS0 cs 1 0 0 sc is red.
    void iccBasedNamedSpace()
    {
        std::unique_ptr<PdfObject> resources(parsePdf("/ColorSpace << >>"));
        auto* table = static_cast<PdfDictionary*>(GetDictValue(resources.get(), "ColorSpace"));
        auto* space = new PdfArray;
        space->Append(new PdfName("ICCBased"));
        // The stream data is not a real ICC profile, so the number of components can only come
        // from /N.
        space->Append(imageStream("/N 3", QByteArray("profile")));
        table->Set("CS0", space);
        const QList<PdfShape> shapes = run("0 1 0 rg /CS0 cs 1 0 0 sc 0 0 10 10 re f", nullptr, resources.get());
        QCOMPARE(shapes.size(), 1);
        QCOMPARE(shapes[0].brush.color(), QColor(255, 0, 0));
    }

    // A q refused at the top of the stack has its Q ignored too, so every
    // other Q still restores its own state.
    void saveOverflowBalanced()
    {
        // The 63 saves fill the stack with red. The next q is refused, so blue replaces green at
        // the same level, and its Q is ignored: the first rectangle is blue. The Q after it
        // restores red, and the last 62 empty the stack. If the refused q's Q were obeyed, the
        // first rectangle would already be red.
        const QByteArray content = "1 0 0 rg " + QByteArray("q ").repeated(63)
                                   + "0 1 0 rg q 0 0 1 rg Q 0 0 10 10 re f Q 0 0 10 10 re f "
                                   + QByteArray("Q ").repeated(62) + "0 0 10 10 re f";
        const QList<PdfShape> shapes = run(content);
        QCOMPARE(shapes.size(), 3);
        QCOMPARE(shapes[0].brush.color(), QColor(0, 0, 255));
        QCOMPARE(shapes[1].brush.color(), QColor(255, 0, 0));
        QCOMPARE(shapes[2].brush.color(), QColor(255, 0, 0));
    }

    // A clip applies until its Q; nested clips intersect.
    void clipsFollowQ()
    {
        const QList<PdfShape> shapes = run("q 10 10 50 50 re W n q 30 30 100 100 re W n 0 0 200 200 re f Q "
                                           "0 0 200 200 re f Q 0 0 200 200 re f");
        QCOMPARE(shapes.size(), 3);
        // The clips cover 10..60 and 30..130 on both axes and so share 30..60. Shapes have y
        // pointing down on a page 200 high, which puts the top edge at 200 - 60 = 140.
        QCOMPARE(shapes[0].unzoomedClipPath.boundingRect(), QRectF(30, 140, 30, 30));
        // The inner Q brings back the outer clip alone: 10..60, again with its top at 140.
        QCOMPARE(shapes[1].unzoomedClipPath.boundingRect(), QRectF(10, 140, 50, 50));
        QVERIFY(shapes[2].unzoomedClipPath.isEmpty());
    }

    // A clip left open at the end of the content is closed by the state's
    // destruction (run() warns otherwise); disjoint clips leave nothing to
    // draw as an object.
    void clipLeftOpenAndDisjoint()
    {
        QCOMPARE(run("q q 0 0 10 10 re W n").size(), 0);
        QCOMPARE(run("0 0 10 10 re W n 50 50 10 10 re W n 0 0 100 100 re f").size(), 0);
    }

    void strokePen_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("join");
        QTest::newRow("default") << QByteArray("0 0 m 10 0 l S") << 1.0 << int(Qt::FlatCap) << int(Qt::MiterJoin);
        // The default line width of 1 is multiplied by the matrix scale of 2.
        QTest::newRow("scaled by ctm") << QByteArray("2 0 0 2 0 0 cm 0 0 m 10 0 l S") << 2.0 << int(Qt::FlatCap) << int(Qt::MiterJoin);
        // The join 1.7 is cut to 1, a round join; rounding it would give 2, a bevel.
        QTest::newRow("caps and join") << QByteArray("3 w 2 J 1.7 j 0 0 m 10 0 l S") << 3.0 << int(Qt::SquareCap) << int(Qt::RoundJoin);
        // A very thin line gets width 0, which Qt draws one pixel wide at any zoom.
        QTest::newRow("hairline is cosmetic") << QByteArray("0.004 w 0 0 m 10 0 l S") << 0.0 << int(Qt::FlatCap) << int(Qt::MiterJoin);
        QTest::newRow("zero width is cosmetic") << QByteArray("0 w 4 0 0 4 0 0 cm 0 0 m 10 0 l S") << 0.0 << int(Qt::FlatCap) << int(Qt::MiterJoin);
    }

    void strokePen()
    {
        QFETCH(QByteArray, content);
        QFETCH(double, width);
        QFETCH(int, cap);
        QFETCH(int, join);
        const QList<PdfShape> shapes = run(content);
        QCOMPARE(shapes.size(), 1);
        // The counterpart of the fill check in colours(): a stroked path must not be filled as
        // well.
        QVERIFY(shapes[0].brush.style() == Qt::NoBrush);
        // The comparison of doubles is relative, so an expected width of 0 is met only by exactly
        // 0, not by a small remainder.
        QCOMPARE(shapes[0].pen.widthF(), width);
        QCOMPARE(int(shapes[0].pen.capStyle()), cap);
        QCOMPARE(int(shapes[0].pen.joinStyle()), join);
    }

    void rotationNormalised_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::addColumn<int>("expected");
        QTest::newRow("0") << 0 << 0;
        // Negative angles wrap upwards: -90 + 360 = 270.
        QTest::newRow("-90") << -90 << 270;
        QTest::newRow("360") << 360 << 0;
        QTest::newRow("450") << 450 << 90;
        QTest::newRow("-450") << -450 << 270;
        // Angles between quarter turns drop to the multiple of 90 below them, so 91 gives 90.
        QTest::newRow("91") << 91 << 90;
        // The smallest int cannot be negated without overflow. Its remainder by 360 is -128, which
        // wraps to 232 and drops to 180.
        QTest::newRow("int min") << int(INT_MIN) << 180;
    }

    void rotationNormalised()
    {
        QFETCH(int, rotate);
        QFETCH(int, expected);
        QCOMPARE(QPDFParser::normaliseRotation(rotate), expected);
    }
};

QTEST_MAIN(TstContentInterpreter)
#include "tst_content_interpreter.moc"
