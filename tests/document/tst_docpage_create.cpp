// Creating objects with a tool on the page: the box a click or drag gives at
// a zoom, the defaults of each form control, one undo step per creation, the
// tool dropped after every creation, the double click handing each kind of
// object to its editor, and the properties hand-over itself.

#include "DocPage.h"
#include "PageEditing.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Stands in for the properties dialog: counts its runs, keeps what it was
// handed and applies `change` as a user would.
struct EditorProbe {
    // Counted so that a test can tell a single run from none or from a second one for the same
    // control.
    int runs = 0;
    // The record as the page passed it in, untouched by `change`.
    pdf_field_prop_t handed;
    QVector<QString> names;
    // Empty by default, which plays a user who closes the dialog without changing anything.
    std::function<void(pdf_field_prop_t&)> change;

    // The returned function holds a pointer to this probe, so the probe must stay alive and in
    // place for as long as the page may call it.
    FormPropertiesEditor editor()
    {
        return [this](pdf_field_prop_t& record, const QVector<QString>& otherNames) {
            ++runs;
            // Copied before `change` runs; propertiesHandOver reads the old name from here after
            // the record was renamed.
            handed = record;
            names = otherNames;
            if (change)
                change(record);
        };
    }
};

// Makes a control without going through a tool, so that a test can start from an existing object
// with a known kind and name.
PdfShape field(PdfShape::Type type, int kind, const QString& name, const QRectF& r)
{
    PdfShape s = boxShape(type, r);
    pdf_field_prop_t p;
    // Reset first, so that the members not set below hold their defaults; it would wipe the kind
    // and name if it came later.
    p.reset();
    p.kind = kind;
    p.name = name;
    s.props = p;
    s.interactive = true;
    return s;
}

// Sends the double click alone, without the press and release that come before it from a real
// mouse. sendEvent returns after the page has handled the event, so the caller can check the
// result at once.
void sendDoubleClick(QWidget& w, const QPoint& at)
{
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

// The same point createStart() gives when no drag start is recorded.
const QPoint kNoPress(-1, -1);

} // namespace

