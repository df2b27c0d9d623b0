// Interactive content as other readers and our own loader see it: form
// fields and radio groups, links, actions, markup annotations with their
// appearances, the outline and the embedded files, plain and protected.
#include "InteractiveScenes.h"
#include "QPDFWriter.h"
#include "WriterScenes.h"
#include "process_run.h"
#include "render_compare.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <functional>

// Writes PDF files through QPDFWriter and checks them by running qpdf, the Poppler tools and the
// project's own inspector, and by searching the raw bytes. Two shared scene files, one plain and
// one protected, are written once before the tests and only read afterwards. The tests from
// actionChains on write small files of their own, mostly through writeOnePage, so that a few
// records give a known output. Helpers turn tool output into JSON, fields or object bodies that
// the tests compare with literal values or with the scene's own records.
class WriterInteractiveTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot once, before the tests, and skips them all if it fails. A slot ending
    // in _data supplies the rows for the test of the same name and is not a test itself.
    void initTestCase();
    void otherReadersAcceptTheScene_data();
    void otherReadersAcceptTheScene();
    void fieldsAsQpdfSeesThem_data();
    void fieldsAsQpdfSeesThem();
    void outlineAsQpdfSeesIt_data();
    void outlineAsQpdfSeesIt();
    void protectedSceneGivesTheSameJson();
    void attachmentsComeBackByteForByte_data();
    void attachmentsComeBackByteForByte();
    void highlightAndNoteAreDrawn();
    void ownLoaderReadsTheFieldsBack_data();
    void ownLoaderReadsTheFieldsBack();
    void ownLoaderReadsTheOutlineAndFilesBack_data();
    void ownLoaderReadsTheOutlineAndFilesBack();

    // The tests from here on do not use the two scene files, so they can be changed without
    // touching the shared scene.
    void actionChains_data();
    void actionChains();
    void goToViewNamesTheTargetPage();
    void annotationFlags_data();
    void annotationFlags();
    void sharedWidgetsAreKidsOfOneField_data();
    void sharedWidgetsAreKidsOfOneField();
    void fieldFacesFollowTheRecord_data();
    void fieldFacesFollowTheRecord();
    void emptyNamesTakeDefaults();
    void everyDefaultAppearanceFontIsAResource();
    void nameTreeKeysStandInByteOrder();
    void encryptedFileHidesFormStrings();
    void brokenOutlineLinksEndTheirChain();
};

namespace {

// Both scene paths are fixed names in the scratch folder. initTestCase fills them, and a test that
// wrote to them would change the input of the tests after it.
QString plainScene()
{
    return scratchPath("interactive-plain.pdf");
}

QString protectedScene()
{
    return scratchPath("interactive-protected.pdf");
}

// This form suits qpdf only. The Poppler tools take -upw and the password as two arguments, and
// the inspector takes --password and the password as two, so those callers build their own lists.
QStringList passwordArgs(bool protect)
{
    return protect ? QStringList{QStringLiteral("--password=user")} : QStringList();
}

// A failed run only prints a warning. Whatever was put out is still parsed, and output that is not
// JSON gives an empty object, so the failure shows up in the caller's first comparison.
QJsonObject qpdfJson(const QString& path, bool protect, const QStringList& keys)
{
    QStringList args = passwordArgs(protect);
    args << QStringLiteral("--json=2");
    // qpdf takes one --json-key per section, and only the sections named are put out.
    for (const QString& k : keys)
        args << QStringLiteral("--json-key=") + k;
    args << path;
    const Run r = run(QStringLiteral("qpdf"), args);
    if (r.exitCode != 0)
        qWarning("qpdf --json: %s", r.err.constData());
    return QJsonDocument::fromJson(r.out).object();
}

// Works like qpdfJson: a failing inspector leaves a warning in the log and, without valid JSON, an
// empty object for the caller to trip over.
QJsonObject inspectJson(const char* command, const QString& path, bool protect)
{
    QStringList args{QLatin1String(command), path};
    if (protect)
        args << QStringLiteral("--password") << QStringLiteral("user");
    const Run r = run(QStringLiteral(QUILL_INSPECT), args);
    if (r.exitCode != 0)
        qWarning("quillmark-inspect %s: %s", command, r.err.constData());
    return QJsonDocument::fromJson(r.out).object();
}

// One page of 612 x 792 points, filled by `fill`.
bool writeOnePage(const QString& path, const std::function<void(QPDFWriter&)>& fill, bool protect = false,
                  bool outlines = false, bool files = false)
{
    // The writer is set up for three pages. `fill` draws on the first, 792 points high, and two
    // empty pages of 500 and 300 points follow. goToViewNamesTheTargetPage depends on these three
    // heights.
    QPDFWriter w(path, 3);
    w.pdfA = false;
    // Callers look for operators and dictionary entries in the raw bytes of the file, which works
    // only while the streams are left uncompressed.
    w.compress = false;
    if (protect) {
        w.encrypt = true;
        // Has to stay the password that passwordArgs and inspectJson hand to the tools, or the
        // protected files cannot be opened by the tests.
        w.userPassword = QStringLiteral("user");
    }
    // Callers whose `fill` writes an outline or embedded files pass the matching flag, because
    // this call comes before any content is written.
    if (!w.begin(true, outlines, files))
        return false;
    w.newPage(0, 0, 612, 792, 0, 0, 612, 792);
    // Runs while the first page is open and before the other two are begun, so a caller that needs
    // the later pages' heights has to set them itself.
    fill(w);
    w.newPage(0, 0, 612, 500, 0, 0, 612, 500);
    w.newPage(0, 0, 612, 300, 0, 0, 612, 300);
    return w.end();
}

// The body of object n in the file (between "n 0 obj" and "endobj").
QByteArray objectBody(const QByteArray& file, int n)
{
    const QByteArray head = QByteArray::number(n) + " 0 obj\n";
    // The line break in front keeps a longer number from matching: a search for object 2 does not
    // stop at "12 0 obj". An object that is not found gives an empty body.
    qsizetype at = file.indexOf("\n" + head);
    if (at < 0)
        return QByteArray();
    // Skips the line break and the head. For object 12 the head "12 0 obj" with its line end is 9
    // bytes, so the body starts 10 bytes after the match.
    at += 1 + head.size();
    // The line break before "endobj" stays in the result, which is why exact comparisons with a
    // body end in a newline.
    return file.mid(at, file.indexOf("endobj", at) - at);
}

// A field of qpdf's list by full name and, for kids, by appearance state.
QJsonArray qpdfFields(const QJsonObject& root, const QString& name)
{
    // qpdf lists one entry per widget, not per field, so a radio group or a shared field gives
    // several entries with the same full name. They stay in qpdf's order.
    QJsonArray out;
    const QJsonArray fields = root.value("acroform").toObject().value("fields").toArray();
    for (const QJsonValue& f : fields)
        if (f.toObject().value("fullname").toString() == name)
            out.append(f);
    return out;
}

// A web address as written: characters beyond ASCII as %XX of their UTF-8
// bytes, everything else as it stands.
QString percentEncodedBeyondAscii(const QString& uri)
{
    QString out;
    // The cast matters where char is signed: the byte C3 would be negative, count as less than
    // 0x80 and be copied as it is. With it, "é" (C3 A9) becomes "%C3%A9". A percent sign is ASCII
    // and passes through, so existing escapes are not encoded twice.
    for (const char c : uri.toUtf8())
        out += static_cast<unsigned char>(c) < 0x80 ? QString(QLatin1Char(c))
                                                    : QString::asprintf("%%%02X", static_cast<unsigned char>(c));
    return out;
}

} // namespace

void WriterInteractiveTest::initTestCase()
{
    // Both files come from the same scene code and differ in the flag alone, which is what lets
    // protectedSceneGivesTheSameJson compare them.
    QVERIFY(writeInteractiveScene(plainScene(), false));
    QVERIFY(writeInteractiveScene(protectedScene(), true));
}

// The other tests that run on both scene files call this function for their rows, so a row added
// here reaches them too.
void WriterInteractiveTest::otherReadersAcceptTheScene_data()
{
    QTest::addColumn<bool>("protect");
    QTest::newRow("plain") << false;
    QTest::newRow("protected") << true;
}

