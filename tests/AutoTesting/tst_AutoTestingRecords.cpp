/*
 * Checks how the JSON of auto-test sessions, their progress events and their log lines becomes
 * records, and how the log store and the list shown from it bound what they hold. Session tests
 * decode text and compare fields; progress tests then merge a payload into a decoded session with
 * a fixed time. Log tests append events straight to a store built on an event stream and a manual
 * clock, then read the lines back from the store or through the list model on top of it. Each test
 * builds its own objects, so no state passes from one to the next.
 */
#include "AutoTesting/AutoTestLogStore.h"
#include "AutoTesting/AutoTestingRecords.h"
#include "AutoTesting/AutoTestingTables.h"
#include "JsonFixture.h"
#include "ManualClock.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerClient.h"
#include "TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Takes the parse result's value without a check, so the text must be valid JSON; a test of
// malformed text can't go through here.
JSONValue parsed(const char *text)
{
    return JSONValue::parse(QByteArray(text)).value();
}

// A fixed moment handed to apply(). It differs from the 1,600,000,000 used inside payloads, so a
// completion time taken from the wrong source shows up in a comparison.
const QDateTime autoNow = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data only fills the table for the
// slot of the same name, which then runs once per row, so the two must be renamed together.
class tst_AutoTestingRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A session list or session of the wrong shape never shows as sessions; the runner's other forms
    // of a scalar read.
    void readingKeepsTheShape_data()
    {
        QTest::addColumn<QByteArray>("body");
        // True where decoding must give a list, false where it must give nothing at all. The
        // values that come out are compared in the later tests.
        QTest::addColumn<bool>("read");
        QTest::newRow("whole") << QByteArray(R"({"sessions":[{"id":"s1","status":"scanning"}]})") << true;
        QTest::newRow("empty") << QByteArray(R"({"sessions":[]})") << true;
        // Items that aren't objects must fail the read. Dropping them quietly would leave an empty
        // list, which looks just like the valid "empty" row above.
        QTest::newRow("list of the wrong items") << QByteArray(R"({"sessions":[1,"two",null]})") << false;
        QTest::newRow("empty object") << QByteArray("{}") << false;
        QTest::newRow("list as an object") << QByteArray(R"({"sessions":{}})") << false;
        // An id may be text or a number, but not a flag: 42 reads as "42", while true refuses the
        // list. Counts are looser, and there true reads as 1.
        QTest::newRow("id of true") << QByteArray(R"({"sessions":[{"id":true,"status":"scanning"}]})")
                                    << false;
        QTest::newRow("id of 42") << QByteArray(R"({"sessions":[{"id":42,"status":"scanning"}]})") << true;
        QTest::newRow("status of 5") << QByteArray(R"({"sessions":[{"id":"s1","status":5}]})") << true;
        QTest::newRow("status left out") << QByteArray(R"({"sessions":[{"id":"s1"}]})") << true;
        QTest::newRow("count as text")
            << QByteArray(R"({"sessions":[{"id":"s1","status":"scanning","totalFindings":"7"}]})") << true;
        // A broken list inside a session refuses the whole reply, not just that session's phases.
        QTest::newRow("phases of junk")
            << QByteArray(R"({"sessions":[{"id":"s1","status":"scanning","phases":[1]}]})") << false;
        QTest::newRow("phases as an object")
            << QByteArray(R"({"sessions":[{"id":"s1","status":"scanning","phases":{}}]})") << false;
        QTest::newRow("created project without its id") << QByteArray(
            R"({"sessions":[{"id":"s1","status":"scanning","createdProjects":[{"system":"app-testing"}]}]})")
                                                        << true;
    }
    void readingKeepsTheShape()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, read);
        QCOMPARE(bool(RunnerClient::decode<AutoTestSessionList>(Test::json(body))), read);
    }

    // An id left out stays empty on the wire side but still gets a unique local key, so that two
    // such sessions remain two rows.
    void aSessionWithoutIdKeepsNoneAndARowKey()
    {
        const auto s
            = Test::decoded<AutoTestSession>(parsed(R"({"status":"scanning","createdAt":1600000000})"));
        QVERIFY(s.id.isMade() && s.id.wire().isEmpty());
        // 36 is the length of a UUID written with hyphens and without braces.
        QCOMPARE(s.id.key().size(), 36);
        QVERIFY(Test::decoded<AutoTestSession>(parsed(R"({"status":"scanning"})")).id != s.id);
        QCOMPARE(s.inputType, u"app"_s);
        // A bare number as a time counts seconds since 1970, in UTC.
        QCOMPARE(s.createdAt, QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC));
        const auto full = Test::decoded<AutoTestSession>(parsed(R"({"id":"s1","status":"scanning",
            "phases":[{"phase":"scanning"}],"createdProjects":[{"system":"beta-testing","projectId":"b1"}]})"));
        // When the runner does send an id, the key is that id itself and nothing is generated.
        QCOMPARE(full.id.key(), u"s1"_s);
        QCOMPARE(full.phases[0].status, u"pending"_s);
        // A project's id joins system and project id with a colon, so the same project id under
        // two systems stays distinct.
        QCOMPARE(full.createdProjects[0].id(), u"beta-testing:b1"_s);
        // The session page takes only the session it asked for.
        const auto reply = parsed(R"({"session":{"id":"s2","status":"scanning"}})");
        // The second argument is the id that was asked for. The reply holds s2, so it's refused
        // for s1 and accepted for s2.
        QVERIFY(!RunnerClient::decode<AutoTestSessionReply>(reply, u"s1"_s));
        QVERIFY(RunnerClient::decode<AutoTestSessionReply>(reply, u"s2"_s));
    }

    // A session of nothing but what it may leave out reads with every default; the runner's numbers
    // and flags of other forms read as their values.
    void aSessionReadsAsTheRunnerWritesIt()
    {
        const auto none = Test::decoded<AutoTestSession>(QByteArray("{}"));
        QCOMPARE(none.inputType, u"app"_s);
        QCOMPARE(none.status, u"analyzing"_s);
        QVERIFY(none.phases.isEmpty() && none.createdProjects.isEmpty() && !none.createdAt);
        QCOMPARE(none.totalFindings, 0);
        QVERIFY(none.id.isMade());
        // Even identical input gives a new key on each read, so a key made for a missing id can't
        // be used to find the same session again after a reload.
        QVERIFY(Test::decoded<AutoTestSession>(QByteArray("{}")).id.key() != none.id.key());

        const auto s = Test::decoded<AutoTestSession>(
            R"({"id":42,"totalFindings":"7","criticalFindings":true,"phases":[{}],"createdProjects":[{"findingCount":3.9}]})");
        QCOMPARE(s.id.wire(), u"42"_s);
        QCOMPARE(s.totalFindings, 7);
        QCOMPARE(s.criticalFindings, 1);
        QCOMPARE(s.phases.size(), 1);
        QCOMPARE(s.phases[0].phase, u"analyzing"_s);
        QCOMPARE(s.phases[0].status, u"pending"_s);
        // The fraction is cut off, not rounded: 3.9 gives 3, where rounding would give 4.
        QCOMPARE(s.createdProjects[0].findingCount, 3);
        // With system and project id both left out, the default system and an empty project part
        // remain, colon included.
        QCOMPARE(s.createdProjects[0].id(), u"app-testing:"_s);
    }

    void progressMerges_data()
    {
        // The columns after the payload are the state expected once it is merged: session status,
        // status of the first scanning entry, number of projects, and whether a completion time is
        // set.
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("scanStatus");
        QTest::addColumn<int>("projects");
        QTest::addColumn<bool>("completed");
        // The session: status "detecting", a "scanning" phase entry that is pending, one project.
        QTest::newRow("no phase changes nothing")
            << QByteArray(R"({"phaseStatus":"done","createdProjects":[]})") << u"detecting"_s << u"pending"_s
            << 1 << false;
        QTest::newRow("null phase changes nothing") << QByteArray(R"({"phase":null,"createdProjects":[]})")
                                                    << u"detecting"_s << u"pending"_s << 1 << false;
        QTest::newRow("not an object") << QByteArray("[1]") << u"detecting"_s << u"pending"_s << 1 << false;
        // The payload's "done" belongs to running_tests, which has no entry here, so it must not
        // land on the scanning entry.
        QTest::newRow("phase without entry changes only the status")
            << QByteArray(R"({"phase":"running_tests","phaseStatus":"done"})") << u"running_tests"_s
            << u"pending"_s << 1 << false;
        QTest::newRow("entry status and message")
            << QByteArray(R"({"phase":"scanning","phaseStatus":"running","message":"3 pages"})")
            << u"scanning"_s << u"running"_s << 1 << false;
        QTest::newRow("number phase") << QByteArray(R"({"phase":3})") << u"3"_s << u"pending"_s << 1 << false;
        QTest::newRow("null projects keep the list")
            << QByteArray(R"({"phase":"scanning","createdProjects":null})") << u"scanning"_s << u"pending"_s
            << 1 << false;
        QTest::newRow("text projects keep the list")
            << QByteArray(R"({"phase":"scanning","createdProjects":"x"})") << u"scanning"_s << u"pending"_s
            << 1 << false;
        // A list of unreadable items counts as no list, so the project already known survives.
        QTest::newRow("projects of junk keep the list")
            << QByteArray(R"({"phase":"scanning","createdProjects":[1,2]})") << u"scanning"_s << u"pending"_s
            << 1 << false;
        // Empty objects are valid projects made of defaults, unlike the numbers in the row above,
        // so both count and the new list of two takes the place of the old one.
        QTest::newRow("projects of defaults replace it")
            << QByteArray(R"({"phase":"scanning","createdProjects":[{},{"findingCount":"2"}]})")
            << u"scanning"_s << u"pending"_s << 2 << false;
        QTest::newRow("projects replaced") << QByteArray(
            R"({"phase":"scanning","createdProjects":[{"system":"a","projectId":"1"},{"system":"a","projectId":"2"}]})")
                                           << u"scanning"_s << u"pending"_s << 2 << false;
        QTest::newRow("final phase completes")
            << QByteArray(R"({"phase":"failed"})") << u"failed"_s << u"pending"_s << 1 << true;
    }
    void progressMerges()
    {
        QFETCH(QByteArray, payload);
        // Two entries share the phase "scanning". The first has no status and so starts as
        // "pending"; the second carries "x" to reveal a merge that reaches past the first match.
        AutoTestSession s = Test::decoded<AutoTestSession>(parsed(
            R"({"id":"s","status":"detecting","phases":[{"phase":"scanning"},{"phase":"scanning","status":"x"}],"createdProjects":[{"system":"app-testing","projectId":"p"}]})"));
        s.apply(JSONValue::parse(payload).value(), autoNow);
        QTEST(s.status.wire(), "status");
        QTEST(s.phases[0].status.wire(), "scanStatus");
        QCOMPARE(s.phases[1].status, u"x"_s); // only the first entry of a key
        QTEST(int(s.createdProjects.size()), "projects");
        QTEST(s.completedAt.has_value(), "completed");
    }

    // The first completion time stands, whether it was set by an event or came with the session,
    // so a repeated final event can't move it.
    void aCompletionTimeIsSetOnce()
    {
        AutoTestSession s;
        s.apply(parsed(R"({"phase":"completed"})"), autoNow);
        // Five seconds later, so an overwrite would be visible.
        s.apply(parsed(R"({"phase":"completed"})"), autoNow.addSecs(5));
        QCOMPARE(s.completedAt, autoNow);
        // The time is already there although the status isn't final. The "stopped" event that
        // follows must keep it and not put autoNow in its place.
        AutoTestSession read
            = Test::decoded<AutoTestSession>(parsed(R"({"status":"scanning","completedAt":1600000000})"));
        read.apply(parsed(R"({"phase":"stopped"})"), autoNow);
        QCOMPARE(read.completedAt, QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC));
    }

    void phaseLabels()
    {
        // Known phases have fixed labels and match by exact case: "completed" becomes "Done", but
        // "Completed" is treated as an unknown word and only titled. Titling turns underscores
        // into spaces and gives each word one capital, as in DEPLOY_PREVIEW to "Deploy Preview".
        QCOMPARE(AutoTestSession::phaseLabel(u"creating_projects"_s), u"Create projects"_s);
        QCOMPARE(AutoTestSession::phaseLabel(u"completed"_s), u"Done"_s);
        QCOMPARE(AutoTestSession::phaseLabel(u"Completed"_s), u"Completed"_s);
        QCOMPARE(AutoTestSession::phaseLabel(u"DEPLOY_PREVIEW"_s), u"Deploy Preview"_s);
        QCOMPARE(AutoTestSession::phaseLabel(QString()), QString());
        // A phase of the runner's own is titled from its word: the status cell and the session's
        // tile show its bounded start.
        const QString shown = AutoTestSession::phaseLabel(QString(1 << 20, u'q'));
        // The extra one leaves room for a single character past the limit, such as an ellipsis.
        QVERIFY2(shown.startsWith(u"Qqq") && shown.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(shown.size())));
    }

    // A created project's system names its row: ours by name, one of the runner's own by its
    // bounded start.
    void systemLabels()
    {
        AutoTestCreatedProject project;
        QCOMPARE(project.systemLabel(), u"App Testing"_s);
        // An unknown system is shown as written, hyphen and lower case kept, unlike an unknown
        // phase, which is titled.
        project.system = Outside(u"load-testing"_s);
        QCOMPARE(project.systemLabel(), u"load-testing"_s);
        project.system = Outside(QString(1 << 20, u's'));
        const QString shown = project.systemLabel();
        QVERIFY2(shown.startsWith(u"sss") && shown.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(shown.size())));
    }

    void theLogStoreKeepsTheNewestLinesPerSession()
    {
        // The stream and the clock are declared before the store, so they are destroyed after it.
        EventStream events;
        Test::ManualClock clock;
        AutoTestLogStore store(events, clock);
        QSignalSpy added(&store, &AutoTestLogStore::lineAdded);
        // One line more than fits. With a capacity of 2000 the messages run from "0" to "2000";
        // the last append pushes out "0", leaving "1" first and "2000" last.
        for (int i = 0; i < AutoTestLogStore::capacity + 1; ++i)
            store.append(
                JSONValue::object({ { u"sessionId"_s, u"a"_s }, { u"message"_s, QString::number(i) } }));
        QCOMPARE(store.count(u"a"_s), AutoTestLogStore::capacity);
        QCOMPARE(store.lines(u"a"_s).first().message.wire(), u"1"_s);
        QCOMPARE(store.lines(u"a"_s).last().message.wire(), u"2000"_s);
        QCOMPARE(added.count(), AutoTestLogStore::capacity + 1);
        // The signal's second argument tells whether the append pushed out the oldest line: false
        // while there is room, true once the session is full.
        QCOMPARE(added.last().at(1).toBool(), true);
        QCOMPARE(added.first().at(1).toBool(), false);

        // Defaults, numeric ids, dropped lines; out-of-order times still go at the end.
        store.append(parsed(R"({"sessionId":7,"timestamp":"2020-01-01T00:00:00Z"})"));
        // This time is in 1970, long before the 2020 of the line above, yet the line stays second:
        // order follows arrival, not timestamps.
        store.append(
            parsed(R"({"sessionId":7,"level":"warn","message":"m","phase":"scanning","timestamp":1})"));
        // A null id, no id and a value that isn't an object are all dropped, and none of them
        // opens a session. That's why only "a" and "7" are counted below.
        store.append(parsed(R"({"sessionId":null,"message":"lost"})"));
        store.append(parsed(R"({"message":"lost"})"));
        store.append(JSONValue(u"lost"_s));
        const QList<AutoTestLogEntry> seven = store.lines(u"7"_s);
        QCOMPARE(seven.size(), 2);
        QCOMPARE(seven[0].level, u"info"_s);
        QVERIFY(seven[0].message.isEmpty());
        QVERIFY(!seven[0].phase);
        QCOMPARE(seven[1].level, u"warn"_s);
        QCOMPARE(seven[1].phase, u"scanning"_s);
        QCOMPARE(seven[1].timestamp, QDateTime::fromSecsSinceEpoch(1, Qt::UTC));
        QCOMPARE(store.logs().size(), 2);
        QVERIFY(seven[0].id != seven[1].id);
        // Without a time the line takes the clock's.
        store.append(parsed(R"({"sessionId":"b"})"));
        QCOMPARE(store.lines(u"b"_s).first().timestamp, clock.now());
    }

    // A line's time is the locale's with its seconds and without a time zone, which the time
    // column has no room for.
    void aLogLinesTimeHasNoZone_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("English (US)") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    }
    void aLogLinesTimeHasNoZone()
    {
        QFETCH(QLocale, locale);
        // Holds the default locale as it was. The guard puts it back even when a failed check
        // leaves the function early, so later tests don't run under the wrong locale.
        const QLocale before;
        QLocale::setDefault(locale);
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        EventStream events;
        Test::ManualClock clock;
        AutoTestLogStore store(events, clock);
        // A local time, sent below as UTC and expected back as local time in the row.
        const QDateTime at(QDate(2026, 3, 4), QTime(15, 4, 5));
        store.append(JSONValue::object({ { u"sessionId"_s, u"s"_s }, { u"message"_s, u"m"_s },
            { u"timestamp"_s, at.toUTC().toString(Qt::ISODate) } }));
        AutoLogList shown(store, u"s"_s);
        QCOMPARE(shown.rowCount(), 1);
        const QString time = shown.index(0, 0).data(AutoLogList::Time).toString();
        // Only minutes and seconds are compared, because the hour differs by locale: 3 with a PM
        // mark in US English, 15 in German.
        QVERIFY2(time.contains(u"04:05"_s), qPrintable(time));
        const QTimeZone zone = QTimeZone::systemTimeZone();
        // Looks for the zone under its abbreviation, long name and short name. An empty name is
        // skipped, since every string contains the empty string and the check would always fail.
        for (const QString &name : { zone.abbreviation(at), zone.displayName(at, QTimeZone::LongName, locale),
                 zone.displayName(at, QTimeZone::ShortName, locale) })
            QVERIFY2(name.isEmpty() || !time.contains(name), qPrintable(time));
    }

    void theLogStoreKeepsTheSessionsHeardFromLast()
    {
        EventStream events;
        Test::ManualClock clock;
        AutoTestLogStore store(events, clock);
        const auto line = [&](const QString &session) {
            store.append(JSONValue::object({ { u"sessionId"_s, session }, { u"message"_s, u"m"_s } }));
        };
        // Fills the store to its last free session, so from here on each new session must push one
        // out.
        for (int i = 0; i < AutoTestLogStore::sessionCapacity; ++i)
            line(QString::number(i));
        line(u"0"_s); // still talking: the quietest is now "1"
        AutoLogList shown(store, u"1"_s); // a session page open on the one let go
        // Watches the model's signals and rows through the changes below and turns a broken model
        // rule into a test failure. It has to be attached before those changes happen.
        QAbstractItemModelTester tester(&shown, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(shown.rowCount(), 1);
        // Created after the store was filled, so it counts only the sessions that new1 and new2
        // push out.
        QSignalSpy dropped(&store, &AutoTestLogStore::sessionDropped);
        for (const QString &fresh : { u"new1"_s, u"new2"_s })
            line(fresh);
        QCOMPARE(store.logs().size(), AutoTestLogStore::sessionCapacity);
        QCOMPARE(dropped.count(), 2);
        // Session "0" was heard again and moved to the back of the queue, so "1" goes first and
        // "2" next. Dropping by first arrival would have taken "0".
        QCOMPARE(dropped.at(0).at(0).toString(), u"1"_s);
        QCOMPARE(dropped.at(1).at(0).toString(), u"2"_s);
        QCOMPARE(store.count(u"0"_s), 2);
        QCOMPARE(store.count(u"1"_s), 0);
        // The open list must empty itself along with its session, not keep a row whose line is
        // gone.
        QCOMPARE(shown.rowCount(), 0);
        line(u"1"_s); // heard again: it starts afresh
        QCOMPARE(shown.rowCount(), 1);
        QCOMPARE(store.count(u"new2"_s), 1);
        // 200,000 one-line sessions stay within the bound.
        for (int i = 0; i < 200'000; ++i)
            line(u"s"_s + QString::number(i));
        QCOMPARE(store.logs().size(), AutoTestLogStore::sessionCapacity);
        QCOMPARE(store.count(u"s199999"_s), 1);
    }

    // The activity list's row is bounded once, when the line arrives: a paint lays out what the row
    // holds, never the line's every line. The store keeps the line as it came.
    void aLineIsShownByItsFirstLines_data()
    {
        QTest::addColumn<QString>("message");
        // Each of the first three rows is 300 short lines of one kind of break, so the limit on
        // lines is tested for every break the count below knows. The last has no break and tests
        // the limit on length.
        QTest::newRow("line feeds") << QString(u"ab\n"_s).repeated(300);
        QTest::newRow("line separators") << QString(u"ab\u2028"_s).repeated(300);
        QTest::newRow("carriage returns") << QString(u"ab\r"_s).repeated(300);
        QTest::newRow("a megabyte in one line") << QString(1 << 20, u'x');
    }
    void aLineIsShownByItsFirstLines()
    {
        QFETCH(QString, message);
        EventStream events;
        Test::ManualClock clock;
        AutoTestLogStore store(events, clock);
        store.append(JSONValue::object({ { u"sessionId"_s, u"s"_s }, { u"message"_s, message } }));
        AutoLogList shown(store, u"s"_s);
        QCOMPARE(shown.rowCount(), 1);
        const QString row = shown.index(0, 0).data().toString();
        // The one extra character is the ellipsis that marks the cut.
        QVERIFY2(row.size() <= OutsideText::shownLimit + 1, qPrintable(QString::number(row.size())));
        const qsizetype breaks = row.count(u'\n') + row.count(u'\r') + row.count(u'\u2028');
        // Text of n lines holds n - 1 breaks, hence strictly fewer than the line limit.
        QVERIFY2(breaks < OutsideText::shownLines, qPrintable(QString::number(breaks)));
        QVERIFY(row.endsWith(u'\u2026'));
        QVERIFY(row.startsWith(u"ab"_s) || row.startsWith(u"xx"_s));
        // Only a message within the store's own cap is kept unchanged; the megabyte is cut there
        // too, which the next test covers.
        if (message.size() <= AutoTestLogStore::lineLength)
            QCOMPARE(store.lines(u"s"_s).value(0).message.wire(), message);
    }

    void aLongLineEndsInAnEllipsis_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kept");
        const qsizetype cap = AutoTestLogStore::lineLength;
        const QString at = QString(cap, u'a');
        QTest::newRow("at the cap, whole") << at << at;
        // The ellipsis counts toward the cap: cap - 1 letters and the mark make exactly cap, so a
        // cut line is never longer than a whole one.
        QTest::newRow("one over, cut") << at + u"b"_s << QString(cap - 1, u'a') + u"\u2026"_s;
        QTest::newRow("a megabyte, cut") << QString(1 << 20, u'x') << QString(cap - 1, u'x') + u"\u2026"_s;
        // A character of two UTF-16 units across the cut goes whole.
        const QString face = u"\U0001F600"_s;
        QTest::newRow("never half a character")
            << QString(cap - 2, u'a') + face + u"tail"_s << QString(cap - 2, u'a') + u"\u2026"_s;
    }

    void aLongLineEndsInAnEllipsis()
    {
        QFETCH(QString, message);
        QFETCH(QString, kept);
        EventStream events;
        Test::ManualClock clock;
        AutoTestLogStore store(events, clock);
        // The same text goes in as message, level and phase, because the cap holds for all three
        // fields, not just the message.
        store.append(JSONValue::object({ { u"sessionId"_s, u"a"_s }, { u"message"_s, message },
            { u"level"_s, message }, { u"phase"_s, message } }));
        const AutoTestLogEntry entry = store.lines(u"a"_s).value(0);
        QCOMPARE(entry.message.wire(), kept);
        QCOMPARE(entry.level, kept);
        QCOMPARE(entry.phase, kept);
    }
};

// Q_OBJECT stands in a .cpp here, so moc's code is included at the end, where the class is already
// fully declared.
PELORIN_TEST(tst_AutoTestingRecords)
#include "tst_AutoTestingRecords.moc"
