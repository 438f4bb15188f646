/*
 * Holds one run's comments, tags and share link and changes them over the runner's HTTP routes.
 * Tag and comment changes go through act(); after a success the lists are read again instead of
 * being patched here, and after a failure fail() stores the message and retryWith() adds the call
 * that repeats it. Sharing and the receipt need the reply's content, so they send their own
 * requests. The coroutines hold a QPointer to the model and test it after an await, since the
 * model may be gone by then.
 */
#include "RunDetail/RunCollaborateModel.h"

#include <algorithm>

#include "RunDetail/RunDetailRequests.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Runner/RunnerWholeAnswer.h"
#include "Shared/AllOf.h"
#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"
#include "Workflows/WorkflowJSON.h"

#include <QPointer>
#include <QSet>

namespace Pelorin {

namespace RunCollaborate {

// Tags are compared by id key, not by name, and keep the order of allTags.
QList<RunTagItem> candidates(const QList<RunTagItem> &allTags, const QList<RunTagItem> &runTags)
{
    QSet<QString> on;
    for (const RunTagItem &tag : runTags)
        on.insert(tag.id.key());
    QList<RunTagItem> out;
    for (const RunTagItem &tag : allTags)
        if (!on.contains(tag.id.key()))
            out.append(tag);
    return out;
}

bool isEdited(const RunCommentItem &comment)
{
    // Up to a second between the two times counts as unedited: 1000 ms is not an edit, 1001 ms is.
    // A comment that lacks either time is not marked.
    return comment.createdAt && comment.updatedAt && comment.createdAt->msecsTo(*comment.updatedAt) > 1000;
}

QString author(const RunCommentItem &comment, const std::optional<QString> &signedInName)
{
    // This id stands for the person using the app, so the account name is shown, or "You" when
    // nobody is signed in.
    if (comment.userId == u"default")
        return signedInName.value_or(QStringLiteral("You"));
    // Another user is named by the runner's id for them: its bounded start.
    return Outside(comment.userId).row();
}

std::expected<RunShareLink, RunnerError> shareLink(
    const std::expected<JSONValue, RunnerError> &reply, const QUrl &api, int port)
{
    const auto share = RunnerClient::decode<ShareReply>(reply);
    if (!share)
        return std::unexpected(share.error());
    return shareLink(*share, api, port);
}

RunShareLink shareLink(const ShareReply &share, const QUrl &api, int port)
{
    QString url;
    // An address sent by the runner wins; without one it is built from the API address and the
    // token. Should that fail, the pieces are joined as plain text, so a link always comes back.
    if (share.url) {
        url = share.url->wire();
    } else {
        const std::optional<QUrl> built
            = UrlPath::segments({ QStringLiteral("runs"), QStringLiteral("shared"), share.token })
                  .appendedTo(api.toString());
        url = built ? built->toString(QUrl::FullyEncoded) : api.toString() + u"/runs/shared/" + share.token;
    }
    // Puts the port in use into a link that names this default one: with port 4000 the link says
    // 4000. Links to other hosts or ports stay as they are.
    url.replace(QStringLiteral("localhost:3847"), u"127.0.0.1:" + QString::number(port));
    return RunShareLink { share.token, Outside(std::move(url)) };
}

QString trimmed(const QString &text)
{
    return text.trimmed();
}

} // namespace RunCollaborate

namespace {

// Built outside the coroutine: see Gcc12Coroutines.h.
HttpRequest collaborateGet(UrlPath path, CancellationToken cancel)
{
    return HttpRequest { .path = std::move(path), .cancel = std::move(cancel) };
}

UrlPath runPart(const QString &runId, const QString &part)
{
    return UrlPath::segments({ QStringLiteral("runs"), runId, part });
}

template<class... Lists> std::optional<RunnerError> collaborateFailure(const Lists &...lists)
{
    // The fold runs from left to right and keeps the first error: if comments load but both tag
    // lists fail, the result is the error of the run's tags. Empty means that every list arrived.
    std::optional<RunnerError> first;
    ((first = first ? first : (lists ? std::nullopt : std::optional<RunnerError>(lists.error()))), ...);
    return first;
}

} // namespace

RunCollaborateModel::RunCollaborateModel(
    WFRunnerLink runner, QString runId, std::function<void(const QString &)> copyText, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_runId(std::move(runId))
    , m_copy(std::move(copyText))
{
    // Comment authors depend on the signed-in name, so views need to hear when the account
    // changes.
    connect(&runner.auth, &RunnerAuth::stateChanged, this, &RunCollaborateModel::accountChanged);
}

RunCollaborateModel::~RunCollaborateModel()
{
    m_actions.cancel();
}

void RunCollaborateModel::setDraft(const QString &draft)
{
    // Setting the same text sends no signal, so an editor that writes back what it was given
    // doesn't start a loop.
    if (draft == m_draft)
        return;
    m_draft = draft;
    Q_EMIT draftChanged();
}

void RunCollaborateModel::setEditText(const QString &text)
{
    // The editor shows what is typed; only the Save button follows, from the editor itself.
    m_editText = text;
}

void RunCollaborateModel::edit(const RunCommentItem &comment)
{
    // The key is kept, not the comment itself, because a reload replaces m_comments. The text is
    // set before the signal, so listeners read the right one.
    m_editing = comment.id.key();
    m_editText = comment.content.wire();
    Q_EMIT editingChanged();
}

void RunCollaborateModel::cancelEdit()
{
    m_editing.reset();
    Q_EMIT editingChanged();
}

bool RunCollaborateModel::holdsDraft() const
{
    // Blanks alone don't count as a draft.
    if (!RunCollaborate::trimmed(m_draft).isEmpty())
        return true;
    if (!m_editing)
        return false;
    const auto comment = std::find_if(m_comments.begin(), m_comments.end(),
        [this](const RunCommentItem &item) { return item.id.key() == *m_editing; });
    // An open edit counts once its text differs from the comment. It also counts when the comment
    // has left the list, since the typed text then exists nowhere else.
    return comment == m_comments.end() || comment->content.wire() != m_editText;
}

void RunCollaborateModel::dropDrafts()
{
    setDraft(QString());
    if (m_editing)
        cancelEdit();
}

void RunCollaborateModel::clearError()
{
    // Dropped even when no error is shown, so that no old retry outlives its message.
    m_retry = {};
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT changed();
}

std::optional<QString> RunCollaborateModel::signedInName() const
{
    const RunnerAuth::State state = m_runner.auth.state();
    return state.isSignedIn() ? std::optional<QString>(state.value) : std::nullopt;
}

void RunCollaborateModel::copy(const QString &text)
{
    if (m_copy)
        m_copy(text);
}

void RunCollaborateModel::start(QCoro::Task<> &&task)
{
    detach(std::move(task));
}

// Replaces the previous error together with its retry; an empty retry means that repeating
// wouldn't help or that retryWith() will supply one. isLoad marks errors that a later successful
// load may clear.
void RunCollaborateModel::fail(ShownText text, std::function<QCoro::Task<>()> retry, bool isLoad)
{
    m_error = std::move(text);
    m_retry = std::move(retry);
    m_retryIsLoad = isLoad;
    Q_EMIT changed();
}

void RunCollaborateModel::retryWith(std::function<QCoro::Task<>()> again)
{
    // Reads the flag and lowers it in one step. act() also returns false when cancelled, but then
    // the flag is down and no retry is attached to an older error.
    if (std::exchange(m_actionFailed, false))
        m_retry = std::move(again);
}

void RunCollaborateModel::retry()
{
    // Taken out first, because clearError() empties m_retry. The stored function only creates the
    // task, and the task holds its own copies of the arguments, so this local may go once it is
    // started.
    std::function<QCoro::Task<>()> again = std::move(m_retry);
    clearError();
    if (again)
        start(again());
}

// --- loading -------------------------------------------------------------------------------------

QCoro::Task<> RunCollaborateModel::reload()
{
    return m_load.start([this](CancellationToken cancel) { return load(cancel); });
}

void RunCollaborateModel::startReload()
{
    detach(reload());
}

QCoro::Task<> RunCollaborateModel::load(CancellationToken cancel)
{
    QPointer self(this);
    // The run's comments, its tags and the runner's tags, all at once.
    auto commentsTask = RunDetailRequests::getQuietly<QList<RunCommentItem>>(
        m_runner, collaborateGet(runPart(m_runId, QStringLiteral("comments")), cancel));
    auto runTagsTask = RunDetailRequests::getQuietly<QList<RunTagItem>>(
        m_runner, collaborateGet(runPart(m_runId, QStringLiteral("tags")), cancel));
    auto allTagsTask = RunDetailRequests::getQuietly<QList<RunTagItem>>(
        m_runner, collaborateGet(UrlPath(QStringLiteral("/tags")), cancel));
    // The three requests are under way already, so waiting for them in turn takes about as long as
    // the slowest one. No member changes until all have ended.
    auto comments = co_await std::move(commentsTask);
    auto runTags = co_await std::move(runTagsTask);
    auto allTags = co_await std::move(allTagsTask);
    if (!self || cancel.isCancelled())
        co_return;
    // Each list the runner sent is shown; one that failed or can't be read keeps what was shown
    // of it and is named, its reason the first failure's.
    std::optional<RunnerError> failure = collaborateFailure(comments, runTags, allTags);
    // A cancelled request is no fault to report. If the first failure is a cancellation, the lists
    // that did arrive are dropped as well.
    if (failure && WFRunner::isCancellation(*failure))
        co_return;
    if (comments) {
        m_comments = std::move(*comments);
        // Stays set when a later load fails, which tells an empty list from one that was never
        // read.
        m_commentsLoaded = true;
    }
    // The run's tags show without the runner's: those only offer the quick adds.
    if (runTags) {
        m_runTags = std::move(*runTags);
        m_tagsLoaded = true;
    }
    if (allTags)
        m_allTags = std::move(*allTags);
    if (!failure) {
        // Only an error from loading is cleared here. A message about a failed delete, for
        // example, survives a refresh that succeeds.
        if (m_error && m_retryIsLoad)
            clearError();
        Q_EMIT changed();
        co_return;
    }
    // If the comments and the runner's tags fail, the message reads "Couldn't load the comments
    // and runner's tags:" and then the first reason.
    QStringList parts;
    if (!comments)
        parts.append(QStringLiteral("comments"));
    if (!runTags)
        parts.append(QStringLiteral("tags"));
    if (!allTags)
        parts.append(QStringLiteral("runner's tags"));
    fail(
        // The parts are our words; the failure is the runner's.
        OutsideText::sentence(u"Couldn't load the " + parts.join(QStringLiteral(" and ")) + u": %1",
            RunDetailRequests::text(*failure)),
        [this] { return reload(); }, true);
}

// --- actions -------------------------------------------------------------------------------------

QCoro::Task<bool> RunCollaborateModel::act(HttpRequest request)
{
    QPointer self(this);
    // All actions share one source, so the destructor can cancel them together. The token is
    // copied out because the request is moved away before it is needed again.
    request.cancel = m_actions.token();
    const CancellationToken cancel = request.cancel;
    m_actionFailed = false;
    auto reply = co_await RunDetailRequests::act(m_runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return false;
    // False is returned in three cases: the model is gone, the action was cancelled, or the runner
    // refused it. Only the last sets an error and the flag that retryWith() looks for.
    if (!reply) {
        fail(RunDetailRequests::text(reply.error()), {}, false);
        m_actionFailed = true;
        co_return false;
    }
    co_return true;
}

QCoro::Task<> RunCollaborateModel::addTag(RunTagItem tag)
{
    QPointer self(this);
    if (tag.id.isMade()) {
        // A key of ours names nothing on the runner.
        fail(ShownText::ours(HttpFailure::refusalText(HttpFailure::Kind::MissingSegment)), {}, false);
        // Repeating this would fail in the same way, so no retry is offered.
        co_return;
    }
    HttpRequest request { .method = "POST",
        .path = UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("tags") }),
        .body = JSONValue::object({ { QStringLiteral("tagId"), JSONValue(tag.id.wire()) } }) };
    const bool ok = co_await act(std::move(request));
    // The lambda holds its own copy of the tag, so a retry works even after a reload has replaced
    // the lists.
    if (self && !ok)
        retryWith([this, tag] { return addTag(tag); });
    if (self && ok)
        co_await reload();
}

QCoro::Task<> RunCollaborateModel::removeTag(RunTagItem tag)
{
    QPointer self(this);
    HttpRequest request { .method = "DELETE",
        .path
        = UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("tags"), tag.id.wire() }) };
    const bool ok = co_await act(std::move(request));
    if (self && !ok)
        retryWith([this, tag] { return removeTag(tag); });
    if (self && ok)
        co_await reload();
}

