// The relay's records as the relay sends them: lenient members, alternative keys, fallbacks, and the
// few identities that must be there.
#include "JsonFixture.h"
#include "TestRegistry.h"

#include "PelorinKit/Relay/CatalogRecords.h"
#include "PelorinKit/Relay/CommandRecords.h"
#include "PelorinKit/Relay/RunDetail.h"
#include "PelorinKit/Relay/RunnerAPI.h"

#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Relay;
using namespace Qt::StringLiterals;

// moc reads "//" inside a raw string as a comment: addresses below are written "https:\/\/".
namespace {

// Parses the text and decodes it as a T, turning a refusal into nullopt. Tests can then write
// !relayRead<T>(...) for "this record is refused", at the price of losing the reason.
template<class T> std::optional<T> relayRead(const QByteArray &text)
{
    auto record = T::decode(Test::json(text));
    if (!record)
        return std::nullopt;
    return *record;
}

// Wraps a bare JSON value in {"v": ...} and takes it out again, so the reading functions see it
// just as they would see a member of a real record.
JSONValue member(const QByteArray &value)
{
    return Test::json("{\"v\":" + value + "}")[u"v"];
}

// A UTC moment from milliseconds. Expected dates are written this way so that the results do not
// depend on the machine's time zone.
QDateTime utc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

// Pure decoding, with no relay and no event loop: JSON goes in as text and the decoded members are
// compared. The slots run from single values up to whole run details.
class tst_RelayRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The lenient readers on which the records are built. They answer nullopt for "cannot be
    // read", which differs from a readable false or zero.
    void readingOperations()
    {
        QCOMPARE(flexBool(member("true")), true);
        QCOMPARE(flexBool(member("0")), false);
        // A number counts as true only above zero: 0.5 is true, and -1 is false.
        QCOMPARE(flexBool(member("0.5")), true);
        QCOMPARE(flexBool(member("-1")), false);
        for (const char *yes : { "\"true\"", "\"1\"" })
            QCOMPARE(flexBool(member(yes)), true);
        // Text is compared exactly, so "TRUE" and "yes" are false. They are not nullopt, so a
        // caller's fallback for a missing value does not apply to them.
        for (const char *no : { "\"TRUE\"", "\"yes\"", "\"0\"", "\"\"" })
            QCOMPARE(flexBool(member(no)), false);
        for (const char *none : { "null", "[1]" })
            QCOMPARE(flexBool(member(none)), std::nullopt);
        // A member that is absent reads the same as null.
        QCOMPARE(flexBool(Test::json("{}")[u"v"]), std::nullopt);

        QCOMPARE(flexDouble(member("3")), 3.0);
        QCOMPARE(flexDouble(member("\"3.5\"")), 3.5);
        // The whole string must be a number: a leading space or a decimal comma spoils it.
        // Booleans do not count as 1 or 0 either.
        for (const char *none : { "\" 3.5\"", "\"3,5\"", "true" })
            QCOMPARE(flexDouble(member(none)), std::nullopt);

        QCOMPARE(flexDate(member("\"2026-03-01T09:30:00.250Z\"")), utc(1772357400250));
        // 11:30 at +02:00 is 09:30 UTC, the same moment as above without its 250 ms.
        QCOMPARE(flexDate(member("\"2026-03-01T11:30:00+02:00\"")), utc(1772357400000));
        QCOMPARE(flexDate(member("\"2026-03-01\"")), std::nullopt);
        // Plain numbers are seconds up to 1e11 and milliseconds above. So 1772357400 is multiplied
        // by 1000, while 1772357400000 is taken as it stands and gives the same date.
        QCOMPARE(flexDate(member("1772357400")), utc(1772357400000));
        QCOMPARE(flexDate(member("1772357400000")), utc(1772357400000));
        QCOMPARE(flexDate(member("\"1772357400000\"")), utc(1772357400000));
        QCOMPARE(flexDate(member("100000000000")), utc(100000000000000)); // 1e11 itself is seconds
        QCOMPARE(flexDate(member("100000000001")), utc(100000000001));
        QCOMPARE(flexDate(member("\"soon\"")), std::nullopt);
        // The number is finite but far beyond a 64-bit count of milliseconds, so it must be
        // refused before any conversion to an integer.
        QCOMPARE(flexDate(member("1e300")), std::nullopt);

        // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
        QCOMPARE(flexWholeNumber(member("2.5")), 3);
        QCOMPARE(flexWholeNumber(member("\"-2.5\"")), -3);
        QCOMPARE(flexWholeNumber(member("1e20")), std::nullopt);
        QCOMPARE(flexWholeNumber(member("9223372036854775807")), std::nullopt); // 2^63 as a double

        // One bad element costs only itself: the numeric id is dropped and its neighbours stay. A
        // value that is not an array gives an empty list.
        QCOMPARE(lossyArray<RunArtifact>(member(R"([{"id":"a"},{"id":3},{"id":"b"}])")).size(), 2);
        QVERIFY(lossyArray<RunArtifact>(member(R"({"id":"a"})")).isEmpty());
        QCOMPARE(nilIfBlank(u" \t\n"_s), std::nullopt);
        // Only the test for blankness trims; a text with content comes back with its spaces.
        QCOMPARE(nilIfBlank(u" a "_s), u" a "_s);
    }

