/*
 * Ties one AIUsageModel to the widgets of the usage tab. The constructor builds the pickers,
 * totals, chart, lists and budget fields once; user edits go to the model's setters, and the
 * model's changed signal leads to refresh, which writes the model's present values back into the
 * widgets. The widgets therefore hold no figures of their own, and a value the model turns down or
 * puts back shows again on the next refresh. Loading runs through the RunnerPane, which gets the
 * model's PaneState and its load.
 */
#include "Settings/AI/AIUsageTab.h"

#include "AppModel/AppModel.h"
#include "Charts/GroupedBarChart.h"
#include "Panes/PaneActions.h"
#include "Panes/PaneBinding.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AIFormat.h"
#include "Settings/AI/AIProviderOption.h"
#include "Settings/AI/AIUsageModel.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Layout.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

namespace {

// Takes items from the front until takeAt gives null. Taking an item hands it to the caller, and a
// layout item does not own its widget, so the two are deleted separately. Rows go in as single
// widgets, so deleting that widget takes its labels along.
void aiUsageClear(QVBoxLayout *box)
{
    while (QLayoutItem *item = box->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Makes a getter and setter of the model into the value a check box binds to: how to read it, how
// to write it and how to hear of changes. The member pointers let both alerts share it. The
// connection is tied to the context object and ends with it.
PaneValue<bool> aiUsageAlert(
    AIUsageModel *model, bool (AIUsageModel::*get)() const, void (AIUsageModel::*set)(bool))
{
    return PaneValue<bool>([model, get] { return (model->*get)(); },
        [model, set](const bool &value) { (model->*set)(value); },
        [model](QObject *context, std::function<void()> onChange) {
            return QObject::connect(model, &AIUsageModel::changed, context, std::move(onChange));
        });
}

} // namespace

AIUsageTab::AIUsageTab(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new AIUsageModel(app, this))
    , m_period(new QComboBox)
    , m_provider(new QComboBox)
    , m_cost(PaneStyle::valueLabel(QStringLiteral("cost")))
    , m_input(PaneStyle::valueLabel(QStringLiteral("inputTokens")))
    , m_output(PaneStyle::valueLabel(QStringLiteral("outputTokens")))
    , m_calls(PaneStyle::valueLabel(QStringLiteral("calls")))
    , m_chart(new GroupedBarChart)
    , m_byProvider(new QVBoxLayout)
    , m_recent(new QVBoxLayout)
    , m_noCalls(new EmptyLine(ShownText::ours(tr("No AI calls in this period."))))
    , m_actions(nullptr)
{
    AIUsageModel *model = m_model;
    // The number of days travels as the item's data, not its text: the activated handler reads it
    // back and refresh searches by it. A model at 30 days is found at index 1.
    for (const int days : { 7, 30, 90 })
        m_period->addItem(tr("%1 days").arg(days), days);
    m_provider->addItem(tr("All providers"), QString());
    for (const AIProviderOption &option : AIProviderOption::all())
        m_provider->addItem(option.label, option.id);
    m_chart->setFixedHeight(160);
    m_chartBox = Group { ShownText::ours(tr("Cost per day")), Column { m_chart } }.widget();
    m_byProviderBox = Group { ShownText::ours(tr("By provider")), Column { m_byProvider } }.widget();
    m_recentBox = Group { ShownText::ours(tr("Recent calls")), Column { m_recent } }.widget();

    auto *budgets = new QFormLayout;
    for (const AIProviderOption &option : AIProviderOption::all()) {
        auto *field = new QLineEdit;
        field->setObjectName(option.id);
        field->setAccessibleName(option.label);
        field->setFixedWidth(120);
        field->setAlignment(Qt::AlignRight);
        field->setPlaceholderText(tr("No limit"));
        // Text that reads as no amount changes nothing; an emptied field removes the limit.
        connect(field, &QLineEdit::editingFinished, this, [this, field, id = option.id] {
            // The text is trimmed for this test, so a field holding nothing but spaces also
            // removes the limit.
            if (field->text().trimmed().isEmpty())
                m_model->setBudget(id, std::nullopt);
            else if (const auto amount = AIFormat::parseUsd(field->text()))
                m_model->setBudget(id, amount);
            else
                refresh();
        });
        budgets->addRow(option.label, field);
        m_budgetFields.insert(option.id, field);
    }
    m_actions = new PaneActions(tr("Save Budgets"));
    connect(m_actions, &PaneActions::saveRequested, model, &AIUsageModel::saveBudget);

    auto *content = new QWidget;
    // The recent calls' box and the "no calls" line both go in here, and refresh shows one or the
    // other. The assignment to m_budgetsBox inside the expression keeps the budget group, so that
    // refresh can switch it on and off.
    PaneStyle::attachForm(content,
        Column { Form { ShownText::ours(tr("Period")), m_period, Stretch(), br,
                     ShownText::ours(tr("Provider")), m_provider, Stretch() },
            Group { ShownText::ours(tr("Totals")),
                Form { ShownText::ours(tr("Cost")), m_cost, br, ShownText::ours(tr("Input tokens")), m_input,
                    br, ShownText::ours(tr("Output tokens")), m_output, br, ShownText::ours(tr("Calls")),
                    m_calls } },
            m_chartBox, m_byProviderBox, m_recentBox, m_noCalls,
            m_budgetsBox = Group { ShownText::ours(tr("Monthly budgets")),
                Column { budgets,
                    bindTo(new QCheckBox(tr("Alert at 80% of a budget")),
                        aiUsageAlert(model, &AIUsageModel::alert80, &AIUsageModel::setAlert80)),
                    bindTo(new QCheckBox(tr("Alert at 100% of a budget")),
                        aiUsageAlert(model, &AIUsageModel::alert100, &AIUsageModel::setAlert100)),
                    m_actions,
                    PaneStyle::captionLabel(ShownText::ours(tr("Leave a provider empty for no limit."))) } }
                               .widget() });
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    // The signal is activated, not currentIndexChanged, because it comes from the user's choice
    // and not from setCurrentIndex. With the other one, a refresh that moves the picker would call
    // the setter again.
    connect(m_period, &QComboBox::activated, this,
        [this](int index) { m_model->setDays(m_period->itemData(index).toInt()); });
    connect(m_provider, &QComboBox::activated, this,
        [this](int index) { m_model->setProvider(m_provider->itemData(index).toString()); });
    connect(model, &AIUsageModel::changed, this, &AIUsageTab::refresh);
    // Has to come last: refresh uses the group boxes, m_actions and m_budgetsBox, which get their
    // widgets in the constructor's body and not in its initializer list.
    refresh();
}

// Fills everything but the two alert check boxes, which follow the model through their own
// binding.
void AIUsageTab::refresh()
{
    const AIUsageModel &model = *m_model;
    // Read from the model even right after a click, so a selection the model puts back after a
    // failed reload moves the picker back too. A value with no entry gives -1, which leaves the
    // picker without a selection.
    m_period->setCurrentIndex(m_period->findData(model.days()));
    m_provider->setCurrentIndex(m_provider->findData(model.provider()));
    m_cost->setText(model.costText());
    m_input->setText(model.inputTokensText());
    m_output->setText(model.outputTokensText());
    m_calls->setText(model.callsText());

    const auto days = model.costPerDay();
    m_chartBox->setVisible(!days.isEmpty());
    QStringList categories;
    GroupedBarChart::Series series { tr("Cost"), Theme::color(NamedColor::Accent), {} };
    for (const auto &[date, cost] : days) {
        categories.append(date);
        series.values.append(cost);
    }
    // The chart gets its data even when its box is hidden, so no earlier period's bars stay in it.
    // Categories and values are filled in the same loop, so the value at index 2 belongs to the
    // date at index 2.
    m_chart->setData(categories, { series }, tr("Cost"));

    aiUsageClear(m_byProvider);
    const auto providers = model.byProvider();
    m_byProviderBox->setVisible(!providers.isEmpty());
    for (const auto &[name, text] : providers) {
        auto *value = PaneStyle::plainLabel(text);
        PaneStyle::useTabularDigits(value);
        auto *row = Row { PaneStyle::plainLabel(name), Stretch(), value }.emerge();
        // The fixed height keeps a short list from spreading its rows over spare space.
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_byProvider->addWidget(row);
    }

    aiUsageClear(m_recent);
    // One reading of the app's clock serves the whole list, so its lines are dated against the
    // same moment.
    const auto calls = model.recentCalls(m_app.clock().now());
    m_recentBox->setVisible(!calls.isEmpty());
    m_noCalls->setVisible(calls.isEmpty());
    for (const AIUsageModel::Line &line : calls) {
        auto *cost = PaneStyle::plainLabel(line.cost);
        PaneStyle::useTabularDigits(cost);
        auto *row = Row { spacing(10),
            Column { spacing(1), PaneStyle::plainLabel(line.title), PaneStyle::captionLabel(line.detail) },
            Stretch(), PaneStyle::captionLabel(line.tokens), cost }
                        .emerge();
        row->setObjectName(QStringLiteral("call"));
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // the list grows; the pane scrolls
        m_recent->addWidget(row);
    }

    for (auto it = m_budgetFields.cbegin(); it != m_budgetFields.cend(); ++it) {
        QLineEdit *field = it.value();
        if (field->hasFocus())
            continue; // the user is typing
        const auto found = model.budgets().constFind(it.key());
        // No entry and an entry of 0 differ: the first empties the field, which then shows its "No
        // limit" placeholder, the second is written out as an amount.
        field->setText(found == model.budgets().cend() ? QString() : AIFormat::usdAmount(*found));
    }
    // Disabling the group also disables the fields, check boxes and save button inside it, as Qt
    // passes the state on to children.
    m_budgetsBox->setEnabled(model.budgetsKnown());
    m_actions->setSaving(model.state().isBusy(QStringLiteral("budget")));
    m_actions->setSaveDisabled(!model.canSaveBudgets());
}

} // namespace Pelorin

#include "moc_AIUsageTab.cpp"
