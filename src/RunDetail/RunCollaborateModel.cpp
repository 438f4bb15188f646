#include "RunDetail/RunCollaborateModel.h"

#include "RunDetail/RunDetailRequests.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/Both.h"
#include "Workflows/WorkflowJSON.h"

#include <QPointer>
#include <QSet>

namespace Pelorin {

namespace RunCollaborate {

QList<RunTagItem> candidates(const QList<RunTagItem> &allTags, const QList<RunTagItem> &runTags)
{
    QSet<QString> on;
    for (const RunTagItem &tag : runTags)
        on.insert(tag.id);
    QList<RunTagItem> out;
    for (const RunTagItem &tag : allTags)
        if (!on.contains(tag.id))
            out.append(tag);
    return out;
}

bool isEdited(const RunCommentItem &comment)
{
    return comment.createdAt && comment.updatedAt && comment.createdAt->msecsTo(*comment.updatedAt) > 1000;
}

QString author(const RunCommentItem &comment, const std::optional<QString> &signedInName)
{
    if (comment.userId == u"default")
        return signedInName.value_or(QStringLiteral("You"));
    return comment.userId;
}

std::optional<RunShareLink> shareLink(const JSONValue &reply, const QUrl &api, int port)
{
    if (!reply.isObject())
        return std::nullopt;
    const std::optional<QString> token = reply["token"].string();
    if (!token)
        return std::nullopt;
    QString url = reply["url"].string().value_or(QString());
    if (!reply["url"].string()) {
        const std::optional<QUrl> built
            = UrlPath::segments({ QStringLiteral("runs"), QStringLiteral("shared"), *token })
                  .appendedTo(api.toString());
        url = built ? built->toString(QUrl::FullyEncoded) : api.toString() + u"/runs/shared/" + *token;
    }
    url.replace(QStringLiteral("localhost:3847"), u"127.0.0.1:" + QString::number(port));
    return RunShareLink { *token, url };
}

QString trimmed(const QString &text)
{
    return text.trimmed();
}

} // namespace RunCollaborate

RunCollaborateModel::RunCollaborateModel(
    WFRunnerLink runner, QString runId, std::function<void(const QString &)> copyText, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_runId(std::move(runId))
    , m_copy(std::move(copyText))
{
    connect(&runner.auth, &RunnerAuth::stateChanged, this, &RunCollaborateModel::accountChanged);
}

RunCollaborateModel::~RunCollaborateModel()
{
    m_actions.cancel();
}

void RunCollaborateModel::setDraft(const QString &draft)
{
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
    m_editing = comment.id;
    m_editText = comment.content;
    Q_EMIT editingChanged();
}

void RunCollaborateModel::cancelEdit()
{
    m_editing.reset();
    Q_EMIT editingChanged();
}

void RunCollaborateModel::clearError()
{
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

void RunCollaborateModel::fail(const RunnerError &error)
{
    m_error = RunDetailRequests::text(error);
    Q_EMIT changed();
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
    const WFRunnerLink runner = m_runner;
    const auto get = [runner](UrlPath path) {
        return [runner, path = std::move(path)](CancellationToken token) {
            HttpRequest request { .path = path, .cancel = token };
            return RunDetailRequests::sendQuietly(runner, std::move(request));
        };
    };
    const auto getComments
        = get(UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("comments") }));
    const auto getRunTags
        = get(UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("tags") }));
    const auto getAllTags = get(UrlPath(QStringLiteral("/tags")));
    auto replies = co_await both(
        getComments,
        [&getRunTags, &getAllTags](CancellationToken token) { return both(getRunTags, getAllTags, token); },
        cancel);
    if (!self || cancel.isCancelled())
        co_return;
    if (!replies) {
        if (WFRunner::isCancellation(replies.error()))
            co_return;
        fail(replies.error());
        co_return;
    }
    const auto list = [](const JSONValue &reply, auto make) {
        using Item = decltype(make(JSONValue()));
        QList<Item> out;
        if (reply.isArray())
            for (const JSONValue &element : reply.elements())
                out.append(make(element));
        return out;
    };
    m_comments = list(replies->first, &RunCommentItem::fromJSON);
    m_runTags = list(replies->second.first, &RunTagItem::fromJSON);
    m_allTags = list(replies->second.second, &RunTagItem::fromJSON);
    Q_EMIT changed();
}

