#include "XpsThread.h"

#include <QMutexLocker>

XpsThread::XpsThread(QObject* parent) : QThread(parent) {}

XpsThread::~XpsThread()
{
    {
        QMutexLocker lock(&m_mutex);
        m_done.store(true);
    }
    wait();
}

void XpsThread::startLoading(XpsPageLoop* loader)
{
    m_loader = loader;
    m_done.store(false);
    start(QThread::InheritPriority);
}

void XpsThread::stopProcess()
{
    if (m_loader)
        m_loader->abort();
    QMutexLocker lock(&m_mutex);
    m_done.store(true);
}

void XpsThread::run()
{
    if (!m_loader)
        return;
    if (m_done.load()) {
        // Stopped before the body ran: the loop, started with the abort flag
        // set, loads nothing and delivers the Exit() the stop road waits for.
        m_loader->abort();
        m_loader->loadPages();
        return;
    }
    m_loader->loadPages();
    // Unlike PdfThread, the end is announced before done is set.
    if (!m_loader->aborted())
        emit endRead();
    m_done.store(true);
    quit();
}
