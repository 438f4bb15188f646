#pragma once
// The approval queues' surroundings for tests: a fake runner (HTTP routes and /events pushes through
// the real EventStream), a manual clock, and a recorder of alerts and failures.
#include "Approvals/ApprovalHost.h"
#include "FakeServer.h"
#include "JsonFixture.h"
#include "ManualClock.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEvent.h"
#include "SettleRequests.h"

#include <QPointer>
#include <QTest>

namespace Pelorin::Test {

using namespace Qt::StringLiterals;

struct Alert
{
    QString title;
    QString body;
    std::optional<QString> runId;
    friend bool operator==(const Alert &, const Alert &) = default;
};

// A command holding tag characters, a zero-width space and an override that reads "evil" as
// "live", and what an approval shows of it.
inline QString hostileCommand()
{
    return u"ls -la "_s + QString::fromUcs4(U"\U000E0072\U000E006D\U000E0020")
        + u" ; echo <b>bold</b> \u200B\u202Eevil\u202C done"_s;
}
inline const QString hostileShown
    = u"ls -la ⟨U+E0072⟩⟨U+E006D⟩⟨U+E0020⟩ ; echo <b>bold</b> ⟨U+200B⟩⟨U+202E⟩evil⟨U+202C⟩ done"_s;

inline RunnerEvent event(QByteArrayView text)
{
    return RunnerEvent::fromPayload(json(text.toByteArray()), QDateTime::currentDateTimeUtc());
}

class ApprovalsFixture final : public ApprovalHost
{
public:
    ManualClock time;
    FixedRandom random { 0 };
    FakeServer runner;
    EventStream stream { time, random };
    bool ready = true;
    QStringList active;
    QList<Alert> alerts;
    QList<RunnerError> failures;
    QStringList opened;

    ApprovalsFixture()
    {
        if (!runner.listen())
            qFatal("fake runner cannot listen");
        runner.acceptWebSockets();
    }

    // Connects the event stream and waits until the runner sees it.
    bool connectEvents()
    {
        stream.connect(RunnerEndpoint(runner.port()));
        return QTest::qWaitFor([&] {
            return stream.state() == EventStream::State::connected && runner.connectedClients() == 1;
        });
    }
    void push(QByteArrayView eventObject)
    {
        runner.sendText(QStringLiteral(R"({"type":"event","event":%1})").arg(QString::fromUtf8(eventObject)));
    }
    void setReady(bool value)
    {
        ready = value;
        notify(m_readiness);
    }
    void setActive(QStringList runs)
    {
        active = std::move(runs);
        notify(m_activeRuns);
    }
    // POSTs received, as "METHOD rawPath".
    QStringList posts() const
    {
        QStringList out;
        for (const auto &r : runner.requests()) {
            if (r.method == "POST")
                out.append(QString::fromUtf8(r.method + ' ' + r.rawPath));
        }
        return out;
    }
    qsizetype count(const QByteArray &method, const QByteArray &rawPath) const
    {
        qsizetype n = 0;
        for (const auto &r : runner.requests())
            n += r.method == method && r.rawPath == rawPath;
        return n;
    }
    // Lets every request in flight answer, and its answer be handled, while the clock stands still:
    // the tests then show that nothing more is sent or changed.
    void settle()
    {
        if (!settleRequests({ &runner }))
            QFAIL("a request to the runner is still unanswered");
    }

    RunnerClient runnerClient() const override
    {
        return RunnerClient(
            RunnerEndpoint(runner.port()), [] { return std::optional<QString>(u"session"_qs); });
    }
    void runnerFailed(const RunnerError &error) override { failures.append(error); }
    EventStream &events() const override { return const_cast<EventStream &>(stream); }
    Clock &clock() const override { return const_cast<ManualClock &>(time); }
    bool isRunnerReady() const override { return ready; }
    QStringList activeWorkflowRuns() const override { return active; }
    void watchReadiness(QObject *context, std::function<void()> changed) override
    {
        m_readiness.append({ context, std::move(changed) });
    }
    void watchActiveWorkflowRuns(QObject *context, std::function<void()> changed) override
    {
        m_activeRuns.append({ context, std::move(changed) });
    }
    void confirmationArrived(
        const QString &title, const QString &body, const std::optional<QString> &workflowRunId) override
    {
        alerts.append({ title, body, workflowRunId });
    }
    void openRun(const QString &runId) override { opened.append(runId); }

private:
    using Watchers = QList<std::pair<QPointer<QObject>, std::function<void()>>>;
    static void notify(const Watchers &watchers)
    {
        for (const auto &[context, changed] : watchers) {
            if (context)
                changed();
        }
    }
    Watchers m_readiness;
    Watchers m_activeRuns;
};

} // namespace Pelorin::Test
