// The form's field tree kept through a save (fixture:
// tests/data/interactive/field-tree.pdf, see make_field_tree.py): parents and
// a grandparent written as read with the kids written now, each kid by its
// own partial name under its parent (never a full name with periods), a
// parent whose kids are all gone left out, fields and widgets no page shows
// kept in their place, the calculation order naming the fields written. The
// saved file loads back with the same full names; an edited or renamed
// field keeps its place.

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

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/interactive/field-tree.pdf");

QString scratch(const QString& name)
{
    return scratchIn(QStringLiteral("field-tree"), name);
}

// The form's tree as qpdf reads the saved file.
struct FormTree {
    // Every field by full name (parents too), and how often each name came.
    QHash<QString, QJsonObject> fields;
    QHash<QString, int> count;
    // Full names of the fields at the end of each branch.
    QStringList terminals;
    // Faults: a /T holding a period, a kid whose /Parent is not the field
    // that lists it.
    QStringList faults;
    // Each object's full name, by reference.
    QHash<QString, QString> nameOf;
};

void walk(const QpdfObjects& q, const QJsonValue& ref, const QString& parentName, const QJsonValue& parentRef,
          FormTree& tree, int depth)
{
    const QJsonObject f = q.dict(ref);
    if (depth > 16 || f.isEmpty())
        return;
    const QString t = qpdfText(f.value("/T"));
    if (t.contains(QLatin1Char('.')))
        tree.faults << QStringLiteral("period in /T ") + t;
    if (f.value("/Parent") != parentRef)
        tree.faults << QStringLiteral("/Parent of ") + t;
    const QString name = t.isEmpty() ? parentName : parentName.isEmpty() ? t : parentName + QLatin1Char('.') + t;
    tree.fields.insert(name, f);
    tree.nameOf.insert(ref.toString(), name);
    ++tree.count[name];
    bool fieldKids = false;
    const QJsonArray kids = q.resolve(f.value("/Kids")).toArray();
    for (const QJsonValue& kid : kids)
        fieldKids = fieldKids || q.dict(kid).contains("/T");
    if (!fieldKids)
        tree.terminals << name;
    for (const QJsonValue& kid : kids)
        if (q.dict(kid).contains("/T"))
            walk(q, kid, name, ref, tree, depth + 1);
        else if (q.dict(kid).value("/Parent") != ref)
            tree.faults << QStringLiteral("/Parent of a widget of ") + name;
}

FormTree formTree(const QpdfObjects& q)
{
    FormTree tree;
    const QJsonObject form = q.dict(q.catalog().value("/AcroForm"));
    for (const QJsonValue& ref : q.resolve(form.value("/Fields")).toArray())
        walk(q, ref, QString(), QJsonValue(QJsonValue::Undefined), tree, 0);
    tree.terminals.sort();
    return tree;
}

// The full names of the /CO entries.
QStringList calculationOrder(const QpdfObjects& q, const FormTree& tree)
{
    QStringList out;
    const QJsonObject form = q.dict(q.catalog().value("/AcroForm"));
    for (const QJsonValue& ref : q.resolve(form.value("/CO")).toArray())
        out << tree.nameOf.value(ref.toString(), QStringLiteral("?"));
    return out;
}

// The full names of the fields the program shows, loading `file`.
QStringList loadedNames(const QString& file)
{
    OpenedDocument o(file);
    QStringList names;
    if (o.result != 0)
        return {QStringLiteral("not opened")};
    for (int i = 0; i < o.document.pageCount(); ++i)
        for (const PdfShape& s : o.document.page(i)->model().shapes)
            if (s.interactive && s.props->kind != pdf_field_prop_t::KindLink && !names.contains(s.props->name))
                names << s.props->name;
    names.sort();
    return names;
}

} // namespace

class FieldTreeTest : public QObject {
    Q_OBJECT
private slots:
    void treeKeptThroughSave_data();
    void treeKeptThroughSave();
    void editedFieldKeepsItsPlace_data();
    void editedFieldKeepsItsPlace();
};

void FieldTreeTest::treeKeptThroughSave_data()
{
    QTest::addColumn<QStringList>("command");     // after the saved file's name
    QTest::addColumn<QStringList>("terminals");   // full names of the fields at the branches' ends
    QTest::addColumn<QStringList>("order");       // /CO by full name
    QTest::addColumn<QStringList>("shown");       // full names the program shows after loading the save
    const QStringList all{"addr.city", "addr.street", "addr.zip", "ghost", "gone.x", "opts.size",
                          "person.name.first", "person.name.last", "phone", "sum"};
    const QStringList shown{"addr.city", "addr.street", "gone.x", "opts.size", "person.name.first",
                            "person.name.last", "phone"};
    QTest::newRow("saved") << QStringList{"save"} << all << QStringList{"sum", "addr.street", "person.name.last"}
                           << shown;
    QTest::newRow("page 1 turned") << QStringList{"pages-edit", "--rotate", "1:90"} << all
                                   << QStringList{"sum", "addr.street", "person.name.last"} << shown;
    QTest::newRow("page 2 deleted") << QStringList{"pages-edit", "--delete", "2"}
                                    << QStringList{"addr.city", "addr.street", "addr.zip", "ghost", "opts.size",
                                                   "person.name.first", "phone", "sum"}
                                    << QStringList{"sum", "addr.street"}
                                    << QStringList{"addr.city", "addr.street", "opts.size", "person.name.first",
                                                   "phone"};
}

