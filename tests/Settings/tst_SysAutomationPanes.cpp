/*
 * Drives the Browser and Execution settings, as models alone and inside their panes, against a
 * fake runner. A test routes answers, loads, changes a copy of the model's settings or values and
 * hands it back, saves, and compares the model's state with the requests the fake server recorded.
 * Routing a method and path again changes what later requests get, so the order of routes and
 * actions matters. AutoRunner gives a test a runner that is already up, and autoRequests() and
 * autoBody() read back what was sent. Much of it guards one rule: a save sends what the runner
 * sent or the user set, not defaults in place of something unread.
 */
#include "AlertScript.h"
#include "PageWidths.h"
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Runner/RunnerError.h"
#include "Settings/System/BrowserModel.h"
#include "Settings/System/BrowserPane.h"
#include "Settings/System/ExecutionModel.h"
#include "Settings/System/ExecutionPane.h"
#include "Settings/System/SysStringListEditor.h"
#include "SettingsFixture.h"
#include "SettleRequests.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/Labels.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Gives the recorded requests that match both method and whole path, in the server's order, so
// last() is the newest one and size() can be compared before and after an action. last() needs a
// non-empty list; callers use it once the request is known to have gone out, or take value(0)
// instead.
QList<Test::FakeRequest> autoRequests(
    const Test::FakeServer &runner, const QByteArray &method, const QString &path)
{
    QList<Test::FakeRequest> out;
    for (const auto &request : runner.requests()) {
        if (request.method == method && request.path == path)
            out.append(request);
    }
    return out;
}

// A body that isn't JSON becomes a default JSONValue, so the failure shows up in the caller's
// comparison and not as a bad access here.
JSONValue autoBody(const Test::FakeRequest &request)
{
    return JSONValue::parse(request.body).value_or(JSONValue());
}

// A fixture whose runner has been started and made ready by the time the constructor returns.
// Tests that need no requests answered use SettingsFixture directly.
struct AutoRunner
{
    Test::SettingsFixture f;
    AutoRunner()
    {
        // The start is waited for before makeReady() is asked. A QVERIFY would merely leave this
        // constructor and let the test go on with a runner that isn't ready, hence qFatal.
        QCoro::waitFor(f.supervisor().start());
        if (!f.makeReady())
            qFatal("runner not ready");
    }
};

// The Browser pane over local browsing with ngrok and one tunnel of `status`.
void routeOneTunnel(AutoRunner &a, const QString &status)
{
    a.f.runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"browserProvider":"local"})"));
    a.f.runner.route(
        "GET", u"/api/tunnels/providers"_s, FakeResponse::json(R"({"providers":{"ngrok":true}})"));
    // The status goes in as a JSONValue so that serializing does the quoting, whatever its length.
    // The tunnel carries just an id and a status, with no port or address.
    a.f.runner.route("GET", u"/api/tunnels/status"_s,
        FakeResponse::json(*JSONValue::object({ { u"tunnels"_s,
                                                  JSONValue::array({ JSONValue::object({ { u"id"_s, u"t1"_s },
                                                      { u"status"_s, status } }) }) } })
                                .serialize()));
}

} // namespace

