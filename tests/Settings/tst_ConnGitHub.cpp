// The GitHub connection sheet and its tabs against the fake runner: the sheet's reading of the
// GitHub object, the token save and test, the OAuth authorization loop on the manual clock, the
// GitHub App credentials and installations, and the repositories' switches and deliveries.
#include "PageWidths.h"
#include "PostedEvents.h"
#include "Runner/RunnerError.h"
#include "SecretSinks.h"
#include "Settings/Connect/ConnGitHubAppModel.h"
#include "Settings/Connect/ConnGitHubOAuthModel.h"
#include "Settings/Connect/ConnGitHubReposModel.h"
#include "Settings/Connect/ConnGitHubSheet.h"
#include "Settings/Connect/ConnGitHubTabs.h"
#include "Settings/Connect/ConnGitHubTokenModel.h"
#include "Settings/Connect/ConnStatusPill.h"
#include "SettingsFixture.h"
#include "Shared/Log.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

QList<QUrl> ghOpened;

struct GitHubHarness
{
    std::unique_ptr<SettingsFixture> f;
    int reloads = 0;
    JSONValue github;

    explicit GitHubHarness(QByteArray object = "{}")
    {
        AppModel::Dependencies deps;
        deps.openExternal = [](const QUrl &url) { ghOpened.append(url); };
        f = std::make_unique<SettingsFixture>(SettingsFixture::Runner::Attached, std::move(deps));
        f->model->auth().tokenBox()->setValue(u"tok"_s);
        f->model->auth().setState(RunnerAuth::State::signedIn(u"Ada"_s));
        github = JSONValue::parse(object).value();
        ghOpened.clear();
    }
    AppModel &app() { return *f->model; }
    ConnGitHubTabModel::Reload reload()
    {
        return [this]() -> QCoro::Task<> { return reloadTask(this); };
    }
    static QCoro::Task<> reloadTask(GitHubHarness *h)
    {
        ++h->reloads;
        co_return;
    }
    QList<FakeRequest> sent(const QByteArray &method, const QString &path) const
    {
        QList<FakeRequest> out;
        for (const auto &request : f->runner.requests())
            if (request.method == method && request.path == path)
                out.append(request);
        return out;
    }
};

} // namespace

