/*
 * Gives a field record its starting values, looks up list entries by value, measures the border,
 * and lets handles share records until one writes. The lookup reads entries through entryValue, so
 * both agree on when an item's text stands in for its export value. A handle starts on one common
 * record and leaves it at its first non-const access.
 */
#include "FieldProperties.h"

void pdf_field_prop_t::reset()
{
    const double keptOpacity = opacity;
    *this = pdf_field_prop_t();
    opacity = keptOpacity;

    // Empty but not null, unlike the strings of a plain record.
    name = QLatin1String("");
    caption = QLatin1String("");
    tooltip = QLatin1String("");
    rolloverCaption = QLatin1String("");
    downCaption = QLatin1String("");
    fileName = QLatin1String("");
    value = QLatin1String("");
    exportValue = QLatin1String("");
    fontName = QLatin1String("");

    fillColor = QColor(Qt::yellow);
    borderColor = QColor(Qt::red);
    textColor = QColor(Qt::black);
    borderStyle = QStringLiteral("S");
    borderWidth = 1;
    visible = true;
    printable = true;
    locked = false;
    checked = false;
    fieldFlags = 4;
}

QString pdf_field_prop_t::entryValue(int index) const
{
    if (index < 0 || index >= items.size())
        return QString();
    // value() yields an empty string past the end, so exportValues may be shorter than items.
    const QString own = exportValues.value(index);
    return own.isEmpty() ? items[index] : own;
}

int pdf_field_prop_t::entryForValue(const QString& v) const
{
    // Export values win over texts: with items A, B and exportValues B, C, "B" finds entry 0, not
    // 1.
    for (int i = 0; i < items.size(); ++i)
        if (entryValue(i) == v)
            return i;
    return int(items.indexOf(v));
}

double pdf_field_prop_t::borderInset() const
{
    if (borderWidth <= 0 || !borderColor.isValid() || borderColor == QColor(Qt::transparent))
        return 0;
    // A beveled border of width 3 takes 6 from each side.
    const bool doubled = borderStyle == QLatin1String("B") || borderStyle == QLatin1String("I");
    return borderWidth * (doubled ? 2.0 : 1.0);
}

SharedFieldProps::SharedFieldProps()
{
    // One plain record for every new handle; the function-local static
    // keeps it alive (its count never reaches zero).
    static const QSharedDataPointer<Data> empty(new Data);
    d = empty;
}

SharedFieldProps::SharedFieldProps(const pdf_field_prop_t& record) : d(new Data)
{
    d->record = record;
}

SharedFieldProps& SharedFieldProps::operator=(const pdf_field_prop_t& record)
{
    // A shared record is left to its other holders, not copied first.
    if (isShared())
        d.reset(new Data);
    // The count is 1 here, so this non-const access copies nothing.
    d->record = record;
    return *this;
}
