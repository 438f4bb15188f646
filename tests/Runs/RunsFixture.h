#pragma once
// The Runs page's model over the fake runner: its events through a real EventStream on the fake
// server's /events, a manual clock, a private defaults file and navigation hand-off, and a save
// panel and clipboard that record what they were asked.
#include "FakeRunnerFixture.h"
#include "ManualClock.h"
#include "Runner/EventStream.h"
#include "Runs/RunsHistoryModel.h"
#include "Workflows/WFRunner.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace Pelorin::Test {

// {"runs":[...],"pagination":{...}} with runs "id:status" (status "running" when left out).
inline QByteArray runsReply(const QStringList &runs, qint64 total = -1, qint64 totalPages = 1)
{
    QStringList items;
    for (const QString &spec : runs) {
        const QString id = spec.section(u':', 0, 0);
        const QString status = spec.contains(u':') ? spec.section(u':', 1) : QStringLiteral("running");
        items.append(
            QStringLiteral(R"({"id":"%1","workflowId":"wf-%1","workflowName":"Flow %1","status":"%2",)"
                           R"("startedAt":"2026-01-01T00:00:00Z","totalSteps":5,"currentStepIndex":1})")
                .arg(id, status));
    }
    return QStringLiteral(R"({"runs":[%1],"pagination":{"total":%2,"totalPages":%3}})")
        .arg(items.join(u','))
        .arg(total < 0 ? runs.size() : total)
        .arg(totalPages)
        .toUtf8();
}

struct RunsFixture
{
    FakeRunnerFixture runner;
    ManualClock clock { QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC) };
    QTemporaryDir config;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<EventStream> stream;
    RunsNavigation navigation;
    std::unique_ptr<RunsHistoryModel> model;
    std::optional<QString> saveTo; // the save panel's answer
    QStringList proposedNames;
    QStringList copied;

    // Routes GET /api/runs to `handler` (default: two running runs) and the definitions to none.
    bool start(FakeServer::Handler runs = {})
    {
        if (!runner.start() || !config.isValid())
            return false;
        runner.server.route(
            "GET", "/api/runs", runs ? runs : [](const FakeRequest &) {
                return FakeResponse::json(runsReply({ "a", "b" }));
            });
        runner.server.route("GET", "/api/workflow-definitions", FakeResponse::json(R"({"definitions":[]})"));
        runner.server.acceptWebSockets(QStringLiteral("/events"));
        defaults = std::make_unique<UserDefaults>(config.filePath(QStringLiteral("defaults.json")), clock);
        stream = std::make_unique<EventStream>(clock);
        stream->connect(runner.supervisor->endpoint());
        if (!QTest::qWaitFor([this] { return stream->state() == EventStream::State::connected; }))
            return false;
        model = std::make_unique<RunsHistoryModel>(RunsHistoryModel::Dependencies {
            .runner = { *runner.supervisor, runner.auth },
            .events = *stream,
            .defaults = *defaults,
            .clock = clock,
            .navigation = navigation,
            .chooseSaveLocation =
                [this](const QString &name) {
                    proposedNames.append(name);
                    return saveTo;
                },
            .copyText = [this](const QString &text) { copied.append(text); },
        });
        return true;
    }

    // GET /api/runs requests so far, each as its query "name=value&..." in name order.
    QStringList runRequests() const
    {
        QStringList out;
        for (const FakeRequest &request : runner.server.requests()) {
            if (request.method != "GET" || request.path != u"/api/runs")
                continue;
            QStringList items;
            for (const auto &[name, value] : request.query)
                items.append(name + u'=' + value);
            out.append(items.join(u'&'));
        }
        return out;
    }

    void push(const QString &event)
    {
        runner.server.sendText(QStringLiteral(R"({"type":"event","event":%1})").arg(event));
    }

    bool loaded() const { return model->state().kind == LoadState::Kind::Loaded; }
};

} // namespace Pelorin::Test
