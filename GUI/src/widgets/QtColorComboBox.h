#pragma once
// A combo box of colours: each item a 12 x 12 swatch with an optional name
// and the colour as item data (Qt::UserRole). It offers the 17 standard
// colours and an optional last entry "More..." that opens the colour dialog
// and adds the chosen colour as a numbered user colour. It reports choices
// as colours (activated(QColor), highlighted(QColor)) rather than indexes.
//
// Invariant: the colour items are 0 .. colorCount() - 1; "More...", when
// enabled, is always the last item. GUI thread only.

#include <QColor>
#include <QComboBox>

#include <functional>

class QtColorComboBox : public QComboBox {
    Q_OBJECT
public:
    // name is ignored (kept for the callers that pass one); with showNames
    // false every item shows its swatch only.
    explicit QtColorComboBox(QWidget* parent = nullptr, const char* name = nullptr, bool showNames = true);

    int colorCount() const;
    // The colour of item index; invalid for "More...", for an item without a
    // colour and for an index out of range.
    QColor color(int index) const;
    // Inserts a colour item. With "More..." present an index past the
    // colours is pulled in front of the last colour (callers append with
    // index colorCount()). The name "Transparent" paints a white swatch.
    void insertColor(int index, const QColor& color, const QString& name);
    // Appends the 17 standard colours after the existing items.
    void setStandardColors();
    // Adds or removes the "More..." entry.
    void setColorDialogEnabled(bool enabled = true);
    // Selects the first item of that colour, inserting it at the top when
    // none has it; emits no activated signal.
    void setCurrentColor(const QColor& color);
    // Invalid when there is no current item or "More..." is current.
    QColor currentColor() const;
    QSize sizeHint() const override;

    // How "More..." asks for a colour: the default runs QColorDialog from
    // white; an invalid colour means the user cancelled. Tests replace it.
    std::function<QColor()> pickColor;

signals:
    void activated(const QColor& color);
    void highlighted(const QColor& color);

public slots:
    void emitActivatedColor(int index);
    void emitHighlightedColor(int index);

private:
    bool showNames;
    QColor lastActivated;
    int numUserColors = 0;
    bool colorDialogEnabled = false;
    // The last colour item that was current: a cancelled "More..." goes back
    // to it.
    int lastColorIndex = -1;
};
