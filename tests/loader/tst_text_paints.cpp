// Text painted with tiling patterns and shadings, and transparency groups
// drawn under a soft mask (tests/data/effects/textpaints.pdf, made by
// make_text_paints.py there): the objects each page opens into, and the
// pages painted by `quillmark-inspect render` against `pdftoppm` at 72 dpi.
#include "process_run.h"
#include "render_compare.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/") + name;
}

// "Kind" or "Kind:text" of every object of the page, in page order.
QStringList objectsOf(const QString& file, int page)
{
    const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("objects"), file, "--page", QString::number(page)});
    QStringList out;
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    for (const QJsonValue& o : root["pages"].toArray()[0].toObject()["objects"].toArray()) {
        const QString text = o["text"].toString();
        out << (text.isEmpty() ? o["kind"].toString() : o["kind"].toString() + ':' + text);
    }
    return out;
}

} // namespace

class TstTextPaints : public QObject {
    Q_OBJECT
private slots:
    void objectsOfPages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("objects");
        // The paint comes out under the glyphs; no pattern cell or shading
        // escapes as an object of its own.
        QTest::newRow("shading and tiling pattern text")
            << 1 << QStringList{"ClipImageText:Shade", "ClipImageText:Tiles"};
        // The group is masked as a whole: one picture, not one per painting.
        QTest::newRow("group under a soft mask") << 2 << QStringList{"Path", "Image"};
        // A paint that draws nothing leaves no clip behind (the image after
        // it is whole); a filling clip run keeps clipping the image after it.
        QTest::newRow("clip runs after painted text")
            << 3 << QStringList{"Image", "ClipImageText:Clip", "ClipImageText:Clip"};
    }
    void objectsOfPages()
    {
        QFETCH(int, page);
        QFETCH(QStringList, objects);
        QCOMPARE(objectsOf(fixture("effects/textpaints.pdf"), page), objects);
    }

    void renderingMatchesPoppler_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::newRow("shading and tiling pattern text") << "effects/textpaints.pdf" << 1;
        QTest::newRow("group under a soft mask") << "effects/textpaints.pdf" << 2;
        // An image shown through glyphs fills its rectangle, not its own
        // sample size.
        QTest::newRow("image through clipping text") << "text/clipimage.pdf" << 1;
    }
    void renderingMatchesPoppler()
    {
        QFETCH(QString, file);
        QFETCH(int, page);
        const QString scratch = QStringLiteral(QUILL_TEST_TMP);
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), fixture(file), page, 72, scratch);
        const QImage theirs = renderWithPdftoppm(fixture(file), page, 72, scratch);
        const PixelDifference d = compareGray(ours, theirs);
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= 4.0 && d.p99 <= 48, qPrintable(QStringLiteral("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
    }
};

QTEST_MAIN(TstTextPaints)
#include "tst_text_paints.moc"
