/*
 * Keeps two copies of the storage settings, the edited m_values and the last loaded or saved
 * m_saved, and moves data between them and the runner. A load fills both from one reply,
 * setValues() changes only the first, and a save posts it and then sets the second to what was
 * sent. The requests run through PaneState, which hands each one a client and a cancellation
 * token. Each coroutine checks after its await that the model still exists before it touches a
 * member. changed() follows each update, so a view can redraw from the getters alone.
 */
#include "Settings/System/StorageModel.h"

#include "AppModel/AppModel.h"
#include "Settings/System/SysRunner.h"
#include "Shared/Clock.h"
#include "Shared/Outside.h"

#include <QLocale>
#include <QPointer>
#include <algorithm>

namespace Pelorin {

// Falls back to the member initializers: a reply with only retentionDays 7 gives png, quality 80,
// 7 days and an empty folder. Numbers are kept as sent, so a quality of 250 stays 250 until body()
// clamps it.
StorageModel::Values StorageModel::Values::decode(JSONDecoder &d)
{
    // A key the runner left out shows the pane's default and is not sent unless the user sets it.
    Values values;
    values.screenshotFormat = d.optional<Outside>("screenshotFormat").value_or(values.screenshotFormat);
    values.screenshotQuality = d.optional<qint64>("screenshotQuality").value_or(values.screenshotQuality);
    values.retentionDays = d.optional<qint64>("retentionDays").value_or(values.retentionDays);
    values.artifactsPath = d.optional<Outside>("artifactsPath").value_or(Outside());
    return values;
}

JSONValue StorageModel::Values::body() const
{
    // Only the outgoing copy is clamped: quality 0 goes out as 1, retention 5000 as 3650, while
    // retention 0 passes through because it means keep forever.
    QList<JSONValue::Member> members {
        { QStringLiteral("screenshotFormat"), JSONValue(screenshotFormat.wire()) },
        { QStringLiteral("screenshotQuality"), JSONValue(std::clamp<qint64>(screenshotQuality, 1, 100)) },
        { QStringLiteral("retentionDays"), JSONValue(std::clamp<qint64>(retentionDays, 0, 3650)) },
    };
    if (!artifactsPath.isEmpty())
        members.append({ QStringLiteral("artifactsPath"), JSONValue(artifactsPath.wire()) });
    return JSONValue::object(members);
}

StorageModel::StorageModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_read({ QStringLiteral("screenshotFormat"), QStringLiteral("screenshotQuality"),
          QStringLiteral("retentionDays"), QStringLiteral("artifactsPath") })
    , m_state(new PaneState(app, this))
{
    // Hands over a function rather than a body, since m_values holds only the defaults at this
    // point and changes with each load and edit.
    m_state->track([this] { return m_values.body(); }, &m_read);
}

void StorageModel::setValues(const Values &values)
{
    // Equal values emit nothing, so a widget that reports back the value it already shows starts
    // no new redraw.
    if (values == m_values)
        return;
    m_values = values;
    Q_EMIT changed();
}

bool StorageModel::maintenanceBusy() const
{
    // The names must match those vacuum() and cleanup() pass to start().
    return m_state->isBusy(QStringLiteral("vacuum")) || m_state->isBusy(QStringLiteral("cleanup"));
}

QList<qint64> StorageModel::retentionChoices(qint64 current)
{
    // Already in display order, so it is returned unsorted when `current` is one of them. With 45
    // the result is 1, 7, 14, 30, 45, 60 and so on up to 365, then 0.
    QList<qint64> choices { 1, 7, 14, 30, 60, 90, 180, 365, 0 };
    if (choices.contains(current))
        return choices;
    choices.append(current);
    // 0 is "Forever": after every other value.
    std::sort(choices.begin(), choices.end(), [](qint64 a, qint64 b) {
        // Ranks 0 above every other number: (7, 0) is true, (0, 7) and (0, 0) are false. An
        // element must not come before itself, or std::sort has undefined behaviour.
        if (a == 0 || b == 0)
            return b == 0 && a != 0;
        return a < b;
    });
    return choices;
}

QString StorageModel::retentionText(qint64 days)
{
    if (days == 0)
        return tr("Forever");
    if (days == 1)
        return tr("1 day");
    return tr("%1 days").arg(days);
}

// Once a clean-up has succeeded, its result stays for the life of the model. Before that the text
// follows m_saved: with 45 picked but 30 saved it says 30 days.
ShownText StorageModel::cleanupDetail() const
{
    if (m_lastCleanup)
        return *m_lastCleanup;
    if (m_saved.retentionDays == 0)
        return ShownText::ours(tr("Retention is set to keep forever."));
    return ShownText::ours(
        tr("Deletes completed runs older than %1 days, with their artifacts.").arg(m_saved.retentionDays));
}

QCoro::Task<> StorageModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<PaneResult> StorageModel::fetch(RunnerClient client, CancellationToken cancel)
{
    // Taken before the await, because the model can be destroyed while the coroutine is suspended
    // and `this` would then dangle. The other operations here do the same.
    QPointer self(this);
    auto request = sysRequest("GET", UrlPath("/settings"), std::nullopt, cancel);
    auto fetching = client.get<RecordAndWhole<Values>>(std::move(request));
    const auto fetched = co_await std::move(fetching);
    if (!self)
        co_return PaneResult();
    // Must come after the check of `self`, as it also updates the member m_read.
    const auto reply = sysReadSettings<Values>(m_read, fetched);
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    // Setting both copies makes hasChanges() false, so a load replaces any unsaved edits.
    m_values = *reply;
    m_saved = m_values;
    Q_EMIT changed();
    co_return PaneResult();
}

void StorageModel::save()
{
    // What the form holds now; an edit made while the request runs stays unsaved.
    const Values values = m_values;
    m_state->start(QStringLiteral("save"), ShownText::ours(tr("Storage settings saved.")),
        [this, values](RunnerClient client, CancellationToken cancel) {
            return saveOperation(std::move(client), cancel, values);
        });
}

// `values` is taken by value so that the copy lives in the coroutine's frame across the await.
QCoro::Task<PaneResult> StorageModel::saveOperation(
    RunnerClient client, CancellationToken cancel, Values values)
{
    QPointer self(this);
    auto request = sysRequest("POST", UrlPath("/settings"), m_read.body(values.body()), cancel);
    auto call = client.act(std::move(request));
    auto reply = co_await std::move(call);
    if (!self)
        co_return PaneResult();
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    // Takes the values that were sent, not m_values. If 60 days was sent and the user picked 90
    // meanwhile, m_saved becomes 60 and hasChanges() stays true.
    m_saved = values;
    Q_EMIT changed();
    co_return PaneResult();
}

void StorageModel::vacuum()
{
    // No success text is given here because it depends on the reply; vacuumOperation() flashes it
    // itself.
    m_state->start(
        QStringLiteral("vacuum"), std::nullopt, [this](RunnerClient client, CancellationToken cancel) {
            return vacuumOperation(std::move(client), cancel);
        });
}

QCoro::Task<PaneResult> StorageModel::vacuumOperation(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    // Passes maintenanceTimeout because the default of 30 seconds is too short for a job that can
    // take minutes.
    auto request = sysRequest(
        "POST", UrlPath("/settings/maintenance/vacuum"), JSONValue::object({}), cancel, maintenanceTimeout);
    auto call = sysAction<StorageJobReply>(client, std::move(request));
    auto reply = co_await std::move(call);
    if (!self)
        co_return PaneResult();
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    const QString time = QLocale().toString(m_app.clock().now().toLocalTime().time(), QLocale::ShortFormat);
    // The row's line carries the time, as in "Done (14:05)", while the notice below shows the
    // message without it.
    if (reply->message)
        m_lastVacuum = OutsideText::sentence(tr("%1 (%2)"), *reply->message, time);
    else
        m_lastVacuum = ShownText::ours(tr("Database optimized. (%1)").arg(time));
    Q_EMIT changed();
    m_state->flash(reply->message ? reply->message->shown() : ShownText::ours(tr("Database optimized.")));
    co_return PaneResult();
}

void StorageModel::cleanup()
{
    m_state->start(
        QStringLiteral("cleanup"), std::nullopt, [this](RunnerClient client, CancellationToken cancel) {
            return cleanupOperation(std::move(client), cancel);
        });
}

QCoro::Task<PaneResult> StorageModel::cleanupOperation(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    // The body is an empty object without a retention, so unsaved edits have no influence on what
    // is deleted.
    auto request = sysRequest(
        "POST", UrlPath("/settings/maintenance/cleanup"), JSONValue::object({}), cancel, maintenanceTimeout);
    auto call = sysAction<StorageJobReply>(client, std::move(request));
    auto reply = co_await std::move(call);
    if (!self)
        co_return PaneResult();
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    // The runner's own message wins over the count. sysAction() turns an answer that is no object
    // into an empty record, which then reads "Deleted 0 run(s)."
    const ShownText result = reply->message
        ? reply->message->shown()
        : ShownText::ours(tr("Deleted %1 run(s).").arg(reply->deleted.value_or(0)));
    m_lastCleanup = result;
    Q_EMIT changed();
    m_state->flash(result);
    co_return PaneResult();
}

} // namespace Pelorin

#include "moc_StorageModel.cpp"
