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
#include "Shared/JSONRecord.h"
#include "Shared/ShownText.h"
#include "TestingKit/RetryAction.h"

#include <QCoroTask>
#include <QObject>

namespace Pelorin {

struct BetaChatSession
{
    std::optional<Outside> sessionId; // none: no session could be started
    PELORIN_JSON_READ_RECORD(BetaChatSession)
    static constexpr FieldTable fields { field("sessionId", &BetaChatSession::sessionId, Wire::Id {}) };
};

struct BetaChatAnswer
{
    std::optional<Outside> reply; // none: the answer couldn't be read
    PELORIN_JSON_READ_RECORD(BetaChatAnswer)
    static constexpr FieldTable fields { field("reply", &BetaChatAnswer::reply) };
};

class AppModel;

// The runner's root-cause analysis of a finding; sent back as it came when a fix is asked for.
struct BetaRootCause
{
    struct File
    {
        std::optional<Outside> path;
        std::optional<qint64> line;
        std::optional<Outside> reason;
        PELORIN_JSON_READ_RECORD(File)
        static constexpr FieldTable fields {
            field("path", &File::path),
            field("line", &File::line),
            field("reason", &File::reason),
        };
    };
    std::optional<Outside> explanation;
    QList<File> files;
    JSONValue raw; // the analysis as it came

    static BetaRootCause decode(JSONDecoder &decoder);
    friend bool operator==(const BetaRootCause &a, const BetaRootCause &b) { return a.raw == b.raw; }
};

// A suggested fix.
struct BetaFix
{
    std::optional<Outside> explanation;
    std::optional<Outside> patch; // shown as its start; Copy takes the whole
    std::optional<double> confidence; // 85 or 0.85
    PELORIN_JSON_READ_RECORD(BetaFix)
    static constexpr FieldTable fields {
        field("explanation", &BetaFix::explanation),
        field("patch", &BetaFix::patch),
        field("confidence", &BetaFix::confidence),
    };
};

class BetaFindingAIModel : public QObject
{
    Q_OBJECT
public:
    struct Message
    {
        QString role; // "user" or "assistant"
        Outside text; // the user's as typed, the assistant's as the runner sent it
        friend bool operator==(const Message &, const Message &) = default;
    };

    BetaFindingAIModel(AppModel &app, BetaFinding finding, QObject *parent = nullptr);

    const BetaFinding &finding() const { return m_finding; }
    // Another finding in the same tab: the analysis, fix and chat start over.
    void setFinding(BetaFinding finding);
    // Nothing until asked for and read.
    const std::optional<BetaRootCause> &rootCause() const { return m_rootCause; }
    const std::optional<BetaFix> &fix() const { return m_fix; }
    const std::optional<QString> &busy() const { return m_busy; }
    const std::optional<ShownText> &error() const { return m_error; }
    void setError(std::optional<ShownText> text);
    void retry(); // the banner's Retry
    const std::optional<Outside> &sessionId() const { return m_sessionId; }
    const QList<Message> &messages() const { return m_messages; }
    const QString &chatDraft() const { return m_chatDraft; }
    void setChatDraft(const QString &text);
    bool canSend() const;

    // "Confidence 85%" from 85 or 0.85; nothing without a number.
    static std::optional<ShownText> confidenceText(const BetaFix &fix);

    QCoro::Task<> analyzeRoot();
    QCoro::Task<> suggestFix();
    QCoro::Task<> send();
    QCoro::Task<> clearChat();

Q_SIGNALS:
    void changed();

private:
    void setBusy(std::optional<QString> busy);
    void fail(const RunnerError &error, QCoro::Task<> (BetaFindingAIModel::*again)());

    AppModel &m_app;
    BetaFinding m_finding;
    std::optional<BetaRootCause> m_rootCause;
    std::optional<BetaFix> m_fix;
    std::optional<QString> m_busy;
    std::optional<ShownText> m_error;
    RetryAction m_retry;
    std::optional<Outside> m_sessionId;
    QList<Message> m_messages;
    QString m_chatDraft;
};

} // namespace Pelorin
