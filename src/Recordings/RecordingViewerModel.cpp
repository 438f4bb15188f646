/*
 * Drives the screen for one recording by reading it from the runner in parts and keeping the
 * playhead, playback, zoom and stage image in step with those parts. start() opens the event
 * listener and runs loadAll(), which reads the session first and then starts the four part loads
 * together. Replies and live events change the members and emit signals, while changes to the
 * frame list or playhead pass through setFrames() or setPosition() into frameMoved(), which
 * decides whether another image is needed. Coroutines hold a QPointer to the model and check it
 * after a suspension before touching members again, because the model may be destroyed meanwhile.
 */
#include "Recordings/RecordingViewerModel.h"

#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/OutsideText.h"

#include "AppModel/AppModel.h"
#include "Charts/StaleFigures.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerFetch.h"
#include "Shared/CsvCells.h"
#include "Shared/UrlPath.h"
#include "Workflows/WFFiles.h"
#include "Workflows/WFRunner.h"

#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace Pelorin {

namespace {

using ViewerSession = RecordUnder<"session", RecordingSession>;
using ViewerFrames = ListUnder<"frames", ListedRecordingFrame>;
using ViewerEvents = ListUnder<"events", RecordingEvent>;
using ViewerNotes = ListUnder<"annotations", RecordingAnnotation>;
using ViewerSuggestions = ListUnder<"suggestions", RecordingSuggestion>;

WFRunnerLink viewerLink(AppModel &app)
{
    return { app.supervisor(), app.auth() };
}

// The words partsError() puts in its first line. The switch has no default, so a compiler that
// warns about unhandled enum values will point here when a Part is added.
QString viewerPartName(RecordingViewerModel::Part part)
{
    switch (part) {
    case RecordingViewerModel::Part::Frames:
        return QStringLiteral("frames");
    case RecordingViewerModel::Part::Events:
        return QStringLiteral("events");
    case RecordingViewerModel::Part::Notes:
        return QStringLiteral("notes");
    case RecordingViewerModel::Part::AI:
        return QStringLiteral("AI results");
    }
    return {};
}

} // namespace

const QList<double> &RecordingViewerModel::speeds()
{
    static const QList<double> list { 0.5, 1, 2, 4, 8 };
    return list;
}

