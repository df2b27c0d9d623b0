// A page past a bound of its content is kept as the file has it: shown whole
// as one object, saved from the file's own content and resources, and the
// user is told. The fixtures of tests/data/keptwhole (made by its make.py)
// pass the page object bound, lowered to 100 for this test through the
// program's own setting (QUILLMARK_PAGE_OBJECT_BOUND), or the forms' nesting
// bound. Saved with no edit, after a page is turned, moved, another page is
// deleted or only that page is saved, the page keeps every word (pdftotext)
// and looks as pdftoppm draws the original.

#include "DocumentModel.h"
#include "PageModel.h"
#include "QPDFParser.h"
#include "process_run.h"
#include "render_compare.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/keptwhole/") + name;
}

QString scratch(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

// pdftotext of one page, its words in order.
QStringList wordsOf(const QString& pdf, int page)
{
    const Run r = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                    QString::number(page), pdf, QStringLiteral("-")});
    return QString::fromUtf8(r.out).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

} // namespace

class TstKeptWholePages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("QUILLMARK_PAGE_OBJECT_BOUND", "100");
        QDir().mkpath(QStringLiteral(QUILL_TEST_TMP));
    }

    // Loaded in the model: the page holds one picture of itself over the
    // whole page, drawn whole (as pdftoppm draws the page at the picture's
    // 144 dpi), and is marked kept whole; the model names the page once.
    void loadedPageShownWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::newRow("objects past the bound") << "objects.pdf" << 2;
        QTest::newRow("two content streams, inherited resources") << "streams.pdf" << 2;
        QTest::newRow("turned page, negative origin") << "turned.pdf" << 1;
    }

    void loadedPageShownWhole()
    {
        QFETCH(QString, file);
        QFETCH(int, page);
        DocumentModel document;
        QPDFParser loader(nullptr, 0);
        loader.programDir = QStringLiteral(QUILL_PROGRAM_DIR);
        loader.setDocument(&document);
        QCOMPARE(loader.open(fixture(file), QString()), 0);
        loader.loadPages();
        for (int i = 0; i < document.pageCount(); ++i)
            document.updatePage(i);
        const PageModel* kept = document.pageModel(page - 1);
        QVERIFY(kept->keptWhole);
        QVERIFY(!kept->objectsCutShort);
        QCOMPARE(kept->shapes.size(), 1);
        const PdfShape& whole = kept->shapes[0];
        QCOMPARE(whole.type, PdfShape::Image);
        QVERIFY(whole.pictureAsRead());
        QCOMPARE(whole.unzoomedRect, QRectF(0, 0, kept->pageWidth, kept->pageHeight));
        const QImage reference = renderWithPdftoppm(fixture(file), page, 144, QStringLiteral(QUILL_TEST_TMP));
        const PixelDifference d = compareGray(whole.image, reference);
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean < 4.0, qPrintable(QString::number(d.mean)));
        // Every mark is there: the words drawn last above all.
        const QString marks = sameDarkMarks(whole.image, reference, 2);
        QVERIFY2(marks.isEmpty(), qPrintable(marks));
        // Other pages stay as they were.
        for (int i = 0; i < document.pageCount(); ++i)
            if (i != page - 1)
                QVERIFY(!document.pageModel(i)->keptWhole);

        QSignalSpy told(&document, &DocumentModel::pagesKeptWhole);
        document.reportKeptPages();
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.at(0).at(0).value<QList<int>>(), QList<int>{page - 1});
        QVERIFY(told.at(0).at(1).value<QList<int>>().isEmpty());
        // Once.
        document.reportKeptPages();
        QCOMPARE(told.size(), 1);
    }

    // Saved by quillmark-inspect (with page operations where given): stderr
    // names the page, and the saved page `saved` keeps every word of the
    // original page `original` and looks as it does (turned by `turn`
    // where the operation turned it).
    void savedPageAsTheFileHasIt_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("original");
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("turn");
        QTest::addColumn<QString>("told");
        const QString save = QStringLiteral("save"), edit = QStringLiteral("pages-edit");
        QTest::newRow("no edit") << "objects.pdf" << QStringList{save} << 2 << 2 << 0 << "page 2 kept whole";
        QTest::newRow("no edit, two streams") << "streams.pdf" << QStringList{save} << 2 << 2 << 0
                                              << "page 2 kept whole";
        QTest::newRow("no edit, turned page") << "turned.pdf" << QStringList{save} << 1 << 1 << 0
                                              << "page 1 kept whole";
        QTest::newRow("forms past their nesting") << "forms.pdf" << QStringList{save} << 1 << 1 << 0
                                                  << "page 1 kept whole";
        QTest::newRow("turned") << "objects.pdf" << QStringList{edit, "--rotate", "2:90"} << 2 << 2 << 90
                                << "page 2 kept whole";
        QTest::newRow("turned, two streams") << "streams.pdf" << QStringList{edit, "--rotate", "2:270"} << 2 << 2
                                             << 270 << "page 2 kept whole";
        QTest::newRow("turned page turned") << "turned.pdf" << QStringList{edit, "--rotate", "1:180"} << 1 << 1
                                            << 180 << "page 1 kept whole";
        QTest::newRow("moved") << "objects.pdf" << QStringList{edit, "--move", "2:1"} << 2 << 1 << 0
                               << "page 2 kept whole";
        QTest::newRow("another page deleted") << "streams.pdf" << QStringList{edit, "--delete", "1"} << 2 << 1 << 0
                                              << "page 2 kept whole";
        QTest::newRow("only that page saved") << "objects.pdf" << QStringList{save, "--pages", "2"} << 2 << 1 << 0
                                              << "page 2 kept whole";
    }

    void savedPageAsTheFileHasIt()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, command);
        QFETCH(int, original);
        QFETCH(int, saved);
        QFETCH(int, turn);
        QFETCH(QString, told);
        const QString out = scratch(QStringLiteral("kept-%1.pdf").arg(QTest::currentDataTag()).replace(' ', '-'));
        QFile::remove(out);
        QStringList args{command.first()};
        if (command.first() == QLatin1String("save"))
            args << command.mid(1) << fixture(file) << out;
        else
            args << fixture(file) << out << command.mid(1);
        const Run r = run(QStringLiteral(QUILL_INSPECT), args, 300000);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY2(QString::fromLocal8Bit(r.err).contains(told), r.err.constData());

        // A turned page's words may come in another order.
        QStringList savedWords = wordsOf(out, saved), originalWords = wordsOf(fixture(file), original);
        savedWords.sort();
        originalWords.sort();
        QVERIFY(!originalWords.isEmpty());
        QCOMPARE(savedWords, originalWords);

        // The original page as pdftoppm draws it, turned as the operation
        // turned it (by qpdf).
        QString reference = fixture(file);
        if (turn != 0) {
            reference = scratch(QStringLiteral("kept-reference-%1.pdf").arg(turn));
            const Run q = run(QStringLiteral("qpdf"), {fixture(file), QStringLiteral("--rotate=+%1:%2").arg(turn).arg(original),
                                                       QStringLiteral("--"), reference});
            QVERIFY2(q.exitCode == 0 || q.exitCode == 3, q.err.constData());
        }
        const QImage before = renderWithPdftoppm(reference, original, 72, QStringLiteral(QUILL_TEST_TMP));
        const QImage after = renderWithPdftoppm(out, saved, 72, QStringLiteral(QUILL_TEST_TMP));
        const PixelDifference d = compareGray(before, after);
        QVERIFY2(d.compared, qPrintable(d.why));
        // pdftoppm puts a glyph on its pixels by the way its matrix was
        // reached (the form's matrix, then the placement, come to the page's
        // own): an edge a pixel over, or a glyph's edge a little lighter, is
        // not a difference; a mark missing or added is.
        const Off off = pixelsOffAround(after, before, 96);
        QVERIFY2(off.pixels <= 4, qPrintable(offText("saved page", off)));
        QVERIFY2(d.mean < 2.0, qPrintable(QStringLiteral("mean %1").arg(d.mean)));
    }
};

QTEST_MAIN(TstKeptWholePages)
#include "tst_kept_whole_pages.moc"
