#pragma once
// "Insert Pages": another PDF file, the range of its pages to take and where
// they go in the open document. Browse, or a name typed into the file name
// field (read when its editing finishes or on OK), counts the file's pages;
// a file that is missing, cannot be read or cannot be counted is refused
// with a message, so OK accepts only a file whose pages are known. The main window runs exec(), then reads getValues and fileName
// after Accepted and imports the pages itself. The dialog keeps the folder
// of the accepted file in the setting "ImportPagesPath".

#include <QDialog>

#include <functional>

namespace Ui {
class ImportPageDialog;
}

class ImportPageDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImportPageDialog(QWidget* parent);
    ~ImportPageDialog() override;

    // from, to: the chosen file's pages (from 1, both included; "All Pages"
    // gives 1 and the page count). position: 1 before the current page, 2
    // after it, 3 before the first page, 4 after the last.
    void getValues(int* from, int* to, int* position) const;

    // Seams for tests. askFileName runs the open dialog from a start folder
    // and returns the chosen name (empty when cancelled); showMessage shows
    // a plain-text message box titled as the dialog; countPages gives a file's page count, -1
    // for a file that is no readable PDF and -2 for one that needs a
    // password. Defaults: QFileDialog, QMessageBox, the PDF loader.
    std::function<QString(const QString& startFolder)> askFileName;
    std::function<void(const QString& text)> showMessage;
    std::function<int(const QString& fileName)> countPages;

    Ui::ImportPageDialog* ui = nullptr;
    // Start folder of the file dialog; the folder of the last counted file
    // followed by "/".
    QString path;
    // -1 until a file was counted, then the last count.
    int pageCount = -1;
    // The last chosen name: from Browse, one ending in ".pdf"; typed, any.
    // Read by the main window.
    QString fileName;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Counts the pages of `name`, now the chosen file, and shows the count
    // or says why the file is refused.
    void countFile(const QString& name);

private slots:
    void pb_browse();
    void fileNameTyped();
    void pb_ok();
    void rb_all();
    void rb_select();
    void valueChangedFrom(int value);
    void valueChangedTo(int value);
};