// Sends nothing by itself; requests begin with start().
RecordingViewerModel::RecordingViewerModel(
    AppModel &app, QString sessionId, std::optional<RecordingsModel::LiveStats> liveStats, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_sessionId(std::move(sessionId))
    , m_liveStats(liveStats)
    , m_cache(app.supervisor(), app.auth())
{ }

RecordingViewerModel::~RecordingViewerModel()
{
    // Requests from readRequest() carry this source's token and are cancelled here. Those from
    // actionRequest() carry no token, so their coroutines rely on the QPointer check when the
    // reply comes.
    m_lifetime.cancel();
    m_cache.removeAll();
}

void RecordingViewerModel::start()
{
    // A second run would connect the resumed signal twice, and each reconnect would then load a
    // live session twice.
    if (m_started)
        return;
    m_started = true;
    // The subscription is taken before the first request goes out, so frames captured while the
    // reads run reach handle(). The lambda below moves from this local by reference, so it has to
    // run before start() returns.
    EventStream::Subscription events = m_app.events().events();
    m_listener.start([this, &events](CancellationToken cancel) { return listen(std::move(events), cancel); });
    m_load.start([this](CancellationToken) { return loadAll(); });
    connect(&m_app.events(), &EventStream::resumed, this, [this] {
        if (isLive())
            m_load.start([this](CancellationToken) { return loadAll(); });
    });
}

void RecordingViewerModel::setLiveStats(std::optional<RecordingsModel::LiveStats> stats)
{
    // The stats feed the counts in subtitle(), which is why a change is announced as a session
    // change.
    m_liveStats = stats;
    Q_EMIT sessionChanged();
}

// ---- derived ----

std::optional<RecordingFrame> RecordingViewerModel::currentFrame() const
{
    // The position stays 0 when the list is empty, so the upper bound matters as much as the
    // lower. The frame is returned as a copy, which callers can keep across a suspension while
    // m_frames is replaced.
    if (m_position < 0 || m_position >= m_frames.size())
        return std::nullopt;
    return m_frames[m_position];
}

bool RecordingViewerModel::isLive() const
{
    return m_session && m_session->isLive();
}

ShownText RecordingViewerModel::title() const
{
    return m_session ? m_session->displayName().shown() : ShownText::ours(QStringLiteral("Recording"));
}

ShownText RecordingViewerModel::subtitle() const
{
    if (!m_session)
        return {};
    const QLocale locale;
    // Adds an s for every number but 1: "0 events", "1 event", "2 events".
    const auto count = [&](qint64 n, const QString &word) {
        QString text = locale.toString(n) + u' ' + word;
        if (n != 1)
            text += u's';
        return text;
    };
    // The session record, the live stats and the frame list are updated at different times, so the
    // largest count is shown. With 38 frames in the record, 40 listed and 42 in the live stats,
    // the subtitle says 42.
    const qint64 events = std::max(m_session->totalEvents, m_liveStats ? m_liveStats->events : 0);
    const qint64 frames = std::max(
        { qint64(m_frames.size()), m_session->totalFrames, m_liveStats ? m_liveStats->frames : 0 });
    QStringList pieces;
    pieces.append(m_session->startedAt
            ? locale.toString(m_session->startedAt->toLocalTime(), QLocale::ShortFormat)
            : QStringLiteral("—"));
    pieces.append(Fmt::duration(m_session->durationMs(m_app.clock().now())));
    pieces.append(count(events, QStringLiteral("event")));
    pieces.append(count(frames, QStringLiteral("frame")));
    return ShownText::ours(pieces.join(QStringLiteral(" · ")));
}

QString RecordingViewerModel::frameLabel() const
{
    const std::optional<RecordingFrame> frame = currentFrame();
    if (!frame)
        return QStringLiteral("No frames");
    QString label = u"Frame " + QString::number(m_position + 1) + u" of " + QString::number(m_frames.size());
    if (frame->timestamp)
        label += u" · " + QLocale().toString(frame->timestamp->toLocalTime().time(), QLocale::LongFormat);
    return label;
}

// Translates the events' frame indexes into positions. With frames indexed 10, 12 and 15, a click
// on frame 12 gives marker 1, and an event whose frame isn't listed gives none. Several events on
// one frame share a marker, and the result has no particular order because it comes from a QSet.
// Events on pages not yet loaded have no marker.
QList<qint64> RecordingViewerModel::markers() const
{
    QHash<qint64, qint64> positions;
    for (qsizetype i = 0; i < m_frames.size(); ++i)
        positions.insert(m_frames[i].index, i);
    QSet<qint64> found;
    for (const RecordingEvent &event : m_events) {
        if ((event.type == u"mouse_click" || event.type == u"keyboard") && event.frameIndex
            && positions.contains(*event.frameIndex))
            found.insert(positions.value(*event.frameIndex));
    }
    return QList<qint64>(found.begin(), found.end());
}

// Unlike markers(), this keeps the order of the notes and gives a position once per note, so two
// notes on one frame yield it twice.
QList<qint64> RecordingViewerModel::noteMarkers() const
{
    QList<qint64> found;
    for (const RecordingAnnotation &note : m_annotations) {
        const auto it = std::find_if(m_frames.begin(), m_frames.end(),
            [&](const RecordingFrame &frame) { return frame.index == note.frameIndex; });
        if (it != m_frames.end())
            found.append(it - m_frames.begin());
    }
    return found;
}

std::chrono::milliseconds RecordingViewerModel::playInterval(std::optional<double> frameRate, double speed)
{
    // Finiteness is tested before std::max because std::max(NaN, 0.5) would return NaN. A rate of
    // 2 at speed 4 gives 1 / 8 s, so 125 ms; a rate of 0 is raised to 0.5 and gives 2000 ms at
    // speed 1. The floor on the speed keeps the division away from zero.
    const double rate = frameRate && std::isfinite(*frameRate) ? std::max(*frameRate, 0.5) : 1.0;
    const double seconds = 1.0 / (rate * std::max(speed, 0.01));
    return std::chrono::milliseconds(qint64(std::llround(seconds * 1000)));
}

std::chrono::milliseconds RecordingViewerModel::playInterval() const
{
    return playInterval(m_session ? m_session->frameRate : std::nullopt, m_speed);
}

// ---- loads ----

void RecordingViewerModel::setPart(Part part, const std::optional<RunnerError> &error)
{
    // A cancelled read says nothing about the part, so an error already recorded stays and none is
    // added.
    if (error && WFRunner::isCancellation(*error))
        return;
    // Worked out before the insert below, so partsChanged goes out only when the shown text can
    // differ. value() gives a default text for a missing part, so contains() is needed to notice a
    // first error whose text equals that default. In the success case remove() itself clears the
    // entry.
    const bool changed = error
        ? m_partErrors.value(part) != error->errorDescription() || !m_partErrors.contains(part)
        : m_partErrors.remove(part) > 0;
    if (error)
        m_partErrors.insert(part, error->errorDescription());
    if (changed)
        Q_EMIT partsChanged();
}

ShownText RecordingViewerModel::partsError() const
{
    if (m_partErrors.isEmpty())
        return {};
    QStringList names;
    QList<ShownText> reasons;
    // QMap iterates in key order, so the parts are named in the order of the Part enum whichever
    // failed first. A reason shared by several parts is listed once: frames and events failing
    // alike give two names and one reason.
    for (auto it = m_partErrors.cbegin(); it != m_partErrors.cend(); ++it) {
        names.append(viewerPartName(it.key()));
        if (!reasons.contains(it.value()))
            reasons.append(it.value());
    }
    reasons.prepend(ShownText::ours(StaleFigures::unread(names))); // our names of the parts
    return OutsideText::lines(reasons);
}

void RecordingViewerModel::retryParts()
{
    // Works on a copy of the keys, because a load started in the loop may change m_partErrors
    // through setPart(). The loads are detached; their outcome comes back through setPart() too.
    const QList<Part> failed = m_partErrors.keys();
    for (const Part part : failed) {
        switch (part) {
        case Part::Frames:
            detach(loadFrames(false));
            break;
        case Part::Events:
            // If no page was ever read, this starts from the first one; otherwise it asks for the
            // page after the events already held.
            detach(loadEvents(!m_eventsLoaded));
            break;
        case Part::Notes:
            detach(loadAnnotations());
            break;
        case Part::AI:
            detach(loadAI());
            break;
        }
    }
}

HttpRequest RecordingViewerModel::readRequest(QString tail, QList<HttpQueryItem> query) const
{
    QStringList segments { QStringLiteral("recordings"), m_sessionId };
    // An empty tail addresses the recording itself. Splitting an empty string would give one empty
    // segment, so that case is kept out; "frames/list" becomes two segments.
    if (!tail.isEmpty())
        segments.append(tail.split(u'/'));
    HttpRequest request;
    request.path = UrlPath::segments(segments);
    request.query = std::move(query);
    request.timeout = requestTimeout;
    request.cancel = m_lifetime.token();
    return request;
}

QCoro::Task<> RecordingViewerModel::loadAll()
{
    QPointer self(this);
    // Each call takes the next number and compares it after the await. If load 2 starts while load
    // 1 waits, load 1 finds 2 in the counter and drops its reply, even when that reply comes last.
    const quint64 generation = ++m_sessionGeneration;
    // The state is compared first, so a reload during a running load doesn't announce loading
    // twice.
    if (m_state != LoadState::loading()) {
        m_state = LoadState::loading();
        Q_EMIT loadStateChanged();
    }
    const WFRunnerLink runner = viewerLink(m_app);
    HttpRequest request = readRequest(QString());
    const auto record = co_await WFRunner::get<ViewerSession>(runner, std::move(request), m_sessionId);
    if (!self || generation != m_sessionGeneration)
        co_return; // a newer load was asked for
    if (!record) {
        // Leaves the state at loading, since a cancelled request is not shown as a failure.
        if (WFRunner::isCancellation(record.error()))
            co_return;
        m_state = LoadState::failed(record.error().errorDescription());
        Q_EMIT loadStateChanged();
        co_return;
    }
    // The session must be stored before isLive() is asked below, because a live recording opens at
    // its last frame and a finished one keeps the playhead.
    m_session = record->record;
    m_state = LoadState::loaded();
    Q_EMIT sessionChanged();
    Q_EMIT loadStateChanged();
    // QCoro tasks start running when they are created, so all four requests are on their way
    // before the first co_await. The awaits only hold this task open until the parts are in; no
    // member is touched between them, so no check of self is needed.
    QCoro::Task<> frames = loadFrames(isLive());
    QCoro::Task<> events = loadEvents(true);
    QCoro::Task<> notes = loadAnnotations();
    QCoro::Task<> ai = loadAI();
    co_await frames;
    co_await events;
    co_await notes;
    co_await ai;
}

QCoro::Task<> RecordingViewerModel::loadFrames(bool jumpToEnd)
{
    QPointer self(this);
    // Frames have a counter of their own because they are also read without the session, by
    // retryParts(), by stopRecording() and after a stop event.
    const quint64 generation = ++m_framesGeneration;
    const WFRunnerLink runner = viewerLink(m_app);
    HttpRequest request = readRequest(QStringLiteral("frames/list"));
    const auto list = co_await WFRunner::get<ViewerFrames>(runner, std::move(request));
    if (!self || generation != m_framesGeneration)
        co_return;
    if (!list) {
        setPart(Part::Frames, list.error());
        co_return;
    }
    QList<RecordingFrame> frames;
    // Entries without a readable frame are skipped, so one bad entry doesn't cost the whole list.
    for (const ListedRecordingFrame &listed : list->items) {
        if (listed.frame)
            frames.append(*listed.frame);
    }
    m_framesLoaded = true;
    setPart(Part::Frames, std::nullopt);
    // Playback and stepping walk through list positions, so the list has to be in index order.
    std::stable_sort(frames.begin(), frames.end(),
        [](const RecordingFrame &a, const RecordingFrame &b) { return a.index < b.index; });
    // The list goes in before the position is worked out, since the new last position depends on
    // it. With the playhead at 99 and a new list of 80 frames, the playhead lands on 79 unless it
    // is to jump there anyway. An empty list gives position 0, where currentFrame() has nothing.
    setFrames(std::move(frames));
    const qint64 last = std::max<qint64>(0, m_frames.size() - 1);
    setPosition(jumpToEnd || (isLive() && m_followLive) ? last : std::min(m_position, last));
}

QCoro::Task<> RecordingViewerModel::loadEvents(bool reset)
{
    if (m_loadingEvents) {
        // A reread asked for meanwhile (the recording stopped) runs once the page in flight is in.
        m_eventsRereadDue = m_eventsRereadDue || reset;
        co_return;
    }
    QPointer self(this);
    m_loadingEvents = true;
    Q_EMIT eventsChanged(); // the list shows its spinner
    // The number of events held doubles as the offset of the next page, so m_events must stay an
    // unbroken run from the recording's first event.
    const qint64 offset = reset ? 0 : m_events.size();
    QList<HttpQueryItem> query { { QStringLiteral("offset"), QString::number(offset) },
        { QStringLiteral("limit"), QString::number(eventsPageSize) } };
    const WFRunnerLink runner = viewerLink(m_app);
    HttpRequest request = readRequest(QStringLiteral("events"), std::move(query));
    const auto list = co_await WFRunner::get<ViewerEvents>(runner, std::move(request));
    if (!self)
        co_return;
    m_loadingEvents = false;
    // The flag is cleared before the reread so that it runs once. The reply that just came, good
    // or failed, is dropped, because the reread replaces the whole list.
    if (std::exchange(m_eventsRereadDue, false)) {
        co_await loadEvents(true);
        co_return;
    }
    if (!list) {
        setPart(Part::Events, list.error());
        Q_EMIT eventsChanged();
        co_return;
    }
    QList<RecordingEvent> page = list->items;
    // Ids are the events' places in the whole recording, so they stay unique across pages: the
    // third event of the page at offset 1000 gets 1002.
    for (qsizetype i = 0; i < page.size(); ++i)
        page[i].id = offset + i;
    // A short page marks the end. A recording of exactly 1000 events therefore takes a second,
    // empty read before the list counts as complete.
    m_eventsExhausted = page.size() < eventsPageSize;
    m_eventsLoaded = true;
    setPart(Part::Events, std::nullopt);
    if (reset)
        m_events = std::move(page);
    else
        m_events.append(page);
    Q_EMIT eventsChanged();
}

QCoro::Task<> RecordingViewerModel::loadAnnotations()
{
    QPointer self(this);
    const WFRunnerLink runner = viewerLink(m_app);
    HttpRequest request = readRequest(QStringLiteral("annotations"));
    const auto list = co_await WFRunner::get<ViewerNotes>(runner, std::move(request));
    if (!self)
        co_return;
    if (!list) {
        setPart(Part::Notes, list.error());
        co_return;
    }
    m_annotations = list->items;
    m_notesLoaded = true;
    setPart(Part::Notes, std::nullopt);
    Q_EMIT annotationsChanged();
}

QCoro::Task<> RecordingViewerModel::loadAI()
{
    QPointer self(this);
    const WFRunnerLink runner = viewerLink(m_app);
    // Both requests start here, before either is awaited. The second await uses locals alone, so
    // one check of self after both is enough.
    QCoro::Task<std::expected<ViewerSummary, RunnerError>> summaryTask
        = WFRunner::get<ViewerSummary>(runner, readRequest(QStringLiteral("summary")));
    QCoro::Task<std::expected<ViewerSuggestions, RunnerError>> suggestionsTask
        = WFRunner::get<ViewerSuggestions>(runner, readRequest(QStringLiteral("suggestions")));
    // A summary the runner has none of yet is an object without one; its suggestions a list.
    const auto summaryRecord = co_await summaryTask;
    const auto items = co_await suggestionsTask;
    if (!self)
        co_return;
    // A failed read leaves the earlier summary in place, with the reason in m_summaryError beside
    // it.
    if (summaryRecord)
        m_summary = summaryRecord->summary;
    m_summaryError = summaryRecord ? std::nullopt : std::optional(summaryRecord.error().errorDescription());
    if (items) {
        m_suggestions = items->items;
        m_suggestionsLoaded = true;
    }
    // Both reads share one entry in m_partErrors. If both fail, the summary's error is the one
    // recorded; the entry is cleared only when both succeed.
    if (!summaryRecord)
        setPart(Part::AI, summaryRecord.error());
    else if (!items)
        setPart(Part::AI, items.error());
    else
        setPart(Part::AI, std::nullopt);
    Q_EMIT aiChanged();
}

// ---- notes ----

QCoro::Task<std::optional<ShownText>> RecordingViewerModel::addAnnotation(QString text)
{
    const QString trimmed = text.trimmed();
    // The frame is copied before the request, so the note belongs to the frame shown at the call
    // even if playback moves on meanwhile.
    const std::optional<RecordingFrame> frame = currentFrame();
    if (trimmed.isEmpty() || !frame)
        co_return std::nullopt;
    QPointer self(this);
    QList<JSONValue::Member> members { { QStringLiteral("frameIndex"), frame->index },
        { QStringLiteral("text"), trimmed } };
    // The time is sent in UTC: 12:42:17 at UTC+2 goes out as 10:42:17Z. A frame without a time
    // leaves the member out.
    if (frame->timestamp)
        members.append({ QStringLiteral("timestamp"), frame->timestamp->toUTC().toString(Qt::ISODate) });
    HttpRequest request;
    request.method = "POST";
    request.path
        = UrlPath::segments({ QStringLiteral("recordings"), m_sessionId, QStringLiteral("annotations") });
    request.body = JSONValue::object(members);
    request.timeout = requestTimeout;
    const WFRunnerLink runner = viewerLink(m_app);
    const auto reply = co_await WFRunner::act(runner, std::move(request));
    if (!self)
        co_return std::nullopt;
    if (!reply)
        co_return OutsideText::sentence(
            QStringLiteral("Couldn't add the note: %1"), reply.error().errorDescription());
    // The note is read back with the list instead of being built here, so it has the runner's id,
    // which deleting it needs. If this read fails, the result still counts as added and the
    // failure shows in partsError().
    co_await loadAnnotations();
    co_return std::nullopt;
}

// The note is taken by value because it is used after the suspension, when the list it came from
// may have been replaced.
QCoro::Task<> RecordingViewerModel::deleteAnnotation(RecordingAnnotation note)
{
    QPointer self(this);
    HttpRequest request;
    request.method = "DELETE";
    request.path = UrlPath::segments(
        { QStringLiteral("recordings"), m_sessionId, QStringLiteral("annotations"), note.identity() });
    request.timeout = requestTimeout;
    const WFRunnerLink runner = viewerLink(m_app);
    const auto reply = co_await WFRunner::act(runner, std::move(request));
    if (!self)
        co_return;
    if (!reply) {
        m_actionError.show(
            ShownText::ours(QStringLiteral("Couldn't delete the note")), reply.error().errorDescription());
        co_return;
    }
    m_annotations.removeIf([&](const RecordingAnnotation &n) { return n.id == note.id; });
    Q_EMIT annotationsChanged();
}

QList<RecordingAnnotation> RecordingViewerModel::sortedNotes() const
{
    QList<RecordingAnnotation> notes = m_annotations;
    std::stable_sort(
        notes.begin(), notes.end(), [](const RecordingAnnotation &a, const RecordingAnnotation &b) {
            return a.frameIndex < b.frameIndex;
        });
    return notes;
}

void RecordingViewerModel::openNote(const RecordingAnnotation &note)
{
    for (qsizetype i = 0; i < m_frames.size(); ++i) {
        if (m_frames[i].index == note.frameIndex) {
            // Follow goes off first; otherwise the next captured frame would pull the playhead
            // from the note's frame to the end. A note whose frame isn't listed changes nothing.
            setFollowLive(false);
            seek(i);
            return;
        }
    }
}

// ---- AI ----

HttpRequest RecordingViewerModel::actionRequest(
    QByteArray method, QStringList tail, JSONValue body, std::chrono::milliseconds timeout) const
{
    // Sets no cancel token, unlike readRequest(): destroying the model does not cancel an action
    // through m_lifetime.
    HttpRequest request;
    request.method = std::move(method);
    request.path = UrlPath::segments(QStringList { QStringLiteral("recordings"), m_sessionId } + tail);
    request.body = std::move(body);
    request.timeout = timeout;
    return request;
}

QList<RecordingSuggestion> RecordingViewerModel::visibleSuggestions() const
{
    // Rejected suggestions stay in m_suggestions and are left out here, so markSuggestion()
    // changes a status without removing an item.
    QList<RecordingSuggestion> shown;
    for (const RecordingSuggestion &suggestion : m_suggestions)
        if (suggestion.status != u"rejected")
            shown.append(suggestion);
    return shown;
}

QCoro::Task<> RecordingViewerModel::summarize()
{
    QPointer self(this);
    m_summarizing = true;
    Q_EMIT aiChanged();
    QStringList tail { QStringLiteral("summarize") };
    JSONValue body = JSONValue::object({});
    const WFRunnerLink runner = viewerLink(m_app);
    HttpRequest request = actionRequest("POST", std::move(tail), std::move(body), aiTimeout);
    const auto made = co_await WFRunner::get<ViewerSummary>(runner, std::move(request));
    if (!self)
        co_return;
    if (made) {
        // Success also clears the error of an earlier failed read. On failure the old summary
        // stays and the reason goes to the action error.
        m_summary = made->summary;
        m_summaryError.reset();
    } else {
        m_actionError.show(ShownText::ours(QStringLiteral("Couldn't summarize the recording")),
            made.error().errorDescription());
    }
    m_summarizing = false;
    Q_EMIT aiChanged();
}

QCoro::Task<> RecordingViewerModel::analyze()
{
    QPointer self(this);
    m_analyzing = true;
    Q_EMIT aiChanged();
    QStringList tail { QStringLiteral("analyze") };
    JSONValue body = JSONValue::object({});
    const WFRunnerLink runner = viewerLink(m_app);
    HttpRequest request = actionRequest("POST", std::move(tail), std::move(body), aiTimeout);
    const auto items = co_await WFRunner::get<ViewerSuggestions>(runner, std::move(request));
    if (!self)
        co_return;
    if (!items) {
        m_actionError.show(
            ShownText::ours(QStringLiteral("Analysis failed")), items.error().errorDescription());
        m_analyzing = false;
        Q_EMIT aiChanged();
        co_return;
    }
    // The suggestions are shown before the summary is read, while m_analyzing stays true until
    // that second read is over.
    m_suggestions = items->items;
    m_suggestionsLoaded = true;
    Q_EMIT aiChanged();
    // Reads the summary only if none is held, so one already shown is left alone.
    if (!m_summary) {
        HttpRequest summaryRequest = readRequest(QStringLiteral("summary"));
        const auto read = co_await WFRunner::get<ViewerSummary>(runner, std::move(summaryRequest));
        if (!self)
            co_return;
        if (read)
            m_summary = read->summary;
        m_summaryError = read ? std::nullopt : std::optional(read.error().errorDescription());
    }
    m_analyzing = false;
    Q_EMIT aiChanged();
}

QCoro::Task<> RecordingViewerModel::markSuggestion(RecordingSuggestion suggestion, QString status)
{
    QPointer self(this);
    // A suggestion the runner gave no id has an empty segment here, refused unsent.
    QStringList tail { QStringLiteral("suggestions"), suggestion.identity() };
    JSONValue body = JSONValue::object({ { QStringLiteral("status"), status } });
    const WFRunnerLink runner = viewerLink(m_app);
    HttpRequest request = actionRequest("PATCH", std::move(tail), std::move(body), requestTimeout);
    const auto reply = co_await WFRunner::act(runner, std::move(request));
    if (!self)
        co_return;
    if (!reply) {
        m_actionError.show(ShownText::ours(QStringLiteral("Couldn't update the suggestion")),
            reply.error().errorDescription());
        co_return;
    }
    // The item is looked up again by id, since m_suggestions may have been replaced while the
    // request ran. If it is gone, nothing changes.
    for (RecordingSuggestion &item : m_suggestions) {
        if (item.id == suggestion.id) {
            item.status = Outside(status);
            Q_EMIT aiChanged();
            break;
        }
    }
}

// ---- stop, export ----

void RecordingViewerModel::setRedactKeys(bool redact)
{
    if (m_redactKeys == redact)
        return;
    m_redactKeys = redact;
    // The event list depends on hidesKeys(), so it is told to redraw; nothing is read again.
    Q_EMIT eventsChanged();
}

QCoro::Task<> RecordingViewerModel::stopRecording(RecordingSession session)
{
    QPointer self(this);
    QStringList tail { QStringLiteral("stop") };
    JSONValue body = JSONValue::object({});
    HttpRequest request;
    request.method = "POST";
    request.path = UrlPath::segments(QStringList { QStringLiteral("recordings"), session.identity() } + tail);
    request.body = std::move(body);
    request.timeout = stopTimeout;
    const WFRunnerLink runner = viewerLink(m_app);
    const auto stopped = co_await WFRunner::get<ViewerSession>(runner, std::move(request), m_sessionId);
    if (!self)
        co_return;
    // An unreadable answer is still an answer, so it is handled below as a stop without a session.
    // Other errors end here, with the shown session unchanged.
    if (!stopped && !stopped.error().isUnreadableAnswer()) {
        m_actionError.show(ShownText::ours(QStringLiteral("Couldn't stop the recording")),
            stopped.error().errorDescription());
        co_return;
    }
    if (stopped) {
        m_session = stopped->record;
        Q_EMIT sessionChanged();
    } else {
        // No session in the reply: read it again rather than show a record of defaults.
        HttpRequest again = readRequest(QString());
        const auto record = co_await WFRunner::get<ViewerSession>(runner, std::move(again), m_sessionId);
        if (!self)
            co_return;
        if (record) {
            m_session = record->record;
            Q_EMIT sessionChanged();
        }
    }
    // Frames and events captured since the last read are fetched now. If a page of events is in
    // flight, loadEvents(true) marks a reread as due and returns.
    co_await loadFrames(false);
    if (!self)
        co_return;
    co_await loadEvents(true);
}

QString RecordingViewerModel::proposedExportName(const QString &name) const
{
    return u"recording-" + WFFiles::safeFileName(m_sessionId) + u'-' + name;
}

QCoro::Task<> RecordingViewerModel::exportFile(QString name, QString filter, ChooseFile choose)
{
    QPointer self(this);
    UrlPath path = UrlPath::segments(
        QStringList { QStringLiteral("recordings"), m_sessionId, QStringLiteral("export"), name });
    // The export is fetched before the user is asked for a file, so a failed export doesn't open a
    // dialog first.
    const auto reply
        = co_await RunnerFetch::data(m_app.supervisor(), m_app.auth(), std::move(path), exportTimeout);
    if (!self)
        co_return;
    if (!reply) {
        m_actionError.show(
            ShownText::ours(QStringLiteral("Export failed")), reply.error().errorDescription());
        co_return;
    }
    const std::optional<QString> target = choose(proposedExportName(name), filter);
    // self is checked again because `choose` may run a dialog with its own event loop, during
    // which the model can be destroyed.
    if (!self || !target)
        co_return;
    // Captured window titles and typed text must reach a spreadsheet as text, never as formulas.
    const QByteArray bytes
        = name.endsWith(u".csv", Qt::CaseInsensitive) ? CsvCells::neutralised(reply->body) : reply->body;
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed export
    // leaves an existing file at that path as it was. The conditions below run left to right, and
    // commit() is reached only after a full write.
    QSaveFile file(*target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        m_actionError.show(ShownText::ours(QStringLiteral("Export failed")),
            ShownText::ours(file.errorString())); // Qt's words
    }
}

// ---- live ----

QCoro::Task<> RecordingViewerModel::listen(EventStream::Subscription events, CancellationToken cancel)
{
    return drainEvents(std::move(events), cancel, this,
        [this](RunnerEvent &event) -> std::optional<QCoro::Task<>> { return handle(std::move(event)); });
}

QCoro::Task<> RecordingViewerModel::handle(RunnerEvent event)
{
    if (!event.type().wire().startsWith(u"recording_"))
        co_return;
    const JSONValue data = event.payload()["payload"];
    // The event wraps its data in a "payload" member. Events with no data, or about another
    // session, are ignored.
    if (!data.isObject() || data.count() == 0 || data["sessionId"].string() != m_sessionId)
        co_return;
    QPointer self(this);
    const Outside &type = event.type();
    if (type == u"recording_frame_captured") {
        const std::optional<qint64> index = data["frameIndex"].intValue();
        // The index set makes a frame already in the list, or announced twice, cheap to drop. An
        // event without an index is dropped as well.
        if (!index || m_frameIndexes.contains(*index))
            co_return;
        QList<RecordingFrame> frames = m_frames;
        frames.append({ *index, event.payload()["timestamp"].date().value_or(m_app.clock().now()) });
        setFrames(std::move(frames));
        // Without follow the list grows but the playhead stays where the user left it.
        if (m_followLive)
            setPosition(m_frames.size() - 1);
    } else if (type == u"recording_event_captured") {
        if (m_session) {
            // An event without a total keeps the count already shown.
            m_session->totalEvents = data["totalEvents"].intValue().value_or(m_session->totalEvents);
            Q_EMIT sessionChanged();
        }
    } else if (type == u"recording_stopped") {
        if (m_session) {
            // The stop is shown at once from the event itself, before the rereads below have
            // answered.
            m_session->status = Outside(QStringLiteral("stopped"));
            if (!m_session->stoppedAt)
                m_session->stoppedAt = m_app.clock().now();
            m_session->totalEvents = data["totalEvents"].intValue().value_or(m_session->totalEvents);
            m_session->totalFrames = data["totalFrames"].intValue().value_or(m_session->totalFrames);
            Q_EMIT sessionChanged();
        }
        co_await loadFrames(false);
        if (!self)
            co_return;
        // With 340 events read and the end reached, this asks for those from offset 340 on. If the
        // end was not reached, the remaining pages are left to be asked for as before.
        if (m_eventsExhausted) {
            co_await loadEvents(false);
            if (!self)
                co_return;
        }
        // Recordings analyzed automatically get one read of their AI results, three seconds after
        // the reloads above. The sleep ends early if the model goes, which the check of self
        // catches.
        if (m_session && m_session->autoAnalyze) {
            co_await m_app.clock().sleep(analyzeDelay, m_lifetime.token());
            if (!self)
                co_return;
            co_await loadAI();
        }
    }
}

// ---- transport ----

void RecordingViewerModel::setFrames(QList<RecordingFrame> frames)
{
    // m_frames is assigned here alone, which keeps m_frameIndexes equal to the indexes in the
    // list.
    m_frames = std::move(frames);
    m_frameIndexes.clear();
    for (const RecordingFrame &frame : std::as_const(m_frames))
        m_frameIndexes.insert(frame.index);
    Q_EMIT framesChanged();
    // The same position can now hold another frame: when the first frame arrives in an empty list,
    // position 0 gains one without moving.
    frameMoved();
}

void RecordingViewerModel::setPosition(qint64 position)
{
    // Takes the position as given, so callers have to pass one within the list, or 0 when it is
    // empty.
    if (m_position != position) {
        m_position = position;
        Q_EMIT positionChanged();
    }
    frameMoved();
}

void RecordingViewerModel::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    // The flag is set before the loop starts because playLoop() ends itself when it finds it
    // false.
    m_playing = playing;
    Q_EMIT playingChanged();
    if (m_playing)
        m_play.start([this](CancellationToken cancel) { return playLoop(cancel); });
    else
        m_play.cancel();
}

