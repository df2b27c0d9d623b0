// Appearances that become page objects, end to end through quillmark-inspect
// (fixtures: tests/data/interactive/make_faces.py):
// - pictures drawn by annotation appearances (a Stamp's picture with and
//   without a soft mask, a Square's over a filled box) show, carry the key of
//   their annotation as its paths do, and keep both after a save;
// - push buttons show their faces (paths and text, a picture), hidden ones
//   show nothing, and the saved file keeps each face as the button's
//   appearance (hidden ones too), the button a push button with its name
//   and action;
// - a file of the kind animation packages make (frames as the faces of a
//   shown and of Hidden buttons, a faceless helper button, empty faces, a
//   text field with its appearance, /NeedAppearances false) saved with no
//   edit looks the same to poppler on every page and asks no reader to make
//   faces;
// - the widgets of one push-button field are saved as the kids of one field.
// The page painter and poppler must agree within a mean gray difference of 3.

#include "pdf_targets.h"
#include "qpdf_objects.h"
#include "render_compare.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QtTest>

namespace {

const QString kData = QStringLiteral(QUILL_TEST_DATA "/interactive/");
const QString kScratch = QStringLiteral(QUILL_TEST_TMP);

QString scratchFor(const QString& name)
{
    const QString dir = kScratch + QStringLiteral("/appearance-") + name;
    QDir().mkpath(dir);
    return dir;
}

QString saveCopy(const QString& fixture, const QString& dir)
{
    const QString saved = dir + QStringLiteral("/saved.pdf");
    QFile::remove(saved);
    const Run s = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), kData + fixture, saved}, 300000);
    return s.exitCode == 0 ? saved : QString();
}

// Page 1's objects as the loader makes them.
QJsonArray objectsOf(const QString& pdf)
{
    const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("objects"), pdf}, 300000);
    const QJsonArray pages = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("pages")).toArray();
    return pages.isEmpty() ? QJsonArray() : pages.first().toObject().value(QStringLiteral("objects")).toArray();
}

// For each image of the page: the kind of the annotation object that shares
// its key ("Popup", ...), or "none" for an image of no key; sorted, since a
// save puts page content ahead of the annotations.
QStringList imageTies(const QJsonArray& objects)
{
    QStringList ties;
    for (const QJsonValue& v : objects) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("kind")).toString() != QLatin1String("Image"))
            continue;
        if (!o.contains(QStringLiteral("annotKey"))) {
            ties << QStringLiteral("none");
            continue;
        }
        const int key = o.value(QStringLiteral("annotKey")).toInt();
        QString owner = QStringLiteral("nobody");
        for (const QJsonValue& w : objects) {
            const QJsonObject a = w.toObject();
            const QString kind = a.value(QStringLiteral("kind")).toString();
            if (kind != QLatin1String("Image") && kind != QLatin1String("Path") && kind != QLatin1String("Text")
                && a.value(QStringLiteral("annotKey")).toInt(-1) == key)
                owner = kind;
        }
        ties << owner;
    }
    ties.sort();
    return ties;
}

// The widget annotations of a file as qpdf's JSON shows them, by /T, with
// their /A dictionary resolved.
QMap<QString, QJsonObject> widgets(const QString& file)
{
    QMap<QString, QJsonObject> out;
    const QJsonObject objects = qpdfObjects(file);
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        QJsonObject widget = it.value().toObject().value(QStringLiteral("value")).toObject();
        if (widget.value(QStringLiteral("/Subtype")).toString() != QLatin1String("/Widget"))
            continue;
        widget.insert(QStringLiteral("/A"), pdf_targets_detail::resolve(objects, widget.value(QStringLiteral("/A"))));
        QString name = widget.value(QStringLiteral("/T")).toString();
        if (name.startsWith(QLatin1String("u:")))
            name = name.mid(2);
        out.insert(name, widget);
    }
    return out;
}

