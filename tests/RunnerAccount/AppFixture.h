#pragma once
// An application model over the fake runner (attach only, never launching), a temporary home and
// defaults file, in-memory keychains and a manual clock. PELORIN_SHOTS=<folder> saves grabs of the
// views the tests build, to look at them.
#include "AppModel/AppModel.h"
#include "FakeServer.h"
#include "ManualClock.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerAuth.h"
#include "Widgets/Theme.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace Pelorin::Test {

struct AppFixture
{
    QTemporaryDir dir;
    ManualClock clock;
    FixedRandom random;
    FakeServer runner;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppModel> model;

    // `adjust` changes the dependencies before the model is made.
    explicit AppFixture(const std::function<void(AppModel::Dependencies &)> &adjust = {})
    {
        qputenv("PELORIN_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
        if (!runner.listen())
            qFatal("fake runner cannot listen");
        runner.route("GET", QStringLiteral("/api/health"), FakeResponse::json("{\"status\":\"ok\"}"));
        runner.acceptWebSockets();
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")), clock);
        AppModel::Dependencies deps;
        deps.defaults = defaults.get();
        deps.clock = &clock;
        deps.random = &random;
        deps.supervisor.defaultPort = runner.port();
        deps.supervisor.storedConnectionMode = [] { return QStringLiteral("attachOnly"); };
        deps.cloudBaseURL = QUrl(QStringLiteral("https://cloud.invalid"));
        if (adjust)
            adjust(deps);
        model = std::make_unique<AppModel>(std::move(deps));
    }
    ~AppFixture()
    {
        model.reset();
        qunsetenv("PELORIN_HOME");
    }

    RunnerAuth &auth() { return model->auth(); }
    RunnerEndpoint endpoint() const { return RunnerEndpoint(runner.port()); }

    // Attaches to the fake runner; the first refresh runs against its account routes. The health
    // probe's two-second limit is real time, which a loaded machine can pass before the fake runner
    // (served on this same thread) answers: a start that found no runner is then made again.
    void startRunner()
    {
        const auto running
            = [this] { return model->supervisor().phase().kind() == RunnerSupervisor::Phase::Kind::Running; };
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (!running())
                    QCoro::waitFor(model->supervisor().start());
                return running();
            },
            60'000));
    }

    // The runner running, the account signed in as "Ada" and the event socket connected.
    void signInConnected()
    {
        startRunner();
        QTRY_VERIFY(auth().state().kind == RunnerAuth::State::Kind::NeedsLogin);
        auth().tokenBox()->setValue(QStringLiteral("session-token"));
        auth().setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        QTRY_VERIFY(model->events().state() == EventStream::State::connected);
        awaitOneEventSocket();
    }

    // The application's event socket the only one the runner holds open: one it closed goes as
    // the closing handshake ends, which a loaded machine can hold past QTRY's five seconds.
    void awaitOneEventSocket()
    {
        QVERIFY2(QTest::qWaitFor(
                     [this] { return runner.connectedClients(QStringLiteral("/events")) == 1; }, 30'000),
            qPrintable(QStringLiteral("event sockets open: ") + runner.connectedClientNames().join(u", ")));
    }

    // Signed in and connected, with the requests of getting there forgotten.
    void makeReady()
    {
        signInConnected();
        runner.clearRequests();
    }

    // How many requests of `method` to `rawPath` the runner has had.
    int count(const QByteArray &method, const QByteArray &rawPath) const
    {
        int n = 0;
        for (const FakeRequest &request : runner.requests())
            n += request.method == method && request.rawPath == rawPath;
        return n;
    }

    // The event socket drops; `meanwhile` runs while the stream is down (what the runner sends then
    // reaches nobody); then the stream connects again after its wait.
    void dropEvents(const std::function<void()> &meanwhile = {})
    {
        runner.abortClients();
        QTRY_VERIFY(model->events().state() != EventStream::State::connected);
        if (meanwhile)
            meanwhile();
        QVERIFY(clock.runUntil(
            [this] { return model->events().state() == EventStream::State::connected; }, 2'000, 250));
        awaitOneEventSocket();
    }

    // `event` pushed to the page as the runner's event socket sends it.
    void pushEvent(const QByteArray &event)
    {
        runner.sendText(QString::fromUtf8("{\"type\":\"event\",\"event\":" + event + "}"));
    }
};

inline void saveShot(QWidget &widget, const QString &name)
{
    const QByteArray folder = qgetenv("PELORIN_SHOTS");
    if (folder.isEmpty())
        return;
    widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
}

// saveShot() in the light scheme, then in the dark one as "<name>-dark".
inline void saveShots(QWidget &widget, const QString &name)
{
    if (qEnvironmentVariableIsEmpty("PELORIN_SHOTS"))
        return;
    saveShot(widget, name);
    Theme::apply(true);
    QCoreApplication::processEvents();
    saveShot(widget, name + QStringLiteral("-dark"));
    Theme::apply(false);
    QCoreApplication::processEvents();
}

} // namespace Pelorin::Test
