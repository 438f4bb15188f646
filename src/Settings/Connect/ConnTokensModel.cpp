/*
 * Lists, creates and revokes the runner's API tokens, running each request through the shared
 * PaneState and keeping the results in the token list and the one-time reveal. Free coroutines
 * send the requests; the model's own methods then apply what came back and emit changed or
 * revealChanged. The model can be destroyed while a request is under way, so code that resumes
 * after a wait checks a QPointer before it touches members. The draft at the end supplies the
 * scopes and expiry that a create request is built from.
 */
#include "Settings/Connect/ConnTokensModel.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/Fmt.h"
#include "Settings/Connect/ConnOutsideList.h"
#include "Settings/Connect/ConnTasks.h"
#include "Settings/System/SysRunner.h"
#include "Shared/Clock.h"
#include "Shared/JSONReply.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"

#include <QLocale>
#include <QPointer>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

const UrlPath connTokensPath(u"/developer/tokens"_s);

using ConnTokenList = ListUnder<"tokens", ConnToken>;

HttpRequest connTokensRequest(
    QByteArray method, UrlPath path, std::optional<JSONValue> body, CancellationToken cancel)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    request.cancel = std::move(cancel);
    return request;
}

// The created token's text lands in `out`, which only the create task reads.
QCoro::Task<PaneResult> connTokensPost(RunnerClient client, CancellationToken cancel, JSONValue body,
    std::shared_ptr<std::optional<Outside>> out)
{
    HttpRequest request = connTokensRequest("POST", connTokensPath, std::move(body), cancel);
    // A reply of the wrong shape is no token: the sheet says none came.
    auto call = connPaneRead(sysAction<ConnTokenCreated>(std::move(client), std::move(request)), cancel);
    const auto created = co_await std::move(call);
    // On failure `out` stays empty. On success it may be empty too, when the reply names no token,
    // so create() checks both the result and the text.
    if (!created)
        co_return std::unexpected(created.error());
    *out = created->token;
    co_return PaneResult();
}

QCoro::Task<PaneResult> connTokensDelete(RunnerClient client, CancellationToken cancel, QString id)
{
    HttpRequest request = connTokensRequest(
        "DELETE", UrlPath::segments({ u"developer"_s, u"tokens"_s, id }), std::nullopt, cancel);
    auto call = connPaneDone(client.act(std::move(request)), cancel);
    co_return co_await std::move(call);
}

QCoro::Task<PaneResult> connTokensFetch(
    RunnerClient client, CancellationToken cancel, QPointer<ConnTokensModel> model)
{
    HttpRequest request = connTokensRequest("GET", connTokensPath, std::nullopt, cancel);
    auto call = connPaneRead(client.get<ConnTokenList>(std::move(request)), cancel);
    auto tokens = co_await std::move(call);
    if (!tokens)
        co_return std::unexpected(tokens.error());
    // The model may have gone during the request; the list is then dropped and the read still
    // counts as done.
    if (model)
        co_return model->apply(std::move(tokens->items));
    co_return PaneResult();
}

} // namespace

// The order matters beyond display: ConnNewTokenDraft::scopeList() walks this table to order the
// ids it returns.
const QList<ConnTokenScope> &ConnTokensModel::scopes()
{
    static const QList<ConnTokenScope> table {
        { u"read:workflows"_s, u"Read workflows"_s, u"List and read workflow definitions."_s },
        { u"write:workflows"_s, u"Write workflows"_s, u"Create, update and delete workflows."_s },
        { u"read:runs"_s, u"Read runs"_s, u"View run history, logs and results."_s },
        { u"write:runs"_s, u"Write runs"_s, u"Trigger, stop and delete runs."_s },
        { u"read:settings"_s, u"Read settings"_s, u"Read configuration; can't change it."_s },
        { u"admin"_s, u"Admin (full access)"_s,
            u"Unrestricted access to every endpoint. Grant sparingly."_s },
    };
    return table;
}

ConnTokensModel::ConnTokensModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{ }

