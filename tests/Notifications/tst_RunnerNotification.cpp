/*
 * Checks how one JSON value from the runner becomes a notification: which values are accepted,
 * what fills the gaps, and what the type and metadata give as route and symbol. The JSON texts all
 * pass through `notificationFrom`, which parses them and hands `fromRunner` a fixed reading time,
 * so a defaulted date can be compared exactly. A large table covers the id, the read flag, the
 * route and the symbol, while separate tests cover the defaults, the forms of a date and the sort
 * order. No fixture or running model is needed.
 */
#include "Notifications/RunnerNotification.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Kind = NotificationRoute::Kind;

// Makes the optional route usable as a column of the test table. The macro has to stand outside
// any namespace, which is why the type is written with its full name.
Q_DECLARE_METATYPE(std::optional<Pelorin::NotificationRoute>)

namespace {
// A fixed moment that none of the dated JSON texts uses, so a date equal to it can only be the
// fallback.
const QDateTime readingAt(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);

// As the runner writes it, an undated one read at `readingAt`.
std::optional<RunnerNotification> notificationFrom(const QByteArray &json)
{
    // Text that is not JSON and JSON that `fromRunner` turns down both end as nullopt. A row meant
    // to test a rejected value therefore has to be valid JSON, or it would pass for the wrong
    // reason.
    const std::optional<JSONValue> value = JSONValue::parse(json);
    return value ? RunnerNotification::fromRunner(*value, readingAt) : std::nullopt;
}
} // namespace