// Most tests here put a LoadedPage into a known state, act through mouse events or a direct call,
// and then check the model, the tool and the undo stack. An EditorProbe takes the place of the
// properties dialog wherever a control's editor would open, so no test waits for a user. Creation
// and the editor run that follows it count as one undo step, and a tool is back at 0 once it has
// acted.
class TestDocPageCreate : public QObject {
    Q_OBJECT
private slots:
    // The box of a new control from its press and release points. A press
    // of kNoPress calls the creation directly, with no drag start recorded.
    void creationBox_data()
    {
        // Tools 3, 7 and 10 are the check box, the text field and the link, as
        // eachToolMakesItsControl_data pairs them.
        QTest::addColumn<int>("tool");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<QRectF>("display");
        QTest::addColumn<QRectF>("onPage");
        // Widths count both corner pixels: a click spans 100 to 114, which makes 15.
        QTest::newRow("click, zoom 1") << 3 << 1.0 << QPoint(100, 100) << QPoint(100, 100)
                                       << QRectF(100, 100, 15, 15) << QRectF(100, 100, 15, 15);
        // The corners are divided by the zoom, not the width: 100 / 2 = 50 and 114 / 2 = 57, and
        // 50 to 57 counts 8.
        QTest::newRow("click, zoom 2") << 3 << 2.0 << QPoint(100, 100) << QPoint(100, 100)
                                       << QRectF(100, 100, 15, 15) << QRectF(50, 50, 8, 8);
        // Without a drag start the box spans 100 to 130, so 31 wide; on the page that is 50 to 65,
        // so 16.
        QTest::newRow("no drag start, zoom 2") << 3 << 2.0 << kNoPress << QPoint(100, 100)
                                               << QRectF(100, 100, 31, 31) << QRectF(50, 50, 16, 16);
        // The smaller x and y of the two points give the top left corner, (190, 195). The drag
        // covers just 10 by 5, so both sides grow to 14: 190 to 204 and 195 to 209.
        QTest::newRow("reversed drag widened to 14") << 7 << 1.0 << QPoint(200, 200) << QPoint(190, 195)
                                                     << QRectF(190, 195, 15, 15) << QRectF(190, 195, 15, 15);
        // The press does record (0, 50), but the box is the 31 by 31 one of a creation without a
        // start, placed at the release point.
        QTest::newRow("drag start at x = 0 counts as none") << 7 << 1.0 << QPoint(0, 50) << QPoint(100, 100)
                                                            << QRectF(100, 100, 31, 31) << QRectF(100, 100, 31, 31);
        // 31 / 1.5 = 20.7, 47 / 1.5 = 31.3, 151 / 1.5 = 100.7, 91 / 1.5 = 60.7:
        // each corner truncated.
        QTest::newRow("drag at zoom 1.5 truncates") << 10 << 1.5 << QPoint(151, 91) << QPoint(31, 47)
                                                    << QRectF(31, 47, 121, 45) << QRectF(20, 31, 81, 30);
    }
    void creationBox()
    {
        QFETCH(int, tool);
        QFETCH(double, zoom);
        QFETCH(QPoint, pressAt);
        QFETCH(QPoint, releaseAt);
        QFETCH(QRectF, display);
        QFETCH(QRectF, onPage);
        LoadedPage t;
        t.page.setZoom(zoom, false);
        t.page.setTool(tool);
        // The direct call passes by the mouse handlers, so this branch has no press to check and
        // leaves the tool unchecked.
        if (pressAt == kNoPress) {
            t.page.createShapeAt(releaseAt.x(), releaseAt.y());
        } else {
            press(t.page, pressAt);
            QCOMPARE(t.page.model().shapes.size(), 0); // the press makes nothing
            // Read before the release, since the creation sets the start back to (-1, -1).
            QCOMPARE(t.page.createStart(), pressAt);
            moveTo(t.page, releaseAt);
            release(t.page, releaseAt);
            QCOMPARE(t.page.tool(), 0);
        }
        QCOMPARE(t.page.model().shapes.size(), 1);
        const PdfShape& s = t.page.model().shapes[0];
        // rect is in the view's pixels at the current zoom, unzoomedRect in page units. Both are
        // checked because each is rounded to whole numbers on its own.
        QCOMPARE(s.rect, display);
        QCOMPARE(s.unzoomedRect, onPage);
        QCOMPARE(s.zoom, zoom);
        // A start left behind would become a corner of the next control.
        QCOMPARE(t.page.createStart(), QPoint(-1, -1));
        QCOMPARE(t.page.currentIndex(), 0);
    }

