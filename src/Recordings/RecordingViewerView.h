#pragma once
// One recording played back: the title and subtitle, the stage with the current frame (fitted with
// an inset and a shadow, or the loading, missing or unavailable state), the transport (frame
// stepping, play, speed, live follow, the frame label and the position slider) and the events
// of the recording beside it. It owns its model; its loads and listener end with it.
// Keys on the stage: Space plays or pauses, Left and Right step, Home and End jump.
#include "Recordings/RecordingViewerModel.h"

#include <QSet>
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTextBrowser;
class QToolButton;

namespace Pelorin {

class AppModel;
class ErrorBanner;
class FrameScrubber;
class LoadingOverlay;
class RecordingEventsList;

class RecordingStage : public QWidget
{
    Q_OBJECT
public:
    explicit RecordingStage(RecordingViewerModel &model, QWidget *parent = nullptr);
    // The text the stage shows in place of a frame; empty while it shows one.
    QString stateText() const;
    QSize sizeHint() const override { return { 640, 400 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The current frame fitted into the stage, scaled on a pool thread so that painting only
    // copies it: smoothly when paused, the fast way while playing.
    struct Fitted
    {
        QImage image; // in device pixels
        qint64 source = 0; // the frame image's cacheKey
        bool smooth = false;
    };
    QString caption() const; // the note of the current frame
    QRect fitTarget(QSize image) const;
    QSize devicePixels(QSize size) const;
    void fitFrame(); // scales the current frame when its fitted copy is missing or outdated
    QCoro::Task<> scaleFitted(QImage source, QSize pixels, bool smooth, CancellationToken cancel);

    RecordingViewerModel &m_model;
    QPushButton *m_retry;
    double m_pinch = 1.0; // the magnification of the pinch under way
    Fitted m_fitted;
    std::optional<qint64> m_scaling; // the frame being scaled: one at a time
    qint64 m_painted = 0; // the frame the last paint showed
    QRect m_paintedTarget; // where
    QString m_caption; // the caption it showed
    TaskRunner m_scale;
};

class RecordingViewerView : public QWidget
{
    Q_OBJECT
public:
    RecordingViewerView(AppModel &app, const QString &sessionId,
        std::optional<RecordingsModel::LiveStats> live, QWidget *parent = nullptr);

    RecordingViewerModel &model() const { return *m_model; }
    RecordingStage *stage() const { return m_stage; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *frameLabel() const { return m_frameLabel; }
    RecordingEventsList *eventsList() const { return m_events; }
    FrameScrubber *scrubber() const { return m_scrubber; }
    QTabWidget *inspector() const { return m_inspector; }
    QListWidget *notesList() const { return m_notes; }
    QLabel *notesEmpty() const { return m_notesEmpty; }
    ErrorBanner *partsBanner() const { return m_partsBanner; }
    void addNote(); // the composer for the frame under the playhead
    QTextBrowser *summaryView() const { return m_summary; }
    QLabel *summaryState() const { return m_summaryState; }
    QPushButton *summarizeButton() const { return m_summarize; }
    QPushButton *analyzeButton() const { return m_analyze; }
    QLabel *aiHint() const { return m_aiHint; }
    QWidget *suggestionCards() const { return m_cards; }
    // The sheet for saving this suggestion as a workflow, window-modal; it deletes itself on close.
    class SaveWorkflowSheet *saveAsWorkflow(const RecordingSuggestion &suggestion);
    QPushButton *stopOrAnalyzeButton() const { return m_stopOrAnalyze; }
    QToolButton *exportButton() const { return m_export; }
    QToolButton *hideKeysButton() const { return m_hideKeys; }
    // The save dialog of exports; tests put their own chooser in its place.
    void setFileChooser(RecordingViewerModel::ChooseFile choose) { m_choose = std::move(choose); }
    QPushButton *playButton() const { return m_play; }
    QToolButton *zoomButton() const { return m_zoom; }
    QScrollArea *stageArea() const { return m_stageArea; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncHeader();
    void syncTransport();
    void syncEvents();
    void syncMarkers();
    void syncTabs();
    void syncParts();
    void layoutStage();
    void syncNotes();
    void syncAI();
    void syncToolbar();
    QWidget *buildAI();

    RecordingViewerModel *m_model;
    QLabel *m_title;
    QLabel *m_subtitle;
    RecordingStage *m_stage;
    QScrollArea *m_stageArea;
    QToolButton *m_zoom;
    FrameScrubber *m_scrubber;
    QPushButton *m_play;
    QComboBox *m_speed;
    QToolButton *m_follow;
    QLabel *m_frameLabel;
    RecordingEventsList *m_events;
    QListWidget *m_notes;
    QLabel *m_notesEmpty;
    ErrorBanner *m_partsBanner = nullptr;
    QPushButton *m_addNote;
    QTabWidget *m_inspector = nullptr;
    QTextBrowser *m_summary = nullptr;
    QPushButton *m_summarize = nullptr;
    QPushButton *m_analyze = nullptr;
    QLabel *m_summaryState = nullptr;
    QLabel *m_aiHint = nullptr;
    QWidget *m_cards = nullptr;
    QPushButton *m_stopOrAnalyze = nullptr;
    QToolButton *m_export = nullptr;
    QToolButton *m_hideKeys = nullptr;
    RecordingViewerModel::ChooseFile m_choose;
    LoadingOverlay *m_overlay;
    AppModel &m_app;
    QSet<QString> m_expandedCards; // suggestion ids whose steps are open
};

} // namespace Pelorin