void WriterInteractiveTest::otherReadersAcceptTheScene()
{
    QFETCH(bool, protect);
    const QString path = protect ? protectedScene() : plainScene();
    QStringList args = passwordArgs(protect);
    args << QStringLiteral("--check") << path;
    const Run check = run(QStringLiteral("qpdf"), args);
    // The exit code alone is not relied on: a warning in the output or anything at all on the
    // error stream fails the test too, and the message shows both streams.
    QVERIFY2(check.exitCode == 0 && !check.out.contains("WARNING") && check.err.isEmpty(), check.out + check.err);

    QStringList info;
    if (protect)
        info << QStringLiteral("-upw") << QStringLiteral("user");
    const Run pdfinfo = run(QStringLiteral("pdfinfo"), info << path);
    QVERIFY2(pdfinfo.exitCode == 0, pdfinfo.err);
    // pdfinfo pads its labels with a varying number of spaces, hence the pattern instead of a
    // fixed string.
    QVERIFY2(QRegularExpression("Form:\\s+AcroForm").match(QString::fromLatin1(pdfinfo.out)).hasMatch(), pdfinfo.out);
}

void WriterInteractiveTest::fieldsAsQpdfSeesThem_data()
{
    otherReadersAcceptTheScene_data();
}

void WriterInteractiveTest::fieldsAsQpdfSeesThem()
{
    QFETCH(bool, protect);
    const QJsonObject root = qpdfJson(protect ? protectedScene() : plainScene(), protect, {"acroform"});
    // Checked first, so that a file without a form fails here and not with a missing field further
    // down.
    QVERIFY(root.value("acroform").toObject().value("hasacroform").toBool());

    // One expected field. A null `value` means that the value is not compared, as for the push
    // button and the unsigned signature.
    struct Expect {
        const char* name;
        const char* type;
        int flags;
        const char* value;
    };
    // "country" and "fruit" are both /Ch fields, and only the flag 0x20000 tells the combo box
    // from the list box. In the same way "send" and "agree" are both /Btn and differ by 0x10000.
    const Expect expected[] = {
        {"name", "/Tx", 0, "Ada Lovelace"},
        {"send", "/Btn", 0x10000, nullptr},
        {"agree", "/Btn", 0, "/On"},
        {"country", "/Ch", 0x20000, "DE"},
        {"fruit", "/Ch", 0, "Pear"},
        {"sig", "/Sig", 0, nullptr},
    };
    for (const Expect& e : expected) {
        const QJsonArray found = qpdfFields(root, QLatin1String(e.name));
        // Each of these names belongs to a single widget. Two entries would mean that a field was
        // written twice.
        QVERIFY2(found.size() == 1, e.name);
        const QJsonObject f = found.first().toObject();
        QCOMPARE(f.value("fieldtype").toString(), QLatin1String(e.type));
        QCOMPARE(f.value("fieldflags").toInt(), e.flags);
        // Only the end is compared because qpdf marks text strings in its JSON with a prefix: the
        // name field reads "u:Ada Lovelace", while a PDF name such as "/On" has no prefix.
        if (e.value)
            QVERIFY2(f.value("value").toString().endsWith(QLatin1String(e.value)), qPrintable(f.value("value").toString()));
    }
    const QJsonObject agree = qpdfFields(root, "agree").first().toObject();
    QVERIFY(agree.value("ischeckbox").toBool());
    // The widget's own appearance state has to agree with the field value checked above, or a
    // reader could draw the box unticked while the form says /On.
    QCOMPARE(agree.value("annotation").toObject().value("appearancestate").toString(), QStringLiteral("/On"));

    // The radio buttons: one field, its four kids on two pages, the value
    // the checked kid's state.
    const QJsonArray radios = qpdfFields(root, "colour");
    // One entry per button, although the group is a single field.
    QCOMPARE(radios.size(), 4);
    QString parent;
    QStringList states;
    QList<int> pages;
    for (const QJsonValue& v : radios) {
        const QJsonObject r = v.toObject();
        QVERIFY(r.value("isradiobutton").toBool());
        // Only this bit is compared, so other flags on the group do not disturb the test.
        QCOMPARE(r.value("fieldflags").toInt() & 0x8000, 0x8000);
        QCOMPARE(r.value("value").toString(), QStringLiteral("/Green"));
        // The first kid's parent becomes the reference, and every kid, the first included, is then
        // compared with it. Separate fields that merely share a name would fail here.
        if (parent.isEmpty())
            parent = r.value("parent").toString();
        QVERIFY(!parent.isEmpty());
        QCOMPARE(r.value("parent").toString(), parent);
        states << r.value("annotation").toObject().value("appearancestate").toString();
        pages << r.value("pageposfrom1").toInt();
    }
    // Only the kid whose state equals the group's value /Green is switched on. The order is that
    // of qpdf's list: three buttons on page 1, then one on page 2.
    QCOMPARE(states, (QStringList{"/Off", "/Green", "/Off", "/Off"}));
    QCOMPARE(pages, (QList<int>{1, 1, 1, 2}));
    // The group's tool tip, carried by its second kid, is the parent field's.
    const QJsonArray objects = qpdfJson(protect ? protectedScene() : plainScene(), protect, {"qpdf"})
                                   .value("qpdf").toArray();
    // In version 2 of qpdf's JSON the second element of the "qpdf" array maps objects by keys such
    // as "obj:12 0 R". `parent` is already written as "12 0 R", so it can be appended as it is.
    const QJsonObject group = objects.at(1).toObject().value("obj:" + parent).toObject().value("value").toObject();
    QCOMPARE(group.value("/TU").toString(), QStringLiteral("u:Pick a colour"));
}

void WriterInteractiveTest::outlineAsQpdfSeesIt_data()
{
    otherReadersAcceptTheScene_data();
}

void WriterInteractiveTest::outlineAsQpdfSeesIt()
{
    QFETCH(bool, protect);
    const QJsonObject root = qpdfJson(protect ? protectedScene() : plainScene(), protect, {"outlines"});
    const QJsonArray top = root.value("outlines").toArray();
    // Three entries at the top level; deeper ones must appear only as kids of their parents.
    QCOMPARE(top.size(), 3);
    QCOMPARE(top[0].toObject().value("title").toString(), QStringLiteral("Chapter 1"));
    QCOMPARE(top[1].toObject().value("title").toString(), QStringLiteral("Chapter 2 (notes)"));
    // A title outside Latin script, which has to come through the PDF string encoding unharmed.
    // The title before it does the same for parentheses, which are delimiters in PDF strings.
    QCOMPARE(top[2].toObject().value("title").toString(), QString::fromUtf8("Глава 3"));
    // Page positions count from 1. The targets do not follow the order of the entries (the second
    // section goes back to page 1), so a destination taken from a neighbour would be noticed.
    QCOMPARE(top[0].toObject().value("destpageposfrom1").toInt(), 2);
    QCOMPARE(top[1].toObject().value("destpageposfrom1").toInt(), 3);
    const QJsonArray sections = top[0].toObject().value("kids").toArray();
    QCOMPARE(sections.size(), 2);
    QCOMPARE(sections[0].toObject().value("title").toString(), QStringLiteral("Section 1.1"));
    QCOMPARE(sections[0].toObject().value("destpageposfrom1").toInt(), 3);
    QCOMPARE(sections[1].toObject().value("destpageposfrom1").toInt(), 1);
    const QJsonArray items = sections[0].toObject().value("kids").toArray();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].toObject().value("title").toString(), QStringLiteral("Item 1.1.1"));
    // The third level is a leaf: it must not pick up kids from the entries that follow it.
    QVERIFY(items[0].toObject().value("kids").toArray().isEmpty());
}

void WriterInteractiveTest::protectedSceneGivesTheSameJson()
{
    // These sections contain object references as well as values, so equality also requires that
    // encryption does not shift the object numbers.
    const QStringList keys{"acroform", "outlines", "pages"};
    const QJsonObject plain = qpdfJson(plainScene(), false, keys);
    const QJsonObject locked = qpdfJson(protectedScene(), true, keys);
    // Two empty objects compare equal. Without this check the test would pass when qpdf failed on
    // both files.
    QVERIFY(!plain.value("acroform").toObject().isEmpty());
    QCOMPARE(locked.value("acroform"), plain.value("acroform"));
    QCOMPARE(locked.value("outlines"), plain.value("outlines"));
    QCOMPARE(locked.value("pages"), plain.value("pages"));
}

