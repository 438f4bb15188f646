/*
 * Holds the state behind two views of workflow schedules: a form that edits the schedule of one
 * workflow and previews its next runs, and a sorted list of all schedules. Both read through the
 * shared WorkflowLibrary and send changes through WFRunner, then have the library read the
 * schedules again, so what they show comes from the runner and not from the change they sent. The
 * form remembers in m_read what was last read; that baseline decides whether it is edited and what
 * revert() restores. The model can be destroyed while a coroutine waits, so a QPointer to it is
 * tested after an await before its members are touched.
 */
#include "WFScheduleModels.h"

#include "Runner/RunnerClient.h"
#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"
#include "WFPaneRunner.h"

#include "PelorinKit/Fmt.h"
#include "Shared/TextTrim.h"

#include <QCollator>
#include <QLocale>
#include <QTimeZone>

namespace Pelorin {

namespace { } // namespace

using namespace Qt::Literals::StringLiterals;

using namespace std::chrono_literals;

namespace WFCronPresets {

// matching() searches only this list, so a new preset has to be added here as well as to label()
// and expression().
const QList<WFCronPreset> &all()
{
    static const QList<WFCronPreset> presets { WFCronPreset::EveryFifteen, WFCronPreset::Hourly,
        WFCronPreset::Daily9, WFCronPreset::Weekdays9, WFCronPreset::WeeklyMonday, WFCronPreset::Monthly };
    return presets;
}

QString label(WFCronPreset preset)
{
    switch (preset) {
    case WFCronPreset::EveryFifteen:
        return u"Every 15 minutes"_s;
    case WFCronPreset::Hourly:
        return u"Every hour"_s;
    case WFCronPreset::Daily9:
        return u"Every day at 9:00"_s;
    case WFCronPreset::Weekdays9:
        return u"Weekdays at 9:00"_s;
    case WFCronPreset::WeeklyMonday:
        return u"Mondays at 9:00"_s;
    case WFCronPreset::Monthly:
        return u"First of the month at 9:00"_s;
    }
    // Reached only by a value outside the enumerators. Without a default case a compiler can warn
    // when a new preset is left out of the switch.
    return {};
}

// The fields are minute, hour, day of month, month and weekday: "0 9 * * 1-5" is minute 0 of hour
// 9 on any date, Monday to Friday. Each expression has to agree with the words in label().
QString expression(WFCronPreset preset)
{
    switch (preset) {
    case WFCronPreset::EveryFifteen:
        return u"*/15 * * * *"_s;
    case WFCronPreset::Hourly:
        return u"0 * * * *"_s;
    case WFCronPreset::Daily9:
        return u"0 9 * * *"_s;
    case WFCronPreset::Weekdays9:
        return u"0 9 * * 1-5"_s;
    case WFCronPreset::WeeklyMonday:
        return u"0 9 * * 1"_s;
    case WFCronPreset::Monthly:
        return u"0 9 1 * *"_s;
    }
    return {};
}

// Compares the text exactly, so an expression with the same meaning but other spacing matches no
// preset.
std::optional<WFCronPreset> matching(const QString &cron)
{
    for (WFCronPreset preset : all()) {
        if (expression(preset) == cron)
            return preset;
    }
    return std::nullopt;
}

} // namespace WFCronPresets

namespace { } // namespace

// ---- the Schedule tab ----

WFScheduleEditorModel::WFScheduleEditorModel(
    WorkflowLibrary &library, WFRunnerLink runner, Inputs inputs, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_library(&library)
    , m_runner(runner)
    , m_inputs(std::move(inputs))
    , m_clock(clock)
    , m_timezone(QString::fromUtf8(QTimeZone::systemTimeZoneId()))
{ }

// UTC comes first, then the computer's zone, then the others without those two; a computer set to
// UTC gets a single entry for both. Built once, so a later change of the system zone does not
// alter the list.
const QStringList &WFScheduleEditorModel::zones()
{
    static const QStringList list = [] {
        const QString utc = u"UTC"_s;
        const QString local = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        QStringList zones { utc };
        if (local != utc)
            zones.append(local);
        for (const QByteArray &id : QTimeZone::availableTimeZoneIds()) {
            const QString zone = QString::fromUtf8(id);
            if (zone != utc && zone != local)
                zones.append(zone);
        }
        return zones;
    }();
    return list;
}

void WFScheduleEditorModel::setInputs(const Inputs &inputs)
{
    // Compared before m_inputs is overwritten. Only another workflow needs a new read; a new name
    // or saved document is simply picked up by the next save().
    const bool reload = inputs.workflowId != m_inputs.workflowId;
    m_inputs = inputs;
    if (reload)
        m_load.start([this](CancellationToken cancel) { return loadTask(std::move(cancel)); });
    Q_EMIT changed();
}

// Looks at the saved document because that is the one save() sends to the runner.
bool WFScheduleEditorModel::savedHasSteps() const
{
    return m_inputs.savedDoc.isObject() && m_inputs.savedDoc["steps"].isArray()
        && m_inputs.savedDoc["steps"].count() > 0;
}

void WFScheduleEditorModel::setCron(const QString &cron)
{
    // Setting the same text again must not start another preview.
    if (cron == m_cron)
        return;
    m_cron = cron;
    m_previewRun.start([this](CancellationToken cancel) { return previewTask(std::move(cancel)); });
    Q_EMIT changed();
}

void WFScheduleEditorModel::setTimezone(const QString &zone)
{
    if (zone == m_timezone)
        return;
    // No new preview is started, as its request carries the expression and a count but no zone.
    m_timezone = zone;
    Q_EMIT changed();
}

void WFScheduleEditorModel::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT changed();
}

void WFScheduleEditorModel::start()
{
    m_load.start([this](CancellationToken cancel) { return loadTask(std::move(cancel)); });
    m_previewRun.start([this](CancellationToken cancel) { return previewTask(std::move(cancel)); });
}

// Gives back the task so that change() can wait for the read to finish.
QCoro::Task<> WFScheduleEditorModel::load()
{
    return m_load.start([this](CancellationToken cancel) { return loadTask(std::move(cancel)); });
}

QCoro::Task<> WFScheduleEditorModel::loadTask(CancellationToken cancel)
{
    QPointer self(this);
    if (!m_library)
        co_return;
    const auto read = co_await m_library->reloadSchedules(m_runner);
    // After the wait this run may have been cancelled, and its result is then dropped. The library
    // is tested again because it can go away in the meantime.
    if (!self || cancel.isCancelled() || !m_library)
        co_return;
    // Schedules not read say nothing of this workflow's: never "no schedule yet".
    if (!read) {
        // A cancelled read is no failure: the message and m_readFailed stay as they were.
        if (WFRunner::isCancellation(read.error()))
            co_return;
        // Blocks save() until a later read succeeds.
        m_readFailed = true;
        m_message = Message {
            OutsideText::sentence(u"Couldn't load the schedule: %1"_s, WFRunner::message(read.error())), true
        };
        Q_EMIT changed();
        co_return;
    }
    // A good read clears an old error but leaves a notice such as "Schedule saved." in place.
    if (m_message && m_message->isError)
        m_message.reset();
    m_readFailed = false;
    m_existing = m_library->schedule(m_inputs.workflowId);
    // A read again (the runner back, a save elsewhere) leaves what the user typed as it is: the
    // form is then an edit of what was read now.
    const bool edited = isEdited();
    // The first read always counts as unedited, because m_read is still empty. Without a stored
    // schedule the form keeps its values.
    if (m_existing && !edited) {
        m_timezone = m_existing->timezone.wire();
        m_enabled = m_existing->enabled;
        // A new preview is needed only when the expression itself changes.
        if (m_existing->cronExpr.wire() != m_cron) {
            m_cron = m_existing->cronExpr.wire();
            m_previewRun.start([this](CancellationToken token) { return previewTask(std::move(token)); });
        }
    }
    m_loaded = true;
    // Moves the baseline to what was just read. Say "0 9 * * *" was read, the user typed "0 8 * *
    // *" and "0 7 * * *" is read now: the form keeps 8, m_read holds 7, and revert() goes to 7.
    // Without a stored schedule an unedited form becomes its own baseline, so later typing counts
    // as an edit.
    if (!edited)
        m_read = form();
    else if (m_existing)
        m_read = Form { m_existing->cronExpr.wire(), m_existing->timezone.wire(), m_existing->enabled };
    Q_EMIT changed();
}

// False until a first read has set the baseline.
bool WFScheduleEditorModel::isEdited() const
{
    return m_read && form() != *m_read;
}

void WFScheduleEditorModel::revert()
{
    if (!isEdited())
        return;
    // isEdited() has shown that m_read is set. The expressions are compared before m_cron is
    // overwritten, to know whether the preview must follow.
    const bool cron = m_cron != m_read->cron;
    m_cron = m_read->cron;
    m_timezone = m_read->timezone;
    m_enabled = m_read->enabled;
    if (cron)
        m_previewRun.start([this](CancellationToken token) { return previewTask(std::move(token)); });
    Q_EMIT changed();
}

// Waits before asking, so that a burst of typing need not send a request per key. A sleep that was
// cut short ends the run without one.
QCoro::Task<> WFScheduleEditorModel::previewTask(CancellationToken cancel)
{
    QPointer self(this);
    const bool elapsed = co_await m_clock.sleep(std::chrono::milliseconds(PreviewDelayMs), cancel);
    if (!self || !elapsed)
        co_return;
    co_await previewRequest(cancel);
}

// Asks at once, without the typing delay and outside m_previewRun.
QCoro::Task<> WFScheduleEditorModel::loadPreview()
{
    return previewRequest({});
}

QCoro::Task<> WFScheduleEditorModel::previewRequest(CancellationToken cancel)
{
    QPointer self(this);
    const QString trimmed = trimmedHorizontally(m_cron);
    // Fewer than five fields are answered here without a request: "0 9 * *" has four. Repeated
    // spaces count as one separator, and whether five or more fields make sense is left to the
    // runner.
    if (trimmed.split(u' ', Qt::SkipEmptyParts).size() < 5) {
        m_preview.clear();
        m_previewError
            = ShownText::ours(u"A cron expression has five fields: minute hour day month weekday."_s);
        Q_EMIT changed();
        co_return;
    }
    const JSONValue body
        = JSONValue::object({ { u"cronExpr"_s, JSONValue(trimmed) }, { u"count"_s, JSONValue(5) } });
    const QList<std::pair<QString, QString>> noQuery;
    const UrlPath path(u"/schedule-next"_s);
    HttpRequest request = WFPaneRunner::request(QByteArray("POST"), path, body, noQuery, cancel);
    auto next = co_await WFRunner::get<ScheduleNext>(m_runner, std::move(request));
    // An answer to a cancelled run is dropped, so it can't replace the preview of newer text.
    if (!self || cancel.isCancelled())
        co_return;
    if (!next) {
        const RunnerError &error = next.error();
        if (WFRunner::isCancellation(error))
            co_return;
        // An answer that isn't JSON shows no dates, and says it couldn't be read.
        if (error.isUnreadableAnswer()) {
            m_preview.clear();
            m_previewError = WFRunner::message(error);
        } else if (error.isServer()) {
            m_preview.clear();
            m_previewError = Outside(error.message()).detail(); // the runner's own words
        } else {
            // Any other failure says nothing about the expression, so the dates already shown stay
            // beside the error.
            m_previewError = WFRunner::message(error);
        }
        Q_EMIT changed();
        co_return;
    }
    m_preview = std::move(next->items);
    m_previewError.reset();
    Q_EMIT changed();
}

namespace {
// A save refused: the schedules were not read.
QCoro::Task<> unread()
{
    // The co_return makes this a coroutine, so save() can return a task that does nothing when
    // awaited.
    co_return;
}
} // namespace

UrlPath WFScheduleEditorModel::schedulePath(bool toggle) const
{
    QStringList segments { u"workflow-schedules"_s, m_inputs.workflowId };
    if (toggle)
        segments.append(u"toggle"_s);
    return UrlPath::segments(segments);
}

QCoro::Task<> WFScheduleEditorModel::save()
{
    // m_loaded stays true after the first good read, so m_readFailed is what stops a save after a
    // later read has failed. Saving then could replace a stored schedule that the form never
    // showed.
    if (!m_loaded || m_readFailed)
        return unread();
    const JSONValue body = JSONValue::object({ { u"workflowName"_s, JSONValue(m_inputs.workflowName.wire()) },
        { u"workflowJson"_s, WorkflowLibrary::runnerPayload(m_inputs.savedDoc) },
        { u"cronExpr"_s, JSONValue(trimmedHorizontally(m_cron)) }, { u"timezone"_s, JSONValue(m_timezone) },
        { u"enabled"_s, JSONValue(m_enabled) } });
    return change(QByteArray("PUT"), schedulePath(), body, ShownText::ours(u"Schedule saved."_s), false);
}

// Sends only the flag to the toggle path: an edited expression or zone in the form is not saved
// along with it. There is no notice on success.
QCoro::Task<> WFScheduleEditorModel::toggle(bool enabled)
{
    return change(QByteArray("PATCH"), schedulePath(true),
        JSONValue::object({ { u"enabled"_s, JSONValue(enabled) } }), std::nullopt, false);
}

QCoro::Task<> WFScheduleEditorModel::remove()
{
    return change(
        QByteArray("DELETE"), schedulePath(), std::nullopt, ShownText::ours(u"Schedule deleted."_s), true);
}

// Shared path of save, toggle and remove: send, read the schedules again, then report. A refused
// change ends early with the error and no new read, leaving the form as typed for another try.
// m_busy is set from before the request until after the read.
QCoro::Task<> WFScheduleEditorModel::change(QByteArray method, UrlPath path, std::optional<JSONValue> body,
    std::optional<ShownText> done, bool clearExisting)
{
    QPointer self(this);
    m_busy = true;
    Q_EMIT changed();
    HttpRequest request = WFPaneRunner::request(std::move(method), std::move(path), std::move(body));
    auto reply = co_await WFRunner::act(m_runner, std::move(request));
    if (!self)
        co_return;
    if (!reply) {
        m_message = Message { WFRunner::message(reply.error()), true };
        m_busy = false;
        Q_EMIT changed();
        co_return;
    }
    // Cleared before the read, so the deleted schedule is gone from the form even if that read
    // fails.
    if (clearExisting)
        m_existing.reset();
    co_await load();
    if (!self)
        co_return;
    if (done)
        m_message = Message { *done, false };
    m_busy = false;
    Q_EMIT changed();
}

// ---- the schedules page ----

WorkflowSchedulesModel::WorkflowSchedulesModel(WorkflowLibrary &library, WFRunnerLink runner, QObject *parent)
    : QObject(parent)
    , m_library(&library)
    , m_runner(runner)
{
    // Passes the library's signal on, so a read started elsewhere refreshes this page too.
    connect(&library, &WorkflowLibrary::schedulesChanged, this, &WorkflowSchedulesModel::changed);
}

// Sorts a copy on each call; the library's own order is untouched. Numeric mode puts "Job 2"
// before "Job 10", and case is ignored.
QList<WFSchedule> WorkflowSchedulesModel::rows() const
{
    QList<WFSchedule> rows = m_library ? m_library->schedules() : QList<WFSchedule>();
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto key = [this](const WFSchedule &s) {
        switch (m_sortColumn) {
        case Column::Workflow:
            return s.workflowName.wire();
        case Column::Cron:
            return s.cronExpr.wire();
        case Column::TimeZone:
            return s.timezone.wire();
        case Column::LastRun:
            break;
        }
        return QString();
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const WFSchedule &a, const WFSchedule &b) {
        int order = 0;
        if (m_sortColumn == Column::LastRun)
            order = a.lastRunSortKey() < b.lastRunSortKey()
                ? -1
                : (b.lastRunSortKey() < a.lastRunSortKey() ? 1 : 0);
        else
            order = collator.compare(key(a), key(b));
        // Descending turns the comparison round rather than the sorted list, so with the stable
        // sort equal rows keep the library's order in both directions.
        return m_sortOrder == Qt::AscendingOrder ? order < 0 : order > 0;
    });
    return rows;
}