// Silent when there is nothing to clear, so repeated calls don't emit revealChanged again.
void ConnTokensModel::clearReveal()
{
    if (!m_reveal)
        return;
    m_reveal.reset();
    Q_EMIT revealChanged();
}

QCoro::Task<> ConnTokensModel::load(CancellationToken cancel)
{
    return m_state->load(
        [self = QPointer(this)](RunnerClient client, CancellationToken token) {
            return connTokensFetch(std::move(client), std::move(token), self);
        },
        std::move(cancel));
}

// Replaces the whole list and can't fail; the result type lets the fetch return it directly.
PaneResult ConnTokensModel::apply(QList<ConnToken> tokens)
{
    m_tokens = std::move(tokens);
    Q_EMIT changed();
    return PaneResult();
}

PaneResult ConnTokensModel::apply(const JSONValue &reply)
{
    // Decoded in full before anything is assigned, so an unreadable reply leaves the current list
    // in place without a signal.
    auto tokens = RunnerClient::decode<ConnTokenList>(reply);
    if (!tokens)
        return std::unexpected(PaneError(tokens.error()));
    return apply(std::move(tokens->items));
}

// Without an expiry the "expiresAt" member is left out altogether. With one, a moment exactly a
// day after the epoch goes out as 86400000.
JSONValue ConnTokensModel::createBody(
    const QString &name, const QStringList &scopes, const std::optional<QDateTime> &expiry)
{
    QList<JSONValue::Member> members { { u"name"_s, name }, { u"scopes"_s, JSONValue::strings(scopes) } };
    if (expiry) {
        // std::round rounds halves away from zero.
        const double ms = std::round(double(expiry->toMSecsSinceEpoch()));
        members.append({ u"expiresAt"_s, JSONValue::number(ms) });
    }
    return JSONValue::object(std::move(members));
}

// Posts the token, reloads the list, then publishes the reveal. The name, scopes and expiry are
// taken by value because the caller's may be gone by the time the coroutine resumes.
QCoro::Task<std::optional<ShownText>> ConnTokensModel::create(
    QString name, QStringList scopes, std::optional<QDateTime> expiry)
{
    QPointer self(this);
    // Shared between this coroutine and the request's, so the text has somewhere to land and can
    // still be read here if the model is destroyed meanwhile.
    auto token = std::make_shared<std::optional<Outside>>();
    const JSONValue body = createBody(name, scopes, expiry);
    auto ran = m_state->run(
        u"create"_s, std::nullopt, [body, token](RunnerClient client, CancellationToken cancel) {
            return connTokensPost(std::move(client), std::move(cancel), body, token);
        });
    const bool ok = co_await std::move(ran);
    // With the model gone there is nowhere to put a reveal or read an error from, so only the
    // local outcome decides what is returned.
    if (!self)
        co_return ok &&*token ? std::nullopt
                              : std::optional(ShownText::ours(u"The runner didn't return a token."_s));
    if (ok && *token) {
        // The reload comes before the reveal, and its outcome isn't looked at: a failed reload
        // doesn't cost the user the new token.
        auto reload = load();
        co_await std::move(reload);
        if (!self)
            co_return std::nullopt;
        ConnReveal reveal;
        reveal.title = u"Copy your new token"_s;
        reveal.message = OutsideText::sentence(
            u"This is the only time \"%1\" is shown. Send it as `Authorization: Bearer <token>`."_s, name);
        reveal.values = { **token };
        reveal.fileName = u"pelorin-runner-token.txt"_s;
        m_reveal = std::move(reveal);
        Q_EMIT revealChanged();
        co_return std::nullopt;
    }
    // Moves the error from the pane to the sheet: copied first, then cleared, so that it isn't
    // left on the pane as well. It is empty when the request succeeded but brought no token, and
    // the fixed text stands in.
    const std::optional<ShownText> error = m_state->error();
    m_state->setError(std::nullopt);
    co_return error.value_or(ShownText::ours(u"The runner didn't return a token."_s));
}

