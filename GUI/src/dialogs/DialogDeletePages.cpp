/*
 * Turns three radio buttons and two spin boxes into one pair of numbers saying which pages to
 * delete. setPages loads the limits and starting values, the slots keep the two boxes ordered and
 * enabled while the user edits, and getPageRange encodes the result, with negative pairs for the
 * choices that are not a range.
 */
#include "DialogDeletePages.h"

#include "PageRangeSpins.h"

#include "ui_DialogDeletePages.h"

#include <QEvent>
#include <QStringList>

DialogDeletePages::DialogDeletePages(QWidget* parent) : QDialog(parent), ui(new Ui::DialogDeletePages)
{
    ui->setupUi(this);
    pageRangeWholeNumbers(ui->sp_from, ui->sp_to);
    connect(ui->sp_from, qOverload<int>(&QSpinBox::valueChanged), this, &DialogDeletePages::valueChangedFrom);
    connect(ui->sp_to, qOverload<int>(&QSpinBox::valueChanged), this, &DialogDeletePages::valueChangedTo);
    // Switching buttons emits toggled from the one going off as well as the one going on, so the
    // slot reads rb_select itself and ignores its argument.
    connect(ui->rb_select_2, &QRadioButton::toggled, this, &DialogDeletePages::rb_stateChanged);
    connect(ui->rb_select, &QRadioButton::toggled, this, &DialogDeletePages::rb_stateChanged);
    connect(ui->rb_current, &QRadioButton::toggled, this, &DialogDeletePages::rb_stateChanged);
}

DialogDeletePages::~DialogDeletePages()
{
    delete ui;
}

void DialogDeletePages::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void DialogDeletePages::setPages(int current, int count, const QList<int>& selectedPages)
{
    // The upper box is widened and set first. Otherwise valueChangedFrom could push page 250 into
    // a box still limited to a lower number, and valueChangedTo would then pull the first page
    // back down.
    ui->sp_to->setMaximum(count);
    ui->sp_to->setValue(current);
    ui->sp_from->setMaximum(count);
    ui->sp_from->setValue(current);
    if (selectedPages.size() < 2) {
        ui->rb_current->setChecked(true);
        return;
    }
    QStringList numbers;
    for (int index : selectedPages)
        numbers << QString::number(index + 1);
    ui->rb_select_2->setText(ui->rb_select_2->text() + QStringLiteral("( ") + numbers.join(QStringLiteral(", ")) +
                             QStringLiteral(" )"));
}

void DialogDeletePages::getPageRange(int* from, int* to) const
{
    if (ui->rb_current->isChecked()) {
        *from = -1;
        *to = -1;
    } else if (ui->rb_select->isChecked()) {
        *from = ui->sp_from->value();
        *to = ui->sp_to->value();
    } else {
        *from = -2;
        *to = -2;
    }
}

void DialogDeletePages::rb_stateChanged(bool)
{
    const bool range = ui->rb_select->isChecked();
    ui->sp_from->setEnabled(range);
    ui->sp_to->setEnabled(range);
}

void DialogDeletePages::valueChangedFrom(int value)
{
    // From 3 to 5, typing 7 in the first box sets the second to 7; its slot then finds 7 > 7
    // false, so the two slots do not chase each other.
    if (ui->sp_to->value() < value)
        ui->sp_to->setValue(value);
}

void DialogDeletePages::valueChangedTo(int value)
{
    if (ui->sp_from->value() > value)
        ui->sp_from->setValue(value);
}
