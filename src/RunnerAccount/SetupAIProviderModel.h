#pragma once
// The first-run wizard's AI provider step: the chosen provider, model, key or Ollama address, the
// connection test and saving the runner's AI configuration.
//
// Saving never builds its body from a configuration it could not read: it waits for the load (and
// repeats it once after a failure); when the runner's configuration still cannot be read for any
// reason but 404 (nothing stored), it shows the error and posts nothing. The tiers the step does not
// edit (the backup and a stored third tier) go back as read, with an empty key, which the runner
// reads as "keep the stored key".
//
// Owned by the wizard's model, so typed input outlives the step's widgets. Main thread.
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "RunnerAccount/AccountStandIns.h"
#include "Shared/JSONRecord.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <QStringList>

namespace Pelorin {

// A tier of GET /config/ai as the step sends it back: its provider is what makes it one.
struct StoredAITier
{
    Outside provider;
    std::optional<Outside> model;
    std::optional<QString> baseUrl;

    PELORIN_JSON_READ_RECORD(StoredAITier)
    static constexpr FieldTable fields {
        field("provider", &StoredAITier::provider),
        field("model", &StoredAITier::model),
        field("baseUrl", &StoredAITier::baseUrl),
    };
};

// GET /config/ai, read only to check it and kept whole: what the step sends back of it (the tiers it
// does not edit, the options) must be what the runner holds, so a reply of another shape, or one
// holding none of the configuration's members, is no configuration.
struct StoredAIConfig
{
    JSONValue document;

    static StoredAIConfig decode(JSONDecoder &decoder)
    {
        const auto enabled = decoder.optional<bool>("enabled");
        const auto primary = decoder.optional<StoredAITier>("primary");
        const auto fallback = decoder.optional<StoredAITier>("fallback");
        const auto tertiary = decoder.optional<StoredAITier>("tertiary");
        const auto options = decoder.optional<JSONValue>("options");
        if (!enabled && !primary && !fallback && !tertiary && !options)
            decoder.fail(
                DecodingError::Kind::DataCorrupted, QStringLiteral("None of the configuration's members"));
        return { decoder.value() };
    }
};

struct SetupProviderOption
{
    QString id;
    QString label;
    QString detail;
    QStringList models; // the first is the default

    static const QList<SetupProviderOption> &all();
    friend bool operator==(const SetupProviderOption &, const SetupProviderOption &) = default;
};

class SetupAIProviderModel : public QObject
{
    Q_OBJECT
public:
    SetupAIProviderModel(RunnerAuth &auth, RunnerSupervisor &supervisor, QObject *parent = nullptr);

    const SetupProviderOption &provider() const { return SetupProviderOption::all().at(m_provider); }
    int providerIndex() const { return m_provider; }
    void setProviderIndex(int index); // the new provider's first model; clears the test result
    QString modelName() const { return m_modelName; }
    void setModelName(const QString &name);
    QString apiKey() const { return m_apiKey; }
    void setApiKey(const QString &key); // clears the test result
    QString baseURL() const { return m_baseURL; }
    void setBaseURL(const QString &url);
    const std::optional<PaneTestResult> &test() const { return m_test; }
    bool saving() const { return m_saving; }
    const std::optional<ShownText> &error() const { return m_error; }

    bool isOllama() const { return provider().id == u"ollama"; }
    QString keyPrompt() const;
    bool testEnabled() const;
    bool saveEnabled() const;

    // The step appeared: reads the stored configuration. disappeared() cancels that read only.
    void appeared();
    void disappeared();
    QCoro::Task<> runTest();
    QCoro::Task<> save();

    // The POST /config/ai body for `existing` (null when nothing is stored).
    static JSONValue saveBody(const JSONValue &existing, const QString &providerId, const QString &model,
        const QString &apiKey, const QString &baseURL);

Q_SIGNALS:
    void changed();
    void saved(); // the configuration was stored: the wizard marks it and moves on

private:
    enum class Load { Idle, Loading, Loaded, Failed };
    QCoro::Task<> load(CancellationToken cancel);
    QCoro::Task<> test(CancellationToken cancel);
    QCoro::Task<> store(CancellationToken cancel);
    void setTest(std::optional<PaneTestResult> result);

    RunnerAuth &m_auth;
    RunnerSupervisor &m_supervisor;
    int m_provider = 0;
    QString m_modelName;
    QString m_apiKey;
    QString m_baseURL;
    std::optional<PaneTestResult> m_test;
    bool m_saving = false;
    std::optional<ShownText> m_error;
    JSONValue m_existing;
    Load m_load = Load::Idle;
    std::optional<RunnerError> m_loadError;
    TaskRunner m_loadTask;
    TaskRunner m_testTask;
    TaskRunner m_saveTask;
};

} // namespace Pelorin
