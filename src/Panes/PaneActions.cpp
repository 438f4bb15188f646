/*
 * Keeps a save button in step with three independent flags: saving, disabled and blocked. Each
 * setter stores its flag and calls update(), which derives the text, spinner and enabled state
 * from all three, so the setters may be called in any order. forState() feeds two of the flags
 * from a PaneState and leaves setSaveDisabled() to the pane.
 */
#include "Panes/PaneActions.h"

#include "Panes/PaneState.h"
#include "Widgets/Layout.h"
#include "Widgets/LoadingOverlay.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace Pelorin {

using namespace Layouting;

PaneActions::PaneActions(const QString &saveTitle, QWidget *extra, QWidget *parent)
    : QWidget(parent)
    , m_title(saveTitle)
    , m_button(new QPushButton(saveTitle, this))
    , m_spinner(new BusyIndicator(14, m_button))
{
    m_button->setDefault(true);
    // Taken while the title is still set: update() empties the text during a save, and without
    // this minimum the button would shrink around the spinner.
    m_button->setMinimumWidth(std::max(40, m_button->sizeHint().width()));
    auto *inside = new QHBoxLayout(m_button);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_spinner->hide();
    connect(m_button, &QPushButton::clicked, this, &PaneActions::saveRequested);
    update();
    Row { extra ? Item(extra) : Item(Stretch { 0 }), Stretch(), m_button }.attachTo(this);
}

PaneActions *PaneActions::forState(
    PaneState &state, std::function<void()> save, QWidget *extra, QWidget *parent)
{
    auto *actions = new PaneActions(tr("Save"), extra, parent);
    const auto follow = [actions, &state] {
        actions->setSaving(state.isBusy(PaneState::saveAction));
        actions->setSaveBlocked(!state.canSave());
    };
    // Applied once by hand, because the signals below report only later changes. `actions` is the
    // context of all three connections, so they end with it.
    follow();
    connect(&state, &PaneState::busyChanged, actions, follow);
    connect(&state, &PaneState::canSaveChanged, actions, follow);
    connect(actions, &PaneActions::saveRequested, actions, std::move(save));
    return actions;
}

void PaneActions::setSaving(bool saving)
{
    m_saving = saving;
    update();
}

void PaneActions::setSaveDisabled(bool disabled)
{
    m_disabled = disabled;
    update();
}

void PaneActions::setSaveBlocked(bool blocked)
{
    m_blocked = blocked;
    update();
}

void PaneActions::update()
{
    m_button->setText(m_saving ? QString() : m_title);
    m_button->setShortcut(QKeySequence::Save); // setText() replaces it with the text's mnemonic
    m_spinner->setVisible(m_saving);
    m_button->setEnabled(!m_saving && !m_disabled && !m_blocked);
}

} // namespace Pelorin

#include "moc_PaneActions.cpp"
