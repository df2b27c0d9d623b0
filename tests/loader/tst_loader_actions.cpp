// The actions reader and the open action, on small files written by the
// test: every kind of action, /Next chains, destinations by array, by name
// and unusable, and the start page.

#include "OnePagePdf.h"

#include "Document.h"
#include "HeldObject.h"
#include "QPDFParser.h"

#include <QtTest>

namespace {

// One line per record: kind, trigger and the fields of its kind.
QString summary(const pdf_action_t& a)
{
    QString s = a.kind + QLatin1Char(':') + a.trigger;
    if (a.kind == QLatin1String("GoTo"))
        s += QStringLiteral(" page=%1 left=%2 top=%3 zoom=%4").arg(a.page).arg(a.left).arg(a.top).arg(a.zoom);
    else if (a.kind == QLatin1String("Hide"))
        s += QStringLiteral(" hide=%1 fields=%2").arg(int(a.hide)).arg(QStringList(a.fields).join(','));
    else if (a.kind == QLatin1String("SubmitForm"))
        s += QStringLiteral(" flags=%1 file=%2 fields=%3").arg(a.submitFlags).arg(a.file, QStringList(a.fields).join(','));
    else if (a.kind == QLatin1String("ResetForm"))
        s += QStringLiteral(" flags=%1 fields=%2").arg(a.resetFlags).arg(QStringList(a.fields).join(','));
    else if (a.kind == QLatin1String("URI"))
        s += QStringLiteral(" uri=") + a.uri;
    else if (a.kind == QLatin1String("Launch"))
        s += QStringLiteral(" file=") + a.file;
    else if (a.kind == QLatin1String("JavaScript"))
        s += QStringLiteral(" script=") + a.script;
    return s;
}

// Three pages 792, 500 and 300 high (the last page's height differs from
// every destination page's), named destinations n5 on page 2 and one on
// page 3 whose name holds the byte 0x85, and objects
// 7, 8 and 9 from the caller.
QString writeActionFile(const QString& name, const QByteArray& catalogExtra, const QList<QByteArray>& extra)
{
    QList<QByteArray> objs = {
        "<< /Type /Catalog /Pages 2 0 R /Names << /Dests << /Names [(caf\x85) [5 0 R /XYZ 10 250 2] (n5) [4 0 R /XYZ 72 400 1]] >> >> "
        + catalogExtra + " >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 500] /Contents 6 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 300] /Contents 6 0 R >>",
        pdfStreamObject("", ""),
    };
    for (const QByteArray& e : extra)
        objs << e;
    while (objs.size() < 9)
        objs << "null";
    return writePdfObjects(name, objs);
}

} // namespace

class LoaderActions : public QObject {
    Q_OBJECT
private slots:
    void actions_data();
    void actions();
    void openAction_data();
    void openAction();
};

