/*
 * Tests the model behind the form that starts a run, and the sheet that shows it, against the
 * fixture's fake runner. Each test changes the form through edit(), setTestId() or setBrowser(),
 * or through the sheet's widgets, then reads the outcome from body(), canStart(), error() or the
 * recorded requests. Replies are put into the fixture's actions under a method and path before the
 * call that needs them, since start(), retry() and a shown sheet send their requests themselves. A
 * successful start leaves through two doors that are both watched: the closeRequested signal and
 * the callback that receives the run ID.
 */
#include "BetaTesting/BetaStartRunModel.h"
#include "BetaTesting/BetaStartRunSheet.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "TestRegistry.h"
#include "Widgets/ErrorBanner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

using StartForm = BetaStartRunModel::Form;

// The two tests differ on purpose: t1 carries a page limit, a switched-off option and a viewport,
// while t2 has just an ID and a name. Choosing t2 after t1 therefore shows which form values
// survive a test that doesn't mention them.
const QByteArray startTests = R"({"tests":[
  {"id":"t1","name":"Checkout","maxPages":100,"testEdgeCases":false,"viewports":[{"name":"phone","width":390,"height":844,"isMobile":true}]},
  {"id":"t2","name":"Search"}]})";

QList<BetaTest> testsOf(const QByteArray &reply)
{
    QList<BetaTest> tests;
    for (const JSONValue &element : Test::json(reply)["tests"].elements())
        tests.append(Test::decoded<BetaTest>(element));
    return tests;
}

// Writes the keys in sorted order, so two bodies compare equal whatever order their keys were
// added in.
QByteArray sorted(const JSONValue &value)
{
    return *value.serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted);
}

QByteArray sorted(const QByteArray &json)
{
    return sorted(Test::json(json));
}

// The form model refers to the fixture's model and its callback writes to started. As start is
// declared last, it is destroyed before both, and that order must be kept.
struct StartReady : Test::BetaTestingFixture
{
    QStringList started;
    std::unique_ptr<BetaStartRunModel> start;
    // By default both tests are offered and none is preselected. An empty list stands for a page
    // that has no tests yet, and makeReady() runs before the form model is built on the fixture's
    // model.
    StartReady(
        QList<BetaTest> tests = testsOf(startTests), std::optional<BetaTest> preselected = std::nullopt)
    {
        makeReady();
        // The slash in the project ID is deliberate: the request paths below must carry it as
        // w%2F1, so an ID pasted in unescaped would miss its fake reply.
        start = std::make_unique<BetaStartRunModel>(*model,
            Test::decoded<BetaProject>(
                Test::json(R"({"id":"w/1","name":"Shop","objective":"Checkout works"})")),
            std::move(tests), std::move(preselected), [this](const QString &id) { started.append(id); });
    }
};

} // namespace

