// The AI panes' reads of the runner, across the panes of a kind: a reply of the wrong shape is said,
// shows nothing of its own, and is never saved over; a row the runner gave no id sends nothing.
#include "Panes/PaneState.h"
#include "Settings/AI/AIAdvancedModel.h"
#include "Settings/AI/AIBenchmarkModel.h"
#include "Settings/AI/AIEnvironmentsModel.h"
#include "Settings/AI/AIFiltersModel.h"
#include "Settings/AI/AIHealthModel.h"
#include "Settings/AI/AIModelRegistry.h"
#include "Settings/AI/AIProvidersModel.h"
#include "Settings/AI/AIReviewQueueModel.h"
#include "Settings/AI/AISafetyConfigModel.h"
#include "Settings/AI/AISystemPromptModel.h"
#include "Settings/AI/AITemplatesModel.h"
#include "Settings/AI/AIUsageModel.h"
#include "Settings/AI/AgentRulesModel.h"
#include "Settings/AI/OptikonPaneModel.h"
#include "SettingsFixture.h"
#include "TestMetaTypes.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// The actions without an id must give this exact text, either as the state's error or as the
// result of the awaited call, so a change of the wording has to be made here too.
const QString aiNoID = u"This item has no ID, so the request wasn't sent."_s;

// Brings the app to the point where its runner is ready and answers the reads and writes that a
// test doesn't care about. The test then routes the one read it is about. Declare it before the
// models: they are built on its app model, and locals are destroyed in reverse order.
struct AIReadsFixture
{
    Test::SettingsFixture f;

    AIReadsFixture()
    {
        // Blocks until the start has finished, so that makeReady() doesn't run against a
        // supervisor that is still starting.
        QCoro::waitFor(f.supervisor().start());
        // A QVERIFY here would only return from the constructor and let the test go on with a
        // runner that isn't ready; qFatal ends the process.
        if (!f.makeReady())
            qFatal("runner not ready");
        // What the panes read beside the part under test, readable.
        f.runner.route("GET", u"/api/config/ai/status"_s, FakeResponse::json(R"({"available":true})"));
        // These replies are well formed, so that a failure said by a model points to the route the
        // test sets itself.
        f.runner.route("GET", u"/api/optikon/status"_s, FakeResponse::json(R"({"healthy":true})"));
        // The tests of this list route the same path again with their own body before they load.
        f.runner.route("GET", u"/api/optikon/models"_s, FakeResponse::json(R"({"models":[]})"));
        f.runner.route("GET", u"/api/ai-models/usage"_s, FakeResponse::json(R"({"rows":[]})"));
        f.runner.route("GET", u"/api/ai-safety/review-queue/stats"_s, FakeResponse::json(R"({"pending":1})"));
        // A write that should never go still gets a good reply. It therefore shows up as a request
        // counted by writes(), not as an error from the runner that could pass for a refusal.
        for (const QByteArray method : { "PUT", "POST", "DELETE" })
            f.runner.routePrefix(method, u"/api/"_s, FakeResponse::json("{}"));
    }

    // The requests other than reads sent to paths under `prefix`.
    qsizetype writes(const QString &prefix) const
    {
        // The comparison below is a bool that adds 0 or 1: one GET and one PUT under the prefix
        // give 1. Longer paths count as well, so a DELETE on an item under
        // /api/prompt-library/templates is found by the prefix of the list.
        qsizetype n = 0;
        for (const auto &request : f.runner.requests())
            n += request.method != "GET" && request.path.startsWith(prefix);
        return n;
    }
};

// A settings pane under test: its read's route, and what loading and saving it do.
struct AISettingsPane
{
    // The full path with /api. The test routes its GET by it and counts writes under it, so the
    // pane's save must go to the same path or below it for the count to mean something.
    QString path;
    std::function<QCoro::Task<>()> load;
    // Starts the save and returns nothing to wait for; saving() and the recorded requests tell
    // whether one began.
    std::function<void()> save;
    std::function<bool()> canSave;
    // True when the model shows a failure in either of the places aiSaid() looks at.
    std::function<bool()> failureSaid;
    std::function<bool()> saving; // a save runs: its request is on its way
    // Held as QObject so that one struct fits the different models. The closures share ownership
    // too, so the model lives as long as the struct or any copy of one of them.
    std::shared_ptr<QObject> model;
};

