#pragma once
// "Settings": the user's preferences in five tabs (System, Forms, Editing,
// Language, Update). The dialog edits copies: the main window hands the
// values in (setValues, setColors), runs exec() and reads them back
// (getValues, getColors) after Accepted; it applies and stores them
// itself. The one value the dialog stores on its own is the interface
// language, the setting "lang", written on OK.
//
// "lang" is only ever one of the codes of the language list or "default"
// (the built-in texts): it names a translation file, so a saved value that
// is none of them is read as "default".

#include <QDialog>
#include <QRgb>

#include <functional>

namespace Ui {
class MainOptionsDlg;
}
class QtColorComboBox;
class QtFontComboBox;

class MainOptions : public QDialog {
    Q_OBJECT
public:
    explicit MainOptions(QWidget* parent);
    ~MainOptions() override;

    // In order: move/resize delay (ms), open after saving, select on hover,
    // smoothing, update-check mode (0 never, 1 weekly, 2 monthly), PDF/A,
    // default font, create backup, Save As destination (0 last folder, 1
    // the document's folder, 2 the folder below), Save As folder.
    void setValues(int mouseMoveTime, bool openAfterSaving, bool selectOnHover, bool smoothing, int checkUpdates,
                   bool pdfA, const QString& defaultFont, bool createBackup, int destination,
                   const QString& destinationFolder);
    void getValues(int* mouseMoveTime, bool* openAfterSaving, bool* selectOnHover, bool* smoothing, int* checkUpdates,
                   bool* pdfA, QString* defaultFont, bool* createBackup, int* destination,
                   QString* destinationFolder);
    // The form-field highlight colours; handed back opaque.
    void setColors(QRgb highlight, QRgb requiredHighlight);
    void getColors(QRgb* highlight, QRgb* requiredHighlight) const;

    // The codes of the language list, entries 1 to 40 (entry 0 is "default").
    static const QStringList& languageCodes();
    // Whether code may name a translation: one of languageCodes().
    static bool isLanguageCode(const QString& code);

    // Seam for tests: asks for a folder from a start folder; empty when
    // cancelled. Default: the platform's folder dialog.
    std::function<QString(const QString& startFolder)> askFolder;

    Ui::MainOptionsDlg* ui = nullptr;
    // The two colour boxes list the 17 standard colours and "More..."; a
    // colour handed in that is none of them is added at the top under its
    // #rrggbb name. Owned.
    QtColorComboBox* highlightColorBox = nullptr;
    QtColorComboBox* requiredColorBox = nullptr;
    // The standard font labels, then the system's families. Owned.
    QtFontComboBox* defaultFontBox = nullptr;
    // The language code OK writes to "lang".
    QString languageCode;

private slots:
    void cb_destination(int index);
    void tb_browse(bool checked);
    void LangcurrentIndexChanged(int index);
    void buttonBox_accepted();

private:
    void fillLanguages();
    void selectSavedLanguage();

    bool m_openAfterSaving = false;
    bool m_selectOnHover = false;
    bool m_smoothing = true;
    QString m_destinationFolder;
    QRgb m_highlight = qRgb(255, 224, 15);
    QRgb m_requiredHighlight = qRgb(255, 0, 0);
};
