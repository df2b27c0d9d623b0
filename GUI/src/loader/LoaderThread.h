#pragma once
// The part the loader threads share: a worker thread that runs one page loop
// per start, with a done flag, a stop slot and the endRead() announcement.
//
// Every start ends with the loop's Exit(), also when a stop came before the
// thread reached its body; endRead() follows only a loop that was not stopped.

#include <QMutex>
#include <QThread>

#include <atomic>
#include <mutex>

// What a loader thread runs. Contract of the loop: it loads the pages in
// order, emitting its loader's updatePage(int) per page and Exit() once when it
// ends; it tests the abort flag before every page (so a loop started with the
// flag set loads nothing and still emits Exit()) and after every page.
class PageLoop {
public:
    virtual ~PageLoop() = default;
    virtual void loadPages() = 0;
    // Safe from any thread.
    virtual void abort() = 0;
    virtual bool aborted() const = 0;
};

// Run as it is, the thread serves any page loop (the main window's one
// thread for PDF and XPS files alike); done is set before endRead() is
// emitted.
class LoaderThread : public QThread {
    Q_OBJECT
public:
    explicit LoaderThread(QObject* parent = nullptr);
    // Waits for the thread; the stop road must have ended the page loop.
    ~LoaderThread() override;

    // Also orders what the ended loop wrote before the caller's next reads
    // (see m_endLock).
    bool isDone() const;

    // Not owned. Starts the thread at the inherited priority with loop.
    void startLoading(PageLoop* loop);

signals:
    void endRead();

public slots:
    // Sets the loop's abort flag and done; does not wait.
    void stopProcess();

protected:
    // When a finished, unstopped loop is announced relative to done being set.
    enum class EndOrder { DoneThenEndRead, EndReadThenDone };

    LoaderThread(EndOrder order, QObject* parent);

    // Not owned. Starts the thread at the inherited priority.
    void startLoop(PageLoop* loop);
    // Sets done and waits for the thread. A subclass that keeps state the loop
    // uses calls it from its own destructor, before that state goes away.
    void finish();

    void run() override;

private:
    void runLoop();

    std::atomic<bool> m_done{false};
    // Taken by the thread as the last thing it does, and by isDone() and
    // finish() after it: Qt's wait() is not seen by thread checkers, this
    // standard mutex is, so what the loop wrote is ordered before the reads
    // that follow (destruction included).
    mutable std::mutex m_endLock;
    PageLoop* m_loop = nullptr;
    QMutex m_mutex;
    const EndOrder m_order;
};
