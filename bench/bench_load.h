#pragma once
// One home for what most benchmarks do first: load a whole document into a
// model as the window does (the loader on its own thread, the model filled
// page by page), timed from the open to the loader's end.

#include "DocumentModel.h"
#include "PdfThread.h"
#include "QPDFParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>

// Loads `file` whole into `document`; the milliseconds from the open to the
// loader's end go to `ms`. False when the file does not open.
inline bool loadWhole(DocumentModel& document, const QString& file, const QString& password, double& ms)
{
    QPDFParser loader(nullptr, 0);
    loader.programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    loader.setDocument(&document);
    QElapsedTimer timer;
    timer.start();
    if (loader.open(file, password) != 0)
        return false;
    PdfThread thread;
    QEventLoop loop;
    QObject::connect(&loader, &QPDFParser::Exit, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread.startLoading(&loader);
    loop.exec();
    thread.wait();
    ms = timer.nsecsElapsed() / 1e6;
    return true;
}