void WriterInteractiveTest::attachmentsComeBackByteForByte_data()
{
    otherReadersAcceptTheScene_data();
}

void WriterInteractiveTest::attachmentsComeBackByteForByte()
{
    QFETCH(bool, protect);
    const QString path = protect ? protectedScene() : plainScene();
    // The Poppler form of the password, used for both the listing and the saving run.
    QStringList pw;
    if (protect)
        pw << QStringLiteral("-upw") << QStringLiteral("user");
    // The encoding is set explicitly so that file names beyond ASCII can be decoded as UTF-8
    // below, whatever the locale of the machine.
    const Run list = run(QStringLiteral("pdfdetach"), QStringList(pw) << QStringLiteral("-enc") << QStringLiteral("UTF-8")
                                                                      << QStringLiteral("-list") << path);
    QVERIFY2(list.exitCode == 0, list.err);
    const QString listed = QString::fromUtf8(list.out);
    // The four document files, then the file of the attachment annotation.
    QVERIFY2(listed.startsWith(QStringLiteral("5 embedded files")), qPrintable(listed));

    const QString dir = scratchPath(protect ? "detached-protected" : "detached-plain");
    // Leftovers of an earlier run would otherwise satisfy the byte comparison even if pdfdetach
    // saved nothing.
    QDir(dir).removeRecursively();
    QVERIFY(QDir().mkpath(dir));
    const Run save = run(QStringLiteral("pdfdetach"), QStringList(pw) << QStringLiteral("-enc") << QStringLiteral("UTF-8")
                                                                      << QStringLiteral("-saveall") << QStringLiteral("-o")
                                                                      << dir << path);
    QVERIFY2(save.exitCode == 0, save.err);
    // pdfdetach numbers its list from 1. Only records that are embedded in the document are
    // counted, so n stays in step with that list when a record is skipped.
    int n = 0;
    for (const AttachmentRecord& r : sceneFiles()) {
        if (!r.isEmbeddedFile)
            continue;
        ++n;
        QVERIFY2(listed.contains(QStringLiteral("%1: %2").arg(n).arg(r.fileName)), qPrintable(listed));
        // The whole content is compared, so a stream that is cut short, padded or wrongly
        // decrypted fails even when the name is right.
        QCOMPARE(fileBytes(dir + QLatin1Char('/') + r.fileName), r.data);
    }
    // The annotation's file follows the four document files and therefore has number 5. Adding a
    // document file to the scene changes this number and the count above.
    QVERIFY2(listed.contains(QStringLiteral("5: minutes.txt")), qPrintable(listed));
    QCOMPARE(fileBytes(dir + QStringLiteral("/minutes.txt")), sceneAttachmentData());
}

void WriterInteractiveTest::highlightAndNoteAreDrawn()
{
    const QString prefix = scratchPath("interactive-page2");
    // At 72 dots per inch one pixel is one point, so page coordinates can be used as pixel
    // positions, counted from the top left. With -singlefile the output is the prefix plus ".png",
    // without a page number.
    const Run r = run(QStringLiteral("pdftoppm"), {"-r", "72", "-f", "2", "-l", "2", "-png", "-singlefile",
                                                   plainScene(), prefix});
    QVERIFY2(r.exitCode == 0, r.err);
    const QImage page(prefix + QStringLiteral(".png"));
    QCOMPARE(page.size(), QSize(612, 792));
    // Multiplied yellow on white inside the highlight, white outside it.
    const QColor inside = page.pixelColor(300, 310);
    // Multiplying yellow with white gives yellow: red and green stay high and blue drops towards
    // 0. The limits leave some room for the exact shade.
    QVERIFY2(inside.red() > 230 && inside.green() > 230 && inside.blue() < 40, qPrintable(inside.name()));
    // Twenty points further down the page has to be untouched, so a highlight that covers too much
    // is caught as well.
    QCOMPARE(page.pixelColor(300, 330), QColor(Qt::white));
    // The note's dark blue icon at 100,100 .. 120,120.
    const QColor icon = page.pixelColor(110, 110);
    QVERIFY2(icon.blue() > 120 && icon.red() < 40 && icon.green() < 40, qPrintable(icon.name()));
    // Fifteen points below the icon's lower edge at 120.
    QCOMPARE(page.pixelColor(110, 135), QColor(Qt::white));
}

void WriterInteractiveTest::ownLoaderReadsTheFieldsBack_data()
{
    otherReadersAcceptTheScene_data();
}

