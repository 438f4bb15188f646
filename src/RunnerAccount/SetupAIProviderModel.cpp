#include "RunnerAccount/SetupAIProviderModel.h"

#include "Runner/RunnerClient.h"
#include "Runner/RunnerJSONRequest.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/JSONRecord.h"
#include "Shared/TextTrim.h"

#include <QCoroSignal>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// POST /config/ai/test: how long the provider took to answer, when the runner says.
struct AITestAnswer
{
    std::optional<int> latencyMs;
    static constexpr FieldTable fields { field("latencyMs", &AITestAnswer::latencyMs) };
};

JSONValue testBody(const QString &provider, const QString &model, const QString &key)
{
    return JSONValue::object({ { u"provider"_s, provider }, { u"model"_s, model }, { u"apiKey"_s, key } });
}

// A tier the step does not edit, as it was read, with the key left to the runner.
std::optional<JSONValue> storedTier(const JSONValue &tier)
{
    if (!tier.isObject() || !tier["provider"].string())
        return std::nullopt;
    QList<JSONValue::Member> members { { u"provider"_s, tier["provider"] }, { u"model"_s, tier["model"] } };
    if (tier.contains(u"baseUrl") && !tier["baseUrl"].isNull())
        members.append({ u"baseUrl"_s, tier["baseUrl"] });
    members.append({ u"apiKey"_s, u""_s });
    return JSONValue::object(std::move(members));
}

QString connectedText(const std::optional<int> &latencyMs)
{
    if (latencyMs)
        return u"Connected \u00B7 "_s + QString::number(*latencyMs) + u" ms"_s;
    return u"Connected"_s;
}

} // namespace

const QList<SetupProviderOption> &SetupProviderOption::all()
{
    static const QList<SetupProviderOption> options {
        { u"claude"_s, u"Claude (Anthropic)"_s, u"Claude Sonnet and Opus"_s,
            { u"claude-sonnet-4-6"_s, u"claude-opus-4-7"_s, u"claude-opus-4-6"_s,
                u"claude-haiku-4-5-20251001"_s } },
        { u"openai"_s, u"OpenAI"_s, u"GPT-4o and GPT-4o mini"_s,
            { u"gpt-4o"_s, u"gpt-4o-mini"_s, u"gpt-4-turbo"_s } },
        { u"gemini"_s, u"Google Gemini"_s, u"Gemini 2.0 Flash and 1.5 Pro"_s,
            { u"gemini-2.0-flash"_s, u"gemini-1.5-pro"_s } },
        { u"ollama"_s, u"Ollama (local)"_s, u"Runs on this computer, no key needed"_s,
            { u"llama3.2"_s, u"llama3.1"_s, u"mistral"_s, u"phi3"_s, u"gemma2"_s } },
    };
    return options;
}

