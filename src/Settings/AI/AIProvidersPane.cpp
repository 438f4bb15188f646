/*
 * Builds the AI providers form and keeps it in step with its AIProvidersModel. The constructor
 * lays out the status, three tier sections, the request options and the save actions, then hands
 * the content and a load function to RunnerPane. Edits go through PaneValue bindings to the
 * model's setters. The model's changed() signal comes back to the bindings and to refresh(), which
 * sets what they don't cover: visibility, status colours, hints, test results and the validation
 * text. Setting values live in the model, so a rule about them belongs there.
 */
#include "Settings/AI/AIProvidersPane.h"

#include "AppModel/AppModel.h"
#include "Panes/IntField.h"
#include "Panes/PaneActions.h"
#include "Panes/PaneBinding.h"
#include "Panes/PaneStyle.h"
#include "Panes/PaneTestResultLabel.h"
#include "Panes/RunnerPane.h"
#include "Panes/SecretField.h"
#include "Settings/AI/AIFormat.h"
#include "Settings/AI/AIModelPicker.h"
#include "Widgets/Layout.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Pelorin {

using namespace Layouting;

namespace {

// Gives a binding its way to listen. The connection is tied to `context`, so Qt drops it when that
// object is destroyed. changed() names no field, so a binding hears of edits to other fields too.
PaneValue<QString>::Observer aiPaneObserver(AIProvidersModel *model)
{
    return [model](QObject *context, std::function<void()> onChange) {
        return QObject::connect(model, &AIProvidersModel::changed, context, std::move(onChange));
    };
}

// One text field of a tier, written back as a whole tier.
PaneValue<QString> aiTierText(
    AIProvidersModel *model, AIProvidersModel::Tier which, QString AIProviderTier::*field)
{
    return PaneValue<QString>([model, which, field] { return model->tier(which).*field; },
        [model, which, field](const QString &value) {
            // Works on a copy: setTier() compares it with the tier it holds and signals only when
            // they differ.
            AIProviderTier tier = model->tier(which);
            tier.*field = value;
            model->setTier(which, tier);
        },
        aiPaneObserver(model));
}

// Member pointers let one function serve retries, timeout and cache lifetime.
PaneValue<int> aiIntValue(
    AIProvidersModel *model, int (AIProvidersModel::*get)() const, void (AIProvidersModel::*set)(int))
{
    return PaneValue<int>([model, get] { return (model->*get)(); },
        [model, set](const int &value) { (model->*set)(value); }, aiPaneObserver(model));
}

PaneValue<bool> aiBoolValue(
    AIProvidersModel *model, bool (AIProvidersModel::*get)() const, void (AIProvidersModel::*set)(bool))
{
    return PaneValue<bool>([model, get] { return (model->*get)(); },
        [model, set](const bool &value) { (model->*set)(value); }, aiPaneObserver(model));
}

// Starts from the label's own palette and changes one role, so its other colours stay.
void aiTint(QLabel *label, NamedColor color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::color(color));
    label->setPalette(palette);
}

// The cast is unchecked: it relies on Form building a QFormLayout.
Form aiTierForm(const ShownText &label, QWidget *field)
{
    Form form { aiRowLabel(label), field };
    static_cast<QFormLayout *>(form.layout())->setHorizontalSpacing(12);
    return form;
}

} // namespace