void WriterInteractiveTest::ownLoaderReadsTheFieldsBack()
{
    QFETCH(bool, protect);
    // The inspector reports each page's objects, and the controls are picked out of them below. It
    // is our own loader's view of the file, so the names and numbers differ from qpdf's.
    const QJsonObject root = inspectJson("objects", protect ? protectedScene() : plainScene(), protect);
    const QJsonArray pages = root.value("pages").toArray();
    QCOMPARE(pages.size(), 3);
    QMap<QString, QJsonObject> fields;   // by name and, for radios, export value
    QList<QJsonObject> links, notes;
    // Only the first two pages are searched; the count above still covers the third.
    for (int p = 0; p < 2; ++p) {
        for (const QJsonValue& v : pages[p].toObject().value("objects").toArray()) {
            const QJsonObject o = v.toObject();
            // Ordinary page content carries no fieldKind and is passed over.
            if (!o.contains("fieldKind"))
                continue;
            // Markup annotations have a fieldKind too, so the subtype is looked at first. With the
            // tests the other way round they would end up among the links or the fields.
            if (o.contains("subtype")) {
                notes << o;
            } else if (o.value("fieldKind").toInt() == 0) {
                links << o;
            } else {
                QString key = o.value("name").toString();
                // The four radio buttons have the same name, and a map keeps one value per key.
                // Adding the export value gives "colour=Red", "colour=Green" and so on, so none
                // replaces another.
                if (o.value("fieldKind").toInt() == pdf_field_prop_t::KindRadioButton)
                    key += QLatin1Char('=') + o.value("value").toString();
                fields.insert(key, o);
            }
        }
    }
    // QMap returns its keys sorted, so this list is alphabetical and says nothing about the order
    // in the file.
    QCOMPARE(fields.keys(), (QStringList{"agree", "colour=Blue", "colour=Green", "colour=Other", "colour=Red",
                                        "country", "fruit", "name", "send", "sig"}));
    QCOMPARE(fields["name"].value("fieldKind").toInt(), 1);
    QCOMPARE(fields["name"].value("text").toString(), QStringLiteral("Ada Lovelace"));
    QCOMPARE(fields["name"].value("tooltip").toString(), QStringLiteral("Your name"));
    QCOMPARE(fields["name"].value("textColor").toString(), QStringLiteral("#0000ffff"));
    QCOMPARE(fields["name"].value("background").toString(), QStringLiteral("#ffff7fff"));
    QCOMPARE(fields["send"].value("fieldKind").toInt(), 2);
    QCOMPARE(fields["send"].value("caption").toString(), QStringLiteral("Send"));
    QCOMPARE(fields["send"].value("highlight").toInt(), 3);
    QCOMPARE(fields["agree"].value("fieldKind").toInt(), 3);
    QVERIFY(fields["agree"].value("checked").toBool());
    QCOMPARE(fields["agree"].value("value").toString(), QStringLiteral("On"));
    // Exactly one button is checked. The tool tip belongs to the parent field, yet the loader is
    // expected to give it to each of the four buttons.
    for (const char* c : {"Red", "Green", "Blue", "Other"}) {
        const QJsonObject r = fields[QStringLiteral("colour=") + QLatin1String(c)];
        QCOMPARE(r.value("fieldKind").toInt(), 4);
        QCOMPARE(r.value("checked").toBool(), QLatin1String(c) == QLatin1String("Green"));
        QCOMPARE(r.value("tooltip").toString(), QStringLiteral("Pick a colour"));
    }
    QCOMPARE(fields["country"].value("fieldKind").toInt(), 5);
    QCOMPARE(fields["country"].value("value").toString(), QStringLiteral("DE"));
    // The index counts from 0 in the list of export values: "DE" is the second of FR, DE, Italia.
    QCOMPARE(fields["country"].value("selected").toInt(), 1);
    QCOMPARE(fields["country"].value("exportValues").toArray().toVariantList(),
             (QVariantList{"FR", "DE", "Italia"}));
    QCOMPARE(fields["fruit"].value("fieldKind").toInt(), 6);
    QCOMPARE(fields["fruit"].value("text").toString(), QStringLiteral("Pear"));
    QCOMPARE(fields["sig"].value("fieldKind").toInt(), 7);

    // Actions with their triggers, pages and tops.
    const QJsonArray sendActions = fields["send"].value("actions").toArray();
    QStringList kinds;
    // Joining trigger and kind, as in "A:SubmitForm", lets one comparison cover the number of
    // actions, their order and both properties.
    for (const QJsonValue& a : sendActions)
        kinds << a.toObject().value("trigger").toString() + QLatin1Char(':') + a.toObject().value("kind").toString();
    QCOMPARE(kinds, (QStringList{"A:SubmitForm", "A:ResetForm", "E:JavaScript", "X:JavaScript", "D:Hide"}));
    QCOMPARE(sendActions[0].toObject().value("fields").toArray().size(), 2);
    QCOMPARE(sendActions[1].toObject().value("flags").toInt(), 1);
    QVERIFY(sendActions[4].toObject().value("hide").toBool());
    const QJsonArray nameActions = fields["name"].value("actions").toArray();
    QCOMPARE(nameActions.size(), 2);
    // The script holds parentheses, quotes and a percent sign, all of which have to survive string
    // escaping and formatting unchanged.
    QCOMPARE(nameActions[1].toObject().value("script").toString(), QStringLiteral("app.alert('out 100%');"));

    QCOMPARE(links.size(), 2);
    const QJsonObject goTo = links[0].value("actions").toArray().first().toObject();
    // The page counts from 1, and left and top are measured from the top left as in the record.
    // The loader thus has to undo the conversion to PDF coordinates that
    // goToViewNamesTheTargetPage checks in the writer.
    QCOMPARE(goTo.value("page").toInt(), 3);
    QCOMPARE(goTo.value("left").toInt(), 15);
    QCOMPARE(goTo.value("top").toInt(), 40);
    QCOMPARE(goTo.value("zoom").toInt(), 200);
    // The é of the address comes back as the two escaped UTF-8 bytes, while the question mark and
    // the equals sign stay as they are.
    QCOMPARE(links[1].value("actions").toArray().first().toObject().value("uri").toString(),
             QStringLiteral("https://example.org/caf%C3%A9?q=1"));

    // Note, highlight, square and attachment come back as annotation
    // objects.
    QStringList subtypes;
    for (const QJsonObject& n : notes)
        subtypes << n.value("subtype").toString();
    // The order of the annotations is part of the check, because the lines below pick them by
    // index.
    QCOMPARE(subtypes, (QStringList{"Text", "Highlight", "Square", "FileAttachment"}));
    QCOMPARE(notes[0].value("contents").toString(), QStringLiteral("Look here"));
    QCOMPARE(notes[0].value("author").toString(), QStringLiteral("Ada"));
    QVERIFY(notes[0].value("open").toBool());
    QCOMPARE(notes[1].value("annotFlags").toInt(), 4);
    QCOMPARE(notes[0].value("color").toString(), QStringLiteral("#ffff00ff"));
    QCOMPARE(notes[3].value("color").toString(), QStringLiteral("#00000000"));   // no colour
    QCOMPARE(notes[3].value("fileName").toString(), QStringLiteral("minutes.txt"));
    // The size is compared with the scene's own data, so the sample content can change without an
    // edit here.
    QCOMPARE(notes[3].value("fileSize").toInt(), int(sceneAttachmentData().size()));
}

void WriterInteractiveTest::ownLoaderReadsTheOutlineAndFilesBack_data()
{
    otherReadersAcceptTheScene_data();
}

void WriterInteractiveTest::ownLoaderReadsTheOutlineAndFilesBack()
{
    QFETCH(bool, protect);
    const QJsonObject root = inspectJson("outline", protect ? protectedScene() : plainScene(), protect);
    // The tree as written: titles, colours, styles, actions.
    std::function<QStringList(const QJsonArray&, int)> flatten = [&](const QJsonArray& list, int level) {
        // Walks the tree depth first and gives one line per entry. It is held in a std::function
        // because a lambda declared with auto could not call itself by name.
        QStringList out;
        for (const QJsonValue& v : list) {
            const QJsonObject b = v.toObject();
            // Only the first action of an entry takes part in the comparison.
            const QJsonObject a = b.value("actions").toArray().first().toObject();
            QString action = a.value("kind").toString();
            if (action == QLatin1String("GoTo"))
                action += QStringLiteral(" %1 %2 %3 %4").arg(a.value("page").toInt()).arg(a.value("left").toInt())
                              .arg(a.value("top").toInt()).arg(a.value("zoom").toInt());
            else
                action += QLatin1Char(' ') + a.value("uri").toString();
            // The level becomes leading dashes, so "Item 1.1.1" at level 2 starts with "--". An
            // entry hung under the wrong parent then differs in its text.
            out << QStringLiteral("%1%2 %3 %4 | %5")
                       .arg(QString(level, QLatin1Char('-')), b.value("title").toString(), b.value("color").toString())
                       .arg(b.value("style").toInt())
                       .arg(action);
            // A parent comes before its children and these before its next sibling. That is the
            // order of the scene's flat list, so the two can be compared line by line.
            out << flatten(b.value("children").toArray(), level + 1);
        }
        return out;
    };
    QStringList expected;
    // Builds the same lines from the records that were written. Both formats have to change
    // together.
    for (const pdf_outline_item_t& item : sceneOutline()) {
        const pdf_bookmarks& b = item.bookmark;
        const pdf_action_t& a = b.actions.first();
        QString action = a.kind;
        // Non-ASCII characters of an address are escaped in the file, so the record's address is
        // put through the same escaping before it is compared.
        if (a.kind == QLatin1String("GoTo"))
            action += QStringLiteral(" %1 %2 %3 %4").arg(a.page).arg(a.left).arg(a.top).arg(a.zoom);
        else
            action += QLatin1Char(' ') + percentEncodedBeyondAscii(a.uri);
        expected << QStringLiteral("%1%2 %3 %4 | %5")
                        .arg(QString(b.level, QLatin1Char('-')), item.text,
                             QString::asprintf("#%02x%02x%02x", b.red, b.green, b.blue))
                        .arg(b.style)
                        .arg(action);
    }
    QCOMPARE(flatten(root.value("bookmarks").toArray(), 0), expected);

    // Document files first (in the order written), then the page's file.
    QStringList files;
    // Name, description, size and the embedded flag go into one line per file, so a difference in
    // any of them or in the order fails the comparison.
    for (const QJsonValue& v : root.value("attachments").toArray()) {
        const QJsonObject f = v.toObject();
        files << QStringLiteral("%1 %2 %3 %4")
                     .arg(f.value("name").toString(), f.value("description").toString())
                     .arg(f.value("bytes").toInt())
                     .arg(f.value("embedded").toBool() ? "true" : "false");
    }
    QStringList want;
    for (const AttachmentRecord& r : sceneFiles())
        if (r.isEmbeddedFile)
            want << QStringLiteral("%1 %2 %3 true").arg(r.fileName, r.description).arg(r.data.size());
    // A file attached by an annotation is listed with "false", which is how the loader tells it
    // from the document's own files.
    want << QStringLiteral("minutes.txt Minutes %1 false").arg(sceneAttachmentData().size());
    QCOMPARE(files, want);
}

