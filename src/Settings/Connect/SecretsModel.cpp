/*
 * Holds the runner's secrets and which workflows use each, filters and words them for display, and
 * sends saves, imports and deletes. load() runs fetch(), which needs the secrets but can go on
 * without the usage. save() and importEnv() send through sendOperation() and reload after success,
 * while remove() drops the secret from the local list without a reload. Usage is remembered
 * together with the account it was read for, so one account's figures don't stand in for
 * another's. Coroutines that touch members after a wait first check that the model still exists.
 */
#include "Settings/Connect/SecretsModel.h"
#include "Runner/RunnerWholeAnswer.h"
#include "Shared/CountedWords.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"
#include "Settings/Connect/ConnTasks.h"
#include "Settings/System/SysRunner.h"
#include "Shared/OutsideText.h"

#include <QLocale>
#include <QPointer>

namespace Pelorin {

namespace {

// The pane's reads: the secrets, and which workflows use each.
struct SecretsParts
{
    // Each request fills one of the two and leaves the other empty, as its call names the member
    // to set.
    std::optional<SecretsList> list;
    std::optional<SecretsUsageList> usage;
};

} // namespace

SecretsModel::SecretsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{ }

void SecretsModel::setFilter(const QString &filter)
{
    // Setting the same filter again emits nothing, which spares listeners a needless refresh.
    if (filter == m_filter)
        return;
    m_filter = filter;
    Q_EMIT changed();
}

// Keeps the order of the list. A secret stays when its name or its description contains the filter
// in any case, so "key" finds "API_KEY"; a missing description counts as empty and can't match.
QList<ConnSecret> SecretsModel::shown() const
{
    if (m_filter.isEmpty())
        return m_secrets;
    QList<ConnSecret> kept;
    for (const ConnSecret &secret : m_secrets) {
        if (secret.name.wire().contains(m_filter, Qt::CaseInsensitive)
            || secret.description.value_or(Outside()).wire().contains(m_filter, Qt::CaseInsensitive))
            kept.append(secret);
    }
    return kept;
}

// Looks up by key(), so callers must pass that and not the wire() form that remove() sends. The
// result is a copy and outlasts a reload that replaces the list.
std::optional<ConnSecret> SecretsModel::secret(const QString &id) const
{
    for (const ConnSecret &secret : m_secrets) {
        if (secret.id.key() == id)
            return secret;
    }
    return std::nullopt;
}

QString SecretsModel::usageText(qsizetype count)
{
    if (count <= 0)
        return QStringLiteral("—");
    return counted(count, u"workflow", u"workflows");
}

// Splits at single spaces and joins them again, so "PROJECT shared" gives "Project Shared". Two
// spaces in a row yield an empty word, which is skipped and leaves the spacing as it was.
QString SecretsModel::scopeText(const Outside &scope)
{
    QStringList words = scope.row().text().split(u' ');
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(u' ');
}

SecretsModel::Expiry SecretsModel::expiry(const ConnSecret &secret, const QDateTime &now)
{
    if (!secret.expiresAt)
        return Expiry::Never;
    if (*secret.expiresAt < now)
        return Expiry::Expired;
    // The limit is seven days in seconds (7 × 86400 = 604800). Six days ahead is 518400 and so
    // Soon, exactly seven days is Later, and a secret expiring at this very moment is Soon, since
    // only a time before now is Expired.
    return now.secsTo(*secret.expiresAt) < 604800 ? Expiry::Soon : Expiry::Later;
}

ShownText SecretsModel::deleteTitle(const std::optional<ConnSecret> &secret)
{
    return secret ? OutsideText::sentence(QStringLiteral("Delete %1?"), secret->name)
                  : ShownText::ours(QStringLiteral("Delete secret?"));
}

ShownText SecretsModel::deleteMessage(const ConnSecret &secret) const
{
    // Usage is looked up by the secret's name, not its id. A count of zero leads to the general
    // warning, which doesn't claim that the secret is unused.
    const qsizetype n = workflows(secret.name.wire()).size();
    if (n > 0)
        return ShownText::ours(
            usageText(n) + QStringLiteral(" reference this secret and will fail until it's added again."));
    return ShownText::ours(QStringLiteral("Workflows that reference it will fail. This can't be undone."));
}

QCoro::Task<> SecretsModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<PaneResult> SecretsModel::fetch(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    // Taken before the wait: the account may change while the requests are out, and the answers
    // belong to the one that asked.
    const KeptFor owner = m_app.auth().keptFor();
    std::vector<CallMaker<SecretsParts, RunnerError>> calls;
    calls.push_back(connPartGet(client, UrlPath(QStringLiteral("/secrets")), &SecretsParts::list));
    calls.push_back(connPartGet(client, UrlPath(QStringLiteral("/secrets/usage")), &SecretsParts::usage));
    auto all = allOf(std::move(calls), cancel, 1);
    std::vector<std::expected<SecretsParts, RunnerError>> replies = co_await std::move(all);
    if (!self)
        co_return PaneResult();
    const auto &list = replies[0];
    // Without the list the load fails as a whole, and the old secrets and usage stay untouched.
    if (!list)
        co_return std::unexpected(PaneError(list.error()));
    applyList(list->list->items);
    // A failed usage request keeps the last known usage of this account ("unused" must never be a
    // guess), never another account's, and is named in the banner.
    PaneResult loaded;
    const auto &usage = replies[1];
    // Empty in two cases: the request failed, or its answer could not be used. Each is reported
    // with its own error below.
    const std::optional<QList<SecretsUsage>> read = usage ? kept(usage->usage->items) : std::nullopt;
    if (!usage)
        loaded->failed(tr("workflow usage"), PaneError(usage.error()));
    else if (!read)
        loaded->failed(tr("workflow usage"), PaneError(RunnerError::unreadable()));
    // If account A's usage is held and B's request fails, the owners differ and the usage is
    // cleared to unknown. If A's own request fails, nothing is applied and A's last figures stay.
    if (read || m_usageFor != owner)
        applyUsage(read);
    m_usageFor = owner;
    co_return loaded;
}

void SecretsModel::applyList(QList<ConnSecret> secrets)
{
    m_secrets = std::move(secrets);
    Q_EMIT changed();
}

// No list and an empty list both leave the map empty, but only the second marks the usage as
// known. An entry without workflow ids is stored with none, and a repeated name keeps its last
// entry.
void SecretsModel::applyUsage(const std::optional<QList<SecretsUsage>> &list)
{
    QHash<QString, QList<Outside>> usage;
    for (const SecretsUsage &element : list.value_or(QList<SecretsUsage>()))
        usage.insert(element.secretName.wire(), element.workflowIds.value_or(QList<Outside>()));
    m_usage = std::move(usage);
    m_usageKnown = list.has_value();
    Q_EMIT changed();
}

// The answer pointer chooses the kind of call: null asks only whether the request succeeded, as
// for a save, and otherwise the whole reply is stored there. It is written on success only.
QCoro::Task<PaneResult> SecretsModel::sendOperation(RunnerClient client, CancellationToken cancel,
    QByteArray method, UrlPath path, JSONValue body, std::shared_ptr<JSONValue> answer)
{
    HttpRequest request = sysRequest(std::move(method), std::move(path), std::move(body), cancel);
    if (!answer) {
        auto sent = client.act(std::move(request));
        const auto done = co_await std::move(sent);
        if (!done)
            co_return std::unexpected(PaneError(done.error()));
        co_return PaneResult();
    }
    // The import's answer goes on whole to the sheet, which reads it (ConnEnvImport::Outcome).
    auto sent = client.get<WholeAnswer>(std::move(request));
    auto reply = co_await std::move(sent);
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    *answer = std::move(reply->value);
    co_return PaneResult();
}

// Returns nothing when saved, otherwise the text for the caller to show. That text can be empty,
// so callers must test whether the optional is set, not whether it has words.
QCoro::Task<std::optional<ShownText>> SecretsModel::save(ConnSecretDraft draft)
{
    QPointer self(this);
    const QString name = draft.trimmedName();
    const ShownText notice
        = OutsideText::sentence(draft.id ? QStringLiteral("Updated %1.") : QStringLiteral("Saved %1."), name);
    // A draft with an id updates that secret with PUT under its own path; one without creates a
    // secret with POST on the collection.
    const QByteArray method = draft.id ? "PUT" : "POST";
    const UrlPath path
        = draft.id ? UrlPath::segments({ QStringLiteral("secrets"), *draft.id }) : UrlPath("/secrets");
    const JSONValue body = draft.saveBody();
    const PaneState::Operation operation
        = [this, method, path, body](RunnerClient client, CancellationToken cancel) {
              return sendOperation(std::move(client), cancel, method, path, body, nullptr);
          };
    auto running = m_state->run(QStringLiteral("save"), notice, operation);
    const bool saved = co_await std::move(running);
    if (!self)
        co_return ShownText::ours(QStringLiteral("The pane was closed."));
    if (saved) {
        // The reload brings in the runner's own record of the change. Its outcome isn't examined,
        // so a failed reload doesn't turn a finished save into an error.
        auto reloading = load();
        co_await std::move(reloading);
        co_return std::nullopt;
    }
    // The error is moved out of the state and handed to the caller, so the pane's banner doesn't
    // repeat it.
    const ShownText text = m_state->error().value_or(ShownText());
    m_state->setError(std::nullopt);
    co_return text;
}

// Sends the text unparsed and returns the runner's reply, or an object with an "error" field when
// the import failed or the model is gone. The caller thus reads one kind of value either way.
QCoro::Task<JSONValue> SecretsModel::importEnv(QString text)
{
    QPointer self(this);
    const JSONValue body = JSONValue::object({ { QStringLiteral("envContent"), JSONValue(text) } });
    // Shared because the operation fills it while this coroutine waits, and it is still needed
    // after the reload.
    auto answer = std::make_shared<JSONValue>();
    const PaneState::Operation operation = [this, body, answer](
                                               RunnerClient client, CancellationToken cancel) {
        return sendOperation(std::move(client), cancel, "POST", UrlPath("/secrets/import-env"), body, answer);
    };
    auto running = m_state->run(QStringLiteral("import"), std::nullopt, operation);
    const bool imported = co_await std::move(running);
    if (!self)
        co_return JSONValue::object(
            { { QStringLiteral("error"), JSONValue(QStringLiteral("Import failed")) } });
    if (imported) {
        auto reloading = load();
        co_await std::move(reloading);
        co_return *answer;
    }
    // Unlike in save(), the error is only copied and the state keeps it. An empty text is replaced
    // so that the field always has words.
    const QString error = m_state->error().value_or(ShownText()).text(); // not shown: the reply's field
    co_return JSONValue::object({ { QStringLiteral("error"),
        JSONValue(error.isEmpty() ? QStringLiteral("Import failed") : error) } });
}

void SecretsModel::remove(const ConnSecret &secret)
{
    // Copied now because the operation runs after this call returns, when the caller's secret may
    // be gone.
    const QString id = secret.id.wire(); // empty for an id of ours: refused unsent
    m_state->start(QStringLiteral("delete"),
        OutsideText::sentence(QStringLiteral("Deleted %1."), secret.name),
        [this, id](RunnerClient client, CancellationToken cancel) {
            return deleteOperation(std::move(client), cancel, id);
        });
}

QCoro::Task<PaneResult> SecretsModel::deleteOperation(
    RunnerClient client, CancellationToken cancel, QString id)
{
    QPointer self(this);
    HttpRequest request
        = sysRequest("DELETE", UrlPath::segments({ QStringLiteral("secrets"), id }), std::nullopt, cancel);
    auto sent = client.act(std::move(request));
    const auto reply = co_await std::move(sent);
    // Comes before the reply is examined because the success path changes m_secrets.
    if (!self)
        co_return PaneResult();
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    // Removed only once the runner has confirmed, so a failed delete leaves the row in place. The
    // usage map is left alone until the next load.
    m_secrets.removeIf([&id](const ConnSecret &secret) { return secret.id.wire() == id; });
    Q_EMIT changed();
    co_return PaneResult();
}

} // namespace Pelorin

#include "moc_SecretsModel.cpp"
