#pragma once
// The AI Providers pane's state: the runner's AI master switch, its chain of provider tiers (primary,
// fallback, optional tertiary), the request options, the availability and spend the runner reports,
// and the connection test of each tier. Everything lives in the runner under /config/ai; the pane
// keeps nothing between openings.
//
// API keys only travel one way: a typed key lives in this model's memory until the next successful
// load, and goes only into the save or the test body. The runner never sends a key back; a stored
// one shows as the tier's keySet. Main thread.
#include "Panes/PaneSettings.h"
#include "Panes/PaneState.h"
#include "Panes/PaneTestResult.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"

#include <QHash>
#include <QObject>
#include <map>
#include <optional>

namespace Pelorin {

class AppModel;

// What a connection test answers.
struct AIProviderTestReply
{
    std::optional<qint64> latencyMs;

    PELORIN_JSON_READ_RECORD(AIProviderTestReply)
    static constexpr FieldTable fields { field("latencyMs", &AIProviderTestReply::latencyMs) };
};

// One tier of the configuration as the runner sends it: texts where texts go; the key's stand-in and
// its flag as they came (Masked::isSet reads them).
struct AIProviderTierRecord
{
    std::optional<Outside> provider;
    std::optional<Outside> model;
    std::optional<Outside> baseUrl;
    std::optional<JSONValue> apiKey;
    std::optional<JSONValue> apiKeySet;

    static AIProviderTierRecord decode(JSONDecoder &decoder);
};

// The runner's AI configuration (/config/ai); what it left out takes the form's defaults.
struct AIProvidersConfig
{
    struct Options
    {
        std::optional<qint64> maxRetries;
        std::optional<qint64> timeout; // ms
        std::optional<bool> cacheEnabled;
        std::optional<qint64> cacheTTL; // ms

        static Options decode(JSONDecoder &decoder);
    };

    std::optional<bool> enabled;
    std::optional<AIProviderTierRecord> primary;
    std::optional<AIProviderTierRecord> fallback;
    std::optional<AIProviderTierRecord> tertiary;
    std::optional<Options> options;

    static AIProvidersConfig decode(JSONDecoder &decoder);
};

// What the runner says of the configuration in use (/config/ai/status).
struct AIProvidersStatus
{
    std::optional<bool> available;
    std::optional<double> totalCost;

    static AIProvidersStatus decode(JSONDecoder &decoder);
};

// One tier of the chain, as the form edits it.
struct AIProviderTier
{
    QString label; // "Primary", "Fallback" or "Tertiary": names it in messages and keys its test
    QString provider;
    QString model;
    QString baseURL; // empty: the provider's default
    bool keySet = false; // the runner held a key when the tier was loaded
    QString storedProvider; // the provider that key belongs to
    QString newKey; // typed; empty leaves the stored key alone
    bool clearKey = false; // the user asked to remove the stored key

    AIProviderTier() = default;
    explicit AIProviderTier(QString label)
        : label(std::move(label))
    { }
    // The tier from its record in the configuration (none: the defaults).
    AIProviderTier(
        QString label, const std::optional<AIProviderTierRecord> &record, const QString &defaultProvider);

    // Nothing typed, a key stored, and a clear asked for or the provider changed.
    bool sendsClear() const;
    // The tier as POST /config/ai sends it.
    JSONValue body() const;
    // Whether the key field counts as holding the stored key.
    bool showsStoredKey() const { return keySet && !clearKey && provider == storedProvider; }
    // "Required: the stored key belongs to …" while the provider moved away from the key's one and
    // nothing is typed.
    std::optional<ShownText> keyDetail() const;
    // No key row: Ollama needs none.
    bool needsKey() const;

    friend bool operator==(const AIProviderTier &, const AIProviderTier &) = default;
};

class AIProvidersModel : public QObject
{
    Q_OBJECT
public:
    enum class Tier { Primary, Fallback, Tertiary };

    static constexpr std::chrono::seconds testTimeout { 40 };

    explicit AIProvidersModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    const AIProviderTier &tier(Tier which) const;
    void setTier(Tier which, const AIProviderTier &tier);
    // A provider the user picked: the model follows the provider-change rule.
    void pickProvider(Tier which, const QString &provider);
    // The rule itself, on a tier whose provider went from `old` to `now`.
    void providerChanged(Tier which, const QString &old, const QString &now);
    bool hasTertiary() const { return m_hasTertiary; }
    // Brings the tertiary back with its values, or a Gemini one when it has no provider yet.
    void addTertiary();
    void removeTertiary();
    int maxRetries() const { return m_maxRetries; }
    void setMaxRetries(int value);
    int timeoutSeconds() const { return m_timeoutSeconds; }
    void setTimeoutSeconds(int value);
    bool cacheEnabled() const { return m_cacheEnabled; }
    void setCacheEnabled(bool enabled);
    int cacheTTLSeconds() const { return m_cacheTTLSeconds; }
    void setCacheTTLSeconds(int value);
    const std::optional<bool> &available() const { return m_available; }
    const std::optional<double> &totalCost() const { return m_totalCost; }
    std::optional<PaneTestResult> testResult(const QString &label) const;

    // The first problem that blocks saving, or nothing.
    std::optional<QString> validation() const;
    // The configuration as it would be saved now.
    JSONValue body() const;

    QCoro::Task<> load(CancellationToken cancel = {});
    // Applies a configuration and the status reply (none when it failed).
    void apply(const AIProvidersConfig &config, const std::optional<AIProvidersStatus> &status);
    // Posts the form, then reloads; nothing while validation has a text.
    void save();
    // Tests the tier as given (its current values), under its label.
    void test(const AIProviderTier &tier);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> postConfig(RunnerClient client, CancellationToken cancel, JSONValue body);
    QCoro::Task<> saveTask(JSONValue body, QStringList clearing);
    QCoro::Task<> testTask(QString label, JSONValue body, CancellationToken cancel);
    QList<Tier> chain() const;
    AIProviderTier &tierRef(Tier which);
    void setTest(const QString &label, PaneTestResult result);

    AppModel &m_app;
    PaneState *m_state;
    PaneSettings m_read; // the configuration as the runner sent it
    bool m_enabled = true;
    AIProviderTier m_primary { QStringLiteral("Primary") };
    AIProviderTier m_fallback { QStringLiteral("Fallback") };
    AIProviderTier m_tertiary { QStringLiteral("Tertiary") };
    bool m_hasTertiary = false;
    int m_maxRetries = 2;
    int m_timeoutSeconds = 30;
    bool m_cacheEnabled = true;
    int m_cacheTTLSeconds = 300;
    std::optional<bool> m_available;
    std::optional<double> m_totalCost;
    QHash<QString, PaneTestResult> m_tests;
    bool m_everLoaded = false;
    quint64 m_loads = 0; // loads that applied a configuration
    std::map<QString, TaskRunner> m_testTasks; // one per tier label
};

} // namespace Pelorin
