// Reading the settings at start and writing them at exit.

#include "DocPage.h"
#include "Document.h"
#include "MainWindow.h"
#include "StoredPassword.h"
#include "ui_MainWindow.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

// Default for the path settings read below. The result ends in a slash, so "/home/u/Documents"
// becomes "/home/u/Documents/".
QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/');
}

// Limits the stored value to the codes 0, 1 and 2. 0 and 1 pass unchanged, and anything else, such
// as 7 or -1, becomes 2. A missing key is read as 0 and so stays 0.
int colourCompressionCode(int stored)
{
    return stored == 0 || stored == 1 ? stored : 2;
}

// The result is either 2 or 3. A stored 2 is kept and every other value becomes 3, including the 0
// that stands in for a missing key, so a first run gets 3.
int monoCompressionCode(int stored)
{
    return stored == 2 ? 2 : 3;
}

}  // namespace

// Fills m_settings and m_fileSettings from the store and puts the window into the state of the
// last run. The document, the ui actions and the tool bars must exist before the call, because the
// values are applied to them on the way. The keys must match those in writeSettings() letter for
// letter, odd spellings included, or a value silently falls back to its default.
void MainWindow::readSettings()
{
    retranslateShell();
    const QString docs = documentsFolder();
    QSettings s;

    m_settings.exportImagePath = s.value(QStringLiteral("export_image_path"), docs).toString();
    // The default given to value() only stands in for a missing key. A key stored with an empty
    // string comes back empty, so that case is caught here.
    if (m_settings.exportImagePath.isEmpty())
        m_settings.exportImagePath = docs;
    // Colours are kept as plain unsigned numbers in QRgb form. qRgb() sets full opacity, so 255,
    // 224, 15 is stored as 0xFFFFE00F.
    m_settings.highlightFormColor = s.value(QStringLiteral("highlight_form_color"), uint(qRgb(255, 224, 15))).toUInt();
    m_settings.highlightRequiredFormColor =
        s.value(QStringLiteral("highlight_required_form_color"), uint(qRgb(255, 0, 0))).toUInt();
    m_settings.pdfA = s.value(QStringLiteral("PDF-A"), false).toBool();

    // The stored passwords are only offered to a document's protection; no
    // document starts protected by them.
    PasswordStorage passwords(credentials);
    // The key names and the credentials object are the same ones writeSettings() saves with; a
    // change on one side must be made on the other.
    m_offeredUserPassword = passwords.load(s, QStringLiteral("pdf_user_pw"));
    m_offeredOwnerPassword = passwords.load(s, QStringLiteral("pdf_owner_pw"));

    // The eight permission choices are read on their own, without asking whether protection was
    // on. They only preset what protection would use.
    m_fileSettings.print = s.value(QStringLiteral("pdf_protect_print"), false).toBool();
    m_fileSettings.edit = s.value(QStringLiteral("pdf_protect_edit"), false).toBool();
    m_fileSettings.copy = s.value(QStringLiteral("pdf_protect_copy"), false).toBool();
    m_fileSettings.editnotes = s.value(QStringLiteral("pdf_protect_editnotes"), false).toBool();
    m_fileSettings.fillandsign = s.value(QStringLiteral("pdf_protect_fillandsign"), false).toBool();
    m_fileSettings.accessible = s.value(QStringLiteral("pdf_protect_accessible"), false).toBool();
    m_fileSettings.assemble = s.value(QStringLiteral("pdf_protect_assemble"), false).toBool();
    m_fileSettings.highprint = s.value(QStringLiteral("pdf_protect_highprint"), false).toBool();
    // The compression codes pass through the helpers above, so a number outside the known codes
    // never reaches m_fileSettings from the store.
    m_fileSettings.color_images = colourCompressionCode(s.value(QStringLiteral("color_images"), 0).toInt());
    m_fileSettings.jpeg_quality = s.value(QStringLiteral("q_jpg_colorImages"), 80).toInt();
    m_fileSettings.jp2_lossless = s.value(QStringLiteral("jp2_lossless"), false).toBool();
    m_fileSettings.monochrome_images = monoCompressionCode(s.value(QStringLiteral("monochrome_images"), 0).toInt());

    // The editing mode of the last run, switched on as its action does:
    // Select Text only together with the hand tool, Edit Document otherwise.
    if (s.value(QStringLiteral("Lock_Fields"), false).toBool()) {
        // The mode is set by calling the action's slot directly, as if the user had chosen it.
        // "text_sesion" is looked at only in this branch; a stored true has no effect while
        // Lock_Fields is false.
        on_actionLock_Fields_triggered(true);
        if (s.value(QStringLiteral("text_sesion"), false).toBool())
            on_actionSelect_Text_triggered(true);
    } else {
        // Also the mode of a first run, since a missing Lock_Fields key reads as false.
        on_actionEdit_Document_triggered(true);
    }

    m_settings.imageFormat = s.value(QStringLiteral("image_format"), QString()).toString();
    m_settings.tiffFormat = s.value(QStringLiteral("tiff_format"), 0).toInt();
    m_settings.jpegLevel = s.value(QStringLiteral("jpeg_level"), 80).toInt();
    m_settings.openPath = s.value(QStringLiteral("openpath"), docs).toString();
    m_settings.savePath = s.value(QStringLiteral("savepath"), docs).toString();
    m_settings.openImagePath = s.value(QStringLiteral("openimagepath"), docs).toString();
    m_settings.checkUpdates = s.value(QStringLiteral("check_updates"), 1).toInt();
    m_settings.mouseMoveTime = s.value(QStringLiteral("mouse_move_time"), 100).toInt();
    m_settings.openPdfAfterSaving = s.value(QStringLiteral("open_pdf_after_saving"), false).toBool();
    m_settings.selectedItemHoverMouse = s.value(QStringLiteral("selected_item_hover_mouse"), false).toBool();
    m_settings.defaultFont =
        s.value(QStringLiteral("default font"), QStringLiteral("Standart Font: Helvetica")).toString();
    m_settings.antialiasingTextImages = s.value(QStringLiteral("antialiasing_text_images"), true).toBool();
    // Has to come after the hover, antialiasing, mouse time, colour, font and PDF-A values are
    // read, since it hands them to the document. The backup and save-destination settings further
    // down are not among them and can be read later.
    applyEditingSettings();

    // setChecked() emits toggled but not triggered, so the bars' on_action..._triggered slots do
    // not run from here. restoreState() below shows or hides the bars themselves.
    ui->actionStatusbar->setChecked(s.value(QStringLiteral("Show Statusbar"), true).toBool());
    ui->actionMain_Tool_Bar->setChecked(s.value(QStringLiteral("Show Main_Tool_Bar"), true).toBool());
    ui->actionTools_Tool_Bar->setChecked(s.value(QStringLiteral("Show Tools_Tool_Bar"), true).toBool());
    ui->actionFonts_Tool_Bar->setChecked(s.value(QStringLiteral("Show Fonts_Tool_Bar"), true).toBool());

    // With no saved geometry, as on a first run, the window opens maximized.
    const QByteArray geometry = s.value(QStringLiteral("Geometry Main Form")).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    else
        showMaximized();
    // Qt matches the saved layout to the bars by object name, so the bars must already be built
    // and named. The version 0 must equal the one given to saveState(), otherwise Qt refuses the
    // data. An empty array is refused too and leaves the default layout.
    restoreState(s.value(QStringLiteral("Geometry ToolBars")).toByteArray(), 0);

    m_settings.createBackupFile = s.value(QStringLiteral("create_backup_file"), true).toBool();
    m_settings.destinationSaveAs = s.value(QStringLiteral("destination_save_as"), 0).toInt();
    m_settings.strDestinationSaveAs = s.value(QStringLiteral("str_destination_save_as"), docs).toString();
}

