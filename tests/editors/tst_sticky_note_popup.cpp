// The sticky-note pop-up: values in and out, its colours, the order of its
// signals, the ways its options dialog ends, dragging and resizing by the
// corner, keeping its title strip in sight, and following its note.

#include "CLabel.h"
#include "DialogNotes.h"
#include "StickyNoteDlg.h"
#include "VisibleStrip.h"
#include "ui_DialogNotes.h"
#include "ui_StickyNoteDlg.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace {

// Drives the sticky-note pop-up with synthetic mouse and key input and checks its geometry, its
// values and the signals it sends. Mouse input goes through sendMouse, which delivers an event
// straight to a widget, and drag, which strings three of them into one gesture. View supplies the
// shown parent that owns the heap-allocated pop-ups, and SignalLog turns their signals into lines
// whose order can be compared. A log is attached after setValues and show, so it holds what the
// user's action caused. The placement rule is also tested alone, on plain rectangles, so screens
// the test machine lacks can be covered.
void sendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
{
    // A move is caused by no button, so `button` is empty there while `buttons` still tells which
    // ones are held. A release is the reverse: `button` is the left one and `buttons` is already
    // empty.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A press at `from`, one move by `by`, a release there: all in the pop-up's
// coordinates at the press.
void drag(QWidget* target, QPoint from, QPoint by)
{
    sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(target, QEvent::MouseMove, from + by, Qt::LeftButton);
    // The target may have moved by now, and sendMouse maps `local` from its new place, so the
    // release can lie a further `by` away on the screen. The callers expect a shift of one `by`,
    // which holds as long as a release does not move the pop-up again.
    sendMouse(target, QEvent::MouseButtonRelease, from + by, Qt::NoButton);
}

// Records the signals of a pop-up as text, in order, while it lives (the
// pop-up reports its closing when its parent goes).
struct SignalLog {
    QStringList lines;
    QRect lastArrow;
    // Context object of the connections: its destruction cuts them. Being declared last it is
    // destroyed first, while `lines` still exists, so a pop-up that reports its closing later
    // cannot reach a dead log.
    QObject alive;
    explicit SignalLog(StickyNoteDlg* popup)
    {
        QObject::connect(popup, &StickyNoteDlg::isAccept, &alive, [this](const QString& n) { lines << "accept " + n; });
        QObject::connect(popup, &StickyNoteDlg::IsClose, &alive, [this](const QString& n) { lines << "close " + n; });
        // An empty name together with a null rectangle is the request to remove the connector;
        // anything else asks for one to the named note's pop-up. lastArrow is overwritten in both
        // cases.
        QObject::connect(popup, &StickyNoteDlg::isNeedDrawArrow, &alive, [this](const QString& n, const QRect& r) {
            lines << (n.isEmpty() && r.isNull() ? QStringLiteral("no arrow") : "arrow " + n);
            lastArrow = r;
        });
    }
};

// A shown top-level parent at the desktop's top-left, like the document view.
struct View {
    QWidget widget;
    View()
    {
        widget.resize(400, 300);
        widget.move(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
        widget.show();
    }
    // The part of the view that lies on the usable desktop, in the view's own coordinates. The
    // screen's top-left is mapped into the widget and its size kept, then the result is cut to the
    // widget's rectangle. Pop-up positions can be compared with it directly, as they are relative
    // to the same parent.
    QRect visible() const
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        return widget.rect() & QRect(widget.mapFromGlobal(screen.topLeft()), screen.size());
    }
};

}  // namespace

class StickyNotePopupTest : public QObject {
    Q_OBJECT
private slots:
    void valuesInAndOut();
    void styleSheets_data();
    void styleSheets();
    void closeButtonSignalOrder();
    void optionsDialogEnding_data();
    void optionsDialogEnding();
    void pressInCornerResizesElsewhereMoves_data();
    void pressInCornerResizesElsewhereMoves();
    void titleLabelDrags();
    void placeWithVisibleStrip_data();
    void placeWithVisibleStrip();
    void draggedOrResizedOffStaysReachable_data();
    void draggedOrResizedOffStaysReachable();
    void followsItsAnchor();
};

