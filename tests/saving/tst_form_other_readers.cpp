// The committed form opened and saved, as other readers see the new file:
// poppler draws it as it draws the original (the check mark and the chosen
// radio button included) without missing a font, and qpdf finds the radio
// group's own action, an on-state character in every check box and radio
// button, and every font a default appearance names among the form's fonts.

#include "qpdf_objects.h"
#include "render_compare.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString kForm = QStringLiteral(QUILL_TEST_DATA "/interactive/form.pdf");

// The font resource a default appearance string names ("u:/ZaDb 0 Tf 0 g" -> "/ZaDb").
QString daFont(const QJsonValue& da)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^u:\\s*(/[^\\s/]+)")).match(da.toString());
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

class FormOtherReadersTest : public QObject {
    Q_OBJECT

    QString saved;
    QString scratch;

private slots:
    void initTestCase()
    {
        scratch = QStringLiteral(QUILL_TEST_TMP "/form-other-readers");
        QVERIFY(QDir(scratch).removeRecursively() || !QDir(scratch).exists());
        QVERIFY(QDir().mkpath(scratch + QStringLiteral("/saved")));
        saved = scratch + QStringLiteral("/saved.pdf");
        const Run s = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), kForm, saved}, 300000);
        QVERIFY2(s.exitCode == 0, s.err.constData());
    }

    void drawnAsTheOriginal_data()
    {
        QTest::addColumn<QRect>("field");  // x0, y0 (lower left) to x1, y1 in points
        QTest::newRow("checked check box") << QRect(QPoint(50, 660), QPoint(64, 674));
        QTest::newRow("chosen radio button") << QRect(QPoint(80, 620), QPoint(94, 634));
    }
    void drawnAsTheOriginal()
    {
        QFETCH(QRect, field);
        const QImage original = renderWithPdftoppm(kForm, 1, 72, scratch);
        const QImage ours = renderWithPdftoppm(saved, 1, 72, scratch + QStringLiteral("/saved"));
        const PixelDifference d = compareGray(original, ours);
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= 3.0, qPrintable(QStringLiteral("mean difference %1").arg(d.mean)));
        QVERIFY2(darkestInPdfRect(original, field) < 128, "the original shows no mark here");
        QVERIFY2(darkestInPdfRect(ours, field) < 128, "the saved file shows no mark where the original has one");

        // Poppler draws check boxes and radio buttons from the form's fonts.
        const Run r = run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
                                                       QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                       saved, scratch + QStringLiteral("/again")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(!r.err.contains("Unknown font"), r.err.constData());
    }

    void fieldEntriesForOtherReaders()
    {
        const QpdfObjects q(saved);
        QVERIFY(!q.objects.isEmpty());
        const QJsonObject trailer = q.objects.value("trailer").toObject().value("value").toObject();
        const QJsonObject catalog = q.dict(trailer.value("/Root"));
        const QJsonObject form = q.dict(catalog.value("/AcroForm"));
        const QJsonObject fonts = q.dict(q.dict(form.value("/DR")).value("/Font"));
        QVERIFY2(!fonts.isEmpty(), "no /DR /Font");

        int buttons = 0;
        bool groupAction = false;
        QStringList named{daFont(form.value("/DA"))};
        for (const QJsonObject& o : q.dictionaries()) {
            if (o.contains("/DA"))
                named << daFont(o.value("/DA"));
            // The radio group: its exit action is a submit.
            if (o.value("/T") == QStringLiteral("u:colour") && o.contains("/Kids")) {
                const QJsonObject exit = q.dict(q.dict(o.value("/AA")).value("/X"));
                groupAction = exit.value("/S") == QStringLiteral("/SubmitForm");
            }
            // Check boxes and radio buttons: the widgets with an on and an off state.
            if (o.value("/Subtype") == QStringLiteral("/Widget") && o.contains("/AS")) {
                ++buttons;
                // An on-state character, or the faces of both states as
                // the file gave them (nothing is added to a widget kept as
                // read).
                const QString ca = q.dict(o.value("/MK")).value("/CA").toString();
                const QJsonObject normal = q.dict(q.dict(o.value("/AP")).value("/N"));
                QVERIFY2(ca.size() > 2 || normal.size() >= 2, qPrintable(QStringLiteral("empty /MK /CA: ") + ca));
            }
        }
        QCOMPARE(buttons, 3);
        QVERIFY2(groupAction, "the radio group lost its own action");
        for (const QString& name : std::as_const(named))
            QVERIFY2(!name.isEmpty() && fonts.contains(name), qPrintable(name + QStringLiteral(" not in /DR")));
    }
};

QTEST_GUILESS_MAIN(FormOtherReadersTest)
#include "tst_form_other_readers.moc"
