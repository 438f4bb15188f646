/*
 * Sends the requests behind the two sheets and holds the state they show. Deleting and tagging
 * both set m_busy, await the runner, and then either store an error or call m_onDone and emit
 * finished(), on which the sheet closes. While a reply is awaited the model can be destroyed or
 * its token cancelled, so a QPointer and the token are checked before the work goes on.
 * m_errorEndedSession is set together with m_error and decides whether a resumed session clears
 * that error.
 */
#include "Workflows/RunsSheetModels.h"

#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/ISODate.h"
#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"

#include <QLocale>

namespace Pelorin {

namespace {

// The reply to a new tag: the id the runner gave it.
struct CreatedTag
{
    // Its wire() text is what apply() sends as "tagId" and keeps as the new row's id.
    Outside id;
    static constexpr FieldTable fields { field("id", &CreatedTag::id, Wire::Id {}) };
};

// The reply to a bulk delete: how many runs went, 0 when it says nothing readable.
struct BulkDeleted
{
    qint64 deleted = 0;
    static constexpr FieldTable fields { field("deleted", &BulkDeleted::deleted) };
};

} // namespace

// --- bulk delete -------------------------------------------------------------------------------

RunsBulkDeleteModel::RunsBulkDeleteModel(WFRunnerLink runner, Clock &clock, CancellationToken cancel,
    std::function<void(qint64)> onDone, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_clock(clock)
    , m_cancel(std::move(cancel))
    , m_onDone(std::move(onDone))
    , m_date(clock.now().toLocalTime().date().addDays(-30))
{
    // The sheet comes back with the same account's new session: what only said the old one ended goes.
    connect(&m_runner.auth, &RunnerAuth::sessionResumed, this, [this] {
        // Tests the flag and clears it in one step. An error that was no 401 stays shown, since a
        // new session doesn't answer it.
        if (!std::exchange(m_errorEndedSession, false))
            return;
        m_error.reset();
        Q_EMIT changed();
    });
}

void RunsBulkDeleteModel::setDate(QDate date)
{
    if (!date.isValid() || date == m_date)
        return;
    // A later day is brought back to today rather than refused: on 10 May, choosing 12 May stores
    // 10 May. The signal then makes the sheet show the stored day.
    m_date = std::min(date, latestDate());
    Q_EMIT changed();
}

QDate RunsBulkDeleteModel::latestDate() const
{
    // Read from the clock at each call, so the limit moves on when the sheet stays open past
    // midnight.
    return m_clock.now().toLocalTime().date();
}

QString RunsBulkDeleteModel::confirmationTitle() const
{
    return QStringLiteral("Delete all runs before ") + QLocale().toString(m_date, QLocale::LongFormat) + u'?';
}

QDateTime RunsBulkDeleteModel::cutoff(QDate day)
{
    // startOfDay() gives the first moment that exists, even on a day whose midnight a clock change
    // skips. At UTC+2, 1 June becomes 31 May 22:00 UTC, so runs of 1 June itself are kept.
    return day.startOfDay().toUTC();
}

// Doesn't look at m_busy: the sheet's disabled Delete button is what holds off a second deletion.
void RunsBulkDeleteModel::startRun()
{
    detach(run());
}

QCoro::Task<> RunsBulkDeleteModel::run()
{
    QPointer self(this);
    m_busy = true;
    Q_EMIT changed();
    // Built before the wait, so a date changed while the request is under way doesn't alter what
    // is deleted.
    const JSONValue body
        = JSONValue::object({ { QStringLiteral("olderThan"), JSONValue(ISODate::format(cutoff(m_date))) } });
    HttpRequest request { .method = "DELETE", .path = "/data/runs/bulk", .body = body, .cancel = m_cancel };
    const auto reply = co_await WFRunner::get<BulkDeleted>(m_runner, std::move(request));
    if (!self || m_cancel.isCancelled())
        co_return;
    m_busy = false;
    // An answer that is no object deleted the runs all the same; it counts none.
    if (!reply && !reply.error().isUnreadableAnswer()) {
        m_error = WFRunner::message(reply.error());
        m_errorEndedSession = reply.error().isUnauthorized();
        Q_EMIT changed();
        co_return;
    }
    const qint64 deleted = reply ? reply->deleted : 0;
    if (m_onDone)
        m_onDone(deleted);
    // m_onDone is the owner's code and may destroy this model, so self is checked again before the
    // signals.
    if (!self)
        co_return;
    Q_EMIT changed();
    Q_EMIT finished();
}

// --- tags --------------------------------------------------------------------------------------

RunsTagSheetModel::RunsTagSheetModel(WFRunnerLink runner, QStringList runIds, CancellationToken cancel,
    std::function<void(ShownText)> onDone, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_runIds(std::move(runIds))
    , m_cancel(std::move(cancel))
    , m_onDone(std::move(onDone))
{
    // The sheet comes back with the same account's new session: what only said the old one ended
    // goes, and tags it could not read are read again.
    connect(&m_runner.auth, &RunnerAuth::sessionResumed, this, [this] {
        if (!std::exchange(m_errorEndedSession, false))
            return;
        m_error.reset();
        // Remembers whether the error came from loading tags. After a 401 in apply() nothing is
        // sent again by itself; the user applies once more.
        const bool reload = std::exchange(m_tagsFailed, false);
        Q_EMIT changed();
        if (reload)
            detach(loadTags());
    });
}

QString RunsTagSheetModel::title() const
{
    if (m_runIds.size() == 1)
        return QStringLiteral("Tag Run");
    return QStringLiteral("Tag ") + QString::number(m_runIds.size()) + QStringLiteral(" Runs");
}

// A picked tag and a non-empty new name exclude each other: this empties the name, and
// setNewName() drops the pick. apply() can therefore decide by m_picked alone.
void RunsTagSheetModel::pick(const QString &tagId)
{
    m_picked = tagId;
    m_newName.clear();
    Q_EMIT changed();
}

void RunsTagSheetModel::setNewName(const QString &name)
{
    if (name == m_newName)
        return;
    m_newName = name;
    if (!name.isEmpty())
        m_picked = std::nullopt;
    Q_EMIT changed();
}

void RunsTagSheetModel::setNewColor(const QColor &color)
{
    if (!color.isValid() || color == m_newColor)
        return;
    m_newColor = color;
    Q_EMIT changed();
}

// Uses the same trimming as apply(), so a name of spaces doesn't enable a request that would carry
// an empty name.
bool RunsTagSheetModel::canApply() const
{
    return !m_busy && (m_picked || !trimmedSpaces(m_newName).isEmpty());
}

// Emits even when the value is unchanged: callers set the error first and rely on this signal to
// publish it.
void RunsTagSheetModel::setBusy(bool busy)
{
    m_busy = busy;
    Q_EMIT changed();
}

void RunsTagSheetModel::fail(const RunnerError &error)
{
    m_error = WFRunner::message(error);
    m_errorEndedSession = error.isUnauthorized();
    // This error isn't the tag load's, so the sheet must not offer a Retry that would load tags.
    m_tagsFailed = false;
    setBusy(false);
}

QCoro::Task<> RunsTagSheetModel::loadTags()
{
    QPointer self(this);
    HttpRequest request { .path = "/tags", .cancel = m_cancel };
    auto list = co_await WFRunner::get<QList<RunTagItem>>(m_runner, std::move(request));
    if (!self || m_cancel.isCancelled())
        co_return;
    // A failure or a reply of the wrong shape is said, with Retry; the tags read before stay.
    if (!list) {
        m_tagsFailed = true;
        m_error = WFRunner::message(list.error());
        m_errorEndedSession = list.error().isUnauthorized();
        Q_EMIT changed();
        co_return;
    }
    // Replaces the list whole, including a tag that apply() had added by itself.
    m_tags = std::move(*list);
    // Clears just an error left by an earlier load; one from apply() stays for the user to read.
    if (m_tagsFailed) {
        m_error.reset();
        m_errorEndedSession = false;
    }
    m_tagsFailed = false;
    Q_EMIT changed();
}

// Guards against a second apply, but not against a missing choice: that rests on the button being
// enabled by canApply().
void RunsTagSheetModel::startApply()
{
    if (m_busy)
        return;
    detach(apply());
}

QCoro::Task<> RunsTagSheetModel::apply()
{
    QPointer self(this);
    setBusy(true);
    QString tagId;
    QString tagName;
    if (m_picked) {
        // m_picked holds a row key, so it is compared with key(), not with the id on the wire.
        const auto picked = std::find_if(m_tags.cbegin(), m_tags.cend(),
            [this](const RunTagItem &tag) { return tag.id.key() == *m_picked; });
        if (picked != m_tags.cend() && picked->id.isMade()) {
            // Its key is ours: the runner knows no such tag.
            m_error = ShownText::ours(HttpFailure::refusalText(HttpFailure::Kind::MissingSegment));
            m_errorEndedSession = false;
            setBusy(false);
            co_return;
        }
        tagId = *m_picked;
        if (picked != m_tags.cend())
            tagName = picked->name.wire();
    } else {
        tagName = trimmedSpaces(m_newName);
        const JSONValue body = JSONValue::object({ { QStringLiteral("name"), JSONValue(tagName) },
            { QStringLiteral("color"), JSONValue(TagColor::hexString(m_newColor)) } });
        HttpRequest request { .method = "POST", .path = "/tags", .body = body, .cancel = m_cancel };
        const auto id = co_await WFRunner::get<CreatedTag>(m_runner, std::move(request));
        if (!self || m_cancel.isCancelled())
            co_return;
        // Splits two failures: a refusal is shown as an error, while an unreadable answer leaves
        // open whether the tag was made.
        if (!id && !id.error().isUnreadableAnswer()) {
            fail(id.error());
            co_return;
        }
        if (!id) {
            // The tag may exist all the same: show the runner's list, so it can be picked.
            setBusy(false);
            co_await loadTags();
            co_return;
        }
        // Picked from now on, so a retry after a failure below tags with it instead of making a twin.
        tagId = id->id.wire();
        // The reply is read for its id alone, so the row is put together from the name and colour
        // just sent.
        RunTagItem tag;
        tag.id = RowId::given(tagId);
        tag.name = Outside(tagName);
        tag.colorHex = TagColor::hexString(m_newColor);
        m_tags.append(tag);
        m_picked = tagId;
        m_newName.clear();
        // Emitted while still busy: the sheet shows the new chip as picked, and Apply stays
        // disabled until the runs are tagged.
        Q_EMIT changed();
    }
    // Runs are tagged one after another, and the first failure ends the loop. If the second of
    // three fails, the first keeps its tag, the third isn't tried, and a retry goes through all
    // three again. m_runIds is set in the constructor and not changed later, so the loop can go on
    // across the waits.
    for (const QString &runId : std::as_const(m_runIds)) {
        const JSONValue body = JSONValue::object({ { QStringLiteral("tagId"), JSONValue(tagId) } });
        HttpRequest request { .method = "POST",
            .path = UrlPath::segments({ "runs", runId, "tags" }),
            .body = body,
            .cancel = m_cancel };
        const auto tagged = co_await WFRunner::act(m_runner, std::move(request));
        if (!self || m_cancel.isCancelled())
            co_return;
        if (!tagged) {
            fail(tagged.error());
            co_return;
        }
    }
    const qsizetype n = m_runIds.size();
    const ShownText summary = OutsideText::sentence(
        n == 1 ? QStringLiteral("Tagged %1 run “%2”.") : QStringLiteral("Tagged %1 runs “%2”."), n, tagName);
    if (m_onDone)
        m_onDone(summary);
    // As after a deletion, the callback may have destroyed this model.
    if (!self)
        co_return;
    m_busy = false;
    Q_EMIT changed();
    Q_EMIT finished();
}

} // namespace Pelorin

#include "moc_RunsSheetModels.cpp"
