/*
 * Decodes small JSON payloads into RunnerEvent objects and checks the text, ids and statuses that
 * come out. The tests go through eventFrom(), which parses a fixture and stamps it with a fixed
 * time, and wireOf(), which turns an optional member into plain optional text for comparing.
 * Besides lenient decoding, they check that consecutive events do not take over each other's text,
 * that each decoded event has its own id, and which statuses count as terminal.
 */
#include "Runner/RunnerEvent.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {
using Text = std::optional<QString>;

// The characters an outside member came with, for comparing against a table's column.
Text wireOf(const std::optional<Outside> &text)
{
    return text ? Text(text->wire()) : Text();
}

// A fixture that does not parse ends the program through qFatal, since QVERIFY returns without a
// value and cannot be used in a function that must return an event.
RunnerEvent eventFrom(QByteArrayView json)
{
    const auto payload = JSONValue::parse(json);
    if (!payload)
        qFatal("bad fixture JSON");
    // A constant time lets the tests compare receivedAt() exactly.
    return RunnerEvent::fromPayload(*payload, QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
}
} // namespace

class tst_RunnerEvent : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Strings, numbers and booleans become text; null, arrays and objects count as absent. An
    // absent type reads as "unknown", while an absent id or status stays empty.
    void fieldsAreReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("type");
        QTest::addColumn<Text>("runId");
        QTest::addColumn<Text>("projectId");
        QTest::addColumn<Text>("status");

        QTest::newRow("ordinary run event")
            << QByteArray(R"({"type":"run_completed","runId":"r1","projectId":"p1","status":"completed"})")
            << "run_completed" << Text("r1") << Text("p1") << Text("completed");
        QTest::newRow("numeric run id becomes its text") << QByteArray(R"({"type":"run_started","runId":42})")
                                                         << "run_started" << Text("42") << Text() << Text();
        QTest::newRow("missing type is unknown")
            << QByteArray(R"({"runId":"r2"})") << "unknown" << Text("r2") << Text() << Text();
        QTest::newRow("null type is unknown")
            << QByteArray(R"({"type":null})") << "unknown" << Text() << Text() << Text();
        QTest::newRow("array type is unknown")
            << QByteArray(R"({"type":["a"]})") << "unknown" << Text() << Text() << Text();
        QTest::newRow("object type is unknown")
            << QByteArray(R"({"type":{}})") << "unknown" << Text() << Text() << Text();
        QTest::newRow("boolean type becomes its text")
            << QByteArray(R"({"type":true})") << "true" << Text() << Text() << Text();
        QTest::newRow("non-scalar ids are absent")
            << QByteArray(R"({"type":"x","runId":{"id":1},"projectId":[1]})") << "x" << Text() << Text()
            << Text();
        QTest::newRow("boolean status becomes its text")
            << QByteArray(R"({"type":"x","status":true})") << "x" << Text() << Text() << Text("true");
        // The text must be 3, not 3.0, even if the number is held as floating point.
        QTest::newRow("whole-number status becomes its integer text")
            << QByteArray(R"({"type":"x","status":3})") << "x" << Text() << Text() << Text("3");
        QTest::newRow("null status is absent")
            << QByteArray(R"({"type":"x","status":null})") << "x" << Text() << Text() << Text();
        // The payload is not an object, so there are no members to look up, yet the event is still
        // made.
        QTest::newRow("a bare string event has nothing but its payload")
            << QByteArray(R"("hello")") << "unknown" << Text() << Text() << Text();
    }

    void fieldsAreReadLeniently()
    {
        QFETCH(QByteArray, payload);
        const RunnerEvent event = eventFrom(payload);
        QTEST(event.type().wire(), "type");
        QTEST(wireOf(event.runId()), "runId");
        QTEST(wireOf(event.projectId()), "projectId");
        QTEST(wireOf(event.status()), "status");
        // The payload stays whole, including members that were read as absent, such as an array
        // given as projectId.
        QCOMPARE(event.payload(), *JSONValue::parse(payload));
        QCOMPARE(event.receivedAt(), QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
    }

    // Runs of one type or one run share the text; each event still reports exactly the type and
    // run id it carried, also when they only equal the previous event's canonically.
    void consecutiveEventsKeepTheirOwnTypeAndRunId()
    {
        // Neighbours are chosen to look equal without being the same. U+037E is canonically equal
        // to a semicolon, U+212A to the letter K, and e followed by U+0301 to U+00E9, so reusing
        // the previous text on such a match would report the wrong characters. The number 42 and
        // the string "42" do share one text.
        const QList<std::pair<QByteArray, Text>> sequence = {
            { R"("run_progress")", u"run_progress"_s },
            { R"("run_progress")", u"run_progress"_s },
            { R"("run_completed")", u"run_completed"_s },
            { "42", u"42"_s },
            { R"("42")", u"42"_s },
            { "42", u"42"_s },
            { R"("x;")", u"x;"_s },
            { R"("x\u037e")", u"x\u037e"_s },
            { R"("Kelvin")", u"Kelvin"_s },
            { R"("\u212aelvin")", u"\u212aelvin"_s },
            { R"("caf\u00e9")", u"caf\u00e9"_s },
            { R"("cafe\u0301")", u"cafe\u0301"_s },
            { "null", Text() },
            { R"("run_progress")", u"run_progress"_s },
        };
        for (const auto &[value, expected] : sequence) {
            // The value is already JSON, quotes included, so 42 gives {"type":42,"runId":42}.
            const RunnerEvent event
                = eventFrom(QByteArray(R"({"type":)" + value + R"(,"runId":)" + value + "}"));
            // For the null entry the two members differ: the type falls back to "unknown" and the
            // run id is absent.
            QCOMPARE(event.type().wire(), expected.value_or(u"unknown"_s));
            QCOMPARE(wireOf(event.runId()), expected);
        }
    }

    // The id does not come from the content: identical bytes decoded twice give two different ids,
    // each a random (version 4) UUID.
    void everyDecodedEventGetsItsOwnId()
    {
        const QByteArray json = R"({"type":"run_started","runId":"r1"})";
        const RunnerEvent first = eventFrom(json);
        const RunnerEvent second = eventFrom(json);
        QVERIFY(!first.id().isNull());
        QVERIFY(first.id() != second.id());
        QCOMPARE(first.id().version(), QUuid::Random);
        QCOMPARE(first.id().variant(), QUuid::DCE);
    }

    void terminalStatusesMatchExactly()
    {
        // Comparing the whole set also fails when a status is added, so a new terminal status has
        // to be entered here as well.
        QCOMPARE(RunnerEvent::terminalStatuses,
            (QSet<Outside> { Outside(u"completed"_s), Outside(u"failed"_s), Outside(u"stopped"_s) }));
        // Matching is case-sensitive, so a capitalised spelling does not count as terminal.
        QVERIFY(!RunnerEvent::terminalStatuses.contains(Outside(u"Completed"_s)));
        QVERIFY(!RunnerEvent::terminalStatuses.contains(Outside(u"running"_s)));
    }
};

PELORIN_TEST(tst_RunnerEvent)
#include "tst_RunnerEvent.moc"
