#pragma once
// An application model attached to a fake runner (never launching one) that serves /api/health,
// /api/terminal/env and a scripted /pty: the test sends each tab's frames and reads what the tabs
// sent. A temporary home and defaults file, in-memory keychains and a manual clock.
#include "AppModel/AppModel.h"
#include "FakeServer.h"
#include "ManualClock.h"
#include "Runner/RunnerSupervisor.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

namespace Pelorin::Test {

struct TerminalFixture
{
    QTemporaryDir dir;
    ManualClock clock;
    FixedRandom random;
    FakeServer runner;
    QList<QPointer<QWebSocket>> sockets; // the tabs' sockets, in connection order
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppModel> model;

    explicit TerminalFixture(QByteArray env
        = R"({"shell":"/bin/bash","claude":{"installed":true,"version":"2.0.1"},"npm":{"installed":true}})")
    {
        qputenv("PELORIN_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
        if (!runner.listen())
            qFatal("fake runner cannot listen");
        runner.route("GET", QStringLiteral("/api/health"), FakeResponse::json("{\"status\":\"ok\"}"));
        setEnv(std::move(env));
        runner.acceptWebSockets(QStringLiteral("/pty"));
        QObject::connect(
            &runner, &FakeServer::webSocketOpened, [this](QWebSocket *socket) { sockets.append(socket); });
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")), clock);
        AppModel::Dependencies deps;
        deps.defaults = defaults.get();
        deps.clock = &clock;
        deps.random = &random;
        deps.supervisor.defaultPort = runner.port();
        deps.supervisor.storedConnectionMode = [] { return QStringLiteral("attachOnly"); };
        deps.cloudBaseURL = QUrl(QStringLiteral("https://cloud.invalid"));
        model = std::make_unique<AppModel>(std::move(deps));
    }
    ~TerminalFixture()
    {
        model.reset();
        qunsetenv("PELORIN_HOME");
    }

    void setEnv(QByteArray reply)
    {
        runner.route("GET", QStringLiteral("/api/terminal/env"), FakeResponse::json(std::move(reply)));
    }

    bool startRunner()
    {
        QCoro::waitFor(model->supervisor().start());
        return QTest::qWaitFor(
            [this] { return model->supervisor().phase() == RunnerSupervisor::Phase::running(); });
    }
    bool stopRunner()
    {
        QCoro::waitFor(model->supervisor().stop());
        return model->supervisor().phase() != RunnerSupervisor::Phase::running();
    }

    // Waits for the tab's socket `index` to be open, then sends it a frame.
    bool send(int index, const QByteArray &frame)
    {
        if (!QTest::qWaitFor([&] {
                return index < sockets.size() && sockets[index]
                    && sockets[index]->state() == QAbstractSocket::ConnectedState;
            }))
            return false;
        sockets[index]->sendTextMessage(QString::fromUtf8(frame));
        return true;
    }
};

} // namespace Pelorin::Test
