// Form controls made with the creation tools on a page, saved: qpdf finds
// each as a field with its type, flags and rectangle (in PDF space, y up,
// from the page units the click or drag gave).

#include "DocPage.h"
#include "Document.h"
#include "DocumentSave.h"
#include "process_run.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QtTest>

namespace {

const QString kScratch = QStringLiteral(QUILL_TEST_TMP "/");

void mouse(QWidget& w, QEvent::Type type, const QPoint& at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

// The dictionaries in the file that carry /FT, by their /T.
QHash<QString, QJsonObject> savedFields(const QString& pdf)
{
    const Run r = run(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"), pdf});
    QHash<QString, QJsonObject> fields;
    const QJsonArray top = QJsonDocument::fromJson(r.out).object().value("qpdf").toArray();
    const QJsonObject objects = top.size() > 1 ? top[1].toObject() : QJsonObject();
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const QJsonObject value = it.value().toObject().value("value").toObject();
        if (value.contains("/FT"))
            fields.insert(value.value("/T").toString(), value);
    }
    return fields;
}

QList<double> numbers(const QJsonValue& array)
{
    QList<double> out;
    for (const QJsonValue& v : array.toArray())
        out << v.toDouble();
    return out;
}

} // namespace

class CreatedFieldsSaveTest : public QObject {
    Q_OBJECT
private slots:
    void createdControlsAreSavedAsFields_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("zoom 1") << 1.0;
        QTest::newRow("zoom 2") << 2.0;
    }
    void createdControlsAreSavedAsFields()
    {
        QFETCH(double, zoom);
        Document doc(nullptr, 600, 800, QString());
        doc.addPage(612, 792, 0, 0, 612, 792);
        DocPage* page = doc.page(0);
        page->model().loaded = true;
        doc.setZoom(zoom);

        // A check box by a click at (100, 100), a text field by a drag.
        doc.setTool(3);
        mouse(*page, QEvent::MouseButtonPress, QPoint(100, 100));
        mouse(*page, QEvent::MouseButtonRelease, QPoint(100, 100));
        doc.setTool(7);
        mouse(*page, QEvent::MouseButtonPress, QPoint(200, 300));
        mouse(*page, QEvent::MouseButtonRelease, QPoint(400, 340));
        QCOMPARE(page->model().shapes.size(), 2);

        const QString path = kScratch + QStringLiteral("created-%1.pdf").arg(zoom);
        QVERIFY(savePdf(*doc.model(), path, file_settings_t(), -1, -1).saved);
        QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode, 0);

        const QHash<QString, QJsonObject> fields = savedFields(path);
        QCOMPARE(fields.size(), 2);
        const QJsonObject check = fields.value(QStringLiteral("u:CheckBox"));
        QCOMPARE(check.value("/FT").toString(), QStringLiteral("/Btn"));
        QCOMPARE(check.value("/Ff").toInt(), 4);
        // The 14-pixel click box in page units, corners truncated; PDF y
        // runs up from the page's foot.
        const double s = zoom;
        const int l = int(100 / s), t = int(100 / s), r = int(114 / s), b = int(114 / s);
        QCOMPARE(numbers(check.value("/Rect")), (QList<double> {double(l), 792.0 - t, r + 1.0, 792.0 - (b + 1)}));

        const QJsonObject text = fields.value(QStringLiteral("u:TextField"));
        QCOMPARE(text.value("/FT").toString(), QStringLiteral("/Tx"));
        QCOMPARE(text.value("/Ff").toInt(), 0xC00000);
        const int tl = int(200 / s), tt = int(300 / s), tr = int(400 / s), tb = int(340 / s);
        QCOMPARE(numbers(text.value("/Rect")),
                 (QList<double> {double(tl), 792.0 - tt, tr + 1.0, 792.0 - (tb + 1)}));
    }
};

QTEST_MAIN(CreatedFieldsSaveTest)
#include "tst_created_fields_save.moc"
