#pragma once
// "Extract Pages": the PDF file to write and which pages of the open
// document go into it: the current page, or a range, written as one file
// or as one file per page. The main window calls setPageCount, runs exec()
// and reads getValues after Accepted; it writes the files itself. The
// dialog makes sure the named file can be written before it closes, and
// keeps the folder of the accepted file in the setting "ExportPagesPath".

#include <QDialog>

#include <functional>

namespace Ui {
class ExportPageDialog;
}

class ExportPageDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportPageDialog(QWidget* parent);
    ~ExportPageDialog() override;

    // The range boxes get the maximum and value count, the first 1; both
    // disabled ("Current Page").
    void setPageCount(int count);
    // fileName: the field's text; from, to: the range (from 1, both
    // included); singleFile: "one file per page" is ticked. Returns true
    // for "Current Page" (the range and singleFile then do not count).
    bool getValues(QString* fileName, int* from, int* to, bool* singleFile) const;

    // Seams for tests. askFileName runs the save dialog from a start folder
    // and returns the chosen name (empty when cancelled); showMessage shows
    // a message box with plain text. Defaults: QFileDialog, QMessageBox.
    std::function<QString(const QString& startFolder)> askFileName;
    std::function<void(const QString& text)> showMessage;

    Ui::ExportPageDialog* ui = nullptr;
    // Start folder of the save dialog, ending in "/".
    QString path;

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void pb_browse();
    void pb_ok();
    void rb_current();
    void rb_select();
    void valueChangedFrom(int value);
    void valueChangedTo(int value);

private:
    void cannotSave(const QString& name);
};
