// The agent stream: POST /api/agent on the main thread's network session; the body is split at LF
// into lines in one reused buffer as the bytes arrive and handed to the generator, which yields
// them in order. The generator owns the reader: dropping it aborts the transfer.
#include "PelorinKit/CloudClient.h"

#include "Shared/AppInfo.h"
#include "Shared/HttpCall.h"
#include "Shared/HttpStatus.h"
#include "Shared/Log.h"
#include "Shared/Network.h"
#include "Shared/Redaction.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>

#include <coroutine>
#include <deque>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

constexpr qsizetype agentErrorBodyLimit = 65'536;
// A line, or one event's data, beyond this ends the stream: no agent answer comes near it.
constexpr qsizetype agentLineLimit = 16 * 1024 * 1024;
// Limits silence, not the whole transfer: Qt restarts this timer as bytes move, so a stream may
// run for hours if no gap reaches 120 seconds.
constexpr int agentTransferTimeoutMs = 120'000;

const QString agentPath = u"/api/agent"_s;

// Turns the reply's signals into lines that a coroutine can wait for. Signals fill m_lines and set
// m_ended; the generator empties the queue and waits again through setWaiter(). It all runs on one
// thread, so no lock guards the state. The first end() decides the outcome, and later signals
// change nothing.
class AgentStreamReader final : public QObject
{
public:
    AgentStreamReader(QNetworkReply *reply, QString requestId, CancellationToken cancel)
        : m_reply(reply)
        , m_requestId(std::move(requestId))
    {
        m_clock.start();
        m_line.reserve(1024);
        m_reply->setParent(this);
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { onReadyRead(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
        m_cancel = cancel.onCancel([this] { end(CloudError::transport(u"Cancelled"_s, true), true); });
    }

    // Nothing: one more line or the end may come.
    bool hasNews() const { return !m_lines.empty() || m_ended; }
    std::optional<QString> takeLine()
    {
        if (m_lines.empty())
            return std::nullopt;
        QString line = std::move(m_lines.front());
        m_lines.pop_front();
        return line;
    }
    bool ended() const { return m_ended; }
    const std::optional<CloudError> &error() const { return m_error; }

    void setWaiter(std::coroutine_handle<> waiter) { m_waiter = waiter; }

    // The consumer is gone: end the connection without a word.
    void stop()
    {
        // A resume that wake() has already queued can still run before deleteLater() takes effect;
        // this flag keeps it from touching a destroyed coroutine frame.
        m_stopped = true;
        m_waiter = {};
        m_ended = true;
        m_cancel = {};
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
        }
    }

    void failBeforeSending(CloudError error) { end(std::move(error), false); }

private:
    qint64 elapsed() const { return m_clock.elapsed(); }

    // True once a 2xx status is known. The status is read until it is valid and then kept, so 0
    // means that no header has come yet, and the debug line is written once.
    bool streaming()
    {
        if (m_status == 0) {
            const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid())
                m_status = status.toInt();
            if (m_status >= 200 && m_status <= 299)
                Log::cloud().debug(u"POST %1 → %2 streaming after %3ms req=%4"_s.arg(
                    agentPath, QString::number(m_status), QString::number(elapsed()), m_requestId));
        }
        return m_status >= 200 && m_status <= 299;
    }

    void onReadyRead()
    {
        if (m_ended)
            return;
        if (!streaming()) {
            if (m_status == 0)
                return;
            m_errorBody += m_reply->read(agentErrorBodyLimit - m_errorBody.size());
            if (m_errorBody.size() >= agentErrorBodyLimit)
                failWithStatus();
            return;
        }
        const QByteArray chunk = m_reply->readAll();
        // Worked through: the chunk "data: a" CR LF "da" has its LF at index 8, so eight bytes are
        // appended, the CR is chopped and "data: a" is pushed. Then start is 9, no LF follows, and
        // "da" waits in m_line. The next chunk "ta: b" LF completes it to "data: b".
        qsizetype start = 0;
        while (!m_ended && start < chunk.size()) {
            const qsizetype newline = chunk.indexOf('\n', start);
            const qsizetype stop = newline < 0 ? chunk.size() : newline;
            // Checked before the append, so the buffer never grows beyond the limit even if no LF
            // ever comes.
            if (m_line.size() + (stop - start) > agentLineLimit) {
                failTooLarge();
                return;
            }
            m_line.append(chunk.constData() + start, stop - start);
            if (newline < 0)
                break;
            start = newline + 1;
            // Looks at the joined buffer, not at the chunk, so a CRLF split between two arrivals
            // is still recognised.
            if (m_line.endsWith('\r'))
                m_line.chop(1);
            pushLine();
        }
        wake();
    }

