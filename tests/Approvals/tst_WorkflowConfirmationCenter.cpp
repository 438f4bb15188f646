/*
 * Drives a confirmation center against a fake runner and a clock moved by hand, and checks what it
 * queues, presents, announces and sends. A test sets the runner's routes, starts the center on the
 * fixture, fills the queue through `add()` or by events, and reads the queue back as
 * "run:step:hash" ids beside the presented id, the notice, the alerts and the requests received.
 * The fixture holds the shared state, such as readiness, active runs, stream and failures. It is
 * declared before the center, so it is destroyed after it. Routes must be set before the step that
 * asks for them.
 */
#include "Approvals/WorkflowConfirmationCenter.h"
#include "ApprovalsFixture.h"
#include "RunOrder.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using Test::FakeResponse;

namespace {
QCoro::Task<> markDone(QCoro::Task<> task, bool *done);
QCoro::Task<> keepError(
    QCoro::Task<std::optional<ShownText>> task, std::optional<ShownText> *error, bool *done);
// An empty `hash` gives an item without a runner hash, which `checkPlan()` and `answer()` treat
// differently from one that has a hash.
WFPendingConfirmation item(const QString &runId, qint64 step, const QString &hash);
QStringList ids(const WorkflowConfirmationCenter &center);
} // namespace

class tst_WorkflowConfirmationCenter : public QObject
{
    Q_OBJECT

