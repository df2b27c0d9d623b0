// The "Export to Image" dialog: the state after setValues, the format
// buttons, the pixel preview, the page range and the writability check,
// which makes a missing folder and names what stands in its way.

#include "SaveImageDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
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

// Presses "Save" and closes the message box it may open (its text in
// `text`); true when the dialog was accepted.
bool pressSave(SaveImageDialog& d, bool* messageShown, QString* text = nullptr)
{
    *messageShown = false;
    // A timer of this call's own: when no box opens it goes with the call.
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *messageShown = box->windowTitle() == QLatin1String("Quillmark")
                && box->text().startsWith(QLatin1String("Can't save to the file:"));
            if (text)
                *text = box->text();
            box->accept();
        }
    });
    closer.start(0);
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
    void missingFolderIsMade_data();
    void missingFolderIsMade();
    void refusalNamesItsCause_data();
    void refusalNamesItsCause();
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

    // A folder that cannot be made: a file stands in its way.
    const QString blocker = dir.path() + QStringLiteral("/plain-file");
    { QFile f(blocker); QVERIFY(f.open(QIODevice::WriteOnly)); }
    d.setValues(blocker + QStringLiteral("/no-such-folder/x"), QStringLiteral("png"), 0, 80);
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

// The proposed folder (the documents folder of a new account, say) need
// not exist: "Save" makes it, and leaves no file in it.
void TestSaveImageDialog::missingFolderIsMade_data()
{
    QTest::addColumn<QString>("folder");  // below the scratch folder
    QTest::newRow("one level") << "Documents";
    QTest::newRow("two levels") << "home/Documents";
}

void TestSaveImageDialog::missingFolderIsMade()
{
    QFETCH(QString, folder);
    QTemporaryDir dir;
    const QString made = dir.path() + QLatin1Char('/') + folder;
    SaveImageDialog d(nullptr);
    d.setValues(made + QStringLiteral("/report"), QStringLiteral("png"), 0, 80);
    bool message = false;
    QString text;
    QVERIFY2(pressSave(d, &message, &text), qPrintable(text));
    QVERIFY(!message);
    QVERIFY(QFileInfo(made).isDir());
    QVERIFY(QDir(made).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// A refusal says what stands in the way, not a guess.
void TestSaveImageDialog::refusalNamesItsCause_data()
{
    QTest::addColumn<QString>("name");    // below the scratch folder; "" for no name
    QTest::addColumn<QString>("cause");   // the message's last line, %1 the scratch folder
    QTest::newRow("a file where a folder goes") << "plain-file/Documents/report"
                                              << "%1/plain-file is a file, not a folder.";
    QTest::newRow("a folder of that name") << "Documents" << "Is a directory";
    QTest::newRow("no name") << "" << "No file name was given.";
}

void TestSaveImageDialog::refusalNamesItsCause()
{
    QFETCH(QString, name);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    { QFile f(dir.path() + QStringLiteral("/plain-file")); QVERIFY(f.open(QIODevice::WriteOnly)); }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Documents")));
    SaveImageDialog d(nullptr);
    d.setValues(name.isEmpty() ? QString() : dir.path() + QLatin1Char('/') + name, QStringLiteral("png"), 0, 80);
    bool message = false;
    QString text;
    QVERIFY(!pressSave(d, &message, &text));
    QVERIFY(message);
    QCOMPARE(text.section(QLatin1Char('\n'), -1), QString(cause).replace(QStringLiteral("%1"), dir.path()));
}

QTEST_MAIN(TestSaveImageDialog)
#include "tst_save_image_dialog.moc"
