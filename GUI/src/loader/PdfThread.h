#pragma once
// The worker thread that runs a QPDFParser's page loop. The main window keeps
// one for its whole life and restarts it with each opened file's loader.
// Start, stop and end behave as LoaderThread describes; done is set before
// endRead() is emitted.

#include "LoaderThread.h"

class QPDFParser;

class PdfThread : public LoaderThread {
    Q_OBJECT
public:
    explicit PdfThread(QObject* parent = nullptr);
    // Waits for the thread; the stop road must have ended the page loop.
    ~PdfThread() override;

    // Not owned. Starts the thread at the inherited priority.
    void startLoading(QPDFParser* loader);

private:
    // Runs the parser's page loop as the thread's PageLoop.
    class ParserLoop final : public PageLoop {
    public:
        QPDFParser* parser = nullptr;
        void loadPages() override;
        void abort() override;
        bool aborted() const override;
    };
    ParserLoop m_loop;
};
