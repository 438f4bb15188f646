/*
 * Loads the queue of unreviewed findings and works through it one verdict at a time. The findings
 * and the selection live in the browser model, whose signals are passed on as changed(); this
 * class adds queue order, load state, the error and the review count. A key goes through
 * handleKey() and review() to reviewOf(), which sends the verdict, removes the finding and selects
 * its successor. Loads run through m_load, while reviews take their token from m_reviews, so a new
 * load doesn't cancel them.
 */
#include "BetaTesting/BetaTriageQueueModel.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaInsights.h"
#include "BetaTesting/BetaRequests.h"
#include "BetaTesting/BetaTestingModel.h"

#include <QPointer>

namespace Pelorin {

namespace {
// The discovery time only decides between findings of equal severity.
const QList<BetaInsights::SortRule> queueOrder {
    { BetaInsights::SortRule::Key::Severity, Qt::AscendingOrder },
    { BetaInsights::SortRule::Key::Discovered, Qt::AscendingOrder },
};

// Both verdicts go to the same path; only the number in the body, 1 or -1, tells them apart.
HttpRequest reviewRequest(const QString &id, int value, CancellationToken cancel)
{
    return BetaRequests::make("PATCH", { QStringLiteral("findings"), id, QStringLiteral("confirm") },
        JSONValue::object({ { QStringLiteral("confirmed"), JSONValue::number(value) } }), std::move(cancel));
}
} // namespace

BetaTriageQueueModel::BetaTriageQueueModel(BetaTestingModel &page, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_browser(new BetaFindingBrowserModel(page, this))
{
    connect(m_browser, &BetaFindingBrowserModel::findingsChanged, this, &BetaTriageQueueModel::changed);
    connect(m_browser, &BetaFindingBrowserModel::selectionChanged, this, &BetaTriageQueueModel::changed);
}

BetaTriageQueueModel::~BetaTriageQueueModel() = default;

// Sorts a copy at each call, so a position found in one result holds for that result only.
QList<BetaFinding> BetaTriageQueueModel::ordered() const
{
    return BetaInsights::sorted(findings(), queueOrder);
}

void BetaTriageQueueModel::clearError()
{
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT changed();
}

ShownText BetaTriageQueueModel::emptyTitle() const
{
    return ShownText::ours(
        m_state.kind == LoadState::Kind::Loaded ? QStringLiteral("Inbox zero") : QStringLiteral("Loading…"));
}

// Counts what the load got, not what is left: after 500 loaded and 3 reviewed the list holds 497,
// but the queue was still cut.
QString BetaTriageQueueModel::cutText() const
{
    // The queue's reply gives no total: a full page is all there is to go by.
    const QString cut = BetaTesting::findingsCutText(m_loadedCount, limit, 0);
    return cut.isEmpty() ? cut : cut + u". Refresh after reviewing them for the rest.";
}

QCoro::Task<> BetaTriageQueueModel::reload()
{
    co_await m_load.run([this](CancellationToken cancel) { return load(cancel); });
}

void BetaTriageQueueModel::refresh()
{
    detach(reload());
}

QCoro::Task<> BetaTriageQueueModel::load(CancellationToken cancel)
{
    QPointer self(this);
    m_state = LoadState::loading();
    Q_EMIT changed();
    HttpRequest request = BetaRequests::make(
        "GET", { QStringLiteral("findings"), QStringLiteral("queue") }, std::nullopt, cancel);
    request.query = { { QStringLiteral("limit"), QString::number(limit) } };
    auto findings = co_await BetaRequests::get<BetaFindingsReply>(m_page.app(), std::move(request));
    // The model may be gone after the wait, so `self` is tested before any member is touched. A
    // cancelled load leaves the state alone.
    if (!self || cancel.isCancelled())
        co_return;
    if (!findings) {
        m_state = LoadState::failed(BetaRequests::failureText(findings.error()));
    } else {
        // Must be read before the next line moves the items away.
        m_loadedCount = findings->items.size();
        m_browser->setFindings(std::move(findings->items));
        // A selection that outlived the new list is kept; otherwise the first in queue order is
        // taken, or none if it is empty.
        if (!m_browser->selected()) {
            const QList<BetaFinding> queue = ordered();
            setSelection(queue.isEmpty() ? std::nullopt : std::optional(queue.first().id.key()));
        }
        m_state = LoadState::loaded();
    }
    Q_EMIT changed();
}

QCoro::Task<> BetaTriageQueueModel::review(int value)
{
    if (selection())
        co_await reviewOf(*selection(), value);
}

void BetaTriageQueueModel::retry()
{
    // Cleared first, so that an error from the repeated review isn't wiped.
    clearError();
    m_retry.run();
}

// The id is taken by value because the selection can change during the wait.
QCoro::Task<> BetaTriageQueueModel::reviewOf(QString id, int value)
{
    const QList<BetaFinding> queue = ordered();
    const auto at = std::find_if(
        queue.cbegin(), queue.cend(), [&id](const BetaFinding &f) { return f.id.key() == id; });
    // Nothing is sent for a finding no longer listed or already on its way.
    if (at == queue.cend() || m_inReview.contains(id))
        co_return;
    const qsizetype position = at - queue.cbegin();
    m_inReview.insert(id);
    QPointer self(this);
    HttpRequest request
        = reviewRequest(at->id.wire(), value, m_reviews.token()); // refused unsent for an id of ours
    const auto reply = co_await BetaRequests::act(m_page.app(), std::move(request));
    if (!self)
        co_return;
    // Released on failure too, or the retry would be turned away by the check above.
    m_inReview.remove(id);
    if (!reply) {
        if (!BetaRequests::isCancellation(reply.error())) {
            // The retry keeps the id and the verdict, so it repeats the same review even if the
            // selection has moved.
            m_retry.set(RetryAction::after(reply.error(), [this, id, value] { return reviewOf(id, value); }));
            m_error = BetaRequests::failureText(reply.error());
            Q_EMIT changed();
        }
        co_return;
    }
    ++m_reviewed;
    m_browser->remove(id);
    const QList<BetaFinding> rest = ordered();
    // In a, b, c, d, reviewing b (position 1) selects c; reviewing d (position 3) is capped at 2
    // and also selects c.
    setSelection(
        rest.isEmpty() ? std::nullopt : std::optional(rest[std::min(position, rest.size() - 1)].id.key()));
    Q_EMIT changed();
}

void BetaTriageQueueModel::move(int step)
{
    const QList<BetaFinding> queue = ordered();
    if (queue.isEmpty())
        return;
    // Without a selection in the queue the target stays 0, the first finding. Steps stop at the
    // ends and don't wrap.
    qsizetype target = 0;
    for (qsizetype i = 0; selection() && i < queue.size(); ++i)
        if (queue[i].id.key() == *selection())
            target = std::clamp<qsizetype>(i + step, 0, queue.size() - 1);
    setSelection(queue[target].id.key());
}

bool BetaTriageQueueModel::handleKey(QChar key, bool autoRepeat)
{
    switch (key.toLower().unicode()) {
    case u'c':
        if (!autoRepeat)
            detach(review(1));
        // An ignored repeat still counts as handled. j and k do repeat while held.
        return true;
    case u'f':
        if (!autoRepeat)
            detach(review(-1));
        return true;
    case u'j':
        move(1);
        return true;
    case u'k':
        move(-1);
        return true;
    default:
        return false;
    }
}

} // namespace Pelorin

#include "moc_BetaTriageQueueModel.cpp"
