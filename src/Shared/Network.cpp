#include "Network.h"

#include "NextTurn.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <coroutine>

namespace Pelorin {

QNetworkAccessManager &sharedNetwork()
{
    static QNetworkAccessManager *manager = [] {
        auto *m = new QNetworkAccessManager(QCoreApplication::instance());
        // Runner and cloud answers are never cached or redirected behind the caller's back.
        m->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        return m;
    }();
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

} // namespace

QCoro::Task<> awaitReply(QNetworkReply *reply, CancellationToken token)
{
    if (!reply)
        co_return;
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

} // namespace Pelorin
