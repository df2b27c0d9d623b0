#pragma once
// The fonts an outside reader started by a test (pdftoppm, pdftotext, gs,
// mutool, ...) takes for a font a file does not embed: only those of the
// folders the program's own substitutes come from (reader_fonts.conf.in,
// written into the build tree), so that a comparison with the reader does
// not change with whatever other fonts the machine has installed.

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Whether `program` is an outside reader that looks fonts up (by name or
// path): poppler's tools, ghostscript, mupdf's.
inline bool readsSystemFonts(const QString& program)
{
    static const QStringList kReaders = {
        QStringLiteral("pdftoppm"), QStringLiteral("pdftotext"), QStringLiteral("pdftocairo"),
        QStringLiteral("pdffonts"), QStringLiteral("pdfinfo"),   QStringLiteral("gs"),
        QStringLiteral("mutool"),   QStringLiteral("xpstopdf"),
    };
    return kReaders.contains(QFileInfo(program).fileName());
}

// The environment such a reader runs in: this process's, its fonts given by
// the test fontconfig file.
inline QProcessEnvironment readerEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
#ifdef QUILL_READER_FONTCONFIG
    env.insert(QStringLiteral("FONTCONFIG_FILE"), QStringLiteral(QUILL_READER_FONTCONFIG));
#endif
    return env;
}
