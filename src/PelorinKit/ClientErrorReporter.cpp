/*
 * Filters client error reports and passes the survivors to an installed sender. In send() a report
 * waits in m_pending while there is no sender; otherwise it meets the total limit, the repeat
 * window and the user's switch, in that order. configure() installs the sender and puts the
 * waiting reports through the same checks.
 */
#include "ClientErrorReporter.h"

#include "Shared/UserDefaults.h"

#include <QPointer>

namespace Pelorin {

namespace {
bool storedSwitch()
{
    return UserDefaults::standard().get(errorReportsEnabled);
}
} // namespace

ClientErrorReporter::ClientErrorReporter(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(&clock)
    , m_isEnabled(storedSwitch)
{ }

ClientErrorReporter &ClientErrorReporter::shared()
{
    static ClientErrorReporter instance;
    return instance;
}

void ClientErrorReporter::setEnabledCheck(std::function<bool()> isEnabled)
{
    m_isEnabled = isEnabled ? std::move(isEnabled) : storedSwitch;
}

QCoro::Task<> ClientErrorReporter::nothing()
{
    co_return;
}

QCoro::Task<> ClientErrorReporter::configure(Sender sender)
{
    // The sender must be in place before the loop, or send() would put each report back in the
    // queue.
    m_sender = std::move(sender);
    // Emptying the member first keeps calls that arrive during an await from changing the deque
    // being walked.
    auto waiting = std::exchange(m_pending, {});
    QPointer self(this);
    for (auto &report : waiting) {
        co_await send(std::move(report));
        // The reporter may be destroyed while a delivery is awaited; the reports still waiting are
        // then lost.
        if (!self)
            co_return;
    }
}

QCoro::Task<> ClientErrorReporter::send(ClientErrorReport report)
{
    if (!m_sender) {
        // Queued reports are not compared with each other, so duplicates take up places here and
        // are dropped only when configure() replays them.
        if (m_pending.size() < maxPending)
            m_pending.push_back(std::move(report));
        co_return;
    }
    if (m_sent >= maxSent)
        co_return;

    const QString key = report.name.value_or(QString()) % u'|' % report.message;
    const qint64 now = m_clock->monotonicMs();
    // A dropped repeat leaves the stored time alone: after a report at 0 ms, one at 599,999 ms is
    // dropped and one at 600,000 ms passes.
    if (auto it = m_recent.constFind(key); it != m_recent.constEnd() && now - *it < repeatWindowMs)
        co_return;
    m_recent.insert(key, now);
    if (m_recent.size() > recentKeysBeforePruning)
        m_recent.removeIf([now](const auto &entry) { return now - entry.value() >= repeatWindowMs; });

    ++m_sent;
    if (!m_isEnabled())
        co_return;
    // A copy: configure() may replace the sender while this delivery is awaited.
    const Sender sender = m_sender;
    const auto delivered = co_await sender(std::move(report));
    if (!delivered)
        Log::app().debug(u"Client error report not delivered: " % Log::describe(delivered.error()));
}

bool ClientErrorReporter::shouldReport(const CloudError &error)
{
    switch (error.kind()) {
    case CloudError::Kind::Server:
        return error.status() >= 500;
    case CloudError::Kind::Decoding:
        return true;
    case CloudError::Kind::PaymentRequired:
    case CloudError::Kind::Transport:
    case CloudError::Kind::Unauthorized:
    case CloudError::Kind::NotSent:
        return false;
    }
    // A kind not listed above counts as worth reporting.
    return true;
}

bool ClientErrorReporter::shouldReport(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::OperationCanceledError;
}

ClientErrorReport ClientErrorReporter::reportFor(const CloudError &error, std::optional<QString> path)
{
    QString message;
    if (error.kind() == CloudError::Kind::Server)
        message = u"HTTP " % QString::number(error.status()) % u": " % error.text();
    else if (error.kind() == CloudError::Kind::Decoding)
        message = u"Decoding: " % error.text();
    else
        message = Log::describe(error);
    return ClientErrorReport(
        errorTypeName(error), message, stackFor(error), std::move(path), AppInfo::userAgent());
}

} // namespace Pelorin

#include "moc_ClientErrorReporter.cpp"
