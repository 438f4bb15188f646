#include "JsonFixture.h"
#include "LoadTesting/LoadTestingModel.h"
#include "LoadTesting/LoadTestingSheetModels.h"
#include "LoadTestingFixture.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;
using Test::json;

namespace {

EnvVarRow row(const QString &key, const QString &value = {})
{
    EnvVarRow r;
    r.key = key;
    r.value = value;
    return r;
}

struct SheetsReady : Test::LoadTestingFixture
{
    SheetsReady() { makeReady(); }
};

LoadTestConfig stored(const QByteArray &config)
{
    return Test::decoded<LoadTestConfig>(config);
}

} // namespace

class tst_LoadTestingSheetModels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void projectSheetValidity_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("envKey");
        QTest::addColumn<bool>("valid");
        const int pytest = int(LoadTestMode::Pytest);
        const int builtin = int(LoadTestMode::Builtin);
        const int both = int(LoadTestMode::Both);
        QTest::newRow("empty") << QString() << QString() << pytest << QString() << QString() << false;
        QTest::newRow("name and folder") << u"API"_s << u"api"_s << pytest << QString() << QString() << true;
        QTest::newRow("blank name") << u" \t "_s << u"api"_s << pytest << QString() << QString() << false;
        QTest::newRow("name of no-break spaces")
            << u"\u00a0\u2003"_s << u"api"_s << pytest << QString() << QString() << false;
        QTest::newRow("folder of spaces") << u"API"_s << u"   "_s << pytest << QString() << QString() << true;
        QTest::newRow("pytest takes any target")
            << u"API"_s << u"api"_s << pytest << u"::nope"_s << QString() << true;
        QTest::newRow("builtin needs a target")
            << u"API"_s << u"api"_s << builtin << QString() << QString() << false;
        QTest::newRow("bare word") << u"API"_s << u"api"_s << both << u"staging"_s << QString() << false;
        QTest::newRow("host and port without scheme")
            << u"API"_s << u"api"_s << builtin << u"localhost:3000"_s << QString() << false;
        QTest::newRow("localhost with port")
            << u"API"_s << u"api"_s << builtin << u"http://localhost:3000"_s << QString() << true;
        QTest::newRow("key starting with a digit")
            << u"API"_s << u"api"_s << pytest << QString() << u"1KEY"_s << false;
        QTest::newRow("key with a hyphen")
            << u"API"_s << u"api"_s << pytest << QString() << u"MY-KEY"_s << false;
        QTest::newRow("empty key") << u"API"_s << u"api"_s << pytest << QString() << QString() << true;
    }
    void projectSheetValidity()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(int, mode);
        QFETCH(QString, target);
        QFETCH(QString, envKey);
        QFETCH(bool, valid);
        SheetsReady f;
        LoadProjectSheetModel sheet(*f.model, {}, {});
        sheet.name = name;
        sheet.workingDir = folder;
        sheet.testMode = LoadTestMode(mode);
        sheet.targetUrl = target;
        sheet.env = { row(envKey, u"v"_s) };
        QCOMPARE(sheet.valid(), valid);
    }

    void newProjectSheetStartsEmptyAndSendsAllSevenMembers()
    {
        SheetsReady f;
        int saved = 0;
        LoadProjectSheetModel sheet(*f.model, {}, [&]() -> QCoro::Task<> {
            ++saved;
            co_return;
        });
        QCOMPARE(sheet.title(), u"New Load Testing Project"_s);
        QCOMPARE(sheet.confirmTitle(), u"Create"_s);
        QCOMPARE(sheet.testMode, LoadTestMode::Pytest);
        QCOMPARE(sheet.testSuite, LoadTestSuiteKind::Both);
        QVERIFY(!sheet.valid());
        QCOMPARE(sheet.workingFolderFooter(),
            u"Must be inside "_s + LoadTesting::tildePath(LoadTesting::workspacesFolder())
                + u". A relative name is created there."_s);
        QCOMPARE(sheet.chooserStart(), LoadTesting::workspacesFolder());

        sheet.name = u"  Checkout \t"_s;
        sheet.workingDir = u" shop "_s;
        sheet.testSuite = LoadTestSuiteKind::Scale;
        sheet.testMode = LoadTestMode::Builtin; // the suite is hidden but still sent
        sheet.targetUrl = u"https://shop.example"_s;
        sheet.env = { row(u"A"_s, u"1"_s), row(QString(), u"dropped"_s), row(u"A"_s, u"2"_s) };
        QVERIFY(!sheet.showsSuite());
        QCOMPARE(
            sheet.modeFooter(), u"Stress tests send HTTP traffic to the target URL from this computer."_s);
        QSignalSpy finished(&sheet, &LoadProjectSheetModel::finished);
        QCoro::waitFor(sheet.save());
        QCOMPARE(saved, 1);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!sheet.saving());
        const Test::FakeRequest post = f.find("POST", "/api/load-testing/projects");
        QCOMPARE(json(post.body),
            json(
                R"({"name":"Checkout","description":"","workingDir":" shop ","testMode":"builtin","testSuite":"scale","targetUrl":"https:\/\/shop.example","envVars":{"A":"2"}})"));
    }

    void editSheetPrefillsAndPutsToTheProject()
    {
        SheetsReady f;
        const LoadTestProject project = Test::decoded<LoadTestProject>(
            R"({"id":"p/1","name":"Old","testMode":"soak","testSuite":"all","envVars":["x"],"workingDir":"w"})");
        LoadProjectSheetModel sheet(*f.model, { project }, {});
        QCOMPARE(sheet.title(), u"Edit Project"_s);
        QCOMPARE(sheet.confirmTitle(), u"Save"_s);
        QCOMPARE(sheet.target().id(), u"p/1"_s);
        QCOMPARE(sheet.testMode, LoadTestMode::Pytest);
        QCOMPARE(sheet.testSuite, LoadTestSuiteKind::Both);
        QVERIFY(sheet.env.isEmpty());
        QCOMPARE(sheet.description, QString());
        QCOMPARE(sheet.targetUrl, QString());
        QCOMPARE(sheet.chooserStart(), u"w"_s);
        QCoro::waitFor(sheet.save());
        QCOMPARE(f.count("PUT", "/api/load-testing/projects/p%2F1"), 1);
        QCOMPARE(json(f.runner.lastRequest().body)["name"].string(), u"Old"_s);
        const LoadProjectSheetModel withEnv(
            *f.model, { Test::decoded<LoadTestProject>(R"({"envVars":{"B":2,"A":true}})") }, {});
        QCOMPARE(withEnv.env.size(), 2);
        QCOMPARE(withEnv.env[0].key, u"A"_s);
        QCOMPARE(withEnv.env[0].value, u"true"_s);
    }

    void failedSaveKeepsTheSheetAndTheError()
    {
        SheetsReady f;
        f.actions.insert(u"POST /api/load-testing/projects"_s,
            FakeResponse::json(R"({"error":"Must be inside the workspaces folder"})", 400));
        int saved = 0;
        LoadProjectSheetModel sheet(*f.model, {}, [&]() -> QCoro::Task<> {
            ++saved;
            co_return;
        });
        sheet.name = u"API"_s;
        sheet.workingDir = u"/etc"_s;
        QSignalSpy finished(&sheet, &LoadProjectSheetModel::finished);
        QCoro::waitFor(sheet.save());
        QCOMPARE(sheet.error(), u"Must be inside the workspaces folder"_s);
        QCOMPARE(saved, 0);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(sheet.workingDir, u"/etc"_s);
        f.actions.insert(u"POST /api/load-testing/projects"_s, FakeResponse::json(R"({"error":"x"})", 401));
        QCoro::waitFor(sheet.save());
        QCOMPARE(sheet.error(), u"Your runner session has expired. Sign in again."_s);
        QCOMPARE(f.auth().state().kind, RunnerAuth::State::Kind::NeedsLogin);
    }

    void closedSheetStillReachesThePage()
    {
        SheetsReady f;
        f.held.insert(u"POST /api/load-testing/projects/p/generate-config"_s);
        LoadTestConfig handed;
        auto *sheet = new GenerateStressConfigModel(*f.model,
            Test::decoded<LoadTestProject>(R"({"id":"p","targetUrl":"https:\/\/a.example"})"),
            [&](const LoadTestConfig &config) { handed = config; }, {});
        auto task = sheet->generate();
        QTRY_COMPARE(f.runner.heldCount(), 1);
        delete sheet; // Cancel
        f.runner.release(0, FakeResponse::json(R"({"config":{"id":"g1","name":"Browse","concurrency":80}})"));
        QCoro::waitFor(std::move(task));
        QCOMPARE(handed.id.key(), u"g1"_s);
        QCOMPARE(handed.concurrency, 80);
        QCOMPARE(handed.durationSeconds, 30);
    }

    void generationBodiesAndReplies()
    {
        SheetsReady f;
        std::optional<LoadTestConfig> handed;
        int reloads = 0;
        GenerateStressConfigModel sheet(
            *f.model, Test::decoded<LoadTestProject>(R"({"id":"p","targetUrl":"https:\/\/a.example"})"),
            [&](const LoadTestConfig &config) { handed = config; }, [&] { ++reloads; });
        QVERIFY(sheet.canGenerate());
        QCOMPARE(sheet.explanation(),
            u"AI scans \u2068https://a.example\u2069 for endpoints and proposes concurrency, duration and ramp-up. You can edit everything before running."_s);
        QCOMPARE(sheet.body(), json("{}"));
        sheet.context = u"   "_s;
        QCOMPARE(sheet.body(), json(R"({"context":"   "})"));
        f.actions.insert(u"POST /api/load-testing/projects/p/generate-config"_s, FakeResponse::json("{}"));
        QSignalSpy finished(&sheet, &GenerateStressConfigModel::finished);
        QCoro::waitFor(sheet.generate());
        QCOMPARE(finished.size(), 1);
        QVERIFY(!handed); // no configuration of defaults under a made-up id
        QCOMPARE(reloads, 1);

        f.actions.insert(u"POST /api/load-testing/projects/p/generate-config"_s,
            FakeResponse::json(R"({"error":"AI busy"})", 503));
        QCoro::waitFor(sheet.generate());
        QCOMPARE(sheet.error(), u"AI busy"_s);
        QVERIFY(!sheet.generating());

        GenerateStressConfigModel none(
            *f.model, Test::decoded<LoadTestProject>(R"({"id":"p","targetUrl":""})"), {}, {});
        QVERIFY(!none.hasTarget());
        QVERIFY(!none.canGenerate());
    }

    void configSheetSeedsFromTheStoredConfig()
    {
        SheetsReady f;
        StressConfigSheetModel sheet(*f.model,
            stored(
                R"({"id":"c","name":"Browse","targetUrl":"https:\/\/a.example","concurrency":5000,"durationSeconds":2,"rampPattern":"constant","headers":{"X-N":3,"X-B":false,"X-O":{"a":1}},"endpoints":[{"method":"GET","path":"\/a","body":"{\u0022q\u0022:1}","weight":0},{"method":"POST","path":"\/b","weight":250}]})"),
            {}, {});
        QCOMPARE(sheet.name, QString()); // nothing before the sheet shows
        sheet.seed();
        QCOMPARE(sheet.rampSteps, 5);
        QCOMPARE(sheet.concurrency, 5000);
        QCOMPARE(sheet.headers.size(), 3);
        QCOMPARE(sheet.headers[0].key, u"X-B"_s);
        QCOMPARE(sheet.headers[0].value, u"false"_s);
        QCOMPARE(sheet.headers[1].value, u"3"_s);
        QCOMPARE(sheet.headers[2].value, QString());
        QCOMPARE(sheet.body(),
            json(
                R"({"name":"Browse","targetUrl":"https:\/\/a.example","concurrency":5000,"durationSeconds":2,"rampPattern":"constant","rampSteps":5,
                "headers":{"X-B":"false","X-N":"3","X-O":""},
                "endpoints":[{"method":"GET","path":"\/a","body":"{\u0022q\u0022:1}","weight":1},{"method":"POST","path":"\/b","weight":250}]})"));
    }

    void configSheetHeadersAndValidity()
    {
        SheetsReady f;
        StressConfigSheetModel sheet(
            *f.model, stored(R"({"id":"c","name":" ","targetUrl":"https:\/\/a.example"})"), {}, {});
        sheet.seed();
        QVERIFY(!sheet.valid()); // no endpoint
        sheet.addEndpoint();
        QVERIFY(sheet.valid()); // a name of spaces counts
        QCOMPARE(sheet.endpoints.first().method, u"GET"_s);
        sheet.targetUrl = u"a.example:8080"_s;
        QVERIFY(!sheet.valid());
        sheet.targetUrl = u"http://a.example:8080"_s;
        QVERIFY(sheet.valid());
        sheet.headers
            = { row(u"  X-Key\t"_s, u" v "_s), row(u" "_s, u"gone"_s), row(u"X-Key"_s, u"later"_s) };
        QCOMPARE(sheet.body()["headers"], json(R"({"X-Key":"later"})"));
        sheet.headers = {};
        QCOMPARE(sheet.body()["headers"], json("{}"));
        sheet.removeEndpoint(sheet.endpoints.first().id);
        QVERIFY(!sheet.valid());
    }

    void concurrencySteps_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<int>("steps");
        QTest::addColumn<qint64>("to");
        QTest::newRow("45 up") << qint64(45) << 1 << qint64(50);
        QTest::newRow("50 up") << qint64(50) << 1 << qint64(75);
        QTest::newRow("50 down") << qint64(50) << -1 << qint64(25);
        QTest::newRow("25 down twice") << qint64(25) << -2 << qint64(15);
        QTest::newRow("floor") << qint64(3) << -1 << qint64(1);
        QTest::newRow("ceiling") << qint64(990) << 1 << qint64(1000);
        QTest::newRow("stored above the range") << qint64(5000) << -1 << qint64(1000);
    }
    void concurrencySteps()
    {
        QFETCH(qint64, from);
        QFETCH(int, steps);
        QFETCH(qint64, to);
        QCOMPARE(StressConfigSheetModel::steppedConcurrency(from, steps), to);
    }

    void configSaveHandsOnTheSavedConfigOrReloads_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("handed");
        QTest::newRow("the saved config") << QByteArray(R"({"config":{"id":"c","name":"Saved"}})") << true;
        QTest::newRow("no config") << QByteArray(R"({"ok":true})") << false;
        QTest::newRow("another id") << QByteArray(R"({"config":{"id":"x"}})") << false;
        QTest::newRow("config without id") << QByteArray(R"({"config":{"name":"n"}})") << false;
    }
    void configSaveHandsOnTheSavedConfigOrReloads()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, handed);
        SheetsReady f;
        f.actions.insert(u"PUT /api/load-testing/configs/c"_s, FakeResponse::json(reply));
        std::optional<LoadTestConfig> saved;
        int reloads = 0;
        StressConfigSheetModel sheet(
            *f.model, stored(R"({"id":"c","name":"n","targetUrl":"https:\/\/a.example","endpoints":[{}]})"),
            [&](const LoadTestConfig &config) { saved = config; }, [&] { ++reloads; });
        sheet.seed();
        QSignalSpy finished(&sheet, &StressConfigSheetModel::finished);
        QCoro::waitFor(sheet.save());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(saved.has_value(), handed);
        QCOMPARE(reloads, handed ? 0 : 1);
        if (handed)
            QCOMPARE(saved->name, Outside(u"Saved"_s));
    }
};

PELORIN_TEST(tst_LoadTestingSheetModels)
#include "tst_LoadTestingSheetModels.moc"
