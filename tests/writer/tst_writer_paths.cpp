// Paths, colours and transparency as the writer puts them into a page's
// content stream (read from the page's buffer before the page ends).
#include "QPDFWriter.h"
#include "WriterScenes.h"

#include <QtTest>

// Draws small paths and sets text colours through the writer, then compares the operators that
// land in the current page's buffer. Each test builds a PageFixture, which opens a document and a
// page and remembers where the page's opening ends; added() then hands back what was written
// since, and withState() fills in the number of an alpha state object. Tests with a _data slot run
// once per row of their table. Only alphaStates goes on to end the document and look at the saved
// file.
class WriterPathsTest : public QObject {
    Q_OBJECT
private slots:
    void paintingOperator_data();
    void paintingOperator();
    void strokeAndPathText();
    void alphaStates();
    void alphaAfterClipGroup();
    void textColoursSelectTheirAlpha_data();
    void textColoursSelectTheirAlpha();
};

namespace {

// A writer on a fresh page; the content so far is the page's opening.
struct PageFixture {
    explicit PageFixture(const QString& name, int pages = 1) : writer(scratchPath(name), pages)
    {
        writer.pdfA = false;
        writer.begin(false, false, false);
        writer.newPage(0, 0, 200, 100, 0, 0, 200, 100);
        // Taken after newPage, so the operators that open the page never show up in added().
        start = writer.currentPage->bytes().size();
    }
    // What the drawing added since the page began (or since the last call).
    // The alpha state objects of this page appear as "#" in expected texts.
    QByteArray withState(QByteArray text, int index = 0) const
    {
        // Call this after the drawing: a state is listed, with its object number, once something
        // has selected it. For a missing index value() returns a default AlphaState instead of
        // asserting.
        return text.replace('#', QByteArray::number(writer.currentPage->graphicStates.value(index).object));
    }
    // Moves start to the present end, so each byte is returned once. Tests also call it and drop
    // the result to skip output they do not check.
    QByteArray added()
    {
        const QByteArray all = writer.currentPage->bytes();
        const QByteArray a = all.mid(start);
        start = all.size();
        return a;
    }
    QPDFWriter writer;
    qsizetype start = 0;
};

// The path is left open, with no line back to 1 2, so the last segment in the content is the one
// to 5 0 that paintingOperator looks for.
QPainterPath triangle(Qt::FillRule rule)
{
    QPainterPath p;
    p.setFillRule(rule);
    p.moveTo(1, 2);
    p.lineTo(3, 4);
    p.lineTo(5, 0);
    return p;
}

} // namespace

void WriterPathsTest::paintingOperator_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("brush");
    QTest::addColumn<bool>("pen");
    QTest::addColumn<bool>("evenOdd");
    QTest::addColumn<QByteArray>("ending");
    // Clip rows pass a brush and a pen, yet no colour may be written for them: W or W* sets the
    // clip and n ends the path unpainted.
    QTest::newRow("clip") << 0 << true << true << false << QByteArray("W n\n");
    QTest::newRow("clip even-odd") << 0 << true << true << true << QByteArray("W* n\n");
    QTest::newRow("fill") << 1 << true << false << false << QByteArray("f\n");
    QTest::newRow("fill even-odd") << 1 << true << false << true << QByteArray("f*\n");
    // The even-odd rule is set here and must change nothing, since a stroke fills no area and S
    // has no starred form.
    QTest::newRow("stroke") << 2 << false << true << true << QByteArray("S\n");
    QTest::newRow("fill+stroke") << 3 << true << true << false << QByteArray("B\n");
    QTest::newRow("fill+stroke even-odd") << 3 << true << true << true << QByteArray("B*\n");
    // Mode 4 takes its operator from what is present: brush and pen give B or B*, a brush alone f
    // or f*, a pen alone S, neither n.
    QTest::newRow("as drawn: both") << 4 << true << true << true << QByteArray("B*\n");
    QTest::newRow("as drawn: brush") << 4 << true << false << false << QByteArray("f\n");
    QTest::newRow("as drawn: brush even-odd") << 4 << true << false << true << QByteArray("f*\n");
    QTest::newRow("as drawn: pen") << 4 << false << true << false << QByteArray("S\n");
    QTest::newRow("as drawn: neither") << 4 << false << false << false << QByteArray("n\n");
    // An unknown mode paints nothing, but the checks in paintingOperator still expect both
    // colours, as for any mode other than 0.
    QTest::newRow("unknown mode") << 7 << true << true << false << QByteArray("n\n");
}