void RecordingViewerModel::setFollowLive(bool follow)
{
    if (m_followLive == follow)
        return;
    // Turning follow on doesn't move the playhead; the next captured frame or live frame-list load
    // does.
    m_followLive = follow;
    Q_EMIT followLiveChanged();
}

void RecordingViewerModel::setZoom(double zoom)
{
    // The base is stored even when the zoom stays the same, so the next pinch starts from the
    // value chosen here.
    m_pinchBase = std::clamp(zoom, 1.0, maxZoom);
    if (m_zoom == m_pinchBase)
        return;
    m_zoom = m_pinchBase;
    Q_EMIT zoomChanged();
}

void RecordingViewerModel::pinch(double magnification)
{
    // The magnification counts from the start of the pinch, not from the last call. With a base of
    // 2, 1.5 gives 3 and 2.5 gives 5, cut to 4. A value that isn't finite leaves the zoom alone.
    const double zoom
        = std::isfinite(magnification) ? std::clamp(m_pinchBase * magnification, 1.0, maxZoom) : m_zoom;
    if (m_zoom == zoom)
        return;
    m_zoom = zoom;
    Q_EMIT zoomChanged();
}

void RecordingViewerModel::endPinch()
{
    // Makes the zoom reached the start of the next pinch, which would otherwise jump back to the
    // old base.
    m_pinchBase = m_zoom;
}

