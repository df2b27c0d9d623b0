/*
 * Shows the properties of a note in one window and hands them back through reference parameters.
 * setValues() loads the widgets and getValues() reads them again, with no copy kept in between, so
 * the widgets themselves hold the edited state. The mouse handlers share the grab point and the
 * dragging flag to move the window, and showEvent() fades it in.
 */
#include "DialogNotes.h"

#include "QtColorComboBox.h"
#include "ui_DialogNotes.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>

#include <cmath>

DialogNotes::DialogNotes(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags), ui(new Ui::DialogNotes)
{
    ui->setupUi(this);
    colorBox = new QtColorComboBox(ui->groupBox, nullptr, true);
    colorBox->setObjectName(QStringLiteral("colorBox"));
    ui->gridLayout_7->addWidget(colorBox, 0, 1);
    colorBox->setStandardColors();
    colorBox->setColorDialogEnabled(true);
    // Before "More...": the box keeps that entry last.
    colorBox->insertColor(colorBox->colorCount(), QColor(0, 0, 0, 0), QStringLiteral("Transparent"));
    colorBox->show();
    // Each call places its second widget right after its first, so the chain has to be built front
    // to back.
    setTabOrder(ui->tabWidget, ui->text);
    setTabOrder(ui->text, ui->Opacity);
    setTabOrder(ui->Opacity, ui->Author);
    setTabOrder(ui->Author, ui->Subject);
}

DialogNotes::~DialogNotes()
{
    // Deleting the box takes it out of its parent's children, so the later destruction of the
    // group box does not delete it again.
    delete colorBox;
    delete ui;
}

int DialogNotes::opacityPercent(double opacity)
{
    const double percent = opacity * 100.0;
    // Both limits are tested before the cast, so int() never meets a value it cannot hold. 0.125
    // gives 12.5 and so 13.
    if (!(percent > 0.0))  // negative or not a number
        return 0;
    if (percent >= 100.0)
        return 100;
    return int(std::round(percent));
}

void DialogNotes::setValues(const QColor& colour, const QString& text, const QString& author,
                            const QString& subject, double opacity, bool locked, bool colourEditable)
{
    if (!colourEditable)
        colorBox->setEnabled(false);
    colorBox->setCurrentColor(colour);
    ui->Author->setText(author);
    ui->Subject->setText(subject);
    ui->text->setPlainText(text);
    ui->Opacity->setValue(opacityPercent(opacity));
    ui->checkBox->setChecked(locked);
}

void DialogNotes::getValues(QColor& colour, QString& text, QString& author, QString& subject, double& opacity,
                            bool& locked) const
{
    colour = colorBox->currentColor();
    text = ui->text->toPlainText();
    author = ui->Author->text();
    subject = ui->Subject->text();
    opacity = ui->Opacity->value() / 100.0;
    locked = ui->checkBox->isChecked();
}

void DialogNotes::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    pressX = p.x();
    pressY = p.y();
    dragging = true;
    event->accept();
}

void DialogNotes::mouseReleaseEvent(QMouseEvent* event)
{
    dragging = false;
    event->accept();
}

void DialogNotes::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!dragging)
        return;
    const QPoint p = event->position().toPoint();
    // Moving the window brings the pointer back to the grab point in local coordinates, so each
    // event adds only the newest step: grabbed at (10, 10) and now at (15, 12), the window moves
    // by (5, 2).
    move(pos() + QPoint(p.x() - pressX, p.y() - pressY));
}

void DialogNotes::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    setWindowOpacity(0.0);
    // Each showing makes its own animation, which deletes itself at the end; as a child of the
    // dialog it also goes if the dialog is destroyed mid-fade.
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(400);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void DialogNotes::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
