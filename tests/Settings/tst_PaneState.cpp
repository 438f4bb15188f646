/*
 * Checks PaneState, which runs a pane's coroutines against the runner and turns their outcomes
 * into what the pane shows: a phase, an error banner, a notice and the set of busy actions. Each
 * test routes replies on an AppFixture, hands a small operation to load(), run() or start(), and
 * reads the state afterwards. Loads move the phase and may report parts they couldn't read;
 * actions leave the phase alone and report through the banner or the notice. Held replies and the
 * fixture's clock let a test stop halfway and look at what is shown meanwhile.
 */
#include "AppFixture.h"
#include "Panes/PaneState.h"
#include "TestRegistry.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Passes on the RunnerError itself and not just its text, because PaneState has to recognise an
// unauthorized one to sign the account out.
PaneResult failure(const RunnerError &error)
{
    return std::unexpected(PaneError(error));
}

// GET /api/<path>; fails as the client does.
QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel, QString path)
{
    HttpRequest request;
    request.path = UrlPath(path);
    // Ties the request to the load's token, so cancelling the load ends the wait for a reply that
    // never comes.
    request.cancel = cancel;
    const auto reply = co_await client.act(std::move(request));
    if (!reply)
        co_return failure(reply.error());
    co_return PaneResult();
}

// The lambda is no coroutine itself. It calls fetch(), which copies the path into its own frame,
// so the operation may be destroyed while the request is still running. With a co_await inside the
// lambda, its captures would be gone by then.
PaneState::Operation get(const QString &path)
{
    return [path](RunnerClient client, CancellationToken cancel) { return fetch(client, cancel, path); };
}

// GET /api/<main>, then each of `parts` (route, name): a failed part is unread, a failed main
// fails the load.
QCoro::Task<PaneResult> fetchParts(
    RunnerClient client, CancellationToken cancel, QString main, QList<std::pair<QString, QString>> parts)
{
    auto first = fetch(client, cancel, main);
    PaneResult result = co_await std::move(first);
    // Without the main reply there is nothing to show, so the parts aren't even asked for.
    if (!result)
        co_return result;
    // The parts are asked for one after the other, and a failure is noted without leaving the
    // loop, so the banner can name all of them. The result holds a value here because a failed one
    // has already returned above.
    for (const auto &[path, name] : parts) {
        HttpRequest request;
        request.path = UrlPath(path);
        request.cancel = cancel;
        auto sent = client.act(std::move(request));
        const auto reply = co_await std::move(sent);
        if (!reply)
            result->failed(name, PaneError(reply.error()));
    }
    co_return result;
}

// A failure that didn't come from the runner: the request may have worked, but the pane couldn't
// use the answer. The unnamed parameters are there to fit PaneState::Operation.
QCoro::Task<PaneResult> failOther(RunnerClient, CancellationToken)
{
    co_return std::unexpected(PaneError::other(ShownText::ours(u"The reply had no settings."_s)));
}

// The message goes in without escaping, so it must not contain quotes, backslashes or control
// characters.
QByteArray errorBody(const QString &message)
{
    return "{\"error\":\"" + message.toUtf8() + "\"}";
}

} // namespace

