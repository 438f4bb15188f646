#pragma once
// The gate around a runner-backed settings pane. It shows the runner-down view while the runner is
// not running, the signed-out view while the account is not signed in, a spinner while the pane
// first loads, the pane's content under its banners once loaded, or "Couldn't load" with Try Again;
// the error banner's Retry after a failed or partly read reload loads again as Try Again does.
// It runs the pane's load when first shown and again whenever the runner comes up, the user signs
// in or the port changes (never on a timer); a new key cancels the load in flight, and so does
// closing the pane. The content is built once and kept, so a reload shows the earlier values.
//
// Every runner-backed pane holds its edit with the edit guard through its gate, for the gate's
// life: edited while Save would send something other than what was read (PaneState::track), or,
// in a pane that tracks nothing, once the user typed into one of its fields since it loaded or an
// action of it succeeded.
// Every way out that drops the pane (another pane or tab, the runner's restart) asks first.
#include "Panes/RunnerPaneModel.h"
#include "Shared/Cancellation.h"
#include "Shared/TaskRunner.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace Pelorin {

class AppModel;
class FieldEdits;
class PaneState;

class RunnerPane : public QWidget
{
    Q_OBJECT
public:
    // As a rule `[this](CancellationToken c) { return m_state->load(operation, c); }`; none: the
    // pane has nothing to load.
    using LoadAction = std::function<QCoro::Task<>(CancellationToken cancel)>;

    RunnerPane(
        AppModel &model, PaneState &state, LoadAction load, QWidget *content, QWidget *parent = nullptr);

    RunnerPaneModel::Presentation presentation() const { return m_presentation; }
    QWidget *content() const { return m_content; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *tryAgainButton() const { return m_tryAgain; }
    QLabel *failureText() const { return m_failure; }
    QPushButton *signInButton() const { return m_signIn; }
    // Whether `widget` shows in the settings' own window, not in a page of the main window.
    static bool inSettingsWindow(const QWidget *widget);
    // Whether the pane holds an unsaved edit.
    bool isEdited() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void update();
    void restartLoad();
    bool keepsEdit() const;
    QCoro::Task<> loadIfReady(CancellationToken cancel);

    AppModel &m_model;
    PaneState &m_state;
    LoadAction m_load;
    QWidget *m_content;
    QStackedLayout *m_stack;
    QWidget *m_pages[5] = {};
    QPushButton *m_start = nullptr;
    QPushButton *m_tryAgain = nullptr;
    QLabel *m_failure = nullptr;
    QPushButton *m_signIn = nullptr;
    QLabel *m_signedOutText = nullptr;
    RunnerPaneModel::Presentation m_presentation = RunnerPaneModel::Presentation::RunnerDown;
    QString m_key;
    bool m_started = false;
    bool m_editLetGo = false; // the user let the pane's edit go with a way out of the runner's places
    TaskRunner m_task; // the keyed load
    FieldEdits *m_fields = nullptr;
};

} // namespace Pelorin
