/*
 * Checks the record types of PelorinKit against the JSON they read and write. Valid replies stand
 * at the top as constants, patched() replaces or removes one member to make a variant, and small
 * helpers turn the outcome of a decode into a short text that a table can compare. Type-erased
 * functions let one table hold rows for many record types. The later tests cover enumerations,
 * request bodies and computed members, among them the weekly grouping of chart data, on decoded or
 * hand-built records.
 */
#include "JsonFixture.h"
#include "PelorinKit/ApiToken.h"
#include "PelorinKit/Billing.h"
#include "PelorinKit/CloudProject.h"
#include "PelorinKit/CloudUser.h"
#include "PelorinKit/EndUser.h"
#include "PelorinKit/ErrorGroup.h"
#include "PelorinKit/Insights.h"
#include "PelorinKit/MetricExplorer.h"
#include "PelorinKit/MonitoredApp.h"
#include "PelorinKit/TrafficOverview.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"

#include <QTest>

#include <functional>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Decodes, re-encodes through JSON text and decodes again; both decodes must succeed.
template<class T> std::optional<T> roundTrip(const T &record)
{
    // Going through text, and not handing the JSON value straight back, makes the trip cover
    // writing and parsing too. A failure in either step ends as nullopt, so the caller learns that
    // the trip broke but not where.
    const auto text = record.encode().serialize();
    if (!text)
        return std::nullopt;
    auto decoded = CloudDecoder::decode<T>(QByteArrayView(*text));
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Gives the outcome as path, slash, key. A missing balance inside billing reads "billing/balance",
// a balance of the wrong type "billing.balance/", a missing top-level token "/token", and a
// success "<decoded>".
template<class T> QString failurePath(const QByteArray &json)
{
    const auto result = CloudDecoder::decode<T>(Test::json(json));
    if (result)
        return QStringLiteral("<decoded>");
    // An absent path is treated as an empty one, so this text cannot tell the two apart.
    return result.error().path.value_or(QStringList()).join(u'.') + u'/' + result.error().key;
}

// A copy of an object with one member replaced, or removed when value is nothing.
JSONValue patched(const JSONValue &object, const QString &key, const std::optional<JSONValue> &value)
{
    // Builds a new member list and leaves the given object as it is. Callers pass {} for an empty
    // optional, which removes the member, whereas JSONValue() is a value and writes null under the
    // key.
    QList<JSONValue::Member> members;
    bool replaced = false;
    for (const auto &member : object.members()) {
        if (member.first != key) {
            members.append(member);
        } else if (value) {
            // The new value takes the place of the old one, so the order of the members is kept.
            members.append({ key, *value });
            replaced = true;
        }
    }
    // A key the object did not have goes to the end. Without the check on replaced, a key that was
    // found would be written twice.
    if (value && !replaced)
        members.append({ key, *value });
    return JSONValue::object(members);
}

// Same text as failurePath, for an error that was already taken out of its result. Nullopt stands
// for a successful decode.
QString failurePathOf(const std::optional<DecodingError> &error)
{
    if (!error)
        return QStringLiteral("<decoded>");
    return error->path.value_or(QStringList()).join(u'.') + u'/' + error->key;
}

// Decodes a reply and encodes it again.
using Reencode = std::function<std::expected<JSONValue, DecodingError>(const JSONValue &)>;

// Binds the record type at compile time and hands back a plain function, so rows for different
// types fit into one table column.
template<class T> Reencode reencode()
{
    return [](const JSONValue &value) -> std::expected<JSONValue, DecodingError> {
        // Calls the record's own decode with a JSON value, so a type used here must offer that.
        // errorOf goes through CloudDecoder::decode instead and is also used for nested types such
        // as MetricTotals.
        const auto record = T::decode(value);
        if (!record)
            return std::unexpected(record.error());
        return record->encode();
    };
}

using Decode = std::function<std::optional<DecodingError>(const JSONValue &)>;

// Keeps the error and drops the value: nullopt means that the decode succeeded. It is passed by
// name, as in errorOf<AppsResponse>, to fill a Decode.
template<class T> std::optional<DecodingError> errorOf(const JSONValue &value)
{
    const auto result = CloudDecoder::decode<T>(value);
    if (result)
        return std::nullopt;
    return result.error();
}

// A complete app with its optional members set. The tables remove or replace members of it, so it
// must stay valid as it stands. The \/ in the address is a JSON escape and reads as a plain slash.
const char *const appJson = R"({"id":"app1","name":"Shop","slug":"shop","environment":"production",)"
                            R"("url":"https:\/\/shop.example","color":"#12ab34","signInProvider":true,)"
                            R"("ingestKeyPrefix":"ik_12","createdAt":"2026-01-02T03:04:05Z",)"
                            R"("lastSeenAt":"2026-02-03T04:05:06Z"})";

// A complete token. The kind must be a known text, while lastUsedAt may be null, as a row of the
// strictness table shows.
const char *const tokenJson = R"({"id":"t1","name":"CI","kind":"api","tokenPrefix":"pat_ab",)"
                              R"("createdAt":"2026-01-02T03:04:05Z","lastUsedAt":"2026-01-03T00:00:00Z"})";

// Includes the figures that may be absent, such as p95LatencyMs and apps, so that the round trip
// shows them being written back.
const char *const totalsJson = R"({"requests":120,"errors":6,"errorRate":0.05,"p95LatencyMs":230.5,)"
                               R"("activeUsers":40,"pageViews":300,"apps":3,"appsReporting":2})";

// The sparkline mixes whole numbers and a fraction, which must all read as numbers. An empty list
// is accepted in its place, a missing one is not.
const char *const summaryJson = R"({"id":"app1","name":"Shop","color":"#12ab34","environment":"staging",)"
                                R"("requests":100,"errors":2,"errorRate":0.02,"p95LatencyMs":120,)"
                                R"("activeUsers":9,"pageViews":30,"lastSeenAt":"2026-02-03T04:05:06Z",)"
                                R"("sparkline":[1,2.5,3],"serverReporting":true})";

// The id is a number here, while externalId and appId are text.
const char *const endUserJson = R"({"id":42,"appId":"app1","appName":"Shop","appColor":"#12ab34",)"
                                R"("externalId":"ext-7","email":"a@x.io","name":"Ada","plan":"pro",)"
                                R"("firstSeenAt":"2026-01-01T00:00:00Z","lastSeenAt":"2026-02-01T00:00:00Z",)"
                                R"("totalSpend":19.5,"orders":3})";

// The status is plain text in this record. Replacing it with an unknown word still decodes, unlike
// the environment of an app.
const char *const errorGroupJson
    = R"({"id":7,"appId":"app1","appName":"Shop","appColor":"#12ab34",)"
      R"("environment":"production","type":"TypeError","message":"x is undefined",)"
      R"("culprit":"cart.js","status":"open","total":12,"events":5,"users":2,)"
      R"("last24h":1,"firstSeenAt":"2026-01-01T00:00:00Z",)"
      R"("lastSeenAt":"2026-02-01T00:00:00Z","isNew":false,"sparkline":[0,1,4]})";

// The billing type decides whether the tier counts as a plan or a pack. The member popular may be
// left out, but text in its place is an error.
const char *const tierJson = R"({"id":"tier1","name":"Starter","credits":500,"price":19,"currency":"usd",)"
                             R"("billingType":"recurring","description":"For small teams","popular":true})";

// Builds a full Insights reply for dayCount days in a row from 2025-01-01. Active users count 1,
// 2, 3 and so on, and the per-app values are all 1, so results can be worked out by hand: the last
// two of 121 days average 120.5 and sum to 2.
JSONValue insightsJson(int dayCount)
{
    QStringList days;
    QList<JSONValue> active;
    QList<JSONValue> values;
    const QDate first(2025, 1, 1);
    // The three lists grow together, which keeps one value per day in each series.
    for (int i = 0; i < dayCount; ++i) {
        days.append(first.addDays(i).toString(QStringLiteral("yyyy-MM-dd")));
        active.append(JSONValue(qint64(i + 1)));
        values.append(JSONValue(qint64(1)));
    }
    const JSONValue appSeries
        = JSONValue::object({ { QStringLiteral("appId"), "app1" }, { QStringLiteral("name"), "Shop" },
            { QStringLiteral("color"), "#12ab34" }, { QStringLiteral("values"), JSONValue::array(values) } });
    // Days and series are missing from this text and are added below. The range says 1y whatever
    // dayCount is, so the tests that vary dayCount show that the number of days picks the
    // grouping.
    auto base = JSONValue::parse(
        R"({"range":"1y","totals":{"totalUsers":10,"uniquePeople":8,"newUsers":3,"prevNewUsers":2,)"
        R"("activeUsers":6,"prevActiveUsers":5,"dau":2,"wau":4,"mau":8,"revenue":99.5,"prevRevenue":80,)"
        R"("payingUsers":2,"prevPayingUsers":1,"arpu":9.95,"arppu":49.75,"lifetimeRevenue":1000},)"
        R"("apps":[{"id":"app1","name":"Shop","color":"#12ab34","environment":"production","totalUsers":10,)"
        R"("newUsers":3,"prevNewUsers":2,"activeUsers":6,"prevActiveUsers":5,"revenue":99.5,"prevRevenue":80,)"
        R"("payingUsers":2,"arpu":9.95,"usage":1000,"prevUsage":900,"usageGrowth":0.11,)"
        R"("economics":{"mrr":50,"spend":0,"missing":{"cac":"No spend"}}}],)"
        R"("topSpenders":[{"personKey":"p1","email":"a@x.io","apps":["Shop"],"spend":120,"orders":3,)"
        R"("lastSeenAt":"2026-02-01T00:00:00Z"}],)"
        R"("signInProviders":[{"appId":"app1","name":"Shop","newAccounts":10,"forOtherApps":4}],)"
        R"("economics":{"mrr":50,"subscribers":5,"customerChurn":0.05,"spend":100,"missing":{}}})");
    JSONValue result = patched(*base, QStringLiteral("days"), JSONValue::strings(days));
    // One app series serves as both new users and revenue. Both per-app charts therefore have the
    // same values.
    return patched(result, QStringLiteral("series"),
        JSONValue::object({ { QStringLiteral("newUsersByApp"), JSONValue::array({ appSeries }) },
            { QStringLiteral("activeUsers"), JSONValue::array(active) },
            { QStringLiteral("revenueByApp"), JSONValue::array({ appSeries }) } }));
}

} // namespace

