/*
 * Builds the Execution & Safety form and binds its fields to one ExecutionModel. A field gets a
 * PaneValue that reads a member of the model's snapshot, writes it back through setValues and
 * listens to the model's changed signal, so the pane keeps no edited value itself. The same signal
 * drives refresh, which chooses between the safety fields and the line saying there is no
 * configuration, and opens or closes Save. Loading goes through the RunnerPane, saving through
 * PaneActions.
 */
#include "Settings/System/ExecutionPane.h"

#include "AppModel/AppModel.h"

#include "Panes/IntField.h"
#include "Panes/PaneActions.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/System/ExecutionModel.h"
#include "Settings/System/SysStringListEditor.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Layout.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace Pelorin {

using namespace Layouting;

namespace {

using ExecutionField = qint64 ExecutionModel::Snapshot::*;

// The field edits an int while the snapshot holds qint64, so a reading is clamped first:
// 3000000000 from the runner is handed on as 2147483647. Reading leaves the model's own number as
// it was.
PaneValue<int> executionInt(ExecutionModel *model, ExecutionField field)
{
    return PaneValue<int>(
        [model, field] { return int(std::clamp<qint64>(model->values().*field, INT_MIN, INT_MAX)); },
        [model, field](const int &value) {
            // setValues takes a whole snapshot, so the current one is copied and one member
            // changed; edits made in the other fields are carried along.
            auto values = model->values();
            values.*field = value;
            model->setValues(values);
        },
        [model](QObject *context, std::function<void()> onChange) {
            // The connection ends with context. It fires for any change of the model, not only of
            // this field.
            return QObject::connect(model, &ExecutionModel::changed, context, std::move(onChange));
        });
}

// The list counterpart of executionInt, without a clamp: an edit hands over the full new list,
// which replaces the old one.
PaneValue<QList<Outside>> executionList(
    ExecutionModel *model, QList<Outside> ExecutionModel::Snapshot::*field)
{
    return PaneValue<QList<Outside>>([model, field] { return model->values().*field; },
        [model, field](const QList<Outside> &value) {
            auto values = model->values();
            values.*field = value;
            model->setValues(values);
        },
        [model](QObject *context, std::function<void()> onChange) {
            return QObject::connect(model, &ExecutionModel::changed, context, std::move(onChange));
        });
}

} // namespace

ExecutionPane::ExecutionPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new ExecutionModel(app, this))
    , m_safety(new QWidget)
    , m_noSafety(new EmptyLine(ShownText::ours(
          tr("No safety configuration on this runner yet. Save AI provider settings first to create one."))))
{
    ExecutionModel *model = m_model;
    using Snapshot = ExecutionModel::Snapshot;
    m_runs
        = new IntField(ShownText::ours(tr("Concurrent runs")), executionInt(model, &Snapshot::runs), 1, 20);
    m_timeout = new IntField(ShownText::ours(tr("Confirmation timeout")),
        executionInt(model, &Snapshot::timeout), 5, 3600, ShownText::ours(tr("seconds")));
    m_rate = new IntField(
        ShownText::ours(tr("Max actions per minute")), executionInt(model, &Snapshot::rate), 1, 3600);
    m_blocked = new SysStringListEditor(ShownText::ours(tr("Blocked domains")),
        ShownText::ours(tr("Browser automation can't visit these.")), QStringLiteral("example.com"),
        executionList(model, &Snapshot::blocked));
    m_confirm = new SysStringListEditor(ShownText::ours(tr("Require confirmation for")),
        ShownText::ours(tr("Navigating to these domains asks you first.")), QStringLiteral("example.com"),
        executionList(model, &Snapshot::confirm));
    // An entry typed and not added yet is the user's too: leaving it asks.
    model->state().trackEdited([blocked = QPointer(m_blocked), confirm = QPointer(m_confirm)] {
        // A QPointer turns null when its editor is destroyed; an editor that is gone counts as
        // having no draft.
        return (blocked && blocked->hasDraft()) || (confirm && confirm->hasDraft());
    });
    m_noSafety->setWordWrap(true);
    // One parent for the four safety fields lets refresh show or hide them together.
    Column { m_timeout, m_rate, m_blocked, m_confirm, spacing(10), margins(0) }.attachTo(m_safety);
    m_actions = PaneActions::forState(model->state(), [model] { model->save(); });

    auto *content = new QWidget;
    PaneStyle::attachForm(content,
        Column { Group { ShownText::ours(tr("Execution")),
                     Column { m_runs,
                         PaneStyle::captionLabel(
                             ShownText::ours(tr("How many workflow runs may execute at the same time (1–20). "
                                                "Extra runs wait in the queue."))) } },
            Group { ShownText::ours(tr("Safety")),
                Column { m_safety, m_noSafety,
                    PaneStyle::captionLabel(
                        ShownText::ours(tr("Confirmations that time out are treated as denied."))) } },
            m_actions });

    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);
    connect(model, &ExecutionModel::changed, this, &ExecutionPane::refresh);
    // Sets the first state by hand, without waiting for a changed signal. It uses m_actions, so it
    // has to stay after the form is built.
    refresh();
}

QPushButton *ExecutionPane::saveButton() const
{
    return m_actions->saveButton();
}

// Safety keys not read: neither the fields nor the line shows. Read, but no configuration on the
// runner: only the line. Read and available: only the fields.
void ExecutionPane::refresh()
{
    m_safety->setVisible(m_model->safetyKnown() && m_model->safetyAvailable());
    m_noSafety->setVisible(m_model->safetyKnown() && !m_model->safetyAvailable());
    m_actions->setSaveDisabled(!m_model->hasChanges());
}

} // namespace Pelorin

#include "moc_ExecutionPane.cpp"