void StickyNotePopupTest::valuesInAndOut()
{
    StickyNoteDlg popup;
    popup.setValues(QColor(0x12, 0x34, 0x56), QStringLiteral("note text"), QStringLiteral("Ann"),
                    QStringLiteral("Sticky Note"), 0.6, true, false, QStringLiteral("7"));
    QVERIFY(popup.ui->plainTextEdit->isReadOnly());
    // The labels hold rich text, while getValues below must return the bare strings: the markup
    // may not find its way into the note.
    QCOMPARE(popup.subjectLabel()->text(), QStringLiteral("<font color=#000000>Sticky Note</font>"));
    QCOMPARE(popup.authorLabel()->text(), QStringLiteral("<font color=#000000>Ann</font>"));
    QVERIFY(popup.optionsLabel()->isClickable());
    QVERIFY(!popup.subjectLabel()->isClickable());

    QColor c;
    QString text, author, subject;
    double opacity = 0;
    bool locked = false;
    popup.getValues(c, text, author, subject, opacity, locked);
    QCOMPARE(c, QColor(0x12, 0x34, 0x56));
    QCOMPARE(text, QStringLiteral("note text"));
    QCOMPARE(author, QStringLiteral("Ann"));
    QCOMPARE(subject, QStringLiteral("Sticky Note"));
    QCOMPARE(opacity, 0.6);
    QVERIFY(locked);

    // Unlocked again, typing reaches getValues.
    popup.setValues(Qt::yellow, QStringLiteral("x"), QString(), QString(), 1.0, false, true, QStringLiteral("7"));
    QVERIFY(!popup.ui->plainTextEdit->isReadOnly());
    QTest::keyClicks(popup.ui->plainTextEdit, QStringLiteral("yz"));
    popup.getValues(c, text, author, subject, opacity, locked);
    // Setting the text leaves the cursor at the start, so the typed "yz" lands before the "x".
    QCOMPARE(text, QStringLiteral("yzx"));
}

void StickyNotePopupTest::styleSheets_data()
{
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QString>("alpha");
    QTest::newRow("opaque") << 1.0 << "255";
    // Alpha is opacity * 255 written without rounding: 0.5 gives 127.5 and 0.6 gives 153.
    QTest::newRow("half") << 0.5 << "127.5";
    QTest::newRow("clear") << 0.0 << "0";
    QTest::newRow("default note") << 0.6 << "153";
}

void StickyNotePopupTest::styleSheets()
{
    QFETCH(double, opacity);
    QFETCH(QString, alpha);
    StickyNoteDlg popup;
    popup.setValues(QColor(255, 255, 0), QString(), QString(), QString(), opacity, false, true, QStringLiteral("3"));
    // The two checks fix the start and the end of the sheet; the scroll bar rules between them are
    // left open.
    QVERIFY(popup.styleSheet().startsWith("QWidget{ background-color: rgba(255, 255, 0, " + alpha +
                                          " );}QScrollBar {border: none;"));
    QVERIFY(popup.styleSheet().endsWith("QScrollBar::add-page, QScrollBar::sub-page {background: none;}"));
    QCOMPARE(popup.ui->plainTextEdit->styleSheet(), "background-color: rgba(255, 255, 255, " + alpha + ")");
    // The QWidget rule of the pop-up's sheet applies to child widgets too. With an alpha of 0 of
    // their own, the labels do not lay the translucent colour over the pop-up's background a
    // second time.
    for (CLabel* label : {popup.subjectLabel(), popup.authorLabel(), popup.optionsLabel()})
        QCOMPARE(label->styleSheet(), QStringLiteral("background-color: rgba(255, 255, 0, 0 );"));
}

void StickyNotePopupTest::closeButtonSignalOrder()
{
    View view;
    auto* popup = new StickyNoteDlg(&view.widget);
    popup->setValues(Qt::yellow, QString(), QString(), QString(), 1.0, false, true, QStringLiteral("12"));
    popup->show();
    SignalLog log(popup);
    QTest::mouseClick(popup->ui->tb_close, Qt::LeftButton);
    // The values are offered for acceptance before the closing is reported, so a receiver can
    // still store the text when it handles the first signal. The connector is withdrawn in
    // between.
    QCOMPARE(log.lines, QStringList({"accept 12", "no arrow", "close 12"}));
    QVERIFY(!popup->isVisible());
}

