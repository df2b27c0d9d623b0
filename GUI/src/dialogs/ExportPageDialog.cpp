/*
 * Lets the user choose a PDF file name and a page range, and closes only once that name has proved
 * writable. The field starts with the remembered folder, pb_browse replaces it through the save
 * dialog, and pb_ok completes the extension, probes the file, stores the folder and accepts. The
 * member path carries the folder between these steps. The range slots pass their work to the
 * shared page range helpers.
 */
#include "ExportPageDialog.h"

#include "PageRangeSpins.h"

#include "ui_ExportPageDialog.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

namespace {

// The case of the extension does not matter, so "Report.PDF" is left alone and does not become
// "Report.PDF.pdf".
bool endsWithPdf(const QString& name)
{
    return name.right(4).toLower() == QLatin1String(".pdf");
}

// "/home/u/a.pdf" gives "/home/u/". A relative name is resolved against the process's current
// directory.
QString folderOf(const QString& name)
{
    return QFileInfo(name).absolutePath() + QLatin1Char('/');
}

} // namespace

ExportPageDialog::ExportPageDialog(QWidget* parent) : QDialog(parent), ui(new Ui::ExportPageDialog)
{
    ui->setupUi(this);
    pageRangeWholeNumbers(ui->sp_from, ui->sp_to);
    QPushButton* ok = ui->buttonBox->addButton(tr("Ok"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(ui->sp_from, qOverload<int>(&QSpinBox::valueChanged), this, &ExportPageDialog::valueChangedFrom);
    connect(ui->sp_to, qOverload<int>(&QSpinBox::valueChanged), this, &ExportPageDialog::valueChangedTo);
    // Accepted goes to pb_ok and not straight to accept, so a refused name leaves the dialog open
    // for correction.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &ExportPageDialog::pb_ok);
    connect(ui->pb_Browse, &QPushButton::clicked, this, &ExportPageDialog::pb_browse);
    // clicked is emitted for user clicks, not for setChecked from code, so setPageCount has to
    // disable the boxes itself.
    connect(ui->rb_current, &QRadioButton::clicked, this, &ExportPageDialog::rb_current);
    connect(ui->rb_select, &QRadioButton::clicked, this, &ExportPageDialog::rb_select);

    askFileName = [this](const QString& startFolder) {
        return QFileDialog::getSaveFileName(this, tr("Save As PDF"), startFolder, tr("PDF Files (*.pdf)"), nullptr,
                                            QFileDialog::DontResolveSymlinks);
    };
    showMessage = [](const QString& text) {
        QMessageBox box;
        box.setTextFormat(Qt::PlainText);  // a file name is shown as typed, never as markup
        box.setText(text);
        box.exec();
    };

    // Without a stored folder, as on first use, the home directory is taken. The trailing slash
    // lets the user type a file name straight after it.
    path = QSettings().value(QStringLiteral("ExportPagesPath")).toString();
    if (path.isEmpty())
        path = QDir::homePath() + QLatin1Char('/');
    ui->lineEdit_fileName->setText(path);
}

ExportPageDialog::~ExportPageDialog()
{
    delete ui;
}

void ExportPageDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void ExportPageDialog::setPageCount(int count)
{
    ui->sp_to->setMaximum(count);
    ui->sp_to->setValue(count);
    ui->sp_from->setMaximum(count);
    ui->sp_from->setValue(1);
    ui->sp_from->setEnabled(false);
    ui->sp_to->setEnabled(false);
}

bool ExportPageDialog::getValues(QString* fileName, int* from, int* to, bool* singleFile) const
{
    *fileName = ui->lineEdit_fileName->text();
    *from = ui->sp_from->value();
    *to = ui->sp_to->value();
    *singleFile = ui->ch_single->isChecked();
    return ui->rb_current->isChecked();
}

void ExportPageDialog::pb_browse()
{
    QString name = askFileName(path);
    // Covers the empty name of a cancelled dialog; the field and path then stay unchanged.
    if (name.size() <= 3)
        return;
    if (!endsWithPdf(name))
        name += QStringLiteral(".pdf");
    ui->lineEdit_fileName->setText(name);
    // The next browse starts in this folder, even before OK. The setting itself is written in
    // pb_ok.
    path = folderOf(name);
}

void ExportPageDialog::cannotSave(const QString& name)
{
    showMessage(tr("Can't save to the file:") + name +
                tr("\nThe file may be read-only or used by another application."));
}

void ExportPageDialog::pb_ok()
{
    QString name = ui->lineEdit_fileName->text();
    // Such a text names no file. This is also what happens when OK is pressed while the field
    // still holds just the starting folder.
    if (name.isEmpty() || name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))) {
        cannotSave(name);
        return;
    }
    if (!endsWithPdf(name)) {
        name += QStringLiteral(".pdf");
        // Written back so that getValues returns the same name that is probed below.
        ui->lineEdit_fileName->setText(name);
    }
    // Open for appending: a missing file is created (and removed again), an
    // existing one keeps its contents.
    QFile probe(name);
    // Must be asked before open, which creates a missing file; afterwards the probe's own file
    // could not be told from one of the user's.
    const bool existed = probe.exists();
    const bool writable = probe.open(QIODevice::WriteOnly | QIODevice::Append);
    probe.close();
    if (writable && !existed)
        probe.remove();
    if (!writable) {
        cannotSave(name);
        return;
    }
    path = folderOf(name);
    // Reached only after a successful probe, so a folder that could not be written to is not
    // remembered.
    QSettings().setValue(QStringLiteral("ExportPagesPath"), path);
    accept();
}

void ExportPageDialog::rb_current()
{
    pageRangeAll(ui->sp_from, ui->sp_to);
}

void ExportPageDialog::rb_select()
{
    pageRangeEditable(ui->sp_from, ui->sp_to);
}

void ExportPageDialog::valueChangedFrom(int value)
{
    pageRangeFromChanged(ui->sp_from, ui->sp_to, value);
}

void ExportPageDialog::valueChangedTo(int value)
{
    pageRangeToChanged(ui->sp_from, ui->sp_to, value);
}