    // The words shown to the user, and how far the case and spelling of the relay's words are
    // tolerated.
    void vocabulary()
    {
        // Tone and finality ignore case, but equality compares the raw text, so "Completed" and
        // "completed" remain two different values.
        const RunStatus completed(u"Completed"_s);
        QCOMPARE(completed.tone(), RunStatus::Tone::Success);
        QVERIFY(completed.isTerminal());
        QVERIFY(completed != RunStatus(u"completed"_s));
        QCOMPARE(RunStatus(u"TWOFA_PENDING"_s).label(), u"Waiting for 2FA"_s);
        // A status without a wording of its own is made readable: underscores and hyphens become
        // spaces and the first letter a capital.
        QCOMPARE(RunStatus(u"in_progress"_s).label(), u"In progress"_s);
        QCOMPARE(RunStatus(u"timed-out"_s).label(), u"Timed out"_s);
        // An empty status is treated as a run still going on, so a missing word never marks a run
        // as finished.
        QCOMPARE(RunStatus().tone(), RunStatus::Tone::Active);
        QCOMPARE(RunStatus().label(), QString());
        QVERIFY(!RunStatus().isTerminal());
        // A total of zero gives no fraction, which avoids the division. Otherwise the result is
        // held between 0 and 1, so 15 of 10 is 1.0 and -1 of 10 is 0.0.
        QCOMPARE((RunProgress { 1, 0 }.fraction()), std::nullopt);
        QCOMPARE((RunProgress { 15, 10 }.fraction()), 1.0);
        QCOMPARE((RunProgress { -1, 10 }.fraction()), 0.0);
        // Kinds, unlike tones, must match exactly in case and separator.
        QCOMPARE(runKindFromRawValue(u"APP_TEST"), std::nullopt);
        QCOMPARE(runKindFromRawValue(u"app-test"), std::nullopt);
        QCOMPARE(label(RunKind::BetaTest), u"Beta test"_s);

        QCOMPARE(runnerDisplay(AgentJSON(3.0)), u"3"_s);
        QCOMPARE(runnerDisplay(AgentJSON(-12.0)), u"-12"_s);
        QCOMPARE(runnerDisplay(AgentJSON(QString())), QString());
        // A null shows as a dash, while the empty text above stays empty, so the two can be told
        // apart on screen.
        QCOMPARE(runnerDisplay(AgentJSON()), u"—"_s);
        QCOMPARE(runnerDisplay(AgentJSON(true)), u"Yes"_s);
        // runnerDisplay() takes no locale, so the default is fixed before the grouped numbers are
        // compared. The setting holds for the whole process and stays in force after this slot.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Fractions are cut to two decimals: 1234.567 is shown as 1,234.57.
        QCOMPARE(runnerDisplay(AgentJSON(1234.567)), u"1,234.57"_s);
        QCOMPARE(runnerDisplay(AgentJSON(1e15)), u"1,000,000,000,000,000"_s);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(RunnerNumberInput::parse(u" 12.5 "_s, english), 12.5);
        QCOMPARE(RunnerNumberInput::parse(u"  "_s, english), std::nullopt);
        // Spaces around a number are accepted, but trailing letters refuse the input instead of
        // yielding 12.
        QCOMPARE(RunnerNumberInput::parse(u"12abc"_s, english), std::nullopt);
    }

    // The records of the live view: computers, runs and the snapshot that holds them.
    void liveRecords()
    {
        // The record calls its id "id" here instead of "agentId". An empty name is kept as sent,
        // and displayName() then uses the first four characters of the id in capitals, AB12, not
        // the host name.
        auto agent = relayRead<RunnerAgent>(R"({"id":"ab12cd34","name":"","hostname":"box"})");
        QVERIFY(agent);
        QCOMPARE(agent->agentId, u"ab12cd34"_s);
        QCOMPARE(agent->name, QString(""));
        QCOMPARE(agent->displayName(), u"Computer AB12"_s);
        // A null name, in contrast to an empty one, is replaced by the host name.
        QCOMPARE(relayRead<RunnerAgent>(R"({"agentId":"a","id":"b","name":null,"hostname":"box"})")->name,
            u"box"_s);
        QVERIFY(!relayRead<RunnerAgent>(R"({"name":"x"})"));
        // Being offline outweighs the computer's own statement that it accepts commands.
        QVERIFY(
            !relayRead<RunnerAgent>(R"({"online":false,"acceptsCommands":true,"id":"a"})")->acceptsCommands);
        // Without that statement the answer is derived: online, here the text "1", together with
        // the "runner_call" capability.
        QVERIFY(relayRead<RunnerAgent>(R"({"id":"a","online":"1","capabilities":["runner_call"]})")
                    ->acceptsCommands);
        QVERIFY(!relayRead<RunnerAgent>(R"({"id":"a","online":true,"capabilities":["x"]})")->acceptsCommands);
        QCOMPARE(relayRead<RunnerAgent>(R"({"id":"a","liveRuns":2.5})")->liveRuns, 3);
        QCOMPARE(relayRead<RunnerAgent>(R"({"id":"a","liveRuns":"4"})")->liveRuns, 4);
        // A count that does not fit is left out; the record itself survives.
        QCOMPARE(relayRead<RunnerAgent>(R"({"id":"a","liveRuns":1e30})")->liveRuns, std::nullopt);
        // 5 is below the seconds limit of flexDate(), so it means 5 s, or 5000 ms.
        QCOMPARE(relayRead<RunnerAgent>(R"({"id":"a","lastSyncAt":5})")->lastActivity(), utc(5000));

        // The run has no status, a blank title and progress without a total. These become
        // "running", the kind's label and no progress, and none of them refuses the record.
        auto run
            = relayRead<LiveRun>(R"({"runKind":"beta_test","runId":"r","title":"  ","progress":{"done":1}})");
        QVERIFY(run);
        QCOMPARE(run->status.rawValue(), u"running"_s);
        QCOMPARE(run->progress, std::nullopt);
        QCOMPARE(run->displayTitle(), u"Beta test"_s);
        QCOMPARE(run->id(), u"beta_test:r"_s);
        // An unknown kind does refuse it, since the run's id is built from the kind.
        QVERIFY(!relayRead<LiveRun>(R"({"runKind":"job","runId":"r"})"));
        // A run turns stale after 45 s: exactly 45000 ms is still fresh, and one more millisecond
        // is not.
        run->updatedAt = utc(0);
        QVERIFY(!run->isStale(utc(45000)));
        QVERIFY(run->isStale(utc(45001)));

        auto snapshot = relayRead<LiveSnapshot>(R"({"runs":[{"runKind":"job","runId":"x"},)"
                                                R"({"runKind":"workflow","runId":"w"}]})");
        QVERIFY(snapshot);
        // The run of unknown kind is dropped and the other kept, so one odd entry cannot empty the
        // live view.
        QCOMPARE(snapshot->runs.size(), 1);
        QVERIFY(snapshot->prompts.isEmpty());
        QVERIFY(!relayRead<LiveSnapshot>("{}"));
        // One known key is enough, even with a null value. The empty object above is refused,
        // which is why "{}" yields no event in a live stream.
        QVERIFY(relayRead<LiveSnapshot>(R"({"runs":null})"));
    }

