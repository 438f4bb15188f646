#include "BetaTesting/BetaFlow.h"
#include "BetaTesting/BetaGeoRegion.h"
#include "JsonFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"

#include <QTest>
#include <QUuid>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::json;

namespace {

// A new random UUID in its upper-case text form.
bool isFreshKey(const Outside &outside)
{
    const QString &key = outside.wire();
    return key.size() == 36 && !QUuid::fromString(key).isNull() && key == key.toUpper();
}

QByteArray compactJSON(const JSONValue &value)
{
    return value.serialize().value_or("unwritable");
}

// A region the runner stored: its members with an id.
JSONValue region(const QByteArray &members)
{
    const QByteArray rest = members.trimmed().mid(1);
    return Test::json("{\"id\":\"g\"" + (rest.startsWith('}') ? rest : "," + rest));
}

} // namespace

class tst_BetaFlow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsLeftOutMembersAsDefaults()
    {
        const BetaFlow flow = Test::decoded<BetaFlow>(json(R"({"id":"f7","name":"Race",
            "userProfiles":[{"name":""},{},{"id":"u2","role":"buyer"}],
            "actions":[{},{"action":"sync","syncPointId":"s1","value":"5"}],
            "syncPoints":[{"id":"s1","requiredUsers":["u2"]},{"name":"Meet"}]})"));
        QCOMPARE(flow.id, u"f7"_s);
        QCOMPARE(flow.timeoutMs, 60000);
        QVERIFY(flow.description.isEmpty());
        QCOMPARE(flow.users.size(), 3);
        QVERIFY(isFreshKey(flow.users[0].key));
        QCOMPARE(flow.users[0].name.wire(), QString()); // an empty name stays empty
        QCOMPARE(flow.users[1].name.wire(), u"User"_s);
        QVERIFY(isFreshKey(flow.users[1].key) && flow.users[0].key != flow.users[1].key);
        QCOMPARE(flow.users[2].key, u"u2"_s);
        QCOMPARE(flow.users[2].role.wire(), u"buyer"_s);
        QCOMPARE(flow.actions[0].action, u"navigate"_s);
        QVERIFY(flow.actions[0].userId.isEmpty() && flow.actions[0].selector.isEmpty());
        QCOMPARE(flow.actions[1].syncPointId, u"s1"_s);
        QCOMPARE(flow.actions[1].value.wire(), u"5"_s);
        QCOMPARE(flow.syncPoints[0].name.wire(), u"Sync"_s);
        QCOMPARE(BetaTesting::wireTexts(flow.syncPoints[0].requiredUsers), QStringList({ u"u2"_s }));
        QVERIFY(isFreshKey(flow.syncPoints[1].id));
        QVERIFY(flow.syncPoints[1].requiredUsers.isEmpty());
        QCOMPARE(Test::decoded<BetaFlow>(json(R"({"id":"f","timeoutMs":90000})")).timeoutMs, 90000);
    }

    // A flow as the runner writes it: a number id is its text, a name of a flag its word, a timeout
    // as text or a fraction its whole number, and numbers among the users their text.
    void flowsReadAsTheRunnerWritesThem()
    {
        const auto flow = Test::decoded<BetaFlow>(R"({"id":7,"name":true,"timeoutMs":"90000",
            "syncPoints":[{"id":"s1","requiredUsers":[1]}],"actions":[{"value":5}]})");
        QCOMPARE(flow.id.wire(), u"7"_s);
        QCOMPARE(flow.name.wire(), u"true"_s);
        QCOMPARE(flow.timeoutMs, 90000);
        QCOMPARE(BetaTesting::wireTexts(flow.syncPoints[0].requiredUsers), QStringList({ u"1"_s }));
        QCOMPARE(flow.actions[0].value.wire(), u"5"_s);
        QCOMPARE(Test::decoded<BetaFlow>(R"({"id":"f","timeoutMs":12.7})").timeoutMs, 12);
    }

    // A flow of the wrong shape is no flow: Run and Delete would act on what the runner never sent.
    void flowsOfTheWrongShapeFail_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not an object") << QByteArray(R"("a flow")");
        QTest::newRow("no id") << QByteArray(R"({"name":"Race"})");
        QTest::newRow("id of true") << QByteArray(R"({"id":true})");
        QTest::newRow("users as an object") << QByteArray(R"({"id":"f","userProfiles":{"id":"u1"}})");
        QTest::newRow("a user of 3") << QByteArray(R"({"id":"f","userProfiles":[3]})");
        QTest::newRow("actions as text") << QByteArray(R"({"id":"f","actions":"navigate"})");
    }
    void flowsOfTheWrongShapeFail()
    {
        QFETCH(QByteArray, body);
        QVERIFY(!JSONDecoder::decode<BetaFlow>(json(body), JSONDecoder::Mode::Runner));
        QVERIFY(!JSONDecoder::decode<BetaFlowsReply>(
            json(R"({"flows":[)" + body + "]}"), JSONDecoder::Mode::Runner));
    }

    void readingTwiceGivesUnequalFlowsButCopiesAreEqual()
    {
        const JSONValue stored = json(R"({"id":"f1","userProfiles":[{"id":"u1"}]})");
        const BetaFlow first = Test::decoded<BetaFlow>(stored);
        const BetaFlow copy = first;
        QVERIFY(first != Test::decoded<BetaFlow>(stored));
        QVERIFY(first == copy);
        QCOMPARE(qHash(first), qHash(copy));
        const JSONValue plain = json(R"({"id":"f1","syncPoints":[{"id":"s1"}]})");
        QVERIFY(Test::decoded<BetaFlow>(plain) == Test::decoded<BetaFlow>(plain)); // no users or actions
    }

    void bodyTrimsRolesAndLeavesOutEmptyActionFields()
    {
        BetaFlow flow = BetaFlow::blank();
        flow.id = Outside(u"f1"_s);
        flow.name = Outside(u" Race "_s);
        flow.users[0].role = Outside(u"  buyer\n"_s);
        flow.users[1].role = Outside(u"   "_s);
        flow.actions[0] = BetaFlow::Action {
            .userId = Outside(u"u1"_s), .action = Outside(u"click"_s), .selector = Outside(u" "_s)
        };
        flow.actions[1]
            = BetaFlow::Action { .userId = Outside(), .action = Outside(), .syncPointId = Outside(u"s1"_s) };
        flow.syncPoints.append(
            { Outside(u"s1"_s), Outside(u"Together"_s), { Outside(u"u1"_s), Outside(u"u2"_s) } });
        QCOMPARE(compactJSON(flow.json()),
            QByteArray(
                R"({"name":" Race ","description":"","timeoutMs":60000,)"
                R"("userProfiles":[{"id":"u1","name":"Alice","role":"buyer"},{"id":"u2","name":"Bob","role":null}],)"
                R"("actions":[{"userId":"u1","action":"click","selector":" "},{"userId":"","action":"","syncPointId":"s1"}],)"
                R"("syncPoints":[{"id":"s1","name":"Together","requiredUsers":["u1","u2"]}]})"));

        // Read back as the runner would store it: everything but the id (not in the body), the uids
        // and the trimmed roles.
        QVERIFY(!flow.json().contains(u"id"));
        QList<JSONValue::Member> stored = flow.json().members();
        stored.append({ u"id"_s, JSONValue(u"stored"_s) });
        BetaFlow back = Test::decoded<BetaFlow>(JSONValue::object(std::move(stored)));
        QCOMPARE(back.id, u"stored"_s);
        QCOMPARE(back.users[0].role.wire(), u"buyer"_s);
        QCOMPARE(back.users[1].role.wire(), QString());
        for (qsizetype i = 0; i < flow.users.size(); ++i) {
            QVERIFY(back.users[i].uid != flow.users[i].uid);
            back.users[i].uid = flow.users[i].uid;
            back.users[i].role = flow.users[i].role;
        }
        for (qsizetype i = 0; i < flow.actions.size(); ++i)
            back.actions[i].uid = flow.actions[i].uid;
        QCOMPARE(back.actions[1].action, QString()); // present though empty: no default
        back.id = flow.id;
        QVERIFY(back == flow);
    }

    void blankFlowHasTwoBuyersNavigatingHome()
    {
        const BetaFlow flow = BetaFlow::blank();
        QVERIFY(flow.id.isEmpty() && flow.name.isEmpty() && flow.syncPoints.isEmpty());
        QCOMPARE(flow.timeoutMs, 60000);
        QCOMPARE(compactJSON(flow.json()),
            QByteArray(
                R"({"name":"","description":"","timeoutMs":60000,)"
                R"("userProfiles":[{"id":"u1","name":"Alice","role":"buyer"},{"id":"u2","name":"Bob","role":"buyer"}],)"
                R"("actions":[{"userId":"u1","action":"navigate","value":"/"},{"userId":"u2","action":"navigate","value":"/"}],)"
                R"("syncPoints":[]})"));
        QVERIFY(BetaFlow::blank() != flow);
    }

    void runsAreNewestFirstAndUndatedLast()
    {
        const auto reply = Test::decoded<BetaFlowRunsReply>(R"({"runs":[
            {"status":"1","startedAt":"2026-03-01T10:00:00Z"},
            {"status":"2"},
            {"status":"3","startedAt":"2026-03-01T11:00:00Z"},
            {"status":"4","startedAt":null},
            {"status":"5","startedAt":1772362800000},
            {"status":"6","startedAt":"2026-03-01T10:00:00Z"}]})");
        QList<qint64> order;
        for (const BetaFlowRun &run : BetaFlowRun::sorted(reply.items))
            order.append(run.status.wire().toLongLong());
        // 5 is 11:00 in milliseconds: equal to 3, so the reply's order holds between them.
        QCOMPARE(order, QList<qint64>({ 3, 5, 1, 6, 2, 4 }));
    }

    // A run the runner gave no status is pending, one of null too, and the list around it still reads.
    void flowRunsWithoutAStatusArePending()
    {
        const auto reply = Test::decoded<BetaFlowRunsReply>(R"({"runs":[
            {"runId":"r1"},{"status":null},{"status":3},{"status":"failed"}]})");
        QStringList statuses;
        for (const BetaFlowRun &run : reply.items)
            statuses.append(run.status.wire());
        QCOMPARE(statuses, QStringList({ u"pending"_s, u"pending"_s, u"3"_s, u"failed"_s }));
        QCOMPARE(reply.items[0].runId, std::optional(Outside(u"r1"_s)));
    }

    void userResultLineCountsFailuresAndShowsTheFirstError_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("failed");
        QTest::newRow("first error shown")
            << QByteArray(R"({"userId":"u2","actions":[{"success":true},{"success":false,"error":"Timeout"},
                {"success":false,"error":"later"}]})")
            << OutsideText::isolated(u"u2") + u": 1/3 actions ok — "_s + OutsideText::isolated(u"Timeout")
            << true;
        QTest::newRow("missing and null succeed")
            << QByteArray(R"({"userId":"u1","actions":[{},{"success":null}]})")
            << OutsideText::isolated(u"u1") + u": 2/2 actions ok"_s << false;
        QTest::newRow("only a later failure has an error")
            << QByteArray(R"({"userId":"u1","actions":[{"success":false},{"success":false,"error":"x"}]})")
            << OutsideText::isolated(u"u1") + u": 0/2 actions ok"_s << true;
        QTest::newRow("no actions") << QByteArray(R"({"userId":"u1"})")
                                    << OutsideText::isolated(u"u1") + u": 0/0 actions ok"_s << false;
        QTest::newRow("no user") << QByteArray(R"({"userId":null,"actions":[]})") << u"user: 0/0 actions ok"_s
                                 << false;
    }
    void userResultLineCountsFailuresAndShowsTheFirstError()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, line);
        QFETCH(bool, failed);
        const BetaFlow::ResultLine shown
            = BetaFlow::userResultLine(Test::decoded<BetaFlow::UserResult>(json(result)));
        QCOMPARE(shown.text, line);
        QCOMPARE(shown.failed, failed);
    }

    void regionReadsThePasswordFlagOnly_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("stored");
        QTest::newRow("missing") << QByteArray("{}") << false;
        QTest::newRow("null") << QByteArray(R"({"proxyPasswordKey":null})") << false;
        QTest::newRow("empty") << QByteArray(R"({"proxyPasswordKey":""})") << false;
        QTest::newRow("text") << QByteArray(R"({"proxyPasswordKey":"k1"})") << true;
    }
    void regionReadsThePasswordFlagOnly()
    {
        QFETCH(QByteArray, key);
        QFETCH(bool, stored);
        QCOMPARE(Test::decoded<BetaGeoRegion>(region(key)).hasProxyPassword, stored);
    }

    void coordinatesReadAsShortestDigits_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole number") << QByteArray("48") << u"48.0"_s;
        QTest::newRow("zero") << QByteArray("0") << u"0.0"_s;
        QTest::newRow("negative") << QByteArray("-0.1278") << u"-0.1278"_s;
        QTest::newRow("below 1e-4") << QByteArray("0.00005") << u"5e-05"_s;
        QTest::newRow("at 1e-4") << QByteArray("0.0001") << u"0.0001"_s;
        QTest::newRow("digits a double needs") << QByteArray("0.1") << u"0.1"_s;
        QTest::newRow("huge") << QByteArray("1e300") << u"1e+300"_s;
        QTest::newRow("null") << QByteArray("null") << QString();
    }
    void coordinatesReadAsShortestDigits()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        const BetaGeoRegion read = Test::decoded<BetaGeoRegion>(region(R"({"latitude":)" + value + "}"));
        QCOMPARE(read.latitude, text);
        QCOMPARE(read.longitude, QString());
        // Whatever was written reads back as the same number.
        if (!text.isEmpty())
            QCOMPARE(BetaGeo::coordinate(text), json(value).doubleValue());
    }

    // A region as the runner writes it: a coordinate as text or a flag is its number, a password key
    // of 0 is one, a name of a number its text.
    void regionsReadAsTheRunnerWritesThem()
    {
        const auto read = [](const QByteArray &body) {
            auto reply = JSONDecoder::decode<BetaGeoRegionsReply>(
                json(R"({"regions":[)" + body + "]}"), JSONDecoder::Mode::Runner);
            return reply && reply->items.size() == 1 ? reply->items[0] : BetaGeoRegion {};
        };
        QCOMPARE(read(R"({"id":"g","latitude":"52.52"})").latitude, u"52.52"_s);
        QCOMPARE(read(R"({"id":"g","longitude":true})").longitude, u"1.0"_s);
        QVERIFY(read(R"({"id":"g","proxyPasswordKey":0})").hasProxyPassword);
        const BetaGeoRegion named = read(R"({"id":5,"name":5})");
        QCOMPARE(named.id.wire(), u"5"_s);
        QCOMPARE(named.name.wire(), u"5"_s);
    }

    // A region of the wrong shape is no region: Delete and Edit would act on what the runner never sent.
    void regionsOfTheWrongShapeFail_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no id") << QByteArray(R"({"name":"EU"})");
        QTest::newRow("id of true") << QByteArray(R"({"id":true})");
    }
    void regionsOfTheWrongShapeFail()
    {
        QFETCH(QByteArray, body);
        QVERIFY(!JSONDecoder::decode<BetaGeoRegionsReply>(
            json(R"({"regions":[)" + body + "]}"), JSONDecoder::Mode::Runner));
    }

    void coordinateTextMustBeAWholeFiniteNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("decimal") << u"52.52"_s << true;
        QTest::newRow("negative exponent") << u"-5e-05"_s << true;
        QTest::newRow("large") << u"1e300"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("decimal comma") << u"52,52"_s << false;
        QTest::newRow("leading space") << u" 52"_s << false;
        QTest::newRow("trailing letters") << u"52abc"_s << false;
        QTest::newRow("not a number") << u"nan"_s << false;
        QTest::newRow("infinity") << u"inf"_s << false;
        QTest::newRow("overflow") << u"1e400"_s << false;
        QTest::newRow("arabic digits") << u"٥٢"_s << false;
    }
    void coordinateTextMustBeAWholeFiniteNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(BetaGeo::coordinate(text).has_value(), valid);
    }

    void regionCells_data()
    {
        QTest::addColumn<QByteArray>("region");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("locale");
        QTest::newRow("direct, both empty") << QByteArray("{}") << u"Direct"_s << QString();
        QTest::newRow("host only, no password") << QByteArray(
            "{\"proxyUrl\":\"http://bob:s3cret@proxy.example.com:8080/x\",\"locale\":\"de-DE\"}")
                                                << u"proxy.example.com"_s << u"de-DE"_s;
        QTest::newRow("no url shows whole")
            << QByteArray(R"({"proxyUrl":"not a url","timezone":"Europe/Berlin","locale":"de-DE"})")
            << u"not a url"_s << u"\u2068de-DE\u2069 · \u2068Europe/Berlin\u2069"_s;
        QTest::newRow("no host shows whole")
            << QByteArray(R"({"proxyUrl":"proxy:8080","timezone":"UTC"})") << u"proxy:8080"_s << u"UTC"_s;
        // A megabyte shows as a row's bounded start, never whole at each paint.
        const QByteArray huge(1 << 20, 'p');
        QTest::newRow("a megabyte is cut")
            << QByteArray(R"({"proxyUrl":")" + huge + R"(","locale":")" + huge + R"("})")
            << QString(OutsideText::rowLimit - 1, u'p') + u"\u2026"_s
            << QString(OutsideText::rowLimit - 1, u'p') + u"\u2026"_s;
    }
    void regionCells()
    {
        QFETCH(QByteArray, region);
        QFETCH(QString, proxy);
        QFETCH(QString, locale);
        const BetaGeoRegion read = Test::decoded<BetaGeoRegion>(::region(region));
        QCOMPARE(read.proxyCell(), proxy);
        QCOMPARE(read.localeCell(), locale);
    }

    void regionRunsAreNewestFirstAndStable()
    {
        QList<BetaRun> runs;
        for (const char *text : { R"({"id":"a","status":"completed","startedAt":"2026-03-01T10:00:00Z"})",
                 R"({"id":"b","status":"completed"})",
                 R"({"id":"c","status":"completed","startedAt":"2026-03-01T11:00:00Z"})",
                 R"({"id":"d","status":"completed"})",
                 R"({"id":"e","status":"completed","startedAt":"2026-03-01T10:00:00Z"})" })
            runs.append(Test::decoded<BetaRun>(json(text)));
        BetaGeo::sortRuns(runs);
        QStringList ids;
        for (const BetaRun &run : runs)
            ids.append(run.id.key());
        QCOMPARE(ids, QStringList({ u"c"_s, u"a"_s, u"e"_s, u"b"_s, u"d"_s }));
    }
};

PELORIN_TEST(tst_BetaFlow)
#include "tst_BetaFlow.moc"
