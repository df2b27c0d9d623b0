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
//
// A protected document keeps its protection: the Security tab shows it with
// the file's encryption method (showFileProtection). Opened with its user
// password only, it is locked as well (lockProtection): it cannot be
// changed until the user gives the owner password ("Owner Password...");
// a wrong one is refused with a message, and so is a change tried before.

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

    // Says on the Security tab that it shows the opened file's protection,
    // encrypted by `method` (call after setValues).
    void showFileProtection(const QString& method);
    // Locks the Security tab (call after setValues): its settings change
    // only after a password that isOwnerPassword accepts was given.
    void lockProtection(std::function<bool(const QString&)> isOwnerPassword);
    // False while the tab is locked; true without a lock or once the owner
    // password was given (`values.owner_pw` then holds it).
    bool protectionUnlocked() const { return !m_isOwnerPassword; }

    // Seam for tests: shows a plain-text message (default: a message box).
    std::function<void(const QString& text)> showMessage;
    // Seam for tests: asks for the owner password (default: a password
    // input box); an empty result is a cancel.
    std::function<QString()> askOwnerPassword;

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

private slots:
    void pb_owner_password();

private:
    void setPageModeByName();
    void showProtectionLock();
    // The Security tab into the record; false (with a message) when its
    // choice cannot be saved.
    bool readSecurity();
    void setTexts();
    bool m_passwordsShown = false;
    // Set while the protection is locked.
    std::function<bool(const QString&)> m_isOwnerPassword;
    // The file's encryption method while its protection is shown; empty
    // for the window's own choice.
    QString m_fileMethod;
    class QLabel* m_lockNote = nullptr;
    class QPushButton* m_unlockButton = nullptr;
};
