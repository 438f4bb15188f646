#pragma once
// What the runner reports about desktop recordings: a session, a captured input event, a frame, a
// note on a frame and a suggested workflow. Each reads as the runner writes it: a scalar in another
// form reads as its own, and one left out or unreadable takes its default below; a nested "metadata",
// "settings" or "data" that is no object leaves its members out. A record that is no object, or a list
// of another shape, fails the record (and so its list). A session, note or suggestion without "id"
// still shows under an id made here (a RowId), which no request names. Plain values; equality takes
// every field.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"
#include "Shared/NamedColor.h"
#include "Shared/RowId.h"

#include "Shared/Outside.h"
#include "Shared/ShownText.h"
#include <QDateTime>
#include <QList>

#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

// How a session status is shown. Statuses compare exactly: "Recording" is not "recording".
struct RecordingStatusLook
{
    QString label;
    QString symbol;
    NamedColor tint;

    static RecordingStatusLook of(const Outside &status);
};

struct RecordingSession
{
    RowId id;
    std::optional<Outside> name;
    QList<Outside> tags;
    bool isFavorite = false;
    Outside mode = Outside(QStringLiteral("manual"));
    Outside status = Outside(QStringLiteral("stopped"));
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> stoppedAt;
    qint64 totalEvents = 0; // "metadata"
    qint64 totalFrames = 0;
    QList<Outside> apps;
    std::optional<double> frameRate; // "settings"
    bool captureScreen = true;
    bool autoAnalyze = false;
    bool privacyMode = false;

    static RecordingSession decode(JSONDecoder &decoder);
    QString identity() const { return id.wire(); }

    // Recording or paused.
    static bool isLive(const Outside &status);
    bool isLive() const { return isLive(status); }
    // The name, or "Recording " and the first 8 characters of the id.
    Outside displayName() const;
    // Milliseconds to the stop; to `now` while live and not stopped; 0 when stopped without a stop
    // time; nothing without a start.
    std::optional<double> durationMs(const QDateTime &now) const;
    QDateTime startedSortKey() const; // the start, or the distant past
    QString nameSortKey() const;
    double durationSortKey(const QDateTime &now) const;
    QString statusLabel() const { return RecordingStatusLook::of(status).label; }
    // Thumbnails only exist for sessions that captured the screen.
    bool hasFrames() const { return totalFrames > 0 && captureScreen; }

    friend bool operator==(const RecordingSession &, const RecordingSession &) = default;
};

struct RecordingEvent
{
    qint64 id = 0; // the position in the session's whole event list
    std::optional<QDateTime> timestamp;
    Outside type = Outside(QStringLiteral("event"));
    std::optional<double> x; // all below from "data"
    std::optional<double> y;
    std::optional<Outside> button;
    std::optional<Outside> key;
    QList<Outside> modifiers;
    std::optional<Outside> window;
    std::optional<Outside> app;
    std::optional<qint64> frameIndex;

    // `id` is left 0: the list it came in numbers it.
    static RecordingEvent decode(JSONDecoder &decoder);

    QString symbol() const;
    // One line: "left button at (10, 20)", "cmd+shift+c", "Finder — Downloads"…, each outside
    // value in it bounded and isolated, so it can stand after our words.
    QString detail(bool redactKeys) const;

    friend bool operator==(const RecordingEvent &, const RecordingEvent &) = default;
};

struct RecordingFrame
{
    qint64 index = 0; // the frame's number in its session: the key of its image
    std::optional<QDateTime> timestamp;

    friend bool operator==(const RecordingFrame &, const RecordingFrame &) = default;
};

// One element of the runner's frame list: no frame when its "index" reads as no integer, as an image
// of a made index would be another frame's.
struct ListedRecordingFrame
{
    std::optional<RecordingFrame> frame;

    static ListedRecordingFrame decode(JSONDecoder &decoder);
};

struct RecordingAnnotation
{
    RowId id;
    qint64 frameIndex = 0; // required
    Outside text;
    std::optional<QDateTime> timestamp; // "timestamp", else "createdAt"