    void pushLine()
    {
        // Invalid UTF-8 becomes U+FFFD.
        QString line = QString::fromUtf8(m_line);
        m_line.truncate(0); // keeps the capacity for the next line
        // A blank line resets the count and is handed on too, so the consumer sees where an event
        // ends. Other lines add up: two of 9,000,000 characters with no blank between make
        // 18,000,000, above 16,777,216, and the second ends the stream.
        if (line.isEmpty())
            m_eventBytes = 0;
        else if ((m_eventBytes += line.size()) > agentLineLimit) {
            failTooLarge();
            return;
        }
        m_lines.push_back(std::move(line));
    }

    void onFinished()
    {
        if (m_ended)
            return;
        if (streaming()) {
            // Takes the bytes still unread before the error is looked at, so whole lines that
            // arrived ahead of a failure are delivered. It may itself end the stream, hence the
            // check after it.
            onReadyRead();
            if (m_ended)
                return;
            if (m_reply->error() != QNetworkReply::NoError) {
                failTransport();
                return;
            }
            // A body may stop without a final LF; what is left counts as its last line. After a
            // transport error it is dropped instead, since it may be cut short.
            if (!m_line.isEmpty())
                pushLine();
            if (m_ended)
                return;
            Log::cloud().debug(u"POST %1 stream ended after %2ms req=%3"_s.arg(
                agentPath, QString::number(elapsed()), m_requestId));
            end(std::nullopt, false);
            return;
        }
        if (m_status != 0) {
            m_errorBody += m_reply->read(agentErrorBodyLimit - m_errorBody.size());
            failWithStatus();
            return;
        }
        if (m_reply->error() == QNetworkReply::NoError)
            end(CloudError::transport(u"No HTTP response"_s), false);
        else
            failTransport();
    }

    void failTransport()
    {
        // Qt aborts a transfer that stayed silent too long as if it were cancelled; ours was not.
        const QString detail = m_reply->error() == QNetworkReply::OperationCanceledError
            ? u"The request timed out."_s
            : replyError(m_reply).text;
        Log::cloud().error(u"POST %1 stream failure %2 after %3ms req=%4"_s.arg(
            agentPath, Log::describe(m_reply->error()), QString::number(elapsed()), m_requestId));
        end(CloudError::transport(detail), false);
    }

    void failTooLarge()
    {
        Log::cloud().error(u"POST %1 stream failure line too long after %2ms req=%3"_s.arg(
            agentPath, QString::number(elapsed()), m_requestId));
        end(CloudError::transport(u"The agent sent a line too long to read."_s), false);
    }

    void failWithStatus()
    {
        CloudError error = CloudClient::errorForStatus(m_status, m_errorBody.left(agentErrorBodyLimit));
        const QString message
            = error.kind() == CloudError::Kind::Unauthorized ? httpReasonPhrase(401) : error.text();
        const auto level = m_status >= 500 ? Log::Level::Error : Log::Level::Notice;
        Log::cloud().write(level,
            u"POST %1 → %2 in %3ms req=%4: %5"_s.arg(agentPath, QString::number(m_status),
                QString::number(elapsed()), m_requestId, Diagnostics::redact(message)));
        end(std::move(error), false);
    }

    // Settles the outcome once. Lines already queued stay, so the generator hands them out before
    // it asks for the error.
    void end(std::optional<CloudError> error, bool cancelled)
    {
        if (m_ended)
            return;
        if (cancelled)
            Log::cloud().debug(u"POST %1 cancelled after %2ms req=%3"_s.arg(
                agentPath, QString::number(elapsed()), m_requestId));
        m_error = std::move(error);
        m_ended = true;
        m_cancel = {};
        if (m_reply) {
            // A timeout and our own abort() both show as OperationCanceledError; cutting the
            // signals first leaves failTransport() with the timeout alone.
            m_reply->disconnect(this);
            if (m_reply->isRunning())
                m_reply->abort();
        }
        wake();
    }

    void wake()
    {
        if (!m_waiter || !hasNews())
            return;
        // Emptied before queuing, so several arrivals in one turn resume the coroutine once; a
        // second resume of the same handle would be undefined behaviour.
        std::coroutine_handle<> waiter = std::exchange(m_waiter, {});
        // On a later turn: the consumer may drop the generator, and this reader with it.
        QMetaObject::invokeMethod(
            this,
            [this, waiter] {
                if (!m_stopped)
                    waiter.resume();
            },
            Qt::QueuedConnection);
    }

