/*
 * Holds the rows and counts for the chosen filter and turns each review action into a request that
 * is followed by a reload when it succeeds. Loads go through PaneState into fetch, which files the
 * list first and the counts after it; actions go through PaneState::run. The model can be
 * destroyed while a coroutine is suspended, so the coroutines test a QPointer before they touch a
 * member again. The correction sheet's model at the end keeps only the text and leaves the request
 * to the callback it was given.
 */
#include "Settings/AI/AIReviewQueueModel.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"
#include "Settings/AI/AIRunnerCall.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/TextTrim.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

UrlPath aiReviewPath(const QStringList &tail = {})
{
    // An item id is one segment: a slash or dot-dot in it cannot reach another endpoint.
    return UrlPath::segments(QStringList { u"ai-safety"_s, u"review-queue"_s } + tail);
}

using AIReviewList = ListUnder<"items", AIReviewItem>;
using AIReviewCounts = QMap<QString, qint64>;

HttpRequest aiReviewListRequest(const QString &status, CancellationToken cancel)
{
    HttpRequest request;
    request.path = aiReviewPath();
    // "all" is the picker's word only: it goes out as no status parameter, while "pending" goes
    // out as status=pending.
    if (status != u"all")
        request.query = { { u"status"_s, status } };
    request.cancel = std::move(cancel);
    return request;
}

// The parameters are taken by value so that they live in the coroutine's frame while it is
// suspended.
QCoro::Task<AIRead<AIReviewList>> aiReviewList(RunnerClient client, CancellationToken cancel, QString status)
{
    auto sent = client.get<AIReviewList>(aiReviewListRequest(status, cancel));
    auto reply = co_await std::move(sent); // named: see Gcc12Coroutines.h
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    co_return std::move(*reply);
}

} // namespace

AIReviewQueueModel::AIReviewQueueModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{ }

const QStringList &AIReviewQueueModel::statuses()
{
    static const QStringList list { u"pending"_s, u"approved"_s, u"rejected"_s, u"corrected"_s, u"all"_s };
    return list;
}

void AIReviewQueueModel::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    // Stored before the reload because fetch takes its filter from here. Until the new list
    // arrives, m_itemsStatus still names the old filter, so itemsKnown() is false although the old
    // rows are still in m_items.
    m_status = status;
    Q_EMIT changed();
    detach(reload());
}

QString AIReviewQueueModel::choiceTitle(const QString &status) const
{
    if (status == u"all")
        return u"All"_s;
    const QString title = status.left(1).toUpper() + status.mid(1);
    if (!m_statsKnown)
        return title;
    // Once counts are known, a status missing from the runner's answer is shown as (0).
    return title + u" ("_s + QString::number(count(status)) + u')';
}

ShownText AIReviewQueueModel::emptyText() const
{
    // The status is one of the picker's own words.
    if (m_status == u"pending")
        return ShownText::ours(u"Nothing waiting for review."_s);
    return ShownText::ours(
        m_status == u"all" ? u"No items."_s : QStringLiteral("No %1 items.").arg(m_status));
}

bool AIReviewQueueModel::canClear() const
{
    // Counts not read yet are all 0 here, so clearing stays off until they arrive. Pending items
    // don't count, since clearing leaves them.
    return count(u"approved"_s) + count(u"rejected"_s) + count(u"corrected"_s) != 0;
}

QString AIReviewQueueModel::removedText(qint64 count)
{
    // Only 1 is singular: 0 gives "Removed 0 reviewed items.".
    return u"Removed "_s + QString::number(count) + u" reviewed item"_s + (count == 1 ? u""_s : u"s"_s)
        + u'.';
}

QCoro::Task<> AIReviewQueueModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<> AIReviewQueueModel::reload()
{
    // Filter changes and finished actions share this one task runner. Its token reaches fetch,
    // where a cancelled load stops before it replaces the rows.
    return m_reload.start([this](CancellationToken cancel) { return load(cancel); });
}

QCoro::Task<PaneResult> AIReviewQueueModel::fetch(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    // The account and the filter are noted before the first suspension, because both can change
    // while the requests are out. The results are then filed under what was asked for, not under
    // what is current when they arrive.
    const KeptFor owner = m_app.auth().keptFor();
    const QString status = m_status;
    // The counts run alongside the list; a failed list ends them.
    const auto statsCancel = std::make_shared<CancellationSource>();
    const CancellationToken::Registration follow = cancel.onCancel([statsCancel] { statsCancel->cancel(); });
    // The client is copied for the counts and moved into the list call below, so the counts have
    // to be started first.
    auto statsTask
        = aiRunnerFetch<AIReviewCounts>(client, statsCancel->token(), "GET", aiReviewPath({ u"stats"_s }));
    auto listTask = aiReviewList(std::move(client), cancel, status);
    AIRead<AIReviewList> elements = co_await std::move(listTask);
    if (!self || !elements || cancel.isCancelled()) {
        // The counts task is awaited even though its answer is dropped, so it doesn't outlive this
        // load. The model can go away during that wait as well, hence the second test of self.
        statsCancel->cancel();
        co_await std::move(statsTask);
        // A failed reload of the same filter keeps its rows: pending items stay when refreshing
        // "pending" fails, but are dropped when switching to "approved" fails.
        if (self && !cancel.isCancelled() && m_itemsStatus != status) {
            // Another filter's rows never stand for this one's.
            m_items.clear();
            m_itemsStatus.reset();
            Q_EMIT changed();
        }
        // A list that did arrive, but for a cancelled load or a destroyed model, ends as an
        // ordinary result and not as an error.
        co_return elements ? PaneResult() : std::unexpected(elements.error());
    }
    m_items = std::move(elements->items);
    m_itemsStatus = status;
    Q_EMIT changed();
    const AIRead<AIReviewCounts> read = co_await std::move(statsTask);
    if (!self || cancel.isCancelled())
        co_return PaneResult();
    // Counts that couldn't be read are named; the last ones read for this account stay, and
    // none are shown for another (never a count of 0 unread).
    PaneResult loaded;
    // Failed counts don't fail the load: the list is already shown, so the failure is only noted
    // in the result.
    if (!read) {
        loaded->failed(u"review counts"_s, read.error());
        if (m_statsFor != owner) {
            m_stats.clear();
            m_statsKnown = false;
        }
    } else {
        // Built apart and swapped in whole, so a status missing from the new answer doesn't keep
        // its old count.
        QHash<QString, qint64> counts;
        for (auto it = read->cbegin(); it != read->cend(); ++it)
            counts.insert(it.key(), it.value());
        m_stats = std::move(counts);
        m_statsKnown = true;
        m_statsFor = owner;
    }
    Q_EMIT changed();
    co_return loaded;
}

