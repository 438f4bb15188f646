/*
 * Builds the form for the advanced AI options and keeps it in step with the model. Simple fields
 * are bound through pane values that read one member and write it back by way of setOptions(). The
 * prompt, the embedding provider and the split slider are wired by hand: their handlers change a
 * copy of the options, and refresh() brings them up to date on every change of the model. Because
 * the model signals synchronously, refresh() runs inside those handlers, so it blocks the signals
 * of each widget it writes to.
 */
#include "Settings/AI/AIAdvancedTab.h"

#include "AppModel/AppModel.h"
#include "Panes/IntField.h"
#include "Panes/PaneActions.h"
#include "Panes/PaneBinding.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Panes/SecretField.h"
#include "Settings/AI/AIAdvancedModel.h"
#include "Settings/AI/AIModelPicker.h"
#include "Shared/Outside.h"
#include "Widgets/Layout.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/StoredTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>

namespace Pelorin {

using namespace Layouting;

namespace {

// One member of the options record as a pane value.
template<typename T> PaneValue<T> aiAdvancedValue(AIAdvancedModel *model, T AIAdvancedOptions::*member)
{
    // The setter changes one member in a copy of the whole record and hands that to setOptions(),
    // which does the comparison and emits changed(). Each bound widget observes that same signal,
    // so it is notified of changes to other members too.
    return PaneValue<T>([model, member] { return model->options().*member; },
        [model, member](const T &value) {
            AIAdvancedOptions options = model->options();
            options.*member = value;
            model->setOptions(options);
        },
        [model](QObject *context, std::function<void()> onChange) {
            return QObject::connect(model, &AIAdvancedModel::changed, context, std::move(onChange));
        });
}

// A member the user types, edited as the characters stored.
PaneValue<QString> aiAdvancedText(AIAdvancedModel *model, Outside AIAdvancedOptions::*member)
{
    // Wraps the Outside value so that a line edit can work with a QString: wire() on the way out,
    // a new Outside on the way in. Observation passes through unchanged.
    const PaneValue<Outside> value = aiAdvancedValue(model, member);
    return PaneValue<QString>([value] { return value.get().wire(); },
        [value](const QString &text) { value.set(Outside(text)); },
        [value](QObject *context, std::function<void()> onChange) {
            return value.observe(context, std::move(onChange));
        });
}

PaneChoice<Outside> aiTierChoice(AIAdvancedModel *model, Outside AIAdvancedOptions::*member)
{
    return { aiAdvancedValue(model, member),
        { { Outside(QStringLiteral("primary")), QObject::tr("Primary") },
            { Outside(QStringLiteral("fallback")), QObject::tr("Fallback") },
            { Outside(QStringLiteral("tertiary")), QObject::tr("Tertiary") } } };
}

// The stored id comes first, then the label shown.
const std::pair<const char *, const char *> aiEmbedProviders[]
    = { { "openai", "OpenAI" }, { "gemini", "Gemini" }, { "ollama", "Ollama" } };

} // namespace

AIAdvancedTab::AIAdvancedTab(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new AIAdvancedModel(app, this))
    , m_reasoning(new SegmentedControl)
    , m_prompt(new QPlainTextEdit)
    , m_embedProvider(new QComboBox)
    , m_key(nullptr)
    , m_abRows(nullptr)
    , m_split(new QSlider(Qt::Horizontal))
    , m_splitText(PaneStyle::plainLabel(ShownText()))
    , m_problem(PaneStyle::captionLabel(ShownText()))
    , m_actions(nullptr)
{
    AIAdvancedModel *model = m_model;
    auto *streaming = bindTo(
        new QCheckBox(tr("Stream responses")), aiAdvancedValue(model, &AIAdvancedOptions::streaming));
    auto *structured = bindTo(
        new QCheckBox(tr("Structured output mode")), aiAdvancedValue(model, &AIAdvancedOptions::structured));
    bindTo(m_reasoning,
        PaneChoice<Outside> { aiAdvancedValue(model, &AIAdvancedOptions::reasoning),
            { { Outside(QStringLiteral("low")), tr("Low") },
                { Outside(QStringLiteral("medium")), tr("Medium") },
                { Outside(QStringLiteral("high")), tr("High") } } });
    // The field takes 1000 to 2000000 tokens, whereas decode() lets through any value an int can
    // hold.
    auto *budget = new IntField(ShownText::ours(tr("Context window budget")),
        aiAdvancedValue(model, &AIAdvancedOptions::contextBudget), 1000, 2000000,
        ShownText::ours(tr("tokens")));
    m_prompt->setObjectName(QStringLiteral("systemPrompt"));
    m_prompt->setFont(PaneStyle::monospaced());
    m_prompt->setMinimumHeight(90);
    auto *embedModel = bindTo(new QLineEdit, aiAdvancedText(model, &AIAdvancedOptions::embedModel));
    embedModel->setFont(PaneStyle::monospaced());
    // The setter is empty because whether a key is stored is known from the runner's record alone;
    // typing goes into embedKey through the other value.
    const PaneValue<bool> keySet([model] { return model->options().embedKeySet; }, [](const bool &) {},
        [model](QObject *context, std::function<void()> onChange) {
            return QObject::connect(model, &AIAdvancedModel::changed, context, std::move(onChange));
        });
    m_key = new SecretField(ShownText::ours(tr("API key")),
        ShownText::ours(tr("Leave empty to reuse the provider key.")), keySet,
        aiAdvancedValue(model, &AIAdvancedOptions::embedKey));
    auto *abEnabled = bindTo(new QCheckBox(tr("Split traffic between two providers")),
        aiAdvancedValue(model, &AIAdvancedOptions::abEnabled));
    auto *providerA = bindTo(new QComboBox, aiTierChoice(model, &AIAdvancedOptions::abA));
    auto *providerB = bindTo(new QComboBox, aiTierChoice(model, &AIAdvancedOptions::abB));
    m_split->setRange(0, 100);
    m_split->setSingleStep(5);
    m_split->setPageStep(5);
    m_split->setTickInterval(5);
    m_splitText->setFixedWidth(110);
    m_splitText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PaneStyle::useTabularDigits(m_splitText);
    m_problem->setObjectName(QStringLiteral("problem"));
    // The problem label is handed to the action row, while its text and visibility are set in
    // refresh().
    m_actions = PaneActions::forState(
        model->state(), [model] { model->save(); }, m_problem);

    Form abForm { aiRowLabel(ShownText::ours(tr("Provider A"))), providerA, Stretch(), br,
        aiRowLabel(ShownText::ours(tr("Provider B"))), providerB, Stretch(), br,
        aiRowLabel(ShownText::ours(tr("Split"))), m_split, m_splitText };
    // Turns the three rows into one widget, so that refresh() can show or hide them together.
    m_abRows = Column { abForm }.emerge();
    Form embedForm { aiRowLabel(ShownText::ours(tr("Provider"))), m_embedProvider, Stretch(), br,
        aiRowLabel(ShownText::ours(tr("Model"))), embedModel };
    static_cast<QFormLayout *>(embedForm.layout())->setHorizontalSpacing(12);
    static_cast<QFormLayout *>(abForm.layout())->setHorizontalSpacing(12);

    auto *content = new QWidget;
    PaneStyle::attachForm(content,
        Column { Group { ShownText::ours(tr("Generation")),
                     Form { streaming, br, structured, br, ShownText::ours(tr("Reasoning effort")),
                         m_reasoning, Stretch(), br, budget } },
            Group { ShownText::ours(tr("Default system prompt")),
                Column { m_prompt,
                    PaneStyle::captionLabel(
                        ShownText::ours(tr("Prepended to AI calls that don't set their own. Prompt Library "
                                           "\u203a System prompt overrides it when enabled."))) } },
            Group { ShownText::ours(tr("Embeddings")), Column { embedForm, m_key } },
            Group { ShownText::ours(tr("A/B routing")), Column { abEnabled, m_abRows } }, m_actions });
    // The pane receives the load as a function along with the state and the content. Every member
    // used by refresh() has to exist before the first call at the end of this constructor.
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] {
        if (m_prompt->isReadOnly()) // a prompt too long to edit here stays as stored
            return;
        AIAdvancedOptions options = m_model->options();
        // m_promptShown has to be set before setOptions(), which runs refresh() before it returns.
        // With the old text still there, refresh() would take the user's typing for an outside
        // change and write the editor anew, losing the cursor position.
        m_promptShown = storedTextOf(m_prompt);
        options.systemPrompt = Outside(m_promptShown);
        m_model->setOptions(options);
    });
    // activated() is emitted for a choice by the user, not when refresh() refills the list from
    // code.
    connect(m_embedProvider, &QComboBox::activated, this, [this](int index) {
        AIAdvancedOptions options = m_model->options();
        // The id is read from the item's data, so an entry added for an unlisted provider works
        // like the fixed ones.
        options.embedProvider = Outside(m_embedProvider->itemData(index).toString());
        m_model->setOptions(options);
    });
    connect(m_split, &QSlider::valueChanged, this, [this](int value) {
        AIAdvancedOptions options = m_model->options();
        // Rounds to the nearest multiple of 5 in whole numbers: 32 gives 34 / 5 * 5 = 30, 33 gives
        // 35 / 5 * 5 = 35, and 100 stays 100. refresh() then moves the handle to the rounded
        // value.
        options.abSplit = (value + 2) / 5 * 5; // steps of 5
        m_model->setOptions(options);
    });
    connect(model, &AIAdvancedModel::changed, this, &AIAdvancedTab::refresh);
    // Shows the default options right away, as no changed() has been emitted yet.
    refresh();
}

