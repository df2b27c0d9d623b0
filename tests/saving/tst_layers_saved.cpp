// What a layer the document turns off hides stays hidden in the saved file
// for every reader (tests/data/layers/make_saved.py): the marks, forms and
// pictures of a kept annotation's appearance keep their groups, pages
// inserted from a layered file bring its groups with their OFF state (and
// its pictures once, however often the file is inserted), and
// the metadata drops the tagged-file claims a save cannot keep. Inserted
// pages add their groups to the document's layer configuration, which stays
// whole (make_configured.py); hidden content whose marks a save cannot write
// as read is left out (make_bounded.py).

#include "process_run.h"
#include "qpdf_objects.h"
#include "render_compare.h"
#include "scratch_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

const QString kInspect = QStringLiteral(QUILL_INSPECT);

QString data(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/") + name;
}

// Pixels of the colours only hidden content paints: red, green, blue,
// magenta; and the dark ones of what is shown.
struct Colours {
    int hidden = 0, dark = 0;
};

Colours countColours(const QImage& image)
{
    Colours c;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor p = QColor::fromRgb(rgb.pixel(x, y));
            const int high = (p.red() > 180) + (p.green() > 180) + (p.blue() > 180);
            const int low = (p.red() < 90) + (p.green() < 90) + (p.blue() < 90);
            c.hidden += high + low == 3 && high >= 1 && high <= 2;
            c.dark += low == 3;
        }
    }
    return c;
}

// The image XObjects the file holds.
int imageStreams(const QpdfObjects& q)
{
    int n = 0;
    for (auto it = q.objects.constBegin(); it != q.objects.constEnd(); ++it) {
        const QJsonObject stream = it.value().toObject().value("stream").toObject();
        n += stream.value("dict").toObject().value("/Subtype").toString() == QLatin1String("/Image");
    }
    return n;
}

// pdftotext of `pdf` holds every word of `shown` and none of `hidden`.
void verifyWords(const QString& pdf, const QStringList& shown, const QStringList& hidden)
{
    const QString text = QString::fromUtf8(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out);
    for (const QString& word : shown)
        QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" missing: ") + text));
    for (const QString& word : hidden)
        QVERIFY2(!text.contains(word), qPrintable(word + QStringLiteral(" shown: ") + text));
}

// A value of the saved file as text: a group by its /Name, a string in
// parentheses, a name without its slash, arrays in brackets, dictionaries
// as <<Key=value ...>> in key order.
QString describe(const QpdfObjects& q, const QJsonValue& v)
{
    const QJsonValue r = q.resolve(v);
    if (r.isArray()) {
        QStringList items;
        for (const QJsonValue& item : r.toArray())
            items << describe(q, item);
        return '[' + items.join(' ') + ']';
    }
    if (r.isObject()) {
        const QJsonObject o = r.toObject();
        if (o.value("/Type").toString() == QLatin1String("/OCG"))
            return qpdfText(o.value("/Name"));
        QStringList items;
        for (auto it = o.constBegin(); it != o.constEnd(); ++it)
            items << it.key().mid(1) + '=' + describe(q, it.value());
        return "<<" + items.join(' ') + ">>";
    }
    const QString s = r.toString();
    if (s.startsWith(QLatin1String("u:")))
        return '(' + s.mid(2) + ')';
    return s.startsWith('/') ? s.mid(1) : s;
}

} // namespace

class TestLayersSaved : public QObject {
    Q_OBJECT
private slots:
    void hiddenStaysHidden_data();
    void hiddenStaysHidden();
    void conformanceClaimsDropped();
    void configurationKept_data();
    void configurationKept();
    void unwritableHiddenLeftOut_data();
    void unwritableHiddenLeftOut();
};