// These types are used as table columns, whose cells are stored by meta type. The macros follow
// the anonymous namespace because they need the two function aliases from it and must stand at
// global scope.
Q_DECLARE_METATYPE(Pelorin::CloudUser)
Q_DECLARE_METATYPE(Reencode)
Q_DECLARE_METATYPE(Decode)
Q_DECLARE_METATYPE(Pelorin::ErrorStatus)
Q_DECLARE_METATYPE(QList<Pelorin::ErrorEvent>)

class tst_CloudRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // --- user and account

    void userWithOnlyAnIdHasEveryOptionalAbsent()
    {
        // The id is the one key a user needs. With neither name nor email the shown name is
        // "Account", and without a provider list there is no sign-in method at all.
        const auto user = CloudUser::decode(Test::json(R"({"id":"u1"})"));
        QVERIFY(user.has_value());
        QCOMPARE(user->id, QStringLiteral("u1"));
        QVERIFY(!user->name && !user->email && !user->image && !user->providers && !user->hasPassword);
        QCOMPARE(user->displayName().wire(), QStringLiteral("Account"));
        QVERIFY(!user->signInMethod());
    }

    // The order is name, then email, then "Account". Presence decides and not content: an empty
    // name is shown as it is, while a null name counts as absent and gives way to the email.
    void userDisplayName_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name wins") << QByteArray(R"({"id":"u","name":"Ada","email":"a@x.io"})") << "Ada";
        QTest::newRow("empty name still wins")
            << QByteArray(R"({"id":"u","name":"","email":"a@x.io"})") << "";
        QTest::newRow("email without name") << QByteArray(R"({"id":"u","email":"a@x.io"})") << "a@x.io";
        QTest::newRow("null name falls through")
            << QByteArray(R"({"id":"u","name":null,"email":"a@x.io"})") << "a@x.io";
        QTest::newRow("neither") << QByteArray(R"({"id":"u"})") << "Account";
    }

    void userDisplayName()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const auto user = CloudUser::decode(Test::json(json));
        QVERIFY(user.has_value());
        QCOMPARE(user->displayName().wire(), expected);
    }

    // A missing provider list gives no method, an empty one is settled by hasPassword, and a
    // filled one lists the names in reply order with a middle dot between them. The detail text
    // depends on whether the exact id "trustkin" is among them.
    void userSignInMethod_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title"); // empty: no method
        QTest::addColumn<QString>("detail");
        const QString connect = QStringLiteral("Connect Trustkin for passkeys and two-factor sign-in.");
        const QString managed
            = QStringLiteral("Passkeys, two-factor and connected apps are managed in your Trustkin account.");
        // The password alone is not enough: without the providers key there is nothing to show.
        QTest::newRow("no providers") << QByteArray(R"({"id":"u","hasPassword":true})") << ""
                                      << "";
        QTest::newRow("github and google") << QByteArray(R"({"id":"u","providers":["github","google"]})")
                                           << QStringLiteral("GitHub \u00B7 Google") << connect;
        // Two ids share the name "Email link". It appears once, at the place of the first of them.
        QTest::newRow("email links merge")
            << QByteArray(R"({"id":"u","providers":["email","nodemailer","github"]})")
            << QStringLiteral("Email link \u00B7 GitHub") << connect;
        // The match replaces the whole title, so Google is not listed although it comes first.
        QTest::newRow("trustkin anywhere wins")
            << QByteArray(R"({"id":"u","providers":["google","trustkin"]})") << "Trustkin" << managed;
        // The title looks the same as in the row above, but here it is an unknown id shown as
        // itself. The detail gives the difference away, since it still asks to connect.
        QTest::newRow("trustkin match is case-sensitive")
            << QByteArray(R"({"id":"u","providers":["Trustkin"]})") << "Trustkin" << connect;
        QTest::newRow("unknown id as itself")
            << QByteArray(R"({"id":"u","providers":["apple"]})") << "apple" << connect;
        // The provider has 1048576 letters. Its shown part is rowLimit - 1 letters and an
        // ellipsis, rowLimit characters together. The shortening applies to this name alone, so
        // "GitHub" in front of it does not use up the limit.
        QTest::newRow("a megabyte provider shows its row's start")
            << (R"({"id":"u","providers":["github",")" + QByteArray(1 << 20, 'p') + R"("]})")
            << (u"GitHub \u00B7 "_s + QString(OutsideText::rowLimit - 1, u'p') + u'…') << connect;
        // Repeats are judged by the shown name: the two ids differ in case, yet both read
        // "GitHub".
        QTest::newRow("repeated display name once")
            << QByteArray(R"({"id":"u","providers":["GitHub","github"]})") << "GitHub" << connect;
        QTest::newRow("empty list with password")
            << QByteArray(R"({"id":"u","providers":[],"hasPassword":true})") << "Email and password"
            << connect;
        QTest::newRow("empty list without password")
            << QByteArray(R"({"id":"u","providers":[],"hasPassword":false})") << "Email link" << connect;
        // An absent hasPassword is treated like false.
        QTest::newRow("empty list, password unknown")
            << QByteArray(R"({"id":"u","providers":[]})") << "Email link" << connect;
        // With a provider in the list the password flag plays no part in the title.
        QTest::newRow("password counts only for an empty list")
            << QByteArray(R"({"id":"u","providers":["email"],"hasPassword":true})") << "Email link"
            << connect;
    }

    void userSignInMethod()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        const auto user = CloudUser::decode(Test::json(json));
        QVERIFY(user.has_value());
        const auto method = user->signInMethod();
        // An empty title in the table stands for no method, and the test has to leave here because
        // there is nothing to read the texts from.
        if (title.isEmpty()) {
            QVERIFY(!method);
            return;
        }
        QVERIFY(method);
        QCOMPARE(method->title, title);
        QCOMPARE(method->detail, detail);
    }

    // An absent list and an empty list lead to different sign-in texts, so the encoder must not
    // merge them. The first two users differ in nothing else.
    void userRoundTripKeepsAbsentAndEmptyProvidersApart_data()
    {
        QTest::addColumn<CloudUser>("user");
        CloudUser bare { Outside(QStringLiteral("u1")) };
        CloudUser empty = bare;
        empty.providers = QList<Outside>();
        // The values are positional and follow the member order of CloudUser: id, name, email,
        // image, providers, hasPassword.
        CloudUser full { Outside(QStringLiteral("u2")), Outside(QStringLiteral("Ada")),
            Outside(QStringLiteral("a@x.io")), QStringLiteral("https://x.io/a.png"),
            QList<Outside> { Outside(QStringLiteral("github")) }, false };
        QTest::newRow("only id") << bare;
        QTest::newRow("empty providers") << empty;
        QTest::newRow("every field") << full;
    }

    void userRoundTripKeepsAbsentAndEmptyProvidersApart()
    {
        QFETCH(CloudUser, user);
        const auto again = roundTrip(user);
        QVERIFY(again);
        QCOMPARE(*again, user);
        // Equal users must hash alike, or they would be lost in a hashed container.
        QCOMPARE(qHash(*again), qHash(user));
        const QByteArray text = *user.encode().serialize();
        QVERIFY(!text.contains("null"));
        // Looks for the key in the whole text, which works because no value in the table contains
        // the word. It may appear only when the user has an image.
        QVERIFY(!text.contains("image") || user.image);
    }

    // The two users differ in one point: the list is absent in the first and empty in the second.
    // The hash check shows that this difference reaches qHash as well, which equality alone would
    // not prove.
    void userFieldsCompareAndHashTogether()
    {
        CloudUser a { Outside(QStringLiteral("u")), Outside(QStringLiteral("Ada")) };
        CloudUser b = a;
        b.providers = QList<Outside>();
        QVERIFY(a != b);
        QVERIFY(qHash(a) != qHash(b));
    }

    // Missing keys put their name after the slash, wrong or null values put it before. A null user
    // therefore reads "user/" and a user without id "user/id".
    void accountRepliesFailOnBrokenRequiredKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failure");
        QTest::newRow("me decodes") << QByteArray(
            R"({"user":{"id":"u"},"billing":{"enabled":true,"balance":12}})")
                                    << "<decoded>";
        QTest::newRow("me without balance")
            << QByteArray(R"({"user":{"id":"u"},"billing":{"enabled":true}})") << "billing/balance";
        QTest::newRow("me user without id")
            << QByteArray(R"({"user":{"name":"A"},"billing":{"enabled":true,"balance":1}})") << "user/id";
        QTest::newRow("me balance as text")
            << QByteArray(R"({"user":{"id":"u"},"billing":{"enabled":true,"balance":"1"}})")
            << "billing.balance/";
        QTest::newRow("me user null")
            << QByteArray(R"({"user":null,"billing":{"enabled":true,"balance":1}})") << "user/";
    }

    void accountRepliesFailOnBrokenRequiredKeys()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, failure);
        QCOMPARE(failurePath<MeResponse>(json), failure);
    }

    // The reply writes 12 without a fraction and the member is a double. Writing it out and
    // reading it again must not change the value.
    void meBalanceReadsAnIntegerAsANumber()
    {
        const auto me = MeResponse::decode(
            Test::json(R"({"user":{"id":"u"},"billing":{"enabled":false,"balance":12}})"));
        QVERIFY(me.has_value());
        QCOMPARE(me->billing.balance, 12.0);
        QCOMPARE(me->billing.enabled, false);
        const auto again = roundTrip(*me);
        QVERIFY(again);
        QCOMPARE(again->user, me->user);
        QCOMPARE(again->billing.balance, 12.0);
    }

    // Both keys are required, and each is left out once. Neither a lone token nor a lone user
    // makes a reply.
    void nativeTokenReplyNeedsTokenAndUser()
    {
        QCOMPARE(failurePath<NativeTokenResponse>(R"({"user":{"id":"u"}})"), QStringLiteral("/token"));
        QCOMPARE(failurePath<NativeTokenResponse>(R"({"token":"t"})"), QStringLiteral("/user"));
        const auto reply = NativeTokenResponse::decode(Test::json(R"({"token":"pat_1","user":{"id":"u"}})"));
        QVERIFY(reply.has_value());
        QCOMPARE(reply->token, QStringLiteral("pat_1"));
        const auto again = roundTrip(*reply);
        QVERIFY(again);
        QCOMPARE(again->token, reply->token);
        QCOMPARE(again->user, reply->user);
    }

    // --- every family: decode -> encode gives back the reply, and decodes again

    void repliesSurviveAnEncodeDecodeRoundTrip_data()
    {
        // The encoded form is compared with the reply itself, so a reply in this table must look
        // the way the encoder writes it: no null members, no unknown keys, dates in UTC with whole
        // seconds. A null optional, for example, would decode but be left out on the way back, and
        // the row would fail.
        QTest::addColumn<Reencode>("reencode");
        QTest::addColumn<JSONValue>("reply");
        const auto json = [](const QByteArray &text) { return Test::json(text); };
        QTest::newRow("me")
            << reencode<MeResponse>()
            << json(
                   R"({"user":{"id":"u","name":"Ada","providers":[]},"billing":{"enabled":true,"balance":12.5}})");
        QTest::newRow("native token") << reencode<NativeTokenResponse>()
                                      << json(R"({"token":"pat_1","user":{"id":"u","hasPassword":true}})");
        QTest::newRow("apps") << reencode<AppsResponse>()
                              << JSONValue::object({ { QStringLiteral("apps"),
                                     JSONValue::array({ Test::json(appJson) }) } });
        QTest::newRow("app") << reencode<AppResponse>()
                             << JSONValue::object({ { QStringLiteral("app"), Test::json(appJson) } });
        QTest::newRow("created app") << reencode<CreateAppResponse>()
                                     << JSONValue::object({ { QStringLiteral("app"), Test::json(appJson) },
                                            { QStringLiteral("ingestKey"), "ik_full" } });
        QTest::newRow("create app body")
            << reencode<CreateAppRequest>()
            << json(R"({"name":"Shop","environment":"development","color":"\u0023aabbcc"})");
        QTest::newRow("ingest key") << reencode<IngestKeyResponse>() << json(R"({"ingestKey":"ik_new"})");
        QTest::newRow("sample data") << reencode<SampleDataResponse>() << json(R"({"inserted":250})");
        QTest::newRow("tokens") << reencode<TokensResponse>()
                                << JSONValue::object({ { QStringLiteral("tokens"),
                                       JSONValue::array({ Test::json(tokenJson) }) } });
        QTest::newRow("created token") << reencode<CreateTokenResponse>()
                                       << JSONValue::object({ { QStringLiteral("token"), "pat_full" },
                                              { QStringLiteral("apiToken"), Test::json(tokenJson) } });
        // The second app in the bucket has no latency, so the map must keep an absent figure
        // absent.
        QTest::newRow("overview")
            << reencode<MetricsOverview>()
            << JSONValue::object({ { QStringLiteral("range"), "7d" },
                   { QStringLiteral("bucketSeconds"), qint64(3600) },
                   { QStringLiteral("from"), "2026-01-01T00:00:00Z" },
                   { QStringLiteral("to"), "2026-01-08T00:00:00Z" },
                   { QStringLiteral("totals"), Test::json(totalsJson) },
                   { QStringLiteral("previous"),
                       Test::json(R"({"requests":1,"errors":0,"errorRate":0,"activeUsers":1})") },
                   { QStringLiteral("timeseries"),
                       json(
                           R"([{"t":"2026-01-01T00:00:00Z","byApp":{"app1":{"requests":10,"errors":1,"p95LatencyMs":80},"app2":{"requests":5,"errors":0}}}])") },
                   { QStringLiteral("apps"), JSONValue::array({ Test::json(summaryJson) }) } });
        // The second point has no value. It must come back without the key and not as null or
        // zero.
        QTest::newRow("metric query")
            << reencode<MetricQueryResult>()
            << json(
                   R"({"metric":"http.requests","agg":"p95","groupBy":"tag:route","bucketSeconds":60,)"
                   R"("series":[{"key":"/a","label":"/a","color":"\u0023ff0000","points":[{"t":"2026-01-01T00:00:00Z","v":3},{"t":"2026-01-01T00:01:00Z"}]}]})");
        QTest::newRow("metric names")
            << reencode<MetricNamesResponse>()
            << json(
                   R"({"metrics":[{"name":"http.requests","type":"counter","apps":2}],"tagKeys":["route","status"]})");
        QTest::newRow("projects")
            << reencode<ProjectsResponse>()
            << json(
                   R"({"projects":[{"id":"p1","name":"Checkout","description":"d","createdAt":"2026-01-01T00:00:00Z","updatedAt":"2026-01-02T00:00:00Z"}]})");
        QTest::newRow("project")
            << reencode<ProjectResponse>()
            << json(
                   R"({"project":{"id":"p1","name":"Checkout","createdAt":"2026-01-01T00:00:00Z","updatedAt":"2026-01-02T00:00:00Z"}})");
        QTest::newRow("suites")
            << reencode<AppTestSuitesResponse>()
            << json(
                   R"({"projects":[{"id":"s1","name":"App","githubRepo":"me/app","defaultBranch":"main","totalRuns":12,"lastTestedAt":"2026-01-05T00:00:00Z","createdAt":"2026-01-01T00:00:00Z"}]})");
        // Three days are enough here, as the encoder writes the daily data and no chart buckets.
        QTest::newRow("insights") << reencode<Insights>() << insightsJson(3);
        QTest::newRow("end users")
            << reencode<EndUsersResponse>()
            << JSONValue::object({ { QStringLiteral("users"), JSONValue::array({ Test::json(endUserJson) }) },
                   { QStringLiteral("total"), qint64(31) }, { QStringLiteral("hasMore"), true } });
        QTest::newRow("error groups")
            << reencode<ErrorGroupsResponse>()
            << JSONValue::object({ { QStringLiteral("range"), "90d" },
                   { QStringLiteral("summary"),
                       json(R"({"openIssues":3,"newIssues":1,"events":40,"usersAffected":7,"last24h":2})") },
                   { QStringLiteral("groups"), JSONValue::array({ Test::json(errorGroupJson) }) } });
        QTest::newRow("error detail")
            << reencode<ErrorGroupDetail>()
            << json(
                   R"({"g":{"id":7,"appId":"app1","fingerprint":"f","type":"TypeError","message":"m","status":"resolved",)"
                   R"("count":12,"firstSeenAt":"2026-01-01T00:00:00Z","lastSeenAt":"2026-02-01T00:00:00Z","resolvedAt":"2026-02-02T00:00:00Z"},)"
                   R"("appName":"Shop","appColor":"\u002312ab34","environment":"production",)"
                   R"("events":[{"id":1,"groupId":7,"ts":"2026-02-01T00:00:00Z","message":"m","stack":"at x","url":"https:\/\/a","userExternalId":"u1","release":"1.2"}]})");
        QTest::newRow("status update")
            << reencode<ErrorStatusUpdate>() << json(R"({"id":7,"status":"resolved"})");
        // Takes in a fractional balance, a negative amount and a subscription, so that signs and
        // fractions are covered along with the optional block.
        QTest::newRow("billing")
            << reencode<BillingSummary>()
            << JSONValue::object({ { QStringLiteral("enabled"), true },
                   { QStringLiteral("balance"), JSONValue::number(1250.5) },
                   { QStringLiteral("creditTypeName"), "credits" },
                   { QStringLiteral("tiers"), JSONValue::array({ Test::json(tierJson) }) },
                   { QStringLiteral("subscription"),
                       json(
                           R"({"id":"sub1","status":"active","tierId":"tier1","creditsPerPeriod":500,"price":19,"currentPeriodEnd":"2026-03-01T00:00:00Z","cancelAtPeriodEnd":false})") },
                   { QStringLiteral("transactions"),
                       json(
                           R"([{"id":"tx1","type":"plan_grant","amount":-20.5,"reason":"Run","createdAt":"2026-01-01T00:00:00Z"}])") } });
        QTest::newRow("balance") << reencode<CreditBalance>()
                                 << json(R"({"enabled":false,"balance":0,"creditTypeName":"credits"})");
        QTest::newRow("address") << reencode<URLResponse>()
                                 << json(R"({"url":"https:\/\/pay.example/portal"})");
    }

    // Runs the pair of steps twice. The first pass must give back the reply, the second must
    // accept the encoder's own output and change nothing in it.
    void repliesSurviveAnEncodeDecodeRoundTrip()
    {
        QFETCH(Reencode, reencode);
        QFETCH(JSONValue, reply);
        const auto encoded = reencode(reply);
        QVERIFY2(encoded.has_value(), encoded ? "" : qPrintable(failurePathOf(encoded.error())));
        // Sorted keys make the comparison independent of the order in which a record writes its
        // fields. Each star takes the text out of the optional that serialize() returns.
        QCOMPARE(*encoded->serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted),
            *reply.serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted));
        const auto again = reencode(*encoded);
        QVERIFY(again.has_value());
        QVERIFY(*again == *encoded);
    }

    // --- strictness of each family: which reply fails, and where

    void repliesFailWholeOnABrokenKey_data()
    {
        // Rows start from a valid reply and change a detail of it, so the expected text points at
        // that detail. One bad member in a list fails the whole reply: the good app in front does
        // not save it. Where a key may be absent, or its value null, the row expects "<decoded>".
        QTest::addColumn<Decode>("decode");
        QTest::addColumn<JSONValue>("reply");
        QTest::addColumn<QString>("failure");
        const JSONValue app = Test::json(appJson);
        // The app under test goes second, after an intact one, which is why the paths below say
        // apps.1 and not apps.0.
        const auto apps = [](const JSONValue &one, const JSONValue &two = Test::json(appJson)) {
            return JSONValue::object({ { QStringLiteral("apps"), JSONValue::array({ two, one }) } });
        };
        const Decode appsReply = errorOf<AppsResponse>;
        const QString ok = QStringLiteral("<decoded>");

        // Three nested calls remove three members from the same app. All of them are optional, so
        // the reply still decodes.
        QTest::newRow("app without url, sign-in flag and last seen")
            << appsReply
            << apps(patched(patched(patched(app, "url", {}), "signInProvider", {}), "lastSeenAt", {})) << ok;
        QTest::newRow("app without slug") << appsReply << apps(patched(app, "slug", {})) << "apps.1/slug";
        QTest::newRow("app without color") << appsReply << apps(patched(app, "color", {})) << "apps.1/color";
        QTest::newRow("app without createdAt")
            << appsReply << apps(patched(app, "createdAt", {})) << "apps.1/createdAt";
        QTest::newRow("app without ingest key prefix")
            << appsReply << apps(patched(app, "ingestKeyPrefix", {})) << "apps.1/ingestKeyPrefix";
        // Environment texts match letter for letter, so a capital P is as wrong as an unknown
        // word. The value is there, hence the key stands before the slash.
        QTest::newRow("environment capitalised")
            << appsReply << apps(patched(app, "environment", "Production")) << "apps.1.environment/";
        QTest::newRow("environment unknown")
            << appsReply << apps(patched(app, "environment", "test")) << "apps.1.environment/";
        // Fractions of a second are accepted on reading although the encoder never writes them.
        QTest::newRow("last seen with fraction")
            << appsReply << apps(patched(app, "lastSeenAt", "2026-02-03T04:05:06.123Z")) << ok;
        QTest::newRow("no apps key") << appsReply << Test::json("{}") << "/apps";
        QTest::newRow("empty apps") << appsReply << Test::json(R"({"apps":[]})") << ok;
        QTest::newRow("inserted as text")
            << Decode(errorOf<SampleDataResponse>) << Test::json(R"({"inserted":"250"})") << "inserted/";

        const JSONValue token = Test::json(tokenJson);
        // Wraps a single token, so the paths start with tokens.0.
        const auto tokens = [](const JSONValue &one) {
            return JSONValue::object({ { QStringLiteral("tokens"), JSONValue::array({ one }) } });
        };
        const Decode tokensReply = errorOf<TokensResponse>;
        QTest::newRow("no tokens key") << tokensReply << Test::json("{}") << "/tokens";
        // Passes JSONValue(), which writes null. With {} the key would be gone instead.
        QTest::newRow("token last used null")
            << tokensReply << tokens(patched(token, "lastUsedAt", JSONValue())) << ok;
        QTest::newRow("token without createdAt")
            << tokensReply << tokens(patched(token, "createdAt", {})) << "tokens.0/createdAt";
        QTest::newRow("token kind upper case")
            << tokensReply << tokens(patched(token, "kind", "API")) << "tokens.0.kind/";
        QTest::newRow("token kind unknown")
            << tokensReply << tokens(patched(token, "kind", "service")) << "tokens.0.kind/";
        QTest::newRow("token without prefix")
            << tokensReply << tokens(patched(token, "tokenPrefix", {})) << "tokens.0/tokenPrefix";
        QTest::newRow("created token without secret")
            << Decode(errorOf<CreateTokenResponse>)
            << JSONValue::object({ { QStringLiteral("apiToken"), token } }) << "/token";
        // Here the secret is present and the fault lies one level down, so the path names
        // apiToken.
        QTest::newRow("created token without name")
            << Decode(errorOf<CreateTokenResponse>)
            << JSONValue::object({ { QStringLiteral("token"), "pat" },
                   { QStringLiteral("apiToken"), patched(token, "name", {}) } })
            << "apiToken/name";

        const JSONValue summary = Test::json(summaryJson);
        const Decode summaryRow = errorOf<AppSummary>;
        // Most keys of an overview are missing here too. The row holds because range and
        // bucketSeconds are read before them and the first failure is the one reported.
        QTest::newRow("bucket seconds with fraction")
            << Decode(errorOf<MetricsOverview>) << Test::json(R"({"range":"24h","bucketSeconds":3600.5})")
            << "bucketSeconds/";
        QTest::newRow("overview range unknown")
            << Decode(errorOf<MetricsOverview>) << Test::json(R"({"range":"2h"})") << "range/";
        QTest::newRow("totals without optional figures")
            << Decode(errorOf<MetricTotals>)
            << Test::json(R"({"requests":12,"errors":0,"errorRate":0,"activeUsers":1})") << ok;
        QTest::newRow("totals without active users")
            << Decode(errorOf<MetricTotals>) << Test::json(R"({"requests":12,"errors":0,"errorRate":0})")
            << "/activeUsers";
        // The number of apps is a whole number, unlike requests or errors, so 2.5 is refused.
        QTest::newRow("totals apps with fraction")
            << Decode(errorOf<MetricTotals>)
            << Test::json(R"({"requests":1,"errors":0,"errorRate":0,"activeUsers":1,"apps":2.5})") << "apps/";
        // A required list may be empty but not absent, as this row and the next one show.
        QTest::newRow("summary without sparkline")
            << summaryRow << patched(summary, "sparkline", {}) << "/sparkline";
        QTest::newRow("summary with empty sparkline")
            << summaryRow << patched(summary, "sparkline", JSONValue::array({})) << ok;
        QTest::newRow("summary last seen null")
            << summaryRow << patched(summary, "lastSeenAt", JSONValue()) << ok;
        QTest::newRow("summary environment unknown")
            << summaryRow << patched(summary, "environment", "qa") << "environment/";

        const Decode query = errorOf<MetricQueryResult>;
        const JSONValue queryBase
            = Test::json(R"({"metric":"m","agg":"sum","groupBy":"none","bucketSeconds":60,"series":[]})");
        QTest::newRow("query with empty series") << query << queryBase << ok;
        QTest::newRow("query without series") << query << patched(queryBase, "series", {}) << "/series";
        QTest::newRow("query agg upper case") << query << patched(queryBase, "agg", "SUM") << "agg/";
        // Two gaps in one row: the series has no colour and its point has a null value. Both are
        // allowed.
        QTest::newRow("series without color")
            << query
            << patched(queryBase, "series",
                   Test::json(
                       R"([{"key":"k","label":"l","points":[{"t":"2026-01-01T00:00:00Z","v":null}]}])"))
            << ok;
        QTest::newRow("series without points")
            << query << patched(queryBase, "series", Test::json(R"([{"key":"k","label":"l"}])"))
            << "series.0/points";
        const Decode names = errorOf<MetricNamesResponse>;
        QTest::newRow("catalogue of only metrics") << names << Test::json(R"({"metrics":[]})") << ok;
        // The two lists are not alike: the tag keys may be missing, the metrics may not.
        QTest::newRow("catalogue of only tag keys")
            << names << Test::json(R"({"tagKeys":["a"]})") << "/metrics";
        QTest::newRow("catalogue apps with fraction")
            << names << Test::json(R"({"metrics":[{"name":"m","type":"gauge","apps":2.5}]})")
            << "metrics.0.apps/";

        const Decode projects = errorOf<ProjectsResponse>;
        const JSONValue project = Test::json(
            R"({"id":"p1","name":"Checkout","createdAt":"2026-01-01T00:00:00Z","updatedAt":"2026-01-02T00:00:00Z"})");
        QTest::newRow("no projects key") << projects << Test::json("{}") << "/projects";
        QTest::newRow("project description null")
            << projects
            << JSONValue::object({ { QStringLiteral("projects"),
                   JSONValue::array({ patched(project, "description", JSONValue()) }) } })
            << ok;
        // The first project is sound, so the index in the path must be 1.
        QTest::newRow("project bad timestamp")
            << projects
            << JSONValue::object({ { QStringLiteral("projects"),
                   JSONValue::array({ project, patched(project, "updatedAt", "yesterday") }) } })
            << "projects.1.updatedAt/";
        // Hands over the bare project without the object around it. The failure is the wrapping
        // key at the top and nothing inside the project.
        QTest::newRow("created project without envelope")
            << Decode(errorOf<ProjectResponse>) << project << "/project";
        const Decode suites = errorOf<AppTestSuitesResponse>;
        const JSONValue suite = Test::json(
            R"({"id":"s1","name":"App","githubRepo":"me/app","defaultBranch":"main","totalRuns":12,"createdAt":"2026-01-01T00:00:00Z"})");
        // This suite has no lastTestedAt, which is how a suite without runs in its history may
        // arrive.
        QTest::newRow("suite never tested")
            << suites << JSONValue::object({ { QStringLiteral("projects"), JSONValue::array({ suite }) } })
            << ok;
        QTest::newRow("suite without repository")
            << suites
            << JSONValue::object(
                   { { QStringLiteral("projects"), JSONValue::array({ patched(suite, "githubRepo", {}) }) } })
            << "projects.0/githubRepo";
        QTest::newRow("suite runs with fraction")
            << suites
            << JSONValue::object({ { QStringLiteral("projects"),
                   JSONValue::array({ patched(suite, "totalRuns", JSONValue::number(1.5)) }) } })
            << "projects.0.totalRuns/";

        const Decode insights = errorOf<Insights>;
        QTest::newRow("insights range unknown")
            << insights << patched(insightsJson(3), "range", "14d") << "range/";
        QTest::newRow("insights without top spenders")
            << insights << patched(insightsJson(3), "topSpenders", {}) << "/topSpenders";
        // Both blocks may be missing as a whole.
        QTest::newRow("insights without providers and economics")
            << insights << patched(patched(insightsJson(3), "signInProviders", {}), "economics", {}) << ok;
        // Once the economics block is there, its "missing" map is required. The other figures,
        // such as mrr, may be absent, and so the failure names "missing".
        QTest::newRow("economics without missing")
            << insights << patched(insightsJson(3), "economics", Test::json(R"({"spend":0})"))
            << "economics/missing";

        const Decode users = errorOf<EndUsersResponse>;
        // Total and hasMore are optional, so a page with nothing but its users decodes.
        QTest::newRow("page without total and more flag")
            << users
            << JSONValue::object(
                   { { QStringLiteral("users"), JSONValue::array({ Test::json(endUserJson) }) } })
            << ok;
        QTest::newRow("page without users") << users << Test::json(R"({"total":3})") << "/users";
        QTest::newRow("end user without last seen")
            << users
            << JSONValue::object({ { QStringLiteral("users"),
                   JSONValue::array({ patched(Test::json(endUserJson), "lastSeenAt", {}) }) } })
            << "users.0/lastSeenAt";

        const Decode errors = errorOf<ErrorGroupsResponse>;
        // Wraps one group in an otherwise valid list, so a failure can come from the group alone
        // and its path starts with groups.0.
        const auto errorList = [](const JSONValue &group) {
            return JSONValue::object({ { QStringLiteral("range"), "7d" },
                { QStringLiteral("summary"),
                    Test::json(
                        R"({"openIssues":1,"newIssues":0,"events":1,"usersAffected":0,"last24h":0})") },
                { QStringLiteral("groups"), JSONValue::array({ group }) } });
        };
        const JSONValue group = Test::json(errorGroupJson);
        QTest::newRow("group without culprit") << errors << errorList(patched(group, "culprit", {})) << ok;
        QTest::newRow("group culprit null")
            << errors << errorList(patched(group, "culprit", JSONValue())) << ok;
        QTest::newRow("group without sparkline")
            << errors << errorList(patched(group, "sparkline", {})) << "groups.0/sparkline";
        // The status is kept as text and interpreted later by errorStatus(), so a new word from
        // the server does not fail the list.
        QTest::newRow("group unknown status")
            << errors << errorList(patched(group, "status", "snoozed")) << ok;
        // 24h is a text of MetricRange but not of InsightRange, which this reply uses.
        QTest::newRow("error list range unknown")
            << errors << patched(errorList(group), "range", "24h") << "range/";
        QTest::newRow("status change reply")
            << Decode(errorOf<ErrorStatusUpdate>) << Test::json(R"({"id":7,"status":"resolved"})") << ok;
        QTest::newRow("status change without id")
            << Decode(errorOf<ErrorStatusUpdate>) << Test::json(R"({"status":"resolved"})") << "/id";

        const Decode billing = errorOf<BillingSummary>;
        // Tiers and transactions are empty but present. Taking the tiers away, a few rows below,
        // is an error.
        const JSONValue summaryBase = Test::json(
            R"({"enabled":true,"balance":1250,"creditTypeName":"credits","tiers":[],"transactions":[]})");
        QTest::newRow("billing without subscription") << billing << summaryBase << ok;
        QTest::newRow("billing subscription null")
            << billing << patched(summaryBase, "subscription", JSONValue()) << ok;
        QTest::newRow("billing without tiers") << billing << patched(summaryBase, "tiers", {}) << "/tiers";
        // Neither the tier nor the period end is needed in a subscription, while the cancel flag
        // is, as the next row shows.
        QTest::newRow("subscription without tier and period end")
            << billing
            << patched(summaryBase, "subscription",
                   Test::json(
                       R"({"id":"s","status":"active","creditsPerPeriod":500,"price":19,"cancelAtPeriodEnd":true})"))
            << ok;
        QTest::newRow("subscription without cancel flag")
            << billing
            << patched(summaryBase, "subscription",
                   Test::json(R"({"id":"s","status":"active","creditsPerPeriod":500,"price":19})"))
            << "subscription/cancelAtPeriodEnd";
        QTest::newRow("tier popular as text")
            << billing
            << patched(summaryBase, "tiers",
                   JSONValue::array({ patched(Test::json(tierJson), "popular", "yes") }))
            << "tiers.0.popular/";
        QTest::newRow("checkout reply without url")
            << Decode(errorOf<URLResponse>) << Test::json("{}") << "/url";
    }

    void repliesFailWholeOnABrokenKey()
    {
        QFETCH(Decode, decode);
        QFETCH(JSONValue, reply);
        QFETCH(QString, failure);
        // A decode that succeeds turns into "<decoded>" here, so rows for accepted and refused
        // replies need no separate branch.
        QCOMPARE(failurePathOf(decode(reply)), failure);
    }

    // --- enumerations

    void enumerationsListTheirCasesAndLabelsInOrder()
    {
        // Lists compare in order, so this also fixes the sequence in which the cases are offered,
        // not just their number.
        QCOMPARE(allCases<AppEnvironment>(),
            (QList { AppEnvironment::Production, AppEnvironment::Staging, AppEnvironment::Development }));
        QCOMPARE(label(AppEnvironment::Production), QStringLiteral("Production"));
        QCOMPARE(label(AppEnvironment::Staging), QStringLiteral("Staging"));
        QCOMPARE(label(AppEnvironment::Development), QStringLiteral("Development"));
        QCOMPARE(fromWireText<AppEnvironment>(u"test"), std::nullopt);

        QCOMPARE(allCases<MetricRange>(),
            (QList { MetricRange::Hour, MetricRange::Day, MetricRange::Week, MetricRange::Month,
                MetricRange::Quarter, MetricRange::Year }));
        // The texts are exact: 24h is known, 24H is not.
        QCOMPARE(fromWireText<MetricRange>(u"24h"), std::optional(MetricRange::Day));
        QCOMPARE(fromWireText<MetricRange>(u"30d"), std::optional(MetricRange::Month));
        QCOMPARE(fromWireText<MetricRange>(u"24H"), std::nullopt);
        QCOMPARE(fromWireText<MetricRange>(u""), std::nullopt);
        QCOMPARE(shortLabel(MetricRange::Quarter), QStringLiteral("90d"));
        QCOMPARE(label(MetricRange::Quarter), QStringLiteral("Past 90 days"));
        QCOMPARE(label(MetricRange::Hour), QStringLiteral("Past hour"));
        QCOMPARE(label(MetricRange::Day), QStringLiteral("Past 24 hours"));

        // Collects the wire texts in case order, so one comparison covers both the spelling and
        // the sequence.
        QStringList aggregations;
        for (MetricAggregation agg : allCases<MetricAggregation>())
            aggregations.append(wireText(agg));
        QCOMPARE(aggregations, (QStringList { "sum", "avg", "max", "min", "p50", "p95", "p99" }));
        QCOMPARE(fromWireText<MetricAggregation>(u"SUM"), std::nullopt);

        // Folds the wire text, label and length of a range into one string, such as "90d=Past 90
        // days/90". A year counts as 365 days.
        QStringList insightLabels;
        for (InsightRange range : allCases<InsightRange>())
            insightLabels.append(wireText(range) + u'=' + label(range) + u'/' + QString::number(days(range)));
        QCOMPARE(insightLabels,
            (QStringList { "7d=Past 7 days/7", "30d=Past 30 days/30", "90d=Past 90 days/90",
                "180d=Past 180 days/180", "1y=Past year/365" }));
        QCOMPARE(shortLabel(InsightRange::HalfYear), QStringLiteral("180d"));

        QCOMPARE(
            allCases<EndUserSort>(), (QList { EndUserSort::Recent, EndUserSort::Spend, EndUserSort::New }));
        QCOMPARE(label(EndUserSort::Recent), QStringLiteral("Recently active"));
        QCOMPARE(label(EndUserSort::Spend), QStringLiteral("Top spend"));
        QCOMPARE(label(EndUserSort::New), QStringLiteral("Newest"));

        QCOMPARE(allCases<ErrorStatus>(),
            (QList { ErrorStatus::Open, ErrorStatus::Resolved, ErrorStatus::Ignored }));
        QCOMPARE(label(ErrorStatus::Ignored), QStringLiteral("Ignored"));
        QCOMPARE(fromWireText<ErrorStatus>(u"Resolved"), std::nullopt);
        QCOMPARE(allCases<ErrorSort>(), (QList { ErrorSort::Events, ErrorSort::Recent, ErrorSort::New }));
        // Label and image name are joined by a slash so that a mismatch in either shows up in one
        // comparison.
        QCOMPARE(label(ErrorSort::Events) + u'/' + systemImage(ErrorSort::Events),
            QStringLiteral("Most events/bolt"));
        QCOMPARE(label(ErrorSort::Recent) + u'/' + systemImage(ErrorSort::Recent),
            QStringLiteral("Last seen/clock"));
        QCOMPARE(
            label(ErrorSort::New) + u'/' + systemImage(ErrorSort::New), QStringLiteral("First seen/sparkle"));

        QCOMPARE(fromWireText<ApiToken::Kind>(u"service"), std::nullopt);
        // The middle token has another kind than its neighbours, which shows that kinds are read
        // per element.
        const auto tokens = TokensResponse::decode(Test::json(
            R"({"tokens":[)"
            R"({"id":"a","name":"n","kind":"api","tokenPrefix":"p","createdAt":"2026-01-01T00:00:00Z"},)"
            R"({"id":"b","name":"n","kind":"device","tokenPrefix":"p","createdAt":"2026-01-01T00:00:00Z"},)"
            R"({"id":"c","name":"n","kind":"api","tokenPrefix":"p","createdAt":"2026-01-01T00:00:00Z"}]})"));
        QVERIFY(tokens.has_value());
        QCOMPARE(tokens->tokens.size(), 3);
        QCOMPARE(tokens->tokens.at(1).kind, ApiToken::Kind::Device);
        QCOMPARE(tokens->tokens.at(2).kind, ApiToken::Kind::Api);
    }

    // --- request bodies

    void requestBodiesWriteOnlyWhatIsSet_data()
    {
        // The address of an app has three states in an update: not set leaves the key out, Cleared
        // writes null, and a text writes that text. The server can only be told to drop an address
        // if null and a missing key stay apart.
        QTest::addColumn<JSONValue>("body");
        QTest::addColumn<QByteArray>("expected");
        UpdateAppRequest colour;
        colour.color = QStringLiteral("#aabbcc");
        UpdateAppRequest clear;
        clear.url = UpdateAppRequest::Cleared {};
        UpdateAppRequest setUrl;
        setUrl.url = QStringLiteral("https://shop.example");
        // Positional values: name, environment, address, colour. The address is the cleared state,
        // so null appears among written texts.
        UpdateAppRequest all { QStringLiteral("Shop"), AppEnvironment::Staging, UpdateAppRequest::Cleared {},
            QStringLiteral("#000000") };

        QTest::newRow("update nothing") << UpdateAppRequest().encode() << QByteArray("{}");
        QTest::newRow("update colour only") << colour.encode() << QByteArray(R"({"color":"\u0023aabbcc"})");
        QTest::newRow("update clears the address") << clear.encode() << QByteArray(R"({"url":null})");
        QTest::newRow("update sets the address")
            << setUrl.encode() << QByteArray(R"({"url":"https:\/\/shop.example"})");
        QTest::newRow("update everything")
            << all.encode()
            << QByteArray(R"({"name":"Shop","environment":"staging","url":null,"color":"\u0023000000"})");
        QTest::newRow("create app, name and environment")
            << CreateAppRequest { QStringLiteral("Shop"), AppEnvironment::Development }.encode()
            << QByteArray(R"({"name":"Shop","environment":"development"})");
        QTest::newRow("create project without description")
            << CreateProjectRequest { QStringLiteral("Checkout regression suite") }.encode()
            << QByteArray(R"({"name":"Checkout regression suite"})");
        QTest::newRow("create project with description")
            << CreateProjectRequest { QStringLiteral("Checkout regression suite"),
                   QStringLiteral("What this project tests") }
                   .encode()
            << QByteArray(R"({"name":"Checkout regression suite","description":"What this project tests"})");
        // Both texts are given but empty. The description is written as "" because it is set,
        // whereas the row without a description has no such key.
        QTest::newRow("create project with empty description")
            << CreateProjectRequest { QString(), QString() }.encode()
            << QByteArray(R"({"name":"","description":""})");
    }

    void requestBodiesWriteOnlyWhatIsSet()
    {
        QFETCH(JSONValue, body);
        QFETCH(QByteArray, expected);
        QCOMPARE(body, Test::json(expected));
    }

    // --- computed members

    void bucketTotalsAddEveryApp()
    {
        // Requests add up to 10 + 5 = 15 and errors to 1 + 0 = 1. A latency given for one app
        // alone does not get in the way.
        const auto bucket = CloudDecoder::decode<TimeseriesBucket>(Test::json(
            R"({"t":"2026-01-01T00:00:00Z","byApp":{"a":{"requests":10,"errors":1},"b":{"requests":5,"errors":0,"p95LatencyMs":9}}})"));
        QVERIFY(bucket.has_value());
        QCOMPARE(bucket->requests(), 15.0);
        QCOMPARE(bucket->errors(), 1.0);
        // With no apps the sums are zero, so a chart can use an empty bucket without a special
        // case.
        const TimeseriesBucket empty;
        QCOMPARE(empty.requests(), 0.0);
        QCOMPARE(empty.errors(), 0.0);
    }

    // An app is browser-only when server reporting is explicitly false; unknown does not count.
    // Browser data means page views above zero or active users above zero, and either is enough:
    // the last row has 0 views and 2 users.
    void browserOnlyAppsAndBrowserData_data()
    {
        QTest::addColumn<std::optional<bool>>("serverReporting");
        QTest::addColumn<std::optional<double>>("pageViews");
        QTest::addColumn<double>("activeUsers");
        QTest::addColumn<bool>("browserOnly");
        QTest::addColumn<bool>("browserData");
        QTest::newRow("browser only, no data")
            << std::optional(false) << std::optional<double>() << 0.0 << true << false;
        QTest::newRow("browser only with page views")
            << std::optional(false) << std::optional(3.0) << 0.0 << true << true;
        QTest::newRow("server reporting unknown")
            << std::optional<bool>() << std::optional<double>() << 0.0 << false << false;
        QTest::newRow("server reporting")
            << std::optional(true) << std::optional(0.0) << 0.0 << false << false;
        QTest::newRow("no page views but users")
            << std::optional(false) << std::optional(0.0) << 2.0 << true << true;
    }

    void browserOnlyAppsAndBrowserData()
    {
        QFETCH(std::optional<bool>, serverReporting);
        QFETCH(std::optional<double>, pageViews);
        QFETCH(double, activeUsers);
        QFETCH(bool, browserOnly);
        QFETCH(bool, browserData);
        AppSummary row;
        row.serverReporting = serverReporting;
        row.pageViews = pageViews;
        row.activeUsers = activeUsers;
        QCOMPARE(row.isBrowserOnly(), browserOnly);
        QCOMPARE(row.hasBrowserData(), browserData);
    }

    void numbersAndIntegersKeepTheirWireTypes()
    {
        // The value is written as 3 and read as 3.0, while bucketSeconds further down stays an
        // integer. A null value is the same as none.
        const auto point
            = CloudDecoder::decode<MetricPoint>(Test::json(R"({"t":"2026-01-01T00:00:00Z","v":3})"));
        QVERIFY(point.has_value());
        QCOMPARE(point->v, std::optional(3.0));
        const auto noValue
            = CloudDecoder::decode<MetricPoint>(Test::json(R"({"t":"2026-01-01T00:00:00Z","v":null})"));
        QVERIFY(noValue.has_value() && !noValue->v);
        const auto overview = CloudDecoder::decode<MetricsOverview>(Test::json(
            R"({"range":"24h","bucketSeconds":3600,"from":"2026-01-01T00:00:00Z","to":"2026-01-02T00:00:00.5Z",)"
            R"("totals":{"requests":12,"errors":0,"errorRate":0,"activeUsers":1},"previous":{"requests":1,"errors":0,"errorRate":0,"activeUsers":1},)"
            R"("timeseries":[],"apps":[]})"));
        QVERIFY(overview.has_value());
        QCOMPARE(overview->bucketSeconds, Q_INT64_C(3600));
        QCOMPARE(overview->totals.requests, 12.0);
        QCOMPARE(overview->range, MetricRange::Day);
        QVERIFY(!overview->totals.p95LatencyMs && !overview->totals.apps);
        // The end time in the reply has the fraction .5, which must survive as 500 ms.
        QCOMPARE(overview->to.toMSecsSinceEpoch() % 1000, 500);
    }

    void seriesWithTheSameKeyShareIdentityButNotEquality()
    {
        // The two series share the key and differ in the label. Code that tracks a series by key
        // sees the same one, while equality still notices the change.
        const MetricSeries a { Outside(QStringLiteral("k")), Outside(QStringLiteral("One")), std::nullopt,
            {} };
        const MetricSeries b { Outside(QStringLiteral("k")), Outside(QStringLiteral("Two")), std::nullopt,
            {} };
        QCOMPARE(a.key, b.key);
        QVERIFY(a != b);
        const CloudProject p { Outside(QStringLiteral("p")), Outside(QStringLiteral("A")) };
        CloudProject q = p;
        q.name = Outside(QStringLiteral("B"));
        QVERIFY(p != q);
    }

    // Up to 120 days have a bucket each. From 121 on, seven days make a bucket, counted from the
    // first day, and the last may be short. 121 days are 17 full weeks and 2 days, 18 buckets. 180
    // days are 25 weeks and 5 days, whose active users 176 to 180 average 178.
    void insightsBucketByDayUpTo120KeysAndByWeekAfter_data()
    {
        QTest::addColumn<int>("dayCount");
        QTest::addColumn<int>("buckets");
        QTest::addColumn<QString>("bucketName");
        QTest::addColumn<double>("lastActive"); // rounded mean of the last bucket (values are 1, 2, 3, ...)
        QTest::addColumn<double>("lastNewUsers"); // sum of the last bucket (every value is 1)
        QTest::newRow("120 keys are daily") << 120 << 120 << "day" << 120.0 << 1.0;
        QTest::newRow("121 keys are weekly") << 121 << 18 << "week" << 121.0 << 2.0;
        QTest::newRow("180 keys end in a 5-day week") << 180 << 26 << "week" << 178.0 << 5.0;
        QTest::newRow("365 keys end in a 1-day week") << 365 << 53 << "week" << 365.0 << 1.0;
    }

    void insightsBucketByDayUpTo120KeysAndByWeekAfter()
    {
        QFETCH(int, dayCount);
        QFETCH(int, buckets);
        QFETCH(QString, bucketName);
        QFETCH(double, lastActive);
        QFETCH(double, lastNewUsers);
        const auto insights = Insights::decode(insightsJson(dayCount));
        QVERIFY(insights.has_value());
        QCOMPARE(insights->bucketName(), bucketName);
        QCOMPARE(insights->dayDates().size(), dayCount);
        // Dates and series are grouped by separate methods. The checks below hold them to the same
        // length, since a chart pairs them by position.
        const QList<QDateTime> dates = insights->chartDates();
        const InsightSeries chart = insights->chartSeries();
        QCOMPARE(dates.size(), buckets);
        QCOMPARE(chart.activeUsers.size(), buckets);
        QCOMPARE(chart.newUsersByApp.first().values.size(), buckets);
        QCOMPARE(chart.revenueByApp.first().values.size(), buckets);
        // Active users are averaged over a week while new users and revenue are summed. Adding up
        // daily active users would count the same person several times.
        QCOMPARE(chart.activeUsers.last(), lastActive);
        QCOMPARE(chart.newUsersByApp.first().values.last(), lastNewUsers);
        QCOMPARE(chart.newUsersByApp.first().appId, QStringLiteral("app1"));
        // startOfDay() is midnight in local time, so the expected date follows the time zone of
        // the machine, as the record's dates must.
        QCOMPARE(dates.first(), QDate(2025, 1, 1).startOfDay());
        // Weekly buckets start seven days apart, so the second is 8 January. With daily buckets
        // the chart is the unchanged series.
        if (insights->isWeekly())
            QCOMPARE(dates.at(1), QDate(2025, 1, 8).startOfDay());
        else
            QCOMPARE(chart, insights->series);
    }

    // The first week sums to 13, and 13 / 7 is about 1.86, which gives 2. The second sums to 17.5,
    // exactly 2.5 per day, and goes up to 3. The third averages 2.4 and goes down to 2.
    void weeklyActiveUsersAreRoundedMeansHalfAwayFromZero_data()
    {
        QTest::addColumn<QList<double>>("week");
        QTest::addColumn<double>("expected");
        QTest::newRow("13/7 rounds to 2") << QList<double> { 1, 2, 2, 2, 2, 2, 2 } << 2.0;
        QTest::newRow("2.5 rounds up") << QList<double> { 2, 3, 2, 3, 2, 3, 2.5 } << 3.0;
        QTest::newRow("2.4 rounds down") << QList<double> { 2.4, 2.4, 2.4, 2.4, 2.4, 2.4, 2.4 } << 2.0;
    }

    void weeklyActiveUsersAreRoundedMeansHalfAwayFromZero()
    {
        QFETCH(QList<double>, week);
        QFETCH(double, expected);
        Insights insights;
        // 121 days are the fewest that switch to weeks. The series itself holds 7 values, so a
        // single bucket comes out.
        for (int i = 0; i < 121; ++i)
            insights.days.append(
                Outside(QDate(2025, 1, 1).addDays(i).toString(QStringLiteral("yyyy-MM-dd"))));
        insights.series.activeUsers = week;
        QCOMPARE(insights.chartSeries().activeUsers, QList<double> { expected });
    }

    void insightsDerivedValues()
    {
        Insights insights;
        // 30 February does not exist and is dropped, so three texts give two dates. The result can
        // be shorter than days.
        insights.days = { Outside(QStringLiteral("2025-01-01")), Outside(QStringLiteral("2025-02-30")),
            Outside(QStringLiteral("2025-01-03")) };
        QCOMPARE(
            insights.dayDates(), (QList { QDate(2025, 1, 1).startOfDay(), QDate(2025, 1, 3).startOfDay() }));
        // An absent provider list and an empty one both give no note.
        QCOMPARE(insights.signInExclusionNote(), QString());
        insights.signInProviders = QList<SignInProviderStat>();
        QCOMPARE(insights.signInExclusionNote(), QString());
        insights.signInProviders
            = QList { SignInProviderStat { Outside(QStringLiteral("a")), Outside(QStringLiteral("A")) },
                  SignInProviderStat { Outside(QStringLiteral("b")), Outside(QStringLiteral("B")) } };
        // The characters around each name are Unicode isolates. They keep a name written right to
        // left from reordering the brackets and commas around it.
        QCOMPARE(insights.signInExclusionNote(),
            QStringLiteral(" \u00B7 excludes sign-in apps (\u2068A\u2069, \u2068B\u2069)"));

        InsightTotals totals;
        // The ratio is daily over monthly users, 2 / 8 = 0.25. With default totals or a negative
        // monthly figure there is no result, which avoids a division by zero.
        QVERIFY(!totals.stickiness());
        totals.mau = -1;
        QVERIFY(!totals.stickiness());
        totals.mau = 8;
        totals.dau = 2;
        QCOMPARE(totals.stickiness(), std::optional(0.25));

        // The values are the fourth member. Their sum is 1.5 + 2 + 3 = 6.5, and an empty series
        // sums to 0.
        QCOMPARE((AppDailySeries { {}, {}, {}, { 1.5, 2, 3 } }).total(), 6.5);
        QCOMPARE(AppDailySeries().total(), 0.0);

        TopSpender spender;
        // The order is name, email, "Anonymous". An empty name that is set still wins, as the last
        // step shows.
        QCOMPARE(spender.displayName().wire(), QStringLiteral("Anonymous"));
        spender.email = Outside(QStringLiteral("a@x.io"));
        QCOMPARE(spender.displayName().wire(), QStringLiteral("a@x.io"));
        spender.name = Outside();
        QCOMPARE(spender.displayName().wire(), QString());
    }

    void insightAppWithNullGrowthEncodesWithoutTheKey()
    {
        const JSONValue reply = insightsJson(2);
        // Puts null under a key the app had with 0.11. It reads as absent, and the encoder then
        // leaves the key out.
        const JSONValue app = patched(reply["apps"].at(0), QStringLiteral("usageGrowth"), JSONValue());
        const auto decoded = CloudDecoder::decode<InsightApp>(app);
        QVERIFY(decoded.has_value());
        QVERIFY(!decoded->usageGrowth);
        QVERIFY(!decoded->encode().contains(u"usageGrowth"));
        // The map gives the reason for a figure that could not be worked out, under the name of
        // that figure.
        QCOMPARE(decoded->economics->missing.value(QStringLiteral("cac")).wire(), QStringLiteral("No spend"));
    }

    // The second line is the email when a name is set and an email exists; otherwise it is the id.
    // With the email alone, the email is already the first line, so the id follows. An empty name
    // counts as set, which leaves the first line blank.
    void endUserNameAndSecondLine_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("secondaryLine");
        const std::optional<QString> none;
        QTest::newRow("name and email")
            << std::optional<QString>("Ada") << std::optional<QString>("a@x.io") << "Ada"
            << "\u2068a@x.io\u2069";
        QTest::newRow("email only") << none << std::optional<QString>("a@x.io") << "a@x.io"
                                    << "id \u2068ext-7\u2069";
        QTest::newRow("neither") << none << none << "ext-7"
                                 << "id \u2068ext-7\u2069";
        QTest::newRow("empty name and email")
            << std::optional<QString>(QString()) << std::optional<QString>("a@x.io") << ""
            << "\u2068a@x.io\u2069";
        QTest::newRow("name only") << std::optional<QString>("Ada") << none << "Ada"
                                   << "id \u2068ext-7\u2069";
    }

    void endUserNameAndSecondLine()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, email);
        QFETCH(QString, displayName);
        QFETCH(QString, secondaryLine);
        EndUser user;
        // The table holds plain texts, as those are easy to write in rows. This turns them into
        // the record's text type and keeps absent apart from empty.
        const auto outside = [](const std::optional<QString> &text) {
            return text ? std::optional(Outside(*text)) : std::nullopt;
        };
        // The external id has to be set in every row, because both lines can fall back to it.
        user.externalId = Outside(QStringLiteral("ext-7"));
        user.name = outside(name);
        user.email = outside(email);
        QCOMPARE(user.displayName().wire(), displayName);
        // Both lines are isolated in the one sentence: neither sets the direction of "id".
        QCOMPARE(user.twoLines(),
            QStringLiteral("\u2068") + displayName + QStringLiteral("\u2069\n") + secondaryLine);
    }

    // Matching is exact, so "Resolved" with a capital is unknown and reads as open. An unknown
    // state thus stays visible as an open issue and is not taken for a settled one.
    void errorStatusReadsUnknownTextsAsOpen_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<ErrorStatus>("expected");
        QTest::newRow("open") << "open" << ErrorStatus::Open;
        QTest::newRow("resolved") << "resolved" << ErrorStatus::Resolved;
        QTest::newRow("ignored") << "ignored" << ErrorStatus::Ignored;
        QTest::newRow("other letter case") << "Resolved" << ErrorStatus::Open;
        QTest::newRow("unknown word") << "snoozed" << ErrorStatus::Open;
        QTest::newRow("empty") << "" << ErrorStatus::Open;
    }

    void errorStatusReadsUnknownTextsAsOpen()
    {
        QFETCH(QString, status);
        QFETCH(ErrorStatus, expected);
        ErrorGroup group;
        // List entry and detail row are separate types with a status text of their own, so both
        // are checked against the same expectation.
        group.status = Outside(status);
        ErrorGroupRow row;
        row.status = Outside(status);
        QCOMPARE(group.errorStatus(), expected);
        QCOMPARE(row.errorStatus(), expected);
    }

    void errorCountsKeepTheirWireTypes()
    {
        // The base reply has no groups, so patched() appends the key.
        const auto groups = ErrorGroupsResponse::decode(patched(
            Test::json(
                R"({"range":"30d","summary":{"openIssues":1,"newIssues":0,"events":1,"usersAffected":0,"last24h":0}})"),
            QStringLiteral("groups"), JSONValue::array({ Test::json(errorGroupJson) })));
        QVERIFY(groups.has_value());
        // The total in the list is a floating-point number, while the count in the detail row
        // below is a 64-bit integer. Both are written as 12.
        QCOMPARE(groups->groups.first().total, 12.0);
        QCOMPARE(groups->range, InsightRange::Month);
        const auto row = CloudDecoder::decode<ErrorGroupRow>(Test::json(
            R"({"id":7,"appId":"a","fingerprint":"f","type":"T","message":"m","status":"open","count":12,)"
            R"("firstSeenAt":"2026-01-01T00:00:00Z","lastSeenAt":"2026-01-01T00:00:00Z"})"));
        QVERIFY(row.has_value());
        QCOMPARE(row->count, Q_INT64_C(12));
        QVERIFY(!row->culprit && !row->resolvedAt);
    }

    // The stack comes from the first event alone, users are counted once per distinct id, and
    // releases are listed once in order of first appearance. Absent ids and releases are skipped,
    // but empty ones count.
    void errorDetailDerivedValues_data()
    {
        QTest::addColumn<QList<ErrorEvent>>("events");
        QTest::addColumn<std::optional<QString>>("latestStack");
        QTest::addColumn<qint64>("recentUsers");
        QTest::addColumn<QStringList>("releases");
        // Sets the three members the derived values use and leaves the rest of the event at its
        // defaults.
        const auto event
            = [](std::optional<QString> stack, std::optional<QString> user, std::optional<QString> release) {
                  ErrorEvent e;
                  const auto outside = [](const std::optional<QString> &text) {
                      return text ? std::optional(Outside(*text)) : std::nullopt;
                  };
                  e.stack = outside(stack);
                  e.userExternalId = outside(user);
                  e.release = outside(release);
                  return e;
              };
        const std::optional<QString> none;
        QTest::newRow("no events") << QList<ErrorEvent>() << none << qint64(0) << QStringList();
        // The second event has a stack, yet the result is none: there is no search past the first
        // event.
        QTest::newRow("first event without stack")
            << QList { event(none, none, none), event(QStringLiteral("at b"), none, none) } << none
            << qint64(0) << QStringList();
        QTest::newRow("first event's stack")
            << QList { event(QStringLiteral("at a"), none, none), event(QStringLiteral("at b"), none, none) }
            << std::optional<QString>("at a") << qint64(0) << QStringList();
        // Four events with the users a, b, a and none make 2.
        QTest::newRow("users a, b, a and none") << QList { event(none, "a", none), event(none, "b", none),
            event(none, "a", none), event(none, none, none) }
                                                << none << qint64(2) << QStringList();
        QTest::newRow("empty user id counts")
            << QList { event(none, QString(), none), event(none, "a", none) } << none << qint64(2)
            << QStringList();
        // 1.2 occurs twice and keeps its first place, ahead of 1.1. The list is not sorted by
        // version.
        QTest::newRow("releases 1.2, none, 1.1, 1.2") << QList { event(none, none, "1.2"),
            event(none, none, none), event(none, none, "1.1"), event(none, none, "1.2") }
                                                      << none << qint64(0) << QStringList { "1.2", "1.1" };
        QTest::newRow("empty release kept")
            << QList { event(none, none, QString()), event(none, none, "1.0") } << none << qint64(0)
            << QStringList { "", "1.0" };
    }

    void errorDetailDerivedValues()
    {
        QFETCH(QList<ErrorEvent>, events);
        QFETCH(std::optional<QString>, latestStack);
        QFETCH(qint64, recentUsers);
        QFETCH(QStringList, releases);
        ErrorGroupDetail detail;
        detail.events = events;
        const auto stack = detail.latestStack();
        // Takes the plain text out of the optional so that absent and empty stacks stay distinct
        // in the comparison.
        QCOMPARE(stack ? std::optional(stack->wire()) : std::nullopt, latestStack);
        QCOMPARE(detail.recentUsers(), recentUsers);
        QStringList shownReleases;
        for (const Outside &release : detail.releases())
            shownReleases.append(release.wire());
        QCOMPARE(shownReleases, releases);
    }

    // Plans are the tiers that are not one_time, and packs are those that are not recurring. A
    // tier of an unknown type therefore appears in both lists, which keeps it from vanishing from
    // the page. The texts match exactly, so "ONE_TIME" counts as unknown.
    void billingPlansAndPacks()
    {
        const auto tier = [](const char *id, const char *type) {
            return BillingTier { Outside(QString::fromLatin1(id)), {}, 0, 0, Outside(QStringLiteral("usd")),
                Outside(QString::fromLatin1(type)) };
        };
        BillingSummary summary;
        summary.tiers = { tier("plan", "recurring"), tier("pack", "one_time"), tier("odd", "annual"),
            tier("case", "ONE_TIME"), tier("empty", "") };
        const auto ids = [](const QList<BillingTier> &tiers) {
            QStringList result;
            for (const auto &t : tiers)
                result.append(t.id.wire());
            return result;
        };
        QCOMPARE(ids(summary.plans()), (QStringList { "plan", "odd", "case", "empty" }));
        QCOMPARE(ids(summary.packs()), (QStringList { "pack", "odd", "case", "empty" }));
        // isRecurring() must agree with membership in plans(), so it is true for unknown types as
        // well and false for the pack alone.
        for (const BillingTier &t : summary.tiers)
            QCOMPARE(t.isRecurring(), summary.plans().contains(t));
        QVERIFY(BillingSummary().plans().isEmpty() && BillingSummary().packs().isEmpty());

        const auto decoded = BillingSummary::decode(patched(
            Test::json(R"({"enabled":true,"balance":1250,"creditTypeName":"credits","transactions":[]})"),
            QStringLiteral("tiers"),
            JSONValue::array({ patched(Test::json(tierJson), QStringLiteral("popular"), std::nullopt) })));
        QVERIFY(decoded.has_value());
        QCOMPARE(decoded->balance, 1250.0);
        QCOMPARE(decoded->tiers.first().price, 19.0);
        QVERIFY(!decoded->tiers.first().popular);
        QVERIFY(!decoded->subscription);
        QCOMPARE((CreditBalance { true, 3.5, Outside(QStringLiteral("credits")) }),
            *CreditBalance::decode(
                Test::json(R"({"enabled":true,"balance":3.5,"creditTypeName":"credits"})")));
    }
};

// The moc output is included below because the class with Q_OBJECT lives in this .cpp. The
// included name must follow the file name.
PELORIN_TEST(tst_CloudRecords)
#include "tst_CloudRecords.moc"
