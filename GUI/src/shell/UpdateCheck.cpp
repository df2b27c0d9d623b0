/*
 * Checks a configured host, builds the address, and turns one reply into an outcome. Bytes gather
 * in answer through readSome() until replyFinished() judges them. The reply pointer doubles as the
 * in-flight flag: start() sets it, and cancel() or replyFinished() clears it before anything else
 * can react.
 */
#include "UpdateCheck.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace {

// A host name or address with an optional port, nothing else.
bool isPlainHost(const QString& host)
{
    static const QRegularExpression plain(QStringLiteral(
        "^(?:[A-Za-z0-9](?:[A-Za-z0-9.-]{0,252})|\\[[0-9A-Fa-f:.]{2,45}\\])(?::[0-9]{1,5})?$"));
    return plain.match(host).hasMatch();
}

QUrl hostUrl(const QString& host, const QString& scheme)
{
    if (!isPlainHost(host))
        return QUrl();
    QUrl url;
    url.setScheme(scheme);
    url.setAuthority(host, QUrl::StrictMode);
    // port() is -1 when none was given, so 0 here means an explicit ":0".
    if (!url.isValid() || url.host().isEmpty() || url.port() == 0)
        return QUrl();
    return url;
}

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Parses literal addresses only, without a name lookup; any other name gives a null address
    // and counts as not loopback.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

UpdateCheck::UpdateCheck(int ownBuild, QObject* parent) : QObject(parent), ownBuild(ownBuild) {}

UpdateCheck::~UpdateCheck()
{
    cancel();
}

QUrl UpdateCheck::requestUrl(const QString& host, bool plainHttpForLoopback)
{
    QUrl url = hostUrl(host, QStringLiteral("https"));
    if (!url.isValid())
        return url;
    if (plainHttpForLoopback && isLoopback(url.host()))
        url.setScheme(QStringLiteral("http"));
    url.setPath(QStringLiteral("/update/quillmark_linux.inf"));
    return url;
}

QUrl UpdateCheck::pageUrl(const QString& host, const QString& path, const QString& query)
{
    QUrl url = hostUrl(host, QStringLiteral("https"));
    if (!url.isValid())
        return url;
    url.setPath(path);
    // Setting an empty query that is not null would leave a bare "?" at the end of the address.
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

int UpdateCheck::answerBuild(const QByteArray& bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray text = (nul < 0 ? bytes : bytes.left(nul)).trimmed();
    bool ok = false;
    // The whole text must be a number: "1234\r\n" gives 1234, while "12a" or a value too large for
    // int fails and ends as 0.
    const int build = QString::fromLatin1(text).toInt(&ok, 10);
    return ok && build > 0 ? build : 0;
}

bool UpdateCheck::isDue(int mode, qint64 now, qint64 lastCheck)
{
    qint64 interval = 0;
    if (mode == 1)
        interval = 7 * 24 * 3600;
    else if (mode == 2)
        interval = 30 * 24 * 3600;
    else
        return false;
    // An interval that has passed exactly is due: in mode 1, a difference of 604800 seconds is
    // enough.
    return lastCheck > now || now - lastCheck >= interval;
}

bool UpdateCheck::start(const QString& host)
{
    if (reply)
        return false;
    const QUrl url = requestUrl(host, plainHttpForLoopback);
    if (!url.isValid())
        return false;
    if (!network)
        network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // A redirect could lead anywhere, plain http included: it is no answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    answer.clear();
    overLimit = false;
    reply = network->get(request);
    // Qt keeps no more than this much unread; the rest waits in the socket.
    reply->setReadBufferSize(kMaxAnswerBytes + 1);
    connect(reply, &QIODevice::readyRead, this, &UpdateCheck::readSome);
    connect(reply, &QNetworkReply::finished, this, &UpdateCheck::replyFinished);
    return true;
}

void UpdateCheck::cancel()
{
    if (!reply)
        return;
    // abort() emits finished() before it returns, so the member is cleared and the signals are cut
    // first; otherwise replyFinished() would run and report an outcome.
    QNetworkReply* dropped = reply;
    reply = nullptr;
    disconnect(dropped, nullptr, this, nullptr);
    dropped->abort();
    dropped->deleteLater();
}

void UpdateCheck::readSome()
{
    if (!reply || overLimit || !reply->isOpen())
        return;
    // Asks for one byte more than allowed, so that excess shows: 4096 bytes pass, the 4097th sets
    // overLimit.
    answer += reply->read(kMaxAnswerBytes + 1 - answer.size());
    if (answer.size() > kMaxAnswerBytes) {
        // Too long to be a build number: stop reading. abort() finishes the
        // reply, which reports NoNews.
        overLimit = true;
        reply->abort();
    }
}

void UpdateCheck::replyFinished()
{
    QNetworkReply* done = reply;
    if (!done)
        return;
    // Takes the bytes still unread at the end; this must come before reply is cleared, because
    // readSome() reads through it.
    readSome();
    reply = nullptr;
    disconnect(done, nullptr, this, nullptr);
    // A missing status reads as 0. With manual redirects a 302 is no network error, so the
    // comparison with 200 is what refuses it.
    const int status = done->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool answered = !overLimit && done->error() == QNetworkReply::NoError && status == 200;
    // Released once control is back in the event loop, never inside the
    // signal it is emitting.
    done->deleteLater();
    // The answer is evaluated and cleared before the signal goes out, since a receiver may call
    // start() again from its slot.
    const int build = answered ? answerBuild(answer) : 0;
    answer.clear();
    if (build == 0)
        emit finished(Outcome::NoNews, 0);
    else
        emit finished(build > ownBuild ? Outcome::NewerBuild : Outcome::UpToDate, build);
}