void AIReviewQueueModel::act(const AIReviewItem &item, const QString &action)
{
    detach(actTask(item, action));
}

QCoro::Task<> AIReviewQueueModel::actTask(AIReviewItem item, QString action)
{
    QPointer self(this);
    // There are two verbs only: any action other than "approve" is sent as "reject".
    const QString verb = action == u"approve" ? u"approve"_s : u"reject"_s;
    // An item the runner gave no id has no segment: the request is refused unsent.
    const UrlPath target = aiReviewPath({ item.runnerId.value_or(Outside()).wire(), verb });
    PaneState::Operation operation = [target](RunnerClient client, CancellationToken cancel) {
        return aiRunnerCall(std::move(client), cancel, "POST", target, JSONValue::object({}));
    };
    // The key is the row's id, the one the tab passes to isBusy(), and not the runner's id, which
    // may be absent.
    auto ran = m_state->run(
        item.id.wire(), ShownText::ours(verb == u"approve" ? u"Approved."_s : u"Rejected."_s), operation);
    const bool ok = co_await std::move(ran);
    if (self && ok)
        co_await reload();
}

QCoro::Task<std::optional<ShownText>> AIReviewQueueModel::correct(AIReviewItem item, QString text)
{
    QPointer self(this);
    const UrlPath target = aiReviewPath({ item.runnerId.value_or(Outside()).wire(), u"correct"_s });
    const JSONValue body = JSONValue::object({ { u"output"_s, text } });
    PaneState::Operation operation = [target, body](RunnerClient client, CancellationToken cancel) {
        return aiRunnerCall(std::move(client), cancel, "POST", target, body);
    };
    auto ran = m_state->run(item.id.wire(), ShownText::ours(u"Correction saved."_s), operation);
    const bool ok = co_await std::move(ran);
    // With the model gone there is nobody to report to, and the caller gets the same empty answer
    // as after a success.
    if (!self)
        co_return std::nullopt;
    if (!ok) {
        // The failure is moved from the pane's state to the sheet: its text is taken, then cleared
        // there, so the pane doesn't show it as well.
        const std::optional<ShownText> error = m_state->error();
        m_state->setError(std::nullopt);
        co_return error.value_or(ShownText::ours(u"The correction could not be saved."_s));
    }
    co_await reload();
    co_return std::nullopt;
}

void AIReviewQueueModel::clearReviewed()
{
    detach(clearTask());
}

QCoro::Task<PaneResult> AIReviewQueueModel::clearCall(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    const UrlPath target = aiReviewPath({ u"cleared"_s });
    auto sent = aiRunnerFetch<IfObject<AIReviewCleared>>(std::move(client), cancel, "DELETE", target);
    const AIRead<IfObject<AIReviewCleared>> cleared = co_await std::move(sent);
    if (!cleared)
        co_return std::unexpected(cleared.error());
    // The items are gone either way; a count the runner didn't give is not said as one.
    if (self)
        m_deleted = cleared->record ? cleared->record->deleted : std::nullopt;
    co_return PaneResult();
}

QCoro::Task<> AIReviewQueueModel::clearTask()
{
    QPointer self(this);
    // Forgets the count of the previous clear, so that it can't be announced for this one.
    m_deleted.reset();
    PaneState::Operation operation = [this](RunnerClient client, CancellationToken cancel) {
        return clearCall(std::move(client), cancel);
    };
    // No success text is passed, because the wording depends on a count known only after the call.
    // The message is shown below instead: 3 gives "Removed 3 reviewed items.", no count gives the
    // general sentence.
    auto ran = m_state->run(u"clear"_s, std::nullopt, operation);
    const bool ok = co_await std::move(ran);
    if (!self || !ok)
        co_return;
    m_state->flash(ShownText::ours(m_deleted ? removedText(*m_deleted) : u"Removed the reviewed items."_s));
    co_await reload();
}

// The text is read from m_item, as the parameter has been moved from by then. This relies on
// m_item being declared before m_text.
AICorrectionSheetModel::AICorrectionSheetModel(AIReviewItem item, Save save, QObject *parent)
    : AISheetModel(parent)
    , m_item(std::move(item))
    , m_text(m_item.output.wire())
    , m_save(std::move(save))
{ }

void AICorrectionSheetModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT changed();
}

bool AICorrectionSheetModel::canSave() const
{
    // Trimming serves only this test: text of nothing but blanks can't be saved, but other text is
    // sent with its outer blanks intact.
    return !saving() && !fullyTrimmed(m_text).isEmpty();
}

void AICorrectionSheetModel::submit()
{
    // Checked again here, so a second submit during a running save does nothing.
    if (!canSave())
        return;
    runSave(m_save(m_text));
}

} // namespace Pelorin

#include "moc_AIReviewQueueModel.cpp"
