// Form fields the user did not touch keep, through a save and a page
// operation, the entries of their dictionaries the editor has no record of
// (fixture: tests/data/interactive/kept-fields.pdf, see
// make_kept_fields.py): every value of a list with several entries chosen
// (/V, /I), calculate, keystroke and format scripts (/AA /C /K /F), a stored
// default (/DV) beside a different value, an export name (/TM), a signature
// field's signature dictionary and /Lock, the /DV and /TM of a field
// shown by two widgets, and a radio group's export values (/Opt). A field the user edits is saved with its new value
// and face, and keeps what the edit does not touch.

#include "DocPage.h"
#include "Document.h"
#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedDocument.h"
#include "inspect_save.h"
#include "process_run.h"
#include "qpdf_objects.h"
#include "scratch_file.h"

#include <QJsonArray>
#include <QtTest>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/interactive/kept-fields.pdf");

QString scratch(const QString& name)
{
    return scratchIn(QStringLiteral("kept-fields"), name);
}


// The form's top-level fields by name.
QHash<QString, QJsonObject> formFields(const QpdfObjects& q)
{
    QHash<QString, QJsonObject> out;
    const QJsonObject form = q.dict(q.catalog().value("/AcroForm"));
    for (const QJsonValue& ref : q.resolve(form.value("/Fields")).toArray()) {
        const QJsonObject f = q.dict(ref);
        out.insert(qpdfText(f.value("/T")), f);
    }
    return out;
}

QStringList textsOf(const QpdfObjects& q, const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& e : q.resolve(v).toArray())
        out << qpdfText(q.resolve(e));
    return out;
}

} // namespace

class KeptFieldsTest : public QObject {
    Q_OBJECT
private slots:
    void keptThroughSave_data();
    void keptThroughSave();
    void editedFieldSavedAsEdited();
};

void KeptFieldsTest::keptThroughSave_data()
{
    QTest::addColumn<QStringList>("command");   // after the saved file's name
    QTest::newRow("saved") << QStringList{"save"};
    QTest::newRow("page 2 deleted") << QStringList{"pages-edit", "--delete", "2"};
}

void KeptFieldsTest::keptThroughSave()
{
    QFETCH(QStringList, command);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString saved = scratch(tag + QStringLiteral(".pdf"));
    QVERIFY(savedThrough(command, kFixture, saved));

    const QpdfObjects q(saved);
    const QHash<QString, QJsonObject> fields = formFields(q);

    // Every value of the list, and the index of each.
    const QJsonObject pick = fields.value("pick");
    QCOMPARE(textsOf(q, pick.value("/V")), (QStringList{"Two", "Four"}));
    const QJsonArray chosen = q.resolve(pick.value("/I")).toArray();
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(chosen.at(0).toInt(), 1);
    QCOMPARE(chosen.at(1).toInt(), 3);

    // The scripts and the stored default beside the value.
    const QJsonObject total = fields.value("total");
    QCOMPARE(qpdfText(q.resolve(total.value("/V"))), QStringLiteral("10"));
    QCOMPARE(qpdfText(q.resolve(total.value("/DV"))), QStringLiteral("0"));
    const QJsonObject aa = q.dict(total.value("/AA"));
    const struct {
        const char* trigger;
        const char* script;
    } scripts[] = {{"/C", "event.value = 1 + 2;"}, {"/K", "keystroke-script"}, {"/F", "format-script"}};
    for (const auto& s : scripts) {
        const QJsonObject action = q.dict(aa.value(QLatin1String(s.trigger)));
        QCOMPARE(action.value("/S").toString(), QStringLiteral("/JavaScript"));
        QCOMPARE(qpdfText(q.resolve(action.value("/JS"))), QLatin1String(s.script));
    }

    QCOMPARE(qpdfText(q.resolve(fields.value("code").value("/TM"))), QStringLiteral("code-export"));

    // The signature and its lock.
    const QJsonObject sig = fields.value("sig");
    const QJsonObject signature = q.dict(sig.value("/V"));
    QCOMPARE(signature.value("/Type").toString(), QStringLiteral("/Sig"));
    QCOMPARE(qpdfText(signature.value("/Name")), QStringLiteral("Signer"));
    QCOMPARE(signature.value("/Contents").toString(), QStringLiteral("b:0102030405"));
    QCOMPARE(q.resolve(signature.value("/ByteRange")).toArray().size(), 4);
    QCOMPARE(q.dict(sig.value("/Lock")).value("/Action").toString(), QStringLiteral("/All"));

    // The field of two widgets: its kids, default and export name.
    const QJsonObject addr = fields.value("addr");
    QCOMPARE(q.resolve(addr.value("/Kids")).toArray().size(), 2);
    QCOMPARE(qpdfText(q.resolve(addr.value("/V"))), QStringLiteral("work"));
    QCOMPARE(qpdfText(q.resolve(addr.value("/DV"))), QStringLiteral("home"));
    QCOMPARE(qpdfText(q.resolve(addr.value("/TM"))), QStringLiteral("address"));

    // The radio group's export values, its kids' states naming them.
    const QJsonObject size = fields.value("size");
    QCOMPARE(textsOf(q, size.value("/Opt")), (QStringList{"S", "L"}));
    QCOMPARE(size.value("/V").toString(), QStringLiteral("/1"));
    QCOMPARE(q.resolve(size.value("/Kids")).toArray().size(), 2);
}

