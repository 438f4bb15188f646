/*
 * Draws the agent rules as one section per category under the enforcement switch. The constructor
 * builds the lasting frame and its sections; rebuild empties and refills the sections whenever the
 * model signals a change, so rows live from one change to the next. Clicks go to the model, some
 * by way of the editor or the delete confirmation, and their effect comes back through the same
 * signal. Since rows are short-lived, their handlers hold copies of the rule and not references to
 * it.
 */
#include "Settings/AI/AgentRulesPane.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AIAgentRuleEditor.h"
#include "Settings/AI/AISafetyStyle.h"
#include "Settings/AI/AIShared.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/Pointer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

AgentRulesPane::AgentRulesPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new AgentRulesModel(app, this))
    , m_global(new QCheckBox(tr("Enforce agent rules")))
    , m_footer(PaneStyle::captionLabel(ShownText()))
{
    AgentRulesModel *model = m_model;
    m_global->setObjectName(QStringLiteral("enforce"));
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setWordWrap(true);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(Column { spacing(4), m_global, m_footer }.emerge());
    for (const AIAgentRule::Category category : AIAgentRule::allCategories()) {
        auto *icon = PaneStyle::symbolLabel(AIAgentRule::symbol(category), NamedColor::Secondary);
        auto *title = PaneStyle::plainLabel(ShownText::ours(AIAgentRule::title(category)));
        AISafetyStyle::setMedium(title);
        auto *add = new QPushButton(tr("Add…"));
        add->setObjectName(AIAgentRule::rawValue(category));
        add->setFlat(true);
        setPointer(add);
        connect(
            add, &QPushButton::clicked, this, [this, category] { openEditor(AIAgentRule::make(category)); });
        auto *rows = new QWidget;
        // Shares its object name with the section's Add button, so a lookup by name has to give
        // the type as well.
        rows->setObjectName(AIAgentRule::rawValue(category));
        auto *rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(0, 0, 0, 0);
        rowsLayout->setSpacing(8);
        m_add.append(add);
        // Appended in the order of allCategories, while rebuild picks a section by int(category).
        // The two agree as long as that list follows the enum's values from 0 up.
        m_sections.append(rows);
        column->addWidget(
            Column { spacing(6), Row { spacing(6), icon, title, Stretch(), add }, rows }.emerge());
    }
    auto *content = new QWidget;
    PaneStyle::attachForm(content, Column { column });
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    // The signal is clicked, not toggled, so setChecked here and in rebuild sends no request. The
    // box has already flipped when this runs: with rules enforced, a click brings on = false, the
    // box goes back to checked, and the model is asked to turn the rules off.
    connect(m_global, &QCheckBox::clicked, this, [this](bool on) {
        m_global->setChecked(m_model->globalEnabled()); // moves only with the runner's answer
        m_model->setGlobal(on);
    });
    connect(model, &AgentRulesModel::changed, this, &AgentRulesPane::rebuild);
    // The model has not signalled yet, so the first rows, hints and footer text are put in by
    // hand.
    rebuild();
}

void AgentRulesPane::openEditor(const AIAgentRule &rule)
{
    // One editor at a time: opening another rule closes the one still showing.
    if (m_editor)
        m_editor->close();
    QPointer<AgentRulesModel> model(m_model);
    m_editor = new AIAgentRuleEditor(
        rule,
        [model](AIAgentRule edited) -> QCoro::Task<std::optional<ShownText>> {
            // With the model gone, a task that ends at once with no text goes back, which the
            // editor reads as a stored rule. The outer lambda is deliberately a plain function: as
            // a coroutine it would use its captures through the closure, which may be gone on
            // resuming. The inner one captures nothing, and save keeps its argument in its own
            // frame.
            if (!model)
                return []() -> QCoro::Task<std::optional<ShownText>> { co_return std::nullopt; }();
            return model->save(std::move(edited));
        },
        this);
    m_editor->open();
}

void AgentRulesPane::confirmDelete(const AIAgentRule &rule)
{
    // The answer comes after this function has returned, so the rule is copied and the model held
    // by a guarded pointer.
    QPointer<AgentRulesModel> model(m_model);
    aiConfirmDelete(this, AgentRulesModel::deleteTitle(rule), ShownText::ours(tr("This can\'t be undone.")),
        [model, rule] {
            if (model)
                model->remove(rule);
        });
}