    static RecordingAnnotation decode(JSONDecoder &decoder);
    QString identity() const { return id.wire(); }
    friend bool operator==(const RecordingAnnotation &, const RecordingAnnotation &) = default;
};

struct RecordingSuggestion
{
    RowId id;
    Outside sessionId;
    Outside title { QStringLiteral("Suggested workflow") };
    Outside description;
    Outside reasoning;
    double confidence = 0;
    Outside status = Outside(QStringLiteral("pending"));
    QList<JSONValue> steps; // "detectedSteps" only, unchanged
    QList<double> stepConfidences;
    std::optional<QDateTime> createdAt;

    static RecordingSuggestion decode(JSONDecoder &decoder);
    QString identity() const { return id.wire(); }
    // One line for a workflow step: "click [right]", "wait 500 ms", "press cmd + c"…
    static ShownText describe(const JSONValue &step);

    friend bool operator==(const RecordingSuggestion &, const RecordingSuggestion &) = default;
};

// What a clean-up removed: how many recordings, if it says.
struct CleanedUp
{
    std::optional<qint64> deleted;

    static constexpr FieldTable fields { field("deleted", &CleanedUp::deleted) };
};

// The disk the recordings take, and how many there are.
struct RecordingStorage
{
    double totalBytes = 0;
    qint64 sessionCount = 0;

    PELORIN_JSON_READ_RECORD(RecordingStorage)
    static constexpr FieldTable fields {
        field("totalBytes", &RecordingStorage::totalBytes),
        field("sessionCount", &RecordingStorage::sessionCount),
    };
};

// The replies' parts a session and an event are read from: a session's "metadata" and "settings",
// an event's "data".
struct RecordingTotals
{
    std::optional<qint64> totalEvents;
    std::optional<qint64> totalFrames;
    std::optional<QList<Outside>> apps;

    PELORIN_JSON_READ_RECORD(RecordingTotals)
    static constexpr FieldTable fields {
        field("totalEvents", &RecordingTotals::totalEvents),
        field("totalFrames", &RecordingTotals::totalFrames),
        field("apps", &RecordingTotals::apps),
    };
};

struct RecordingSettings
{
    std::optional<double> frameRate;
    std::optional<bool> captureScreen;
    std::optional<bool> autoAnalyze;
    std::optional<bool> privacyMode;

    PELORIN_JSON_READ_RECORD(RecordingSettings)
    static constexpr FieldTable fields {
        field("frameRate", &RecordingSettings::frameRate),
        field("captureScreen", &RecordingSettings::captureScreen),
        field("autoAnalyze", &RecordingSettings::autoAnalyze),
        field("privacyMode", &RecordingSettings::privacyMode),
    };
};

struct RecordingEventData
{
    std::optional<double> x;
    std::optional<double> y;
    std::optional<Outside> button;
    std::optional<Outside> key;
    std::optional<QList<Outside>> modifiers;
    std::optional<Outside> window;
    std::optional<Outside> app;

    PELORIN_JSON_READ_RECORD(RecordingEventData)
    static constexpr FieldTable fields {
        field("x", &RecordingEventData::x),
        field("y", &RecordingEventData::y),
        field("button", &RecordingEventData::button),
        field("key", &RecordingEventData::key),
        field("modifiers", &RecordingEventData::modifiers),
        field("window", &RecordingEventData::window),
        field("app", &RecordingEventData::app),
    };
};

// GET /recordings: a page of sessions, with how many there are in all.
struct RecordingSessions
{
    QList<RecordingSession> sessions;
    std::optional<qint64> total;

    PELORIN_JSON_READ_RECORD(RecordingSessions)
    static constexpr FieldTable fields {
        field("sessions", &RecordingSessions::sessions),
        field("total", &RecordingSessions::total),
    };
};

// The summary is absent until one is made; a number or a Boolean is its text.
struct ViewerSummary
{
    std::optional<Outside> summary;

    PELORIN_JSON_READ_RECORD(ViewerSummary)
    static constexpr FieldTable fields { field("summary", &ViewerSummary::summary) };
};

} // namespace Pelorin
