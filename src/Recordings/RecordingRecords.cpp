/*
 * Turns the runner's JSON into plain recording records and derives the labels, sort keys and
 * one-line descriptions shown for them. Each decode() starts from a record holding its defaults
 * and overwrites them member by member; nested objects go through small part structs whose
 * optional fields are then copied flat. Texts from the runner stay typed as Outside until
 * OutsideText puts them into a sentence, which keeps them apart from the program's own words.
 * Workflow steps are kept as raw JSON and interpreted only when describe() is called.
 */
#include "Recordings/RecordingRecords.h"
#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"

#include <QUuid>
#include <cmath>

namespace Pelorin {

namespace {

QString recordingText(const JSONValue &json, const char *key, const QString &fallback = {})
{
    return json[key].string().value_or(fallback);
}

// A date the runner has sent as seconds or milliseconds since 1970 or as an ISO text; anything else
// fails.
struct RecordingDate
{
    bool decode(JSONDecoder &decoder, QDateTime &out) const
    {
        JSONValue value;
        if (!decoder.readValue(value))
            return false;
        // A Boolean is ruled out before date() is asked, so true or false cannot pass as a number
        // of seconds.
        const std::optional<QDateTime> date = value.isBool() ? std::nullopt : value.date();
        if (!date) {
            decoder.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("Not a date"));
            return false;
        }
        out = *date;
        return true;
    }
};

std::optional<QDateTime> recordingDate(JSONDecoder &decoder, const char *key)
{
    // Stays empty when the member is left out or is no date, so one bad date does not cost the
    // whole record.
    std::optional<QDateTime> date;
    decoder.readMember(key, date, RecordingDate {});
    return date;
}

// A nested object of a record's own members: when it is no object, each of them is left out.
template<class T> std::optional<T> recordingPart(JSONDecoder &decoder, const char *key)
{
    // Tested before decoding, so a value such as "metadata": 5 counts as left out and the caller
    // keeps its defaults.
    if (!decoder.value()[key].isObject())
        return std::nullopt;
    return decoder.optional<T>(key);
}

Outside recordingText(JSONDecoder &decoder, const char *key, const Outside &fallback)
{
    return decoder.optional<Outside>(key).value_or(fallback);
}

// A coordinate as a whole number, truncated; a value no integer can hold shows as "?".
QString recordingCoordinate(double value)
{
    // Converting a double outside qint64's range is undefined in C++, and 9.2e18 lies just under
    // its limit of about 9.223e18. So 10.7 gives "10", -3.9 gives "-3", and NaN or 1e19 gives "?".
    if (!std::isfinite(value) || std::abs(value) >= 9.2e18)
        return QStringLiteral("?");
    return QString::number(qint64(std::trunc(value)));
}

} // namespace

RecordingStatusLook RecordingStatusLook::of(const Outside &status)
{
    if (status == u"recording")
        return { QStringLiteral("Recording"), QStringLiteral("record.circle"), NamedColor::Red };
    if (status == u"paused")
        return { QStringLiteral("Paused"), QStringLiteral("pause.circle.fill"), NamedColor::Orange };
    if (status == u"analyzing")
        return { QStringLiteral("Analyzing"), QStringLiteral("sparkles"), NamedColor::Purple };
    if (status == u"partial")
        return { QStringLiteral("Partial"), QStringLiteral("exclamationmark.circle"), NamedColor::Yellow };
    // Any status not matched above ends here, including one in another case: "Paused" is shown as
    // Stopped, and isLive() does not count it as live either.
    return { QStringLiteral("Stopped"), QStringLiteral("stop.circle"), NamedColor::Secondary };
}

// ---- session ----

