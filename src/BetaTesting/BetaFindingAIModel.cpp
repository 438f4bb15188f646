/*
 * Runs three kinds of runner requests for one finding as coroutines: an analysis, a fix that can
 * build on it, and a chat that opens its session with the first message. analyzeRoot, suggestFix
 * and send share one pattern: remember the finding's id, set busy, await the reply, stop if the
 * model is gone, store the reply only if the finding is still the same, then clear busy. A failure
 * goes through fail, which keeps the error together with the method to call again, and retry runs
 * that method. State is changed first and announced by the changed signal that follows.
 */
#include "BetaTesting/BetaFindingAIModel.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaRequests.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerClient.h"
#include "Shared/JSONRecord.h"
#include "Shared/TextTrim.h"

#include <QPointer>
#include <cmath>

namespace Pelorin {

namespace {

QStringList aiSegments(const char *kind, const QString &id)
{
    return { QStringLiteral("ai"), QString::fromLatin1(kind), id };
}

} // namespace

BetaFindingAIModel::BetaFindingAIModel(AppModel &app, BetaFinding finding, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_finding(std::move(finding))
{ }

// A newer record of the same finding replaces the old one silently and keeps the analysis, fix and
// chat. Only another id starts them over; the chat draft stays in both cases.
void BetaFindingAIModel::setFinding(BetaFinding finding)
{
    const bool another = finding.id != m_finding.id;
    m_finding = std::move(finding);
    if (!another)
        return;
    // The old session is left on the runner; requests in flight drop their replies.
    m_rootCause.reset();
    m_fix.reset();
    m_messages.clear();
    m_sessionId.reset();
    Q_EMIT changed();
}

void BetaFindingAIModel::setError(std::optional<ShownText> text)
{
    if (text == m_error)
        return;
    m_error = std::move(text);
    Q_EMIT changed();
}

// The error goes first, so that a failure of the repeated request sets a fresh one which nothing
// clears afterwards.
void BetaFindingAIModel::retry()
{
    if (m_busy)
        return;
    setError(std::nullopt);
    m_retry.run();
}

// Emits nothing itself: callers follow it with setBusy, whose signal announces the error and the
// end of the request together.
void BetaFindingAIModel::fail(const RunnerError &error, QCoro::Task<> (BetaFindingAIModel::*again)())
{
    m_error = BetaRequests::aiError(error);
    m_retry.set(RetryAction::after(error, [this, again] { return (this->*again)(); }));
}

void BetaFindingAIModel::setBusy(std::optional<QString> busy)
{
    m_busy = std::move(busy);
    Q_EMIT changed();
}

void BetaFindingAIModel::setChatDraft(const QString &text)
{
    if (text == m_chatDraft)
        return;
    m_chatDraft = text;
    Q_EMIT changed();
}

bool BetaFindingAIModel::canSend() const
{
    // Only a chat request blocks sending. With m_busy empty or "root" the comparison holds, so a
    // message can go out while an analysis runs.
    return !trimmedHorizontally(m_chatDraft).isEmpty() && m_busy != u"chat";
}

BetaRootCause BetaRootCause::decode(JSONDecoder &d)
{
    BetaRootCause root;
    root.explanation = d.optional<Outside>("explanation");
    root.files = d.optional<QList<File>>("files").value_or(QList<File>());
    // Keeps the whole object, including fields not read above, because suggestFix sends it back
    // and equality compares it.
    root.raw = d.value();
    return root;
}

std::optional<ShownText> BetaFindingAIModel::confidenceText(const BetaFix &fix)
{
    const std::optional<double> c = fix.confidence;
    if (!c || !std::isfinite(*c))
        return std::nullopt;
    // Values above 1 are taken as percentages: 85 becomes 0.85, while 0.85 passes unchanged, and
    // so does exactly 1, which counts as the whole.
    return ShownText::ours(QStringLiteral("Confidence %1").arg(Fmt::percent(*c > 1 ? *c / 100 : *c)));
}

QCoro::Task<> BetaFindingAIModel::analyzeRoot()
{
    QPointer self(this);
    const RowId id = m_finding.id;
    setBusy(QStringLiteral("root"));
    HttpRequest call
        = BetaRequests::make("POST", aiSegments("root-cause", id.wire()), JSONValue::emptyObject());
    // An analysis that isn't an object would show as none.
    auto asking = BetaRequests::get<BetaRootCause>(m_app, std::move(call)); // named: see Gcc12Coroutines.h
    const auto reply = co_await std::move(asking);
    // The model can be deleted during the wait, so this test has to come before any member is
    // touched.
    if (!self)
        co_return;
    if (id == m_finding.id) {
        if (reply)
            m_rootCause = *reply;
        else
            fail(reply.error(), &BetaFindingAIModel::analyzeRoot);
    }
    setBusy(std::nullopt);
}

QCoro::Task<> BetaFindingAIModel::suggestFix()
{
    QPointer self(this);
    const RowId id = m_finding.id;
    setBusy(QStringLiteral("fix"));
    // An analysis is optional: without one the body is an empty object.
    JSONValue body = !m_rootCause ? JSONValue::emptyObject()
                                  : JSONValue::object({ { QStringLiteral("rootCause"), m_rootCause->raw } });
    HttpRequest call = BetaRequests::make("POST", aiSegments("fix-suggest", id.wire()), std::move(body));
    auto asking = BetaRequests::get<BetaFix>(m_app, std::move(call)); // named: see Gcc12Coroutines.h
    const auto reply = co_await std::move(asking);
    if (!self)
        co_return;
    if (id == m_finding.id) {
        if (reply)
            m_fix = *reply;
        else
            fail(reply.error(), &BetaFindingAIModel::suggestFix);
    }
    setBusy(std::nullopt);
}

// Opens a session if none is held, then posts the message. Either step may fail; the failure is
// collected and handled once at the end.
QCoro::Task<> BetaFindingAIModel::send()
{
    const QString text = trimmedHorizontally(m_chatDraft);
    if (text.isEmpty() || m_busy == u"chat")
        co_return;
    QPointer self(this);
    const RowId id = m_finding.id;
    // The draft is emptied and the message listed before the first wait, so the chat shows it at
    // once. The local text is what a failure restores.
    m_chatDraft.clear();
    m_messages.append({ QStringLiteral("user"), Outside(text) });
    setBusy(QStringLiteral("chat"));

    std::optional<RunnerError> failure;
    if (!m_sessionId) {
        HttpRequest open = BetaRequests::make("GET", aiSegments("chat", id.wire()));
        auto opening
            = BetaRequests::get<BetaChatSession>(m_app, std::move(open)); // named: see Gcc12Coroutines.h
        const auto session = co_await std::move(opening);
        if (!self)
            co_return;
        if (!session)
            failure = session.error();
        else if (id == m_finding.id)
            m_sessionId = session->sessionId;
    }
    // Covers a session reply that was read but had no id. The id test keeps a changed finding,
    // which also leaves m_sessionId empty, from counting as a failure.
    if (!failure && id == m_finding.id && !m_sessionId)
        failure = RunnerError::server(500, QStringLiteral("Couldn't start a chat session."));
    if (!failure && id == m_finding.id) {
        HttpRequest message = BetaRequests::make("POST", aiSegments("chat", id.wire()),
            JSONValue::object({ { QStringLiteral("sessionId"), m_sessionId->wire() },
                { QStringLiteral("message"), text } }));
        // An answer without its text fails as one that couldn't be read, never as an empty message.
        auto asking
            = BetaRequests::get<BetaChatAnswer>(m_app, std::move(message)); // named: see Gcc12Coroutines.h
        const auto reply = co_await std::move(asking);
        if (!self)
            co_return;
        if (!reply)
            failure = reply.error();
        else if (!reply->reply)
            failure = RunnerError::unreadable();
        else if (id == m_finding.id)
            m_messages.append({ QStringLiteral("assistant"), *reply->reply });
    }
    if (failure && id == m_finding.id) {
        // Undoes the send: without a session the next attempt opens a new one, and with the text
        // back in the draft Retry can simply call send again.
        m_sessionId.reset();
        if (!m_messages.isEmpty())
            m_messages.removeLast();
        m_chatDraft = text;
        fail(*failure, &BetaFindingAIModel::send);
    }
    setBusy(std::nullopt);
}

QCoro::Task<> BetaFindingAIModel::clearChat()
{
    if (!m_sessionId) {
        m_messages.clear();
        Q_EMIT changed();
        co_return;
    }
    QPointer self(this);
    // Built before the reset below, since the path needs the session's id. This call names the
    // session, whereas the other chat requests name the finding.
    HttpRequest call = BetaRequests::make("DELETE", aiSegments("chat", m_sessionId->wire()));
    // Cleared here whatever the runner answers; a failure has gone to the account and the reports.
    m_sessionId.reset();
    m_messages.clear();
    Q_EMIT changed();
    co_await BetaRequests::act(m_app, std::move(call));
}

} // namespace Pelorin

#include "moc_BetaFindingAIModel.cpp"
