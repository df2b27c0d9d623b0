/*
 * Opens an XPS package, copies out its outline and properties if asked, then runs the page loop on
 * a thread while a local event loop delivers the pages to the document.
 */
#include "InspectLoad.h"

#include "DocumentModel.h"
#include "XpsParser.h"
#include "XpsThread.h"

#include <QEventLoop>
#include <QObject>

#include <cstdio>

int inspectLoadXps(DocumentModel& document, const QString& file, QVector<OutlineRow>* outline, PdfInfo* info)
{
    xpsParser loader(nullptr);
    if (!loader.open(file, &document)) {
        std::fprintf(stderr, "quillmark-inspect: cannot read %s as an XPS package\n", file.toLocal8Bit().constData());
        return 2;
    }
    if (outline)
        *outline = loader.outline();
    if (info)
        *info = loader.documentInfo();
    // The window's road: pages are handed over on this thread as the loop
    // announces them.
    QObject::connect(&loader, &xpsParser::updatePage, &document, &DocumentModel::updatePage, Qt::QueuedConnection);
    XpsThread thread;
    QEventLoop loop;
    QObject::connect(&loader, &xpsParser::Exit, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread.startLoading(&loader);
    loop.exec();
    // The thread must have ended before it and the loader, both locals, are destroyed on return.
    thread.wait();
    return 0;
}