QString RecordingViewerModel::zoomLabel() const
{
    // The percentage is cut, not rounded: 2.379 reads "237%".
    return fitsStage() ? tr("Fit") : QString::number(qint64(m_zoom * 100)) + u'%';
}

QSizeF RecordingViewerModel::zoomBase(QSizeF image, QSizeF stage)
{
    if (image.width() <= 0 || image.height() <= 0)
        return stage;
    // The smaller ratio lets both sides fit. A 1920 × 1080 image on a 984 × 624 stage has ratios
    // 0.5 and about 0.56, so it becomes 960 × 540. Images smaller than the stage are enlarged, as
    // the scale has no upper limit.
    const double scale
        = std::min((stage.width() - 24) / image.width(), (stage.height() - 24) / image.height());
    return image * scale;
}

void RecordingViewerModel::seek(qint64 target)
{
    // An empty list has to leave here, because std::clamp needs its upper bound to be no less than
    // its lower one.
    if (m_frames.isEmpty())
        return;
    setPosition(std::clamp<qint64>(target, 0, m_frames.size() - 1));
}

void RecordingViewerModel::togglePlay()
{
    if (m_frames.size() < 2)
        return;
    // Pressing play on the last frame starts over from the first; otherwise the loop would find
    // nothing left and stop after one interval.
    if (!m_playing && m_position >= m_frames.size() - 1)
        setPosition(0);
    setFollowLive(false);
    setPlaying(!m_playing);
}

