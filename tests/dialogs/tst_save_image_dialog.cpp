// The "Export to Image" dialog: the state after setValues, the format
// buttons, the pixel preview, the page range and the writability check.

#include "SaveImageDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

template <typename T>
T* child(SaveImageDialog& d, const char* name)
{
    T* w = d.findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT(w);
    return w;
}

struct State {
    QString format;
    bool jpegOn, tiffOn, multiEnabled, multiChecked;
};

State state(SaveImageDialog& d)
{
    return {d.format(), child<QSpinBox>(d, "sp_q_jpg")->isEnabled() && child<QLabel>(d, "label_6")->isEnabled(),
            child<QComboBox>(d, "cb_tif")->isEnabled() && child<QLabel>(d, "label_7")->isEnabled(),
            child<QCheckBox>(d, "ch_multipage")->isEnabled(), child<QCheckBox>(d, "ch_multipage")->isChecked()};
}

// Presses "Save" and closes the message box it may open; true when the
// dialog was accepted.
bool pressSave(SaveImageDialog& d, bool* messageShown)
{
    *messageShown = false;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *messageShown = box->windowTitle() == QLatin1String("Quillmark")
                && box->text().startsWith(QLatin1String("Can't save to the file:"));
            box->accept();
        }
    });
    d.setResult(QDialog::Rejected);
    for (QAbstractButton* b : child<QDialogButtonBox>(d, "buttonBox")->buttons())
        if (b->text() == QLatin1String("Save")) b->click();
    return d.result() == QDialog::Accepted;
}

} // namespace

class TestSaveImageDialog : public QObject {
    Q_OBJECT
private slots:
    void restoredChoices_data();
    void restoredChoices();
    void switchingFormats();
    void pixelPreviewFollowsPointsAndDpi();
    void pageRangeNeverReverses();
    void saveChecksTheFileCanBeWritten();
};

void TestSaveImageDialog::restoredChoices_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("compression");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("jpegOn");
    QTest::addColumn<bool>("tiffOn");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("checkedButton");
    QTest::newRow("fresh settings") << QString() << 0 << "tif" << false << true << true << "rb_tif";
    QTest::newRow("tif with JPEG") << "tif" << 4 << "tif" << true << true << true << "rb_tif";
    QTest::newRow("jpg with compression 4") << "jpg" << 4 << "jpg" << true << false << false << "rb_jpg";
    QTest::newRow("png with compression 4") << "png" << 4 << "png" << false << false << false << "rb_png";
    QTest::newRow("bmp") << "bmp" << 1 << "bmp" << false << false << false << "rb_bmp";
    QTest::newRow("unknown format") << "gif" << 0 << "tif" << false << true << true << "rb_tif";
}

void TestSaveImageDialog::restoredChoices()
{
    QFETCH(QString, format);
    QFETCH(int, compression);
    SaveImageDialog d(nullptr);
    d.setPageCount(12);
    d.setValues(QStringLiteral("/tmp/out"), format, compression, 80);
    const State s = state(d);
    QTEST(s.format, "current");
    QTEST(s.jpegOn, "jpegOn");
    QTEST(s.tiffOn, "tiffOn");
    QTEST(s.multiEnabled, "multi");
    QTEST(s.multiChecked, "multi");
    QFETCH(QString, checkedButton);
    QVERIFY(child<QRadioButton>(d, checkedButton.toLatin1().constData())->isChecked());
    QCOMPARE(d.jpegQuality(), 80);
    QCOMPARE(d.tiffCompression(), compression);
    QCOMPARE(d.fileName(), QStringLiteral("/tmp/out"));
    QCOMPARE(d.dpi, 300);
    QCOMPARE(child<QComboBox>(d, "comboBox_dpi")->currentText(), QStringLiteral("300"));
    QVERIFY(child<QRadioButton>(d, "rb_all")->isChecked());
}

