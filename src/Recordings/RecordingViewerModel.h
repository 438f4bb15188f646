#pragma once
// One recording in the viewer: the session, its frames, its events page by page, its notes and its
// AI results, loaded at once after the session; the runner's events of this session keep it live
// (new frames, event counts, the stop). Playback moves the playhead through the frames at the
// recording's frame rate times the speed; the stage's image comes from the viewer's frame cache,
// at once when cached, else after the frame stayed current for 40 ms.
//
// Rules:
// - A failed session load starts nothing else; Try Again runs the whole load again.
// - A part (frames, events, notes, AI results) whose read fails, or whose reply lacks its list,
//   keeps what it showed and is named in partsError(); its next good read clears it, and
//   retryParts() sends every failed part's request again. Until a part has been read, it shows
//   nothing as empty.
// - Overlapping session or frame-list loads: the newest request wins, not the last reply.
// - Live frames are appended once per index (a set of the listed indexes), never sorted again.
// - One events page (1,000) at a time; a second request while one runs is dropped.
// - A position is a place in frames(); a frame index is the runner's number of a frame.
// - The stream connected again while the session is live loads it all again: its frames and its
//   stop may have come meanwhile.
// - Destroying the model cancels its loads, its listener, playback and the cache's downloads.
//
// Main thread only. Time comes from the application's clock.
#include "Recordings/RecordingFrameCache.h"
#include "Recordings/RecordingRecords.h"
#include "Recordings/RecordingsModel.h"
#include "Runner/EventStream.h"
#include "Shared/ActionError.h"
#include "Shared/LoadState.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"

#include <QImage>
#include <QMap>
#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <optional>

namespace Pelorin {

class AppModel;

class RecordingViewerModel : public QObject
{
    Q_OBJECT
public:
    enum class Tab { Events, Notes, AI };
    enum class Part { Frames, Events, Notes, AI };
    static constexpr qsizetype eventsPageSize = 1000;
    static constexpr std::chrono::milliseconds fetchDebounce { 40 };
    static constexpr std::chrono::seconds analyzeDelay { 3 };
    static constexpr std::chrono::seconds requestTimeout { 30 };
    static const QList<double> &speeds(); // 0.5, 1, 2, 4, 8

    RecordingViewerModel(AppModel &app, QString sessionId,
        std::optional<RecordingsModel::LiveStats> liveStats, QObject *parent = nullptr);
    ~RecordingViewerModel() override;

    // The loads and the listener, until the model goes. Call once.
    void start();

    const QString &sessionId() const { return m_sessionId; }
    void setLiveStats(std::optional<RecordingsModel::LiveStats> stats);
    const std::optional<RecordingSession> &session() const { return m_session; }
    const LoadState &loadState() const { return m_state; }
    const QList<RecordingFrame> &frames() const { return m_frames; }
    qint64 position() const { return m_position; }
    const QImage &image() const { return m_image; }
    const std::optional<qint64> &frameError() const { return m_frameError; }
    bool playing() const { return m_playing; }
    double speed() const { return m_speed; }
    void setSpeed(double speed) { m_speed = speed; }
    bool followLive() const { return m_followLive; }
    void setFollowLive(bool follow);
    const QList<RecordingEvent> &events() const { return m_events; }
    bool eventsExhausted() const { return m_eventsExhausted; }
    bool loadingEvents() const { return m_loadingEvents; }
    const QList<RecordingAnnotation> &annotations() const { return m_annotations; }
    bool framesLoaded() const { return m_framesLoaded; }
    bool eventsLoaded() const { return m_eventsLoaded; }
    bool notesLoaded() const { return m_notesLoaded; }
    bool suggestionsLoaded() const { return m_suggestionsLoaded; }
    bool partFailed(Part part) const { return m_partErrors.contains(part); }
    // "Couldn't load: frames and events." and a line per reason, or empty.
    ShownText partsError() const;
    void retryParts();
    const std::optional<Outside> &summary() const { return m_summary; }
    // Why the last read of the summary failed; none once one is read.
    const std::optional<ShownText> &summaryError() const { return m_summaryError; }
    const QList<RecordingSuggestion> &suggestions() const { return m_suggestions; }
    RecordingFrameCache &cache() { return m_cache; }

    std::optional<RecordingFrame> currentFrame() const;
    bool isLive() const;
    ShownText title() const; // the session's name, "Recording" before it loads
    ShownText subtitle() const;
    QString frameLabel() const; // "Frame 3 of 120 · 10:42:17", "No frames"
    QList<qint64> markers() const; // positions of clicks and key presses
    QList<qint64> noteMarkers() const;
    // Playback interval: 1 / (frame rate × speed), the frame rate 1 when unknown, at least 0.5.
    std::chrono::milliseconds playInterval() const;
    static std::chrono::milliseconds playInterval(std::optional<double> frameRate, double speed);

    // Loads.
    QCoro::Task<> loadAll();
    QCoro::Task<> loadFrames(bool jumpToEnd);
    QCoro::Task<> loadEvents(bool reset);
    QCoro::Task<> loadAnnotations();
    QCoro::Task<> loadAI();
    QCoro::Task<> handle(RunnerEvent event);

    // Notes. A note is added to the frame under the playhead; a blank text or no frame sends
    // nothing. An add ends with nothing once the runner took the note, else with why (its prompt
    // shows it); a delete's failure shows in actionError().
    QCoro::Task<std::optional<ShownText>> addAnnotation(QString text);
    QCoro::Task<> deleteAnnotation(RecordingAnnotation note);
    QList<RecordingAnnotation> sortedNotes() const; // by frame index, stable
    void openNote(const RecordingAnnotation &note); // its frame on the stage, when listed
    ActionErrorSlot &actionError() { return m_actionError; }