RecordingSession RecordingSession::decode(JSONDecoder &decoder)
{
    RecordingSession session;
    decoder.readMember("id", session.id, Wire::RowIdForm {});
    session.name = decoder.optional<Outside>("name");
    session.tags = decoder.optional<QList<Outside>>("tags").value_or(QList<Outside>());
    session.isFavorite = decoder.optional<bool>("isFavorite").value_or(false);
    // The fallback is the value the new record already holds, so the default text is written only
    // in the struct.
    session.mode = recordingText(decoder, "mode", session.mode);
    session.status = recordingText(decoder, "status", session.status);
    session.startedAt = recordingDate(decoder, "startedAt");
    session.stoppedAt = recordingDate(decoder, "stoppedAt");
    // A "metadata" object may still lack single members, so each has its own fallback. These
    // repeat the struct's defaults and must change together with them, as must those for
    // "settings" below.
    if (const auto totals = recordingPart<RecordingTotals>(decoder, "metadata")) {
        session.totalEvents = totals->totalEvents.value_or(0);
        session.totalFrames = totals->totalFrames.value_or(0);
        session.apps = totals->apps.value_or(QList<Outside>());
    }
    if (const auto settings = recordingPart<RecordingSettings>(decoder, "settings")) {
        // Copied as an optional: a missing frame rate stays unknown instead of becoming 0.
        session.frameRate = settings->frameRate;
        session.captureScreen = settings->captureScreen.value_or(true);
        session.autoAnalyze = settings->autoAnalyze.value_or(false);
        session.privacyMode = settings->privacyMode.value_or(false);
    }
    return session;
}

bool RecordingSession::isLive(const Outside &status)
{
    return status == u"recording" || status == u"paused";
}

Outside RecordingSession::displayName() const
{
    // An empty name counts as no name, so the row does not show blank. A session whose id key
    // starts with 3f2a9c1e is then called "Recording 3f2a9c1e".
    if (name && !name->isEmpty())
        return *name;
    return Outside(u"Recording " + id.key().left(8));
}

std::optional<double> RecordingSession::durationMs(const QDateTime &now) const
{
    if (!startedAt)
        return std::nullopt;
    // A stop time wins over the status. With a start at 12:00:00, a stop at 12:01:30 gives 90000;
    // without one, a live session at 12:00:05 gives 5000 and any other gives 0.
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
    // Built from the shown name, so unnamed sessions sort under "recording …", and lower-cased so
    // that "Beta" does not come before "alpha".
    return displayName().wire().toLower();
}

double RecordingSession::durationSortKey(const QDateTime &now) const
{
    // A session without a start sorts as 0, level with one that stopped without a stop time.
    return durationMs(now).value_or(0);
}

// ---- event ----

RecordingEvent RecordingEvent::decode(JSONDecoder &decoder)
{
    RecordingEvent event;
    event.timestamp = recordingDate(decoder, "timestamp");
    event.type = recordingText(decoder, "type", event.type);
    event.frameIndex = decoder.optional<qint64>("frameIndex");
    // Without a "data" object the event still decodes, with its type, time and frame but no input
    // details.
    if (const auto data = recordingPart<RecordingEventData>(decoder, "data")) {
        event.x = data->x;
        event.y = data->y;
        event.button = data->button;
        event.key = data->key;
        event.modifiers = data->modifiers.value_or(QList<Outside>());
        event.window = data->window;
        event.app = data->app;
    }
    return event;
}

ListedRecordingFrame ListedRecordingFrame::decode(JSONDecoder &decoder)
{
    const std::optional<qint64> index = decoder.optional<qint64>("index");
    const std::optional<QDateTime> timestamp = recordingDate(decoder, "timestamp");
    // An element without a usable index gives an empty holder and does not fail the decoder,
    // unlike a note, whose frameIndex is required.
    if (!index)
        return {};
    return { RecordingFrame { *index, timestamp } };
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
    // Both coordinates must be present. The test is for presence, not for value, so a click at 0,
    // 0 still gives "(0, 0)", while x alone gives no position.
    const QString position
        = x && y ? u'(' + recordingCoordinate(*x) + u", " + recordingCoordinate(*y) + u')' : QString();
    if (type == u"mouse_click") {
        // Either piece may be missing: a left click at 10, 20 reads "left button at (10, 20)",
        // without a button "at (10, 20)", and with neither the line is empty.
        QStringList parts;
        if (button)
            parts.append(OutsideText::sentence(QStringLiteral("%1 button"), *button));
        if (!position.isEmpty())
            parts.append(u"at " + position);
        return parts.join(u' ');
    }
    if (type == u"mouse_move")
        return position;
    if (type == u"keyboard") {
        // Redaction replaces the key even when none came, so the line does not tell the two apart.
        // The modifiers stay readable: cmd and shift with a hidden key give "cmd+shift+•••".
        const QString keyText = redactKeys ? QStringLiteral("•••")
            : key                          ? OutsideText::sentence(QStringLiteral("%1"), *key)
                                           : QString();
        if (modifiers.isEmpty())
            return keyText;
        // The modifiers' names come from the runner too: each isolated, as the key is.
        QStringList keys;
        for (const Outside &modifier : modifiers)
            keys.append(OutsideText::sentence(QStringLiteral("%1"), modifier));
        keys.append(keyText);
        return keys.join(u'+');
    }
    if (type == u"window_change" || type == u"screen_change") {
        // Two names side by side: each isolated, so neither one's direction marks reorder the other.
        if (app && window)
            return OutsideText::sentence(QStringLiteral("%1 — %2"), *app, *window);
        if (app || window)
            return OutsideText::sentence(QStringLiteral("%1"), app ? *app : *window);
        return {};
    }
    return {};
}

