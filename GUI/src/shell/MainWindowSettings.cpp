// Reading the settings at start and writing them at exit.

#include "DocPage.h"
#include "Document.h"
#include "MainWindow.h"
#include "StoredPassword.h"
#include "ui_MainWindow.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/');
}

int colourCompressionCode(int stored)
{
    return stored == 0 || stored == 1 ? stored : 2;
}

int monoCompressionCode(int stored)
{
    return stored == 2 ? 2 : 3;
}

}  // namespace

void MainWindow::readSettings()
{
    retranslateShell();
    const QString docs = documentsFolder();
    QSettings s;

    exportImagePath = s.value(QStringLiteral("export_image_path"), docs).toString();
    if (exportImagePath.isEmpty())
        exportImagePath = docs;
    highlightFormColor = s.value(QStringLiteral("highlight_form_color"), uint(qRgb(255, 224, 15))).toUInt();
    highlightRequiredFormColor =
        s.value(QStringLiteral("highlight_required_form_color"), uint(qRgb(255, 0, 0))).toUInt();
    pdfA = s.value(QStringLiteral("PDF-A"), false).toBool();

    PasswordStorage passwords(credentials);
    fileSettings.user_pw = passwords.load(s, QStringLiteral("pdf_user_pw"));
    fileSettings.owner_pw = passwords.load(s, QStringLiteral("pdf_owner_pw"));

    fileSettings.protect = s.value(QStringLiteral("pdf_protect"), false).toBool();
    fileSettings.print = s.value(QStringLiteral("pdf_protect_print"), false).toBool();
    fileSettings.edit = s.value(QStringLiteral("pdf_protect_edit"), false).toBool();
    fileSettings.copy = s.value(QStringLiteral("pdf_protect_copy"), false).toBool();
    fileSettings.editnotes = s.value(QStringLiteral("pdf_protect_editnotes"), false).toBool();
    fileSettings.fillandsign = s.value(QStringLiteral("pdf_protect_fillandsign"), false).toBool();
    fileSettings.accessible = s.value(QStringLiteral("pdf_protect_accessible"), false).toBool();
    fileSettings.assemble = s.value(QStringLiteral("pdf_protect_assemble"), false).toBool();
    fileSettings.highprint = s.value(QStringLiteral("pdf_protect_highprint"), false).toBool();
    fileSettings.color_images = colourCompressionCode(s.value(QStringLiteral("color_images"), 0).toInt());
    fileSettings.jpeg_quality = s.value(QStringLiteral("q_jpg_colorImages"), 80).toInt();
    fileSettings.jp2_lossless = s.value(QStringLiteral("jp2_lossless"), false).toBool();
    fileSettings.monochrome_images = monoCompressionCode(s.value(QStringLiteral("monochrome_images"), 0).toInt());

    // The editing mode is restored by the editing tools; until they exist
    // the page stays in Edit Document and the stored mode is kept as it was.
    storedLockFields = s.value(QStringLiteral("Lock_Fields"), false).toBool();
    storedSelectText = storedLockFields && s.value(QStringLiteral("text_sesion"), false).toBool();

    imageFormat = s.value(QStringLiteral("image_format"), QString()).toString();
    tiffFormat = s.value(QStringLiteral("tiff_format"), 0).toInt();
    jpegLevel = s.value(QStringLiteral("jpeg_level"), 80).toInt();
    openPath = s.value(QStringLiteral("openpath"), docs).toString();
    savePath = s.value(QStringLiteral("savepath"), docs).toString();
    openImagePath = s.value(QStringLiteral("openimagepath"), docs).toString();
    checkUpdates = s.value(QStringLiteral("check_updates"), 1).toInt();
    mouseMoveTime = s.value(QStringLiteral("mouse_move_time"), 100).toInt();
    openPdfAfterSaving = s.value(QStringLiteral("open_pdf_after_saving"), false).toBool();
    selectedItemHoverMouse = s.value(QStringLiteral("selected_item_hover_mouse"), false).toBool();
    defaultFont = s.value(QStringLiteral("default font"), QStringLiteral("Standart Font: Helvetica")).toString();
    antialiasingTextImages = s.value(QStringLiteral("antialiasing_text_images"), true).toBool();
    applyEditingSettings();

    ui->actionStatusbar->setChecked(s.value(QStringLiteral("Show Statusbar"), true).toBool());
    ui->actionMain_Tool_Bar->setChecked(s.value(QStringLiteral("Show Main_Tool_Bar"), true).toBool());
    ui->actionTools_Tool_Bar->setChecked(s.value(QStringLiteral("Show Tools_Tool_Bar"), true).toBool());
    ui->actionFonts_Tool_Bar->setChecked(s.value(QStringLiteral("Show Fonts_Tool_Bar"), true).toBool());

    const QByteArray geometry = s.value(QStringLiteral("Geometry Main Form")).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    else
        showMaximized();
    restoreState(s.value(QStringLiteral("Geometry ToolBars")).toByteArray(), 0);

    createBackupFile = s.value(QStringLiteral("create_backup_file"), true).toBool();
    destinationSaveAs = s.value(QStringLiteral("destination_save_as"), 0).toInt();
    strDestinationSaveAs = s.value(QStringLiteral("str_destination_save_as"), docs).toString();
}

