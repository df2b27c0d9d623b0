// The page widget: its context menu, zoom, form controls, note popups and
// what a paint event draws.

#include "DocPage.h"
#include "PageNeighbours.h"

#include <QAction>
#include <QMenu>
#include <QPainterPath>
#include <QtTest>

#include <memory>

namespace {

// Stands in for the scroll area that holds the pages.
class FakeScrollArea : public PageScrollArea {
public:
    // The page under test is not a child of this widget, so popup positions are compared by
    // mapping through global coordinates.
    QWidget widget;
    // Keeps the arguments in call order, so a test can tell a hide (false) from a show and count
    // the calls.
    QList<bool> highlightCalls;
    // Only the colour of a connector is kept. The size of the list doubles as the number of
    // connectors drawn.
    QList<QColor> wedgeColours;
    QWidget* areaWidget() override { return &widget; }
    void setHighlight(bool on) override { highlightCalls << on; }
    void setHighlightShape(const QPoint&, int, int, int, int, const QColor& colour) override
    {
        wedgeColours << colour;
    }
};

// Flattens a menu into strings, "-" for a separator and "(off)" after a disabled entry, so that
// one comparison covers order, wording and enabled state.
QStringList entries(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : "(off)"));
    return out;
}

PdfShape shape(PdfShape::Type type, const QRectF& r)
{
    return PdfShape(type, Qt::black, QString(), r);
}

} // namespace

// Each test builds its own page and fills model() by hand, so no loader runs, and the loaded and
// shown flags stay off until a test sets them. A test that registers a FakeScrollArea hands over a
// pointer to a local and takes it back with setPageScrollArea(nullptr) at its end.
class TestDocPageWidget : public QObject {
    Q_OBJECT
private slots:
    void constructionDefaults()
    {
        DocPage page(nullptr, 612.7, 792.2, QStringLiteral("/opt/q"), nullptr);
        // The widget size is cut to whole pixels, 612.7 to 612, while the margin box in the model
        // keeps the fraction.
        QCOMPARE(page.geometry(), QRect(0, 0, 612, 792));
        QCOMPARE(page.focusPolicy(), Qt::ClickFocus);
        QVERIFY(page.hasMouseTracking());
        QCOMPARE(page.highlightColor(), QColor(255, 224, 15));
        QCOMPARE(page.requiredHighlightColor(), QColor(Qt::red));
        QCOMPARE(page.createStart(), QPoint(-1, -1));
        QCOMPARE(page.model().marginBox.right, 612.7f);
        QCOMPARE(page.mouseMoveTime(), 150);
        QVERIFY(!page.model().loaded && !page.shown());
        // The context menu's actions are made for the first menu, once.
        QVERIFY(page.findChildren<QAction*>().isEmpty());
        // Calling twice shows that the second call adds nothing; a second set would make 24 child
        // actions instead of 12.
        page.ensureContextActions();
        page.ensureContextActions();
        QCOMPARE(page.findChildren<QAction*>().size(), 12);
    }

    // The situation number is turned into page state by the switch in contextMenu(): 0 selects
    // text, 1 sets a multiple selection, 2 makes the text object current, 3 the check box, and 4
    // falls to the default and leaves nothing current.
    void contextMenu_data()
    {
        QTest::addColumn<int>("situation");
        QTest::addColumn<QStringList>("menu");
        const QString props = QStringLiteral("Object Properties...");
        // Entries nothing answers yet (Save Image to file, Object
        // Properties...) are shown disabled unless wired is set.
        QTest::addColumn<bool>("wired");
        QTest::newRow("text selected") << 0 << QStringList {"Copy"} << false;
        QTest::newRow("several selected")
            << 1 << QStringList {"Cut", "Copy", "Paste", "-", "Select All", "UnSelect", "-", "Delete"} << false;
        QTest::newRow("current text")
            << 2
            << QStringList {"Edit text", "-", "Cut", "Copy", "Paste", "-", "Send To Back", "Bring To Front",
                            "-", "Select All", "Delete", "Undo(off)", "-", props + "(off)"}
            << false;
        // The menu equals the row above: for a text object the properties entry stays off even
        // when it is answered. Only the form field rows show it coming on.
        QTest::newRow("current text, answered")
            << 2
            << QStringList {"Edit text", "-", "Cut", "Copy", "Paste", "-", "Send To Back", "Bring To Front", "-",
                            "Select All", "Delete", "Undo(off)", "-", props + "(off)"}
            << true;
        // Undo is enabled here because situation 3 puts a record on the undo stack; in the other
        // situations the stack is empty.
        QTest::newRow("current form field")
            << 3 << QStringList {"Select All", "Delete", "Undo", "-", props + "(off)"} << false;
        QTest::newRow("current form field, answered")
            << 3 << QStringList {"Select All", "Delete", "Undo", "-", props} << true;
        QTest::newRow("nothing current")
            << 4 << QStringList {"Paste", "-", "Select All", "Delete(off)", "Undo(off)", "-", props + "(off)"}
            << true;
    }
    void contextMenu()
    {
        QFETCH(int, situation);
        QFETCH(QStringList, menu);
        QFETCH(bool, wired);
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        page.ensureContextActions();
        QCOMPARE(page.unansweredEntries().size(), 2);
        if (wired) {
            // The list is taken once before the loop, so marking an entry cannot change the list
            // being walked.
            const QList<QAction*> entries = page.unansweredEntries();
            for (QAction* entry : entries)
                page.markAnswered(entry);
        }
        QVERIFY(!page.createContextMenu()); // not loaded yet
        page.model().loaded = true;
        page.model().shapes << shape(PdfShape::Text, QRectF(0, 0, 50, 20));
        PdfShape field = shape(PdfShape::CheckBox, QRectF(0, 40, 20, 20));
        field.interactive = true;
        page.model().shapes << field;
        switch (situation) {
        // The check box is made current as well, yet the expected menu is "Copy" alone: a text
        // selection takes precedence over the current object.
        case 0: page.setTextSelection(QString(), {QRect(0, 0, 5, 5)}); page.setCurrentIndex(1); break;
        case 1: page.setMultiSelection(true); break;
        case 2: page.setCurrentIndex(0); break;
        case 3: page.setCurrentIndex(1); page.model().undoStack.append(page_undo_t()); break;
        default: break;
        }
        // The caller owns the returned menu, so it is held in a unique_ptr.
        std::unique_ptr<QMenu> m(page.createContextMenu());
        QCOMPARE(entries(m.get()), menu);
    }