// ---- annotation, suggestion ----

RecordingAnnotation RecordingAnnotation::decode(JSONDecoder &decoder)
{
    RecordingAnnotation note;
    decoder.readMember("id", note.id, Wire::RowIdForm {});
    // The one member a note cannot do without: there is no sensible default, as a made number
    // would pin the note to another frame.
    note.frameIndex = decoder.required<qint64>("frameIndex");
    note.text = recordingText(decoder, "text", Outside());
    note.timestamp = recordingDate(decoder, "timestamp");
    // Read whether or not it is needed, but used only when "timestamp" gave no date.
    const auto created = recordingDate(decoder, "createdAt");
    if (!note.timestamp)
        note.timestamp = created;
    return note;
}

RecordingSuggestion RecordingSuggestion::decode(JSONDecoder &decoder)
{
    RecordingSuggestion suggestion;
    decoder.readMember("id", suggestion.id, Wire::RowIdForm {});
    suggestion.sessionId = recordingText(decoder, "sessionId", Outside());
    suggestion.title = recordingText(decoder, "title", suggestion.title);
    suggestion.description = recordingText(decoder, "description", Outside());
    suggestion.reasoning = recordingText(decoder, "reasoning", Outside());
    suggestion.confidence = decoder.optional<double>("confidence").value_or(0);
    suggestion.status = recordingText(decoder, "status", suggestion.status);
    // Kept as raw values, so a step of an unfamiliar type does not fail the suggestion; describe()
    // deals with it when shown. The confidences are read separately, so the two lists may differ
    // in length.
    suggestion.steps = decoder.optional<QList<JSONValue>>("detectedSteps").value_or(QList<JSONValue>());
    suggestion.stepConfidences = decoder.optional<QList<double>>("stepConfidences").value_or(QList<double>());
    suggestion.createdAt = recordingDate(decoder, "createdAt");
    return suggestion;
}

namespace {

// A piece of a step's line: a text of the runner's, or a number as it came, or a word of ours.
struct StepPart
{
    // When set, this is the piece and `ours` is ignored. The choice decides whether withPart()
    // treats the piece as the runner's text or as the program's own.
    std::optional<Outside> text;
    QString ours;

    bool isEmpty() const { return !text && ours.isEmpty(); }
};

// `use` given the piece as a sentence takes it: the runner's text isolated and bounded, ours as it is.
template<typename Use> ShownText withPart(const StepPart &part, Use use)
{
    // The kind of piece is known only at run time but sentence() takes it by type, so `use` is
    // compiled for both types and must return a ShownText for each.
    if (part.text)
        return use(*part.text);
    return use(OutsideText::Ours { part.ours });
}

} // namespace