// An edited value replaces /V and the face; the default, the scripts and
// the other list values the user did not change stay as read. A list whose
// choice the user changed is written with the record's one value.
void KeptFieldsTest::editedFieldSavedAsEdited()
{
    OpenedDocument o(kFixture);
    QCOMPARE(o.result, 0);
    DocPage* page = o.document.page(0);
    QVERIFY(page && page->model().loaded);
    QList<PdfShape>& shapes = page->model().shapes;
    bool total = false, pick = false;
    for (PdfShape& s : shapes) {
        if (!s.interactive)
            continue;
        if (s.props->name == QLatin1String("total")) {
            s.props->value = QStringLiteral("42");
            total = true;
        } else if (s.props->name == QLatin1String("pick")) {
            s.props->selectedIndex = 2;
            s.props->value = s.props->items.value(2);
            s.props->exportValue = s.props->entryValue(2);
            pick = true;
        }
    }
    QVERIFY(total && pick);

    const QString saved = scratch(QStringLiteral("edited.pdf"));
    QFile::remove(saved);
    const PdfSaveResult r = savePdf(*o.document.model(), saved, file_settings_t(), -1, -1);
    QVERIFY2(r.saved, qPrintable(r.error));
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);
    const QpdfObjects q(saved);
    const QHash<QString, QJsonObject> fields = formFields(q);

    const QJsonObject edited = fields.value("total");
    QCOMPARE(qpdfText(q.resolve(edited.value("/V"))), QStringLiteral("42"));
    QCOMPARE(qpdfText(q.resolve(edited.value("/DV"))), QStringLiteral("0"));
    QVERIFY(q.dict(edited.value("/AA")).contains("/C"));
    // The face shows the new value.
    const QString face = q.dict(edited.value("/AP")).value("/N").toString().section(QLatin1Char(' '), 0, 0);
    QVERIFY(!face.isEmpty());
    const Run shown = run(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + face,
                                                  QStringLiteral("--filtered-stream-data"), saved});
    QVERIFY2(shown.out.contains("(42)"), shown.out.constData());

    const QJsonObject list = fields.value("pick");
    QCOMPARE(qpdfText(q.resolve(list.value("/V"))), QStringLiteral("Three"));
    QCOMPARE(q.resolve(list.value("/I")).toArray().size(), 1);
}

QTEST_MAIN(KeptFieldsTest)
#include "tst_kept_fields.moc"