    QPointer<QNetworkReply> m_reply;
    QString m_requestId;
    QElapsedTimer m_clock;
    CancellationToken::Registration m_cancel;
    QByteArray m_line;
    qsizetype m_eventBytes = 0;
    std::deque<QString> m_lines;
    int m_status = 0;
    QByteArray m_errorBody;
    bool m_ended = false;
    bool m_stopped = false;
    std::optional<CloudError> m_error;
    std::coroutine_handle<> m_waiter;
};

// Uses deleteLater() rather than delete, because the generator may be dropped from inside the
// resume that wake() runs on this very reader.
struct AgentReaderDeleter
{
    void operator()(AgentStreamReader *reader) const
    {
        reader->stop();
        reader->deleteLater();
    }
};

// Suspends the generator until a line or the end is there. Signals come on the same thread, so
// none can slip in between await_ready() and await_suspend(). It passes nothing back; the loop
// asks the reader itself.
struct AgentReaderWait
{
    AgentStreamReader *reader;
    bool await_ready() const { return reader->hasNews(); }
    void await_suspend(std::coroutine_handle<> handle) const { reader->setWaiter(handle); }
    void await_resume() const { }
};

// Parameters are taken by value, since the coroutine's frame outlives the call. A failure is
// yielded as the last element, after which the generator finishes; a normal end yields no extra
// element.
QCoro::AsyncGenerator<AgentLine> agentStreamLines(QUrl base, CloudClient::TokenProvider token,
    QNetworkAccessManager *session, AgentRequest request, CancellationToken cancel)
{
    if (!CloudClient::isAllowedBase(base)) {
        co_yield AgentLine(std::unexpected(CloudClient::notAllowedBase()));
        co_return;
    }
    const std::optional<QUrl> url
        = UrlPath(agentPath).appendedTo(base.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString());
    if (!url) {
        co_yield AgentLine(std::unexpected(
            CloudError::notSent(HttpFailure::refusalText(HttpFailure::Kind::InvalidAddress))));
        co_return;
    }
    QNetworkRequest http(*url);
    // A 3xx answer is not followed but ends up in failWithStatus(), so the bearer token and the
    // body go nowhere but the address built here.
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    http.setTransferTimeout(agentTransferTimeoutMs);
    http.setRawHeader("Accept", "text/event-stream");
    http.setRawHeader("Content-Type", "application/json");
    // Read once: the stream belongs to the session whose token it carries (HttpAuth).
    const TokenBox::Session sentUnder = token ? token.session() : TokenBox::Session();
    if (sentUnder.token)
        http.setRawHeader("Authorization", "Bearer " + sentUnder.token->toUtf8());
    // Stamped on later errors and checked after each wait; 0 stands for a request sent without a
    // token.
    const quint64 serial = sentUnder.token ? sentUnder.serial : 0;
    const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    http.setRawHeader("X-Request-Id", requestId.toLatin1());
    http.setRawHeader("User-Agent", AppInfo::userAgent().toUtf8());
    QNetworkAccessManager &network = session ? *session : sharedNetwork();
    const QByteArray body = request.encoded();
    std::unique_ptr<AgentStreamReader, AgentReaderDeleter> reader(
        new AgentStreamReader(sendRequest(network, http, "POST", body), requestId, cancel));

    while (true) {
        AgentReaderWait wait { reader.get() };
        co_await wait;
        if (token.ended(serial)) {
            // Another session's answer is never read into the current one's.
            co_yield AgentLine(std::unexpected(
                CloudError::transport(HttpAuth::sessionEndedText(), true).setSession(serial)));
            co_return;
        }
        // Drains the queue before looking for the end. Lines that arrive while the consumer holds
        // a yielded one are picked up by the same loop, so none is left behind when ended() is
        // true.
        while (std::optional<QString> line = reader->takeLine())
            co_yield AgentLine(std::move(*line));
        if (reader->ended()) {
            if (const std::optional<CloudError> &error = reader->error()) {
                CloudError failure = *error;
                co_yield AgentLine(std::unexpected(failure.setSession(serial)));
            }
            co_return;
        }
    }
}

} // namespace

// Copies of the base URL and the token provider go into the generator, so it does not reach back
// into the client for them.
QCoro::AsyncGenerator<AgentLine> CloudClient::agentStream(AgentRequest request, CancellationToken cancel)
{
    return agentStreamLines(m_baseURL, m_token, m_session, std::move(request), std::move(cancel));
}

} // namespace Pelorin
