#pragma once
// The run detail's model over the fake runner: canned replies for one run ("r1"), its events
// through a real EventStream on the fake server's /events, a manual clock, its own navigation
// hand-off and a clipboard that records what it was given.
#include "FakeRunnerFixture.h"
#include "ManualClock.h"
#include "RunDetail/RunDetailModel.h"
#include "Runner/EventStream.h"

#include <QTest>
#include <memory>

namespace Pelorin::Test {

inline QByteArray detailRun(const QString &status, const QString &extra = {})
{
    return QStringLiteral(R"({"id":"r1","workflowId":"wf-1","workflowName":"Checkout","status":"%1",)"
                          R"("startedAt":"2026-01-01T11:59:00Z","totalSteps":4,"currentStepIndex":1%2})")
        .arg(status, extra.isEmpty() ? QString() : u',' + extra)
        .toUtf8();
}

struct RunDetailFixture
{
    FakeRunnerFixture runner;
    ManualClock clock { QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC) };
    std::unique_ptr<EventStream> stream;
    RunsNavigation navigation;
    QStringList copied;
    RunDetailDependencies::DefinitionLookup definition;
    qsizetype eventRowLimit = 20'000;
    std::unique_ptr<RunDetailModel> model;

    // Routes the run's three reads (run status `status`, two steps, two events) and its checkpoint.
    bool start(const QString &status = QStringLiteral("running"))
    {
        if (!runner.start())
            return false;
        route(detailRun(status));
        routeParts();
        runner.server.route(
            "GET", "/api/execution-engine/checkpoints/r1", FakeResponse::json(R"({"stepIndex":0})"));
        runner.server.acceptWebSockets(QStringLiteral("/events"));
        stream = std::make_unique<EventStream>(clock);
        stream->connect(runner.supervisor->endpoint());
        return QTest::qWaitFor([this] { return stream->state() == EventStream::State::connected; });
    }

    void route(const QByteArray &run) { runner.server.route("GET", "/api/runs/r1", FakeResponse::json(run)); }

    // The two steps and two events start() routes.
    void routeParts()
    {
        runner.server.route("GET", "/api/runs/r1/timeline",
            FakeResponse::json(R"({"timeline":[{"stepIndex":0,"stepType":"click","status":"completed"},)"
                               R"({"stepIndex":1,"stepType":"wait","status":"running"}]})"));
        runner.server.route("GET", "/api/runs/r1/events",
            FakeResponse::json(
                R"({"events":[{"type":"run_started"},{"type":"step_started","stepIndex":0}]})"));
    }

    RunDetailModel &make(bool embedded = false, const QString &runId = QStringLiteral("r1"))
    {
        model = std::make_unique<RunDetailModel>(
            RunDetailDependencies {
                .runner = { *runner.supervisor, runner.auth },
                .events = *stream,
                .confirmations = nullptr,
                .navigation = navigation,
                .clock = clock,
                .copyText = [this](const QString &text) { copied.append(text); },
                .definition = definition,
                .eventRowLimit = eventRowLimit,
            },
            runId, embedded);
        return *model;
    }

    // Loads once and waits for the end of the load (and its checkpoint step).
    bool load()
    {
        bool done = false;
        QObject guard;
        auto task = model->reload();
        QCoro::connect(std::move(task), &guard, [&done] { done = true; });
        return QTest::qWaitFor([&done] { return done; });
    }

    void push(const QString &event)
    {
        runner.server.sendText(QStringLiteral(R"({"type":"event","event":%1})").arg(event));
    }

    int requestsTo(const QString &path) const
    {
        int n = 0;
        for (const FakeRequest &request : runner.server.requests())
            n += request.path == path ? 1 : 0;
        return n;
    }
};

} // namespace Pelorin::Test
