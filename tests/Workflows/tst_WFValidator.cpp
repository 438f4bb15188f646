/*
 * Checks workflow validation in two halves: the local pass over a JSON document, and the runner's
 * own check, reached over HTTP through a fake server. Local cases turn each issue into one string,
 * so a single list comparison covers severity, place, field, wording and order. Server cases set a
 * canned reply for the route, wait for the coroutine and then look at the mapped issues, the
 * request that was sent or the error. The failure case also installs process-wide error reporting
 * hooks, which have to be cleared again before the next test.
 */
#include "JsonFixture.h"
#include "RunnerFixture.h"
#include "TestRegistry.h"
#include "Workflows/WFValidator.h"
#include "Workflows/WorkflowLibrary.h"

#include "Runner/ErrorReporting.h"
#include "Shared/OutsideText.h"

#include <QCoroTask>
#include <QScopeGuard>
#include <QTest>

using namespace Pelorin;
using Test::FakeRequest;
using Test::FakeResponse;

namespace {

using Test::json;

// An id reads severity|step path|field|message, with - where there is no step or field. The path
// counts from 0 and names nested lists, so 1/thenSteps:0 is the first step in the thenSteps of the
// second step. An issue's code is not part of the id and needs its own check.
QStringList idsOf(const QList<WFIssue> &issues)
{
    QStringList ids;
    for (const WFIssue &issue : issues)
        ids.append(issue.id());
    return ids;
}

// A named document with the given steps.
QByteArray named(const QByteArray &steps, const QByteArray &more = {})
{
    // The extra text lands right after the steps value, so it has to bring its own leading comma,
    // as in the inputs row below.
    return R"({"name":"n","steps":)" + steps + more + "}";
}

} // namespace

