/*
 * Binds an XPS page loop to the shared loader thread.
 */
#include "XpsThread.h"

XpsThread::XpsThread(QObject* parent) : LoaderThread(EndOrder::EndReadThenDone, parent) {}

void XpsThread::startLoading(XpsPageLoop* loader)
{
    startLoop(loader);
}
