/*
 * Declares a widget that hands out its child controls through read-only accessors, while
 * refresh(), startSearch() and the exportLogs() coroutine stay private. The application model is
 * held by reference, so it must outlive the view.
 */
#pragma once
// The Log Search tab: keyword, level, limit and date range over the runner's log lines, coloured by
// level, and Export… of the range. Main thread.
#include <QCoroTask>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;

namespace Pelorin {

class AppModel;
class ConnLogSearchModel;
class RunnerPane;

class ConnLogSearchView : public QWidget
{
    Q_OBJECT
public:
    explicit ConnLogSearchView(AppModel &app, QWidget *parent = nullptr);

    // Dereferences without a check, so m_model has to be set by the time the constructor returns.
    ConnLogSearchModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QLineEdit *queryField() const { return m_query; }
    QComboBox *levelPicker() const { return m_level; }
    QComboBox *limitPicker() const { return m_limit; }
    QPushButton *searchButton() const { return m_search; }
    QPushButton *exportButton() const { return m_export; }
    QListView *results() const { return m_results; }
    QLabel *captionLabel() const { return m_caption; }
    QLabel *emptyLabel() const { return m_empty; }

private:
    void refresh();
    void startSearch();
    QCoro::Task<> exportLogs();

    AppModel &m_app;
    // This pointer and the widget pointers below have no default value; the constructor must
    // assign each one before anything reads it.
    ConnLogSearchModel *m_model;
    QLineEdit *m_query;
    QComboBox *m_level;
    QComboBox *m_limit;
    QPushButton *m_search;
    QPushButton *m_export;
    QCheckBox *m_useRange;
    QDateTimeEdit *m_from;
    QDateTimeEdit *m_to;
    QLabel *m_toLabel;
    QLabel *m_caption;
    QLabel *m_busy;
    QListView *m_results;
    QStringListModel *m_lines;
    QLabel *m_empty;
    // Null until assigned, so gate() can return null.
    RunnerPane *m_gate = nullptr;
    bool m_exporting = false;
};

} // namespace Pelorin
