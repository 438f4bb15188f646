#pragma once
// The AI Models pane's benchmark tab without widgets: one prompt sent through the runner to the
// chosen providers at once, and what each answered. Nothing is stored. Main thread.
#include "Panes/PaneState.h"
#include "Shared/JSONDecoder.h"
#include "Shared/Outside.h"

#include <QObject>
#include <QSet>

namespace Pelorin {

class AppModel;

struct AIBenchmarkResult
{
    Outside provider; // an id; a known one shows our label
    Outside model;
    std::optional<qint64> latencyMs;
    std::optional<qint64> tokens;
    std::optional<Outside> error; // any text, even empty, makes an error row
    Outside outputSnippet;

    // Any member may be left out (a provider as empty, figures left out show as none).
    static AIBenchmarkResult decode(JSONDecoder &decoder);
    ShownText name() const;
    QString figures() const; // "1234 ms · 56 tokens", of the figures the runner sent
};

class AIBenchmarkModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds timeout { 90 };

    explicit AIBenchmarkModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    bool isSelected(const QString &id) const { return m_selected.contains(id); }
    void setSelected(const QString &id, bool on);
    QString prompt() const { return m_prompt; }
    void setPrompt(const QString &prompt);
    const QList<AIBenchmarkResult> &results() const { return m_results; }
    bool canRun() const;
    // The chosen ids in the table's order, whatever order they were switched on in.
    QStringList providers() const;

    // Nothing to fetch: the frame only needs a loaded state.
    QCoro::Task<> load(CancellationToken cancel = {});
    void run();
    // The reply's `results`, or unreadable (the earlier results stay).
    PaneResult apply(const JSONValue &reply);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> bench(RunnerClient client, CancellationToken cancel, JSONValue body);
    void show(QList<AIBenchmarkResult> results);

    PaneState *m_state;
    QSet<QString> m_selected { QStringLiteral("openai"), QStringLiteral("claude") };
    QString m_prompt = QStringLiteral("Say hello in exactly 5 words.");
    QList<AIBenchmarkResult> m_results;
};

} // namespace Pelorin