void AIAdvancedTab::refresh()
{
    const AIAdvancedOptions &options = m_model->options();
    // The editor is written only when the stored prompt differs from the one last shown, so
    // changes to other options leave its cursor and undo history alone.
    if (options.systemPrompt != m_promptShown) {
        const QSignalBlocker block(m_prompt);
        m_promptShown = options.systemPrompt.wire();
        setStoredText(m_prompt, options.systemPrompt);
    }
    {
        const QSignalBlocker block(m_embedProvider);
        m_embedProvider->clear();
        bool listed = false;
        for (const auto &[id, label] : aiEmbedProviders) {
            m_embedProvider->addItem(QString::fromUtf8(label), QString::fromUtf8(id));
            listed = listed || options.embedProvider == QString::fromUtf8(id);
        }
        // Without the extra entry findData() would return -1 and the box would show no selection.
        // A stored id of \"custom\", say, becomes a fourth item and is selected.
        if (!listed) // a provider of the runner's own shows as itself
            m_embedProvider->addItem(options.embedProvider.row(), options.embedProvider.wire());
        m_embedProvider->setCurrentIndex(m_embedProvider->findData(options.embedProvider.wire()));
    }
    // Only the visibility changes; a key already typed stays in the options.
    m_key->setVisible(options.embedProvider != u"ollama");
    m_abRows->setVisible(options.abEnabled);
    {
        const QSignalBlocker block(m_split);
        // With signals blocked, a loaded split of 33 stays 33 in the model; otherwise the handler
        // above would round it to 35 and mark an edit nobody made. The clamp keeps a stored value
        // outside the slider's range from reaching the cast.
        m_split->setValue(int(std::clamp(options.abSplit, 0.0, 100.0)));
    }
    m_splitText->setText(options.splitText());
    // One result drives the message, its visibility and the save button, so a disabled button
    // always comes with its reason.
    const auto problem = options.problem();
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
    m_actions->setSaveDisabled(problem.has_value());
}

} // namespace Pelorin

#include "moc_AIAdvancedTab.cpp"