// Replaces the whole settings record and passes the editing values on at once. Nothing is stored
// here; that is left to writeSettings().
void MainWindow::setSettings(const ShellSettings& settings)
{
    m_settings = settings;
    applyEditingSettings();
}

// Shared by readSettings() and setSettings(), so a value changed at run time takes the same way to
// the document as one read at start. A new setting that the document must know about belongs here.
void MainWindow::applyEditingSettings()
{
    // The document's setters hand each value to the open pages as well.
    m_document->setSelectOnHover(m_settings.selectedItemHoverMouse);
    m_document->setAntialiasing(m_settings.antialiasingTextImages);
    m_document->setMouseMoveTime(m_settings.mouseMoveTime);
    m_document->setHighlightColors(m_settings.highlightFormColor, m_settings.highlightRequiredFormColor);
    m_document->setDefaultFontName(m_settings.defaultFont);
    // PDF-A is a property of the model, not of the view, so it goes there directly.
    m_document->model()->setPdfA(m_settings.pdfA);
}

// Counterpart of readSettings(). The document and the window must still exist, as the editing
// mode, the action checks and the layout are taken from them.
void MainWindow::writeSettings()
{
    QSettings s;
    s.setValue(QStringLiteral("create_backup_file"), m_settings.createBackupFile);
    s.setValue(QStringLiteral("destination_save_as"), m_settings.destinationSaveAs);
    s.setValue(QStringLiteral("str_destination_save_as"), m_settings.strDestinationSaveAs);

    rememberOwnPasswords();
    PasswordStorage passwords(credentials);
    passwords.save(s, QStringLiteral("pdf_user_pw"), m_offeredUserPassword);
    passwords.save(s, QStringLiteral("pdf_owner_pw"), m_offeredOwnerPassword);

    // Protection is no default: an earlier run's switch is dropped.
    s.remove(QStringLiteral("pdf_protect"));
    // The choices are kept although the switch is dropped, so they are preset again when the user
    // next protects a document.
    s.setValue(QStringLiteral("pdf_protect_print"), m_fileSettings.print);
    s.setValue(QStringLiteral("pdf_protect_edit"), m_fileSettings.edit);
    s.setValue(QStringLiteral("pdf_protect_copy"), m_fileSettings.copy);
    s.setValue(QStringLiteral("pdf_protect_editnotes"), m_fileSettings.editnotes);
    s.setValue(QStringLiteral("pdf_protect_fillandsign"), m_fileSettings.fillandsign);
    s.setValue(QStringLiteral("pdf_protect_accessible"), m_fileSettings.accessible);
    s.setValue(QStringLiteral("pdf_protect_assemble"), m_fileSettings.assemble);
    s.setValue(QStringLiteral("pdf_protect_highprint"), m_fileSettings.highprint);
    s.setValue(QStringLiteral("Highlight_Fields"), m_document->highlightFields());
    // Edit Text is kept as neither, and comes back as Edit Document.
    s.setValue(QStringLiteral("Lock_Fields"), m_document->lockFields());
    // Counts at the next start only if Lock_Fields was stored as true.
    s.setValue(QStringLiteral("text_sesion"), m_document->selectTextMode());
    s.setValue(QStringLiteral("color_images"), m_fileSettings.color_images);
    s.setValue(QStringLiteral("q_jpg_colorImages"), m_fileSettings.jpeg_quality);
    s.setValue(QStringLiteral("jp2_lossless"), m_fileSettings.jp2_lossless);
    s.setValue(QStringLiteral("monochrome_images"), m_fileSettings.monochrome_images);
    // readSettings() does not use this key, so an existing entry is removed rather than carried
    // along.
    s.remove(QStringLiteral("image_file_name"));
    s.setValue(QStringLiteral("export_image_path"), m_settings.exportImagePath);
    s.setValue(QStringLiteral("image_format"), m_settings.imageFormat);
    s.setValue(QStringLiteral("tiff_format"), m_settings.tiffFormat);
    s.setValue(QStringLiteral("jpeg_level"), m_settings.jpegLevel);
    s.setValue(QStringLiteral("savepath"), m_settings.savePath);
    s.setValue(QStringLiteral("openpath"), m_settings.openPath);
    s.setValue(QStringLiteral("openimagepath"), m_settings.openImagePath);
    s.setValue(QStringLiteral("mouse_move_time"), m_settings.mouseMoveTime);
    s.setValue(QStringLiteral("default font"), m_settings.defaultFont);
    s.setValue(QStringLiteral("open_pdf_after_saving"), m_settings.openPdfAfterSaving);
    s.setValue(QStringLiteral("selected_item_hover_mouse"), m_settings.selectedItemHoverMouse);
    s.setValue(QStringLiteral("antialiasing_text_images"), m_settings.antialiasingTextImages);
    // These are the checks of the menu actions, which the visibility slots keep in step with the
    // bars. The bars' real visibility and position are part of saveState() below.
    s.setValue(QStringLiteral("Show Statusbar"), ui->actionStatusbar->isChecked());
    s.setValue(QStringLiteral("Show Main_Tool_Bar"), ui->actionMain_Tool_Bar->isChecked());
    s.setValue(QStringLiteral("Show Tools_Tool_Bar"), ui->actionTools_Tool_Bar->isChecked());
    s.setValue(QStringLiteral("Show Fonts_Tool_Bar"), ui->actionFonts_Tool_Bar->isChecked());
    s.setValue(QStringLiteral("Geometry ToolBars"), saveState(0));
    s.setValue(QStringLiteral("Geometry Main Form"), saveGeometry());
    s.setValue(QStringLiteral("isMaximized"), isMaximized());
    s.setValue(QStringLiteral("check_updates"), m_settings.checkUpdates);
    s.setValue(QStringLiteral("highlight_form_color"), uint(m_settings.highlightFormColor));
    s.setValue(QStringLiteral("highlight_required_form_color"), uint(m_settings.highlightRequiredFormColor));
    s.setValue(QStringLiteral("PDF-A"), m_settings.pdfA);
}
