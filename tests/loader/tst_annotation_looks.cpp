// Annotations without an appearance of their own are drawn as readers draw
// them (from their quadrilaterals, vertices, ink and colours), and a password
// field shows asterisks, never its value: the page painter's render of
// tests/data/interactive/plain-annots.pdf (made by make_plain_annots.py)
// against pdftoppm, region by region. A plain save adds no appearance, so
// other readers still draw those annotations themselves.
#include "inspect_save.h"
#include "qpdf_objects.h"
#include "render_compare.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/interactive/plain-annots.pdf");

// A rectangle in PDF points (y up) of the 792-point-high page as pixels at 72 dpi.
QRect pixels(const QRect& pdf) { return QRect(pdf.left(), 792 - pdf.bottom() - 1, pdf.width(), pdf.height()); }

struct Ink {
    int count = 0;      // pixels off white by more than 40 in some channel
    double weight = 0;  // how far off white they are in all, in whole pixels
    QRgb strongest = 0; // the colour of the one farthest from white
};

Ink inkIn(const QImage& page, const QRect& area)
{
    Ink ink;
    int farthest = -1;
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    for (int y = std::max(0, area.top()); y <= std::min(rgb.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(rgb.width() - 1, area.right()); ++x) {
            const QRgb c = rgb.pixel(x, y);
            if (255 - qRed(c) <= 40 && 255 - qGreen(c) <= 40 && 255 - qBlue(c) <= 40)
                continue;
            ++ink.count;
            const int off = 3 * 255 - qRed(c) - qGreen(c) - qBlue(c);
            ink.weight += off / (3 * 255.0);
            if (off > farthest) {
                farthest = off;
                ink.strongest = c;
            }
        }
    return ink;
}

} // namespace

class TstAnnotationLooks : public QObject {
    Q_OBJECT
    QTemporaryDir m_scratch;
    QImage m_ours, m_theirs;

private slots:
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        m_ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), kFixture, 1, 72, m_scratch.path());
        m_theirs = renderWithPdftoppm(kFixture, 1, 72, m_scratch.path());
        QVERIFY(!m_ours.isNull());
        QVERIFY(!m_theirs.isNull());
    }

    void drawnAsReadersDraw_data()
    {
        QTest::addColumn<QRect>("box");        // PDF points: x, y, width, height
        // The strongest ink's colour (a border's, where there is one), within
        // 40 a channel; the ink counted against poppler's shows the inside.
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("pdftoppm");    // whether poppler draws this kind too
        // Highlights are laid translucent over what they mark, whatever draws them.
        QTest::newRow("highlight") << QRect(45, 695, 160, 30) << QColor(255, 255, 102) << true;
        QTest::newRow("underline") << QRect(45, 645, 160, 30) << QColor(255, 0, 0) << true;
        QTest::newRow("strike-out") << QRect(45, 595, 160, 30) << QColor(0, 0, 255) << true;
        QTest::newRow("squiggly") << QRect(45, 545, 160, 30) << QColor(0, 153, 0) << true;
        QTest::newRow("line") << QRect(290, 690, 220, 20) << QColor(0, 0, 255) << true;
        QTest::newRow("square") << QRect(295, 595, 110, 90) << QColor(255, 0, 0) << true;
        QTest::newRow("circle") << QRect(415, 595, 110, 90) << QColor(0, 0, 255) << true;
        QTest::newRow("polygon") << QRect(295, 495, 110, 90) << QColor(0, 0, 0) << true;
        QTest::newRow("polyline") << QRect(415, 495, 110, 90) << QColor(255, 0, 0) << true;
        QTest::newRow("ink") << QRect(45, 395, 110, 60) << QColor(0, 128, 0) << true;
        QTest::newRow("caret") << QRect(198, 398, 24, 24) << QColor(0, 0, 255) << false;
        QTest::newRow("note") << QRect(298, 398, 24, 24) << QColor(0, 0, 0) << true;
        QTest::newRow("half opaque square") << QRect(415, 395, 110, 70) << QColor(255, 128, 128) << true;
    }

    void drawnAsReadersDraw()
    {
        QFETCH(QRect, box);
        QFETCH(QColor, colour);
        QFETCH(bool, pdftoppm);
        const Ink ours = inkIn(m_ours, pixels(box));
        QVERIFY2(ours.count > 0, "nothing drawn");
        QVERIFY2(nearRgb(ours.strongest, colour.rgb(), 40), qPrintable(rgbText(ours.strongest)));
        if (!pdftoppm)
            return;
        // About as much ink as poppler lays down for the same annotation.
        const Ink theirs = inkIn(m_theirs, pixels(box));
        QVERIFY(theirs.count > 0);
        const double ratio = ours.weight / theirs.weight;
        QVERIFY2(ratio > 0.5 && ratio < 2.0, qPrintable(QString("%1 against %2").arg(ours.weight).arg(theirs.weight)));
    }

    // The password field looks exactly like a plain field holding as many
    // asterisks; the plain field holding the same value shows it.
    void passwordMasked()
    {
        const QImage masked = m_ours.copy(pixels(QRect(50, 300, 200, 30)));
        const QImage asterisks = m_ours.copy(pixels(QRect(300, 300, 200, 30)));
        const QImage clear = m_ours.copy(pixels(QRect(50, 250, 200, 30)));
        QVERIFY(inkIn(masked, masked.rect()).count > 0);
        QCOMPARE(masked, asterisks);
        QVERIFY(masked != clear);
    }

    // A plain save writes the annotations as they came, without an
    // appearance: poppler draws the saved page as it drew the original.
    void saveAddsNoAppearance()
    {
        const QString saved = m_scratch.filePath("saved.pdf");
        QVERIFY(savedThrough({"save"}, kFixture, saved));
        const QpdfObjects objects(saved);
        int annotations = 0;
        for (const QJsonObject& d : objects.dictionaries())
            if (d.value("/Type").toString() == "/Annot" && d.value("/Subtype").toString() != "/Widget") {
                ++annotations;
                QVERIFY2(!d.contains("/AP"), qPrintable(d.value("/Subtype").toString()));
            }
        QCOMPARE(annotations, 13);
        QVERIFY(QDir(m_scratch.path()).mkpath("saved"));
        const QImage again = renderWithPdftoppm(saved, 1, 72, m_scratch.filePath("saved"));
        const PixelDifference d = compareGray(again, m_theirs);
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean < 1.0, qPrintable(QString("mean %1").arg(d.mean)));
    }
};

QTEST_GUILESS_MAIN(TstAnnotationLooks)
#include "tst_annotation_looks.moc"