void TestLayersSaved::hiddenStaysHidden_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("operations");   // pages-edit's; none: a plain save
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("shownWords");
    QTest::addColumn<QStringList>("hiddenWords");
    QTest::addColumn<int>("pictures");             // image streams in the file

    const QString appearance = data(QStringLiteral("layers/appearance.pdf"));
    const QString layered = data(QStringLiteral("layers/layered.pdf"));
    const QString plain = data(QStringLiteral("layers/plain.pdf"));
    const QString insert = QStringLiteral("--insert-file");
    const QString secret = QStringLiteral("SECRETWORD");
    QTest::newRow("appearance saved") << appearance << QStringList() << 1
                                      << QStringList{QStringLiteral("PLAIN")} << QStringList() << 1;
    QTest::newRow("appearance, page turned")
        << appearance << QStringList{QStringLiteral("--rotate"), QStringLiteral("1:90")} << 1
        << QStringList{QStringLiteral("PLAIN")} << QStringList() << 1;
    // Pages inserted from a layered file into one without layers, and into
    // one with its own: its groups are listed, the OFF one stays off.
    QTest::newRow("layered inserted into plain")
        << plain << QStringList{insert, layered} << 2
        << QStringList{QStringLiteral("HOST"), QStringLiteral("OPENWORD")} << QStringList{secret} << 3;
    QTest::newRow("layered inserted, then turned")
        << plain << QStringList{insert, layered, QStringLiteral("--rotate"), QStringLiteral("2:90")} << 2
        << QStringList{QStringLiteral("HOST"), QStringLiteral("OPENWORD")} << QStringList{secret} << 3;
    // The same file inserted twice, or into itself: its pictures are
    // written once.
    QTest::newRow("layered inserted twice")
        << plain << QStringList{insert, layered, insert, layered} << 3
        << QStringList{QStringLiteral("HOST"), QStringLiteral("OPENWORD")} << QStringList{secret} << 3;
    QTest::newRow("layered inserted into itself")
        << layered << QStringList{insert, layered} << 2 << QStringList{QStringLiteral("OPENWORD")}
        << QStringList{secret} << 3;
    QTest::newRow("appearance inserted into layered")
        << layered << QStringList{insert, appearance} << 2
        << QStringList{QStringLiteral("OPENWORD"), QStringLiteral("PLAIN")} << QStringList{secret} << 4;
}

void TestLayersSaved::hiddenStaysHidden()
{
    QFETCH(QString, source);
    QFETCH(QStringList, operations);
    QFETCH(int, pages);
    QFETCH(QStringList, shownWords);
    QFETCH(QStringList, hiddenWords);
    QFETCH(int, pictures);

    const QString out = scratchIn(QStringLiteral("layers-saved"), QStringLiteral("saved.pdf"));
    QFile::remove(out);
    const Run saved = operations.isEmpty()
                          ? run(kInspect, {QStringLiteral("save"), source, out})
                          : run(kInspect, QStringList{QStringLiteral("pages-edit"), source, out} + operations);
    QVERIFY2(saved.exitCode == 0, saved.err.constData());
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).exitCode, 0);

    // Other readers draw nothing of the hidden layers, on every page, and
    // draw what is shown.
    const QString scratch = QFileInfo(out).absolutePath();
    for (int page = 1; page <= pages + 1; ++page) {
        const QImage image = renderWithPdftoppm(out, page, 36, scratch);
        if (page > pages) {
            QVERIFY2(image.isNull(), "one page more than expected");
            break;
        }
        QVERIFY(!image.isNull());
        const Colours c = countColours(image);
        QVERIFY2(c.hidden == 0, qPrintable(QStringLiteral("page %1: %2 pixels of hidden colours").arg(page).arg(c.hidden)));
        QVERIFY2(c.dark > 0, qPrintable(QStringLiteral("page %1 shows nothing").arg(page)));
    }
    verifyWords(out, shownWords, hiddenWords);
    if (QTest::currentTestFailed())
        return;

    // Each picture once.
    QCOMPARE(imageStreams(QpdfObjects(out)), pictures);
}

