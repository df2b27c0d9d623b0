#include "PageLayoutDialog.h"

#include "PageRangeSpins.h"

#include "ui_PageLayoutDialog.h"

#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// The value a box shows for v (rounded to its decimals, held in its range).
double shownValue(const QDoubleSpinBox* box, double v)
{
    const double scale = std::pow(10.0, box->decimals());
    return std::clamp(std::round(v * scale) / scale, box->minimum(), box->maximum());
}

// The box's value, or the value it was given when it still shows that.
double keptValue(const QDoubleSpinBox* box, double given)
{
    return box->value() == shownValue(box, given) ? given : box->value();
}

} // namespace

PageLayoutDialog::PageLayoutDialog(QWidget* parent) : QDialog(parent), ui(new Ui::PageLayoutDialog)
{
    ui->setupUi(this);
    pageRangeWholeNumbers(ui->sp_from, ui->sp_to);
    connect(ui->dialogButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->sp_from, qOverload<int>(&QSpinBox::valueChanged), this, &PageLayoutDialog::valueChangedFrom);
    connect(ui->sp_to, qOverload<int>(&QSpinBox::valueChanged), this, &PageLayoutDialog::valueChangedTo);
    connect(ui->rb_current, &QRadioButton::clicked, this, &PageLayoutDialog::rb_current);
    connect(ui->rb_select, &QRadioButton::clicked, this, &PageLayoutDialog::rb_select);
    connect(ui->rb_all, &QRadioButton::clicked, this, &PageLayoutDialog::rb_all);
    connect(ui->groupBox_2, &QGroupBox::toggled, this, &PageLayoutDialog::contentsChanged);
    for (QDoubleSpinBox* edge : {ui->spinBox, ui->spinBox_2, ui->spinBox_3, ui->spinBox_4})
        connect(edge, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &PageLayoutDialog::contentsChanged);
}

PageLayoutDialog::~PageLayoutDialog()
{
    delete ui;
}

void PageLayoutDialog::setLayout(const double& width, const double& height, const float* box, int pageCount)
{
    m_width = width;
    m_height = height;
    std::copy(box, box + 4, m_box);
    ui->sp_width->setValue(width);
    ui->sp_height->setValue(height);
    ui->spinBox->setValue(box[0]);
    ui->spinBox_2->setValue(box[1]);
    ui->spinBox_3->setValue(box[2]);
    ui->spinBox_4->setValue(box[3]);
    const bool empty = box[0] == box[2] && box[1] == box[3];
    // The box is held in floats: the whole page is the size as a float.
    const bool wholePage = box[0] == 0 && box[1] == 0 && box[2] == float(width) && box[3] == float(height);
    if (!empty && !wholePage)
        ui->groupBox_2->setChecked(true);
    ui->sp_to->setMaximum(pageCount);
    ui->sp_to->setValue(pageCount);
    ui->sp_from->setMaximum(pageCount);
    ui->sp_from->setValue(1);
    ui->sp_to->setEnabled(false);
    ui->sp_from->setEnabled(false);
    contentsChanged();
}

bool PageLayoutDialog::getLayout(double& width, double& height, float* box) const
{
    width = keptValue(ui->sp_width, m_width);
    height = keptValue(ui->sp_height, m_height);
    if (ui->groupBox_2->isChecked()) {
        const QDoubleSpinBox* edges[4] = {ui->spinBox, ui->spinBox_2, ui->spinBox_3, ui->spinBox_4};
        for (int i = 0; i < 4; ++i)
            box[i] = float(keptValue(edges[i], m_box[i]));
    } else {
        box[0] = 0;
        box[1] = 0;
        box[2] = float(width);
        box[3] = float(height);
    }
    return ui->rb_current->isChecked();
}

bool PageLayoutDialog::getPageRange(int& from, int& to) const
{
    from = ui->sp_from->value();
    to = ui->sp_to->value();
    return ui->rb_current->isChecked();
}

void PageLayoutDialog::rb_all()
{
    pageRangeAll(ui->sp_from, ui->sp_to);
}

void PageLayoutDialog::rb_current()
{
    pageRangeEditable(ui->sp_from, ui->sp_to, false);
}

void PageLayoutDialog::rb_select()
{
    pageRangeEditable(ui->sp_from, ui->sp_to);
}

void PageLayoutDialog::valueChangedFrom(int value)
{
    pageRangeFromChanged(ui->sp_from, ui->sp_to, value);
}

void PageLayoutDialog::valueChangedTo(int value)
{
    pageRangeToChanged(ui->sp_from, ui->sp_to, value);
}

void PageLayoutDialog::contentsChanged()
{
    const bool empty = ui->groupBox_2->isChecked() && (ui->spinBox_3->value() <= ui->spinBox->value() ||
                                                       ui->spinBox_4->value() <= ui->spinBox_2->value());
    ui->dialogButtonBox->button(QDialogButtonBox::Ok)->setEnabled(!empty);
}
