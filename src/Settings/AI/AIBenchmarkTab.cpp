/*
 * Builds the benchmark form once, then redraws it from the model. Toggles, prompt field and button
 * write to the model; its changed() signal leads back to refresh(), which sets the toggles, the
 * button and the busy row and has rebuild() make the result rows anew. The provider id stored as a
 * toggle's object name ties that widget to the model's selection.
 */
#include "Settings/AI/AIBenchmarkTab.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AIBenchmarkModel.h"
#include "Settings/AI/AIProviderOption.h"
#include "Shared/OutsideText.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

AIBenchmarkTab::AIBenchmarkTab(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new AIBenchmarkModel(app, this))
    , m_prompt(new QLineEdit)
    , m_run(new QPushButton(tr("Run Benchmark")))
    , m_running(nullptr)
    , m_results(nullptr)
    , m_rows(new QVBoxLayout)
{
    AIBenchmarkModel *model = m_model;
    auto *toggles = new QVBoxLayout;
    toggles->setContentsMargins(0, 0, 0, 0);
    for (const AIProviderOption &option : AIProviderOption::all()) {
        auto *toggle = new QCheckBox(option.label);
        // refresh() reads this name back as the id to look up, so it must stay the option's id.
        toggle->setObjectName(option.id);
        // clicked() comes from user action and not from setChecked(), so refresh() can set the
        // boxes without writing back to the model. The id is copied into the lambda because it
        // outlives this loop step.
        connect(toggle, &QCheckBox::clicked, model,
            [model, id = option.id](bool on) { model->setSelected(id, on); });
        toggles->addWidget(toggle);
        m_toggles.append(toggle);
    }
    m_prompt->setObjectName(QStringLiteral("prompt"));
    // The field is filled here and not in refresh(), which leaves the cursor alone while the user
    // types.
    m_prompt->setText(model->prompt());
    m_running = Row { spacing(6), new BusyIndicator(16),
        PaneStyle::secondaryLabel(ShownText::ours(tr("Calling providers\u2026 up to a minute."))), Stretch() }
                    .emerge();
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);
    m_results = Group { ShownText::ours(tr("Results")), Column { m_rows } }.widget();

    auto *content = new QWidget;
    PaneStyle::attachForm(content,
        Column { Group { ShownText::ours(tr("Providers")),
                     Column { toggles, PaneStyle::plainLabel(ShownText::ours(tr("Prompt"))), m_prompt,
                         Row { m_run, Stretch() }, m_running,
                         PaneStyle::captionLabel(ShownText::ours(
                             tr("Uses the keys saved in AI Providers (primary or fallback) and a "
                                "small model per provider. Each call costs a fraction of a cent."))) } },
            m_results });
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    // textEdited() fires for typing and not for setText(), so filling the field doesn't come back
    // as an edit.
    connect(m_prompt, &QLineEdit::textEdited, model, &AIBenchmarkModel::setPrompt);
    connect(m_run, &QPushButton::clicked, model, &AIBenchmarkModel::run);
    connect(model, &AIBenchmarkModel::changed, this, &AIBenchmarkTab::refresh);
    // The model's starting values sent no signal, so this first call checks the boxes selected by
    // default and hides the busy row and the empty results.
    refresh();
}

void AIBenchmarkTab::refresh()
{
    for (QCheckBox *toggle : std::as_const(m_toggles))
        toggle->setChecked(m_model->isSelected(toggle->objectName()));
    m_run->setEnabled(m_model->canRun());
    // The key must equal the one the model's run() starts its work under, or the row would never
    // show.
    m_running->setVisible(m_model->state().isBusy(QStringLiteral("bench")));
    rebuild();
}

// Runs on each change of the model, even a typed letter in the prompt, so rows must keep no state
// of their own.
void AIBenchmarkTab::rebuild()
{
    // takeAt() returns null once the layout is empty, which ends the loop. A layout item doesn't
    // own its widget, so both are deleted, the widget first because it is reached through the
    // item.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_results->setVisible(!m_model->results().isEmpty());
    for (const AIBenchmarkResult &result : m_model->results()) {
        // The runner's texts end in an ellipsis or wrap a bounded start: none widens the tab.
        auto *name = new ElidedLabel(result.name());
        QFont medium = name->font();
        medium.setWeight(QFont::Medium);
        name->setFont(medium);
        auto *modelLabel = new ElidedLabel(result.model.shown(OutsideText::shownLimit, 1));
        modelLabel->setFont(PaneStyle::monospaced(0.85));
        modelLabel->setForegroundRole(QPalette::PlaceholderText);
        auto *first = Row { spacing(8), name, modelLabel, Stretch() }.emerge();
        QWidget *second = nullptr;
        // Tests whether an error is present, not its text: an empty error still gives the red row,
        // and that row shows neither figures nor snippet.
        if (result.error) {
            auto *text = PaneStyle::captionLabel(result.error->wrapped());
            text->setObjectName(QStringLiteral("error"));
            QPalette red = text->palette();
            red.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
            text->setPalette(red);
            text->setWordWrap(true);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // Keeps one long error from pushing the other providers' rows out of sight.
            PaneStyle::limitLines(text, 3);
            second = Row { spacing(4),
                PaneStyle::symbolLabel(QStringLiteral("xmark.octagon.fill"), NamedColor::Red, 12), text }
                         .emerge();
        } else {
            auto *figures = PaneStyle::plainLabel(ShownText::ours(result.figures()));
            figures->setObjectName(QStringLiteral("figures"));
            PaneStyle::useTabularDigits(figures);
            // Added after the row's stretch, which pushes the figures to the right edge, away from
            // the name and model.
            first->layout()->addWidget(figures);
            auto *snippet = PaneStyle::captionLabel(result.outputSnippet.wrapped());
            snippet->setWordWrap(true);
            snippet->setTextInteractionFlags(Qt::TextSelectableByMouse);
            second = snippet;
        }
        // Wraps both lines in one widget, so the clearing loop above removes a whole entry by
        // deleting a single widget.
        auto *entry = Column { spacing(4), first, second }.emerge();
        entry->setObjectName(QStringLiteral("result"));
        m_rows->addWidget(entry);
    }
}

} // namespace Pelorin

#include "moc_AIBenchmarkTab.cpp"
