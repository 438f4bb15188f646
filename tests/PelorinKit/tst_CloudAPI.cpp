// Every endpoint of the cloud client against the fake cloud: the request it sends (method, path,
// query, body, token) and what it hands back, and that its failures reach the caller unchanged.
#include "FakeCloud.h"
#include "TestRegistry.h"

#include "PelorinKit/ClientErrorReporter.h"
#include "PelorinKit/CloudClient.h"
#include "PelorinKit/CloudEncoder.h"

#include <QCoroTask>
#include <QTest>
#include <QTimeZone>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

using Query = QList<std::pair<QString, QString>>;
// What a call handed back, as JSON. Not std::expected<JSONValue, ...> as a task's result type:
// see Gcc12Coroutines.h.
struct Outcome
{
    // Stays a null JSONValue both when the call failed and when it succeeded without returning
    // anything, so it cannot tell the two apart; error does that.
    JSONValue value;
    // Empty means success. Read it only after the Outcome has tested false, since the tests
    // dereference it directly.
    std::optional<CloudError> error;

    // Success rests on error alone, so a call that returns nothing still counts as successful with
    // its null value. Because the operator is explicit, QCOMPARE needs bool(result) spelled out,
    // while QVERIFY and if convert by themselves.
    explicit operator bool() const { return !error; }
};
using Call = std::function<QCoro::Task<Outcome>(CloudClient &)>;

// One endpoint: how to call it, the request it must send, and what it must hand back.
struct Instance
{
    // Must be repeatable: the test runs the same call three times on one client, for the normal
    // reply, the 402 and the 204.
    Call call;
    QByteArray method;
    // Compared byte for byte with what the server received, percent escapes included and without
    // the query.
    QByteArray rawPath;
    // A list rather than a map, so the comparison also fixes the order of the items. An empty list
    // demands that the request has no query at all.
    Query query;
    // An empty optional demands a request with neither body nor content-type header, which differs
    // from a body holding an empty value.
    std::optional<JSONValue> body;
    JSONValue result; // the returned value through the records' encoders; null for nothing
    // When false, the same 204 must instead fail as a Decoding error.
    bool emptyOk = false; // a 204 without a body is success
    // When false, the request must carry no authorization header, even though the client under
    // test always has a token to offer.
    bool authenticated = true;
};

// Brings the different return types to one comparable form. With if constexpr the untaken branch
// is discarded, so CloudEncoder::value is never instantiated for QUrl, which goes in as its
// string.
template<class T> JSONValue toJSON(const T &value)
{
    if constexpr (std::is_same_v<T, QUrl>)
        return JSONValue(value.toString());
    else
        return CloudEncoder::value(value);
}

// Turns a typed task into an Outcome, so endpoints with different result types fit into one table
// column. The task is taken by value and therefore lives in the coroutine frame, still there after
// the lambda that created it has returned.
template<class T> QCoro::Task<Outcome> asJSON(CloudTask<T> task)
{
    auto result = co_await std::move(task);
    if (!result)
        co_return Outcome { {}, result.error() };
    // For void there is no value to pass to toJSON, and the other branch would not compile. The
    // Outcome then has a null value and no error.
    if constexpr (std::is_void_v<T>)
        co_return Outcome {};
    else
        co_return Outcome { toJSON(*result), std::nullopt };
}

// The expected tz is read from the machine running the tests, so the rows hold in whatever time
// zone that is.
QString timeZone()
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

// Used only in failure messages. Sorted keys let the two sides of a mismatch be compared by eye,
// and a value that cannot be serialized shows as a question mark.
QString text(const JSONValue &value)
{
    return QString::fromUtf8(
        value.serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted).value_or("?"));
}

// For literals known to be valid JSON: the parse result is dereferenced without a check.
JSONValue parsed(const char *json)
{
    return *JSONValue::parse(json);
}

} // namespace

// QTest keeps column values by meta-type, and QFETCH gets them back the same way. The macro has to
// stand at global scope, hence after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Instance)
Q_DECLARE_METATYPE(Call)

class tst_CloudAPI : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeCloud> m_cloud;

    // Builds a fresh client for the fake cloud of the current row, with a token source that always
    // yields tok_123. It dereferences m_cloud, so it can be called only once init() has run.
    CloudClient client()
    {
        return CloudClient(m_cloud->baseUrl(), [] { return std::optional<QString>(u"tok_123"_s); });
    }

    // Keeps the table short: passing an Instance parameter lets each row be written as a braced
    // list in the order of the struct's fields, with the trailing defaults left out.
    static void row(const char *name, Instance instance) { QTest::newRow(name) << instance; }

