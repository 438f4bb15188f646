#pragma once
// The runner's captured output, oldest line first: a filter, a switch per output stream, follow,
// and four tools (copy all, open the log folder, export diagnostics, clear). The Logs pane hosts it.
// It reads the supervisor's ring and keeps no copy of it; filter, switches and follow start afresh
// with each view. Main thread.
#include "Settings/DiagnosticsExporter.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;

namespace Pelorin {

class AppModel;
class RunnerLogFilter;
class RunnerLogModel;

class RunnerLogView : public QWidget
{
    Q_OBJECT
public:
    // Without an exporter the diagnostics button is hidden.
    RunnerLogView(AppModel &model, DiagnosticsExporter exportDiagnostics, QWidget *parent = nullptr);

    // "Runner output appears here once it starts." or, for a runner started elsewhere, where its
    // own log files are.
    static QString emptyDescription(bool attached);

    QListView *list() const { return m_list; }
    const RunnerLogFilter &visibleLines() const { return *m_filter; }

private:
    void followNewest();
    void updateEmptyState();

    AppModel &m_model;
    DiagnosticsExporter m_export;
    RunnerLogModel *m_lines;
    RunnerLogFilter *m_filter;
    QLineEdit *m_filterField;
    QCheckBox *m_stdout;
    QCheckBox *m_stderr;
    QCheckBox *m_follow;
    QListView *m_list;
    QWidget *m_empty;
    QLabel *m_emptyDescription;
};

} // namespace Pelorin
