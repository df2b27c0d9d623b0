/*
 * Edits a copy of a document's settings record and hands it back whole. setValues fills the
 * widgets from the record. Some widgets write each change back through their slots, while texts,
 * passwords, permissions, JPEG quality and the lossless flag are collected by pb_ok. A protection
 * lock exists as long as m_isOwnerPassword holds a function; showProtectionLock derives the state
 * of the Security tab from it, and pb_owner_password clears it. The lock and the encryption note
 * must be applied after setValues, which enables the permission group without looking at the lock.
 */
#include "FileSettingsDialog.h"

#include "ui_FileSettings.h"

#include <QEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QPushButton>

FileSettings::FileSettings(QWidget* parent) : QDialog(parent), ui(new Ui::FileSettings)
{
    ui->setupUi(this);
    // m_lockNote is still null here, so this call sets just the header of the font list; the call
    // after the note and button are created fills in their texts.
    setTexts();
    ui->cb_Lossless->hide();
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &FileSettings::pb_ok);
    connect(ui->ch_showchars_pw, &QCheckBox::clicked, this, &FileSettings::ch_showchars_pw);
    connect(ui->cb_security, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &FileSettings::cb_security_currentIndexChanged);
    connect(ui->cb_pageMode, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &FileSettings::cb_pageMode_currentIndexChanged);
    connect(ui->cb_colorImages, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &FileSettings::cb_colorImages_currentIndexChanged);
    connect(ui->cb_monochromeImages, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &FileSettings::cb_monochromeImages_currentIndexChanged);
    connect(ui->sp_openpage, qOverload<int>(&QSpinBox::valueChanged), this, &FileSettings::sp_valueChanged);
    // Selected before connecting, so choosing the first tab does not run the slot.
    ui->tabWidget->setCurrentIndex(0);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &FileSettings::tabCurrentChanged);

    showMessage = [this](const QString& text) {
        QMessageBox box(this);
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
        box.exec();
    };
    askOwnerPassword = [this] {
        return QInputDialog::getText(this, tr("Owner Password"), tr("Owner password of this document:"),
                                     QLineEdit::Password);
    };

    // The note and the button of a locked protection, above the choice.
    m_lockNote = new QLabel(ui->tab_2);
    m_lockNote->setObjectName(QStringLiteral("lb_protection_kept"));
    m_lockNote->setWordWrap(true);
    m_unlockButton = new QPushButton(ui->tab_2);
    m_unlockButton->setObjectName(QStringLiteral("pb_owner_password"));
    ui->verticalLayout_4->insertWidget(0, m_lockNote);
    ui->verticalLayout_4->insertWidget(1, m_unlockButton);
    connect(m_unlockButton, &QPushButton::clicked, this, &FileSettings::pb_owner_password);
    setTexts();
    // Both stay hidden until showProtectionLock decides, so a document without a lock or a named
    // encryption method shows neither.
    m_lockNote->hide();
    m_unlockButton->hide();
}

FileSettings::~FileSettings()
{
    delete ui;
}

// The list index is used in both directions, by setPageModeByName and by the combo box slot, so
// this order must match the entries in the form. Index 2, for example, stands for "UseThumbs".
QStringList FileSettings::pageModeNames()
{
    return {QStringLiteral("UseNone"),        QStringLiteral("UseOutlines"), QStringLiteral("UseThumbs"),
            QStringLiteral("UseAttachments"), QStringLiteral("UseOC"),       QStringLiteral("FullScreen")};
}

void FileSettings::setTexts()
{
    ui->treeWidget->setHeaderLabels({tr("Fonts used in this document")});
    // The null check lets the constructor call this before the note exists. The wording follows
    // the lock, so this has to run again whenever the lock changes.
    if (m_lockNote) {
        QString note = protectionUnlocked()
            ? tr("This document is protected: its protection is kept as it is unless you change it here.")
            : tr("This document was opened with its user password: its protection is kept as it is. Give the "
                 "owner password to change it.");
        if (!m_fileMethod.isEmpty())
            note += QLatin1Char(' ') + tr("Encryption: %1.").arg(m_fileMethod);
        m_lockNote->setText(note);
        m_unlockButton->setText(tr("Owner Password..."));
    }
}

