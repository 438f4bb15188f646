#pragma once
// What every cloud store shares: the observable `error` and `isLoading`, the count of loads in
// flight, and the shape of a load and of a change on the server.
//
// A store holds no client: each operation takes the CloudAPI to call (it must outlive the
// operation), a Handler that turns a failure into the text to show (the pages' handler also hands
// the failure to the session), and the caller's CancellationToken. No operation fails towards its
// caller.
//
// A load (runLoad) counts in inFlight, awaits its call as the newest load of its Slot, then on a
// current reply applies it and clears `error`, and on a current failure sets `error`. An `error`
// that only said the session ended (a 401) goes as the next load begins, under the new session. Newest wins:
// starting a load cancels the running one of the same slot, and a filter change invalidates the
// slot, so an outdated reply or failure is dropped silently. A cancelled load (by the caller, a
// newer load, or the store going away) changes nothing. The previous data stays visible while a
// load runs; `isLoading` turns false only once the last load's data and error are in place.
//
// Properties notify only when their value changes; a property holding a whole reply record
// notifies on every write. Main thread only. A store may be destroyed while operations run: they
// are cancelled and touch nothing afterwards.
#include "PelorinKit/CloudAPI.h"
#include "PelorinKit/CloudError.h"
#include "Shared/Both.h"
#include "Shared/Cancellation.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace Pelorin {

namespace Internal {
template<class Task> struct CloudTaskValue;
template<class T> struct CloudTaskValue<CloudTask<T>>
{
    using type = T;
};
} // namespace Internal

class LoadableStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    using Handler = std::function<ShownText(const CloudError &)>;

    ~LoadableStore() override;

    // The message of the last failed load; cleared by a current successful reply and by reset.
    const std::optional<ShownText> &error() const { return m_error; }
    // The parts of a load of several (runParts) that the newest load couldn't read, `error` saying
    // why; empty when it read them all, or when the load failed as a whole. Changes notify errorChanged.
    const QStringList &unreadParts() const { return m_unreadParts; }
    ShownText errorText() const { return m_error.value_or(ShownText()); }
    // True while at least one counted load runs.
    bool isLoading() const { return m_inFlight > 0; }
    // Counted loads started and not yet ended.
    qint64 inFlight() const { return m_inFlight; }

Q_SIGNALS:
    void errorChanged();
    void isLoadingChanged();

protected:
    explicit LoadableStore(QObject *parent = nullptr);

    // One kind of load of a store. Only the newest load of a slot may apply what it fetched.
    class Slot
    {
    public:
        // Outdates the running load of this kind: it is cancelled and applies nothing.
        void invalidate();
        // The newest load of this kind runs and has not been outdated.
        bool isRunning() const { return m_running; }

    private:
        friend class LoadableStore;
        quint64 m_generation = 0;
        bool m_running = false;
        std::shared_ptr<CancellationSource> m_source;
    };

    // A fetched result that still counts; nothing when it was outdated or the store is gone. A
    // failure of a cancelled run is always a cancellation.
    template<class T> using Current = std::optional<std::expected<T, CloudError>>;

    // Runs `make(token)` as the newest load of `slot`, cancelled with `cancel` and with the store.
    template<class Make>
    auto fetch(Slot &slot, Make make, CancellationToken cancel) -> QCoro::Task<
        Current<typename Internal::CloudTaskValue<std::invoke_result_t<Make, CancellationToken>>::type>>;

    // Runs `make(token)` outside any slot (a change on the server), cancelled with `cancel` and with
    // the store.
    template<class Make>
    auto call(Make make, CancellationToken cancel) -> QCoro::Task<
        Current<typename Internal::CloudTaskValue<std::invoke_result_t<Make, CancellationToken>>::type>>;

    // The load pattern: count, fetch, apply(value) and clear `error`, or set `error`; uncount.
    template<class Make, class Apply>
    QCoro::Task<> runLoad(Slot &slot, Make make, Apply apply, Handler handle, CancellationToken cancel);

    // A load of two parts, requested together, each applied when it reads whatever the other does:
    // `applyFirst(a)`, `applySecond(b)`. A part that failed keeps what it showed and is named in
    // unreadParts(), `error` the handler's text for the first failure; both read clear both.
    template<class MakeFirst, class MakeSecond, class ApplyFirst, class ApplySecond>
    QCoro::Task<> runParts(Slot &slot, std::array<QString, 2> parts, MakeFirst makeFirst,
        MakeSecond makeSecond, ApplyFirst applyFirst, ApplySecond applySecond, Handler handle,
        CancellationToken cancel);

    // The outcome of a change operation: nothing on success, outdating or cancellation; otherwise
    // the handler's message.
    template<class T> static std::optional<ShownText> message(const Current<T> &result, const Handler &handle)
    {
        if (!result || *result || result->error().isCancellation())
            return std::nullopt;
        return handle(result->error());
    }

    // No error also means no unread part.
    void setError(std::optional<ShownText> error);
    // A load begins: an error that only said the session ended goes (the load runs under a new one).
    void dropSessionEndedError();
    void setUnreadParts(QStringList parts);
    // The store's error becomes the handler's text for `error`. The handler may end the session (a
    // 401), and what owns the store may go with it: false when the store was gone by then, and then
    // nothing was set.
    bool failWith(const CloudError &error, const Handler &handle);
    void countIn();
    void countOut();

    // Stores `value`; emits `changed` only when it differs.
    template<class S, class T, class V> void assign(T &member, V &&value, void (S::*changed)())
    {
        if (member == value)
            return;
        member = std::forward<V>(value);
        Q_EMIT(static_cast<S *>(this)->*changed)();
    }

    // False once the store is being destroyed; checked after every co_await.
    std::shared_ptr<const bool> alive() const { return m_alive; }

