#include "Network.h"

#include "NextTurn.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <algorithm>
#include <coroutine>
#include <cstring>
#include <utility>

namespace Pelorin {

namespace {

// Runner and cloud sessions are bearer tokens that travel with each request: a cookie either of
// them set would be kept for the process and sent with the next account's requests, so none is.
class NoCookies : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

QPointer<QNetworkAccessManager> &sharedNetworkSlot()
{
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

// Runs while the application object is being destroyed but its event loop still works. Left to
// the application's own clean-up, the session would go after the loop: its callers resumed inside
// its destructor, and Qt's network thread stopped with the replies' work still queued to and from
// it, which leaks that work. Here the session goes first (each reply in flight ends its call with
// a transport failure), then what it queued is delivered.
void closeSharedNetwork()
{
    delete std::exchange(sharedNetworkSlot(), nullptr).data();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

QNetworkAccessManager &sharedNetwork()
{
    QPointer<QNetworkAccessManager> &manager = sharedNetworkSlot();
    if (!manager) {
        // A new one after the application's close as well: a caller resumed by that close must
        // never reach a session being destroyed.
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        // Runner and cloud answers are never cached or redirected behind the caller's back.
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        manager->setCookieJar(new NoCookies(manager));
        if (QCoreApplication::instance())
            qAddPostRoutine(closeSharedNetwork);
    }
    return *manager;
}

namespace {

// Resumes on a queued call after `finished` (or the reply's destruction), exactly once.
struct ReplyAwaiter
{
    QNetworkReply *reply;
    QMetaObject::Connection finished;
    QMetaObject::Connection destroyed;

    bool await_ready() const { return reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto done = std::make_shared<bool>(false);
        auto resume = [handle, done] {
            if (*done)
                return;
            *done = true;
            runOnNextTurn([handle] { handle.resume(); });
        };
        finished = QObject::connect(reply, &QNetworkReply::finished, resume);
        destroyed = QObject::connect(reply, &QObject::destroyed, resume);
    }

    void await_resume()
    {
        QObject::disconnect(finished);
        QObject::disconnect(destroyed);
    }
};

// A request body Qt reads once: random access, so Qt sends it as it stands (with its length)
// rather than copying it first, and never rewound, so Qt cannot send it a second time.
class OnceOnlyBody final : public QIODevice
{
public:
    explicit OnceOnlyBody(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    bool reset() override { return false; }
    bool seek(qint64 position) override { return position == pos() && QIODevice::seek(position); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::clamp<qint64>(m_bytes.size() - pos(), 0, maxSize);
        std::memcpy(data, m_bytes.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
};

bool mayBeSentAgain(const QByteArray &verb)
{
    return verb == "GET" || verb == "HEAD" || verb == "OPTIONS";
}

AwaitedReplies &replyCounts()
{
    static AwaitedReplies counts;
    return counts;
}

// Counts the reply handed back when the wait ends, or when its frame goes without resuming.
struct CountedWait
{
    CountedWait() { ++replyCounts().awaited; }
    ~CountedWait() { ++replyCounts().handedBack; }
    CountedWait(const CountedWait &) = delete;
    CountedWait &operator=(const CountedWait &) = delete;
};

} // namespace

QNetworkReply *sendRequest(QNetworkAccessManager &session, const QNetworkRequest &request,
    const QByteArray &verb, const std::optional<QByteArray> &body)
{
    if (mayBeSentAgain(verb))
        return body ? session.sendCustomRequest(request, verb, *body)
                    : session.sendCustomRequest(request, verb);
    auto *device = new OnceOnlyBody(body.value_or(QByteArray()));
    QNetworkReply *reply = session.sendCustomRequest(request, verb, device);
    if (reply)
        device->setParent(reply);
    else
        delete device;
    return reply;
}

ReplyError replyError(const QNetworkReply *reply)
{
    if (reply->error() == QNetworkReply::ContentReSendError)
        return { QNetworkReply::RemoteHostClosedError,
            QStringLiteral("The connection closed before an answer came") };
    return { reply->error(), reply->errorString() };
}

QCoro::Task<> awaitReply(QNetworkReply *reply, CancellationToken token)
{
    if (!reply)
        co_return;
    const CountedWait counted;
    QPointer<QNetworkReply> guard(reply);
    auto registration = token.onCancel([guard] {
        if (guard && !guard->isFinished())
            guard->abort();
    });
    co_await ReplyAwaiter { reply, {}, {} };
}

bool wasCancelled(const QNetworkReply *reply, const CancellationToken &token)
{
    return token.isCancelled() && reply && reply->error() == QNetworkReply::OperationCanceledError;
}

AwaitedReplies awaitedReplies()
{
    return replyCounts();
}

} // namespace Pelorin