    void zoomChangesPageAndObjects()
    {
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        page.model().shapes << shape(PdfShape::Image, QRectF(10, 20, 30, 40));
        // With true the value is added to the zoom, 1.0 + 0.25 = 1.25; with false it replaces the
        // zoom, as 2.0 does below.
        page.setZoom(0.25, true);
        QCOMPARE(page.model().zoom, 1.25);
        QCOMPARE(page.model().shapes[0].zoom, 1.25);
        page.setZoom(2.0, false);
        QCOMPARE(page.model().zoom, 2.0);
        // Scaled from the unzoomed 10, 20, 30, 40. Scaling the rectangle already at 1.25 by 2
        // would give 25, 50, 75, 100, and errors would pile up with each zoom.
        QCOMPARE(page.model().shapes[0].rect, QRectF(20, 40, 60, 80));
    }

    // CheckBox and CheckBox1 are taken, so the new control becomes CheckBox2, both as object id
    // and as field name. It is also made the current object, index 2.
    void formControlsGetUniqueNames()
    {
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        QVERIFY(!page.model().hasFormFields());
        PdfShape a = shape(PdfShape::CheckBox, QRectF(0, 0, 10, 10));
        a.objectId = QStringLiteral("CheckBox");
        PdfShape b = a;
        b.objectId = QStringLiteral("CheckBox1");
        page.model().shapes << a << b;
        PdfShape c = shape(PdfShape::CheckBox, QRectF(5, 6, 7, 8));
        page.addFormControl(c);
        QCOMPARE(page.model().shapes.last().objectId, QStringLiteral("CheckBox2"));
        QCOMPARE(page.model().shapes.last().props->name, QStringLiteral("CheckBox2"));
        QCOMPARE(page.model().shapes.last().props->rect, QRectF(5, 6, 7, 8));
        QCOMPARE(page.currentIndex(), 2);
        QVERIFY(page.model().hasFormFields());
        PdfShape r = shape(PdfShape::RadioBox, QRectF());
        page.addFormControl(r);
        QCOMPARE(page.model().shapes.last().objectId, QStringLiteral("RadioBox"));
        // For a radio button the two names differ: the field name has a space, the object id has
        // none.
        QCOMPARE(page.model().shapes.last().props->name, QStringLiteral("Radio Box"));
    }

    void noteEditorsFollowScrollingAndZoom()
    {
        FakeScrollArea area;
        setPageScrollArea(&area);
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        PdfShape note = shape(PdfShape::Popup, QRectF(100, 200, 20, 20));
        page.addShape(note, false);
        page.model().shapes[0].noteOpen = true;
        QWidget popup;
        popup.move(300, 50);
        // An editor is tied to its note by object id, and the first shape added to a page gets
        // "1".
        page.addNoteEditor(QStringLiteral("1"), &popup);
        page.isNeedDrawArrow(QStringLiteral("1"), QRect());

        // Scrolling by -30 takes the popup from y 50 to 20. It also drops the pending arrow set
        // just above and hides the overlay once.
        page.moveNoteEditors(-30);
        QCOMPARE(popup.pos(), QPoint(300, 20));
        QVERIFY(page.arrowShapeName().isEmpty());
        QCOMPARE(area.highlightCalls, QList<bool>({false}));

        // After a zoom the popup goes level with its note; x stays.
        page.setZoom(2.0, false);
        // The note's corner 100, 200 lies at 200, 400 in the page at zoom 2.
        const QPoint noteInArea = area.widget.mapFromGlobal(page.mapToGlobal(QPoint(200, 400)));
        QCOMPARE(popup.pos(), QPoint(300, noteInArea.y()));

        page.clearPage();
        QCOMPARE(page.noteEditorCount(), 0);
        QVERIFY(page.cleared());
        setPageScrollArea(nullptr);
    }

