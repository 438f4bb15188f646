/*
 * Fills a fake server with canned cloud replies for tests: the constructor routes the endpoints,
 * and most replies are sample records encoded as their endpoints would send them. The samples lean
 * on one another through a shared user, app ids and one fixed date, so records from different
 * endpoints fit together. Beside them stand helpers that build odd replies, such as an error, a
 * body that is no JSON, or a record with a key missing or null, for a test to route through
 * answer(), answerPrefix() or answerEverything(). The handlers keep no state between requests.
 */
#include "FakeCloud.h"

using namespace Qt::StringLiterals;

namespace Pelorin::Test {

FakeCloud::FakeCloud()
{
    // Replies that do not depend on the request are encoded once, here; the handlers that take an
    // id from the path build theirs at each request.
    routeEveryEndpoint();
}

void FakeCloud::answer(const QByteArray &method, const QString &rawPath, FakeResponse response)
{
    m_server.route(method, rawPath, std::move(response));
}

void FakeCloud::answerPrefix(const QByteArray &method, const QString &rawPrefix, FakeResponse response)
{
    m_server.routePrefix(method, rawPrefix, std::move(response));
}

// Drops the sample routes as well, so afterwards the fallback is what is left to answer, whatever
// the method and path. A test that still needs some endpoint to work has to route it again after
// this call.
void FakeCloud::answerEverything(FakeResponse response)
{
    m_server.clearRoutes();
    // Captured by value, since the handler runs long after this parameter is gone; each request
    // gets its own copy.
    m_server.setFallback([response](const FakeRequest &) { return response; });
}

FakeResponse FakeCloud::reply(const JSONValue &value, int status)
{
    // A value that cannot be serialized gives an empty body under the same status, not a failed
    // test, so an unexpectedly empty reply may come from here.
    return FakeResponse::json(value.serialize().value_or(QByteArray()), status);
}

// The body is an object with the one key "error": a 404 with "No such route" is sent as
// {"error":"No such route"}.
FakeResponse FakeCloud::errorReply(int status, const QString &message)
{
    return reply(JSONValue::object({ { u"error"_s, message } }), status);
}

// The shape and the status are independent, so any body can come with a success as well as with a
// failure.
FakeResponse FakeCloud::body(Body shape, int status)
{
    // There is no default case, so a compiler that checks switches over enumerations can point out
    // a shape added without a body here. The return after the switch covers a value outside the
    // enumeration.
    switch (shape) {
    case Body::Empty:
        return FakeResponse::empty(status);
    // Unlike Empty, this body has bytes in it, but still no JSON value.
    case Body::Whitespace:
        return FakeResponse::json(" \n", status);
    case Body::NotJSON:
        return FakeResponse::text("upstream went away", status);
    case Body::Html:
        return FakeResponse::text("<html><body>Bad gateway</body></html>", status, "text/html");
    case Body::EmptyObject:
        return FakeResponse::json("{}", status);
    case Body::Array:
        return FakeResponse::json("[1,2]", status);
    // The quotes are part of the body: this is valid JSON whose top level is a string. Array and
    // Null are likewise valid JSON without being an object, unlike NotJSON and Html, which do not
    // parse at all.
    case Body::Text:
        return FakeResponse::json("\"done\"", status);
    case Body::Null:
        return FakeResponse::json("null", status);
    }
    return FakeResponse::empty(status);
}

// Works on a copy of the members; `record` is left as it was. The key keeps its place in the
// order: {"id":1,"name":"a"} with "name" set to 2 becomes {"id":1,"name":2}, while an unknown "x"
// is added at the end.
JSONValue FakeCloud::replaced(const JSONValue &record, const QString &key, const JSONValue &value)
{
    QList<JSONValue::Member> members = record.members();
    bool found = false;
    // No break after a match: if a key occurs twice, both are changed, so no old value stays
    // behind for a reader that takes the other one.
    for (auto &member : members) {
        if (member.first == key) {
            member.second = value;
            found = true;
        }
    }
    if (!found)
        members.append({ key, value });
    return JSONValue::object(std::move(members));
}

// The key is gone altogether, where withNull() keeps it with no value; a decoder may treat the two
// differently. A key the record does not have leaves the reply equal to the full record.
FakeResponse FakeCloud::withoutKey(const JSONValue &record, const QString &key, int status)
{
    QList<JSONValue::Member> members = record.members();
    members.removeIf([&](const JSONValue::Member &member) { return member.first == key; });
    return reply(JSONValue::object(std::move(members)), status);
}

// Because replaced() appends what it does not find, a misspelt key adds a null member and leaves
// the intended one intact.
FakeResponse FakeCloud::withNull(const JSONValue &record, const QString &key, int status)
{
    return reply(replaced(record, key, JSONValue()), status);
}

// A fixed moment in UTC, so the samples depend neither on the day the tests run nor on the
// machine's time zone. It has no milliseconds, so a date format in whole seconds loses nothing.
// The other samples' dates are offsets from it; changing it moves them all, but not the days
// written as text in sampleInsights().
QDateTime FakeCloud::sampleDate()
{
    return QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0), Qt::UTC);
}

