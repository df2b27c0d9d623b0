#pragma once
// The steps of program start-up that do not need the main window: the
// settings identity, the numeric locale, the program folder, the file
// named on the command line and the interface translation.

#include <QString>
#include <QStringList>

class QTranslator;

// Organisation "Tessaray", its web domain and application "Quillmark":
// they fix where QSettings stores the per-user settings. Call before the
// application object exists.
void setApplicationIdentity();

// Numbers are read and written with a point from here on: the C library's
// LC_NUMERIC and Qt's default locale become "C". Call after the
// application object, whose construction adopts the user's locale.
void forceCNumericLocale();

// The folder of the executable with a trailing "/", from the running
// binary itself (not from argv[0], which is a bare name when the program
// was found through PATH).
QString programDirectory();

// The file to open: the first argument left after Qt took its own options;
// empty when there is none. Further arguments are ignored.
QString fileArgument(const QStringList& arguments);

// The one translator of the process; the settings dialog reloads it.
QTranslator& appTranslator();

// Loads the translation named by the setting "lang" from programDir +
// "lang", else Qt's own translation for the system locale, and installs
// the translator in every case. Returns whether the "lang" file loaded.
bool loadTranslation(QTranslator& translator, const QString& programDir);

// Registers the compiled-in pictures (":/prefix1/...", the About picture);
// they live in this static library, so the program calls this once.
void initShellResources();