void StickyNotePopupTest::optionsDialogEnding_data()
{
    // Every ending keeps the edits: the pop-up reads the dialog back
    // without looking at how it was closed.
    QTest::addColumn<QString>("ending");
    QTest::newRow("OK") << "ok";
    QTest::newRow("window closed") << "close";
    QTest::newRow("Escape") << "escape";
}

void StickyNotePopupTest::optionsDialogEnding()
{
    QFETCH(QString, ending);
    View view;
    auto* popup = new StickyNoteDlg(&view.widget);
    popup->setValues(Qt::yellow, QStringLiteral("old"), QStringLiteral("Ann"), QStringLiteral("Sticky Note"), 0.6,
                     false, true, QStringLiteral("5"));
    popup->show();
    SignalLog log(popup);

    bool sawDialog = false;
    // The dialog is modal and the click on the options label returns after it has ended. The timer
    // is therefore queued before the click and fires inside the dialog's own event loop. If no
    // dialog is up by then, sawDialog stays false and the test fails below.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<DialogNotes*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        sawDialog = true;
        dialog->ui->text->setPlainText(QStringLiteral("new"));
        dialog->ui->Subject->setText(QStringLiteral("Changed"));
        dialog->ui->Opacity->setValue(25);
        dialog->ui->checkBox->setChecked(true);
        if (ending == "ok")
            QTest::mouseClick(dialog->ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        else if (ending == "close")
            dialog->close();
        else
            QTest::keyClick(dialog->ui->text, Qt::Key_Escape);
    });
    QTest::mouseClick(popup->optionsLabel(), Qt::LeftButton);
    QVERIFY(sawDialog);
    QVERIFY(!QApplication::activeModalWidget());

    QColor c;
    QString text, author, subject;
    double opacity = 0;
    bool locked = false;
    popup->getValues(c, text, author, subject, opacity, locked);
    QCOMPARE(text, QStringLiteral("new"));
    QCOMPARE(subject, QStringLiteral("Changed"));
    QCOMPARE(opacity, 0.25);
    QVERIFY(locked);
    QVERIFY(popup->ui->plainTextEdit->isReadOnly());
    // Counted instead of comparing the whole log: what matters is that one trip through the dialog
    // is accepted once, however it ended. Other signals are not checked here.
    QCOMPARE(log.lines.count("accept 5"), 1);
    QVERIFY(popup->isVisible());
}

void StickyNotePopupTest::pressInCornerResizesElsewhereMoves_data()
{
    QTest::addColumn<QPoint>("fromCorner");  // distance left and up from the bottom-right pixel
    QTest::addColumn<bool>("resizes");
    // The grip is 13 pixels square, distances 0 to 12 in both directions. In the 200 x 150 pop-up
    // it starts at (187, 137); a distance of 13 in either direction is already outside and drags
    // the pop-up.
    QTest::newRow("grip inner corner") << QPoint(12, 12) << true;
    QTest::newRow("last pixel") << QPoint(0, 0) << true;
    QTest::newRow("left of the grip") << QPoint(13, 0) << false;
    QTest::newRow("above the grip") << QPoint(0, 13) << false;
}

void StickyNotePopupTest::pressInCornerResizesElsewhereMoves()
{
    QFETCH(QPoint, fromCorner);
    QFETCH(bool, resizes);
    View view;
    auto* popup = new StickyNoteDlg(&view.widget);
    popup->setValues(Qt::yellow, QString(), QString(), QString(), 1.0, false, true, QStringLiteral("1"));
    popup->setGeometry(60, 40, 200, 150);
    popup->show();
    SignalLog log(popup);

    // Pointer movement without a press moves nothing.
    sendMouse(popup, QEvent::MouseMove, QPoint(20, 20), Qt::NoButton);
    QCOMPARE(popup->geometry(), QRect(60, 40, 200, 150));

    // (199, 149) is the bottom-right pixel. The row with (12, 12) presses at (187, 137), the one
    // with (13, 0) at (186, 149).
    const QPoint press = QPoint(199, 149) - fromCorner;
    drag(popup, press, QPoint(10, 5));
    if (resizes)
        QCOMPARE(popup->geometry(), QRect(60, 40, 210, 155));
    else
        QCOMPARE(popup->geometry(), QRect(70, 45, 200, 150));
    // The connector is hidden for the gesture and asked for again at the end, with the final
    // geometry. The move without a press came after the log was attached, so this also shows that
    // it sent no signal.
    QCOMPARE(log.lines, QStringList({"no arrow", "arrow 1"}));
    QCOMPARE(log.lastArrow, popup->geometry());
}

