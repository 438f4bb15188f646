#include "AppFixture.h"
#include "RunnerAccount/RunnerDownView.h"
#include "RunnerAccount/RunnerGate.h"
#include "RunnerAccount/RunnerSignInView.h"
#include "Shared/InMemoryKeychain.h"
#include "Shared/TaskRunner.h"
#include "TestRegistry.h"
#include "Widgets/ErrorBanner.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Phase = RunnerSupervisor::Phase;
using Presentation = RunnerGateModel::Presentation;
using State = RunnerAuth::State;

Q_DECLARE_METATYPE(RunnerSupervisor::Phase)
Q_DECLARE_METATYPE(RunnerGateModel::Presentation)

class tst_RunnerGate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gateChoosesFromPhaseAndState_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<State>("state");
        QTest::addColumn<Presentation>("expected");
        const auto at = QDateTime::fromSecsSinceEpoch(100, Qt::UTC);
        QTest::newRow("running, signed in")
            << Phase::running() << State::signedIn("Ada") << Presentation::Page;
        QTest::newRow("running, unknown") << Phase::running() << State::unknown() << Presentation::Connecting;
        QTest::newRow("running, checking")
            << Phase::running() << State::checking() << Presentation::Connecting;
        QTest::newRow("running, mfa") << Phase::running() << State::mfa("c") << Presentation::SignIn;
        QTest::newRow("running, needsSetup")
            << Phase::running() << State::needsSetup() << Presentation::SignIn;
        QTest::newRow("running, needsLogin")
            << Phase::running() << State::needsLogin() << Presentation::SignIn;
        QTest::newRow("unhealthy, signed in")
            << Phase::unhealthy() << State::signedIn("Ada") << Presentation::RunnerDown;
        QTest::newRow("restarting, mfa")
            << Phase::restarting(at) << State::mfa("c") << Presentation::RunnerDown;
        QTest::newRow("idle, unknown") << Phase::idle() << State::unknown() << Presentation::RunnerDown;
        QTest::newRow("failed, needsLogin")
            << Phase::failed("x") << State::needsLogin() << Presentation::RunnerDown;
    }
    void gateChoosesFromPhaseAndState()
    {
        QFETCH(Phase, phase);
        QFETCH(State, state);
        QFETCH(Presentation, expected);
        QCOMPARE(RunnerGateModel::presentation(phase, state), expected);
    }

    void runnerDownTexts_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QString>("lastExit");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<bool>("startEnabled");
        const QString powers
            = "The runner powers desktop automation, app testing, beta testing and workflows.";
        const QString starting = u"Starting the Pelorin runner\u2026"_s;
        QTest::newRow("idle") << Phase::idle() << QString() << starting << powers << true << true;
        QTest::newRow("starting on 3847")
            << Phase::starting() << QString() << starting
            << "Waiting for http://127.0.0.1:3847/api/health. The first launch can take a little while."
            << true << false;
        QTest::newRow("failed shows the message verbatim")
            << Phase::failed("Runner binary missing: /opt/x") << QString() << "Runner unavailable"
            << "Runner binary missing: /opt/x" << false << true;
        QTest::newRow("unhealthy") << Phase::unhealthy() << QString() << "Runner not responding" << powers
                                   << false << true;
        QTest::newRow("stopped") << Phase::stopped() << QString() << "Runner stopped" << powers << false
                                 << true;
    }
    void runnerDownTexts()
    {
        QFETCH(Phase, phase);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(bool, spinner);
        QFETCH(bool, startEnabled);
        const auto content = RunnerGateModel::downContent(phase, 3847, std::nullopt);
        QCOMPARE(content.title, title);
        QCOMPARE(content.description, description);
        QCOMPARE(content.spinner, spinner);
        QCOMPARE(content.startEnabled, startEnabled);
    }

    void restartingCountsDownAndShowsTheLastExit()
    {
        const auto now = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
        const auto phase = Phase::restarting(now.addSecs(5));
        const auto bare = RunnerGateModel::downContent(phase, 3847, std::nullopt);
        QCOMPARE(bare.retryAt, now.addSecs(5));
        QCOMPARE(bare.lastExit, std::nullopt);
        QVERIFY(bare.startEnabled);
        QCOMPARE(RunnerGateModel::retryText(*bare.retryAt, now), QStringLiteral("Retrying in 5 seconds"));
        const auto withExit = RunnerGateModel::downContent(phase, 3847, QStringLiteral("exited with code 3"));
        QCOMPARE(withExit.lastExit, QStringLiteral("exited with code 3"));
    }

    void viewLogsOpensTheLogsPaneWhileTheRunnerIsDown()
    {
        Test::AppFixture f;
        RunnerGate gate(*f.model, [](QWidget *parent) { return new QWidget(parent); });
        gate.resize(700, 500);
        QCOMPARE(gate.presentation(), Presentation::RunnerDown);
        auto *title = gate.findChild<QLabel *>(QStringLiteral("title"));
        QCOMPARE(title->text(), u"Starting the Pelorin runner\u2026"_s);
        Test::saveShot(gate, QStringLiteral("gate-runner-down"));
        QPushButton *logs = nullptr;
        for (auto *button : gate.findChildren<QPushButton *>())
            logs = button->text() == QStringLiteral("View Logs") ? button : logs;
        QVERIFY(logs);
        logs->click();
        QCOMPARE(f.defaults->get(AppSettings::settingsTab), QStringLiteral("logs"));
        QCOMPARE(f.model->selection(), SidebarItem::Settings);
    }

    // A text of two lines shows whole: the no-runner hint ends with the variable to export.
    void runnerDownShowsTheWholeHint()
    {
        Test::AppFixture f([](AppModel::Dependencies &deps) {
            deps.supervisor.storedConnectionMode = [] { return u"automatic"_s; };
            deps.supervisor.defaultPort = 1; // nothing to attach to
            deps.supervisor.runnerPathOverride = [] { return u"/nonexistent/pelorin-runner"_s; };
        });
        qunsetenv("PELORIN_RUNNER_PATH");
        RunnerDownView view(*f.model);
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        detach(f.model->supervisor().start());
        auto *description = view.findChild<QLabel *>(QStringLiteral("description"));
        QVERIFY(
            f.clock.runUntil([&] { return description->text().endsWith(u"export PELORIN_RUNNER_PATH."_s); }));
        QVERIFY(description->heightForWidth(description->width()) > description->fontMetrics().lineSpacing());
        QTRY_VERIFY2(description->height() >= description->heightForWidth(description->width()),
            qPrintable(QString::number(description->height())));
        Test::saveShot(view, QStringLiteral("gate-runner-not-found"));
    }

    // The page is built only while the runner runs and the account is signed in, and anew after, or
    // for another account.
    void gateBuildsThePageOnlyWhenReady()
    {
        Test::AppFixture f;
        f.runner.route("GET", "/api/auth/status", Test::FakeResponse::json("{\"hasUser\":true}"));
        int built = 0;
        RunnerGate gate(*f.model, [&](QWidget *parent) {
            ++built;
            auto *page = new QLabel(QStringLiteral("the page"), parent);
            page->setObjectName(QStringLiteral("page"));
            return page;
        });
        gate.resize(700, 640);
        f.startRunner();
        QTRY_COMPARE(gate.presentation(), Presentation::SignIn);
        QVERIFY(qobject_cast<RunnerSignInView *>(gate.shown()));
        Test::saveShot(gate, QStringLiteral("gate-sign-in"));

        f.auth().setState(State::checking());
        QCOMPARE(gate.presentation(), Presentation::Connecting);
        Test::saveShot(gate, QStringLiteral("gate-connecting"));
        QCOMPARE(built, 0);

        f.auth().setState(State::signedIn(QStringLiteral("Ada")));
        QCOMPARE(built, 1);
        QPointer<QLabel> page = gate.findChild<QLabel *>(QStringLiteral("page"));
        QVERIFY(page);
        f.auth().handle(RunnerError::unauthorized(f.auth().tokenBox()->serial()));
        QCOMPARE(gate.presentation(), Presentation::SignIn);
        QVERIFY(page && page->isHidden()); // it goes on the next turn
        QTRY_VERIFY(!page);
        f.auth().setState(State::signedIn(QStringLiteral("Ada")));
        QCOMPARE(built, 2);
        // A page belongs to one account: a rename keeps it, another account builds it afresh.
        f.auth().rename(QStringLiteral("Ada Lovelace"));
        QCOMPARE(built, 2);
        f.auth().setState(State::signedIn(QStringLiteral("Bob")));
        QCOMPARE(built, 3);
    }

    // A sign-in the keyring refuses works for this launch and says so above the page; signed out,
    // the form says it before the next sign-in; a sign-in the keyring keeps ends both.
    void aSessionTheKeyringRefusedIsTold()
    {
        auto store = std::make_shared<InMemoryKeychain::Store>();
        Test::AppFixture f([&](AppModel::Dependencies &deps) {
            deps.runnerKeychain
                = std::make_shared<InMemoryKeychain>(QString::fromLatin1(RunnerAuth::keychainService), store);
        });
        f.runner.route("GET", "/api/auth/status", Test::FakeResponse::json("{\"hasUser\":true}"));
        f.runner.route(
            "POST", "/api/auth/login", Test::FakeResponse::json("{\"token\":\"s\",\"name\":\"Ada\"}"));
        RunnerGate gate(
            *f.model, [](QWidget *parent) { return new QLabel(QStringLiteral("the page"), parent); });
        gate.resize(700, 640);
        gate.show();
        f.startRunner();
        QTRY_COMPARE(gate.presentation(), Presentation::SignIn);
        // The form's note is a warning, drawn as the banner that says the same once signed in.
        const auto note
            = [&] { return gate.shown()->findChild<ErrorBanner *>(QStringLiteral("keyringNote")); };
        QVERIFY(!note()->isVisible());
        const QString refused = KeychainError(KeychainError::Kind::Unavailable).userMessage();

        store->available = false;
        QCoro::waitFor(f.auth().login(QStringLiteral("pw"), f.endpoint()));
        QCOMPARE(gate.presentation(), Presentation::Page);
        QVERIFY(gate.notKeptBanner()->isVisible());
        QCOMPARE(gate.notKeptBanner()->message(), refused);
        Test::saveShot(gate, QStringLiteral("gate-not-kept"));

        f.auth().handle(RunnerError::unauthorized(f.auth().tokenBox()->serial()));
        QCOMPARE(gate.presentation(), Presentation::SignIn);
        QVERIFY(!gate.notKeptBanner()->isVisible());
        QVERIFY(note()->isVisible());
        QCOMPARE(note()->message(), refused);

        store->available = true;
        QCoro::waitFor(f.auth().login(QStringLiteral("pw"), f.endpoint()));
        QCOMPARE(gate.presentation(), Presentation::Page);
        QVERIFY(!gate.notKeptBanner()->isVisible());
        f.auth().handle(RunnerError::unauthorized(f.auth().tokenBox()->serial()));
        QVERIFY(!note()->isVisible());
    }
};

PELORIN_TEST(tst_RunnerGate)
#include "tst_RunnerGate.moc"
