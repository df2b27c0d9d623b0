// Form fields, links, annotations, the outline and the attachments through
// the whole save road: each fixture is opened, saved by `quillmark-inspect
// save`, and both files read back by our own loader must give the same
// records.

#include "process_run.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

QJsonObject inspect(const char* command, const QString& path)
{
    const Run r = run(QStringLiteral(QUILL_INSPECT), {QLatin1String(command), path}, 300000);
    if (r.exitCode != 0)
        qWarning("quillmark-inspect %s: %s", command, r.err.constData());
    return QJsonDocument::fromJson(r.out).object();
}

// The interactive records of every page, without what a save may change
// (the order of drawn content, the loader's sequence numbers).
QJsonArray interactiveRecords(const QJsonObject& objects)
{
    QJsonArray out;
    for (const QJsonValue& page : objects.value("pages").toArray()) {
        for (const QJsonValue& v : page.toObject().value("objects").toArray()) {
            QJsonObject o = v.toObject();
            if (!o.contains("fieldKind"))
                continue;
            QJsonArray actions;
            for (const QJsonValue& a : o.value("actions").toArray()) {
                QJsonObject action = a.toObject();
                action.remove("index");
                actions.append(action);
            }
            o["actions"] = actions;
            out.append(o);
        }
    }
    return out;
}

void dropIndexes(QJsonArray& bookmarks)
{
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        QJsonObject b = bookmarks[i].toObject();
        QJsonArray actions;
        for (const QJsonValue& a : b.value("actions").toArray()) {
            QJsonObject action = a.toObject();
            action.remove("index");
            actions.append(action);
        }
        b["actions"] = actions;
        QJsonArray children = b.value("children").toArray();
        dropIndexes(children);
        b["children"] = children;
        bookmarks[i] = b;
    }
}

} // namespace

class SaveInteractiveTest : public QObject {
    Q_OBJECT
private slots:
    void recordsSurviveSave_data();
    void recordsSurviveSave();
    void openingPageSurvivesSave_data();
    void openingPageSurvivesSave();
};

void SaveInteractiveTest::recordsSurviveSave_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("annotations") << "interactive/annots.pdf";
    QTest::newRow("rotated annotations") << "interactive/annots-rot90.pdf";
    QTest::newRow("outline") << "interactive/outline.pdf";
    // Links and outline entries to other files and Named actions; a link
    // border from /BS alone.
    QTest::newRow("links to other files") << "roundtrip/links-remote.pdf";
    QTest::newRow("named actions") << "roundtrip/links-named.pdf";
    QTest::newRow("outline to other files") << "roundtrip/outline-remote.pdf";
    QTest::newRow("mixed") << "roundtrip/mixed.pdf";
}

void SaveInteractiveTest::recordsSurviveSave()
{
    QFETCH(QString, fixture);
    const QString source = QStringLiteral(QUILL_TEST_DATA "/") + fixture;
    const QString saved = QStringLiteral(QUILL_TEST_TMP "/") + QString(fixture).replace(QLatin1Char('/'), QLatin1Char('_'));
    QFile::remove(saved);
    const Run s = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), source, saved}, 300000);
    QVERIFY2(s.exitCode == 0, s.err.constData());

    const QJsonArray before = interactiveRecords(inspect("objects", source));
    const QJsonArray after = interactiveRecords(inspect("objects", saved));
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        QCOMPARE(after[i].toObject(), before[i].toObject());

    QJsonObject outlineBefore = inspect("outline", source);
    QJsonObject outlineAfter = inspect("outline", saved);
    QJsonArray bookmarksBefore = outlineBefore.value("bookmarks").toArray();
    QJsonArray bookmarksAfter = outlineAfter.value("bookmarks").toArray();
    dropIndexes(bookmarksBefore);
    dropIndexes(bookmarksAfter);
    QCOMPARE(bookmarksAfter, bookmarksBefore);
    QCOMPARE(outlineAfter.value("attachments"), outlineBefore.value("attachments"));
}

// The file opens at its third page; a page range counts it among the pages
// it writes, and a range without it opens at its first page.
void SaveInteractiveTest::openingPageSurvivesSave_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("startPage");
    QTest::newRow("whole file") << QString() << 3;
    QTest::newRow("from page 2") << "2-4" << 2;
    QTest::newRow("without it") << "1-2" << 1;
}

void SaveInteractiveTest::openingPageSurvivesSave()
{
    QFETCH(QString, range);
    QFETCH(int, startPage);
    const QString source = QStringLiteral(QUILL_TEST_DATA "/interactive/outline.pdf");
    QCOMPARE(inspect("outline", source).value("startPage").toInt(), 3);
    const QString saved = QStringLiteral(QUILL_TEST_TMP "/opening-") + QTest::currentDataTag() + ".pdf";
    QFile::remove(saved);
    QStringList args{QStringLiteral("save"), source, saved};
    if (!range.isEmpty())
        args << QStringLiteral("--pages") << range;
    const Run s = run(QStringLiteral(QUILL_INSPECT), args, 300000);
    QVERIFY2(s.exitCode == 0, s.err.constData());
    QCOMPARE(inspect("outline", saved).value("startPage").toInt(), startPage);
}

QTEST_GUILESS_MAIN(SaveInteractiveTest)
#include "tst_save_interactive.moc"
