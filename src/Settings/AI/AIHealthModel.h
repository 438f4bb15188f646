#pragma once
// The AI Models pane's health tab without widgets: how each AI provider's calls went over the last
// 24 hours, as the runner counted them. Read when shown and on Refresh; the newest load wins.
// Main thread.
#include "Panes/PaneState.h"
#include "Shared/JSONDecoder.h"
#include "Shared/NamedColor.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"

#include <QDateTime>
#include <QObject>

namespace Pelorin {

class AppModel;

struct AIProviderHealth
{
    Outside provider;
    Outside status = Outside(QStringLiteral("unknown"));
    qint64 calls = 0;
    qint64 errorRate = 0; // whole percent
    std::optional<QDateTime> lastCallAt;

    // A status left out reads "unknown", a provider or counts left out empty and none.
    static AIProviderHealth decode(JSONDecoder &decoder);
    ShownText name() const; // the option's label, else the id capitalised
    ShownText statusWord() const; // the status's row form capitalised word by word
    NamedColor statusColor() const; // ok green, degraded orange, else secondary
    QString callsLine() const; // "12 calls · 8% errors"

    friend bool operator==(const AIProviderHealth &, const AIProviderHealth &) = default;
};

class AIHealthModel : public QObject
{
    Q_OBJECT
public:
    explicit AIHealthModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const QList<AIProviderHealth> &providers() const { return m_providers; }

    QCoro::Task<> load(CancellationToken cancel = {});
    void refresh();
    // The reply's `providers`, or unreadable (the earlier rows stay).
    PaneResult apply(const JSONValue &reply);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    void show(QList<AIProviderHealth> providers);

    PaneState *m_state;
    QList<AIProviderHealth> m_providers;
    TaskRunner m_refresh;
};

} // namespace Pelorin
