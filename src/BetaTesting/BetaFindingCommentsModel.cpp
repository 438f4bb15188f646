/*
 * Loads, posts and deletes the comments of one finding through runner requests and reports each
 * step with changed(). The requests are coroutines: while one is out, the finding, the draft or
 * the model itself may change. Each therefore checks that the model still exists before it touches
 * a member again, and a post compares what it sent with what is there now.
 */
#include "BetaTesting/BetaFindingCommentsModel.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaRequests.h"
#include "Platform/UserName.h"
#include "Runner/RunnerClient.h"
#include "Shared/Graphemes.h"
#include "Shared/TextTrim.h"
#include "Shared/UserDefaults.h"

#include <QPointer>
#include <algorithm>

namespace Pelorin {

namespace {

// Optional, so that a name not yet stored can be told from a stored one.
inline const Setting<std::optional<QString>> commentNameSetting { "beta.commentName" };

QStringList commentSegments(const QString &findingId)
{
    return { QStringLiteral("findings"), findingId, QStringLiteral("comments") };
}

} // namespace

// "@ann hi @ @bob," gives "ann" and "bob,": the bare "@" is dropped, punctuation stays, and a name
// mentioned twice is listed twice.
QStringList BetaFindingCommentsModel::mentions(const QString &text)
{
    QStringList found;
    // Only the space separates words: a tab or line break stays inside the mention.
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // Counted in graphemes, so an "@" with just a combining mark on it is still one character
        // and no mention.
        if (word.startsWith(u'@') && graphemeCount(word) >= 2)
            found.append(word.mid(1));
    }
    return found;
}

QList<BetaComment> BetaFindingCommentsModel::sorted(QList<BetaComment> comments)
{
    std::stable_sort(comments.begin(), comments.end(), [](const BetaComment &a, const BetaComment &b) {
        return a.createdAt.value_or(BetaTesting::distantPast())
            < b.createdAt.value_or(BetaTesting::distantPast());
    });
    return comments;
}