void MainWindow::applyEditingSettings()
{
    // The document's setters hand each value to the open pages as well.
    document->setSelectOnHover(selectedItemHoverMouse);
    document->setAntialiasing(antialiasingTextImages);
    document->setMouseMoveTime(mouseMoveTime);
    document->setHighlightColors(highlightFormColor, highlightRequiredFormColor);
    document->setDefaultFontName(defaultFont);
    document->model()->setPdfA(pdfA);
}

void MainWindow::writeSettings()
{
    QSettings s;
    s.setValue(QStringLiteral("create_backup_file"), createBackupFile);
    s.setValue(QStringLiteral("destination_save_as"), destinationSaveAs);
    s.setValue(QStringLiteral("str_destination_save_as"), strDestinationSaveAs);

    PasswordStorage passwords(credentials);
    passwords.save(s, QStringLiteral("pdf_user_pw"), fileSettings.user_pw);
    passwords.save(s, QStringLiteral("pdf_owner_pw"), fileSettings.owner_pw);

    s.setValue(QStringLiteral("pdf_protect"), fileSettings.protect);
    s.setValue(QStringLiteral("pdf_protect_print"), fileSettings.print);
    s.setValue(QStringLiteral("pdf_protect_edit"), fileSettings.edit);
    s.setValue(QStringLiteral("pdf_protect_copy"), fileSettings.copy);
    s.setValue(QStringLiteral("pdf_protect_editnotes"), fileSettings.editnotes);
    s.setValue(QStringLiteral("pdf_protect_fillandsign"), fileSettings.fillandsign);
    s.setValue(QStringLiteral("pdf_protect_accessible"), fileSettings.accessible);
    s.setValue(QStringLiteral("pdf_protect_assemble"), fileSettings.assemble);
    s.setValue(QStringLiteral("pdf_protect_highprint"), fileSettings.highprint);
    s.setValue(QStringLiteral("Highlight_Fields"), document->highlightFields());
    s.setValue(QStringLiteral("Lock_Fields"), storedLockFields);
    s.setValue(QStringLiteral("text_sesion"), storedSelectText);
    s.setValue(QStringLiteral("color_images"), fileSettings.color_images);
    s.setValue(QStringLiteral("q_jpg_colorImages"), fileSettings.jpeg_quality);
    s.setValue(QStringLiteral("jp2_lossless"), fileSettings.jp2_lossless);
    s.setValue(QStringLiteral("monochrome_images"), fileSettings.monochrome_images);
    s.remove(QStringLiteral("image_file_name"));
    s.setValue(QStringLiteral("export_image_path"), exportImagePath);
    s.setValue(QStringLiteral("image_format"), imageFormat);
    s.setValue(QStringLiteral("tiff_format"), tiffFormat);
    s.setValue(QStringLiteral("jpeg_level"), jpegLevel);
    s.setValue(QStringLiteral("savepath"), savePath);
    s.setValue(QStringLiteral("openpath"), openPath);
    s.setValue(QStringLiteral("openimagepath"), openImagePath);
    s.setValue(QStringLiteral("mouse_move_time"), mouseMoveTime);
    s.setValue(QStringLiteral("default font"), defaultFont);
    s.setValue(QStringLiteral("open_pdf_after_saving"), openPdfAfterSaving);
    s.setValue(QStringLiteral("selected_item_hover_mouse"), selectedItemHoverMouse);
    s.setValue(QStringLiteral("antialiasing_text_images"), antialiasingTextImages);
    s.setValue(QStringLiteral("Show Statusbar"), ui->actionStatusbar->isChecked());
    s.setValue(QStringLiteral("Show Main_Tool_Bar"), ui->actionMain_Tool_Bar->isChecked());
    s.setValue(QStringLiteral("Show Tools_Tool_Bar"), ui->actionTools_Tool_Bar->isChecked());
    s.setValue(QStringLiteral("Show Fonts_Tool_Bar"), ui->actionFonts_Tool_Bar->isChecked());
    s.setValue(QStringLiteral("Geometry ToolBars"), saveState(0));
    s.setValue(QStringLiteral("Geometry Main Form"), saveGeometry());
    s.setValue(QStringLiteral("isMaximized"), isMaximized());
    s.setValue(QStringLiteral("check_updates"), checkUpdates);
    s.setValue(QStringLiteral("highlight_form_color"), uint(highlightFormColor));
    s.setValue(QStringLiteral("highlight_required_form_color"), uint(highlightRequiredFormColor));
    s.setValue(QStringLiteral("PDF-A"), pdfA);
}