void StickyNotePopupTest::titleLabelDrags()
{
    View view;
    auto* popup = new StickyNoteDlg(&view.widget);
    popup->setValues(Qt::yellow, QString(), QStringLiteral("Ann"), QStringLiteral("Subject"), 1.0, false, true,
                     QStringLiteral("2"));
    popup->setGeometry(60, 40, 200, 150);
    popup->show();
    SignalLog log(popup);

    // As the pointer does it: the press falls through the label to the
    // pop-up; moves and the release go to the label that was pressed.
    CLabel* title = popup->subjectLabel();
    const QPoint at(5, 5);
    sendMouse(title, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(title, QEvent::MouseMove, at + QPoint(7, 9), Qt::LeftButton);
    sendMouse(title, QEvent::MouseButtonRelease, at + QPoint(7, 9), Qt::NoButton);
    // The shift between press and move counts, not the position itself: (60, 40) plus (7, 9). The
    // label's (5, 5) is a different point in the pop-up, so mixing the two coordinate systems
    // would make the pop-up jump.
    QCOMPARE(popup->pos(), QPoint(67, 49));
    QCOMPARE(log.lines, QStringList({"no arrow", "arrow 2"}));
}

void StickyNotePopupTest::placeWithVisibleStrip_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QPoint>("place");  // for a title strip of 20 rows
    const QList<QRect> one{QRect(0, 0, 800, 600)};
    // Two screens side by side, the right one lower and shorter.
    const QList<QRect> two{QRect(0, 0, 800, 600), QRect(800, 100, 600, 400)};
    QTest::newRow("inside") << QRect(100, 100, 290, 181) << one << QPoint(100, 100);
    // The title strip decides, not the whole frame: rows 500 to 519 are on the screen, so the
    // pop-up stays although its frame reaches down to row 680.
    QTest::newRow("bottom part below the edge") << QRect(100, 500, 290, 181) << one << QPoint(100, 500);
    QTest::newRow("off the left") << QRect(-500, 100, 290, 181) << one << QPoint(0, 100);
    QTest::newRow("above the top") << QRect(100, -30, 290, 181) << one << QPoint(100, 0);
    QTest::newRow("below the bottom") << QRect(100, 900, 290, 181) << one << QPoint(100, 580);
    // The place is clamped in both directions so that the full width of the strip fits: x becomes
    // 800 - 290 = 510, y becomes 0.
    QTest::newRow("far corner") << QRect(5000, -5000, 290, 181) << one << QPoint(510, 0);
    // Neither screen holds the strip alone, but together they cover it: columns 700 to 799 on the
    // left one, 800 to 989 on the right. That is enough to leave it in place.
    QTest::newRow("across two screens") << QRect(700, 200, 290, 181) << two << QPoint(700, 200);
    // The strip lies above the right screen's top at 100. Moving down by 80 is nearer than moving
    // left by 390 to fit the left screen.
    QTest::newRow("beside the shorter screen") << QRect(900, 20, 290, 181) << two << QPoint(900, 100);
    QTest::newRow("past the right screen") << QRect(1500, 200, 290, 181) << two << QPoint(1110, 200);
    // A strip of 1000 columns cannot fit into 800, so its left end is put at the screen's left
    // edge.
    QTest::newRow("wider than the screen") << QRect(-100, 50, 1000, 181) << one << QPoint(0, 50);
    QTest::newRow("no screens") << QRect(-100, -100, 290, 181) << QList<QRect>() << QPoint(-100, -100);
}

void StickyNotePopupTest::placeWithVisibleStrip()
{
    QFETCH(QRect, frame);
    QFETCH(QList<QRect>, areas);
    QFETCH(QPoint, place);
    // The `::` is needed: inside the class the plain name finds this test method, which hides the
    // free function.
    QCOMPARE(::placeWithVisibleStrip(frame, 20, areas), place);
}

