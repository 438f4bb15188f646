// The relay stores against a scripted relay: live follow as an event log on a manual clock, paging,
// optimistic triage chains, answers and commands followed to their end, the catalogue, the artifact
// cache and the transient-error test.
#include "JsonFixture.h"
#include "ManualClock.h"
#include "TestRegistry.h"

#include "PelorinKit/Relay/ActionStores.h"
#include "PelorinKit/Relay/FindingStores.h"
#include "PelorinKit/Relay/RunHistoryStores.h"
#include "PelorinKit/Relay/RunnerArtifactCache.h"
#include "PelorinKit/Relay/RunnerLiveStore.h"
#include "PelorinKit/Relay/TransientErrors.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Relay;
using namespace Qt::StringLiterals;

namespace {

// Replies of one endpoint: scripted in order (the last one repeats), or held until the test answers.
template<class T> struct RelayScript
{
    // Taken from the front. With two replies A and B, the first call gets A and later calls get B,
    // since the last entry is never removed. An empty list yields a server error 500 "unscripted",
    // so a test that forgets to script an endpoint sees that text.
    QList<std::expected<T, CloudError>> replies;
    // Read after the call's zero-length sleep, not when the call is made, so a test has to leave
    // it alone until its pending calls have passed that point.
    bool hold = false;
    // One writer per held call, in the order the calls reached the hold. Answered writers stay in
    // the list, so indexes are stable and the size counts holds so far, not calls still waiting.
    QList<typename AsyncQueue<std::expected<T, CloudError>>::Writer> held;
    QList<CancellationToken> heldTokens;
    // Counted before the first suspension, so it includes calls that are still on their way to a
    // reply or a hold.
    int calls = 0;

    // Answers the held call with this zero-based index, running the event loop until the call has
    // arrived. Index 1 needs two holds. The outcome of the wait is ignored, so pass only an index
    // whose call has been made with hold set; otherwise the lookup below is out of range.
    void answerHeld(int index, std::expected<T, CloudError> reply)
    {
        // The call reaches its hold on a later turn.
        [[maybe_unused]] const bool reached = QTest::qWaitFor([this, index] { return held.size() > index; });
        held.at(index).push(std::move(reply));
    }
};

// The script is taken by reference and used after suspensions, so it has to outlive the task. The
// tests declare the fake API before the tasks for that reason. The token is a copy and lives in
// the coroutine.
template<class T> CloudTask<T> relayScripted(RelayScript<T> &script, CancellationToken cancel)
{
    ++script.calls;
    // Like the network, a reply always comes on a later turn.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Decided once per call: clearing hold later doesn't release a call that is already waiting
    // below.
    if (!script.hold) {
        if (script.replies.isEmpty())
            co_return std::unexpected(CloudError::server(500, u"unscripted"_s));
        // A named copy for co_return: see Gcc12Coroutines.h.
        std::expected<T, CloudError> reply = script.replies.first();
        if (script.replies.size() > 1)
            script.replies.removeFirst();
        co_return reply;
    }
    // Room for one entry is enough, as a held call takes a single answer and then ends.
    AsyncQueue<std::expected<T, CloudError>> answer(1);
    script.held.append(answer.writer());
    script.heldTokens.append(cancel);
    std::optional<std::expected<T, CloudError>> reply = co_await answer.next(cancel);
    // An empty optional means the wait ended without an answer. It is turned into the relay's
    // cancellation error, so a store sees a held call that was cancelled as a failed reply and not
    // as a hang.
    std::expected<T, CloudError> value
        = reply ? std::move(*reply) : std::expected<T, CloudError>(std::unexpected(relayCancellation()));
    co_return value;
}

// Gives each scripted endpoint its own RelayScript and ignores most arguments: one script answers
// for whatever id or kind is asked. Only the arguments that tests check, the paging cursor and the
// triage patch, are recorded.
class FakeRunnerAPI final : public RunnerAPI
{
public:
    RelayScript<QList<RunnerAgent>> agents;
    RelayScript<LiveSnapshot> live;
    RelayScript<RunnerPage<RunSummary>> runs;
    RelayScript<RunDetail> run;
    RelayScript<QList<RunnerProject>> projects;
    RelayScript<QList<RunnerWorkflow>> workflows;
    RelayScript<RunnerPage<RunnerFinding>> findings;
    RelayScript<RunnerFindingDetail> findingDetail;
    RelayScript<RunnerFinding> update;
    RelayScript<FindingComment> comment;
    // Shared by answerPrompt and sendRunnerCommand, so its call count covers both ways of creating
    // a job.
    RelayScript<RunnerJobTicket> ticket;
    RelayScript<RunnerJobStatus> status;
    RelayScript<ArtifactFetch> artifact;
    // One writer per opened stream, oldest first. The size is how the live tests count
    // connections, and pushing to the last writer drives the current one.
    QList<LiveStream::Writer> streams;
    // Recorded when the call is made, before any reply, so a test can check a patch while its
    // answer is still held.
    QList<FindingTriagePatch> patches;
    QList<std::optional<QString>> cursors;
    QList<LiveStream::Event> (*streamScript)(int) = nullptr;