private:
    // A running operation's cancellation: its own source, cancelled by the caller's token and by
    // the store's end.
    struct Run
    {
        std::shared_ptr<CancellationSource> source;
        CancellationToken::Registration byCaller;
        CancellationToken::Registration byStore;
        quint64 generation = 0;
    };
    Run begin(Slot *slot, const CancellationToken &cancel);
    // Whether the run's result still counts; marks the slot idle when it was the newest.
    static bool end(Slot *slot, const Run &run);
    static CloudError cancelled();

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::optional<ShownText> m_error;
    bool m_errorEndedSession = false; // m_error is a 401's
    QStringList m_unreadParts;
    qint64 m_inFlight = 0;
    CancellationSource m_lifetime; // last: cancelled once everything else is gone
};

template<class Make>
auto LoadableStore::fetch(Slot &slot, Make make, CancellationToken cancel) -> QCoro::Task<
    Current<typename Internal::CloudTaskValue<std::invoke_result_t<Make, CancellationToken>>::type>>
{
    using T = typename Internal::CloudTaskValue<std::invoke_result_t<Make, CancellationToken>>::type;
    const std::shared_ptr<const bool> guard = m_alive;
    Slot *const target = &slot;
    const Run run = begin(target, cancel);
    std::expected<T, CloudError> result = co_await make(run.source->token());
    if (!*guard || !end(target, run))
        co_return Current<T>();
    if (!result && run.source->isCancelled())
        co_return Current<T>(std::unexpected(cancelled()));
    co_return Current<T>(std::move(result));
}

template<class Make>
auto LoadableStore::call(Make make, CancellationToken cancel) -> QCoro::Task<
    Current<typename Internal::CloudTaskValue<std::invoke_result_t<Make, CancellationToken>>::type>>
{
    using T = typename Internal::CloudTaskValue<std::invoke_result_t<Make, CancellationToken>>::type;
    const std::shared_ptr<const bool> guard = m_alive;
    const Run run = begin(nullptr, cancel);
    std::expected<T, CloudError> result = co_await make(run.source->token());
    if (!*guard)
        co_return Current<T>();
    if (!result && run.source->isCancelled())
        co_return Current<T>(std::unexpected(cancelled()));
    co_return Current<T>(std::move(result));
}

namespace Internal {
// A call whose failure is its outcome: one of two parts never ends its pair (see both()).
template<class T>
QCoro::Task<std::expected<std::expected<T, CloudError>, CloudError>> keptApart(CloudTask<T> call)
{
    std::expected<T, CloudError> outcome = co_await std::move(call);
    co_return std::expected<std::expected<T, CloudError>, CloudError>(std::in_place, std::move(outcome));
}
} // namespace Internal

template<class MakeFirst, class MakeSecond, class ApplyFirst, class ApplySecond>
QCoro::Task<> LoadableStore::runParts(Slot &slot, std::array<QString, 2> parts, MakeFirst makeFirst,
    MakeSecond makeSecond, ApplyFirst applyFirst, ApplySecond applySecond, Handler handle,
    CancellationToken cancel)
{
    const std::shared_ptr<const bool> guard = m_alive;
    countIn();
    dropSessionEndedError();
    auto make = [makeFirst, makeSecond](CancellationToken token) {
        return both([makeFirst](CancellationToken t) { return Internal::keptApart(makeFirst(std::move(t))); },
            [makeSecond](CancellationToken t) { return Internal::keptApart(makeSecond(std::move(t))); },
            std::move(token));
    };
    // Named: see Gcc12Coroutines.h.
    auto fetching = fetch(slot, std::move(make), std::move(cancel));
    auto result = co_await fetching;
    if (!*guard)
        co_return;
    if (result && *result) {
        auto &[first, second] = **result;
        QStringList unread;
        std::optional<CloudError> failure;
        const auto take = [&](auto &outcome, auto &apply, const QString &part) {
            if (outcome) {
                apply(std::move(*outcome));
            } else if (!outcome.error().isCancellation()) {
                unread.append(part);
                if (!failure)
                    failure = outcome.error();
            }
        };
        take(first, applyFirst, parts[0]);
        take(second, applySecond, parts[1]);
        if (failure) {
            if (!failWith(*failure, handle))
                co_return;
            setUnreadParts(std::move(unread));
        } else {
            setError(std::nullopt);
        }
    } else if (result && !result->error().isCancellation()) {
        if (!failWith(result->error(), handle))
            co_return;
        setUnreadParts({});
    }
    countOut();
}

template<class Make, class Apply>
QCoro::Task<> LoadableStore::runLoad(
    Slot &slot, Make make, Apply apply, Handler handle, CancellationToken cancel)
{
    const std::shared_ptr<const bool> guard = m_alive;
    countIn();
    dropSessionEndedError();
    // Named: see Gcc12Coroutines.h.
    auto fetching = fetch(slot, std::move(make), std::move(cancel));
    auto result = co_await fetching;
    if (!*guard)
        co_return;
    if (result && *result) {
        apply(std::move(**result));
        setError(std::nullopt);
    } else if (result && !result->error().isCancellation()) {
        if (!failWith(result->error(), handle))
            co_return;
    }
    countOut();
}

} // namespace Pelorin