void WriterInteractiveTest::actionChains_data()
{
    QTest::addColumn<QStringList>("triggers");   // one action per entry, JavaScript
    QTest::addColumn<QString>("entries");        // with n the first number
    QTest::addColumn<QString>("additional");     // the /AA object, empty for none
    QTest::addColumn<QList<int>>("next");        // each action's /Next, -1 none
    // No actions leave the entry text wholly empty, without even the newline that the other rows
    // have.
    QTest::newRow("empty") << QStringList() << QString() << QString() << QList<int>();
    QTest::newRow("one activation") << QStringList{"A"} << "/A n 0 R\n" << QString() << QList<int>{-1};
    // A widget has room for one /A entry, so it names the first action, and the others are reached
    // through /Next: action 0 leads to 1 and 1 to 2.
    QTest::newRow("three activations") << QStringList{"A", "A", "A"} << "/A n 0 R\n" << QString()
                                       << QList<int>{1, 2, -1};
    // Actions with the same trigger are chained across others in between: the first D leads to the
    // third action and skips the A. The three actions take n to n+2, so the /AA object that names
    // the first D is n+3.
    QTest::newRow("down, up, down") << QStringList{"D", "A", "D"} << "/A n+1 0 R/AA n+3 0 R\n" << "<</D n 0 R>>"
                                    << QList<int>{2, -1, -1};
    // The /AA entries stand in a fixed order, D, E, X, Fo, Bl, whatever the order of the records.
    // With six different triggers there is nothing to chain.
    QTest::newRow("every trigger") << QStringList{"Bl", "Fo", "X", "E", "D", "A"}
                                   << "/A n+5 0 R/AA n+6 0 R\n" << "<</D n+4 0 R/E n+3 0 R/X n+2 0 R/Fo n+1 0 R/Bl n 0 R>>"
                                   << QList<int>{-1, -1, -1, -1, -1, -1};
    // The action object is still written and numbered, but nothing refers to it, and the entry
    // text is only the line end.
    QTest::newRow("unknown trigger") << QStringList{"U"} << "\n" << QString() << QList<int>{-1};
}

void WriterInteractiveTest::actionChains()
{
    QFETCH(QStringList, triggers);
    QFETCH(QString, entries);
    QFETCH(QString, additional);
    QFETCH(QList<int>, next);
    QVector<pdf_action_t> actions;
    for (const QString& t : triggers)
        actions << scriptAction(t.toLatin1().constData(), QStringLiteral("go()"));
    QString got;
    int first = 0;
    const QString path = scratchPath("action-chains.pdf");
    // `first` is read just before the actions are written, so it is the number the first of them
    // receives. The rows can then speak of n without knowing how many objects come before.
    QVERIFY(writeOnePage(path, [&](QPDFWriter& w) {
        first = w.nextObjectNumber;
        w.writeActions(got, actions);
    }));
    // Fills in real numbers: with first = 7, "/A n+1 0 R/AA n+3 0 R" becomes "/A 8 0 R/AA 10 0 R".
    // The space in each pattern marks the end of the number, so a bare n is replaced only where it
    // stands alone.
    auto numbers = [first](QString text) {
        for (int k = 9; k >= 0; --k)
            text.replace(QStringLiteral("n+%1 ").arg(k), QStringLiteral("%1 ").arg(first + k));
        return text.replace(QStringLiteral("n "), QStringLiteral("%1 ").arg(first));
    };
    QCOMPARE(got, numbers(entries));
    const QByteArray file = fileBytes(path);
    for (int i = 0; i < actions.size(); ++i) {
        // writeActions stores the object number in each record, and the numbers run on without
        // gaps.
        QCOMPARE(actions[i].objectNumber, first + i);
        const QByteArray body = objectBody(file, first + i);
        QVERIFY(body.startsWith("<</Type /Action/S /JavaScript/JS"));
        // A chain has to end without a /Next entry, and elsewhere the entry must be the last in
        // its dictionary, as the closing brackets in the search show.
        if (next[i] < 0)
            QVERIFY(!body.contains("/Next"));
        else
            QVERIFY(body.contains("/Next " + QByteArray::number(first + next[i]) + " 0 R>>"));
    }
    // The object with the additional actions comes right after the last action. objectBody keeps
    // the final line break, hence the "\n".
    if (!additional.isEmpty())
        QCOMPARE(objectBody(file, first + int(actions.size())), numbers(additional).toLatin1() + "\n");
    QVERIFY(run(QStringLiteral("qpdf"), {"--check", path}).exitCode == 0);
}

void WriterInteractiveTest::sharedWidgetsAreKidsOfOneField_data()
{
    using P = pdf_field_prop_t;
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");   // the field's value as qpdf prints it
    // A text value is shown by qpdf with the prefix "u:", while the check box state is a PDF name
    // and starts with a slash. The choice fields report the export value "b", not the label
    // "Banana".
    QTest::newRow("text field") << int(P::KindTextField) << true << "/Tx" << "u:Grace";
    QTest::newRow("check box") << int(P::KindCheckBox) << true << "/Btn" << "/On";
    QTest::newRow("combo box") << int(P::KindComboBox) << true << "/Ch" << "u:b";
    QTest::newRow("list box") << int(P::KindListBox) << true << "/Ch" << "u:b";
    // Widgets not marked stay fields of their own, as before.
    QTest::newRow("text fields not shared") << int(P::KindTextField) << false << "/Tx" << "u:Grace";
}

void WriterInteractiveTest::sharedWidgetsAreKidsOfOneField()
{
    using P = pdf_field_prop_t;
    QFETCH(int, kind);
    QFETCH(bool, shared);
    QFETCH(QString, type);
    QFETCH(QString, value);
    // Kind and shared flag are part of the name, so the rows do not overwrite each other's files.
    const QString path = scratchPath(QStringLiteral("shared-widgets-%1-%2.pdf").arg(kind).arg(shared));
    {
        // Uses its own two-page writer because the widgets have to stand on different pages, and
        // writeOnePage fills only the first. The block destroys the writer before qpdf opens the
        // file.
        QPDFWriter w(path, 2);
        w.pdfA = false;
        w.compress = false;
        QVERIFY(w.begin(true, false, false));
        for (int page = 0; page < 2; ++page) {
            w.newPage(0, 0, 612, 792, 0, 0, 612, 792);
            pdf_field_prop_t f = sceneField(kind, QStringLiteral("one"), 50 + 100 * page, 50);
            // Both widgets have the same name in each row; this mark alone decides whether they
            // become kids of one field or two separate fields.
            f.sharesField = shared;
            // The record is filled for all four kinds at once. A text field shows the value, the
            // choice fields use the items with export value "b", and the check box uses the state
            // "On".
            f.value = QStringLiteral("Grace");
            f.items = {QStringLiteral("Apple"), QStringLiteral("Banana")};
            f.exportValues = {QStringLiteral("a"), QStringLiteral("b")};
            f.exportValue = kind == P::KindCheckBox ? QStringLiteral("On") : QStringLiteral("b");
            f.selectedIndex = 1;
            f.checked = true;
            w.writeFormField(f);
        }
        QVERIFY(w.end());
    }
    const Run check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    QVERIFY2(check.exitCode == 0 && !check.out.contains("WARNING"), check.out + check.err);

    // qpdf lists each widget with its field's full name, type, value and
    // parent: one parent for both when shared, none otherwise.
    const QJsonObject root = qpdfJson(path, false, {"acroform"});
    const QJsonArray widgets = qpdfFields(root, QStringLiteral("one"));
    // Two entries are expected in both cases, because qpdf counts widgets. The difference shows
    // only in the parents, compared below.
    QCOMPARE(widgets.size(), 2);
    QStringList parents;
    QList<int> pages;
    for (const QJsonValue& v : widgets) {
        const QJsonObject f = v.toObject();
        QCOMPARE(f.value("fieldtype").toString(), type);
        QCOMPARE(f.value("value").toString(), value);
        parents << f.value("parent").toString();
        pages << f.value("pageposfrom1").toInt();
    }
    QCOMPARE(pages, (QList<int>{1, 2}));
    if (shared) {
        QVERIFY(!parents[0].isEmpty());
        QCOMPARE(parents[1], parents[0]);
    } else {
        // Fields of their own have no parent, even though their full names are equal.
        QVERIFY(parents[0].isEmpty() && parents[1].isEmpty());
    }
}

