#pragma once
// The Runs page: the filter bar, the message line, the runs as a table, a table beside the selected
// run's detail, or a board, and the pager, under a header row with the subtitle, the search field,
// the view picker, the Actions menu and Refresh; pages pushed over it (a run, a comparison, a
// workflow's analytics) come from its model's path. A thin view over RunsHistoryModel: it starts
// no request itself. Views of other pages come through the factories the application injects.
#include "Runs/RunsHistoryModel.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;

namespace Pelorin {

class ErrorBanner;
class LoadingOverlay;
class NavStack;
class RefreshButton;
class RunsKanbanBoard;
class RunsTableView;
class SegmentedControl;

struct RunsPageFactories
{
    // The detail of one run: pushed as a page (embedded false) or beside the list (true).
    std::function<QWidget *(const QString &runId, bool embedded)> runDetail;
    // The analytics of one workflow; `openRun` pushes a run over it.
    std::function<QWidget *(
        const QString &workflowId, const Outside &name, std::function<void(QString)> openRun)>
        analytics;
};

class RunsHistoryView : public QWidget
{
    Q_OBJECT
public:
    RunsHistoryView(RunsHistoryModel &model, RunsPageFactories factories, QWidget *parent = nullptr);
    ~RunsHistoryView() override;
    // The page as the root view makes it: a model of its own over the application's runner link,
    // events and defaults, with the system's save panel and clipboard.
    static RunsHistoryView *make(WFRunnerLink runner, EventStream &events, UserDefaults &defaults,
        RunsPageFactories factories, QWidget *parent = nullptr);

    RunsHistoryModel &model() const { return m_model; }
    NavStack *stack() const { return m_stack; }
    RunsTableView *table() const { return m_table; }
    LoadingOverlay *overlay() const { return m_overlay; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QLineEdit *searchField() const { return m_search; }
    SegmentedControl *modePicker() const { return m_mode; }
    QToolButton *actionsButton() const { return m_actions; }
    QComboBox *statusPicker() const { return m_status; }
    QComboBox *workflowPicker() const { return m_workflow; }
    QCheckBox *datesBox() const { return m_dates; }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }
    QPushButton *clearFiltersButton() const { return m_clear; }
    QWidget *messageLine() const { return m_messageLine; }
    QLabel *messageText() const { return m_messageText; }
    ErrorBanner *reloadError() const { return m_reloadError; }
    QLabel *selectedLabel() const { return m_selected; }
    QPushButton *compareButton() const { return m_compare; }
    QLabel *rangeLabel() const { return m_range; }
    QLabel *pageLabel() const { return m_page; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QWidget *detailPane() const { return m_detail; }
    RunsKanbanBoard *board() const { return m_board; }
    // The open sheets, if any.
    QDialog *bulkDeleteSheet() const { return m_bulkSheet; }
    QDialog *tagSheet() const { return m_tagSheetView; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildContent();
    QWidget *buildHeader();
    QWidget *buildFilterBar();
    QWidget *buildMessageLine();
    QWidget *buildBody();
    QWidget *buildPager();
    QWidget *pageFor(const QVariant &route);
    QWidget *makeComparePage(const QStringList &runIds);
    void showRowMenu(const QPoint &pos);
    void syncQuery();
    void syncWorkflows();
    void syncDates();
    void syncMessage();
    void syncPager();
    void syncMode();
    void syncDetail();
    void syncBoard();
    void syncOverlay();
    void syncSheets();

    RunsHistoryModel &m_model;
    RunsPageFactories m_factories;
    NavStack *m_stack = nullptr;
    QLabel *m_subtitle = nullptr;
    QLineEdit *m_search = nullptr;
    SegmentedControl *m_mode = nullptr;
    QToolButton *m_actions = nullptr;
    RefreshButton *m_refresh = nullptr;
    QComboBox *m_status = nullptr;
    QComboBox *m_workflow = nullptr;
    QCheckBox *m_dates = nullptr;
    QDateEdit *m_from = nullptr;
    QLabel *m_dash = nullptr;
    QDateEdit *m_to = nullptr;
    QPushButton *m_clear = nullptr;
    QWidget *m_messageLine = nullptr;
    QLabel *m_messageIcon = nullptr;
    QLabel *m_messageText = nullptr;
    ErrorBanner *m_reloadError = nullptr;
    QStackedWidget *m_body = nullptr;
    QSplitter *m_split = nullptr;
    RunsTableView *m_table = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    QWidget *m_detail = nullptr;
    QWidget *m_detailContent = nullptr;
    QString m_detailId;
    RunsKanbanBoard *m_board = nullptr;
    QLabel *m_selected = nullptr;
    QPushButton *m_compare = nullptr;
    QLabel *m_range = nullptr;
    QLabel *m_page = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    bool m_started = false;
    bool m_boardPending = false;
    QPointer<QDialog> m_bulkSheet;
    QPointer<QDialog> m_tagSheetView;
};

} // namespace Pelorin
