#pragma once
// The worker thread that runs a QPDFParser's page loop. The main window keeps
// one for its whole life and restarts it with each opened file's loader.
//
// Every start ends with the loader's Exit(), also when a stop came before the
// thread reached its body; endRead() follows only a loop that was not stopped.

#include <QMutex>
#include <QThread>

#include <atomic>

class QPDFParser;

class PdfThread : public QThread {
    Q_OBJECT
public:
    explicit PdfThread(QObject* parent = nullptr);
    // Waits for the thread; the stop road must have ended the page loop.
    ~PdfThread() override;

    // Not owned. Starts the thread at the inherited priority.
    void startLoading(QPDFParser* loader);
    bool isDone() const { return m_done.load(); }

signals:
    void endRead();

public slots:
    // Sets the loader's abort flag and done; does not wait.
    void stopProcess();

protected:
    void run() override;

private:
    std::atomic<bool> m_done{false};
    QPDFParser* m_loader = nullptr;
    QMutex m_mutex;
};
