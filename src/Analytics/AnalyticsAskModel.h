#pragma once
// The Overview tab's question to the runner: the text being typed, the last answer (or the
// failure's text as one, a reply of the wrong shape included) and whether a question is under way. A newer
// question cancels the one pending, so an older reply never replaces a newer answer. Lives as long as the tab
// is shown. Main thread only; signals fire only on change.
#include "Analytics/AnalyticsRecords.h"
#include "Shared/TaskRunner.h"
#include "Workflows/WFRunner.h"

#include <QObject>
#include <chrono>

namespace Pelorin {

class AnalyticsAskModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds askTimeout { 90 };

    AnalyticsAskModel(WFRunnerLink runner, QObject *parent = nullptr);

    const QString &question() const { return m_question; }
    void setQuestion(const QString &question);
    const std::optional<AnalyticsAnswer> &answer() const { return m_answer; }
    bool asking() const { return m_asking; }
    // The Ask button: not while asking, nor for a question of only spaces and tabs.
    bool canAsk() const;

    // Sends the trimmed question; nothing when it is empty. The task ends with the reply.
    QCoro::Task<> ask();

Q_SIGNALS:
    void questionChanged();
    void answerChanged();
    void askingChanged();

private:
    QCoro::Task<> send(QString question, CancellationToken cancel);
    void setAsking(bool asking);

    WFRunnerLink m_runner;
    QString m_question;
    std::optional<AnalyticsAnswer> m_answer;
    bool m_asking = false;
    TaskRunner m_ask;
};

} // namespace Pelorin