void RecordingViewerModel::step(int delta)
{
    setPlaying(false);
    setFollowLive(false);
    // seek() clamps, so a step back from the first frame stays there.
    seek(m_position + delta);
}

void RecordingViewerModel::first()
{
    if (!m_frames.isEmpty())
        setPosition(0);
}

void RecordingViewerModel::last()
{
    seek(m_frames.size() - 1);
}

void RecordingViewerModel::scrubbed()
{
    setPlaying(false);
    setFollowLive(false);
}

QCoro::Task<> RecordingViewerModel::playLoop(CancellationToken cancel)
{
    QPointer self(this);
    const std::chrono::milliseconds interval = playInterval();
    while (!cancel.isCancelled()) {
        const bool elapsed = co_await m_app.clock().sleep(interval, cancel);
        // The loop can be cancelled, paused or outlive the model during the sleep, so all of these
        // are checked before the playhead moves.
        if (!self || !elapsed || cancel.isCancelled() || !m_playing)
            co_return;
        // The size is read anew on each round, so frames captured during playback are played too.
        if (m_position < m_frames.size() - 1) {
            setPosition(m_position + 1);
        } else {
            // Set directly because setPlaying(false) would cancel the task this code is running
            // in.
            m_playing = false;
            Q_EMIT playingChanged();
            co_return;
        }
    }
}