// Pixels of a strong red (the hidden buttons' faces) inside `area`.
int redPixels(const QImage& image, const QRect& area)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = area.top(); y <= area.bottom() && y < rgb.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            count += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    return count;
}

} // namespace

class AppearanceObjectsTest : public QObject {
    Q_OBJECT
private slots:
    void drawnAsPoppler_data();
    void drawnAsPoppler();
    void picturesKeepTheirAnnotation();
    void buttonsKeepFaceNameAndAction();
    void savedWithNoEditLooksTheSame_data();
    void savedWithNoEditLooksTheSame();
    void buttonWidgetsOfOneField();
    void hiddenFacesTurnWithTheirPage();
};

// Our painter on the original and on the saved copy, and poppler on the
// copy, against poppler on the original.
void AppearanceObjectsTest::drawnAsPoppler_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QRect>("area");   // pixels compared; the whole page when empty
    QTest::newRow("annotation pictures") << "annot-pictures.pdf" << QRect();
    QTest::newRow("button faces") << "button-faces.pdf" << QRect();
    // The figure, where the Hidden frames lie under the shown one (the text
    // field below it is drawn by the painter's own rules).
    QTest::newRow("animation") << "animation.pdf" << QRect(40, 40, 200, 180);
}

void AppearanceObjectsTest::drawnAsPoppler()
{
    QFETCH(QString, fixture);
    QFETCH(QRect, area);
    const QString dir = scratchFor(QString(fixture).remove(QStringLiteral(".pdf")));
    const QString original = kData + fixture;
    auto part = [&area](const QImage& page) { return area.isEmpty() || page.isNull() ? page : page.copy(area); };
    const QImage reference = part(renderWithPdftoppm(original, 1, 72, dir));
    QVERIFY(!reference.isNull());

    const QString savedDir = dir + QStringLiteral("/saved");
    QDir().mkpath(savedDir);
    const QString saved = saveCopy(fixture, dir);
    QVERIFY(!saved.isEmpty());
    const QList<QPair<QString, QImage>> renderings{
        {QStringLiteral("painter, original"),
         part(renderWithInspect(QStringLiteral(QUILL_INSPECT), original, 1, 72, dir))},
        {QStringLiteral("painter, saved"), part(renderWithInspect(QStringLiteral(QUILL_INSPECT), saved, 1, 72, savedDir))},
        {QStringLiteral("poppler, saved"), part(renderWithPdftoppm(saved, 1, 72, savedDir))},
    };
    // The hidden buttons' red faces lie in the lower half of the page.
    const QRect lowerHalf(0, 200, 400, 200);
    for (const auto& [what, image] : renderings) {
        const PixelDifference d = compareGray(reference, image);
        QVERIFY2(d.compared, qPrintable(what + QStringLiteral(": ") + d.why));
        QVERIFY2(d.mean <= 3.0, qPrintable(QStringLiteral("%1: mean difference %2").arg(what).arg(d.mean)));
        QCOMPARE(redPixels(image, lowerHalf), 0);
    }
}

// Each picture is tied as the paths of its appearance are: a Stamp's and a
// Square's to its annotation object (a Popup); the same after a save.
void AppearanceObjectsTest::picturesKeepTheirAnnotation()
{
    const QStringList expected{QStringLiteral("Popup"), QStringLiteral("Popup"), QStringLiteral("Popup")};
    const QJsonArray before = objectsOf(kData + QStringLiteral("annot-pictures.pdf"));
    QCOMPARE(imageTies(before), expected);
    const QString saved = saveCopy(QStringLiteral("annot-pictures.pdf"), scratchFor(QStringLiteral("ties")));
    QVERIFY(!saved.isEmpty());
    const QJsonArray after = objectsOf(saved);
    QCOMPARE(imageTies(after), expected);
    // The two Stamps keep two different keys.
    QSet<int> keys;
    for (const QJsonValue& v : after)
        if (v.toObject().value(QStringLiteral("kind")).toString() == QLatin1String("Image"))
            keys.insert(v.toObject().value(QStringLiteral("annotKey")).toInt(-1));
    QCOMPARE(keys.size(), 3);
}