CloudUser FakeCloud::sampleUser()
{
    CloudUser user;
    user.id = Outside(u"u_1"_s);
    user.name = Outside(u"Ada Example"_s);
    user.email = Outside(u"ada@example.com"_s);
    user.providers = QList<Outside> { Outside(u"github"_s), Outside(u"email"_s) };
    user.hasPassword = true;
    return user;
}

// The balance differs from those in sampleBilling() and sampleBalance(), so a value on screen
// tells which endpoint it came from.
MeResponse FakeCloud::sampleMe()
{
    MeResponse me;
    me.user = sampleUser();
    me.billing.enabled = true;
    me.billing.balance = 12.5;
    return me;
}

NativeTokenResponse FakeCloud::sampleNativeToken()
{
    NativeTokenResponse response;
    response.token = u"plt_sample_secret"_s;
    response.user = sampleUser();
    return response;
}

// The app the other samples refer to by the id app_1 and the name Shop; rename it here and those
// records no longer match it.
MonitoredApp FakeCloud::sampleApp()
{
    MonitoredApp app;
    app.id = Outside(u"app_1"_s);
    app.name = Outside(u"Shop"_s);
    app.slug = Outside(u"shop"_s);
    app.environment = AppEnvironment::Staging;
    app.url = Outside(u"https://shop.example.com"_s);
    app.color = u"#3366ff"_s;
    app.signInProvider = true;
    app.ingestKeyPrefix = Outside(u"pk_live_ab12"_s);
    app.createdAt = sampleDate();
    app.lastSeenAt = sampleDate().addSecs(3600);
    return app;
}

AppsResponse FakeCloud::sampleApps()
{
    MonitoredApp bare; // every optional field absent
    bare.id = Outside(u"app_2"_s);
    bare.name = Outside(u"Blog"_s);
    bare.slug = Outside(u"blog"_s);
    bare.color = u"#aa0000"_s;
    bare.ingestKeyPrefix = Outside(u"pk_live_cd34"_s);
    bare.createdAt = sampleDate().addDays(-30);
    return AppsResponse { { sampleApp(), bare } };
}

// The full key begins with the ingestKeyPrefix of sampleApp(), as a prefix shown for a key should.
CreateAppResponse FakeCloud::sampleCreatedApp()
{
    return CreateAppResponse { sampleApp(), Outside(u"pk_live_ab12_full_secret"_s) };
}

IngestKeyResponse FakeCloud::sampleIngestKey()
{
    return IngestKeyResponse { Outside(u"pk_live_rotated_secret"_s) };
}

SampleDataResponse FakeCloud::sampleInserted()
{
    return SampleDataResponse { 420 };
}

