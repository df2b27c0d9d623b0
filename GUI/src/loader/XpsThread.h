#pragma once
// The worker thread that runs the XPS loader's page loop, the counterpart of
// PdfThread. The XPS loader itself comes with the XPS reader; what the thread
// needs of it is the small interface below.
//
// Contract of the loop: it loads the pages in order, emitting the loader's
// updatePage(int) per page and Exit() once when it ends; it tests the abort
// flag before every page (so a loop started with the flag set loads nothing
// and still emits Exit()) and after every page.

#include <QMutex>
#include <QThread>

#include <atomic>

class XpsPageLoop {
public:
    virtual ~XpsPageLoop() = default;
    virtual void loadPages() = 0;
    // Safe from any thread.
    virtual void abort() = 0;
    virtual bool aborted() const = 0;
};

class XpsThread : public QThread {
    Q_OBJECT
public:
    explicit XpsThread(QObject* parent = nullptr);
    // Waits for the thread; the stop road must have ended the page loop.
    ~XpsThread() override;

    // Not owned. Starts the thread at the inherited priority.
    void startLoading(XpsPageLoop* loader);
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
    XpsPageLoop* m_loader = nullptr;
    QMutex m_mutex;
};
