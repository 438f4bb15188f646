#pragma once
// The AI Models pane's usage tab: period and provider pickers, totals, cost per day, cost by
// provider, recent calls and the monthly budgets with their alerts. Main thread.
#include <QMap>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace Pelorin {

class AIUsageModel;
class AppModel;
class GroupedBarChart;
class PaneActions;
class RunnerPane;

class AIUsageTab : public QWidget
{
    Q_OBJECT
public:
    explicit AIUsageTab(AppModel &app, QWidget *parent = nullptr);

    AIUsageModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QComboBox *periodBox() const { return m_period; }
    QComboBox *providerBox() const { return m_provider; }
    QLineEdit *budgetField(const QString &id) const { return m_budgetFields.value(id); }
    PaneActions *actions() const { return m_actions; }
    QWidget *chartBox() const { return m_chartBox; }

private:
    void refresh();

    AppModel &m_app;
    AIUsageModel *m_model;
    QComboBox *m_period;
    QComboBox *m_provider;
    QLabel *m_cost;
    QLabel *m_input;
    QLabel *m_output;
    QLabel *m_calls;
    QWidget *m_chartBox;
    GroupedBarChart *m_chart;
    QWidget *m_byProviderBox;
    QVBoxLayout *m_byProvider;
    QWidget *m_recentBox;
    QVBoxLayout *m_recent;
    QLabel *m_noCalls;
    QMap<QString, QLineEdit *> m_budgetFields;
    PaneActions *m_actions;
    QWidget *m_budgetsBox = nullptr; // off while the budgets are unknown
    RunnerPane *m_gate;
};

} // namespace Pelorin
