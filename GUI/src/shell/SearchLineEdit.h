#pragma once
// A line edit with a magnifier button at its left (a click acts like the
// Return key) and a clear button at its right (shown while there is text;
// a click empties the field and emits ClearText()). Users give it the
// style sheet "QLineEdit {padding: 0 16px;} " to keep the text clear of
// both buttons.

#include <QLineEdit>

class QToolButton;

class SearchLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchLineEdit(QWidget* parent = nullptr);
    ~SearchLineEdit() override;

    QToolButton* clearButton = nullptr;
    QToolButton* searchButton = nullptr;

signals:
    void ClearText();

public slots:
    void updateCloseButton(const QString& text);
    void clearText();
    void ReturnPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
