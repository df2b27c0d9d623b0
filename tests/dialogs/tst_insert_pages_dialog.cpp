// The Insert Pages dialog: Browse, or a typed name, counts the chosen
// file's pages with the loader and tells a missing file, an unreadable one,
// a protected one and one without pages apart; Ok accepts only a counted
// file and remembers its folder; the range and position it hands out.

#include "ImportPageDialog.h"
#include "ui_ImportPageDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

namespace {

// Full path of a file in the pageops test data folder.
QString data(const char* name)
{
    return QStringLiteral(QUILL_TEST_DATA "/pageops/") + QLatin1String(name);
}

QAbstractButton* okButton(QDialogButtonBox* box)
{
    // Looks the button up by role, so its label does not matter. The callers click the result
    // unchecked, so an accept button must exist.
    for (QAbstractButton* b : box->buttons()) {
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
            return b;
    }
    return nullptr;
}

// A dialog whose file dialog answers from a list and whose messages are kept.
struct Driven {
    // Held by value, which makes Driven impossible to copy. The hooks below rely on that, since
    // they capture this.
    ImportPageDialog d{nullptr};
    QStringList answers;
    QStringList messages;
    bool accepted = false;
    Driven()
    {
        // Each answer is used once. An empty list gives an empty string, the same as a cancelled
        // file dialog.
        d.askFileName = [this](const QString&) { return answers.isEmpty() ? QString() : answers.takeFirst(); };
        d.showMessage = [this](const QString& text) { messages << text; };
        QObject::connect(&d, &QDialog::accepted, &d, [this] { accepted = true; });
    }
    void browse(const QString& answer)
    {
        // The answer is queued before the click, because the click calls askFileName before it
        // returns.
        answers << answer;
        QTest::mouseClick(d.ui->pb_Browse, Qt::LeftButton);
    }
};

} // namespace

