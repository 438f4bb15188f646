/*
 * Exercises the usage figures, their formatting and the monthly budgets, first on the model alone
 * and then through the tab that displays it. Canned JSON goes in either straight through setUsage
 * or through a fake runner whose routes the tests swap or hold back. The fixture brings the runner
 * to ready and registers good replies, so a test replaces just the route it wants to break and
 * does so before the load that should see it. Expected strings are written for US English, which
 * initTestCase sets as the default locale.
 */
#include "Panes/PaneActions.h"
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AIFormat.h"
#include "Settings/AI/AIUsageModel.h"
#include "Settings/AI/AIUsageTab.h"
#include "SettingsFixture.h"
#include "TestMetaTypes.h"
#include "TestRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Builds a usage report with the given number of identical calls and deliberate gaps: the second
// day has no cost, "b" has no call count, "c" has neither, and the rows carry no cost. Each row's
// 800 input and 700 output tokens add up to the 1.5K the tests expect.
QByteArray aiUsageReply(int rows)
{
    QByteArray list;
    // The comma goes before each row but the first, so zero rows still gives a valid empty array.
    for (int i = 0; i < rows; ++i)
        list += (i ? "," : "")
            + QByteArray(R"({"provider":"mistral ai","model":"m","input_tokens":800,"output_tokens":700})");
    return R"({"totalCost":1234.5,"totalInputTokens":1234,"byDay":[{"date":"12-01","cost":0.5},{"date":"12-02"}],
        "byProvider":{"a":{"cost":1.5,"calls":2},"b":{"cost":1.5},"openai":{"cost":3,"calls":7},"c":{}},
        "rows":[)"
        + list + "]}";
}

// The "at100" alert is left out on purpose: loadAndSaveBudgets expects a missing alert to read as
// on. Azure has a budget here although the tab offers no field for it.
const QByteArray aiBudgetReply = R"({"monthly":{"openai":25,"azure":12},"alerts":{"at80":true}})";

// A ready runner with working usage and budget routes. Registering the same method and path again
// in a test replaces the reply for the requests that follow.
struct AIUsageFixture
{
    Test::SettingsFixture f;

    AIUsageFixture()
    {
        // The supervisor has to be started before makeReady can succeed. A failure ends the whole
        // run with qFatal, because a constructor can't report a failed check to the test that is
        // running.
        QCoro::waitFor(f.supervisor().start());
        if (!f.makeReady())
            qFatal("runner not ready");
        f.runner.route("GET", u"/api/ai-models/usage"_s, FakeResponse::json(aiUsageReply(30)));
        f.runner.route("GET", u"/api/ai-models/usage/budget"_s, FakeResponse::json(aiBudgetReply));
        f.runner.route("PUT", u"/api/ai-models/usage/budget"_s, FakeResponse::json("{}"));
    }

    // Returns the recorded usage reads in the order they arrived. The path must match exactly, so
    // budget requests, whose path merely begins the same way, are left out.
    QList<Test::FakeRequest> usageRequests() const
    {
        QList<Test::FakeRequest> out;
        for (const auto &request : f.runner.requests()) {
            if (request.path == u"/api/ai-models/usage")
                out.append(request);
        }
        return out;
    }
};

} // namespace