ShownText RecordingSuggestion::describe(const JSONValue &step)
{
    // Every text of the step is the runner's: each isolated and bounded, so a right-to-left one
    // cannot reorder our words after it, nor a megabyte command hold the card. A number is written
    // as it came.
    const auto part = [&](const char *key, const QString &missing = {}) -> StepPart {
        const JSONValue value = step[key];
        // Numbers are taken first and passed on as our own text, without isolation. A string must
        // be non-empty to count; anything else becomes `missing`, which is "?" for coordinates and
        // waits and empty for the other parts.
        if (value.isNumber())
            return { std::nullopt, value.string().value_or(missing) };
        if (const std::optional<QString> text = value.string(); text && !text->isEmpty())
            return { Outside(*text), {} };
        return { std::nullopt, missing };
    };
    const QString type = recordingText(step, "type", QStringLiteral("step"));
    const QString unknown = QStringLiteral("?");
    bool known = true;
    // %1 is the type; %2 and %3 the step's parts. No parts: the type alone.
    QString format = QStringLiteral("%1 %2");
    QList<StepPart> parts;
    if (type == u"moveMouse" || type == u"browserClickAt") {
        // Both parts have a "?" fallback, so the brackets are always filled: a moveMouse step with
        // only x = 12 reads "moveMouse (12, ?)".
        format = QStringLiteral("%1 (%2, %3)");
        parts = { part("x", unknown), part("y", unknown) };
    } else if (type == u"click") {
        // The left button, or none given, leaves the parts empty and the line is just "click";
        // "right" gives "click [right]".
        const std::optional<QString> button = step["button"].string();
        if (button && *button != u"left") {
            format = QStringLiteral("%1 [%2]");
            parts = { part("button") };
        }
    } else if (type == u"type" || type == u"browserType") {
        format = QStringLiteral("%1 “%2”");
        parts = { part("text") };
    } else if (type == u"press") {
        // Each key isolated, so none reorders the "+" between them; the chord bounded as a whole.
        QStringList keys;
        for (const QString &key : step["keys"].stringArray())
            keys.append(OutsideText::isolated(key));
        // Without keys the parts stay empty and the line is "press" alone. The keys cmd and c are
        // joined into one part, giving "press cmd + c".
        if (!keys.isEmpty())
            parts = { { Outside(keys.join(QStringLiteral(" + "))), {} } };
    } else if (type == u"wait") {
        format = QStringLiteral("%1 %2 ms");
        parts = { part("ms", unknown) };
    } else if (type == u"screenshot" || type == u"browserScreenshot") {
        parts = { part("name") };
    } else if (type == u"runShell") {
        parts = { part("command") };
    } else if (type == u"browserNavigate") {
        format = QStringLiteral("%1 → %2");
        parts = { part("url") };
    } else if (type == u"aiClick" || type == u"browserAiClick" || type == u"browserClick") {
        // The selector is used only when "description" has no text form.
        parts = { step["description"].string() ? part("description") : part("selector") };
    } else if (type == u"aiVerify") {
        parts = { part("condition") };
    } else if (type == u"aiNavigate") {
        parts = { part("goal") };
    } else {
        // "step" is the word put in above for a missing type, so it counts as ours. A type such as
        // "scroll" is the runner's own and must be isolated like its other texts.
        known = type == u"step";
        parts = { part("description") };
    }
    // A type we matched above is one of our own words; any other is the runner's.
    const StepPart word = known ? StepPart { std::nullopt, type } : StepPart { Outside(type), {} };
    // Only the plain format drops an empty part, which would leave a space at the end: a
    // screenshot without a name becomes "screenshot". Formats with marks of their own keep them,
    // so a type step without text still shows its quotes.
    if (format == u"%1 %2" && parts.size() == 1 && parts.first().isEmpty())
        parts.clear();
    // Each nested withPart() settles the type of one piece, until sentence() can be called once
    // with all of them. The number of parts has to match the placeholders in `format`: none uses
    // the type alone, one fills %2, two fill %2 and %3.
    return withPart(word, [&](const auto &typeWord) {
        if (parts.isEmpty())
            return OutsideText::sentence(QStringLiteral("%1"), typeWord);
        if (parts.size() == 1)
            return withPart(parts.first(),
                [&](const auto &first) { return OutsideText::sentence(format, typeWord, first); });
        return withPart(parts.first(), [&](const auto &first) {
            // Reached only by the two coordinate steps, the only ones with two parts. For x = 12
            // and y = 30 the three pieces are the type, "12" and "30", giving "moveMouse (12,
            // 30)".
            return withPart(parts.at(1),
                [&](const auto &second) { return OutsideText::sentence(format, typeWord, first, second); });
        });
    });
}

} // namespace Pelorin
