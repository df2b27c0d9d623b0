#pragma once
// "Export to Image": the target file name, the page range, the format (BMP,
// PNG, JPEG, TIFF), the TIFF compression and multi-page choice, the JPEG
// quality and the resolution, with the pixel size the current page will
// have (page points x dpi / 72, the same size the export writes).
//
// The dialog only collects values: the main window fills it (setPageCount,
// setValues, setPageWidth, then setPageHeight), runs exec() and reads the
// getters and `dpi` after Accepted. It writes no file and no setting; "Save"
// makes the file's folder when it is missing and checks that the named file
// can be written, saying why when it cannot.

#include <QDialog>
#include <QString>

namespace Ui {
class SaveImageDialog;
}

class SaveImageDialog : public QDialog {
    Q_OBJECT
public:
    explicit SaveImageDialog(QWidget* parent);
    ~SaveImageDialog() override;

    void setPageCount(int count);
    // Restores the last choices; an empty or unknown format selects TIFF.
    void setValues(const QString& fileName, const QString& format, int tiffCompression, int jpegQuality);
    // The current page's size as shown, in points (fractions kept: A4 is
    // 595.28 x 841.89, 2480 x 3508 pixels at 300 dpi).
    void setPageWidth(double width);
    // Also recomputes both pixel sizes, so it comes after setPageWidth.
    void setPageHeight(double height);

    QString fileName() const;
    QString format() const { return currentFormat; }
    // Pages counted from 1; "All Pages" gives 1 to the page count.
    void getPageRange(int& from, int& to) const;
    int tiffCompression() const;
    int jpegQuality() const;
    bool isMultiPage() const;

    // The chosen resolution in dots per inch.
    int dpi = 300;

public slots:
    void pb_filename();
    void dpi_currentIndexChanged(const QString& text);
    void tif_currentIndexChanged(int index);
    void rb_bmp();
    void rb_all();
    void rb_select();
    void rb_jpg();
    void rb_png();
    void rb_tif();
    void pb_ok();
    void valueChangedFrom(int value);
    void valueChangedTo(int value);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Makes the folder `name` lies in when it is missing; false, with the
    // cause in reason, when it cannot be made.
    static bool makeFolderOf(const QString& name, QString* reason);
    void showPixelSize();
    void setJpegQualityOn(bool on);
    void setTiffOptionsOn(bool on);
    void setMultiPage(bool on);

    Ui::SaveImageDialog* ui;
    QString currentFormat;
    double pageWidth = 0;
    double pageHeight = 0;
};
