#pragma once
// A fake of the cloud's relay on the in-process FakeServer, with a second origin on another host
// (127.0.0.2 beside 127.0.0.1, so no name lookup is needed) for artifacts stored elsewhere. Replies are
// scripted per endpoint or held until the test releases them; the live stream is a streamed answer whose
// chunks the test pushes.
//
//   Test::FakeRelay relay;
//   QVERIFY(relay.listen());
//   relay.answer("GET", "/api/runner/live", Test::FakeResponse::json(R"({"runs":[]})"));
//   Relay::RunnerClient client = relay.client();
//   relay.answer("GET", "/api/runner/live/stream", Test::FakeResponse::streamed());
//   ... relay.server().pushChunk(0, "data: {\"runs\":[]}\n\n") ...
//
// Main thread only.
#include "FakeServer.h"

#include "PelorinKit/Relay/RunnerClient.h"

#include <QUrl>

namespace Pelorin::Test {

class FakeRelay
{
public:
    FakeRelay() = default;

    bool listen() { return m_server.listen() && m_other.listenOn(QHostAddress(QStringLiteral("127.0.0.2"))); }
    QUrl baseUrl() const { return QUrl(m_server.baseUrl()); }
    FakeServer &server() { return m_server; }
    // The other host: the same machine at another loopback address, so its host differs from the
    // relay's.
    FakeServer &otherOrigin() { return m_other; }
    QString otherUrl(const QString &rawPath) const { return m_other.baseUrl() + rawPath; }

    void answer(const QByteArray &method, const QString &rawPath, FakeResponse response)
    {
        m_server.route(method, rawPath, std::move(response));
    }
    void answer(const QByteArray &method, const QString &rawPath, FakeServer::Handler handler)
    {
        m_server.route(method, rawPath, std::move(handler));
    }
    void answerPrefix(const QByteArray &method, const QString &rawPrefix, FakeResponse response)
    {
        m_server.routePrefix(method, rawPrefix, std::move(response));
    }
    void hold(const QByteArray &method, const QString &rawPath)
    {
        answer(method, rawPath, FakeResponse::held());
    }
    int heldCount() const { return m_server.heldCount(); }
    bool release(int index, const FakeResponse &response) { return m_server.release(index, response); }

    QList<FakeRequest> requests() const { return m_server.requests(); }
    FakeRequest lastRequest() const { return m_server.lastRequest(); }
    qsizetype requestCount() const { return m_server.requestCount(); }

    // A relay client of this fake with the given token (nothing: no token at all).
    Relay::RunnerClient client(std::optional<QString> token = QStringLiteral("tok")) const
    {
        return Relay::RunnerClient(baseUrl(), [token] { return token; });
    }

    static FakeResponse redirect(const QByteArray &location, int status = 302)
    {
        FakeResponse response = FakeResponse::empty(status);
        if (!location.isNull())
            response.withHeader("Location", location);
        return response;
    }
    static FakeResponse json(const QByteArray &body, int status = 200)
    {
        return FakeResponse::json(body, status);
    }

private:
    FakeServer m_server;
    FakeServer m_other;
};

} // namespace Pelorin::Test
