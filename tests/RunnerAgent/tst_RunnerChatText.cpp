/*
 * Checks the chat's text rules by calling the RunnerChat functions directly, with no window, store
 * or server behind them. The table-driven tests come in pairs: a method ending in _data fills the
 * rows, and QTest runs the method of the same name once per row, where QFETCH reads the columns by
 * name. Tests about a message build it from JSON through chatTextMessage, so they cover the
 * decoding too. Only StreamReader carries state from one call to the next.
 */
#include "RunnerAgent/RunnerChatText.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// The JSON must parse and decode, as both results are unwrapped without a look. Lenient mode is
// what lets a fixture leave fields out.
RunnerAgentMessage chatTextMessage(const QByteArray &json)
{
    // Fixtures name only what a test looks at.
    RunnerAgentMessage message
        = JSONDecoder::decode<RunnerAgentMessage>(*JSONValue::parse(json), JSONDecoder::Mode::Lenient)
              .value();
    // No fixture here gives a createdAt. The time filled in is that of the test run, so no test
    // may compare it.
    if (!message.createdAt.isValid())
        message.createdAt = QDateTime::currentDateTimeUtc();
    return message;
}

} // namespace

class tst_RunnerChatText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sendRuleCountsCharactersAsTyped_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("sending");
        QTest::addColumn<bool>("expected");
        // Three emoji of two code units each and two joiners between them make the eight.
        const QString family = u"👨‍👩‍👧"_s; // one character, eight code units
        QTest::newRow("text") << u"hi"_s << false << true;
        QTest::newRow("blank lines and spaces") << u"  \n\t \n"_s << false << false;
        // A draft that could be sent is still refused while a turn runs.
        QTest::newRow("a turn is running") << u"hi"_s << true << false;
        QTest::newRow("exactly the limit") << QString(10000, u'a') << false << true;
        QTest::newRow("one over the limit") << QString(10001, u'a') << false << false;
        // This is 80,000 code units, so a limit taken from QString::size() would fail here.
        QTest::newRow("limit in characters, not code units") << family.repeated(10000) << false << true;
        QTest::newRow("one character over in emoji") << family.repeated(10001) << false << false;
        // 9995 + 10 is 10,005 characters, over the limit; counted after trimming, the draft would
        // be 9995 and pass.
        QTest::newRow("trailing spaces count as typed")
            << QString(9995, u'a') + QString(10, u' ') << false << false;
    }
    void sendRuleCountsCharactersAsTyped()
    {
        QFETCH(QString, draft);
        QFETCH(bool, sending);
        QFETCH(bool, expected);
        QCOMPARE(RunnerChat::canSend(draft, sending), expected);
    }

    void liveStatusAndComposerTexts()
    {
        using Progress = RunnerAgentStore::Progress;
        QCOMPARE(RunnerChat::statusText(std::nullopt), u"Thinking…"_s);
        // A total of 0 means no step count to show, whatever the current step is.
        QCOMPARE(RunnerChat::statusText(Progress { 3, 0 }), u"Thinking…"_s);
        QCOMPARE(RunnerChat::statusText(Progress { 0, 25 }), u"Working… step 1 of up to 25"_s);
        // The current step counts from 0 and is shown from 1, so 2 of 25 reads as step 3.
        QCOMPARE(RunnerChat::statusText(Progress { 2, 25 }), u"Working… step 3 of up to 25"_s);
        // Step numbers take no group separator, unlike the counter below.
        QCOMPARE(RunnerChat::statusText(Progress { 1499, 2000 }), u"Working… step 1500 of up to 2000"_s);
        QCOMPARE(RunnerChat::hint(false), u"⏎ send · Alt+⏎ new line"_s);
        QCOMPARE(RunnerChat::hint(true), u"⏎ send · Alt+⏎ new line · Ctrl+. stop"_s);

        // The counter groups digits by the default locale, so the comma in 9,001 needs this one
        // set.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The counter appears above 9000 characters and is over the limit from 10,001, the same
        // edge at which canSend refuses.
        QCOMPARE(RunnerChat::counter(9000), std::nullopt);
        QCOMPARE(RunnerChat::counter(9001), u"9,001 / 10,000"_s);
        QVERIFY(!RunnerChat::counterOverLimit(10000));
        QVERIFY(RunnerChat::counterOverLimit(10001));
        // The default locale holds for the whole process, so tests that run later would otherwise
        // format with this one.
        QLocale::setDefault(QLocale::c());
    }

    void suggestionsTurnAtNoon()
    {
        const QStringList morning = RunnerChat::suggestions(11);
        const QStringList afternoon = RunnerChat::suggestions(12);
        QCOMPARE(morning.size(), 6);
        QCOMPARE(afternoon.size(), 6);
        QCOMPARE(morning.first(), u"Give me a morning standup summary"_s);
        QCOMPARE(afternoon.first(), u"Summarize today's test results so far"_s);
        // Only the first two suggestions may depend on the hour; the last four are the same all
        // day.
        QCOMPARE(morning.mid(2), afternoon.mid(2));
        QCOMPARE(RunnerChat::suggestions(0), morning);
        QCOMPARE(RunnerChat::suggestions(23), afternoon);
    }

    void rowFormFollowsRoleAndPayload_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The enum travels as an int, which QTest can store and print in a failed comparison with
        // no further declarations.
        QTest::addColumn<int>("form");
        using F = RunnerChat::RowForm;
        // An empty message keeps its bubble for the user, while an empty reply draws nothing.
        QTest::newRow("user") << QByteArray(R"({"role":"user","content":""})") << int(F::UserBubble);
        QTest::newRow("reply") << QByteArray(R"({"role":"assistant","content":"ok"})") << int(F::Reply);
        QTest::newRow("empty reply draws nothing")
            << QByteArray(R"({"role":"assistant","content":""})") << int(F::Nothing);
        QTest::newRow("a call hides its text")
            << QByteArray(R"({"role":"assistant","content":"ok","toolCall":{"tool":"t"}})")
            << int(F::ToolCall);
        QTest::newRow("unknown role is the agent's")
            << QByteArray(R"({"role":"system","content":"x"})") << int(F::Reply);
        // The role alone makes this a tool card; the toolResult object isn't needed.
        QTest::newRow("tool result without a result object")
            << QByteArray(R"({"role":"tool_result","content":"{}"})") << int(F::ToolCard);
    }
    void rowFormFollowsRoleAndPayload()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, form);
        QCOMPARE(int(RunnerChat::formOf(chatTextMessage(json))), form);
    }

    void toolCallTooltipShowsArguments()
    {
        // Text arguments show without quotes or escapes; other values show as JSON.
        QCOMPARE(RunnerChat::argumentsTooltip(JSONValue(u"as typed {x}"_s)), u"as typed {x}"_s);
        QCOMPARE(RunnerChat::argumentsTooltip(JSONValue()), u"null"_s);
        const QString object = RunnerChat::argumentsTooltip(*JSONValue::parse(R"({"b":1,"a":2})"));
        const QStringList lines = object.split(u'\n');
        // Two braces and one line per member make four. The check also guards the indexing below,
        // since a failed QVERIFY2 leaves the method.
        QVERIFY2(lines.size() == 4, qPrintable(object));
        // The keys come out sorted: b is first in the source, a in the tooltip.
        QVERIFY(lines[1].trimmed().startsWith(u"\"a\""));
        QVERIFY(lines[2].trimmed().startsWith(u"\"b\""));
    }

    // Each step reads the text an event carries whole after the one before: what stays at its start
    // and what follows, counted in UTF-16 whatever the UTF-8 they differ in.
    void streamReaderTellsWhatTheNewTextChanged_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<qsizetype>("kept");
        QTest::newRow("first text") << QString() << u"Look"_s << qsizetype(0);
        QTest::newRow("grows") << u"Look"_s << u"Looking"_s << qsizetype(4);
        QTest::newRow("the same") << u"Look"_s << u"Look"_s << qsizetype(4);
        QTest::newRow("shrinks") << u"Looking"_s << u"Loo"_s << qsizetype(3);
        QTest::newRow("replaced") << u"Looking"_s << u"Done"_s << qsizetype(0);
        // The common start is "run 1", five units, so the tail is "3 failed" although the texts
        // agree again after the digit.
        QTest::newRow("changed inside") << u"run 12 failed"_s << u"run 13 failed"_s << qsizetype(5);
        // Six UTF-16 units but eight UTF-8 bytes, so a count taken in bytes would show here.
        QTest::newRow("grows after accents") << u"résumé"_s << u"résumés"_s << qsizetype(6);
        // é and è share their first UTF-8 byte; 😀 and 😁 their first three, and take two units.
        QTest::newRow("differs inside a character") << u"café"_s << u"cafè"_s << qsizetype(3);
        // Both emoji have the same first surrogate, so comparing unit by unit would keep 4 and cut
        // the pair in half.
        QTest::newRow("differs inside an emoji") << u"ok 😀 now"_s << u"ok 😁 now"_s << qsizetype(3);
        QTest::newRow("shrinks after an emoji") << u"a😀b😀c"_s << u"a😀b"_s << qsizetype(4);
    }
    void streamReaderTellsWhatTheNewTextChanged()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(qsizetype, kept);
        RunnerChat::StreamReader reader;
        // For the first-text row the reader must not have read anything yet, so the empty text
        // isn't fed to it.
        if (!before.isEmpty()) {
            const RunnerChat::StreamChange first = reader.read(JSONValue(before));
            QCOMPARE(first.kept, 0);
            QCOMPARE(first.tail, before);
        }
        const RunnerChat::StreamChange change = reader.read(JSONValue(after));
        QCOMPARE(change.kept, kept);
        // This is the contract a caller relies on: cut the old text to kept, append the tail, and
        // the new text stands. From "Looking" to "Loo", kept is 3 and the tail is empty.
        QCOMPARE(before.first(change.kept) + change.tail, after);
        // And on from there, as the stream goes on.
        const RunnerChat::StreamChange next = reader.read(JSONValue(after + u" next"_s));
        // The reader must now compare with the second text, not the first, also after it shrank.
        QCOMPARE(next.kept, after.size());
        QCOMPARE(next.tail, u" next"_s);
    }

    void toolResultOpensTheNamedPage_data()
    {
        QTest::addColumn<QByteArray>("toolResult");
        QTest::addColumn<QString>("page"); // raw value; empty: no Open row
        QTest::newRow("runs") << QByteArray(R"({"tool":"t","result":{"navigate":"runs"}})") << u"runs"_s;
        // A leading slash is skipped and only the first segment names the page.
        QTest::newRow("leading slash and more segments")
            << QByteArray(R"({"tool":"t","result":{"navigate":"/runs/12/steps"}})") << u"runs"_s;
        // An empty navigate names a page, while a missing one gives no target.
        QTest::newRow("empty is the overview")
            << QByteArray(R"({"tool":"t","result":{"navigate":""}})") << u"overview"_s;
        QTest::newRow("lone slash") << QByteArray(R"({"tool":"t","result":{"navigate":"/"}})")
                                    << u"overview"_s;
        // Page names match by exact case, and values that aren't text are not turned into text.
        QTest::newRow("other case") << QByteArray(R"({"tool":"t","result":{"navigate":"Runs"}})")
                                    << QString();
        QTest::newRow("number") << QByteArray(R"({"tool":"t","result":{"navigate":12}})") << QString();
        QTest::newRow("boolean") << QByteArray(R"({"tool":"t","result":{"navigate":true}})") << QString();
        QTest::newRow("array result")
            << QByteArray(R"({"tool":"t","result":[{"navigate":"runs"}]})") << QString();
        QTest::newRow("no navigate") << QByteArray(R"({"tool":"t","result":{"ok":true}})") << QString();
        QTest::newRow("no result object") << QByteArray() << QString();
    }
    void toolResultOpensTheNamedPage()
    {
        QFETCH(QByteArray, toolResult);
        QFETCH(QString, page);
        // An empty column stands for a message with no toolResult key at all.
        const QByteArray json = toolResult.isEmpty()
            ? QByteArray(R"({"role":"tool_result","content":"x"})")
            : R"({"role":"tool_result","content":"x","toolResult":)" + toolResult + "}";
        const std::optional<SidebarItem> target = RunnerChat::openTarget(chatTextMessage(json));
        QCOMPARE(target ? SidebarItems::rawValue(*target) : QString(), page);
    }
};

PELORIN_TEST(tst_RunnerChatText)
#include "tst_RunnerChatText.moc"
