// XpsThread over a stand-in page loop that follows the loop contract: pages
// in order, then Exit(), then endRead(); a stop ends it with Exit() and no
// endRead().
#include "XpsThread.h"

#include "hang_bound.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>

// Drives XpsThread through a normal end and an early stop, with a fake loop in place of real page
// reading. The loop's signals and the thread's endRead are gathered by the tests, and the atomic
// m_abort carries the stop from abort() into loadPages().
class FakeXpsLoop : public QObject, public XpsPageLoop {
    Q_OBJECT
public:
    int pages = 5;
    // Each page takes until the stop: a stop always finds the loop running.
    bool pagesWaitForTheStop = false;
    void loadPages() override
    {
        for (int i = 0; i < pages; ++i) {
            if (m_abort.load())
                break;
            // Blocks only while m_abort is still false, so a stop that came before this line is
            // not missed.
            if (pagesWaitForTheStop)
                m_abort.wait(false);
            // Checked again because the wait ends on a stop: without this, page 0 would still be
            // reported after it.
            if (m_abort.load())
                break;
            emit updatePage(i);
        }
        emit Exit();
    }
    void abort() override
    {
        // Stored before the notify, since a woken wait() reads the value again and sleeps on if it
        // is still false.
        m_abort.store(true);
        m_abort.notify_all();
    }
    bool aborted() const override { return m_abort.load(); }
signals:
    void updatePage(int index);
    void Exit();
private:
    std::atomic<bool> m_abort{false};
};

class TstXpsThread : public QObject {
    Q_OBJECT
private slots:
    void normalEnd()
    {
        FakeXpsLoop loop;
        XpsThread thread;
        QStringList events;
        // With this as context the lambdas run in the test's own thread, so events needs no lock.
        connect(&loop, &FakeXpsLoop::updatePage, this, [&](int i) { events << QString::number(i); });
        connect(&loop, &FakeXpsLoop::Exit, this, [&] { events << "Exit"; });
        connect(&thread, &XpsThread::endRead, this, [&] { events << "endRead"; });
        thread.startLoading(&loop);
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("endRead") && events.contains("Exit"), kHangMs);
        QVERIFY(thread.wait(kHangMs));
        QVERIFY(thread.isDone());
        // Compares the five pages only; the order of Exit and endRead after them is left open.
        QCOMPARE(events.mid(0, 5), QStringList({"0", "1", "2", "3", "4"}));
    }

    void stopRightAfterStart()
    {
        FakeXpsLoop loop;
        // Set before the start, as loadPages() reads this plain bool without a lock.
        loop.pagesWaitForTheStop = true;
        XpsThread thread;
        QSignalSpy exits(&loop, &FakeXpsLoop::Exit);
        QSignalSpy ends(&thread, &XpsThread::endRead);
        thread.startLoading(&loop);
        thread.stopProcess();
        QVERIFY(exits.wait(kHangMs));
        QVERIFY(thread.wait(kHangMs));
        // Delivers what is still queued for this thread, so that a late endRead would be counted.
        QCoreApplication::processEvents();
        QCOMPARE(exits.size(), 1);
        QCOMPARE(ends.size(), 0);
    }
};

QTEST_MAIN(TstXpsThread)
#include "tst_xps_thread.moc"
