#pragma once
// Running an outside program (an oracle such as qpdf, or quillmark-inspect)
// from a test and collecting what it wrote. A reader that looks fonts up
// gets the test's fonts only (reader_fonts.h).

#include "hang_bound.h"
#include "reader_fonts.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

struct Run {
    int exitCode = -1;   // -1 when it did not start, crashed or ran out of time
    QByteArray out;
    QByteArray err;
};

// Runs `program` to its end; one still running after `timeoutMs` is killed.
inline Run run(const QString& program, const QStringList& args, int timeoutMs = kHangMs)
{
    QProcess p;
    if (readsSystemFonts(program))
        p.setProcessEnvironment(readerEnvironment());
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