// Each slot has its own AppFixture, and with it its own runner, account and clock.
class tst_PaneState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The phase table: what a load does from each phase, by outcome.
    void loadMovesThePhase_data()
    {
        QTest::addColumn<bool>("loadedBefore");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("phaseAfter"); // "loaded" or the failure text
        QTest::addColumn<QString>("errorAfter"); // empty: no error banner
        const QString hint
            = u"This runner doesn't support that yet (\u2068Not Found\u2069). Update the runner and try again."_s;
        // Contains "not found" but is too long for the hint: at 40 characters the runner's text is
        // shown as it is, while "Not Found" with 9 gets the hint. The check on the size keeps an
        // edit of the literal from moving it off that limit unnoticed.
        const QString forty = u"Route /api/settings/x was not found here"_s;
        QCOMPARE(forty.size(), 40);
        QTest::newRow("first load succeeds") << false << 200 << QString() << u"loaded"_s << QString();
        QTest::newRow("first load fails: failed, no banner")
            << false << 500 << u"Database is locked"_s << u"Database is locked"_s << QString();
        QTest::newRow("reload fails: content stays, banner")
            << true << 500 << u"Database is locked"_s << u"loaded"_s << u"Database is locked"_s;
        QTest::newRow("404 Not Found gives the update hint")
            << false << 404 << u"Not Found"_s << hint << QString();
        // The runner's words, isolated: a right-to-left one leaves ours in their order.
        QTest::newRow("404 right to left")
            << false << 404 << u"\u05D3\u05E3 not found"_s
            << u"This runner doesn't support that yet (\u2068\u05D3\u05E3 not found\u2069). Update the runner and try again."_s
            << QString();
        QTest::newRow("404 of 40 characters stays as sent") << false << 404 << forty << forty << QString();
        QTest::newRow("404 without those words stays as sent")
            << false << 404 << u"No such provider"_s << u"No such provider"_s << QString();
    }
    void loadMovesThePhase()
    {
        QFETCH(bool, loadedBefore);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, phaseAfter);
        QFETCH(QString, errorAfter);
        Test::AppFixture f;
        f.runner.route("GET", u"/api/good"_s, FakeResponse::json("{}"));
        f.runner.route("GET", u"/api/thing"_s,
            status == 200 ? FakeResponse::json("{}") : FakeResponse::json(errorBody(message), status));
        PaneState state(*f.model);
        // A good load first puts the state into "loaded"; from there on a failure must not take
        // the content away.
        if (loadedBefore) {
            QCoro::waitFor(state.load(get(u"/good"_s)));
            QCOMPARE(state.phase(), LoadState::loaded());
        }
        QCoro::waitFor(state.load(get(u"/thing"_s)));
        if (phaseAfter == u"loaded"_s) {
            QCOMPARE(state.phase(), LoadState::loaded());
        } else {
            QCOMPARE(state.phase().kind, LoadState::Kind::Failed);
            QCOMPARE(state.phase().message, phaseAfter);
        }
        // A failure is told in one place: in the phase when there is no content yet, in the banner
        // when there is.
        QCOMPARE(state.error(), errorAfter.isEmpty() ? std::nullopt : std::optional(errorAfter));
    }

    void loadShowsLoadingOnlyBeforeTheFirstContent()
    {
        Test::AppFixture f;
        f.runner.route("GET", u"/api/thing"_s, FakeResponse::held());
        PaneState state(*f.model);
        QList<LoadState> phases;
        // Records every change, so that the comparison at the end also catches a phase that was
        // only passed through.
        connect(&state, &PaneState::phaseChanged, &state, [&] { phases.append(state.phase()); });
        // The coroutine runs up to its first suspension within this call, so the phase can be
        // checked before the event loop has turned.
        auto first = state.load(get(u"/thing"_s));
        QCOMPARE(state.phase(), LoadState::loading());
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.runner.release(0, FakeResponse::json("{}"));
        QCoro::waitFor(std::move(first));
        auto second = state.load(get(u"/thing"_s));
        QCOMPARE(state.phase(), LoadState::loaded()); // reloading keeps the content
        // Released requests still count, so the second one makes two and is found at index 1.
        QTRY_COMPARE(f.runner.heldCount(), 2);
        f.runner.release(1, FakeResponse::json("{}"));
        QCoro::waitFor(std::move(second));
        // Two loads but only two changes, both from the first. Had the reload gone through
        // "loading", the pane would have replaced its content with a spinner or the like.
        QCOMPARE(phases, QList<LoadState>({ LoadState::loading(), LoadState::loaded() }));
    }

    void cancelledLoadIsSilent_data()
    {
        QTest::addColumn<bool>("loadedBefore");
        QTest::newRow("while loading: back to idle") << false;
        QTest::newRow("while loaded: unchanged") << true;
    }
    void cancelledLoadIsSilent()
    {
        QFETCH(bool, loadedBefore);
        Test::AppFixture f;
        f.runner.route("GET", u"/api/good"_s, FakeResponse::json("{}"));
        f.runner.route("GET", u"/api/slow"_s, FakeResponse::held());
        PaneState state(*f.model);
        if (loadedBefore)
            QCoro::waitFor(state.load(get(u"/good"_s)));
        CancellationSource source;
        auto load = state.load(get(u"/slow"_s), source.token());
        // Waits until the request is at the runner, so that the cancellation meets a load that is
        // really under way.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        source.cancel();
        QCoro::waitFor(std::move(load));
        // Without content the phase returns to idle and not to failed, since a cancelled load says
        // nothing about the runner. With content it stays loaded, and in neither case is there a
        // banner.
        QCOMPARE(state.phase(), loadedBefore ? LoadState::loaded() : LoadState::idle());
        QCOMPARE(state.error(), std::nullopt);
    }

    void unreachableAndOtherFailuresReadAsTheirText()
    {
        Test::AppFixture f;
        PaneState state(*f.model);
        // Closed before the load starts, so the connection itself fails and there is no HTTP
        // status to go by.
        f.runner.close();
        QCoro::waitFor(state.load(get(u"/thing"_s)));
        QVERIFY(state.phase().isFailed());
        // The bracket holds a detail of the connection failure that isn't fixed, so only the
        // beginning is compared.
        QVERIFY2(state.phase().message.text().startsWith(u"The runner is not reachable ("_s),
            qPrintable(state.phase().message));

        PaneState other(*f.model);
        QCoro::waitFor(other.load(failOther));
        QCOMPARE(other.phase(), LoadState::failed(ShownText::ours(u"The reply had no settings."_s)));
    }

    // A load that reads all but some parts ends loaded, its banner naming them with their reasons
    // (an earlier banner of a load is replaced, and goes with the next whole load; an action's
    // stays); the banner of a load says so, for its Retry.
    void partlyReadLoadNamesWhatItCouldNotRead_data()
    {
        QTest::addColumn<QStringList>("failing"); // of /usage and /counts
        QTest::addColumn<QString>("error"); // empty: no banner
        QTest::newRow("every part read") << QStringList() << QString();
        QTest::newRow("one part") << QStringList { u"/usage"_s }
                                  << u"Couldn't load: workflow usage.\nDatabase is locked"_s;
        QTest::newRow("two parts, one reason") << QStringList { u"/usage"_s,
            u"/counts"_s } << u"Couldn't load: workflow usage and counts.\nDatabase is locked"_s;
    }
    void partlyReadLoadNamesWhatItCouldNotRead()
    {
        QFETCH(QStringList, failing);
        QFETCH(QString, error);
        Test::AppFixture f;
        f.runner.route("GET", u"/api/good"_s, FakeResponse::json("{}"));
        f.runner.route("GET", u"/api/bad"_s, FakeResponse::json(errorBody(u"Gone"_s), 500));
        // Both routes fail with the same text when they are listed, which is what lets the banner
        // give two names and a single reason.
        for (const QString &path : { u"/usage"_s, u"/counts"_s })
            f.runner.route("GET", u"/api"_s + path,
                failing.contains(path) ? FakeResponse::json(errorBody(u"Database is locked"_s), 500)
                                       : FakeResponse::json("{}"));
        const PaneState::Operation parts = [](RunnerClient client, CancellationToken cancel) {
            return fetchParts(client, cancel, u"/good"_s,
                { { u"/usage"_s, u"workflow usage"_s }, { u"/counts"_s, u"counts"_s } });
        };
        PaneState state(*f.model);
        QCoro::waitFor(state.load(parts));
        // A part that couldn't be read doesn't fail the load, even when it is every part: the main
        // reply was read.
        QCOMPARE(state.phase(), LoadState::loaded());
        QCOMPARE(state.error(), error.isEmpty() ? std::nullopt : std::optional(error));
        QCOMPARE(state.errorIsFromLoad(), !error.isEmpty());

        // A failed reload's banner is replaced by this load's, and goes with a whole one.
        QCoro::waitFor(state.load(get(u"/bad"_s)));
        QCOMPARE(state.error(), u"Gone"_s);
        QVERIFY(state.errorIsFromLoad());
        QCoro::waitFor(state.load(parts));
        QCOMPARE(state.error(), error.isEmpty() ? std::nullopt : std::optional(error));
        // Now every part answers, and the load that reads them all takes its own kind of banner
        // down.
        for (const QString &path : { u"/usage"_s, u"/counts"_s })
            f.runner.route("GET", u"/api"_s + path, FakeResponse::json("{}"));
        QCoro::waitFor(state.load(parts));
        QCOMPARE(state.error(), std::nullopt);
    }

    // A part refused as unauthorized signs the account out like a whole load's 401.
    void unreadPartIsToldToTheAccount()
    {
        Test::AppFixture f;
        f.runner.route("GET", u"/api/good"_s, FakeResponse::json("{}"));
        f.runner.route("GET", u"/api/usage"_s, FakeResponse::json(errorBody(u"Unauthorized"_s), 401));
        // Signed in first, or the change to needsLogin would prove nothing.
        f.auth().setState(RunnerAuth::State::signedIn(u"Ada"_s));
        PaneState state(*f.model);
        // The main request succeeds and only the part gets the 401, so the load as a whole is a
        // success. The account has to be told from the list of unread parts.
        QCoro::waitFor(state.load([](RunnerClient client, CancellationToken cancel) {
            return fetchParts(client, cancel, u"/good"_s, { { u"/usage"_s, u"workflow usage"_s } });
        }));
        QCOMPARE(f.auth().state(), RunnerAuth::State::needsLogin());
    }

    void successfulLoadKeepsAnEarlierError()
    {
        Test::AppFixture f;
        f.runner.route("GET", u"/api/good"_s, FakeResponse::json("{}"));
        f.runner.route("POST", u"/api/save"_s, FakeResponse::json(errorBody(u"Invalid key"_s), 400));
        PaneState state(*f.model);
        QCoro::waitFor(state.load(get(u"/good"_s)));
        // Nothing is routed at /api/nope, so the action fails and puts up its banner.
        QVERIFY(!QCoro::waitFor(state.run(u"save"_s, std::nullopt, get(u"/nope"_s))));
        QVERIFY(state.error().has_value());
        // This load succeeds, yet it may only clear a banner that a load put up. The failed save
        // is still unsaved, and its message has to stay.
        QCoro::waitFor(state.load(get(u"/good"_s)));
        QVERIFY(state.error().has_value());
        QVERIFY(!state.errorIsFromLoad()); // no Retry: loading again wouldn't save it
    }

    void runReportsItsOutcome()
    {
        Test::AppFixture f;
        f.runner.route("GET", u"/api/ok"_s, FakeResponse::json("{}"));
        f.runner.route("GET", u"/api/bad"_s, FakeResponse::json(errorBody(u"Invalid key"_s), 400));
        f.runner.route("GET", u"/api/slow"_s, FakeResponse::held());
        PaneState state(*f.model);

        // The result of run() is true on success, so a caller can go on only if the action worked.
        QVERIFY(QCoro::waitFor(state.run(u"test"_s, std::nullopt, get(u"/ok"_s))));
        QCOMPARE(state.notice(), std::nullopt); // no success text, no notice

        QVERIFY(!QCoro::waitFor(state.run(u"save"_s, ShownText::ours(u"Saved."_s), get(u"/bad"_s))));
        QCOMPARE(state.error(), u"Invalid key"_s);
        // The busy entry must go after a failure too, or the pane's button would stay disabled.
        QVERIFY(state.busy().isEmpty());
        QCOMPARE(state.phase(), LoadState::idle()); // run never moves the phase

        // The next action clears the earlier error as it starts, and stands in busy meanwhile.
        auto slow = state.run(u"save"_s, ShownText::ours(u"AI providers saved."_s), get(u"/slow"_s));
        QCOMPARE(state.error(), std::nullopt);
        QVERIFY(state.isBusy(u"save"_s));
        // The notice may only come with the reply. Holding it shows that the error is cleared and
        // the action is busy before there is any outcome.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.runner.release(0, FakeResponse::json("{}"));
        QVERIFY(QCoro::waitFor(std::move(slow)));
        QVERIFY(!state.isBusy(u"save"_s));
        QCOMPARE(state.notice(), u"AI providers saved."_s);
    }

    void unauthorizedSignsTheAccountOut()
    {
        Test::AppFixture f;
        f.runner.route("GET", u"/api/thing"_s, FakeResponse::json(errorBody(u"Unauthorized"_s), 401));
        // The account starts signed in, so the state checked below can only come from the 401.
        f.auth().setState(RunnerAuth::State::signedIn(u"Ada"_s));
        PaneState state(*f.model);
        QVERIFY(!QCoro::waitFor(state.run(u"save"_s, std::nullopt, get(u"/thing"_s))));
        QCOMPARE(f.auth().state(), RunnerAuth::State::needsLogin());
        // Signing out doesn't replace the report: the action still returns false and leaves its
        // error in the banner.
        QCOMPARE(state.error(), RunnerError::unauthorized().errorDescription());
    }

    void flashClearsFourSecondsAfterTheLastOne()
    {
        Test::AppFixture f;
        PaneState state(*f.model);
        state.flash(ShownText::ours(u"First"_s));
        f.clock.advance(3000);
        QCOMPARE(state.notice(), u"First"_s);
        // Starts the four seconds again, at 3000 ms, so the notice is due to go at 7000. The steps
        // below land on 4500, when the first flash would have ended, on 6999 and on 7000.
        state.flash(ShownText::ours(u"Second"_s));
        f.clock.advance(1500); // the first flash's four seconds are over
        QCOMPARE(state.notice(), u"Second"_s);
        f.clock.advance(2499);
        QCOMPARE(state.notice(), u"Second"_s);
        f.clock.advance(1);
        // The time is reached, but the waiting task may need a turn of the event loop before it
        // clears the notice.
        QTRY_COMPARE(state.notice(), std::nullopt);
    }

    // There is no value to compare at the end. The test passes when the late reply finds nothing
    // to write to; a task that still used the deleted state could crash here or trip a memory
    // checker.
    void stateGoneMidActionTouchesNothing()
    {
        Test::AppFixture f;
        f.runner.route("GET", u"/api/slow"_s, FakeResponse::held());
        auto *state = new PaneState(*f.model);
        // start() leaves the test without a task to wait for, so nothing but the state itself
        // looks after the action.
        state->start(u"save"_s, ShownText::ours(u"Saved."_s), get(u"/slow"_s));
        QTRY_COMPARE(f.runner.heldCount(), 1);
        delete state; // cancels the request; the task finds its guard empty
        f.runner.release(0, FakeResponse::json("{}"));
        // Gives the released reply and any resumed task the chance to run before the fixture is
        // destroyed.
        QCoreApplication::processEvents();
    }
};

PELORIN_TEST(tst_PaneState)
#include "tst_PaneState.moc"