void WorkflowSchedulesModel::setSort(Column column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    Q_EMIT changed();
}

QString WFScheduleEditorModel::previewLine(const QDateTime &date) const
{
    // Dates are shown in the computer's zone, whatever zone the form has chosen.
    const QDateTime local = date.toLocalTime();
    const QLocale locale;
    // A cron fires on the minute: a locale whose short time has seconds (C) loses them.
    QString time = locale.timeFormat(QLocale::ShortFormat);
    // Turns a format such as "HH:mm:ss" into "HH:mm".
    time.remove(QStringLiteral(":ss"));
    return locale.toString(local.date(), QLocale::LongFormat) + u' ' + locale.toString(local.time(), time)
        + u" \u00B7 " + Fmt::relative(date, m_clock.now());
}

QString WorkflowSchedulesModel::subtitle() const
{
    const QList<WFSchedule> all = m_library ? m_library->schedules() : QList<WFSchedule>();
    // A count over a list never read would say there are none.
    if (m_error && !m_read && all.isEmpty())
        return {};
    // After one good read the count goes on showing even when a later read fails, as the earlier
    // schedules are kept.
    const auto enabled
        = std::count_if(all.cbegin(), all.cend(), [](const WFSchedule &s) { return s.enabled; });
    return u"%1 enabled"_s.arg(enabled);
}

