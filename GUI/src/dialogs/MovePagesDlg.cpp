#include "MovePagesDlg.h"

#include "PageRangeSpins.h"

#include "ui_MovePagesDlg.h"

#include <QEvent>

MovePagesDlg::MovePagesDlg(QWidget* parent) : QDialog(parent), ui(new Ui::MovePagesDlg)
{
    ui->setupUi(this);
    pageRangeWholeNumbers(ui->sp_from, ui->sp_to);
    ui->sp_to_2->setKeyboardTracking(false);
    connect(ui->sp_from, qOverload<int>(&QSpinBox::valueChanged), this, &MovePagesDlg::valueChangedFrom);
    connect(ui->sp_to, qOverload<int>(&QSpinBox::valueChanged), this, &MovePagesDlg::valueChangedTo);
    connect(ui->rb_select, &QRadioButton::toggled, this, &MovePagesDlg::rb_stateChanged);
    connect(ui->rb_current, &QRadioButton::toggled, this, &MovePagesDlg::rb_stateChanged);
    connect(ui->rb_page, &QRadioButton::toggled, this, &MovePagesDlg::rb_page);
    connect(ui->rb_first, &QRadioButton::toggled, this, &MovePagesDlg::rb_first);
    connect(ui->rb_last, &QRadioButton::toggled, this, &MovePagesDlg::rb_last);
}

MovePagesDlg::~MovePagesDlg()
{
    delete ui;
}

void MovePagesDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void MovePagesDlg::setPages(int current, int count)
{
    ui->sp_to->setMaximum(count);
    ui->sp_to_2->setMaximum(count);
    ui->sp_to->setValue(current);
    ui->sp_from->setMaximum(count);
    ui->sp_from->setValue(current);
}

void MovePagesDlg::getValues(int* from, int* to, int* destination) const
{
    if (ui->rb_current->isChecked()) {
        *from = -1;
        *to = -1;
    } else {
        *from = ui->sp_from->value();
        *to = ui->sp_to->value();
    }
    if (ui->rb_page->isChecked())
        *destination = ui->sp_to_2->value();
    else if (ui->rb_last->isChecked())
        *destination = ui->sp_to_2->maximum();
    else
        *destination = 1;
}

void MovePagesDlg::valueChangedFrom(int value)
{
    if (ui->sp_to->value() < value)
        ui->sp_to->setValue(value);
}

void MovePagesDlg::valueChangedTo(int value)
{
    if (ui->sp_from->value() > value)
        ui->sp_from->setValue(value);
}

void MovePagesDlg::rb_stateChanged(bool)
{
    const bool range = !ui->rb_current->isChecked();
    ui->sp_from->setEnabled(range);
    ui->sp_to->setEnabled(range);
}

void MovePagesDlg::rb_page(bool)
{
    ui->sp_to_2->setEnabled(true);
}

void MovePagesDlg::rb_first(bool)
{
    ui->sp_to_2->setEnabled(false);
}

void MovePagesDlg::rb_last(bool)
{
    ui->sp_to_2->setEnabled(false);
}
