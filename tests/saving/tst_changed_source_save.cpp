// A file changed on disk after it was opened: the streams its kept entries
// name cannot be read again, and only the entries that need one are left
// out of the save, each told to the caller; the catalog's and the page's
// other entries are kept (/OCProperties, whose loss would show hidden
// layers, among them). Fixture: tests/data/kept/dictionaries.pdf (make.py),
// whose catalog's /OutputIntents and first page's /Metadata name streams.

#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedCopySave.h"
#include "process_run.h"
#include "qpdf_objects.h"
#include "scratch_file.h"

#include <QFile>
#include <QtTest>

namespace {

const QString kSource = QStringLiteral(QUILL_TEST_DATA "/kept/dictionaries.pdf");

} // namespace

class ChangedSourceSaveTest : public QObject {
    Q_OBJECT
private slots:
    void keptEntriesGoAlone_data();
    void keptEntriesGoAlone();
};

void ChangedSourceSaveTest::keptEntriesGoAlone_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("leftOut");
    QTest::newRow("unchanged") << false << QStringList();
    QTest::newRow("changed on disk") << true << QStringList{QStringLiteral("/Metadata"), QStringLiteral("/OutputIntents")};
}

void ChangedSourceSaveTest::keptEntriesGoAlone()
{
    QFETCH(bool, changed);
    QFETCH(QStringList, leftOut);
    const QString tag = changed ? QStringLiteral("changed") : QStringLiteral("unchanged");
    const QString source = scratchIn(QStringLiteral("changed-source"), tag + QStringLiteral("-source.pdf"));
    const QString saved = scratchIn(QStringLiteral("changed-source"), tag + QStringLiteral("-saved.pdf"));
    const std::optional<PdfSaveResult> result = saveOpenedCopy(kSource, source, saved, changed);
    QVERIFY(result);
    QVERIFY(result->saved);
    QStringList told = result->keptLeftOut;
    told.sort();
    QCOMPARE(told, leftOut);
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);

    const QpdfObjects q(saved);
    const QJsonObject catalog = q.catalog();
    QCOMPARE(catalog.contains("/OutputIntents"), !changed);
    QCOMPARE(catalog.value("/Lang").toString(), QStringLiteral("u:de-CH"));
    QCOMPARE(catalog.value("/PageLayout").toString(), QStringLiteral("/TwoColumnLeft"));
    QCOMPARE(q.dict(catalog.value("/ViewerPreferences")).value("/Direction").toString(), QStringLiteral("/R2L"));
    QCOMPARE(q.dict(catalog.value("/Collection")).value("/View").toString(), QStringLiteral("/T"));
    const QJsonObject properties = q.dict(catalog.value("/OCProperties"));
    const QString group = properties.value("/OCGs").toArray().at(0).toString();
    QCOMPARE(q.dict(group).value("/Type").toString(), QStringLiteral("/OCG"));
    QCOMPARE(q.dict(properties.value("/D")).value("/Order").toArray().at(0).toString(), group);

    const QJsonArray kids = q.resolve(q.dict(catalog.value("/Pages")).value("/Kids")).toArray();
    const QJsonObject page = q.dict(kids.at(0));
    QCOMPARE(page.contains("/Metadata"), !changed);
    QCOMPARE(page.value("/Tabs").toString(), QStringLiteral("/S"));
    const QJsonObject piece = q.dict(q.dict(page.value("/PieceInfo")).value("/Quill"));
    QCOMPARE(q.dict(piece.value("/Private")).value("/Settings").toArray().size(), 3);
}

QTEST_MAIN(ChangedSourceSaveTest)
#include "tst_changed_source_save.moc"
