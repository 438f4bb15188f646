/*
 * Checks how one log entry and a page of them are read from the runner's JSON and written out
 * again as JSON lines, CSV and clipboard text. Raw JSON goes through the parser and then the
 * decoder in Runner mode; logEntry() hands back the result for field checks, while logDecodes()
 * tells whether there was one, so a test can assert failure. The reading tests settle what is
 * filled with defaults and what is refused, and the export tests start from entries read the same
 * way. No runner or application model takes part, so nothing has to be waited for.
 */
#include "Logs/AgentLogEntry.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// An entry as the page reads it; one that doesn't decode is an entry of nothing, which no test
// row expects.
AgentLogEntry logEntry(const char *json)
{
    // Text that doesn't parse becomes a default JSONValue here, so bad JSON is judged by the
    // decoder like a wrong shape.
    auto entry = JSONDecoder::decode<AgentLogEntry>(
        JSONValue::parse(json).value_or(JSONValue()), JSONDecoder::Mode::Runner);
    return entry ? std::move(*entry) : AgentLogEntry { .message = Outside(u"(didn't decode)"_s) };
}

bool logDecodes(const QByteArray &json)
{
    return JSONDecoder::decode<AgentLogEntry>(
        JSONValue::parse(json).value_or(JSONValue()), JSONDecoder::Mode::Runner)
        .has_value();
}

// The same moment as 1741593909 seconds after the Unix epoch, the number the rows below send in
// seconds, in milliseconds and as text.
const QDateTime logMoment(QDate(2025, 3, 10), QTime(8, 5, 9), Qt::UTC);

} // namespace

