/*
 * Runs the load, create and revoke calls as coroutines and keeps the stored list in step with
 * them. Create and revoke patch the list locally once the cloud has agreed, then go through
 * reloadIfOutdated, which loads again only if a load was already running. Both take a guard from
 * alive() before the first co_await and look at it afterwards, before they change any state,
 * because the store may be gone by then.
 */
#include "PelorinKit/TokensStore.h"

namespace Pelorin {

QList<ApiToken> TokensStore::ofKind(ApiToken::Kind kind) const
{
    QList<ApiToken> result;
    for (const ApiToken &token : m_tokens.value_or(QList<ApiToken>())) {
        if (token.kind == kind)
            result.append(token);
    }
    return result;
}

void TokensStore::setTokens(std::optional<QList<ApiToken>> tokens)
{
    assign(m_tokens, std::move(tokens), &TokensStore::tokensChanged);
}

void TokensStore::setNewToken(std::optional<Outside> token)
{
    assign(m_newToken, std::move(token), &TokensStore::newTokenChanged);
}

QCoro::Task<> TokensStore::load(CloudAPI &api, Handler handle, CancellationToken cancel)
{
    auto make = [&api](CancellationToken token) { return api.tokens(std::move(token)); };
    auto apply = [this](QList<ApiToken> &&tokens) { setTokens(std::move(tokens)); };
    return runLoad(m_load, std::move(make), std::move(apply), std::move(handle), std::move(cancel));
}

QCoro::Task<> TokensStore::reloadIfOutdated(CloudAPI &api, Handler handle, CancellationToken cancel)
{
    // With no load running, the patched list needs no correction. The lambda captures nothing, so
    // its coroutine does not depend on the temporary closure.
    if (!m_load.isRunning())
        return []() -> QCoro::Task<> { co_return; }();
    return load(api, std::move(handle), std::move(cancel)); // outdates the running one
}

ShownText TokensStore::createdForAnotherUser()
{
    return ShownText::ours(
        QStringLiteral("The token was created, but another account signed in before its secret arrived, "
                       "so it isn't shown here. It shows under Developers when the account that created it "
                       "signs in again."));
}

QCoro::Task<std::optional<ShownText>> TokensStore::create(QString name, CloudAPI &api, Handler handle,
    CancellationToken cancel, std::function<bool()> stillAsker, std::function<void(Outside)> keepForAsker)
{
    const auto guard = alive();
    // Named: see Gcc12Coroutines.h.
    const auto createdCall
        = [&api, name](CancellationToken token) { return api.createToken(name, std::move(token)); };
    auto createdTask = call(createdCall, cancel);
    auto created = co_await createdTask;
    // The result has two layers, and both must hold a value before **created may be read.
    if (!*guard || !created || !*created)
        co_return message(created, handle);
    CreateTokenResponse &reply = **created;
    // Asked before any member changes, so a reply for a user who has left touches neither the list
    // nor newToken. An empty stillAsker counts as yes.
    if (stillAsker && !stillAsker()) {
        // The cloud shows the secret only in this answer: it waits for the one who asked.
        if (keepForAsker)
            keepForAsker(std::move(reply.token));
        co_return createdForAnotherUser();
    }
    setNewToken(std::move(reply.token));
    // The new token goes first; a list that was never loaded becomes a list of one.
    QList<ApiToken> tokens { reply.apiToken };
    tokens.append(m_tokens.value_or(QList<ApiToken>()));
    setTokens(std::move(tokens));
    co_await reloadIfOutdated(api, handle, cancel);
    co_return std::nullopt;
}

QCoro::Task<std::optional<ShownText>> TokensStore::revoke(
    QString id, CloudAPI &api, Handler handle, CancellationToken cancel)
{
    const auto guard = alive();
    assign(m_busyId, std::optional<QString>(id), &TokensStore::busyIdChanged);
    // Named: see Gcc12Coroutines.h.
    const auto revoke = [&api, id](CancellationToken token) { return api.revokeToken(id, std::move(token)); };
    auto revoking = call(revoke, cancel);
    auto revoked = co_await revoking;
    if (!*guard)
        co_return std::nullopt;
    const std::optional<ShownText> result = message(revoked, handle);
    // The caller's handler was passed to message, and the store may be gone once that returns, so
    // the guard is checked again. The result is a local and can still be returned.
    if (!*guard)
        co_return result;
    const bool succeeded = revoked && *revoked;
    // Without a loaded list there is nothing to remove, and m_tokens stays empty instead of
    // turning into a loaded list of none.
    if (succeeded && m_tokens) {
        QList<ApiToken> tokens = *m_tokens;
        tokens.removeIf([&id](const ApiToken &token) { return token.id == id; });
        setTokens(std::move(tokens));
    }
    assign(m_busyId, std::optional<QString>(), &TokensStore::busyIdChanged);
    if (succeeded)
        co_await reloadIfOutdated(api, handle, cancel);
    co_return result;
}

void TokensStore::reset()
{
    setTokens(std::nullopt);
    setError(std::nullopt);
    setNewToken(std::nullopt);
}

} // namespace Pelorin

#include "moc_TokensStore.cpp"
