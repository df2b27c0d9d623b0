// Annotations, form fields, links, outlines and embedded files of the
// committed fixtures (tests/data/interactive, made by make.py), as
// quillmark-inspect prints them: compared with the expected JSON beside the
// fixtures and cross-checked with qpdf and pdfdetach.

#include "../common/process_run.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

namespace {

const QString kData = QStringLiteral(QUILL_TEST_DATA "/interactive/");

QJsonObject inspect(const QString& command, const QString& file)
{
    const Run r = run(QStringLiteral(QUILL_INSPECT), {command, kData + file});
    if (r.exitCode != 0)
        qWarning() << r.err;
    return QJsonDocument::fromJson(r.out).object();
}

QJsonObject expected(const QString& name)
{
    QFile f(kData + name);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The interactive objects (fields, links, annotations) of every page.
QList<QJsonObject> interactiveObjects(const QJsonObject& root)
{
    QList<QJsonObject> list;
    for (const QJsonValue& p : root["pages"].toArray())
        for (const QJsonValue& o : p.toObject()["objects"].toArray())
            if (o.toObject().contains("fieldKind"))
                list << o.toObject();
    return list;
}

QJsonObject objectNamed(const QList<QJsonObject>& list, const QString& name)
{
    for (const QJsonObject& o : list)
        if (o["name"].toString() == name)
            return o;
    return QJsonObject();
}

bool haveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

} // namespace

class LoaderInteractive : public QObject {
    Q_OBJECT
private slots:
    void matchesExpectedJson_data();
    void matchesExpectedJson();
    void fieldsAgreeWithQpdf();
    void outlineTitlesAgreeWithQpdf();
    void attachmentsAgreeWithPdfdetach();
    void rotatedPageTurnsAnnotationRects();
};

void LoaderInteractive::matchesExpectedJson_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("json");
    QTest::newRow("form objects") << "objects" << "form.pdf" << "form.objects.json";
    QTest::newRow("annotation objects") << "objects" << "annots.pdf" << "annots.objects.json";
    QTest::newRow("outline") << "outline" << "outline.pdf" << "outline.outline.json";
    QTest::newRow("annotation attachments") << "outline" << "annots.pdf" << "annots.outline.json";
}

void LoaderInteractive::matchesExpectedJson()
{
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(QString, json);
    const QJsonObject got = inspect(command, file);
    QVERIFY(!got.isEmpty());
    const QJsonObject want = expected(json);
    QVERIFY2(!want.isEmpty(), qPrintable(json));
    if (got != want) {
        QFile out(QStringLiteral(QUILL_TEST_TMP "/") + json);
        if (out.open(QIODevice::WriteOnly))
            out.write(QJsonDocument(got).toJson());
        QFAIL(qPrintable("differs from " + json + "; written to " + out.fileName()));
    }
}

// Names, values and check states of the fields against qpdf's view of the
// form.
void LoaderInteractive::fieldsAgreeWithQpdf()
{
    if (!haveTool("qpdf"))
        QSKIP("qpdf is not installed");
    const Run q = run(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=acroform"),
                                              kData + QStringLiteral("form.pdf")});
    QCOMPARE(q.exitCode, 0);
    const QJsonArray fields = QJsonDocument::fromJson(q.out).object()["acroform"].toObject()["fields"].toArray();
    QVERIFY(fields.size() >= 6);
    const QList<QJsonObject> ours = interactiveObjects(inspect(QStringLiteral("objects"), QStringLiteral("form.pdf")));
    // Widgets of a radio group in kid order on both sides.
    QList<bool> theirRadios, ourRadios;
    for (const QJsonObject& w : ours)
        if (w["kind"].toString() == QLatin1String("RadioBox"))
            ourRadios << w["checked"].toBool();
    for (const QJsonValue& v : fields) {
        const QJsonObject f = v.toObject();
        const QString name = f["fullname"].toString();
        const QString type = f["fieldtype"].toString();
        const QString state = f["annotation"].toObject()["appearancestate"].toString();
        const QJsonObject o = objectNamed(ours, name);
        QVERIFY2(!o.isEmpty(), qPrintable(name));
        QCOMPARE(o["fieldFlags"].toInt(), f["fieldflags"].toInt());
        if (f["isradiobutton"].toBool()) {
            theirRadios << (!state.isEmpty() && state != QLatin1String("/Off"));
            QCOMPARE(o["kind"].toString(), QStringLiteral("RadioBox"));
        } else if (f["ischeckbox"].toBool()) {
            QCOMPARE(o["kind"].toString(), QStringLiteral("CheckBox"));
            QCOMPARE(o["checked"].toBool(), !state.isEmpty() && state != QLatin1String("/Off"));
        } else if (type == QLatin1String("/Tx")) {
            QCOMPARE(o["text"].toString(), f["value"].toString().mid(2));   // "u:Ada"
        } else if (type == QLatin1String("/Ch")) {
            // qpdf lists options given as plain strings only.
            const QJsonArray choices = f["choices"].toArray();
            if (!choices.isEmpty())
                QCOMPARE(o["items"].toArray(), choices);
        }
    }
    QCOMPARE(ourRadios, theirRadios);
    QCOMPARE(theirRadios, (QList<bool>{false, true}));
}