// The figures are written by hand to agree, not computed: 12 errors in 1200 requests are the rate
// 0.01, and 20 in 1000 the earlier 0.02. Change a count and its rate has to follow.
MetricsOverview FakeCloud::sampleOverview()
{
    MetricsOverview overview;
    overview.range = MetricRange::Day;
    overview.bucketSeconds = 3600;
    overview.from = sampleDate().addDays(-1);
    overview.to = sampleDate();
    overview.totals.requests = 1200;
    overview.totals.errors = 12;
    overview.totals.errorRate = 0.01;
    overview.totals.p95LatencyMs = 180.5;
    overview.totals.activeUsers = 37;
    overview.totals.apps = 2;
    overview.previous.requests = 1000;
    overview.previous.errors = 20;
    overview.previous.errorRate = 0.02;
    overview.previous.activeUsers = 30;
    TimeseriesBucket bucket;
    // The last hour of the range: it starts at 08:30 and, at 3600 seconds a bucket, ends at 09:30,
    // which is `to`. The day's other buckets are left out, so the series does not add up to the
    // totals.
    bucket.t = sampleDate().addSecs(-3600);
    bucket.byApp.insert(u"app_1"_s, AppBucketValues { 50, 1, 120.0 });
    overview.timeseries = { bucket };
    AppSummary summary;
    summary.id = Outside(u"app_1"_s);
    summary.name = Outside(u"Shop"_s);
    summary.color = u"#3366ff"_s;
    summary.requests = 1200;
    summary.errors = 12;
    summary.errorRate = 0.01;
    summary.activeUsers = 37;
    summary.lastSeenAt = sampleDate();
    summary.sparkline = { 1, 2, 3.5 };
    overview.apps = { summary };
    return overview;
}

MetricQueryResult FakeCloud::sampleQueryResult()
{
    MetricQueryResult result;
    result.metric = Outside(u"checkout.duration"_s);
    result.agg = MetricAggregation::P95;
    result.groupBy = Outside(u"app"_s);
    result.bucketSeconds = 300;
    MetricSeries series;
    series.key = Outside(u"app_1"_s);
    series.label = Outside(u"Shop"_s);
    // Two points one bucket of 300 seconds apart, at 09:30 and 09:35. The second has no value,
    // which is a gap and not a zero.
    series.points
        = { MetricPoint { sampleDate(), 12.25 }, MetricPoint { sampleDate().addSecs(300), std::nullopt } };
    result.series = { series };
    return result;
}

MetricNamesResponse FakeCloud::sampleMetricNames()
{
    return MetricNamesResponse { { MetricName { Outside(u"checkout.duration"_s), Outside(u"histogram"_s), 2 },
                                     MetricName { Outside(u"signup"_s), Outside(u"counter"_s), 1 } },
        QList<Outside> { Outside(u"route"_s), Outside(u"status"_s) } };
}

// Filled by position: the strings share one type, so swapping two of them, or reordering such
// fields in the struct, still compiles and only changes what each means.
CloudProject FakeCloud::sampleProject()
{
    return CloudProject { Outside(u"prj_1"_s), Outside(u"Checkout flows"_s), Outside(u"Smoke tests"_s),
        sampleDate(), sampleDate().addDays(2) };
}

ProjectsResponse FakeCloud::sampleProjects()
{
    return ProjectsResponse { { sampleProject(),
        CloudProject {
            Outside(u"prj_2"_s), Outside(u"Bare"_s), std::nullopt, sampleDate(), sampleDate() } } };
}

AppTestSuitesResponse FakeCloud::sampleSuites()
{
    AppTestSuite suite;
    suite.id = Outside(u"suite_1"_s);
    suite.name = Outside(u"iOS app"_s);
    suite.githubRepo = Outside(u"acme/ios"_s);
    suite.defaultBranch = Outside(u"main"_s);
    suite.totalRuns = 17;
    suite.lastTestedAt = sampleDate();
    suite.createdAt = sampleDate().addDays(-3);
    return AppTestSuitesResponse { { suite } };
}

ApiToken FakeCloud::sampleToken()
{
    return ApiToken { Outside(u"tok_1"_s), Outside(u"CI"_s), ApiToken::Kind::Api, Outside(u"plt_ab"_s),
        sampleDate(), sampleDate().addDays(1) };
}

// One token of each kind used here; the device's has no second date, so both a present and an
// absent one are encoded.
TokensResponse FakeCloud::sampleTokens()
{
    return TokensResponse { { sampleToken(),
        ApiToken { Outside(u"dev_1"_s), Outside(u"Work laptop"_s), ApiToken::Kind::Device,
            Outside(u"plt_cd"_s), sampleDate(), std::nullopt } } };
}

