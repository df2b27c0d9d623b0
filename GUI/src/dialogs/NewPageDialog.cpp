#include "NewPageDialog.h"

#include "ui_NewPageDialog.h"

#include <QPushButton>

namespace {

constexpr int kCustomSize = 11;

// Portrait sizes of A0 to A10 in whole points, as the list offers them.
constexpr int kSizes[11][2] = {{2384, 3371}, {1684, 2384}, {1191, 1684}, {842, 1191}, {595, 842}, {420, 595},
                               {298, 420},   {210, 298},   {147, 210},   {105, 147},  {74, 105}};

} // namespace

NewPageDialog::NewPageDialog(QWidget* parent) : QDialog(parent), ui(new Ui::NewPageDialog)
{
    ui->setupUi(this);
    updating = false;
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &NewPageDialog::pb_ok);
    connect(ui->cb_orientation, qOverload<int>(&QComboBox::currentIndexChanged), this, &NewPageDialog::cb_orientation);
    connect(ui->cb_pageSize, qOverload<int>(&QComboBox::currentIndexChanged), this, &NewPageDialog::cb_pageSize);
    connect(ui->sp_width, qOverload<int>(&QSpinBox::valueChanged), this, &NewPageDialog::valueChange);
    connect(ui->sp_height, qOverload<int>(&QSpinBox::valueChanged), this, &NewPageDialog::valueChange);
    connect(ui->groupBox_2, &QGroupBox::toggled, this, &NewPageDialog::contentsChanged);
    for (QSpinBox* edge : {ui->spinBox, ui->spinBox_2, ui->spinBox_3, ui->spinBox_4})
        connect(edge, qOverload<int>(&QSpinBox::valueChanged), this, &NewPageDialog::contentsChanged);
}

NewPageDialog::~NewPageDialog()
{
    delete ui;
}

bool NewPageDialog::standardSize(int index, int* width, int* height)
{
    if (index < 0 || index >= kCustomSize)
        return false;
    *width = kSizes[index][0];
    *height = kSizes[index][1];
    return true;
}

void NewPageDialog::hidePosition()
{
    ui->groupBox_position->hide();
}

void NewPageDialog::applyPageSize()
{
    updating = true;
    int w = 0, h = 0;
    if (!standardSize(ui->cb_pageSize->currentIndex(), &w, &h)) {
        ui->cb_orientation->setCurrentIndex(-1);
        ui->cb_orientation->setEnabled(false);
        updating = false;
        return;
    }
    if (ui->cb_orientation->currentIndex() == 1)
        std::swap(w, h);
    ui->sp_width->setValue(w);
    ui->sp_height->setValue(h);
    updating = false;
}

void NewPageDialog::cb_pageSize(int)
{
    if (updating)
        return;
    updating = true;
    ui->cb_orientation->setEnabled(true);
    if (ui->cb_orientation->currentIndex() == -1)
        ui->cb_orientation->setCurrentIndex(0);
    updating = false;
    applyPageSize();
}

void NewPageDialog::cb_orientation(int)
{
    if (!updating)
        applyPageSize();
}

void NewPageDialog::valueChange(int)
{
    if (updating)
        return;
    ui->cb_pageSize->setCurrentIndex(kCustomSize);
    ui->cb_orientation->setCurrentIndex(-1);
    ui->cb_orientation->setEnabled(false);
}

void NewPageDialog::contentsChanged()
{
    const bool empty = ui->groupBox_2->isChecked() &&
                       (ui->spinBox_3->value() <= ui->spinBox->value() || ui->spinBox_4->value() <= ui->spinBox_2->value());
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!empty);
}

void NewPageDialog::pb_ok()
{
    accept();
}

void NewPageDialog::getDocumentValues(int& width, int& height, int& count, QRect& contents) const
{
    width = ui->sp_width->value();
    height = ui->sp_height->value();
    if (ui->groupBox_2->isChecked())
        contents = QRect(ui->spinBox->value(), ui->spinBox_2->value(), ui->spinBox_3->value(), ui->spinBox_4->value());
    else
        contents = QRect(0, 0, width, height);
    count = ui->sp_num_pages->value();
}

void NewPageDialog::getValues(int& position, int& width, int& height, QRect& contents, int& count) const
{
    if (ui->radioButton_1->isChecked())
        position = 1;
    else if (ui->radioButton_2->isChecked())
        position = 2;
    else if (ui->radioButton_3->isChecked())
        position = 3;
    else
        position = 4;
    getDocumentValues(width, height, count, contents);
}
