/*
 * Sends the typed question to the runner and keeps one answer, turning a failure into an answer
 * that holds its description. ask goes through the task runner, and send brackets the wait with
 * the asking flag.
 */
#include "Analytics/AnalyticsAskModel.h"

#include "Analytics/AnalyticsData.h"
#include "Analytics/AnalyticsOverviewText.h"
#include "Runner/RunnerClient.h"

#include <QPointer>

namespace Pelorin {

namespace {

HttpRequest askRequest(const QString &question, CancellationToken cancel)
{
    HttpRequest request;
    request.method = "POST";
    request.path = UrlPath(QStringLiteral("/insights/query"));
    request.body = JSONValue::object({ { QStringLiteral("question"), JSONValue(question) } });
    request.timeout = AnalyticsAskModel::askTimeout;
    request.cancel = std::move(cancel);
    return request;
}

} // namespace

AnalyticsAskModel::AnalyticsAskModel(WFRunnerLink runner, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
{ }

void AnalyticsAskModel::setQuestion(const QString &question)
{
    if (question == m_question)
        return;
    m_question = question;
    Q_EMIT questionChanged();
}

bool AnalyticsAskModel::canAsk() const
{
    return !m_asking && !AnalyticsOverviewText::trimmedQuestion(m_question).isEmpty();
}

QCoro::Task<> AnalyticsAskModel::ask()
{
    const QString question = AnalyticsOverviewText::trimmedQuestion(m_question);
    // An empty question returns a finished task that can still be awaited, and leaves a pending
    // question running.
    if (question.isEmpty())
        return []() -> QCoro::Task<> { co_return; }();
    // The text is captured by value, so typing during the wait doesn't alter what was sent.
    return m_ask.start([this, question](CancellationToken cancel) { return send(question, cancel); });
}

QCoro::Task<> AnalyticsAskModel::send(QString question, CancellationToken cancel)
{
    QPointer self(this);
    setAsking(true);
    const auto reply
        = co_await AnalyticsRequests::read<AnalyticsAnswer>(m_runner, askRequest(question, cancel));
    // The model may be gone after the wait, so self is tested before any member is touched. A
    // cancelled send leaves the asking flag set, as it now belongs to the newer question.
    if (!self || cancel.isCancelled())
        co_return;
    if (reply)
        m_answer = *reply;
    else
        m_answer = AnalyticsAnswer { Outside(reply.error().errorDescription()), std::nullopt, std::nullopt };
    // The answer is in place before asking turns false, so a listener to askingChanged already
    // finds it.
    Q_EMIT answerChanged();
    setAsking(false);
}

void AnalyticsAskModel::setAsking(bool asking)
{
    if (asking == m_asking)
        return;
    m_asking = asking;
    Q_EMIT askingChanged();
}

} // namespace Pelorin

#include "moc_AnalyticsAskModel.cpp"