void AppearanceObjectsTest::buttonsKeepFaceNameAndAction()
{
    const QString saved = saveCopy(QStringLiteral("button-faces.pdf"), scratchFor(QStringLiteral("buttons")));
    QVERIFY(!saved.isEmpty());
    const QMap<QString, QJsonObject> all = widgets(saved);
    QCOMPARE(all.keys(), (QStringList{"hidden", "noview", "photo", "play"}));
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject& w = it.value();
        QCOMPARE(w.value(QStringLiteral("/FT")).toString(), QStringLiteral("/Btn"));
        QVERIFY((w.value(QStringLiteral("/Ff")).toInt() & 65536) != 0);
        const QJsonObject action = w.value(QStringLiteral("/A")).toObject();
        QCOMPARE(action.value(QStringLiteral("/S")).toString(), QStringLiteral("/URI"));
        QCOMPARE(action.value(QStringLiteral("/URI")).toString(), QStringLiteral("u:https://example.org/") + it.key());
        // Every button keeps its face as its appearance; a hidden one keeps
        // its flags.
        QVERIFY(w.value(QStringLiteral("/AP")).toObject().contains(QStringLiteral("/N")));
        const bool shown = it.key() == QLatin1String("play") || it.key() == QLatin1String("photo");
        if (!shown)
            QVERIFY((w.value(QStringLiteral("/F")).toInt() & (2 | 32)) != 0);
    }
}

void AppearanceObjectsTest::savedWithNoEditLooksTheSame_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("hiddenWithFace");   // widgets of the fixture
    QTest::newRow("animation") << "animation.pdf" << 2 << 3;
    QTest::newRow("button faces") << "button-faces.pdf" << 1 << 2;
    QTest::newRow("button kids") << "button-kids.pdf" << 1 << 0;
}

void AppearanceObjectsTest::savedWithNoEditLooksTheSame()
{
    QFETCH(QString, fixture);
    QFETCH(int, pages);
    QFETCH(int, hiddenWithFace);
    const QString dir = scratchFor(QStringLiteral("unedited-") + QString(fixture).remove(QStringLiteral(".pdf")));
    const QString saved = saveCopy(fixture, dir);
    QVERIFY(!saved.isEmpty());
    for (int page = 1; page <= pages; ++page) {
        const QString before = dir + QStringLiteral("/original"), after = dir + QStringLiteral("/saved");
        QVERIFY(QDir().mkpath(before) && QDir().mkpath(after));
        const PixelDifference d =
            compareGray(renderWithPdftoppm(kData + fixture, page, 72, before), renderWithPdftoppm(saved, page, 72, after));
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= 3.0, qPrintable(QStringLiteral("page %1: mean difference %2").arg(page).arg(d.mean)));
    }
    // No reader is asked to make faces, which would replace the buttons' own.
    const QpdfObjects q(saved);
    QCOMPARE(q.dict(q.catalog().value("/AcroForm")).value("/NeedAppearances").toBool(), false);
    // Hidden widgets keep their faces, as shown ones do.
    int hidden = 0;
    for (const QJsonObject& d : q.dictionaries()) {
        if (d.value("/Subtype").toString() != QLatin1String("/Widget") || !(d.value("/F").toInt() & (2 | 32)))
            continue;
        ++hidden;
        QVERIFY2(q.dict(d.value("/AP")).contains("/N"), "a hidden widget lost its face");
    }
    QCOMPARE(hidden, hiddenWithFace);
}

