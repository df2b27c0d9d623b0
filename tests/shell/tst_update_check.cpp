// The update check and the Help menu's links. Answers come from a loopback
// HTTP server the test starts (plain http is allowed for loopback through
// the check's test switch); nothing reaches the network.

#include "MainWindow.h"
#include "ShellTestSupport.h"
#include "UpdateCheck.h"
#include "hang_bound.h"
#include "ui_MainWindow.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QString scratch(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

// Answers every GET with one fixed HTTP response, or, with `silent`, reads
// the request and never answers.
class AnswerServer : public QObject {
public:
    AnswerServer(const QByteArray& status, const QByteArray& body, bool silent = false)
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this, status, body, silent] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                sockets << s;
                connect(s, &QTcpSocket::readyRead, s, [s, status, body, silent] {
                    const QByteArray request = s->readAll();
                    if (silent || !request.contains("\r\n\r\n"))
                        return;
                    s->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->flush();
                });
            }
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }
    QTcpServer server;
    QList<QTcpSocket*> sockets;
};

// Counts the requests made through it.
class CountingNetwork : public QNetworkAccessManager {
public:
    int requests = 0;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        ++requests;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;
    QStringList boxTexts;
    QList<QUrl> opened;

    std::unique_ptr<MainWindow> makeWindow(const QString& host, int promptAnswer = QMessageBox::Cancel)
    {
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
        boxTexts.clear();
        opened.clear();
        w->setUpdatePrompt([this, promptAnswer](QMessageBox* box) {
            boxTexts << box->text();
            return promptAnswer;
        });
        w->setUrlOpener([this](const QUrl& url) { opened << url; });
        w->setUpdateHost(host);
        w->updateCheck()->setPlainHttpForLoopback(true);
        // No timeout: an answer that comes late on a busy machine is still
        // the answer. A test of the timeout sets one against a server that
        // never answers.
        w->updateCheck()->setTimeoutMs(0);
        return w;
    }

private slots:
    void initTestCase() { useScratchSettings(scratch(QStringLiteral("settings"))); }
    void init() { QSettings().clear(); }

