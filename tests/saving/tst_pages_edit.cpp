// `quillmark-inspect pages-edit` runs the document's page operations on the
// model and saves: on tests/data/pageops/destinations.pdf (an outline with
// explicit, action and named destinations, links, a text field with an
// on-focus GoTo, a file attachment) every target read back by qpdf leads to
// the page it led to before, named by its text; a target on the deleted page
// is gone. Operations naming pages the document does not have change
// nothing and say so.

#include "pdf_targets.h"
#include "process_run.h"

#include <QFile>
#include <QtTest>

#include <algorithm>

namespace {

const QString kSource = QStringLiteral(QUILL_TEST_DATA "/pageops/destinations.pdf");

QString scratch(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

Run pagesEdit(const QString& out, const QStringList& operations)
{
    return run(QStringLiteral(QUILL_INSPECT),
               QStringList{QStringLiteral("pages-edit"), kSource, out} + operations, 300000);
}

// The texts of the pages the targets lead to, sorted ("" for none).
QStringList textsOf(const PdfTargets& t, const QList<int>& pages)
{
    QStringList out;
    for (int p : pages)
        out << t.textOf(p);
    std::sort(out.begin(), out.end());
    return out;
}

int pageWithText(const PdfTargets& t, const QString& text)
{
    return int(t.pageText.indexOf(text)) + 1;
}

} // namespace

class TestPagesEdit : public QObject {
    Q_OBJECT
private slots:
    void targetsFollowTheirPages()
    {
        const QString out = scratch(QStringLiteral("pages-edited.pdf"));
        QFile::remove(out);
        const Run r = pagesEdit(out, {QStringLiteral("--insert-blank"), QStringLiteral("1"), QStringLiteral("--move"),
                                      QStringLiteral("5:2"), QStringLiteral("--delete"), QStringLiteral("7"),
                                      QStringLiteral("--rotate"), QStringLiteral("3:90")});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).exitCode == 0);
        const PdfTargets t = readTargets(out);
        QVERIFY(t.ok);
        // A blank page first, page 4 moved to the second place, page 6 gone.
        QCOMPARE(t.pageText, (QStringList{QString(), QStringLiteral("Page 4"), QStringLiteral("Page 1"),
                                          QStringLiteral("Page 2"), QStringLiteral("Page 3"), QStringLiteral("Page 5")}));

        QCOMPARE(t.outline.size(), 4);
        QCOMPARE(t.textOf(t.outline.value(QStringLiteral("To one"))), QStringLiteral("Page 1"));
        QCOMPARE(t.textOf(t.outline.value(QStringLiteral("To three"))), QStringLiteral("Page 3"));
        QCOMPARE(t.textOf(t.outline.value(QStringLiteral("To five"))), QStringLiteral("Page 5"));
        QCOMPARE(t.outline.value(QStringLiteral("To six")), 0);   // its page was deleted

        const int first = pageWithText(t, QStringLiteral("Page 1"));
        QCOMPARE(textsOf(t, t.links[first - 1]),
                 (QStringList{QString(), QStringLiteral("Page 2"), QStringLiteral("Page 4")}));
        const int second = pageWithText(t, QStringLiteral("Page 2"));
        QCOMPARE(textsOf(t, t.focusTargets[second - 1]), QStringList{QStringLiteral("Page 5")});
        QCOMPARE(t.attachments[pageWithText(t, QStringLiteral("Page 3")) - 1], 1);
    }

    // The operations run in order, each on the pages as the one before left
    // them; one that cannot run leaves no file.
    void refusedOperations_data()
    {
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("delete every page") << QStringList{"--delete", "1-6"} << 3;
        QTest::newRow("delete past the end after a delete") << QStringList{"--delete", "6", "--delete", "6"} << 3;
        QTest::newRow("move past the end") << QStringList{"--move", "7:1"} << 3;
        QTest::newRow("insert past the end") << QStringList{"--insert-blank", "8"} << 3;
        QTest::newRow("rotate by 45") << QStringList{"--rotate", "1:45"} << 4;
        QTest::newRow("unknown operation") << QStringList{"--shuffle", "1"} << 4;
        QTest::newRow("no operation") << QStringList{} << 4;
    }
    void refusedOperations()
    {
        QFETCH(QStringList, operations);
        QFETCH(int, exitCode);
        const QString out = scratch(QStringLiteral("pages-refused.pdf"));
        QFile::remove(out);
        QCOMPARE(pagesEdit(out, operations).exitCode, exitCode);
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestPagesEdit)
#include "tst_pages_edit.moc"