void LoaderInteractive::outlineTitlesAgreeWithQpdf()
{
    if (!haveTool("qpdf"))
        QSKIP("qpdf is not installed");
    const Run q = run(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"),
                                              kData + QStringLiteral("outline.pdf")});
    QCOMPARE(q.exitCode, 0);
    // Titles in pre-order on both sides.
    std::function<void(const QJsonArray&, QStringList&, const char*)> walk =
        [&walk](const QJsonArray& items, QStringList& out, const char* childKey) {
            for (const QJsonValue& v : items) {
                out << v.toObject()["title"].toString();
                walk(v.toObject()[QLatin1String(childKey)].toArray(), out, childKey);
            }
        };
    QStringList theirs, ours;
    walk(QJsonDocument::fromJson(q.out).object()["outlines"].toArray(), theirs, "kids");
    walk(inspect(QStringLiteral("outline"), QStringLiteral("outline.pdf"))["bookmarks"].toArray(), ours, "children");
    QCOMPARE(ours.size(), 6);
    QCOMPARE(ours, theirs);
}

void LoaderInteractive::attachmentsAgreeWithPdfdetach()
{
    if (!haveTool("pdfdetach"))
        QSKIP("pdfdetach is not installed");
    const Run list = run(QStringLiteral("pdfdetach"), {QStringLiteral("-list"), kData + QStringLiteral("outline.pdf")});
    QCOMPARE(list.exitCode, 0);
    QStringList theirs;
    for (const QByteArray& line : list.out.split('\n'))
        if (line.contains(": "))
            theirs << QString::fromUtf8(line.mid(line.indexOf(": ") + 2));
    QStringList ours;
    for (const QJsonValue& v : inspect(QStringLiteral("outline"), QStringLiteral("outline.pdf"))["attachments"].toArray())
        ours << v.toObject()["name"].toString();
    QCOMPARE(ours, theirs);
}

void LoaderInteractive::rotatedPageTurnsAnnotationRects()
{
    const QJsonObject flat = inspect(QStringLiteral("objects"), QStringLiteral("annots.pdf"));
    const QJsonObject turned = inspect(QStringLiteral("objects"), QStringLiteral("annots-rot90.pdf"));
    const QJsonObject page = turned["pages"].toArray().first().toObject();
    QCOMPARE(page["rotation"].toInt(), 90);
    const QList<QJsonObject> a = interactiveObjects(flat), b = interactiveObjects(turned);
    QCOMPARE(a.size(), b.size());
    QVERIFY(!a.isEmpty());
    for (int i = 0; i < a.size(); ++i) {
        // Same objects; each bounds turned a quarter, so width and height
        // trade places.
        QCOMPARE(b[i]["kind"], a[i]["kind"]);
        const QJsonArray ra = a[i]["bounds"].toArray(), rb = b[i]["bounds"].toArray();
        QCOMPARE(rb[2].toDouble(), ra[3].toDouble());
        QCOMPARE(rb[3].toDouble(), ra[2].toDouble());
        QVERIFY(rb[0].toDouble() + rb[2].toDouble() <= page["width"].toDouble() + 11);
    }
}

QTEST_MAIN(LoaderInteractive)
#include "tst_loader_interactive.moc"