    // The rows leave out the id; promptRecords() adds it, because a prompt without one would not
    // decode.
    void promptRecords_data()
    {
        QTest::addColumn<QByteArray>("prompt");
        QTest::addColumn<QString>("headline");
        QTest::newRow("code") << QByteArray(R"({"kind":"2fa","payload":{"codeType":"totp"}})")
                              << u"A beta test needs a TOTP code"_s;
        QTest::newRow("no code type") << QByteArray(R"({"kind":"2fa"})") << u"A beta test needs a code"_s;
        // Steps are counted from zero on the wire and from one in the text, so stepIndex 0 reads
        // "step 1".
        QTest::newRow("ai step") << QByteArray(R"({"kind":"ai_confirmation","payload":{"stepIndex":0}})")
                                 << u"A workflow wants to run step 1"_s;
        // The label is set into the middle of a sentence, so its first letter turns small:
        // "Delete" becomes "delete".
        QTest::newRow("agent") << QByteArray(R"({"kind":"desktop_confirmation","payload":{"source":"agent",)"
                                             R"("label":"Delete the folder"}})")
                               << u"The Pelorin agent wants to delete the folder"_s;
        // A word in capitals such as "URL" keeps its first letter. The "action" member serves here
        // because there is no label.
        QTest::newRow("acronym") << QByteArray(
            R"({"kind":"desktop_confirmation","payload":{"source":"agent",)"
            R"("action":"URL check"}})")
                                 << u"The Pelorin agent wants to URL check"_s;
        // Without the agent as source, the sentence speaks of the computer instead.
        QTest::newRow("desktop") << QByteArray(R"({"kind":"desktop_confirmation"})")
                                 << u"Your computer wants to run a desktop action"_s;
    }

    void promptRecords()
    {
        QFETCH(QByteArray, prompt);
        QFETCH(QString, headline);
        auto object = Test::json(prompt).members();
        // Works on the parsed members rather than on the text, so the rows need no placeholder for
        // the id.
        object.append({ u"id"_s, JSONValue("p") });
        auto read = RunPrompt::decode(JSONValue::object(object));
        QVERIFY(read);
        QCOMPARE(read->headline(), headline);
    }

    // The payload is read only when asked for, member by member, so a bad one gives nullopt for
    // itself and leaves the prompt usable.
    void promptPayload()
    {
        auto prompt = relayRead<RunPrompt>(R"({"id":"p","kind":"2fa","status":"PENDING","payload":{)"
                                           R"("codeLength":6,"thumbnail":"data:image/png;base64,aGk=",)"
                                           R"("plan":{"b":1,"a":"x/y"},"params":{"b":true,"a":null}}})");
        QVERIFY(prompt);
        QCOMPARE(prompt->codeLength(), 6);
        // The bytes come from a data address: the base64 part after the comma is decoded to "hi".
        QCOMPARE(prompt->thumbnailData(), QByteArray("hi"));
        // The plan was sent with "b" first. Sorted keys keep the shown text stable whatever order
        // the relay uses.
        QVERIFY(prompt->plan()->indexOf(u"\"a\"") < prompt->plan()->indexOf(u"\"b\""));
        // Slashes must stay readable and not be written as "\/".
        QVERIFY(prompt->plan()->contains(u"x/y"));
        QCOMPARE(prompt->params(),
            (QList<std::pair<QString, QString>> { { u"a"_s, u"—"_s }, { u"b"_s, u"Yes"_s } }));
        // The status must be lower case to count: "PENDING" is not pending, even at the earliest
        // moment.
        QVERIFY(!prompt->isPending(utc(0)));
        // Lengths are read strictly: 3 and 33 lie outside the accepted range, 6.5 is not whole,
        // and the text "6" is not converted as flexWholeNumber() would do.
        for (const char *length : { "3", "33", "6.5", "\"6\"" }) {
            auto other = relayRead<RunPrompt>(
                R"({"id":"p","kind":"2fa","payload":{"codeLength":)" + QByteArray(length) + "}}");
            QCOMPARE(other->codeLength(), std::nullopt);
        }
        auto bare = relayRead<RunPrompt>(R"({"id":"p","kind":"2fa","expiresAt":10,"payload":{"plan":null,)"
                                         R"("thumbnail":"aGk="}})");
        // A plan that is present but null is shown as the word null, so the user still sees that a
        // plan was sent.
        QCOMPARE(bare->plan(), u"null"_s);
        // Base64 without the "data:" prefix is not taken for a picture.
        QCOMPARE(bare->thumbnailData(), std::nullopt);
        // expiresAt 10 means 10 s. The prompt is pending up to 9999 ms and has expired at 10000 ms
        // exactly.
        QVERIFY(bare->isPending(utc(9999)));
        QVERIFY(!bare->isPending(utc(10000)));
        QVERIFY(!relayRead<RunPrompt>(R"({"id":"p","kind":"sms"})"));
    }

