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

PaneResult failure(const RunnerError &error)
{
    return std::unexpected(PaneError(error));
}

// GET /api/<path>; fails as the client does.
QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel, QString path)
{
    HttpRequest request;
    request.path = UrlPath(path);
    request.cancel = cancel;
    const auto reply = co_await client.send(std::move(request));
    if (!reply)
        co_return failure(reply.error());
    co_return PaneResult();
}

PaneState::Operation get(const QString &path)
{
    return [path](RunnerClient client, CancellationToken cancel) { return fetch(client, cancel, path); };
}

QCoro::Task<PaneResult> failOther(RunnerClient, CancellationToken)
{
    co_return std::unexpected(PaneError::other(u"The reply had no settings."_s));
}

QByteArray errorBody(const QString &message)
{
    return "{\"error\":\"" + message.toUtf8() + "\"}";
}

} // namespace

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
            = u"This runner doesn't support that yet (Not Found). Update the runner and try again."_s;
        const QString forty = u"Route /api/settings/x was not found here"_s;
        QCOMPARE(forty.size(), 40);
        QTest::newRow("first load succeeds") << false << 200 << QString() << u"loaded"_s << QString();
        QTest::newRow("first load fails: failed, no banner")
            << false << 500 << u"Database is locked"_s << u"Database is locked"_s << QString();
        QTest::newRow("reload fails: content stays, banner")
            << true << 500 << u"Database is locked"_s << u"loaded"_s << u"Database is locked"_s;
        QTest::newRow("404 Not Found gives the update hint")
            << false << 404 << u"Not Found"_s << hint << QString();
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
        if (loadedBefore) {
            QCoro::waitFor(state.load(get(u"/good"_s)));
            QCOMPARE(state.phase(), LoadState::loaded());
        }
        QCoro::waitFor(state.load(get(u"/thing"_s)));
        QCOMPARE(
            state.phase(), phaseAfter == u"loaded"_s ? LoadState::loaded() : LoadState::failed(phaseAfter));
        QCOMPARE(state.error(), errorAfter.isEmpty() ? std::nullopt : std::optional(errorAfter));
    }

    void loadShowsLoadingOnlyBeforeTheFirstContent()
    {
        Test::AppFixture f;
        f.runner.route("GET", u"/api/thing"_s, FakeResponse::held());
        PaneState state(*f.model);
        QList<LoadState> phases;
        connect(&state, &PaneState::phaseChanged, &state, [&] { phases.append(state.phase()); });
        auto first = state.load(get(u"/thing"_s));
        QCOMPARE(state.phase(), LoadState::loading());
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.runner.release(0, FakeResponse::json("{}"));
        QCoro::waitFor(std::move(first));
        auto second = state.load(get(u"/thing"_s));
        QCOMPARE(state.phase(), LoadState::loaded()); // reloading keeps the content
        QTRY_COMPARE(f.runner.heldCount(), 2);
        f.runner.release(1, FakeResponse::json("{}"));
        QCoro::waitFor(std::move(second));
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
        QTRY_COMPARE(f.runner.heldCount(), 1);
        source.cancel();
        QCoro::waitFor(std::move(load));
        QCOMPARE(state.phase(), loadedBefore ? LoadState::loaded() : LoadState::idle());
        QCOMPARE(state.error(), std::nullopt);
    }

    void unreachableAndOtherFailuresReadAsTheirText()
    {
        Test::AppFixture f;
        PaneState state(*f.model);
        f.runner.close();
        QCoro::waitFor(state.load(get(u"/thing"_s)));
        QVERIFY(state.phase().isFailed());
        QVERIFY2(state.phase().message.startsWith(u"The runner is not reachable ("_s),
            qPrintable(state.phase().message));

        PaneState other(*f.model);
        QCoro::waitFor(other.load(failOther));
        QCOMPARE(other.phase(), LoadState::failed(u"The reply had no settings."_s));
    }

    void successfulLoadKeepsAnEarlierError()
    {
        Test::AppFixture f;
        f.runner.route("GET", u"/api/good"_s, FakeResponse::json("{}"));
        f.runner.route("POST", u"/api/save"_s, FakeResponse::json(errorBody(u"Invalid key"_s), 400));
        PaneState state(*f.model);
        QCoro::waitFor(state.load(get(u"/good"_s)));
        QVERIFY(!QCoro::waitFor(state.run(u"save"_s, std::nullopt, get(u"/nope"_s))));
        QVERIFY(state.error().has_value());
        QCoro::waitFor(state.load(get(u"/good"_s)));
        QVERIFY(state.error().has_value());
    }

    void runReportsItsOutcome()
    {
        Test::AppFixture f;
        f.runner.route("GET", u"/api/ok"_s, FakeResponse::json("{}"));
        f.runner.route("GET", u"/api/bad"_s, FakeResponse::json(errorBody(u"Invalid key"_s), 400));
        f.runner.route("GET", u"/api/slow"_s, FakeResponse::held());
        PaneState state(*f.model);

        QVERIFY(QCoro::waitFor(state.run(u"test"_s, std::nullopt, get(u"/ok"_s))));
        QCOMPARE(state.notice(), std::nullopt); // no success text, no notice

        QVERIFY(!QCoro::waitFor(state.run(u"save"_s, u"Saved."_s, get(u"/bad"_s))));
        QCOMPARE(state.error(), u"Invalid key"_s);
        QVERIFY(state.busy().isEmpty());
        QCOMPARE(state.phase(), LoadState::idle()); // run never moves the phase

        // The next action clears the earlier error as it starts, and stands in busy meanwhile.
        auto slow = state.run(u"save"_s, u"AI providers saved."_s, get(u"/slow"_s));
        QCOMPARE(state.error(), std::nullopt);
        QVERIFY(state.isBusy(u"save"_s));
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
        f.auth().setState(RunnerAuth::State::signedIn(u"Ada"_s));
        PaneState state(*f.model);
        QVERIFY(!QCoro::waitFor(state.run(u"save"_s, std::nullopt, get(u"/thing"_s))));
        QCOMPARE(f.auth().state(), RunnerAuth::State::needsLogin());
        QCOMPARE(state.error(), RunnerError::unauthorized().errorDescription());
    }

    void flashClearsFourSecondsAfterTheLastOne()
    {
        Test::AppFixture f;
        PaneState state(*f.model);
        state.flash(u"First"_s);
        f.clock.advance(3000);
        QCOMPARE(state.notice(), u"First"_s);
        state.flash(u"Second"_s);
        f.clock.advance(1500); // the first flash's four seconds are over
        QCOMPARE(state.notice(), u"Second"_s);
        f.clock.advance(2499);
        QCOMPARE(state.notice(), u"Second"_s);
        f.clock.advance(1);
        QTRY_COMPARE(state.notice(), std::nullopt);
    }

    void stateGoneMidActionTouchesNothing()
    {
        Test::AppFixture f;
        f.runner.route("GET", u"/api/slow"_s, FakeResponse::held());
        auto *state = new PaneState(*f.model);
        state->start(u"save"_s, u"Saved."_s, get(u"/slow"_s));
        QTRY_COMPARE(f.runner.heldCount(), 1);
        delete state; // cancels the request; the task finds its guard empty
        f.runner.release(0, FakeResponse::json("{}"));
        QCoreApplication::processEvents();
    }
};

PELORIN_TEST(tst_PaneState)
#include "tst_PaneState.moc"