CreateTokenResponse FakeCloud::sampleCreatedToken()
{
    return CreateTokenResponse { Outside(u"plt_ab_full_secret"_s), sampleToken() };
}

Insights FakeCloud::sampleInsights()
{
    Insights insights;
    insights.range = InsightRange::Week;
    // The daily series run parallel to this list, one value a day: index 1 is 2026-03-01, with 5
    // new and 42 active users. Add a day and each series needs another value. The new users, 3 and
    // 5, make up the total of 8.
    insights.days = { Outside(u"2026-02-28"_s), Outside(u"2026-03-01"_s) };
    insights.totals.totalUsers = 120;
    insights.totals.newUsers = 8;
    insights.totals.revenue = 99.5;
    insights.series.newUsersByApp
        = { AppDailySeries { Outside(u"app_1"_s), Outside(u"Shop"_s), u"#3366ff"_s, { 3, 5 } } };
    insights.series.activeUsers = { 40, 42 };
    InsightApp app;
    app.id = Outside(u"app_1"_s);
    app.name = Outside(u"Shop"_s);
    app.color = u"#3366ff"_s;
    app.totalUsers = 120;
    insights.apps = { app };
    TopSpender spender;
    spender.personKey = Outside(u"p_1"_s);
    spender.email = Outside(u"big@example.com"_s);
    spender.apps = { Outside(u"app_1"_s) };
    spender.spend = 250;
    spender.orders = 3;
    spender.lastSeenAt = sampleDate();
    insights.topSpenders = { spender };
    insights.signInProviders
        = QList<SignInProviderStat> { SignInProviderStat { Outside(u"app_1"_s), Outside(u"Shop"_s), 4, 1 } };
    return insights;
}

EndUsersResponse FakeCloud::sampleEndUsers()
{
    EndUser user;
    user.id = 7;
    user.appId = Outside(u"app_1"_s);
    user.appName = Outside(u"Shop"_s);
    user.appColor = u"#3366ff"_s;
    user.externalId = Outside(u"cus_42"_s);
    user.email = Outside(u"ada@example.com"_s);
    user.plan = Outside(u"pro"_s);
    user.firstSeenAt = sampleDate().addDays(-10);
    user.lastSeenAt = sampleDate();
    user.totalSpend = 48.25;
    user.orders = 2;
    return EndUsersResponse { { user }, 1, false };
}

ErrorGroupsResponse FakeCloud::sampleErrorGroups()
{
    ErrorGroupsResponse response;
    response.range = InsightRange::Week;
    response.summary = ErrorSummary { 3, 1, 40, 9, 5 };
    ErrorGroup group;
    group.id = 42;
    group.appId = Outside(u"app_1"_s);
    group.appName = Outside(u"Shop"_s);
    group.appColor = u"#3366ff"_s;
    group.environment = Outside(u"production"_s);
    group.type = Outside(u"TypeError"_s);
    group.message = Outside(u"x is undefined"_s);
    group.culprit = Outside(u"checkout.js"_s);
    group.status = Outside(u"open"_s);
    group.total = 40;
    group.events = 12;
    group.users = 9;
    group.last24h = 5;
    group.firstSeenAt = sampleDate().addDays(-2);
    group.lastSeenAt = sampleDate();
    group.isNew = true;
    // Adds up to the group's 12 events, not to its total of 40.
    group.sparkline = { 0, 2, 10 };
    response.groups = { group };
    return response;
}