    // AI. Summaries and analyses run up to 300 s; a rejected suggestion leaves the panel.
    static constexpr std::chrono::seconds aiTimeout { 300 };
    QCoro::Task<> summarize();
    QCoro::Task<> analyze();
    QCoro::Task<> markSuggestion(RecordingSuggestion suggestion, QString status);
    bool summarizing() const { return m_summarizing; }
    bool analyzing() const { return m_analyzing; }
    QList<RecordingSuggestion> visibleSuggestions() const;

    // Stops the live recording; the reply's session replaces the shown one (or the session is
    // read again when the reply has none), then frames and events are read anew.
    static constexpr std::chrono::seconds stopTimeout { 300 };
    QCoro::Task<> stopRecording(RecordingSession session);
    // Asks the runner for an export ("events.csv", "report.md", "report.html"), then the user for a
    // file: `choose` gets the proposed name and the file filter and gives the path, or nothing on
    // cancel. The bytes are written atomically; failures show "Export failed".
    using ChooseFile = std::function<std::optional<QString>(const QString &proposed, const QString &filter)>;
    static constexpr std::chrono::seconds exportTimeout { 120 };
    QCoro::Task<> exportFile(QString name, QString filter, ChooseFile choose);
    QString proposedExportName(const QString &name) const; // "recording-<safe id>-events.csv"
    bool redactKeys() const { return m_redactKeys; }
    void setRedactKeys(bool redact);
    // Keys are hidden when asked or when the recording was made in privacy mode.
    bool hidesKeys() const { return m_redactKeys || (m_session && m_session->privacyMode); }

    // Stage zoom: 1 (fit) to 4. Only the zoom menu and a pinch change it; frames keep it.
    static constexpr double maxZoom = 4.0;
    double zoom() const { return m_zoom; }
    void setZoom(double zoom); // the menu: zoom and the pinch base
    void pinch(double magnification); // during a pinch, relative to its start
    void endPinch();
    bool fitsStage() const { return m_zoom <= 1.001; }
    QString zoomLabel() const; // "Fit", "237%"
    // The image fitted into the stage less a 12-point margin each side, before zooming.
    static QSizeF zoomBase(QSizeF image, QSizeF stage);

    // Transport.
    void seek(qint64 target);
    void togglePlay();
    void step(int delta); // the arrow keys and buttons: stops playback and live follow
    void first(); // Home: playback and follow unchanged
    void last(); // End
    void scrubbed(); // a drag on the scrubber: stops playback and follow
    void retryFrame();

Q_SIGNALS:
    void sessionChanged();
    void loadStateChanged();
    void framesChanged();
    void positionChanged();
    void imageChanged(); // image or frameError
    void playingChanged();
    void followLiveChanged();
    void eventsChanged(); // also when a page starts or ends loading
    void annotationsChanged();
    void aiChanged();
    void zoomChanged();
    void partsChanged(); // partsError()

private:
    // Requests under the recording's path: a read of a part of it, cancelled with the page, and an
    // action on it.
    HttpRequest readRequest(QString tail, QList<HttpQueryItem> query = {}) const;
    HttpRequest actionRequest(
        QByteArray method, QStringList tail, JSONValue body, std::chrono::milliseconds timeout) const;
    QCoro::Task<> listen(EventStream::Subscription events, CancellationToken cancel);
    QCoro::Task<> playLoop(CancellationToken cancel);
    void setPart(Part part, const std::optional<RunnerError> &error);
    QCoro::Task<> showFrame(CancellationToken cancel);
    void setPosition(qint64 position);
    void setPlaying(bool playing);
    void setFrames(QList<RecordingFrame> frames);
    void frameMoved();
    void prefetchAround(qint64 index);

    AppModel &m_app;
    QString m_sessionId;
    std::optional<RecordingsModel::LiveStats> m_liveStats;
    std::optional<RecordingSession> m_session;
    LoadState m_state;
    QList<RecordingFrame> m_frames;
    QSet<qint64> m_frameIndexes;
    qint64 m_position = 0;
    QImage m_image;
    std::optional<qint64> m_frameError;
    bool m_playing = false;
    double m_speed = 1.0;
    bool m_followLive = true;
    double m_zoom = 1.0;
    double m_pinchBase = 1.0;
    QList<RecordingEvent> m_events;
    bool m_eventsExhausted = false;
    bool m_loadingEvents = false;
    bool m_eventsRereadDue = false;
    QList<RecordingAnnotation> m_annotations;
    QMap<Part, ShownText> m_partErrors;
    bool m_framesLoaded = false;
    bool m_eventsLoaded = false;
    bool m_notesLoaded = false;
    bool m_suggestionsLoaded = false;
    std::optional<Outside> m_summary;
    std::optional<ShownText> m_summaryError;
    QList<RecordingSuggestion> m_suggestions;
    bool m_summarizing = false;
    bool m_redactKeys = false;
    bool m_analyzing = false;
    RecordingFrameCache m_cache;
    ActionErrorSlot m_actionError;
    std::optional<qint64> m_shownIndex; // the frame index the display task runs for
    quint64 m_sessionGeneration = 0;
    quint64 m_framesGeneration = 0;
    bool m_started = false;
    CancellationSource m_lifetime;
    TaskRunner m_load;
    TaskRunner m_listener;
    TaskRunner m_play;
    TaskRunner m_show;
};

} // namespace Pelorin