// Fields whose look follows their record carry a face drawn from it, so
// that no reader is asked to make faces; only a shown field whose text its
// font cannot write is left without one, and then readers are asked.
void WriterInteractiveTest::fieldFacesFollowTheRecord_data()
{
    using P = pdf_field_prop_t;
    // `text` goes into both the value and the caption of the record, so one column serves text
    // fields and buttons.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");        // value, or caption of a button
    QTest::addColumn<int>("fieldFlags");
    QTest::addColumn<int>("annotFlags");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("faced");
    QTest::addColumn<QByteArrayList>("shows");   // in the face object, dictionary and content
    QTest::addColumn<int>("lines");              // text-showing operators in the face
    QTest::addColumn<bool>("needAppearances");
    const int tx = P::KindTextField;
    QTest::newRow("text field") << tx << "Ada" << 0 << 0 << 0 << true << QByteArrayList{"(Ada) Tj", "/Tx BMC"} << 1
                                << false;
    // The face must not give the password away: three letters become "(***)".
    QTest::newRow("password") << tx << "Ada" << int(P::FlagPassword) << 0 << 0 << true << QByteArrayList{"(***) Tj"}
                              << 1 << false;
    // Every character has its own cell and is shown by an operator of its own, so "AB" needs two.
    QTest::newRow("comb") << tx << "AB" << int(P::FlagComb) << 0 << 0 << true
                          << QByteArrayList{"(A) Tj", "(B) Tj"} << 2 << false;
    // The first paragraph is too long for the 120-point width and breaks into two lines; "seven"
    // starts a new one after the line break, which makes three.
    QTest::newRow("multiline") << tx << "one two three four five six\nseven" << int(P::FlagMultiline) << 0 << 0
                               << true << QByteArrayList{"(seven) Tj"} << 3 << false;
    // The value is empty here. The text comes from the export value "b", which selects the second
    // item, "Banana".
    QTest::newRow("combo box") << int(P::KindComboBox) << "" << int(P::FlagCombo) << 0 << 0 << true
                               << QByteArrayList{"(Banana) Tj"} << 1 << false;
    // All three items are listed. The filled rectangle directly before the text block belongs to
    // the same face.
    QTest::newRow("list box") << int(P::KindListBox) << "" << 0 << 0 << 0 << true
                              << QByteArrayList{"(Apple) Tj", "(Banana) Tj", "re f\nBT"} << 3 << false;
    QTest::newRow("button caption") << int(P::KindPushButton) << "Send" << 0 << 0 << 0 << true
                                    << QByteArrayList{"(Send) Tj"} << 1 << false;
    // A face without text is still a face: it is expected in the file, with no text-showing
    // operator in it. The signature row is the same.
    QTest::newRow("button without caption") << int(P::KindPushButton) << "" << 0 << 0 << 0 << true
                                            << QByteArrayList{} << 0 << false;
    QTest::newRow("signature") << int(P::KindSignature) << "" << 0 << 0 << 0 << true << QByteArrayList{} << 0 << false;
    // The form's box has its sides swapped, 20 by 120. The matrix takes (x, y) to (-y, x), so the
    // box covers 120 across and 20 up again and fits the upright widget.
    QTest::newRow("turned a quarter") << tx << "Ada" << 0 << 0 << 90 << true
                                      << QByteArrayList{"/BBox[0 0 20.000000 120.000000]/Matrix[0 1 -1 0 0 0]"} << 1
                                      << false;
    // The capital omega cannot be written in the field's font, so no face is made and the file
    // asks readers to build one.
    QTest::newRow("text beyond the font") << tx << QString::fromUtf8("\u03a9mega") << 0 << 0 << 0 << false
                                          << QByteArrayList{} << 0 << true;
    // The same text in a hidden field: still no face, but nobody will see it, so readers are not
    // asked.
    QTest::newRow("hidden, beyond the font") << tx << QString::fromUtf8("\u03a9mega") << 0 << 2 << 0 << false
                                             << QByteArrayList{} << 0 << false;
}

