/*
 * Tests the gate in front of a runner-backed pane, which shows one of several presentations
 * depending on the runner's phase, the account and the state of the load, and also tests how
 * PaneSettings builds the body to save. The choice and the load key are checked as plain
 * functions; the rest runs a real gate against a fake runner server. There a test sets the routes
 * first, then changes the runner or the account, and the gate loads by itself. Routes are replaced
 * between steps, so their order decides which reply a load gets.
 */
#include "AppFixture.h"
#include "Panes/PaneBanners.h"
#include "Panes/PaneSettings.h"
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "TestRegistry.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Phase = RunnerSupervisor::Phase;
using State = RunnerAuth::State;
using Presentation = RunnerPaneModel::Presentation;

// Lets addColumn and QFETCH carry these types in gateChooses. The macro has to stand at global
// scope, hence outside the anonymous namespace.
Q_DECLARE_METATYPE(RunnerSupervisor::Phase)
Q_DECLARE_METATYPE(Pelorin::LoadState)
Q_DECLARE_METATYPE(Pelorin::RunnerPaneModel::Presentation)

namespace {

// The load that the harness gives its pane. The client and the token are taken by value, so they
// live in the coroutine's frame across the co_await. The reply's content is dropped, as these
// tests care whether a load succeeded and not what it brought.
QCoro::Task<PaneResult> fetchSettings(RunnerClient client, CancellationToken cancel)
{
    HttpRequest request;
    // The fake server sees this path as "/api/settings", which is the form that the routes and
    // settingsLoads use.
    request.path = UrlPath("/settings");
    request.cancel = cancel;
    const auto reply = co_await client.act(std::move(request));
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    co_return PaneResult();
}

// A pane over the gate, as panes build it: its state, its load and its content.
struct PaneHarness
{
    explicit PaneHarness(AppModel &model)
        : state(model)
        , content(new QLabel(u"the form"_s))
        , gate(
              model, state, [this](CancellationToken cancel) { return state.load(fetchSettings, cancel); },
              content)
    {
        gate.resize(700, 500);
    }
    PaneState state;
    QLabel *content;
    RunnerPane gate;
};

// Counts the settings requests the server received, including those held without an answer, so a
// test can tell that a load was sent before it finishes.
int settingsLoads(const Test::FakeServer &runner)
{
    int n = 0;
    for (const auto &request : runner.requests())
        n += request.path == u"/api/settings"_s;
    return n;
}

} // namespace