void TestSaveImageDialog::switchingFormats()
{
    SaveImageDialog d(nullptr);
    d.setValues(QString(), QStringLiteral("tif"), 4, 80);
    child<QCheckBox>(d, "ch_multipage")->setChecked(false);
    child<QRadioButton>(d, "rb_png")->click();
    QCOMPARE(d.format(), QStringLiteral("png"));
    QVERIFY(!state(d).jpegOn);
    QVERIFY(!state(d).multiEnabled);
    child<QRadioButton>(d, "rb_tif")->click();
    QVERIFY(state(d).jpegOn);
    QVERIFY(state(d).multiChecked);
    child<QComboBox>(d, "cb_tif")->setCurrentIndex(1);
    QVERIFY(!state(d).jpegOn);
    child<QRadioButton>(d, "rb_jpg")->click();
    QVERIFY(state(d).jpegOn);
    QVERIFY(!state(d).tiffOn);
    QCOMPARE(d.format(), QStringLiteral("jpg"));
}

void TestSaveImageDialog::pixelPreviewFollowsPointsAndDpi()
{
    SaveImageDialog d(nullptr);
    d.setPageWidth(595);
    d.setPageHeight(842);
    auto shown = [&] {
        return QSize(child<QLineEdit>(d, "lineEdit")->text().toInt(), child<QLineEdit>(d, "lineEdit_2")->text().toInt());
    };
    QCOMPARE(shown(), QSize(2479, 3508));   // 595 x 300 / 72 = 2479.17, 842 x 300 / 72 = 3508.33
    child<QComboBox>(d, "comboBox_dpi")->setCurrentText(QStringLiteral("72"));
    QCOMPARE(d.dpi, 72);
    QCOMPARE(shown(), QSize(595, 842));
    child<QComboBox>(d, "comboBox_dpi")->setCurrentText(QStringLiteral("150"));
    QCOMPARE(shown(), QSize(1240, 1754));   // 1239.58 and 1754.17
}

void TestSaveImageDialog::pageRangeNeverReverses()
{
    SaveImageDialog d(nullptr);
    d.setPageCount(12);
    auto* from = child<QSpinBox>(d, "sp_from");
    auto* to = child<QSpinBox>(d, "sp_to");
    QVERIFY(!from->isEnabled() && !to->isEnabled());
    child<QRadioButton>(d, "rb_select")->click();
    QVERIFY(from->isEnabled() && to->isEnabled());
    to->setValue(5);
    from->setValue(7);
    QCOMPARE(from->value(), 5);
    from->setValue(5);
    to->setValue(3);
    QCOMPARE(to->value(), 5);
    int a = 0, b = 0;
    d.getPageRange(a, b);
    QCOMPARE(a, 5);
    QCOMPARE(b, 5);

    child<QRadioButton>(d, "rb_all")->click();
    d.getPageRange(a, b);
    QCOMPARE(a, 1);
    QCOMPARE(b, 12);
    QVERIFY(!from->isEnabled());
}

void TestSaveImageDialog::saveChecksTheFileCanBeWritten()
{
    QTemporaryDir dir;
    SaveImageDialog d(nullptr);
    bool message = false;

    d.setValues(dir.path() + QStringLiteral("/no-such-folder/x"), QStringLiteral("png"), 0, 80);
    QVERIFY(!pressSave(d, &message));
    QVERIFY(message);
    d.setValues(QString(), QStringLiteral("png"), 0, 80);
    QVERIFY(!pressSave(d, &message));
    QVERIFY(message);

    // A new name is accepted and leaves no file behind; an existing file
    // keeps its bytes.
    const QString fresh = dir.path() + QStringLiteral("/new-name");
    d.setValues(fresh, QStringLiteral("png"), 0, 80);
    QVERIFY(pressSave(d, &message));
    QVERIFY(!message);
    QVERIFY(!QFile::exists(fresh));
    const QString existing = dir.path() + QStringLiteral("/existing");
    { QFile f(existing); QVERIFY(f.open(QIODevice::WriteOnly)); f.write("keep"); }
    d.setValues(existing, QStringLiteral("png"), 0, 80);
    QVERIFY(pressSave(d, &message));
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep"));
}

QTEST_MAIN(TestSaveImageDialog)
#include "tst_save_image_dialog.moc"
