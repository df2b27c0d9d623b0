// A text run's glyphs are kept in compact lists: every id and advance read
// back is the one stored, whether it fits the 16-bit form or forces the
// 32-bit one (fonts with more glyphs, hostile widths), -1 and -2 keep their
// meaning, the bitmap measures come back once stored, an ordinary run
// costs at most 12 bytes a glyph, and an object without text carries no
// more than one pointer for each list.

#include "GlyphPos.h"

#include <QtTest>

#include <limits>

namespace {

glyph_pos_t glyph(float x, float y, int pdfWidth)
{
    glyph_pos_t g;
    g.x = x;
    g.y = y;
    g.pdfWidth = pdfWidth;
    return g;
}

} // namespace

class TestGlyphLists : public QObject {
    Q_OBJECT

private slots:
    void ids_data();
    void ids();
    void advances_data();
    void advances();
    void measures();
    void ordinaryRunIsSmall();
    void emptyListsAreOnePointer();
};

void TestGlyphLists::ids_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<bool>("narrow");
    QTest::newRow("plain") << QList<int>{0, 1, 36, 500} << true;
    QTest::newRow("ligature and word space") << QList<int>{70, -1, -1, -2, 71} << true;
    QTest::newRow("largest narrow id") << QList<int>{0xFFFD, -1, 3} << true;
    QTest::newRow("id that looks like -2") << QList<int>{3, 0xFFFE, -2} << false;
    QTest::newRow("id that looks like -1") << QList<int>{0xFFFF, -1} << false;
    QTest::newRow("font past 16 bits") << QList<int>{70000, -1, 12} << false;
    QTest::newRow("hostile ids") << QList<int>{-3, 999999, std::numeric_limits<int>::min()} << false;
}

void TestGlyphLists::ids()
{
    QFETCH(QList<int>, ids);
    QFETCH(bool, narrow);

    const GlyphIds whole(ids);
    QCOMPARE(whole.toList(), ids);
    QCOMPARE(whole.isNarrow(), narrow);

    // Built one by one, the form switches when the first wide id comes.
    GlyphIds appended;
    for (int id : ids)
        appended << id;
    QCOMPARE(appended.toList(), ids);
    QCOMPARE(appended.isNarrow(), narrow);
    QVERIFY(appended == whole);

    // Set in place over a narrow list.
    GlyphIds overwritten(QList<int>(ids.size(), 5));
    for (qsizetype i = 0; i < ids.size(); ++i)
        overwritten.set(i, ids[i]);
    QCOMPARE(overwritten.toList(), ids);
    for (qsizetype i = 0; i < ids.size(); ++i)
        QCOMPARE(overwritten[i], ids[i]);

    // A copy changed (and widened) leaves the list it was copied from alone.
    GlyphIds copy = whole;
    copy.set(0, 70000);
    QCOMPARE(whole.toList(), ids);
    QCOMPARE(whole.isNarrow(), narrow);
    QCOMPARE(copy[0], 70000);
    QVERIFY(!copy.isNarrow());
    // Cleared, the copy is empty and narrow again.
    copy.clear();
    QVERIFY(copy.isEmpty());
    QVERIFY(copy.isNarrow());
    QVERIFY(copy == GlyphIds());
    copy << 7;
    QCOMPARE(copy.toList(), QList<int>{7});
    QCOMPARE(whole.toList(), ids);
}

void TestGlyphLists::advances_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("none") << QList<int>{0, 0, 0};
    QTest::newRow("ordinary") << QList<int>{0, 500, 278, -120};
    QTest::newRow("16-bit edges") << QList<int>{32767, -32768, 1};
    QTest::newRow("past 16 bits") << QList<int>{600, 32768, -40000, 0};
    QTest::newRow("hostile") << QList<int>{1000000000, -1000000000};
}

void TestGlyphLists::advances()
{
    QFETCH(QList<int>, widths);
    QList<glyph_pos_t> list;
    for (qsizetype i = 0; i < widths.size(); ++i)
        list << glyph(10.5f + i, 20.25f, widths[i]);

    const GlyphPositions whole(list);
    GlyphPositions appended;
    for (const glyph_pos_t& g : list)
        appended << g;
    for (const GlyphPositions& p : {whole, appended}) {
        QCOMPARE(p.size(), list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            QCOMPARE(p[i].pdfWidth, widths[i]);
            QCOMPARE(p[i].x, list[i].x);
            QCOMPARE(p[i].y, list[i].y);
        }
    }
    QVERIFY(whole == appended);

    // A width set later widens a run that held none or narrow ones.
    GlyphPositions later(list);
    later.setAdvance(0, 70000);
    QCOMPARE(later[0].pdfWidth, 70000);
    for (qsizetype i = 1; i < list.size(); ++i)
        QCOMPARE(later[i].pdfWidth, widths[i]);
}

void TestGlyphLists::measures()
{
    GlyphPositions p({glyph(1, 2, 500), glyph(3, 4, 500)});
    QCOMPARE(p[1].height, 0);
    p.setMeasure(1, GlyphMeasure{7, 9, 5, -1});
    const glyph_pos_t g = p[1];
    QCOMPARE(g.top, 7);
    QCOMPARE(g.height, 9);
    QCOMPARE(g.width, 5);
    QCOMPARE(g.left, -1);
    QCOMPARE(p[0].height, 0);

    // A copy keeps them; a list round trip (the editor's) too; moving an
    // origin leaves them.
    GlyphPositions copy = p;
    copy.setOrigin(1, 30, 40);
    QCOMPARE(p[1].x, 3.0f);
    QCOMPARE(copy[1].x, 30.0f);
    QCOMPARE(copy[1].top, 7);
    QVERIFY(GlyphPositions(p.toList()) == p);
    // A glyph appended after measuring has no box yet.
    copy << glyph(5, 6, 0);
    QCOMPARE(copy[2].height, 0);
    QCOMPARE(copy[1].height, 9);
}

void TestGlyphLists::ordinaryRunIsSmall()
{
    QList<glyph_pos_t> list;
    QList<int> ids;
    for (int i = 0; i < 100; ++i) {
        list << glyph(50 + 6 * i, 700, 556);
        ids << (i % 10 == 9 ? -2 : 36 + i % 40);
    }
    const GlyphPositions positions(list);
    const GlyphIds glyphIds(ids);
    QVERIFY2(positions.heapBytes() + glyphIds.heapBytes() <= 12 * 100,
             qPrintable(QString::number(positions.heapBytes() + glyphIds.heapBytes())));
}

void TestGlyphLists::emptyListsAreOnePointer()
{
    // Every image and path on a page has these lists, empty.
    QCOMPARE(sizeof(GlyphPositions), sizeof(void*));
    QCOMPARE(sizeof(GlyphIds), sizeof(void*));
    const GlyphPositions positions;
    const GlyphIds ids;
    QCOMPARE(positions.size(), 0);
    QCOMPARE(ids.size(), 0);
    QCOMPARE(positions.heapBytes() + ids.heapBytes(), 0);
    QVERIFY(positions == GlyphPositions(QList<glyph_pos_t>{}));
    QVERIFY(ids == GlyphIds(QList<int>{}));
    QCOMPARE(positions.begin(), positions.end());
    // Filled and cleared, a list is the empty one again.
    GlyphPositions filled{glyph(1, 2, 3)};
    QCOMPARE(filled.size(), 1);
    filled.clear();
    QVERIFY(filled.isEmpty());
    QVERIFY(filled == positions);
}

QTEST_APPLESS_MAIN(TestGlyphLists)
#include "tst_glyph_lists.moc"