void WriterPathsTest::paintingOperator()
{
    QFETCH(int, mode);
    QFETCH(bool, brush);
    QFETCH(bool, pen);
    QFETCH(bool, evenOdd);
    QFETCH(QByteArray, ending);
    PageFixture f("operator.pdf");
    f.writer.drawPath(brush ? QBrush(Qt::red) : QBrush(Qt::NoBrush), pen ? QPen(Qt::blue) : QPen(Qt::NoPen),
                      triangle(evenOdd ? Qt::OddEvenFill : Qt::WindingFill), mode, false, strokeOf(1));
    const QByteArray content = f.added();
    // Compared together with the last segment, so nothing may come between the path and its
    // operator. Numbers have five decimals, but zero is a bare 0, hence "5.00000 0".
    QVERIFY2(content.endsWith("5.00000 0  l\n" + ending), content.constData());
    // Only a clip opens a group with q. It stays open here, because the argument after the mode is
    // false.
    QCOMPARE(content.startsWith("q\n"), mode == 0);
    QCOMPARE(content.contains(" scn\n"), mode != 0 && brush);
    QCOMPARE(content.contains(" SCN\n"), mode != 0 && pen);
}

void WriterPathsTest::strokeAndPathText()
{
    PageFixture f("stroke.pdf");
    QPainterPath curve;
    // QPainterPath starts with the even-odd rule, which would end the text in B* instead of B.
    curve.setFillRule(Qt::WindingFill);
    curve.moveTo(0, 0);
    curve.cubicTo(1, 2, 3, 4, 5.5, 6);
    // True after the mode adds the final Q. The stroke values come out as 2.50000 w, [3 2 1 ]0 d,
    // cap 1 J and join 2 j.
    f.writer.drawPath(QBrush(QColor(255, 0, 0)), QPen(QColor(0, 0, 255)), curve, 4, true,
                      strokeOf(2.5, 1, 2, {3, 2, 1}, 0));
    QCOMPARE(f.added(), f.withState("/GState#  gs\n"
                                     "0 0 1  SCN\n2.50000 w\n[3 2 1 ]0 d 1 J 2 j 10.00000 M "
                                     "1 0 0  scn\n"
                                     "0 0  m\n1.00000 2.00000 3.00000 4.00000 5.50000 6.00000  c\n"
                                     "B\nQ\n"));
    // A pen without dashes.
    f.writer.drawPath(Qt::NoBrush, QPen(Qt::black), curve, 4, false, strokeOf(1));
    // The empty dash array is written out, which makes the line solid even if an earlier path had
    // set dashes.
    QVERIFY(f.added().contains("[] 0 d 0 J 0 j 10.00000 M "));
}

void WriterPathsTest::alphaStates()
{
    PageFixture f("alpha.pdf", 2);
    // 128 / 255 is 0.50196, which the saved state object shows as /ca 0.501961; the opaque pen
    // gives /CA 1.000000.
    const QBrush half(QColor(0, 0, 0, 128));
    const QPen opaque(Qt::black);
    // The first painted path of the document selects its state; the same
    // alphas again select nothing.
    f.writer.drawPath(half, opaque, rectPath(0, 0, 1, 1), 4, false, strokeOf(1));
    QVERIFY(f.added().startsWith(f.withState("/GState#  gs\n")));
    f.writer.drawPath(half, opaque, rectPath(0, 0, 1, 1), 4, false, strokeOf(1));
    QVERIFY(!f.added().contains(" gs\n"));
    // Mode 0 makes the state unknown: the next path selects it again, and the
    // known pair is reused, not written twice.
    f.writer.drawPath(half, opaque, rectPath(0, 0, 1, 1), 0, false, strokeOf(1));
    // Drops the clip's output, so the next check sees only the path that follows.
    f.added();
    f.writer.drawPath(half, opaque, rectPath(0, 0, 1, 1), 4, true, strokeOf(1));
    QVERIFY(f.added().startsWith(f.withState("/GState#  gs\n")));
    QCOMPARE(f.writer.currentPage->graphicStates.size(), 1);
    QCOMPARE(f.writer.currentPage->graphicStates[0].fillAlpha, 128 / 255.0);
    // The next page makes its own object for the same pair.
    const int first = f.writer.currentPage->graphicStates[0].object;
    f.writer.newPage(0, 0, 200, 100, 0, 0, 200, 100);
    f.writer.drawPath(half, opaque, rectPath(0, 0, 1, 1), 4, false, strokeOf(1));
    QCOMPARE(f.writer.currentPage->graphicStates.size(), 1);
    const int second = f.writer.currentPage->graphicStates[0].object;
    QVERIFY(second != first);
    QVERIFY(f.writer.end());
    const QByteArray pdf = fileBytes(scratchPath("alpha.pdf"));
    // One object per page with equal values. Sharing the pair across the document would give 1
    // here.
    QCOMPARE(pdf.count("<< /Type /ExtGState /ca 0.501961 /CA 1.000000 >>"), 2);
    QVERIFY(pdf.contains(QByteArray::number(second) + " 0 obj\n<< /Type /ExtGState /ca 0.501961"));
    QVERIFY(checkXrefOffsets(pdf).isEmpty());
}

