#pragma once
// The AI Models pane's advanced tab without widgets: the runner's advanced AI options record
// (streaming, structured output, reasoning effort, context budget, default system prompt, the
// embedding model with a key of its own, A/B routing between two tiers), read and written whole.
// A typed embedding key lives here until the next load and goes only into the save. A save sends
// the members the runner sent, and one it left out only once the user set it. Main thread.
#include "Panes/PaneSettings.h"
#include "Panes/PaneState.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QObject>

namespace Pelorin {

class AppModel;

struct AIEmbeddingRecord
{
    std::optional<Outside> provider;
    std::optional<Outside> model;
    std::optional<Outside> apiKey; // a stored key's stand-in

    PELORIN_JSON_READ_RECORD(AIEmbeddingRecord)
    static constexpr FieldTable fields {
        field("provider", &AIEmbeddingRecord::provider),
        field("model", &AIEmbeddingRecord::model),
        field("apiKey", &AIEmbeddingRecord::apiKey),
    };
};

struct AIRoutingRecord
{
    std::optional<bool> enabled;
    std::optional<Outside> providerA;
    std::optional<Outside> providerB;
    std::optional<double> splitPercent;

    PELORIN_JSON_READ_RECORD(AIRoutingRecord)
    static constexpr FieldTable fields {
        field("enabled", &AIRoutingRecord::enabled),
        field("providerA", &AIRoutingRecord::providerA),
        field("providerB", &AIRoutingRecord::providerB),
        field("splitPercent", &AIRoutingRecord::splitPercent),
    };
};

struct AIAdvancedOptions
{
    Outside systemPrompt;
    bool streaming = true;
    int contextBudget = 100000;
    Outside reasoning = Outside(QStringLiteral("medium"));
    bool structured = false;
    Outside embedProvider = Outside(QStringLiteral("openai"));
    Outside embedModel = Outside(QStringLiteral("text-embedding-3-small"));
    bool embedKeySet = false;
    QString embedKey; // typed here, never read from the runner
    bool abEnabled = false;
    Outside abA = Outside(QStringLiteral("primary"));
    Outside abB = Outside(QStringLiteral("fallback"));
    double abSplit = 50;

    // The record as loaded: members left out take their defaults (an embedding model left out is
    // empty), one of the wrong type fails it; the typed key is always emptied.
    static AIAdvancedOptions decode(JSONDecoder &decoder);
    // The whole record; the key only when one is typed that is no sentinel.
    JSONValue body() const;
    // "Pick two different providers." while A/B routing sends both halves to one tier.
    std::optional<QString> problem() const;
    // "33% A / 67% B".
    QString splitText() const;

    friend bool operator==(const AIAdvancedOptions &, const AIAdvancedOptions &) = default;
};

class AIAdvancedModel : public QObject
{
    Q_OBJECT
public:
    explicit AIAdvancedModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const AIAdvancedOptions &options() const { return m_options; }
    void setOptions(const AIAdvancedOptions &options);

    QCoro::Task<> load(CancellationToken cancel = {});
    void save();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<> saveTask(JSONValue body);

    PaneState *m_state;
    PaneSettings m_read; // the record as the runner sent it
    AIAdvancedOptions m_options;
};

} // namespace Pelorin
