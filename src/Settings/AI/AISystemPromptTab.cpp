/*
 * Puts the system prompt's form on screen and keeps it in step with its model. User input goes to
 * the model's setters, the model's changed() runs refresh(), and refresh() writes the model's
 * state back into the widgets. To keep that circle from feeding itself, the target boxes report
 * only clicks and the editor's signals are blocked while refresh() fills it.
 */
#include "Settings/AI/AISystemPromptTab.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneActions.h"
#include "Panes/PaneBinding.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AISystemPromptModel.h"
#include "Shared/Outside.h"
#include "Widgets/Layout.h"
#include "Widgets/StoredTextEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

AISystemPromptTab::AISystemPromptTab(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new AISystemPromptModel(app, this))
    , m_enabled(new QCheckBox(tr("Prepend a system prompt to AI calls")))
    , m_prompt(new QPlainTextEdit)
    , m_count(PaneStyle::captionLabel(ShownText()))
    , m_hint(PaneStyle::secondaryLabel(ShownText::ours(tr("Choose where it applies."))))
{
    AISystemPromptModel *model = m_model;
    bindTo(m_enabled,
        PaneValue<bool>::member(model, &AISystemPromptModel::enabled, &AISystemPromptModel::setEnabled,
            &AISystemPromptModel::changed));
    m_enabled->setObjectName(QStringLiteral("enabled"));
    m_prompt->setObjectName(QStringLiteral("prompt"));
    m_prompt->setAccessibleName(tr("System prompt"));
    m_prompt->setFont(PaneStyle::monospaced());
    m_prompt->setMinimumHeight(180);
    m_count->setObjectName(QStringLiteral("count"));
    m_hint->setObjectName(QStringLiteral("hint"));
    // Needed before refresh() below, which sets the save button's state through it.
    m_actions = PaneActions::forState(
        model->state(), [model] { model->save(); }, m_hint);

    auto *targets = new QVBoxLayout;
    targets->setContentsMargins(0, 0, 0, 0);
    // refresh() pairs each box with a target by index, so this loop must append one box per
    // target.
    for (const AISystemPromptModel::Target &target : AISystemPromptModel::targets()) {
        auto *toggle = new QCheckBox(target.label);
        toggle->setObjectName(target.id);
        // clicked() comes from the user alone; setChecked() in refresh() does not send it, where
        // toggled() would come back as an edit.
        connect(toggle, &QCheckBox::clicked, model,
            [model, id = target.id](bool on) { model->setTarget(id, on); });
        m_targets.append(toggle);
        targets->addWidget(toggle);
    }

    auto *content = new QWidget;
    PaneStyle::attachForm(content,
        Column { Group { ShownText(), Column { m_enabled, m_prompt, m_count } },
            Group { ShownText::ours(tr("Apply to")), Column { targets } }, m_actions });
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    connect(m_prompt, &QPlainTextEdit::textChanged, model, [this] {
        if (m_prompt->isReadOnly()) // a prompt too long to edit here stays as stored
            return;
        // Set before the model, whose changed() runs refresh() at once: with the texts already
        // equal, the editor is not refilled under the cursor on each key press.
        m_promptShown = storedTextOf(m_prompt);
        m_model->setPrompt(m_promptShown);
    });
    connect(model, &AISystemPromptModel::changed, this, &AISystemPromptTab::refresh);
    refresh();
}

void AISystemPromptTab::refresh()
{
    const AISystemPromptModel &model = *m_model;
    if (model.prompt() != m_promptShown) {
        // Without this a loaded prompt would come back through textChanged as an edit.
        const QSignalBlocker block(m_prompt);
        m_promptShown = model.prompt();
        setStoredText(m_prompt, Outside(m_promptShown));
    }
    // Switching the prompt off greys the editor but keeps its text, which save() still sends.
    m_prompt->setEnabled(model.enabled());
    m_count->setText(model.countText());
    for (qsizetype i = 0; i < m_targets.size(); ++i) {
        const QString &id = AISystemPromptModel::targets().at(i).id;
        m_targets.at(i)->setChecked(model.isOn(id));
        m_targets.at(i)->setEnabled(model.isTargetEnabled(id));
    }
    const auto hint = model.hint();
    m_hint->setVisible(hint.has_value());
    m_actions->setSaveDisabled(hint.has_value());
}

} // namespace Pelorin

#include "moc_AISystemPromptTab.cpp"
