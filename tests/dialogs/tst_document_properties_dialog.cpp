// The Document Properties dialog: a record goes in and comes back whole on
// OK, the lists map to their record values, protection without a password
// is refused, and stored passwords are never put on screen.

#include "FileSettingsDialog.h"
#include "ui_FileSettings.h"

#include <QPushButton>
#include <QTest>

namespace {

// Neighbouring permission flags alternate from print onward and no two strings are equal, so a
// dialog that mixes up two adjacent flags or any two texts cannot return an equal record.
file_settings_t fullRecord()
{
    file_settings_t r;
    r.protect = true;
    r.print = true;
    r.edit = false;
    r.copy = true;
    r.editnotes = false;
    r.fillandsign = true;
    r.accessible = false;
    r.assemble = true;
    r.highprint = false;
    r.title = QStringLiteral("Title");
    r.subject = QStringLiteral("Subject");
    r.author = QStringLiteral("Author");
    // The line break shows that keywords survive a multi-line editor unchanged.
    r.keywords = QStringLiteral("one\ntwo");
    r.creator = QStringLiteral("Creator");
    r.producer = QStringLiteral("Producer");
    r.description = QStringLiteral("XPS description");
    r.category = QStringLiteral("XPS category");
    r.user_pw = QStringLiteral("user");
    r.owner_pw = QStringLiteral("owner");
    r.page_mode = QStringLiteral("UseAttachments");
    // A spin box clamps a value to its range, so 120 comes back only if the maximum has been
    // raised from page_count by the time the value is set.
    r.open_page = 120;
    r.page_count = 150;
    r.color_images = 1;
    r.jpeg_quality = 55;
    r.jp2_lossless = true;
    r.monochrome_images = 3;
    return r;
}

// Every field, so that a comparison names the one that differs.
QStringList fields(const file_settings_t& r)
{
    // The order fixes what a failing index means: 0 to 9 are the flags, 10 to 20 the strings, 21
    // to 25 the numbers, so a difference at index 20 is page_mode. A field added to the record
    // must be added here too, or the round trip will not notice its loss.
    QStringList out;
    for (bool b : {r.protect, r.print, r.edit, r.copy, r.editnotes, r.fillandsign, r.accessible, r.assemble, r.highprint,
                   r.jp2_lossless})
        out << QString::number(b);
    out << r.title << r.subject << r.author << r.keywords << r.creator << r.producer << r.description << r.category
        << r.user_pw << r.owner_pw << r.page_mode;
    for (int i : {r.open_page, r.page_count, r.color_images, r.jpeg_quality, r.monochrome_images})
        out << QString::number(i);
    return out;
}

// A dialog together with what it reported: refusal texts land in messages, and accepted turns true
// only when the dialog emits its accepted signal. Both lambdas capture this, so the object has to
// stay where it was constructed.
struct Driven {
    FileSettings d{nullptr};
    QStringList messages;
    bool accepted = false;
    Driven()
    {
        d.showMessage = [this](const QString& text) { messages << text; };
        QObject::connect(&d, &QDialog::accepted, &d, [this] { accepted = true; });
    }
    // Clicking the real button runs the dialog's own checks, which calling accept() directly could
    // bypass. The click is handled before this returns, so tests read the results straight away.
    void ok() { d.ui->buttonBox->button(QDialogButtonBox::Ok)->click(); }
};

} // namespace

class TestDocumentPropertiesDialog : public QObject {
    Q_OBJECT

private slots:
    void recordRoundTrips()
    {
        Driven r;
        const file_settings_t in = fullRecord();
        // The flag decides whether stored passwords are put into their fields;
        // storedPasswordsStayOffScreen passes false.
        r.d.setValues(in, true);
        QCOMPARE(r.d.ui->sp_openpage->maximum(), 150);
        QCOMPARE(r.d.ui->sp_openpage->value(), 120);
        QCOMPARE(r.d.ui->label_openpage->text(), QStringLiteral("of : 150"));
        QCOMPARE(r.d.ui->cb_pageMode->currentIndex(), 3);
        QVERIFY(r.d.ui->gb_pdf_protect->isEnabled());
        r.ok();
        QVERIFY(r.accepted);
        QCOMPARE(fields(r.d.values), fields(in));
    }

