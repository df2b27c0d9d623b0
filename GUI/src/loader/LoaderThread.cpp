/*
 * Runs one page loop on a worker thread and announces its end. A start stores the loop and clears
 * done; the thread then loads the pages, and the end order decides whether done precedes
 * endRead(). Stopping only raises flags, while finish() waits.
 */
#include "LoaderThread.h"

#include <QMutexLocker>

LoaderThread::LoaderThread(EndOrder order, QObject* parent)
    : QThread(parent), m_order(order)
{
}

LoaderThread::LoaderThread(QObject* parent) : LoaderThread(EndOrder::DoneThenEndRead, parent) {}

void LoaderThread::startLoading(PageLoop* loop)
{
    startLoop(loop);
}

LoaderThread::~LoaderThread()
{
    finish();
}

bool LoaderThread::isDone() const
{
    std::lock_guard<std::mutex> end(m_endLock);
    return m_done.load();
}

void LoaderThread::finish()
{
    {
        QMutexLocker lock(&m_mutex);
        m_done.store(true);
    }
    // Nothing here aborts the loop: without an earlier stopProcess() the wait lasts until
    // loadPages() returns by itself.
    wait();
    std::lock_guard<std::mutex> end(m_endLock);
}

void LoaderThread::startLoop(PageLoop* loop)
{
    m_loop = loop;
    m_done.store(false);
    start(QThread::InheritPriority);
}

void LoaderThread::stopProcess()
{
    if (m_loop)
        m_loop->abort();
    QMutexLocker lock(&m_mutex);
    m_done.store(true);
}

void LoaderThread::run()
{
    runLoop();
    // Taken only after runLoop() has emitted endRead(), so a directly connected slot can call
    // isDone() without deadlock.
    std::lock_guard<std::mutex> end(m_endLock);
}

void LoaderThread::runLoop()
{
    if (!m_loop)
        return;
    if (m_done.load()) {
        // Stopped before the body ran: the loop, started with the abort flag
        // set, loads nothing and delivers the Exit() the stop road waits for.
        m_loop->abort();
        m_loop->loadPages();
        return;
    }
    m_loop->loadPages();
    if (m_order == EndOrder::DoneThenEndRead) {
        m_done.store(true);
        if (!m_loop->aborted())
            emit endRead();
    } else {
        if (!m_loop->aborted())
            emit endRead();
        m_done.store(true);
    }
    quit();
}
