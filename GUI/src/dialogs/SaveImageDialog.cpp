/*
 * Collects the choices for an image export and lets the dialog close as accepted only after a
 * trial open of the target file. Each format slot sets currentFormat and then switches the JPEG,
 * TIFF and multi-page controls to match. setValues calls the same slots itself, because checking a
 * radio button from code sends no clicked signal. The resolution and the page size in points meet
 * in showPixelSize, which runs again whenever either is set anew.
 */
#include "SaveImageDialog.h"

#include "PageRangeSpins.h"

#include "ui_SaveImageDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>

SaveImageDialog::SaveImageDialog(QWidget* parent) : QDialog(parent), ui(new Ui::SaveImageDialog)
{
    ui->setupUi(this);
    pageRangeWholeNumbers(ui->sp_from, ui->sp_to);
    ui->buttonBox->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    ui->buttonBox->addButton(tr("Save"), QDialogButtonBox::AcceptRole);

    connect(ui->pb_filename, &QToolButton::clicked, this, &SaveImageDialog::pb_filename);
    connect(ui->rb_bmp, &QRadioButton::clicked, this, &SaveImageDialog::rb_bmp);
    connect(ui->rb_jpg, &QRadioButton::clicked, this, &SaveImageDialog::rb_jpg);
    connect(ui->rb_png, &QRadioButton::clicked, this, &SaveImageDialog::rb_png);
    connect(ui->rb_tif, &QRadioButton::clicked, this, &SaveImageDialog::rb_tif);
    // A correction made inside these two slots sends valueChanged again; the second pass finds the
    // boxes equal and ends there.
    connect(ui->sp_from, &QSpinBox::valueChanged, this, &SaveImageDialog::valueChangedFrom);
    connect(ui->sp_to, &QSpinBox::valueChanged, this, &SaveImageDialog::valueChangedTo);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &SaveImageDialog::pb_ok);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->comboBox_dpi, &QComboBox::currentTextChanged, this, &SaveImageDialog::dpi_currentIndexChanged);
    connect(ui->cb_tif, &QComboBox::currentIndexChanged, this, &SaveImageDialog::tif_currentIndexChanged);
    connect(ui->rb_all, &QRadioButton::clicked, this, &SaveImageDialog::rb_all);
    connect(ui->rb_select, &QRadioButton::clicked, this, &SaveImageDialog::rb_select);

    // The boxes stay locked until rb_select opens them for typing.
    ui->sp_from->setEnabled(false);
    ui->sp_to->setEnabled(false);
    currentFormat = QStringLiteral("tif");
    dpi = 300;
}

SaveImageDialog::~SaveImageDialog()
{
    delete ui;
}

void SaveImageDialog::setPageCount(int count)
{
    // The maximum goes first because a spin box cuts a value to its range: with 99 still as the
    // limit, a count of 250 would end as 99.
    ui->sp_from->setMaximum(count);
    ui->sp_to->setMaximum(count);
    ui->sp_to->setValue(count);
}

void SaveImageDialog::setValues(const QString& fileName, const QString& format, int tiffCompression,
                                int jpegQuality)
{
    setJpegQualityOn(false);
    setTiffOptionsOn(false);
    ui->sp_q_jpg->setValue(jpegQuality);
    // Selecting the entry can run tif_currentIndexChanged and switch the JPEG quality on whatever
    // the format, so the format slot has to come after it. With entry 4 and "png", the quality
    // goes on here and rb_png turns it off again.
    ui->cb_tif->setCurrentIndex(tiffCompression);

    currentFormat = format;
    if (format == QLatin1String("bmp")) {
        rb_bmp();
        ui->rb_bmp->setChecked(true);
    } else if (format == QLatin1String("png")) {
        rb_png();
        ui->rb_png->setChecked(true);
    } else if (format == QLatin1String("jpg")) {
        rb_jpg();
        ui->rb_jpg->setChecked(true);
        setJpegQualityOn(true);
    } else {
        // rb_tif also replaces the unknown or empty name stored above with "tif", so format()
        // returns a usable value.
        rb_tif();
        ui->rb_tif->setChecked(true);
    }
    ui->le_filename->setText(fileName);
}

void SaveImageDialog::setPageWidth(double width)
{
    pageWidth = width;
    // Shows whole points for now; setPageHeight replaces both texts with pixels.
    ui->lineEdit->setText(QString::number(qRound(width)));
}

void SaveImageDialog::setPageHeight(double height)
{
    pageHeight = height;
    ui->lineEdit_2->setText(QString::number(qRound(height)));
    // Takes dpi from the combo box text, which replaces the starting value from the constructor.
    dpi_currentIndexChanged(ui->comboBox_dpi->currentText());
}

QString SaveImageDialog::fileName() const
{
    return ui->le_filename->text();
}

void SaveImageDialog::getPageRange(int& from, int& to) const
{
    if (ui->rb_all->isChecked()) {
        from = 1;
        // Uses the limit and not the box's value, so the result is the page count whatever the box
        // shows.
        to = ui->sp_to->maximum();
    } else {
        from = ui->sp_from->value();
        to = ui->sp_to->value();
    }
}

int SaveImageDialog::tiffCompression() const
{
    return ui->cb_tif->currentIndex();
}

int SaveImageDialog::jpegQuality() const
{
    return ui->sp_q_jpg->value();
}

bool SaveImageDialog::isMultiPage() const
{
    return ui->ch_multipage->isChecked();
}

// ---- slots --------------------------------------------------------------

void SaveImageDialog::pb_filename()
{
    const QString name = QFileDialog::getSaveFileName(this, tr("Save As Image"), ui->le_filename->text(),
                                                      tr("All Files (*)"), nullptr,
                                                      QFileDialog::DontResolveSymlinks);
    if (!name.isEmpty())
        ui->le_filename->setText(name);
}

