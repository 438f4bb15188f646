#pragma once
// The AI Models pane's usage tab without widgets: what the AI calls the runner logged cost over a
// period (totals, cost per day, by provider, recent calls) and the monthly budgets per provider
// with their two alerts. The newest usage request wins, so the figures match the pickers.
// Main thread.
#include "Panes/PaneSettings.h"
#include "Panes/PaneState.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"

#include <QDateTime>
#include <QMap>
#include <QObject>

namespace Pelorin {

class AppModel;
struct AIUsageBudgetRecord;
template<class Record> struct RecordAndWhole;

// A budget of each provider that reads as an amount (a number, numeric text, a boolean); other
// members are dropped, and a `monthly` of no object holds none.
struct AIUsageAmounts
{
    bool decode(JSONDecoder &decoder, QMap<QString, double> &out) const
    {
        QMap<QString, double> amounts;
        for (const auto &[provider, value] : decoder.value().members()) {
            if (const std::optional<double> amount = value.doubleValue())
                amounts.insert(provider, *amount);
        }
        out = std::move(amounts);
        return true;
    }
};

struct AIUsageBudgetRecord
{
    std::optional<QMap<QString, double>> monthly;
    struct Alerts
    {
        std::optional<bool> at80;
        std::optional<bool> at100;

        PELORIN_JSON_READ_RECORD(Alerts)
        static constexpr FieldTable fields {
            field("at80", &Alerts::at80),
            field("at100", &Alerts::at100),
        };
    };
    std::optional<Alerts> alerts;

    PELORIN_JSON_READ_RECORD(AIUsageBudgetRecord)
    static constexpr FieldTable fields {
        field("monthly", &AIUsageBudgetRecord::monthly, AIUsageAmounts {}),
        field("alerts", &AIUsageBudgetRecord::alerts),
    };
};

// What the runner counted over a period; what it left out shows as none.
struct AIUsageReport
{
    struct Row
    {
        std::optional<Outside> provider;
        std::optional<Outside> model;
        std::optional<Outside> purpose;
        std::optional<QDateTime> createdAt;
        std::optional<qint64> inputTokens;
        std::optional<qint64> outputTokens;
        std::optional<double> costUSD;

        static Row decode(JSONDecoder &decoder);
    };
    struct Day
    {
        Outside date;
        std::optional<double> cost;

        static Day decode(JSONDecoder &decoder);
    };
    struct Provider
    {
        std::optional<double> cost;
        std::optional<qint64> calls;

        static Provider decode(JSONDecoder &decoder);
    };

    std::optional<double> totalCost;
    std::optional<qint64> totalInputTokens;
    std::optional<qint64> totalOutputTokens;
    QList<Row> rows; // required: the calls shown, and counted
    std::optional<QList<Day>> byDay;
    std::optional<QMap<QString, Provider>> byProvider;

    static AIUsageReport decode(JSONDecoder &decoder);
};

class AIUsageModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int recentLimit = 25;

    struct Line
    {
        ShownText title;
        ShownText detail;
        ShownText tokens;
        ShownText cost;
    };

    explicit AIUsageModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    int days() const { return m_days; }
    // Each reloads the usage; a reload that fails puts the selection back on the figures shown.
    void setDays(int days);
    QString provider() const { return m_provider; }
    void setProvider(const QString &id);
    const AIUsageReport &usage() const { return m_usage; }
    const QMap<QString, double> &budgets() const { return m_budgets; }
    void setBudget(const QString &id, std::optional<double> amount); // nothing: no limit
    bool alert80() const { return m_alert80; }
    void setAlert80(bool on);
    bool alert100() const { return m_alert100; }
    void setAlert100(bool on);
    // Whether the budgets were read: while not, the form is off and nothing is saved over them.
    bool budgetsKnown() const { return m_budgetsKnown; }
    bool canSaveBudgets() const; // budgets read, none below zero, no save running

    QList<HttpQueryItem> query() const;
    QString costText() const;
    QString inputTokensText() const;
    QString outputTokensText() const;
    QString callsText() const;
    QList<std::pair<QString, double>> costPerDay() const; // each day bounded, as its bar names it
    QList<std::pair<ShownText, ShownText>> byProvider() const; // name, "$1.50 · 3 calls", costliest first
    QList<Line> recentCalls(const QDateTime &now) const;

    QCoro::Task<> load(CancellationToken cancel = {});
    // Each reads its reply whole or is unreadable and changes nothing: the budgets an object with
    // its `monthly` or `alerts`, the usage an object with its `rows` list.
    PaneResult applyBudget(const JSONValue &reply);
    PaneResult setUsage(const JSONValue &reply);
    void saveBudget();
    // The budgets as the form holds them, as PUT sends them.
    JSONValue budgetBody() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> fetchUsage(RunnerClient client, CancellationToken cancel, quint64 generation);
    QCoro::Task<PaneResult> putBudget(RunnerClient client, CancellationToken cancel);
    void loadUsage();
    PaneResult showBudget(const RecordAndWhole<AIUsageBudgetRecord> &reply);
    void showUsage(AIUsageReport usage);

    PaneState *m_state;
    int m_days = 30;
    QString m_provider;
    AIUsageReport m_usage;
    PaneSettings m_budgetRead; // the budgets as the runner sent them
    QMap<QString, double> m_budgets;
    bool m_budgetsKnown = false;
    bool m_alert80 = true;
    bool m_alert100 = true;
    quint64 m_usageGeneration = 0;
    int m_shownDays = 30; // the selection m_usage was read for
    QString m_shownProvider;
};

} // namespace Pelorin