class tst_RunnerNotification : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs `reading` once for each row added here. In rows where `made` is false, the id,
    // read, route and symbol columns are fillers, since the test returns before it fetches them.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("read");
        QTest::addColumn<std::optional<NotificationRoute>>("route");
        QTest::addColumn<QString>("symbol");

        const std::optional<NotificationRoute> none;
        // Only an object with an id is one; an empty id names nothing the actions could address.
        QTest::newRow("not an object")
            << QByteArray("[1]") << false << QString() << false << none << QString();
        QTest::newRow("empty object") << QByteArray("{}") << false << QString() << false << none << QString();
        // Each fragment brings its own trailing comma, so it can be placed in front of
        // `createdAt`. The empty fragment leaves the id out: the text is then just
        // {"createdAt":100}.
        for (const char *id : { R"("id":null,)", "", R"("id":{},)", R"("id":[1],)", R"("id":"",)" })
            QTest::addRow("id %s", id) << (QByteArray("{") + id + R"("createdAt":100})") << false << QString()
                                       << false << none << QString();
        // The id's text form, a number's or a boolean's too.
        QTest::newRow("id a number") << QByteArray(R"({"id":42,"createdAt":100})") << true << u"42"_s << false
                                     << none << u"bell.fill"_s;
        QTest::newRow("id true") << QByteArray(R"({"id":true,"createdAt":100})") << true << u"true"_s << false
                                 << none << u"bell.fill"_s;
        // Undated, or with no date in its time, it is dated when read.
        QTest::newRow("no time") << QByteArray(R"({"id":"a"})") << true << u"a"_s << false << none
                                 << u"bell.fill"_s;
        // This table does not compare dates. `datesInSecondsMillisecondsAndText` checks that the
        // same text, "yesterday", falls back to the reading time.
        QTest::newRow("time not a date") << QByteArray(R"({"id":"a","createdAt":"yesterday"})") << true
                                         << u"a"_s << false << none << u"bell.fill"_s;
        // The inner quotes belong to the JSON: the first two are strings, and the last is the
        // number 2. A number other than zero counts as read, and so does "YES" in capitals.
        for (const char *read : { R"("YES")", R"("1")", "2" })
            QTest::addRow("read %s", read)
                << (QByteArray(R"({"id":"a","createdAt":100,"read":)") + read + "}") << true << u"a"_s << true
                << none << u"bell.fill"_s;
        // "on" is deliberately among these: it is not one of the words that count as read. Minus
        // zero is still zero.
        for (const char *read : { R"("no")", R"("false")", "0", "-0", R"("on")" })
            QTest::addRow("read %s", read)
                << (QByteArray(R"({"id":"a","createdAt":100,"read":)") + read + "}") << true << u"a"_s
                << false << none << u"bell.fill"_s;
        QTest::newRow("read true") << QByteArray(R"({"id":"a","createdAt":100,"read":true,"createdAt":100})")
                                   << true << u"a"_s << true << none << u"bell.fill"_s;
        // The two results have separate sources: the type and the run id give the route, while the
        // symbol follows from the type alone.
        QTest::newRow("workflow failed with run")
            << QByteArray(R"({"id":"a","createdAt":100,"type":"workflow_failed","metadata":{"runId":"r1"}})")
            << true << u"a"_s << false << std::optional(NotificationRoute { Kind::Workflow, u"r1"_s })
            << u"xmark.octagon.fill"_s;
        // Here the metadata is a string that itself contains JSON, so it has to be parsed a second
        // time to reach the run id. The backslashes are doubled up for C++ and JSON: the runner's
        // text contains \" around `runId`.
        QTest::newRow("metadata as JSON text")
            << QByteArray("{\"id\":\"a\",\"createdAt\":100,\"type\":\"workflow_completed\",\"metadata\":\"{"
                          "\\\"runId\\\":\\\"r2\\\"}\"}")
            << true << u"a"_s << false << std::optional(NotificationRoute { Kind::Workflow, u"r2"_s })
            << u"checkmark.circle.fill"_s;
        // Metadata that cannot be parsed costs the route, not the notification, and the symbol is
        // still the one for the type.
        QTest::newRow("metadata broken text")
            << QByteArray(R"({"id":"a","createdAt":100,"type":"workflow_completed","metadata":"runId r9"})")
            << true << u"a"_s << false << none << u"checkmark.circle.fill"_s;
        // This row and the next fix the precedence. A beta type keeps its own route even with kind
        // "app", whereas on a workflow type the kind decides: the route becomes an app test, yet
        // the symbol remains that of a failed workflow.
        QTest::newRow("beta type wins over kind app") << QByteArray(
            R"({"id":"a","createdAt":100,"type":"beta_test_completed","metadata":{"runId":"b","kind":"app"}})")
                                                      << true << u"a"_s << false
                                                      << std::optional(
                                                             NotificationRoute { Kind::BetaTest, u"b"_s })
                                                      << u"ladybug.fill"_s;
        QTest::newRow("kind app on a workflow type") << QByteArray(
            R"({"id":"a","createdAt":100,"type":"workflow_failed","metadata":{"runId":"c","kind":"app"}})")
                                                     << true << u"a"_s << false
                                                     << std::optional(
                                                            NotificationRoute { Kind::AppTest, u"c"_s })
                                                     << u"xmark.octagon.fill"_s;
        // The "app_test" prefix is enough for the route, without any kind in the metadata. The
        // type has no symbol of its own and gets the bell.
        QTest::newRow("app_test type")
            << QByteArray(R"({"id":"a","createdAt":100,"type":"app_test_done","metadata":{"runId":"d"}})")
            << true << u"a"_s << false << std::optional(NotificationRoute { Kind::AppTest, u"d"_s })
            << u"bell.fill"_s;
        // A number is taken in its text form, as it is for the notification's id.
        QTest::newRow("number run id")
            << QByteArray(R"({"id":"a","createdAt":100,"type":"workflow_failed","metadata":{"runId":7}})")
            << true << u"a"_s << false << std::optional(NotificationRoute { Kind::Workflow, u"7"_s })
            << u"xmark.octagon.fill"_s;
        QTest::newRow("empty run id")
            << QByteArray(R"({"id":"a","createdAt":100,"type":"workflow_failed","metadata":{"runId":""}})")
            << true << u"a"_s << false << none << u"xmark.octagon.fill"_s;
        // A run id alone makes no route; the type or the kind must say what sort of run it is.
        QTest::newRow("budget breach has no route") << QByteArray(
            R"({"id":"a","createdAt":100,"type":"performance_budget_breach","metadata":{"runId":"e"}})")
                                                    << true << u"a"_s << false << none
                                                    << u"gauge.with.dots.needle.100percent"_s;
        // Types are matched with regard to case. With the capital letter neither the route nor the
        // failure symbol is found.
        QTest::newRow("Workflow capital has no route")
            << QByteArray(R"({"id":"a","createdAt":100,"type":"Workflow_failed","metadata":{"runId":"e"}})")
            << true << u"a"_s << false << none << u"bell.fill"_s;
    }
    void reading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, made);
        const auto notification = notificationFrom(json);
        QCOMPARE(notification.has_value(), made);
        // Both outcomes have been compared by now, so an empty optional here is the expected one,
        // and there is nothing in it to look at.
        if (!notification)
            return;
        QFETCH(QString, id);
        QFETCH(bool, read);
        QFETCH(std::optional<NotificationRoute>, route);
        QFETCH(QString, symbol);
        QCOMPARE(notification->id, id);
        QCOMPARE(notification->read, read);
        QCOMPARE(notification->route(), route);
        QCOMPARE(notification->symbol().name, symbol);
    }

    // Pins the value each field takes when the runner sends nothing but an id.
    void onlyAnIdGivesTheDefaults()
    {
        const auto n = notificationFrom(R"({"id":"x"})");
        QVERIFY(n);
        QCOMPARE(n->type, u"info"_s);
        QCOMPARE(n->title.wire(), u"Notification"_s);
        QVERIFY(n->body.isEmpty());
        QVERIFY(!n->read);
        QCOMPARE(n->createdAt, readingAt);
        QVERIFY(n->metadata.isNull());
        // The whole symbol is compared here, its color included, whereas the table in
        // `reading_data` looks at the name alone.
        QCOMPARE(n->symbol(), (RunnerNotification::Symbol { u"bell.fill"_s, NamedColor::Accent }));
    }

    void datesInSecondsMillisecondsAndText()
    {
        // 1,700,000,000 seconds after the epoch is 2023-11-14 22:13:20 UTC, the moment that the
        // ISO texts further down spell out.
        const QDateTime moment = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        QCOMPARE(notificationFrom(R"({"id":"a","createdAt":1700000000})")->createdAt, moment);
        // The size of the number decides its unit: 1,700,000,000,000 lies above 1e10, so it is
        // read as milliseconds and divided by 1000. The limit itself, 1e10, still counts as
        // seconds and lands in the year 2286; as milliseconds it would be in April 1970.
        QCOMPARE(notificationFrom(R"({"id":"a","createdAt":1700000000000})")->createdAt, moment);
        // A string of digits is read as a number, before it could be refused as a date.
        QCOMPARE(notificationFrom(R"({"id":"a","createdAt":"1700000000"})")->createdAt, moment);
        // At or below 1e10 a number is always seconds.
        QCOMPARE(notificationFrom(R"({"id":"a","createdAt":10000000000})")->createdAt,
            QDateTime::fromSecsSinceEpoch(10'000'000'000, Qt::UTC));
        QCOMPARE(notificationFrom(R"({"id":"a","createdAt":"2023-11-14T22:13:20Z"})")->createdAt, moment);
        QCOMPARE(notificationFrom(R"({"id":"a","createdAt":"2023-11-14T22:13:20.000Z"})")->createdAt, moment);
        QCOMPARE(notificationFrom(R"({"id":"a","createdAt":"yesterday"})")->createdAt, readingAt);
        QCOMPARE(notificationFrom(R"({"id":"a","title":3,"createdAt":1700000000})")->title.wire(), u"3"_s);
    }

    // The sort has to be stable. "b" and "d" share the time 200, "a" and "c" the time 100, so the
    // newer pair comes first and each pair keeps the order in which it was appended. A sort that
    // may swap equal items could fail here.
    void equalTimesKeepTheRunnersOrder()
    {
        QList<RunnerNotification> list;
        for (const char *json : { R"({"id":"a","createdAt":100})", R"({"id":"b","createdAt":200})",
                 R"({"id":"c","createdAt":100})", R"({"id":"d","createdAt":200})" })
            list.append(*notificationFrom(json));
        RunnerNotification::sortNewestFirst(list);
        QStringList ids;
        for (const auto &n : list)
            ids.append(n.id.wire());
        QCOMPARE(ids, (QStringList { u"b"_s, u"d"_s, u"a"_s, u"c"_s }));
        // Equality takes the read flag.
        RunnerNotification read = list.first();
        // The copy differs from the original in this flag and nothing else, so inequality shows
        // that the comparison looks beyond the id.
        read.read = true;
        QVERIFY(read != list.first());
    }
};

PELORIN_TEST(tst_RunnerNotification)
#include "tst_RunnerNotification.moc"
