#pragma once
// The 14 standard PDF fonts under their three name forms, the substitute
// font files shipped in "fonts/" beside the program, and the mapping of
// arbitrary family names onto Helvetica, Times and Courier. Functions of
// their arguments only.

#include <QFont>
#include <QString>
#include <QStringList>

// Label prefix of the standard fonts in the main window's font box.
inline constexpr const char* kStandardFontLabelPrefix = "Standart Font: ";

// The 14 display names ("Courier" ... "ZapfDingbats") in table order; also
// the font list of the form-field properties dialog.
QStringList standardFontDisplayNames();

// The 14 labels ("Standart Font: " + display name) in table order.
QStringList standardFontLabels();

// programDir (with its trailing separator) + "fonts/" + the file of a
// label, e.g. "Standart Font: Times Bold" -> programDir + "fonts/NimbusRomNo9L-Medi".
// Any other text that is a plain file name gives programDir + "fonts/" +
// the text. An empty text, or one holding "/", "\" or "..", would reach
// outside that folder and gives an empty string. Labels compare exactly;
// the disk is not looked at.
QString standardFontFile(const QString& label, const QString& programDir);

// With a standard family (see below), "Helvetica", "Times" or "Courier"
// followed by " Bold" and/or " Italic"; otherwise family unchanged.
//
// Classification, on the lower-cased name: sans "arial", "helvetica";
// serif "times"; mono "mono", "lucida", "courier", "console"; italic
// "italic", "oblique"; bold "bold", "black". Sans wins over serif, serif
// over mono.
QString standardFontNameForFamily(const QString& family);

// A default QFont of family "Helvetica", "Times" or "Courier" as classified
// (family unchanged when none), italic and bold as classified.
QFont fontFamilyToStandard14(const QString& family);

// The PDF base font name of a display name ("Times" -> "Times-Roman");
// any other text with every space replaced by "-".
QString baseFontName(const QString& displayName);
