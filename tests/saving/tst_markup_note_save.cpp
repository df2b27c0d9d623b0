// A highlight and a sticky note made on a loaded page survive a save
// (fixture: tests/data/textedit/edit.pdf, see its script). The highlight
// is dragged over two lines of text: one box per line, each lying over the
// words pdftotext -bbox reports for that line. Saved, qpdf finds a
// /Highlight annotation with its /QuadPoints and a /Text annotation whose
// /Contents is the note's text with a non-empty author; pdftoppm paints the
// highlight colour over those lines and nowhere else but the note's icon;
// the saved file opened again brings both back with their text, colour and
// author.

#include "../document/FakeNoteWindow.h"
#include "DocPage.h"
#include "Document.h"
#include "DocumentSave.h"
#include "OpenedDocument.h"
#include "FileSettings.h"
#include "PdfThread.h"
#include "QPDFParser.h"
#include "process_run.h"
#include "render_compare.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/textedit/edit.pdf");
const QString kScratch = QStringLiteral(QUILL_TEST_TMP);

// The rectangles of a path made of closed rectangles, in order.
QList<QRectF> rectsOf(const QPainterPath& p)
{
    QList<QRectF> out;
    for (const QPolygonF& poly : p.toSubpathPolygons())
        out << poly.boundingRect();
    return out;
}

// The word boxes of pdftotext -bbox, top-down coordinates.
QList<QPair<QString, QRectF>> wordBoxes(const QString& file)
{
    QList<QPair<QString, QRectF>> out;
    const Run r = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)<"));
    auto it = word.globalMatch(QString::fromUtf8(r.out));
    while (it.hasNext()) {
        const auto m = it.next();
        out << qMakePair(m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
    }
    return out;
}

// The annotation dictionaries of a file as qpdf's JSON shows them.
QList<QJsonObject> annotations(const QString& file)
{
    const Run r = run(QStringLiteral("qpdf"), {QStringLiteral("--json"), file});
    QList<QJsonObject> out;
    const QJsonArray parts = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("qpdf")).toArray();
    if (parts.size() < 2)
        return out;
    const QJsonObject objects = parts.at(1).toObject();
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const QJsonObject value = it.value().toObject().value(QStringLiteral("value")).toObject();
        if (value.value(QStringLiteral("/Type")).toString() == QLatin1String("/Annot"))
            out << value;
    }
    return out;
}

QJsonObject annotationOf(const QList<QJsonObject>& all, const QString& subtype)
{
    for (const QJsonObject& a : all)
        if (a.value(QStringLiteral("/Subtype")).toString() == subtype)
            return a;
    return QJsonObject();
}

// qpdf writes text strings as "u:" + UTF-8.
QString textOf(const QJsonValue& v)
{
    QString s = v.toString();
    return s.startsWith(QLatin1String("u:")) ? s.mid(2) : s;
}

} // namespace