class tst_ConnGitHub : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sheetReadsTheGitHubObject_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("tab");
        QTest::newRow("null") << QByteArray("null") << false << u"Token"_s
                              << int(ConnGitHubSheet::Tab::Token);
        QTest::newRow("github-app") << QByteArray(R"({"connectionMethod":"github-app","connected":"true"})")
                                    << true << u"GitHub App"_s << int(ConnGitHubSheet::Tab::App);
        QTest::newRow("oauth") << QByteArray(R"({"connectionMethod":"oauth"})") << false << u"OAuth App"_s
                               << int(ConnGitHubSheet::Tab::OAuth);
        QTest::newRow("OAuth in capitals") << QByteArray(R"({"connectionMethod":"OAuth","connected":1})")
                                           << true << u"Token"_s << int(ConnGitHubSheet::Tab::Token);
        QTest::newRow("unknown method") << QByteArray(R"({"connectionMethod":"ssh"})") << false << u"Token"_s
                                        << int(ConnGitHubSheet::Tab::Token);
    }
    void sheetReadsTheGitHubObject()
    {
        QFETCH(QByteArray, object);
        QFETCH(bool, connected);
        QFETCH(QString, method);
        QFETCH(int, tab);
        GitHubHarness h(object);
        h.f->runner.route("GET", u"/api/integrations/github/oauth/status"_s, FakeResponse::json("{}"));
        h.f->runner.route("GET", u"/api/integrations/github/app/installations"_s, FakeResponse::json("[]"));
        ConnGitHubSheet sheet(h.app(), h.github, h.reload());
        QCOMPARE(sheet.pill()->isOn(), connected);
        QCOMPARE(sheet.methodLabel()->text(), u"Active method: "_s + method);
        QCOMPARE(int(sheet.tab()), tab);
        QCOMPARE(ConnGitHubSheetModel::tabFromRawValue(u"OAuth App"_s),
            std::optional(ConnGitHubSheet::Tab::OAuth));
        QVERIFY(!ConnGitHubSheetModel::tabFromRawValue(u"oauth"_s));
    }

    void sheetFollowsAReloadAndDropsTypedTextOnATabSwitch()
    {
        GitHubHarness h;
        h.f->runner.route("GET", u"/api/integrations/github/linked-projects"_s, FakeResponse::json("[]"));
        h.f->runner.route("GET", u"/api/integrations/github/webhook-log"_s, FakeResponse::json("[]"));
        ConnGitHubSheet sheet(h.app(), h.github, h.reload());
        auto *token = qobject_cast<ConnGitHubTokenTab *>(sheet.currentTab());
        QVERIFY(token);
        token->model().setToken(u"ghp_typed"_s);
        sheet.selectTab(ConnGitHubSheet::Tab::Repos);
        QVERIFY(qobject_cast<ConnGitHubReposTab *>(sheet.currentTab()));
        sheet.selectTab(ConnGitHubSheet::Tab::Token);
        QCOMPARE(qobject_cast<ConnGitHubTokenTab *>(sheet.currentTab())->model().token(), QString());
        sheet.setGitHub(JSONValue::parse(R"({"connected":true,"connectionMethod":"oauth"})").value());
        QVERIFY(sheet.pill()->isOn());
        QCOMPARE(sheet.methodLabel()->text(), u"Active method: OAuth App"_s);
        QCOMPARE(sheet.tab(), ConnGitHubSheet::Tab::Token);
    }

    void sheetTabsShots()
    {
        if (qEnvironmentVariableIsEmpty("PELORIN_SHOTS"))
            QSKIP("only takes pictures");
        GitHubHarness h("{\"connected\":true,\"connectionMethod\":\"pat\",\"token\":\"__masked__\","
                        "\"clientId\":\"Iv1.abc\",\"appId\":42,\"installationId\":5}");
        h.f->runner.route("GET", u"/api/integrations/github/oauth/status"_s,
            FakeResponse::json(R"({"connected":true,"login":"ada","scopes":["repo","read:org"]})"));
        h.f->runner.route("GET", u"/api/integrations/github/app/installations"_s,
            FakeResponse::json(
                R"([{"id":5,"account":"acme","targetType":"Organization"},{"id":6,"account":"ada","targetType":"User"}])"));
        h.f->runner.route("GET", u"/api/integrations/github/linked-projects"_s,
            FakeResponse::json(
                R"([{"repo":"acme/web","projects":[{"id":"p1","name":"Web","type":"app-testing","autoTrigger":true}]}])"));
        h.f->runner.route("GET", u"/api/integrations/github/webhook-log"_s,
            FakeResponse::json(
                R"([{"eventType":"pull_request","action":"opened","repoFullName":"acme/web","sender":"ada","status":"ok"}])"));
        ConnGitHubSheet sheet(h.app(), h.github, h.reload());
        sheet.show();
        for (ConnGitHubSheet::Tab tab : ConnGitHubSheetModel::allTabs) {
            const qsizetype asked = h.f->runner.requestCount();
            sheet.selectTab(tab);
            // Pictures only: a tab that asks the runner is taken once its answer is in.
            (void)QTest::qWaitFor([&] { return h.f->runner.requestCount() > asked; }, 2000);
            Test::handlePosted();
            saveShotBothSchemes(sheet, u"github-"_s + QString::number(int(tab)));
        }
    }

    void tokenSaveAndTest_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("nothing stored, empty") << QByteArray("{}") << QString() << false << QByteArray();
        QTest::newRow("stored, empty: method only") << QByteArray(R"({"token":"__masked__"})") << QString()
                                                    << true << QByteArray(R"({"connectionMethod":"pat"})");
        QTest::newRow("false counts as stored") << QByteArray(R"({"token":false})") << QString() << true
                                                << QByteArray(R"({"connectionMethod":"pat"})");
        QTest::newRow("trimmed") << QByteArray("{}") << u"  ghp_1 \n"_s << true
                                 << QByteArray(R"({"connectionMethod":"pat","token":"ghp_1"})");
        QTest::newRow("only spaces") << QByteArray("{}") << u"   "_s << true
                                     << QByteArray(R"({"connectionMethod":"pat"})");
    }
    void tokenSaveAndTest()
    {
        QFETCH(QByteArray, object);
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        QFETCH(QByteArray, body);
        GitHubHarness h(object);
        h.f->runner.route("PUT", u"/api/integrations/github"_s, FakeResponse::json("{}"));
        int tests = 0;
        h.f->runner.route("POST", u"/api/integrations/github/test"_s, [&tests](const Test::FakeRequest &) {
            return FakeResponse::json(tests++ ? QByteArray(R"({"login":"\u05d0da"})") : QByteArray("{}"));
        });
        auto model = std::make_shared<ConnGitHubTokenModel>(h.app(), h.github, h.reload());
        model->setToken(typed);
        QCOMPARE(model->canSave(), enabled);
        if (!enabled)
            return;
        QCoro::waitFor(model->saveAndTest());
        QCOMPARE(h.sent("PUT", u"/api/integrations/github"_s).value(0).body, body);
        QCOMPARE(model->result(),
            std::optional(PaneTestResult::ok(ShownText::ours(u"Connected as GitHub user"_s))));
        QCOMPARE(model->token(), QString());
        QCOMPARE(h.reloads, 1);
        QVERIFY(!model->busy());
        // The login GitHub answered is its text: isolated, so a right-to-left one stays after ours.
        model->setToken(typed);
        QCoro::waitFor(model->saveAndTest());
        QCOMPARE(model->result(),
            std::optional(PaneTestResult::ok(ShownText::ours(u"Connected as \u2068\u05d0da\u2069"_s))));
    }

    // A test answer that is no object names nobody, but the token works: never unreadable.
    void tokenTestAnswerOfAnotherShapeIsAGitHubUser_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("a list") << QByteArray(R"(["ada"])");
        QTest::newRow("a text") << QByteArray(R"("ada")");
    }
    void tokenTestAnswerOfAnotherShapeIsAGitHubUser()
    {
        QFETCH(QByteArray, answer);
        GitHubHarness h;
        h.f->runner.route("PUT", u"/api/integrations/github"_s, FakeResponse::json("{}"));
        h.f->runner.route("POST", u"/api/integrations/github/test"_s, FakeResponse::json(answer));
        auto model = std::make_shared<ConnGitHubTokenModel>(h.app(), h.github, h.reload());
        model->setToken(u"ghp_1"_s);
        QCoro::waitFor(model->saveAndTest());
        QCOMPARE(model->result(),
            std::optional(PaneTestResult::ok(ShownText::ours(u"Connected as GitHub user"_s))));
    }

    void tokenFailedSaveSendsNoTestAndKeepsTheText()
    {
        GitHubHarness h;
        h.f->runner.route(
            "PUT", u"/api/integrations/github"_s, FakeResponse::json(R"({"error":"bad token"})", 400));
        auto model = std::make_shared<ConnGitHubTokenModel>(h.app(), h.github, h.reload());
        model->setToken(u"ghp_x"_s);
        QCoro::waitFor(model->saveAndTest());
        QCOMPARE(model->result(), std::optional(PaneTestResult::failed(ShownText::ours(u"bad token"_s))));
        QVERIFY(h.sent("POST", u"/api/integrations/github/test"_s).isEmpty());
        QCOMPARE(model->token(), u"ghp_x"_s);
        QCOMPARE(h.reloads, 1);

        h.f->runner.route("PUT", u"/api/integrations/github"_s, FakeResponse::json("{}"));
        QCoro::waitFor(model->remove());
        QCOMPARE(h.sent("PUT", u"/api/integrations/github"_s).last().body,
            QByteArray(R"({"token":"","connected":false,"scopes":[]})"));
        QVERIFY(!model->result());
    }

    void oauthAuthorizationLoop()
    {
        GitHubHarness h(R"({"clientId":"Iv1.abc","clientSecret":"__ZKCZFYB_JYPJJA__"})");
        h.f->runner.route("GET", u"/api/integrations/github/oauth/authorize"_s,
            FakeResponse::json("{\"authUrl\":\"https://github.com/login/oauth/authorize?x=1\"}"));
        int polls = 0;
        h.f->runner.route("GET", u"/api/integrations/github/oauth/status"_s, [&](const FakeRequest &) {
            ++polls;
            return FakeResponse::json(polls >= 2
                    ? R"({"connected":true,"login":"ada","scopes":["repo","read:org"]})"
                    : R"({"connected":false,"error":"pending"})");
        });
        auto model = std::make_shared<ConnGitHubOAuthModel>(h.app(), h.github, h.reload());
        QVERIFY(model->canAuthorize());
        QVERIFY(model->secretStored());
        model->startAuthorize();
        QTRY_VERIFY(model->waiting());
        QCOMPARE(ghOpened.size(), 1);
        QCOMPARE(polls, 0); // the first status goes out after 3 s
        QVERIFY(h.f->runUntil([&] { return !model->waiting(); }, 10000, 500));
        QCOMPARE(polls, 2);
        QCOMPARE(model->result(), std::optional(PaneTestResult::ok(ShownText::ours(u"Authorized"_s))));
        QCOMPARE(model->statusText(), u"Authorized as \u2068ada\u2069"_s);
        QCOMPARE(model->scopes(), (QList<Outside> { Outside(u"repo"_s), Outside(u"read:org"_s) }));
        QTRY_COMPARE(h.reloads, 1);
    }

    // A status that fails or doesn't read says so, never "Not authorized".
    void oauthStatusThatCantBeReadIsSaid()
    {
        GitHubHarness h(R"({"clientId":"Iv1.abc"})");
        auto model = std::make_shared<ConnGitHubOAuthModel>(h.app(), h.github, h.reload());
        for (const FakeResponse &failure :
            { FakeResponse::json(R"({"error":"GitHub down"})", 500), FakeResponse::json("[]") }) {
            h.f->runner.route("GET", u"/api/integrations/github/oauth/status"_s, failure);
            QCoro::waitFor(model->refreshStatus());
            QVERIFY2(model->statusText().startsWith(u"Couldn't load: authorization status.\n"_s),
                qPrintable(model->statusText()));
        }
        // The runner's other forms: a flag as a word, scopes of no list as none.
        h.f->runner.route(
            "GET", u"/api/integrations/github/oauth/status"_s, FakeResponse::json(R"({"connected":"yes"})"));
        QCoro::waitFor(model->refreshStatus());
        QCOMPARE(model->statusText(), u"Authorized as \u2068?\u2069"_s);
        h.f->runner.route("GET", u"/api/integrations/github/oauth/status"_s,
            FakeResponse::json(R"({"connected":1,"login":7,"scopes":"repo"})"));
        QCoro::waitFor(model->refreshStatus());
        QCOMPARE(model->statusText(), u"Authorized as \u20687\u2069"_s);
        QVERIFY(model->scopes().isEmpty());
        h.f->runner.route("GET", u"/api/integrations/github/oauth/status"_s, FakeResponse::json("{}"));
        QCoro::waitFor(model->refreshStatus());
        QCOMPARE(model->statusText(), u"Not authorized"_s);
    }

    void oauthTimesOutAndCancels()
    {
        GitHubHarness h(R"({"clientId":"Iv1.abc"})");
        h.f->runner.route("GET", u"/api/integrations/github/oauth/authorize"_s,
            FakeResponse::json("{\"authUrl\":\"https://github.com/x\"}"));
        h.f->runner.route(
            "GET", u"/api/integrations/github/oauth/status"_s, FakeResponse::json(R"({"connected":0})"));
        auto model = std::make_shared<ConnGitHubOAuthModel>(h.app(), h.github, h.reload());
        model->startAuthorize();
        QTRY_VERIFY(model->waiting());
        QVERIFY(h.f->runUntil([&] { return !model->waiting(); }, 330000, 3000));
        QCOMPARE(model->result(),
            std::optional(
                PaneTestResult::failed(ShownText::ours(u"Timed out waiting for GitHub. Try again."_s))));

        model->startAuthorize();
        QTRY_VERIFY(model->waiting());
        model->cancelWait();
        QVERIFY(h.f->runUntil(
            [&] { return !model->result() || model->result()->kind != PaneTestResult::Kind::Testing; }, 10000,
            500));
        QVERIFY(!model->result());
    }

    void oauthOpensOnlyAWebAddress_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("no authUrl") << QByteArray("{}");
        QTest::newRow("not a web address") << QByteArray("{\"authUrl\":\"file:///etc/passwd\"}");
        QTest::newRow("a command") << QByteArray("{\"authUrl\":\"javascript:alert(1)\"}");
        // An answer that is no object has no authUrl: said the same way, never as unreadable.
        QTest::newRow("not an object") << QByteArray("[\"https://github.com/login/oauth/authorize\"]");
    }
    void oauthOpensOnlyAWebAddress()
    {
        QFETCH(QByteArray, reply);
        GitHubHarness h(R"({"clientId":"Iv1.abc"})");
        h.f->runner.route("GET", u"/api/integrations/github/oauth/authorize"_s, FakeResponse::json(reply));
        auto model = std::make_shared<ConnGitHubOAuthModel>(h.app(), h.github, h.reload());
        QCoro::waitFor(model->authorize());
        QCOMPARE(model->result(),
            std::optional(PaneTestResult::failed(ShownText::ours(u"No authorization URL returned."_s))));
        QVERIFY(ghOpened.isEmpty());
        QVERIFY(!model->waiting());
    }

    void oauthFieldsAndPortWarning()
    {
        GitHubHarness h(R"({"clientId":"__masked__"})");
        h.f->runner.route("PUT", u"/api/integrations/github"_s, FakeResponse::json("{}"));
        auto model = std::make_shared<ConnGitHubOAuthModel>(h.app(), h.github, h.reload());
        QVERIFY(!model->canAuthorize());
        model->setClientId(u"  "_s);
        model->setClientSecret(u" s3cret "_s);
        QVERIFY(!model->canSave());
        model->setClientId(u" Iv1.new\t"_s);
        QVERIFY(model->canSave());
        QVERIFY(!model->canAuthorize()); // a typed id does not count
        QCoro::waitFor(model->saveCredentials());
        QCOMPARE(h.sent("PUT", u"/api/integrations/github"_s).value(0).body,
            QByteArray(R"({"clientId":"Iv1.new","clientSecret":" s3cret "})"));
        QCOMPARE(model->clientSecret(), QString());
        QCOMPARE(model->result(), std::optional(PaneTestResult::ok(ShownText::ours(u"Saved"_s))));
        QVERIFY(model->portWarning().value_or(QString()).startsWith(
            u"The runner is on port %1,"_s.arg(h.f->port)));
    }

    void appCredentialsAndInstallations()
    {
        GitHubHarness h("{}");
        h.f->runner.route(
            "POST", u"/api/integrations/github/app/configure"_s, FakeResponse::json(R"({"appName":"Bot"})"));
        h.f->runner.route("GET", u"/api/integrations/github/app/installations"_s,
            FakeResponse::json(
                R"([{"id":5,"account":"acme","targetType":"Organization"},{"id":0,"account":null}])"));
        h.f->runner.route(
            "POST", u"/api/integrations/github/app/select-installation"_s, FakeResponse::json("{}"));
        auto model = std::make_shared<ConnGitHubAppModel>(h.app(), h.github, h.reload());
        model->shown();
        QVERIFY(model->showsForm());
        model->setFields(u" 840917 "_s, u"  "_s, QString());
        model->setPrivateKey(u"-----BEGIN CERTIFICATE-----"_s);
        QVERIFY(!model->canVerify());
        model->setPrivateKey(u"-----BEGIN RSA PRIVATE KEY-----\nabc\n"_s);
        QVERIFY(model->canVerify());
        QCoro::waitFor(model->configure());
        QCOMPARE(h.sent("POST", u"/api/integrations/github/app/configure"_s).value(0).body,
            QByteArray(R"({"appId":"840917","privateKey":"-----BEGIN RSA PRIVATE KEY-----\nabc\n"})"));
        QCOMPARE(model->result(),
            std::optional(PaneTestResult::ok(ShownText::ours(u"Verified \u2068Bot\u2069"_s))));
        QCOMPARE(model->privateKey(), QString());

        // The reload brings the configured app: its installations load at once.
        model->setGitHub(JSONValue::parse(R"({"appId":840917,"installationId":"5"})").value());
        QVERIFY(!model->showsForm());
        QTRY_COMPARE(model->installations().size(), 2);
        QCOMPARE(ConnGitHubAppModel::installationTitle(model->installations().at(1)), u"Installation 0"_s);
        QCOMPARE(model->storedInstallation(), u"5"_s);
        QCoro::waitFor(model->select(0));
        QCOMPARE(h.sent("POST", u"/api/integrations/github/app/select-installation"_s).value(0).body,
            QByteArray(R"({"installationId":0})"));
        QCOMPARE(
            model->result(), std::optional(PaneTestResult::ok(ShownText::ours(u"Using installation"_s))));
    }

    // A stored slug past the field's limit shows its start read-only: an edit of it or of the id
    // keeps the stored slug whole.
    void appFormKeepsALongStoredSlugWhole()
    {
        const QString slug = u"s"_s + QString(40'000, u'g');
        GitHubHarness h("{\"appSlug\":\"" + slug.toUtf8() + "\"}");
        auto model = std::make_shared<ConnGitHubAppModel>(h.app(), h.github, h.reload());
        model->shown();
        ConnGitHubAppTab tab(model);
        QVERIFY(model->showsForm());
        QVERIFY(tab.slugField()->isReadOnly());
        QVERIFY2(tab.slugField()->text().size() < 2'000,
            qPrintable(QString::number(tab.slugField()->text().size())));
        QTest::keyClick(tab.slugField(), Qt::Key_End);
        QTest::keyClick(tab.slugField(), Qt::Key_Backspace);
        QTest::keyClicks(tab.appIdField(), u"840917"_s);
        QCOMPARE(model->appId(), u"840917"_s);
        QCOMPARE(model->appSlug(), slug);
    }

    void appKeyFileMustBeUtf8AndSmall()
    {
        GitHubHarness h;
        auto model = std::make_shared<ConnGitHubAppModel>(h.app(), h.github, h.reload());
        QTemporaryFile good, bad, big;
        QVERIFY(good.open() && bad.open() && big.open());
        good.write("-----BEGIN PRIVATE KEY-----\n\xc3\xa9\n");
        bad.write("-----BEGIN PRIVATE KEY-----\n\xff\xfe\n");
        big.write(QByteArray(ConnGitHubAppModel::maximumKeyFileSize + 1, 'a'));
        good.close();
        bad.close();
        big.close();
        model->loadKeyFile(good.fileName());
        QVERIFY(model->pemValid());
        model->loadKeyFile(bad.fileName());
        QCOMPARE(model->privateKey(), QString());
        model->setPrivateKey(u"x"_s);
        model->loadKeyFile(big.fileName());
        QCOMPARE(model->privateKey(), QString());
    }

    void gitHubSecretsStayOutOfLogsAndResults()
    {
        const QString marker = u"MARKER-g1tHub"_s;
        GitHubHarness h(R"({"appId":"1"})");
        Test::SecretSinks sinks;
        const auto refuse
            = [](const FakeRequest &) { return FakeResponse::json(R"({"error":"boom"})", 500); };
        h.f->runner.route("PUT", u"/api/integrations/github"_s, refuse);
        h.f->runner.route("POST", u"/api/integrations/github/app/configure"_s, refuse);
        auto token = std::make_shared<ConnGitHubTokenModel>(h.app(), h.github, h.reload());
        token->setToken(marker);
        QCoro::waitFor(token->saveAndTest());
        auto oauth = std::make_shared<ConnGitHubOAuthModel>(h.app(), h.github, h.reload());
        oauth->setClientId(u"id"_s);
        oauth->setClientSecret(marker);
        QCoro::waitFor(oauth->saveCredentials());
        auto app = std::make_shared<ConnGitHubAppModel>(h.app(), h.github, h.reload());
        app->setFields(u"1"_s, QString(), marker);
        app->setPrivateKey(u"-----BEGIN PRIVATE KEY-----\n"_s + marker);
        QCoro::waitFor(app->configure());
        const QStringList leaks
            = sinks.leaks(marker, { token->result()->text, oauth->result()->text, app->result()->text });
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
        QCOMPARE(h.sent("POST", u"/api/integrations/github/app/configure"_s).size(), 1); // only to the runner
    }

    void reposSwitchesAndDeliveries()
    {
        GitHubHarness h;
        h.f->runner.route("GET", u"/api/integrations/github/linked-projects"_s, FakeResponse::json(R"([
            {"repo":"acme/web","projects":[{"id":"p/1","name":"Web","type":"app-testing","autoTrigger":true},
                {"name":"No id","type":"app-testing"},
                {"id":"p2","type":"app-testing","autoTrigger":"Yes","triggerOnPush":0}]},
            {"projects":[]}])"));
        h.f->runner.route("GET", u"/api/integrations/github/webhook-log"_s, FakeResponse::json(R"([
            {"eventType":"push","repoFullName":"owner/repo","receivedAt":1700000000000,"dispatchedRuns":[1,2],"status":"Error"},
            {"eventType":"pull_request","action":"opened","repoFullName":"owner/repo","status":"error"}])"));
        h.f->runner.routePrefix("PUT", u"/api/integrations/github/auto-trigger/"_s,
            [](const FakeRequest &) { return FakeResponse::json(R"({"error":"locked"})", 409); });
        auto model = std::make_shared<ConnGitHubReposModel>(h.app());
        QCOMPARE(model->phase().kind, LoadState::Kind::Loading);
        QCoro::waitFor(model->load());
        QCOMPARE(model->phase().kind, LoadState::Kind::Loaded);
        QCOMPARE(h.sent("GET", u"/api/integrations/github/webhook-log"_s).value(0).queryValue(u"limit"_s),
            u"20"_s);
        QCOMPARE(ConnGitHubReposModel::repoName(model->repos().at(1)).wire(), u"repo"_s);
        QVERIFY(model->projects(1).isEmpty());
        QVERIFY(model->flag(0, 0, u"autoTrigger"_s));
        QCOMPARE(ConnGitHubReposModel::kindLabel(model->projects(0).at(1)), u"App Testing"_s);
        // The switches in the runner's other forms.
        QVERIFY(model->flag(0, 2, u"autoTrigger"_s));
        QVERIFY(!model->flag(0, 2, u"triggerOnPush"_s));

        // No id: nothing changes, nothing is sent.
        model->setFlag(0, 1, u"autoTrigger"_s, true);
        QVERIFY(!model->flag(0, 1, u"autoTrigger"_s));
        // A refused switch flips at once, then the reload brings it back.
        model->setFlag(0, 0, u"triggerOnPush"_s, true);
        QVERIFY(model->flag(0, 0, u"triggerOnPush"_s));
        QTRY_COMPARE(model->error(), std::optional<QString>(u"locked"_s));
        QTRY_VERIFY(!model->flag(0, 0, u"triggerOnPush"_s));
        QCOMPARE(h.sent("PUT", u"/api/integrations/github/auto-trigger/p/1"_s).value(0).rawPath,
            QByteArray("/api/integrations/github/auto-trigger/p%2F1"));
        QCOMPARE(h.sent("PUT", u"/api/integrations/github/auto-trigger/p/1"_s).value(0).body,
            QByteArray(R"({"type":"app-testing","triggerOnPush":true})"));

        const ConnWebhookDelivery push = model->log().at(0);
        QCOMPARE(ConnGitHubReposModel::deliveryTitle(push),
            OutsideText::isolated(u"push") + u" · "_s + OutsideText::isolated(u"owner/repo"));
        QVERIFY(ConnGitHubReposModel::deliveryDetail(push).text().endsWith(u" · 2 run(s) started"_s));
        QVERIFY(!ConnGitHubReposModel::deliveryFailed(push));
        QCOMPARE(ConnGitHubReposModel::deliveryTitle(model->log().at(1)),
            u"\u2068pull_request\u2069.\u2068opened\u2069 · \u2068owner/repo\u2069"_s);
        QCOMPARE(ConnGitHubReposModel::deliveryDetail(model->log().at(1)), u"—"_s);
        QVERIFY(ConnGitHubReposModel::deliveryFailed(model->log().at(1)));
    }

    // A delivery's sender sits inside our words isolated, its own override dropped at its end:
    // "by" stays before the name and the date before both.
    void deliveryDetailIsolatesTheSender()
    {
        const auto delivery = JSONDecoder::decode<ConnWebhookDelivery>(
            JSONValue::parse(QByteArray("{\"sender\":\"\xe2\x80\xae"
                                        "ada\"}"))
                .value());
        QVERIFY(delivery);
        QCOMPARE(ConnGitHubReposModel::deliveryDetail(*delivery), u"— · by \u2068ada\u2069"_s);
    }

    // 300 characters without a space in every name the tabs show: neither a repository's group,
    // its project, a delivery (its status too), an installation nor the authorized login widens a tab past
    // the 600 of the smallest settings window; each cut name ends in an ellipsis.
    void longNamesKeepTheTabsInsideTheWindow()
    {
        const QString m(300, u'm');
        const QByteArray mm = m.toUtf8();
        GitHubHarness h(R"({"appId":"840917","installationId":"5"})");
        h.f->runner.route("GET", u"/api/integrations/github/linked-projects"_s,
            FakeResponse::json("[{\"repo\":\"" + mm + "\",\"projects\":[{\"id\":\"p1\",\"name\":\"" + mm
                + "\",\"type\":\"app-testing\"}]}]"));
        h.f->runner.route("GET", u"/api/integrations/github/webhook-log"_s,
            FakeResponse::json("[{\"eventType\":\"" + mm + "\",\"action\":\"" + mm + "\",\"repoFullName\":\""
                + mm + "\",\"sender\":\"" + mm + "\",\"status\":\"" + mm + "\",\"error\":\"" + mm + "\"}]"));
        h.f->runner.route("GET", u"/api/integrations/github/app/installations"_s,
            FakeResponse::json("[{\"id\":7,\"account\":\"" + mm + "\",\"targetType\":\"" + mm + "\"}]"));
        h.f->runner.route("GET", u"/api/integrations/github/oauth/status"_s,
            FakeResponse::json("{\"connected\":true,\"login\":\"" + mm + "\",\"scopes\":[\"" + mm + "\"]}"));

        auto repos = std::make_shared<ConnGitHubReposModel>(h.app());
        ConnGitHubReposTab reposTab(repos);
        auto app = std::make_shared<ConnGitHubAppModel>(h.app(), h.github, h.reload());
        ConnGitHubAppTab appTab(app);
        auto oauth = std::make_shared<ConnGitHubOAuthModel>(h.app(), h.github, h.reload());
        ConnGitHubOAuthTab oauthTab(oauth);
        QCoro::waitFor(repos->load());
        QTRY_COMPARE(app->installations().size(), 1);
        QTRY_VERIFY(oauth->connected());
        auto *disclosure = reposTab.reposBox()->findChild<QToolButton *>(u"disclosure"_s);
        QVERIFY(disclosure);
        disclosure->click(); // the project shows too
        for (QWidget *tab : std::initializer_list<QWidget *> { &reposTab, &appTab, &oauthTab }) {
            tab->resize(600, 700);
            tab->show();
            QVERIFY(QTest::qWaitForWindowExposed(tab));
            const QString wide = Test::tooWide(tab, 600);
            QVERIFY2(wide.isEmpty(),
                qPrintable(QString::fromLatin1(tab->metaObject()->className()) + u": " + wide));
        }
    }

    // A repository's group opens by its disclosure arrow or its name, and stays open when a
    // switch's request reloads the list.
    void repoGroupsShowTheirDisclosureAndStayOpen()
    {
        GitHubHarness h;
        h.f->runner.route("GET", u"/api/integrations/github/linked-projects"_s, FakeResponse::json(R"([
            {"repo":"acme/web","projects":[{"id":"p1","name":"Web","type":"app-testing","autoTrigger":true}]}])"));
        h.f->runner.route("GET", u"/api/integrations/github/webhook-log"_s, FakeResponse::json("[]"));
        h.f->runner.routePrefix("PUT", u"/api/integrations/github/auto-trigger/"_s,
            [](const FakeRequest &) { return FakeResponse::json("{}"); });
        auto model = std::make_shared<ConnGitHubReposModel>(h.app());
        ConnGitHubReposTab tab(model);
        tab.resize(600, 500);
        tab.show();
        QCoro::waitFor(model->load());
        const auto disclosure = [&] { return tab.reposBox()->findChild<QToolButton *>(u"disclosure"_s); };
        const auto onPRs = [&] {
            for (auto *box : tab.reposBox()->findChildren<QCheckBox *>())
                if (box->text() == u"Auto-trigger on PRs"_s)
                    return box;
            return static_cast<QCheckBox *>(nullptr);
        };
        QTRY_VERIFY(disclosure() && disclosure()->isVisible());
        QCOMPARE(disclosure()->arrowType(), Qt::RightArrow);
        QVERIFY(!onPRs()->isVisible()); // collapsed at first
        disclosure()->click();
        QVERIFY(onPRs()->isVisible());
        QCOMPARE(disclosure()->arrowType(), Qt::DownArrow);
        onPRs()->click();
        QTRY_COMPARE(h.sent("PUT", u"/api/integrations/github/auto-trigger/p1"_s).size(), 1);
        QTRY_VERIFY(onPRs() && onPRs()->isVisible() && !onPRs()->isChecked());
        QCOMPARE(disclosure()->arrowType(), Qt::DownArrow);
    }

    void reposFailureKeepsTheList()
    {
        GitHubHarness h;
        h.f->runner.route(
            "GET", u"/api/integrations/github/linked-projects"_s, FakeResponse::json(R"([{"repo":"a/b"}])"));
        h.f->runner.route("GET", u"/api/integrations/github/webhook-log"_s, FakeResponse::json("{}", 500));
        auto model = std::make_shared<ConnGitHubReposModel>(h.app());
        QCoro::waitFor(model->load());
        QCOMPARE(model->repos().size(), 1);
        QVERIFY(model->log().isEmpty());
        QCOMPARE(model->phase().kind, LoadState::Kind::Loaded);
        // The deliveries that failed are named, never "None yet"; a reply of them read takes it down.
        QCOMPARE(model->unread(), u"Couldn't load: webhook deliveries.\nInternal Server Error"_s);
        h.f->runner.route("GET", u"/api/integrations/github/webhook-log"_s, FakeResponse::json("[]"));
        QCoro::waitFor(model->load());
        QCOMPARE(model->unread(), std::nullopt);
        // Deliveries of the wrong items are named the same way.
        h.f->runner.route(
            "GET", u"/api/integrations/github/webhook-log"_s, FakeResponse::json(R"([1,"two",null])"));
        QCoro::waitFor(model->load());
        QCOMPARE(model->unread(),
            u"Couldn't load: webhook deliveries.\n"_s + RunnerError::unreadable().errorDescription().text());
        // Linked projects of the wrong shape fail the load, keeping the groups shown.
        // A project without its type is one too: each switch sends the type back.
        for (const char *shape : { R"({"repo":"c/d"})", R"([1,"two",null])", R"([{"projects":7}])",
                 R"([{"projects":[{"id":true,"type":"app-testing"}]}])", R"([{"projects":[{"id":"p"}]}])" }) {
            h.f->runner.route(
                "GET", u"/api/integrations/github/linked-projects"_s, FakeResponse::json(shape));
            QCoro::waitFor(model->load());
            QCOMPARE(model->phase(), LoadState::failed(RunnerError::unreadable().errorDescription()));
            QCOMPARE(model->repos().size(), 1);
        }
        h.f->runner.route("GET", u"/api/integrations/github/linked-projects"_s,
            FakeResponse::json(R"({"error":"Not found"})", 404));
        QCoro::waitFor(model->load());
        QCOMPARE(model->phase().message,
            u"This runner doesn't support that yet (\u2068Not found\u2069). Update the runner and try again."_s);
        QCOMPARE(model->repos().size(), 1);
    }
};

PELORIN_TEST(tst_ConnGitHub)
#include "tst_ConnGitHub.moc"