QCoro::Task<> RunCollaborateModel::addComment()
{
    QPointer self(this);
    const QString text = RunCollaborate::trimmed(m_draft);
    // m_busy keeps a second click from posting the same comment twice while the first is on its
    // way.
    if (text.isEmpty() || m_busy)
        co_return;
    m_busy = true;
    Q_EMIT changed();
    HttpRequest request { .method = "POST",
        .path = UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("comments") }),
        .body = JSONValue::object({ { QStringLiteral("content"), JSONValue(text) } }) };
    const bool ok = co_await act(std::move(request));
    // The retry takes no text along: addComment() reads the draft again, so changes made since the
    // failure are sent.
    if (self && !ok)
        retryWith([this] { return addComment(); });
    if (!self)
        co_return;
    if (ok) {
        // Emptied only after the runner took the comment; a failure leaves the text for another
        // try.
        setDraft(QString());
        co_await reload();
        // reload() was another await, so the model has to be tested once more before m_busy is
        // written.
        if (!self)
            co_return;
    }
    // Reached after success and failure alike, and only once the reload has ended, so the new
    // comment is listed before posting is possible again.
    m_busy = false;
    Q_EMIT changed();
}

QCoro::Task<> RunCollaborateModel::updateComment(RunCommentItem comment)
{
    QPointer self(this);
    HttpRequest request { .method = "PATCH",
        .path = UrlPath::segments(
            { QStringLiteral("runs"), m_runId, QStringLiteral("comments"), comment.id.wire() }),
        .body = JSONValue::object({ { QStringLiteral("content"), JSONValue(m_editText) } }) };
    const bool ok = co_await act(std::move(request));
    if (self && !ok)
        retryWith([this, comment] { return updateComment(comment); });
    if (!self || !ok)
        co_return;
    // The editor closes only after a successful save; a failed one leaves it open with its text.
    cancelEdit();
    co_await reload();
}