class tst_RunnerPane : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // What a pane saves: the runner's object with the user's changes applied, nothing it left out
    // unless the user set it; a reply holding none of the pane's members is unreadable.
    void settingsSaveWhatTheRunnerSent_data()
    {
        QTest::addColumn<int>("body"); // PaneSettings::Body
        QTest::addColumn<int>("echo"); // PaneSettings::Echo
        QTest::addColumn<QByteArray>("reply");
        // shown is what the form displays right after reading, defaults included; fields is what
        // it holds when the user saves. The difference between the two is what counts as an edit.
        QTest::addColumn<QByteArray>("shown"); // the fields once read
        QTest::addColumn<QByteArray>("fields"); // the fields at Save
        QTest::addColumn<QByteArray>("sent"); // empty: unreadable
        QTest::addColumn<bool>("edited");
        const int members = int(PaneSettings::Body::Members);
        const int whole = int(PaneSettings::Body::Whole);
        const int asRead = int(PaneSettings::Echo::AsRead);
        const int asShown = int(PaneSettings::Echo::AsShown);
        QTest::newRow("none of the members") << members << asRead << QByteArray(R"({"theme":"dark"})")
                                             << QByteArray() << QByteArray() << QByteArray() << false;
        QTest::newRow("no object") << members << asRead << QByteArray("[1]") << QByteArray() << QByteArray()
                                   << QByteArray() << false;
        // The reply has "7" as text while the form shows the number 7. Both shown and fields say
        // 7, so a is unchanged and goes back as text. theme is no member of the pane and b was
        // never sent by the runner, so neither is in the body.
        QTest::newRow("unchanged goes back as it came")
            << members << asRead << QByteArray(R"({"a":"7","theme":"dark"})")
            << QByteArray(R"({"a":7,"b":0})") << QByteArray(R"({"a":7,"b":0})") << QByteArray(R"({"a":"7"})")
            << false;
        QTest::newRow("a change of a member sent")
            << members << asRead << QByteArray(R"({"a":1})") << QByteArray(R"({"a":1,"b":0})")
            << QByteArray(R"({"a":2,"b":0})") << QByteArray(R"({"a":2})") << true;
        // b shows a default of 0 that the runner never sent. Once it becomes 5 it is an edit and
        // joins the body.
        QTest::newRow("a member left out, then set")
            << members << asRead << QByteArray(R"({"a":1})") << QByteArray(R"({"a":1,"b":0})")
            << QByteArray(R"({"a":1,"b":5})") << QByteArray(R"({"a":1,"b":5})") << true;
        QTest::newRow("set and set back is no change")
            << members << asRead << QByteArray(R"({"a":1})") << QByteArray(R"({"a":1,"b":0})")
            << QByteArray(R"({"a":1,"b":0})") << QByteArray(R"({"a":1})") << false;
        // With Whole, extra survives although the pane has no field for it, while b, still at its
        // default, stays out.
        QTest::newRow("whole: members of no field kept")
            << whole << asRead << QByteArray(R"({"a":1,"extra":[1]})") << QByteArray(R"({"a":1,"b":0})")
            << QByteArray(R"({"a":3,"b":0})") << QByteArray(R"({"a":3,"extra":[1]})") << true;
        // The form shows a without its token. AsShown sends an unchanged member in that form;
        // AsRead would send it as the reply had it, with the text "set" as the token.
        QTest::newRow("a stored secret's stand-in never echoed")
            << members << asShown << QByteArray(R"({"a":{"on":true,"token":"set"}})")
            << QByteArray(R"({"a":{"on":true},"b":0})") << QByteArray(R"({"a":{"on":true},"b":0})")
            << QByteArray(R"({"a":{"on":true}})") << false;
    }
    void settingsSaveWhatTheRunnerSent()
    {
        QFETCH(int, body);
        QFETCH(int, echo);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, shown);
        QFETCH(QByteArray, fields);
        QFETCH(QByteArray, sent);
        QFETCH(bool, edited);
        PaneSettings settings({ u"a"_s, u"b"_s }, PaneSettings::Body(body), false, PaneSettings::Echo(echo));
        // A reply that does not parse becomes a default JSONValue, so it takes the same path as
        // one without usable members.
        const auto read = settings.read(JSONValue::parse(reply).value_or(JSONValue()));
        if (sent.isEmpty()) {
            QVERIFY(!read);
            QCOMPARE(read.error().errorDescription(), RunnerError::unreadable().errorDescription().text());
            // After a failed read there is nothing to build a body on, so saving must be blocked.
            QVERIFY(settings.blocksSave());
            return;
        }
        QVERIFY(read);
        QVERIFY(!settings.blocksSave());
        // Has to follow read and come before body and edited: it records the baseline that later
        // fields are compared with.
        settings.shown(*JSONValue::parse(shown));
        const JSONValue now = *JSONValue::parse(fields);
        QCOMPARE(settings.body(now), *JSONValue::parse(sent));
        QCOMPARE(settings.edited(now), edited);
        // Saving makes the current fields the new baseline, so the same fields are no longer an
        // edit.
        settings.saved(now);
        QVERIFY(!settings.edited(now));
    }

    void gateChooses_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<State>("account");
        QTest::addColumn<LoadState>("load");
        QTest::addColumn<Presentation>("expected");
        // Any fixed time will do, as the choice does not depend on when the restart is due.
        const auto at = QDateTime::fromSecsSinceEpoch(100, Qt::UTC);
        const State in = State::signedIn(u"Ada"_s);
        const LoadState loaded = LoadState::loaded();
        // Each group of rows varies one input and keeps the other two at values that would give
        // Content, so a wrong result points to that input. Here the account is signed in and the
        // load is done, yet any phase but running wins over both.
        QTest::newRow("idle") << Phase::idle() << in << loaded << Presentation::RunnerDown;
        QTest::newRow("starting") << Phase::starting() << in << loaded << Presentation::RunnerDown;
        QTest::newRow("unhealthy") << Phase::unhealthy() << in << loaded << Presentation::RunnerDown;
        QTest::newRow("restarting") << Phase::restarting(at) << in << loaded << Presentation::RunnerDown;
        QTest::newRow("stopped") << Phase::stopped() << in << loaded << Presentation::RunnerDown;
        QTest::newRow("failed") << Phase::failed(u"x"_s) << in << loaded << Presentation::RunnerDown;
        // All the account states short of signed in give the same view, even with a finished load
        // behind them.
        for (const State &out : { State::unknown(), State::checking(), State::needsSetup(),
                 State::needsLogin(), State::mfa(u"c"_s) }) {
            QTest::addRow("running, account kind %d", int(out.kind))
                << Phase::running() << out << loaded << Presentation::SignedOut;
        }
        // A load that has not begun shows the spinner as well, so the pane is never blank between
        // signing in and the first request.
        QTest::newRow("ready, idle") << Phase::running() << in << LoadState::idle() << Presentation::Spinner;
        QTest::newRow("ready, loading")
            << Phase::running() << in << LoadState::loading() << Presentation::Spinner;
        QTest::newRow("ready, loaded") << Phase::running() << in << loaded << Presentation::Content;
        QTest::newRow("ready, failed") << Phase::running() << in << LoadState::failed(ShownText::ours(u"x"_s))
                                       << Presentation::LoadFailed;
    }
    void gateChooses()
    {
        QFETCH(Phase, phase);
        QFETCH(State, account);
        QFETCH(LoadState, load);
        QFETCH(Presentation, expected);
        QCOMPARE(RunnerPaneModel::presentation(phase, account, load), expected);
    }

    // The key joins two flags and the port into one text, so a change of any of them gives a
    // different key; a runner that moves from port 3847 to 4000 is enough.
    void loadKeyNamesReadinessAndPort()
    {
        QCOMPARE(
            RunnerPaneModel::loadKey(Phase::running(), State::signedIn(u"Ada"_s), 3847), u"true-true-3847"_s);
        QCOMPARE(
            RunnerPaneModel::loadKey(Phase::stopped(), State::needsLogin(), 4000), u"false-false-4000"_s);
    }

    void runnerDownLoadsNothing()
    {
        Test::AppFixture f;
        PaneHarness pane(*f.model);
        // The runner was never started, so the gate is shown while its phase is idle.
        pane.gate.show();
        QCOMPARE(pane.gate.presentation(), Presentation::RunnerDown);
        QVERIFY(pane.gate.startButton()->isEnabled());
        Test::saveShot(pane.gate, u"runner-pane-down"_s);
        QCOMPARE(settingsLoads(f.runner), 0);
    }

    // Signing in loads the pane with no action of the user; a first failure offers Try Again.
    void signingInLoadsAndTryAgainRetries()
    {
        Test::AppFixture f;
        // The runner reports that a user exists, so with no token the account check ends in
        // needsLogin.
        f.runner.route("GET", u"/api/auth/status"_s, Test::FakeResponse::json("{\"hasUser\":true}"));
        f.runner.route("GET", u"/api/settings"_s,
            Test::FakeResponse::json("{\"error\":\"<b>Database</b> is locked\"}", 500));
        PaneHarness pane(*f.model);
        pane.gate.show();
        f.startRunner();
        // The wait comes before setState below, because an answer arriving later could replace the
        // signed-in state.
        QTRY_COMPARE(f.auth().state(), State::needsLogin()); // the account check has answered
        QCOMPARE(pane.gate.presentation(), Presentation::SignedOut);
        Test::saveShot(pane.gate, u"runner-pane-signed-out"_s);
        // The runner is up but nobody is signed in, so no load may have been sent yet.
        QCOMPARE(settingsLoads(f.runner), 0);

        f.auth().setState(State::signedIn(u"Ada"_s));
        QTRY_COMPARE(pane.gate.presentation(), Presentation::LoadFailed);
        QCOMPARE(pane.gate.failureText()->text(), u"<b>Database</b> is locked"_s);
        // The message comes from the runner, so its tags must appear as typed and not be rendered
        // as markup.
        QCOMPARE(pane.gate.failureText()->textFormat(), Qt::PlainText);
        Test::saveShot(pane.gate, u"runner-pane-failed"_s);

        // A held reply keeps the load open, which makes the spinner certain to be seen; with an
        // instant answer it could be gone before the check.
        f.runner.route("GET", u"/api/settings"_s, Test::FakeResponse::held());
        pane.gate.tryAgainButton()->click();
        QCOMPARE(pane.gate.presentation(), Presentation::Spinner);
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.runner.release(0, Test::FakeResponse::json("{}"));
        QTRY_COMPARE(pane.gate.presentation(), Presentation::Content);
        QVERIFY(pane.content->isVisible());
    }

    // A failed reload keeps the content under a banner whose Retry sends the load again; the
    // banner goes once a load succeeds.
    void failedReloadOffersRetryThatLoadsAgain()
    {
        Test::AppFixture f;
        f.runner.route("GET", u"/api/auth/status"_s, Test::FakeResponse::json("{\"hasUser\":true}"));
        // The first load must succeed: with no content loaded yet, a failure would fail the whole
        // pane instead of raising the banner.
        f.runner.route("GET", u"/api/settings"_s, Test::FakeResponse::json("{}"));
        f.signInConnected();
        PaneHarness pane(*f.model);
        auto *banners = pane.gate.findChild<PaneBanners *>();
        QVERIFY(banners);
        pane.gate.show();
        QTRY_COMPARE(pane.gate.presentation(), Presentation::Content);
        f.runner.route("GET", u"/api/settings"_s, Test::FakeResponse::json(R"({"error":"Locked"})", 500));
        // Runs the load directly through the state, standing in for a reload, and returns once the
        // 500 reply has been handled.
        QCoro::waitFor(pane.state.load(fetchSettings));
        QCOMPARE(pane.state.error(), u"Locked"_s);
        QTRY_VERIFY(banners->retryButton()->isVisible());
        QVERIFY(pane.content->isVisible());
        // The clock is driven by hand, so it is moved past the fade to have the banner fully drawn
        // in the shot.
        f.clock.advance(PaneBanners::fadeDuration.count() + 50);
        QCoreApplication::processEvents();
        Test::saveShot(pane.gate, u"runner-pane-reload-failed"_s);

        f.runner.route("GET", u"/api/settings"_s, Test::FakeResponse::json("{}"));
        // Counted just before the click, so exactly one new request is expected whatever was
        // loaded earlier.
        const int before = settingsLoads(f.runner);
        banners->retryButton()->click();
        QTRY_COMPARE(settingsLoads(f.runner), before + 1);
        QTRY_COMPARE(pane.state.error(), std::nullopt);

        // An action's failure offers no Retry.
        pane.state.setError(ShownText::ours(u"Invalid key"_s));
        QTRY_VERIFY(banners->errorBanner()->isVisible());
        QVERIFY(!banners->retryButton()->isVisible());
    }

    // The runner going away shows the runner-down view; when it is back with the same session the
    // earlier content shows at once and reloads in place. Another sign-in never shows it: the pane
    // loads afresh, and a failure then fails the pane.
    void runnerComingBackReloadsInPlace()
    {
        Test::AppFixture f;
        f.runner.route("GET", u"/api/auth/status"_s, Test::FakeResponse::json("{\"hasUser\":true}"));
        // Needed for the second start: a token is stored by then, and the runner must accept it
        // for the same session to come back.
        f.runner.route(
            "GET", u"/api/auth/validate"_s, Test::FakeResponse::json(R"({"valid":true,"name":"Ada"})"));
        f.runner.route("GET", u"/api/settings"_s, Test::FakeResponse::json("{}"));
        f.startRunner();
        QTRY_COMPARE(f.auth().state(), State::needsLogin());
        // The token is stored before the state changes, so the signed-in session has one to
        // present after the restart.
        f.auth().tokenBox()->setValue(u"ada-token"_s);
        f.auth().setState(State::signedIn(u"Ada"_s));
        auto pane = std::make_unique<PaneHarness>(*f.model);
        pane->gate.show();
        QTRY_COMPARE(pane->gate.presentation(), Presentation::Content);
        QCOMPARE(settingsLoads(f.runner), 1);

        QCoro::waitFor(f.model->supervisor().stop());
        QCOMPARE(pane->gate.presentation(), Presentation::RunnerDown);
        // Set while the runner is down, so the reload after the restart stays open and the checks
        // below run in the middle of it.
        f.runner.route("GET", u"/api/settings"_s, Test::FakeResponse::held());
        f.startRunner();
        QTRY_COMPARE(settingsLoads(f.runner), 2);
        QCOMPARE(f.auth().state(), State::signedIn(u"Ada"_s));
        QCOMPARE(pane->gate.presentation(), Presentation::Content); // earlier values while reloading
        // The phase stays loaded during a reload in place; a loading phase would bring up the
        // spinner and hide the earlier content.
        QCOMPARE(pane->state.phase(), LoadState::loaded());
        pane.reset(); // closing the pane mid-load cancels the load
        QCoreApplication::processEvents();

        f.runner.route("GET", u"/api/settings"_s, Test::FakeResponse::json("{}"));
        pane = std::make_unique<PaneHarness>(*f.model);
        pane->gate.show();
        QTRY_COMPARE(pane->gate.presentation(), Presentation::Content);
        // Set before the account changes, so the first load of the new account is the one that
        // fails.
        f.runner.route("GET", u"/api/settings"_s, Test::FakeResponse::json(R"({"error":"down"})", 500));
        // Carries the serial of the token now in the box, so the refusal is about the current
        // session and signs it out at once.
        f.auth().handle(RunnerError::unauthorized(f.auth().tokenBox()->serial()));
        QCOMPARE(pane->gate.presentation(), Presentation::SignedOut);
        f.auth().setState(State::signedIn(u"Bob"_s));
        // The spinner must be there without any waiting, as even one moment of Content would show
        // the previous account's values.
        QCOMPARE(pane->gate.presentation(), Presentation::Spinner);
        QTRY_COMPARE(pane->gate.presentation(), Presentation::LoadFailed);
        QVERIFY(!pane->state.error()); // no banner over the other account's content
    }
};

PELORIN_TEST(tst_RunnerPane)
#include "tst_RunnerPane.moc"
