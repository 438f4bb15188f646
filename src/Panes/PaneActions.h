#pragma once
// A pane's save row: an optional extra widget at the leading end, then the save button, which
// answers Ctrl+S, shows a spinner while saving and is disabled while saving or disabled.
#include <QWidget>
#include <functional>

class QPushButton;

namespace Pelorin {

class BusyIndicator;
class PaneState;

class PaneActions : public QWidget
{
    Q_OBJECT
public:
    PaneActions(const QString &saveTitle, QWidget *extra = nullptr, QWidget *parent = nullptr);
    // The usual wiring: "Save", saving while `state` runs "save", off while the state could not read
    // its settings (PaneState::canSave), and `save` on a press.
    static PaneActions *forState(
        PaneState &state, std::function<void()> save, QWidget *extra = nullptr, QWidget *parent = nullptr);

    void setSaving(bool saving);
    void setSaveDisabled(bool disabled);
    // Off whatever setSaveDisabled() says: the pane's settings are unread.
    void setSaveBlocked(bool blocked);
    QPushButton *saveButton() const { return m_button; }

Q_SIGNALS:
    void saveRequested();

private:
    void update();

    QString m_title;
    QPushButton *m_button;
    BusyIndicator *m_spinner;
    bool m_saving = false;
    bool m_disabled = false;
    bool m_blocked = false;
};

} // namespace Pelorin