    // Runs one event through the center, moving the clock past the settling pause.
    static void handle(Test::ApprovalsFixture &f, WorkflowConfirmationCenter &center, QByteArrayView event)
    {
        // The coroutine writes `done` through a pointer, so `done` is declared first and outlives
        // `task`. Keeping `task` in a local holds on to the coroutine while the loop lets it
        // proceed.
        bool done = false;
        QCoro::Task<> task = markDone(center.handle(Test::event(event)), &done);
        // The turns are bounded: 200 steps of 50 advance the clock by 10,000 at most, so a handler
        // that never finishes fails the check below instead of hanging the test. Settling after
        // each step lets replies and resumed coroutines run before the clock moves again.
        for (int i = 0; i < 200 && !done; ++i) {
            f.time.advance(50);
            f.settle();
        }
        // A failed QVERIFY returns from this helper but not from its caller, which still runs its
        // own checks afterwards.
        QVERIFY(done);
    }

private Q_SLOTS:
    // Each row plants a queue, sends one event and states the queue, the presented item and the
    // number of alerts that must result. The alert count separates a step that is new to the user
    // from one that was merely refreshed or removed.
    void events_data()
    {
        QTest::addColumn<QStringList>("before"); // "run:step:hash"; the first is presented
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QByteArray>("list"); // the runner's pending list for r1; empty: the request fails
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("presented");
        QTest::addColumn<int>("announced");

        // The event brings its own plan and hash, so a list row that has neither still leads to
        // the id r1:3:h1.
        const QByteArray step3 = R"({"type":"ai_confirmation_required","runId":"r1","stepIndex":3,
            "payload":{"planHash":"h1","plan":{"v":1}}})";
        // The list row names step 3 without a plan or hash. It confirms that the step waits, and
        // the event supplies the rest.
        QTest::newRow("confirmed by the runner")
            << QStringList() << step3 << QByteArray(R"({"pendingConfirmations":[{"stepIndex":3}]})")
            << QStringList { u"r1:3:h1"_qs } << u"r1:3:h1"_qs << 1;
        // This list is readable and lacks step 3, so the event is outdated and queues nothing.
        // Step 4 isn't taken from the list either: the event decides which step is looked at.
        QTest::newRow("runner waits at another step")
            << QStringList() << step3 << QByteArray(R"({"pendingConfirmations":[{"stepIndex":4}]})")
            << QStringList() << QString() << 0;
        // An unanswered question is no proof that the step is gone. Dropping the event here would
        // leave the run waiting with nobody asked, so the event's own record is queued and
        // announced.
        QTest::newRow("list fails: the event's record")
            << QStringList() << step3 << QByteArray() << QStringList { u"r1:3:h1"_qs } << u"r1:3:h1"_qs << 1;
        // Rows of the wrong shape are a failed list: the step the event names still waits.
        for (const char *bad :
            { R"({"pendingConfirmations":[1,"two",null]})", R"({"pendingConfirmations":{}})", R"({})",
                R"({"pendingConfirmations":[{"plan":{"v":2}}]})" })
            QTest::addRow("list %s: the event's record", bad)
                << QStringList() << step3 << QByteArray(bad) << QStringList { u"r1:3:h1"_qs } << u"r1:3:h1"_qs
                << 1;
        // The runner's forms read: a step as text is that step, a hash of 5 its text, and a time it
        // wrote as something else is left out.
        for (const auto &[form, id] :
            { std::pair { R"({"pendingConfirmations":[{"stepIndex":"3"}]})", "r1:3:h1" },
                std::pair {
                    R"({"pendingConfirmations":[{"stepIndex":3,"plan":{"v":2},"planHash":5}]})", "r1:3:5" },
                std::pair { R"({"pendingConfirmations":[{"stepIndex":3,"timestamp":"soon"}]})", "r1:3:h1" },
                std::pair { R"({"pendingConfirmations":[{"stepIndex":3,"timeoutMs":"5000"}]})", "r1:3:h1" },
                std::pair { R"({"pendingConfirmations":[{"stepIndex":3,"expiresAt":true}]})", "r1:3:h1" } })
            QTest::addRow("read %s", form)
                << QStringList() << step3 << QByteArray(form) << QStringList { QString::fromLatin1(id) }
                << QString::fromLatin1(id) << 1;
        // The event says h1 and the list says h2. The list is asked after the event arrived, so
        // its plan is the one queued, as r1:3:h2.
        QTest::newRow("runner's plan and hash win")
            << QStringList() << step3
            << QByteArray(R"({"pendingConfirmations":[{"stepIndex":3,"plan":{"v":2},"planHash":"h2"}]})")
            << QStringList { u"r1:3:h2"_qs } << u"r1:3:h2"_qs << 1;
        // The id before and after is the same, r1:3:h1, so the user has already been alerted to
        // this very plan and the count stays 0.
        QTest::newRow("same hash merges, no second alert")
            << QStringList { u"r1:3:h1"_qs } << step3
            << QByteArray(R"({"pendingConfirmations":[{"stepIndex":3}]})") << QStringList { u"r1:3:h1"_qs }
            << u"r1:3:h1"_qs << 0;
        // The old item leaves and the new one is appended, which turns [r1:3:h0, r2:1:x] into
        // [r2:1:x, r1:3:h1]. The new plan is presented although r2 now stands first in the queue.
        QTest::newRow("newer plan replaces and is presented")
            << QStringList { u"r1:3:h0"_qs, u"r2:1:x"_qs } << step3
            << QByteArray(R"({"pendingConfirmations":[{"stepIndex":3}]})")
            << QStringList { u"r2:1:x"_qs, u"r1:3:h1"_qs } << u"r1:3:h1"_qs << 1;
        // Neither the event nor the list brings a plan or hash, so nothing shows that the plan
        // changed. The item keeps h0 and no alert is sent.
        QTest::newRow("no plan only refreshes")
            << QStringList { u"r1:3:h0"_qs }
            << QByteArray(R"({"type":"ai_confirmation_required","runId":"r1","stepIndex":3,"payload":{}})")
            << QByteArray(R"({"pendingConfirmations":[{"stepIndex":3}]})") << QStringList { u"r1:3:h0"_qs }
            << u"r1:3:h0"_qs << 0;
        // An ending without a run id can't be matched to a run, so nothing is removed even though
        // the step index 3 matches an item.
        QTest::newRow("no run id") << QStringList { u"r1:3:h0"_qs }
                                   << QByteArray(R"({"type":"run_completed","stepIndex":3})") << QByteArray()
                                   << QStringList { u"r1:3:h0"_qs } << u"r1:3:h0"_qs << 0;
        // Only step 3 of the run leaves. It was the presented one, so presentation moves on to
        // r1:4:h without a new alert.
        QTest::newRow("step completed")
            << QStringList { u"r1:3:h0"_qs, u"r1:4:h"_qs }
            << QByteArray(R"({"type":"step_completed","runId":"r1","stepIndex":3})") << QByteArray()
            << QStringList { u"r1:4:h"_qs } << u"r1:4:h"_qs << 0;
        // The text "x" is no step number. Guessing a step or clearing the whole run could discard
        // an approval that is still needed, so the item stays.
        QTest::newRow("step failed without index")
            << QStringList { u"r1:3:h0"_qs }
            << QByteArray(R"({"type":"step_failed","runId":"r1","stepIndex":"x"})") << QByteArray()
            << QStringList { u"r1:3:h0"_qs } << u"r1:3:h0"_qs << 0;
        // The end of a run removes its items at every step, here 3 and 4, while the item of r2
        // stays and becomes the presented one.
        QTest::newRow("run ended") << QStringList { u"r1:3:h0"_qs, u"r2:1:x"_qs, u"r1:4:h"_qs }
                                   << QByteArray(R"({"type":"run_completed","runId":"r1"})") << QByteArray()
                                   << QStringList { u"r2:1:x"_qs } << u"r2:1:x"_qs << 0;
        // The start of a run isn't an ending: an item already queued for it has to survive the
        // event.
        QTest::newRow("run started") << QStringList { u"r1:3:h0"_qs }
                                     << QByteArray(R"({"type":"run_started","runId":"r1"})") << QByteArray()
                                     << QStringList { u"r1:3:h0"_qs } << u"r1:3:h0"_qs << 0;
    }
    void events()
    {
        QFETCH(QStringList, before);
        QFETCH(QByteArray, event);
        QFETCH(QByteArray, list);
        Test::ApprovalsFixture f;
        f.ready = false; // no recovery pass
        // An empty `list` column stands for a 500 reply. This differs from an empty array, which
        // would be a readable answer saying that no step waits.
        f.runner.route("GET", u"/api/runs/r1/pending-confirmations"_qs,
            list.isEmpty() ? FakeResponse::json("{}", 500) : FakeResponse::json(list));
        f.runner.route(
            "GET", u"/api/runs/r1"_qs, FakeResponse::json(R"({"id":"r1","workflowName":"Invoice sync"})"));
        WorkflowConfirmationCenter center;
        center.start(f);
        // The ids are planted in order, and the first one added becomes the presented item. They
        // are split at colons, so a run id or hash in the table can't contain one.
        for (const QString &id : before) {
            const QStringList parts = id.split(u':');
            center.add(item(parts[0], parts[1].toLongLong(), parts[2]));
        }
        handle(f, center, event);
        QTEST(ids(center), "after");
        // A list of the wrong shape is said.
        const bool wrongShape = QByteArray(QTest::currentDataTag()).startsWith("list {");
        // The rows with malformed lists are tagged "list " followed by the JSON itself, so their
        // tags start with "list {". The row "list fails: …" doesn't match that prefix, so a 500
        // reply is expected to queue the event's record without a notice.
        if (event.contains("ai_confirmation_required"))
            QCOMPARE(center.notice().has_value(), wrongShape);
        // Nothing presented and an empty text in the table count as equal here, so rows can write
        // `QString()` for "none".
        QTEST(center.presentedID().value_or(QString()), "presented");
        QTEST(int(f.alerts.size()), "announced");
        if (!f.alerts.isEmpty()) {
            QCOMPARE(f.alerts.first().title, u"Approve AI action?"_qs);
            // The body counts steps from one: step index 3 reads "step 4". The isolates U+2068 and
            // U+2069 enclose the inserted texts, so a name written right to left can't reorder the
            // sentence around it. Neither plan in the table names an action, yet the sentence
            // still reads whole with "act".
            QCOMPARE(TestSupport::withoutRunOrder(f.alerts.first().body),
                u"\u2068Invoice sync\u2069 wants to \u2068act\u2069 (step 4)."_qs);
            QCOMPARE(f.alerts.first().runId, std::optional(u"r1"_qs));
        }
    }

    // The notice names the workflow only from the record of the run asked for.
    void theNoticeNamesOnlyTheRunAskedFor_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QString>("name");
        QTest::newRow("the run") << QByteArray(R"({"id":"r1","workflowName":"Invoice sync"})")
                                 << u"Invoice sync"_qs;
        // The reply is well formed but describes r2. Using its name would attribute the request to
        // the wrong workflow, so the neutral wording is expected.
        QTest::newRow("another run") << QByteArray(R"({"id":"r2","workflowName":"Invoice sync"})")
                                     << u"A workflow"_qs;
        QTest::newRow("no id") << QByteArray(R"({"workflowName":"Invoice sync"})") << u"A workflow"_qs;
        // A number in the name is read as its text, as it is for a numeric plan hash, and doesn't
        // count as a missing name.
        QTest::newRow("a name of 5") << QByteArray(R"({"id":"r1","workflowName":5})") << u"5"_qs;
    }
    void theNoticeNamesOnlyTheRunAskedFor()
    {
        QFETCH(QByteArray, run);
        QFETCH(QString, name);
        Test::ApprovalsFixture f;
        f.ready = false;
        f.runner.route("GET", u"/api/runs/r1/pending-confirmations"_qs,
            FakeResponse::json(R"({"pendingConfirmations":[{"stepIndex":3}]})"));
        f.runner.route("GET", u"/api/runs/r1"_qs, FakeResponse::json(run));
        WorkflowConfirmationCenter center;
        center.start(f);
        handle(f, center,
            R"({"type":"ai_confirmation_required","runId":"r1","stepIndex":3,"payload":{"planHash":"h"}})");
        // The item is queued in every row, also when the run's record is unusable. The record
        // affects the wording and not whether the user is asked.
        QCOMPARE(ids(center), QStringList { u"r1:3:h"_qs });
        QCOMPARE(f.alerts.size(), 1);
        QCOMPARE(TestSupport::withoutRunOrder(f.alerts.first().body),
            u"\u2068"_qs + name + u"\u2069 wants to \u2068act\u2069 (step 4)."_qs);
    }

    // Events that arrive together through the stream are handled one after another: those behind
    // a confirmation request wait until it is settled.
    void aBurstFromTheStreamKeepsItsOrder()
    {
        Test::ApprovalsFixture f;
        f.runner.route("GET", u"/api/runs/r1/pending-confirmations"_qs,
            FakeResponse::json(R"({"pendingConfirmations":[{"stepIndex":3},{"stepIndex":4}]})"));
        f.runner.route(
            "GET", u"/api/runs/r1"_qs, FakeResponse::json(R"({"id":"r1","workflowName":"Invoice sync"})"));
        // The events must come through the connected stream here, as calling `handle()` directly
        // and waiting for it would impose the very order under test.
        QVERIFY(f.connectEvents());
        WorkflowConfirmationCenter center;
        center.start(f);
        f.settle();

        f.push(
            R"({"type":"ai_confirmation_required","runId":"r1","stepIndex":3,"payload":{"planHash":"h3"}})");
        for (int i = 0; i < 20; ++i)
            f.push(R"({"type":"step_progress","runId":"r1","stepIndex":3})");
        f.push(R"({"type":"step_completed","runId":"r1","stepIndex":3})");
        f.push(
            R"({"type":"ai_confirmation_required","runId":"r1","stepIndex":4,"payload":{"planHash":"h4"}})");
        // One request, 20 progress events, one completion and a second request make 23. The clock
        // hasn't been advanced since they were pushed, so the later events pile up behind the
        // first request before the loop lets it finish.
        QTRY_COMPARE(f.stream.eventCount(), 23);
        // The list keeps naming step 3. If its completion overtook the first request, it would
        // find nothing to remove, and r1:3:h3 would be queued afterwards and stay. The exact
        // comparison therefore proves the order.
        const auto shown = [&] { return ids(center) == QStringList { u"r1:4:h4"_qs }; };
        // Two requests have to be settled one after the other, so this loop allows 400 steps of
        // 50, twice as many as `handle()`.
        for (int i = 0; i < 400 && !shown(); ++i) {
            f.time.advance(50);
            f.settle();
        }
        QVERIFY(shown());
        // Two alerts show that step 3 was really queued and announced before its completion
        // removed it, and not skipped.
        QCOMPARE(f.alerts.size(), 2);
    }

    void presentationAndPuttingOff()
    {
        Test::ApprovalsFixture f;
        f.ready = false;
        WorkflowConfirmationCenter center;
        center.start(f);
        center.add(item(u"r1"_qs, 0, u"a"_qs));
        center.add(item(u"r2"_qs, 0, u"b"_qs));
        // Adding a second item doesn't take the presentation away from the first.
        QCOMPARE(center.presentedID(), std::optional(u"r1:0:a"_qs));
        center.decideLater(u"r1:0:a"_qs);
        QVERIFY(!center.presentedID()); // nothing else is presented by putting off
        // r3 has no item, so focusing it changes nothing; in particular it doesn't fall back to r1
        // or r2.
        center.focus(u"r3"_qs);
        QVERIFY(!center.presentedID());
        // Focusing a run brings back its item although it was put off, and clears the mark, which
        // the empty `deferred()` below confirms.
        center.focus(u"r1"_qs);
        QCOMPARE(center.presentedID(), std::optional(u"r1:0:a"_qs));
        QVERIFY(center.deferred().isEmpty());
        // An item can be put off without having been presented. r1 keeps the presentation until it
        // is removed.
        center.decideLater(u"r2:0:b"_qs);
        center.remove(u"r1:0:a"_qs);
        QVERIFY(!center.presentedID()); // the only other item is put off

        // A replaced plan is presented even when put off; a row without timestamp keeps `since`.
        const auto deferred = center.pending().first();
        // The row names step 0 with hash c and no timestamp, so the replacement has to take its
        // time from the item it replaces.
        const auto row = JSONDecoder::decode<WFPendingRow>(
            Test::json(R"({"stepIndex":0,"plan":{"v":9},"planHash":"c"})"));
        QVERIFY(row);
        // `deferred` is a copy, so its old `since` can still be compared after the queue's item
        // has been replaced. The id changes from r2:0:b to r2:0:c, so the put-off mark of the old
        // id must not hide the new plan.
        center.replacePlan(deferred, *row);
        QCOMPARE(ids(center), QStringList { u"r2:0:c"_qs });
        QCOMPARE(center.presentedID(), std::optional(u"r2:0:c"_qs));
        QCOMPARE(center.pending().first().since, deferred.since);
        QVERIFY(center.pending().first().replanned);
    }

    void recoveryFollowsReadinessAndActiveRuns()
    {
        Test::ApprovalsFixture f;
        f.ready = false;
        f.active = { u"r1"_qs, u"r2"_qs };
        f.runner.route("GET", u"/api/runs/r1/pending-confirmations"_qs,
            FakeResponse::json(R"({"pendingConfirmations":[{"stepIndex":0,"planHash":"p"}]})"));
        f.runner.route("GET", u"/api/runs/r2/pending-confirmations"_qs,
            FakeResponse::json(R"({"pendingConfirmations":{}})"));
        f.runner.route("GET", u"/api/runs/r1"_qs, FakeResponse::json(R"({"id":"r1","workflowName":"Flow"})"));
        WorkflowConfirmationCenter center;
        center.start(f);
        // r3 isn't among the active runs. It stays queued as long as the runner isn't ready, and
        // the first recovery pass removes it.
        center.add(item(u"r3"_qs, 0, u"z"_qs));
        f.settle();
        // Neither starting nor adding asks the runner anything before it is ready.
        QVERIFY(f.runner.requests().isEmpty());

        // A burst of readiness changes gives one pass: r3 dropped, then r1 and r2 asked in order.
        f.setReady(true);
        f.setReady(true);
        f.setActive(f.active);
        // The pass needs three requests: the list and the record of r1, then the list of r2. No
        // record of r2 is asked for, since its list yields no item to name.
        QTRY_COMPARE(f.runner.requestCount(), 3);
        // The wait above ends as soon as the count reaches 3. Settling gives a surplus second pass
        // time to show itself in the requests compared below.
        f.settle();
        QStringList asked;
        for (const auto &r : f.runner.requests())
            asked.append(QString::fromUtf8(r.rawPath));
        QCOMPARE(asked,
            QStringList({ u"/api/runs/r1/pending-confirmations"_qs, u"/api/runs/r1"_qs,
                u"/api/runs/r2/pending-confirmations"_qs }));
        // r2's list of the wrong shape adds nothing and is said.
        QCOMPARE(ids(center), QStringList({ u"r1:0:p"_qs }));
        QCOMPARE(center.notice(),
            std::optional(
                u"Couldn't check the steps waiting for approval: \u2068The runner's reply couldn't be read.\u2069"_qs));
        QCOMPARE(center.pending().first().workflowName, std::optional(Outside(u"Flow"_qs)));
        // A recovered step is announced like one that came by event. The unreadable list of r2
        // causes a notice but no alert.
        QCOMPARE(f.alerts.size(), 1);

        // Same watched text: no pass. A changed run list: one more.
        f.setActive(f.active);
        f.settle();
        QCOMPARE(f.runner.requestCount(), 3);
        // r1 is no longer active, so its item goes without a question to the runner. The fourth
        // request is the list of r2, which is still unreadable, and the queue ends empty.
        f.setActive({ u"r2"_qs });
        QTRY_COMPARE(f.runner.requestCount(), 4);
        QVERIFY(center.pending().isEmpty());
    }

    // The item checked has the plan {"a":2,"b":1} in every row. Where it has a runner hash, the
    // hashes decide; without one, the plans themselves are compared.
    void planCheck_data()
    {
        QTest::addColumn<QString>("itemHash"); // empty: no runner hash
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("kind");
        using K = PlanCheck::Kind;
        QTest::newRow("same runner hash")
            << u"h"_qs << QByteArray(R"([{"stepIndex":0,"planHash":"h"}])") << int(K::Current);
        QTest::newRow("other runner hash")
            << u"h"_qs << QByteArray(R"([{"stepIndex":0,"planHash":"g"}])") << int(K::Changed);
        // Plans are compared by content: {"b":1,"a":2} and {"a":2,"b":1} are the same plan, so the
        // order in which the runner writes keys can't look like a change.
        QTest::newRow("same plan, other key order")
            << QString() << QByteArray(R"([{"stepIndex":0,"plan":{"b":1,"a":2}}])") << int(K::Current);
        QTest::newRow("other plan") << QString() << QByteArray(R"([{"stepIndex":0,"plan":{"a":3}}])")
                                    << int(K::Changed);
        // Without a hash or a plan in the row there is no sign of a change, and the step is still
        // listed, so the plan counts as current.
        QTest::newRow("nothing to compare")
            << QString() << QByteArray(R"([{"stepIndex":0}])") << int(K::Current);
        QTest::newRow("step gone") << u"h"_qs << QByteArray(R"([{"stepIndex":1}])") << int(K::Gone);
        // A failed request must not be read as a missing step. `Gone` would drop an approval that
        // may still be waiting, while `Unknown` leaves that open.
        QTest::newRow("runner down") << u"h"_qs << QByteArray() << int(K::Unknown);
    }
    void planCheck()
    {
        QFETCH(QString, itemHash);
        QFETCH(QByteArray, list);
        Test::ApprovalsFixture f;
        f.ready = false;
        f.runner.route("GET", u"/api/runs/r1/pending-confirmations"_qs,
            list.isEmpty() ? FakeResponse::closeWithoutAnswer()
                           : FakeResponse::json("{\"pendingConfirmations\":" + list + "}"));
        WorkflowConfirmationCenter center;
        center.start(f);
        auto it = item(u"r1"_qs, 0, itemHash);
        it.setPlan(Test::json(R"({"a":2,"b":1})"), it.runnerPlanHash);
        const PlanCheck check = QCoro::waitFor(center.checkPlan(it));
        QTEST(int(check.kind), "kind");
    }

    // The item answered is step 2 with plan {"v":1}, with the runner hash h or with none. With a
    // hash, the answer is sent at once and the runner detects a changed plan; without one, the
    // center checks the pending list before it sends.
    void answers_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<bool>("runnerHash");
        QTest::addColumn<QByteArray>("check"); // the pending list; empty: the request fails
        QTest::addColumn<int>("status"); // of the answer; 0: unreachable
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("sent"); // the body; empty: nothing sent

        const QByteArray current = R"([{"stepIndex":2,"plan":{"v":1}}])";
        const QByteArray changed = R"([{"stepIndex":2,"plan":{"v":2},"planHash":"n"}])";
        const QString gone = WorkflowConfirmationCenter::noLongerWaiting();
        QTest::newRow("approve accepted")
            << true << true << QByteArray() << 200 << QByteArray("{}") << QStringList() << QString()
            << QString() << QByteArray(R"({"approved":true,"planHash":"h"})");
        // The reason passed is spaces and a newline. It counts as no reason, so the body has no
        // field for it.
        QTest::newRow("deny with a blank reason")
            << false << true << QByteArray() << 200 << QByteArray("{}") << QStringList() << QString()
            << QString() << QByteArray(R"({"approved":false,"planHash":"h"})");
        // The refusal carries the new row itself, so r1:2:h becomes r1:2:m without asking for the
        // list, which would fail in this row.
        QTest::newRow("plan changed with a pending row")
            << true << true << QByteArray() << 409
            << QByteArray(
                   R"({"code":"PLAN_CHANGED","pending":{"stepIndex":2,"plan":{"v":3},"planHash":"m"}})")
            << QStringList { u"r1:2:m"_qs } << QString() << QString()
            << QByteArray(R"({"approved":true,"planHash":"h"})");
        // The code in the body outweighs the status: a 404 with PLAN_CHANGED isn't a vanished
        // step. Its "pending" is unusable text, so the list is asked, and it supplies the plan
        // with hash n.
        QTest::newRow("404 plan changed, check finds the new plan")
            << true << true << changed << 404 << QByteArray(R"({"code":"PLAN_CHANGED","pending":"x"})")
            << QStringList { u"r1:2:n"_qs } << QString() << QString()
            << QByteArray(R"({"approved":true,"planHash":"h"})");
        // The plan is known to have changed but the new one can't be had. The old item stays
        // queued and the user gets an error, so the step isn't lost.
        QTest::newRow("plan changed, nothing found")
            << true << true << QByteArray() << 409 << QByteArray(R"({"code":"PLAN_CHANGED"})")
            << QStringList { u"r1:2:h"_qs } << QString()
            << WorkflowConfirmationCenter::planChangedError().text()
            << QByteArray(R"({"approved":true,"planHash":"h"})");
        QTest::newRow("404") << false << true << QByteArray() << 404 << QByteArray("{}") << QStringList()
                             << gone << QString() << QByteArray(R"({"approved":false,"planHash":"h"})");
        QTest::newRow("401") << true << true << QByteArray() << 401 << QByteArray("{}")
                             << QStringList { u"r1:2:h"_qs } << QString()
                             << u"Your runner session has expired. Sign in again."_qs
                             << QByteArray(R"({"approved":true,"planHash":"h"})");
        // "*" accepts any error text that isn't empty, since the wording of a connection failure
        // isn't fixed here.
        QTest::newRow("unreachable") << true << true << QByteArray() << 0 << QByteArray()
                                     << QStringList { u"r1:2:h"_qs } << QString() << u"*"_qs << QByteArray();
        // The list shows {"v":2} where the user saw {"v":1}. The approval would cover a plan never
        // shown, so nothing is sent and the new plan is queued instead.
        QTest::newRow("no runner hash, plan changed")
            << true << false << changed << 200 << QByteArray("{}") << QStringList { u"r1:2:n"_qs }
            << QString() << QString() << QByteArray();
        QTest::newRow("no runner hash, step gone")
            << true << false << QByteArray("[]") << 200 << QByteArray("{}") << QStringList() << gone
            << QString() << QByteArray();
        // A failed check doesn't block the answer. It goes out without a planHash, as there is
        // none to send.
        QTest::newRow("no runner hash, check fails: sent without hash")
            << true << false << QByteArray() << 200 << QByteArray("{}") << QStringList() << QString()
            << QString() << QByteArray(R"({"approved":true})");
        QTest::newRow("no runner hash, same plan")
            << true << false << current << 200 << QByteArray("{}") << QStringList() << QString() << QString()
            << QByteArray(R"({"approved":true})");
    }
    void answers()
    {
        QFETCH(bool, approve);
        QFETCH(bool, runnerHash);
        QFETCH(QByteArray, check);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        QFETCH(QByteArray, sent);
        Test::ApprovalsFixture f;
        f.ready = false;
        f.runner.route("GET", u"/api/runs/r1/pending-confirmations"_qs,
            check.isEmpty() ? FakeResponse::json("{}", 500)
                            : FakeResponse::json("{\"pendingConfirmations\":" + check + "}"));
        f.runner.route("POST", u"/api/runs/r1/confirm/2"_qs, FakeResponse::json(reply, status));
        WorkflowConfirmationCenter center;
        center.start(f);
        auto it = item(u"r1"_qs, 2, runnerHash ? u"h"_qs : QString());
        it.setPlan(Test::json(R"({"v":1})"), it.runnerPlanHash);
        // The item has to be queued before it is answered: an answer for an item that isn't queued
        // sends nothing.
        center.add(it);
        if (status == 0)
            f.runner.close(); // the runner is gone

        std::optional<ShownText> shown;
        bool done = false;
        QCoro::Task<> task = keepError(center.answer(it, approve, u"  \n"_qs), &shown, &done);
        // The answer is marked as under way as soon as the call returns, before any reply. This
        // mark is what stops the second answer below.
        QVERIFY(center.isAnswering(it.id()));
        // A second answer for the same item while the first is in flight sends nothing.
        QCoro::Task<> second = keepError(center.answer(it, true, QString()), &shown, &done);
        // Both tasks share `done`, so the second one alone may set it. The wait for
        // `isAnswering()` below is what covers the first answer. `keepError` writes `shown` only
        // for an error, so an ending without one can't erase the other's.
        QTRY_VERIFY(done);
        f.settle();
        QTRY_VERIFY(!center.isAnswering(it.id()));

        QTEST(ids(center), "after");
        QTEST(center.notice().value_or(ShownText()).text(), "notice");
        if (error == u"*")
            QVERIFY(shown && !shown->isEmpty());
        else
            QCOMPARE(shown.value_or(ShownText()), error);
        const qsizetype posts = f.count("POST", "/api/runs/r1/confirm/2");
        QCOMPARE(posts, sent.isEmpty() ? 0 : 1);
        for (const auto &request : f.runner.requests()) {
            // Bodies are compared as parsed JSON, so the order of keys and the spacing don't
            // matter.
            if (request.method == "POST")
                QCOMPARE(Test::json(request.body), Test::json(sent));
        }
        // A different id at the front means that the plan was replaced, for example r1:2:h by
        // r1:2:m. Such an item must be marked as replanned and presented, so that the user decides
        // again on what is new.
        if (!center.pending().isEmpty() && center.pending().first().id() != it.id()) {
            QVERIFY(center.pending().first().replanned);
            QCOMPARE(center.presentedID(), std::optional(center.pending().first().id()));
        }
        // The sum counts a failed answer, a failed check before sending, and a failed check after
        // a refusal. "Plan changed, nothing found" gives 1 + 0 + 1 = 2; "no runner hash, check
        // fails" gives 0 + 1 + 0 = 1. A refusal that brings its own row gives 1, as no list is
        // asked.
        QCOMPARE(f.failures.size(),
            qsizetype(status >= 400 || status == 0 ? 1 : 0) + (check.isEmpty() && !runnerHash ? 1 : 0)
                + (check.isEmpty() && status == 409 && error == WorkflowConfirmationCenter::planChangedError()
                        ? 1
                        : 0));
    }

    void listSentBeforeAnAnswerDoesNotBringItBack()
    {
        Test::ApprovalsFixture f;
        f.ready = false;
        f.active = { u"r1"_qs };
        f.runner.route("GET", u"/api/runs/r1/pending-confirmations"_qs, FakeResponse::held());
        f.runner.route("GET", u"/api/runs/r1"_qs, FakeResponse::json(R"({"id":"r1","workflowName":"Flow"})"));
        f.runner.route("POST", u"/api/runs/r1/confirm/2"_qs, FakeResponse::json("{}"));
        WorkflowConfirmationCenter center;
        center.start(f);
        // The hash matters: without it, `answer()` would first ask for the pending list, whose
        // reply is held back, and the wait below wouldn't end.
        const auto it = item(u"r1"_qs, 2, u"h"_qs);
        center.add(it);

        // Recovery asks for the run's list; the item is approved before the list arrives.
        f.setReady(true);
        // The list request must have reached the runner before the answer is sent; otherwise the
        // test wouldn't produce the overlap it is about.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QVERIFY(!QCoro::waitFor(center.answer(it, true, QString())));
        QVERIFY(center.pending().isEmpty());
        // The late reply still names step 2, as it describes the time before the approval, and
        // adds step 3, which is new.
        QVERIFY(f.runner.release(0,
            FakeResponse::json(
                R"({"pendingConfirmations":[{"stepIndex":2,"planHash":"h"},{"stepIndex":3,"planHash":"k"}]})")));
        QTRY_COMPARE(ids(center), QStringList({ u"r1:3:k"_qs }));
        // A second look after settling catches step 2 if it is brought back later than step 3.
        f.settle();
        QCOMPARE(ids(center), QStringList({ u"r1:3:k"_qs }));
        QCOMPARE(f.alerts.size(), 1);
    }

    void answerForAnItemNoLongerQueuedSendsNothing()
    {
        Test::ApprovalsFixture f;
        f.ready = false;
        WorkflowConfirmationCenter center;
        center.start(f);
        const auto it = item(u"r1"_qs, 0, u"h"_qs);
        center.add(it);
        // The caller still holds its copy `it`, like a window that is open while the run ends.
        center.removeRun(u"r1"_qs);
        const auto shown = QCoro::waitFor(center.answer(it, true, QString()));
        // The late answer isn't an error to the user either: it ends silently, without a request.
        QVERIFY(!shown);
        QCOMPARE(f.runner.requestCount(), 0);
    }
};