void SaveImageDialog::dpi_currentIndexChanged(const QString& text)
{
    bool ok = false;
    // Text that is no whole number, such as "high", gives 0, and both pixel sizes then show 0.
    dpi = text.toInt(&ok, 10);
    if (!ok) dpi = 0;
    showPixelSize();
}

void SaveImageDialog::tif_currentIndexChanged(int)
{
    // The quality box is usable with TIFF only while entry 4 is chosen.
    setJpegQualityOn(ui->cb_tif->currentIndex() == 4);
}

void SaveImageDialog::rb_bmp()
{
    currentFormat = QStringLiteral("bmp");
    setJpegQualityOn(false);
    setTiffOptionsOn(false);
    setMultiPage(false);
}

void SaveImageDialog::rb_png()
{
    currentFormat = QStringLiteral("png");
    setJpegQualityOn(false);
    setTiffOptionsOn(false);
    setMultiPage(false);
}

void SaveImageDialog::rb_jpg()
{
    currentFormat = QStringLiteral("jpg");
    setJpegQualityOn(true);
    setTiffOptionsOn(false);
    setMultiPage(false);
}

void SaveImageDialog::rb_tif()
{
    currentFormat = QStringLiteral("tif");
    // With TIFF the quality box follows the compression entry, so its state is worked out again on
    // each return to this format.
    tif_currentIndexChanged(ui->cb_tif->currentIndex());
    setTiffOptionsOn(true);
    setMultiPage(true);
}

void SaveImageDialog::rb_all()
{
    pageRangeAll(ui->sp_from, ui->sp_to);
}

void SaveImageDialog::rb_select()
{
    pageRangeEditable(ui->sp_from, ui->sp_to);
}

void SaveImageDialog::valueChangedFrom(int value)
{
    pageRangeFromChanged(ui->sp_from, ui->sp_to, value);
}

void SaveImageDialog::valueChangedTo(int value)
{
    pageRangeToChanged(ui->sp_from, ui->sp_to, value);
}

void SaveImageDialog::pb_ok()
{
    // Open for appending so an existing file keeps its bytes; a file made
    // by the check is removed again. A missing folder is made first: the
    // proposed one (the documents folder, say) may not exist yet.
    const QString name = ui->le_filename->text();
    // This text stands for an empty name, where makeFolderOf is not called at all. A folder or
    // open failure overwrites it before the message is shown.
    QString reason = tr("No file name was given.");
    if (!name.isEmpty() && makeFolderOf(name, &reason)) {
        QFile file(name);
        // Has to be asked before open, which creates a missing file; afterwards the answer would
        // be true for every file, and the empty one would stay behind.
        const bool existed = file.exists();
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            file.close();
            if (!existed) file.remove();
            accept();
            return;
        }
        reason = file.errorString();
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quillmark"),
                    tr("Can't save to the file:") + name + QLatin1Char('\n') + reason, QMessageBox::Ok, this);
    // The dialog stays open after the message, so the name can be corrected and Save pressed
    // again.
    box.exec();
}

bool SaveImageDialog::makeFolderOf(const QString& name, QString* reason)
{
    // A relative name is resolved against the current directory: "out/a.tif" under /home gives the
    // folder /home/out.
    const QString folder = QFileInfo(name).absolutePath();
    if (QFileInfo(folder).isDir())
        return true;
    if (QDir().mkpath(folder))
        return true;
    // The nearest part of the path that exists tells why.
    QFileInfo part(folder);
    // Climbs one level at a time: for /data/new/deep with only /data present it passes /data/new
    // and stops at /data. The root test and the comparison of a path with its own parent end the
    // loop when nothing on the way exists.
    while (!part.exists() && !part.isRoot() && part.absolutePath() != part.absoluteFilePath())
        part = QFileInfo(part.absolutePath());
    if (part.exists() && !part.isDir())
        *reason = tr("%1 is a file, not a folder.").arg(QDir::toNativeSeparators(part.absoluteFilePath()));
    else if (part.exists() && !part.isWritable())
        *reason = tr("The folder %1 cannot be written to.").arg(QDir::toNativeSeparators(part.absoluteFilePath()));
    else
        *reason = tr("The folder %1 could not be made.").arg(QDir::toNativeSeparators(folder));
    return false;
}

// ---- events and helpers -------------------------------------------------

void SaveImageDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
}

void SaveImageDialog::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi sets the form's texts again and may overwrite the two size fields, so they
        // are filled once more afterwards.
        ui->retranslateUi(this);
        showPixelSize();
    }
}

void SaveImageDialog::showPixelSize()
{
    // Export pixels are page points x dpi / 72 whatever the screen.
    auto pixels = [this](double points) { return qint64(std::floor(points * double(dpi) / 72.0 + 0.5)); };
    ui->lineEdit->setText(QString::number(pixels(pageWidth)));
    ui->lineEdit_2->setText(QString::number(pixels(pageHeight)));
}

void SaveImageDialog::setJpegQualityOn(bool on)
{
    ui->label_6->setEnabled(on);
    ui->sp_q_jpg->setEnabled(on);
}

void SaveImageDialog::setTiffOptionsOn(bool on)
{
    ui->label_7->setEnabled(on);
    ui->cb_tif->setEnabled(on);
}

void SaveImageDialog::setMultiPage(bool on)
{
    ui->ch_multipage->setEnabled(on);
    // The tick follows the format: choosing TIFF sets it again even if the user had cleared it,
    // and the other formats clear it, so isMultiPage is false for them.
    ui->ch_multipage->setChecked(on);
}