void FileSettings::showFileProtection(const QString& method)
{
    m_fileMethod = method;
    showProtectionLock();
}

void FileSettings::lockProtection(std::function<bool(const QString&)> isOwnerPassword)
{
    m_isOwnerPassword = std::move(isOwnerPassword);
    showProtectionLock();
}

// Recomputes the whole tab state from m_isOwnerPassword, m_fileMethod and values.protect, so it
// can be called after a change to any of them.
void FileSettings::showProtectionLock()
{
    const bool locked = !protectionUnlocked();
    setTexts();
    // The note outlives the lock: once unlocked, a document with a known method still shows it,
    // with the other wording, while the button goes away.
    m_lockNote->setVisible(locked || !m_fileMethod.isEmpty());
    m_unlockButton->setVisible(locked);
    ui->cb_security->setEnabled(!locked);
    // Permissions need both conditions: an unlocked tab and protection switched on.
    ui->gb_pdf_protect->setEnabled(!locked && values.protect);
}

void FileSettings::pb_owner_password()
{
    // Without a lock m_isOwnerPassword is empty, and calling an empty std::function throws.
    if (protectionUnlocked())
        return;
    const QString given = askOwnerPassword();
    if (given.isEmpty())
        return;
    if (!m_isOwnerPassword(given)) {
        showMessage(tr("The owner password was not accepted: the security settings stay as they are."));
        return;
    }
    // The password goes into the record, not into the field. When passwords are hidden,
    // readSecurity finds that field empty and keeps this value.
    values.owner_pw = given;
    // Clearing the function is what unlocks the tab; showProtectionLock then enables the controls.
    m_isOwnerPassword = nullptr;
    showProtectionLock();
}

void FileSettings::setValues(const file_settings_t& record, bool showPasswords)
{
    // Copies the whole record, so members without a widget here come back unchanged after OK.
    values = record;
    m_passwordsShown = showPasswords;
    ui->le_pdf_user_pw->setText(showPasswords ? values.user_pw : QString());
    ui->le_pdf_owner_pw->setText(showPasswords ? values.owner_pw : QString());
    // The placeholder tells the user that a password exists without showing it or its length. A
    // record without that password gets no placeholder.
    if (!showPasswords) {
        const QString kept = tr("(stored password kept)");
        ui->le_pdf_user_pw->setPlaceholderText(values.user_pw.isEmpty() ? QString() : kept);
        ui->le_pdf_owner_pw->setPlaceholderText(values.owner_pw.isEmpty() ? QString() : kept);
    }
    ui->ch_pdf_print->setChecked(values.print);
    ui->ch_pdf_edit->setChecked(values.edit);
    ui->ch_pdf_copy->setChecked(values.copy);
    ui->ch_pdf_editnotes->setChecked(values.editnotes);
    ui->ch_pdf_fillandsign->setChecked(values.fillandsign);
    ui->ch_pdf_accessible->setChecked(values.accessible);
    ui->ch_pdf_assemble->setChecked(values.assemble);
    ui->ch_pdf_highprint->setChecked(values.highprint);
    ui->cb_security->setCurrentIndex(values.protect ? 1 : 0);
    // Set directly as well, because the combo box emits no signal when its index is already the
    // wanted one.
    ui->gb_pdf_protect->setEnabled(values.protect);

    ui->le_pdf_title->setText(values.title);
    ui->le_pdf_author->setText(values.author);
    ui->le_pdf_subject->setText(values.subject);
    ui->le_pdf_creator->setText(values.creator);
    ui->le_pdf_producer->setText(values.producer);
    ui->le_pdf_keywords->setPlainText(values.keywords);

    setPageModeByName();
    // The slots of the boxes below keep the record in step with what the
    // boxes can show.
    const int openPage = values.open_page;
    // Lowering the maximum can clamp the box and make sp_valueChanged overwrite values.open_page,
    // which is why openPage was read beforehand. The limit is at least 1 even for a page count of
    // 0.
    ui->sp_openpage->setMaximum(std::max(values.page_count, 1));
    ui->sp_openpage->setValue(openPage);
    // Reads back what the box accepted: page 12 in a document of 10 pages becomes 10.
    values.open_page = ui->sp_openpage->value();
    ui->label_openpage->setText(tr("of :") + QLatin1Char(' ') + QString::number(values.page_count));

    const int colour = values.color_images;
    ui->cb_colorImages->setCurrentIndex(colour);
    // Called directly because an unchanged index emits no signal, yet the visibility of the
    // quality and lossless controls must still be set. A record value with no list entry gives
    // index -1, which the slot turns into 2.
    cb_colorImages_currentIndexChanged(ui->cb_colorImages->currentIndex());
    // The record holds 2 or 3 for entries 0 and 1. The slot does the reverse, so 3 selects entry 1
    // and is written back as 3.
    ui->cb_monochromeImages->setCurrentIndex(values.monochrome_images - 2);
    cb_monochromeImages_currentIndexChanged(ui->cb_monochromeImages->currentIndex());
    ui->sp_colorImages->setValue(values.jpeg_quality);
    ui->cb_Lossless->setChecked(values.jp2_lossless);
}