ErrorGroupDetail FakeCloud::sampleErrorGroupDetail()
{
    ErrorGroupDetail detail;
    detail.g.id = 42;
    detail.g.appId = Outside(u"app_1"_s);
    detail.g.fingerprint = Outside(u"fp_1"_s);
    detail.g.type = Outside(u"TypeError"_s);
    detail.g.message = Outside(u"x is undefined"_s);
    // The list in sampleErrorGroups() has group 42 as open, so a test can tell whether the status
    // shown came from the list or from the detail.
    detail.g.status = Outside(u"resolved"_s);
    detail.g.count = 40;
    detail.g.firstSeenAt = sampleDate().addDays(-2);
    detail.g.lastSeenAt = sampleDate();
    detail.g.resolvedAt = sampleDate();
    detail.appName = Outside(u"Shop"_s);
    detail.appColor = u"#3366ff"_s;
    detail.environment = Outside(u"production"_s);
    ErrorEvent event;
    event.id = 1;
    event.groupId = 42;
    event.ts = sampleDate();
    event.message = Outside(u"x is undefined"_s);
    event.stack = Outside(u"at checkout (checkout.js:10)"_s);
    event.release = Outside(u"1.2.0"_s);
    detail.events = { event };
    return detail;
}

ErrorStatusUpdate FakeCloud::sampleStatusUpdate()
{
    return ErrorStatusUpdate { 42, Outside(u"resolved"_s) };
}

CodeStats FakeCloud::sampleCodeStats()
{
    // The preview has to hold at least one repo, since first() and last() are not defined on an
    // empty list. With a single repo both would change the same one.
    CodeStats stats = CodeStats::preview(InsightRange::Week, sampleDate());
    stats.repos.first().appId = Outside(u"app_1"_s);
    stats.repos.first().appName = Outside(u"Shop"_s);
    stats.repos.last().syncError = Outside(u"Not found"_s);
    return stats;
}

PageStats FakeCloud::samplePageStats()
{
    return PageStats::preview(InsightRange::Week, u"app_1"_s, u"Shop"_s, u"#2563eb"_s, sampleDate());
}

BillingSummary FakeCloud::sampleBilling()
{
    BillingSummary summary;
    summary.enabled = true;
    summary.balance = 1250.5;
    summary.creditTypeName = Outside(u"credits"_s);
    // The tiers cover both cases: a recurring one with all fields set and a one-time one with the
    // last two empty. Their currency codes differ in case, so code that compares or formats them
    // meets both spellings.
    summary.tiers = { BillingTier { Outside(u"tier_pro"_s), Outside(u"Pro"_s), 5000, 49, Outside(u"usd"_s),
                          Outside(u"recurring"_s), Outside(u"For teams"_s), true },
        BillingTier { Outside(u"pack_1k"_s), Outside(u"1k pack"_s), 1000, 10, Outside(u"USD"_s),
            Outside(u"one_time"_s), {}, {} } };
    // Names the first tier by its id and repeats its 5000 and 49; keep them in step.
    summary.subscription = BillingSubscription { Outside(u"sub_1"_s), Outside(u"active"_s),
        Outside(u"tier_pro"_s), 5000, 49, sampleDate().addDays(20), false };
    summary.transactions = { BillingTransaction {
        Outside(u"tx_1"_s), Outside(u"usage_charge"_s), -12.5, Outside(u"Agent run"_s), sampleDate() } };
    return summary;
}

CreditBalance FakeCloud::sampleBalance()
{
    return CreditBalance { true, 980.25, Outside(u"credits"_s) };
}

URLResponse FakeCloud::samplePortal()
{
    return URLResponse { u"https://billing.example.com/portal/session_1"_s };
}

URLResponse FakeCloud::sampleCheckout()
{
    return URLResponse { u"https://billing.example.com/checkout/cs_1"_s };
}

namespace {
// The id a request names as its path's last segment, decoded.
QString lastSegment(const FakeRequest &request)
{
    // Cut first, decoded after, so an escaped slash stays inside the id: "/api/apps/a%2Fb" gives
    // "a/b". A path that ends in a slash gives an empty id.
    return QUrl::fromPercentEncoding(request.rawPath.mid(request.rawPath.lastIndexOf('/') + 1));
}
} // namespace