    void requestAddress_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("plainForLoopback");
        QTest::addColumn<QString>("url");   // empty: no request
        QTest::newRow("empty") << QString() << false << QString();
        QTest::newRow("name") << "updates.example.org" << false
                              << "https://updates.example.org/update/quillmark_linux.inf";
        QTest::newRow("name and port") << "updates.example.org:8443" << false
                                       << "https://updates.example.org:8443/update/quillmark_linux.inf";
        QTest::newRow("remote stays https") << "updates.example.org" << true
                                            << "https://updates.example.org/update/quillmark_linux.inf";
        QTest::newRow("loopback may be http") << "127.0.0.1:8080" << true << "http://127.0.0.1:8080/update/quillmark_linux.inf";
        QTest::newRow("loopback https by default") << "127.0.0.1:8080" << false
                                                   << "https://127.0.0.1:8080/update/quillmark_linux.inf";
        QTest::newRow("user info") << "me@updates.example.org" << false << QString();
        QTest::newRow("path") << "updates.example.org/evil" << false << QString();
        QTest::newRow("scheme") << "http://updates.example.org" << false << QString();
        QTest::newRow("port zero") << "updates.example.org:0" << false << QString();
    }
    void requestAddress()
    {
        QFETCH(QString, host);
        QFETCH(bool, plainForLoopback);
        QFETCH(QString, url);
        const QUrl made = UpdateCheck::requestUrl(host, plainForLoopback);
        QCOMPARE(made.isValid() ? made.toString() : QString(), url);
    }

    void answerText_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("build");
        QTest::newRow("number") << QByteArray("1926") << 1926;
        QTest::newRow("line") << QByteArray("1926\r\n") << 1926;
        QTest::newRow("after a NUL") << QByteArray("1926\0garbage", 12) << 1926;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("words") << QByteArray("<html>1926</html>") << 0;
        QTest::newRow("negative") << QByteArray("-5") << 0;
        QTest::newRow("too large") << QByteArray("99999999999") << 0;
    }
    void answerText()
    {
        QFETCH(QByteArray, answer);
        QTEST(UpdateCheck::answerBuild(answer), "build");
    }

    void due_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<bool>("due");
        const qint64 day = 24 * 3600;
        // Past 2038 and 2106: the times are 64-bit.
        const qint64 late = qint64(5) << 32;
        QTest::newRow("never") << 0 << late << qint64(0) << false;
        QTest::newRow("weekly, 8 days") << 1 << late << late - 8 * day << true;
        QTest::newRow("weekly, 6 days") << 1 << late << late - 6 * day << false;
        QTest::newRow("monthly, 29 days") << 2 << late << late - 29 * day << false;
        QTest::newRow("monthly, never checked") << 2 << late << qint64(0) << true;
        QTest::newRow("last check in the future") << 1 << qint64(1700000000) << late << true;
        QTest::newRow("unknown mode") << 3 << late << qint64(0) << false;
    }
    void due()
    {
        QFETCH(int, mode);
        QFETCH(qint64, now);
        QFETCH(qint64, last);
        QTEST(UpdateCheck::isDue(mode, now, last), "due");
    }

    // On demand, against a loopback server: a newer build asks the question,
    // the same build says up to date, everything else ends as no news with
    // no box, and the window keeps handling events meanwhile.
    void onDemandAnswers_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");   // 0 answering, 1 silent, 2 closed port
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("box");
        const int newer = int(UpdateCheck::Outcome::NewerBuild), same = int(UpdateCheck::Outcome::UpToDate),
                  none = int(UpdateCheck::Outcome::NoNews);
        const QString question = QStringLiteral("New Version Is Available !\nDo you want to Download Now?");
        QTest::newRow("newer") << QByteArray("200 OK") << QByteArray("1926\n") << 0 << newer << question;
        QTest::newRow("same") << QByteArray("200 OK") << QByteArray("1925") << 0 << same
                              << QStringLiteral("Your version already has the last update!");
        // A newer number followed by 10 KiB: over the 4 KiB read.
        QTest::newRow("10 KiB answer") << QByteArray("200 OK") << QByteArray("1926") + QByteArray(10 * 1024, ' ')
                                       << 0 << none << QString();
        QTest::newRow("garbage") << QByteArray("200 OK") << QByteArray("\x89PNG\r\n\x1a\n...") << 0 << none << QString();
        QTest::newRow("not found") << QByteArray("404 Not Found") << QByteArray("1926") << 0 << none << QString();
        QTest::newRow("redirect") << QByteArray("302 Found\r\nLocation: http://127.0.0.1:1/x") << QByteArray("1926")
                                  << 0 << none << QString();
        QTest::newRow("no answer") << QByteArray() << QByteArray() << 1 << none << QString();
        QTest::newRow("closed port") << QByteArray() << QByteArray() << 2 << none << QString();
    }
    void onDemandAnswers()
    {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        AnswerServer server(status, body, kind == 1);
        const QString host = server.host();
        if (kind == 2)
            server.server.close();
        auto w = makeWindow(host);
        // The silent server never answers, so its row ends by the timeout
        // whatever the machine's speed; the other rows never meet one.
        if (kind == 1)
            w->updateCheck()->setTimeoutMs(300);
        QSignalSpy finished(w->updateCheck(), &UpdateCheck::finished);
        int ticks = 0;
        // A zero timer fires at every pass of the event loop: any wait that
        // lets the loop run counts, however fast the answer comes.
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(0);

        w->form().actionCheck_for_Update->trigger();
        // The answer is never handled inside the command.
        QCOMPARE(finished.count(), 0);
        QVERIFY(w->updateCheck()->isRunning());
        QVERIFY(finished.wait(kHangMs));
        QVERIFY(ticks > 0);   // the event loop ran while the check waited

        QVERIFY(w->lastUpdateOutcome().has_value());
        QTEST(int(*w->lastUpdateOutcome()), "outcome");
        QFETCH(QString, box);
        QCOMPARE(boxTexts, box.isEmpty() ? QStringList() : QStringList{box});
        QVERIFY(!w->updateCheck()->isRunning());
        QVERIFY(opened.isEmpty());   // the question was answered Cancel
    }

    // Ok to the question opens the download page of the same host.
    void okOpensTheDownloadPage()
    {
        AnswerServer server("200 OK", "1926");
        auto w = makeWindow(server.host(), QMessageBox::Ok);
        QSignalSpy finished(w->updateCheck(), &UpdateCheck::finished);
        w->form().actionCheck_for_Update->trigger();
        QVERIFY(finished.wait(kHangMs));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].toString(),
                 QStringLiteral("https://%1/free-quillmark.php?-update&x&ver=1925").arg(server.host()));
    }

    // The automatic check: due after 8 days (the start time is stored as
    // 64-bit seconds before the answer), not after 6; an up-to-date answer
    // shows nothing.
    void automaticCheck()
    {
        AnswerServer server("200 OK", "1925");
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        auto w = makeWindow(server.host());
        {
            ShellSettings settings = w->settings();
            settings.checkUpdates = 1;
            w->setSettings(settings);
        }
        QSettings().setValue(QStringLiteral("last_check_update"), now - 6 * 24 * 3600);
        w->checkForUpdates();
        QVERIFY(!w->updateCheck()->isRunning());
        QCOMPARE(QSettings().value(QStringLiteral("last_check_update")).toLongLong(), now - 6 * 24 * 3600);

        QSettings().setValue(QStringLiteral("last_check_update"), now - 8 * 24 * 3600);
        QSignalSpy finished(w->updateCheck(), &UpdateCheck::finished);
        w->checkForUpdates();
        QVERIFY(w->updateCheck()->isRunning());
        const qint64 stored = QSettings().value(QStringLiteral("last_check_update")).toLongLong();
        QVERIFY(stored >= now && stored <= QDateTime::currentSecsSinceEpoch());
        QVERIFY(finished.wait(kHangMs));
        QCOMPARE(*w->lastUpdateOutcome(), UpdateCheck::Outcome::UpToDate);
        QVERIFY(boxTexts.isEmpty());
    }

    // An answer that arrives after the window has closed is dropped.
    void answerAfterCloseIsDropped()
    {
        AnswerServer server(QByteArray(), QByteArray(), true);
        auto w = makeWindow(server.host());
        QSignalSpy finished(w->updateCheck(), &UpdateCheck::finished);
        w->form().actionCheck_for_Update->trigger();
        QVERIFY(QTest::qWaitFor([&] { return !server.sockets.isEmpty(); }, kHangMs));
        QTcpSocket* socket = server.sockets.first();
        w->show();
        QVERIFY(w->close());
        QVERIFY(!w->updateCheck()->isRunning());
        // The dropped request closes its connection; an answer sent now
        // reaches nobody.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n1926");
        QVERIFY(QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::UnconnectedState; }, kHangMs));
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
        QVERIFY(boxTexts.isEmpty());
        QVERIFY(!w->lastUpdateOutcome().has_value());
    }

    // Without a host no request is ever made: the automatic check does
    // nothing (and stores nothing), Check for Update says checking is not
    // set up, and the site links are off.
    void noHostMakesNoRequest()
    {
        auto w = makeWindow(QString());
        CountingNetwork network;
        w->updateCheck()->setNetwork(&network);
        {
            ShellSettings settings = w->settings();
            settings.checkUpdates = 1;
            w->setSettings(settings);
        }
        w->checkForUpdates();
        QVERIFY(!QSettings().contains(QStringLiteral("last_check_update")));
        QVERIFY(w->form().actionCheck_for_Update->isEnabled());
        w->form().actionCheck_for_Update->trigger();
        QCOMPARE(boxTexts, QStringList{QStringLiteral("Checking for updates is not set up in this build.")});
        QVERIFY(!w->updateCheck()->isRunning());
        QCoreApplication::processEvents();
        QCOMPARE(network.requests, 0);
        for (QAction* a : {w->form().actionHelp, w->form().actionSuggestions, w->form().actionQuillmark_on_the_Web}) {
            QVERIFY(!a->isEnabled());
            a->trigger();
        }
        QVERIFY(opened.isEmpty());
    }

    // The three links: https pages on the update host.
    void siteLinks()
    {
        auto w = makeWindow(QStringLiteral("updates.example.org"));
        w->form().actionHelp->trigger();
        w->form().actionSuggestions->trigger();
        w->form().actionQuillmark_on_the_Web->trigger();
        QStringList urls;
        for (const QUrl& u : opened)
            urls << u.toString();
        QCOMPARE(urls, (QStringList{QStringLiteral("https://updates.example.org/doc/Quillmark_Manual.pdf"),
                                    QStringLiteral("https://updates.example.org/forum/viewforum.php?f=4&ver1925"),
                                    QStringLiteral("https://updates.example.org/quillmark.php?-about&ver=1925")}));
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