AIProvidersPane::AIProvidersPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new AIProvidersModel(app, this))
    , m_statusIcons { PaneStyle::symbolLabel(QStringLiteral("checkmark.circle.fill"), NamedColor::Green),
        PaneStyle::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), NamedColor::Orange) }
    , m_statusText(PaneStyle::plainLabel(ShownText()))
    , m_spent(PaneStyle::valueLabel(ShownText::ours(QStringLiteral("spent"))))
    , m_addTertiary(new QPushButton(tr("Add Tertiary Provider…")))
    , m_addBox(nullptr)
    , m_removeTertiary(new QPushButton(tr("Remove Tertiary Provider")))
    , m_validation(PaneStyle::captionLabel(ShownText()))
{
    // A local pointer, so the lambdas below capture the model by value instead of the pane.
    AIProvidersModel *model = m_model;
    m_statusText->setObjectName(QStringLiteral("status"));
    m_validation->setObjectName(QStringLiteral("validation"));
    m_validation->setWordWrap(true);
    m_addTertiary->setObjectName(QStringLiteral("addTertiary"));
    m_removeTertiary->setObjectName(QStringLiteral("removeTertiary"));
    QPalette red = m_removeTertiary->palette();
    red.setColor(QPalette::ButtonText, Theme::color(NamedColor::Red));
    m_removeTertiary->setPalette(red);

    auto *enabled = bindTo(new QCheckBox(tr("Use AI for automation")),
        aiBoolValue(model, &AIProvidersModel::enabled, &AIProvidersModel::setEnabled));
    // Both icons sit in the row and refresh() shows at most one: index 0 is the green mark, index
    // 1 the orange triangle.
    auto *status = Row { spacing(6), m_statusIcons[0], m_statusIcons[1], m_statusText, Stretch() }.emerge();

    auto *retries = new IntField(ShownText::ours(tr("Retries")),
        aiIntValue(model, &AIProvidersModel::maxRetries, &AIProvidersModel::setMaxRetries), 0, 10);
    // The lower bounds, 5 here and 10 for the cache lifetime, match the floors apply() passes to
    // aiSeconds(), so a loaded time doesn't start below its field's range.
    auto *timeout = new IntField(ShownText::ours(tr("Timeout")),
        aiIntValue(model, &AIProvidersModel::timeoutSeconds, &AIProvidersModel::setTimeoutSeconds), 5, 600,
        ShownText::ours(tr("seconds")));
    auto *cache = bindTo(new QCheckBox(tr("Cache identical requests")),
        aiBoolValue(model, &AIProvidersModel::cacheEnabled, &AIProvidersModel::setCacheEnabled));
    m_cacheTTL = new IntField(ShownText::ours(tr("Cache lifetime")),
        aiIntValue(model, &AIProvidersModel::cacheTTLSeconds, &AIProvidersModel::setCacheTTLSeconds), 10,
        86400, ShownText::ours(tr("seconds")));

    m_actions = PaneActions::forState(
        model->state(), [model] { model->save(); }, m_validation);
    // A widget of its own, so refresh() can hide the whole row once a tertiary exists.
    m_addBox = Row { m_addTertiary, Stretch() }.emerge();

    auto *content = new QWidget;
    PaneStyle::attachForm(content,
        Column { Group { ShownText::ours(tr("AI")),
                     Column { Form { enabled, br, ShownText::ours(tr("Status")), status, br,
                                  ShownText::ours(tr("Spent this session")), m_spent },
                         PaneStyle::captionLabel(ShownText::ours(
                             tr("Pelorin tries the primary provider first, then falls back "
                                "in order. Keys are stored by the runner on this computer."))) } },
            tierSection(Tier::Primary, ShownText::ours(tr("Used first")), nullptr),
            tierSection(Tier::Fallback, ShownText::ours(tr("Used when the primary fails")), nullptr),
            tierSection(Tier::Tertiary, ShownText::ours(tr("Last resort")),
                Row { m_removeTertiary, Stretch() }.emerge()),
            m_addBox,
            Group { ShownText::ours(tr("Request options")),
                Form { retries, br, timeout, br, cache, br, m_cacheTTL } },
            Column { m_actions,
                PaneStyle::captionLabel(
                    ShownText::ours(tr("Changes apply to new runs. Restart the runner if a run in progress "
                                       "keeps using the old provider."))) } });

    // The constructor starts no load itself; RunnerPane gets the function and supplies the
    // cancellation token.
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    connect(m_addTertiary, &QPushButton::clicked, model, &AIProvidersModel::addTertiary);
    connect(m_removeTertiary, &QPushButton::clicked, model, &AIProvidersModel::removeTertiary);
    connect(model, &AIProvidersModel::changed, this, &AIProvidersPane::refresh);
    // aiTint() stores a resolved colour in the palette, so a new scheme needs another refresh() to
    // reach the status text.
    connect(&Theme::instance(), &Theme::schemeChanged, this, &AIProvidersPane::refresh);
    // changed() hasn't reached this pane yet; without this call both status icons and the tertiary
    // section would stay as built.
    refresh();
}

