#include "BrowserFixture.h"
#include "BrowserTesting/BrowserSheetModels.h"
#include "Runner/RunnerAuth.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

JSONValue sheetJson(const char *text)
{
    return JSONValue::parse(QByteArray(text)).value();
}

// A project as the runner lists one: its two flags, then the members given.
BrowserTestProject browserProject(const char *json = R"({"id":"p1","name":"Shop"})")
{
    QList<JSONValue::Member> members { { u"isPinned"_s, false }, { u"archived"_s, false } };
    members.append(sheetJson(json).members());
    auto project
        = JSONDecoder::decode<BrowserTestProject>(JSONValue::object(members), JSONDecoder::Mode::Runner);
    if (!project)
        qFatal("A test project that doesn't decode: %s", json);
    return std::move(*project);
}

QCoro::Task<> browserNothing()
{
    co_return;
}

} // namespace

class tst_BrowserSheetModels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aProjectFormIsValidOnlyWhenComplete_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("appUrl");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("runners"); // bit 1 Claude Code, bit 2 Playwright
        QTest::addColumn<QString>("envKey");
        QTest::addColumn<bool>("valid");
        const int builtIn = int(BrowserProjectMode::BuiltIn), project = int(BrowserProjectMode::Project);
        QTest::newRow("complete") << u" Shop "_s << u"https://shop.test"_s << builtIn << QString() << 3
                                  << u"K"_s << true;
        QTest::newRow("blank name") << u" \t "_s << u"https://shop.test"_s << builtIn << QString() << 3
                                    << QString() << false;
        QTest::newRow("scheme only") << u"Shop"_s << u"https://"_s << builtIn << QString() << 3 << QString()
                                     << false;
        QTest::newRow("host and port")
            << u"Shop"_s << u"localhost:3000"_s << builtIn << QString() << 3 << QString() << false;
        QTest::newRow("project without folder")
            << u"Shop"_s << u"http://localhost:3000"_s << project << QString() << 3 << QString() << false;
        QTest::newRow("folder of spaces counts")
            << u"Shop"_s << u"http://localhost:3000"_s << project << u"  "_s << 1 << QString() << true;
        QTest::newRow("no runner") << u"Shop"_s << u"https://shop.test"_s << builtIn << QString() << 0
                                   << QString() << false;
        QTest::newRow("digit key") << u"Shop"_s << u"https://shop.test"_s << builtIn << QString() << 2
                                   << u"1A"_s << false;
    }
    void aProjectFormIsValidOnlyWhenComplete()
    {
        QFETCH(QString, name);
        QFETCH(QString, appUrl);
        QFETCH(int, mode);
        QFETCH(QString, folder);
        QFETCH(int, runners);
        QFETCH(QString, envKey);
        Test::BrowserFixture f;
        BrowserProjectSheetModel form(*f.model, std::nullopt, browserNothing);
        QVERIFY(!form.isValid()); // a new form starts at "https://"
        form.name = name;
        form.appUrl = appUrl;
        form.mode = BrowserProjectMode(mode);
        form.projectDir = folder;
        form.runners.clear();
        if (runners & 1)
            form.runners.insert(BrowserRunnerKind::ClaudeCode);
        if (runners & 2)
            form.runners.insert(BrowserRunnerKind::Playwright);
        form.env = { EnvVarRow { {}, envKey, u"v"_s }, EnvVarRow { {}, QString(), u"ignored"_s } };
        QTEST(form.isValid(), "valid");
    }

    void theProjectBodyHasNineMembers()
    {
        Test::BrowserFixture f;
        BrowserProjectSheetModel form(*f.model, std::nullopt, browserNothing);
        QCOMPARE(form.title(), u"New Browser Testing Project"_s);
        QCOMPARE(form.actionTitle(), u"Create"_s);
        form.name = u" Shop "_s;
        form.appUrl = u"https://shop.test"_s;
        form.mode = BrowserProjectMode::BuiltIn;
        form.projectDir = u"/home/me/app"_s; // not sent in built-in mode
        form.runners = { BrowserRunnerKind::Playwright, BrowserRunnerKind::ClaudeCode };
        form.env = { EnvVarRow { {}, u"A"_s, u"1"_s }, EnvVarRow { {}, u"A"_s, u"2"_s } };
        QCOMPARE(form.body(),
            sheetJson(
                R"({"name":" Shop ","description":"","appUrl":"https:\/\/shop.test","mode":"built-in","projectDir":"",
                "enabledRunners":["claude-code","playwright"],"githubRepo":"","githubBranch":"main","envVars":{"A":"2"}})"));
    }

    void editingFillsTheFormFromTheProject()
    {
        Test::BrowserFixture f;
        BrowserProjectSheetModel form(*f.model,
            browserProject(
                R"({"id":"p1","name":"Shop","appUrl":"x","mode":"hybrid","enabledRunners":["selenium"],
                "envVars":{"B":3,"A":true},"projectDir":"/srv"})"),
            browserNothing);
        form.fill();
        QCOMPARE(form.title(), u"Edit Project"_s);
        QCOMPARE(form.mode, BrowserProjectMode::BuiltIn);
        QCOMPARE(form.githubBranch, u"main"_s);
        QCOMPARE(form.runners, (QSet { BrowserRunnerKind::ClaudeCode, BrowserRunnerKind::Playwright }));
        QCOMPARE(form.env.size(), 2);
        QCOMPARE(form.env[0].key, u"A"_s);
        QCOMPARE(form.env[0].value, u"true"_s);
        QCOMPARE(form.env[1].value, u"3"_s);
        const JSONValue body = form.body();
        QCOMPARE(body["mode"].string(), u"built-in"_s);
        QCOMPARE(body["description"].string(), u""_s);
        QCOMPARE(body["projectDir"].string(), u""_s);
        QCOMPARE(body["envVars"], sheetJson(R"({"A":"true","B":"3"})"));
        BrowserProjectSheetModel empty(
            *f.model, browserProject(R"({"id":"p","githubBranch":""})"), browserNothing);
        empty.fill();
        QCOMPARE(empty.githubBranch, QString()); // a stored empty branch stays empty
    }

    void savingAwaitsTheReloadThenCloses()
    {
        Test::BrowserFixture f;
        f.reply(u"PUT /api/browser-testing/projects/a%2Fb"_s, R"({"error":"Name taken"})", 409);
        f.makeReady();
        int saves = 0;
        auto form = std::make_unique<BrowserProjectSheetModel>(*f.model,
            browserProject(R"({"id":"a/b","name":"Shop","appUrl":"https:\/\/shop.test"})"),
            [&]() -> QCoro::Task<> {
                ++saves;
                co_return;
            });
        form->fill();
        QSignalSpy closed(form.get(), &BrowserSheetModel::closeRequested);
        QCoro::waitFor(form->save());
        QCOMPARE(form->error(), u"Name taken"_s);
        QCOMPARE(saves, 0);
        QVERIFY(!form->busy());
        QCOMPARE(form->name, u"Shop"_s);
        f.reply(u"PUT /api/browser-testing/projects/a%2Fb"_s, "{}");
        QCoro::waitFor(form->save());
        QCOMPARE(saves, 1);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(form->error(), u"Name taken"_s); // shown until the sheet goes

        // A refused session signs the account out.
        f.reply(u"PUT /api/browser-testing/projects/a%2Fb"_s, R"({"error":"expired"})", 401);
        QCoro::waitFor(form->save());
        QCOMPARE(form->error(), u"Your runner session has expired. Sign in again."_s);
        QTRY_COMPARE(f.auth().state().kind, RunnerAuth::State::Kind::NeedsLogin);

        // Closed mid-save: the save still ends with the reload.
        f.auth().tokenBox()->setValue(u"session-token"_s);
        f.auth().setState(RunnerAuth::State::signedIn(u"Ada"_s));
        f.held.insert(u"POST /api/browser-testing/projects"_s);
        auto fresh
            = std::make_unique<BrowserProjectSheetModel>(*f.model, std::nullopt, [&]() -> QCoro::Task<> {
                  ++saves;
                  co_return;
              });
        fresh->name = u"New"_s;
        fresh->appUrl = u"https://new.test"_s;
        auto saving = fresh->save();
        QTRY_VERIFY(f.isHeld(u"POST /api/browser-testing/projects"_s));
        QVERIFY(!fresh->canSave());
        fresh.reset();
        QVERIFY(f.release(u"POST /api/browser-testing/projects"_s, "{}"));
        QCoro::waitFor(std::move(saving));
        QCOMPARE(saves, 2);
    }

    void theRunSheetOpensOnTheActiveSuites()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/projects/p1/suites"_s, R"({"suites":[
            {"id":"off","isActive":false,"suiteType":"regression"},
            {"id":"s1","name":"Login","suiteType":"smoke","scenarios":[{},{}],"version":2,"isActive":true},
            {"id":"s2","suiteType":"regression","isActive":true}]})");
        f.makeReady();
        const auto opened = [&](std::optional<QString> preselected) {
            auto form = std::make_unique<BrowserRunSheetModel>(*f.model,
                browserProject(R"({"id":"p1","enabledRunners":["playwright"]})"), preselected,
                BrowserRunSheetModel::Callbacks {});
            form->loadSuites();
            QSignalSpy changed(form.get(), &BrowserSheetModel::changed);
            changed.wait(5000);
            return form;
        };
        auto plain = opened(std::nullopt);
        QCOMPARE(plain->suites().size(), 2);
        QVERIFY(!plain->useSuite);
        QCOMPARE(plain->suiteId, u"s1"_s);
        QCOMPARE(plain->runner, BrowserRunnerKind::Playwright);
        QCOMPARE(BrowserRunSheetModel::suiteLabel(plain->suites()[0]),
            OutsideText::isolated(u"Login") + u" · 2 scenarios · v2"_s);
        QVERIFY(!opened(u"off"_s)->useSuite); // an inactive suite is ignored
        auto chosen = opened(u"s2"_s);
        QVERIFY(chosen->useSuite);
        QCOMPARE(chosen->body(),
            sheetJson(
                R"({"runner":"playwright","headed":false,"suiteId":"s2","testKind":"full-regression"})"));
        chosen->suiteId = u"s1"_s;
        chosen->headed = true;
        QCOMPARE(chosen->body(),
            sheetJson(R"({"runner":"playwright","headed":true,"suiteId":"s1","testKind":"smoke-test"})"));
        chosen->useSuite = false;
        chosen->kind = BrowserTestKind::Visual;
        chosen->updateSnapshots = true;
        chosen->kind = BrowserTestKind::Regression; // the toggle hides, its value still goes
        QCOMPARE(chosen->body(),
            sheetJson(
                R"({"runner":"playwright","headed":true,"testKind":"full-regression","updateSnapshots":true})"));
        // Without known runners Claude Code comes first.
        BrowserRunSheetModel bare(*f.model, browserProject(R"({"id":"none"})"), std::nullopt, {});
        bare.loadSuites();
        QCOMPARE(bare.runner, BrowserRunnerKind::ClaudeCode);
        bare.useSuite = true;
        QVERIFY(!bare.canStart()); // no suite to run
    }

    // Suites that couldn't be read are said, never taken as none; the Retry reads them again and
    // keeps the form as it is.
    void theRunSheetSaysItsSuitesFailed()
    {
        Test::BrowserFixture f;
        const QString suites = u"GET /api/browser-testing/projects/p1/suites"_s;
        f.reply(suites, R"({"suites":{}})");
        f.makeReady();
        BrowserRunSheetModel form(*f.model,
            browserProject(R"({"id":"p1","enabledRunners":["playwright","claude-code"]})"), std::nullopt, {});
        form.loadSuites();
        QTRY_COMPARE(form.suitesState(), Test::failedShowing(u"The runner's reply couldn't be read."_s));
        QVERIFY(form.suites().isEmpty());
        form.runner = BrowserRunnerKind::ClaudeCode;
        f.reply(suites, R"({"suites":[{"id":"s1","suiteType":"smoke","isActive":true}]})");
        form.retrySuites();
        QTRY_COMPARE(form.suitesState(), LoadState::loaded());
        QCOMPARE(form.suites().size(), 1);
        QCOMPARE(form.runner, BrowserRunnerKind::ClaudeCode);
    }

    // A suite the runner gave no id is offered, but no start names it; nor does an edit of a project
    // without one.
    void itemsWithoutAnIdSendNothing()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/projects/p1/suites"_s,
            R"({"suites":[{"name":"Loose","isActive":true}]})");
        f.makeReady();
        BrowserRunSheetModel form(*f.model, browserProject(R"({"id":"p1"})"), std::nullopt, {});
        form.loadSuites();
        QTRY_COMPARE(form.suitesState(), LoadState::loaded());
        QCOMPARE(form.suites().size(), 1);
        form.useSuite = true;
        QVERIFY(form.canStart());
        f.runner.clearRequests();
        QCoro::waitFor(form.start());
        QCOMPARE(form.error(), u"This item has no ID, so the request wasn't sent."_s);
        QVERIFY(!form.busy());

        BrowserProjectSheetModel edit(*f.model, browserProject(R"({"name":"Shop"})"), browserNothing);
        edit.fill();
        edit.appUrl = u"https://shop.test"_s;
        QVERIFY(edit.canSave());
        QCoro::waitFor(edit.save());
        QCOMPARE(edit.error(), u"This item has no ID, so the request wasn't sent."_s);
        QVERIFY(f.sent().isEmpty());
    }

    void startingHandsOverTheRunId()
    {
        Test::BrowserFixture f;
        f.reply(u"POST /api/browser-testing/projects/p1/runs"_s, R"({"runId":17})");
        f.makeReady();
        QStringList started;
        int reloads = 0;
        const BrowserRunSheetModel::Callbacks callbacks {
            [&](const QString &id) { started.append(id); },
            [&] { ++reloads; },
        };
        auto form
            = std::make_unique<BrowserRunSheetModel>(*f.model, browserProject(), std::nullopt, callbacks);
        QSignalSpy closed(form.get(), &BrowserSheetModel::closeRequested);
        QCoro::waitFor(form->start());
        QCOMPARE(started, QStringList { u"17"_s });
        QCOMPARE(closed.count(), 1);
        QCOMPARE(f.lastBody(u"POST /api/browser-testing/projects/p1/runs"_s),
            sheetJson(
                R"({"runner":"playwright","headed":false,"testKind":"smoke-test","updateSnapshots":false})"));

        for (const QByteArray &reply : { QByteArray("{}"), QByteArray(R"({"runId":null})"),
                 QByteArray(R"({"runId":""})"), QByteArray("[]") }) {
            f.reply(u"POST /api/browser-testing/projects/p1/runs"_s, reply);
            QCoro::waitFor(form->start());
            QCOMPARE(form->error(), u"The runner didn't return a run ID."_s);
            QVERIFY(form->canStart());
        }
        QCOMPARE(reloads, 4);
        QCOMPARE(started.size(), 1);
        f.reply(u"POST /api/browser-testing/projects/p1/runs"_s, R"({"error":"Busy"})", 500);
        QCoro::waitFor(form->start());
        QCOMPARE(form->error(), u"Busy"_s);

        // Cancelled while starting: the run still reaches the presenter.
        f.held.insert(u"POST /api/browser-testing/projects/p1/runs"_s);
        auto starting = form->start();
        QTRY_VERIFY(f.isHeld(u"POST /api/browser-testing/projects/p1/runs"_s));
        form.reset();
        QVERIFY(f.release(u"POST /api/browser-testing/projects/p1/runs"_s, R"({"runId":"r2"})"));
        QCoro::waitFor(std::move(starting));
        QCOMPARE(started, (QStringList { u"17"_s, u"r2"_s }));
    }

    void generationSendsOnlyTheChosenSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("repo");
        QTest::addColumn<QString>("diff");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("scan") << u"url-scan"_s << u"o/r"_s << u"d"_s << true
                              << QByteArray(R"({"source":"url-scan","suiteType":"smoke"})");
        QTest::newRow("repo without slash")
            << u"github-repo"_s << u"owner"_s << QString() << false << QByteArray();
        QTest::newRow("repo with spaces")
            << u"github-repo"_s << u" o / r "_s << QString() << true
            << QByteArray(R"({"source":"github-repo","suiteType":"smoke","githubRepo":" o / r "})");
        QTest::newRow("empty diff") << u"git-diff"_s << QString() << QString() << false << QByteArray();
        QTest::newRow("newline diff")
            << u"git-diff"_s << QString() << u"\n"_s << true
            << QByteArray(R"({"source":"git-diff","suiteType":"smoke","gitDiff":"\n"})");
    }
    void generationSendsOnlyTheChosenSource()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, body);
        Test::BrowserFixture f;
        BrowserGenerateSheetModel form(*f.model, browserProject(), {});
        form.source = source;
        QFETCH(QString, repo);
        QFETCH(QString, diff);
        form.githubRepo = repo;
        form.gitDiff = diff;
        QTEST(form.canGenerate(), "enabled");
        if (!body.isEmpty())
            QCOMPARE(form.body(), JSONValue::parse(body).value());
    }

    void aGeneratedSuiteReachesThePresenter()
    {
        Test::BrowserFixture f;
        const QString key = u"POST /api/browser-testing/projects/p1/generate-suite"_s;
        f.reply(key, R"({"suite":{"id":"s9","name":"Smoke","isActive":true}})");
        f.makeReady();
        QList<std::optional<BrowserTestSuite>> got;
        auto form = std::make_unique<BrowserGenerateSheetModel>(*f.model,
            browserProject(R"({"id":"p1","githubRepo":"o/r"})"),
            [&](const std::optional<BrowserTestSuite> &suite) { got.append(suite); });
        QCOMPARE(form->githubRepo, u"o/r"_s);
        QCOMPARE(form->source, u"url-scan"_s);
        QCoro::waitFor(form->generate());
        QCOMPARE(got.size(), 1);
        QVERIFY(got[0]);
        QCOMPARE(got[0]->id.wire(), u"s9"_s);
        // A suite the runner gave no id reaches it with an id of ours, which no request names.
        f.reply(key, R"({"suite":{"name":"x"}})");
        QCoro::waitFor(form->generate());
        QVERIFY(got[1]);
        QCOMPARE(got[1]->name, Outside(u"x"_s));
        QVERIFY(got[1]->id.isMade());
        // A reply whose suite doesn't read hands over nothing, so no suite of defaults is listed.
        f.reply(key, R"({"suite":"x"})");
        QCoro::waitFor(form->generate());
        QVERIFY(!got[2]);
        f.reply(key, R"({"error":"AI offline"})", 502);
        QCoro::waitFor(form->generate());
        QCOMPARE(form->error(), u"AI offline"_s);
        QCOMPARE(got.size(), 3);
        // Cancelled while the AI works: the suite still arrives.
        f.held.insert(key);
        auto generating = form->generate();
        QTRY_VERIFY(f.isHeld(key));
        QVERIFY(!form->error()); // a new attempt clears the old message
        form.reset();
        QVERIFY(f.release(key, R"({"suite":{"id":"late","isActive":true}})"));
        QCoro::waitFor(std::move(generating));
        QVERIFY(got.last());
        QCOMPARE(got.last()->id.wire(), u"late"_s);
    }
};

PELORIN_TEST(tst_BrowserSheetModels)
#include "tst_BrowserSheetModels.moc"
