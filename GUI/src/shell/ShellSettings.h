#pragma once
// The program settings the main window holds while it runs: read at start,
// written at exit and after Settings, edited as a whole through
// MainWindow::setSettings (which hands the editing ones to the document).

#include <QRgb>
#include <QString>

struct ShellSettings {
    // Form-field highlight colours.
    QRgb highlightFormColor = 0;
    QRgb highlightRequiredFormColor = 0;
    bool pdfA = false;
    QString defaultFont;
    // How often the update check runs (the Settings dialog's choice).
    int checkUpdates = 1;
    int mouseMoveTime = 100;
    bool openPdfAfterSaving = false;
    bool selectedItemHoverMouse = false;
    bool antialiasingTextImages = true;
    // Save as Image: the proposed file (folder and base name), format,
    // TIFF compression and JPEG quality.
    QString exportImagePath;
    QString imageFormat;
    int tiffFormat = 0;
    int jpegLevel = 80;
    // The folders the file dialogs start in.
    QString savePath;
    QString openPath;
    QString openImagePath;
    bool createBackupFile = true;
    int destinationSaveAs = 0;
    QString strDestinationSaveAs;
};