void FileSettings::setPageModeByName()
{
    const int index = pageModeNames().indexOf(values.page_mode);
    // Catches both an unknown name (-1) and "UseNone" itself (0), so an unknown or empty page mode
    // is recorded as "UseNone" and shown as the first entry.
    if (index <= 0)
        values.page_mode = QStringLiteral("UseNone");
    ui->cb_pageMode->setCurrentIndex(std::max(index, 0));
}

void FileSettings::addFontItem(const QString& name, const QString& firstLine, const QString& secondLine)
{
    // Constructing an item with a parent attaches it, and the tree then owns it; the two lines
    // become children of the font's entry.
    auto* item = new QTreeWidgetItem(ui->treeWidget, {name});
    new QTreeWidgetItem(item, {firstLine});
    new QTreeWidgetItem(item, {secondLine});
}

void FileSettings::cb_security_currentIndexChanged(int)
{
    // The index is compared with the record, so a call that changes nothing while locked passes
    // without a message.
    if (!protectionUnlocked() && ui->cb_security->currentIndex() != (values.protect ? 1 : 0)) {
        // A locked protection cannot be taken off or put on.
        const QSignalBlocker quiet(ui->cb_security);
        // Signals are blocked because a nested call would find index and record equal, skip this
        // branch and enable the permission group although the tab is locked.
        ui->cb_security->setCurrentIndex(values.protect ? 1 : 0);
        showMessage(tr("The security settings can be changed only after the owner password is given."));
        return;
    }
    // Entry 1 is password encryption; any other index counts as no protection.
    values.protect = ui->cb_security->currentIndex() == 1;
    ui->gb_pdf_protect->setEnabled(values.protect);
}

void FileSettings::ch_showchars_pw(bool checked)
{
    const QLineEdit::EchoMode mode = checked ? QLineEdit::Normal : QLineEdit::Password;
    ui->le_pdf_user_pw->setEchoMode(mode);
    ui->le_pdf_owner_pw->setEchoMode(mode);
}

void FileSettings::cb_pageMode_currentIndexChanged(int index)
{
    const QStringList names = pageModeNames();
    // A combo box without a selection reports -1; the record then keeps its page mode.
    if (index >= 0 && index < names.size())
        values.page_mode = names[index];
}

void FileSettings::cb_colorImages_currentIndexChanged(int index)
{
    // Entry 0 uses the quality box and its label, entry 1 the lossless check box, and other
    // entries neither. Hidden controls keep their values, and pb_ok still stores them.
    ui->sp_colorImages->setVisible(index == 0);
    ui->label_10->setVisible(index == 0);
    ui->cb_Lossless->setVisible(index == 1);
    values.color_images = index == 0 || index == 1 ? index : 2;
}