// The structure tree is not saved: neither is the claim to PDF/A-2a or
// PDF/UA-1 that needs it. The packet's other properties stay.
void TestLayersSaved::conformanceClaimsDropped()
{
    const QString out = scratchIn(QStringLiteral("layers-saved"), QStringLiteral("tagged.pdf"));
    QFile::remove(out);
    QCOMPARE(run(kInspect, {QStringLiteral("save"), data(QStringLiteral("layers/tagged.pdf")), out}).exitCode, 0);
    const QpdfObjects q(out);
    const QString metadata = q.catalog().value("/Metadata").toString();
    QVERIFY(!metadata.isEmpty());
    const QByteArray xmp = run(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + metadata.section(' ', 0, 0),
                                                        QStringLiteral("--filtered-stream-data"), out})
                               .out;
    QVERIFY2(xmp.contains("<quill:Batch>B-4711</quill:Batch>"), xmp.constData());
    QVERIFY2(!xmp.contains("pdfaid") && !xmp.contains("pdfuaid"), xmp.constData());
    QVERIFY(!q.catalog().contains("/StructTreeRoot"));
}

// Pages inserted from a layered file: its groups join the document's
// /OCProperties, off, locked and ordered as their file had them (its /Order
// a branch of its own under its configuration's name, else the file's),
// and the document's configuration, alternate ones included, stays as read.
void TestLayersSaved::configurationKept_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("inserted");
    QTest::addColumn<QString>("properties");   // the saved /OCProperties, described
    QTest::addColumn<QStringList>("shownWords");
    QTest::addColumn<QStringList>("hiddenWords");

    const QString configured = QStringLiteral("configured.pdf");
    const QString inserted = QStringLiteral("inserted.pdf");
    const QString configuredAs = QStringLiteral(
        "Configs=[<<BaseState=OFF Name=(Alternate) ON=[C]>>] D=<<AS=[<<Category=[View] Event=View OCGs=[A B C]>>]"
        " BaseState=ON Creator=(Quillmark tests) ListMode=VisiblePages");
    const QString insertedBranch = QStringLiteral("[(Inserted view) [(Inserted set) Y X]]");
    const QStringList documentShown{QStringLiteral("ALPHAWORD"), QStringLiteral("CHARLIEWORD"),
                                    QStringLiteral("DOCWORD")};
    const QStringList insertedShown{QStringLiteral("YANKEEWORD"), QStringLiteral("FILEWORD")};
    const QStringList bothHidden{QStringLiteral("BRAVOWORD"), QStringLiteral("XRAYWORD")};

    const QString both = "<<" + configuredAs + " Locked=[C Y] Name=(Document view) OFF=[B X] ON=[A] Order=[A [B] "
                         "[(Extras) C] " + insertedBranch + "] RBGroups=[[A B]]>> OCGs=[A B C X Y]>>";
    QTest::newRow("layered into layered") << configured << QStringList{inserted} << both
                                          << documentShown + insertedShown << bothHidden;
    QTest::newRow("inserted twice") << configured << QStringList{inserted, inserted} << both
                                    << documentShown + insertedShown << bothHidden;
    QTest::newRow("into itself")
        << configured << QStringList{configured}
        << "<<" + configuredAs + " Locked=[C] Name=(Document view) OFF=[B] ON=[A] Order=[A [B] [(Extras) C]]"
                                 " RBGroups=[[A B]]>> OCGs=[A B C]>>"
        << documentShown << QStringList{QStringLiteral("BRAVOWORD")};
    QTest::newRow("layered into plain")
        << QStringLiteral("plain.pdf") << QStringList{inserted}
        << "<<D=<<Locked=[Y] OFF=[X] Order=[" + insertedBranch + "]>> OCGs=[X Y]>>"
        << insertedShown + QStringList{QStringLiteral("HOST")} << QStringList{QStringLiteral("XRAYWORD")};
    // A document whose groups are off but those listed /ON: the inserted
    // groups shown join /ON; without an /Order of its own, its groups lead
    // the order; a file's configuration without a name goes by its file's.
    QTest::newRow("into a base state of off")
        << QStringLiteral("based-off.pdf") << QStringList{QStringLiteral("layered.pdf"), inserted}
        << QStringLiteral("<<D=<<BaseState=OFF Locked=[Y] ON=[A Open Y] Order=[A B [(layered.pdf) Secret Open] "
                          "[(Inserted view) [(Inserted set) Y X]]]>> OCGs=[A B Secret Open X Y]>>")
        << QStringList{QStringLiteral("ALPHAWORD"), QStringLiteral("DOCWORD"), QStringLiteral("OPENWORD"),
                       QStringLiteral("YANKEEWORD")}
        << QStringList{QStringLiteral("BRAVOWORD"), QStringLiteral("SECRETWORD"), QStringLiteral("XRAYWORD")};
}

