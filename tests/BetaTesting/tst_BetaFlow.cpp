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
bool isFreshKey(const QString &key)
{
    return key.size() == 36 && !QUuid::fromString(key).isNull() && key == key.toUpper();
}

QByteArray compactJSON(const JSONValue &value)
{
    return value.serialize().value_or("unwritable");
}

} // namespace

class tst_BetaFlow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsMissingAndMistypedMembersAsDefaults()
    {
        const BetaFlow none = BetaFlow::fromJSON(json(R"("a flow")"));
        QVERIFY(none.id.isEmpty() && none.name.isEmpty() && none.description.isEmpty());
        QVERIFY(none.users.isEmpty() && none.actions.isEmpty() && none.syncPoints.isEmpty());
        QCOMPARE(none.timeoutMs, 60000);

        const BetaFlow flow = BetaFlow::fromJSON(json(R"({"id":7,"name":true,"timeoutMs":"90000",
            "userProfiles":[{"name":""},3,{"id":"u2","role":"buyer"}],
            "actions":[{},{"action":"sync","syncPointId":"s1","value":5}],
            "syncPoints":[{"id":"s1","requiredUsers":[1,"u2",null,true]},{"name":"Meet","requiredUsers":"u1"}]})"));
        QCOMPARE(flow.id, u"7"_s);
        QCOMPARE(flow.name, u"true"_s);
        QCOMPARE(flow.timeoutMs, 90000);
        QCOMPARE(flow.users.size(), 3);
        QVERIFY(isFreshKey(flow.users[0].key));
        QCOMPARE(flow.users[0].name, QString()); // an empty name stays empty
        QCOMPARE(flow.users[1].name, u"User"_s); // not an object: every member missing
        QVERIFY(isFreshKey(flow.users[1].key) && flow.users[0].key != flow.users[1].key);
        QCOMPARE(flow.users[2].key, u"u2"_s);
        QCOMPARE(flow.users[2].role, u"buyer"_s);
        QCOMPARE(flow.actions[0].action, u"navigate"_s);
        QVERIFY(flow.actions[0].userId.isEmpty() && flow.actions[0].selector.isEmpty());
        QCOMPARE(flow.actions[1].syncPointId, u"s1"_s);
        QCOMPARE(flow.actions[1].value, u"5"_s);
        QCOMPARE(flow.syncPoints[0].name, u"Sync"_s);
        QCOMPARE(flow.syncPoints[0].requiredUsers, QStringList({ u"1"_s, u"u2"_s, u"true"_s }));
        QVERIFY(isFreshKey(flow.syncPoints[1].id));
        QVERIFY(flow.syncPoints[1].requiredUsers.isEmpty());

        QCOMPARE(BetaFlow::fromJSON(json(R"({"userProfiles":{"id":"u1"}})")).users.size(), 0);
    }

    void timeoutReadsAWholeNumber_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("timeout");
        QTest::newRow("text digits") << QByteArray(R"("90000")") << qint64(90000);
        QTest::newRow("fraction cut") << QByteArray("12.7") << qint64(12);
        QTest::newRow("boolean") << QByteArray("true") << qint64(1);
        QTest::newRow("null") << QByteArray("null") << qint64(60000);
        QTest::newRow("letters") << QByteArray(R"("soon")") << qint64(60000);
        QTest::newRow("beyond 64 bits") << QByteArray("1e300") << qint64(60000);
    }
    void timeoutReadsAWholeNumber()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, timeout);
        QCOMPARE(BetaFlow::fromJSON(json(R"({"timeoutMs":)" + value + "}")).timeoutMs, timeout);
    }

    void readingTwiceGivesUnequalFlowsButCopiesAreEqual()
    {
        const JSONValue stored = json(R"({"id":"f1","userProfiles":[{"id":"u1"}]})");
        const BetaFlow first = BetaFlow::fromJSON(stored);
        const BetaFlow copy = first;
        QVERIFY(first != BetaFlow::fromJSON(stored));
        QVERIFY(first == copy);
        QCOMPARE(qHash(first), qHash(copy));
        const JSONValue plain = json(R"({"id":"f1","syncPoints":[{"id":"s1"}]})");
        QVERIFY(BetaFlow::fromJSON(plain) == BetaFlow::fromJSON(plain)); // no users or actions
    }

    void bodyTrimsRolesAndLeavesOutEmptyActionFields()
    {
        BetaFlow flow = BetaFlow::blank();
        flow.id = u"f1"_s;
        flow.name = u" Race "_s;
        flow.users[0].role = u"  buyer\n"_s;
        flow.users[1].role = u"   "_s;
        flow.actions[0] = BetaFlow::Action { .userId = u"u1"_s, .action = u"click"_s, .selector = u" "_s };
        flow.actions[1]
            = BetaFlow::Action { .userId = QString(), .action = QString(), .syncPointId = u"s1"_s };
        flow.syncPoints.append({ u"s1"_s, u"Together"_s, { u"u1"_s, u"u2"_s } });
        QCOMPARE(compactJSON(flow.json()),
            QByteArray(
                R"({"name":" Race ","description":"","timeoutMs":60000,)"
                R"("userProfiles":[{"id":"u1","name":"Alice","role":"buyer"},{"id":"u2","name":"Bob","role":null}],)"
                R"("actions":[{"userId":"u1","action":"click","selector":" "},{"userId":"","action":"","syncPointId":"s1"}],)"
                R"("syncPoints":[{"id":"s1","name":"Together","requiredUsers":["u1","u2"]}]})"));

        // Read back: everything but the id (not in the body), the uids and the trimmed roles.
        BetaFlow back = BetaFlow::fromJSON(flow.json());
        QVERIFY(back.id.isEmpty());
        QCOMPARE(back.users[0].role, u"buyer"_s);
        QCOMPARE(back.users[1].role, QString());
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
        const QList<JSONValue> runs = json(R"([
            {"n":1,"startedAt":"2026-03-01T10:00:00Z"},
            {"n":2},
            {"n":3,"startedAt":"2026-03-01T11:00:00Z"},
            {"n":4,"startedAt":"soon"},
            {"n":5,"startedAt":1772362800000},
            {"n":6,"startedAt":"2026-03-01T10:00:00Z"}])")
                                          .elements();
        QList<qint64> order;
        for (const JSONValue &run : BetaFlow::sortedRuns(runs))
            order.append(run["n"].intValue().value_or(0));
        // 5 is 11:00 in milliseconds: equal to 3, so the reply's order holds between them.
        QCOMPARE(order, QList<qint64>({ 3, 5, 1, 6, 2, 4 }));
    }

    void userResultLineCountsFailuresAndShowsTheFirstError_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("failed");
        QTest::newRow("first error shown")
            << QByteArray(R"({"userId":"u2","actions":[{"success":true},{"success":"no","error":"Timeout"},
                {"success":false,"error":"later"}]})")
            << OutsideText::isolated(u"u2") + u": 1/3 actions ok — "_s + OutsideText::isolated(u"Timeout")
            << true;
        QTest::newRow("yes, YES and 0")
            << QByteArray(R"({"userId":"u1","actions":[{"success":true},{"success":"YES"},{"success":0}]})")
            << OutsideText::isolated(u"u1") + u": 2/3 actions ok"_s << true;
        QTest::newRow("missing, null and non-object succeed")
            << QByteArray(
                   R"({"userId":"u1","actions":[{},{"success":null},5,{"success":[]},{"success":-2}]})")
            << OutsideText::isolated(u"u1") + u": 5/5 actions ok"_s << false;
        QTest::newRow("only a later failure has an error")
            << QByteArray(R"({"userId":"u1","actions":[{"success":false},{"success":"nope","error":"x"}]})")
            << OutsideText::isolated(u"u1") + u": 0/2 actions ok"_s << true;
        QTest::newRow("negative zero fails") << QByteArray(R"({"userId":"u1","actions":[{"success":-0.0}]})")
                                             << OutsideText::isolated(u"u1") + u": 0/1 actions ok"_s << true;
        QTest::newRow("no actions") << QByteArray(R"({"userId":"u1"})")
                                    << OutsideText::isolated(u"u1") + u": 0/0 actions ok"_s << false;
        QTest::newRow("no user") << QByteArray(R"({"userId":null,"actions":{}})") << u"user: 0/0 actions ok"_s
                                 << false;
        QTest::newRow("not an object") << QByteArray("[1,2]") << u"user: 0/0 actions ok"_s << false;
    }
    void userResultLineCountsFailuresAndShowsTheFirstError()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, line);
        QFETCH(bool, failed);
        QCOMPARE(BetaFlow::userResultLine(json(result)), (BetaFlow::ResultLine { line, failed }));
    }

    void regionReadsThePasswordFlagOnly_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("stored");
        QTest::newRow("missing") << QByteArray("{}") << false;
        QTest::newRow("null") << QByteArray(R"({"proxyPasswordKey":null})") << false;
        QTest::newRow("empty") << QByteArray(R"({"proxyPasswordKey":""})") << false;
        QTest::newRow("text") << QByteArray(R"({"proxyPasswordKey":"k1"})") << true;
        QTest::newRow("number") << QByteArray(R"({"proxyPasswordKey":0})") << true;
    }
    void regionReadsThePasswordFlagOnly()
    {
        QFETCH(QByteArray, key);
        QFETCH(bool, stored);
        QCOMPARE(BetaGeoRegion::fromJSON(json(key)).hasProxyPassword, stored);
    }

    void coordinatesReadAsShortestDigits_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole number") << QByteArray("48") << u"48.0"_s;
        QTest::newRow("zero") << QByteArray("0") << u"0.0"_s;
        QTest::newRow("trailing zeros in text") << QByteArray(R"("52.5200")") << u"52.52"_s;
        QTest::newRow("negative") << QByteArray("-0.1278") << u"-0.1278"_s;
        QTest::newRow("below 1e-4") << QByteArray("0.00005") << u"5e-05"_s;
        QTest::newRow("at 1e-4") << QByteArray("0.0001") << u"0.0001"_s;
        QTest::newRow("digits a double needs") << QByteArray("0.1") << u"0.1"_s;
        QTest::newRow("huge") << QByteArray("1e300") << u"1e+300"_s;
        QTest::newRow("boolean") << QByteArray("true") << u"1.0"_s;
        QTest::newRow("letters") << QByteArray(R"("north")") << QString();
        QTest::newRow("not a number text") << QByteArray(R"("nan")") << QString();
        QTest::newRow("infinite text") << QByteArray(R"("-inf")") << QString();
        QTest::newRow("null") << QByteArray("null") << QString();
    }
    void coordinatesReadAsShortestDigits()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        const BetaGeoRegion region = BetaGeoRegion::fromJSON(json(R"({"latitude":)" + value + "}"));
        QCOMPARE(region.latitude, text);
        QCOMPARE(region.longitude, QString());
        // Whatever was written reads back as the same number.
        if (!text.isEmpty())
            QCOMPARE(BetaGeo::coordinate(text), json(value).doubleValue());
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
            << u"not a url"_s << u"de-DE · Europe/Berlin"_s;
        QTest::newRow("no host shows whole")
            << QByteArray(R"({"proxyUrl":"proxy:8080","timezone":"UTC"})") << u"proxy:8080"_s << u"UTC"_s;
    }
    void regionCells()
    {
        QFETCH(QByteArray, region);
        QFETCH(QString, proxy);
        QFETCH(QString, locale);
        const BetaGeoRegion read = BetaGeoRegion::fromJSON(json(region));
        QCOMPARE(read.proxyCell(), proxy);
        QCOMPARE(read.localeCell(), locale);
    }

    void regionRunsAreNewestFirstAndStable()
    {
        QList<BetaRun> runs;
        for (const char *text : { R"({"id":"a","startedAt":"2026-03-01T10:00:00Z"})", R"({"id":"b"})",
                 R"({"id":"c","startedAt":"2026-03-01T11:00:00Z"})", R"({"id":"d"})",
                 R"({"id":"e","startedAt":"2026-03-01T10:00:00Z"})" })
            runs.append(BetaRun::fromJSON(json(text)));
        BetaGeo::sortRuns(runs);
        QStringList ids;
        for (const BetaRun &run : runs)
            ids.append(run.id);
        QCOMPARE(ids, QStringList({ u"c"_s, u"a"_s, u"e"_s, u"b"_s, u"d"_s }));
    }
};

PELORIN_TEST(tst_BetaFlow)
#include "tst_BetaFlow.moc"
