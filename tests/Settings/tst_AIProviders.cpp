/*
 * Checks the AI provider settings at three levels: fixed rules on values, the model that loads,
 * validates, saves and tests a chain of provider tiers, and the pane that shows it. Tests that
 * need the network build a fixture with a fake runner, give it canned answers by method and path,
 * act on the model or pane, then compare the resulting state and the requests the runner recorded.
 * Later routes for the same path change what the next request gets, so the order of route and
 * action matters. Replies arrive through the event loop, so tests wait for a state instead of
 * reading it straight after the call.
 */
#include "Panes/IntField.h"
#include "Panes/PaneTestResultLabel.h"
#include "Panes/RunnerPane.h"
#include "Panes/SecretField.h"
#include "Runner/ErrorReporting.h"
#include "Settings/AI/AIFormat.h"
#include "Settings/AI/AIModelPicker.h"
#include "Settings/AI/AIProviderOption.h"
#include "Settings/AI/AIProvidersModel.h"
#include "Settings/AI/AIProvidersPane.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "TestMetaTypes.h"
#include "TestRegistry.h"
#include "Widgets/LoadingOverlay.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;
using Tier = AIProvidersModel::Tier;

// Lets a tier be a column type for QTest::addColumn and QFETCH. The macro has to stand outside any
// namespace, hence the qualified name.
Q_DECLARE_METATYPE(Pelorin::AIProviderTier)

namespace {

// Parses fixture text or a recorded request body. Bad JSON ends the whole run, because a QVERIFY
// can't be used in a function that returns a value.
JSONValue aiJson(const char *text)
{
    // qFatal doesn't return, so the dereference at the end is reached only with a parsed value.
    const auto value = JSONValue::parse(text);
    if (!value)
        qFatal("bad fixture JSON: %s", text);
    return *value;
}

// A tier as loaded from the runner: `keySet` with its provider as the stored one.
AIProviderTier aiTier(const QString &provider, const QString &model, bool keySet = false)
{
    // The label is also the name a test's result is filed under, which is why tests that use this
    // helper ask for testResult("Primary").
    AIProviderTier tier(u"Primary"_s);
    tier.provider = provider;
    tier.model = model;
    tier.keySet = keySet;
    // A stored provider equal to the chosen one means the stored key still fits. A test that wants
    // a key belonging to another provider changes tier.provider afterwards.
    tier.storedProvider = provider;
    return tier;
}

// Picks out the recorded requests for one endpoint, in the order the runner lists them. The path
// has to match exactly: counting "/api/config/ai" leaves out "/api/config/ai/status" and
// "/api/config/ai/test".
QList<Test::FakeRequest> aiRequestsTo(
    const Test::FakeServer &runner, const QByteArray &method, const QString &path)
{
    QList<Test::FakeRequest> out;
    for (const auto &request : runner.requests()) {
        if (request.method == method && request.path == path)
            out.append(request);
    }
    return out;
}

// The fake runner signed in, with a stored configuration.
struct AIFixture
{
    // Tests declare the fixture before the model or pane they build on it. Locals are destroyed in
    // reverse order, so those go first.
    Test::SettingsFixture f;

    // The default configuration has a stored key for the primary, none for the fallback, and
    // neither a tertiary nor options. saveSendsTheFormAndReloads depends on those two gaps.
    explicit AIFixture(const QByteArray &config = R"({"enabled":true,
        "primary":{"provider":"openai","model":"gpt-4o","apiKey":"__masked__","apiKeySet":true},
        "fallback":{"provider":"claude","model":"claude-sonnet-4-6","apiKey":"","apiKeySet":false}})")
    {
        // The supervisor has to be started before the runner can be made ready. A failure here is
        // fatal because a QVERIFY would merely return from the constructor and let the test go on
        // without routes.
        QCoro::waitFor(f.supervisor().start());
        if (!f.makeReady())
            qFatal("runner not ready");
        // These are the answers for an ordinary load and save. A test that needs another answer
        // sets the same method and path again before the call that should get it.
        f.runner.route("GET", u"/api/config/ai"_s, FakeResponse::json(config));
        f.runner.route(
            "GET", u"/api/config/ai/status"_s, FakeResponse::json(R"({"available":true,"totalCost":0.5})"));
        f.runner.route("POST", u"/api/config/ai"_s, FakeResponse::json("{}"));
    }
};

// The captured lines and the earlier handler are globals because a Qt message handler is a plain
// function pointer and can't carry state of its own.
QStringList capturedLog;
QtMessageHandler previousHandler = nullptr;