void TestLayersSaved::configurationKept()
{
    QFETCH(QString, document);
    QFETCH(QStringList, inserted);
    QFETCH(QString, properties);
    QFETCH(QStringList, shownWords);
    QFETCH(QStringList, hiddenWords);

    const QString out = scratchIn(QStringLiteral("layers-saved"), QStringLiteral("configured.pdf"));
    QFile::remove(out);
    QStringList arguments{QStringLiteral("pages-edit"), data(QStringLiteral("layers/") + document), out};
    for (const QString& file : inserted)
        arguments << QStringLiteral("--insert-file") << data(QStringLiteral("layers/") + file);
    const Run saved = run(kInspect, arguments);
    QVERIFY2(saved.exitCode == 0, saved.err.constData());
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).exitCode, 0);

    const QpdfObjects q(out);
    const QJsonValue entry = q.catalog().value("/OCProperties");
    QCOMPARE(describe(q, entry), properties);
    // Each group once, by one object, which every list names.
    QSet<QString> groups;
    for (const QJsonValue& g : q.dict(entry).value("/OCGs").toArray())
        groups.insert(g.toString());
    QCOMPARE(groups.size(), q.dict(entry).value("/OCGs").toArray().size());
    int groupObjects = 0;
    for (const QJsonObject& d : q.dictionaries())
        groupObjects += d.value("/Type").toString() == QLatin1String("/OCG");
    QCOMPARE(groupObjects, groups.size());

    verifyWords(out, shownWords, hiddenWords);
}

// Content hidden as read whose hiding mark a save cannot write as read (a
// membership past the copy bounds, the layers' entry past its own) is left
// out, never written where a reader shows it; the content shown stays.
void TestLayersSaved::unwritableHiddenLeftOut_data()
{
    QTest::addColumn<QString>("kind");   // make_bounded.py's case
    QTest::addColumn<QStringList>("shownWords");
    const QString plain = QStringLiteral("PLAIN");
    const QString shown = QStringLiteral("SHOWNWORD");
    QTest::newRow("expression 31 deep") << QStringLiteral("deep") << QStringList{shown, plain};
    QTest::newRow("membership of 5,000 groups") << QStringLiteral("wide") << QStringList{shown, plain};
    QTest::newRow("group past the OFF bound") << QStringLiteral("past-off") << QStringList{plain};
}

void TestLayersSaved::unwritableHiddenLeftOut()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, shownWords);
    const QString source = scratchIn(QStringLiteral("layers-saved"), kind + QStringLiteral("-source.pdf"));
    const QString out = scratchIn(QStringLiteral("layers-saved"), kind + QStringLiteral("-saved.pdf"));
    QFile::remove(out);
    const Run made = run(QStringLiteral("python3"),
                         {data(QStringLiteral("layers/make_bounded.py")), kind, source});
    QVERIFY2(made.exitCode == 0, made.err.constData());
    const Run saved = run(kInspect, {QStringLiteral("save"), source, out});
    QVERIFY2(saved.exitCode == 0, saved.err.constData());
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).exitCode, 0);

    verifyWords(out, shownWords, {QStringLiteral("HIDDENWORD")});
}

QTEST_GUILESS_MAIN(TestLayersSaved)
#include "tst_layers_saved.moc"
