#pragma once
// The Commands page's detail pane: one command in full (header with the Enabled switch and Edit…,
// description, instruction with Copy, parameters, loop settings) and its executions, one of which
// can be open to show its values, passes, error and result.
//
// The page hands in the command and its executions by value and gets the user's intents back
// through `onEdit` and `onToggle`; the switch shows the handed-in value until new values come. The
// only own state is which execution is open; it stays while the pane does, whatever command comes
// next. The pane rebuilds only when the values it shows change (a running execution's duration
// advances then).
#include "Commands/CommandRecords.h"

#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QPushButton;
class QScrollArea;

namespace Pelorin {

class Clock;

class CommandDetail : public QWidget
{
    Q_OBJECT
public:
    explicit CommandDetail(Clock &clock, QWidget *parent = nullptr);

    // `executionsError`: why the executions couldn't be read, said in their card in place of
    // "Not run yet".
    void setContent(const RunnerCommand &command, const QList<CommandExecution> &executions,
        const std::optional<ShownText> &executionsError = std::nullopt);

    std::function<void()> onEdit;
    std::function<void()> onToggle;

    const std::optional<QString> &expanded() const { return m_expanded; }
    // Presses an execution's header.
    void toggle(const QString &executionId);

    QCheckBox *enabledSwitch() const { return m_enabled; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *copyButton() const { return m_copy; }
    // The execution headers, in order, named by their execution ids.
    QList<QAbstractButton *> executionHeaders() const;

private:
    void rebuild();
    QWidget *header();
    QWidget *parametersCard();
    QWidget *loopCard();
    QWidget *executionsCard();
    QWidget *executionBlock(const CommandExecution &execution, const QDateTime &now);
    QWidget *executionDetails(const CommandExecution &execution);

    Clock &m_clock;
    RunnerCommand m_command;
    QList<CommandExecution> m_executions;
    std::optional<ShownText> m_executionsError;
    std::optional<QString> m_expanded;
    bool m_hasContent = false;
    QScrollArea *m_scroll;
    QCheckBox *m_enabled = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_copy = nullptr;
};

} // namespace Pelorin