// Records a log line and then passes it to the handler that was there before, so the test output
// still shows it.
void aiCaptureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    capturedLog.append(message);
    // The pointer is null until the result of qInstallMessageHandler has been stored, so a line
    // logged before that is recorded but not passed on.
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without the ending, which then runs once per row.
class tst_AIProviders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Sets US English before the first test, so that expected texts such as "$0.5000" don't depend
    // on the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void findIsExactAndNamesFallBackToTheId()
    {
        // The second place in the list is Claude's. paneShowsTheChain depends on the same order
        // when it chooses entry 1 of the provider box.
        QCOMPARE(AIProviderOption::find(u"claude"_s), AIProviderOption::all().at(1));
        // The lookup neither folds case nor trims blanks, and a null id finds nothing.
        for (const QString &id : { u"Claude"_s, u" claude"_s, QString() })
            QVERIFY2(!AIProviderOption::find(id), qPrintable(id));
        QCOMPARE(AIProviderOption::displayName(u"gemini"_s), u"Google Gemini"_s);
        // An id that isn't listed becomes its own name, each word with a capital and the rest in
        // lower case: "LOCAL" turns into "Local" and "llm" into "Llm".
        QCOMPARE(AIProviderOption::displayName(u"my LOCAL llm"_s), u"My Local Llm"_s);
    }

    // The model is replaced in two cases: it is empty, or it is one the old provider lists. Either
    // way the new provider must be listed, since its first model is what gets filled in.
    void providerChangeRule_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("expected");
        // gpt-4o-mini is on OpenAI's list, so it gives way to Claude's first model,
        // claude-opus-4-7.
        QTest::newRow("known model follows")
            << u"openai"_s << u"claude"_s << u"gpt-4o-mini"_s << u"claude-opus-4-7"_s;
        QTest::newRow("typed model stays") << u"openai"_s << u"gemini"_s << u"my-tuned"_s << u"my-tuned"_s;
        QTest::newRow("empty model filled") << u"openai"_s << u"ollama"_s << QString() << u"llama3.2"_s;
        // An unlisted provider has no known models, so whatever stands in the field counts as
        // typed and is kept.
        QTest::newRow("from unknown, model kept") << u"acme"_s << u"gemini"_s << u"x"_s << u"x"_s;
        QTest::newRow("from unknown, empty filled")
            << u"acme"_s << u"gemini"_s << QString() << u"gemini-2.0-flash"_s;
        // The model is a known Claude one, but "acme" has no first model to put in its place, so
        // it stays.
        QTest::newRow("to unknown keeps")
            << u"claude"_s << u"acme"_s << u"claude-opus-4-7"_s << u"claude-opus-4-7"_s;
        // The model already belongs to the new provider. It isn't on OpenAI's list, so it counts
        // as typed and isn't replaced by Claude's first model.
        QTest::newRow("loaded together")
            << u"openai"_s << u"claude"_s << u"claude-sonnet-4-6"_s << u"claude-sonnet-4-6"_s;
    }
    void providerChangeRule()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, model);
        QFETCH(QString, expected);
        QCOMPARE(AIProviderOption::modelAfterChange(from, to, model), expected);
    }

    void loadReadsAsTheRunnerWritesIt_data()
    {
        // The check column names the value to look at in the table the test builds. An expected
        // "!" means that decoding as a whole has to fail.
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        // The runner counts in milliseconds and the form in whole seconds with a minimum of 5:
        // 4999 is cut to 4 and then raised to 5.
        QTest::newRow("timeout 4999")
            << QByteArray(R"({"options":{"timeout":4999}})") << u"timeout"_s << u"5"_s;
        QTest::newRow("timeout 5000")
            << QByteArray(R"({"options":{"timeout":5000}})") << u"timeout"_s << u"5"_s;
        // Parts of a second are dropped, not rounded: 7999 gives 7, where rounding would give 8.
        QTest::newRow("timeout 7999")
            << QByteArray(R"({"options":{"timeout":7999}})") << u"timeout"_s << u"7"_s;
        QTest::newRow("timeout as text")
            << QByteArray(R"({"options":{"timeout":"7999"}})") << u"timeout"_s << u"7"_s;
        // A negative number does read, so it is raised to the minimum of 5. It doesn't fall back
        // to the default of 30, which is for a missing timeout.
        QTest::newRow("timeout negative")
            << QByteArray(R"({"options":{"timeout":-1}})") << u"timeout"_s << u"5"_s;
        QTest::newRow("timeout missing") << QByteArray(R"({"options":{}})") << u"timeout"_s << u"30"_s;
        // A missing options member is fine, but an array in its place makes the whole
        // configuration unreadable, even with a timeout inside.
        QTest::newRow("options not an object")
            << QByteArray(R"({"options":[{"timeout":9000}]})") << u"timeout"_s << u"!"_s;
        // The cache lifetime works the same way with a minimum of 10: 9999 is cut to 9 and raised
        // to 10. A missing one is 300.
        QTest::newRow("ttl 9999") << QByteArray(R"({"options":{"cacheTTL":9999}})") << u"ttl"_s << u"10"_s;
        QTest::newRow("ttl 10000") << QByteArray(R"({"options":{"cacheTTL":10000}})") << u"ttl"_s << u"10"_s;
        QTest::newRow("ttl missing") << QByteArray("{}") << u"ttl"_s << u"300"_s;
        // Loading sets no upper limit of 50 or below on retries, so the runner's figure is shown
        // as it is.
        QTest::newRow("retries unbounded")
            << QByteArray(R"({"options":{"maxRetries":50}})") << u"retries"_s << u"50"_s;
        QTest::newRow("enabled off") << QByteArray(R"({"enabled":false})") << u"enabled"_s << u"false"_s;
        QTest::newRow("enabled text no") << QByteArray(R"({"enabled":"no"})") << u"enabled"_s << u"false"_s;
        QTest::newRow("enabled text YES") << QByteArray(R"({"enabled":"YES"})") << u"enabled"_s << u"true"_s;
        // An array is neither a flag nor a word for one, so enabled takes its default of true.
        QTest::newRow("enabled of another type")
            << QByteArray(R"({"enabled":[]})") << u"enabled"_s << u"true"_s;
        // Without a tertiary the tier still holds defaults, so there is something to show once the
        // user adds it. Null counts as absent too.
        QTest::newRow("tertiary absent")
            << QByteArray("{}") << u"tertiary"_s << u"false gemini gemini-2.0-flash"_s;
        QTest::newRow("tertiary null")
            << QByteArray(R"({"tertiary":null})") << u"tertiary"_s << u"false gemini gemini-2.0-flash"_s;
        QTest::newRow("tertiary text") << QByteArray(R"({"tertiary":"x"})") << u"tertiary"_s << u"!"_s;
        // An empty object is still an object: the tertiary counts as present and its members take
        // the defaults.
        QTest::newRow("tertiary of defaults")
            << QByteArray(R"({"tertiary":{}})") << u"tertiary"_s << u"true gemini gemini-2.0-flash"_s;
        // A number where text belongs is read as its digits.
        QTest::newRow("model of 5") << QByteArray(R"({"primary":{"model":5}})") << u"model"_s << u"5"_s;
        // The explicit flag decides, even though the apiKey member beside it holds text.
        QTest::newRow("flag false beside a key")
            << QByteArray(R"({"primary":{"provider":"openai","apiKey":"sk-x","apiKeySet":false}})")
            << u"key"_s << u"false"_s;
        QTest::newRow("sentinel only")
            << QByteArray(R"({"primary":{"apiKey":"__ZKCZFYB_JYPJJA__"}})") << u"key"_s << u"true"_s;
        // A model that was left out takes the first one of the loaded provider, not of the tier's
        // default provider.
        QTest::newRow("no model: the provider's first")
            << QByteArray(R"({"primary":{"provider":"claude"}})") << u"model"_s << u"claude-opus-4-7"_s;
        // An empty model that was sent is different from a missing one: it stays empty instead of
        // being filled in.
        QTest::newRow("empty model stays")
            << QByteArray(R"({"primary":{"provider":"claude","model":""}})") << u"model"_s << QString();
        QTest::newRow("unknown provider, no model")
            << QByteArray(R"({"primary":{"provider":"acme"}})") << u"model"_s << QString();
        QTest::newRow("not an object") << QByteArray("[1]") << u"model"_s << u"!"_s;
    }
    // What the runner left out or wrote in a form that doesn't read takes the form's defaults; its
    // other forms read as their values; a configuration or a part of it that is no object is
    // unreadable ("!").
    void loadReadsAsTheRunnerWritesIt()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        Test::SettingsFixture f;
        AIProvidersModel model(*f.model);
        const auto read = RunnerClient::decode<AIProvidersConfig>(aiJson(config));
        // Both sides are reduced to "read" or "!", so a mismatch says plainly which was expected.
        // Rows that expect "!" end just below, before the result is dereferenced.
        QCOMPARE(read ? u"read"_s : u"!"_s, expected == u"!" ? u"!"_s : u"read"_s);
        if (!read)
            return;
        model.apply(*read, std::nullopt);
        const AIProviderTier &tertiary = model.tier(Tier::Tertiary);
        // Builds all the values each time and compares only the one the row names. An unknown name
        // yields an empty string, so a new row has to use one of these keys.
        const QHash<QString, QString> seen {
            { u"timeout"_s, QString::number(model.timeoutSeconds()) },
            { u"ttl"_s, QString::number(model.cacheTTLSeconds()) },
            { u"retries"_s, QString::number(model.maxRetries()) },
            { u"enabled"_s, model.enabled() ? u"true"_s : u"false"_s },
            { u"tertiary"_s,
                (model.hasTertiary() ? u"true "_s : u"false "_s) + tertiary.provider + u' '
                    + tertiary.model },
            { u"key"_s, model.tier(Tier::Primary).keySet ? u"true"_s : u"false"_s },
            { u"model"_s, model.tier(Tier::Primary).model },
        };
        QCOMPARE(seen.value(check), expected);
    }

    void statusReplyReadsAsTheRunnerWritesIt()
    {
        Test::SettingsFixture f;
        AIProvidersModel model(*f.model);
        // A cost of 0 is a figure and must not turn into "none": the optional holds 0.0.
        const auto status
            = RunnerClient::decode<AIProvidersStatus>(aiJson(R"({"available":true,"totalCost":0})"));
        QVERIFY(status);
        model.apply(AIProvidersConfig(), *status);
        QCOMPARE(model.available(), std::optional(true));
        QCOMPARE(model.totalCost(), std::optional(0.0));
        // Applying a status replaces the earlier one completely. The flag and the cost from before
        // are gone, not kept, when the new reply lacks them.
        const auto none = RunnerClient::decode<AIProvidersStatus>(aiJson(R"({"available":null})"));
        QVERIFY(none);
        model.apply(AIProvidersConfig(), *none);
        QVERIFY(!model.available());
        QVERIFY(!model.totalCost());
        // The runner's other forms: a flag as a word, a figure as text; one that doesn't read is none.
        const auto words
            = RunnerClient::decode<AIProvidersStatus>(aiJson(R"({"available":"yes","totalCost":"0.5"})"));
        QVERIFY(words);
        model.apply(AIProvidersConfig(), *words);
        QCOMPARE(model.available(), std::optional(true));
        QCOMPARE(model.totalCost(), std::optional(0.5));
        // A cost that can't be read costs only that value, and the reply still decodes. A reply
        // that is no object, as with the array below, fails altogether.
        const auto odd = RunnerClient::decode<AIProvidersStatus>(aiJson(R"({"totalCost":{}})"));
        QVERIFY(odd);
        model.apply(AIProvidersConfig(), *odd);
        QVERIFY(!model.totalCost());
        QVERIFY(!RunnerClient::decode<AIProvidersStatus>(aiJson("[]")));
        // A default configuration was applied each time, so the tiers hold the defaults, and those
        // pass validation as they are.
        QCOMPARE(model.tier(Tier::Fallback).provider, u"claude"_s);
        QVERIFY(!model.validation());
    }

    // The six situations of a saved tier's key.
    void tierBody_data()
    {
        QTest::addColumn<AIProviderTier>("tier");
        QTest::addColumn<QByteArray>("body");
        // Each text has blanks around it and a clear is asked as well. The body shows them
        // trimmed, and the typed key wins: no clearApiKey is sent.
        AIProviderTier typed = aiTier(u"openai"_s, u" gpt-4o\t"_s, true);
        typed.newKey = u"  sk-new\n"_s;
        typed.clearKey = true;
        typed.baseURL = u" https://proxy.example "_s;
        QTest::newRow("typed, clear asked")
            << typed
            << QByteArray("{\"provider\":\"openai\",\"model\":\"gpt-4o\",\"apiKey\":\"sk-new\","
                          "\"baseUrl\":\"https:/"
                          "/proxy.example\"}");
        // An empty apiKey means "leave it alone". The body is the same whether or not a key is
        // stored, as the next row shows.
        QTest::newRow("nothing typed, none stored") << aiTier(
            u"openai"_s, u"gpt-4o"_s) << QByteArray(R"({"provider":"openai","model":"gpt-4o","apiKey":""})");
        QTest::newRow("nothing typed, stored, unchanged") << aiTier(u"openai"_s, u"gpt-4o"_s,
            true) << QByteArray(R"({"provider":"openai","model":"gpt-4o","apiKey":""})");
        // Blanks in the key field count as nothing typed, so the wish to clear stands. It goes out
        // as a null key together with clearApiKey.
        AIProviderTier cleared = aiTier(u"openai"_s, u"gpt-4o"_s, true);
        cleared.clearKey = true;
        cleared.newKey = u" \n "_s;
        QTest::newRow("clear asked, blanks typed")
            << cleared
            << QByteArray(R"({"provider":"openai","model":"gpt-4o","apiKey":null,"clearApiKey":true})");
        // No clear is asked here, but the stored key belongs to OpenAI and Ollama takes none, so
        // the body clears it. A base URL of blanks is left out.
        AIProviderTier ollama = aiTier(u"openai"_s, u"llama3.2"_s, true);
        ollama.provider = u"ollama"_s;
        ollama.baseURL = u"   "_s;
        QTest::newRow("changed to ollama")
            << ollama
            << QByteArray(R"({"provider":"ollama","model":"llama3.2","apiKey":null,"clearApiKey":true})");
        // The mask typed as a key counts as nothing typed. Sent as it is, it would ask the runner
        // to store the mask in place of the real key.
        AIProviderTier sentinel = aiTier(u"openai"_s, u"gpt-4o"_s, true);
        sentinel.newKey = u"__masked__"_s;
        QTest::newRow("typed sentinel")
            << sentinel << QByteArray(R"({"provider":"openai","model":"gpt-4o","apiKey":""})");
    }
    void tierBody()
    {
        QFETCH(AIProviderTier, tier);
        QFETCH(QByteArray, body);
        // Compares the serialized bytes, so the order of the members and the absence of extra ones
        // are checked too.
        QCOMPARE(*tier.body().serialize(), body);
    }

    void validationOrder_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("edit");
        // An empty optional means the form may be saved.
        QTest::addColumn<std::optional<QString>>("message");
        // Several things are wrong at once here: the fallback has no provider and no model, and
        // the tertiary has no model and an ftp address. Which message comes first shows the order
        // of the checks.
        const QByteArray stored = R"({"primary":{"provider":"openai","model":"gpt-4o","apiKeySet":true},
            "fallback":{"provider":"","model":""},"tertiary":{"provider":"gemini","model":"","baseUrl":"ftp://x"}})";
        // Moving the primary off OpenAI leaves its stored key useless, so the primary now fails
        // too, and its message comes before the fallback's.
        QTest::newRow("primary before fallback")
            << stored << u"primary claude"_s
            << std::optional(u"Enter an API key for the new primary provider."_s);
        QTest::newRow("provider before model")
            << stored << QString() << std::optional(u"Choose a fallback provider."_s);
        QTest::newRow("ollama needs no key")
            << QByteArray(R"({"primary":{"provider":"openai","apiKeySet":true}})") << u"primary ollama"_s
            << std::optional<QString>();
        QTest::newRow("unknown provider needs a key")
            << QByteArray(R"({"primary":{"provider":"openai","apiKeySet":true}})") << u"primary acme"_s
            << std::optional(u"Enter an API key for the new primary provider."_s);
        // A new key is asked for only when a stored one belongs to another provider. With nothing
        // stored, the provider can change freely.
        QTest::newRow("no stored key, free change")
            << QByteArray("{}") << u"primary gemini"_s << std::optional<QString>();
        // A model of blanks counts as empty.
        QTest::newRow("tertiary model") << QByteArray(R"({"tertiary":{"provider":"gemini","model":"  "}})")
                                        << QString() << std::optional(u"Enter a tertiary model."_s);
        // A host and port alone aren't enough; the scheme has to be written out.
        QTest::newRow("base URL without scheme")
            << QByteArray(R"({"fallback":{"provider":"claude","baseUrl":"localhost:8080"}})") << QString()
            << std::optional(u"Fallback base URL must start with http:// or https://."_s);
        // Blanks count as no base URL, so there is no scheme to miss.
        QTest::newRow("base URL of blanks")
            << QByteArray(R"({"fallback":{"provider":"claude","baseUrl":"  "}})") << QString()
            << std::optional<QString>();
        // The empty model would be refused, as in the tertiary model row, but a removed tier is
        // left out of the checks.
        QTest::newRow("hidden tertiary unchecked")
            << QByteArray(R"({"tertiary":{"provider":"gemini","model":""}})") << u"remove"_s
            << std::optional<QString>();
    }
    void validationOrder()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, edit);
        QFETCH(std::optional<QString>, message);
        Test::SettingsFixture f;
        AIProvidersModel model(*f.model);
        // A fresh model has no providers yet, so it can't pass validation before something has
        // been applied.
        QCOMPARE(model.validation(), std::optional(u"Choose a primary provider."_s)); // nothing loaded yet
        const auto read = RunnerClient::decode<AIProvidersConfig>(aiJson(config));
        QVERIFY(read);
        model.apply(*read, std::nullopt);
        // "primary " is eight characters long, so "primary claude" leaves "claude". An empty edit
        // takes neither branch.
        if (edit.startsWith(u"primary "))
            model.pickProvider(Tier::Primary, edit.mid(8));
        else if (edit == u"remove")
            model.removeTertiary();
        QCOMPARE(model.validation(), message);
    }

    void saveSendsTheFormAndReloads()
    {
        AIFixture a;
        AIProvidersModel model(*a.f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        QCOMPARE(model.available(), std::optional(true));
        QVERIFY(model.tier(Tier::Primary).keySet);
        QVERIFY(!model.hasTertiary());
        // The runner sent no options: they go only once the user set one.
        model.setTimeoutSeconds(45);
        model.setCacheTTLSeconds(300);
        // The cost changes from 0.5 to 0.75 before the save, so seeing 0.75 later proves that the
        // status was fetched again.
        a.f.runner.route("GET", u"/api/config/ai/status"_s, FakeResponse::json(R"({"totalCost":0.75})"));
        model.save();
        // The busy mark is set within save() itself, before the event loop runs.
        QVERIFY(model.state().isBusy(u"save"_s));
        QTRY_COMPARE(model.state().notice(), std::optional(u"AI providers saved."_s));
        QTRY_VERIFY(!model.state().isBusy(u"save"_s));
        const auto posts = aiRequestsTo(a.f.runner, "POST", u"/api/config/ai"_s);
        QCOMPARE(posts.size(), 1);
        const JSONValue body = aiJson(posts.first().body.constData());
        // A tertiary that was never added is left out of the body altogether.
        QVERIFY(!body.contains(u"tertiary"));
        // The form's seconds go back to the runner as milliseconds: 45 becomes 45000 and 300
        // becomes 300000.
        QCOMPARE(body["options"]["timeout"].intValue(), 45000);
        QCOMPARE(body["options"]["cacheTTL"].intValue(), 300000);
        // The primary has a stored key and nothing typed, so the empty string tells the runner to
        // leave it.
        QCOMPARE(body["primary"]["apiKey"].string(), u""_s);
        QTRY_COMPARE(model.totalCost(), std::optional(0.75)); // reloaded
        // One request from the first load and one from the reload. The same count after the failed
        // save shows that it didn't reload.
        QCOMPARE(aiRequestsTo(a.f.runner, "GET", u"/api/config/ai"_s).size(), 2);

        // A failed save keeps the edits and does not reload.
        a.f.runner.route("POST", u"/api/config/ai"_s, FakeResponse::json(R"({"error":"Disk full"})", 500));
        model.setMaxRetries(7);
        model.save();
        QTRY_VERIFY(!model.state().isBusy(u"save"_s));
        QCOMPARE(model.state().error(), std::optional(u"Disk full"_s));
        QCOMPARE(model.maxRetries(), 7);
        QCOMPARE(aiRequestsTo(a.f.runner, "GET", u"/api/config/ai"_s).size(), 2);
    }

    void keptKeyMessage_data()
    {
        QTest::addColumn<bool>("clearFallback");
        QTest::addColumn<QString>("message");
        // The tail starts with a blank because the tier names come directly before it.
        const QString tail = u" key. Update the runner to remove keys, or type a new key to replace it."_s;
        QTest::newRow("one tier") << false << u"The runner kept the stored primary"_s + tail;
        QTest::newRow("two tiers") << true << u"The runner kept the stored primary and fallback"_s + tail;
    }
    void keptKeyMessage()
    {
        QFETCH(bool, clearFallback);
        QFETCH(QString, message);
        // The routes never change here, so after the save the runner still reports both keys as
        // stored, like one that ignores clearApiKey. The fallback has no flag, only the mask.
        AIFixture a(
            R"({"primary":{"provider":"openai","apiKeySet":true},"fallback":{"provider":"claude","apiKey":"__masked__"}})");
        AIProvidersModel model(*a.f.model);
        QCoro::waitFor(model.load());
        for (const Tier which : { Tier::Primary, Tier::Fallback }) {
            if (which == Tier::Fallback && !clearFallback)
                continue;
            // Edits go through a copy that is handed back with setTier, so the model takes the
            // tier as a whole.
            AIProviderTier tier = model.tier(which);
            tier.clearKey = true;
            model.setTier(which, tier);
        }
        model.save();
        // Whether a key was kept can be told only from the configuration fetched after the save,
        // so the second GET comes before the message.
        QTRY_COMPARE(aiRequestsTo(a.f.runner, "GET", u"/api/config/ai"_s).size(), 2);
        QTRY_COMPARE(model.state().error(), std::optional(message));
        const JSONValue body
            = aiJson(aiRequestsTo(a.f.runner, "POST", u"/api/config/ai"_s).first().body.constData());
        // The clear was really asked for, so the message is about the runner's answer and not
        // about a request that left it out.
        QVERIFY(body["primary"]["apiKey"].isNull());
        QCOMPARE(body["primary"]["clearApiKey"].boolValue(), true);
    }

    // The reload after a save fails: its error stands; nobody knows whether a key was kept.
    void failedReloadShowsTheLoadError()
    {
        AIFixture a(R"({"primary":{"provider":"openai","apiKeySet":true}})");
        AIProvidersModel model(*a.f.model);
        QCoro::waitFor(model.load());
        AIProviderTier tier = model.tier(Tier::Primary);
        tier.clearKey = true;
        model.setTier(Tier::Primary, tier);
        a.f.runner.route("POST", u"/api/config/ai"_s, FakeResponse::json("{}"));
        // The save itself still succeeds. Only the GET that follows it fails, so the error shown
        // has to come from the reload.
        a.f.runner.route("GET", u"/api/config/ai"_s, FakeResponse::json(R"({"error":"Config locked"})", 500));
        model.save();
        QTRY_COMPARE(model.state().error(), std::optional(u"Config locked"_s));
        // The form was loaded once and stays up. A failed reload sets the error without moving the
        // phase to failed.
        QCOMPARE(model.state().phase(), LoadState::loaded());
    }

    // No configuration yet is the defaults; a status that fails or doesn't read is named, and the
    // pane says "—" for it.
    void missingConfigLoadsDefaultsAndStatusFailureIsNamed()
    {
        AIFixture a;
        // A 404 for the configuration counts as none saved yet. Other failures, like the 503
        // further down, fail the load.
        a.f.runner.route("GET", u"/api/config/ai"_s, FakeResponse::json(R"({"error":"Not found"})", 404));
        a.f.runner.route("GET", u"/api/config/ai/status"_s, FakeResponse::json(R"({"error":"boom"})", 500));
        AIProvidersModel model(*a.f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        // The status is fetched beside the configuration, and its failure doesn't stop the load.
        // The first line names the part that failed and the second gives the runner's own text.
        QCOMPARE(model.state().error(), u"Couldn't load: provider status.\nboom"_s);
        QCOMPARE(model.tier(Tier::Primary).model, u"gpt-4o"_s);
        QCOMPARE(model.tier(Tier::Fallback).model, u"claude-opus-4-7"_s);
        QVERIFY(!model.available());
        QVERIFY(!model.validation());

        const ShownText unreadable = RunnerError::unreadable().errorDescription();
        // This is valid JSON but no object, so the request succeeds and the decoding fails. The
        // reason is then our own text for an unreadable reply.
        a.f.runner.route("GET", u"/api/config/ai/status"_s, FakeResponse::json(R"("walk")"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), u"Couldn't load: provider status.\n"_s + unreadable.text());
        // A later load that succeeds clears the earlier error.
        a.f.runner.route("GET", u"/api/config/ai/status"_s, FakeResponse::json(R"({"available":true})"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), std::nullopt);
        QCOMPARE(model.available(), true);

        a.f.runner.route("GET", u"/api/config/ai"_s, FakeResponse::json(R"({"error":"Locked"})", 503));
        // A new model is needed, since one that has already loaded keeps its loaded phase when a
        // later load fails.
        AIProvidersModel failing(*a.f.model);
        QCoro::waitFor(failing.load());
        QCOMPARE(failing.state().phase(), LoadState::failed(Outside(u"Locked"_s).wrapped()));
        a.f.runner.route("GET", u"/api/config/ai"_s, FakeResponse::json("[]"));
        AIProvidersModel unread(*a.f.model);
        QCoro::waitFor(unread.load());
        QCOMPARE(unread.state().phase(), LoadState::failed(unreadable));
    }

    void testPreconditionsSendNothing_data()
    {
        QTest::addColumn<AIProviderTier>("tier");
        QTest::addColumn<QString>("message");
        QTest::newRow("no key") << aiTier(u"openai"_s, u"gpt-4o"_s) << u"Enter an API key first."_s;
        // There is a stored key, but the form never holds it, so it can't be sent for a test. The
        // message asks for it again instead of saying that there is none.
        AIProviderTier blanks = aiTier(u"claude"_s, u"x"_s, true);
        blanks.newKey = u" \n\t"_s;
        QTest::newRow("stored key, blanks typed")
            << blanks << u"Retype the key to test it. The runner never sends stored keys back."_s;
        // A key is typed here, so the refusal comes from the provider and not from a missing key.
        AIProviderTier ollama = aiTier(u"ollama"_s, u"llama3.2"_s);
        ollama.newKey = u"k"_s;
        QTest::newRow("ollama") << ollama
                                << u"The runner can't test Ollama here; run a workflow step to check it."_s;
    }
    void testPreconditionsSendNothing()
    {
        QFETCH(AIProviderTier, tier);
        QFETCH(QString, message);
        AIFixture a;
        AIProvidersModel model(*a.f.model);
        model.test(tier);
        // The refusal is there as soon as test() returns, with no reply to wait for.
        QCOMPARE(
            model.testResult(u"Primary"_s), std::optional(PaneTestResult::failed(ShownText::ours(message))));
        // Gives a request that had been started by mistake the chance to go out before the count
        // is taken.
        QCoreApplication::processEvents();
        QVERIFY(aiRequestsTo(a.f.runner, "POST", u"/api/config/ai/test"_s).isEmpty());
    }

    // Any success answer of a test means connected: one that is no object only gives no time.
    void testConnectsOnAnswersOfNoObject()
    {
        AIFixture a;
        AIProvidersModel model(*a.f.model);
        AIProviderTier tier = aiTier(u"openai"_s, u"gpt-4o"_s);
        tier.newKey = u"sk-abc"_s;
        // Four kinds of success: no body at all, an array, a string, and an object with its time
        // as text.
        for (const FakeResponse &answer : { FakeResponse::empty(204), FakeResponse::json("[]"),
                 FakeResponse::json(R"("ok")"), FakeResponse::json(R"({"latencyMs":"412"})") }) {
            a.f.runner.route("POST", u"/api/config/ai/test"_s, answer);
            model.test(tier);
            // test() puts the result back to testing at once, so an Ok from the previous answer
            // isn't taken for this one's.
            QTRY_VERIFY(model.testResult(u"Primary"_s)->kind != PaneTestResult::Kind::Testing);
            QVERIFY(model.testResult(u"Primary"_s)->kind == PaneTestResult::Kind::Ok);
        }
        // Numeric text is the runner's number.
        QCOMPARE(model.testResult(u"Primary"_s),
            std::optional(PaneTestResult::ok(ShownText::ours(u"Connected in 412 ms"_s))));
    }

    void testReportsLatencyOrTheFailure()
    {
        AIFixture a;
        // The reply is held back, so the state in between can be looked at for as long as needed.
        a.f.runner.route("POST", u"/api/config/ai/test"_s, FakeResponse::held());
        AIProvidersModel model(*a.f.model);
        AIProviderTier tier = aiTier(u"openai"_s, u" gpt-4o "_s);
        tier.newKey = u" sk-abc \n"_s;
        tier.baseURL = u" http://h:1 "_s;
        model.test(tier);
        QCOMPARE(model.testResult(u"Primary"_s), std::optional(PaneTestResult::testing()));
        // Results are kept per label, so testing one tier leaves the others without a result.
        QVERIFY(!model.testResult(u"Fallback"_s));
        QTRY_COMPARE(a.f.runner.heldCount(), 1);
        // The key and the base URL are trimmed, while the model goes out as typed, unlike in the
        // body of a save. Comparing parsed values keeps the spacing of the JSON out of it.
        QCOMPARE(aiJson(a.f.runner.heldRequest(0).body.constData()),
            aiJson("{\"provider\":\"openai\",\"model\":\" gpt-4o \",\"apiKey\":\"sk-abc\","
                   "\"baseUrl\":\"http:/"
                   "/h:1\"}"));
        a.f.runner.release(0, FakeResponse::json(R"({"ok":true})"));
        QTRY_COMPARE(model.testResult(u"Primary"_s),
            std::optional(PaneTestResult::ok(ShownText::ours(u"Connected"_s)))); // no time given

        a.f.runner.route("POST", u"/api/config/ai/test"_s, FakeResponse::json(R"({"latencyMs":412})"));
        model.test(tier);
        QTRY_COMPARE(model.testResult(u"Primary"_s),
            std::optional(PaneTestResult::ok(ShownText::ours(u"Connected in 412 ms"_s))));

        // A 401 is read as the runner's session having ended, so its own text, "Invalid API key",
        // isn't shown.
        a.f.runner.route(
            "POST", u"/api/config/ai/test"_s, FakeResponse::json(R"({"error":"Invalid API key"})", 401));
        // A new label files the result under another tier, so the earlier Ok of the primary can't
        // be mistaken for it.
        tier.label = u"Fallback"_s;
        model.test(tier);
        QTRY_COMPARE(model.testResult(u"Fallback"_s),
            std::optional(PaneTestResult::failed(
                ShownText::ours(u"Your runner session has expired. Sign in again."_s))));
        // A failed test stays with its tier and doesn't become the error of the whole form.
        QVERIFY(!model.state().error());
    }

    // A typed key goes into the request bodies and nowhere else: no log line, no file, no report,
    // even when the runner echoes it in an error.
    void typedKeyReachesOnlyTheRunner()
    {
        const QString key = u"sk-Zq9SecretValue77"_s;
        // The delivery function below keeps a reference to this list. The guard is declared later
        // and so runs first, removing the function before the list goes.
        QList<ClientErrorReport> reports;
        ErrorReporting::setDelivery([&reports](const ClientErrorReport &report) { reports.append(report); });
        ErrorReporting::setEnabledCheck([] { return true; });
        capturedLog.clear();
        previousHandler = qInstallMessageHandler(aiCaptureLog);
        // A failed check returns from the test early, and the guard still puts back the log
        // handler and the reporting hooks for the tests that follow.
        const auto restore = qScopeGuard([] {
            qInstallMessageHandler(previousHandler);
            ErrorReporting::setDelivery({});
            ErrorReporting::setEnabledCheck({});
        });
        {
            AIFixture a;
            const QByteArray echo = "{\"error\":\"Bad key " + key.toUtf8() + " rejected\"}";
            AIProvidersModel model(*a.f.model);
            QCoro::waitFor(model.load());
            AIProviderTier tier = model.tier(Tier::Fallback);
            tier.newKey = key;
            model.setTier(Tier::Fallback, tier);
            // The first round succeeds. In the second, both the save and the test fail with an
            // error that repeats the key, which is the likeliest way for it to reach a report or a
            // log.
            for (const int status : { 200, 500 }) {
                const FakeResponse reply
                    = status == 200 ? FakeResponse::json("{}") : FakeResponse::json(echo, 500);
                a.f.runner.route("POST", u"/api/config/ai"_s, reply);
                a.f.runner.route("POST", u"/api/config/ai/test"_s, reply);
                model.save();
                model.test(model.tier(Tier::Fallback));
                QTRY_VERIFY(!model.state().isBusy(u"save"_s));
                QTRY_VERIFY(model.testResult(u"Fallback"_s)->kind != PaneTestResult::Kind::Testing);
                if (status == 200) { // the reload dropped the typed key; type it again for the failing round
                    // The wait matters: a reload that finished after the key was typed again would
                    // wipe it, and the second round would send none.
                    QTRY_COMPARE(model.tier(Tier::Fallback).newKey, QString());
                    model.setTier(Tier::Fallback, tier);
                }
            }
            QCOMPARE(aiRequestsTo(a.f.runner, "POST", u"/api/config/ai"_s).size(), 2);
            // Shows that the key did go out. Without this, its absence everywhere else would prove
            // nothing.
            QVERIFY(aiRequestsTo(a.f.runner, "POST", u"/api/config/ai"_s).last().body.contains(key.toUtf8()));
            // The loop below would pass over an empty list, so at least one report has to have
            // arrived first.
            QTRY_VERIFY(!reports.isEmpty());
            for (const ClientErrorReport &report : reports)
                QVERIFY(!report.message.contains(key));
            // Looks through the fixture's directory while it still exists, hidden files and
            // subdirectories included.
            QDirIterator files(a.f.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                QVERIFY2(!file.readAll().contains(key.toUtf8()), qPrintable(file.fileName()));
            }
        }
        for (const QString &line : capturedLog)
            QVERIFY2(!line.contains(key), qPrintable(line));
    }

    // Amounts from 1 up get two decimals and those below 1 get four, so that small costs don't
    // round to nothing. No value at all is a dash.
    void usdFollowsTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<std::optional<double>>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << u"en_US"_s << std::optional<double>() << u"\u2014"_s;
        QTest::newRow("12.5") << u"en_US"_s << std::optional(12.5) << u"$12.50"_s;
        QTest::newRow("grouping") << u"en_US"_s << std::optional(1234.5) << u"$1,234.50"_s;
        QTest::newRow("cents") << u"en_US"_s << std::optional(0.0123) << u"$0.0123"_s;
        // Zero is below 1 and a real amount, so it is written with four decimals and not as the
        // dash.
        QTest::newRow("zero") << u"en_US"_s << std::optional(0.0) << u"$0.0000"_s;
        // Exactly 1 is already on the side with two decimals.
        QTest::newRow("one") << u"en_US"_s << std::optional(1.0) << u"$1.00"_s;
        // The comparison goes by the value and not by its size: -3 is below 1, so it gets four
        // decimals.
        QTest::newRow("negative") << u"en_US"_s << std::optional(-3.0) << u"-$3.0000"_s;
        // German swaps the separators and puts the sign last, after a no-break space.
        QTest::newRow("german") << u"de_DE"_s << std::optional(1234.5) << u"1.234,50\u00a0$"_s;
    }
    void usdFollowsTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(std::optional<double>, value);
        QFETCH(QString, text);
        // The default locale is shared by the whole process, so the guard brings back the one
        // initTestCase set, even when the comparison fails.
        QLocale::setDefault(QLocale(locale));
        const auto restore
            = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
        QCOMPARE(AIFormat::usd(value), text);
    }

    // The stored key's owner when the pane has no name for it is the runner's id: isolated, so a
    // right-to-left one leaves our words in their order.
    void storedKeyNamesItsProvider()
    {
        AIProviderTier tier;
        tier.keySet = true;
        // The detail is about a key stored for another provider than the one chosen. For a listed
        // owner it uses the display name, so "openai" is shown as "OpenAI".
        tier.provider = u"anthropic"_s;
        tier.storedProvider = u"openai"_s;
        QCOMPARE(tier.keyDetail(), std::optional(u"Required: the stored key belongs to OpenAI."_s));
        // Two Hebrew letters followed by Latin text. U+2068 opens an isolate and U+2069 closes it,
        // and "ai" keeps its small letters: the id is shown as it came, not turned into a name.
        tier.storedProvider = u"\u05d0\u05d1 ai"_s;
        QCOMPARE(tier.keyDetail(),
            std::optional(u"Required: the stored key belongs to \u2068\u05d0\u05d1 ai\u2069."_s));
    }

    // A provider id we don't list is the runner's: its menu entry shows one bounded line of it,
    // isolated, and choosing nothing else keeps the id as it came.
    void unlistedProviderShowsBoundedAndIsolated()
    {
        // Starts with a right-to-left override, runs far past one row, and has a line break and
        // markup after it. The JSON below writes the same id with escapes.
        const QString id = u"\u202e"_s + QString(600, u'p') + u"\n<b>two</b>"_s;
        const QByteArray config = "{\"primary\":{\"provider\":\"openai\",\"model\":\"gpt-4o\"},"
                                  "\"tertiary\":{\"provider\":\"\\u202e"
            + QByteArray(600, 'p') + "\\n<b>two</b>\",\"model\":\"m1\"}}";
        AIFixture a(config);
        AIProvidersPane pane(*a.f.model);
        pane.resize(760, 1400);
        pane.show();
        // Nothing here calls load(): showing the pane is enough to start it, and the content
        // appears once the replies are in.
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QComboBox *box = pane.rows(Tier::Tertiary).picker->providerBox();
        QVERIFY(box);
        // The four listed providers plus one entry for the id that isn't among them.
        QCOMPARE(box->count(), 5);
        // The entry carries the full id as its data, while only its text is shortened.
        QCOMPARE(box->currentData().toString(), id);
        const QString shown = box->currentText();
        QVERIFY2(shown.startsWith(QChar(0x2068)) && shown.endsWith(QChar(0x2069)), qPrintable(shown.left(8)));
        // The text stops at the line break, so the markup after it doesn't show either.
        QVERIFY2(!shown.contains(u'\n') && !shown.contains(u"two"), qPrintable(shown.right(20)));
        // The three characters over the limit leave room for the two isolate marks and the
        // ellipsis.
        QVERIFY2(shown.size() <= OutsideText::rowLimit + 3, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.contains(u'…'));
        QCOMPARE(pane.model().tier(Tier::Tertiary).provider, id);
    }

    void paneShowsTheChain()
    {
        // One tier of each kind: a listed provider with a stored key, Ollama, which takes no key,
        // and a provider that isn't listed.
        AIFixture a(R"({"primary":{"provider":"openai","model":"gpt-4o","apiKey":"__masked__"},
            "fallback":{"provider":"ollama","model":"llama3.2"},"tertiary":{"provider":"acme","model":"m1"}})");
        AIProvidersPane pane(*a.f.model);
        pane.resize(760, 1400);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        const auto &primary = pane.rows(Tier::Primary);
        const auto &fallback = pane.rows(Tier::Fallback);
        const auto &tertiary = pane.rows(Tier::Tertiary);
        QCOMPARE(pane.statusText()->text(), u"Available"_s);
        QCOMPARE(pane.spentLabel()->text(), u"$0.5000"_s);
        QVERIFY(primary.key->isVisible());
        // The seal stands for a stored key that fits the chosen provider. It disappears further
        // down, once the provider changes.
        QVERIFY(primary.key->seal()->isVisible());
        QVERIFY(!fallback.key->isVisible());
        QCOMPARE(fallback.baseURL->placeholderText(), u"http://localhost:11434"_s);
        // The button stays enabled for Ollama, although the model answers such a test with a
        // refusal that says why.
        QVERIFY(fallback.test->isEnabled());
        QVERIFY(tertiary.key->isVisible());
        QCOMPARE(tertiary.baseURL->placeholderText(), u"Default"_s);
        QCOMPARE(tertiary.picker->providerBox()->count(), 5);
        // The box shows the id as it came, while the tooltip below uses the name made from it,
        // "Acme". Both are isolated.
        QCOMPARE(tertiary.picker->providerBox()->currentText(), u"\u2068acme\u2069"_s);
        // There are no known models to offer for an unlisted provider.
        QVERIFY(!tertiary.picker->knownModels()->isEnabled());
        QCOMPARE(tertiary.picker->knownModels()->toolTip(),
            OutsideText::toolTip(u"Known models for \u2068Acme\u2069"_s));

        // Another provider for the stored key: the field no longer holds it and names its owner.
        primary.picker->providerBox()->setCurrentIndex(1);
        Q_EMIT primary.picker->providerBox()->activated(1);
        // gpt-4o is one of OpenAI's models, so it follows the change to Claude's first one.
        QCOMPARE(pane.model().tier(Tier::Primary).model, u"claude-opus-4-7"_s);
        QVERIFY(!primary.key->seal()->isVisible());
        QCOMPARE(primary.key->detailLabel()->text(), u"Required: the stored key belongs to OpenAI."_s);
        QCOMPARE(pane.validationLabel()->text(), u"Enter an API key for the new primary provider."_s);
        QVERIFY(!pane.saveButton()->isEnabled());
        Test::saveShotBothSchemes(pane, u"ai-providers-invalid"_s);
        QTest::keyClick(&pane, Qt::Key_S, Qt::ControlModifier); // inert while invalid
        // One typed character counts as a new key, which settles the message and enables saving.
        // It also lets the test of this tier further down get past its check for a key.
        QTest::keyClick(primary.key->field(), Qt::Key_X);
        QVERIFY(primary.key->detailLabel()->isHidden());
        QVERIFY(pane.saveButton()->isEnabled());
        // Covers the shortcut pressed while the form was invalid: no save reached the runner.
        QVERIFY(aiRequestsTo(a.f.runner, "POST", u"/api/config/ai"_s).isEmpty());

        // Remove and add back: the tertiary returns as it was.
        pane.removeTertiaryButton()->click();
        // isHidden() tells about the section itself, whereas isVisible() would also be false if
        // only a parent were hidden.
        QVERIFY(tertiary.section->isHidden());
        QVERIFY(pane.addTertiaryButton()->isVisible());
        pane.addTertiaryButton()->click();
        QVERIFY(tertiary.section->isVisible());
        QCOMPARE(pane.model().tier(Tier::Tertiary).provider, u"acme"_s);
        QCOMPARE(pane.model().tier(Tier::Tertiary).model, u"m1"_s);

        // Only the tier under test has its button disabled.
        a.f.runner.route("POST", u"/api/config/ai/test"_s, FakeResponse::held());
        primary.test->click();
        QVERIFY(!primary.test->isEnabled());
        QVERIFY(tertiary.test->isEnabled());
        QVERIFY(primary.result->spinner()->isVisible());
        QTRY_COMPARE(a.f.runner.heldCount(), 1);

        // The field limits what is entered: 99999 becomes 86400 seconds, which is one day, and the
        // model gets the limited value.
        pane.cacheLifetime()->spinBox()->setValue(99999);
        QCOMPARE(pane.model().cacheTTLSeconds(), 86400);
        Test::saveShotBothSchemes(pane, u"ai-providers"_s);
        a.f.runner.release(0, FakeResponse::json(R"({"latencyMs":12})"));
        // The button comes back once the reply has arrived, so a tier can be tested again.
        QTRY_VERIFY(primary.test->isEnabled());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it,
// or its meta-object would be missing when linking.
PELORIN_TEST(tst_AIProviders)
#include "tst_AIProviders.moc"