// The tests run the dialog through Driven, which replaces the file dialog and the message box,
// except for one test that needs the real box. Page counting uses the dialog's own loader on test
// files unless a test puts a stub in countPages.
class TestInsertPagesDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Tessaray"));
        QCoreApplication::setApplicationName(QStringLiteral("QuillmarkDialogs"));
        // Must come before the first QSettings object, which is the one in init(). Where native
        // settings are files, the tests then write below the test folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral(QUILL_TEST_TMP "/settings"));
    }
    // Runs before each data row too, so ImportPagesPath is present only if that row's Ok stored
    // it.
    void init() { QSettings().clear(); }

    void browseCountsTheFile_data()
    {
        QTest::addColumn<QString>("file");
        // An empty message marks a row whose file is counted; the test branches on it.
        QTest::addColumn<QString>("message");
        QTest::newRow("five pages") << data("five.pdf") << QString();
        QTest::newRow("capital extension") << QStringLiteral(QUILL_TEST_DATA "/pageops/FIVE-LINK.PDF") << QString();
        QTest::newRow("not a PDF") << QStringLiteral(QUILL_TEST_DATA "/loader/notpdf.pdf")
                                   << QStringLiteral("Error read pdf!");
        // A missing file chosen through Browse gets the same text as an unreadable one. A typed
        // name gets a message of its own, see typedNameIsRead_data.
        QTest::newRow("missing") << data("missing.pdf") << QStringLiteral("Error read pdf!");
        QTest::newRow("protected") << data("locked.pdf") << QStringLiteral("Error read: This PDF is protected.");
        QTest::newRow("no pages") << data("empty.pdf") << QStringLiteral("Error read: This PDF has no pages.");
    }
    void browseCountsTheFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        Driven r;
        // With the stub in place this row tests only that the name check accepts a capital ".PDF";
        // the 5 matches what the shared checks expect.
        if (file.endsWith(QLatin1String(".PDF")))
            r.d.countPages = [](const QString&) { return 5; };  // the loader is not asked about the name
        r.browse(file);
        // The name is taken over even when the file is then refused, so fileName alone does not
        // say that a file was counted.
        QCOMPARE(r.d.fileName, file);
        QCOMPARE(r.d.ui->lineEdit_fileName->text(), file);
        // Pressed for refused files as well, to show that Ok adds no second message and does not
        // close the dialog.
        okButton(r.d.ui->buttonBox)->click();
        if (message.isEmpty()) {
            QVERIFY(r.messages.isEmpty());
            QCOMPARE(r.d.pageCount, 5);
            QCOMPARE(r.d.ui->label->text(), QStringLiteral("Total pages : 5"));
            // The group is enabled only once a file has been counted; the other branch checks that
            // it stays disabled.
            QVERIFY(r.d.ui->groupBox_2->isEnabled());
            QVERIFY(r.accepted);
            QCOMPARE(QSettings().value(QStringLiteral("ImportPagesPath")).toString(),
                     QStringLiteral(QUILL_TEST_DATA "/pageops/"));
        } else {
            QCOMPARE(r.messages, QStringList{message});
            QCOMPARE(r.d.ui->label->text(), QStringLiteral("Total pages :"));
            QVERIFY(!r.d.ui->groupBox_2->isEnabled());
            QVERIFY(!r.accepted);  // Ok does nothing without a counted file
            QVERIFY(!QSettings().contains(QStringLiteral("ImportPagesPath")));
        }
    }

    // A name typed into the field is read as a chosen one, when its editing
    // finishes or on Ok; a missing or unreadable file is named as such.
    void typedNameIsRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("finishEditing");  // else Ok straight after typing
        QTest::addColumn<QString>("message");
        const QString folder = QStringLiteral(QUILL_TEST_DATA "/pageops");
        QTest::newRow("five pages, Ok") << data("five.pdf") << false << QString();
        QTest::newRow("five pages, editing finished") << data("five.pdf") << true << QString();
        // The message must not depend on when the name is read, so the missing file is tried both
        // ways: on Ok and when editing finishes.
        QTest::newRow("missing, Ok") << data("missing.pdf") << false
                                     << QStringLiteral("Can't find the file:\n") + data("missing.pdf");
        QTest::newRow("missing, editing finished") << data("missing.pdf") << true
                                                   << QStringLiteral("Can't find the file:\n") + data("missing.pdf");
        // A folder exists, so it is not reported as missing; it has its own text.
        QTest::newRow("a folder") << folder << false
                                  << QStringLiteral("Can't read the file:\n") + folder + QStringLiteral("\nIt is a folder.");
        QTest::newRow("not a PDF") << QStringLiteral(QUILL_TEST_DATA "/loader/notpdf.pdf") << false
                                   << QStringLiteral("Error read pdf!");
    }
    void typedNameIsRead()
    {
        QFETCH(QString, file);
        QFETCH(bool, finishEditing);
        QFETCH(QString, message);
        Driven r;
        // Keys are sent one by one so that the field reports an edit by the user, which setText()
        // does not.
        QTest::keyClicks(r.d.ui->lineEdit_fileName, file);
        if (finishEditing) {
            // Emitted by hand, as the dialog is not shown and no change of focus would cause it.
            // Afterwards pageCount is 5 for a counted file and -1 for a refused one, before Ok is
            // pressed.
            emit r.d.ui->lineEdit_fileName->editingFinished();
            QCOMPARE(r.d.pageCount, message.isEmpty() ? 5 : -1);
        }
        // For the rows with finished editing this is the second time the dialog meets the name,
        // hence the check below for a single message.
        okButton(r.d.ui->buttonBox)->click();
        QCOMPARE(r.d.fileName, file);
        if (message.isEmpty()) {
            QVERIFY(r.messages.isEmpty());
            QCOMPARE(r.d.pageCount, 5);
            QCOMPARE(r.d.ui->label->text(), QStringLiteral("Total pages : 5"));
            QVERIFY(r.accepted);
            QCOMPARE(QSettings().value(QStringLiteral("ImportPagesPath")).toString(),
                     QStringLiteral(QUILL_TEST_DATA "/pageops/"));
        } else {
            QCOMPARE(r.messages, QStringList{message});  // said once, not again on Ok
            QVERIFY(!r.accepted);
            QCOMPARE(r.d.ui->label->text(), QStringLiteral("Total pages :"));
        }
    }

    // The message box is titled with the operation's name.
    void refusalIsTitledInsertPages()
    {
        // A plain dialog instead of Driven, because the default showMessage has to open the real
        // message box.
        ImportPageDialog d(nullptr);
        QString title, text;
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // If the modal widget is no message box, the strings stay empty and the comparisons at
            // the end fail.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                text = box->text();
                // The box runs its own event loop inside click(). Without this the click below
                // would not return.
                box->accept();
            }
        });
        // Started before the click: the timer can fire only once an event loop runs, and here that
        // is the loop of the message box.
        closer.start(0);
        d.ui->lineEdit_fileName->setText(data("missing.pdf"));
        okButton(d.ui->buttonBox)->click();
        QCOMPARE(title, QStringLiteral("Insert Pages"));
        QCOMPARE(text, QStringLiteral("Can't find the file:\n") + data("missing.pdf"));
    }

    void namesNotEndingInPdfChangeNothing()
    {
        Driven r;
        r.browse(data("five.pdf"));
        // The name contains ".pdf" but does not end in it, so it is dropped and the earlier file
        // stays chosen.
        r.browse(data("five.pdf.txt"));
        r.browse(QString());  // cancelled
        QCOMPARE(r.d.fileName, data("five.pdf"));
        // Ok still accepts, so the count of five.pdf survived both dropped answers.
        okButton(r.d.ui->buttonBox)->click();
        QVERIFY(r.accepted);
    }

    void refusedFileAfterACountedOne()
    {
        Driven r;
        r.browse(data("five.pdf"));
        r.browse(data("locked.pdf"));
        // The label is therefore no proof of a usable file: it reads 5 while Ok refuses, because
        // the file chosen last was not counted.
        QCOMPARE(r.d.ui->label->text(), QStringLiteral("Total pages : 5"));  // the earlier count stays shown
        okButton(r.d.ui->buttonBox)->click();
        QVERIFY(!r.accepted);
    }

    void rangeAndPosition()
    {
        Driven r;
        // The stub counts by name, so the /x/ paths below need not exist: 12 pages if the name
        // contains "twelve", otherwise 5.
        r.d.countPages = [](const QString& name) { return name.contains(QLatin1String("twelve")) ? 12 : 5; };
        int from = 0, to = 0, position = 0;
        // Asked before a file is chosen; the position does not depend on one.
        r.d.getValues(&from, &to, &position);
        QCOMPARE(position, 2);  // "After current page" unless chosen otherwise

        r.browse(QStringLiteral("/x/twelve.pdf"));
        r.d.getValues(&from, &to, &position);
        QCOMPARE(from, 1);
        QCOMPARE(to, 12);
        QTest::mouseClick(r.d.ui->rb_select, Qt::LeftButton);
        r.d.ui->sp_from->setValue(3);
        r.d.ui->sp_to->setValue(7);
        // The start cannot pass the end: with the end at 7, a 9 is held at 7 and the end does not
        // move.
        r.d.ui->sp_from->setValue(9);
        QCOMPARE(r.d.ui->sp_from->value(), 7);
        r.d.ui->sp_from->setValue(3);
        r.d.getValues(&from, &to, &position);
        QCOMPARE(from, 3);
        QCOMPARE(to, 7);

        // A second file resets the range and disables it though "Pages from" stays checked.
        r.browse(QStringLiteral("/x/five.pdf"));
        QVERIFY(r.d.ui->rb_select->isChecked());
        QVERIFY(!r.d.ui->sp_from->isEnabled() && !r.d.ui->sp_to->isEnabled());
        // The 3 to 7 of the first file must not leak through: 7 would lie past the end of a
        // five-page file.
        r.d.getValues(&from, &to, &position);
        QCOMPARE(from, 1);
        QCOMPARE(to, 5);

        const QList<QPair<QRadioButton*, int>> positions = {
            {r.d.ui->radioButton_1, 1}, {r.d.ui->radioButton_2, 2}, {r.d.ui->radioButton_3, 3}, {r.d.ui->radioButton_4, 4}};
        for (const auto& [button, expected] : positions) {
            // The radio buttons exclude one another, so checking one clears the one before it.
            button->setChecked(true);
            r.d.getValues(&from, &to, &position);
            QCOMPARE(position, expected);
        }
    }
};

// The tests click real widgets, so main() has to create a QApplication; this macro does so when
// widgets are linked.
QTEST_MAIN(TestInsertPagesDialog)
#include "tst_insert_pages_dialog.moc"
