#pragma once
// The page of one load run: its header (status, the progress of a running stress run, tiles), for
// a stress run or once samples exist the three sample charts, the console and the run's error;
// Stop (Ctrl+.) while the run is active and Refresh (Ctrl+R). A thin view over
// LoadRunDetailModel, which it owns and starts when it is made. It follows events and never polls:
// each event redraws what it changed, the Duration tile included.
#include "LoadTesting/LoadRunDetailModel.h"
#include "Widgets/PageFrame.h"

class QLabel;
class QProgressBar;
class QToolButton;

namespace Pelorin {

class AppModel;
class BusyIndicator;
class Capsule;
class ConsoleTextView;
class ErrorBanner;
class LoadingOverlay;
class RefreshButton;
class SampleChart;
class StatTile;
class TileGridLayout;

class LoadRunDetailView : public PageFrame
{
    Q_OBJECT
public:
    LoadRunDetailView(AppModel &app, QString runId, QWidget *parent = nullptr);

    LoadRunDetailModel &model() const { return *m_model; }
    QToolButton *stopButton() const { return m_stop; }
    QList<StatTile *> tiles() const { return m_tiles; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *progressCaption() const { return m_caption; }
    QList<SampleChart *> charts() const { return m_charts; }
    QWidget *chartRow() const { return m_chartRow; }
    ConsoleTextView *console() const { return m_console; }
    LoadingOverlay *placeholder() const { return m_placeholder; }
    ErrorBanner *loadError() const { return m_loadError; } // a failed reload over the shown run

private:
    void buildCharts();
    void resetCharts();
    void appendSample(const StressSample &sample);
    void syncRun();
    void syncHeader();
    void queueHeader();
    void syncConsole();

    LoadRunDetailModel *m_model;
    QToolButton *m_stop = nullptr;
    RefreshButton *m_refresh = nullptr;
    LoadingOverlay *m_placeholder = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_badgeHolder = nullptr;
    Capsule *m_badge = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_caption = nullptr;
    TileGridLayout *m_grid = nullptr;
    QList<StatTile *> m_tiles;
    QWidget *m_chartRow = nullptr;
    QList<SampleChart *> m_charts;
    BusyIndicator *m_outputSpinner = nullptr;
    ConsoleTextView *m_console = nullptr;
    ErrorBanner *m_error = nullptr; // the run's own error
    ErrorBanner *m_loadError = nullptr;
    bool m_headerQueued = false;
};

} // namespace Pelorin