    // Each form-control tool makes one control with its kind's defaults,
    // as one undo step that removes it; redo brings it back.
    void eachToolMakesItsControl_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("type");
        // The kind does not follow the tool number: tool 7 gives kind 1, tool 8 kind 2, tool 9
        // kind 7 and tool 10 kind 0. A new tool needs both numbers written out.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QString>("exportValue");
        QTest::addColumn<QString>("checkChar");
        QTest::addColumn<QString>("fontName");
        QTest::addColumn<int>("highlight");
        QTest::addColumn<QString>("fieldName");
        // Transparent is a valid colour with alpha 0, so a record left with a default QColor,
        // which is invalid, does not compare equal to it.
        const QColor clear(Qt::transparent), gray(Qt::gray);
        QTest::newRow("check box") << 3 << int(PdfShape::CheckBox) << 3 << 0 << clear << gray << "Yes" << "4" << ""
                                   << 0 << "CheckBox";
        QTest::newRow("radio button") << 4 << int(PdfShape::RadioBox) << 4 << 0x8000 << clear << gray << "Yes"
                                      << "l" << "" << 0 << "Radio Box";
        QTest::newRow("combo box") << 5 << int(PdfShape::ComboBox) << 5 << 0x420000 << clear << gray << "" << ""
                                   << "Helvetica" << 0 << "ComboBox";
        QTest::newRow("list box") << 6 << int(PdfShape::ListBox) << 6 << 0x400000 << clear << gray << "" << ""
                                  << "Helvetica" << 0 << "ListBox";
        QTest::newRow("text field") << 7 << int(PdfShape::TextField) << 1 << 0xC00000 << clear << gray << "" << ""
                                    << "Helvetica" << 0 << "TextField";
        // The one row with a highlight mode other than 0; its fill is set as well, unlike that of
        // the other fields except the signature.
        QTest::newRow("push button") << 8 << int(PdfShape::PushButton) << 2 << 0x10000 << QColor(Qt::lightGray)
                                     << gray << "" << "" << "Helvetica" << 1 << "PushButton";
        QTest::newRow("signature") << 9 << int(PdfShape::Sig) << 7 << 0 << QColor(Qt::yellow) << QColor(Qt::red)
                                   << "" << "" << "" << 0 << "Sig";
        QTest::newRow("link") << 10 << int(PdfShape::Link) << 0 << 0 << clear << clear << "" << "" << "" << 0
                              << "Link";
    }
    void eachToolMakesItsControl()
    {
        QFETCH(int, tool);
        QFETCH(int, type);
        QFETCH(int, kind);
        QFETCH(int, flags);
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        QFETCH(QString, exportValue);
        QFETCH(QString, checkChar);
        QFETCH(QString, fontName);
        QFETCH(int, highlight);
        QFETCH(QString, fieldName);
        LoadedPage t;
        EditorProbe probe;
        // Set before the drag, because the editor already runs during the release that creates the
        // control.
        t.page.setFormPropertiesEditor(probe.editor());
        QSignalSpy undoSpy(&t.page, &DocPage::addUndo);
        t.page.setTool(tool);
        // Both corner pixels count, so 40 to 120 and 60 to 90 give the 81 by 31 expected below.
        drag(t.page, QPoint(40, 60), QPoint(120, 90));

        QCOMPARE(t.page.tool(), 0);
        QCOMPARE(t.page.model().shapes.size(), 1);
        // A copy, not a reference: undo removes the object from the page, and its id and box are
        // compared again after redo.
        const PdfShape s = t.page.model().shapes[0];
        QCOMPARE(int(s.type), type);
        QVERIFY(s.interactive);
        QCOMPARE(s.objectId, PdfShape::typeName(type));
        QCOMPARE(s.rect, QRectF(40, 60, 81, 31));
        // Refers to the record of the copy, so it stays valid through the undo and redo below.
        const pdf_field_prop_t& p = *s.props;
        QCOMPARE(p.kind, kind);
        QCOMPARE(p.fieldFlags, flags);
        QCOMPARE(p.fillColor, fill);
        QCOMPARE(p.borderColor, border);
        QCOMPARE(p.exportValue, exportValue);
        QCOMPARE(p.checkChar, checkChar);
        QCOMPARE(p.fontName, fontName);
        QCOMPARE(p.fontSize, 0);
        QCOMPARE(p.textColor, QColor(Qt::black));
        QCOMPARE(p.highlightMode, highlight);
        QCOMPARE(p.name, fieldName);
        QCOMPARE(p.borderStyle, QStringLiteral("S"));
        QVERIFY(p.visible && p.printable);

        // The properties editor ran once on the new control's record.
        QCOMPARE(probe.runs, 1);
        QCOMPARE(probe.handed.kind, kind);
        // The creation and the editor's run together report one step, although the record passes
        // through the editor after the control was made.
        QCOMPARE(undoSpy.count(), 1);
        QCOMPARE(t.page.model().undoStack.size(), 1);

        t.page.undo();
        QCOMPARE(t.page.model().shapes.size(), 0);
        t.page.redo();
        QCOMPARE(t.page.model().shapes.size(), 1);
        // The id must come back unchanged, not be handed out anew, or whatever names the object by
        // its id would lose it.
        QCOMPARE(t.page.model().shapes[0].objectId, s.objectId);
        QCOMPARE(t.page.model().shapes[0].rect, s.rect);
        QCOMPARE(t.page.model().shapes[0].props->kind, kind);
    }

    // Every tool acts once. Tools that make no control (the note and markup
    // tools, here over no text, and ids no tool has) drop the selection and
    // the drag start and leave the tool at 0; unknown ids make nothing.
    void toolIsDroppedAfterEveryCreation_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("unknown");
        QTest::newRow("sticky note") << 11 << false;
        QTest::newRow("highlight") << 12 << false;
        QTest::newRow("strike-out") << 13 << false;
        QTest::newRow("underline") << 14 << false;
        QTest::newRow("15") << 15 << true;
        QTest::newRow("99") << 99 << true;
        QTest::newRow("-3") << -3 << true;
    }
    void toolIsDroppedAfterEveryCreation()
    {
        QFETCH(int, tool);
        QFETCH(bool, unknown);
        LoadedPage t;
        // The image lies outside the drag from (50, 50) to (100, 90), so it loses its selection
        // through the tool and not by being hit.
        t.add(boxShape(PdfShape::Image, QRectF(300, 300, 40, 40)));
        t.page.model().shapes[0].selected = true;
        t.page.setTool(tool);
        drag(t.page, QPoint(50, 50), QPoint(100, 90));
        QCOMPARE(t.page.tool(), 0);
        QCOMPARE(t.page.createStart(), QPoint(-1, -1));
        QVERIFY(!t.page.model().shapes[0].selected);
        // The note and markup tools are left out here; what they add to a page with text is
        // checked in noteAndMarkupTools.
        if (unknown) {
            QCOMPARE(t.page.model().shapes.size(), 1);
            QCOMPARE(t.page.model().undoStack.size(), 0);
        }
    }

    // The note tool places its note at the press, up and to the left of the
    // pointer; the markup tools mark the text their drag covers, each with
    // its own kind.
    void noteAndMarkupTools_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("subtype");
        QTest::newRow("sticky note") << 11 << "Text";
        QTest::newRow("highlight") << 12 << "Highlight";
        QTest::newRow("strike-out") << 13 << "StrikeOut";
        QTest::newRow("underline") << 14 << "Underline";
    }
    void noteAndMarkupTools()
    {
        QFETCH(int, tool);
        QFETCH(QString, subtype);
        LoadedPage t;
        t.add(textLines({QStringLiteral("Marked words")}, 100, {200}));
        // The markup rows stay at zoom 1, where the drag's points and the text's page coordinates
        // are the same numbers. The note row is zoomed to show that its offset from the pointer is
        // right away from zoom 1 too.
        t.page.setZoom(tool == 11 ? 1.5 : 1.0, false);
        t.page.setTool(tool);
        if (tool == 11) {
            // (100, 100) at zoom 1.5: 100 - 21 and 100 - 18.
            press(t.page, QPoint(100, 100));
            release(t.page, QPoint(100, 100));
        } else {
            // The drag starts left of the text at x = 100 and above its line at y = 200, and ends
            // below it, so that it crosses the words.
            drag(t.page, QPoint(90, 180), QPoint(220, 210));
        }
        QCOMPARE(t.page.tool(), 0);
        // The text and two new objects: each of these tools adds a pair, and the single undo step
        // below covers both. The first of the pair carries the subtype.
        QCOMPARE(t.page.model().shapes.size(), 3);
        const PdfShape& record = t.page.model().shapes[1];
        QCOMPARE(record.props->subtype, subtype);
        QCOMPARE(t.page.model().undoStack.size(), 1);
        if (tool == 11)
            QCOMPARE(record.rect.topLeft(), QPointF(79, 82));
    }

    // The Text and Image tools ask the window, with the point, and are
    // dropped before they do.
    void textAndImageToolsAskTheWindow_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("asked");
        QTest::newRow("text") << 1 << int(PdfShape::Text);
        QTest::newRow("image") << 2 << int(PdfShape::Image);
    }
    void textAndImageToolsAskTheWindow()
    {
        QFETCH(int, tool);
        QFETCH(int, asked);
        LoadedPage t;
        t.page.setTool(tool);
        // Starts at -1 so that a request that never came cannot pass for a tool already dropped to
        // 0.
        int toolWhenAsked = -1;
        QList<QPair<int, QPoint>> requests;
        // A signal spy would keep the arguments but not the tool's value at the moment of the
        // signal. A handler that starts something new on the page must find the old tool gone, so
        // the value is read inside it.
        connect(&t.page, &DocPage::add_new_control, &t.page, [&](PdfShape::Type type, QPoint at) {
            toolWhenAsked = t.page.tool();
            requests.append({int(type), at});
        });
        t.page.createShapeAt(70, 80);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].first, asked);
        QCOMPARE(requests[0].second, QPoint(70, 80));
        QCOMPARE(toolWhenAsked, 0);
        // The page adds nothing by itself; it leaves the new object to whoever answers the signal.
        QCOMPARE(t.page.model().shapes.size(), 0);
    }

    // The image tool acts at the press: the release that follows makes
    // nothing more.
    void imageToolActsAtThePress()
    {
        LoadedPage t;
        QSignalSpy asked(&t.page, &DocPage::add_new_control);
        t.page.setTool(2);
        press(t.page, QPoint(30, 40));
        QCOMPARE(asked.count(), 1);
        // The second argument is the point, and it must be the press, not the later release.
        QCOMPARE(asked[0][1].toPoint(), QPoint(30, 40));
        QCOMPARE(t.page.tool(), 0);
        // Released at another point, as after a drag: with the tool already at 0 this must neither
        // ask again nor make a box.
        release(t.page, QPoint(60, 80));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(t.page.model().shapes.size(), 0);
    }

    // A double click opens the editor that suits the object under it.
    void doubleClickDispatch_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("group");  // annotation group, -1 none
        QTest::addColumn<int>("state");  // 0 editable, 1 fields locked, 2 not loaded
        // Also the number of undo steps expected, since each editor run makes one.
        QTest::addColumn<int>("editorRuns");
        QTest::addColumn<int>("current");  // currentIndex afterwards
        const int check = PdfShape::CheckBox;
        QTest::newRow("check box") << check << 3 << -1 << 0 << 1 << 0;
        QTest::newRow("radio button") << int(PdfShape::RadioBox) << 4 << -1 << 0 << 1 << 0;
        QTest::newRow("combo box") << int(PdfShape::ComboBox) << 5 << -1 << 0 << 1 << 0;
        QTest::newRow("list box") << int(PdfShape::ListBox) << 6 << -1 << 0 << 1 << 0;
        QTest::newRow("text field") << int(PdfShape::TextField) << 1 << -1 << 0 << 1 << 0;
        QTest::newRow("push button") << int(PdfShape::PushButton) << 2 << -1 << 0 << 1 << 0;
        QTest::newRow("signature") << int(PdfShape::Sig) << 7 << -1 << 0 << 1 << 0;
        QTest::newRow("link") << int(PdfShape::Link) << 0 << -1 << 0 << 1 << 0;
        // Images and paths become current on a double click but have no properties editor.
        QTest::newRow("image") << int(PdfShape::Image) << 0 << -1 << 0 << 0 << 0;
        QTest::newRow("path") << int(PdfShape::Path) << 0 << -1 << 0 << 0 << 0;
        // These have a kind and a record like a form control but belong to annotation group 3, and
        // the form editor must not open for them.
        QTest::newRow("sticky note") << int(PdfShape::Popup) << 8 << 3 << 0 << 0 << 0;
        QTest::newRow("markup drawing") << int(PdfShape::Highlight) << 8 << 3 << 0 << 0 << 0;
        QTest::newRow("attachment") << int(PdfShape::Attach) << 7 << 3 << 0 << 0 << 0;
        // With the fields locked, or the page not loaded, the double click must not even make the
        // control current, hence -1.
        QTest::newRow("check box, fields locked") << check << 3 << -1 << 1 << 0 << -1;
        QTest::newRow("check box, page not loaded") << check << 3 << -1 << 2 << 0 << -1;
    }
    void doubleClickDispatch()
    {
        QFETCH(int, type);
        QFETCH(int, kind);
        QFETCH(int, group);
        QFETCH(int, state);
        QFETCH(int, editorRuns);
        QFETCH(int, current);
        LoadedPage t;
        EditorProbe probe;
        t.page.setFormPropertiesEditor(probe.editor());
        PdfShape s = field(PdfShape::Type(type), kind, QStringLiteral("F"), QRectF(50, 50, 60, 30));
        s.annotKey = group;
        // field() marks whatever it builds as interactive, which is wrong for the image and path
        // rows. The comparison relies on the order of the enum, where the form types start at
        // CheckBox.
        s.interactive = type >= PdfShape::CheckBox;
        // A path needs an outline and a fill of its own besides the box; the double click at (70,
        // 60) falls inside it.
        if (type == PdfShape::Path) {
            QPainterPath square;
            square.addRect(50, 50, 60, 30);
            s.setPath(square);
            s.brush = QBrush(Qt::blue);
        }
        t.add(s);
        if (state == 1)
            t.page.setLockFields(true);
        if (state == 2)
            t.page.model().loaded = false;
        // Copied before the double click, for the comparison after undo.
        const PdfShape before = t.page.model().shapes[0];
        // Turned on first, so that the check below would notice a double click that switches it
        // off.
        t.page.setSelectOnHover(true);

        sendDoubleClick(t.page, QPoint(70, 60));
        QCOMPARE(probe.runs, editorRuns);
        // The select-on-hover setting is the user's; no double click turns it off.
        QVERIFY(t.page.selectOnHover());
        // An unchanged control still makes its step; nothing else does.
        QCOMPARE(t.page.model().undoStack.size(), editorRuns);
        QCOMPARE(t.page.currentIndex(), current);
        // The in-place text editor must stay closed for each of these objects.
        QCOMPARE(t.page.editIndex(), -1);
        // Rows without an editor run have made no step, so there is nothing to undo or compare.
        if (editorRuns) {
            t.page.undo();
            QCOMPARE(pageDifferences(t.page.model().shapes, {before}), QStringList());
            QCOMPARE(t.page.model().shapes.size(), 1);
        }
    }

    // A double click on text opens the in-place editor over it.
    void doubleClickOnTextEditsIt()
    {
        LoadedPage t;
        EditorProbe probe;
        t.page.setFormPropertiesEditor(probe.editor());
        t.add(textLines({QStringLiteral("Hello")}, 50, {60}));
        sendDoubleClick(t.page, QPoint(60, 55));
        QCOMPARE(t.page.editIndex(), 0);
        QVERIFY(t.page.textEditor());
        // Text has its own editor, so the properties editor must not run in addition.
        QCOMPARE(probe.runs, 0);
        // A second double click while the text is edited only takes the
        // event.
        sendDoubleClick(t.page, QPoint(60, 55));
        QCOMPARE(t.page.editIndex(), 0);
        QCOMPARE(probe.runs, 0);
    }

    // Without a current object (or one past the end) the hand-over does
    // nothing but drop the tool.
    void propertiesWithoutCurrentObject_data()
    {
        QTest::addColumn<int>("current");
        // The page holds one object, so 0 is its only valid index and 1 the first past the end.
        QTest::newRow("none (-1)") << -1;
        QTest::newRow("past the end") << 1;
        QTest::newRow("far past the end") << 40;
    }
    void propertiesWithoutCurrentObject()
    {
        QFETCH(int, current);
        LoadedPage t;
        EditorProbe probe;
        t.page.setFormPropertiesEditor(probe.editor());
        t.add(field(PdfShape::CheckBox, 3, QStringLiteral("A"), QRectF(10, 10, 20, 20)));
        // Some tool must be set, or the drop to 0 could not be seen.
        t.page.setTool(5);
        t.page.setCurrentIndex(current);
        // Created after the index is set, so that it counts just what showFormProperties sends.
        QSignalSpy changed(&t.page, &DocPage::currentShapeChanged);
        t.page.showFormProperties();
        QCOMPARE(t.page.tool(), 0);
        QCOMPARE(probe.runs, 0);
        QCOMPARE(t.page.model().undoStack.size(), 0);
        QCOMPARE(changed.count(), 0);
    }

    // The edited record comes back in one assignment as one undo step;
    // undo gives back the record as it was, or removes a new control.
    void propertiesHandOver_data()
    {
        // For a new control the editor runs as part of the creation; for an existing one the test
        // calls showFormProperties itself.
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("changes");
        QTest::newRow("existing, changed") << false << true;
        QTest::newRow("existing, closed unchanged") << false << false;
        QTest::newRow("new, changed") << true << true;
        QTest::newRow("new, closed unchanged") << true << false;
    }
    void propertiesHandOver()
    {
        QFETCH(bool, isNew);
        QFETCH(bool, changes);
        LoadedPage t;
        EditorProbe probe;
        if (changes) {
            probe.change = [](pdf_field_prop_t& r) {
                r.name = QStringLiteral("Renamed");
                r.fillColor = QColor(Qt::green);
                // Adds the one bit and keeps the flags the record already has.
                r.fieldFlags |= pdf_field_prop_t::FlagRequired;
            };
        }
        t.page.setFormPropertiesEditor(probe.editor());
        if (isNew) {
            t.page.setTool(7);
            click(t.page, QPoint(100, 100));
        } else {
            t.add(field(PdfShape::TextField, 1, QStringLiteral("Name"), QRectF(10, 10, 80, 20)));
            // Selected before the spy exists, so a signal from the selection itself cannot be
            // mistaken for the one of the hand-over.
            t.page.setCurrentShape(0);
            QSignalSpy changed(&t.page, &DocPage::currentShapeChanged);
            t.page.showFormProperties();
            // The signal is sent even when the editor changed nothing, and it carries the object
            // with the record as it is after the edit.
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed[0][0].value<PdfShape>().props->name,
                     changes ? QStringLiteral("Renamed") : QStringLiteral("Name"));
        }
        QCOMPARE(probe.runs, 1);
        // The probe's copy dates from before the change. For a new control this is the default
        // name the tool gave it, which the test does not need to spell out.
        const QString oldName = probe.handed.name;
        QCOMPARE(t.page.model().shapes.size(), 1);
        const pdf_field_prop_t& p = *std::as_const(t.page.model().shapes[0]).props;
        QCOMPARE(p.name, changes ? QStringLiteral("Renamed") : oldName);
        QCOMPARE(p.fieldFlags & pdf_field_prop_t::FlagRequired, changes ? int(pdf_field_prop_t::FlagRequired) : 0);
        QCOMPARE(t.page.model().undoStack.size(), 1);

        t.page.undo();
        // Undo of a new control takes the control away as a whole; it must not stop halfway at the
        // control with its default record.
        if (isNew) {
            QCOMPARE(t.page.model().shapes.size(), 0);
        } else {
            QCOMPARE(t.page.model().shapes.size(), 1);
            QCOMPARE(t.page.model().shapes[0].props->name, QStringLiteral("Name"));
            // field() sets no flags, so the 4 is the record's own default. The edit added
            // FlagRequired to it, and undo must take just that away.
            QCOMPARE(t.page.model().shapes[0].props->fieldFlags, 4);
        }
    }

    // The names offered to the control's actions: the page's other text
    // fields, check boxes, radio buttons, combo and list boxes, duplicates
    // kept; links, buttons and signature fields never.
    void fieldNamesHandedToTheEditor_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("names");
        // The current control's own name is missing, the names come in page order, and the two
        // radio buttons of one name both appear.
        QTest::newRow("text field current") << 0 << QStringList {"Radio Box", "Radio Box", "Agree", "Pick"};
        // Both "Radio Box" entries are gone, although just one of them is current: a control that
        // shares the current one's name is left out as well.
        QTest::newRow("radio button current") << 1 << QStringList {"Name", "Agree", "Pick"};
    }
    void fieldNamesHandedToTheEditor()
    {
        QFETCH(int, current);
        QFETCH(QStringList, names);
        LoadedPage t;
        EditorProbe probe;
        t.page.setFormPropertiesEditor(probe.editor());
        double y = 10;
        auto add = [&](PdfShape::Type type, int kind, const char* name) {
            t.add(field(type, kind, QString::fromLatin1(name), QRectF(10, y, 40, 20)));
            // Rows 30 apart keep the boxes, 20 high, from overlapping.
            y += 30;
        };
        // The order of these calls gives the indexes used in the data rows: 0 is the text field, 1
        // the first radio button.
        add(PdfShape::TextField, 1, "Name");
        add(PdfShape::RadioBox, 4, "Radio Box");
        add(PdfShape::RadioBox, 4, "Radio Box");
        add(PdfShape::CheckBox, 3, "Agree");
        add(PdfShape::Link, 0, "Link");
        add(PdfShape::PushButton, 2, "Button");
        add(PdfShape::Sig, 7, "Signature");
        add(PdfShape::ListBox, 6, "Pick");
        t.page.setCurrentShape(current);
        t.page.showFormProperties();
        QCOMPARE(QStringList(probe.names.begin(), probe.names.end()), names);
    }

    // The editor may run an event loop in which the page loses the object:
    // the edited record then has nowhere to go and is dropped.
    void objectGoneWhileEditing()
    {
        LoadedPage t;
        EditorProbe probe;
        // Empties the page while showFormProperties still waits for the editor to return. The page
        // therefore has to find the object again afterwards, because an index or reference from
        // before the call no longer leads anywhere.
        probe.change = [&t](pdf_field_prop_t& r) {
            r.name = QStringLiteral("Late");
            t.page.clearPage();
        };
        t.page.setFormPropertiesEditor(probe.editor());
        t.add(field(PdfShape::CheckBox, 3, QStringLiteral("A"), QRectF(10, 10, 20, 20)));
        t.page.setCurrentShape(0);
        QSignalSpy changed(&t.page, &DocPage::currentShapeChanged);
        t.page.showFormProperties();
        QCOMPARE(probe.runs, 1);
        QCOMPARE(t.page.model().shapes.size(), 0);
        // No object took the record, so none may be announced as changed.
        QCOMPARE(changed.count(), 0);
    }

    // The context menu's Object Properties... runs the same hand-over.
    void objectPropertiesEntry()
    {
        LoadedPage t;
        EditorProbe probe;
        t.page.setFormPropertiesEditor(probe.editor());
        t.add(field(PdfShape::ComboBox, 5, QStringLiteral("C"), QRectF(10, 10, 60, 20)));
        t.page.setCurrentShape(0);
        // The menu's actions must exist before they can be searched for among the page's children.
        t.page.ensureContextActions();
        QAction* entry = nullptr;
        for (QAction* a : t.page.findChildren<QAction*>())
            if (a->text() == QLatin1String("Object Properties..."))
                entry = a;
        // Ends the test here when the entry is not found, since the lines below use the pointer.
        QVERIFY(entry);
        QVERIFY(!t.page.unansweredEntries().contains(entry));
        // trigger() does nothing on a disabled action, so the run counted below also shows that
        // the entry is enabled for a form control.
        entry->trigger();
        QCOMPARE(probe.runs, 1);
        QCOMPARE(t.page.model().undoStack.size(), 1);
    }
};

QTEST_MAIN(TestDocPageCreate)
#include "tst_docpage_create.moc"
