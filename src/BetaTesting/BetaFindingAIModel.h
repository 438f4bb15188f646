#pragma once
// The AI tab of one finding: the runner's root-cause analysis, its suggested fix and a follow-up
// chat, kept while the tab lives.
//
// Rules:
// - `busy` is one slot for the three requests; every request clears it when it ends.
// - A reply for a finding other than the one shown now is dropped (busy still clears).
// - A failed send takes its message back into the draft and forgets the session.
// - `error` is cleared only by Retry, which asks again for what failed (the chat: the message put
//   back into the draft) once no request is busy.
//
// Main thread only. changed() fires on any change.
#include "BetaTesting/BetaTestingRecords.h"
#include "Runner/RunnerError.h"
#include "Shared/HttpCall.h"
#include "TestingKit/RetryAction.h"

#include <QCoroTask>
#include <QObject>

namespace Pelorin {

class AppModel;

class BetaFindingAIModel : public QObject
{
    Q_OBJECT
public:
    struct Message
    {
        QString role; // "user" or "assistant"
        QString text;
        friend bool operator==(const Message &, const Message &) = default;
    };

    BetaFindingAIModel(AppModel &app, BetaFinding finding, QObject *parent = nullptr);

    const BetaFinding &finding() const { return m_finding; }
    // Another finding in the same tab: the analysis, fix and chat start over.
    void setFinding(BetaFinding finding);
    const JSONValue &rootCause() const { return m_rootCause; }
    const JSONValue &fix() const { return m_fix; }
    const std::optional<QString> &busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    void setError(std::optional<QString> text);
    void retry(); // the banner's Retry
    const std::optional<QString> &sessionId() const { return m_sessionId; }
    const QList<Message> &messages() const { return m_messages; }
    const QString &chatDraft() const { return m_chatDraft; }
    void setChatDraft(const QString &text);
    bool canSend() const;

    // "Confidence 85%" from 85 or 0.85; nothing without a number.
    static std::optional<QString> confidenceText(const JSONValue &fix);

    QCoro::Task<> analyzeRoot();
    QCoro::Task<> suggestFix();
    QCoro::Task<> send();
    QCoro::Task<> clearChat();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<std::expected<JSONValue, RunnerError>> request(HttpRequest request);
    void setBusy(std::optional<QString> busy);
    void fail(const RunnerError &error, QCoro::Task<> (BetaFindingAIModel::*again)());

    AppModel &m_app;
    BetaFinding m_finding;
    JSONValue m_rootCause;
    JSONValue m_fix;
    std::optional<QString> m_busy;
    std::optional<QString> m_error;
    RetryAction m_retry;
    std::optional<QString> m_sessionId;
    QList<Message> m_messages;
    QString m_chatDraft;
};

} // namespace Pelorin
