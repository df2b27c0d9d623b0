// Sticky notes and note windows on the page: a note's two objects and
// their boxes at a zoom, its window opened beside it, or moved into the
// visible page view when beside it would be out of sight; applying a window's
// values (one undo step, the dates, the drawing's colour); opening, closing
// and undoing with windows open; and writing an attachment's file or an
// image's picture where the user says, with failures reported and no
// partial file left behind. The note window is a stand-in
// (FakeNoteWindow.h): the page knows windows only through NoteWindow.

#include "DocPage.h"
#include "FakeNoteWindow.h"
#include "PageEditing.h"
#include "PageNeighbours.h"
#include "ScrollArea.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Answers the page's file prompts without a dialog.
struct Prompt {
    QString answer;
    QString filterChosen;
    QStringList proposed;  // the names proposed so far
    DocPage::SaveNamePrompt fn()
    {
        return [this](QWidget*, const QString&, const QString& name, const QString&, QString* filter) {
            proposed << name;
            if (filter)
                *filter = filterChosen;
            return answer;
        };
    }
};

const QString kScratch = QStringLiteral(QUILL_TEST_TMP);

QString scratchFile(const QString& name)
{
    const QString path = kScratch + '/' + name;
    QFile::remove(path);
    return path;
}

// The icon's first point: the outline starts at (1.3, 3.25) from its origin.
QPointF iconStart(const PdfShape& icon)
{
    const QPainterPath::Element e = icon.unzoomedPath.elementAt(0);
    return QPointF(e.x, e.y);
}

} // namespace

