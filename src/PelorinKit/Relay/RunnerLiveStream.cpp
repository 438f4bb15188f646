// The relay's live stream: one long GET whose body is server-sent events, each carrying one whole
// live snapshot. Read on the main thread as the bytes arrive, split at LF into lines in one reused
// buffer; every snapshot goes to the consumer's queue, then the end. Never retried here.
#include "PelorinKit/Relay/RunnerClient.h"

#include "Shared/AppInfo.h"
#include "Shared/HttpCall.h"
#include "Shared/Log.h"
#include "Shared/Network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace Pelorin::Relay {

namespace {

constexpr qsizetype streamErrorBodyLimit = 16'384;
// A line or an event's data beyond this ends the stream: nothing the relay sends comes near it.
constexpr qsizetype streamLineLimit = 8 * 1024 * 1024;

const QString streamPath = u"/api/runner/live/stream"_s;

class RelayStreamReader final : public QObject
{
public:
    // `session`: the serial of the session the stream went out under, which its failures name.
    RelayStreamReader(QNetworkReply *reply, LiveStream::Writer writer, quint64 session)
        : m_reply(reply)
        , m_writer(std::move(writer))
        , m_session(session)
    {
        m_reply->setParent(this);
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { onReadyRead(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
    }

    // The consumer is gone: end the connection without a word.
    void stop()
    {
        m_done = true;
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
        }
    }

private:
    // The status is known once the head is in; 2xx streams, anything else is read as an error body.
    bool streaming()
    {
        if (m_status == 0) {
            const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid())
                m_status = status.toInt();
        }
        return m_status >= 200 && m_status <= 299;
    }

    void onReadyRead()
    {
        if (m_done)
            return;
        if (!streaming()) {
            if (m_status == 0)
                return;
            m_errorBody += m_reply->read(streamErrorBodyLimit + 1 - m_errorBody.size());
            if (m_errorBody.size() > streamErrorBodyLimit)
                failWithStatus();
            return;
        }
        const QByteArray chunk = m_reply->readAll();
        qsizetype start = 0;
        while (!m_done && start < chunk.size()) {
            const qsizetype end = chunk.indexOf('\n', start);
            const qsizetype stop = end < 0 ? chunk.size() : end;
            if (m_line.size() + (stop - start) > streamLineLimit) {
                fail(CloudError::transport(u"The live stream sent a line too long to read."_s));
                return;
            }
            m_line.append(chunk.constData() + start, stop - start);
            if (end < 0)
                break;
            start = end + 1;
            takeLine();
        }
    }

    void takeLine()
    {
        if (m_line.endsWith('\r'))
            m_line.chop(1);
        const QString line = QString::fromUtf8(m_line);
        m_line.truncate(0); // keeps its capacity for the next line
        if (line.startsWith(u"data")) {
            m_eventBytes += line.size();
            if (m_eventBytes > streamLineLimit) {
                fail(CloudError::transport(u"The live stream sent an event too large to read."_s));
                return;
            }
        }
        const std::optional<QString> data = m_decoder.feed(line);
        if (line.isEmpty())
            m_eventBytes = 0;
        if (!data)
            return;
        const std::optional<JSONValue> value = JSONValue::parse(data->toUtf8());
        auto snapshot = value
            ? LiveSnapshot::decode(*value)
            : std::expected<LiveSnapshot, DecodingError>(std::unexpected(JSONDecoder::notJSON()));
        if (!snapshot) {
            Log::cloud().error(u"live stream: undecodable event "_s + Log::describe(snapshot.error()));
            return;
        }
        m_writer.push(LiveStream::Event::of(std::move(*snapshot)));
    }

    void onFinished()
    {
        if (m_done)
            return;
        if (streaming()) {
            onReadyRead();
            if (m_done)
                return;
            if (m_reply->error() == QNetworkReply::NoError)
                end(LiveStream::Event::finished());
            else
                failTransport();
            return;
        }
        if (m_status != 0) {
            m_errorBody += m_reply->read(streamErrorBodyLimit + 1 - m_errorBody.size());
            failWithStatus();
            return;
        }
        if (m_reply->error() == QNetworkReply::NoError)
            fail(CloudError::transport(u"No HTTP response"_s));
        else
            failTransport();
    }

    void failTransport()
    {
        // Qt aborts a transfer that stayed silent too long as if it were cancelled; ours was not.
        if (m_reply->error() == QNetworkReply::OperationCanceledError)
            fail(CloudError::transport(u"The request timed out."_s));
        else
            fail(CloudError::transport(m_reply->errorString()));
    }

    void failWithStatus()
    {
        const auto level = m_status >= 500 ? Log::Level::Error : Log::Level::Notice;
        Log::cloud().write(level, u"GET %1 → %2 in 0ms"_s.arg(streamPath, QString::number(m_status)));
        fail(CloudClient::errorForStatus(m_status, m_errorBody.left(streamErrorBodyLimit + 1)));
    }

    void fail(CloudError error) { end(LiveStream::Event::failed(std::move(error.setSession(m_session)))); }

    void end(LiveStream::Event event)
    {
        m_writer.push(std::move(event));
        stop();
    }

    QPointer<QNetworkReply> m_reply;
    LiveStream::Writer m_writer;
    quint64 m_session = 0;
    QByteArray m_line;
    SSEDecoder m_decoder;
    qsizetype m_eventBytes = 0;
    int m_status = 0;
    QByteArray m_errorBody;
    bool m_done = false;
};

} // namespace

LiveStream RunnerHTTP::liveStream() const
{
    LiveStream stream;
    if (!CloudClient::isAllowedBase(baseURL)) {
        stream.writer().push(LiveStream::Event::failed(CloudClient::notAllowedBase()));
        return stream;
    }
    const std::optional<QUrl> url
        = UrlPath(streamPath)
              .appendedTo(baseURL.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString());
    if (!url) {
        stream.writer().push(LiveStream::Event::failed(
            CloudError::notSent(HttpFailure::refusalText(HttpFailure::Kind::InvalidAddress))));
        return stream;
    }
    QNetworkRequest request(*url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(
        int(std::clamp<qint64>(streamTimeout.count(), 1, std::numeric_limits<int>::max())));
    request.setRawHeader("Accept", "text/event-stream");
    // Read once: the stream belongs to the session whose token it carries (HttpAuth).
    const TokenBox::Session sentUnder = token ? token.session() : TokenBox::Session();
    if (sentUnder.token)
        request.setRawHeader("Authorization", "Bearer " + sentUnder.token->toUtf8());
    request.setRawHeader(
        "X-Request-Id", QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toLatin1());
    request.setRawHeader("User-Agent", AppInfo::userAgent().toUtf8());
    QNetworkAccessManager &network = session ? *session : sharedNetwork();
    auto *reader = new RelayStreamReader(
        network.get(request), stream.writer(), sentUnder.token ? sentUnder.serial : 0);
    stream.setProducer(std::shared_ptr<void>(reader, [](void *object) {
        auto *streamReader = static_cast<RelayStreamReader *>(object);
        streamReader->stop();
        streamReader->deleteLater();
    }));
    return stream;
}

LiveStream RunnerClient::runnerLiveStream()
{
    return m_runner.liveStream();
}

} // namespace Pelorin::Relay
