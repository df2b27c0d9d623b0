// Text search on one page: every place the needle stands is a hit, Find
// Next walking forward, and the rectangle shown over a hit (the hit's own
// place in its object).

#include "DocPage.h"
#include "PageEditing.h"

#include <QtTest>

namespace {

// Text objects, one per line, 20 pixels apart; glyphs 8 wide from x 100.
void fill(LoadedPage& t, const QStringList& texts)
{
    // The count starts at 0 on each call, so a second call lays its first text at 50 again, over
    // the earlier one. The object numbers do go on, since each text is appended to the page.
    for (int i = 0; i < texts.size(); ++i)
        t.add(textLines({texts[i]}, 100, {double(50 + 20 * i)}));
}

// "object:position" per hit.
QStringList hitPlaces(const QList<search_st_t>& hits)
{
    // The hits keep the order in which search() gave them, so comparing the lists checks the order
    // as well as the places.
    QStringList out;
    for (const search_st_t& h : hits)
        out << QStringLiteral("%1:%2").arg(h.shapeNo).arg(h.position);
    return out;
}

} // namespace

class TestDocPageSearch : public QObject {
    Q_OBJECT
private slots:
    void searchListsEveryHit_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("places");
        // The page holds 0 "HELLO world", 1 an image, 2 "Hello", 3 "lo lo lo" and 4 "aaaa". The
        // image carries the word too, yet 1 is in no expected list: only text objects are
        // searched.
        QTest::newRow("any case") << "Hello" << false << QStringList {"0:0", "2:0"};
        QTest::newRow("exact case") << "Hello" << true << QStringList {"2:0"};
        QTest::newRow("three times in one object: three hits")
            << "lo" << false << QStringList {"0:3", "2:3", "3:0", "3:3", "3:6"};
        // "aa" also stands at 1 in "aaaa", but the search goes on behind the hit at 0, so the next
        // one is at 2.
        QTest::newRow("overlapping places count once") << "aa" << false << QStringList {"4:0", "4:2"};
        QTest::newRow("empty needle: every text object")
            << "" << false << QStringList {"0:0", "2:0", "3:0", "4:0"};
        QTest::newRow("nowhere") << "zebra" << false << QStringList {};
    }
    void searchListsEveryHit()
    {
        QFETCH(QString, needle);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, places);
        LoadedPage t;
        fill(t, {"HELLO world"});
        PdfShape image = boxShape(PdfShape::Image, QRectF(0, 0, 10, 10));
        image.text = QStringLiteral("Hello in an image");
        t.add(image);
        fill(t, {"Hello", "lo lo lo", "aaaa"});
        t.page.setPageIndex(4);
        const QList<search_st_t> hits = t.page.search(needle, caseSensitive);
        QCOMPARE(hitPlaces(hits), places);
        // A hit carries the index of its page and the whole text of its object, not just the
        // needle.
        for (const search_st_t& h : hits) {
            QCOMPARE(h.page, 4);
            QCOMPARE(h.text, t.page.model().shapes[h.shapeNo].text);
        }
    }

    void findTextWalksForward()
    {
        LoadedPage t;
        fill(t, {"one apple", "no", "two APPLES", "three"});
        const int first = t.page.findText(QStringLiteral("apple"));
        // The value returned is a height on the page, two object heights below the top of the
        // object found; -1 means nothing was found.
        QCOMPARE(first, int(t.page.model().shapes[0].rect.y() + 2 * t.page.model().shapes[0].rect.height()));
        QCOMPARE(t.page.selectedTextRects().size(), 1);
        // "apple" at character 4: from glyph 4 to glyph 9 (past the end:
        // the object's right edge).
        QCOMPARE(t.page.selectedTextRects()[0].left(), 132);
        QCOMPARE(t.page.selectedTextRects()[0].right(), qRound(t.page.model().shapes[0].rect.right()) - 1);

        // The needle differs from the last one in case alone, so the walk goes on from object 0
        // instead of starting again.
        const int second = t.page.findText(QStringLiteral("Apple"));
        QCOMPARE(second, int(t.page.model().shapes[2].rect.y() + 2 * t.page.model().shapes[2].rect.height()));
        QCOMPARE(t.page.selectedTextRects().size(), 1);
        // Here glyph 9, the "S", exists, so the right side is its x, 172. For "one apple" it came
        // from the object's edge at 172, less one: 171.
        QCOMPARE(t.page.selectedTextRects()[0].right(), 100 + 8 * 9);
        // Behind the last hit the walk stays at its end: repeating the call does not wrap round to
        // the first object.
        QCOMPARE(t.page.findText(QStringLiteral("apple")), -1);
        QCOMPARE(t.page.findText(QStringLiteral("apple")), -1);
        // Another needle starts again at the first object.
        QVERIFY(t.page.findText(QStringLiteral("one")) >= 0);
        // The hit was in object 0, so the next search begins at object 1.
        QCOMPARE(t.page.searchPos(), 1);
    }

    void gotoSearchResultShowsOneHit_data()
    {
        QTest::addColumn<int>("shapeNo");
        QTest::addColumn<bool>("shown");
        QTest::newRow("the first object") << 0 << true;
        QTest::newRow("an object without the text") << 1 << false;
        QTest::newRow("past the list") << 5 << false;
    }
    void gotoSearchResultShowsOneHit()
    {
        QFETCH(int, shapeNo);
        QFETCH(bool, shown);
        LoadedPage t;
        fill(t, {"Hello", "other"});
        // An old selection is put in place first, because a failed call must also clear it: the
        // expected count is then 0.
        t.page.setTextSelection(QString(), {QRect(0, 0, 5, 5)});
        const int y = t.page.gotoSearchResult(shapeNo, QStringLiteral("ell"), true);
        QCOMPARE(y >= 0, shown);
        QCOMPARE(t.page.selectedTextRects().size(), shown ? 1 : 0);
        // "ell" covers characters 1 to 3 of "Hello", so it runs from glyph 1 at 100 + 8 = 108 to
        // glyph 4 at 100 + 32 = 132.
        if (shown)
            QCOMPARE(t.page.selectedTextRects()[0], QRect(QPoint(108, 40), QPoint(132, 52)));
    }

    // Each hit of an object marks its own place: the second "lo" of
    // "lo lo lo" starts at glyph 3, not at the first.
    void gotoSearchResultMarksItsOwnPlace()
    {
        LoadedPage t;
        fill(t, {"lo lo lo"});
        const QList<search_st_t> hits = t.page.search(QStringLiteral("lo"), false);
        QCOMPARE(hits.size(), 3);
        QList<int> lefts;
        for (const search_st_t& h : hits) {
            // The last argument picks the hit within the object. All three hits have the same
            // object number, so without it they could not be told apart.
            QVERIFY(t.page.gotoSearchResult(h.shapeNo, QStringLiteral("lo"), false, h.position) >= 0);
            QCOMPARE(t.page.selectedTextRects().size(), 1);
            lefts << t.page.selectedTextRects()[0].left();
        }
        // The hits are at characters 0, 3 and 6, and 8 pixels a glyph give 100, 124 and 148. The
        // outer parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(lefts, (QList<int>{100, 124, 148}));
    }
};

QTEST_MAIN(TestDocPageSearch)
#include "tst_docpage_search.moc"