void StickyNotePopupTest::draggedOrResizedOffStaysReachable_data()
{
    QTest::addColumn<bool>("byCorner");
    QTest::addColumn<QPoint>("by");
    QTest::newRow("dragged far left and up") << false << QPoint(-5000, -5000);
    QTest::newRow("dragged far right and down") << false << QPoint(5000, 5000);
    QTest::newRow("dragged down only") << false << QPoint(0, 5000);
    QTest::newRow("resized far right") << true << QPoint(5000, 0);
    QTest::newRow("resized far down") << true << QPoint(0, 5000);
}

void StickyNotePopupTest::draggedOrResizedOffStaysReachable()
{
    QFETCH(bool, byCorner);
    QFETCH(QPoint, by);
    View view;
    const QRect visible = view.visible();
    // The pop-up starts out reaching to column 259 and row 189. On a smaller visible area the
    // expectations below would not hold, so the test stops here.
    QVERIFY(visible.width() >= 300 && visible.height() >= 200);
    auto* popup = new StickyNoteDlg(&view.widget);
    popup->setValues(Qt::yellow, QString(), QStringLiteral("Ann"), QStringLiteral("Subject"), 1.0, false, true,
                     QStringLiteral("4"));
    popup->setGeometry(60, 40, 200, 150);
    popup->show();
    const int strip = popup->titleStripHeight();
    QVERIFY(strip >= 15 && strip < 60);

    // (195, 145) is 4 pixels from the last one both ways and so inside the grip; (50, 8) is near
    // the top and outside it.
    drag(popup, byCorner ? QPoint(195, 145) : QPoint(50, 8), by);
    const QRect titleStrip(popup->pos(), QSize(popup->width(), strip));
    QVERIFY2(visible.contains(titleStrip), qPrintable(QStringLiteral("strip %1,%2 %3x%4")
                                                          .arg(titleStrip.x())
                                                          .arg(titleStrip.y())
                                                          .arg(titleStrip.width())
                                                          .arg(titleStrip.height())));
    if (byCorner) {
        QCOMPARE(popup->pos(), QPoint(60, 40));  // a resize never moves the pop-up
        // The width is cut so that the last column is the last visible one. With visible.right()
        // at 399 and x at 60, the width becomes 340. Resizing far down leaves the strip at the top
        // where it was, so that row needs no such check.
        if (by.x() > 0)
            QCOMPARE(popup->x() + popup->width() - 1, visible.right());
    } else if (by.x() < 0) {
        QCOMPARE(popup->pos(), visible.topLeft());
    } else {
        // The strip's last row is the last visible one: with bottom at 299 and a strip of 20 rows,
        // y is 280. This covers both rows that drag downwards.
        QCOMPARE(popup->y(), visible.bottom() - strip + 1);
    }
}

void StickyNotePopupTest::followsItsAnchor()
{
    View view;
    auto* popup = new StickyNoteDlg(&view.widget);
    popup->setValues(Qt::yellow, QString(), QString(), QString(), 1.0, false, true, QStringLiteral("9"));
    popup->resize(120, 90);
    popup->show();
    SignalLog log(popup);

    const QPoint anchor = view.widget.mapToGlobal(QPoint(120, 130));
    // The anchor is a global position. The first call puts the pop-up's top-left on it, which in
    // the view's coordinates is (120, 130).
    popup->followAnchor(anchor);
    QCOMPARE(popup->pos(), QPoint(120, 130));

    // The user drags it aside; the page then scrolls up by 50 and left by 10.
    drag(popup, QPoint(40, 8), QPoint(30, 0));
    QCOMPARE(popup->pos(), QPoint(150, 130));
    popup->followAnchor(anchor + QPoint(-10, -50));
    // A later call moves the pop-up by the anchor's shift, so the distance the user dragged it is
    // kept: (150, 130) plus (-10, -50). Placing it on the anchor again would give (110, 80).
    QCOMPARE(popup->pos(), QPoint(140, 80));
    // The connector was showing after the drag: it follows.
    QCOMPARE(log.lines.last(), QStringLiteral("arrow 9"));
    QCOMPARE(log.lastArrow, popup->geometry());
}

QTEST_MAIN(StickyNotePopupTest)
#include "tst_sticky_note_popup.moc"