// Collections are routed by their exact path and single records by a prefix ending in a slash, so
// "/api/apps" itself does not fall under "/api/apps/". Nothing is stored: after a DELETE or a POST
// the lists still answer with the same samples.
void FakeCloud::routeEveryEndpoint()
{
    const auto noContent = FakeResponse::empty(204);
    answer("POST", u"/api/native/token"_s, reply(sampleNativeToken().encode()));
    answer("POST", u"/api/native/revoke"_s, noContent);
    answer("GET", u"/api/me"_s, reply(sampleMe().encode()));

    answer("GET", u"/api/apps"_s, reply(sampleApps().encode()));
    answer("POST", u"/api/apps"_s, reply(sampleCreatedApp().encode(), 201));
    // A record read for an id is that id's, as the cloud's is: the sample under the id asked for.
    const auto appNamed = [](const FakeRequest &request) {
        MonitoredApp app = sampleApp();
        app.id = Outside(lastSegment(request));
        return reply(AppResponse { app }.encode());
    };
    m_server.routePrefix("GET", u"/api/apps/"_s, appNamed);
    // A PATCH gets the same answer as a GET; the changes it sends are not applied, so a test of an
    // edit has to look at the request or route its own reply.
    m_server.routePrefix("PATCH", u"/api/apps/"_s, appNamed);
    answerPrefix("DELETE", u"/api/apps/"_s, noContent);
    m_server.routePrefix("POST", u"/api/apps/"_s, [](const FakeRequest &request) {
        // Only the ending decides, so any app id is accepted: "/api/apps/app_9/rotate-key" gets
        // the new key. Other POSTs below an app get a 404 with an error body.
        if (request.rawPath.endsWith("/rotate-key"))
            return reply(sampleIngestKey().encode());
        if (request.rawPath.endsWith("/sample-data"))
            return reply(sampleInserted().encode());
        return errorReply(404, u"No such route"_s);
    });

    answer("GET", u"/api/metrics/overview"_s, reply(sampleOverview().encode()));
    answer("GET", u"/api/metrics/query"_s, reply(sampleQueryResult().encode()));
    answer("GET", u"/api/metrics/names"_s, reply(sampleMetricNames().encode()));

    answer("GET", u"/api/v1/insights"_s, reply(sampleInsights().encode()));
    answer("GET", u"/api/v1/users"_s, reply(sampleEndUsers().encode()));
    answer("GET", u"/api/v1/errors"_s, reply(sampleErrorGroups().encode()));
    m_server.routePrefix("GET", u"/api/v1/errors/"_s, [](const FakeRequest &request) {
        ErrorGroupDetail detail = sampleErrorGroupDetail();
        // The id is a number here: "/api/v1/errors/17" gives 17, while a segment that is not a
        // number, or is too large, gives 0.
        detail.g.id = lastSegment(request).toLongLong();
        return reply(detail.encode());
    });
    // Echoes the id asked for, but the status stays the sample's "resolved", whatever the
    // request's body says.
    m_server.routePrefix("PATCH", u"/api/v1/errors/"_s, [](const FakeRequest &request) {
        ErrorStatusUpdate update = sampleStatusUpdate();
        update.id = lastSegment(request).toLongLong();
        return reply(update.encode());
    });

    answer("GET", u"/api/v1/code"_s, reply(sampleCodeStats().encode()));
    answer("GET", u"/api/v1/pages"_s, reply(samplePageStats().encode()));

    answer("GET", u"/api/billing"_s, reply(sampleBilling().encode()));
    answer("GET", u"/api/billing/balance"_s, reply(sampleBalance().encode()));
    answer("POST", u"/api/billing/portal"_s, reply(samplePortal().encode()));
    answer("POST", u"/api/billing/checkout"_s, reply(sampleCheckout().encode()));
    answer("POST", u"/api/billing/cancel"_s, noContent);

    answer("GET", u"/api/projects"_s, reply(sampleProjects().encode()));
    answer("POST", u"/api/projects"_s, reply(ProjectResponse { sampleProject() }.encode(), 201));
    answerPrefix("DELETE", u"/api/projects/"_s, noContent);
    answer("GET", u"/api/app-testing/projects"_s, reply(sampleSuites().encode()));
    answer("GET", u"/api/tokens"_s, reply(sampleTokens().encode()));
    answer("POST", u"/api/tokens"_s, reply(sampleCreatedToken().encode(), 201));
    answerPrefix("DELETE", u"/api/tokens/"_s, noContent);
    answer("POST", u"/api/client-errors"_s, noContent);
}

} // namespace Pelorin::Test