// A failure counts whether it is the phase of the load or an error set beside it, so the tests
// don't depend on which of the two a pane uses.
template<class Model> bool aiSaid(const Model &model)
{
    return model.state().phase().isFailed() || model.state().error().has_value();
}

// Builds the model named by a data row. An unknown name isn't refused but falls through to the
// usage budgets, so a misspelt row would test the wrong pane without a word.
AISettingsPane aiSettingsPane(const QString &pane, AppModel &app)
{
    // Fits the models that share load(), save(), state().canSave() and the common save action.
    // Each closure copies the shared pointer, and the save closure gets the model by reference so
    // that it can make choices before it saves.
    const auto tracked = [](auto model, QString path, auto save) {
        return AISettingsPane { std::move(path), [model] { return model->load(); },
            [model, save] { save(*model); }, [model] { return model->state().canSave(); },
            [model] { return aiSaid(*model); },
            [model] { return model->state().isBusy(PaneState::saveAction); }, model };
    };
    if (pane == u"advanced")
        return tracked(std::make_shared<AIAdvancedModel>(app), u"/api/ai-models/advanced"_s,
            [](AIAdvancedModel &m) { m.save(); });
    if (pane == u"system prompt")
        return tracked(std::make_shared<AISystemPromptModel>(app), u"/api/prompt-library/system-prompt"_s,
            [](AISystemPromptModel &m) { m.save(); });
    // Confidence and PII are two parts of one configuration: the same model type and the same
    // path, told apart by the Part given here.
    if (pane == u"confidence")
        return tracked(std::make_shared<AISafetyConfigModel>(app, AISafetyConfigModel::Part::Confidence),
            u"/api/ai-safety/config"_s, [](AISafetyConfigModel &m) { m.save(); });
    if (pane == u"pii")
        return tracked(std::make_shared<AISafetyConfigModel>(app, AISafetyConfigModel::Part::PII),
            u"/api/ai-safety/config"_s, [](AISafetyConfigModel &m) { m.save(); });
    if (pane == u"optikon")
        return tracked(
            std::make_shared<OptikonPaneModel>(app), u"/api/optikon/config"_s, [](OptikonPaneModel &m) {
                // Both models are chosen first, so a save that doesn't start can't be put down to
                // an empty choice. This happens only when save() is called, after the test has
                // asked canSave().
                m.setDetectionModel(u"yolov8"_s);
                m.setVlmModel(u"qwen"_s);
                m.save();
            });
    if (pane == u"providers")
        return tracked(std::make_shared<AIProvidersModel>(app), u"/api/config/ai"_s, [](AIProvidersModel &m) {
            // Picks a provider for both tiers before saving, for the same reason as the Optikon
            // models above.
            m.pickProvider(AIProvidersModel::Tier::Primary, u"ollama"_s);
            m.pickProvider(AIProvidersModel::Tier::Fallback, u"ollama"_s);
            m.save();
        });
    // The budgets don't go through the helper: their save, their check and their busy action have
    // names of their own. The path is that of the budgets alone; the usage rows keep the reply
    // from the fixture.
    auto usage = std::make_shared<AIUsageModel>(app);
    return { u"/api/ai-models/usage/budget"_s, [usage] { return usage->load(); },
        [usage] { usage->saveBudget(); }, [usage] { return usage->canSaveBudgets(); },
        [usage] { return aiSaid(*usage); }, [usage] { return usage->state().isBusy(u"budget"_s); }, usage };
}

// A list pane under test: its read's route, its load and its rows.
struct AIListPane
{
    QString path;
    std::function<QCoro::Task<>()> load;
    // The number of rows after a load. The row types differ from pane to pane, so the tests
    // compare just the count.
    std::function<qsizetype()> rows;
    std::function<bool()> failureSaid;
    std::shared_ptr<QObject> model;
};

