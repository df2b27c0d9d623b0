// A field shown by two widgets, one on each page (the text field "txt" and
// the check box "agree" of the committed fixture), through the save road:
// saved, saved again from the saved file and after its pages are moved, it
// is one field of that name with both widgets as its kids, each kid in its
// own page's annotations, and the value, the default appearance, the
// maximum length, the tool tip and the field's focus action on the field
// alone; poppler draws the value in every widget. Deleting or leaving out
// the page of one widget leaves one field merged with the other. qpdf finds
// no fault in any of the files.

#include "qpdf_objects.h"
#include "render_compare.h"

#include <QDir>
#include <QMap>
#include <QSet>
#include <QtTest>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/interactive/shared-fields.pdf");

// The dictionary objects of a file by their references ("12 0 R").
QMap<QString, QJsonObject> dictionariesByRef(const QpdfObjects& q)
{
    QMap<QString, QJsonObject> out;
    for (auto it = q.objects.begin(); it != q.objects.end(); ++it) {
        const QJsonValue v = it.value().toObject().value("value");
        if (it.key().startsWith(QLatin1String("obj:")) && v.isObject())
            out.insert(it.key().mid(4), v.toObject());
    }
    return out;
}

// The references of an array, written in place or as an object of its own.
QStringList refs(const QpdfObjects& q, const QJsonValue& array)
{
    QStringList out;
    for (const QJsonValue& v : q.resolve(array).toArray())
        out << v.toString();
    return out;
}

} // namespace

class SharedFieldWidgetsTest : public QObject {
    Q_OBJECT

    QString scratch;
    QMap<QString, QString> files;  // row file key -> path

    QString make(const QString& key, const QStringList& args)
    {
        const QString out = scratch + QLatin1Char('/') + key + QStringLiteral(".pdf");
        const Run r = run(QStringLiteral(QUILL_INSPECT), QStringList(args) << out, 300000);
        if (r.exitCode != 0)
            qWarning() << key << r.exitCode << r.err;
        files.insert(key, out);
        return out;
    }

private slots:
    void initTestCase()
    {
        scratch = QStringLiteral(QUILL_TEST_TMP "/shared-field-widgets");
        QVERIFY(QDir(scratch).removeRecursively() || !QDir(scratch).exists());
        QVERIFY(QDir().mkpath(scratch));
        const QString saved = make(QStringLiteral("saved"), {QStringLiteral("save"), kFixture});
        make(QStringLiteral("saved-again"), {QStringLiteral("save"), saved});
        make(QStringLiteral("moved"), {QStringLiteral("pages-edit"), kFixture, QStringLiteral("--move"),
                                       QStringLiteral("2:1")});
        make(QStringLiteral("deleted"), {QStringLiteral("pages-edit"), kFixture, QStringLiteral("--delete"),
                                         QStringLiteral("2")});
        make(QStringLiteral("first-extracted"), {QStringLiteral("save"), kFixture, QStringLiteral("--pages"),
                                                 QStringLiteral("1-1")});
        make(QStringLiteral("second-extracted"), {QStringLiteral("save"), kFixture, QStringLiteral("--pages"),
                                                  QStringLiteral("2-2")});
    }