    CloudTask<QList<RunnerAgent>> runnerAgents(CancellationToken c = {}) override
    {
        return relayScripted(agents, c);
    }
    CloudTask<LiveSnapshot> runnerLive(CancellationToken c = {}) override { return relayScripted(live, c); }
    // The writer is kept before the stream is handed out, so a test can push events into a stream
    // that the store already owns. Nothing arrives by itself.
    LiveStream runnerLiveStream() override
    {
        LiveStream stream;
        streams.append(stream.writer());
        return stream;
    }
    CloudTask<RunnerPage<RunSummary>> runnerRuns(std::optional<RunKind>, std::optional<QString>,
        std::optional<QString> cursor, qint64, CancellationToken c = {}) override
    {
        cursors.append(cursor);
        return relayScripted(runs, c);
    }
    CloudTask<RunDetail> runnerRun(RunKind, QString, CancellationToken c = {}) override
    {
        return relayScripted(run, c);
    }
    CloudTask<QList<RunnerProject>> runnerProjects(RunKind, CancellationToken c = {}) override
    {
        return relayScripted(projects, c);
    }
    CloudTask<QList<RunnerWorkflow>> runnerWorkflows(CancellationToken c = {}) override
    {
        return relayScripted(workflows, c);
    }
    CloudTask<RunnerPage<RunnerFinding>> runnerFindings(
        FindingQuery, std::optional<QString>, qint64, CancellationToken c = {}) override
    {
        return relayScripted(findings, c);
    }
    CloudTask<RunnerFindingDetail> runnerFinding(QString, CancellationToken c = {}) override
    {
        return relayScripted(findingDetail, c);
    }
    CloudTask<RunnerFinding> updateFinding(
        QString, FindingTriagePatch patch, CancellationToken c = {}) override
    {
        patches.append(patch);
        return relayScripted(update, c);
    }
    CloudTask<QList<FindingComment>> findingComments(QString, CancellationToken = {}) override
    {
        // The lambda coroutine captures nothing, so it doesn't matter that the lambda object is
        // gone once this statement ends. A capture here would dangle if the coroutine suspended.
        // Unlike a scripted reply, this one is ready without a later turn.
        return []() -> CloudTask<QList<FindingComment>> { co_return QList<FindingComment>(); }();
    }
    CloudTask<FindingComment> addFindingComment(QString, QString, CancellationToken c = {}) override
    {
        return relayScripted(comment, c);
    }
    CloudTask<RunPrompt> runnerPrompt(QString, CancellationToken = {}) override
    {
        return []() -> CloudTask<RunPrompt> { co_return std::unexpected(CloudError::server(404, {})); }();
    }
    CloudTask<RunnerJobTicket> answerPrompt(QString, PromptAnswer, CancellationToken c = {}) override
    {
        return relayScripted(ticket, c);
    }
    CloudTask<RunnerJobTicket> sendRunnerCommand(
        RunnerCall, std::optional<QString>, CancellationToken c = {}) override
    {
        return relayScripted(ticket, c);
    }
    CloudTask<RunnerJobStatus> runnerCommandStatus(QString, CancellationToken c = {}) override
    {
        return relayScripted(status, c);
    }
    CloudTask<ArtifactFetch> runnerArtifact(RunArtifact, ArtifactVariant, CancellationToken c = {}) override
    {
        return relayScripted(artifact, c);
    }
    CloudTask<QString> registerPushDevice(PushDeviceRegistration, CancellationToken = {}) override
    {
        return []() -> CloudTask<QString> { co_return u"d"_s; }();
    }
    CloudTask<void> removePushDevice(QString, CancellationToken = {}) override
    {
        return []() -> CloudTask<void> { co_return std::expected<void, CloudError>(); }();
    }
};

// The error handler given to the stores. It puts the status in the text, so a test can tell that
// an error went through the handler and not through a store's own wording, and which error it was.
ShownText failed(const CloudError &error)
{
    return ShownText::ours(u"failed "_s + QString::number(error.status()));
}

// Sets just the three keys the triage tests depend on. The rest is left to the decoder, which the
// tests see as unconfirmed with 0 upvotes. The result is dereferenced unchecked, so the JSON must
// stay decodable.
RunnerFinding relayFinding(const QString &id, qint64 version, const QString &status = u"open"_s)
{
    return *RunnerFinding::decode(JSONValue::object({ { u"id"_s, JSONValue(id) },
        { u"version"_s, JSONValue(version) }, { u"workflowStatus"_s, JSONValue(status) } }));
}

// The prompt is p1 whatever the run, so two snapshots with different run ids differ in their runs
// but not in their prompts. The id is pasted into the JSON unescaped and must not contain quotes
// or backslashes.
LiveSnapshot relaySnapshotOf(const QString &runId)
{
    return *LiveSnapshot::decode(Test::json("{\"runs\":[{\"runKind\":\"workflow\",\"runId\":\""
        + runId.toUtf8() + "\"}],\"prompts\":[{\"id\":\"p1\",\"kind\":\"2fa\"}]}"));
}

RunnerJobStatus relayJob(const QByteArray &json)
{
    return *RunnerJobStatus::decode(Test::json(json));
}

// Runs the event loop until the task ends and drops its result. Where the result matters, the
// tests call QCoro::waitFor themselves. The task is taken by reference, so it stays owned by the
// test's local variable.
template<class T> void relayFinish(QCoro::Task<T> &task)
{
    QCoro::waitFor(task);
}

} // namespace