    // The same run may come under different keys. The rows show which key wins and when "outcome"
    // overrides "status".
    void runSummaries_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title");
        QTest::newRow("only run kind") << QByteArray(R"({"runKind":"app_test","runId":"r1"})")
                                       << u"app_test:r1"_s << u"unknown"_s << u"App test"_s;
        // A kind that is not known does not end the search; "runKind" is tried next.
        QTest::newRow("unknown kind word")
            << QByteArray(R"({"kind":"nightly","runKind":"workflow","id":"7"})") << u"workflow:7"_s
            << u"unknown"_s << u"Workflow"_s;
        // An empty id is still an id and is accepted, which leaves "workflow:" with nothing after
        // the colon.
        QTest::newRow("empty id") << QByteArray(R"({"kind":"workflow","id":""})") << u"workflow:"_s
                                  << u"unknown"_s << u"Workflow"_s;
        // "completed" only says that the run has ended, so the outcome "failed" replaces it. A run
        // that is still going keeps its status in the next row.
        QTest::newRow("outcome replaces terminal") << QByteArray(
            R"({"kind":"workflow","id":"a","status":"completed","outcome":"failed","title":"   "})")
                                                   << u"workflow:a"_s << u"failed"_s << u"Workflow"_s;
        QTest::newRow("outcome keeps running")
            << QByteArray(R"({"kind":"workflow","id":"a","status":"running","outcome":"failed","title":"T"})")
            << u"workflow:a"_s << u"running"_s << u"T"_s;
        QTest::newRow("outcome alone") << QByteArray(R"({"kind":"workflow","id":"a","outcome":"passed"})")
                                       << u"workflow:a"_s << u"passed"_s << u"Workflow"_s;
        // The outcome word must match exactly: "Passed" is not accepted, and with no status either
        // the run is "unknown".
        QTest::newRow("capital outcome") << QByteArray(R"({"kind":"workflow","id":"a","outcome":"Passed"})")
                                         << u"workflow:a"_s << u"unknown"_s << u"Workflow"_s;
    }

    void runSummaries()
    {
        QFETCH(QByteArray, run);
        QFETCH(QString, id);
        QFETCH(QString, status);
        QFETCH(QString, title);
        auto summary = relayRead<RunSummary>(run);
        QVERIFY(summary);
        QCOMPARE(summary->id(), id);
        QCOMPARE(summary->status.rawValue(), status);
        QCOMPARE(summary->displayTitle(), title);
    }

    // Checks how a loose summary object becomes one line of text. A row with an empty text stands
    // for "nothing to show".
    void summaryTexts_data()
    {
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<QString>("text");
        // A zero count is left out, so "0 passed" does not appear, and the separate error count is
        // not in the line either.
        QTest::newRow("counts") << QByteArray(
            R"({"passed":0,"failed":2,"errors":1,"totalSteps":10,"successRate":80})")
                                << u"2 failed · 10 total steps · 80% success"_s;
        // A rate up to 1 is a ratio and is multiplied by 100: 0.923 gives 92%.
        QTest::newRow("ratio") << QByteArray(
            R"({"scenariosPassed":12,"scenariosFailed":1,"successRate":0.923})")
                               << u"12 scenarios passed · 1 scenarios failed · 92% success"_s;
        QTest::newRow("one") << QByteArray(R"({"successRate":1})") << u"100% success"_s;
        // Above 1 the rate already is a percentage, so 1.5 is rounded to 2% and does not become
        // 150%.
        QTest::newRow("percent already") << QByteArray(R"({"successRate":1.5})") << u"2% success"_s;
        // A boolean is not a count, so "passed": true adds nothing.
        QTest::newRow("no boolean") << QByteArray(R"({"findingsCount":3,"passed":true})") << u"3 findings"_s;
        QTest::newRow("error") << QByteArray(R"({"error":"boom"})") << u"boom"_s;
        QTest::newRow("blank error") << QByteArray(R"({"error":"  "})") << QString();
        QTest::newRow("huge rate") << QByteArray(R"({"successRate":1e300})") << QString();
        QTest::newRow("blank text") << QByteArray(R"("   ")") << QString();
        QTest::newRow("text") << QByteArray(R"(" ok ")") << u" ok "_s;
    }

    void summaryTexts()
    {
        QFETCH(QByteArray, summary);
        QFETCH(QString, text);
        const std::optional<QString> described
            = RunSummary::describe(AgentJSON::fromJSONValue(Test::json(summary)));
        // An absent description and an empty one compare the same here; the rows do not tell them
        // apart.
        QCOMPARE(described.value_or(QString()), text);
        // Member names turn into words by splitting at the capitals.
        QCOMPARE(RunSummary::words(u"criticalFindings"_s), u"critical findings"_s);
    }

    // List replies come either as a bare array or as an object with the list under one of several
    // keys, and both must end in the same page type.
    void pagesAndArtifacts()
    {
        auto bare = decodeRunnerPage<RunSummary>(Test::json(
            R"([{"kind":"workflow","id":"a"},{"kind":"workflow","id":42},{"kind":"workflow","id":"b"}])"));
        QCOMPARE(bare->items.size(), 2);
        QCOMPARE(bare->nextCursor, std::nullopt);
        auto runs = decodeRunnerPage<RunSummary>(
            Test::json(R"({"runs":[{"kind":"workflow","id":"a"}],"nextCursor":"c2"})"));
        QCOMPARE(runs->items.size(), 1);
        QCOMPARE(runs->nextCursor, u"c2"_s);
        // The first key that is present decides, even when its value is null, so the run under
        // "runs" is not picked up.
        QVERIFY(decodeRunnerPage<RunSummary>(
            Test::json(R"({"items":null,"runs":[{"kind":"workflow","id":"a"}]})"))
                    ->items.isEmpty());
        // An object without a known list key is an empty page; only a reply that is neither object
        // nor array is refused.
        QVERIFY(decodeRunnerPage<RunSummary>(Test::json(R"({"other":[{"kind":"workflow","id":"a"}]})"))
                    ->items.isEmpty());
        QVERIFY(!decodeRunnerPage<RunSummary>(Test::json(R"("page")")));

        // With nothing but an id, an artifact counts as a screenshot, so it is an image, though
        // one without any stored size to fetch.
        auto artifact = relayRead<RunArtifact>(R"({"id":"a1"})");
        QCOMPARE(artifact->kind, u"screenshot"_s);
        QVERIFY(artifact->isImage() && !artifact->hasThumb() && !artifact->hasFull());
        // The id is joined from several parts with colons. Missing parts stay empty but keep their
        // colons, so "a1::" cannot be confused with an id whose parts are filled.
        QCOMPARE(artifact->id(), u"a1::"_s);
        QVERIFY(relayRead<RunArtifact>(R"({"id":"a1","state":"meta","thumbUrl":"x"})")->hasThumb());
        QCOMPARE(relayRead<RunArtifact>(R"({"id":"a1","stepIndex":"-2.5"})")->stepIndex, -3);
        QVERIFY(!relayRead<RunArtifact>(R"({"id":7})"));
    }

    // One finding with a defect in nearly every member, followed by the statuses and the detail
    // reply around a finding.
    void findings()
    {
        auto finding = relayRead<RunnerFinding>(
            R"({"id":"f","severity":"HIGH","workflowStatus":"Closed","description":" \n","recurrenceCount":"3",)"
            R"("reproductionSteps":["a",{"action":"b"},{"description":1,"text":"c"},4],"labels":["x",1],)"
            R"("category":"page_error","thumbUrl":"/api/runner/artifacts/a1b2/thumb"})");
        QVERIFY(finding);
        QCOMPARE(finding->severity, FindingSeverity::High);
        // The relay's own word is stored beside the meaning: "Closed" stays readable while
        // workflowStatus() maps it to Resolved.
        QCOMPARE(finding->workflowStatusRaw, u"Closed"_s);
        QCOMPARE(finding->workflowStatus(), FindingWorkflowStatus::Resolved);
        QCOMPARE(finding->description, std::nullopt);
        QCOMPARE(finding->recurrenceCount, 3);
        // A step may be a text or an object. In the third one the numeric "description" is passed
        // over for "text", and the bare 4 is dropped.
        QCOMPARE(finding->reproductionSteps, (QStringList { u"a"_s, u"b"_s, u"c"_s }));
        // Labels are all or nothing: the number in the list discards "x" as well, unlike the steps
        // above.
        QVERIFY(finding->labels.isEmpty());
        QCOMPARE(finding->title, u"Untitled finding"_s);
        QCOMPARE(finding->categoryLabel(), u"Page Error"_s);
        // No artifact list was sent, so one is made from the thumbnail address: the id a1b2 is
        // taken out of the path and the full-size address is built with it.
        QCOMPARE(finding->artifacts.size(), 1);
        QCOMPARE(finding->artifacts.first().artifactId, u"a1b2"_s);
        QCOMPARE(finding->artifacts.first().fullUrl, u"/api/runner/artifacts/a1b2/full"_s);
        // Status words are matched without trimming. The leading space makes " closed" unknown,
        // and an unknown status counts as Open.
        QCOMPARE(relayRead<RunnerFinding>(R"({"id":"f","workflowStatus":" closed"})")->workflowStatus(),
            FindingWorkflowStatus::Open);
        QCOMPARE(
            relayRead<RunnerFinding>(R"({"id":"f","severity":"severe"})")->severity, FindingSeverity::Info);
        QVERIFY(!relayRead<RunnerFinding>(R"({"id":1})"));
        // Case does not matter here, but the apostrophe does.
        QCOMPARE(findingWorkflowStatus(u"Won't Fix"_s), FindingWorkflowStatus::WontFix);
        QCOMPARE(findingWorkflowStatus(u"wont fix"_s), std::nullopt);

        auto detail = relayRead<RunnerFindingDetail>(
            R"({"finding":{"id":"f"},"project":{"name":"Shop"},"comments":[{"id":"c1"},{"id":2},{"id":"c3"}]})");
        QVERIFY(detail);
        // The project name stands beside the finding in the reply and is copied into it.
        QCOMPARE(detail->finding.projectName, u"Shop"_s);
        // The count is taken from the comments that could be read, 2 of the 3 sent, since a
        // numeric id is refused.
        QCOMPARE(detail->finding.commentCount, 2);
        QCOMPARE(detail->comments.first().userName, u"Pelorin user"_s);
        QVERIFY(!relayRead<RunnerFindingDetail>(R"({"finding":{"title":"x"}})"));
    }

    // A patch has three states per member: left out, set, or cleared with null. The clear flags
    // exist because nullopt already means "do not touch".
    void triagePatches()
    {
        // The time is passed in, so the resolvedAt written by the patch can be compared exactly.
        const QDateTime now = utc(1'700'000'000'123);
        // Setting the status to Resolved also stamps resolvedAt, although the caller did not ask
        // for it.
        FindingTriagePatch resolve(std::nullopt, std::nullopt, false, FindingWorkflowStatus::Resolved,
            std::nullopt, false, std::nullopt, std::nullopt, std::nullopt, now);
        QCOMPARE(resolve.encode(), Test::json(R"({"workflowStatus":"resolved","resolvedAt":1700000000123})"));
        // The clear flag wins over the assignee "u1" given with it, so null is sent. Reopening
        // clears resolvedAt, and an empty label list is sent as [], which removes the labels
        // instead of leaving them alone.
        FindingTriagePatch reopen(std::nullopt, u"u1"_s, true, FindingWorkflowStatus::Open, std::nullopt,
            false, std::nullopt, QStringList(), 4, now);
        QCOMPARE(reopen.encode(),
            Test::json(
                R"({"assigneeId":null,"workflowStatus":"open","labels":[],"resolvedAt":null,"expectedVersion":4})"));
        auto finding
            = *relayRead<RunnerFinding>(R"({"id":"f","assigneeId":"u9","version":7,"resolvedAt":5})");
        const RunnerFinding applied = reopen.appliedTo(finding);
        QCOMPARE(applied.assigneeId, std::nullopt);
        QCOMPARE(applied.resolvedAt, std::nullopt);
        // expectedVersion only tells the relay which version the edit was based on. The local copy
        // keeps its 7.
        QCOMPARE(applied.version, 7);
        FindingTriagePatch versionOnly;
        versionOnly.expectedVersion = 3;
        QCOMPARE(versionOnly.encode(), Test::json(R"({"expectedVersion":3})"));
        // A patch that holds only the version changes nothing locally.
        QCOMPARE(versionOnly.appliedTo(finding), finding);
    }

    // Covers what goes out as commands, push registrations and answers, and how the state of a job
    // is read as one outcome.
    void commandsAndJobs()
    {
        QCOMPARE(RunnerCall::startWorkflow(u"w"_s).encode(),
            Test::json(R"({"action":"start_workflow","args":{"workflowId":"w"}})"));
        // A false dry run is expressed by leaving the argument out, not by sending false.
        QCOMPARE(RunnerCall::startAppTest(u"p"_s, u"prod"_s, false).args().contains(u"isDryRun"_s), false);
        QCOMPARE(
            RunnerCall::startAppTest(u"p"_s, u"prod"_s, true).args().value(u"isDryRun"_s), AgentJSON(true));
        QCOMPARE(RunnerCall::startBetaTest(u"p"_s, std::nullopt).args().size(), 1);
        QCOMPARE(RunnerCall::stopRun(RunKind::BetaTest, u"r"_s).args().value(u"kind"_s),
            AgentJSON(u"beta_test"_s));

        using O = RunnerJobStatus::Outcome;
        // Dereferences the decoded status without a check, so each text passed here must be a JSON
        // object that decodes.
        const auto outcome
            = [](const QByteArray &json) { return relayRead<RunnerJobStatus>(json)->outcome(); };
        QCOMPARE(outcome("{}"), O::pending());
        // "expired" is decided before the result is looked at, so the error in it is not reported.
        QCOMPARE(outcome(R"({"status":"expired","result":{"status":"error"}})"), O::expired());
        // A queued job has not run yet, so a result that came with it is ignored.
        QCOMPARE(outcome(R"({"status":"queued","result":{"status":"error"}})"), O::pending());
        // The job itself is done, but the runner's inner answer was 404. That makes it a failure,
        // worded by the message in the body or, without one, by a sentence naming the status.
        QCOMPARE(outcome(R"({"status":"done","result":{"data":{"status":404,"body":{"message":"gone"}}}})"),
            O::failed(u"gone"_s));
        QCOMPARE(outcome(R"({"status":"done","result":{"data":{"status":404,"body":{}}}})"),
            O::failed(u"Your computer's runner answered 404."_s));
        // A status that is not a whole number is not held against the job.
        QCOMPARE(outcome(R"({"status":"done","result":{"data":{"status":200.5}}})"), O::succeeded());
        // While the status says "running", a result that is already present settles the outcome,
        // as an error here and as a success below.
        QCOMPARE(outcome(R"({"status":"running","result":{"status":"error"}})"),
            O::failed(u"Your computer couldn't run that."_s));
        QCOMPARE(outcome(R"({"status":"running","result":{"status":"ok"}})"), O::succeeded());
        QCOMPARE(outcome(R"({"status":"running"})"), O::pending());
        QVERIFY(!RunnerJobStatus::decode(Test::json("[]")));
        // A ticket is read strictly: an agentId of the wrong type refuses the whole record instead
        // of being left out.
        QVERIFY(!relayRead<RunnerJobTicket>(R"({"jobId":"j","agentId":3})"));

        // The token is written as two lower-case hex digits per byte, so 0x0a keeps its leading
        // zero.
        QCOMPARE(PushDeviceRegistration(
                     QByteArray("\x0a\xff", 2), PushDeviceRegistration::Environment::Sandbox, u"ios"_s)
                     .apnsToken,
            u"0aff"_s);
        // A push without a usable prompt id is no prompt at all, whereas an unknown kind only
        // leaves the kind empty.
        QCOMPARE(PromptPush::fromUserInfo({ { u"promptId"_s, u""_s } }), std::nullopt);
        QCOMPARE(PromptPush::fromUserInfo({ { u"promptId"_s, u"p"_s }, { u"kind"_s, u"x"_s } })->kind,
            std::nullopt);

        // An empty reason is left out, but a single space is sent as typed, because the text is
        // not trimmed.
        QCOMPARE(PromptAnswer::decision(true, u""_s).encode(), Test::json(R"({"approve":true})"));
        QCOMPARE(
            PromptAnswer::decision(false, u" "_s).encode(), Test::json(R"({"approve":false,"reason":" "})"));
        QCOMPARE(PromptAnswer::code(u"123"_s).encode(), Test::json(R"({"code":"123"})"));
    }

    // Projects and workflows: which key wins when a value could come from two places, and which
    // elements of their lists survive.
    void catalog()
    {
        // The second argument is the kind to assume when the record names none. A blank name is
        // replaced by the id, so the list has something to show.
        auto beta = RunnerProject::decode(
            Test::json(R"({"id":"p","name":"  ","description":""})"), RunKind::BetaTest);
        QCOMPARE(beta->kind, RunKind::BetaTest);
        QCOMPARE(beta->name, u"p"_s);
        QCOMPARE(beta->description, std::nullopt);
        QCOMPARE(RunnerProject::decode(Test::json(R"({"id":"p"})"))->kind, RunKind::AppTest);
        // A kind that is not known is treated like a missing one, so the assumed kind applies.
        QCOMPARE(RunnerProject::decode(Test::json(R"({"id":"p","kind":"x"})"), RunKind::LoadTest)->kind,
            RunKind::LoadTest);
        auto target
            = RunnerProject::decode(Test::json(R"({"id":"p","url":"https:\/\/a","target":"org/repo"})"));
        QCOMPARE(target->url, u"https://a"_s);
        // "target" is not an address here, so it is taken as the repository and leaves the url
        // alone.
        QCOMPARE(target->githubRepo, u"org/repo"_s);
        auto lists = RunnerProject::decode(Test::json(
            R"({"id":"p","environments":["dev",{"label":"Prod","url":"https:\/\/p"},3,{"url":"x"}],)"
            R"("options":{"tests":[{"id":"t1"},{"id":2},{"id":"t3","name":"Three"}]},"tests":[{"id":"top"}],)"
            R"("lastRunAt":"2026-03-01T09:30:00Z","archived":"1"})"));
        // The text and the labelled object survive; the number and the object with only an address
        // do not.
        QCOMPARE(lists->environments.size(), 2);
        QCOMPARE(lists->environments.at(1).url, u"https://p"_s);
        // The tests under "options" win over those at the top level, and the one with a numeric id
        // is dropped, leaving t1 and t3.
        QCOMPARE(lists->tests.size(), 2);
        QCOMPARE(lists->tests.first().name, u"t1"_s);
        QVERIFY(lists->lastTestedAt);
        QVERIFY(lists->archived);
        // The key under "options" counts as present although it holds an object, so the usable
        // list at the top level is not consulted.
        QVERIFY(RunnerProject::decode(
            Test::json(R"({"id":"p","options":{"environments":{}},"environments":["a"]})"))
                    ->environments.isEmpty());

        // Name and inputs may sit inside the workflow's own document. The second input has no name
        // and is dropped.
        auto workflow = relayRead<RunnerWorkflow>(
            R"({"id":"w","workflowJson":{"name":"Doc","inputs":[{"name":"a","type":"date","required":"true",)"
            R"("default":null},{"type":"number"}]}})");
        QCOMPARE(workflow->name, u"Doc"_s);
        QCOMPARE(workflow->inputs.size(), 1);
        // A field type that is not known becomes a plain text field, so the input can still be
        // filled in.
        QCOMPARE(workflow->inputs.first().type, RunnerWorkflow::Input::FieldType::String);
        // The text "true" does not make an input required; this flag is not read with the leniency
        // of flexBool().
        QVERIFY(!workflow->inputs.first().required);
        // "default": null is a default value that happens to be null, not a missing default.
        QCOMPARE(workflow->inputs.first().defaultValue, AgentJSON());
        // An empty "workflowName" is still present and so hides "name".
        QCOMPARE(
            relayRead<RunnerWorkflow>(R"({"workflowId":"w","id":"x","workflowName":"","name":"n"})")->name,
            QString());
        // The same holds for inputs: the empty object at the top level keeps the document's list
        // from being used.
        QVERIFY(
            relayRead<RunnerWorkflow>(R"({"id":"w","inputs":{},"workflowJson":{"inputs":[{"name":"a"}]}})")
                ->inputs.isEmpty());
        QVERIFY(!relayRead<RunnerWorkflow>(R"({"name":"x"})"));
    }

    // A run's details may be spread over "run", "item" and the top level. The first record fills
    // all three places to show how they are merged.
    void runDetails()
    {
        auto beta = relayRead<RunDetail>(
            R"({"run":{"kind":"beta_test","id":"b1","status":"completed","findingsCount":3,"totalFindings":5,)"
            R"("passed":"4","successRate":87,"steps":[{"name":"B"}],"results":[{"name":"C"}]},)"
            R"("item":{"outcome":"failed","title":"Checkout"},"steps":[{"name":"A"}]})");
        QVERIFY(beta);
        QCOMPARE(beta->kind, RunKind::BetaTest);
        QCOMPARE(beta->title, u"Checkout"_s);
        // "completed" comes from the run and "failed" from the item; the outcome replaces the
        // finished status as it does in a run summary.
        QCOMPARE(beta->status.rawValue(), u"failed"_s);
        // The lists are joined rather than chosen between: first the steps at the top level, then
        // the run's steps, then its results.
        QCOMPARE(beta->items.size(), 3);
        QCOMPARE(beta->items.at(0).name, u"A"_s);
        QCOMPARE(beta->items.at(1).name, u"B"_s);
        QCOMPARE(beta->items.at(2).name, u"C"_s);
        // findingsCount is used before totalFindings, so 3 and not 5. The text "4" is read as a
        // number, and the rate 87 is stored as the fraction 0.87.
        QCOMPARE(beta->stats,
            (QList<RunStat> {
                { u"Findings"_s, 3, false }, { u"Passed"_s, 4, false }, { u"Success"_s, 0.87, true } }));
        QCOMPARE(relayRead<RunDetail>(R"({"kind":"workflow","run":{"id":"w1"}})")->runId, u"w1"_s);
        QVERIFY(!relayRead<RunDetail>(R"({"kind":"workflow","id":3})"));
        // A "run" that is not an object is ignored. A zero is kept as a figure here, while the
        // summary line leaves zero counts out.
        QCOMPARE(relayRead<RunDetail>(R"({"kind":"workflow","id":"w","run":"x","errors":0})")->stats,
            (QList<RunStat> { { u"Errors"_s, 0, false } }));

        const auto item = [](const QByteArray &json) { return *relayRead<RunItem>(json); };
        // The shown name counts from one, while the id below keeps the zero-based index.
        QCOMPARE(item(R"({"stepIndex":0})").name, u"Step 1"_s);
        QCOMPARE(item(R"({"stepIndex":0})").id, u"step-0"_s);
        // Even an empty object is an item; its default name then serves as its id.
        QCOMPARE(item("{}").id, u"Item"_s);
        QCOMPARE(item(R"({"pageTitle":"Home","url":"/start"})").detail, u"/start"_s);
        // The step type is shown as detail only beside a name. When it is all there is, as in the
        // next case, the detail stays empty.
        QCOMPARE(item(R"({"name":"Login","stepType":"click"})").detail, u"click"_s);
        QCOMPARE(item(R"({"stepType":"click"})").detail, std::nullopt);
        QCOMPARE(item(R"({"viewport":"390x844"})").detail, u"Viewport 390x844"_s);
        // A numeric id is rounded to a whole number and used as text, so 2.5 becomes "3".
        QCOMPARE(item(R"({"id":2.5})").id, u"3"_s);
        // An empty "error" is present, so "errorMessage" is not asked, and being empty it reads as
        // no error.
        QCOMPARE(item(R"({"error":"","errorMessage":"boom"})").error, std::nullopt);

        const auto event = [](const QByteArray &json) { return *relayRead<RunEvent>(json); };
        // Events have no id of their own, so one is joined from type, seconds and step index. The
        // defaults are "event", 0.0 and -1, and the double hyphen is the separator followed by the
        // minus sign.
        QCOMPARE(event("{}").id, u"event-0.0--1"_s);
        QCOMPARE(event(R"({"type":"step_done","timestamp":"1970-01-01T00:00:10Z","stepIndex":2})").id,
            u"step_done-10.0-2"_s);
        // The fraction of a second is part of the id, so two events of one step within the same
        // second stay distinct.
        QCOMPARE(event(R"({"type":"step_done","timestamp":"1970-01-01T00:00:10.250Z","stepIndex":2})").id,
            u"step_done-10.25-2"_s);
        QCOMPARE(event(R"({"payload":{"error":"denied"}})").message, u"denied"_s);
    }

    // The JSON type used for free-form values, and the line decoder beneath the event streams.
    void agentJSON()
    {
        // Numbers are held as doubles, so 1 and 1.0 are equal, and whole ones are written back
        // without a decimal point.
        QCOMPARE(AgentJSON::parse("1"), AgentJSON::parse("1.0"));
        QCOMPARE(AgentJSON::parse("1")->toJSONValue().serialize(), QByteArray("1"));
        // 9007199254740991 is 2^53 - 1. Up to there a double holds each whole number exactly, so
        // the conversion to an integer loses nothing.
        QCOMPARE(AgentJSON(9007199254740991.0).toJSONValue(), JSONValue(qint64(9007199254740991)));
        QCOMPARE(AgentJSON(3.5).integer(), std::nullopt);
        // 1e19 is whole but larger than a 64-bit integer can hold, about 9.22e18.
        QCOMPARE(AgentJSON(1e19).integer(), std::nullopt);
        QCOMPARE(AgentJSON(u"3"_s).integer(), std::nullopt);
        QCOMPARE(AgentJSON(QString()).display(), std::nullopt);
        // The plain display writes the JSON word, in contrast to runnerDisplay(), which says "Yes"
        // for true.
        QCOMPARE(AgentJSON(false).display(), u"false"_s);
        QCOMPARE(AgentJSON::parse(R"({"a":1,"b":2})"), AgentJSON::parse(R"({"b":2,"a":1})"));
        // Objects that compare equal must also hash equal, or they could not serve as keys in a
        // QHash. The hash therefore must not depend on member order.
        QCOMPARE(qHash(*AgentJSON::parse(R"({"a":1,"b":2})")), qHash(*AgentJSON::parse(R"({"b":2,"a":1})")));
        QCOMPARE(AgentJSON::parse(""), std::nullopt);
        QCOMPARE(AgentJSON(AgentJSON::Array())[u"a"], std::nullopt);
        // A member that is null is found and returned as null; nullopt is kept for "no such
        // member".
        QCOMPARE((*AgentJSON::parse(R"({"a":null})"))[u"a"], AgentJSON());

        // The decoder is fed one line at a time without its line end, and hands out a message only
        // when an empty line closes it.
        SSEDecoder decoder;
        QCOMPARE(decoder.feed(u"data: a"), std::nullopt);
        // Only the first colon separates name and value, so "b:c" stays whole.
        QCOMPARE(decoder.feed(u"data:b:c"), std::nullopt);
        // Just one space after the colon is removed; the second belongs to the value.
        QCOMPARE(decoder.feed(u"data:  d"), std::nullopt);
        // Field names are matched by case, so this line is ignored, and so is the event name after
        // it.
        QCOMPARE(decoder.feed(u"Data: x"), std::nullopt);
        QCOMPARE(decoder.feed(u"event: e"), std::nullopt);
        QCOMPARE(decoder.feed(u""), u"a\nb:c\n d"_s);
        // A second empty line has no data to close, so it yields nothing rather than an empty
        // message.
        QCOMPARE(decoder.feed(u""), std::nullopt);
        // "data" without a colon is a field with an empty value. It makes a message of its own, an
        // empty text that differs from nullopt.
        QCOMPARE(decoder.feed(u"data"), std::nullopt);
        // A lone carriage return is not an empty line, so the message stays open until the next
        // call.
        QCOMPARE(decoder.feed(u"\r"), std::nullopt);
        QCOMPARE(decoder.feed(u""), QString(u""_s));
        QCOMPARE(decoder.feed(u": comment"), std::nullopt);
        QCOMPARE(decoder.feed(u""), std::nullopt);
        QCOMPARE(decoder.feed(u"data: tail"), std::nullopt);
        // flush() hands out the unclosed rest once and leaves the decoder empty. The live stream,
        // by contrast, drops an unclosed message at its end.
        QCOMPARE(decoder.flush(), u"tail"_s);
        QCOMPARE(decoder.flush(), std::nullopt);
    }
};

PELORIN_TEST(tst_RelayRecords)
#include "tst_RelayRecords.moc"