void FileSettings::cb_monochromeImages_currentIndexChanged(int index)
{
    // Anything but entry 0, including -1 for no selection, is recorded as 3.
    values.monochrome_images = index == 0 ? 2 : 3;
}

void FileSettings::sp_valueChanged(int value)
{
    values.open_page = value;
}

void FileSettings::tabCurrentChanged(int) {}

void FileSettings::pb_ok()
{
    // A locked protection goes back as it came.
    if (protectionUnlocked() && !readSecurity())
        return;
    // Copied only after the security check has passed. Page mode, opening page and the two image
    // choices are missing here because their slots have already put them into values.
    values.title = ui->le_pdf_title->text();
    values.author = ui->le_pdf_author->text();
    values.subject = ui->le_pdf_subject->text();
    values.keywords = ui->le_pdf_keywords->toPlainText();
    values.creator = ui->le_pdf_creator->text();
    values.producer = ui->le_pdf_producer->text();
    values.jpeg_quality = ui->sp_colorImages->value();
    values.jp2_lossless = ui->cb_Lossless->isChecked();
    accept();
}

// Works on local copies until the check has passed, so a refusal leaves the passwords and
// permissions in the record as they were.
bool FileSettings::readSecurity()
{
    const bool protect = ui->cb_security->currentIndex() == 1;
    // An empty field keeps a password the dialog did not show.
    const QString user = ui->le_pdf_user_pw->text().isEmpty() && !m_passwordsShown ? values.user_pw
                                                                                    : ui->le_pdf_user_pw->text();
    const QString owner = ui->le_pdf_owner_pw->text().isEmpty() && !m_passwordsShown ? values.owner_pw
                                                                                      : ui->le_pdf_owner_pw->text();
    // One password of either kind is enough, and a kept hidden password counts. With protection
    // off, empty passwords are accepted.
    if (protect && user.isEmpty() && owner.isEmpty()) {
        // OK can be pressed on any tab, so the Security tab is brought forward before the message
        // refers to it.
        ui->tabWidget->setCurrentWidget(ui->tab_2);
        showMessage(tr("Password Encryption needs a user password or an owner password: "
                       "without one the document would be saved unencrypted."));
        return false;
    }
    values.protect = protect;
    values.user_pw = user;
    values.owner_pw = owner;
    // Permissions are stored even with protection off, so the record keeps the ticks the user
    // left.
    values.print = ui->ch_pdf_print->isChecked();
    values.edit = ui->ch_pdf_edit->isChecked();
    values.copy = ui->ch_pdf_copy->isChecked();
    values.editnotes = ui->ch_pdf_editnotes->isChecked();
    values.fillandsign = ui->ch_pdf_fillandsign->isChecked();
    values.accessible = ui->ch_pdf_accessible->isChecked();
    values.assemble = ui->ch_pdf_assemble->isChecked();
    values.highprint = ui->ch_pdf_highprint->isChecked();
    return true;
}

void FileSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Made transparent before the animation starts, so the window does not flash at full opacity.
    // It then fades in over 400 milliseconds.
    setWindowOpacity(0);
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(400);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // The animation deletes itself when finished; otherwise one more would stay with the dialog
    // each time it is shown.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void FileSettings::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi sets the list texts again; the lists keep their entries' order.
        const int security = ui->cb_security->currentIndex();
        const int mode = ui->cb_pageMode->currentIndex();
        const int colour = ui->cb_colorImages->currentIndex();
        const int mono = ui->cb_monochromeImages->currentIndex();
        ui->retranslateUi(this);
        // retranslateUi knows just the form's own widgets; the note, the button and the font list
        // header get their texts in code and are renewed here.
        setTexts();
        ui->cb_security->setCurrentIndex(security);
        ui->cb_pageMode->setCurrentIndex(mode);
        ui->cb_colorImages->setCurrentIndex(colour);
        ui->cb_monochromeImages->setCurrentIndex(mono);
        // This label includes the page count, which the form's text does not have, so it is built
        // again as in setValues.
        ui->label_openpage->setText(tr("of :") + QLatin1Char(' ') + QString::number(values.page_count));
    }
}