// As with the settings panes, the last case takes every name not matched above it; "optikon
// models" relies on that.
AIListPane aiListPane(const QString &pane, AppModel &app)
{
    // The rows closure takes the model by const reference and returns the size of its list, which
    // hides the row type from the tests.
    const auto listed = [](auto model, QString path, auto rows) {
        return AIListPane { std::move(path), [model] { return model->load(); },
            [model, rows] { return rows(*model); }, [model] { return aiSaid(*model); }, model };
    };
    if (pane == u"health")
        return listed(std::make_shared<AIHealthModel>(app), u"/api/ai-models/providers/health"_s,
            [](const AIHealthModel &m) { return m.providers().size(); });
    if (pane == u"registry")
        return listed(std::make_shared<AIModelRegistryModel>(app), u"/api/ai-models/custom"_s,
            [](const AIModelRegistryModel &m) { return m.models().size(); });
    // The model takes its path without /api, while the route on the fake runner needs it in full.
    if (pane == u"templates")
        return listed(std::make_shared<AITemplatesModel>(app, u"/prompt-library/templates"_s),
            u"/api/prompt-library/templates"_s,
            [](const AITemplatesModel &m) { return m.templates().size(); });
    if (pane == u"environments")
        return listed(std::make_shared<AIEnvironmentsModel>(app), u"/api/prompt-library/environments"_s,
            [](const AIEnvironmentsModel &m) { return m.environments().size(); });
    if (pane == u"rules")
        return listed(std::make_shared<AgentRulesModel>(app), u"/api/agent-rules/config"_s,
            [](const AgentRulesModel &m) { return m.rules().size(); });
    if (pane == u"filters")
        return listed(std::make_shared<AIFiltersModel>(app), u"/api/ai-safety/content-filters"_s,
            [](const AIFiltersModel &m) { return m.filters().size(); });
    if (pane == u"review")
        return listed(std::make_shared<AIReviewQueueModel>(app), u"/api/ai-safety/review-queue"_s,
            [](const AIReviewQueueModel &m) { return m.items().size(); });
    // The same model as the Optikon settings pane, but here just its list of models is loaded, and
    // failure is read from modelsError() instead of the common state.
    auto optikon = std::make_shared<OptikonPaneModel>(app);
    return { u"/api/optikon/models"_s,
        [optikon]() -> QCoro::Task<> {
            // This lambda is a coroutine and reaches its capture through the closure object, so
            // the AIListPane holding it must outlive the task. The tests wait for load() to finish
            // while the pane is still in scope.
            auto loading = optikon->loadModels();
            co_await std::move(loading);
        },
        [optikon] { return optikon->models().size(); },
        [optikon] { return optikon->modelsError().has_value(); }, optikon };
}

} // namespace

