#include "SearchLineEdit.h"

#include <QStyle>
#include <QToolButton>

SearchLineEdit::SearchLineEdit(QWidget* parent) : QLineEdit(parent)
{
    searchButton = new QToolButton(this);
    searchButton->setStyleSheet(QStringLiteral(
        "QToolButton { border-image: url(:/prefix1/mac/search.png); }"
        "QToolButton:pressed { border-image: url(:/prefix1/mac/search.png); }"));
    searchButton->setFixedSize(14, 14);
    searchButton->setCursor(Qt::ArrowCursor);
    connect(searchButton, &QToolButton::clicked, this, &SearchLineEdit::ReturnPressed);

    clearButton = new QToolButton(this);
    clearButton->setStyleSheet(QStringLiteral(
        "QToolButton { border-image: url(:/prefix1/msoffice/close-icon.png); }"
        "QToolButton:pressed { border-image: url(:/prefix1/msoffice/close-icon.png); }"));
    clearButton->setCursor(Qt::ArrowCursor);
    clearButton->setFixedSize(16, 16);
    clearButton->hide();
    connect(clearButton, &QToolButton::clicked, this, &SearchLineEdit::clearText);

    connect(this, &QLineEdit::textChanged, this, &SearchLineEdit::updateCloseButton);
}

SearchLineEdit::~SearchLineEdit()
{
    delete clearButton;
    delete searchButton;
}

void SearchLineEdit::updateCloseButton(const QString& text)
{
    clearButton->setVisible(!text.isEmpty());
}

void SearchLineEdit::clearText()
{
    clear();
    emit ClearText();
}

void SearchLineEdit::ReturnPressed()
{
    emit returnPressed();
}

void SearchLineEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    clearButton->move(width() - 1 - frame - clearButton->sizeHint().width(), (height() - 16) / 2);
    searchButton->move(frame + 2, (height() - 14) / 2);
}
