#pragma once
// The page of one Browser Testing run: the status and exit code, four tiles, the command line with
// Copy and Run in Terminal (after showing the whole command with Run and Cancel), the live console,
// and the results table beside the selected result or the run's screenshots; Stop (Ctrl+.) while the
// run is in progress and Refresh (Ctrl+R); a failed reload shows its error with Retry above the
// run it keeps. It owns its model, which starts when the page is first shown; the console is handed
// the output at most once per turn.
#include "BrowserTesting/BrowserRunDetailModel.h"
#include "TestingKit/TestingLiveFrame.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QTableView;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class BrowserResultsTable;
class CommandLineLabel;
class ConsoleTextView;
class EmptyState;
class ErrorBanner;
class StatTile;

class BrowserRunDetailView : public QWidget
{
    Q_OBJECT
public:
    BrowserRunDetailView(AppModel &app, QString runId, QWidget *parent = nullptr);

    BrowserRunDetailModel &model() const { return *m_model; }
    ConsoleTextView *console() const { return m_console; }
    QTableView *results() const { return m_results; }
    QPushButton *stopButton() const { return m_frame->stopButton(); }
    ErrorBanner *loadError() const { return m_frame->loadError(); } // a failed reload over the shown run
    // Asks before handing the command to the Terminal page, showing it whole.
    void confirmRunInTerminal();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildTop();
    QWidget *buildOutput();
    QWidget *buildResults();
    void sync();
    void syncOutput();
    void syncSide();

    AppModel &m_app;
    BrowserRunDetailModel *m_model;
    BrowserResultsTable *m_resultRows;
    std::unique_ptr<TestingLiveFrame> m_frame;
    QWidget *m_status = nullptr;
    QLabel *m_exitCode = nullptr;
    QList<StatTile *> m_tiles;
    QWidget *m_cliRow = nullptr;
    CommandLineLabel *m_cliText = nullptr;
    QLabel *m_outputTitle = nullptr;
    QWidget *m_outputSpinner = nullptr;
    ConsoleTextView *m_console = nullptr;
    QTableView *m_results = nullptr;
    EmptyState *m_noResults = nullptr;
    QScrollArea *m_side = nullptr;
    QString m_sideKey;
    bool m_outputQueued = false;
};

} // namespace Pelorin