void LoaderActions::actions_data()
{
    QTest::addColumn<bool>("additional");   // readAdditionalActions on object 7, else readAction
    QTest::addColumn<QList<QByteArray>>("objects");
    QTest::addColumn<QStringList>("expected");

    auto row = [](const char* name, bool additional, QList<QByteArray> objects, QStringList expected) {
        QTest::newRow(name) << additional << objects << expected;
    };
    // Tops are measured down from the destination page's own top.
    row("goto xyz", false, {"<< /S /GoTo /D [4 0 R /XYZ 72 400 1.5] >>"}, {"GoTo:A page=2 left=72 top=100 zoom=150"});
    // A null keeps what the viewer shows: no place (the view keeps its nulls).
    row("goto xyz nulls", false, {"<< /S /GoTo /D [4 0 R /XYZ null null null] >>"}, {"GoTo:A page=2 left=0 top=0 zoom=0"});
    row("goto fit", false, {"<< /S /GoTo /D [4 0 R /Fit] >>"}, {"GoTo:A page=2 left=0 top=0 zoom=0"});
    row("goto xyz short", false, {"<< /S /GoTo /D [4 0 R /XYZ 72 400] >>"}, {"GoTo:A page=2 left=72 top=100 zoom=0"});
    row("goto page number", false, {"<< /S /GoTo /D [2 /Fit] >>"}, {"GoTo:A page=3 left=0 top=0 zoom=0"});
    row("goto named", false, {"<< /S /GoTo /D (n5) >>"}, {"GoTo:A page=2 left=72 top=100 zoom=100"});
    row("goto unknown name", false, {"<< /S /GoTo /D (nope) >>"}, {"GoTo:A page=-1 left=0 top=0 zoom=0"});
    row("goto not a page", false, {"<< /S /GoTo /D [6 0 R /Fit] >>"}, {"GoTo:A page=-1 left=0 top=0 zoom=0"});
    // Hide without /H hides (the PDF default).
    row("hide default", false, {"<< /S /Hide /T (f1) >>"}, {"Hide:A hide=1 fields=f1"});
    row("hide false", false, {"<< /S /Hide /T [(a) (b) 3 0 R] /H false >>"}, {"Hide:A hide=0 fields=a,b"});
    row("submit html", false, {"<< /S /SubmitForm /F (https://x.org/s) /Flags 4 /Fields [12 0 R (name.first)] >>"},
        {"SubmitForm:A flags=4 file=https://x.org/s fields=name.first"});
    row("submit combined", false, {"<< /S /SubmitForm /F << /UF (u.cgi) >> /Flags 36 >>"},
        {"SubmitForm:A flags=36 file=u.cgi fields="});
    row("reset", false, {"<< /S /ResetForm /Fields [(a)] /Flags 1 >>"}, {"ResetForm:A flags=1 fields=a"});
    row("launch name", false, {"<< /S /Launch /F /readme >>"}, {"Launch:A file="});
    row("launch with file dictionary", false, {"<< /S /Launch /F << /F (r.txt) /UF (x.txt) >> >>"}, {"Launch:A file=r.txt"});
    row("javascript", false, {"<< /S /JavaScript /JS (go\\(\\)) >>"}, {"JavaScript:A script=go()"});
    row("no kind", false, {"<< /URI (x) >>"}, {":A"});
    row("chain", false,
        {"<< /S /URI /URI (one) /Next 8 0 R >>", "<< /S /URI /URI (two) /Next 9 0 R >>", "<< /S /URI /URI (three) >>"},
        {"URI:A uri=one", "URI:A uri=two", "URI:A uri=three"});
    row("chain loop", false, {"<< /S /URI /URI (one) /Next 8 0 R >>", "<< /S /URI /URI (two) /Next 7 0 R >>"},
        {"URI:A uri=one", "URI:A uri=two"});
    // A destination that names no page gives a GoTo without page.
    row("dest unknown", true, {"<< /Dest (nope) >>"}, {"GoTo:A page=-1 left=0 top=0 zoom=0"});
    row("dest named", true, {"<< /Dest /n5 >>"}, {"GoTo:A page=2 left=72 top=100 zoom=100"});
    // Destination names match by their bytes, whether a name or a string
    // names them (a string is not read as text here).
    row("dest name with a high byte", true, {"<< /Dest /caf#85 >>"}, {"GoTo:A page=3 left=10 top=50 zoom=200"});
    row("goto string with a high byte", false, {"<< /S /GoTo /D (caf\\205) >>"},
        {"GoTo:A page=3 left=10 top=50 zoom=200"});
    row("dest array", true, {"<< /Dest [5 0 R /XYZ 10 250 2] >>"}, {"GoTo:A page=3 left=10 top=50 zoom=200"});
    row("nothing", true, {"<< /Foo 1 >>"}, {});
    row("a before aa", true, {"<< /A << /S /URI /URI (a) >> /AA << /U << /S /URI /URI (u) >> >> >>"},
        {"URI:A uri=a", "URI:A uri=u"});
    row("aa order", true,
        {"<< /AA << /Bl << /S /URI /URI (bl) >> /U << /S /URI /URI (u) >> /Fo << /S /URI /URI (fo) >> "
         "/X << /S /URI /URI (x) >> /K << /S /URI /URI (k) >> >> >>"},
        {"URI:A uri=u", "URI:X uri=x", "URI:Fo uri=fo", "URI:Bl uri=bl"});
}

void LoaderActions::actions()
{
    QFETCH(bool, additional);
    QFETCH(QList<QByteArray>, objects);
    QFETCH(QStringList, expected);
    const QString file = writeActionFile(QStringLiteral("actions.pdf"), "", objects);
    Document document(nullptr, 800, 600, QString());
    QPDFParser loader(nullptr, 0);
    loader.setDocument(document.model());
    QCOMPARE(loader.open(file, QString()), 0);

    HeldObject obj(loader.reader()->GetObject(7));
    QVector<pdf_action_t> out;
    if (additional)
        loader.readAdditionalActions(obj.get(), out);
    else
        loader.readAction(obj.get(), out, QStringLiteral("A"));
    QStringList got;
    for (int i = 0; i < out.size(); ++i) {
        got << summary(out[i]);
        QCOMPARE(out[i].index, i);
    }
    QCOMPARE(got, expected);
}

void LoaderActions::openAction_data()
{
    QTest::addColumn<QByteArray>("openAction");
    QTest::addColumn<int>("startPage");
    QTest::newRow("page ref") << QByteArray("[5 0 R /Fit]") << 3;
    QTest::newRow("page number") << QByteArray("[1 /XYZ 0 0 0]") << 2;
    QTest::newRow("goto action") << QByteArray("<< /S /GoTo /D [4 0 R /Fit] >>") << 2;
    QTest::newRow("javascript") << QByteArray("<< /S /JavaScript /JS (x) >>") << 1;
    QTest::newRow("named") << QByteArray("<< /S /GoTo /D (n5) >>") << 1;
    QTest::newRow("one element") << QByteArray("[5 0 R]") << 1;
    // A target that is not a page keeps the first page.
    QTest::newRow("not a page") << QByteArray("[6 0 R /Fit]") << 1;
    QTest::newRow("past the end") << QByteArray("[7 /Fit]") << 1;
}

void LoaderActions::openAction()
{
    QFETCH(QByteArray, openAction);
    QFETCH(int, startPage);
    const QString file = writeActionFile(QStringLiteral("open.pdf"), "/OpenAction " + openAction, {});
    Document document(nullptr, 800, 600, QString());
    QPDFParser loader(nullptr, 0);
    loader.setDocument(document.model());
    QCOMPARE(loader.open(file, QString()), 0);
    QCOMPARE(loader.startPage, startPage);
}

QTEST_MAIN(LoaderActions)
#include "tst_loader_actions.moc"
