#pragma once
// The detail of one workflow run, as a full page (pushed by the Runs page, the workflows page or
// itself for a run it started) or embedded beside the Runs list. It owns its RunDetailModel, starts
// it when first shown and shows: a spinner until the run is known, "Couldn't load run" with Try
// Again when the first load fails, else the header and the selected tab's pane (made anew each time
// its tab is chosen, so it starts from its initial state, unless it was left holding an unsaved
// edit: then it is kept, hidden, with what was typed).
//
// The full page carries its own title row (the workflow, the run id, the actions and Refresh) and a
// page stack on which a run it starts is pushed; the embedded form leaves the title to the Runs page
// and puts the actions in its header. Ctrl+. stops an active run (not while an action runs); the
// full page's Refresh answers Ctrl+R. Main thread.
#include "RunDetail/RunDetailKit.h"
#include "RunDetail/RunDetailModel.h"
#include "RunDetail/RunRefreshPacer.h"
#include "Widgets/EditSheet.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QShortcut;
class QStackedWidget;
class QVBoxLayout;

namespace Pelorin {

class EmptyState;
class NavPath;
class NavStack;
class RefreshButton;
class RunDetailActionsBar;
class RunDetailHeader;

class RunDetailView : public QWidget
{
    Q_OBJECT
public:
    RunDetailView(RunDetailDependencies dependencies, RunDetailViewHooks hooks, QString runId, bool embedded,
        QWidget *parent = nullptr);
    ~RunDetailView() override;

    // What the application injects into the pages that show runs.
    static std::function<QWidget *(const QString &runId, bool embedded)> factory(
        RunDetailDependencies dependencies, RunDetailViewHooks hooks = {});

    RunDetailModel &model() const { return *m_model; }
    QLabel *titleLabel() const { return m_title; } // full page only
    QLabel *subtitleLabel() const { return m_subtitle; } // full page only
    RunDetailActionsBar *toolbarActions() const { return m_toolbarActions; } // full page only
    RefreshButton *refreshButton() const { return m_refresh; } // full page only
    RunDetailHeader *header() const { return m_header; }
    QStackedWidget *pages() const { return m_pages; } // spinner, failure, content
    QLabel *failureText() const { return m_failureText; }
    QPushButton *tryAgainButton() const { return m_tryAgain; }
    QWidget *pane() const { return m_pane; } // the selected tab's
    NavStack *stack() const { return m_stack; } // full page only

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildBody();
    QWidget *buildTopBar();
    QWidget *buildFailure();
    QWidget *makePane(RunDetailTab tab);
    QWidget *makePushedPage(const QString &runId);
    void scheduleSync();
    void sync();
    void syncPane();
    void syncNewRun();

    RunDetailDependencies m_deps;
    RunDetailViewHooks m_hooks;
    std::unique_ptr<RunDetailModel> m_model;
    std::unique_ptr<NavPath> m_path;
    NavStack *m_stack = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    RunDetailActionsBar *m_toolbarActions = nullptr;
    RefreshButton *m_refresh = nullptr;
    QStackedWidget *m_pages = nullptr;
    EmptyState *m_failure = nullptr;
    QLabel *m_failureText = nullptr;
    QPushButton *m_tryAgain = nullptr;
    RunDetailHeader *m_header = nullptr;
    QVBoxLayout *m_paneHost = nullptr;
    QWidget *m_pane = nullptr;
    std::optional<RunDetailTab> m_paneTab;
    KeptTabPanes m_keptPanes { this };
    bool m_started = false;
    RunRefreshPacer m_syncPacer { this, [this] { sync(); } };
};

} // namespace Pelorin