void WorkflowSchedulesModel::clearError()
{
    m_error.reset();
    Q_EMIT changed();
}

// With several ids the first match in the library's order is taken, not the first in the page's
// sorting. The result is a copy, so it outlives a reload of the list.
std::optional<WFSchedule> WorkflowSchedulesModel::target(const QStringList &ids) const
{
    if (!m_library)
        return std::nullopt;
    for (const WFSchedule &schedule : m_library->schedules()) {
        if (ids.contains(schedule.workflowId))
            return schedule;
    }
    return std::nullopt;
}

QCoro::Task<> WorkflowSchedulesModel::reload()
{
    return m_reload.start([this](CancellationToken cancel) { return reloadTask(std::move(cancel)); });
}

QCoro::Task<> WorkflowSchedulesModel::reloadTask(CancellationToken cancel)
{
    if (!m_library)
        co_return;
    QPointer self(this);
    m_loading = true;
    Q_EMIT changed();
    const auto read = co_await m_library->reloadSchedules(m_runner);
    if (!self)
        co_return;
    m_loading = false;
    // A good read is recorded even on a cancelled run, while a failure is shown only when neither
    // the run nor the request was cancelled.
    if (read) {
        m_read = true;
        m_error.reset();
    } else if (!cancel.isCancelled() && !WFRunner::isCancellation(read.error())) {
        // Said over the schedules read before, which stay.
        m_error = WFRunner::message(read.error());
    }
    Q_EMIT changed();
}

