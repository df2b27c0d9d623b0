#pragma once
// A fixture saved through quillmark-inspect's save road for a test row, the
// way the round-trip tests of the interactive dictionaries check a save.
// The including test defines QUILL_INSPECT (the tool's path).

#include "process_run.h"

#include <QFile>
#include <QStringList>
#include <QtGlobal>

// Saves `fixture` through quillmark-inspect `command` (its first word, then
// the fixture, the saved file's name, then the rest) into `saved`, removed
// first. True when the tool saved it and qpdf finds the result sound; the
// tool's message goes to the test log otherwise.
inline bool savedThrough(const QStringList& command, const QString& fixture, const QString& saved)
{
    QFile::remove(saved);
    QStringList args{command.first(), fixture, saved};
    args += command.mid(1);
    const Run r = run(QStringLiteral(QUILL_INSPECT), args, 300000);
    if (r.exitCode != 0) {
        qWarning("%s", r.err.constData());
        return false;
    }
    return run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode == 0;
}