// Fills the slot of m_tiers that refresh() updates, so it has to run for each tier before the
// first refresh(). The slot is the enum's value, which ties m_tiers to the order in Tier.
QWidget *AIProvidersPane::tierSection(Tier which, const ShownText &priority, QWidget *extra)
{
    AIProvidersModel *model = m_model;
    TierRows &rows = m_tiers.at(size_t(which));
    // Copied once for good: setTier() puts the label back after each edit, and apply() builds the
    // tiers with the same texts.
    const QString label = model->tier(which).label;
    // A pick goes through pickProvider(), which adjusts the model name too; aiTierText() would
    // change the provider alone.
    const PaneValue<QString> provider([model, which] { return model->tier(which).provider; },
        [model, which](const QString &value) { model->pickProvider(which, value); }, aiPaneObserver(model));
    rows.picker = new AIModelPicker(label, provider, aiTierText(model, which, &AIProviderTier::model));
    // Derived from keySet, clearKey and the provider, hence the empty setter. With a key stored
    // and no clear asked for, picking another provider turns it false and going back turns it
    // true.
    const PaneValue<bool> stored([model, which] { return model->tier(which).showsStoredKey(); },
        [](const bool &) {}, aiPaneObserver(model));
    rows.key = new SecretField(ShownText::ours(tr("API key")), std::nullopt, stored,
        aiTierText(model, which, &AIProviderTier::newKey), [model, which] {
            AIProviderTier tier = model->tier(which);
            // Only marks the wish; the runner hears of it at the next save. A key typed afterwards
            // wins, as sendsClear() then gives false.
            tier.clearKey = true;
            model->setTier(which, tier);
        });
    // The object names repeat in each tier, so a lookup has to start from one tier's section.
    rows.key->setObjectName(QStringLiteral("apiKey"));
    rows.key->detailLabel()->setMaximumWidth(AIModelPicker::labelWidth); // wraps instead of pushing the field
    rows.baseURL = bindTo(new QLineEdit, aiTierText(model, which, &AIProviderTier::baseURL));
    rows.baseURL->setObjectName(QStringLiteral("baseURL"));
    rows.baseURL->setFont(PaneStyle::monospaced());
    rows.test = new QPushButton(tr("Test Connection"));
    rows.test->setObjectName(QStringLiteral("test"));
    rows.result = new PaneTestResultLabel;
    // Reads the tier at the click, so unsaved edits are what gets tested.
    connect(rows.test, &QPushButton::clicked, this, [model, which] { model->test(model->tier(which)); });

    auto *priorityLabel = PaneStyle::captionLabel(priority);
    Column column { Row { Stretch(), priorityLabel }, rows.picker, rows.key,
        aiTierForm(ShownText::ours(tr("Base URL")), rows.baseURL),
        Row { rows.test, rows.result, Stretch() } };
    // Added before Group takes the column, as the section's last row; the primary and fallback
    // pass null.
    if (extra)
        column.layout()->addWidget(extra);
    rows.section = Group { ShownText::ours(tr("%1 provider").arg(label)), column }.widget();
    rows.section->setAccessibleName(label);
    return rows.section;
}

QPushButton *AIProvidersPane::saveButton() const
{
    return m_actions->saveButton();
}

void AIProvidersPane::refresh()
{
    const AIProvidersModel &model = *m_model;
    const std::optional<bool> available = model.available();
    // An empty optional equals neither true nor false, so with no status both icons hide and the
    // text is a dash.
    m_statusIcons[0]->setVisible(available == true);
    m_statusIcons[1]->setVisible(available == false);
    m_statusText->setText(!available ? QStringLiteral("\u2014")
            : *available             ? tr("Available")
                                     : tr("No working provider"));
    aiTint(m_statusText,
        !available       ? NamedColor::Secondary
            : *available ? NamedColor::Green
                         : NamedColor::Orange);
    m_spent->setText(AIFormat::usd(model.totalCost()));
    // Hides the whole form row, so an unknown spend isn't shown as an amount.
    PaneStyle::setRowShown(m_spent, model.totalCost().has_value());

    // Covers the tertiary even while it is hidden, so its rows are already right when it is added.
    for (const Tier which : { Tier::Primary, Tier::Fallback, Tier::Tertiary }) {
        const AIProviderTier &tier = model.tier(which);
        TierRows &rows = m_tiers.at(size_t(which));
        rows.key->setVisible(tier.needsKey());
        rows.key->setDetail(tier.keyDetail());
        // Only a hint: the field itself stays empty, and the tier's body() then sends no baseUrl.
        rows.baseURL->setPlaceholderText(
            tier.provider == u"ollama" ? QStringLiteral("http://localhost:11434") : tr("Default"));
        const auto result = model.testResult(tier.label);
        rows.result->setResult(result);
        // Off only while this tier's own test runs. The outcome emits changed(), which leads back
        // here and turns the button on again.
        rows.test->setEnabled(!(result && result->kind == PaneTestResult::Kind::Testing));
    }
    // The section and the add row are opposites, so exactly one of them is offered.
    m_tiers.at(size_t(Tier::Tertiary)).section->setVisible(model.hasTertiary());
    m_addBox->setVisible(!model.hasTertiary());
    PaneStyle::setRowShown(m_cacheTTL, model.cacheEnabled());

    // save() runs the same check in the model, so blocking a bad form doesn't rest on the button
    // alone.
    const auto problem = model.validation();
    m_validation->setText(problem.value_or(QString()));
    m_validation->setVisible(problem.has_value());
    m_actions->setSaveDisabled(problem.has_value());
}

} // namespace Pelorin

#include "moc_AIProvidersPane.cpp"
