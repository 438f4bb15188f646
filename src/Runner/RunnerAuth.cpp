#include "RunnerAuth.h"

namespace Pelorin {

RunnerAuth::RunnerAuth(QObject *parent)
    : QObject(parent)
{ }

void RunnerAuth::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

RunnerClient RunnerAuth::client(RunnerEndpoint endpoint) const
{
    return RunnerClient(endpoint, [box = m_tokenBox] { return box->value(); });
}

void RunnerAuth::handle(const RunnerError &error)
{
    if (!error.isUnauthorized())
        return;
    m_tokenBox->setValue(std::nullopt);
    setState(State::of(State::Kind::NeedsLogin));
}

QCoro::Task<> RunnerAuth::refresh(RunnerEndpoint)
{
    // The account's own sign-in flow lands with the account pages; until then the state is what the
    // token box and handle() made it.
    co_return;
}

} // namespace Pelorin