private Q_SLOTS:
    // QTest runs this before each test function and again before each data row, so request counts
    // start at zero and answers set by one row do not reach the next. The _data functions run
    // earlier than this, which is why they use only the static samples of FakeCloud and never
    // m_cloud.
    void init()
    {
        m_cloud = std::make_unique<FakeCloud>();
        QVERIFY(m_cloud->listen());
    }

    // In the braced lists the order is call, method, path, query, body, result, emptyOk,
    // authenticated. So in the row for me, the first empty braces mean no query and the second no
    // body, and the final two flags keep their defaults.
    void everyEndpointSendsItsRequestAndReturnsItsRecord_data()
    {
        QTest::addColumn<Instance>("instance");
        const QString tz = timeZone();

        // The one row with authenticated set to false: this call trades a code and verifier for a
        // token, so the token source must not be used. The first false is emptyOk, given only to
        // reach the last field.
        row("exchangeNativeCode",
            { [](CloudClient &c) { return asJSON(c.exchangeNativeCode(u"c0de"_s, u"v3r"_s)); }, "POST",
                "/api/native/token", {}, parsed(R"({"code":"c0de","verifier":"v3r"})"),
                FakeCloud::sampleNativeToken().encode(), false, false });
        // The parentheses in the row name set it apart from revokeToken(id) further down, an
        // overload that sends DELETE to another path.
        row("revokeToken()",
            { [](CloudClient &c) { return asJSON(c.revokeToken()); }, "POST", "/api/native/revoke", {}, {},
                {}, true });
        row("me",
            { [](CloudClient &c) { return asJSON(c.me()); }, "GET", "/api/me", {}, {},
                FakeCloud::sampleMe().encode() });

        // The reply is a record with an apps member, but the call hands back the list alone, so
        // the expected value is built from that member.
        row("apps",
            { [](CloudClient &c) { return asJSON(c.apps()); }, "GET", "/api/apps", {}, {},
                toJSON(FakeCloud::sampleApps().apps) });
        row("app",
            { [](CloudClient &c) { return asJSON(c.app(u"app_1"_s)); }, "GET", "/api/apps/app_1", {}, {},
                FakeCloud::sampleApp().encode() });
        // Rows run after this function has returned, so lambdas that need a local such as this one
        // capture it by value. A reference would dangle by then.
        const CreateAppRequest create { u"Shop"_s, AppEnvironment::Staging, u"https://shop.example.com"_s,
            {} };
        row("createApp",
            { [create](CloudClient &c) { return asJSON(c.createApp(create)); }, "POST", "/api/apps", {},
                create.encode(), FakeCloud::sampleCreatedApp().encode() });
        // Covers two of the states a field can have in an edit: name is set and sent as text, url
        // is Cleared and sent as an explicit null. The expected body has no further keys, so
        // fields left untouched must be omitted.
        UpdateAppRequest update;
        update.name = u"Shop 2"_s;
        update.url = UpdateAppRequest::Cleared {};
        row("updateApp",
            { [update](CloudClient &c) { return asJSON(c.updateApp(u"app_1"_s, update)); }, "PATCH",
                "/api/apps/app_1", {}, parsed(R"({"name":"Shop 2","url":null})"),
                FakeCloud::sampleApp().encode() });
        row("deleteApp",
            { [](CloudClient &c) { return asJSON(c.deleteApp(u"app_1"_s)); }, "DELETE", "/api/apps/app_1", {},
                {}, {}, true });
        // Only the new key comes back, as a plain string and not as a record.
        row("rotateIngestKey",
            { [](CloudClient &c) { return asJSON(c.rotateIngestKey(u"app_1"_s)); }, "POST",
                "/api/apps/app_1/rotate-key", {}, {}, JSONValue(u"pk_live_rotated_secret"_s) });
        row("generateSampleData",
            { [](CloudClient &c) { return asJSON(c.generateSampleData(u"app_1"_s)); }, "POST",
                "/api/apps/app_1/sample-data", {}, {}, JSONValue(qint64(420)) });

        // Pins the wire form of the range, Week becoming 7d, and the order range, tz, appId.
        row("overview",
            { [](CloudClient &c) { return asJSON(c.overview(MetricRange::Week, u"app_1"_s)); }, "GET",
                "/api/metrics/overview",
                { { u"range"_s, u"7d"_s }, { u"tz"_s, tz }, { u"appId"_s, u"app_1"_s } }, {},
                FakeCloud::sampleOverview().encode() });
        // Without an app the appId item is left out altogether instead of being sent empty.
        row("overview shorthand: all apps",
            { [](CloudClient &c) { return asJSON(c.overview(MetricRange::Hour)); }, "GET",
                "/api/metrics/overview", { { u"range"_s, u"1h"_s }, { u"tz"_s, tz } }, {},
                FakeCloud::sampleOverview().encode() });
        // The metric, aggregation and grouping come ahead of the range, tz and appId that overview
        // sends too; P95 travels as p95 and Month as 30d.
        row("query",
            { [](CloudClient &c) {
                 return asJSON(c.query(u"checkout.duration"_s, MetricAggregation::P95, u"app"_s,
                     MetricRange::Month, u"app_1"_s));
             },
                "GET", "/api/metrics/query",
                { { u"metric"_s, u"checkout.duration"_s }, { u"agg"_s, u"p95"_s }, { u"groupBy"_s, u"app"_s },
                    { u"range"_s, u"30d"_s }, { u"tz"_s, tz }, { u"appId"_s, u"app_1"_s } },
                {}, FakeCloud::sampleQueryResult().encode() });
        row("metricNames",
            { [](CloudClient &c) { return asJSON(c.metricNames()); }, "GET", "/api/metrics/names", {}, {},
                toJSON(FakeCloud::sampleMetricNames().metrics) });
        // Shares its path with metricNames. The metric item in the query is what sets the requests
        // apart, and the tag keys are read from the same kind of reply.
        row("metricTagKeys",
            { [](CloudClient &c) { return asJSON(c.metricTagKeys(u"checkout.duration"_s)); }, "GET",
                "/api/metrics/names", { { u"metric"_s, u"checkout.duration"_s } }, {},
                JSONValue::strings({ u"route"_s, u"status"_s }) });

        row("insights",
            { [](CloudClient &c) { return asJSON(c.insights(InsightRange::HalfYear)); }, "GET",
                "/api/v1/insights", { { u"range"_s, u"180d"_s }, { u"tz"_s, tz } }, {},
                FakeCloud::sampleInsights().encode() });
        // Sort, limit and offset come first, then the optional filters, with the search text under
        // q. Unlike the metrics calls, this one sends no tz.
        row("endUsers",
            { [](CloudClient &c) {
                 return asJSON(c.endUsers(u"app_1"_s, u"ada"_s, EndUserSort::Spend, 25, 100));
             },
                "GET", "/api/v1/users",
                { { u"sort"_s, u"spend"_s }, { u"limit"_s, u"25"_s }, { u"offset"_s, u"100"_s },
                    { u"appId"_s, u"app_1"_s }, { u"q"_s, u"ada"_s } },
                {}, FakeCloud::sampleEndUsers().encode() });
        // No offset is passed and none may be sent. The result is the list of users alone, where
        // the longer overload returns the whole record.
        row("endUsers shorthand: first page, users only",
            { [](CloudClient &c) {
                 return asJSON(c.endUsers(std::nullopt, std::nullopt, EndUserSort::New, 50));
             },
                "GET", "/api/v1/users", { { u"sort"_s, u"new"_s }, { u"limit"_s, u"50"_s } }, {},
                toJSON(FakeCloud::sampleEndUsers().users) });
        // The false argument asks for more than production and is sent as env=all. The opposite
        // case, true, sends no env item, as the next row shows.
        row("errorGroups",
            { [](CloudClient &c) {
                 return asJSON(c.errorGroups(
                     InsightRange::Month, ErrorStatus::Resolved, u"app_1"_s, false, ErrorSort::New));
             },
                "GET", "/api/v1/errors",
                { { u"range"_s, u"30d"_s }, { u"tz"_s, tz }, { u"status"_s, u"resolved"_s },
                    { u"appId"_s, u"app_1"_s }, { u"env"_s, u"all"_s }, { u"sort"_s, u"new"_s } },
                {}, FakeCloud::sampleErrorGroups().encode() });
        row("errorGroups shorthand: all apps",
            { [](CloudClient &c) {
                 return asJSON(c.errorGroups(InsightRange::Week, ErrorStatus::Open, true, ErrorSort::Recent));
             },
                "GET", "/api/v1/errors",
                { { u"range"_s, u"7d"_s }, { u"tz"_s, tz }, { u"status"_s, u"open"_s },
                    { u"sort"_s, u"recent"_s } },
                {}, FakeCloud::sampleErrorGroups().encode() });
        row("errorGroup",
            { [](CloudClient &c) { return asJSON(c.errorGroup(42)); }, "GET", "/api/v1/errors/42", {}, {},
                FakeCloud::sampleErrorGroupDetail().encode() });
        // Nothing is returned, yet emptyOk stays false: the reply is still decoded, so a 204
        // without a body is a failure here, unlike for the delete calls.
        row("setErrorStatus: the reply is read, then dropped",
            { [](CloudClient &c) { return asJSON(c.setErrorStatus(42, ErrorStatus::Ignored)); }, "PATCH",
                "/api/v1/errors/42", {}, parsed(R"({"status":"ignored"})"), {} });

        row("codeActivity",
            { [](CloudClient &c) { return asJSON(c.codeActivity(InsightRange::Quarter)); }, "GET",
                "/api/v1/code", { { u"range"_s, u"90d"_s }, { u"tz"_s, tz } }, {},
                FakeCloud::sampleCodeStats().encode() });
        row("pageStats",
            { [](CloudClient &c) { return asJSON(c.pageStats(InsightRange::Year, u"app_1"_s)); }, "GET",
                "/api/v1/pages", { { u"range"_s, u"1y"_s }, { u"tz"_s, tz }, { u"appId"_s, u"app_1"_s } }, {},
                FakeCloud::samplePageStats().encode() });

        row("billing",
            { [](CloudClient &c) { return asJSON(c.billing()); }, "GET", "/api/billing", {}, {},
                FakeCloud::sampleBilling().encode() });
        row("creditBalance",
            { [](CloudClient &c) { return asJSON(c.creditBalance()); }, "GET", "/api/billing/balance", {}, {},
                FakeCloud::sampleBalance().encode() });
        // The qualified name bypasses virtual dispatch and runs the version in CloudAPI, which
        // asks /api/billing and takes the balance out of the summary. The plain call in the row
        // above goes to /api/billing/balance instead.
        row("creditBalance by default: taken from the summary",
            { [](CloudClient &c) { return asJSON(c.CloudAPI::creditBalance()); }, "GET", "/api/billing", {},
                {}, CreditBalance { true, 1250.5, Outside(u"credits"_s) }.encode() });
        // The call returns a QUrl, so the value passes through the string branch of toJSON and is
        // compared as text.
        row("billingPortalURL",
            { [](CloudClient &c) { return asJSON(c.billingPortalURL()); }, "POST", "/api/billing/portal", {},
                {}, JSONValue(FakeCloud::samplePortal().url) });
        row("checkoutURL",
            { [](CloudClient &c) { return asJSON(c.checkoutURL(u"tier_pro"_s)); }, "POST",
                "/api/billing/checkout", {}, parsed(R"({"tierId":"tier_pro"})"),
                JSONValue(FakeCloud::sampleCheckout().url) });
        // An empty string is still a value: the tierId key must be present, not dropped together
        // with the body.
        row("checkoutURL with an empty tier id: still a body",
            { [](CloudClient &c) { return asJSON(c.checkoutURL(u""_s)); }, "POST", "/api/billing/checkout",
                {}, parsed(R"({"tierId":""})"), JSONValue(FakeCloud::sampleCheckout().url) });
        row("cancelSubscription",
            { [](CloudClient &c) { return asJSON(c.cancelSubscription()); }, "POST", "/api/billing/cancel",
                {}, {}, {}, true });

        row("projects",
            { [](CloudClient &c) { return asJSON(c.projects()); }, "GET", "/api/projects", {}, {},
                toJSON(FakeCloud::sampleProjects().projects) });
        row("createProject",
            { [](CloudClient &c) {
                 return asJSON(c.createProject({ u"Checkout flows"_s, u"Smoke tests"_s }));
             },
                "POST", "/api/projects", {},
                parsed(R"({"name":"Checkout flows","description":"Smoke tests"})"),
                FakeCloud::sampleProject().encode() });
        // Together with the next row this separates an absent description from an empty one:
        // std::nullopt omits the key, while an empty string is sent as such.
        row("createProject without description: name alone",
            { [](CloudClient &c) {
                 return asJSON(c.createProject({ u"Bare"_s, std::nullopt }));
             },
                "POST", "/api/projects", {}, parsed(R"({"name":"Bare"})"),
                FakeCloud::sampleProject().encode() });
        row("createProject with empty description: sent as empty text",
            { [](CloudClient &c) {
                 return asJSON(c.createProject({ u"Bare"_s, u""_s }));
             },
                "POST", "/api/projects", {}, parsed(R"({"name":"Bare","description":""})"),
                FakeCloud::sampleProject().encode() });
        row("deleteProject",
            { [](CloudClient &c) { return asJSON(c.deleteProject(u"prj_1"_s)); }, "DELETE",
                "/api/projects/prj_1", {}, {}, {}, true });
        // The method speaks of suites, but the path and the list's key in the reply both say
        // projects; listsDecodeStrictly checks that a suites key is refused.
        row("appTestSuites",
            { [](CloudClient &c) { return asJSON(c.appTestSuites()); }, "GET", "/api/app-testing/projects",
                {}, {}, toJSON(FakeCloud::sampleSuites().projects) });
        row("tokens",
            { [](CloudClient &c) { return asJSON(c.tokens()); }, "GET", "/api/tokens", {}, {},
                toJSON(FakeCloud::sampleTokens().tokens) });
        // The spaces around the name must arrive as typed, so trimming is left to whoever calls
        // the client.
        row("createToken: name sent unchanged",
            { [](CloudClient &c) { return asJSON(c.createToken(u"  CI token "_s)); }, "POST", "/api/tokens",
                {}, parsed(R"({"name":"  CI token "})"), FakeCloud::sampleCreatedToken().encode() });
        row("revokeToken(id)",
            { [](CloudClient &c) { return asJSON(c.revokeToken(u"tok_1"_s)); }, "DELETE", "/api/tokens/tok_1",
                {}, {}, {}, true });
        // The same report supplies both the argument and the expected body, and the lambda holds
        // its own copy.
        const ClientErrorReport report(u"CloudError"_s, u"Unexpected response"_s, std::nullopt, u"/apps"_s);
        row("reportClientError",
            { [report](CloudClient &c) { return asJSON(c.reportClientError(report)); }, "POST",
                "/api/client-errors", {}, report.toJSON(), {}, true });
    }

    // Runs each row in three stages against one client: the normal reply with a full check of the
    // request, then a 402, then an empty 204.
    void everyEndpointSendsItsRequestAndReturnsItsRecord()
    {
        QFETCH(Instance, instance);
        auto cloud = client();

        // QCoro::waitFor spins a nested event loop until the task has finished, so the test can
        // stay an ordinary function.
        const Outcome result = QCoro::waitFor(instance.call(cloud));

        // The conditional keeps error from being dereferenced when it is empty, in case the
        // message is evaluated although the check passed.
        QVERIFY2(result, qPrintable(result ? QString() : result.error->userMessage()));
        QVERIFY2(result.value == instance.result,
            qPrintable(text(result.value) + u" != "_s + text(instance.result)));
        // Exactly one request, so a repeated or additional one fails the row even if the result is
        // right.
        QCOMPARE(m_cloud->requestCount(), 1);
        // Taken as a copy before the later calls add requests of their own.
        const FakeRequest request = m_cloud->lastRequest();
        QCOMPARE(request.method, instance.method);
        QCOMPARE(request.rawPath, instance.rawPath);
        // Checked apart from the items, because a path ending in a bare question mark has no items
        // either.
        QCOMPARE(request.hasQuery, !instance.query.isEmpty());
        QCOMPARE(request.query, instance.query);
        // An absent header reads as an empty byte array, which is what the row without
        // authentication expects.
        QCOMPARE(request.header("authorization"),
            instance.authenticated ? QByteArray("Bearer tok_123") : QByteArray());
        // The body is parsed and compared as a JSON value, so its spacing does not matter, only
        // its content.
        if (instance.body) {
            QCOMPARE(request.header("content-type"), QByteArray("application/json"));
            const auto sent = JSONValue::parse(request.body);
            QVERIFY(sent);
            QVERIFY2(*sent == *instance.body, qPrintable(text(*sent) + u" != "_s + text(*instance.body)));
        } else {
            QVERIFY(!request.hasHeader("content-type"));
            QVERIFY(request.body.isEmpty());
        }

        // Failures reach the caller unchanged.
        m_cloud->answerEverything(FakeCloud::errorReply(402, u"Out of credits"_s));
        // The new answer replaces the normal one for whatever path the call uses. The client must
        // keep both parts of the refusal: status 402 becomes paymentRequired, and the server's
        // message comes through word for word.
        const Outcome refused = QCoro::waitFor(instance.call(cloud));
        QVERIFY(!refused);
        QCOMPARE(*refused.error, CloudError::paymentRequired(u"Out of credits"_s));

        // Only the calls whose reply nobody reads accept a 204 without a body.
        m_cloud->answerEverything(FakeResponse::empty(204));
        const Outcome empty = QCoro::waitFor(instance.call(cloud));
        QCOMPARE(bool(empty), instance.emptyOk);
        // The guard is needed because a row with emptyOk has no error to dereference. For the
        // others the status itself is a success, so the failure has to come from decoding the
        // absent body.
        if (!instance.emptyOk)
            QCOMPARE(empty.error->kind(), CloudError::Kind::Decoding);
    }

    // The rules differ between endpoints. An empty app id is sent by overview, query and
    // errorGroups but dropped by endUsers and pageStats, so changing one shared helper to a single
    // rule would break rows here.
    void queryItemsFollowTheOmissionRules_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<Query>("query");
        const QString tz = timeZone();

        QTest::newRow("overview, no app: range and tz")
            << Call([](CloudClient &c) { return asJSON(c.overview(MetricRange::Day, std::nullopt)); })
            << Query { { u"range"_s, u"24h"_s }, { u"tz"_s, tz } };
        // Empty is not the same as absent: std::nullopt leaves appId out, as in the row above,
        // while an empty string is sent as an empty value.
        QTest::newRow("overview, empty app id: still sent")
            << Call([](CloudClient &c) { return asJSON(c.overview(MetricRange::Year, u""_s)); })
            << Query { { u"range"_s, u"1y"_s }, { u"tz"_s, tz }, { u"appId"_s, u""_s } };
        QTest::newRow("query, empty group-by and app id: both sent")
            << Call([](CloudClient &c) {
                   return asJSON(c.query(u"m"_s, MetricAggregation::Sum, u""_s, MetricRange::Quarter, u""_s));
               })
            << Query { { u"metric"_s, u"m"_s }, { u"agg"_s, u"sum"_s }, { u"groupBy"_s, u""_s },
                   { u"range"_s, u"90d"_s }, { u"tz"_s, tz }, { u"appId"_s, u""_s } };
        QTest::newRow("query, no app id")
            << Call([](CloudClient &c) {
                   return asJSON(
                       c.query(u"m"_s, MetricAggregation::Avg, u"none"_s, MetricRange::Hour, std::nullopt));
               })
            << Query { { u"metric"_s, u"m"_s }, { u"agg"_s, u"avg"_s }, { u"groupBy"_s, u"none"_s },
                   { u"range"_s, u"1h"_s }, { u"tz"_s, tz } };
        // An offset of 0 and an empty search text say nothing beyond the defaults, so neither is
        // sent.
        QTest::newRow("endUsers, no app, empty search, offset 0: sort and limit only") << Call(
            [](CloudClient &c) {
                return asJSON(c.endUsers(std::nullopt, u""_s, EndUserSort::Recent, 50, 0));
            }) << Query { { u"sort"_s, u"recent"_s }, { u"limit"_s, u"50"_s } };
        // Negative offsets are treated like 0. Across the tables, an offset of 100 is sent while 0
        // and -5 are not.
        QTest::newRow("endUsers, empty app id and negative offset: left out") << Call([](CloudClient &c) {
            return asJSON(c.endUsers(u""_s, std::nullopt, EndUserSort::New, 10, -5));
        }) << Query { { u"sort"_s, u"new"_s }, { u"limit"_s, u"10"_s } };
        // No status, no app, production only and sorting by Events each leave their item out, so
        // only range and tz remain of the six possible ones.
        QTest::newRow("errorGroups, production only, default order: range and tz") << Call(
            [](CloudClient &c) {
                return asJSON(
                    c.errorGroups(InsightRange::Week, std::nullopt, std::nullopt, true, ErrorSort::Events));
            }) << Query { { u"range"_s, u"7d"_s }, { u"tz"_s, tz } };
        QTest::newRow("errorGroups, empty app id: still sent") << Call([](CloudClient &c) {
            return asJSON(c.errorGroups(InsightRange::Year, std::nullopt, u""_s, true, ErrorSort::Events));
        }) << Query { { u"range"_s, u"1y"_s }, { u"tz"_s, tz }, { u"appId"_s, u""_s } };
        QTest::newRow("pageStats, no app id: range and tz")
            << Call([](CloudClient &c) { return asJSON(c.pageStats(InsightRange::Week, std::nullopt)); })
            << Query { { u"range"_s, u"7d"_s }, { u"tz"_s, tz } };
        // The opposite of overview: here an empty app id is handled like no app id.
        QTest::newRow("pageStats, empty app id: left out")
            << Call([](CloudClient &c) { return asJSON(c.pageStats(InsightRange::HalfYear, u""_s)); })
            << Query { { u"range"_s, u"180d"_s }, { u"tz"_s, tz } };
        // Compares the value after the server side has split and decoded the query, so a stray
        // ampersand or equals sign would show up as extra items. queryValuesArePercentEncoded
        // checks the raw bytes for the same text.
        QTest::newRow("query values are encoded, not interpreted")
            << Call([](CloudClient &c) { return asJSON(c.metricTagKeys(u"a b&c=d/é+%#"_s)); })
            << Query { { u"metric"_s, u"a b&c=d/é+%#"_s } };
    }

    void queryItemsFollowTheOmissionRules()
    {
        QFETCH(Call, call);
        QFETCH(Query, query);
        auto cloud = client();

        QVERIFY(QCoro::waitFor(call(cloud)));

        QCOMPARE(m_cloud->lastRequest().query, query);
    }

    // Fixes the exact encoding that the decoded comparison cannot see. The space becomes %20 and
    // not a plus sign, a real plus becomes %2B so that it is not read as a space, and é becomes
    // its two UTF-8 bytes, %C3%A9.
    void queryValuesArePercentEncoded()
    {
        auto cloud = client();
        QVERIFY(QCoro::waitFor(cloud.metricTagKeys(u"a b&c=d/é+%#"_s)));
        QCOMPARE(m_cloud->lastRequest().rawQuery, QByteArray("metric=a%20b%26c%3Dd%2F%C3%A9%2B%25%23"));
    }

    // An id is data, so whatever it contains must end up as one segment of the path, or the
    // request must not go out.
    void idsAreOnePathSegment_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("rawPath"); // null: nothing may be sent

        QTest::newRow("blank") << Call([](CloudClient &c) { return asJSON(c.app(u"my app"_s)); })
                               << QByteArray("/api/apps/my%20app");
        // Unescaped, /api/apps/../tokens/tok_1 would resolve to /api/tokens/tok_1, and deleting an
        // app would revoke a token. With each slash sent as %2F, the id stays below /api/apps.
        QTest::newRow("slash cannot reach another endpoint")
            << Call([](CloudClient &c) { return asJSON(c.deleteApp(u"../tokens/tok_1"_s)); })
            << QByteArray("/api/apps/..%2Ftokens%2Ftok_1");
        // A raw question mark would start the query and a raw hash sign the fragment, cutting the
        // id down to x and deleting a different project.
        QTest::newRow("query and fragment marks stay in the segment")
            << Call([](CloudClient &c) { return asJSON(c.deleteProject(u"x?y#z"_s)); })
            << QByteArray("/api/projects/x%3Fy%23z");
        QTest::newRow("segment before a fixed suffix")
            << Call([](CloudClient &c) { return asJSON(c.rotateIngestKey(u"a/b"_s)); })
            << QByteArray("/api/apps/a%2Fb/rotate-key");
        QTest::newRow("integer id in decimal")
            << Call([](CloudClient &c) { return asJSON(c.setErrorStatus(-7, ErrorStatus::Open)); })
            << QByteArray("/api/v1/errors/-7");
        // Escaping does not help here, because URL rules treat %2E%2E as a dot-dot segment as
        // well. The id has to be refused before sending.
        QTest::newRow("a dot-dot id is never sent")
            << Call([](CloudClient &c) { return asJSON(c.revokeToken(u".."_s)); }) << QByteArray();
        // An empty segment would leave /api/apps/, which points at the whole collection instead of
        // one app.
        QTest::newRow("an empty id is never sent, not even as the collection")
            << Call([](CloudClient &c) { return asJSON(c.deleteApp(QString())); }) << QByteArray();
    }

    void idsAreOnePathSegment()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, rawPath);
        auto cloud = client();

        const Outcome result = QCoro::waitFor(call(cloud));

        // The test is for null, not for empty: a default-constructed QByteArray is null and marks
        // the rows in which the call must fail.
        if (rawPath.isNull()) {
            QVERIFY(!result);
            // NotSent tells the caller that the server never saw the request, and the count of
            // zero confirms it.
            QCOMPARE(result.error->kind(), CloudError::Kind::NotSent);
            QCOMPARE(m_cloud->requestCount(), 0);
        } else {
            QCOMPARE(m_cloud->requestCount(), 1);
            // Only the path that reached the server is judged here; whether the reply was accepted
            // is left to the other tests.
            QCOMPARE(m_cloud->lastRequest().rawPath, rawPath);
        }
    }

    // A record read for an id must be that id's: another app's record under the picker's name let
    // Edit rename the other app.
    void aRecordReadForAnIdIsThatIdsOrRefused_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<JSONValue>("answer");
        QTest::addColumn<bool>("read");

        // Differs from a valid sample in its id alone, so a refusal can only come from the id and
        // not from a record that fails to decode.
        MonitoredApp other = FakeCloud::sampleApp();
        other.id = Outside(u"app_r0002"_s);
        const JSONValue otherApp = AppResponse { other }.encode();
        const Call app = [](CloudClient &c) { return asJSON(c.app(u"app_r0001"_s)); };
        const Call updateApp = [](CloudClient &c) {
            UpdateAppRequest update;
            update.name = u"Renamed"_s;
            return asJSON(c.updateApp(u"app_r0001"_s, update));
        };
        QTest::newRow("another app's record")
            << app << QByteArray("GET") << u"/api/apps/app_r0001"_s << otherApp << false;
        QTest::newRow("another app's record answering an edit")
            << updateApp << QByteArray("PATCH") << u"/api/apps/app_r0001"_s << otherApp << false;
        // The counterpart with the matching id, which shows that the check does not refuse every
        // answer.
        MonitoredApp asked = FakeCloud::sampleApp();
        asked.id = Outside(u"app_r0001"_s);
        QTest::newRow("the app asked for")
            << app << QByteArray("GET") << u"/api/apps/app_r0001"_s << AppResponse { asked }.encode() << true;

        // One detail record serves two rows. Each row encodes it on the spot, so setting the id
        // back to 42 later does not alter the row built with 43.
        ErrorGroupDetail issue = FakeCloud::sampleErrorGroupDetail();
        issue.g.id = 43;
        const Call errorGroup = [](CloudClient &c) { return asJSON(c.errorGroup(42)); };
        QTest::newRow("another issue's detail")
            << errorGroup << QByteArray("GET") << u"/api/v1/errors/42"_s << issue.encode() << false;
        // Although setErrorStatus returns nothing, the id in its reply is compared with the one
        // asked for: 43 answering a request for 42 is an error.
        QTest::newRow("another issue's status change")
            << Call([](CloudClient &c) { return asJSON(c.setErrorStatus(42, ErrorStatus::Resolved)); })
            << QByteArray("PATCH") << u"/api/v1/errors/42"_s
            << ErrorStatusUpdate { 43, Outside(u"resolved"_s) }.encode() << false;
        issue.g.id = 42;
        QTest::newRow("the issue asked for")
            << errorGroup << QByteArray("GET") << u"/api/v1/errors/42"_s << issue.encode() << true;
    }

    void aRecordReadForAnIdIsThatIdsOrRefused()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(JSONValue, answer);
        QFETCH(bool, read);
        m_cloud->answer(method, path, FakeCloud::reply(answer));
        auto cloud = client();

        const Outcome result = QCoro::waitFor(call(cloud));

        // The request did go out, so a mismatch is found in the reply and reported as Decoding,
        // not as NotSent.
        QCOMPARE(m_cloud->requestCount(), 1);
        QCOMPARE(bool(result), read);
        if (!read)
            QCOMPARE(result.error->kind(), CloudError::Kind::Decoding);
    }

    // Only absolute http and https addresses are accepted. Text without a scheme, relative paths
    // and other schemes are refused, even where QUrl could parse them.
    void billingAddressesMustBeWebAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("https") << u"https://pay.example.com/s/1"_s << true;
        QTest::newRow("http") << u"http://pay.example.com/s/1"_s << true;
        QTest::newRow("not an address") << u"not a url"_s << false;
        QTest::newRow("empty") << u""_s << false;
        QTest::newRow("relative path") << u"/billing/portal"_s << false;
        QTest::newRow("a scheme the browser must not open") << u"file:///etc/passwd"_s << false;
        QTest::newRow("script") << u"javascript:alert(1)"_s << false;
    }

    void billingAddressesMustBeWebAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        // Both endpoints answer with the same body, so one row covers the portal and the checkout
        // address together.
        const auto body = FakeCloud::reply(URLResponse { url }.encode());
        m_cloud->answer("POST", u"/api/billing/portal"_s, body);
        m_cloud->answer("POST", u"/api/billing/checkout"_s, body);
        auto cloud = client();

        const auto portal = QCoro::waitFor(cloud.billingPortalURL());
        const auto checkout = QCoro::waitFor(cloud.checkoutURL(u"tier_pro"_s));

        QCOMPARE(portal.has_value(), accepted);
        QCOMPARE(checkout.has_value(), accepted);
        if (accepted) {
            QCOMPARE(*portal, QUrl(url));
        } else {
            // The label in the error names the call that received the bad address, which is the
            // only difference between the two failures.
            QCOMPARE(portal.error(), CloudError::decoding(u"portal url"_s));
            QCOMPARE(checkout.error(), CloudError::decoding(u"checkout url"_s));
            // Also fixes the text shown to the user, in which the label appears in brackets.
            QCOMPARE(portal.error().userMessage(), u"Unexpected response from Pelorin Cloud (portal url)."_s);
        }
    }

    // The tagKeys member is optional in the reply: without it metricTagKeys gives an empty list
    // and no error. That is looser than the lists in listsDecodeStrictly, whose key must be there.
    void metricTagKeysWithoutTagKeysIsEmpty()
    {
        MetricNamesResponse names = FakeCloud::sampleMetricNames();
        names.tagKeys.reset();
        m_cloud->answer("GET", u"/api/metrics/names"_s, FakeCloud::reply(names.encode()));
        auto cloud = client();

        const auto keys = QCoro::waitFor(cloud.metricTagKeys(u"signup"_s));
        // Reads the same prepared answer from the same path, showing that the absent tag keys do
        // not affect the metrics list.
        const auto metrics = QCoro::waitFor(cloud.metricNames());

        QVERIFY(keys);
        QVERIFY(keys->isEmpty());
        QVERIFY(metrics);
        QCOMPARE(metrics->size(), 2);
    }

    // An empty list is a valid answer, but a list that is absent, null or under another key is an
    // error. Otherwise a changed reply would look to the user like having no projects or tokens.
    void listsDecodeStrictly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<Call>("call");
        QTest::addColumn<bool>("succeeds");

        const Call projects = [](CloudClient &c) { return asJSON(c.projects()); };
        const Call suites = [](CloudClient &c) { return asJSON(c.appTestSuites()); };
        const Call tokens = [](CloudClient &c) { return asJSON(c.tokens()); };
        QTest::newRow("empty project list")
            << u"/api/projects"_s << FakeResponse::json(R"({"projects":[]})") << projects << true;
        QTest::newRow("empty token list")
            << u"/api/tokens"_s << FakeResponse::json(R"({"tokens":[]})") << tokens << true;
        QTest::newRow("empty object")
            << u"/api/projects"_s << FakeCloud::body(FakeCloud::Body::EmptyObject) << projects << false;
        QTest::newRow("null list") << u"/api/projects"_s << FakeResponse::json(R"({"projects":null})")
                                   << projects << false;
        QTest::newRow("suites under another key")
            << u"/api/app-testing/projects"_s << FakeResponse::json(R"({"suites":[]})") << suites << false;
    }

    void listsDecodeStrictly()
    {
        QFETCH(QString, path);
        QFETCH(FakeResponse, response);
        QFETCH(Call, call);
        QFETCH(bool, succeeds);
        m_cloud->answer("GET", path, response);
        auto cloud = client();

        const Outcome result = QCoro::waitFor(call(cloud));

        QCOMPARE(bool(result), succeeds);
        // The rows that succeed all answer with an empty list, so the value must be an empty array
        // and not null.
        if (succeeds)
            QCOMPARE(result.value, JSONValue::array({}));
        else
            QCOMPARE(result.error->kind(), CloudError::Kind::Decoding);
    }

    // A report handed over before the reporter has a sender must be kept and then delivered once a
    // client is configured.
    void reporterSendsQueuedReportsThroughTheCloud()
    {
        ClientErrorReporter reporter;
        const ClientErrorReport report(u"CloudError"_s, u"Decoding: bad date"_s, std::nullopt, u"apps"_s);
        // The wait returns although nothing can be sent yet, so reporting an error does not block
        // its caller until a client exists.
        QCoro::waitFor(reporter.send(report)); // no sender yet: it waits
        QCOMPARE(m_cloud->requestCount(), 0);

        QCoro::waitFor(configureReporter(reporter, std::make_shared<CloudClient>(client())));

        // Retries while events are processed, since the request may reach the server only after
        // the configuring call has finished.
        QTRY_COMPARE(m_cloud->requestCount(), 1);
        const FakeRequest request = m_cloud->lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.rawPath, QByteArray("/api/client-errors"));
        QCOMPARE(request.header("authorization"), QByteArray("Bearer tok_123"));
        // Compared as optionals, so a body that does not parse gives an empty one and fails the
        // check without being dereferenced.
        QCOMPARE(JSONValue::parse(request.body), std::optional<JSONValue>(report.toJSON()));
    }

    // Takes the token key out of an otherwise complete reply. The call must fail with Decoding
    // rather than return a created token whose secret is blank.
    void createdTokenNeedsItsSecret()
    {
        m_cloud->answer("POST", u"/api/tokens"_s,
            FakeCloud::withoutKey(FakeCloud::sampleCreatedToken().encode(), u"token"_s));
        auto cloud = client();

        const auto result = QCoro::waitFor(cloud.createToken(u"CI"_s));

        QVERIFY(!result);
        QCOMPARE(result.error().kind(), CloudError::Kind::Decoding);
    }
};

// The .moc include that follows is required because a class with Q_OBJECT is defined in this
// source file and not in a header.
PELORIN_TEST(tst_CloudAPI)
#include "tst_CloudAPI.moc"