void WriterPathsTest::alphaAfterClipGroup()
{
    // A half-transparent path inside a clip group, then a half-transparent
    // path after the group's Q: the Q brought back full opacity, so the
    // second path must select its alpha again.
    PageFixture f("clipgroup.pdf");
    const QBrush half(QColor(0, 0, 255, 128));
    // Puts full opacity in effect before the clip's q, so that the later Q restores something
    // other than the half alpha.
    f.writer.drawPath(QBrush(Qt::white), Qt::NoPen, rectPath(0, 0, 10, 10), 4, false, strokeOf(1));
    f.writer.drawPath(Qt::NoBrush, Qt::NoPen, rectPath(0, 0, 5, 5), 0, false, strokeOf(1));
    f.writer.drawPath(half, Qt::NoPen, rectPath(0, 0, 10, 10), 4, true, strokeOf(1));
    // Without this, the gs written inside the group would satisfy the check below.
    f.added();
    f.writer.drawPath(half, Qt::NoPen, rectPath(0, 0, 10, 10), 4, false, strokeOf(1));
    QVERIFY(f.added().contains(" gs\n"));
}

void WriterPathsTest::textColoursSelectTheirAlpha_data()
{
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("stroke");
    QTest::addColumn<bool>("both");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("opaque fill") << QColor(255, 0, 0) << QColor() << false
                                 << QByteArray("/CSp cs 1 0 0 scn\n/GSa gs\n");
    // Setting the fill alone applies its alpha to strokes too, so this state holds 128 / 255
    // twice.
    QTest::newRow("half fill") << QColor(255, 0, 0, 128) << QColor() << false
                               << QByteArray("/CSp cs 1 0 0 scn\n/GState#  gs\n");
    QTest::newRow("opaque both") << QColor(255, 0, 0) << QColor(0, 0, 255) << true
                                 << QByteArray("/CSp cs 1 0 0 scn\n0 0 1 SCN\n/GSa gs\n");
    // One transparent colour of the two is enough to need a numbered state: fill alpha 1 and
    // stroke alpha 64 / 255, about 0.251, go into the same object.
    QTest::newRow("half stroke") << QColor(255, 0, 0) << QColor(0, 0, 255, 64) << true
                                 << QByteArray("/CSp cs 1 0 0 scn\n0 0 1 SCN\n/GState#  gs\n");
}

void WriterPathsTest::textColoursSelectTheirAlpha()
{
    QFETCH(QColor, fill);
    QFETCH(QColor, stroke);
    QFETCH(bool, both);
    QFETCH(QByteArray, expected);
    PageFixture f("textcolour.pdf");
    both ? f.writer.setFillStrokeColor(fill, stroke) : f.writer.setFillColor(fill);
    QCOMPARE(f.added(), f.withState(expected));
    // Opaque rows select GSa by its fixed name and are skipped, as they have no numbered state to
    // look up.
    if (expected.contains("GState")) {
        const AlphaState s = f.writer.currentPage->graphicStates.value(0);
        QCOMPARE(s.fillAlpha, fill.alpha() / 255.0);
        QCOMPARE(s.strokeAlpha, (both ? stroke : fill).alpha() / 255.0);
    }
    // A path after the text selects its own alpha again.
    f.writer.drawPath(QBrush(Qt::black), Qt::NoPen, rectPath(0, 0, 1, 1), 4, false, strokeOf(1));
    // This holds for the opaque rows too, although black is just as opaque: a path does not rely
    // on the state chosen for text.
    QVERIFY(f.added().contains(" gs\n"));
}

// Needs no display, since brushes, pens and painter paths work without a GUI application. The moc
// file is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(WriterPathsTest)
#include "tst_writer_paths.moc"
