/*
 * Translates between the names of the 14 standard PDF fonts and sorts other family names into
 * three of their families. The lists, the file lookup and the base names all read one table, while
 * the two family mappings share one classifier that looks for words inside the name. Nothing is
 * cached or changed, so the functions can be called in any order.
 */
#include "StandardFonts.h"

namespace {

struct StandardFont {
    const char* display;
    const char* base;
    const char* file;
};

// The order of the rows is the order of both public lists. The display and base names differ in
// more than the space: an italic Courier or Helvetica is "Oblique" in its base name.
constexpr StandardFont kFonts[14] = {
    {"Courier", "Courier", "NimbusMonL-Regu"},
    {"Courier Bold", "Courier-Bold", "NimbusMonL-Bold"},
    {"Courier Italic", "Courier-Oblique", "NimbusMonL-ReguObli"},
    {"Courier Bold Italic", "Courier-BoldOblique", "NimbusMonL-BoldObli"},
    {"Helvetica", "Helvetica", "NimbusSanL-Regu"},
    {"Helvetica Bold", "Helvetica-Bold", "NimbusSanL-Bold"},
    {"Helvetica Italic", "Helvetica-Oblique", "NimbusSanL-ReguItal"},
    {"Helvetica Bold Italic", "Helvetica-BoldOblique", "NimbusSanL-BoldItal"},
    {"Times", "Times-Roman", "NimbusRomNo9L-Regu"},
    {"Times Bold", "Times-Bold", "NimbusRomNo9L-Medi"},
    {"Times Italic", "Times-Italic", "NimbusRomNo9L-ReguItal"},
    {"Times Bold Italic", "Times-BoldItalic", "NimbusRomNo9L-MediItal"},
    {"Symbol", "Symbol", "StandardSymL"},
    {"ZapfDingbats", "ZapfDingbats", "Dingbats"},
};

struct Classes {
    const char* family = nullptr;  // "Helvetica", "Times", "Courier" or none
    bool italic = false;
    bool bold = false;
};

bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (text.contains(QLatin1String(w))) return true;
    return false;
}

// Words match anywhere in the name and the first family hit wins: "Arial Black" gives Helvetica
// and bold, "Lucida Sans Italic" gives Courier and italic. Style flags are set even when no family
// is found.
Classes classify(const QString& family)
{
    const QString name = family.toLower();
    Classes c;
    if (containsAny(name, {"arial", "helvetica"}))
        c.family = "Helvetica";
    else if (containsAny(name, {"times"}))
        c.family = "Times";
    else if (containsAny(name, {"mono", "lucida", "courier", "console"}))
        c.family = "Courier";
    c.italic = containsAny(name, {"italic", "oblique"});
    c.bold = containsAny(name, {"bold", "black"});
    return c;
}

} // namespace

QStringList standardFontDisplayNames()
{
    QStringList names;
    for (const StandardFont& f : kFonts) names << QLatin1String(f.display);
    return names;
}

QStringList standardFontLabels()
{
    QStringList labels;
    for (const StandardFont& f : kFonts)
        labels << QLatin1String(kStandardFontLabelPrefix) + QLatin1String(f.display);
    return labels;
}

QString standardFontFile(const QString& label, const QString& programDir)
{
    // No separator is added here, so programDir has to end with one.
    const QString folder = programDir + QStringLiteral("fonts/");
    for (const StandardFont& f : kFonts) {
        if (label == QLatin1String(kStandardFontLabelPrefix) + QLatin1String(f.display))
            return folder + QLatin1String(f.file);
    }
    // Anything else must name a file inside fonts/, never a path out of it.
    if (label.isEmpty() || label.contains(QLatin1Char('/')) || label.contains(QLatin1Char('\\'))
        || label.contains(QLatin1String("..")) || label.contains(QChar(0)))
        return QString();
    return folder + label;
}

QString standardFontNameForFamily(const QString& family)
{
    const Classes c = classify(family);
    if (!c.family) return family;
    QString name = QLatin1String(c.family);
    // Bold comes before italic to match the table's display names: "Arial-BoldItalicMT" gives
    // "Helvetica Bold Italic", which baseFontName then turns into "Helvetica-BoldOblique".
    if (c.bold) name += QStringLiteral(" Bold");
    if (c.italic) name += QStringLiteral(" Italic");
    return name;
}

QFont fontFamilyToStandard14(const QString& family)
{
    const Classes c = classify(family);
    QFont font;
    font.setFamily(c.family ? QString::fromLatin1(c.family) : family);
    // Unlike standardFontNameForFamily, an unclassified family still gets its italic and bold
    // here.
    if (c.italic) font.setStyle(QFont::StyleItalic);
    if (c.bold) font.setWeight(QFont::Bold);
    return font;
}

QString baseFontName(const QString& displayName)
{
    // The table goes first because replacing spaces alone would leave "Times" without its
    // "-Roman".
    for (const StandardFont& f : kFonts)
        if (displayName == QLatin1String(f.display)) return QLatin1String(f.base);
    QString name = displayName;
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    return name;
}