class tst_SysAutomationPanes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Members left out keep the form's defaults; one of the wrong type fails the whole read.
    void browserRecordReadsAsThePaneReadsIt_data()
    {
        // 99 and false are what the record holds when a member is left out. In the two unreadable
        // rows the last three columns are fillers, since the test returns before it compares them.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("display");
        QTest::addColumn<bool>("blockAds");
        QTest::addColumn<bool>("tokenSet");
        QTest::newRow("not an object") << QByteArray("null") << false << qint64(0) << false << false;
        QTest::newRow("a list") << QByteArray("[]") << false << qint64(0) << false << false;
        // The marker text counts as a token being set: the record keeps a yes or no for the
        // secret, read here through browserlessTokenSet.
        QTest::newRow("values, marker")
            << QByteArray(R"({"xvfbDisplay":101,"steelBlockAds":true,"browserlessToken":"__masked__"})")
            << true << qint64(101) << true << true;
        // An empty string and null both mean that no secret is stored, and neither makes the
        // record unreadable.
        QTest::newRow("empty and null secrets")
            << QByteArray(R"({"steelBlockAds":false,"browserlessToken":"","ngrokAuthToken":null})") << true
            << qint64(99) << false << false;
        // A plain true also says that a token is set, while the list in the last row does not.
        QTest::newRow("a flag for a secret")
            << QByteArray(R"({"browserlessToken":true})") << true << qint64(99) << false << true;
        // The integer, flag and text readings of the runner's settings.
        QTest::newRow("numeric text")
            << QByteArray(R"({"xvfbDisplay":"101"})") << true << qint64(101) << false << false;
        // 99.7 reads as 99, where rounding would give 100.
        QTest::newRow("fraction") << QByteArray(R"({"xvfbDisplay":99.7})") << true << qint64(99) << false
                                  << false;
        // Text that is no number leaves the port number of the display at its default 99 and the
        // rest of the record readable.
        QTest::newRow("text of no number")
            << QByteArray(R"({"xvfbDisplay":"abc"})") << true << qint64(99) << false << false;
        // "YES" turns the flag on in capitals too, but "on", two rows further down, is not one of
        // the words that do.
        QTest::newRow("text flag") << QByteArray(R"({"steelBlockAds":"YES"})") << true << qint64(99) << true
                                   << false;
        QTest::newRow("number flag") << QByteArray(R"({"steelBlockAds":1})") << true << qint64(99) << true
                                     << false;
        QTest::newRow("text flag on")
            << QByteArray(R"({"steelBlockAds":"on"})") << true << qint64(99) << false << false;
        QTest::newRow("zero flag") << QByteArray(R"({"steelBlockAds":0})") << true << qint64(99) << false
                                   << false;
        // A number where text belongs is taken as its digits: 5 becomes "5", which the end of the
        // test checks for this row alone.
        QTest::newRow("number url") << QByteArray(R"({"browserlessUrl":5})") << true << qint64(99) << false
                                    << false;
        QTest::newRow("list secret") << QByteArray(R"({"browserlessToken":["x"]})") << true << qint64(99)
                                     << false << false;
    }
    void browserRecordReadsAsThePaneReadsIt()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, readable);
        QFETCH(qint64, display);
        QFETCH(bool, blockAds);
        QFETCH(bool, tokenSet);
        const auto s
            = JSONDecoder::decode<SysBrowserSettings>(*JSONValue::parse(answer), JSONDecoder::Mode::Runner);
        // An unreadable answer gives no record at all, so there is nothing further to compare for
        // it.
        QCOMPARE(s.has_value(), readable);
        if (!s)
            return;
        QCOMPARE(s->xvfbDisplay, display);
        QCOMPARE(s->steelBlockAds, blockAds);
        QCOMPARE(s->browserlessTokenSet, tokenSet);
        // No row sends these two members, so each readable answer must leave them at their
        // defaults.
        QCOMPARE(s->novncPort, 6080);
        QCOMPARE(s->stagehandModelProvider, u"anthropic"_s);
        if (answer.contains("browserlessUrl"))
            QCOMPARE(s->browserlessUrl, u"5"_s);
    }

    void browserBodyKeepsSecretsAndForeignProviders()
    {
        Test::SettingsFixture f;
        BrowserModel model(*f.model);
        // The provider is one this build does not offer, and three secrets arrive as plain text.
        auto s = *JSONDecoder::decode<SysBrowserSettings>(*JSONValue::parse(
            R"({"browserProvider":"lambdatest","browserlessToken":"x","browserbaseApiKey":"y","ngrokAuthToken":"z"})"));
        QCOMPARE(s.body().keys().size(), 19);
        // A foreign provider is left out of the body, so saving other settings doesn't write over
        // it. The 19 keys counted above are therefore without browserProvider, which joins them
        // once a known provider such as steel is chosen.
        QVERIFY(!s.body().contains(u"browserProvider"));
        s.browserProvider = Outside(u"steel"_s);
        QCOMPARE(s.body()["browserProvider"].string(), u"steel"_s);

        // keep: nothing typed, nothing cleared
        QVERIFY(!model.saveBody().contains(u"browserlessToken"));
        // One key can say three things in a save: left out, the stored secret stays; empty, it is
        // removed; with text, it is replaced.
        QVERIFY(!model.saveBody().contains(u"ngrokAuthToken"));
        QVERIFY(!model.dirty());
        model.setBrowserlessToken(u" "_s); // a space is a change, sent as typed
        QVERIFY(model.dirty());
        QCOMPARE(model.saveBody()["browserlessToken"].string(), u" "_s);
        model.setClearBrowserless(); // clear wins over typed
        QCOMPARE(model.saveBody()["browserlessToken"].string(), QString());
        // For these keys the later action wins: clearing gives empty text, and a key typed
        // afterwards takes its place.
        model.clearKey(u"stagehandApiKey"_s);
        QCOMPARE(model.saveBody()["stagehandApiKey"].string(), QString());
        model.setProviderKey(u"stagehandApiKey"_s, u"new-key"_s); // typed after removal: the new key
        QCOMPARE(model.saveBody()["stagehandApiKey"].string(), u"new-key"_s);

        // A second model is needed because the first one is dirty by now. Text typed and erased
        // again must count as no change, and not as a request to remove the stored key.
        BrowserModel fresh(*f.model);
        fresh.setProviderKey(u"browserUseApiKey"_s, u"k"_s);
        fresh.setProviderKey(u"browserUseApiKey"_s, QString()); // erased again
        QVERIFY(!fresh.dirty());
    }

    void browserValidationTable_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("steel");
        QTest::addColumn<QString>("devTools");
        QTest::addColumn<QString>("problem");
        // An empty "problem" column means that the settings are valid; the test turns a missing
        // problem into an empty string to match.
        const QString steelProblem = u"The Steel URL must start with http:// or https://."_s;
        const QString cdpProblem = u"The DevTools endpoint must start with http:// or ws://."_s;
        QTest::newRow("https") << u"steel"_s << u"https://x"_s << QString() << QString();
        // The prefix is compared with its case, so a scheme in capitals is turned down.
        QTest::newRow("upper case") << u"steel"_s << u"HTTP://x"_s << QString() << steelProblem;
        QTest::newRow("prefix only") << u"steel"_s << u"httpx"_s << QString() << QString();
        QTest::newRow("empty") << u"steel"_s << QString() << QString() << steelProblem;
        // Each address is checked under its own provider only. An empty Steel URL is a problem
        // with steel chosen, but not with local here or with claude-chrome in the next row.
        QTest::newRow("other provider ignores steel") << u"local"_s << QString() << QString() << QString();
        QTest::newRow("wss") << u"claude-chrome"_s << QString() << u"wss://h:9222"_s << QString();
        QTest::newRow("bare host") << u"claude-chrome"_s << QString() << u"localhost:9222"_s << cdpProblem;
    }
    void browserValidationTable()
    {
        QFETCH(QString, provider);
        QFETCH(QString, steel);
        QFETCH(QString, devTools);
        QFETCH(QString, problem);
        Test::SettingsFixture f;
        BrowserModel model(*f.model);
        // settings() is edited as a copy and takes effect through setSettings(). The other tests
        // change a model the same way.
        auto s = model.settings();
        s.browserProvider = Outside(provider);
        s.steelBaseUrl = Outside(steel);
        s.claudeChromeWsUrl = Outside(devTools);
        model.setSettings(s);
        QCOMPARE(model.validationProblem().value_or(QString()), problem);
    }

    // The settings decide the load: their failure cancels the two others at once.
    void browserLoadAndSave()
    {
        AutoRunner a;
        auto &runner = a.f.runner;
        runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"error":"Locked"})", 500));
        // Held requests get no answer. load() can therefore return only if the failed settings
        // request ends the wait for these two; otherwise waitFor() would hang here.
        runner.route("GET", u"/api/tunnels/providers"_s, FakeResponse::held());
        runner.route("GET", u"/api/tunnels/status"_s, FakeResponse::held());
        BrowserModel model(*a.f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::failed(Outside(u"Locked"_s).wrapped()));

        runner.route("GET", u"/api/settings"_s,
            FakeResponse::json(R"({"tunnelProvider":"cloudflare","ngrokAuthToken":"x"})"));
        runner.route("GET", u"/api/tunnels/providers"_s,
            FakeResponse::json(R"({"providers":{"ngrok":true,"cloudflare":false}})"));
        runner.route("GET", u"/api/tunnels/status"_s,
            FakeResponse::json(
                R"({"tunnels":[{"id":"t1","localPort":3847,"status":"active","publicUrl":"https:\/\/a.example"},
                {"provider":"cloudflare","status":"starting"}]})"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        // The tunnel provider chosen in the settings is cloudflare, whose program is missing. That
        // ngrok is there doesn't help, so starting a tunnel stays off.
        QCOMPARE(
            model.providers(), (QMap<QString, bool> { { u"ngrok"_s, true }, { u"cloudflare"_s, false } }));
        QVERIFY(model.tunnelProgramMissing());
        QVERIFY(!model.canStartTunnel());
        QCOMPARE(model.tunnels().size(), 2);
        // A tunnel without an id is still read and listed; hasId() is how the model knows that it
        // can't be addressed.
        QVERIFY(!model.tunnels().at(1).hasId());
        QCOMPARE(model.tunnels().at(1).status, u"starting"_s);

        // POST ok, then the re-read fails: the edits and the typed token stay for another try.
        runner.route("POST", u"/api/settings"_s, FakeResponse::json(R"({"ok":true})"));
        runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"error":"Gone"})", 500));
        auto s = model.settings();
        s.defaultBrowser = Outside(u"firefox"_s);
        model.setSettings(s);
        model.setNgrokAuthToken(u"tok"_s);
        model.save();
        // This save fails, so there is no notice to wait for and the busy mark is watched instead.
        // It works because save() sets the mark before it returns; set any later, the wait could
        // end before the save began.
        QTRY_VERIFY(!model.state().isBusy(u"save"_s));
        QCOMPARE(model.state().error(), std::optional(u"Gone"_s));
        QCOMPARE(model.ngrokAuthToken(), u"tok"_s);
        QVERIFY(model.dirty());
        // The typed token did go out with the request. Keeping it in the model is thus about the
        // failed re-read, not about a save that was never sent.
        QCOMPARE(autoBody(autoRequests(runner, "POST", u"/api/settings"_s).last())["ngrokAuthToken"].string(),
            u"tok"_s);

        // A runner that echoes the typed token in its error: the banner masks it.
        runner.route(
            "POST", u"/api/settings"_s, FakeResponse::json(R"({"error":"Token tok is invalid"})", 400));
        model.save();
        QTRY_VERIFY(!model.state().isBusy(u"save"_s));
        // Only the typed text "tok" is masked. "Token" at the start of the message stays whole, so
        // the match respects case.
        QCOMPARE(model.state().error(), std::optional(u"Token ••• is invalid"_s));

        // The GET route still answers 500 from the step before. The save succeeds all the same,
        // because settings contained in the POST's answer are used without reading them again.
        runner.route("POST", u"/api/settings"_s,
            FakeResponse::json(R"({"settings":{"defaultBrowser":"firefox","ngrokAuthToken":"set"}})"));
        model.save();
        QTRY_COMPARE(model.state().notice(), std::optional(u"Browser settings saved. New runs use them."_s));
        QVERIFY(!model.dirty());
        // The answer's "set" is enough to mark the token as stored; the typed token is no longer
        // needed and the model is clean.
        QVERIFY(model.saved().ngrokAuthTokenSet);
    }

    // The settings the runner answers a save with are the pane's read: one it keeps otherwise than
    // typed leaves nothing to discard.
    void browserSavedAsTheRunnerAnswered()
    {
        AutoRunner a;
        auto &runner = a.f.runner;
        runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"defaultBrowser":"chromium"})"));
        runner.route("GET", u"/api/tunnels/providers"_s, FakeResponse::json(R"({"providers":{}})"));
        runner.route("GET", u"/api/tunnels/status"_s, FakeResponse::json(R"({"tunnels":[]})"));
        BrowserModel model(*a.f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        auto s = model.settings();
        s.defaultBrowser = Outside(u"Firefox"_s);
        model.setSettings(s);
        // isEdited() is an optional, so the comparison also rules out the state in which it has no
        // answer.
        QCOMPARE(model.state().isEdited(), std::optional(true));
        runner.route(
            "POST", u"/api/settings"_s, FakeResponse::json(R"({"settings":{"defaultBrowser":"firefox"}})"));
        model.save();
        QTRY_COMPARE(model.state().notice(), std::optional(u"Browser settings saved. New runs use them."_s));
        // "Firefox" was typed and "firefox" came back. The answer replaces both the saved settings
        // and the ones on screen; replacing just the saved ones would leave a difference, and so
        // an edit that the user never made.
        QCOMPARE(model.settings().defaultBrowser.wire(), u"firefox"_s);
        QCOMPARE(model.state().isEdited(), std::optional(false));
    }

    void tunnelsStartStopAndPoll()
    {
        AutoRunner a;
        auto &runner = a.f.runner;
        runner.route("GET", u"/api/settings"_s, FakeResponse::json("{}"));
        runner.route("GET", u"/api/tunnels/providers"_s, FakeResponse::json(R"({"providers":{}})"));
        runner.route("GET", u"/api/tunnels/status"_s, FakeResponse::json(R"({"tunnels":[]})"));
        BrowserModel model(*a.f.model);
        QCoro::waitFor(model.load());
        runner.route("POST", u"/api/tunnels/start"_s, FakeResponse::json("{}"));
        // The status route changes after the load and before the start, so that the read following
        // the start finds a tunnel that is still starting.
        runner.route("GET", u"/api/tunnels/status"_s,
            FakeResponse::json(R"({"tunnels":[{"id":"t1","status":"starting","localPort":3847}]})"));
        model.setTunnelPort(8080);
        model.startTunnel();
        QTRY_VERIFY(model.starting());
        // 8080 comes from setTunnelPort(), while ngrok is the provider although nothing in this
        // test chose it.
        QCOMPARE(autoBody(autoRequests(runner, "POST", u"/api/tunnels/start"_s).last()),
            *JSONValue::parse(R"({"port":8080,"provider":"ngrok"})"));
        // Counted before the clock moves, so that the checks below can tell exactly one poll from
        // several.
        const int before = int(autoRequests(runner, "GET", u"/api/tunnels/status"_s).size());
        runner.route("GET", u"/api/tunnels/status"_s,
            FakeResponse::json(R"({"tunnels":[{"id":"t1","status":"active","localPort":3847}]})"));
        // The fixture's clock is moved by hand. 2000 ms brings one poll, which finds the tunnel
        // active, and with no tunnel starting any more the polling ends.
        a.f.clock.advance(2000);
        QTRY_VERIFY(!model.starting());
        QCOMPARE(autoRequests(runner, "GET", u"/api/tunnels/status"_s).size(), before + 1);
        // Twice the time that brought the last poll, so polling that still went on would show in
        // the count.
        a.f.clock.advance(4000);
        QTest::qWait(50); // no poll comes meanwhile
        QCOMPARE(autoRequests(runner, "GET", u"/api/tunnels/status"_s).size(), before + 1); // no polling now

        runner.route(
            "POST", u"/api/tunnels/stop"_s, FakeResponse::json(R"({"error":"No such tunnel"})", 404));
        // The runner answers 404, and that counts as stopped: a tunnel it doesn't know is not
        // running, which is what the user asked for.
        model.stopTunnel(model.tunnels().first());
        QTRY_COMPARE(model.state().notice(), std::optional(u"Tunnel stopped."_s));
        QCOMPARE(autoBody(autoRequests(runner, "POST", u"/api/tunnels/stop"_s).last())["tunnelId"].string(),
            u"t1"_s);
        // A tunnel the runner gave no id: nothing is sent for it.
        const auto anonymous = JSONDecoder::decode<SysTunnel>(*JSONValue::parse(R"({"status":"active"})"));
        // Two tunnels read from the same text without an id still get different ids, so two such
        // rows can be told apart. These made-up ids must not reach the runner, which is why
        // stopTunnel() refuses below.
        QVERIFY(anonymous);
        QVERIFY(
            anonymous->id != JSONDecoder::decode<SysTunnel>(*JSONValue::parse(R"({"status":"active"})"))->id);
        model.stopTunnel(*anonymous);
        QCOMPARE(model.state().error(), std::optional(u"This item has no ID, so the request wasn't sent."_s));
        // Still the one request from the stop above.
        QCOMPARE(autoRequests(runner, "POST", u"/api/tunnels/stop"_s).size(), 1);
    }

    void browserViewShowsProvidersAndTunnels()
    {
        AutoRunner a;
        a.f.runner.route(
            "GET", u"/api/settings"_s, FakeResponse::json(R"({"browserProvider":"lambdatest"})"));
        a.f.runner.route(
            "GET", u"/api/tunnels/providers"_s, FakeResponse::json(R"({"providers":{"ngrok":false}})"));
        a.f.runner.route("GET", u"/api/tunnels/status"_s,
            FakeResponse::json(R"({"tunnels":[{"id":"t1","status":"starting","localPort":3847},
                {"id":"t2","status":"active","localPort":8080,"provider":"cloudflare","publicUrl":"https:\/\/b.example"}]})"));
        BrowserPane pane(*a.f.model);
        pane.resize(760, 1400);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        // With a provider that the picker can't show, the picker is hidden and Switch to Local
        // stands in for it. Showing the picker on some other entry would misstate what the runner
        // uses.
        QVERIFY(!pane.providerPicker()->isVisible());
        QVERIFY(pane.switchToLocalButton()->isVisible());
        // Nothing has been changed yet, so Save is off, even though the provider is unknown to
        // this build.
        QVERIFY(!pane.saveButton()->isEnabled());
        // ngrok is reported as missing, so the pane says so and keeps Start off, while the two
        // tunnels that exist are still listed.
        QVERIFY(pane.missingProgramLabel()->isVisible());
        QVERIFY(!pane.startTunnelButton()->isEnabled());
        Test::saveShotBothSchemes(pane, u"browser-pane"_s);
        pane.switchToLocalButton()->click();
        QVERIFY(pane.providerPicker()->isVisible());
        // The fallback row is for an unknown provider only.
        QVERIFY(!pane.switchToLocalButton()->isVisible());
        // The switch is an ordinary edit: it selects the picker's first entry and turns Save on,
        // and nothing is sent until the user saves.
        QCOMPARE(pane.providerPicker()->currentIndex(), 0);
        QVERIFY(pane.saveButton()->isEnabled());
    }

    // A tunnel status of the runner's own shows cased from its bounded start, where its caption
    // held a megabyte status whole.
    void aTunnelStatusOfTheRunnersOwnShowsItsStart()
    {
        AutoRunner a;
        // 1 << 20 is 1,048,576 characters.
        const QString status(1 << 20, u's');
        routeOneTunnel(a, status);
        BrowserPane pane(*a.f.model);
        pane.resize(1280, 820);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        const QLabel *caption = nullptr;
        // The label may appear a little after the content does, so the search is repeated until it
        // finds one. The status is all small letters and the caption capitalizes it, hence "Sss".
        QTRY_VERIFY((caption = [&]() -> const QLabel * {
            for (const QLabel *label : pane.findChildren<QLabel *>())
                if (label->text().startsWith(u"Sss"))
                    return label;
            return nullptr;
        }()));
        // One character over the row limit is allowed; the megabyte status itself must not be in
        // the label.
        QVERIFY2(caption->text().size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(caption->text().size())));
    }

    // A 300-character tunnel status stays inside the pane at both window sizes.
    void aLongTunnelStatusFits()
    {
        AutoRunner a;
        const QString status(300, u's');
        routeOneTunnel(a, status);
        BrowserPane pane(*a.f.model);
        pane.resize(1280, 820);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        // The width check means something only once the status is on screen, so its label is
        // waited for first.
        QTRY_VERIFY(std::ranges::any_of(pane.findChildren<QLabel *>(),
            [](const QLabel *label) { return label->text().startsWith(u"Sss"); }));
        // An empty answer means that nothing was too wide; otherwise the text becomes the failure
        // message.
        const QString wide = Test::tooWideAtEitherSize(pane);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // A provider this build does not name, 300 characters long, ends in an ellipsis beside
    // Switch to Local instead of widening the pane past its window.
    void browserViewFitsALongUnknownProvider()
    {
        AutoRunner a;
        const QString word(300, u'p');
        // The provider name is put in through JSONValue, as its text is built at run time.
        a.f.runner.route("GET", u"/api/settings"_s,
            FakeResponse::json(
                *JSONValue::object({ { u"browserProvider"_s, JSONValue(word) } }).serialize()));
        a.f.runner.route(
            "GET", u"/api/tunnels/providers"_s, FakeResponse::json(R"({"providers":{"ngrok":false}})"));
        a.f.runner.route("GET", u"/api/tunnels/status"_s, FakeResponse::json(R"({"tunnels":[]})"));
        BrowserPane pane(*a.f.model);
        pane.resize(1280, 820);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QVERIFY(pane.switchToLocalButton()->isVisible());
        const QString wide = Test::tooWideAtEitherSize(pane);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        // ElidedLabel keeps the text it was given in text() and what it draws in shownText(). The
        // label is found by the first and judged by the second: the name's start must be readable
        // and the cut must come at its end.
        const ElidedLabel *named = nullptr;
        for (const ElidedLabel *label : pane.findChildren<ElidedLabel *>())
            if (label->text().startsWith(u"ppp"))
                named = label;
        QVERIFY(named);
        QVERIFY2(named->shownText().startsWith(u"ppp") && named->shownText().endsWith(u'…'),
            qPrintable(named->shownText()));
    }

    void executionReadsAndSaves()
    {
        // Milliseconds become whole seconds with a floor of 5. 4999 would be 4 and is raised to 5,
        // as are zero and negative values, and 6500 is cut down to 6.
        QCOMPARE(ExecutionModel::timeoutSeconds(0), 5);
        QCOMPARE(ExecutionModel::timeoutSeconds(-3), 5);
        QCOMPARE(ExecutionModel::timeoutSeconds(4999), 5);
        QCOMPARE(ExecutionModel::timeoutSeconds(6500), 6);
        AutoRunner a;
        auto &runner = a.f.runner;
        runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"maxConcurrentRuns":7})"));
        // Mixed case, an empty entry and "3" are here to show that the list is neither tidied nor
        // filtered on its way through the model.
        runner.route("GET", u"/api/config/safety"_s,
            FakeResponse::json(R"({"confirmationTimeoutMs":6500,"blockedDomains":["Ads.example","","3"]})"));
        runner.route("POST", u"/api/settings"_s, FakeResponse::json("{}"));
        runner.route("PUT", u"/api/config/safety"_s, FakeResponse::json(R"({"error":"Read-only"})", 500));
        ExecutionModel model(*a.f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.values().runs, 7);
        // 6500 ms shows as 6 seconds. Reading it back as 6000 would change the runner's value, so
        // an untouched timeout has to be sent as the original 6500, which the PUT body below
        // confirms.
        QCOMPARE(model.values().timeout, 6);
        // The runner sent no rate, so this is the default. It shows in the values but is missing
        // from the PUT body further down.
        QCOMPARE(model.values().rate, 10);
        QCOMPARE(model.values().blocked, QList({ Outside(u"Ads.example"_s), Outside(), Outside(u"3"_s) }));
        QVERIFY(!model.hasChanges());

        // POST ok, then PUT fails: the banner, no notice, Save stays on.
        auto values = model.values();
        values.runs = 4;
        model.setValues(values);
        // A save makes two requests, first the POST for the runs and then the PUT for the safety
        // keys. Here the first succeeds and the second fails.
        model.save();
        QTRY_VERIFY(!model.state().isBusy(u"save"_s));
        QCOMPARE(model.state().error(), std::optional(u"Read-only"_s));
        QVERIFY(!model.state().notice());
        // Half a save is not a save: the changes stay, so the user can try again.
        QVERIFY(model.hasChanges());
        QCOMPARE(autoBody(autoRequests(runner, "POST", u"/api/settings"_s).last()),
            *JSONValue::parse(R"({"maxConcurrentRuns":4})"));
        // The safety keys the user left go back as the runner sent them; none it left out is added.
        QCOMPARE(autoBody(autoRequests(runner, "PUT", u"/api/config/safety"_s).last()),
            *JSONValue::parse(R"({"confirmationTimeoutMs":6500,"blockedDomains":["Ads.example","","3"]})"));

        // No safety configuration yet: the load goes on and a save sends only the first request.
        runner.route("GET", u"/api/config/safety"_s, FakeResponse::json(R"({"error":"no file"})", 404));
        QCoro::waitFor(model.load());
        // A 404 means that there is no safety configuration, which is a normal state with no
        // failed load. Other failures, such as the 500 in a later test, are reported over the pane
        // instead.
        QVERIFY(!model.safetyAvailable());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        values = model.values();
        values.runs = 5;
        model.setValues(values);
        // The failed save above already made a PUT, so the count is compared before and after
        // rather than with zero.
        const auto puts = autoRequests(runner, "PUT", u"/api/config/safety"_s).size();
        model.save();
        QTRY_COMPARE(model.state().notice(), std::optional(u"Execution settings saved."_s));
        QCOMPARE(autoRequests(runner, "PUT", u"/api/config/safety"_s).size(), puts);
        QVERIFY(!model.hasChanges());
    }

    // The tunnel programs and tunnels that fail or don't read are named over the settings, which
    // show; no "No active tunnels" for tunnels never read, and a later load takes the banner down.
    void browserNamesTheTunnelsItCouldNotRead()
    {
        AutoRunner a;
        a.f.runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"defaultBrowser":"firefox"})"));
        // The two side reads fail in different ways: this answer arrives but holds a list where an
        // object belongs, and the tunnel status is an error from the runner.
        a.f.runner.route("GET", u"/api/tunnels/providers"_s, FakeResponse::json(R"({"providers":[]})"));
        a.f.runner.route(
            "GET", u"/api/tunnels/status"_s, FakeResponse::json(R"({"error":"Tunnels down"})", 500));
        BrowserPane pane(*a.f.model);
        pane.resize(760, 1400);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        BrowserModel &model = pane.model();
        QCOMPARE(model.settings().defaultBrowser, u"firefox"_s);
        // The first line names both parts that failed, and one line for each cause follows in the
        // same order: the general "unreadable" text for the programs, the runner's own words for
        // the tunnels.
        QCOMPARE(model.state().error(),
            u"Couldn't load: tunnel programs and tunnels.\n"_s
                + RunnerError::unreadable().errorDescription().text() + u"\nTunnels down"_s);
        QVERIFY(!model.tunnelsRead());
        const QList<QLabel *> labels = pane.findChildren<QLabel *>();
        // The label may exist and be hidden, so its visibility counts and not just its text.
        // Unread tunnels must not be passed off as none.
        QVERIFY(std::none_of(labels.begin(), labels.end(),
            [](QLabel *label) { return label->isVisible() && label->text() == u"No active tunnels."; }));

        a.f.runner.route("GET", u"/api/tunnels/providers"_s, FakeResponse::json(R"({"providers":{}})"));
        a.f.runner.route("GET", u"/api/tunnels/status"_s, FakeResponse::json(R"({"tunnels":[]})"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), std::nullopt);
        QVERIFY(model.tunnelsRead());

        // The Refresh button's failure is said; the tunnels shown stay.
        a.f.runner.route("GET", u"/api/tunnels/status"_s,
            FakeResponse::json(R"({"tunnels":[{"id":"t1","status":"active","localPort":3847}]})"));
        // reloadTunnels() stands for the Refresh button. The settings and providers routes are
        // left alone from here on, as only the tunnel status changes.
        model.reloadTunnels();
        QTRY_COMPARE(model.tunnels().size(), 1);
        // An object where the list of tunnels belongs is unreadable, not an empty list, so the one
        // tunnel already shown must survive it.
        a.f.runner.route("GET", u"/api/tunnels/status"_s, FakeResponse::json(R"({"tunnels":{}})"));
        model.reloadTunnels();
        QTRY_COMPARE(model.state().error(), RunnerError::unreadable().errorDescription().text());
        QCOMPARE(model.tunnels().size(), 1);
        // A load that reads the tunnels takes that banner down.
        a.f.runner.route("GET", u"/api/tunnels/status"_s, FakeResponse::json(R"({"tunnels":[]})"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), std::nullopt);
    }

    // A 300-character blocked domain and a megabyte entry to confirm: each row shows its start,
    // the pane stays inside its window, and a save sends both as the runner sent them.
    void executionLongEntriesShowTheirStart()
    {
        AutoRunner a;
        auto &runner = a.f.runner;
        const QString word(300, u'w');
        const QString megabyte(1 << 20, u'm');
        runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"maxConcurrentRuns":6})"));
        // One blocked domain and two entries to confirm make three rows in all, which the sorted
        // starts below account for.
        runner.route("GET", u"/api/config/safety"_s,
            FakeResponse::json(*JSONValue::object(
                { { u"blockedDomains"_s, JSONValue::strings({ word }) },
                    { u"requireConfirmationFor"_s, JSONValue::strings({ megabyte, u"b.example"_s }) } })
                                    .serialize()));
        runner.route("POST", u"/api/settings"_s, FakeResponse::json("{}"));
        runner.route("PUT", u"/api/config/safety"_s, FakeResponse::json("{}"));
        ExecutionPane pane(*a.f.model);
        pane.resize(1280, 820);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QStringList starts;
        // The rows of both lists carry the object name "entry", so this finds them without
        // touching the pane's other labels.
        for (const QLabel *entry : pane.findChildren<QLabel *>(u"entry"_s)) {
            // The 100 characters on top of the limit leave room for whatever a row adds to the cut
            // text. The megabyte entry is far beyond that.
            QVERIFY2(entry->text().size() <= OutsideText::shownLimit + 100,
                qPrintable(QString::number(entry->text().size())));
            starts.append(entry->text().left(3));
        }
        // Sorted, so that the test doesn't depend on the order in which the two lists were built.
        starts.sort();
        QCOMPARE(starts, QStringList({ u"b.e"_s, u"mmm"_s, u"www"_s }));
        const QString wide = Test::tooWideAtEitherSize(pane);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));

        ExecutionModel &model = pane.model();
        auto values = model.values();
        // Removes b.example and leaves the megabyte entry as the only one to confirm. The body
        // must then hold that entry in full, which shows that shortening is done for display and
        // doesn't touch the model's value.
        values.confirm.removeLast();
        model.setValues(values);
        model.save();
        QTRY_COMPARE(model.state().notice(), std::optional(u"Execution settings saved."_s));
        // value(0) gives an empty request if no PUT was made, so the comparisons below fail
        // cleanly.
        const JSONValue body = autoBody(autoRequests(runner, "PUT", u"/api/config/safety"_s).value(0));
        QCOMPARE(body["blockedDomains"], JSONValue::strings({ word }));
        QCOMPARE(body["requireConfirmationFor"], JSONValue::strings({ megabyte }));
    }

    // Safety keys that fail are named over the runs, which show; they are neither shown nor saved
    // (no defaults written over the runner's) until a load reads them.
    void executionNamesSafetyKeysItCouldNotRead()
    {
        AutoRunner a;
        auto &runner = a.f.runner;
        runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"maxConcurrentRuns":6})"));
        runner.route("GET", u"/api/config/safety"_s, FakeResponse::json(R"({"error":"Config locked"})", 500));
        runner.route("POST", u"/api/settings"_s, FakeResponse::json("{}"));
        runner.route("PUT", u"/api/config/safety"_s, FakeResponse::json("{}"));
        ExecutionPane pane(*a.f.model);
        pane.resize(720, 900);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        ExecutionModel &model = pane.model();
        QCOMPARE(model.values().runs, 6);
        // Failed safety keys make a banner and not a failed load, because the runs were read and
        // can still be edited.
        QCOMPARE(model.state().error(), u"Couldn't load: safety settings.\nConfig locked"_s);
        QVERIFY(!model.safetyKnown());
        // That label speaks of a runner without safety configuration. Here there may well be one
        // that couldn't be read, so the label stays hidden.
        QVERIFY(!pane.noSafetyLabel()->isVisible());
        auto values = model.values();
        values.runs = 2;
        model.setValues(values);
        model.save();
        QTRY_COMPARE(model.state().notice(), std::optional(u"Execution settings saved."_s));
        // The save reports success with the POST alone. A PUT at this point could carry nothing
        // but defaults.
        QVERIFY(autoRequests(runner, "PUT", u"/api/config/safety"_s).isEmpty());

        // One key that the pane knows is enough for the safety settings to count as read.
        runner.route("GET", u"/api/config/safety"_s, FakeResponse::json(R"({"maxActionsPerMinute":4})"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), std::nullopt);
        QVERIFY(model.safetyKnown());
        QCOMPARE(model.values().rate, 4);
    }

    // A reply holding none of the pane's members is unreadable, never defaults: nothing of it is
    // saved over the runner's blocked domains and confirmation list.
    void executionSavesNoDefaultsOverWhatItCouldNotRead()
    {
        AutoRunner a;
        auto &runner = a.f.runner;
        // Valid JSON, but without a single member that this pane knows. Taking it as a record full
        // of defaults would let the next save write those over the runner's values.
        runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"theme":"dark"})"));
        runner.route("GET", u"/api/config/safety"_s, FakeResponse::json("{}"));
        runner.route("POST", u"/api/settings"_s, FakeResponse::json("{}"));
        runner.route("PUT", u"/api/config/safety"_s, FakeResponse::json("{}"));
        ExecutionModel model(*a.f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::failed(RunnerError::unreadable().errorDescription()));
        QVERIFY(!model.state().canSave());

        // Now the runs can be read while the safety answer is still an empty object. That moves
        // the problem from a failed load to a banner over a loaded pane.
        runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"maxConcurrentRuns":6})"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        QCOMPARE(model.state().error(),
            u"Couldn't load: safety settings.\n"_s + RunnerError::unreadable().errorDescription().text());
        QVERIFY(!model.safetyKnown());
        // Changing the runs is a valid edit in this state, and the save must leave the safety keys
        // out of it altogether.
        auto values = model.values();
        values.runs = 2;
        model.setValues(values);
        model.save();
        QTRY_COMPARE(model.state().notice(), std::optional(u"Execution settings saved."_s));
        QVERIFY(autoRequests(runner, "PUT", u"/api/config/safety"_s).isEmpty());

        // Members the runner left out are sent only once the user set them.
        runner.route("GET", u"/api/config/safety"_s, FakeResponse::json(R"({"maxActionsPerMinute":4})"));
        QCoro::waitFor(model.load());
        QVERIFY(model.safetyKnown());
        values = model.values();
        values.blocked = { Outside(u"x.example"_s) };
        model.setValues(values);
        model.save();
        // This is the first PUT of the whole test, since the save above made none. Its body holds
        // the rate as it was read and the list just set, with no timeout and no confirmation list,
        // as those were neither sent nor edited.
        QTRY_COMPARE(autoRequests(runner, "PUT", u"/api/config/safety"_s).size(), 1);
        QCOMPARE(autoBody(autoRequests(runner, "PUT", u"/api/config/safety"_s).last()),
            *JSONValue::parse(R"({"maxActionsPerMinute":4,"blockedDomains":["x.example"]})"));
    }

    // The browser keys the runner did not send stay unsent unless the user set them; a reply
    // holding none of them is unreadable.
    void browserSavesOnlyWhatTheRunnerSentOrTheUserSet()
    {
        AutoRunner a;
        auto &runner = a.f.runner;
        runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"theme":"dark"})"));
        runner.route("GET", u"/api/tunnels/providers"_s, FakeResponse::json(R"({"providers":{}})"));
        runner.route("GET", u"/api/tunnels/status"_s, FakeResponse::json(R"({"tunnels":[]})"));
        runner.route(
            "POST", u"/api/settings"_s, FakeResponse::json(R"({"settings":{"defaultBrowser":"firefox"}})"));
        BrowserModel model(*a.f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::failed(RunnerError::unreadable().errorDescription()));

        // Two of the pane's members are enough for the settings to be readable. They are also the
        // only ones that the runner is known to keep.
        runner.route(
            "GET", u"/api/settings"_s, FakeResponse::json(R"({"defaultBrowser":"chrome","novncPort":6090})"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        auto s = model.settings();
        s.defaultBrowser = Outside(u"firefox"_s);
        model.setSettings(s);
        model.save();
        QTRY_COMPARE(autoRequests(runner, "POST", u"/api/settings"_s).size(), 1);
        // novncPort goes back unchanged next to the edited browser, because the runner had sent
        // it. The members it left out are missing here although the model holds defaults for them.
        QCOMPARE(autoBody(autoRequests(runner, "POST", u"/api/settings"_s).last()),
            *JSONValue::parse(R"({"defaultBrowser":"firefox","novncPort":6090})"));
        QTRY_COMPARE(model.state().notice(), std::optional(u"Browser settings saved. New runs use them."_s));

        // A save answered with nothing reads the settings again: it is no failure.
        runner.route("POST", u"/api/settings"_s, FakeResponse::empty(204));
        // Taken anew, as the save above replaced the settings with the runner's answer.
        s = model.settings();
        s.novncPort = 6091;
        model.setSettings(s);
        model.save();
        QTRY_COMPARE(autoRequests(runner, "POST", u"/api/settings"_s).size(), 2);
        QTRY_VERIFY(!model.state().isBusy(u"save"_s));
        QCOMPARE(model.state().error(), std::nullopt);
        // The GET route still says chrome, so finding chrome here and not firefox proves that the
        // empty answer led to a new read.
        QCOMPARE(model.saved().defaultBrowser, u"chrome"_s); // as read again
        // Saved settings read as the runner writes them: a port as text is that port.
        runner.route("POST", u"/api/settings"_s,
            FakeResponse::json(R"({"settings":{"defaultBrowser":"chrome","novncPort":"6092"}})"));
        // s is still the local copy from the previous save, so just its port moves on, from 6091
        // to 6092.
        s.novncPort = 6092;
        model.setSettings(s);
        model.save();
        QTRY_COMPARE(autoRequests(runner, "POST", u"/api/settings"_s).size(), 3);
        QTRY_VERIFY(!model.state().isBusy(u"save"_s));
        QCOMPARE(model.state().error(), std::nullopt);
        QCOMPARE(model.saved().novncPort, 6092);
        // Saved settings holding none of the pane's members, in the answer or read again, are
        // said: the pane would show and then save the defaults over the runner's values.
        for (const char *answer : { R"({"settings":{}})", R"({"ok":true})" }) {
            // The first answer holds settings with nothing in them. The second holds no settings,
            // so they are read again, and that read comes back just as empty. Both ways must end
            // in the same error.
            runner.route("POST", u"/api/settings"_s, FakeResponse::json(answer));
            runner.route("GET", u"/api/settings"_s, FakeResponse::json("{}"));
            // Each round needs a new edit to save: 6093 in the first and 6094 in the second.
            // Neither may show up in saved(), which stays at 6092.
            s.novncPort += 1;
            model.setSettings(s);
            model.save();
            QTRY_COMPARE(model.state().error(), RunnerError::unreadable().errorDescription().text());
            QCOMPARE(model.saved().novncPort, 6092);
            // Cleared for the next round, where the wait would otherwise be met at once by the
            // banner left from this one.
            model.state().setError(std::nullopt);
        }
    }

    // Settings that held none of a pane's members are not saved over, however Save is asked.
    void unreadSettingsAreNeverSaved()
    {
        AutoRunner a;
        auto &runner = a.f.runner;
        runner.route("GET", u"/api/settings"_s, FakeResponse::json("{}"));
        runner.route("GET", u"/api/config/safety"_s, FakeResponse::json("{}"));
        runner.route("GET", u"/api/tunnels/providers"_s, FakeResponse::json(R"({"providers":{}})"));
        runner.route("GET", u"/api/tunnels/status"_s, FakeResponse::json(R"({"tunnels":[]})"));
        runner.route("POST", u"/api/settings"_s, FakeResponse::empty(204));
        runner.route("PUT", u"/api/config/safety"_s, FakeResponse::empty(204));
        // Both models read the same settings path and save to it, so one empty answer puts both in
        // the failed state.
        ExecutionModel execution(*a.f.model);
        QCoro::waitFor(execution.load());
        BrowserModel browser(*a.f.model);
        QCoro::waitFor(browser.load());
        QCOMPARE(execution.state().phase(), LoadState::failed(RunnerError::unreadable().errorDescription()));
        QCOMPARE(browser.state().phase(), LoadState::failed(RunnerError::unreadable().errorDescription()));
        QVERIFY(!execution.state().canSave());
        QVERIFY(!browser.state().canSave());
        // An edit made from code, past the Save button that would be off. The save() calls
        // themselves must refuse.
        auto values = execution.values();
        values.runs = 4;
        execution.setValues(values);
        execution.save();
        browser.save();
        // No wait is needed, since a save that starts is marked as busy before save() returns.
        QVERIFY(!execution.state().isBusy(u"save"_s));
        QVERIFY(!browser.state().isBusy(u"save"_s));
        // What either would have sent reaches the runner before a later request does.
        QCoro::waitFor(browser.load());
        QCOMPARE(autoRequests(runner, "POST", u"/api/settings"_s).size(), 0);
        QCOMPARE(autoRequests(runner, "PUT", u"/api/config/safety"_s).size(), 0);
    }

    void executionViewHidesSafetyWithoutConfiguration()
    {
        AutoRunner a;
        a.f.runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"maxConcurrentRuns":3})"));
        a.f.runner.route("GET", u"/api/config/safety"_s,
            FakeResponse::json(
                R"({"blockedDomains":["ads.example"],"requireConfirmationFor":["bank.example"]})"));
        ExecutionPane pane(*a.f.model);
        pane.resize(720, 900);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QVERIFY(!pane.noSafetyLabel()->isVisible());
        // Save starts off because the values equal the saved ones.
        QVERIFY(!pane.saveButton()->isEnabled());
        Test::saveShotBothSchemes(pane, u"execution-pane"_s);
        auto values = pane.model().values();
        values.runs = 4;
        pane.model().setValues(values);
        QVERIFY(pane.saveButton()->isEnabled());
        // Going back to 3 turns Save off again. Changes are found by comparing with what was read,
        // not by remembering that something was touched.
        values.runs = 3;
        pane.model().setValues(values);
        QVERIFY(!pane.saveButton()->isEnabled());
    }

    // A domain typed and not added yet is the user's: the pane holds an edit over it while Save,
    // which sends the lists, stays off; added, it is a change of its list that Save sends.
    void executionHoldsADomainTypedAndNotAdded()
    {
        AutoRunner a;
        a.f.runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"maxConcurrentRuns":3})"));
        a.f.runner.route("GET", u"/api/config/safety"_s,
            FakeResponse::json(R"({"blockedDomains":["ads.example"],"requireConfirmationFor":[]})"));
        a.f.runner.route("POST", u"/api/settings"_s, FakeResponse::json("{}"));
        a.f.runner.route("PUT", u"/api/config/safety"_s, FakeResponse::json("{}"));
        ExecutionPane pane(*a.f.model);
        pane.resize(720, 900);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QVERIFY(!pane.gate()->isEdited());
        // The first editor is the one for the blocked domains, as the body checked at the end
        // confirms.
        QLineEdit *draft = pane.findChildren<SysStringListEditor *>().value(0)->draftField();
        QTest::keyClicks(draft, u"tracker.example"_s);
        // The draft lives in the editor and not in the model's values. That is why the gate has to
        // count it as an edit on its own while Save, which looks at the lists, stays off.
        QVERIFY(pane.gate()->isEdited());
        QVERIFY(!pane.saveButton()->isEnabled());
        // Return moves the draft into the list and empties the field, so the edit is now carried
        // by the model and Save comes on.
        QTest::keyClick(draft, Qt::Key_Return);
        QVERIFY(draft->text().isEmpty());
        QVERIFY(pane.gate()->isEdited());
        QVERIFY(pane.saveButton()->isEnabled());
        pane.model().save();
        QTRY_COMPARE(pane.model().state().notice(), std::optional(u"Execution settings saved."_s));
        QVERIFY(!pane.gate()->isEdited());
        const JSONValue body = autoBody(autoRequests(a.f.runner, "PUT", u"/api/config/safety"_s).value(0));
        // The added domain goes after the one that the runner sent.
        QCOMPARE(body["blockedDomains"], JSONValue::strings({ u"ads.example"_s, u"tracker.example"_s }));
    }

    // An edit whose Save met a 401 is on screen again when the same account signs in, also once the
    // runner restarted; another account reads its own values, and so does the same one once the
    // user let the edit go.
    void anExecutionEditWhoseSaveMetA401WaitsForItsAccount_data()
    {
        // "then" picks what happens between the 401 and the next sign-in. For the expected runs, 7
        // is the user's edit come back and 3 is the value that the runner keeps answering with.
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("runs");
        QTest::newRow("the same account signs in") << u"same"_s << 7;
        QTest::newRow("the runner restarts, the same account signs in") << u"restart"_s << 7;
        QTest::newRow("another account signs in") << u"another"_s << 3;
        QTest::newRow("Stop Runner, Discard Changes, the same account") << u"discarded"_s << 3;
    }
    void anExecutionEditWhoseSaveMetA401WaitsForItsAccount()
    {
        QFETCH(QString, then);
        QFETCH(int, runs);
        AutoRunner a;
        auto &runner = a.f.runner;
        runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"maxConcurrentRuns":3})"));
        runner.route("GET", u"/api/config/safety"_s, FakeResponse::json(R"({"maxActionsPerMinute":4})"));
        runner.route("POST", u"/api/settings"_s, FakeResponse::json(R"({"error":"expired"})", 401));
        ExecutionPane pane(*a.f.model);
        pane.resize(720, 900);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        ExecutionModel &model = pane.model();
        // Waited for before editing, as an answer arriving later would replace the 7.
        QTRY_COMPARE(model.values().runs, 3);
        auto values = model.values();
        values.runs = 7;
        model.setValues(values);
        QVERIFY(pane.saveButton()->isEnabled());
        pane.saveButton()->click();
        // The 401 does more than fail the save: it ends the sign-in for the whole app, and the
        // pane's gate then covers the form.
        QTRY_COMPARE(a.f.model->auth().state().kind, RunnerAuth::State::Kind::NeedsLogin);
        QCOMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::SignedOut);

        if (then == u"discarded") {
            // Set up before stopRunner(), so that it is there to answer when the question about
            // the unsaved edit comes up.
            Test::AlertScript discard(u"Discard Changes"_s);
            a.f.model->stopRunner();
            QTRY_VERIFY(discard.answered());
            QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::RunnerDown);
            QCoro::waitFor(a.f.supervisor().start());
            // The end of start() doesn't mean that the runner is up, so the running phase is
            // awaited separately.
            QVERIFY(a.f.runUntil([&] { return a.f.phase() == RunnerSupervisor::Phase::Kind::Running; }));
        } else if (then == u"restart") {
            // The supervisor is stopped directly here, without the question that the other branch
            // answers, so the edit is still held when the runner comes back.
            QCoro::waitFor(a.f.supervisor().stop());
            QCOMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::RunnerDown);
            QCoro::waitFor(a.f.supervisor().start());
            QVERIFY(a.f.runUntil([&] { return a.f.phase() == RunnerSupervisor::Phase::Kind::Running; }));
        }
        // The new token goes in before the state changes, so that requests started by the sign-in
        // find it already there.
        a.f.model->auth().tokenBox()->setValue(u"second"_s);
        a.f.model->auth().setState(RunnerAuth::State::signedIn(then == u"another" ? u"Bob"_s : u"Ada"_s));
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        // Content can be on screen while requests are still under way. Settling them first makes
        // sure that a late answer doesn't change the values after they were compared.
        QVERIFY(Test::settleRequests({ &runner }));
        QCOMPARE(model.values().runs, runs);
        // Save is on only where the edit came back: 7 differs from the runner's 3, while in the
        // other rows nothing differs.
        QCOMPARE(pane.saveButton()->isEnabled(), runs == 7);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included at the end of that
// same file for its Q_OBJECT code to be built.
PELORIN_TEST(tst_SysAutomationPanes)
#include "tst_SysAutomationPanes.moc"
