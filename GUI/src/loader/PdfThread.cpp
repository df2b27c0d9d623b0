/*
 * Runs a loader's page loop on the inherited thread: startLoading stores the parser before passing
 * m_loop on, or null without a loader, and m_loop forwards to that parser.
 */
#include "PdfThread.h"

#include "QPDFParser.h"

PdfThread::PdfThread(QObject* parent) : LoaderThread(EndOrder::DoneThenEndRead, parent) {}

PdfThread::~PdfThread()
{
    // m_loop dies before the base waits, so wait here.
    finish();
}

void PdfThread::startLoading(QPDFParser* loader)
{
    m_loop.parser = loader;
    startLoop(loader ? &m_loop : nullptr);
}

void PdfThread::ParserLoop::loadPages() { parser->loadPages(); }
void PdfThread::ParserLoop::abort() { parser->abort(); }
bool PdfThread::ParserLoop::aborted() const { return parser->aborted(); }
