#pragma once
// A fake Pelorin Cloud on the in-process FakeServer (127.0.0.1, random port). Every endpoint the
// client uses answers with a canned record built by the records' own encoders, so a test can
// compare what the client decoded with the sample it was sent.
//
//   Test::FakeCloud cloud;
//   QVERIFY(cloud.listen());
//   CloudClient client(cloud.baseUrl(), [] { return std::optional<QString>(u"tok"_s); });
//   cloud.answer("GET", "/api/me", Test::FakeCloud::errorReply(503, "down"));   // override one route
//   cloud.answerEverything(Test::FakeResponse::empty(401));                       // every endpoint
//   ... cloud.lastRequest().header("authorization") ...
//
// Main thread only.
#include "FakeServer.h"

#include "PelorinKit/ApiToken.h"
#include "PelorinKit/Billing.h"
#include "PelorinKit/CloudProject.h"
#include "PelorinKit/CloudUser.h"
#include "PelorinKit/CodeStats.h"
#include "PelorinKit/EndUser.h"
#include "PelorinKit/ErrorGroup.h"
#include "PelorinKit/Insights.h"
#include "PelorinKit/MetricExplorer.h"
#include "PelorinKit/MonitoredApp.h"
#include "PelorinKit/PageStats.h"
#include "PelorinKit/TrafficOverview.h"
#include "Shared/JSONValue.h"

#include <QUrl>

namespace Pelorin::Test {

class FakeCloud
{
public:
    // Shapes of a reply body that the client must reject (or, for EmptyOK replies, accept).
    enum class Body { Empty, Whitespace, NotJSON, Html, EmptyObject, Array, Text, Null };

    FakeCloud();

    bool listen() { return m_server.listen(); }
    QUrl baseUrl() const { return QUrl(m_server.baseUrl()); }
    FakeServer &server() { return m_server; }

    // Replaces the answer of one endpoint (raw, percent-encoded path), or of every path below a
    // prefix.
    void answer(const QByteArray &method, const QString &rawPath, FakeResponse response);
    void answerPrefix(const QByteArray &method, const QString &rawPrefix, FakeResponse response);
    // Every request, whatever its method and path, gets this answer.
    void answerEverything(FakeResponse response);

    // Holds every later request to one endpoint until the test releases it (FakeServer::release),
    // so overlapping calls can be answered in any order without real-time delays.
    void hold(const QByteArray &method, const QString &rawPath)
    {
        answer(method, rawPath, FakeResponse::held());
    }
    int heldCount() const { return m_server.heldCount(); }
    bool release(int index, const FakeResponse &response) { return m_server.release(index, response); }

    QList<FakeRequest> requests() const { return m_server.requests(); }
    FakeRequest lastRequest() const { return m_server.lastRequest(); }
    qsizetype requestCount() const { return m_server.requestCount(); }

    // ---- Reply builders ----------------------------------------------------------------------
    static FakeResponse reply(const JSONValue &value, int status = 200);
    // The cloud's error body {"error": message}.
    static FakeResponse errorReply(int status, const QString &message);
    static FakeResponse body(Body shape, int status = 200);
    // `record` (an object) without one of its keys, or with null in it.
    static FakeResponse withoutKey(const JSONValue &record, const QString &key, int status = 200);
    static FakeResponse withNull(const JSONValue &record, const QString &key, int status = 200);
    // `record` with one member replaced.
    static JSONValue replaced(const JSONValue &record, const QString &key, const JSONValue &value);

    // ---- Canned records ------------------------------------------------------------------------
    static QDateTime sampleDate();
    static CloudUser sampleUser();
    static MeResponse sampleMe();
    static NativeTokenResponse sampleNativeToken();
    static MonitoredApp sampleApp();
    static AppsResponse sampleApps();
    static CreateAppResponse sampleCreatedApp();
    static IngestKeyResponse sampleIngestKey();
    static SampleDataResponse sampleInserted();
    static MetricsOverview sampleOverview();
    static MetricQueryResult sampleQueryResult();
    static MetricNamesResponse sampleMetricNames();
    static CloudProject sampleProject();
    static ProjectsResponse sampleProjects();
    static AppTestSuitesResponse sampleSuites();
    static ApiToken sampleToken();
    static TokensResponse sampleTokens();
    static CreateTokenResponse sampleCreatedToken();
    static Insights sampleInsights();
    static EndUsersResponse sampleEndUsers();
    static ErrorGroupsResponse sampleErrorGroups();
    static ErrorGroupDetail sampleErrorGroupDetail();
    static ErrorStatusUpdate sampleStatusUpdate();
    static CodeStats sampleCodeStats();
    static PageStats samplePageStats();
    static BillingSummary sampleBilling();
    static CreditBalance sampleBalance();
    static URLResponse samplePortal();
    static URLResponse sampleCheckout();

private:
    void routeEveryEndpoint();

    FakeServer m_server;
};

} // namespace Pelorin::Test
