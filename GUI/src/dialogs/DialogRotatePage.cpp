/*
 * Collects a turn direction and the pages it applies to. setPages sets the limits, the radio
 * button slot enables or disables the range boxes, and the two value slots keep the range ordered
 * by moving the other box. getValues then returns the list position and fills in the range.
 */
#include "DialogRotatePage.h"

#include "PageRangeSpins.h"

#include "ui_DialogRotatePage.h"

#include <QEvent>

DialogRotatePage::DialogRotatePage(QWidget* parent) : QDialog(parent), ui(new Ui::DialogRotatePage)
{
    ui->setupUi(this);
    pageRangeWholeNumbers(ui->sp_from, ui->sp_to);
    connect(ui->sp_from, qOverload<int>(&QSpinBox::valueChanged), this, &DialogRotatePage::valueChangedFrom);
    connect(ui->sp_to, qOverload<int>(&QSpinBox::valueChanged), this, &DialogRotatePage::valueChangedTo);
    connect(ui->rb_select, &QRadioButton::toggled, this, &DialogRotatePage::rb_stateChanged);
    connect(ui->rb_current, &QRadioButton::toggled, this, &DialogRotatePage::rb_stateChanged);
}

DialogRotatePage::~DialogRotatePage()
{
    delete ui;
}

void DialogRotatePage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi sets the list texts again; the list goes back to its first entry.
        ui->retranslateUi(this);
        ui->comboBox->setCurrentIndex(0);
    }
}

// The current page is ignored, since the range starts as the whole document. The upper box is set
// first, so valueChangedFrom finds it already at or above 1.
void DialogRotatePage::setPages(int, int pageCount)
{
    ui->sp_to->setMaximum(pageCount);
    ui->sp_to->setValue(pageCount);
    ui->sp_from->setMaximum(pageCount);
    ui->sp_from->setValue(1);
}

int DialogRotatePage::getValues(int& from, int& to) const
{
    if (ui->rb_current->isChecked()) {
        from = -1;
        to = -1;
    } else {
        from = ui->sp_from->value();
        to = ui->sp_to->value();
    }
    // The position in the list is the answer, not its text: translating the entries is harmless,
    // but reordering them in the form would change the direction returned.
    return ui->comboBox->currentIndex();
}

void DialogRotatePage::rb_stateChanged(bool)
{
    // Tests rb_current, as getValues does, so the boxes are enabled exactly when their values will
    // be used.
    const bool range = !ui->rb_current->isChecked();
    ui->sp_from->setEnabled(range);
    ui->sp_to->setEnabled(range);
}

void DialogRotatePage::valueChangedFrom(int value)
{
    if (ui->sp_to->value() < value)
        ui->sp_to->setValue(value);
}

void DialogRotatePage::valueChangedTo(int value)
{
    // Moving the last page from 8 to 2 while the first is 5 sets the first to 2. The resulting
    // valueChangedFrom call sees equal values and stops.
    if (ui->sp_from->value() > value)
        ui->sp_from->setValue(value);
}