SetupAIProviderModel::SetupAIProviderModel(RunnerAuth &auth, RunnerSupervisor &supervisor, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_supervisor(supervisor)
    , m_modelName(SetupProviderOption::all().first().models.first())
    , m_baseURL(u"http://127.0.0.1:11434"_s)
{ }

void SetupAIProviderModel::setProviderIndex(int index)
{
    if (index < 0 || index >= SetupProviderOption::all().size() || index == m_provider)
        return;
    m_provider = index;
    m_modelName = provider().models.first();
    m_test.reset();
    Q_EMIT changed();
}

void SetupAIProviderModel::setModelName(const QString &name)
{
    if (assignIfChanged(m_modelName, name))
        Q_EMIT changed();
}

void SetupAIProviderModel::setApiKey(const QString &key)
{
    if (key == m_apiKey)
        return;
    m_apiKey = key;
    m_test.reset();
    Q_EMIT changed();
}

void SetupAIProviderModel::setBaseURL(const QString &url)
{
    if (assignIfChanged(m_baseURL, url))
        Q_EMIT changed();
}

void SetupAIProviderModel::setTest(std::optional<PaneTestResult> result)
{
    m_test = std::move(result);
    Q_EMIT changed();
}

QString SetupAIProviderModel::keyPrompt() const
{
    if (provider().id == u"claude")
        return u"sk-ant-\u2026"_s;
    if (provider().id == u"openai")
        return u"sk-\u2026"_s;
    return u"Paste your API key"_s;
}

bool SetupAIProviderModel::testEnabled() const
{
    return !isOllama() && !m_apiKey.isEmpty() && !(m_test && m_test->kind == PaneTestResult::Kind::Testing);
}

bool SetupAIProviderModel::saveEnabled() const
{
    return !m_saving && (isOllama() || !trimmedHorizontally(m_apiKey).isEmpty());
}

JSONValue SetupAIProviderModel::saveBody(const JSONValue &existing, const QString &providerId,
    const QString &model, const QString &apiKey, const QString &baseURL)
{
    const bool ollama = providerId == u"ollama";
    QList<JSONValue::Member> primary { { u"provider"_s, providerId }, { u"model"_s, model },
        { u"apiKey"_s, ollama ? QString() : apiKey } };
    if (ollama)
        primary.append({ u"baseUrl"_s, baseURL });

    JSONValue fallback;
    if (const auto stored = storedTier(existing["fallback"]))
        fallback = *stored;
    else if (providerId == u"openai")
        fallback = JSONValue::object({ { u"provider"_s, u"claude"_s }, { u"model"_s, u"claude-sonnet-4-6"_s },
            { u"apiKey"_s, u""_s } });
    else
        fallback = JSONValue::object(
            { { u"provider"_s, u"openai"_s }, { u"model"_s, u"gpt-4o"_s }, { u"apiKey"_s, u""_s } });

    QList<JSONValue::Member> body { { u"enabled"_s, true }, { u"primary"_s, JSONValue::object(primary) },
        { u"fallback"_s, fallback } };
    if (const auto tertiary = storedTier(existing["tertiary"]))
        body.append({ u"tertiary"_s, *tertiary });
    if (existing.isObject() && !existing["options"].isNull())
        body.append({ u"options"_s, existing["options"] });
    return JSONValue::object(std::move(body));
}

void SetupAIProviderModel::appeared()
{
    m_loadTask.start([this](CancellationToken cancel) { return load(cancel); });
}

void SetupAIProviderModel::disappeared()
{
    m_loadTask.cancel();
    if (m_load == Load::Loading) {
        m_load = Load::Idle;
        Q_EMIT changed(); // a save waiting for this load reads again itself
    }
}

QCoro::Task<> SetupAIProviderModel::load(CancellationToken cancel)
{
    QPointer self(this);
    m_load = Load::Loading;
    auto request = runnerJSONRequest("/config/ai", std::nullopt, cancel);
    const auto checked
        = co_await m_auth.client(m_supervisor.endpoint()).get<StoredAIConfig>(std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    if (checked) {
        m_existing = checked->document;
        m_load = Load::Loaded;
        m_loadError.reset();
    } else {
        handleRunnerFailure(m_auth, checked.error());
        if (!self)
            co_return;
        m_existing = JSONValue();
        // Nothing stored yet is not a failure: the defaults apply.
        const bool missing = checked.error().isServer() && checked.error().status() == 404;
        m_load = missing ? Load::Loaded : Load::Failed;
        m_loadError = missing ? std::nullopt : std::optional(checked.error());
    }
    Q_EMIT changed();
}

QCoro::Task<> SetupAIProviderModel::runTest()
{
    setTest(PaneTestResult::testing());
    return m_testTask.start([this](CancellationToken cancel) { return test(cancel); });
}

QCoro::Task<> SetupAIProviderModel::test(CancellationToken cancel)
{
    QPointer self(this);
    auto request = runnerJSONRequest(
        "/config/ai/test", testBody(provider().id, m_modelName, trimmedHorizontally(m_apiKey)), cancel);
    const auto reply = co_await m_auth.client(m_supervisor.endpoint()).get<AITestAnswer>(std::move(request));
    if (!self)
        co_return;
    // An answer that is no object is a connection all the same, without its time.
    if (reply || reply.error().isUnreadableAnswer()) {
        setTest(PaneTestResult::ok(ShownText::ours(connectedText(reply ? reply->latencyMs : std::nullopt))));
    } else {
        handleRunnerFailure(m_auth, reply.error());
        if (self)
            setTest(PaneTestResult::failed(reply.error().errorDescription()));
    }
}

QCoro::Task<> SetupAIProviderModel::save()
{
    m_saving = true;
    m_error.reset();
    Q_EMIT changed();
    return m_saveTask.start([this](CancellationToken cancel) { return store(cancel); });
}

QCoro::Task<> SetupAIProviderModel::store(CancellationToken cancel)
{
    QPointer self(this);
    if (m_load == Load::Loading) {
        co_await qCoro(this, &SetupAIProviderModel::changed);
        while (self && m_load == Load::Loading)
            co_await qCoro(this, &SetupAIProviderModel::changed);
    }
    if (self && m_load != Load::Loaded)
        co_await load(cancel); // once more after a failure, or when the step never loaded
    if (!self)
        co_return;
    if (m_load != Load::Loaded) {
        m_error = m_loadError ? m_loadError->errorDescription()
                              : ShownText::ours(u"The runner's AI settings could not be read."_s);
        m_saving = false;
        Q_EMIT changed();
        co_return;
    }
    const JSONValue body
        = saveBody(m_existing, provider().id, m_modelName, trimmedHorizontally(m_apiKey), m_baseURL);
    auto request = runnerJSONRequest("/config/ai", body, cancel);
    const auto reply = co_await m_auth.client(m_supervisor.endpoint()).act(std::move(request));
    if (!self)
        co_return;
    if (reply) {
        Q_EMIT saved();
        if (!self)
            co_return;
        m_saving = false;
        Q_EMIT changed();
        co_return;
    }
    handleRunnerFailure(m_auth, reply.error());
    if (!self)
        co_return;
    m_error = reply.error().errorDescription();
    m_saving = false;
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_SetupAIProviderModel.cpp"
