/*
 * Maps the base class's item indexes to colours. The base signals for a choice or a hover enter
 * the two emit slots, which look up the colour and send it on; choosing "More..." first runs
 * pickColor and inserts the result. Nearly everything leans on colorCount() to tell colours from
 * "More...", so that entry has to stay last.
 */
#include "QtColorComboBox.h"

#include <QColorDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionComboBox>

QtColorComboBox::QtColorComboBox(QWidget* parent, const char*, bool showNames)
    : QComboBox(parent), showNames(showNames)
{
    pickColor = [] { return QColorDialog::getColor(Qt::white, nullptr); };
    connect(this, qOverload<int>(&QComboBox::activated), this, &QtColorComboBox::emitActivatedColor);
    connect(this, qOverload<int>(&QComboBox::highlighted), this, &QtColorComboBox::emitHighlightedColor);
    // Choosing "More..." changes the current index before activated arrives. The range check skips
    // that index, so lastColorIndex still names the colour shown before.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < colorCount())
            lastColorIndex = index;
    });
}

int QtColorComboBox::colorCount() const
{
    return colorDialogEnabled ? count() - 1 : count();
}

QColor QtColorComboBox::color(int index) const
{
    if (colorDialogEnabled && index == colorCount())
        return QColor();
    const QVariant data = itemData(index, Qt::UserRole);
    if (!data.isValid())
        return QColor();
    return data.value<QColor>();
}

void QtColorComboBox::insertColor(int index, const QColor& color, const QString& name)
{
    QPixmap swatch(12, 12);
    swatch.fill(Qt::transparent);
    if (color.isValid()) {
        // The painter's scope ends before the swatch goes into the icon; a pixmap should not be
        // copied while it is being painted on.
        QPainter painter(&swatch);
        // Compared with the untranslated word, and only the picture changes: the item data keeps
        // the colour passed in.
        if (name == QLatin1String("Transparent")) {
            painter.setPen(Qt::white);
            painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
        } else {
            painter.setPen(Qt::gray);
            painter.setBrush(QBrush(color, Qt::SolidPattern));
        }
        painter.drawRect(0, 0, 12, 12);
    }
    QIcon icon;
    icon.addPixmap(swatch, QIcon::Normal, QIcon::Off);
    if (colorDialogEnabled && index > colorCount())
        index = colorCount() - 1;
    insertItem(index, icon, showNames ? name : QString(), QVariant::fromValue(color));
}

void QtColorComboBox::setStandardColors()
{
    const struct {
        Qt::GlobalColor color;
        const char* name;
    } standard[] = {
        {Qt::black, QT_TR_NOOP("Black")},           {Qt::white, QT_TR_NOOP("White")},
        {Qt::red, QT_TR_NOOP("Red")},               {Qt::darkRed, QT_TR_NOOP("Dark red")},
        {Qt::green, QT_TR_NOOP("Green")},           {Qt::darkGreen, QT_TR_NOOP("Dark green")},
        {Qt::blue, QT_TR_NOOP("Blue")},             {Qt::darkBlue, QT_TR_NOOP("Dark blue")},
        {Qt::cyan, QT_TR_NOOP("Cyan")},             {Qt::darkCyan, QT_TR_NOOP("Dark cyan")},
        {Qt::magenta, QT_TR_NOOP("Magenta")},       {Qt::darkMagenta, QT_TR_NOOP("Dark magenta")},
        {Qt::yellow, QT_TR_NOOP("Yellow")},         {Qt::darkYellow, QT_TR_NOOP("Dark yellow")},
        {Qt::gray, QT_TR_NOOP("Gray")},             {Qt::darkGray, QT_TR_NOOP("Dark gray")},
        {Qt::lightGray, QT_TR_NOOP("Light gray")},
    };
    // colorCount() is read anew for each entry, so the colours keep the table's order and stay in
    // front of "More...".
    for (const auto& entry : standard)
        insertColor(colorCount(), QColor(entry.color), tr(entry.name));
}

void QtColorComboBox::setColorDialogEnabled(bool enabled)
{
    if (enabled == colorDialogEnabled)
        return;
    // Set before the insertion: adding to an empty box can make "More..." current at once, and the
    // constructor's handler needs the flag to see that index 0 is no colour.
    colorDialogEnabled = enabled;
    if (enabled)
        insertItem(count(), QIcon(), tr("More..."), QVariant());
    else
        removeItem(count() - 1);
}

void QtColorComboBox::setCurrentColor(const QColor& c)
{
    for (int i = 0; i < colorCount(); ++i) {
        if (color(i) == c) {
            setCurrentIndex(i);
            return;
        }
    }
    // The new item is named by its hex form, such as "#010203" for red 1, green 2, blue 3. Alpha
    // counts in the comparison above but does not show in this name.
    insertColor(0, c, c.name());
    setCurrentIndex(0);
}

QColor QtColorComboBox::currentColor() const
{
    const QVariant data = itemData(currentIndex(), Qt::UserRole);
    return data.isValid() ? data.value<QColor>() : QColor();
}

QSize QtColorComboBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Measured from a sample label rather than the items, so the hint does not change as colours
    // are added or when names are hidden.
    const QSize content(metrics.horizontalAdvance(tr("User Color 99")) + 20, metrics.height() + 4);
    QStyleOptionComboBox option;
    option.initFrom(this);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, this);
}

void QtColorComboBox::emitActivatedColor(int index)
{
    QColor result;
    if (colorDialogEnabled && index == colorCount()) {
        // An empty pickColor counts as a cancelled dialog.
        const QColor chosen = pickColor ? pickColor() : QColor();
        if (!chosen.isValid()) {
            // Cancelled: the box shows what it showed before and nothing is
            // applied.
            if (lastColorIndex >= 0 && lastColorIndex < colorCount())
                setCurrentIndex(lastColorIndex);
            else
                setCurrentIndex(-1);
            update();
            return;
        }
        // Counted only after a valid choice, so cancelling uses up no number.
        ++numUserColors;
        insertColor(colorCount(), chosen, tr("User color %1").arg(numUserColors));
        // The new colour took the index "More..." had: with 17 colours "More..." is at 17, the
        // colour goes in at 17 and "More..." moves to 18. Setting the index in code does not emit
        // activated, so this slot is not entered again.
        setCurrentIndex(index);
        result = chosen;
    } else {
        result = color(index);
    }
    update();
    lastActivated = result;
    emit activated(result);
}

void QtColorComboBox::emitHighlightedColor(int index)
{
    if (colorDialogEnabled && index == colorCount())
        return;
    emit highlighted(color(index));
}
