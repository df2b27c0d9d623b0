// The Settings command: the preferences dialog edits copies of the
// window's settings members; on OK they come back, are applied to the
// document and its pages, every setting is written, and the interface
// translation named by "lang" is loaded anew.

#include "MainOptions.h"
#include "MainWindow.h"
#include "Startup.h"

void MainWindow::on_actionPreferences_triggered(bool)
{
    MainOptions dialog(nullptr);
    dialog.setValues(mouseMoveTime, openPdfAfterSaving, selectedItemHoverMouse, antialiasingTextImages, checkUpdates,
                     pdfA, defaultFont, createBackupFile, destinationSaveAs, strDestinationSaveAs);
    dialog.setColors(highlightFormColor, highlightRequiredFormColor);
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    dialog.getValues(&mouseMoveTime, &openPdfAfterSaving, &selectedItemHoverMouse, &antialiasingTextImages,
                     &checkUpdates, &pdfA, &defaultFont, &createBackupFile, &destinationSaveAs,
                     &strDestinationSaveAs);
    dialog.getColors(&highlightFormColor, &highlightRequiredFormColor);
    applyEditingSettings();
    writeSettings();
    loadTranslation(appTranslator(), programDir);
}
