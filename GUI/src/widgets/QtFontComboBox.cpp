/*
 * Fills a combo box with plain text items and passes the user's choice on as text. The constructor
 * lists the system families only; the standard labels and their separator come with refresh().
 * Names added by findOrAddFont() last until the next refresh(), which clears the list.
 */
#include "QtFontComboBox.h"

#include <QFontDatabase>
#include <QIcon>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace {

// These texts are what activatedFont reports, so changing a spelling changes what receivers get.
// Their number must match the separator index in fillStandardFonts().
const char* const kStandardLabels[] = {
    "Standart Font: Courier",           "Standart Font: Courier Bold",
    "Standart Font: Courier Italic",    "Standart Font: Courier Bold Italic",
    "Standart Font: Helvetica",         "Standart Font: Helvetica Bold",
    "Standart Font: Helvetica Italic",  "Standart Font: Helvetica Bold Italic",
    "Standart Font: Times",             "Standart Font: Times Bold",
    "Standart Font: Times Italic",      "Standart Font: Times Bold Italic",
    "Standart Font: Symbol",            "Standart Font: ZapfDingbats",
};

}  // namespace

QtFontComboBox::QtFontComboBox(QWidget* parent) : QFontComboBox(parent)
{
    // The list holds labels and names that are no system family, and a
    // separator: a plain item model and delegate instead of the base's
    // family list with its preview delegate.
    setModel(new QStandardItemModel(this));
    setItemDelegate(new QStyledItemDelegate(this));
    // textActivated comes from user choices only, so filling the list or calling setCurrentFont()
    // reports nothing.
    connect(this, &QComboBox::textActivated, this, &QtFontComboBox::emitActivatedFont);
    setMaxVisibleItems(10);
    insertItems(count(), QFontDatabase::families(QFontDatabase::Any));
}

void QtFontComboBox::refresh()
{
    clear();
    fillStandardFonts();
    insertItems(count(), QFontDatabase::families(QFontDatabase::Any));
}

void QtFontComboBox::fillStandardFonts()
{
    for (const char* label : kStandardLabels)
        insertItem(count(), QIcon(), QString::fromLatin1(label), QVariant());
    insertSeparator(14);
}

int QtFontComboBox::findOrAddFont(const QString& name)
{
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == name)
            return i;
    }
    // Added at the end, so indexes handed out earlier stay valid until the list is rebuilt.
    insertItem(count(), QIcon(), name, QVariant());
    return count() - 1;
}

void QtFontComboBox::setCurrentFont(const QString& name)
{
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == name) {
            setCurrentIndex(i);
            return;
        }
    }
    setEditText(name);
}

void QtFontComboBox::emitActivatedFont(const QString& fontName)
{
    emit activatedFont(fontName);
}