// Most tests run once per row of the slot with the same name plus _data, which Qt Test finds by
// that name, so the two must be renamed together. Each run builds its own fixture, then the pane,
// then routes the pane's path and loads; the route has to be in place before the load.
class tst_AIReads : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A settings read that holds none of the pane's members, or is no object, is said and Save
    // stays off: nothing of defaults is written over what the runner holds.
    void settingsNeverSaveDefaultsOverAnUnreadReply_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QByteArray>("body");
        const QList<std::pair<const char *, const char *>> wrongType {
            { "advanced", R"({"streamingEnabled":"yes"})" },
            { "system prompt", R"({"systemPrompt":42})" },
            { "confidence", R"({"confidenceThreshold":"0.85"})" },
            { "pii", R"({"piiCategories":{"email":{"enabled":"YES"}}})" },
            { "optikon", R"({"port":"8100"})" },
            { "providers", R"({"primary":{"provider":5}})" },
            { "usage budgets", R"({"monthly":{"openai":"25"}})" },
        };
        for (const auto &[pane, typed] : wrongType) {
            // None of these bodies gives a pane anything to read: the second is an object with a
            // foreign member, and the last two aren't objects at all.
            for (const auto &[name, body] : std::initializer_list<std::pair<const char *, QByteArray>> {
                     { "empty object", "{}" }, { "none of its members", R"({"theme":"dark"})" },
                     { "a list", R"([1,"two",null])" }, { "a text", R"("walk")" } })
                QTest::addRow("%s: %s", pane, name) << QString::fromUtf8(pane) << body;
        }
    }
    void settingsNeverSaveDefaultsOverAnUnreadReply()
    {
        QFETCH(QString, pane);
        QFETCH(QByteArray, body);
        AIReadsFixture a;
        AISettingsPane p = aiSettingsPane(pane, *a.f.model);
        a.f.runner.route("GET", p.path, FakeResponse::json(body));
        QCoro::waitFor(p.load());
        QVERIFY(p.failureSaid());
        QVERIFY(!p.canSave());
        // Saves although canSave() is false: the model itself has to refuse, not just a disabled
        // button.
        p.save();
        QVERIFY(!p.saving()); // a save marks itself busy before anything else
        // The count alone could be 0 because a request hasn't left yet; together with the busy
        // check it shows that no save began.
        QCOMPARE(a.writes(p.path), 0);
    }

    // Settings in the runner's other forms (a flag as a word, a number as text, an id as a number)
    // are read: the pane loads with Save on, and a save goes.
    void settingsInTheRunnersFormsRead_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QByteArray>("body");
        // The Optikon body also names both models, because canSave() is asked right after the
        // load, without the choices that the pane's save closure would make.
        const QList<std::pair<const char *, const char *>> forms {
            { "advanced", R"({"streamingEnabled":"yes"})" },
            { "system prompt", R"({"systemPrompt":42})" },
            { "confidence", R"({"confidenceThreshold":"0.85"})" },
            { "pii", R"({"piiCategories":{"email":{"enabled":"YES"}}})" },
            { "optikon", R"({"port":"8100","detectionModel":"yolov8","vlmModel":"qwen2.5-vl"})" },
            { "providers", R"({"primary":{"provider":5}})" },
            { "usage budgets", R"({"monthly":{"openai":"25"}})" },
        };
        for (const auto &[pane, body] : forms)
            QTest::newRow(pane) << QString::fromUtf8(pane) << QByteArray(body);
    }
    void settingsInTheRunnersFormsRead()
    {
        QFETCH(QString, pane);
        QFETCH(QByteArray, body);
        AIReadsFixture a;
        AISettingsPane p = aiSettingsPane(pane, *a.f.model);
        a.f.runner.route("GET", p.path, FakeResponse::json(body));
        QCoro::waitFor(p.load());
        QVERIFY(!p.failureSaid());
        QVERIFY(p.canSave());
    }

    // Rows in the runner's other forms show: a provider left out, a number id or name, a filter
    // without its pattern, a status of a number.
    void rowsInTheRunnersFormsShow_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QByteArray>("body");
        // Each body holds exactly one item, in the wrapping its pane expects; templates come as a
        // bare list, the others under a member.
        QTest::newRow("health") << u"health"_s << QByteArray(R"({"providers":[{"status":"ok"}]})");
        QTest::newRow("templates") << u"templates"_s << QByteArray(R"([{"id":5,"name":"t"}])");
        QTest::newRow("filters") << u"filters"_s << QByteArray(R"({"filters":[{"name":"no pattern"}]})");
        QTest::newRow("review") << u"review"_s << QByteArray(R"({"items":[{"id":"q","status":5}]})");
        QTest::newRow("optikon models") << u"optikon models"_s << QByteArray(R"({"models":[{"name":7}]})");
    }
    void rowsInTheRunnersFormsShow()
    {
        QFETCH(QString, pane);
        QFETCH(QByteArray, body);
        AIReadsFixture a;
        AIListPane p = aiListPane(pane, *a.f.model);
        a.f.runner.route("GET", p.path, FakeResponse::json(body));
        QCoro::waitFor(p.load());
        QVERIFY(!p.failureSaid());
        // One item in gives one row out: the odd form is neither dropped nor a reason to fail the
        // whole list.
        QCOMPARE(p.rows(), 1);
    }

    // A list of the wrong items, the list as an object, an id of the wrong type or a row without
    // what the pane acts on is said and never shows as rows.
    void listsOfTheWrongShapeShowNoRows_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QByteArray>("body");
        const struct
        {
            const char *pane;
            const char *key; // the list's member; none: the reply is the list
            // One item the pane must refuse, as JSON text. It is put between brackets as it
            // stands: 7 becomes [7] and then {"providers":[7]}.
            const char *badRow;
        } panes[] = {
            { "health", "providers", "7" },
            { "registry", nullptr, R"({"id":true})" },
            { "templates", nullptr, R"({"id":true,"name":"t"})" },
            { "environments", "environments", R"({"id":true})" },
            { "rules", "rules", R"({"category":"urlBlocklist"})" },
            { "filters", "filters", R"("p")" },
            { "review", "items", R"({"id":true,"status":"pending"})" },
            { "optikon models", "models", R"("yolov8")" },
        };
        for (const auto &p : panes) {
            // Puts the list under the pane's member, or returns it unchanged when the reply is the
            // list itself, as for the registry and templates.
            const auto wrap = [&p](const QByteArray &list) {
                return p.key ? "{\"" + QByteArray(p.key) + "\":" + list + "}" : list;
            };
            QTest::addRow("%s: wrong items", p.pane)
                << QString::fromUtf8(p.pane) << wrap(R"([1,"two",null])");
            QTest::addRow("%s: a bad row", p.pane)
                << QString::fromUtf8(p.pane) << wrap("[" + QByteArray(p.badRow) + "]");
            // With a member this gives {"providers":{"a":{}}}; without one the whole reply is
            // {"a":{}}.
            QTest::addRow("%s: list as object", p.pane) << QString::fromUtf8(p.pane) << wrap(R"({"a":{}})");
            // Not wrapped, so the member is missing altogether. That must count as a failure, not
            // as a list without items.
            QTest::addRow("%s: empty object", p.pane) << QString::fromUtf8(p.pane) << QByteArray("{}");
        }
    }
    void listsOfTheWrongShapeShowNoRows()
    {
        QFETCH(QString, pane);
        QFETCH(QByteArray, body);
        AIReadsFixture a;
        AIListPane p = aiListPane(pane, *a.f.model);
        a.f.runner.route("GET", p.path, FakeResponse::json(body));
        QCoro::waitFor(p.load());
        // Zero rows would also fit a runner that has none, so the failure must be said as well.
        QVERIFY(p.failureSaid());
        QCOMPARE(p.rows(), 0);
    }

    // A row the runner sent without an id shows, but no action on it is sent: the request would
    // name an id of ours.
    void actionsOnRowsWithoutAnIdSendNothing()
    {
        AIReadsFixture a;
        auto &runner = a.f.runner;
        runner.route("GET", u"/api/prompt-library/templates"_s, FakeResponse::json(R"([{"name":"anon"}])"));
        runner.route("GET", u"/api/prompt-library/environments"_s,
            FakeResponse::json(R"({"environments":[{"name":"anon"}],"activeEnvironment":"x"})"));
        runner.route("GET", u"/api/ai-safety/review-queue"_s,
            FakeResponse::json(R"({"items":[{"status":"pending","ai_output":"o"}]})"));

        AITemplatesModel templates(*a.f.model, u"/prompt-library/templates"_s);
        QCoro::waitFor(templates.load());
        QCOMPARE(templates.templates().size(), 1);
        // remove() gives nothing to wait for, so QTRY_COMPARE runs the event loop until the
        // message arrives or its time is up.
        templates.remove(templates.templates().at(0));
        QTRY_COMPARE(templates.state().error(), std::optional(aiNoID));
        // Clears the message left by remove(); otherwise the next comparison would pass before
        // duplicate() had done anything.
        templates.state().setError(std::nullopt);
        templates.duplicate(templates.templates().at(0));
        QTRY_COMPARE(templates.state().error(), std::optional(aiNoID));
        // save() hands its message back, so the result is compared directly and the state needs no
        // clearing first.
        QCOMPARE(QCoro::waitFor(templates.save(templates.templates().at(0), false)), std::optional(aiNoID));
        // Taken once all three actions have reported, so it covers each of them.
        QCOMPARE(a.writes(u"/api/prompt-library/templates"_s), 0);

        AIEnvironmentsModel environments(*a.f.model);
        QCoro::waitFor(environments.load());
        QCOMPARE(environments.environments().size(), 1);
        // A copy, so the calls below don't depend on the model's list staying as it is.
        const AIEnvironment anon = environments.environments().at(0);
        environments.remove(anon);
        QTRY_COMPARE(environments.state().error(), std::optional(aiNoID));
        environments.state().setError(std::nullopt);
        // Gets the id alone, not the row, so the model has to recognise from the id that the
        // runner didn't give it.
        environments.activate(anon.id);
        QTRY_COMPARE(environments.state().error(), std::optional(aiNoID));
        QCOMPARE(QCoro::waitFor(environments.update(anon)), std::optional(aiNoID));
        QCOMPARE(a.writes(u"/api/prompt-library/environments"_s), 0);

        // The same rule for both ways of acting on a queue item: act() reports through the state,
        // correct() through its result.
        AIReviewQueueModel review(*a.f.model);
        QCoro::waitFor(review.load());
        QCOMPARE(review.items().size(), 1);
        review.act(review.items().at(0), u"approve"_s);
        QTRY_COMPARE(review.state().error(), std::optional(aiNoID));
        QCOMPARE(QCoro::waitFor(review.correct(review.items().at(0), u"better"_s)), std::optional(aiNoID));
        QCOMPARE(a.writes(u"/api/ai-safety/review-queue"_s), 0);
    }
};

// The .moc include must stay below the class: Q_OBJECT stands in a .cpp here, and the generated
// code needs the full class definition.
PELORIN_TEST(tst_AIReads)
#include "tst_AIReads.moc"
