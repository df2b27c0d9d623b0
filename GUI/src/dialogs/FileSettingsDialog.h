#pragma once
// "Document Properties": the open document's information strings, password
// protection with its permissions, the initial view, the image compression
// of saved files and the list of the document's fonts. The dialog works on
// its own copy of the record: the main window puts it in (setValues), adds
// the fonts (addFontItem), runs exec() and takes `values` back whole after
// Accepted. It reads and writes no setting.
//
// Passwords: setValues shows the record's passwords only when the caller
// says they were typed in this session; otherwise the fields start empty
// (a stored password is never put on screen, so "Show chars" cannot reveal
// it), and a field left empty keeps the record's password on OK.
// "Password Encryption" without any password is refused with a message:
// such a file would be saved unencrypted.

#include "FileSettings.h"

#include <QDialog>

#include <functional>

namespace Ui {
class FileSettings;
}

class FileSettings : public QDialog {
    Q_OBJECT
public:
    explicit FileSettings(QWidget* parent);
    ~FileSettings() override;

    void setValues(const file_settings_t& record, bool showPasswords);
    // A font entry with two lines under it.
    void addFontItem(const QString& name, const QString& firstLine, const QString& secondLine);

    // Seam for tests: shows a plain-text message (default: a message box).
    std::function<void(const QString& text)> showMessage;

    Ui::FileSettings* ui = nullptr;
    // The dialog's copy of the record; complete after Accepted.
    file_settings_t values;

    // The page-mode names of the "Initial View" list, in list order.
    static QStringList pageModeNames();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void pb_ok();
    void ch_showchars_pw(bool checked);
    void cb_security_currentIndexChanged(int index);
    void cb_pageMode_currentIndexChanged(int index);
    void cb_colorImages_currentIndexChanged(int index);
    void cb_monochromeImages_currentIndexChanged(int index);
    void sp_valueChanged(int value);
    void tabCurrentChanged(int index);

private:
    void setPageModeByName();
    void setTexts();
    bool m_passwordsShown = false;
};