class tst_WFValidator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void documentsGiveOrderedIssues_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("issues");
        // A step that raises no issue, so a row using it reports only what the rest of the
        // document causes.
        const QByteArray wait = R"([{"type":"wait","ms":1}])";

        QTest::newRow("empty object: name and steps, no id")
            << QByteArray("{}")
            << QStringList { "error|-|name|The workflow needs a name.", "error|-|-|Add at least one step." };
        // A bare list of steps is not taken as the steps of a workflow: it gives the same two
        // issues as an empty object.
        QTest::newRow("not an object")
            << QByteArray(R"([{"type":"wait","ms":1}])")
            << QStringList { "error|-|name|The workflow needs a name.", "error|-|-|Add at least one step." };
        // The raw string passes the escapes on to the JSON parser, which turns them into a tab and
        // a no-break space. Both count as blank.
        QTest::newRow("blank name of spaces and tabs")
            << QByteArray(R"({"name":" \t\u00a0","steps":[{"type":"wait","ms":1}]})")
            << QStringList { "error|-|name|The workflow needs a name." };
        // Names use a narrower idea of blank than required fields do: a line break passes here,
        // while the Y of space and line break in the required row below counts as missing.
        QTest::newRow("a line break is a name")
            << QByteArray(R"({"name":"\n","steps":[{"type":"wait","ms":1}]})") << QStringList {};
        QTest::newRow("invalid id")
            << QByteArray(R"({"name":"n","id":"a b","steps":[{"type":"wait","ms":1}]})")
            << QStringList { "error|-|id|The id may only contain letters, digits, - and _." };
        // The id has to match to its very end. A regular expression closed with a plain $ would
        // also match before a final line break and let this id through.
        QTest::newRow("id with a trailing line break")
            << QByteArray(R"({"name":"n","id":"wf_1\n","steps":[{"type":"wait","ms":1}]})")
            << QStringList { "error|-|id|The id may only contain letters, digits, - and _." };
        QTest::newRow("steps is an object")
            << named("{}") << QStringList { "error|-|-|Add at least one step." };
        QTest::newRow("unknown type: only that, but its dependencies are checked")
            << named(R"([{"type":"nope","stepId":"bad id","dependsOn":["x"]}])")
            << QStringList { "error|0|-|Unknown step type “\u2068nope\u2069”.",
                   "warning|0|dependsOn|Depends on unknown step ID “\u2068x\u2069”." };
        // The number 5 is handled as a step with an empty type, so the isolates enclose nothing.
        QTest::newRow("a step that is not an object")
            << named("[5]") << QStringList { "error|0|-|Unknown step type “\u2068\u2069”." };
        // Only missing, blank or empty values count as not set. That is why x at 0 and
        // failOnMismatch at false raise nothing, and the fourth step has no entry in the expected
        // list.
        QTest::newRow("required: 0 and false are set; blank text, [] and {} are not") << named(
            R"([{"type":"moveMouse","x":0,"y":" \n"},{"type":"press","keys":[]},)"
            R"({"type":"browserFill","fields":{}},{"type":"aiVerify","condition":"c","failOnMismatch":false}])")
                                                                                      << QStringList {
                                                                                             "error|0|y|Move "
                                                                                             "Mouse: Y is "
                                                                                             "required.",
                                                                                             "error|1|keys|"
                                                                                             "Press Keys: "
                                                                                             "Keys is "
                                                                                             "required.",
                                                                                             "error|2|fields|"
                                                                                             "Fill Form: "
                                                                                             "Fields is "
                                                                                             "required."
                                                                                         };
        // The number 1 becomes the text 1, which is no button name. The array in the second step
        // raises nothing, although it is not text either.
        QTest::newRow("choice: a number is tested as text, an array is not tested") << named(
            R"([{"type":"click","button":1},{"type":"click","button":["left"]},{"type":"click","button":"left"}])")
                                                                                    << QStringList {
                                                                                           "error|0|button|"
                                                                                           "Click: "
                                                                                           "“\u20681\u2069” "
                                                                                           "isn't "
                                                                                           "a valid button."
                                                                                       };
        // Numbers may come as text: "3" passes and "1e9" is read as 1000000000, over the limit of
        // 300000. Text that is no number, such as "abc", raises nothing here. The checks for whole
        // numbers and for bounds both run, so 3.5 gets two errors. Of the booleans, false falls
        // below the minimum of 1 and true meets it.
        QTest::newRow("whole numbers and bounds")
            << named(
                   R"([{"type":"wait","ms":"3"},{"type":"wait","ms":"abc"},)"
                   R"({"type":"browserClickAt","x":1,"y":1,"clickCount":3.5},)"
                   R"({"type":"aiClick","description":"d","maxAttempts":false,"timeoutMs":50},)"
                   R"({"type":"aiClick","description":"d","maxAttempts":true,"heartbeatIntervalMs":"1e9"}])")
            << QStringList { "error|2|clickCount|Click at Position: Click count must be a whole number.",
                   "error|2|clickCount|Click at Position: Click count must be at most 3.",
                   "error|3|maxAttempts|AI Click: Max attempts must be at least 1.",
                   "error|3|timeoutMs|AI Click: Step timeout (ms) must be at least 100.",
                   "error|4|heartbeatIntervalMs|AI Click: Heartbeat (ms) must be at most 300000." };
        // The message counts steps from 1 while the path counts from 0, so the first s1 at path 0
        // is called step 1. The dependency on later raises no warning although that step comes
        // afterwards and outside the branch: ids have to be gathered from the whole document
        // before dependencies are checked.
        QTest::newRow("duplicate step id names the first step's place")
            << named(R"([{"type":"wait","ms":1,"stepId":"s1"},)"
                     R"({"type":"ifCondition","condition":"c","thenSteps":[)"
                     R"({"type":"wait","ms":1,"stepId":"s1","dependsOn":["s1","later"]}]},)"
                     R"({"type":"wait","ms":1,"stepId":"later"}])")
            << QStringList { "error|1/thenSteps:0|stepId|Step ID “\u2068s1\u2069” is also used by step 1." };
        // The rejected id is not added to the known ones, so even the step's dependency on its own
        // id is unknown.
        QTest::newRow("an invalid step id is never declared")
            << named(R"([{"type":"wait","ms":1,"stepId":"a b","dependsOn":["a b"]}])")
            << QStringList {
                   "error|0|stepId|Step ID “\u2068a b\u2069” may only contain letters, digits, - and _.",
                   "warning|0|dependsOn|Depends on unknown step ID “\u2068a b\u2069”."
               };
        // Each repeat after the first is reported, so three inputs named a give two errors. The
        // number 7 is compared as text. The bare "x" and the input whose name is an array both
        // count as nameless, which gives the last two errors.
        QTest::newRow("inputs: repeats, numbers, missing names") << named(wait,
            R"(,"inputs":[{"name":"a"},{"name":"a"},{"name":"a"},{"name":7},{"name":7},"x",{"name":[]}])")
                                                                 << QStringList {
                                                                        "error|-|inputs|Input "
                                                                        "“\u2068a\u2069” is "
                                                                        "declared twice.",
                                                                        "error|-|inputs|Input "
                                                                        "“\u2068a\u2069” is "
                                                                        "declared twice.",
                                                                        "error|-|inputs|Input "
                                                                        "“\u20687\u2069” is "
                                                                        "declared twice.",
                                                                        "error|-|inputs|An input has no "
                                                                        "name.",
                                                                        "error|-|inputs|An input has no name."
                                                                    };
        // Steps 4, 7 and 8 raise nothing: index 0 is a set value, an xpath selector is not tested
        // for minified class names, and .abcdefg does not look like one. A null duration in step 1
        // counts as missing. Step 9 comes before steps 5 and 6 in the list because errors precede
        // warnings.
        QTest::newRow("kind rules")
            << named(R"([{"type":"browserWait","waitType":"selector","selector":" "},)"
                     R"({"type":"browserWait","waitType":"timeout","ms":null},)"
                     R"({"type":"browserWaitFor","text":""},)"
                     R"({"type":"browserSelect","selector":"#s"},)"
                     R"({"type":"browserSelect","selector":"#s","index":0},)"
                     R"({"type":"parallel","branches":[[]]},)"
                     R"({"type":"browserHover","selector":".a1"},)"
                     R"({"type":"browserHover","selector":".a1","selectorType":"xpath"},)"
                     R"({"type":"browserHover","selector":".abcdefg"},)"
                     R"({"type":"browserClick","selector":".x_-9","selectorType":5}])")
            << QStringList {
                   "error|0|selector|Browser Wait: a selector is required when waiting for a selector.",
                   "error|1|ms|Browser Wait: a duration is required when waiting for a timeout.",
                   "error|2|-|Wait For: set text, a selector or a duration.",
                   "error|3|-|Browser Select: set a value, label or index.",
                   "error|9|selectorType|Browser Click: “\u20685\u2069” isn't a valid selector type.",
                   "warning|5|-|Parallel: add at least two branches.",
                   "warning|6|selector|“\u2068.a1\u2069” looks like a minified class name; it may break on "
                   "the next "
                   "deploy."
               };
        // The wait at index 3 is last in the document, yet its error comes before the warning for
        // the step nested under index 0. Severity sorts first, and document order holds only
        // within one severity. The issue about the whole workflow leads the errors.
        QTest::newRow("errors, then warnings, then info, each in document order")
            << QByteArray(
                   R"({"steps":[{"type":"ifCondition","condition":"c","thenSteps":[)"
                   R"({"type":"forEach","arrayVar":"a","itemVar":"i"}]},{"type":"runShell","command":"ls"},)"
                   R"({"type":"paginationLoop","nextSelector":"n","maxPages":1},{"type":"wait"}]})")
            << QStringList { "error|-|name|The workflow needs a name.",
                   "error|3|ms|Wait: Duration (ms) is required.",
                   "warning|0/thenSteps:0|-|For Each: add steps to repeat.",
                   "warning|2|-|Pagination Loop: add steps to repeat.",
                   "info|1|-|Run Shell runs code on this computer. Review it before running." };
    }
    void documentsGiveOrderedIssues()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, issues);
        // The lists have to be equal, so an extra issue fails a row just as a missing one does.
        QCOMPARE(idsOf(WFValidator::validate(json(document))), issues);
    }

    void emptiness()
    {
        // A list holding only null is not empty, since its length decides and not what is in it.
        // Zero and false are values, which is what lets required fields accept them.
        const std::pair<const char *, bool> cases[]
            = { { "null", true }, { R"(" \n\t")", true }, { "[]", true }, { "{}", true }, { "0", false },
                  { "false", false }, { R"("x")", false }, { "[null]", false } };
        // The JSON text doubles as the failure message, so a failing case names itself.
        for (const auto &[text, empty] : cases)
            QVERIFY2(WFValidator::isEmpty(json(text)) == empty, text);
    }

    void serverCheckSendsTheRunnerPayloadAndMapsDiagnostics()
    {
        Test::RunnerFixture runner;
        QVERIFY(runner.start());
        // The six findings cover the fallbacks in turn. A missing or unknown severity, including
        // ERROR in capitals, becomes info, and a missing message becomes Invalid. Without a field
        // of its own, a finding takes it from the end of stepPath, so steps.1.url gives step 1 and
        // field url.
        runner.server.route("POST", "/api/workflows/validate-import",
            FakeResponse::json(
                R"({"diagnostics":[)"
                R"({"message":"Required","stepPath":"steps.1.url"},)"
                R"({"stepIndex":4},)"
                R"({"severity":"error","field":"name","message":"Too long","code":"too_big"},)"
                R"({"severity":"warning","stepPath":"steps.0.thenSteps.0","message":"Hm","field":"x"},)"
                R"({"severity":"ERROR","message":"Required"},{}]})"));
        // The document has two steps, yet the finding for step index 4 keeps that path: indexes
        // from the runner are not held against the document.
        const JSONValue document = json(
            R"({"id":"wf_a","projectId":"p","steps":[)"
            R"({"type":"wait","requiresReview":true,"projectId":"kept"},{"type":"browserNavigate"}]})");

        // waitFor runs the event loop until the coroutine ends, which lets the fake server answer
        // on the same thread. The result holds either issues or an error, so it has to be tested
        // before it is read.
        const auto issues = QCoro::waitFor(WFValidator::server(document, runner.link()));
        QVERIFY(issues);
        // The runner's order is kept, unlike in the local pass: an info comes before the error
        // here. Required is reworded only when a field is known, so the fifth finding keeps the
        // bare word.
        QCOMPARE(idsOf(*issues),
            QStringList(
                { "info|1|url|\u2068url\u2069 is required", "info|4|-|Invalid", "error|-|name|Too long",
                    "warning|0/thenSteps:0|x|Hm", "info|-|-|Required", "info|-|-|Invalid" }));
        QCOMPARE(issues->at(2).code, std::optional<QString>("too_big"));
        QCOMPARE(issues->at(0).code, std::nullopt);

        // A member named right to left stays before our words; a megabyte message is held whole and
        // shows its start.
        runner.server.route("POST", "/api/workflows/validate-import",
            FakeResponse::json(R"({"diagnostics":[{"message":"Required","field":"\u05d0\u05d1"},)"
                               R"({"message":")"
                + QByteArray(1'000'000, 'm') + R"("}]})"));
        const auto named = QCoro::waitFor(WFValidator::server(document, runner.link()));
        QVERIFY(named);
        QCOMPARE(named->size(), 2);
        QCOMPARE(named->at(0).message.wire(), QStringLiteral("\u2068\u05d0\u05d1\u2069 is required"));
        // The wire text has to be the complete million letters. A plain QVERIFY also keeps a
        // failure from printing both strings.
        QVERIFY(named->at(1).message.wire() == QString(1'000'000, u'm'));
        // The shown text may run over the limit by one character and no more.
        QVERIFY(named->at(1).message.shown().text().size() <= OutsideText::shownLimit + 1);

        // Holds the request of the second call. The calls in this slot post the same document, so
        // the checks at the end do not depend on which of them is kept.
        const FakeRequest request = runner.server.lastRequest();
        // A step index as text is that step, and a message of 5 is its text.
        runner.server.route("POST", "/api/workflows/validate-import",
            FakeResponse::json(R"({"diagnostics":[{"stepIndex":"4"},{"message":5,"severity":"warning"}]})"));
        const auto lenient = QCoro::waitFor(WFValidator::server(document, runner.link()));
        QVERIFY(lenient);
        QCOMPARE(lenient->size(), 2);
        // The index came as the text "4" and still has to give a path.
        QVERIFY(lenient->at(0).path.has_value());
        QCOMPARE(lenient->at(0).message.wire(), QStringLiteral("Invalid"));
        QCOMPARE(lenient->at(1).message.wire(), QStringLiteral("5"));
        QCOMPARE(lenient->at(1).severity, WFIssue::Severity::Warning);
        // A list of the wrong items is no list of findings.
        for (const QByteArray &body :
            QList<QByteArray> { R"({"diagnostics":[1,"two",null]})", R"({"diagnostics":{"message":"x"}})" }) {
            runner.server.route("POST", "/api/workflows/validate-import", FakeResponse::json(body));
            // An empty object in the list was accepted above as a finding with default values. A
            // list of numbers, text and null has to fail instead of coming back as an empty list
            // of issues.
            const auto unread = QCoro::waitFor(WFValidator::server(document, runner.link()));
            QVERIFY2(!unread, body.constData());
            QCOMPARE(unread.error().errorDescription(), "The runner's reply couldn't be read.");
        }
        QCOMPARE(request.hasQuery, false);
        // The body is parsed before comparing, so its spacing does not matter.
        QCOMPARE(JSONValue::parse(request.body), std::optional(WorkflowLibrary::runnerPayload(document)));
        // The review flag sat on a step, so this shows that the payload is stripped below the top
        // level too.
        QVERIFY(!request.body.contains("requiresReview"));
        // This is the projectId inside the step, which has to survive the stripping.
        QVERIFY(request.body.contains("kept"));
    }

    // A reply that says nothing has no issues; one of another shape is unreadable, never a workflow
    // the runner accepted.
    void serverRepliesWithoutDiagnostics_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("readable");
        QTest::newRow("no diagnostics") << QByteArray(R"({"ok":true})") << true;
        // A reply with no body at all is not run through the shape check that rejects the rows
        // below.
        QTest::newRow("empty body") << QByteArray() << true;
        // Keys that look like indexes do not make an object a list.
        QTest::newRow("diagnostics not an array") << QByteArray(R"({"diagnostics":{"0":{}}})") << false;
        QTest::newRow("not an object") << QByteArray(R"([{"message":"x"}])") << false;
        QTest::newRow("a bare string") << QByteArray(R"("ok")") << false;
    }
    void serverRepliesWithoutDiagnostics()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, readable);
        Test::RunnerFixture runner;
        QVERIFY(runner.start());
        runner.server.route("POST", "/api/workflows/validate-import", FakeResponse::json(reply));
        // The local pass gives two errors for an empty object, yet the readable rows expect none:
        // server() returns the runner's findings alone and does not add local ones.
        const auto issues = QCoro::waitFor(WFValidator::server(json("{}"), runner.link()));
        if (readable) {
            QVERIFY(issues);
            QVERIFY(issues->isEmpty());
        } else {
            QVERIFY(!issues);
            QCOMPARE(issues.error(), RunnerError::unreadable());
        }
    }

    // The order of the two replies matters. The 500 has to come first, while the runner is still
    // signed in, because the 401 drops the token.
    void serverFailuresSignOutAndAreReported()
    {
        // Declared before the guard so that it outlives the hook, which holds a reference to it.
        // Locals are destroyed in reverse order, so the guard clears the hook first.
        QList<ClientErrorReport> reports;
        ErrorReporting::setDelivery([&reports](const ClientErrorReport &report) { reports.append(report); });
        ErrorReporting::setEnabledCheck([] { return true; });
        // Runs on every way out, including the early return of a failed QVERIFY. Without it the
        // hook would stay installed and refer to a list that is gone.
        const auto restore = qScopeGuard([] {
            ErrorReporting::setDelivery({});
            ErrorReporting::setEnabledCheck({});
        });
        Test::RunnerFixture runner;
        QVERIFY(runner.start());

        runner.server.route(
            "POST", "/api/workflows/validate-import", FakeResponse::json(R"({"error":"boom"})", 500));
        auto failed = QCoro::waitFor(WFValidator::server(json("{}"), runner.link()));
        QVERIFY(!failed);
        // The detail is taken from the error itself, so this compares only the status and the
        // message from the reply's error member.
        QCOMPARE(failed.error(), RunnerError::server(500, "boom", failed.error().detail()));
        // The report may arrive after the call has returned, so this keeps the event loop running
        // until it does or the time is up.
        QTRY_COMPARE(reports.size(), 1);
        // A server fault is no reason to sign out.
        QVERIFY(runner.auth.state().isSignedIn());

        runner.server.route(
            "POST", "/api/workflows/validate-import", FakeResponse::json(R"({"error":"x"})", 401));
        failed = QCoro::waitFor(WFValidator::server(json("{}"), runner.link()));
        QVERIFY(!failed);
        QVERIFY(failed.error().isUnauthorized());
        // An unauthorized reply empties the shared token box as well as changing the state.
        QCOMPARE(runner.auth.tokenBox()->value(), std::nullopt);
        QCOMPARE(runner.auth.state().kind, RunnerAuth::State::Kind::NeedsLogin);
        // Still the one report from the 500: an expired sign-in is not reported as an error.
        QCOMPARE(reports.size(), 1);
    }
};

PELORIN_TEST(tst_WFValidator)
#include "tst_WFValidator.moc"