    void editsComeBack()
    {
        Driven r;
        r.d.setValues(file_settings_t(), true);
        r.d.ui->le_pdf_title->setText(QStringLiteral("New title"));
        r.d.ui->le_pdf_keywords->setPlainText(QStringLiteral("a\nb"));
        // Row 1 turns protection on. The owner password set next is needed for OK to succeed, as
        // protection without any password is refused.
        r.d.ui->cb_security->setCurrentIndex(1);
        r.d.ui->le_pdf_owner_pw->setText(QStringLiteral("secret"));
        r.d.ui->ch_pdf_print->setChecked(true);
        r.d.ui->cb_pageMode->setCurrentIndex(5);
        r.ok();
        QVERIFY(r.accepted);
        QCOMPARE(r.d.values.title, QStringLiteral("New title"));
        QCOMPARE(r.d.values.keywords, QStringLiteral("a\nb"));
        QVERIFY(r.d.values.protect);
        QCOMPARE(r.d.values.owner_pw, QStringLiteral("secret"));
        QVERIFY(r.d.values.print);
        QCOMPARE(r.d.values.page_mode, QStringLiteral("FullScreen"));
    }

    // Qt Test pairs this with pageModes by name and runs that once per row, each time with a fresh
    // dialog.
    void pageModes_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("after");
        QTest::newRow("UseThumbs") << QStringLiteral("UseThumbs") << 2 << QStringLiteral("UseThumbs");
        QTest::newRow("UseOC") << QStringLiteral("UseOC") << 4 << QStringLiteral("UseOC");
        // Whatever is not recognised selects row 0, and OK then writes UseNone in place of the
        // given text; the last row shows that matching is case-sensitive.
        QTest::newRow("empty") << QString() << 0 << QStringLiteral("UseNone");
        QTest::newRow("unknown") << QStringLiteral("UseSomething") << 0 << QStringLiteral("UseNone");
        QTest::newRow("case differs") << QStringLiteral("usethumbs") << 0 << QStringLiteral("UseNone");
    }
    void pageModes()
    {
        QFETCH(QString, given);
        QFETCH(int, index);
        QFETCH(QString, after);
        Driven r;
        file_settings_t in;
        in.page_mode = given;
        r.d.setValues(in, true);
        QCOMPARE(r.d.ui->cb_pageMode->currentIndex(), index);
        r.ok();
        QCOMPARE(r.d.values.page_mode, after);
    }

    void imageCompression()
    {
        Driven r;
        file_settings_t in;
        in.color_images = 1;
        in.monochrome_images = 3;
        in.jpeg_quality = 40;
        r.d.setValues(in, true);
        QCOMPARE(r.d.ui->cb_colorImages->currentIndex(), 1);
        // isHidden() is used because the dialog is never shown here: isVisible() would be false
        // for every child, whatever the dialog chose to hide.
        QVERIFY(!r.d.ui->cb_Lossless->isHidden());
        QVERIFY(r.d.ui->sp_colorImages->isHidden() && r.d.ui->label_10->isHidden());
        // The monochrome list is offset by two from the record: value 3 is row 1, and row 0 chosen
        // below comes back as 2.
        QCOMPARE(r.d.ui->cb_monochromeImages->currentIndex(), 1);
        // Colour row 0 offers the quality box, row 1 the lossless box, and row 2 neither.
        r.d.ui->cb_colorImages->setCurrentIndex(2);
        QVERIFY(r.d.ui->cb_Lossless->isHidden() && r.d.ui->sp_colorImages->isHidden());
        r.d.ui->cb_colorImages->setCurrentIndex(0);
        QVERIFY(!r.d.ui->sp_colorImages->isHidden());
        // The quality was loaded while its box was hidden under row 1, and must still be there
        // once row 0 reveals it.
        QCOMPARE(r.d.ui->sp_colorImages->value(), 40);
        r.d.ui->cb_monochromeImages->setCurrentIndex(0);
        r.ok();
        QCOMPARE(r.d.values.color_images, 0);
        QCOMPARE(r.d.values.monochrome_images, 2);
        QCOMPARE(r.d.values.jpeg_quality, 40);
    }

    void noEncryptionKeepsTheGroupsValues()
    {
        Driven r;
        r.d.setValues(fullRecord(), true);
        // Row 0 clears protect and disables the group, but the passwords and permissions inside it
        // are still handed back.
        r.d.ui->cb_security->setCurrentIndex(0);
        QVERIFY(!r.d.ui->gb_pdf_protect->isEnabled());
        r.ok();
        QVERIFY(r.accepted);
        QVERIFY(!r.d.values.protect);
        QCOMPARE(r.d.values.user_pw, QStringLiteral("user"));
        QVERIFY(r.d.values.print);
    }

    void protectionWithoutPasswordIsRefused()
    {
        Driven r;
        file_settings_t in;
        r.d.setValues(in, true);
        r.d.ui->cb_security->setCurrentIndex(1);
        r.ok();
        QVERIFY(!r.accepted);
        QCOMPARE(r.messages.size(), 1);
        // A refusal also brings the tab_2 page to the front.
        QCOMPARE(r.d.ui->tabWidget->currentWidget(), r.d.ui->tab_2);
        // Either password is enough: the user one here, the owner one in editsComeBack. The
        // refused dialog stays usable, so a second OK goes through.
        r.d.ui->le_pdf_user_pw->setText(QStringLiteral("pw"));
        r.ok();
        QVERIFY(r.accepted);
        QCOMPARE(r.d.values.user_pw, QStringLiteral("pw"));
    }

    void storedPasswordsStayOffScreen()
    {
        Driven r;
        r.d.setValues(fullRecord(), false);
        QVERIFY(r.d.ui->le_pdf_user_pw->text().isEmpty());
        QVERIFY(r.d.ui->le_pdf_owner_pw->text().isEmpty());
        // Revealing characters must not fetch the stored password either: the echo mode changes
        // while the field stays empty.
        r.d.ui->ch_showchars_pw->click();
        QCOMPARE(r.d.ui->le_pdf_user_pw->echoMode(), QLineEdit::Normal);
        QVERIFY(r.d.ui->le_pdf_user_pw->text().isEmpty());
        // Fields left empty keep the stored passwords; a typed one replaces its own.
        r.d.ui->le_pdf_owner_pw->setText(QStringLiteral("typed"));
        r.ok();
        QVERIFY(r.accepted);  // protection with a stored password is not "without a password"
        QCOMPARE(r.d.values.user_pw, QStringLiteral("user"));
        QCOMPARE(r.d.values.owner_pw, QStringLiteral("typed"));
    }

    void showCharsTogglesBothFields()
    {
        Driven r;
        r.d.setValues(fullRecord(), true);
        QCOMPARE(r.d.ui->le_pdf_owner_pw->echoMode(), QLineEdit::Password);
        r.d.ui->ch_showchars_pw->click();
        QCOMPARE(r.d.ui->le_pdf_user_pw->echoMode(), QLineEdit::Normal);
        QCOMPARE(r.d.ui->le_pdf_owner_pw->echoMode(), QLineEdit::Normal);
        // The second click has to mask both fields again, not just the first one.
        r.d.ui->ch_showchars_pw->click();
        QCOMPARE(r.d.ui->le_pdf_user_pw->echoMode(), QLineEdit::Password);
        QCOMPARE(r.d.ui->le_pdf_owner_pw->echoMode(), QLineEdit::Password);
    }

    void fonts()
    {
        Driven r;
        QCOMPARE(r.d.ui->treeWidget->topLevelItemCount(), 0);
        r.d.addFontItem(QStringLiteral("Helvetica"), QStringLiteral("Type: TrueType"),
                        QStringLiteral("Postscript Name: Helvetica"));
        r.d.addFontItem(QStringLiteral("Times"), QStringLiteral("Type: TrueType"), QStringLiteral("Postscript Name: Times-Roman"));
        QCOMPARE(r.d.ui->treeWidget->topLevelItemCount(), 2);
        // Reading the second item shows that fonts keep the order they were added in, with the
        // name on top and the two details as children in argument order.
        const QTreeWidgetItem* second = r.d.ui->treeWidget->topLevelItem(1);
        QCOMPARE(second->text(0), QStringLiteral("Times"));
        QCOMPARE(second->childCount(), 2);
        QCOMPARE(second->child(1)->text(0), QStringLiteral("Postscript Name: Times-Roman"));
    }
};

// The tests build real widgets, so they need the application object this macro creates;
// QTEST_GUILESS_MAIN would not do.
QTEST_MAIN(TestDocumentPropertiesDialog)
#include "tst_document_properties_dialog.moc"
