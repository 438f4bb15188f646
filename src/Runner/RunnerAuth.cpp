#include "RunnerAuth.h"

#include <QMutexLocker>

namespace Pelorin {

std::optional<QString> SessionTokenBox::token() const
{
    QMutexLocker lock(&m_mutex);
    return m_token;
}

void SessionTokenBox::set(std::optional<QString> token)
{
    QMutexLocker lock(&m_mutex);
    m_token = std::move(token);
}

RunnerAuth::RunnerAuth(QObject *parent) : QObject(parent) {}

void RunnerAuth::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

RunnerClient RunnerAuth::client(RunnerEndpoint endpoint) const
{
    return RunnerClient(endpoint, [box = m_tokenBox] { return box->token(); });
}

void RunnerAuth::handle(const RunnerError &error)
{
    if (!error.isUnauthorized())
        return;
    m_tokenBox->clear();
    setState(State::of(State::Kind::NeedsLogin));
}

} // namespace Pelorin
