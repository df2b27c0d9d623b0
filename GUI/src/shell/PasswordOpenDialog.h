#pragma once
// The small modal prompt for the open password of a protected PDF. It names
// the file, takes the password in a masked line edit and hands it to the
// caller; it neither checks the password nor counts attempts (the opening
// road of the main window does).
//
// `password` is set by OK (only with a non-empty entry, which may be all
// spaces) and emptied by Cancel; Escape and the close button reject without
// touching it, so read it only after exec() returned Accepted. The entry is
// never logged or stored.

#include <QDialog>
#include <QString>

namespace Ui {
class PasswordOpenDialog;
}

class PasswordOpenDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordOpenDialog(QWidget* parent);
    ~PasswordOpenDialog() override;

    // The message line above the explanation: the file meant.
    void setText(const QString& text);
    // After a password that did not open the file, the explanation says it
    // was not accepted; otherwise it asks for the password.
    void setRefused(bool refused);

    QString password;
    Ui::PasswordOpenDialog* ui = nullptr;

public slots:
    void pushButton_OK();
    void pushButton_Cancel();
};
