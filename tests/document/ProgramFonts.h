#pragma once
// Font files the tests draw with, found the way the program finds them: in
// fonts/ beside the program, which the build lays out in the build root.
// A missing file fails the test that asks (see requireProgramFont).

#include "StandardFonts.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// The file of a standard font label ("Standart Font: Helvetica"), local
// encoding for FreeType.
inline QByteArray programFontFile(const char* label)
{
    return QFile::encodeName(standardFontFile(QString::fromLatin1(label), QStringLiteral(QUILL_PROGRAM_DIR)));
}

// The fallback font the program takes for characters no other font has.
inline QByteArray programFallbackFontFile()
{
    return QFile::encodeName(QStringLiteral(QUILL_PROGRAM_DIR "fonts/droid/DroidSansFallback.ttf"));
}

// A message for a missing font file: the build lays the folder out from
// the fonts scripts/deps.sh installs.
inline QByteArray missingFontMessage(const QByteArray& file)
{
    return "font file missing: " + file + " (scripts/deps.sh installs the fonts; the build lays them out)";
}