BetaFindingCommentsModel::BetaFindingCommentsModel(AppModel &app, QString findingId, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_findingId(std::move(findingId))
{
    // The system's name is a fallback that is not stored; only setUserName() writes the setting.
    const std::optional<QString> stored = app.defaults().get(commentNameSetting);
    m_userName = stored ? *stored : UserName::full();
}

BetaFindingCommentsModel::~BetaFindingCommentsModel() = default;

// The id is set before refresh(), because the load reads it, and changed() is sent first so that
// the old thread disappears before the new one arrives. A post still out keeps m_posting set, so
// canPost() stays false here until its reply.
void BetaFindingCommentsModel::setFindingId(const QString &findingId)
{
    if (findingId == m_findingId)
        return;
    m_findingId = findingId;
    m_comments.clear();
    m_state = LoadState::idle();
    Q_EMIT changed();
    refresh();
}

// Trimming is for the test alone; the draft and the name keep their spaces.
bool BetaFindingCommentsModel::canPost() const
{
    return !m_posting && !fullyTrimmed(m_draft).isEmpty() && !trimmedHorizontally(m_userName).isEmpty();
}

QDateTime BetaFindingCommentsModel::now() const
{
    return m_app.clock().now();
}

bool BetaFindingCommentsModel::holdsDraft() const
{
    return !fullyTrimmed(m_draft).isEmpty();
}

void BetaFindingCommentsModel::setDraft(const QString &text)
{
    if (text == m_draft)
        return;
    m_draft = text;
    Q_EMIT changed();
}

void BetaFindingCommentsModel::setUserName(const QString &name)
{
    if (name == m_userName)
        return;
    m_userName = name;
    m_app.defaults().set(commentNameSetting, std::optional(name));
    Q_EMIT changed();
}

void BetaFindingCommentsModel::refresh()
{
    detach(load());
}

QCoro::Task<> BetaFindingCommentsModel::load()
{
    return m_load.start([this](CancellationToken cancel) { return loadTask(cancel); });
}

QCoro::Task<> BetaFindingCommentsModel::loadTask(CancellationToken cancel)
{
    QPointer self(this);
    m_state = LoadState::loading();
    Q_EMIT changed();
    HttpRequest request = BetaRequests::make("GET", commentSegments(m_findingId), std::nullopt, cancel);
    const auto list = co_await BetaRequests::get<BetaCommentsReply>(m_app, std::move(request));
    // `self` is tested before any member is used, as the model may have been deleted during the
    // wait. A cancelled load leaves the state untouched, so it cannot overwrite that of a newer
    // one.
    if (!self || cancel.isCancelled())
        co_return;
    if (!list) {
        m_state = LoadState::failed(BetaRequests::failureText(list.error()));
        Q_EMIT changed();
        co_return;
    }
    m_comments = sorted(std::move(list->items));
    m_state = LoadState::loaded();
    Q_EMIT changed();
}

QCoro::Task<> BetaFindingCommentsModel::post()
{
    if (!canPost())
        co_return;
    QPointer self(this);
    // Both are copied before the wait, since setFindingId() and setDraft() may run during it.
    const QString postedTo = m_findingId;
    const QString posted = m_draft;
    m_posting = true;
    Q_EMIT changed();
    // The trimmed text is sent, but the untrimmed one is kept for the later comparison. A draft
    // "hi " is posted as "hi", and comparing that with the draft would leave it uncleared.
    const QString text = fullyTrimmed(posted);
    HttpRequest request = BetaRequests::make("POST", commentSegments(m_findingId),
        JSONValue::object({ { QStringLiteral("userName"), trimmedHorizontally(m_userName) },
            { QStringLiteral("body"), text },
            { QStringLiteral("mentions"), JSONValue::strings(mentions(text)) } }));
    // Only a comment the runner gave its id is taken as what it stored.
    const auto stored = co_await BetaRequests::get<BetaCommentReply>(m_app, std::move(request));
    if (!self)
        co_return;
    m_posting = false;
    // An error that doneUnread() accepts counts as a success, so the draft is cleared and not
    // posted twice. On any other error the draft stays for another try.
    if (!stored && !TestingRequests::doneUnread(stored.error())) {
        m_error = BetaRequests::failureText(stored.error());
        Q_EMIT changed();
        co_return;
    }
    // What was typed while the post was out (for this finding or another) is a new comment.
    if (m_draft == posted)
        m_draft.clear();
    m_error.reset();
    if (postedTo != m_findingId) {
        Q_EMIT changed(); // another thread is shown now
    } else if (stored && !stored->record.id.isMade()) {
        // The thread runs oldest first, so the new comment goes at the end without a sort.
        m_comments.append(stored->record);
        Q_EMIT changed();
    } else {
        // The runner kept the comment but did not say what it stored: show its own thread.
        Q_EMIT changed();
        // Awaited, so post() ends only after the reload has.
        co_await load();
    }
}

// The comment is taken by value because the coroutine outlives the call, and a reference into
// m_comments could dangle once the list changes.
QCoro::Task<> BetaFindingCommentsModel::remove(BetaComment comment)
{
    if (m_deleting.contains(comment.id.key()))
        co_return;
    QPointer self(this);
    m_deleting.insert(comment.id.key());
    // Built before the wait, so a switch to another finding does not redirect the delete.
    QStringList segments = commentSegments(m_findingId);
    segments.append(comment.id.wire()); // refused unsent for an id of ours
    HttpRequest request = BetaRequests::make("DELETE", segments);
    const auto reply = co_await BetaRequests::act(m_app, std::move(request));
    if (!self)
        co_return;
    // Taken out on success and failure alike, so a failed delete can be tried again.
    m_deleting.remove(comment.id.key());
    if (!reply) {
        m_error = BetaRequests::failureText(reply.error());
    } else {
        // Matched by id in the thread shown now; if that has changed, nothing matches and nothing
        // is removed.
        m_comments.removeIf([&](const BetaComment &c) { return c.id == comment.id; });
    }
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_BetaFindingCommentsModel.cpp"
