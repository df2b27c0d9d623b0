#include "PasswordOpenDialog.h"

#include "ui_PasswordOpenDialog.h"

#include <QLineEdit>

PasswordOpenDialog::PasswordOpenDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::PasswordOpenDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &PasswordOpenDialog::pushButton_Cancel);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &PasswordOpenDialog::pushButton_OK);
    ui->lineEdit->setEchoMode(QLineEdit::Password);
}

PasswordOpenDialog::~PasswordOpenDialog()
{
    delete ui;
}

void PasswordOpenDialog::setText(const QString& text)
{
    ui->label_2->setText(text);
}

void PasswordOpenDialog::setRefused(bool refused)
{
    ui->label_3->setText(refused ? tr("The password was not accepted. Please enter the Document Open Password "
                                      "again.")
                                 : tr("The file is protected. Please enter a Document Open Password"));
}

void PasswordOpenDialog::pushButton_OK()
{
    // An empty entry cannot be submitted: the dialog stays open.
    const QString entry = ui->lineEdit->text();
    if (entry.isEmpty())
        return;
    password = entry;
    accept();
}

void PasswordOpenDialog::pushButton_Cancel()
{
    password.clear();
    reject();
}
