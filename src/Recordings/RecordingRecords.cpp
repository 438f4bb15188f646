#include "Recordings/RecordingRecords.h"
#include "Shared/OutsideText.h"

#include <QUuid>
#include <cmath>

namespace Pelorin {

namespace {

QString recordingNewId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString recordingText(const JSONValue &json, const char *key, const QString &fallback = {})
{
    return json[key].string().value_or(fallback);
}

// A coordinate as a whole number, truncated; a value no integer can hold shows as "?".
QString recordingCoordinate(double value)
{
    if (!std::isfinite(value) || std::abs(value) >= 9.2e18)
        return QStringLiteral("?");
    return QString::number(qint64(std::trunc(value)));
}

} // namespace

RecordingStatusLook RecordingStatusLook::of(const QString &status)
{
    if (status == u"recording")
        return { QStringLiteral("Recording"), QStringLiteral("record.circle"), NamedColor::Red };
    if (status == u"paused")
        return { QStringLiteral("Paused"), QStringLiteral("pause.circle.fill"), NamedColor::Orange };
    if (status == u"analyzing")
        return { QStringLiteral("Analyzing"), QStringLiteral("sparkles"), NamedColor::Purple };
    if (status == u"partial")
        return { QStringLiteral("Partial"), QStringLiteral("exclamationmark.circle"), NamedColor::Yellow };
    return { QStringLiteral("Stopped"), QStringLiteral("stop.circle"), NamedColor::Secondary };
}

// ---- session ----

RecordingSession RecordingSession::fromJSON(const JSONValue &json)
{
    RecordingSession session;
    session.id = json["id"].string().value_or(recordingNewId());
    session.name = json["name"].string();
    session.tags = json["tags"].stringArray();
    session.isFavorite = json["isFavorite"].boolValue().value_or(false);
    session.mode = recordingText(json, "mode", session.mode);
    session.status = recordingText(json, "status", session.status);
    session.startedAt = json["startedAt"].date();
    session.stoppedAt = json["stoppedAt"].date();
    const JSONValue metadata = json["metadata"];
    if (metadata.isObject()) {
        session.totalEvents = metadata["totalEvents"].intValue().value_or(0);
        session.totalFrames = metadata["totalFrames"].intValue().value_or(0);
        session.apps = metadata["apps"].stringArray();
    }
    const JSONValue settings = json["settings"];
    if (settings.isObject()) {
        session.frameRate = settings["frameRate"].doubleValue();
        session.captureScreen = settings["captureScreen"].boolValue().value_or(true);
        session.autoAnalyze = settings["autoAnalyze"].boolValue().value_or(false);
        session.privacyMode = settings["privacyMode"].boolValue().value_or(false);
    }
    return session;
}

bool RecordingSession::isLive(const QString &status)
{
    return status == u"recording" || status == u"paused";
}

QString RecordingSession::displayName() const
{
    if (name && !name->isEmpty())
        return *name;
    return u"Recording " + id.left(8);
}

std::optional<double> RecordingSession::durationMs(const QDateTime &now) const
{
    if (!startedAt)
        return std::nullopt;
    const QDateTime end = stoppedAt ? *stoppedAt : isLive() ? now : *startedAt;
    return double(startedAt->msecsTo(end));
}

QDateTime RecordingSession::startedSortKey() const
{
    // The earliest date QDateTime keeps valid: undated sessions sort before every dated one.
    static const QDateTime distantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return startedAt.value_or(distantPast);
}

QString RecordingSession::nameSortKey() const
{
    return displayName().toLower();
}

double RecordingSession::durationSortKey(const QDateTime &now) const
{
    return durationMs(now).value_or(0);
}

// ---- event ----

RecordingEvent RecordingEvent::fromJSON(qint64 position, const JSONValue &json)
{
    RecordingEvent event;
    event.id = position;
    event.timestamp = json["timestamp"].date();
    event.type = recordingText(json, "type", event.type);
    event.frameIndex = json["frameIndex"].intValue();
    const JSONValue data = json["data"];
    if (data.isObject()) {
        event.x = data["x"].doubleValue();
        event.y = data["y"].doubleValue();
        event.button = data["button"].string();
        event.key = data["key"].string();
        event.modifiers = data["modifiers"].stringArray();
        event.window = data["window"].string();
        event.app = data["app"].string();
    }
    return event;
}

QString RecordingEvent::symbol() const
{
    if (type == u"mouse_click")
        return QStringLiteral("cursorarrow.click");
    if (type == u"mouse_move")
        return QStringLiteral("cursorarrow.motionlines");
    if (type == u"keyboard")
        return QStringLiteral("keyboard");
    if (type == u"screen_change")
        return QStringLiteral("rectangle.on.rectangle");
    if (type == u"window_change")
        return QStringLiteral("macwindow");
    return QStringLiteral("circle.dashed");
}

QString RecordingEvent::detail(bool redactKeys) const
{
    const QString position
        = x && y ? u'(' + recordingCoordinate(*x) + u", " + recordingCoordinate(*y) + u')' : QString();
    if (type == u"mouse_click") {
        QStringList parts;
        if (button)
            parts.append(*button + u" button");
        if (!position.isEmpty())
            parts.append(u"at " + position);
        return parts.join(u' ');
    }
    if (type == u"mouse_move")
        return position;
    if (type == u"keyboard") {
        const QString keyText = redactKeys ? QStringLiteral("•••") : key.value_or(QString());
        if (modifiers.isEmpty())
            return keyText;
        return (modifiers + QStringList { keyText }).join(u'+');
    }
    if (type == u"window_change" || type == u"screen_change") {
        // Two names side by side: each isolated, so neither one's direction marks reorder the other.
        if (app && window)
            return OutsideText::sentence(QStringLiteral("%1 — %2"), *app, *window);
        return app ? *app : window.value_or(QString());
    }
    return {};
}

// ---- annotation, suggestion ----

RecordingAnnotation RecordingAnnotation::fromJSON(const JSONValue &json)
{
    RecordingAnnotation note;
    note.id = json["id"].string().value_or(recordingNewId());
    note.frameIndex = json["frameIndex"].intValue().value_or(0);
    note.text = recordingText(json, "text");
    note.timestamp = json["timestamp"].date();
    if (!note.timestamp)
        note.timestamp = json["createdAt"].date();
    return note;
}

RecordingSuggestion RecordingSuggestion::fromJSON(const JSONValue &json)
{
    RecordingSuggestion suggestion;
    suggestion.id = json["id"].string().value_or(recordingNewId());
    suggestion.sessionId = recordingText(json, "sessionId");
    suggestion.title = recordingText(json, "title", suggestion.title);
    suggestion.description = recordingText(json, "description");
    suggestion.reasoning = recordingText(json, "reasoning");
    suggestion.confidence = json["confidence"].doubleValue().value_or(0);
    suggestion.status = recordingText(json, "status", suggestion.status);
    const JSONValue steps = json["detectedSteps"];
    if (steps.isArray())
        suggestion.steps = steps.elements();
    const JSONValue confidences = json["stepConfidences"];
    if (confidences.isArray()) {
        for (const JSONValue &element : confidences.elements())
            if (const std::optional<double> value = element.doubleValue())
                suggestion.stepConfidences.append(*value);
    }
    suggestion.createdAt = json["createdAt"].date();
    return suggestion;
}

QString RecordingSuggestion::describe(const JSONValue &step)
{
    const QString type = recordingText(step, "type", QStringLiteral("step"));
    const auto value = [&](const char *key) { return step[key].string(); };
    QString detail;
    if (type == u"moveMouse" || type == u"browserClickAt") {
        detail = u'(' + value("x").value_or(QStringLiteral("?")) + u", "
            + value("y").value_or(QStringLiteral("?")) + u')';
    } else if (type == u"click") {
        const std::optional<QString> button = value("button");
        if (button && *button != u"left")
            detail = u'[' + *button + u']';
    } else if (type == u"type" || type == u"browserType") {
        detail = u'“' + value("text").value_or(QString()) + u'”';
    } else if (type == u"press") {
        detail = step["keys"].stringArray().join(QStringLiteral(" + "));
    } else if (type == u"wait") {
        detail = value("ms").value_or(QStringLiteral("?")) + u" ms";
    } else if (type == u"screenshot" || type == u"browserScreenshot") {
        detail = value("name").value_or(QString());
    } else if (type == u"runShell") {
        detail = value("command").value_or(QString());
    } else if (type == u"browserNavigate") {
        detail = u"→ " + value("url").value_or(QString());
    } else if (type == u"aiClick" || type == u"browserAiClick" || type == u"browserClick") {
        detail = value("description").value_or(value("selector").value_or(QString()));
    } else if (type == u"aiVerify") {
        detail = value("condition").value_or(QString());
    } else if (type == u"aiNavigate") {
        detail = value("goal").value_or(QString());
    } else {
        detail = value("description").value_or(QString());
    }
    return detail.isEmpty() ? type : type + u' ' + detail;
}

} // namespace Pelorin
