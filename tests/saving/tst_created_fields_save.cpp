// Form controls made with the creation tools on a page, saved: qpdf finds
// each as a field with its type, flags, tool tip and rectangle (in PDF
// space, y up, lower-left corner first, from the page units the click or
// drag gave), and the file opens again with the same values.

#include "DocPage.h"
#include "Document.h"
#include "DocumentSave.h"
#include "OpenedDocument.h"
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

// The dictionaries in the file that carry /FT, by their /T; links by
// their subtype.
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
        else if (value.value("/Subtype").toString() == QLatin1String("/Link"))
            fields.insert(QStringLiteral("link"), value);
    }
    return fields;
}

// Page-unit corners (left, top, right, bottom) as /Rect: lower-left, then
// upper-right, on a page 792 points high.
QList<double> pdfRect(int left, int top, int right, int bottom)
{
    return {double(left), 792.0 - bottom, double(right), 792.0 - top};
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
        // The properties dialog of the new check box: a tool tip typed in.
        page->setFormPropertiesEditor([](pdf_field_prop_t& record, const QVector<QString>&) {
            if (record.kind == pdf_field_prop_t::KindCheckBox)
                record.tooltip = QStringLiteral("Tick to agree");
        });

        // A check box by a click at (100, 100), a text field and a link by
        // drags.
        doc.setTool(3);
        mouse(*page, QEvent::MouseButtonPress, QPoint(100, 100));
        mouse(*page, QEvent::MouseButtonRelease, QPoint(100, 100));
        doc.setTool(7);
        mouse(*page, QEvent::MouseButtonPress, QPoint(200, 300));
        mouse(*page, QEvent::MouseButtonRelease, QPoint(400, 340));
        doc.setTool(10);
        mouse(*page, QEvent::MouseButtonPress, QPoint(300, 500));
        mouse(*page, QEvent::MouseButtonRelease, QPoint(360, 520));
        QCOMPARE(page->model().shapes.size(), 3);

        const QString path = kScratch + QStringLiteral("created-%1.pdf").arg(zoom);
        QVERIFY(savePdf(*doc.model(), path, file_settings_t(), -1, -1).saved);
        QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode, 0);

        const QHash<QString, QJsonObject> fields = savedFields(path);
        QCOMPARE(fields.size(), 3);
        const QJsonObject check = fields.value(QStringLiteral("u:CheckBox"));
        QCOMPARE(check.value("/FT").toString(), QStringLiteral("/Btn"));
        // No flags: in particular not NoExport (4), which keeps a value out
        // of a submitted form.
        QCOMPARE(check.value("/Ff").toInt(), 0);
        QCOMPARE(check.value("/TU").toString(), QStringLiteral("u:Tick to agree"));
        // The 14-pixel click box in page units, corners truncated; PDF y
        // runs up from the page's foot.
        const double s = zoom;
        const int l = int(100 / s), t = int(100 / s), r = int(114 / s), b = int(114 / s);
        QCOMPARE(numbers(check.value("/Rect")), pdfRect(l, t, r + 1, b + 1));

        const QJsonObject text = fields.value(QStringLiteral("u:TextField"));
        QCOMPARE(text.value("/FT").toString(), QStringLiteral("/Tx"));
        QCOMPARE(text.value("/Ff").toInt(), 0xC00000);
        QVERIFY(!text.contains("/TU"));
        const int tl = int(200 / s), tt = int(300 / s), tr = int(400 / s), tb = int(340 / s);
        QCOMPARE(numbers(text.value("/Rect")), pdfRect(tl, tt, tr + 1, tb + 1));

        const QJsonObject link = fields.value(QStringLiteral("link"));
        const int ll = int(300 / s), lt = int(500 / s), lr = int(360 / s), lb = int(520 / s);
        QCOMPARE(numbers(link.value("/Rect")), pdfRect(ll, lt, lr + 1, lb + 1));

        // Opened again: the same controls with the same values.
        OpenedDocument again(path);
        QCOMPARE(again.result, 0);
        const QList<PdfShape>& before = page->model().shapes;
        const QList<PdfShape>& after = again.document.page(0)->model().shapes;
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            const pdf_field_prop_t& was = *std::as_const(before[i]).props;
            const pdf_field_prop_t& is = *std::as_const(after[i]).props;
            QCOMPARE(after[i].type, before[i].type);
            QCOMPARE(is.kind, was.kind);
            QCOMPARE(is.tooltip, was.tooltip);
            QCOMPARE(after[i].unzoomedRect, before[i].unzoomedRect);
            if (was.kind != pdf_field_prop_t::KindLink)
                QCOMPARE(is.fieldFlags, was.fieldFlags);
        }
    }
};

QTEST_MAIN(CreatedFieldsSaveTest)
#include "tst_created_fields_save.moc"