class tst_BetaStartRunModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Compares the whole body and not single keys, so a key that shouldn't be sent fails a case
    // just as a missing one does.
    void configFollowsTheForm()
    {
        // The config keys shared by the cases, ending in a comma because each body goes on with
        // "headless". The headed case can't use it, as its liveViewMode differs, and spells out
        // its config in full.
        const QByteArray base
            = R"("liveViewMode":"screenshot_stream","maxPages":20,"maxInteractions":50,"testEdgeCases":true,"testAccessibility":true,"testPerformance":true,"enableVisualRegression":false,)";
        struct Case
        {
            const char *name;
            std::function<void(BetaStartRunModel &)> change;
            QByteArray body;
        };
        const QList<Case> cases {
            { "quick run at the initial values", [](BetaStartRunModel &) {},
                "{\"config\":{" + base + R"("headless":false,"browsers":["chromium"]}})" },
            { "a named test after an objective",
                [](BetaStartRunModel &m) {
                    // The objective is set before the test is chosen, yet the expected body has
                    // the testId and no objective: a named test keeps the typed objective out of
                    // the request.
                    m.edit([](StartForm &f) { f.objective = u" cart "_s; });
                    m.setTestId(u"t2"_s);
                },
                "{\"testId\":\"t2\",\"config\":{" + base + R"("headless":false,"browsers":["chromium"]}})" },
            { "objective as typed",
                [](BetaStartRunModel &m) { m.edit([](StartForm &f) { f.objective = u" cart "_s; }); },
                "{\"config\":{" + base
                    + R"("headless":false,"browsers":["chromium"],"objective":" cart "}})" },
            { "a visible window is never headless",
                [](BetaStartRunModel &m) {
                    // The form says headless, but the headed live view wins and the body must send
                    // false.
                    m.edit([](StartForm &f) { f.liveView = u"headed"_s, f.headless = true; });
                },
                R"({"config":{"liveViewMode":"headed","maxPages":20,"maxInteractions":50,"testEdgeCases":true,"testAccessibility":true,"testPerformance":true,"enableVisualRegression":false,"headless":false,"browsers":["chromium"]}})" },
            { "browsers in their fixed order",
                [](BetaStartRunModel &m) {
                    // Chromium is switched off last, once two others are on, because a sole
                    // remaining browser can't be removed. Webkit was added before firefox but is
                    // sent after it, and safari, which isn't a known choice, doesn't appear at
                    // all.
                    m.setBrowser(u"webkit"_s, true);
                    m.setBrowser(u"firefox"_s, true);
                    m.setBrowser(u"chromium"_s, false);
                    m.setBrowser(u"safari"_s, true);
                },
                "{\"config\":{" + base + R"("headless":false,"browsers":["firefox","webkit"]}})" },
            { "a time limit and throttle",
                [](BetaStartRunModel &m) {
                    // The text is in minutes and the budget in milliseconds: 15 × 60000 = 900000.
                    m.edit([](StartForm &f) { f.maxMinutes = u"15"_s, f.throttle = u"slow3g"_s; });
                },
                "{\"config\":{" + base
                    + R"("headless":false,"browsers":["chromium"],"networkThrottle":"slow3g","runBudget":{"maxDurationMs":900000}}})" },
            { "stop on critical alone",
                [](BetaStartRunModel &m) { m.edit([](StartForm &f) { f.stopOnCritical = true; }); },
                "{\"config\":{" + base
                    + R"("headless":false,"browsers":["chromium"],"runBudget":{"stopOnCritical":true}}})" },
            { "a desktop viewport",
                [](BetaStartRunModel &m) {
                    m.edit([](StartForm &f) {
                        // The viewport's last value, false, leaves no isMobile key in the body.
                        f.viewports = { TestingViewport { Outside(u"wide"_s), 1920, 1080, false } };
                    });
                },
                "{\"config\":{" + base
                    + R"("headless":false,"browsers":["chromium"],"viewports":[{"name":"wide","width":1920,"height":1080}]}})" },
            { "geo names no test",
                [](BetaStartRunModel &m) {
                    // Both the objective and the test are set, and a geo run sends neither of
                    // them.
                    m.edit([](StartForm &f) { f.geo = true, f.objective = u"x"_s; });
                    m.setTestId(u"t2"_s);
                },
                "{\"config\":{" + base + R"("headless":false,"browsers":["chromium"]}})" },
        };
        for (const Case &c : cases) {
            // A fresh fixture for each case keeps one case's edits out of the next.
            StartReady f;
            c.change(*f.start);
            QVERIFY2(sorted(f.start->body()) == sorted(c.body), c.name);
        }
    }

    void choosingATestCopiesOnlyWhatItHas()
    {
        StartReady f;
        // Moves the interactions off their initial 50, so that the 70 checked below can only be
        // the value set here.
        f.start->edit([](StartForm &form) { form.maxInteractions = 70, form.objective = u"kept"_s; });
        f.start->setTestId(u"t1"_s);
        QCOMPARE(f.start->form().maxPages, 100);
        QCOMPARE(f.start->form().maxInteractions, 70); // the test has none
        QVERIFY(!f.start->form().edgeCases);
        QCOMPARE(f.start->form().viewports.size(), 1);
        // Compared as Outside, the type the names are held in, not as a plain string.
        QCOMPARE(f.start->selectedTest()->name, Outside(u"Checkout"_s));
        f.start->setTestId(QString()); // quick run: nothing is reset
        QCOMPARE(f.start->form().maxPages, 100);
        QCOMPARE(f.start->form().objective, u"kept"_s);
        f.start->setTestId(u"t2"_s); // no viewports: the choice stays
        QCOMPARE(f.start->form().viewports.size(), 1);
        // Choosing t1 had switched this off. Unlike the viewports, it goes back to on with t2,
        // although t2's JSON doesn't mention it.
        QVERIFY(f.start->form().edgeCases);
        f.start->setBrowser(u"chromium"_s, false); // the only one stays
        QCOMPARE(f.start->form().browsers, QSet<QString>({ u"chromium"_s }));

        // A preselected test that is not offered still brings its options.
        BetaTest elsewhere = Test::decoded<BetaTest>(Test::json(R"({"id":"x","name":"X","maxPages":7})"));
        // The form takes the ID and the page limit from the preselected test itself, while
        // selectedTest() finds nothing because the offered list is empty.
        StartReady g(QList<BetaTest> {}, elsewhere);
        QCOMPARE(g.start->form().testId, u"x"_s);
        QCOMPARE(g.start->form().maxPages, 7);
        QVERIFY(!g.start->selectedTest());
    }

    // Each row pairs a typed text with whether the form may then start. An empty text means no
    // limit, and surrounding spaces are refused, not trimmed.
    void timeLimitMustBeWholeMinutesJSONCarries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("startable");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("digits") << u"15"_s << true;
        QTest::newRow("signed") << u"+15"_s << true;
        QTest::newRow("fraction") << u"1.5"_s << false;
        QTest::newRow("letters") << u"abc"_s << false;
        QTest::newRow("space before") << u" 15"_s << false;
        QTest::newRow("space after") << u"15 "_s << false;
        // A double holds whole numbers exactly up to 2^53 = 9007199254740992. Divided by 60000
        // that gives 150119987579 whole minutes, the largest accepted limit; one minute more is
        // 9007199254800000 ms and passes the bound. The shift needs qint64, as an int has too few
        // bits for it.
        QTest::newRow("at 2^53 ms") << QString::number((qint64(1) << 53) / 60000) << true;
        QTest::newRow("past 2^53 ms") << QString::number((qint64(1) << 53) / 60000 + 1) << false;
        // Twenty digits don't fit a 64-bit integer, so this must be refused when the text is read,
        // before any multiplication.
        QTest::newRow("past 64 bits") << u"99999999999999999999"_s << false;
    }

    void timeLimitMustBeWholeMinutesJSONCarries()
    {
        QFETCH(QString, text);
        QFETCH(bool, startable);
        StartReady f;
        f.start->edit([&text](StartForm &form) { form.maxMinutes = text; });
        QCOMPARE(f.start->canStart(), startable);
    }

    // Runs one model through success, a refused geo run, a dropped connection, a retry and
    // unusable replies. The closed and started counts reach 1 at the first step and must stay
    // there through the failures.
    void startOpensTheRunOrSaysWhyNot()
    {
        StartReady f;
        f.actions.insert(
            u"POST /api/beta-testing/projects/w%2F1/runs"_s, FakeResponse::json(R"({"runId":"r9"})"));
        QSignalSpy closed(f.start.get(), &BetaStartRunModel::closeRequested);
        QCoro::waitFor(f.start->start());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(f.started, QStringList({ u"r9"_s }));

        // From here on the same start() posts to geo-test instead of runs.
        f.start->edit([](StartForm &form) { form.geo = true; });
        f.actions.insert(u"POST /api/beta-testing/projects/w%2F1/geo-test"_s,
            FakeResponse::json(R"({"error":"No geo regions configured"})", 400));
        QCoro::waitFor(f.start->start());
        // The runner's own wording is replaced by one that tells the user which tab to open, and
        // the form stays startable.
        QCOMPARE(
            f.start->error(), u"Add a geo region (Geo Regions tab) before starting a geo-distributed run."_s);
        QVERIFY(f.start->canStart());
        QCOMPARE(closed.size(), 1);

        f.actions.insert(
            u"POST /api/beta-testing/projects/w%2F1/geo-test"_s, FakeResponse::closeWithoutAnswer());
        QCoro::waitFor(f.start->start());
        QCOMPARE(f.start->error(), BetaTesting::unreachableText);
        // Retry starts it again: the same failure comes back.
        f.runner.clearRequests();
        f.start->retry();
        // retry() must drop the old error at once. Without this check the wait below could be met
        // by the old message, which has the same text.
        QVERIFY(!f.start->error());
        QTRY_COMPARE(f.start->error(), BetaTesting::unreachableText);
        QCOMPARE(f.count("POST", "/api/beta-testing/projects/w%2F1/geo-test"), 1);

        // A reply that names no run keeps the sheet open, says so and opens nothing.
        for (const QByteArray &reply : { QByteArray(R"({"ok":true})"), QByteArray(R"({"runId":""})"),
                 QByteArray(R"({"runId":null})"), QByteArray(R"(["r9"])") }) {
            f.actions.insert(u"POST /api/beta-testing/projects/w%2F1/geo-test"_s, FakeResponse::json(reply));
            // Clears the last message so that each reply has to produce its own error.
            f.start->clearError();
            QCoro::waitFor(f.start->start());
            QCOMPARE(f.start->error(), std::optional(u"The runner didn't return a run ID."_s));
            QVERIFY(f.start->canStart());
        }
        QCOMPARE(closed.size(), 1);
        QCOMPARE(f.started.size(), 1);
    }

    void sheetLoadsTestsOnlyWhenThePageHasNone()
    {
        StartReady f(QList<BetaTest> {});
        f.actions.insert(u"GET /api/beta-testing/projects/w%2F1/tests"_s, FakeResponse::json(startTests));
        BetaStartRunSheet sheet(*f.start);
        sheet.show();
        // Two loaded tests plus the quick run entry at index 0.
        QTRY_COMPARE(sheet.testPicker()->count(), 3);
        QCOMPARE(sheet.testPicker()->itemText(0), u"Quick run (webapp defaults)"_s);
        QVERIFY(sheet.objectiveField()->isVisible());
        QCOMPARE(sheet.objectiveField()->placeholderText(), u"Checkout works"_s);
        // QComboBox doesn't emit activated() when its index is set from code, so the signal is
        // emitted by hand to stand in for the user's choice.
        sheet.testPicker()->setCurrentIndex(1);
        Q_EMIT sheet.testPicker()->activated(1);
        QVERIFY(!sheet.objectiveField()->isVisible());
        QCOMPARE(sheet.testNote()->text(),
            u"Uses \u2068Checkout\u2069's scenarios, scope and budget. Options below override it for this run."_s);
        QCOMPARE(sheet.pagesField()->value(), 100);
        QCOMPARE(sheet.viewportsToggle()->text(), u"Viewports (1)"_s);

        sheet.liveViewPicker()->setCurrentIndex(1);
        Q_EMIT sheet.liveViewPicker()->activated(1);
        QVERIFY(!sheet.headlessSwitch()->isEnabled());
        // A click unchecks the box by itself, so the sheet has to check it again after the model
        // refuses to drop the last browser.
        sheet.browserBox(u"chromium"_s)->click(); // the only one
        QVERIFY(sheet.browserBox(u"chromium"_s)->isChecked());
        if (qEnvironmentVariableIsSet("BETA_SHOTS"))
            sheet.grab().save(u"/tmp/beta-start.png"_s);
        QTest::keyClicks(sheet.timeLimitField(), u"1.5"_s);
        QVERIFY(!sheet.startButton()->isEnabled());

        // With tests already offered the picker is filled without a request, which the count of 0
        // confirms.
        StartReady g;
        BetaStartRunSheet offered(*g.start);
        offered.show();
        QCOMPARE(offered.testPicker()->count(), 3);
        QCOMPARE(g.count("GET", "/api/beta-testing/projects/w%2F1/tests"), 0);
    }

    // Tests that couldn't be read are said, with a Retry that asks again: never a webapp of none.
    void aFailedTestsLoadIsSaidAndRetried()
    {
        StartReady f(QList<BetaTest> {});
        const QString tests = u"GET /api/beta-testing/projects/w%2F1/tests"_s;
        // An object where a list belongs makes the reply unreadable, which is not the same as an
        // empty list.
        f.actions.insert(tests, FakeResponse::json(R"({"tests":{}})"));
        BetaStartRunSheet sheet(*f.start);
        sheet.show();
        QTRY_VERIFY(sheet.testsError()->isVisible());
        QCOMPARE(sheet.testsError()->message(), u"The runner's reply couldn't be read."_s);
        QCOMPARE(sheet.testPicker()->count(), 1); // the quick run still starts
        QVERIFY(sheet.startButton()->isEnabled());
        // Takes the place of the bad reply before Retry is pressed, so the second request
        // succeeds.
        f.actions.insert(tests, FakeResponse::json(startTests));
        sheet.testsError()->retryButton()->click();
        QTRY_COMPARE(sheet.testPicker()->count(), 3);
        QVERIFY(!sheet.testsError()->isVisible());
        // One request from showing the sheet and one from Retry.
        QCOMPARE(f.count("GET", "/api/beta-testing/projects/w%2F1/tests"), 2);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated .moc has to be included after
// it.
PELORIN_TEST(tst_BetaStartRunModel)
#include "tst_BetaStartRunModel.moc"