void FieldTreeTest::treeKeptThroughSave()
{
    QFETCH(QStringList, command);
    QFETCH(QStringList, terminals);
    QFETCH(QStringList, order);
    QFETCH(QStringList, shown);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString saved = scratch(tag + QStringLiteral(".pdf"));
    QVERIFY(savedThrough(command, kFixture, saved));

    const QpdfObjects q(saved);
    const FormTree tree = formTree(q);
    QVERIFY2(tree.faults.isEmpty(), qPrintable(tree.faults.join(QLatin1String(", "))));
    QCOMPARE(tree.terminals, terminals);
    for (auto it = tree.count.cbegin(); it != tree.count.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key()));
    QCOMPARE(calculationOrder(q, tree), order);

    // The parents as read: what their kids inherit stays with them.
    const QJsonObject addr = tree.fields.value("addr");
    QCOMPARE(qpdfText(addr.value("/TU")), QStringLiteral("Address"));
    QCOMPARE(qpdfText(addr.value("/DA")), QStringLiteral("/Helv 9 Tf 0 0 1 rg"));
    QCOMPARE(addr.value("/Ff").toInt(), 2);
    const QJsonObject name = tree.fields.value("person.name");
    QCOMPARE(name.value("/FT").toString(), QStringLiteral("/Tx"));
    QCOMPARE(name.value("/Ff").toInt(), 4096);
    // A kid leaves the flags it inherits (2, above) on its parent.
    QVERIFY(!tree.fields.value("addr.street").contains("/Ff"));
    QCOMPARE(tree.fields.value("addr.street").value("/FT").toString(), QStringLiteral("/Tx"));
    // A parent left with no kids is gone.
    QCOMPARE(tree.fields.contains("gone"), terminals.contains("gone.x"));

    // The fields no page shows, as read.
    const QJsonObject sum = tree.fields.value("sum");
    QCOMPARE(qpdfText(sum.value("/V")), QStringLiteral("3"));
    QCOMPARE(qpdfText(q.dict(q.dict(sum.value("/AA")).value("/C")).value("/JS")), QStringLiteral("event.value = 1 + 2;"));
    QCOMPARE(qpdfText(tree.fields.value("addr.zip").value("/V")), QStringLiteral("12345"));
    QCOMPARE(q.resolve(tree.fields.value("ghost").value("/Rect")).toArray().size(), 4);
    // The radio group keeps its kid no page lists, with its own face.
    const QJsonArray sizeKids = q.resolve(tree.fields.value("opts.size").value("/Kids")).toArray();
    QCOMPARE(sizeKids.size(), 2);
    bool large = false;
    for (const QJsonValue& kid : sizeKids)
        large = large || q.dict(q.dict(q.dict(kid).value("/AP")).value("/N")).contains("/large");
    QVERIFY(large);
    // A text field's widget no page lists stays one of its kids, though the
    // pages hold only one other.
    QCOMPARE(q.resolve(tree.fields.value("phone").value("/Kids")).toArray().size(), 2);

    // The saved file loads back with the same full names.
    QCOMPARE(loadedNames(saved), shown);
}

void FieldTreeTest::editedFieldKeepsItsPlace_data()
{
    QTest::addColumn<QString>("field");      // full name as read
    QTest::addColumn<QString>("newName");    // empty: kept
    QTest::addColumn<QString>("newValue");   // empty: kept
    QTest::addColumn<QString>("savedName");  // full name in the saved file
    QTest::addColumn<QString>("partial");    // its /T there
    QTest::newRow("value") << "addr.street" << QString() << "Elm St" << "addr.street" << "street";
    QTest::newRow("renamed in its parent") << "person.name.first" << "person.name.given" << QString()
                                           << "person.name.given" << "given";
    QTest::newRow("renamed out of its parent") << "addr.street" << "road" << QString() << "road" << "road";
}

void FieldTreeTest::editedFieldKeepsItsPlace()
{
    QFETCH(QString, field);
    QFETCH(QString, newName);
    QFETCH(QString, newValue);
    QFETCH(QString, savedName);
    QFETCH(QString, partial);
    OpenedDocument o(kFixture);
    QCOMPARE(o.result, 0);
    QString value;
    bool found = false;
    for (int i = 0; i < o.document.pageCount(); ++i)
        for (PdfShape& s : o.document.page(i)->model().shapes) {
            if (!s.interactive || s.props->name != field)
                continue;
            if (!newName.isEmpty())
                s.props->name = newName;
            if (!newValue.isEmpty())
                s.props->value = newValue;
            value = s.props->value;
            found = true;
        }
    QVERIFY(found);

    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString saved = scratch(QStringLiteral("edited-") + tag + QStringLiteral(".pdf"));
    QFile::remove(saved);
    const PdfSaveResult r = savePdf(*o.document.model(), saved, file_settings_t(), -1, -1);
    QVERIFY2(r.saved, qPrintable(r.error));
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);

    const QpdfObjects q(saved);
    const FormTree tree = formTree(q);
    QVERIFY2(tree.faults.isEmpty(), qPrintable(tree.faults.join(QLatin1String(", "))));
    QVERIFY2(tree.terminals.contains(savedName), qPrintable(tree.terminals.join(QLatin1Char(' '))));
    if (savedName != field)
        QVERIFY(!tree.terminals.contains(field));
    const QJsonObject written = tree.fields.value(savedName);
    QCOMPARE(qpdfText(written.value("/T")), partial);
    QCOMPARE(qpdfText(written.value("/V")), value);
    // The parent keeps its other kids.
    QVERIFY(tree.terminals.contains("addr.city") && tree.terminals.contains("addr.zip"));
    QVERIFY(tree.terminals.contains("person.name.last"));
    QVERIFY(loadedNames(saved).contains(savedName));
}

QTEST_MAIN(FieldTreeTest)
#include "tst_field_tree.moc"
