#pragma once
// Asks the update server for the number of its newest build.
//
// One GET of "/update/quillmark_linux.inf" over https on the host the build
// names, answered on the event loop of the thread that owns the check (the
// GUI thread): start() returns at once and finished() arrives later, never
// inside start(). At most one request is in flight. The answer is plain text
// holding a decimal build number; what follows a NUL byte is ignored. A
// failed request, an answer over kMaxAnswerBytes, one that is not a number,
// a redirect or no answer within the timeout all end as NoNews.
//
// cancel() (and the destructor) drops the request in flight: no finished()
// follows, so an answer that arrives after the window has gone is never seen.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class UpdateCheck : public QObject {
    Q_OBJECT
public:
    enum class Outcome { NewerBuild, UpToDate, NoNews };
    Q_ENUM(Outcome)

    static constexpr qint64 kMaxAnswerBytes = 4096;
    static constexpr int kDefaultTimeoutMs = 10000;

    // ownBuild: the running program's build number.
    UpdateCheck(int ownBuild, QObject* parent);
    ~UpdateCheck() override;

    // The request's address for host ("name" or "name:port"), https; plain
    // http only when plainHttpForLoopback is set and host is a loopback
    // address. Invalid for an empty host or one that is not a plain host
    // name (user info, path, query, spaces).
    static QUrl requestUrl(const QString& host, bool plainHttpForLoopback = false);
    // An https page on host: path and query appended as given. Invalid when
    // host is not a plain host name.
    static QUrl pageUrl(const QString& host, const QString& path, const QString& query);
    // The build number an answer holds; 0 when it holds none.
    static int answerBuild(const QByteArray& answer);
    // Whether an automatic check is due: mode 1 weekly, 2 monthly, anything
    // else never; times in seconds since 1970. A last check stored in the
    // future (a clock set back) counts as due.
    static bool isDue(int mode, qint64 now, qint64 lastCheck);

    // Starts the request; false when none was made (host unusable, or one
    // already in flight).
    bool start(const QString& host);
    bool isRunning() const { return reply != nullptr; }
    void cancel();

    // The access manager requests go through; a default one, owned by the
    // check, is made at the first start when none was set. Not owned.
    void setNetwork(QNetworkAccessManager* manager) { network = manager; }
    // Tests: a timeout of their own (0: none, the request waits for its
    // answer however long it takes), and plain http to a loopback server.
    void setTimeoutMs(int ms) { timeoutMs = ms; }
    void setPlainHttpForLoopback(bool on) { plainHttpForLoopback = on; }

signals:
    // build: the number the server named (0 with NoNews).
    void finished(UpdateCheck::Outcome outcome, int build);

private:
    void readSome();
    void replyFinished();

    int ownBuild;
    QNetworkAccessManager* network = nullptr;
    QNetworkReply* reply = nullptr;
    QByteArray answer;
    bool overLimit = false;
    int timeoutMs = kDefaultTimeoutMs;
    bool plainHttpForLoopback = false;
};