    void oneFieldPerName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");   // /V as qpdf prints it
        QTest::addColumn<int>("widgets");
        const QString text = QStringLiteral("u:Grace"), on = QStringLiteral("/Yes");
        for (const char* file : {"saved", "saved-again", "moved"}) {
            QTest::addRow("%s text field", file) << file << "txt" << text << 2;
            QTest::addRow("%s check box", file) << file << "agree" << on << 2;
        }
        for (const char* file : {"deleted", "first-extracted", "second-extracted"}) {
            QTest::addRow("%s text field", file) << file << "txt" << text << 1;
            QTest::addRow("%s check box", file) << file << "agree" << on << 1;
        }
    }
    void oneFieldPerName()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(int, widgets);
        const QString pdf = files.value(file);
        QVERIFY2(QFile::exists(pdf), qPrintable(file + QStringLiteral(" was not written")));

        const Run check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        QVERIFY2(check.exitCode == 0, check.out.constData());

        const QpdfObjects q(pdf);
        const QMap<QString, QJsonObject> dicts = dictionariesByRef(q);
        QStringList fields;
        for (auto it = dicts.begin(); it != dicts.end(); ++it)
            if (it.value().value("/T") == QJsonValue(QStringLiteral("u:") + name))
                fields << it.key();
        QCOMPARE(fields.size(), 1);
        const QString fieldRef = fields.first();
        const QJsonObject field = dicts.value(fieldRef);
        QCOMPARE(field.value("/V").toString(), value);

        // The form lists the field, never a kid.
        const QStringList listed = refs(q, q.dict(q.catalog().value("/AcroForm")).value("/Fields"));
        QCOMPARE(listed.count(fieldRef), 1);

        // Each page's annotations; a widget lies in one page's list.
        QList<QStringList> annots;
        for (const QString& page : refs(q, q.dict(q.catalog().value("/Pages")).value("/Kids")))
            annots << refs(q, q.dict(page).value("/Annots"));

        const QStringList kids = refs(q, field.value("/Kids"));
        QStringList widgetRefs = kids;
        if (widgets == 1) {
            // One widget left: the field is its widget, as a lone field is written.
            QVERIFY(kids.isEmpty());
            QVERIFY(!field.contains("/Parent"));
            QCOMPARE(field.value("/Subtype").toString(), QStringLiteral("/Widget"));
            widgetRefs = {fieldRef};
        } else {
            QCOMPARE(kids.size(), widgets);
            QVERIFY2(!field.contains("/Subtype") && !field.contains("/Rect"), "the field is one of its widgets");
        }
        QSet<int> pagesShown;
        for (const QString& w : std::as_const(widgetRefs)) {
            const QJsonObject widget = dicts.value(w);
            QCOMPARE(widget.value("/Subtype").toString(), QStringLiteral("/Widget"));
            for (int p = 0; p < annots.size(); ++p)
                if (annots[p].contains(w)) {
                    QVERIFY2(!pagesShown.contains(p), "two widgets of the field on one page");
                    pagesShown.insert(p);
                }
            if (name == QLatin1String("agree"))
                QCOMPARE(widget.value("/AS").toString(), QStringLiteral("/Yes"));
            if (widgets == 1)
                continue;
            QCOMPARE(widget.value("/Parent").toString(), fieldRef);
            QVERIFY2(!listed.contains(w), "a kid is listed as a field of its own");
            for (const char* key : {"/T", "/V", "/FT", "/AA", "/MaxLen", "/TU"})
                QVERIFY2(!widget.contains(key), key);
        }
        QCOMPARE(pagesShown.size(), widgets);

        // What the fixture holds on the field alone stays with the field.
        if (name == QLatin1String("txt")) {
            QCOMPARE(field.value("/MaxLen").toInt(), 30);
            QCOMPARE(field.value("/TU").toString(), QStringLiteral("u:Your name"));
            // As the fixture wrote it, or as the record writes it for a
            // field that no longer shares it.
            const QString da = field.value("/DA").toString();
            QVERIFY2(da == QLatin1String("u:/Helv 12 Tf 0 0 1 rg")
                         || da.endsWith(QLatin1String(" 12 Tf 0.000000 0.000000 1.000000 rg")),
                     qPrintable(da));
            const QJsonObject focus = q.dict(q.dict(field.value("/AA")).value("/Fo"));
            QCOMPARE(focus.value("/URI").toString(), QStringLiteral("u:https://example.org/focus"));
        }
    }

    void valueShownInEveryWidget_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::addColumn<QRect>("widget");  // x0, y0 (lower left) to x1, y1 in points
        for (const char* file : {"saved", "saved-again"}) {
            QTest::addRow("%s text on page 1", file) << file << 1 << QRect(QPoint(50, 700), QPoint(250, 720));
            QTest::addRow("%s text on page 2", file) << file << 2 << QRect(QPoint(300, 400), QPoint(500, 420));
            QTest::addRow("%s check on page 1", file) << file << 1 << QRect(QPoint(50, 650), QPoint(64, 664));
            QTest::addRow("%s check on page 2", file) << file << 2 << QRect(QPoint(300, 350), QPoint(314, 364));
        }
    }
    void valueShownInEveryWidget()
    {
        QFETCH(QString, file);
        QFETCH(int, page);
        QFETCH(QRect, widget);
        const QString folder = scratch + QStringLiteral("/render-") + file;
        QVERIFY(QDir().mkpath(folder));
        const QImage original = renderWithPdftoppm(kFixture, page, 72, scratch);
        const QImage saved = renderWithPdftoppm(files.value(file), page, 72, folder);
        QVERIFY(!original.isNull() && !saved.isNull());
        QVERIFY2(darkestInPdfRect(original, widget) < 128, "the fixture shows nothing here");
        QVERIFY2(darkestInPdfRect(saved, widget) < 128, "the saved widget shows no value");
    }
};

QTEST_GUILESS_MAIN(SharedFieldWidgetsTest)
#include "tst_shared_field_widgets.moc"