namespace {

// The task is taken by value, so it lives in this coroutine's frame until it has finished. `done`
// must outlive the returned task.
QCoro::Task<> markDone(QCoro::Task<> task, bool *done)
{
    co_await std::move(task);
    *done = true;
}

QCoro::Task<> keepError(
    QCoro::Task<std::optional<ShownText>> task, std::optional<ShownText> *error, bool *done)
{
    auto result = co_await std::move(task);
    if (result)
        *error = result;
    *done = true;
}

WFPendingConfirmation item(const QString &runId, qint64 step, const QString &hash)
{
    WFPendingConfirmation it;
    it.runId = runId;
    it.stepIndex = step;
    // Left unset, the hash is absent rather than an empty text.
    if (!hash.isEmpty())
        it.runnerPlanHash = hash;
    // The time comes from a new manual clock, so it depends neither on the wall clock nor on how
    // far a fixture's clock has been advanced.
    it.since = Test::ManualClock().now();
    return it;
}

// The ids keep the order of the queue, so comparing the lists also checks the order of the items.
QStringList ids(const WorkflowConfirmationCenter &center)
{
    QStringList out;
    for (const auto &it : center.pending())
        out.append(it.id());
    return out;
}

} // namespace

// The class with Q_OBJECT is declared in a .cpp, so its generated meta-object code has to be
// included here; the slots couldn't be found and run without it.
PELORIN_TEST(tst_WorkflowConfirmationCenter)
#include "tst_WorkflowConfirmationCenter.moc"