    void paintingNeedsALoadedShownPage()
    {
        DocPage page(nullptr, 100, 80, QString(), nullptr);
        PdfShape image = shape(PdfShape::Image, QRectF(20, 20, 40, 30));
        QImage red(4, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        image.setImage(red);
        page.addShape(image, true);

        auto grab = [&page]() {
            // The image starts white and render() gets no flags, which leaves out the window
            // background and child widgets. A pixel that is not white was therefore drawn by the
            // page's own paint event.
            QImage out(100, 80, QImage::Format_RGB32);
            out.fill(Qt::white);
            page.render(&out, QPoint(), QRegion(), QWidget::RenderFlags());
            return out;
        };
        // Neither loaded nor shown: not even the border.
        QCOMPARE(grab().pixel(0, 0), qRgb(255, 255, 255));
        // This is the centre of the image rectangle (20 to 60 across, 20 to 50 down), well away
        // from the handles at its edges.
        QCOMPARE(grab().pixel(40, 35), qRgb(255, 255, 255));

        page.model().loaded = true;
        page.setShown(true);
        const QImage out = grab();
        QCOMPARE(out.pixel(0, 0), qRgb(0, 0, 0));        // border
        QCOMPARE(out.pixel(40, 35), qRgb(255, 0, 0));    // the image
        // The current image gets white 4 x 4 handles with a blue outline.
        QCOMPARE(out.pixel(22, 22), qRgb(255, 255, 255));
        // The handle begins at the image's corner 20, 20, so this pixel lies on its outline and
        // 22, 22 inside it.
        QCOMPARE(out.pixel(20, 20), qRgb(0, 0, 255));

        page.clearPage();
        QCOMPARE(grab().pixel(0, 0), qRgb(255, 255, 255));
    }

    void marginsAndNoteConnector()
    {
        FakeScrollArea area;
        setPageScrollArea(&area);
        DocPage page(nullptr, 200, 100, QString(), nullptr);
        page.model().loaded = true;
        page.setShown(true);
        page.setZoom(2.0, false);
        page.resize(400, 200);
        // The margin is stored unzoomed: 36 at zoom 2 gives the 72 pixels used below.
        page.model().marginBox.left = 36;
        PdfShape note = shape(PdfShape::Popup, QRectF(100, 100, 20, 20));
        note.props->fillColor = QColor(0, 0, 255);
        note.props->opacity = 0.5;
        page.addShape(note, false);
        page.isNeedDrawArrow(QStringLiteral("1"), QRect(300, 20, 50, 40));

        QImage out(400, 200, QImage::Format_RGB32);
        out.fill(Qt::white);
        page.render(&out, QPoint(), QRegion(), QWidget::RenderFlags());
        // The left margin strip is 72 pixels wide at zoom 2 and shaded.
        int shaded = 0, beyond = 0;
        // The columns start at 2 to skip the page border and stop at 70, short of the red frame.
        // The strip has 40 x 69 = 2760 pixels, of which only more than 20 must be dark, so the
        // shading need not be solid.
        for (int y = 140; y < 180; ++y) {
            for (int x = 2; x < 71; ++x)
                shaded += qGray(out.pixel(x, y)) < 100 ? 1 : 0;
            // Past the red margin frame at x = 72 nothing is shaded.
            for (int x = 74; x < 140; ++x)
                beyond += qGray(out.pixel(x, y)) < 100 ? 1 : 0;
        }
        QVERIFY(shaded > 20);
        QCOMPARE(beyond, 0);
        // Opacity 0.5 gives the connector alpha 60.
        QCOMPARE(area.wedgeColours.size(), 1);
        QCOMPARE(area.wedgeColours.first().alpha(), 60);

        // A connector whose note is gone hides the overlay instead.
        page.isNeedDrawArrow(QStringLiteral("7"), page.arrowRect());
        page.render(&out, QPoint(), QRegion(), QWidget::RenderFlags());
        QCOMPARE(area.highlightCalls.last(), false);
        QCOMPARE(area.wedgeColours.size(), 1);
        setPageScrollArea(nullptr);
    }
};

// The macro supplies main() with an application object, which widgets need before they can be
// made. The .moc include is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDocPageWidget)
#include "tst_docpage_widget.moc"