QCoro::Task<> RunCollaborateModel::deleteComment(RunCommentItem comment)
{
    QPointer self(this);
    HttpRequest request { .method = "DELETE",
        .path = UrlPath::segments(
            { QStringLiteral("runs"), m_runId, QStringLiteral("comments"), comment.id.wire() }) };
    const bool ok = co_await act(std::move(request));
    if (self && !ok)
        retryWith([this, comment] { return deleteComment(comment); });
    if (self && ok)
        co_await reload();
}

QCoro::Task<> RunCollaborateModel::createShare()
{
    QPointer self(this);
    // The link is asked to last 72 hours, three days. The token is set here because this request
    // doesn't pass through act().
    HttpRequest request { .method = "POST",
        .path = UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("share") }),
        .body = JSONValue::object({ { QStringLiteral("expiresInHours"), JSONValue(72) } }),
        .cancel = m_actions.token() };
    const CancellationToken cancel = request.cancel;
    auto reply = co_await RunDetailRequests::get<RunCollaborate::ShareReply>(m_runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    // A reply without its token fails as one that couldn't be read: the share may exist all the
    // same, but there is nothing to copy.
    if (!reply) {
        // The retry is handed to fail() directly, as act() and its flag play no part here.
        fail(
            RunDetailRequests::text(reply.error()), [this] { return createShare(); }, false);
        co_return;
    }
    // Read after the reply, so the link carries the port in use now and not the one from before
    // the wait.
    const RunnerEndpoint endpoint = m_runner.supervisor.endpoint();
    const RunShareLink link = RunCollaborate::shareLink(*reply, endpoint.api(), endpoint.port());
    // Stored and announced before it is copied, so the link can be shown even when no copy
    // function was given.
    m_share = link;
    Q_EMIT changed();
    copy(link.url.wire());
}

QCoro::Task<> RunCollaborateModel::copyReceipt()
{
    QPointer self(this);
    HttpRequest request { .path
        = UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("receipt") }),
        .cancel = m_actions.token() };
    const CancellationToken cancel = request.cancel;
    // The receipt is the runner's own summary, copied as the JSON it is.
    auto reply = co_await RunDetailRequests::get<WholeAnswer>(m_runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    if (!reply) {
        fail(
            RunDetailRequests::text(reply.error()), [this] { return copyReceipt(); }, false);
        co_return;
    }
    // Nothing is kept in the model and no signal is sent: the copied text is the only result.
    copy(wfPrettyText(reply->value));
}

} // namespace Pelorin

#include "moc_RunCollaborateModel.cpp"