// Built anew for each request, so whether a flip is running is asked when the menu opens. The
// caller sees to its deletion.
QMenu *AgentRulesPane::rowMenu(const AIAgentRule &rule)
{
    auto *menu = new QMenu(this);
    connect(menu->addAction(tr("Edit…")), &QAction::triggered, this, [this, rule] { openEditor(rule); });
    QAction *flip = menu->addAction(rule.enabled ? tr("Disable") : tr("Enable"));
    flip->setEnabled(!m_model->isFlipping(rule)); // a second flip would undo the first
    connect(flip, &QAction::triggered, m_model, [model = m_model, rule] { model->toggle(rule); });
    menu->addSeparator();
    connect(menu->addAction(tr("Delete")), &QAction::triggered, this, [this, rule] { confirmDelete(rule); });
    return menu;
}

QWidget *AgentRulesPane::row(const AIAgentRule &rule)
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("rule"));
    auto *toggle = new QCheckBox;
    toggle->setObjectName(QStringLiteral("switch"));
    toggle->setAccessibleName(rule.name.shown());
    toggle->setChecked(rule.enabled);
    toggle->setEnabled(!m_model->isFlipping(rule));
    // Ends in an ellipsis when short of room, the whole name its tooltip: a long name never
    // widens the pane.
    auto *name = new ElidedLabel(rule.name.shown());
    name->setObjectName(QStringLiteral("name"));
    AISafetyStyle::setMedium(name);
    if (!rule.enabled)
        AISafetyStyle::setTint(name, NamedColor::Secondary);
    auto *summary = PaneStyle::captionLabel(rule.summary());
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    PaneStyle::limitLines(summary, 2);
    auto *edit = new QPushButton(tr("Edit"));
    edit->setFlat(true);
    setPointer(edit);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toggle);
    layout->addWidget(Column { spacing(2), name, summary }.emerge(), 1); // the summary takes the width
    layout->addWidget(edit);
    // The rule is captured by value because the list rebuild iterates over is local to it and gone
    // by the time of a click. The click moves the box at once; when the model reports the request
    // as running, the row is rebuilt from the model's value with its switch disabled.
    connect(toggle, &QCheckBox::clicked, m_model, [model = m_model, rule] { model->toggle(rule); });
    connect(edit, &QPushButton::clicked, this, [this, rule] { openEditor(rule); });
    line->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(line, &QWidget::customContextMenuRequested, this, [this, line, rule](const QPoint &at) {
        QMenu *menu = rowMenu(rule);
        // popup returns at once, so the menu cannot be deleted after the call and deletes itself
        // on closing. The position arrives in the row's coordinates and is mapped to the screen's.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(line->mapToGlobal(at));
    });
    return line;
}

void AgentRulesPane::rebuild()
{
    const bool on = m_model->globalEnabled();
    m_global->setChecked(on);
    m_footer->setText(on
            ? tr("Every mouse, keyboard, terminal and app action from the agent or an MCP client is "
                 "checked against these rules. Terminal commands and macros always ask first unless "
                 "an action rule allows them.")
            : tr("Rules are off. The agent and MCP clients can act on anything the Accessibility "
                 "permission allows."));
    AISafetyStyle::setTint(m_footer, on ? NamedColor::Secondary : NamedColor::Orange);
    for (const AIAgentRule::Category category : AIAgentRule::allCategories()) {
        QWidget *rows = m_sections.at(int(category));
        // Later, not now: a row's switch may be the sender of the change that brought us here.
        while (QLayoutItem *item = rows->layout()->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                // Taking the item out of the layout leaves the widget a visible child of the
                // section. Hidden now, it does not show among the new rows until the event loop
                // deletes it.
                widget->hide();
                widget->deleteLater();
            }
            // The item is no QObject and sends no signals, so it can go at once.
            delete item;
        }
        const QList<AIAgentRule> rules = m_model->rules(category);
        // A category without rules shows its hint instead of an empty gap. The hint sits in the
        // same layout as the rows, so the next rebuild clears it like them.
        if (rules.isEmpty()) {
            auto *hint = PaneStyle::secondaryLabel(ShownText::ours(AIAgentRule::hint(category)));
            hint->setObjectName(QStringLiteral("hint"));
            hint->setWordWrap(true);
            rows->layout()->addWidget(hint);
        }
        for (const AIAgentRule &rule : rules)
            rows->layout()->addWidget(row(rule));
    }
}

} // namespace Pelorin

#include "moc_AgentRulesPane.cpp"