// Two widgets of the push button "go" (kids without a name of their own):
// one field with both as its kids, listed once in the form.
void AppearanceObjectsTest::buttonWidgetsOfOneField()
{
    const QString saved = saveCopy(QStringLiteral("button-kids.pdf"), scratchFor(QStringLiteral("kids")));
    QVERIFY(!saved.isEmpty());
    const QpdfObjects q(saved);
    QString fieldRef;
    int named = 0;
    for (auto it = q.objects.begin(); it != q.objects.end(); ++it) {
        const QJsonObject d = it.value().toObject().value("value").toObject();
        if (d.value("/T").toString() == QLatin1String("u:go")) {
            fieldRef = it.key().mid(4);
            ++named;
        }
    }
    QCOMPARE(named, 1);
    const QJsonObject field = q.dict(fieldRef);
    QCOMPARE(field.value("/FT").toString(), QStringLiteral("/Btn"));
    QVERIFY(field.value("/Ff").toInt() & 65536);
    QCOMPARE(field.value("/TU").toString(), QStringLiteral("u:Go there"));
    QVERIFY(!field.contains("/Subtype"));
    const QJsonArray kids = q.resolve(field.value("/Kids")).toArray();
    QCOMPARE(kids.size(), 2);
    for (const QJsonValue& kid : kids) {
        const QJsonObject w = q.dict(kid);
        QCOMPARE(w.value("/Subtype").toString(), QStringLiteral("/Widget"));
        QCOMPARE(w.value("/Parent").toString(), fieldRef);
        QVERIFY(!w.contains("/T") && !w.contains("/FT"));
        // The kid read with a face keeps it; the one read without stays
        // without, so that other readers make theirs as they did.
        const bool readWithFace = q.dict(w.value("/MK")).value("/CA").toString() == QLatin1String("u:Go");
        QCOMPARE(q.dict(w.value("/AP")).contains("/N"), readWithFace);
        QCOMPARE(q.dict(w.value("/A")).value("/URI").toString(), QStringLiteral("u:https://example.org/go"));
    }
    const QJsonArray listed = q.resolve(q.dict(q.catalog().value("/AcroForm")).value("/Fields")).toArray();
    QCOMPARE(listed, QJsonArray{fieldRef});
}

// Page 1 of the animation turned a quarter and saved: shown again (their
// Hidden flag cleared in the file), the frames lie where the original's,
// turned, do.
void AppearanceObjectsTest::hiddenFacesTurnWithTheirPage()
{
    const QString dir = scratchFor(QStringLiteral("turned"));
    auto showHidden = [&dir](const QString& pdf, const QByteArray& hidden, const QByteArray& shown, const QString& out) {
        QFile in(pdf);
        if (!in.open(QIODevice::ReadOnly))
            return QString();
        QByteArray bytes = in.readAll();
        bytes.replace(hidden, shown);   // same length: the offsets hold
        QFile file(dir + QLatin1Char('/') + out);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? file.fileName() : QString();
    };
    const QString turned = dir + QStringLiteral("/turned.pdf");
    QFile::remove(turned);
    const Run r = run(QStringLiteral(QUILL_INSPECT),
                      {QStringLiteral("pages-edit"), kData + QStringLiteral("animation.pdf"), turned,
                       QStringLiteral("--rotate"), QStringLiteral("1:90")},
                      300000);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QString original = showHidden(kData + QStringLiteral("animation.pdf"), "/F 6 ", "/F 4 ", "original.pdf");
    const QString saved = showHidden(turned, "/F 6\n", "/F 4\n", "saved.pdf");
    QVERIFY(!original.isEmpty() && !saved.isEmpty());
    const QImage expected =
        renderWithPdftoppm(original, 1, 72, dir).transformed(QTransform().rotate(90), Qt::FastTransformation);
    const QString savedDir = dir + QStringLiteral("/saved");
    QVERIFY(QDir().mkpath(savedDir));
    const PixelDifference d = compareGray(expected, renderWithPdftoppm(saved, 1, 72, savedDir));
    QVERIFY2(d.compared, qPrintable(d.why));
    QVERIFY2(d.mean <= 3.0, qPrintable(QStringLiteral("mean difference %1").arg(d.mean)));
}

QTEST_GUILESS_MAIN(AppearanceObjectsTest)
#include "tst_appearance_objects.moc"
