#include "ImportPageDialog.h"

#include "PageRangeSpins.h"

#include "QPDFParser.h"
#include "ui_ImportPageDialog.h"

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

ImportPageDialog::ImportPageDialog(QWidget* parent) : QDialog(parent), ui(new Ui::ImportPageDialog)
{
    ui->setupUi(this);
    pageRangeWholeNumbers(ui->sp_from, ui->sp_to);
    QPushButton* ok = ui->buttonBox->addButton(tr("Ok"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(ui->sp_from, qOverload<int>(&QSpinBox::valueChanged), this, &ImportPageDialog::valueChangedFrom);
    connect(ui->sp_to, qOverload<int>(&QSpinBox::valueChanged), this, &ImportPageDialog::valueChangedTo);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &ImportPageDialog::pb_ok);
    connect(ui->pb_Browse, &QPushButton::clicked, this, &ImportPageDialog::pb_browse);
    connect(ui->lineEdit_fileName, &QLineEdit::editingFinished, this, &ImportPageDialog::fileNameTyped);
    connect(ui->rb_all, &QRadioButton::clicked, this, &ImportPageDialog::rb_all);
    connect(ui->rb_select, &QRadioButton::clicked, this, &ImportPageDialog::rb_select);

    askFileName = [this](const QString& startFolder) {
        return QFileDialog::getOpenFileName(this, tr("Open File"), startFolder, tr("PDF Files (*.pdf)"));
    };
    showMessage = [this](const QString& text) {
        QMessageBox box;
        box.setWindowTitle(windowTitle());
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
        box.exec();
    };
    countPages = [](const QString& name) {
        // A loader of its own per count: it only opens the file and reads
        // the page tree; nothing reaches a document.
        QPDFParser counter(nullptr, 0);
        counter.setDocument(nullptr);
        return counter.openForPageCount(name, QString());
    };

    path = QSettings().value(QStringLiteral("ImportPagesPath")).toString();
}

ImportPageDialog::~ImportPageDialog()
{
    delete ui;
}

void ImportPageDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void ImportPageDialog::getValues(int* from, int* to, int* position) const
{
    if (ui->rb_all->isChecked()) {
        *from = 1;
        *to = ui->sp_to->maximum();
    } else {
        *from = ui->sp_from->value();
        *to = ui->sp_to->value();
    }
    if (ui->radioButton_1->isChecked())
        *position = 1;
    else if (ui->radioButton_2->isChecked())
        *position = 2;
    else if (ui->radioButton_3->isChecked())
        *position = 3;
    else
        *position = 4;
}

void ImportPageDialog::pb_browse()
{
    const QString name = askFileName(path);
    if (!name.toLower().endsWith(QLatin1String(".pdf")))
        return;
    ui->lineEdit_fileName->setText(name);
    countFile(name);
}

void ImportPageDialog::fileNameTyped()
{
    const QString name = ui->lineEdit_fileName->text().trimmed();
    // Unchanged since it was counted (or reported): nothing new to say.
    if (name.isEmpty() || name == fileName)
        return;
    fileName = name;
    const QFileInfo info(name);
    if (!info.exists()) {
        pageCount = -1;
        showMessage(tr("Can't find the file:") + QLatin1Char('\n') + name);
        return;
    }
    QFile file(name);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        pageCount = -1;
        const QString reason = info.isDir() ? tr("It is a folder.") : file.errorString();
        showMessage(tr("Can't read the file:") + QLatin1Char('\n') + name + QLatin1Char('\n') + reason);
        return;
    }
    file.close();
    countFile(name);
}

void ImportPageDialog::countFile(const QString& name)
{
    fileName = name;
    pageCount = countPages(name);
    if (pageCount == -1) {
        showMessage(QStringLiteral("Error read pdf!"));
        return;
    }
    if (pageCount == QPDFParser::kPageCountProtected) {
        showMessage(tr("Error read: This PDF is protected."));
        return;
    }
    if (pageCount == 0) {
        showMessage(tr("Error read: This PDF has no pages."));
        return;
    }
    ui->label->setText(tr("Total pages :") + QLatin1Char(' ') + QString::number(pageCount));
    ui->sp_to->setMaximum(pageCount);
    ui->sp_to->setValue(pageCount);
    ui->sp_from->setMaximum(pageCount);
    ui->sp_from->setValue(1);
    ui->sp_from->setEnabled(false);
    ui->sp_to->setEnabled(false);
    ui->groupBox_2->setEnabled(true);
    path = QFileInfo(name).absolutePath() + QLatin1Char('/');
}

void ImportPageDialog::pb_ok()
{
    // A name typed into the field counts as one chosen with Browse.
    fileNameTyped();
    if (pageCount <= 0)
        return;
    QSettings().setValue(QStringLiteral("ImportPagesPath"), path);
    accept();
}

void ImportPageDialog::rb_all()
{
    pageRangeAll(ui->sp_from, ui->sp_to);
}

void ImportPageDialog::rb_select()
{
    pageRangeEditable(ui->sp_from, ui->sp_to);
}

void ImportPageDialog::valueChangedFrom(int value)
{
    pageRangeFromChanged(ui->sp_from, ui->sp_to, value);
}

void ImportPageDialog::valueChangedTo(int value)
{
    pageRangeToChanged(ui->sp_from, ui->sp_to, value);
}
