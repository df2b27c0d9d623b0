#include "PdfThread.h"

#include "QPDFParser.h"

#include <QMutexLocker>

PdfThread::PdfThread(QObject* parent) : QThread(parent) {}

PdfThread::~PdfThread()
{
    {
        QMutexLocker lock(&m_mutex);
        m_done.store(true);
    }
    wait();
}

void PdfThread::startLoading(QPDFParser* loader)
{
    m_loader = loader;
    m_done.store(false);
    start(QThread::InheritPriority);
}

void PdfThread::stopProcess()
{
    if (m_loader)
        m_loader->abort();
    QMutexLocker lock(&m_mutex);
    m_done.store(true);
}

void PdfThread::run()
{
    if (!m_loader)
        return;
    if (m_done.load()) {
        // Stopped before the body ran: the stop road still waits for Exit(),
        // which the page loop emits at once with the abort flag set.
        m_loader->abort();
        m_loader->loadPages();
        return;
    }
    m_loader->loadPages();
    m_done.store(true);
    if (!m_loader->aborted())
        emit endRead();
    quit();
}
