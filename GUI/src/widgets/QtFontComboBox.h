#pragma once
// The font chooser: the 14 standard PDF font labels ("Standart Font: ..."),
// a separator at index 14, the system's font families, then names added
// with findOrAddFont (the open document's fonts). Items are plain texts;
// the choice is reported as the chosen text (activatedFont). What a text
// means is for the receiver to decide. GUI thread only.

#include <QFontComboBox>
#include <QString>

class QtFontComboBox : public QFontComboBox {
    Q_OBJECT
public:
    explicit QtFontComboBox(QWidget* parent = nullptr);

    // Rebuilds the list: standard labels, separator, system families.
    void refresh();
    // Appends the 14 labels and the separator at index 14 (for an empty box).
    void fillStandardFonts();
    // Index of the first item with exactly that text; appended when none.
    int findOrAddFont(const QString& name);
    // Selects the first item with exactly that text; otherwise puts the text
    // into the edit field and keeps the current index. Emits nothing.
    void setCurrentFont(const QString& name);
    using QFontComboBox::setCurrentFont;

signals:
    void activatedFont(const QString& fontName);

public slots:
    void emitActivatedFont(const QString& fontName);
};