class tst_AIUsage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected texts use "$", a comma for thousands and a point for decimals, so they would
    // fail under a machine's own locale without this.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Feeds reports straight into the model, with no request involved, and checks the text made
    // from each. The steps share one model, so each setUsage also shows that a new report replaces
    // the last.
    void figuresFromTheReply()
    {
        Test::SettingsFixture f;
        AIUsageModel model(*f.model);
        // Before a report arrives the cost has four decimals, "$0.0000", while 1234.5 below reads
        // "$1,234.50".
        QCOMPARE(model.costText(), u"$0.0000"_s);
        QCOMPARE(model.callsText(), u"0"_s);
        QVERIFY(model.costPerDay().isEmpty() && model.byProvider().isEmpty());

        model.setUsage(*JSONValue::parse(aiUsageReply(30)));
        QCOMPARE(model.costText(), u"$1,234.50"_s);
        QCOMPARE(model.inputTokensText(), u"1.2K"_s);
        QCOMPARE(model.callsText(), u"30"_s);
        // The day without a cost stays in the list as 0.0, so the chart keeps a place for it.
        QCOMPARE(model.costPerDay(),
            (QList<std::pair<QString, double>> { { u"12-01"_s, 0.5 }, { u"12-02"_s, 0.0 } }));
        // Providers come out by falling cost: openai at 3, then a and b at 1.5 each in the reply's
        // order, then c, whose missing cost puts it last and shows as a dash instead of $0.00.
        const auto providers = model.byProvider();
        QCOMPARE(providers.size(), 4);
        QCOMPARE(providers.at(0).first, u"OpenAI"_s);
        QCOMPARE(providers.at(0).second, u"$3.00 · 7 calls"_s);
        QCOMPARE(providers.at(1).first, u"A"_s); // equal costs keep their order
        QCOMPARE(providers.at(2).first, u"B"_s);
        QCOMPARE(providers.at(2).second, u"$1.50 · 0 calls"_s);
        QCOMPARE(providers.at(3).first, u"C"_s);
        QCOMPARE(providers.at(3).second, u"\u2014 · 0 calls"_s);
        // The recent list stops at 25 of the 30 rows, while callsText above still counts all 30.
        const auto calls = model.recentCalls(f.clock.now());
        QCOMPARE(calls.size(), 25);
        QCOMPARE(calls.first().title, u"\u2068Mistral Ai\u2069 · \u2068m\u2069"_s);
        QCOMPARE(calls.first().tokens, u"1.5K tok"_s);
        QCOMPARE(calls.first().cost, u"\u2014"_s);
        // A provider the pane has no name for is the runner's id: isolated like the model, and a
        // "%1" in it stays as written.
        QVERIFY(model.setUsage(*JSONValue::parse(
            R"({"rows":[{"provider":"\u05d0%1","model":"m"},{"provider":"openai","model":"\u05d1"}]})")));
        const auto named = model.recentCalls(f.clock.now());
        QCOMPARE(named.size(), 2);
        QCOMPARE(named.at(0).title, u"\u2068\u05d0%1\u2069 · \u2068m\u2069"_s);
        QCOMPARE(named.at(1).title, u"OpenAI · \u2068\u05d1\u2069"_s);
        // A day of the runner's own that is no short date names its bar by its first line's start.
        const QString longDay = u"2026-"_s + QString(300000, u'x');
        QVERIFY(model.setUsage(JSONValue::object({ { u"rows"_s, JSONValue::array({}) },
            { u"byDay"_s,
                JSONValue::array({ JSONValue::object({ { u"date"_s, longDay } }),
                    JSONValue::object({ { u"date"_s, u"12-03\n\u05d0 tail"_s } }) }) } })));
        // The first date has 300,005 characters and must come back as at most 21, ellipsis
        // included. The second is cut at its line break, and the ellipsis marks that something was
        // dropped.
        const auto days = model.costPerDay();
        QCOMPARE(days.size(), 2);
        QVERIFY2(days.at(0).first.size() <= 21, qPrintable(QString::number(days.at(0).first.size())));
        QVERIFY(days.at(0).first.startsWith(u"2026-x"));
        QVERIFY(days.at(0).first.endsWith(u'\u2026'));
        QCOMPARE(days.at(1).first, u"12-03\u2026"_s);
        // At 1000 rows the count reads "1000+" instead of an exact figure.
        model.setUsage(*JSONValue::parse(aiUsageReply(1000)));
        QCOMPARE(model.callsText(), u"1000+"_s);

        // Figures as the runner may write them: numbers as text read as those numbers.
        QVERIFY(model.setUsage(*JSONValue::parse(R"({"rows":[],"totalCost":3,"totalInputTokens":1200})")));
        // The texts made from real numbers are kept and compared with those from the same amounts
        // sent as strings, so the check doesn't depend on how 3 or 1200 is formatted.
        const QString cost = model.costText(), tokens = model.inputTokensText();
        QVERIFY(model.setUsage(*JSONValue::parse(R"({"rows":[{"input_tokens":"800","output_tokens":700}],)"
                                                 R"("totalCost":"3","totalInputTokens":"1200"})")));
        QCOMPARE(model.callsText(), u"1"_s);
        QCOMPARE(model.costText(), cost);
        QCOMPARE(model.inputTokensText(), tokens);
        // Puts a recognizable "1000+" on the model, so the loop below can tell kept figures from
        // replaced ones. The last bad reply does have a rows list, but none of its entries is an
        // object; an empty list, by contrast, was accepted above.
        model.setUsage(*JSONValue::parse(aiUsageReply(1000)));
        // A report of the wrong shape is unreadable and the figures shown stay.
        for (const char *bad : { "{}", R"({"rows":{}})", R"({"rows":[1,"two",null]})" }) {
            QVERIFY2(!model.setUsage(*JSONValue::parse(bad)), bad);
            QCOMPARE(model.callsText(), u"1000+"_s);
        }
    }

    // Each row gives a locale, the text typed and the amount it should yield, with an empty
    // optional for text that is no number. Minus three parses as a number here; refusing it is
    // left to canSaveBudgets.
    void budgetFieldsParse_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("amount");
        QTest::newRow("dollars") << u"en_US"_s << u"$1,234.50"_s << std::optional(1234.5);
        QTest::newRow("plain") << u"en_US"_s << u"12.5"_s << std::optional(12.5);
        QTest::newRow("negative") << u"en_US"_s << u"-3"_s << std::optional(-3.0);
        // German swaps the two separators, and the dollar sign follows a no-break space. Read by
        // US rules the same text would not mean 1234.5.
        QTest::newRow("german") << u"de_DE"_s << u"1.234,50\u00a0$"_s << std::optional(1234.5);
        QTest::newRow("german plain") << u"de_DE"_s << u"12,5"_s << std::optional(12.5);
        QTest::newRow("words") << u"en_US"_s << u"ten"_s << std::optional<double>();
    }
    void budgetFieldsParse()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(std::optional<double>, amount);
        QLocale::setDefault(QLocale(locale));
        // A failing QCOMPARE returns from the function at once, so the locale is restored by a
        // scope guard; otherwise one failed German row would upset the tests after it.
        const auto restore
            = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
        QCOMPARE(AIFormat::parseUsd(text), amount);
    }

    // Takes budgets through a full round trip: load, a refused edit, a corrected edit, then the
    // exact body sent back.
    void loadAndSaveBudgets()
    {
        AIUsageFixture a;
        AIUsageModel model(*a.f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        QCOMPARE(model.budgets(), (QMap<QString, double> { { u"openai"_s, 25 }, { u"azure"_s, 12 } }));
        QVERIFY(model.alert80() && model.alert100());
        // The first read asks for 30 days and sends no provider parameter at all when none is
        // picked.
        QCOMPARE(
            a.usageRequests().first().query, (QList<std::pair<QString, QString>> { { u"days"_s, u"30"_s } }));

        // Zero means no limit. It doesn't block saving, but it is left out of the body sent, which
        // is why gemini is missing from the JSON below. That body also lists openai before azure,
        // the runner's order and not the sorted order of a QMap.
        model.setBudget(u"gemini"_s, 0.0);
        model.setBudget(u"azure"_s, -1.0); // a provider without a field still blocks
        QVERIFY(!model.canSaveBudgets());
        model.setBudget(u"azure"_s, 12.0);
        model.setAlert100(false);
        model.saveBudget();
        QTRY_COMPARE(model.state().notice(), std::optional(u"Budgets saved."_s));
        // The budgets go back as the runner sent them, the alerts as the user set them.
        QCOMPARE(a.f.runner.requests().last().body,
            QByteArray(R"({"monthly":{"openai":25,"azure":12},"alerts":{"at80":true,"at100":false}})"));
        // The fallback of -1 tells a stored 0 from a missing entry, which value() would otherwise
        // also return as 0.
        QCOMPARE(model.budgets().value(u"gemini"_s, -1), 0.0); // kept as typed
    }

    // Budgets that fail or don't read are named over the usage, which shows; the budget form is
    // off meanwhile, so no save writes "no limit" over budgets never read. A usage without its
    // calls list fails the load rather than reading "No AI calls".
    void unreadBudgetsKeepTheUsageAndSaveNothing_data()
    {
        // The reason shown depends on the failure: a 500 passes on the runner's own message, while
        // a reply that arrives but has the wrong shape gets the general unreadable text. An object
        // with neither "monthly" nor "alerts" counts as the wrong shape.
        QTest::addColumn<FakeResponse>("budget");
        QTest::addColumn<QString>("reason");
        QTest::newRow("500") << FakeResponse::json(R"({"error":"Budget store down"})", 500)
                             << u"Budget store down"_s;
        QTest::newRow("a list") << FakeResponse::json("[]")
                                << RunnerError::unreadable().errorDescription().text();
        QTest::newRow("none of its members") << FakeResponse::json(R"({"currency":"usd"})")
                                             << RunnerError::unreadable().errorDescription().text();
    }
    void unreadBudgetsKeepTheUsageAndSaveNothing()
    {
        QFETCH(FakeResponse, budget);
        QFETCH(QString, reason);
        AIUsageFixture a;
        // Replaces the fixture's good budget route before the tab exists, so its very first load
        // meets the failure.
        a.f.runner.route("GET", u"/api/ai-models/usage/budget"_s, budget);
        AIUsageTab tab(*a.f.model);
        tab.resize(760, 1100);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QCOMPARE(tab.model().state().error(), u"Couldn't load: monthly budgets.\n"_s + reason);
        QCOMPARE(tab.findChildren<QWidget *>(u"call"_s).size(), 25);
        QVERIFY(!tab.budgetField(u"openai"_s)->isEnabled());
        QVERIFY(!tab.model().canSaveBudgets());
        // Calls the save directly, past the disabled form, to show that the model itself refuses.
        // A save that had started would leave "budget" busy.
        tab.model().saveBudget();
        QVERIFY(!tab.model().state().isBusy(u"budget"_s));

        // One good load is enough to recover: the error goes, the field is enabled and it shows
        // the amount read.
        a.f.runner.route("GET", u"/api/ai-models/usage/budget"_s, FakeResponse::json(aiBudgetReply));
        QCoro::waitFor(tab.model().load());
        QCOMPARE(tab.model().state().error(), std::nullopt);
        QVERIFY(tab.budgetField(u"openai"_s)->isEnabled());
        QCOMPARE(tab.budgetField(u"openai"_s)->text(), u"$25.00"_s);

        a.f.runner.route("GET", u"/api/ai-models/usage"_s, FakeResponse::json(R"({"totalCost":3})"));
        // A new model is needed because the tab's model already has figures to keep. With nothing
        // loaded before, an unreadable usage puts the whole state into failed.
        AIUsageModel unread(*a.f.model);
        QCoro::waitFor(unread.load());
        QCOMPARE(unread.state().phase(), LoadState::failed(RunnerError::unreadable().errorDescription()));
    }

    // A budget as the runner may write it shows as that amount, and the tab can be edited.
    void budgetsInTheRunnersFormsShow()
    {
        AIUsageFixture a;
        // Covers loose forms in one reply: "25" reads as 25, "yes" as on and 0 as off. The list
        // given for claude is no amount, so that entry is dropped without an error and without
        // losing the others.
        a.f.runner.route("GET", u"/api/ai-models/usage/budget"_s,
            FakeResponse::json(
                R"({"monthly":{"openai":"25","claude":[1]},"alerts":{"at80":"yes","at100":0}})"));
        AIUsageTab tab(*a.f.model);
        tab.resize(760, 1100);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QCOMPARE(tab.model().state().error(), std::nullopt);
        QCOMPARE(tab.model().budgets(), (QMap<QString, double> { { u"openai"_s, 25.0 } }));
        QVERIFY(tab.model().alert80());
        QVERIFY(!tab.model().alert100());
        QVERIFY(tab.budgetField(u"openai"_s)->isEnabled());
        QCOMPARE(tab.budgetField(u"openai"_s)->text(), u"$25.00"_s);
        QVERIFY(tab.model().canSaveBudgets());
    }

    // Another period that fails or doesn't read keeps the figures shown and puts the picker back on
    // the period they are for, never showing one period's figures under another's name.
    void failedPeriodChangeKeepsThePeriodShown()
    {
        AIUsageFixture a;
        AIUsageModel model(*a.f.model);
        QCoro::waitFor(model.load());
        const QString cost = model.costText();
        // Runs the same check for a failed request and for a reply without rows. Each round ends
        // back at 30 days, so setDays(7) is a real change again in the next one.
        for (const FakeResponse &failure :
            { FakeResponse::json(R"({"error":"Usage offline"})", 500), FakeResponse::json("{}") }) {
            a.f.runner.route("GET", u"/api/ai-models/usage"_s, failure);
            model.setDays(7);
            // setDays returns before the answer is in, so the checks wait until nothing is busy.
            QTRY_VERIFY(model.state().busy().isEmpty());
            QVERIFY(model.state().error());
            QCOMPARE(model.days(), 30);
            QCOMPARE(model.costText(), cost);
        }
        a.f.runner.route(
            "GET", u"/api/ai-models/usage"_s, FakeResponse::json(R"({"totalCost":2,"rows":[]})"));
        model.setDays(7);
        QTRY_COMPARE(model.costText(), u"$2.00"_s);
        QCOMPARE(model.days(), 7);
        QCOMPARE(model.state().error(), std::nullopt);
    }

    // Two quick picks: the older answer, released last, does not replace the newer one.
    void newestUsageWins()
    {
        AIUsageFixture a;
        AIUsageModel model(*a.f.model);
        QCoro::waitFor(model.load());
        // Held requests stay unanswered until released by index, which lets the test choose the
        // order of the answers.
        a.f.runner.route("GET", u"/api/ai-models/usage"_s, FakeResponse::held());
        model.setDays(7);
        // Waiting for the first request to arrive before the second pick fixes the indexes: 0 is
        // the period change and 1 the provider change, which carries both choices.
        QTRY_COMPARE(a.f.runner.heldCount(), 1);
        model.setProvider(u"claude"_s);
        QTRY_COMPARE(a.f.runner.heldCount(), 2);
        QCOMPARE(a.f.runner.heldRequest(1).query,
            (QList<std::pair<QString, QString>> { { u"days"_s, u"7"_s }, { u"provider"_s, u"claude"_s } }));
        a.f.runner.release(1, FakeResponse::json(R"({"totalCost":2,"rows":[]})"));
        QTRY_COMPARE(model.costText(), u"$2.00"_s);
        // The older request is answered with $9.00 after the newer one has put $2.00 on screen.
        // The late figure has to be dropped, or the tab would show a total that doesn't match the
        // picked provider.
        a.f.runner.release(0, FakeResponse::json(R"({"totalCost":9,"rows":[]})"));
        QTRY_VERIFY(model.state().busy().isEmpty());
        QCOMPARE(model.costText(), u"$2.00"_s);
    }

    // Checks the tab as the user meets it, with typed keys instead of calls to the model's
    // setters.
    void tabShowsTheChartAndBudgets()
    {
        AIUsageFixture a;
        AIUsageTab tab(*a.f.model);
        tab.resize(760, 1100);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QVERIFY(tab.chartBox()->isVisible());
        QCOMPARE(tab.findChildren<QWidget *>(u"call"_s).size(), 25);
        QCOMPARE(tab.budgetField(u"openai"_s)->text(), u"$25.00"_s);
        QLineEdit *gemini = tab.budgetField(u"gemini"_s);
        gemini->setFocus();
        // Return commits the typed text. A budget of -5 turns Save off, and an emptied field turns
        // it on again, since a blank field is a valid entry.
        QTest::keyClicks(gemini, u"-5"_s);
        QTest::keyClick(gemini, Qt::Key_Return);
        QVERIFY(!tab.actions()->saveButton()->isEnabled());
        gemini->clear();
        QTest::keyClick(gemini, Qt::Key_Return);
        QVERIFY(tab.actions()->saveButton()->isEnabled());
        for (int i = 0; i < 3; ++i) // rows added while shown appear and lay out over a few turns
            QCoreApplication::processEvents();
        Test::saveShotBothSchemes(tab, u"ai-usage"_s);
    }
};

// The moc include below is needed because a Q_OBJECT class is defined in this source file and not
// in a header.
PELORIN_TEST(tst_AIUsage)
#include "tst_AIUsage.moc"