class DocPageNotesTest : public QObject {
    Q_OBJECT
private slots:
    void stickyNoteObjectsAndWindow_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRectF>("display");
        QTest::addColumn<QRectF>("pageBox");
        QTest::addColumn<QPointF>("iconOffset");
        QTest::newRow("zoom 1") << 1.0 << QPoint(100, 100) << QRectF(100, 100, 30, 30) << QRectF(100, 100, 30, 30)
                                << QPointF(105, 105);
        QTest::newRow("zoom 2") << 2.0 << QPoint(100, 100) << QRectF(100, 100, 60, 60) << QRectF(50, 50, 30, 30)
                                << QPointF(55, 55);
        // The icon's offset is truncated to whole page units.
        QTest::newRow("zoom 1.5") << 1.5 << QPoint(100, 100) << QRectF(100, 100, 45, 45)
                                  << QRectF(100 / 1.5, 100 / 1.5, 30, 30) << QPointF(71, 71);
    }
    void stickyNoteObjectsAndWindow()
    {
        QFETCH(double, zoom);
        QFETCH(QPoint, at);
        QFETCH(QRectF, display);
        QFETCH(QRectF, pageBox);
        QFETCH(QPointF, iconOffset);
        FakeWindows windows;
        LoadedPage t;
        t.add(boxShape(PdfShape::Image, QRectF(400, 400, 20, 20)));
        t.page.setZoom(zoom, false);
        t.page.setTool(12);
        const int counter = t.page.model().objectCounter;
        QSignalSpy undoSpy(&t.page, &DocPage::addUndo);

        t.page.addStickyNote(at.x(), at.y());
        QCOMPARE(t.page.tool(), 0);
        QCOMPARE(t.page.model().shapes.size(), 3);
        const PdfShape note = t.page.model().shapes[1];
        const PdfShape icon = t.page.model().shapes[2];
        QCOMPARE(note.type, PdfShape::Popup);
        QCOMPARE(icon.type, PdfShape::Path);
        QCOMPARE(note.objectId, QString::number(counter + 1));
        QCOMPARE(icon.objectId, QString::number(counter + 2));
        QCOMPARE(t.page.currentIndex(), 1);
        QVERIFY(note.selected && icon.selected);
        QCOMPARE(note.annotKey, 1);
        QCOMPARE(icon.annotKey, 1);
        for (const PdfShape& s : {note, icon}) {
            QCOMPARE(s.rect, display);
            QCOMPARE(s.unzoomedRect, pageBox);
        }
        QVERIFY(note.interactive && !note.isContent);
        QCOMPARE(note.props->rect, pageBox);
        QCOMPARE(note.props->subtype, QStringLiteral("Text"));
        QCOMPARE(note.props->name, QStringLiteral("Sticky Note"));
        QCOMPARE(note.props->annotFlags, 28);
        QCOMPARE(note.props->fillColor, QColor(Qt::yellow));
        QVERIFY(!note.props->author.isEmpty());
        QCOMPARE(iconStart(icon), iconOffset + QPointF(1.3, 3.25));
        QCOMPARE(icon.pen.color(), QColor(93, 93, 158));
        QCOMPARE(icon.brush, QBrush(Qt::yellow, Qt::SolidPattern));

        // Its window opened at once, filled from the record, beside it.
        QCOMPARE(g_made.size(), 1);
        FakeNoteWindow* w = g_made.first();
        QCOMPARE(w->name, note.objectId);
        QCOMPARE(w->subject, QStringLiteral("Sticky Note"));
        QCOMPARE(w->opacity, 0.6);
        QVERIFY(w->colourEditable);
        QVERIFY(t.page.model().shapes[1].noteOpen);
        QCOMPARE(t.page.noteEditorCount(), 1);
        QCOMPARE(w->pos(), QPoint(int(display.right() + 20), int(display.bottom() + 20)));

        QCOMPARE(undoSpy.size(), 1);
        w->text = QStringLiteral("typed");
        t.page.closeAllNoteEditors();
        QCOMPARE(t.page.model().undoStack.size(), 2);  // the window's values were applied
        t.page.undo();
        t.page.undo();
        QCOMPARE(t.page.model().shapes.size(), 1);
        t.page.redo();
        QCOMPARE(t.page.model().shapes.size(), 3);
    }

    void noteWithoutWindowMaker()
    {
        LoadedPage t;
        t.page.addStickyNote(10, 10);
        QCOMPARE(t.page.model().shapes.size(), 2);
        QVERIFY((t.page.noteEditorCount() == 0));
        QVERIFY(!t.page.model().shapes[0].noteOpen);
    }

    void applyingAWindow_data()
    {
        QTest::addColumn<int>("markup");     // -1 sticky note, else the markup kind
        QTest::addColumn<QString>("subtype");  // set on the record before applying; empty: keep
        QTest::addColumn<QColor>("brushAfter");
        QTest::addColumn<QColor>("penAfter");
        const QColor blue(0, 0, 255);
        QTest::newRow("sticky note: icon fill") << -1 << QString() << blue << QColor(93, 93, 158);
        QTest::newRow("highlight keeps alpha 150") << 0 << QString() << QColor(0, 0, 255, 150) << QColor(Qt::black);
        QTest::newRow("underline: the pen") << 1 << QString() << QColor(Qt::black) << blue;
        QTest::newRow("stamp keeps its colours") << 0 << QStringLiteral("Stamp") << QColor(255, 255, 0, 150)
                                                  << QColor(Qt::black);
    }
    void applyingAWindow()
    {
        QFETCH(int, markup);
        QFETCH(QString, subtype);
        QFETCH(QColor, brushAfter);
        QFETCH(QColor, penAfter);
        FakeWindows windows;
        LoadedPage t;
        int record = 0, drawing = 1;
        if (markup < 0) {
            t.page.addStickyNote(100, 100);
        } else {
            t.add(textLines({"abc"}, 100, {200}));
            t.page.addMarkupAnnot(QRectF(90, 150, 100, 100), QRectF(90, 150, 100, 100), markup);
            record = 1;
            drawing = 2;
            t.page.openNotePopup(drawing);  // a click on the drawing opens the record's window
        }
        QCOMPARE(g_made.size(), 1);
        FakeNoteWindow* w = g_made.first();
        QCOMPARE(w->name, t.page.model().shapes[record].objectId);
        if (!subtype.isEmpty())
            t.page.model().shapes[record].props->subtype = subtype;
        const QBrush brushBefore = t.page.model().shapes[drawing].brush;
        const QPen penBefore = t.page.model().shapes[drawing].pen;
        t.page.model().shapes[record].props->creationDate = QStringLiteral("D:20000101000000");
        t.page.model().shapes[record].props->value = QStringLiteral("D:20000101000000");

        w->colour = QColor(0, 0, 255);
        w->text = QStringLiteral("Remember this");
        w->author = QStringLiteral("Ann");
        w->subject = QStringLiteral("Review");
        w->opacity = 0.8;
        w->locked = true;
        const int steps = int(t.page.model().undoStack.size());
        emit w->isAccept(w->name);

        QCOMPARE(t.page.model().undoStack.size(), steps + 1);
        const pdf_field_prop_t& r = *std::as_const(t.page.model().shapes[record]).props;
        QCOMPARE(r.caption, QStringLiteral("Remember this"));
        QCOMPARE(r.author, QStringLiteral("Ann"));
        QCOMPARE(r.name, QStringLiteral("Review"));
        QCOMPARE(r.opacity, 0.8);
        QVERIFY(r.locked);
        QCOMPARE(r.fillColor, QColor(0, 0, 255));
        QCOMPARE(r.creationDate, QStringLiteral("D:20000101000000"));
        QVERIFY(r.value != QStringLiteral("D:20000101000000"));
        const PdfShape& d = t.page.model().shapes[drawing];
        if (d.brush.style() != Qt::NoBrush)
            QCOMPARE(d.brush.color(), brushAfter);
        if (subtype == QLatin1String("Stamp")) {
            QCOMPARE(d.brush, brushBefore);
            QCOMPARE(d.pen, penBefore);
        } else if (d.pen.style() != Qt::NoPen) {
            QCOMPARE(d.pen.color(), penAfter);
        }

        // The step holds the group as it was (taken back here without the
        // page's undo, which would apply the open window once more first).
        t.page.model().undoStep();
        QCOMPARE(t.page.model().shapes[record].props->caption, QString());
        QCOMPARE(t.page.model().shapes[drawing].brush, brushBefore);
        QCOMPARE(t.page.model().shapes[drawing].pen, penBefore);
    }

    void applyingWithoutAWindowOrChange()
    {
        FakeWindows windows;
        LoadedPage t;
        t.page.addStickyNote(100, 100);
        const int steps = int(t.page.model().undoStack.size());
        // Another object's record: no window of its own, nothing changes.
        PdfShape other = t.page.model().shapes[1];
        t.page.applyPopupEditor(other);
        QCOMPARE(t.page.model().undoStack.size(), steps);

        // Unchanged values still make a step; an empty creation date is filled.
        t.page.model().shapes[0].props->creationDate.clear();
        t.page.model().shapes[0].props->value = QStringLiteral("D:20000101000000");
        t.page.applyPopupEditor(t.page.model().shapes[0]);
        QCOMPARE(t.page.model().undoStack.size(), steps + 1);
        QVERIFY(t.page.model().shapes[0].props->creationDate.startsWith(QLatin1String("D:")));
        QVERIFY(t.page.model().shapes[0].props->value != QStringLiteral("D:20000101000000"));
    }

    void openingAndClosingWindows()
    {
        FakeWindows windows;
        LoadedPage t;
        t.add(boxShape(PdfShape::Image, QRectF(0, 0, 5, 5)));
        t.page.addStickyNote(100, 100);
        QCOMPARE(g_made.size(), 1);
        // No group: nothing; open already: no second window.
        t.page.openNotePopup(0);
        t.page.openNotePopup(2);
        QCOMPARE(g_made.size(), 1);

        FakeNoteWindow* w = g_made.first();
        QPointer<FakeNoteWindow> alive(w);
        t.page.isNeedDrawArrow(w->name, QRect(1, 2, 3, 4));
        w->text = QStringLiteral("closing text");
        const int steps = int(t.page.model().undoStack.size());
        emit w->IsClose(w->name);
        // Applied once, closed, the connector cleared, the window disposed of.
        QCOMPARE(t.page.model().undoStack.size(), steps + 1);
        QCOMPARE(t.page.model().shapes[1].props->caption, QStringLiteral("closing text"));
        QVERIFY(!t.page.model().shapes[1].noteOpen);
        QVERIFY((t.page.noteEditorCount() == 0));
        QVERIFY(t.page.arrowShapeName().isEmpty());
        QVERIFY(t.page.arrowRect().isNull());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        // A second close for the same note changes nothing.
        t.page.IsClose(QStringLiteral("2"));
        QCOMPARE(t.page.model().undoStack.size(), steps + 1);

        // Reopened by a click on the icon.
        t.page.openNotePopup(2);
        QCOMPARE(g_made.size(), 2);
        QCOMPARE(g_made.last()->text, QStringLiteral("closing text"));
    }

    // A note near the far corner of what is seen: beside it, its window
    // would hang out of sight (scrolling carries it along); it opens moved
    // in, inside the visible page view, as it does when reopened.
    void windowOpensInsideTheView_data()
    {
        QTest::addColumn<bool>("inScrollArea");
        QTest::newRow("page alone") << false;
        QTest::newRow("page in the scroll area, scrolled to its corner") << true;
    }
    void windowOpensInsideTheView()
    {
        QFETCH(bool, inScrollArea);
        FakeWindows windows;
        setNoteWindowFactory([](QWidget* parent) -> NoteWindow* {
            NoteWindow* w = makeFake(parent);
            w->resize(200, 150);
            return w;
        });
        ScrollArea area;
        // The page forgets the area before the area goes, however the test ends.
        struct Forget {
            ~Forget() { setPageScrollArea(nullptr); }
        } forget;
        auto page = std::make_unique<DocPage>(nullptr, 612, 792, QString(), nullptr);
        DocPage* p = page.get();
        p->model().loaded = true;
        p->resize(612, 792);
        if (inScrollArea) {
            area.resize(400, 300);
            area.setWidget(page.release());
            setPageScrollArea(&area);
            area.show();
            area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->maximum());
            area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        } else {
            p->show();
        }
        const QRect view = inScrollArea ? area.viewport()->geometry() : p->rect();
        const QRect noteSeen(inScrollArea ? area.mapFromGlobal(p->mapToGlobal(QPoint(570, 750))) : QPoint(570, 750),
                             QSize(30, 30));
        QVERIFY(view.contains(noteSeen));

        p->addStickyNote(570, 750);
        QCOMPARE(g_made.size(), 1);
        QVERIFY2(view.contains(g_made[0]->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(g_made[0]->x())
                     .arg(g_made[0]->y()).arg(g_made[0]->width()).arg(g_made[0]->height())));
        // Moved in no further than needed: against the far corner.
        QCOMPARE(g_made[0]->geometry().bottomRight(), view.bottomRight());

        emit g_made[0]->IsClose(g_made[0]->name);
        QCOMPARE(p->noteEditorCount(), 0);
        p->openNotePopup(0);
        QCOMPARE(g_made.size(), 2);
        QCOMPARE(g_made[1]->geometry(), g_made[0]->geometry());
    }

    void undoWithAWindowOpen()
    {
        FakeWindows windows;
        LoadedPage t;
        t.page.addStickyNote(100, 100);
        t.page.model().shapes[0].props->caption = QStringLiteral("before");
        g_made.first()->text = QStringLiteral("typed, not confirmed");
        t.page.undo();
        // The window was applied and closed first; that step is the one undone.
        QVERIFY((t.page.noteEditorCount() == 0));
        QCOMPARE(t.page.model().shapes.size(), 2);
        QCOMPARE(t.page.model().shapes[0].props->caption, QStringLiteral("before"));
        QVERIFY(!t.page.model().shapes[0].noteOpen);
    }

    // An undo with a note window open applies the window first; that step
    // is taken back by the same undo, so the redo list stays whole. An
    // untouched window makes no step at all: the undo takes back the edit
    // before it.
    void undoWithAWindowOpenKeepsRedo_data()
    {
        QTest::addColumn<QString>("typed");        // empty: the window is left as it opened
        QTest::addColumn<int>("shapesAfter");
        QTest::newRow("untouched window: the note's creation undone") << QString() << 0;
        QTest::newRow("typed in the window: the typing undone") << QStringLiteral("second") << 2;
    }
    void undoWithAWindowOpenKeepsRedo()
    {
        QFETCH(QString, typed);
        QFETCH(int, shapesAfter);
        FakeWindows windows;
        LoadedPage t;
        t.page.addStickyNote(100, 100);
        g_made.last()->text = QStringLiteral("first");
        t.page.closeAllNoteEditors();
        QCOMPARE(t.page.model().undoStack.size(), 2);  // the note, its text
        t.page.undo();
        QCOMPARE(t.page.model().redoStack.size(), 1);
        t.page.openNotePopup(1);
        QCOMPARE(g_made.size(), 2);
        if (!typed.isEmpty())
            g_made.last()->text = typed;

        QSignalSpy dropped(&t.page, &DocPage::redoDropped);
        t.page.undo();
        QCOMPARE(dropped.size(), 0);
        QCOMPARE(t.page.model().redoStack.size(), 2);
        QCOMPARE(t.page.model().shapes.size(), shapesAfter);
        if (shapesAfter)
            QCOMPARE(t.page.model().shapes[0].props->caption, QString());
        // Both redo steps replay: the last one brings back the first text.
        t.page.redo();
        t.page.redo();
        QCOMPARE(t.page.model().redoStack.size(), 0);
        QCOMPARE(t.page.model().shapes.size(), 2);
        QCOMPARE(t.page.model().shapes[0].props->caption, QStringLiteral("first"));
    }

    void deletingClosesWithoutApplying()
    {
        FakeWindows windows;
        LoadedPage t;
        t.page.addStickyNote(100, 100);
        g_made.first()->text = QStringLiteral("lost");
        t.page.deleteAllSelectShapes();
        QVERIFY(t.page.model().shapes.isEmpty());
        QVERIFY((t.page.noteEditorCount() == 0));
        QCOMPARE(t.page.model().undoStack.size(), 2);  // the note, its deletion
        t.page.undo();
        QCOMPARE(t.page.model().shapes.size(), 2);
        QCOMPARE(t.page.model().shapes[0].props->caption, QString());
    }

    void savingAnAttachment_data()
    {
        QTest::addColumn<QString>("stored");    // the file name the document gives
        QTest::addColumn<QString>("proposed");  // what the prompt proposes
        QTest::addColumn<bool>("writable");
        QTest::newRow("plain name") << "notes.txt" << "notes.txt" << true;
        QTest::newRow("folders and .. stripped") << "../../etc/passwd" << "passwd" << true;
        QTest::newRow("backslashes too") << "C:\\docs\\..\\report.pdf" << "report.pdf" << true;
        QTest::newRow("only ..") << ".." << "" << true;
        QTest::newRow("unwritable place") << "notes.txt" << "notes.txt" << false;
    }
    void savingAnAttachment()
    {
        QFETCH(QString, stored);
        QFETCH(QString, proposed);
        QFETCH(bool, writable);
        LoadedPage t;
        // The attachment object comes before its note object in the group:
        // a click saves the file instead of opening a window.
        PdfShape file = boxShape(PdfShape::Attach, QRectF(10, 10, 20, 20));
        file.annotKey = 2;
        file.props->fileName = stored;
        file.props->fileData = QByteArray("attached bytes\n");
        t.add(file);
        PdfShape note = boxShape(PdfShape::Popup, QRectF(10, 10, 20, 20));
        note.annotKey = 2;
        t.add(note);

        Prompt prompt;
        const QString target = writable ? scratchFile(QStringLiteral("saved-attachment.bin"))
                                        : kScratch + QStringLiteral("/no-such-folder/saved.bin");
        prompt.answer = target;
        t.page.setSaveNamePrompt(prompt.fn());
        QSignalSpy messages(&t.page, &DocPage::ShowMessage);
        t.page.openNotePopup(1);

        QCOMPARE(prompt.proposed, QStringList {proposed});
        QVERIFY((t.page.noteEditorCount() == 0));
        if (writable) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("attached bytes\n"));
            QCOMPARE(messages.size(), 0);
        } else {
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.first().first().toString(), QStringLiteral("Can't save to the file:\n") + target);
            QVERIFY(!QFile::exists(target));
            QVERIFY(!QDir(kScratch + QStringLiteral("/no-such-folder")).exists());
        }
    }

    void cancellingTheSaveWritesNothing()
    {
        LoadedPage t;
        PdfShape file = boxShape(PdfShape::Attach, QRectF(10, 10, 20, 20));
        file.annotKey = 2;
        file.props->kind = pdf_field_prop_t::KindAttachment;
        file.props->fileName = QStringLiteral("a.txt");
        t.add(file);
        Prompt prompt;  // answers an empty name
        t.page.setSaveNamePrompt(prompt.fn());
        QSignalSpy messages(&t.page, &DocPage::ShowMessage);
        t.page.openNotePopup(0);
        QCOMPARE(prompt.proposed.size(), 1);
        QCOMPARE(messages.size(), 0);
    }

    void savingAnImage_data()
    {
        QTest::addColumn<int>("current");       // 0 the image, 1 a path
        QTest::addColumn<QString>("fileName");  // in the scratch folder; "" for a short name
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("format");  // what the file holds; empty: no file
        QTest::newRow("png") << 0 << "picture.png" << "PNG Images (*.png)" << QByteArray("png");
        QTest::newRow("bmp") << 0 << "picture.bmp" << "BMP Images (*.bmp)" << QByteArray("bmp");
        QTest::newRow("not an image: no prompt") << 1 << "other.png" << "PNG Images (*.png)" << QByteArray();
        QTest::newRow("name of three characters") << 0 << "" << "PNG Images (*.png)" << QByteArray();
    }
    void savingAnImage()
    {
        QFETCH(int, current);
        QFETCH(QString, fileName);
        QFETCH(QString, filter);
        QFETCH(QByteArray, format);
        LoadedPage t;
        PdfShape image = boxShape(PdfShape::Image, QRectF(10, 10, 20, 20));
        QImage red(6, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        image.setImage(red);
        t.add(image);
        t.add(boxShape(PdfShape::Path, QRectF(50, 50, 20, 20)));
        t.page.setCurrentShape(current);

        Prompt prompt;
        prompt.answer = fileName.isEmpty() ? QStringLiteral("a.p") : scratchFile(fileName);
        prompt.filterChosen = filter;
        t.page.setSaveNamePrompt(prompt.fn());
        // Through the context menu's entry.
        QMenu* menu = t.page.createContextMenu();
        QAction* entry = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String("Save Image to file"))
                entry = a;
        delete menu;
        if (current == 0) {
            QVERIFY(entry && entry->isEnabled());
            QVERIFY(!t.page.unansweredEntries().contains(entry));
            entry->trigger();
        } else {
            t.page.saveImagetoFile();
        }
        QCOMPARE(prompt.proposed.size(), current == 0 ? 1 : 0);
        if (format.isEmpty()) {
            QVERIFY(fileName.isEmpty() || !QFile::exists(prompt.answer));
            QVERIFY(!QFile::exists(QStringLiteral("a.p")));
            return;
        }
        QImageReader reader(prompt.answer);
        QCOMPARE(reader.format(), format);
        const QImage back = reader.read();
        QCOMPARE(back.size(), QSize(6, 4));
        QCOMPARE(back.pixelColor(2, 2), QColor(Qt::red));
    }

    void failedImageWriteIsReported()
    {
        LoadedPage t;
        PdfShape image = boxShape(PdfShape::Image, QRectF(10, 10, 20, 20));
        QImage red(6, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        image.setImage(red);
        t.add(image);
        t.page.setCurrentShape(0);
        // A folder stands where the file should go.
        const QString target = kScratch + QStringLiteral("/a-folder.png");
        QDir().mkpath(target);
        Prompt prompt;
        prompt.answer = target;
        prompt.filterChosen = QStringLiteral("PNG Images (*.png)");
        t.page.setSaveNamePrompt(prompt.fn());
        QSignalSpy messages(&t.page, &DocPage::ShowMessage);
        t.page.saveImagetoFile();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Can't save to the file:\n") + target);
        QVERIFY(QFileInfo(target).isDir());
        // No temporary file left beside it.
        const QStringList left = QDir(kScratch).entryList({QStringLiteral("a-folder.png*")},
                                                          QDir::Files | QDir::Hidden | QDir::Dirs);
        QCOMPARE(left, QStringList {QStringLiteral("a-folder.png")});
    }
};

QTEST_MAIN(DocPageNotesTest)
#include "tst_docpage_notes.moc"
