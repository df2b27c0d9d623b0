// Text markup made over the page's text: which glyphs a drag takes, line by
// line; the boxes and strokes of highlight, underline and strike-out; the
// record object and the drawing it makes, their ids, selection and the one
// undo step; and what a drag over no text leaves (nothing).

#include "DocPage.h"
#include "PageEditing.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The path's elements as text: "M x,y", "L x,y", one per element.
QString pathText(const QPainterPath& p)
{
    // Anything that is not a move is written as "L", so the text fits paths of straight lines; a
    // curve's elements would read as "L" too. A rectangle gives five elements: one "M" and four
    // "L", the last back at its start.
    QStringList out;
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        out << (e.isMoveTo() ? QStringLiteral("M") : QStringLiteral("L")) + QString::number(e.x) + ','
                   + QString::number(e.y);
    }
    return out.join(' ');
}

QString boxesText(const QList<QRectF>& boxes)
{
    // The expected boxes go through addRect so that corner order and number format match what
    // pathText prints for the drawing. No boxes give an empty string, the same value the rows use
    // for "nothing is made".
    QPainterPath p;
    for (const QRectF& r : boxes)
        p.addRect(r);
    return pathText(p);
}

} // namespace

// Each data row and each test builds its own LoadedPage, so no shapes, ids or undo steps carry
// over from one to the next. QtTest calls a slot ending in _data first and then runs its namesake
// once per row.
class DocPageMarkupTest : public QObject {
    Q_OBJECT
private slots:
    void glyphsTakenLineByLine_data()
    {
        // QFETCH looks a column up by this exact name and type, so a change here must be made in
        // the fetching function too.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<double>>("baselines");
        QTest::addColumn<QRectF>("drag");  // page units
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("marks");  // empty: nothing is made
        QTest::addColumn<QRectF>("recordRect");

        // Glyphs are 8 wide, 10 high above their baseline, from x = 100: a
        // line of n glyphs covers x 100 .. 100 + 8n, y baseline - 10 .. baseline.
        const QRectF wide(90, 150, 100, 100);
        // Five glyphs cover x 100..140, y 190..200. The box reaches 1 unit further left, up and
        // down and 2 further right: 99..142 by 189..201. The record's rectangle then adds 5 at the
        // left and top and 6 at the right and bottom: 94..148 by 184..207.
        QTest::newRow("a space does not split the segment")
            << QStringList {"ab cd"} << QList<double> {200} << wide << 0 << 1.0
            << boxesText({QRectF(99, 189, 43, 12)}) << QRectF(94, 184, 54, 23);
        // The record's rectangle surrounds both boxes: its width comes from the longer first line
        // (99..126 gives 94..132), its height from both lines (189..221 gives 184..227).
        QTest::newRow("two lines, two boxes")
            << QStringList {"abc", "de"} << QList<double> {200, 220} << wide << 0 << 1.0
            << boxesText({QRectF(99, 189, 27, 12), QRectF(99, 209, 19, 12)}) << QRectF(94, 184, 38, 43);
        // The second line's glyphs past its spaces lie right of the drag.
        QTest::newRow("second line outside: one box")
            << QStringList {"abc", "   def"} << QList<double> {200, 220} << QRectF(90, 150, 30, 100) << 0 << 1.0
            << boxesText({QRectF(99, 189, 27, 12)}) << QRectF(94, 184, 38, 23);
        // The stroke runs along the baseline from the first glyph's left edge to the last one's
        // right edge, 100 + 3 * 8 = 124. The record's rectangle is the one a highlight of "abc"
        // gets, not one taken from the flat stroke.
        QTest::newRow("underline: a stroke under the glyphs")
            << QStringList {"abc"} << QList<double> {200} << wide << 1 << 1.0 << QStringLiteral("M100,200 L124,200")
            << QRectF(94, 184, 38, 23);
        // The stroke lies 4 units above the baseline of glyphs 10 high: 200 - 4 = 196.
        QTest::newRow("strike-out: a stroke through the middle")
            << QStringList {"abc"} << QList<double> {200} << wide << 2 << 1.0 << QStringLiteral("M100,196 L124,196")
            << QRectF(94, 184, 38, 23);
        QTest::newRow("zoom 2: the same page boxes")
            << QStringList {"ab cd"} << QList<double> {200} << wide << 0 << 2.0
            << boxesText({QRectF(99, 189, 43, 12)}) << QRectF(94, 184, 54, 23);
        QTest::newRow("over empty page: nothing")
            << QStringList {"abc"} << QList<double> {200} << QRectF(300, 300, 50, 50) << 0 << 1.0 << QString()
            << QRectF();
        // The drag ends at y 180, while the glyphs cover 190..200 with their middle at 195.
        QTest::newRow("middle line outside the drag: nothing")
            << QStringList {"abc"} << QList<double> {200} << QRectF(90, 150, 100, 30) << 0 << 1.0 << QString()
            << QRectF();
        // The glyph origins are at x 100, 108 and 116, all left of the drag's start at 125.
        QTest::newRow("no glyph origin inside horizontally: nothing")
            << QStringList {"abc"} << QList<double> {200} << QRectF(125, 150, 50, 100) << 1 << 1.0 << QString()
            << QRectF();
        // The drag covers x 115..135. The spaces start at 116, 124 and 132; "b" starts before it
        // at 108 and "c" after it at 140.
        QTest::newRow("only spaces inside: nothing")
            << QStringList {"ab   cd"} << QList<double> {200} << QRectF(115, 150, 20, 100) << 0 << 1.0 << QString()
            << QRectF();
    }
    void glyphsTakenLineByLine()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<double>, baselines);
        QFETCH(QRectF, drag);
        QFETCH(int, kind);
        QFETCH(double, zoom);
        QFETCH(QString, marks);
        QFETCH(QRectF, recordRect);

        LoadedPage t;
        // The image takes index 0 and the text index 1, so new objects are expected at 2 and 3.
        t.add(boxShape(PdfShape::Image, QRectF(400, 400, 20, 20)));
        t.add(textLines(lines, 100, baselines));
        t.page.setZoom(zoom, false);
        // A tool other than 0 is set first, or the later check that the call resets it would prove
        // nothing.
        t.page.setTool(13);
        const int countBefore = t.page.model().objectCounter;
        QSignalSpy undoSpy(&t.page, &DocPage::addUndo);
        QSignalSpy changed(&t.page, &DocPage::currentShapeChanged);

        // The call takes the same drag twice, in display pixels and in page units. At zoom 2 the
        // page drag 90,150 100x100 becomes 180,300 200x200 on display.
        const QRectF display(drag.x() * zoom, drag.y() * zoom, drag.width() * zoom, drag.height() * zoom);
        t.page.addMarkupAnnot(display, drag, kind);
        // Checked ahead of the branch, because the tool is dropped even when no text was taken.
        QCOMPARE(t.page.tool(), 0);

        if (marks.isEmpty()) {
            QCOMPARE(t.page.model().shapes.size(), 2);
            QCOMPARE(t.page.model().undoStack.size(), 0);
            QCOMPARE(undoSpy.size(), 0);
            QCOMPARE(changed.size(), 0);
            // The drawing's id was taken before the glyphs were looked at.
            QCOMPARE(t.page.model().objectCounter, countBefore + 1);
            // The checks below index shapes 2 and 3, which do not exist in this case.
            return;
        }

        QCOMPARE(t.page.model().shapes.size(), 4);
        // The record stands before its drawing in the list. Both are held by reference, which
        // works because nothing below adds or removes a shape.
        const PdfShape& record = t.page.model().shapes[2];
        const PdfShape& drawing = t.page.model().shapes[3];
        QCOMPARE(pathText(drawing.unzoomedPath), marks);

        QCOMPARE(record.type, PdfShape::Highlight);
        QVERIFY(record.interactive);
        QVERIFY(!record.isContent);
        QCOMPARE(record.unzoomedRect, recordRect);
        QCOMPARE(record.props->rect, recordRect);
        // QCOMPARE wants both sides of one type, hence the cast of the enum value.
        QCOMPARE(record.props->kind, int(pdf_field_prop_t::KindMarkup));
        QCOMPARE(record.props->annotFlags, 4);
        QCOMPARE(record.props->opacity, 0.6);
        QVERIFY(!record.props->author.isEmpty());
        QVERIFY(record.props->creationDate.startsWith(QLatin1String("D:")));
        // On a new record both fields hold the same date string.
        QCOMPARE(record.props->value, record.props->creationDate);
        // Indexed by kind, as is the colour table below: 0 highlight, 1 underline, 2 strike-out.
        // The order must follow the kinds.
        const char* names[] = {"Highlight", "Underline", "StrikeOut"};
        QCOMPARE(record.props->subtype, QLatin1String(names[kind]));
        QCOMPARE(record.props->name, QLatin1String(names[kind]));
        const QColor colours[] = {Qt::yellow, Qt::green, Qt::red};
        QCOMPARE(record.props->fillColor, colours[kind]);

        QCOMPARE(drawing.type, PdfShape::Path);
        QVERIFY(drawing.isContent);
        // The shared key is what ties the drawing, which is page content, to the record, which is
        // not.
        QCOMPARE(drawing.annotKey, record.annotKey);
        QCOMPARE(drawing.unzoomedRect, recordRect);
        // A highlight is a fill without an outline. Its brush is translucent yellow, while the
        // record keeps the opaque colour.
        if (kind == 0) {
            QCOMPARE(drawing.pen.style(), Qt::NoPen);
            QCOMPARE(drawing.brush.color(), QColor(255, 255, 0, 150));
            // The drawing's display box: the marks' bounds at the zoom,
            // 2 pixels more on each side.
            const QRectF b = drawing.unzoomedPath.controlPointRect();
            // For "ab cd" at zoom 2 the bounds 99,189 43x12 become 198,378 86x24, and with the
            // margin 196,376 90x28.
            QCOMPARE(drawing.rect, QRectF(b.x() * zoom - 2, b.y() * zoom - 2, b.width() * zoom + 4,
                                          b.height() * zoom + 4));
        } else {
            QCOMPARE(drawing.brush.style(), Qt::NoBrush);
            QCOMPARE(drawing.pen.color(), kind == 1 ? QColor(0, 255, 0) : QColor(255, 0, 0));
        }
        // Two objects were added, yet one undo signal and one change of the current shape are
        // sent, the latter carrying the drawing.
        QCOMPARE(undoSpy.size(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().value<PdfShape>().objectId, drawing.objectId);
    }

    void recordAndDrawingAreOneStep_data()
    {
        QTest::addColumn<bool>("lockFields");
        QTest::newRow("editing") << false;
        QTest::newRow("lock fields: left unselected") << true;
    }
    void recordAndDrawingAreOneStep()
    {
        QFETCH(bool, lockFields);
        LoadedPage t;
        t.add(textLines({"abc"}, 100, {200}));
        PdfShape grouped = boxShape(PdfShape::Path, QRectF(10, 10, 5, 5));
        // A key already in use on the page: the new pair must get 4 + 1 = 5 and not join this
        // group.
        grouped.annotKey = 4;
        t.add(grouped);
        t.page.setLockFields(lockFields);
        const int counter = t.page.model().objectCounter;

        t.page.addMarkupAnnot(QRectF(90, 150, 100, 100), QRectF(90, 150, 100, 100), 0);
        QCOMPARE(t.page.model().shapes.size(), 4);
        // Copies, not references: the undo below removes both shapes from the list, and the redone
        // ones are compared with these.
        const PdfShape record = t.page.model().shapes[2];
        const PdfShape drawing = t.page.model().shapes[3];
        // A new group above the page's largest; the drawing took its id
        // first, the record the next one.
        QCOMPARE(record.annotKey, 5);
        QCOMPARE(drawing.objectId, QString::number(counter + 1));
        QCOMPARE(record.objectId, QString::number(counter + 2));
        QCOMPARE(record.selected, !lockFields);
        QCOMPARE(drawing.selected, !lockFields);
        // The drawing, last in the list, becomes current; with fields locked there is no current
        // object.
        QCOMPARE(t.page.currentIndex(), lockFields ? -1 : 3);

        QCOMPARE(t.page.model().undoStack.size(), 1);
        // One undo takes both objects away, so neither can be left without the other.
        t.page.undo();
        QCOMPARE(t.page.model().shapes.size(), 2);
        t.page.redo();
        QCOMPARE(t.page.model().shapes.size(), 4);
        // An empty list of differences means the redo brought the shape back as it was first made.
        QCOMPARE(shapeDifferences(t.page.model().shapes[2], record), QStringList());
        QCOMPARE(shapeDifferences(t.page.model().shapes[3], drawing), QStringList());
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included after it;
// without that include the program would not link.
QTEST_MAIN(DocPageMarkupTest)
#include "tst_docpage_markup.moc"