// The display task restarts only when the current frame's index changes.
void RecordingViewerModel::frameMoved()
{
    const std::optional<RecordingFrame> frame = currentFrame();
    const std::optional<qint64> index = frame ? std::optional(frame->index) : std::nullopt;
    // With the same index there is nothing to do, so live frames added behind the playhead's frame
    // don't restart its image. With no frame the task still runs if an old image is on the stage,
    // so that it gets cleared.
    if (index == m_shownIndex && (index || m_image.isNull()))
        return;
    m_shownIndex = index;
    m_show.start([this](CancellationToken cancel) { return showFrame(cancel); });
}

void RecordingViewerModel::retryFrame()
{
    // Goes around the check in frameMoved(), which would return at once because the index hasn't
    // changed.
    m_show.start([this](CancellationToken cancel) { return showFrame(cancel); });
}

QCoro::Task<> RecordingViewerModel::showFrame(CancellationToken cancel)
{
    QPointer self(this);
    const std::optional<RecordingFrame> frame = currentFrame();
    if (!frame) {
        m_image = QImage();
        m_frameError.reset();
        Q_EMIT imageChanged();
        co_return;
    }
    if (m_cache.contains(frame->index)) {
        const std::optional<QImage> cached = co_await m_cache.image(m_sessionId, frame->index);
        // A cancelled task must not write its image, as the stage may already belong to another
        // frame.
        if (!self || cancel.isCancelled())
            co_return;
        m_image = cached.value_or(QImage());
        m_frameError.reset();
        Q_EMIT imageChanged();
        prefetchAround(frame->index);
        co_return;
    }
    // While the user scrubs quickly, each new frame restarts the task before the wait is over, so
    // the frames passed on the way are not requested.
    const bool waited = co_await m_app.clock().sleep(fetchDebounce, cancel);
    if (!self || !waited)
        co_return;
    const std::optional<QImage> loaded = co_await m_cache.image(m_sessionId, frame->index);
    if (!self || cancel.isCancelled())
        co_return;
    m_image = loaded.value_or(QImage());
    // Holds the index of the frame that failed, and is cleared when an image arrives.
    m_frameError = loaded ? std::nullopt : std::optional(frame->index);
    Q_EMIT imageChanged();
    // Neighbouring frames are asked for after the wanted image is in, so they don't compete with
    // it.
    prefetchAround(frame->index);
}

void RecordingViewerModel::prefetchAround(qint64 index)
{
    // The last argument is larger during playback, when the playhead moves on by itself.
    m_cache.prefetch(m_sessionId, index, m_frames, m_playing ? 4 : 2);
}

} // namespace Pelorin

#include "moc_RecordingViewerModel.cpp"