class tst_AgentLogEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the JSON and the value expected for each field; an invalid `created` stands
    // for no date. The ranks run from error 0 over warn 1 and info 2 to debug 3, and the other
    // levels here, the empty one included, get 4.
    void readsEachField_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("rank");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QDateTime>("created");
        QTest::addColumn<bool>("hasMeta");

        const QDateTime none;
        QTest::newRow("all fields") << QByteArray(
            R"({"id":"a","sessionId":"s1","level":"error","source":"cmd","message":"hi","meta":{"a":1},"createdAt":"2025-03-10T08:05:09.250Z"})")
                                    << u"a"_s << u"error"_s << 0 << u"cmd"_s << u"hi"_s << u"s1"_s
                                    << logMoment.addMSecs(250) << true;
        // An empty text is a value and is kept, so it ranks 4; the null in the next row is
        // replaced by "info" and ranks 2.
        QTest::newRow("empty level stays empty")
            << QByteArray(R"({"id":"b","level":""})") << u"b"_s << QString() << 4 << u"system"_s << QString()
            << QString() << none << false;
        QTest::newRow("nulls take defaults")
            << QByteArray(R"({"id":"c","level":null,"source":null,"message":null,"sessionId":null})")
            << u"c"_s << u"info"_s << 2 << u"system"_s << QString() << QString() << none << false;
        // There is no case folding: "ERROR" is kept as sent and ranks 4, not 0. The non-empty list
        // [0] counts as metadata.
        QTest::newRow("case matters for the rank")
            << QByteArray(R"({"id":"d","level":"ERROR","meta":[0]})") << u"d"_s << u"ERROR"_s << 4
            << u"system"_s << QString() << QString() << none << true;
        // The unit has to be told from the number itself: 1741593909 here and a thousand times
        // that in the next row give the same moment.
        QTest::newRow("seconds") << QByteArray(R"({"id":"e","level":"warn","createdAt":1741593909})")
                                 << u"e"_s << u"warn"_s << 1 << u"system"_s << QString() << QString()
                                 << logMoment << false;
        QTest::newRow("milliseconds")
            << QByteArray(R"({"id":"f","level":"debug","createdAt":1741593909000})") << u"f"_s << u"debug"_s
            << 3 << u"system"_s << QString() << QString() << logMoment << false;
        // An object with no members counts as no metadata, the same as a missing one.
        QTest::newRow("empty meta") << QByteArray(R"({"id":"g","meta":{}})") << u"g"_s << u"info"_s << 2
                                    << u"system"_s << QString() << QString() << none << false;
        QTest::newRow("meta text is no metadata")
            << QByteArray(R"({"id":"h","meta":"text"})") << u"h"_s << u"info"_s << 2 << u"system"_s
            << QString() << QString() << none << false;
        // Texts take their text form; an array, an object or null counts as missing.
        QTest::newRow("a number id is its integer text")
            << QByteArray(R"({"id":42,"level":3,"message":true,"sessionId":1.5})") << u"42"_s << u"3"_s << 4
            << u"system"_s << u"true"_s << u"1.5"_s << none << false;
        QTest::newRow("an object or a list counts as missing")
            << QByteArray(R"({"id":"i","level":[1],"source":{},"message":[1]})") << u"i"_s << u"info"_s << 2
            << u"system"_s << QString() << QString() << none << false;
        QTest::newRow("seconds as text")
            << QByteArray(R"({"id":"j","createdAt":"1741593909"})") << u"j"_s << u"info"_s << 2 << u"system"_s
            << QString() << QString() << logMoment << false;
        // A date that can't be read costs the entry its date and nothing else; the entry still
        // decodes.
        QTest::newRow("no such date is left absent")
            << QByteArray(R"({"id":"k","createdAt":"2024-02-30T00:00:00Z"})") << u"k"_s << u"info"_s << 2
            << u"system"_s << QString() << QString() << none << false;
        QTest::newRow("a date of true is left absent")
            << QByteArray(R"({"id":"l","createdAt":true})") << u"l"_s << u"info"_s << 2 << u"system"_s
            << QString() << QString() << none << false;
    }
    void readsEachField()
    {
        QFETCH(QByteArray, json);
        // Comes before the field checks because logEntry() turns a failed decode into a
        // placeholder entry; this line says plainly that decoding was what failed.
        QVERIFY(logDecodes(json));
        const AgentLogEntry entry = logEntry(json.constData());
        QFETCH(QString, id);
        QCOMPARE(entry.id.wire(), id);
        QFETCH(QString, level);
        QCOMPARE(entry.level, level);
        QFETCH(int, rank);
        QCOMPARE(entry.levelRank(), rank);
        QFETCH(QString, source);
        QCOMPARE(entry.source, source);
        QFETCH(QString, message);
        QCOMPARE(entry.message.wire(), message);
        QFETCH(QString, session);
        QCOMPARE(entry.sessionId.value_or(Outside()).wire(), session);
        QFETCH(QDateTime, created);
        // No date becomes an invalid QDateTime, which Qt compares equal to the invalid one in the
        // row.
        QCOMPARE(entry.createdAt.value_or(QDateTime()), created);
        // An entry without a date gets the lowest qint64 as its sort key, so it compares below the
        // dated ones.
        QCOMPARE(entry.createdSortKey() == std::numeric_limits<qint64>::min(), !created.isValid());
        QFETCH(bool, hasMeta);
        QCOMPARE(entry.hasMeta(), hasMeta);
    }

    // What can't be an entry fails it, and so its whole page: a value that is no record is never a
    // row of defaults, and an id is the runner's own text or number, never a Boolean or empty.
    void entriesOfTheWrongShapeDontDecode_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not an object") << QByteArray(R"("entry")");
        QTest::newRow("id of true") << QByteArray(R"({"id":true})");
        QTest::newRow("empty id") << QByteArray(R"({"id":""})");
    }
    void entriesOfTheWrongShapeDontDecode()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!logDecodes(json));
        // The first three pages fail whatever the row: items that are no records, no list at all,
        // and an object where the list belongs. The last one puts the row's JSON into a proper
        // list, so the entry alone is to blame.
        for (const QByteArray &page : { QByteArray(R"({"logs":[1,"two",null]})"), QByteArray("{}"),
                 QByteArray(R"({"logs":{"id":"a"}})"), QByteArray(QByteArray(R"({"logs":[)") + json + "]}") })
            QVERIFY2(
                !JSONDecoder::decode<AgentLogPage>(JSONValue::parse(page).value(), JSONDecoder::Mode::Runner),
                page.constData());
    }

    // One entry with a number id and a total as text are read, so the page loads.
    void aPageWithANumberIdReads()
    {
        const auto page = JSONDecoder::decode<AgentLogPage>(
            JSONValue::parse(R"({"logs":[{"id":"a"},{"id":42}],"total":"3"})").value(),
            JSONDecoder::Mode::Runner);
        QVERIFY(page);
        QCOMPARE(page->logs.size(), 2);
        QCOMPARE(page->logs.at(1).id.wire(), u"42"_s);
        // A number counts as the runner's own id, so a request can name the entry.
        QVERIFY(!page->logs.at(1).id.isMade());
        QCOMPARE(page->total, std::optional<qint64>(3));
    }

    // An entry without an id shows under an id of ours, which no request and no export names.
    void aMissingIdIsOurs()
    {
        const AgentLogEntry first = logEntry(R"({"message":"x"})");
        const AgentLogEntry second = logEntry(R"({"id":null})");
        QVERIFY(first.id.isMade());
        // wire() is empty while key() is filled: the row can be told apart in the list, yet there
        // is nothing to send.
        QVERIFY(first.id.wire().isEmpty());
        QCOMPARE(first.id.key().size(), 36);
        // Two entries without an id must not share one, or the second would pass for a repeat of
        // the first.
        QVERIFY(first.id != second.id);
        QCOMPARE(second.level, u"info"_s);
        QCOMPARE(second.source, u"system"_s);
        QVERIFY(second.meta.isNull());
        const JSONValue line = JSONValue::parse(AgentLogText::jsonLines({ first })).value_or(JSONValue());
        // The member stays in the line with a null rather than being dropped.
        QVERIFY(line.contains(u"id") && line["id"].isNull());
    }

    void exportsWriteEveryEntryInStoredOrder()
    {
        // The first message holds quotes, a line feed and a comma. The second and third entries
        // have cells that start with =, -, + and @, and the third level needs quoting for its
        // comma and its quote.
        const AgentLogList entries {
            logEntry(
                "{\"id\":\"a\",\"sessionId\":\"s1\",\"level\":\"error\",\"source\":\"cmd\",\"message\":"
                "\"said \\\"hi\\\"\\nthen left, "
                "twice\",\"meta\":{\"n\":1,\"path\":\"/x\"},\"createdAt\":\"2025-03-10T08:05:09.250Z\"}"),
            logEntry("{\"id\":\"b\",\"level\":\"info\",\"source\":\"=SUM(A1)\",\"message\":\"-2 "
                     "items\",\"meta\":7}"),
            logEntry("{\"id\":\"c\",\"level\":\"a,\\\"b\",\"source\":\"agent\",\"message\":\"@home\","
                     "\"sessionId\":\"+1\"}"),
        };
        const QByteArray jsonl = AgentLogText::jsonLines(entries);
        const QList<QByteArray> lines = jsonl.split('\n');
        // The split gives one part per entry because the line feed inside the first message is
        // written as an escape, not as a real one.
        QCOMPARE(lines.size(), 3); // no line feed after the last line
        const JSONValue first = JSONValue::parse(lines[0]).value_or(JSONValue());
        QCOMPARE(first["id"].string(), u"a"_s);
        // Whole seconds are written; the .250 that came in is dropped.
        QCOMPARE(first["createdAt"].string(), u"2025-03-10T08:05:09Z"_s);
        QCOMPARE(first["sessionId"].string(), u"s1"_s);
        QCOMPARE(first["message"].string(), u"said \"hi\"\nthen left, twice"_s);
        QCOMPARE(first["meta"], JSONValue::parse(R"({"n":1,"path":"/x"})").value());
        QCOMPARE(first.count(), 7);
        const JSONValue second = JSONValue::parse(lines[1]).value_or(JSONValue());
        QCOMPARE(second["createdAt"].string(), QString()); // present and empty
        // An absent session is written as null, unlike the absent date, which is an empty text.
        QVERIFY(second.contains(u"sessionId") && second["sessionId"].isNull());
        QVERIFY(lines[1].contains("\"meta\":7")); // whole numbers without a fraction

        // Formula-like cells get a "'"; the level is bare unless it needs quotes.
        const QByteArray csv = AgentLogText::csv(entries);
        // Time, source, session and message stand in quotes even when empty, and quotes inside a
        // cell are doubled, so the level a,"b becomes "a,""b". The line feed in the first message
        // is kept, which spreads that row over two lines; none follows the last row.
        QCOMPARE(csv,
            QByteArray("time,level,source,session,message\n"
                       "\"2025-03-10T08:05:09Z\",error,\"cmd\",\"s1\",\"said \"\"hi\"\"\nthen left, twice\"\n"
                       "\"\",info,\"'=SUM(A1)\",\"\",\"'-2 items\"\n"
                       "\"\",\"a,\"\"b\",\"agent\",\"'+1\",\"'@home\""));
    }

    void anEmptyListExportsNothingOrTheHeader()
    {
        QCOMPARE(AgentLogText::jsonLines({}), QByteArray());
        // The header comes without a line feed, like the last row of a filled export.
        QCOMPARE(AgentLogText::csv({}), QByteArray("time,level,source,session,message"));
    }

    void copiedLinesAndTheDetailText()
    {
        const AgentLogEntry dated = logEntry(
            R"({"id":"a","level":"warn","source":"cmd","message":"slow","createdAt":"2025-03-10T08:05:09Z","meta":{"b":2,"a":[1]}})");
        const AgentLogEntry undated = logEntry(R"({"id":"b","source":"agent","message":"hi","meta":{}})");
        // The undated line keeps the space that follows the date, so it starts with a blank; its
        // level is the default "info".
        QCOMPARE(AgentLogText::copyLines({ dated, undated }),
            u"2025-03-10T08:05:09Z [warn] cmd: slow\n [info] agent: hi"_s);
        const QString detail = AgentLogText::detailCopy(dated);
        // The message, a line feed, then the metadata as indented JSON. "b" was sent first, so
        // finding "a" ahead of it shows the sorting.
        QVERIFY(detail.startsWith(u"slow\n{"_s));
        QVERIFY(detail.indexOf(u"\"a\"") < detail.indexOf(u"\"b\"")); // keys sorted
        QVERIFY(detail.contains(u"\n  "_s));
        // Empty metadata adds nothing, not even a line feed.
        QCOMPARE(AgentLogText::detailCopy(undated), u"hi"_s);
    }
};

PELORIN_TEST(tst_AgentLogEntry)
#include "tst_AgentLogEntry.moc"