void ConnTokensModel::revoke(const ConnToken &token)
{
    // An id is needed to build the DELETE path, so the refusal is reported without starting a
    // request.
    if (!token.id) {
        m_state->setError(ShownText::ours(HttpFailure::refusalText(HttpFailure::Kind::MissingSegment)));
        return;
    }
    // Passes the id by value, since the token referred to may be an entry of m_tokens that is
    // replaced before the task ends.
    revokeTask(token.id->wire());
}

QCoro::Task<> ConnTokensModel::revokeTask(QString id)
{
    QPointer self(this);
    auto ran = m_state->run(u"revoke"_s, ShownText::ours(u"Token revoked."_s),
        [id](RunnerClient client, CancellationToken cancel) {
            return connTokensDelete(std::move(client), std::move(cancel), id);
        });
    const bool ok = co_await std::move(ran);
    if (!self || !ok)
        co_return;
    // Edits the list in place instead of reloading it. Tokens without an id don't match, as an
    // empty optional never equals a value.
    m_tokens.removeIf([&](const ConnToken &t) { return t.id == id; });
    Q_EMIT changed();
}

ShownText ConnTokensModel::title(const ConnToken &token)
{
    return token.name ? token.name->row() : ShownText::ours(u"Token"_s);
}

QString ConnTokensModel::dialogTitle(const ConnToken &token)
{
    return token.name ? OutsideText::sentence(u"Revoke %1?"_s, *token.name) : u"Revoke token?"_s;
}

// Joins the parts in a fixed order, leaving the expiry out when there is none: a token without
// scopes, use or expiry reads "No scopes · created … · never used".
ShownText ConnTokensModel::detail(const ConnToken &token, const QDateTime &now)
{
    QList<ShownText> parts;
    const QList<Outside> scopeIds = token.scopes.value_or(QList<Outside>());
    parts.append(scopeIds.isEmpty() ? ShownText::ours(u"No scopes"_s) : connShownList(scopeIds));
    parts.append(ShownText::ours(u"created %1"_s.arg(Fmt::relative(token.createdAt, now))));
    const std::optional<QDateTime> &used = token.lastUsedAt;
    parts.append(ShownText::ours(used ? u"last used %1"_s.arg(Fmt::relative(used, now)) : u"never used"_s));
    if (const std::optional<QDateTime> &expires = token.expiresAt) {
        const QLocale locale;
        const QDateTime local = expires->toLocalTime();
        // The comparison is strict, as in isExpired(): a token whose expiry equals `now` still
        // reads "expires". It compares moments in time; the local conversion affects only the
        // printed text.
        parts.append(ShownText::ours((*expires < now ? u"expired "_s : u"expires "_s)
            + locale.toString(local.date(), QLocale::ShortFormat) + u", "_s
            + locale.toString(local.time(), QLocale::ShortFormat)));
    }
    return OutsideText::joined(parts, u" · "_s);
}

bool ConnTokensModel::isExpired(const ConnToken &token, const QDateTime &now)
{
    const std::optional<QDateTime> &expires = token.expiresAt;
    // A token without an expiry never counts as expired.
    return expires && *expires < now;
}

// Proposes an expiry 90 calendar days ahead in local time, so the clock time normally stays the
// same across a daylight saving change. If that date isn't valid, `now` itself is used.
ConnNewTokenDraft::ConnNewTokenDraft(const QDateTime &now)
    : expiry(now.toLocalTime().addDays(90).isValid() ? now.toLocalTime().addDays(90) : now)
{ }

QString ConnNewTokenDraft::trimmedName() const
{
    return trimmedHorizontally(name);
}

QStringList ConnNewTokenDraft::scopeList() const
{
    QStringList ids;
    // A QSet has no dependable order, so the table is walked instead: { admin, read:runs } comes
    // out as read:runs, admin. An id the table doesn't know is dropped.
    for (const ConnTokenScope &scope : ConnTokensModel::scopes()) {
        if (scopes.contains(scope.id))
            ids.append(scope.id);
    }
    return ids;
}

} // namespace Pelorin

#include "moc_ConnTokensModel.cpp"