class MarkupNoteSaveTest : public QObject {
    Q_OBJECT
private slots:
    // A note made in the window is saved with its pop-up open or closed as
    // the window left it: closed (its window closed), /Open false; still
    // open at the save, /Open true.
    void popupAsLeft_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("closed") << true;
        QTest::newRow("left open") << false;
    }
    void popupAsLeft()
    {
        QFETCH(bool, closed);
        FakeWindows windows;
        OpenedDocument o(kFixture);
        QCOMPARE(o.result, 0);
        DocPage* page = o.document.page(0);
        QVERIFY(page && page->model().loaded);
        page->setZoom(1.0, false);
        page->addStickyNote(300, 120);
        QCOMPARE(g_made.size(), 1);
        g_made.first()->text = QStringLiteral("Seen");
        if (closed)
            emit g_made.first()->IsClose(g_made.first()->name);
        o.document.applyNoteEditors();
        const QString saved = kScratch + QStringLiteral("/note-popup-") + QLatin1String(QTest::currentDataTag())
                              + QStringLiteral(".pdf");
        QFile::remove(saved);
        const PdfSaveResult r = savePdf(*o.document.model(), saved, file_settings_t(), -1, -1);
        QVERIFY2(r.saved, qPrintable(r.error));
        const QList<QJsonObject> annots = annotations(saved);
        QCOMPARE(textOf(annotationOf(annots, QStringLiteral("/Text")).value(QStringLiteral("/Contents"))),
                 QStringLiteral("Seen"));
        const QJsonObject popup = annotationOf(annots, QStringLiteral("/Popup"));
        QVERIFY(!popup.isEmpty());
        QCOMPARE(popup.value(QStringLiteral("/Open")).toBool(), !closed);
    }

    void highlightAndNoteSurviveASave()
    {
        FakeWindows windows;
        OpenedDocument o(kFixture);
        QCOMPARE(o.result, 0);
        DocPage* page = o.document.page(0);
        QVERIFY(page && page->model().loaded);
        page->setZoom(1.0, false);
        const int first = findText(page, QStringLiteral("Type one line"));
        const int second = findText(page, QStringLiteral("Left alone"));
        QVERIFY(first >= 0 && second >= 0);
        const QRectF drag =
            page->model().shapes[first].unzoomedRect.united(page->model().shapes[second].unzoomedRect).adjusted(-2, -2, 2, 2);
        const int before = int(page->model().shapes.size());

        page->addMarkupAnnot(drag, drag, 0);
        QCOMPARE(page->model().shapes.size(), before + 2);
        const PdfShape drawing = page->model().shapes.last();
        const QList<QRectF> boxes = rectsOf(drawing.unzoomedPath);
        QCOMPARE(boxes.size(), 2);

        // Each box covers its line's words as pdftotext measures them. The
        // box is the glyphs' ink, a point wider on the left and two on the
        // right and bottom, on whole points: it lies within 3 points of the
        // words' boxes on every side.
        const auto words = wordBoxes(kFixture);
        const QStringList lines[] = {{"Type", "one", "line"}, {"Left", "alone"}};
        for (int l = 0; l < 2; ++l) {
            QRectF expected;
            for (const auto& w : words)
                if (lines[l].contains(w.first) && (l == 1 || w.second.top() > 60))
                    expected |= w.second;
            const QRectF got = boxes[l];
            const QString what = QStringLiteral("line %1: box %2,%3 %4x%5, words %6,%7 %8x%9")
                                     .arg(l).arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())
                                     .arg(expected.x()).arg(expected.y()).arg(expected.width())
                                     .arg(expected.height());
            QVERIFY2(qAbs(got.left() - expected.left()) <= 3 && qAbs(got.right() - expected.right()) <= 3,
                     qPrintable(what));
            QVERIFY2(got.top() >= expected.top() - 3 && got.bottom() <= expected.bottom() + 3, qPrintable(what));
        }

        page->addStickyNote(300, 120);
        QCOMPARE(g_made.size(), 1);
        g_made.first()->text = QStringLiteral("Call Ann");
        g_made.first()->colour = QColor(0, 128, 255);
        g_made.first()->author = QStringLiteral("Reviewer");
        g_made.first()->subject = QStringLiteral("Sticky Note");
        g_made.first()->opacity = 0.6;
        // Saving hands the open window's values to the note first.
        o.document.applyNoteEditors();

        const QString saved = kScratch + QStringLiteral("/markup-note.pdf");
        QFile::remove(saved);
        const PdfSaveResult r = savePdf(*o.document.model(), saved, file_settings_t(), -1, -1);
        QVERIFY2(r.saved, qPrintable(r.error));
        QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);

        const QList<QJsonObject> annots = annotations(saved);
        const QJsonObject highlight = annotationOf(annots, QStringLiteral("/Highlight"));
        QVERIFY(!highlight.isEmpty());
        QCOMPARE(highlight.value(QStringLiteral("/QuadPoints")).toArray().size(), 8);
        QVERIFY(!textOf(highlight.value(QStringLiteral("/T"))).isEmpty());
        const QJsonObject text = annotationOf(annots, QStringLiteral("/Text"));
        QVERIFY(!text.isEmpty());
        QCOMPARE(textOf(text.value(QStringLiteral("/Contents"))), QStringLiteral("Call Ann"));
        QCOMPARE(textOf(text.value(QStringLiteral("/T"))), QStringLiteral("Reviewer"));

        // Painted by poppler at 72 dpi (one pixel a point): the highlight's
        // yellow fills most of each box and shows nowhere outside the boxes
        // and the note's icon (edges antialiased: a pixel of slack).
        const QImage painted = renderWithPdftoppm(saved, 1, 72, kScratch).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!painted.isNull());
        const QRect noteBox(300, 120, 30, 30);
        auto yellowish = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 180; };
        QList<int> inside(boxes.size(), 0);
        int outside = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x) {
                if (!yellowish(painted.pixel(x, y)))
                    continue;
                const QPointF c(x + 0.5, y + 0.5);
                bool in = noteBox.adjusted(-1, -1, 1, 1).contains(x, y);
                for (int b = 0; b < boxes.size(); ++b) {
                    if (boxes[b].contains(c))
                        ++inside[b];
                    if (boxes[b].adjusted(-1, -1, 1, 1).contains(c))
                        in = true;
                }
                if (!in)
                    ++outside;
            }
        QCOMPARE(outside, 0);
        for (int b = 0; b < boxes.size(); ++b)
            QVERIFY2(inside[b] > boxes[b].width() * boxes[b].height() / 3,
                     qPrintable(QStringLiteral("box %1: %2 yellow pixels").arg(b).arg(inside[b])));

        // Opened again: the note's text, colour and author, and the markup.
        OpenedDocument again(saved);
        QCOMPARE(again.result, 0);
        DocPage* back = again.document.page(0);
        QVERIFY(back && back->model().loaded);
        const PdfShape* note = nullptr;
        const PdfShape* markup = nullptr;
        for (const PdfShape& s : back->model().shapes) {
            if (s.type == PdfShape::Popup && !note)
                note = &s;
            if (s.type == PdfShape::Highlight && !markup)
                markup = &s;
        }
        QVERIFY(note && markup);
        QCOMPARE(note->props->caption, QStringLiteral("Call Ann"));
        QCOMPARE(note->props->author, QStringLiteral("Reviewer"));
        QCOMPARE(note->props->fillColor.rgb(), QColor(0, 128, 255).rgb());
        QCOMPARE(markup->props->subtype, QStringLiteral("Highlight"));
    }
};

QTEST_MAIN(MarkupNoteSaveTest)
#include "tst_markup_note_save.moc"
