#include "InspectLoad.h"

#include "DocumentModel.h"
#include "PdfThread.h"
#include "QPDFParser.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>

#include <cstdio>

void inspectUseOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int inspectLoad(DocumentModel& document, QPDFParser& loader, const QString& file, const QString& password)
{
    // Fonts and CMaps are read from beside the program, as in the editor.
    loader.programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    loader.setDocument(&document);
    const int r = loader.open(file, password);
    if (r == 1) {
        std::fprintf(stderr, "quillmark-inspect: password needed or wrong for %s\n", file.toLocal8Bit().constData());
        return 1;
    }
    if (r != 0) {
        std::fprintf(stderr, "quillmark-inspect: cannot read %s\n", file.toLocal8Bit().constData());
        return 2;
    }
    PdfThread thread;
    QEventLoop loop;
    // Queued, so an Exit sent before exec starts is kept and still ends the loop.
    QObject::connect(&loader, &QPDFParser::Exit, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread.startLoading(&loader);
    loop.exec();
    thread.wait();
    return 0;
}

bool inspectIsXps(const QString& file)
{
    return file.right(3).toLower() == QLatin1String("xps");
}

#ifndef QUILL_HAVE_XPS
int inspectLoadXps(DocumentModel&, const QString& file, QVector<OutlineRow>*, PdfInfo*)
{
    std::fprintf(stderr, "quillmark-inspect: built without the XPS reader: %s\n", file.toLocal8Bit().constData());
    return 2;
}
#endif