// --- actions -------------------------------------------------------------------------------------

QCoro::Task<bool> RunCollaborateModel::act(HttpRequest request)
{
    QPointer self(this);
    request.cancel = m_actions.token();
    const CancellationToken cancel = request.cancel;
    auto reply = co_await RunDetailRequests::send(m_runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return false;
    if (!reply) {
        fail(reply.error());
        co_return false;
    }
    co_return true;
}

QCoro::Task<> RunCollaborateModel::addTag(RunTagItem tag)
{
    QPointer self(this);
    HttpRequest request { .method = "POST",
        .path = UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("tags") }),
        .body = JSONValue::object({ { QStringLiteral("tagId"), JSONValue(tag.id) } }) };
    const bool ok = co_await act(std::move(request));
    if (self && ok)
        co_await reload();
}

QCoro::Task<> RunCollaborateModel::removeTag(RunTagItem tag)
{
    QPointer self(this);
    HttpRequest request { .method = "DELETE",
        .path = UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("tags"), tag.id }) };
    const bool ok = co_await act(std::move(request));
    if (self && ok)
        co_await reload();
}

QCoro::Task<> RunCollaborateModel::addComment()
{
    QPointer self(this);
    const QString text = RunCollaborate::trimmed(m_draft);
    if (text.isEmpty() || m_busy)
        co_return;
    m_busy = true;
    Q_EMIT changed();
    HttpRequest request { .method = "POST",
        .path = UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("comments") }),
        .body = JSONValue::object({ { QStringLiteral("content"), JSONValue(text) } }) };
    const bool ok = co_await act(std::move(request));
    if (!self)
        co_return;
    if (ok) {
        setDraft(QString());
        co_await reload();
        if (!self)
            co_return;
    }
    m_busy = false;
    Q_EMIT changed();
}

QCoro::Task<> RunCollaborateModel::updateComment(RunCommentItem comment)
{
    QPointer self(this);
    HttpRequest request { .method = "PATCH",
        .path
        = UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("comments"), comment.id }),
        .body = JSONValue::object({ { QStringLiteral("content"), JSONValue(m_editText) } }) };
    const bool ok = co_await act(std::move(request));
    if (!self || !ok)
        co_return;
    cancelEdit();
    co_await reload();
}

QCoro::Task<> RunCollaborateModel::deleteComment(RunCommentItem comment)
{
    QPointer self(this);
    HttpRequest request { .method = "DELETE",
        .path
        = UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("comments"), comment.id }) };
    const bool ok = co_await act(std::move(request));
    if (self && ok)
        co_await reload();
}

QCoro::Task<> RunCollaborateModel::createShare()
{
    QPointer self(this);
    HttpRequest request { .method = "POST",
        .path = UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("share") }),
        .body = JSONValue::object({ { QStringLiteral("expiresInHours"), JSONValue(72) } }),
        .cancel = m_actions.token() };
    const CancellationToken cancel = request.cancel;
    auto reply = co_await RunDetailRequests::send(m_runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    if (!reply) {
        fail(reply.error());
        co_return;
    }
    const RunnerEndpoint endpoint = m_runner.supervisor.endpoint();
    const std::optional<RunShareLink> link
        = RunCollaborate::shareLink(*reply, endpoint.api(), endpoint.port());
    if (!link)
        co_return;
    m_share = link;
    Q_EMIT changed();
    copy(link->url);
}

QCoro::Task<> RunCollaborateModel::copyReceipt()
{
    QPointer self(this);
    HttpRequest request { .path
        = UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("receipt") }),
        .cancel = m_actions.token() };
    const CancellationToken cancel = request.cancel;
    auto reply = co_await RunDetailRequests::send(m_runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    if (!reply) {
        fail(reply.error());
        co_return;
    }
    copy(wfPrettyText(*reply));
}

} // namespace Pelorin

#include "moc_RunCollaborateModel.cpp"
