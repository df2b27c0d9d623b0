// The Settings command: the preferences dialog edits a copy of the
// window's settings; on OK it comes back whole, is applied to the
// document and its pages, every setting is written, and the interface
// translation named by "lang" is loaded anew.

#include "MainOptions.h"
#include "MainWindow.h"
#include "Startup.h"

void MainWindow::on_actionPreferences_triggered(bool)
{
    MainOptions dialog(nullptr);
    ShellSettings edited = m_settings;
    dialog.setValues(edited.mouseMoveTime, edited.openPdfAfterSaving, edited.selectedItemHoverMouse,
                     edited.antialiasingTextImages, edited.checkUpdates, edited.pdfA, edited.defaultFont,
                     edited.createBackupFile, edited.destinationSaveAs, edited.strDestinationSaveAs);
    dialog.setColors(edited.highlightFormColor, edited.highlightRequiredFormColor);
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    dialog.getValues(&edited.mouseMoveTime, &edited.openPdfAfterSaving, &edited.selectedItemHoverMouse,
                     &edited.antialiasingTextImages, &edited.checkUpdates, &edited.pdfA, &edited.defaultFont,
                     &edited.createBackupFile, &edited.destinationSaveAs, &edited.strDestinationSaveAs);
    dialog.getColors(&edited.highlightFormColor, &edited.highlightRequiredFormColor);
    setSettings(edited);
    writeSettings();
    loadTranslation(appTranslator(), programDir);
}