void WriterInteractiveTest::fieldFacesFollowTheRecord()
{
    using P = pdf_field_prop_t;
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(int, fieldFlags);
    QFETCH(int, annotFlags);
    QFETCH(int, rotation);
    QFETCH(bool, faced);
    QFETCH(QByteArrayList, shows);
    QFETCH(int, lines);
    QFETCH(bool, needAppearances);
    // 100, 100 from the top left of a 792-point page: x 100 to 220, y 672
    // to 692 in PDF space (the list box and the multi-line field are taller).
    const bool tall = kind == P::KindListBox || (fieldFlags & P::FlagMultiline);
    // Kinds that show several lines get 40 points of height instead of 20, so that their lines
    // have room.
    P f = sceneField(kind, QStringLiteral("f"), 100, 100, 120, tall ? 40 : 20);
    // With a visible border the darkest pixel below might come from the frame and the test would
    // pass without any text.
    f.borderColor = QColor(Qt::transparent);
    f.fieldFlags = fieldFlags;
    f.annotFlags = annotFlags;
    f.rotation = rotation;
    // A comb divides its width by the maximum length: 120 points over 4 cells are 30 points each.
    f.maxLength = 4;
    f.value = text;
    f.caption = text;
    f.items = {QStringLiteral("Apple"), QStringLiteral("Banana"), QStringLiteral("Cherry")};
    f.exportValues = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Selects the second item in the combo box and list box rows.
    f.exportValue = QStringLiteral("b");
    const QString path = scratchPath(QStringLiteral("field-face-%1.pdf").arg(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(writeOnePage(path, [&](QPDFWriter& w) { w.writeFormField(f); }));
    const QByteArray file = fileBytes(path);
    const Run check = run(QStringLiteral("qpdf"), {"--check", path});
    QVERIFY2(check.exitCode == 0 && !check.out.contains("WARNING"), check.out + check.err);

    // This flag belongs to the whole form, so a single field without a face is enough to set it.
    // Each file holds one field to keep the cause clear.
    QCOMPARE(file.contains("/NeedAppearances true"), needAppearances);
    // Finds the object number of the normal appearance. No match means that the widget was written
    // without a face.
    const QRegularExpressionMatch ap = QRegularExpression("/AP<</N (\\d+) 0 R>>").match(QString::fromLatin1(file));
    QCOMPARE(ap.hasMatch(), faced);
    // Nothing is left to look at without a face. The two rows concerned are fully checked by the
    // lines above.
    if (!faced)
        return;
    const QByteArray face = objectBody(file, ap.captured(1).toInt());
    for (const QByteArray& s : shows)
        QVERIFY2(face.contains(s), face);
    // Counting the operators also catches text that is drawn twice or lines that should not be
    // there, which the search for single strings would miss.
    QCOMPARE(face.count(") Tj"), lines);
    // Faces without text have nothing dark to find in the rendered page.
    if (lines == 0)
        return;
    // Poppler draws the face (it makes none of its own for a field that has one).
    const QString folder = scratchPath(QStringLiteral("field-faces"));
    QVERIFY(QDir().mkpath(folder));
    const QImage page = renderWithPdftoppm(path, 1, 72, folder);
    // The field's top edge at 100 from the top is 792 - 100 = 692 in PDF space, and its lower edge
    // is 672, or 652 for the tall kinds. A pixel darker than mid grey counts as drawn text.
    QVERIFY2(darkestInPdfRect(page, QRect(QPoint(100, tall ? 652 : 672), QPoint(220, 692))) < 128, "no text drawn");
}

void WriterInteractiveTest::goToViewNamesTheTargetPage()
{
    // Targets on the page being written, a later page of another height,
    // and pages the document does not have (left out, the rest kept).
    QVector<pdf_action_t> actions{goToAction(1, 10, 20, 150), goToAction(3, 0, 100, 0), goToAction(0, 0, 0, 0),
                                  goToAction(-1, 0, 0, 0), goToAction(4, 0, 0, 0), goToAction(2, 5, 0, 100)};
    QString entries;
    int pageObject[3] = {};
    const QString path = scratchPath("goto-views.pdf");
    QVERIFY(writeOnePage(path, [&](QPDFWriter& w) {
        // The actions are written while page 1 is open, before pages 2 and 3 exist in the file.
        // Turning a distance from the top into a PDF coordinate needs the height of the target
        // page, so the heights are given in advance.
        w.setPageHeights({792, 500, 300});
        // The object numbers of all three pages are already fixed at this point, so an action can
        // refer to a page that is written later.
        for (int i = 0; i < 3; ++i)
            pageObject[i] = w.pageObjects[i];
        w.writeActions(entries, actions);
    }));
    const QByteArray file = fileBytes(path);
    // Page 1 is 792 high, so 20 from the top becomes 772, and a zoom of 150 percent becomes 1.5.
    QCOMPARE(objectBody(file, actions[0].objectNumber),
             "<</Type /Action/S /GoTo/D [" + QByteArray::number(pageObject[0]) + " 0 R /XYZ 10 772 1.500000 ]/Next "
                 + QByteArray::number(actions[1].objectNumber) + " 0 R>>\n");
    // The target's own height counts: on the 300-point page, 100 from the top is 200. With the
    // current page's height it would be 692. A zoom of 0 is written as 0, which in PDF leaves the
    // reader's zoom unchanged.
    QVERIFY(objectBody(file, actions[1].objectNumber)
                .contains("/D [" + QByteArray::number(pageObject[2]) + " 0 R /XYZ 0 200 0.000000 ]"));
    // Pages count from 1, so 0, -1 and 4 lie outside a document of three pages. Their actions get
    // no object and are marked with -1.
    for (int i : {2, 3, 4})
        QCOMPARE(actions[i].objectNumber, -1);
    QVERIFY(objectBody(file, actions[5].objectNumber)
                .contains("/D [" + QByteArray::number(pageObject[1]) + " 0 R /XYZ 5 500 1.000000 ]"));
    // The chain closes over the actions left out: the second leads straight to the sixth, so no
    // /Next points to an object that does not exist.
    QVERIFY(objectBody(file, actions[1].objectNumber).contains("/Next " + QByteArray::number(actions[5].objectNumber)));
    QVERIFY(run(QStringLiteral("qpdf"), {"--check", path}).exitCode == 0);
}

void WriterInteractiveTest::annotationFlags_data()
{
    // `recordFlags` and `locked` go into the record, and `written` is the number expected after
    // /F.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("recordFlags");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("written");
    // A note whose record has no flags gets 28. The lock then adds 128, which gives the 156 of the
    // next row, while other markup starts from 0.
    QTest::newRow("note without flags") << 9 << 0 << false << 28;
    QTest::newRow("locked note") << 9 << 0 << true << 156;
    QTest::newRow("markup without flags") << 8 << 0 << false << 0;
    QTest::newRow("locked markup") << 8 << 0 << true << 128;
    QTest::newRow("hidden, printed") << 8 << (2 | 4) << false << 6;
    // Bit 128 is taken from `locked` and not from the record, so 4 | 128 comes out as 4. As the
    // record has flags of its own, the note's 28 is not used either.
    QTest::newRow("locked bit follows locked") << 9 << (4 | 128) << false << 4;
    QTest::newRow("attachment printed and locked") << 7 << 4 << true << 132;
}

void WriterInteractiveTest::annotationFlags()
{
    QFETCH(int, kind);
    QFETCH(int, recordFlags);
    QFETCH(bool, locked);
    QFETCH(int, written);
    pdf_field_prop_t a;
    // Puts the record into its starting state first, so that only the members set below shape the
    // result.
    a.reset();
    a.kind = kind;
    a.subtype = kind == 7 ? QStringLiteral("FileAttachment") : kind == 9 ? QStringLiteral("Text")
                                                                         : QStringLiteral("Underline");
    a.rect = QRectF(10, 10, 40, 40);
    a.annotFlags = recordFlags;
    a.locked = locked;
    a.opacity = 1;
    const QString path = scratchPath("annotation-flags.pdf");
    QVERIFY(writeOnePage(path, [&](QPDFWriter& w) {
        w.writeAnnotation(a);
        // Follows writeAnnotation on the same page, here and in emptyNamesTakeDefaults; keep the
        // pair together and in this order.
        w.writeAppearanceXObject();
    }));
    const QByteArray file = fileBytes(path);
    // The line end makes the number complete, so 4 does not match a number that merely begins with
    // 4. It also keeps the /F of a file specification, which is followed by a string, from
    // matching.
    QVERIFY2(file.contains("/F " + QByteArray::number(written) + "\n"), file);
    QVERIFY(run(QStringLiteral("qpdf"), {"--check", path}).exitCode == 0);
}

void WriterInteractiveTest::emptyNamesTakeDefaults()
{
    using P = pdf_field_prop_t;
    const QString path = scratchPath("empty-names.pdf");
    QVERIFY(writeOnePage(path, [&](QPDFWriter& w) {
        P field = sceneField(P::KindTextField, QStringLiteral("plain"), 10, 10);
        // Font and border style are written as PDF names. If they were copied while empty, a bare
        // slash would be left in the dictionary.
        field.fontName.clear();
        field.borderStyle.clear();
        w.writeFormField(field);
        P file;
        file.reset();
        file.kind = P::KindAttachment;
        file.subtype = QStringLiteral("FileAttachment");
        file.rect = QRectF(10, 100, 40, 40);
        // Parentheses and backslash need escaping in a PDF string, and the omega does not fit into
        // single bytes.
        file.fileName = QString::fromUtf8("a(b)\\ω.txt");
        file.fileData = "x";
        w.writeAnnotation(file);
        w.writeAppearanceXObject();
    }));
    const QByteArray file = fileBytes(path);
    // An empty name would show as a slash followed by a space, another slash or a closing bracket.
    // None may occur anywhere in the file.
    QVERIFY(!file.contains("/ ") && !file.contains("//") && !file.contains("/>"));
    QVERIFY(file.contains("/BS<</W 1/S/S>>"));
    QVERIFY(file.contains("/Name /PushPin"));
    // The default font name has to lead somewhere: the next lines look for /HF as a reference in
    // the resources and for the font object itself.
    QVERIFY(file.contains("/DA(/HF 12 Tf "));
    QVERIFY(QRegularExpression("/HF (\\d+) 0 R").match(QString::fromLatin1(file)).hasMatch());
    QVERIFY(file.contains("<</Subtype/Type1/Name/HF/BaseFont/Helvetica/Encoding"));
    // The file name: escaped single bytes under /F, the whole name under /UF.
    QVERIFY(file.contains("/F (a\\(b\\)\\\\?.txt) /UF "));
    const Run check = run(QStringLiteral("qpdf"), {"--check", path});
    QVERIFY2(check.exitCode == 0, check.out + check.err);
}

void WriterInteractiveTest::everyDefaultAppearanceFontIsAResource()
{
    using P = pdf_field_prop_t;
    const QString path = scratchPath("da-fonts.pdf");
    QVERIFY(writeOnePage(path, [&](QPDFWriter& w) {
        P times = sceneField(P::KindTextField, QStringLiteral("t"), 10, 10);
        // Given as "Times" but written as "Times-Roman", in the font object as well as in the /DA
        // string.
        times.fontName = QStringLiteral("Times");
        w.writeFormField(times);
        P odd = sceneField(P::KindTextField, QStringLiteral("odd"), 10, 40);
        odd.fontName = QStringLiteral("Back\\slash");
        w.writeFormField(odd);
        // A link has no field name and is still written with a font, so Courier has to reach the
        // resources as well.
        P link = sceneField(P::KindLink, QString(), 10, 70);
        link.fontName = QStringLiteral("Courier");
        link.textColor = QColor(Qt::red);
        w.writeFormField(link);
        // No font name is set here; the check box is expected to use ZaDb.
        P check = sceneField(P::KindCheckBox, QStringLiteral("c"), 10, 100, 12, 12);
        check.textColor = QColor(Qt::red);
        w.writeFormField(check);
    }));
    const QByteArray file = fileBytes(path);
    QVERIFY(file.contains("/Name/Times-Roman/BaseFont/Times-Roman"));
    // A backslash in a name is escaped in the string.
    QVERIFY2(file.contains("/DA(/Back\\\\slash 12 Tf"), file);
    // Every font a /DA names is in /DR /Font; the encoding stands beside it.
    const QRegularExpression dr("/DR<</Font<<(.*?)>>/Encoding<</PDFDocEncoding \\d+ 0 R>>>>");
    const QRegularExpressionMatch m = dr.match(QString::fromLatin1(file));
    // The pattern also fixes the layout: the fonts come first and the encoding stands in the same
    // /DR dictionary, outside /Font.
    QVERIFY2(m.hasMatch(), file);
    const QString resources = m.captured(1);
    QRegularExpressionMatchIterator it = QRegularExpression("/DA\\(/(\\S+) ").globalMatch(QString::fromLatin1(file));
    QStringList named;
    // In the /DA string the backslash is doubled by string escaping, but in the resources it is
    // part of a name and stands once. Undoing the escape makes the two comparable.
    while (it.hasNext())
        named << it.next().captured(1).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    // Four fields were written and five strings are found. The last one stands after the fields'
    // own in the file and names Times-Roman again.
    QCOMPARE(named, (QStringList{"Times-Roman", "Back\\slash", "Courier", "ZaDb", "Times-Roman"}));
    // The slash in front and the space behind match the whole name, so a font whose name merely
    // contains the one wanted is not accepted.
    for (const QString& name : named)
        QVERIFY2(resources.contains(QLatin1Char('/') + name + QLatin1Char(' ')), qPrintable(resources));
    const Run check = run(QStringLiteral("qpdf"), {"--check", path});
    QVERIFY2(check.exitCode == 0, check.out + check.err);
}

void WriterInteractiveTest::nameTreeKeysStandInByteOrder()
{
    QVector<AttachmentRecord> files;
    // Twelve files are needed to get past 9, where the order of numbers and the order of bytes
    // start to differ.
    for (int i = 1; i <= 12; ++i)
        files << sceneFile(QStringLiteral("file%1.txt").arg(i), QString(), QByteArray::number(i));
    const QString path = scratchPath("twelve-files.pdf");
    QVERIFY(writeOnePage(path, [&](QPDFWriter& w) { w.writeEmbeddedFiles(files); }, false, false, true));
    const QByteArray file = fileBytes(path);
    // Collects the name tree's pairs of a digit string and a reference, in the order in which they
    // stand in the file.
    QRegularExpressionMatchIterator it = QRegularExpression("\\((\\d+)\\) \\d+ 0 R").globalMatch(QString::fromLatin1(file));
    QStringList keys;
    while (it.hasNext())
        keys << it.next().captured(1);
    QCOMPARE(keys.size(), 12);
    // PDF name trees have to be sorted by the bytes of their keys, because readers search them on
    // that assumption. Unpadded numbers would break this: "10" sorts before "2".
    QStringList sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(keys, sorted);
    // In the order written, for other readers and ours.
    const Run list = run(QStringLiteral("pdfdetach"), {"-list", path});
    // The listing follows the tree, so files 10 to 12 at the end show that sorting the keys has
    // not changed the order of the files.
    QVERIFY2(list.out.contains("10: file10.txt\n11: file11.txt\n12: file12.txt"), list.out);
    QVERIFY(run(QStringLiteral("qpdf"), {"--check", path}).exitCode == 0);
}

void WriterInteractiveTest::encryptedFileHidesFormStrings()
{
    // The chance that all four characters encrypt to themselves is 1 in 256 to the fourth power,
    // about 1 in 4 billion.
    constexpr int kCheckBoxes = 4;
    // What a plain file shows in clear, a protected one must not.
    QVector<AttachmentRecord> files{sceneFile(QStringLiteral("a.txt"), QString(), "a")};
    // Used for both files, so that they differ only in the protection.
    auto fill = [&](QPDFWriter& w) {
        pdf_field_prop_t text = sceneField(pdf_field_prop_t::KindTextField, QStringLiteral("t"), 10, 10);
        w.writeFormField(text);
        // A one-byte string under RC4 is its own cipher one time in 256, so the
        // check character goes into several boxes (each its own object key).
        for (int i = 0; i < kCheckBoxes; ++i) {
            pdf_field_prop_t check = sceneField(pdf_field_prop_t::KindCheckBox, QStringLiteral("c%1").arg(i), 10,
                                                40 + 20 * i, 12, 12);
            check.checkChar = QStringLiteral("8");
            check.checked = true;
            w.writeFormField(check);
        }
        // Each run works on a fresh copy, so the second file starts from the same records as the
        // first.
        QVector<AttachmentRecord> copy = files;
        w.writeEmbeddedFiles(copy);
    };
    const QString plain = scratchPath("strings-plain.pdf");
    const QString locked = scratchPath("strings-protected.pdf");
    QVERIFY(writeOnePage(plain, fill, false, false, true));
    QVERIFY(writeOnePage(locked, fill, true, false, true));
    const QByteArray clear[] = {"/Helvetica 12 Tf", "0 Tf 0 g", "(0001)"};
    for (const QByteArray& text : clear) {
        // The plain file must contain the text first. If the writer's wording changed, its absence
        // from the protected file would prove nothing.
        QVERIFY2(fileBytes(plain).contains(text), text);
        QVERIFY2(!fileBytes(locked).contains(text), text);
    }
    QCOMPARE(int(fileBytes(plain).count("/CA(8)")), kCheckBoxes);
    // One changed character out of four is enough here, since a single box may match by chance.
    QVERIFY(fileBytes(locked).count("/CA(8)") < kCheckBoxes);
    const Run check = run(QStringLiteral("qpdf"), {"--check", "--password=user", locked});
    QVERIFY2(check.exitCode == 0 && !check.out.contains("WARNING"), check.out + check.err);
    // The strings are hidden but not lost: with the password the text field is found again by its
    // name.
    QCOMPARE(qpdfFields(qpdfJson(locked, true, {"acroform"}), "t").size(), 1);
}

void WriterInteractiveTest::brokenOutlineLinksEndTheirChain()
{
    // Links that point back or out of the list: every reachable entry once,
    // the file well formed, and /Count the number of descendants.
    QVector<pdf_outline_item_t> items = linkOutline({
        sceneBookmark(0, "A", 0, 0, 0, 0, {}),
        sceneBookmark(1, "A.1", 0, 0, 0, 0, {}),
        sceneBookmark(1, "A.2", 0, 0, 0, 0, {}),
        sceneBookmark(0, "B", 0, 0, 0, 0, {}),
        sceneBookmark(0, "orphan", 0, 0, 0, 0, {}),
    });
    // Indices follow the list above: 0 is A, 1 is A.1, 2 is A.2, 3 is B and 4 the orphan.
    // Following this link without a check would go round between A.1 and A.2 for ever.
    items[2].nextSibling = 1;   // back to its elder sibling
    // Cuts off entry 4, which could be reached only as the next sibling of B.
    items[3].nextSibling = 99;  // outside the list
    // B claims an entry that has already been written. It must not appear a second time, so B ends
    // up without kids.
    items[3].firstChild = 0;    // the first entry again
    const QString path = scratchPath("outline-links.pdf");
    QVERIFY(writeOnePage(path, [&](QPDFWriter& w) { w.writeOutlines(items); }, false, true));
    const QJsonArray top = qpdfJson(path, false, {"outlines"}).value("outlines").toArray();
    QCOMPARE(top.size(), 2);
    QCOMPARE(top[0].toObject().value("title").toString(), QStringLiteral("A"));
    QCOMPARE(top[0].toObject().value("kids").toArray().size(), 2);
    QCOMPARE(top[1].toObject().value("title").toString(), QStringLiteral("B"));
    QVERIFY(top[1].toObject().value("kids").toArray().isEmpty());
    // An entry that no link reaches is left unwritten, and the record says so.
    QVERIFY(!items[4].written);
    const QByteArray file = fileBytes(path);
    // A counts its two children once each, although the link of A.2 leads back to A.1.
    QVERIFY(objectBody(file, items[0].objectNumber).contains(" /Count 2"));
    // /Prev still names the true elder sibling, so the damaged forward link does not spoil the
    // backward one.
    QVERIFY(objectBody(file, items[2].objectNumber).contains(" /Prev " + QByteArray::number(items[1].objectNumber)));
    const Run check = run(QStringLiteral("qpdf"), {"--check", path});
    QVERIFY2(check.exitCode == 0 && !check.out.contains("WARNING"), check.out + check.err);
}

// Supplies main and runs the slots. The .moc file has to be included below because the class with
// Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(WriterInteractiveTest)
#include "tst_writer_interactive.moc"