// Qt Test runs each private slot as a test, except that commands_data supplies the rows for
// commands. The class has no fields, so nothing carries over between tests: each builds the clock,
// fake API and store it needs.
class tst_RelayStores : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The values fit a ceiling of 1 s that doubles per attempt up to 30 s, of which the random
    // number picks a point in the upper half. Attempt 3 has a ceiling of 4 s, so random 0 gives 2
    // s; attempt 6 would reach 32 s, is capped at 30 s and gives 15 s. Attempt 0 counts like
    // attempt 1.
    void reconnectDelays()
    {
        using std::chrono::milliseconds;
        QCOMPARE(RunnerLiveStore::reconnectDelay(0, 0), milliseconds(500));
        QCOMPARE(RunnerLiveStore::reconnectDelay(1, 1), milliseconds(1000));
        QCOMPARE(RunnerLiveStore::reconnectDelay(3, 0), milliseconds(2000));
        QCOMPARE(RunnerLiveStore::reconnectDelay(6, 0), milliseconds(15000));
        QCOMPARE(RunnerLiveStore::reconnectDelay(100, 1), milliseconds(30000));
        // Random numbers outside 0 to 1 are clamped: for attempt 2, -1 gives the lower end, 1 s,
        // and 7 gives the full 2 s.
        QCOMPARE(RunnerLiveStore::reconnectDelay(2, -1), milliseconds(1000));
        QCOMPARE(RunnerLiveStore::reconnectDelay(2, 7), milliseconds(2000));
    }

    void liveApplyAndAnswered()
    {
        Test::ManualClock clock;
        Test::FixedRandom random(0);
        RunnerLiveStore store(clock, random);
        LiveSnapshot snapshot = relaySnapshotOf(u"w1"_s);
        // Expired by one second. Such a prompt is no longer pending but can still be looked up by
        // id, as the two checks below show.
        snapshot.prompts.first().expiresAt = clock.now().addSecs(-1);
        store.apply(snapshot);
        QVERIFY(store.pendingPrompts().isEmpty());
        QVERIFY(store.prompt(u"p1"_s));
        store.apply(relaySnapshotOf(u"w1"_s));
        store.markAnswered(u"p1"_s);
        QVERIFY(store.pendingPrompts().isEmpty());
        // The relay may still list a prompt that was just answered here. The answered mark has to
        // survive such a snapshot, or the prompt would pop up again.
        store.apply(relaySnapshotOf(u"w1"_s));
        QVERIFY(store.pendingPrompts().isEmpty());
        // A snapshot without the prompt clears its answered mark. When p1 is listed again
        // afterwards, it counts as a new question and is pending.
        LiveSnapshot without = relaySnapshotOf(u"w1"_s);
        without.prompts.clear();
        store.apply(without);
        store.apply(relaySnapshotOf(u"w1"_s));
        QCOMPARE(store.pendingPrompts().size(), 1);

        // An identical snapshot tells only the time and the answered set.
        QSignalSpy runs(&store, &RunnerLiveStore::runsChanged);
        QSignalSpy prompts(&store, &RunnerLiveStore::promptsChanged);
        QSignalSpy loadedAt(&store, &RunnerLiveStore::loadedAtChanged);
        QSignalSpy answered(&store, &RunnerLiveStore::answeredChanged);
        // Moves the clock so that the load time really differs from the previous one.
        clock.advance(5000);
        store.apply(relaySnapshotOf(u"w1"_s));
        QCOMPARE(runs.count(), 0);
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(loadedAt.count(), 1);
        QCOMPARE(answered.count(), 1);

        LiveRun run = store.runs().first();
        // The JSON gave this run no update time, and it isn't taken for offline. With a time, the
        // limit is exclusive: 46 s of silence is offline, exactly 45 s is not.
        QVERIFY(!store.isOffline(run, clock.now()));
        run.updatedAt = clock.now().addSecs(-46);
        QVERIFY(store.isOffline(run, clock.now()));
        run.updatedAt = clock.now().addSecs(-45);
        QVERIFY(!store.isOffline(run, clock.now()));
    }

    void liveFollowEventLog()
    {
        Test::ManualClock clock;
        Test::FixedRandom random(0);
        FakeRunnerAPI api;
        api.live.replies = { relaySnapshotOf(u"w1"_s) };
        api.agents.replies = { QList<RunnerAgent>() };
        RunnerLiveStore store(clock, random);
        CancellationSource stop;
        auto following = store.follow(api, failed, stop.token());
        // Replies come on later turns, so progress is polled for. By the time the first stream
        // opens, one snapshot has been fetched.
        QTRY_COMPARE(api.streams.size(), 1);
        QCOMPARE(api.live.calls, 1);

        // A short healthy connection: back-off of 0.5 s (random 0), then a new stream.
        api.streams.at(0).push(LiveStream::Event::of(relaySnapshotOf(u"w2"_s)));
        QTRY_VERIFY(store.isStreaming());
        clock.advance(3000);
        api.streams.at(0).push(LiveStream::Event::finished());
        QTRY_VERIFY(!store.isStreaming());
        // One millisecond short of the 500 ms back-off no second stream may exist; the next
        // millisecond opens it. This pins the delay from both sides.
        clock.advance(499);
        QCOMPARE(api.streams.size(), 1);
        clock.advance(1);
        QTRY_COMPARE(api.streams.size(), 2);

        // Empty connections: 1 poll, stream, 1 poll, stream, then 12 polls before the next stream.
        const int livesBefore = api.live.calls;
        // Two streams exist at this point, so the phases end with 3, 4 and 5. Each stream is
        // finished before it delivers a snapshot, which makes it an empty connection, and after
        // the third in a row the store polls for 12 times 5 s, a minute, before it tries again.
        for (int phase = 0; phase < 3; ++phase) {
            api.streams.last().push(LiveStream::Event::finished());
            const int polls = phase == 2 ? 12 : 1;
            for (int i = 0; i < polls; ++i)
                clock.advance(5000);
            QTRY_COMPARE(api.streams.size(), 3 + phase);
        }
        // 1 + 1 + 12 polls. An exact count also shows that opening a stream after polling adds no
        // fetch of its own.
        QCOMPARE(api.live.calls - livesBefore, 14);

        // An unauthorised stream ends follow with the handler's text.
        api.streams.last().push(LiveStream::Event::failed(CloudError::unauthorized()));
        // The stop token is never cancelled in this test, so this returns only because follow
        // gives up by itself. The handler prints status 0 for an unauthorised error.
        relayFinish(following);
        QCOMPARE(store.error(), u"failed 0"_s);
        QVERIFY(!store.isStreaming());
    }

    void liveFollowCancelledWhileWaiting()
    {
        Test::ManualClock clock;
        Test::FixedRandom random(0);
        FakeRunnerAPI api;
        api.live.replies = { relaySnapshotOf(u"w1"_s) };
        api.agents.replies = { QList<RunnerAgent>() };
        RunnerLiveStore store(clock, random);
        CancellationSource stop;
        auto following = store.follow(api, failed, stop.token());
        QTRY_COMPARE(api.streams.size(), 1);
        // An empty connection puts follow into its polling wait, where the cancellation is to
        // reach it.
        api.streams.at(0).push(LiveStream::Event::finished());
        QTRY_VERIFY(clock.pendingTimers() >= 2); // the poll and the computers' refresh
        // The manual clock isn't advanced after this, so no timer can fire. If cancelling didn't
        // wake the wait, finishing the task would hang.
        stop.cancel();
        relayFinish(following);
        QVERIFY(!store.isStreaming());
    }

    void historyPages()
    {
        FakeRunnerAPI api;
        const auto page
            = [](const QByteArray &json) { return *decodeRunnerPage<RunSummary>(Test::json(json)); };
        // Run b is on both pages, as happens when a new run shifts the list between two requests.
        // The store has to drop the repeat, so 2 + 2 rows make 3.
        api.runs.replies = {
            page(R"({"runs":[{"kind":"workflow","id":"a"},{"kind":"workflow","id":"b"}],"nextCursor":"c"})"),
            page(R"({"runs":[{"kind":"workflow","id":"b"},{"kind":"workflow","id":"c"}]})")
        };
        RunHistoryStore store(RunKind::Workflow);
        // Without a loaded page there is no cursor to continue from, so this must end without
        // asking the relay.
        auto more = store.loadMore(api, failed);
        relayFinish(more);
        QCOMPARE(api.runs.calls, 0);
        auto load = store.load(api, failed);
        relayFinish(load);
        auto next = store.loadMore(api, failed);
        relayFinish(next);
        QCOMPARE(store.runs()->size(), 3);
        QCOMPARE(store.nextCursor(), std::nullopt);
        QCOMPARE(api.cursors.last(), u"c"_s);

        // A page for a kind left meanwhile is dropped; isLoading still ends.
        api.runs.hold = true;
        auto stale = store.load(api, failed);
        QVERIFY(store.isLoading());
        // The held call is never answered, so the load can end only if changing the kind cancels
        // it. The rows already shown stay, and the cancellation isn't reported as an error.
        store.setKind(RunKind::AppTest);
        relayFinish(stale);
        QVERIFY(!store.isLoading());
        QCOMPARE(store.runs()->size(), 3);
        QCOMPARE(store.error(), std::nullopt);
    }

    void runDetail()
    {
        FakeRunnerAPI api;
        // A 404 has its own text for a run that isn't there yet, so the caller's handler must not
        // be asked. The counter proves that it wasn't.
        api.run.replies = { std::unexpected(CloudError::server(404, u"x"_s)) };
        RunDetailStore store(RunKind::BetaTest, u"b1"_s);
        int handled = 0;
        auto load = store.load(api, [&handled](const CloudError &) {
            ++handled;
            return ShownText::ours(u"handled"_s);
        });
        relayFinish(load);
        QCOMPARE(store.error(), u"This run hasn't synced to Pelorin Cloud yet."_s);
        QCOMPARE(handled, 0);
    }

    void triageChains()
    {
        FakeRunnerAPI api;
        api.findings.replies = { RunnerPage<RunnerFinding> { { relayFinding(u"f"_s, 1) }, std::nullopt } };
        FindingsStore store;
        auto load = store.load(api, failed);
        relayFinish(load);

        // Two quick changes: the second leaves after the first's answer, against its version.
        api.update.hold = true;
        FindingTriagePatch confirm;
        confirm.confirmed = true;
        FindingTriagePatch vote;
        vote.upvotes = 3;
        // Both changes show in the row at once, before the relay has answered either. Only the
        // first request is sent; the second waits in the finding's chain.
        auto first = store.triage(u"f"_s, confirm, api, failed);
        auto second = store.triage(u"f"_s, vote, api, failed);
        QVERIFY(store.finding(u"f"_s)->confirmed);
        QCOMPARE(store.finding(u"f"_s)->upvotes, 3);
        QTRY_COMPARE(api.update.held.size(), 1);
        // The test left the expected version unset; the store fills it in from the row when the
        // request leaves, not when triage is called. That is why the second patch carries version
        // 2 below.
        QCOMPARE(api.patches.at(0).expectedVersion, 1);
        RunnerFinding answered = relayFinding(u"f"_s, 2);
        answered.confirmed = true;
        api.update.answerHeld(0, answered);
        QTRY_COMPARE(api.update.held.size(), 2);
        QCOMPARE(api.patches.at(1).expectedVersion, 2);
        QCOMPARE(QCoro::waitFor(first), std::nullopt);
        // The second fails: only it rolls back.
        api.update.answerHeld(1, std::unexpected(CloudError::server(500, u"no"_s)));
        QCOMPARE(QCoro::waitFor(second), u"failed 500"_s);
        QVERIFY(store.finding(u"f"_s)->confirmed);
        // The first change is part of the relay's answer and stays. Only the vote is undone, back
        // from 3 to 0.
        QCOMPARE(store.finding(u"f"_s)->upvotes, 0);

        // A conflict reloads and says so.
        api.update.hold = false;
        // The conflict triggers a reload, so the findings script needs the newer row as well.
        // Version 9 in the list shows that the reload took place.
        api.update.replies = { std::unexpected(CloudError::server(409, u"stale"_s)) };
        api.findings.replies = { RunnerPage<RunnerFinding> { { relayFinding(u"f"_s, 9) }, std::nullopt } };
        auto conflict = store.triage(u"f"_s, vote, api, failed);
        QCOMPARE(QCoro::waitFor(conflict), FindingsStore::conflictMessage());
        QCOMPARE(store.finding(u"f"_s)->version, 9);

        // Resolving under the open filter removes the row once the relay accepts it.
        api.update.replies = { relayFinding(u"f"_s, 10, u"resolved"_s) };
        // Sets nothing but the workflow status. The accepted row no longer matches the store's
        // default filter, so it leaves the list.
        FindingTriagePatch resolve(std::nullopt, std::nullopt, false, FindingWorkflowStatus::Resolved,
            std::nullopt, false, std::nullopt, std::nullopt, std::nullopt);
        auto resolved = store.triage(u"f"_s, resolve, api, failed);
        QCOMPARE(QCoro::waitFor(resolved), std::nullopt);
        QVERIFY(store.findings()->isEmpty());
        // The row is gone by now. Triage of a finding that isn't listed ends quietly with no
        // message.
        auto missing = store.triage(u"f"_s, resolve, api, failed);
        QCOMPARE(QCoro::waitFor(missing), std::nullopt);
    }

    void findingDetail()
    {
        FakeRunnerAPI api;
        FindingDetailStore store(relayFinding(u"f"_s, 1));
        RunnerFindingDetail detail;
        detail.finding = relayFinding(u"f"_s, 1);
        // Given out of order on purpose: the store sorts oldest first and puts a comment without a
        // date ahead of the dated ones.
        detail.comments = { *FindingComment::decode(Test::json(R"({"id":"new","createdAt":20})")),
            *FindingComment::decode(Test::json(R"({"id":"old","createdAt":10})")),
            *FindingComment::decode(Test::json(R"({"id":"undated"})")) };
        api.findingDetail.replies = { detail };
        auto load = store.load(api, failed);
        relayFinish(load);
        QCOMPARE(store.comments()->at(0).id, u"undated"_s);
        QCOMPARE(store.comments()->at(2).id, u"new"_s);

        api.update.hold = true;
        FindingTriagePatch confirm;
        confirm.confirmed = true;
        auto triage = store.triage(confirm, api, failed);
        QVERIFY(store.finding().confirmed);
        QVERIFY(store.isSaving());
        // After a failure the whole finding must equal the original, not just the changed field,
        // and saving has to end.
        api.update.answerHeld(0, std::unexpected(CloudError::server(500, {})));
        QCOMPARE(QCoro::waitFor(triage), u"failed 500"_s);
        QCOMPARE(store.finding(), relayFinding(u"f"_s, 1));
        QVERIFY(!store.isSaving());

        // Only white space, so nothing is posted and no error is shown.
        auto blank = store.addComment(u" \n "_s, api, failed);
        QCOMPARE(QCoro::waitFor(blank), std::nullopt);
        QCOMPARE(api.comment.calls, 0);
    }

    void promptAnswers()
    {
        Test::ManualClock clock;
        FakeRunnerAPI api;
        PromptAnswerStore store(clock);
        RunPrompt prompt = *RunPrompt::decode(Test::json(R"({"id":"p","kind":"2fa"})"));
        // Expiry is inclusive: a prompt that expires exactly now is already too late, and no
        // answer is posted for it.
        prompt.expiresAt = clock.now();
        auto expired = store.answer(prompt, PromptAnswer::code(u"1"_s), api, failed);
        relayFinish(expired);
        QCOMPARE(store.phase().kind, PromptAnswerStore::Phase::Kind::Expired);
        QCOMPARE(api.ticket.calls, 0);

        store.reset();
        prompt.expiresAt.reset();
        api.ticket.replies = { RunnerJobTicket { u"j"_s, std::nullopt, std::nullopt } };
        // The answer is accepted but the check on its job fails. The store keeps these apart,
        // because posting again after an accepted answer would send it twice.
        api.status.replies = { std::unexpected(CloudError::server(502, {})) };
        auto first = store.answer(prompt, PromptAnswer::code(u"1"_s), api, failed);
        relayFinish(first);
        // The handler's text sits between Unicode directional isolates, U+2068 and U+2069, so that
        // its writing direction can't disturb the sentence around it. The comparison has to
        // include them.
        QCOMPARE(store.phase().message,
            u"Your answer reached Pelorin Cloud, but checking on your computer failed: \u2068failed "
            u"502\u2069 Tap "
            u"Check Again."_s);
        QVERIFY(store.hasAcceptedAnswer());
        // Check Again follows the same job; nothing is posted twice.
        api.status.replies = { relayJob(R"({"status":"done"})") };
        auto again = store.answer(prompt, PromptAnswer::code(u"1"_s), api, failed);
        relayFinish(again);
        QCOMPARE(api.ticket.calls, 1);
        QCOMPARE(store.phase().kind, PromptAnswerStore::Phase::Kind::Delivered);
        // A delivered answer is final, so a later word from the relay that the prompt was answered
        // changes nothing and settle returns false.
        QVERIFY(!store.settle(u"answered"_s));

        PromptAnswerStore offline(clock);
        // For this 409 the relay's own words are shown, wrapped as outside text, and the handler
        // isn't used. A failed phase can still be settled: hearing that the prompt expired moves
        // it on to Expired.
        api.ticket.replies = { std::unexpected(CloudError::server(409, u"Computer is OFFLINE"_s)) };
        auto refused = offline.answer(prompt, PromptAnswer::code(u"1"_s), api, failed);
        relayFinish(refused);
        QCOMPARE(
            offline.phase(), PromptAnswerStore::Phase::failed(Outside(u"Computer is OFFLINE"_s).wrapped()));
        QVERIFY(offline.settle(u"expired"_s));
        QCOMPARE(offline.phase().kind, PromptAnswerStore::Phase::Kind::Expired);
    }

    void commands_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Despite its name, this column holds the expected message of the failed phase. The kind
        // is Failed in all rows.
        QTest::addColumn<QString>("phase");
        // A 409 with no text and one about runner calls both lead to the advice on settings.
        // Another 409 text, such as "Busy", is shown as the relay sent it, and a 500 goes through
        // the handler.
        QTest::newRow("409 empty")
            << 409 << QString()
            << u"No connected computer accepts commands. Turn on Pelorin Cloud in the desktop app's settings."_s;
        QTest::newRow("409 runner calls")
            << 409 << u"RUNNER CALLS are off"_s
            << u"No connected computer accepts commands. Turn on Pelorin Cloud in the desktop app's settings."_s;
        QTest::newRow("409 other") << 409 << u"Busy"_s << u"Busy"_s;
        QTest::newRow("404") << 404 << QString() << u"That computer isn't connected anymore."_s;
        QTest::newRow("500") << 500 << QString() << u"failed 500"_s;
    }

    void commands()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, phase);
        Test::ManualClock clock;
        FakeRunnerAPI api;
        api.ticket.replies = { std::unexpected(CloudError::server(status, message)) };
        RunnerCommandStore store(clock);
        auto send = store.send(RunnerCall::resumeRun(u"r"_s), std::nullopt, api, failed,
            std::chrono::seconds(35), std::chrono::seconds(1));
        // A refused command ends here without the clock moving, so neither the 35 s nor the 1 s
        // given above is waited for.
        relayFinish(send);
        QCOMPARE(store.phase().kind, RunnerCommandStore::Phase::Kind::Failed);
        QCOMPARE(store.phase().message, phase);
    }

    void commandUnconfirmed()
    {
        Test::ManualClock clock;
        FakeRunnerAPI api;
        api.ticket.replies = { RunnerJobTicket { u"j"_s, std::nullopt, std::nullopt } };
        // The last reply repeats, so the job stays "sent" however often it is checked and never
        // reaches an end.
        api.status.replies = { relayJob(R"({"status":"sent"})") };
        RunnerCommandStore store(clock);
        auto send = store.send(RunnerCall::resumeRun(u"r"_s), std::nullopt, api, failed,
            std::chrono::seconds(35), std::chrono::seconds(1));
        QVERIFY(store.isBusy());
        // Sent while the first command is busy. It finishes at once, with the clock standing
        // still, and posts nothing, which is why the ticket count is 1 at the end.
        auto ignored = store.send(RunnerCall::resumeRun(u"r"_s), std::nullopt, api, failed,
            std::chrono::seconds(35), std::chrono::seconds(1));
        relayFinish(ignored);
        // Steps of 1 s, up to 40 s, leave room for the 35 s limit to pass. The outcome is
        // Unconfirmed and not Failed, since the relay did take the command.
        QVERIFY(clock.runUntil([&store] { return !store.isBusy(); }, 40'000, 1000));
        QCOMPARE(store.phase().kind, RunnerCommandStore::Phase::Kind::Unconfirmed);
        QCOMPARE(api.ticket.calls, 1);
        // Lets the coroutine end before the store, API and clock it uses go out of scope.
        relayFinish(send);
    }

    void catalog()
    {
        FakeRunnerAPI api;
        RunnerCatalogStore store;
        auto autoTests = store.load(RunKind::AutoTest, api, failed);
        relayFinish(autoTests);
        // Auto tests have no projects to load, so the relay isn't asked.
        QCOMPARE(api.projects.calls, 0);

        api.projects.hold = true;
        auto older = store.load(RunKind::AppTest, api, failed);
        auto newer = store.load(RunKind::AppTest, api, failed);
        const auto project = [](const QByteArray &json) { return *RunnerProject::decode(Test::json(json)); };
        // The newer load, index 1, is answered before the older one. The archived project is left
        // out, so one of the two remains.
        api.projects.answerHeld(1,
            QList<RunnerProject> { project(R"({"id":"new"})"), project(R"({"id":"gone","archived":true})") });
        relayFinish(newer);
        QVERIFY(!store.loading().contains(RunKind::AppTest));
        // The late failure of the older load must not touch the newer list, which keeps its one
        // project, though its error text is still shown.
        api.projects.answerHeld(0, std::unexpected(CloudError::server(500, {})));
        relayFinish(older);
        QCOMPARE(store.projects().value(RunKind::AppTest).size(), 1);
        QCOMPARE(store.error(), u"failed 500"_s);

        // Sorted by name with numbers compared as numbers: "Run 2" comes before "Run 10", where a
        // plain text comparison would put "Run 10" first. The successful load also clears the
        // earlier error.
        api.workflows.replies
            = { QList<RunnerWorkflow> { *RunnerWorkflow::decode(Test::json(R"({"id":"a","name":"Run 10"})")),
                *RunnerWorkflow::decode(Test::json(R"({"id":"b","name":"Run 2"})")) } };
        auto workflows = store.load(RunKind::Workflow, api, failed);
        relayFinish(workflows);
        QCOMPARE(store.workflows()->first().id, u"b"_s);
        QCOMPARE(store.error(), std::nullopt);
    }

    void artifactCache()
    {
        FakeRunnerAPI api;
        RunnerArtifactCache cache(100);
        RunArtifact a;
        a.artifactId = u"a"_s;
        api.artifact.hold = true;
        auto first = cache.data(a, ArtifactVariant::Thumb, api);
        // The same artifact and variant while the first fetch is under way: it joins that fetch,
        // so there is one call and both callers get the 60 bytes.
        auto second = cache.data(a, ArtifactVariant::Thumb, api);
        QTRY_COMPARE(api.artifact.calls, 1);
        api.artifact.answerHeld(0, ArtifactFetch::bytes(QByteArray(60, 'a')));
        QCOMPARE(QCoro::waitFor(first)->data.size(), 60);
        QCOMPARE(QCoro::waitFor(second)->data.size(), 60);
        QCOMPARE(cache.totalBytes(), 60);

        api.artifact.hold = false;
        RunArtifact b = a;
        b.artifactId = u"b"_s;
        RunArtifact c = a;
        c.artifactId = u"c"_s;
        api.artifact.replies
            = { ArtifactFetch::bytes(QByteArray(30, 'b')), ArtifactFetch::bytes(QByteArray(40, 'c')) };
        auto fetchB = cache.data(b, ArtifactVariant::Thumb, api);
        relayFinish(fetchB);
        // A hit costs no call but makes a the most recently used, ahead of b. Without it a would
        // be the one to go next.
        auto hitA = cache.data(a, ArtifactVariant::Thumb, api);
        relayFinish(hitA);
        // 60 + 30 + 40 bytes is 130, over the limit of 100. Dropping b leaves exactly 100, which
        // is allowed, so a stays. The three calls are one each for a, b and c.
        auto fetchC = cache.data(c, ArtifactVariant::Thumb, api);
        relayFinish(fetchC);
        QCOMPARE(cache.totalBytes(), 100); // b, the least recent, went
        QCOMPARE(api.artifact.calls, 3);

        // A reply that the artifact has merely been requested holds no bytes and isn't cached.
        // Asking twice therefore makes two more calls, 3 + 2.
        api.artifact.replies = { ArtifactFetch::requested() };
        auto requested = cache.data(a, ArtifactVariant::Full, api);
        relayFinish(requested);
        auto again = cache.data(a, ArtifactVariant::Full, api);
        relayFinish(again);
        QCOMPARE(api.artifact.calls, 5);

        // Emptied mid-fetch: the fetch is cancelled, its caller hears of it, nothing is kept.
        api.artifact.hold = true;
        auto pending = cache.data(b, ArtifactVariant::Full, api);
        cache.removeAll();
        QCOMPARE(cache.totalBytes(), 0);
        // No answer is ever pushed, so only the cancellation can end this wait. The size is
        // checked again afterwards, because a fetch that ends late must not store anything in the
        // emptied cache.
        QVERIFY(!QCoro::waitFor(pending));
        QCOMPARE(cache.totalBytes(), 0);
    }

    void transientErrors()
    {
        // With the second argument true, a transport error isn't worth retrying; without it, it
        // is.
        QVERIFY(!isTransientRunnerError(CloudError::transport(u"x"_s, true)));
        QVERIFY(isTransientRunnerError(CloudError::transport(u"x"_s)));
        // Timeouts, rate limits and the 5xx range count as transient. 499 below is the value just
        // under that range and guards its lower edge.
        for (int status : { 408, 429, 500, 503 })
            QVERIFY(isTransientRunnerError(CloudError::server(status, {})));
        for (int status : { 499, 404, 401, 409 })
            QVERIFY(!isTransientRunnerError(CloudError::server(status, {})));
        QVERIFY(!isTransientRunnerError(CloudError::unauthorized()));
        QVERIFY(!isTransientRunnerError(CloudError::paymentRequired({})));
        QVERIFY(!isTransientRunnerError(CloudError::decoding({})));
        QVERIFY(!isTransientRunnerError(CloudError::notSent(u"x"_s))); // it would be refused again
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included at the
// end, after the class definition.
PELORIN_TEST(tst_RelayStores)
#include "tst_RelayStores.moc"
