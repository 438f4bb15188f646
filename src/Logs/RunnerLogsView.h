#pragma once
// The agent log page: the title with the entry counts, the search field and the filters, Live,
// More (exports, clear) and Refresh; the table of loaded entries with its row menu, its overlay and
// the "Loading older entries…" bar; below it, for one selected entry, the detail pane. It owns its
// model, which starts when the page is first shown.
#include "Logs/RunnerLogsModel.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTableView;
class QToolButton;

namespace Pelorin {

class AgentLogDetail;
class AgentLogTableModel;
class AppModel;
class ErrorBanner;
class LoadingOverlay;
class RefreshButton;

class RunnerLogsView : public QWidget
{
    Q_OBJECT
public:
    explicit RunnerLogsView(AppModel &app, QWidget *parent = nullptr);
    ~RunnerLogsView() override;

    RunnerLogsModel &model() const { return *m_model; }
    AgentLogTableModel *tableModel() const { return m_rows; }
    QTableView *table() const { return m_table; }
    QLabel *subtitle() const { return m_subtitle; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *levelPicker() const { return m_level; }
    QComboBox *sourcePicker() const { return m_source; }
    QComboBox *rangePicker() const { return m_range; }
    QToolButton *liveToggle() const { return m_live; }
    QMenu *moreMenu() const { return m_more; }
    QAction *clearAction() const { return m_clear; }
    LoadingOverlay *overlay() const { return m_overlay; }
    ErrorBanner *loadError() const { return m_loadError; } // a failed reload over the listed entries
    QLabel *emptyTitle() const { return m_emptyTitle; }
    QPushButton *clearFiltersButton() const { return m_clearFilters; }
    QWidget *loadingMoreBar() const { return m_loadingMoreBar; }
    AgentLogDetail *detail() const { return m_detail; } // null while hidden

    // Where the exports go; tests replace the file dialog.
    void setFileChooser(RunnerLogsModel::ChooseFile choose) { m_choose = std::move(choose); }
    // The row menu for these ids as built for the table.
    QMenu *buildMenu(const QSet<QString> &ids, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildTable();
    void buildToolbar();
    void showContextMenu(const QPoint &position);
    void syncHeader();
    void syncOverlay();
    void syncSources();
    void syncFilters();
    void syncLive();
    void syncDetail();
    void syncSelectionFromModel();
    void syncSelectionToModel();
    void askClear();
    // Starts the next older page when the oldest loaded row is on screen.
    void checkPaging();

    RunnerLogsModel *m_model;
    AgentLogTableModel *m_rows;
    RunnerLogsModel::ChooseFile m_choose;
    QLabel *m_subtitle = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_level = nullptr;
    QComboBox *m_source = nullptr;
    QComboBox *m_range = nullptr;
    QToolButton *m_live = nullptr;
    QToolButton *m_moreButton = nullptr;
    QMenu *m_more = nullptr;
    QAction *m_clear = nullptr;
    RefreshButton *m_refresh = nullptr;
    QSplitter *m_split = nullptr;
    QTableView *m_table = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    ErrorBanner *m_loadError = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyText = nullptr;
    QPushButton *m_clearFilters = nullptr;
    QWidget *m_loadingMoreBar = nullptr;
    QScrollArea *m_detailArea = nullptr;
    AgentLogDetail *m_detail = nullptr;
    QString m_detailId;
    bool m_syncingSelection = false;
    bool m_pagingQueued = false;
    bool m_filtered = false; // the filters changed since the rows were last replaced
};

} // namespace Pelorin