// Passes act() the page and the library as guarded pointers and the rest by value, so the action
// can finish after the page is closed.
QCoro::Task<> WorkflowSchedulesModel::toggle(WFSchedule schedule, bool enabled)
{
    return act(QPointer(this), m_library, m_runner, QByteArray("PATCH"),
        UrlPath::segments({ u"workflow-schedules"_s, schedule.workflowId.wire(), u"toggle"_s }),
        JSONValue::object({ { u"enabled"_s, JSONValue(enabled) } }));
}

QCoro::Task<> WorkflowSchedulesModel::remove(WFSchedule schedule)
{
    return act(QPointer(this), m_library, m_runner, QByteArray("DELETE"),
        UrlPath::segments({ u"workflow-schedules"_s, schedule.workflowId.wire() }), std::nullopt);
}

// Not tied to the page: each action ends with its own reload.
QCoro::Task<> WorkflowSchedulesModel::act(QPointer<WorkflowSchedulesModel> self,
    QPointer<WorkflowLibrary> library, WFRunnerLink runner, QByteArray method, UrlPath path,
    std::optional<JSONValue> body)
{
    HttpRequest request = WFPaneRunner::request(std::move(method), std::move(path), std::move(body));
    auto reply = co_await WFRunner::act(runner, std::move(request));
    // With the page gone there is nowhere to show the error, but the read below still follows.
    if (!reply && self) {
        self->m_error = WFRunner::message(reply.error());
        Q_EMIT self->changed();
    }
    // Runs after a failure too, so the list shows what the runner really holds. It asks the
    // library directly rather than through reload(), which needs the page and would clear the
    // error just set.
    if (library)
        co_await library->reloadSchedules(runner);
}

} // namespace Pelorin

#include "moc_WFScheduleModels.cpp"
