/*
 * Checks which view the gate shows for a supervisor phase and an account state, and what becomes
 * of the page and its open sheet when the session or the runner goes away. The first tests pass
 * plain values to functions of RunnerGateModel; the later ones build an AppFixture and change the
 * supervisor or the account while a gate or view follows. In those the fixture is declared before
 * the widget, so the widget is destroyed first and never outlives the model it refers to. Routes
 * are set before the runner starts, because the first refresh already asks for them. QTRY waits
 * let real time and events pass, while clock.runUntil moves the manual clock, which the
 * supervisor's timed steps need.
 */
#include "AlertScript.h"
#include "AppFixture.h"
#include "RunDetail/RunDetailView.h"
#include "RunDetail/RunVariablesPane.h"
#include "RunnerAccount/RunnerDownView.h"
#include "RunnerAccount/RunnerGate.h"
#include "RunnerAccount/RunnerSignInView.h"
#include "Shared/InMemoryKeychain.h"
#include "Shared/TaskRunner.h"
#include "TestRegistry.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Phase = RunnerSupervisor::Phase;
using Presentation = RunnerGateModel::Presentation;
using State = RunnerAuth::State;

// addColumn and QFETCH carry values through Qt's metatype system, where these lines enter the two
// types. The macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(RunnerSupervisor::Phase)
Q_DECLARE_METATYPE(RunnerGateModel::Presentation)

class tst_RunnerGate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The phase is decided first: the account state counts only while the runner is running. In
    // the rows with any other phase the answer is RunnerDown, whatever the account says.
    void gateChoosesFromPhaseAndState_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<State>("state");
        QTest::addColumn<Presentation>("expected");
        // A restarting phase cannot be made without the time of its next try; the expected
        // presentation does not hang on which time it is.
        const auto at = QDateTime::fromSecsSinceEpoch(100, Qt::UTC);
        QTest::newRow("running, signed in")
            << Phase::running() << State::signedIn("Ada") << Presentation::Page;
        QTest::newRow("running, unknown") << Phase::running() << State::unknown() << Presentation::Connecting;
        QTest::newRow("running, checking")
            << Phase::running() << State::checking() << Presentation::Connecting;
        // A sign-in waiting for its second factor stays on the form, unlike checking, which shows
        // Connecting.
        QTest::newRow("running, mfa") << Phase::running() << State::mfa("c") << Presentation::SignIn;
        QTest::newRow("running, needsSetup")
            << Phase::running() << State::needsSetup() << Presentation::SignIn;
        QTest::newRow("running, needsLogin")
            << Phase::running() << State::needsLogin() << Presentation::SignIn;
        // Being signed in does not keep the page up once the runner stops answering.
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
        // Called on the class with values alone, so the choice is tested with no runner, clock or
        // widget.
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
        // Idle reads as if the start were under way, spinner included, yet leaves the start button
        // enabled; the starting row below is the one that disables it.
        QTest::newRow("idle") << Phase::idle() << QString() << starting << powers << true << true;
        // The port in the address is the 3847 that the test passes to downContent, so the two have
        // to change together.
        QTest::newRow("starting on 3847")
            << Phase::starting() << QString() << starting
            << "Waiting for http://127.0.0.1:3847/api/health. The first launch can take a little while."
            << true << false;
        // The failure's own message takes the place of the general description, with nothing added
        // or cut.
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

    // The content keeps the moment of the next try, not a number of seconds, so the countdown can
    // be worked out again for any current time. Here the try is at 1005 and now is 1000, which
    // gives "Retrying in 5 seconds".
    void restartingCountsDownAndShowsTheLastExit()
    {
        const auto now = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
        const auto phase = Phase::restarting(now.addSecs(5));
        const auto bare = RunnerGateModel::downContent(phase, 3847, std::nullopt);
        // QCOMPARE leaves the test on a mismatch, so retryAt is known to hold a value before it is
        // dereferenced below.
        QCOMPARE(bare.retryAt, now.addSecs(5));
        QCOMPARE(bare.lastExit, std::nullopt);
        // The user need not sit out the countdown: starting by hand stays possible during it.
        QVERIFY(bare.startEnabled);
        QCOMPARE(RunnerGateModel::retryText(*bare.retryAt, now), QStringLiteral("Retrying in 5 seconds"));
        const auto withExit = RunnerGateModel::downContent(phase, 3847, QStringLiteral("exited with code 3"));
        QCOMPARE(withExit.lastExit, QStringLiteral("exited with code 3"));
    }

    void viewLogsOpensTheLogsPaneWhileTheRunnerIsDown()
    {
        Test::AppFixture f;
        // The function builds the signed-in page. The runner is never started here, so the gate
        // stays on the runner-down view.
        RunnerGate gate(*f.model, [](QWidget *parent) { return new QWidget(parent); });
        gate.resize(700, 500);
        QCOMPARE(gate.presentation(), Presentation::RunnerDown);
        auto *title = gate.findChild<QLabel *>(QStringLiteral("title"));
        QCOMPARE(title->text(), u"Starting the Pelorin runner\u2026"_s);
        Test::saveShot(gate, QStringLiteral("gate-runner-down"));
        QPushButton *logs = nullptr;
        // The button is found by its label, and logs stays null when none carries it, which the
        // check after the loop reports before the click.
        for (auto *button : gate.findChildren<QPushButton *>())
            logs = button->text() == QStringLiteral("View Logs") ? button : logs;
        QVERIFY(logs);
        logs->click();
        // The click has two effects that work together: the stored settings tab picks the pane,
        // and the sidebar selection brings Settings up.
        QCOMPARE(f.defaults->get(AppSettings::settingsTab), QStringLiteral("logs"));
        QCOMPARE(f.model->selection(), SidebarItem::Settings);
    }

    // A text of two lines shows whole: the no-runner hint ends with the variable to export.
    void runnerDownShowsTheWholeHint()
    {
        // Replaces the fixture's attach-only mode, under which no runner would be looked for on
        // disk. With a port nobody serves and a path that does not exist, the start has to end in
        // the no-runner hint.
        Test::AppFixture f([](AppModel::Dependencies &deps) {
            deps.supervisor.storedConnectionMode = [] { return u"automatic"_s; };
            deps.supervisor.defaultPort = 1; // nothing to attach to
            deps.supervisor.runnerPathOverride = [] { return u"/nonexistent/pelorin-runner"_s; };
        });
        // A path inherited from the shell could take the place of the missing runner and keep the
        // hint from appearing, so it is cleared before start().
        qunsetenv("PELORIN_RUNNER_PATH");
        RunnerDownView view(*f.model);
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Left running instead of waited for, because runUntil below has to move the manual clock
        // while the start is in progress.
        detach(f.model->supervisor().start());
        auto *description = view.findChild<QLabel *>(QStringLiteral("description"));
        QVERIFY(
            f.clock.runUntil([&] { return description->text().endsWith(u"export PELORIN_RUNNER_PATH."_s); }));
        // Proves that the hint really wraps at this width. Were it a single line, the height check
        // that follows would pass without showing anything.
        QVERIFY(description->heightForWidth(description->width()) > description->fontMetrics().lineSpacing());
        // Retried because the layout may give the label its new height only some events after the
        // text changed.
        QTRY_VERIFY2(description->height() >= description->heightForWidth(description->width()),
            qPrintable(QString::number(description->height())));
        Test::saveShot(view, QStringLiteral("gate-runner-not-found"));
    }

    // The page is built once the runner runs and the account is signed in; another account builds it
    // afresh, a rename keeps it.
    void gateBuildsThePageOnlyWhenReady()
    {
        Test::AppFixture f;
        // A user exists but no session does, so the first refresh ends at the sign-in form.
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

        // Setting the state moves the gate at once, which is why plain QCOMPARE is enough here and
        // after the other setState calls in this test.
        f.auth().setState(State::checking());
        QCOMPARE(gate.presentation(), Presentation::Connecting);
        Test::saveShot(gate, QStringLiteral("gate-connecting"));
        QCOMPARE(built, 0);

        f.auth().setState(State::signedIn(QStringLiteral("Ada")));
        QCOMPARE(built, 1);
        // A QPointer turns null when its widget is deleted, which lets the checks below tell a
        // hidden page from a destroyed one.
        QPointer<QLabel> page = gate.findChild<QLabel *>(QStringLiteral("page"));
        QVERIFY(page);
        QCOMPARE(gate.shown(), page.data());
        // The error carries the serial of the token now held, which ties the refusal to the
        // current session.
        f.auth().handle(RunnerError::unauthorized(f.auth().tokenBox()->serial()));
        QCOMPARE(gate.presentation(), Presentation::SignIn);
        QVERIFY(page && page->isHidden());
        f.auth().setState(State::signedIn(QStringLiteral("Ada")));
        QCOMPARE(built, 1);
        QCOMPARE(gate.shown(), page.data());
        // A page belongs to one account: a rename keeps it, another account builds it afresh.
        f.auth().rename(QStringLiteral("Ada Lovelace"));
        QCOMPARE(built, 1);
        // A different name arriving by sign-in counts as another account, so built goes from 1 to
        // 2; the rename above left it at 1.
        f.auth().setState(State::signedIn(QStringLiteral("Bob")));
        QCOMPARE(built, 2);
        // Waited for, since the old page may be deleted only when later events run.
        QTRY_VERIFY(!page);
    }

    // The page, its open sheet, what was typed in both and the field that had the focus come back
    // when the same account does: after a 401, a runner that stopped, or one that went away and came
    // back. Another account's sign-in, or the user's own restart or sign-out answered "Discard
    // Changes", lets them go.
    void thePageAndItsSheetWaitForTheirAccount_data()
    {
        // The way column names the branch the test takes; kept says whether the first page and its
        // sheet must survive it.
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("kept");
        QTest::newRow("401, the same user signs in again") << u"401"_s << true;
        QTest::newRow("the runner stops and starts again") << u"stopped"_s << true;
        QTest::newRow("the runner goes away and comes back") << u"gone"_s << true;
        QTest::newRow("the runner restarts by itself") << u"restarts"_s << true;
        QTest::newRow("401, another user signs in") << u"another user"_s << false;
        QTest::newRow("Restart Runner, Discard Changes") << u"restart"_s << false;
        QTest::newRow("Sign Out, Discard Changes") << u"sign out"_s << false;
    }
    void thePageAndItsSheetWaitForTheirAccount()
    {
        QFETCH(QString, way);
        QFETCH(bool, kept);
        Test::AppFixture f;
        f.runner.route("GET", "/api/auth/status", Test::FakeResponse::json("{\"hasUser\":true}"));
        // Lets a runner that comes back find Ada's session valid, so the rows that stop, lose or
        // restart it return to the page without passing through signInAgain.
        f.runner.route(
            "GET", "/api/auth/validate", Test::FakeResponse::json(R"({"valid":true,"name":"Ada"})"));
        f.runner.route("POST", "/api/auth/logout", Test::FakeResponse::json("{}"));
        int built = 0;
        RunnerGate gate(*f.model, [&](QWidget *parent) {
            ++built;
            auto *page = new QWidget(parent);
            page->setObjectName(QStringLiteral("page"));
            auto *field = new QLineEdit(page);
            field->setObjectName(QStringLiteral("pageField"));
            return page;
        });
        gate.resize(700, 640);
        gate.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gate));
        f.signInConnected();
        QTRY_COMPARE(gate.presentation(), Presentation::Page);
        QPointer<QWidget> page = gate.findChild<QWidget *>(QStringLiteral("page"));
        QVERIFY(page);
        auto *pageField = page->findChild<QLineEdit *>(QStringLiteral("pageField"));
        QVERIFY(pageField);
        QTest::keyClicks(pageField, u"typed in the page"_s);

        // The sheet is a child of the page, so destroying the page destroys it too; hiding the
        // page must leave it alive.
        QPointer<EditSheet> sheet = new EditSheet(page);
        auto *sheetLayout = new QVBoxLayout(sheet);
        auto *name = new QLineEdit(sheet);
        auto *note = new QLineEdit(sheet);
        sheetLayout->addWidget(name);
        sheetLayout->addWidget(note);
        sheet->open();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QTest::keyClicks(name, u"EDITED-NAME"_s);
        // The focus goes to the second field on purpose: had it stayed in the first, a sheet
        // merely opened anew could pass the focus check at the end.
        note->setFocus();
        QTest::keyClicks(note, u"EDITED-NOTE"_s);
        QVERIFY(sheet->isEdited());

        // The new token is stored before the state changes, so whatever reacts to the sign-in
        // already finds it.
        const auto signInAgain = [&](const QString &user) {
            QTRY_COMPARE(gate.presentation(), Presentation::SignIn);
            f.auth().tokenBox()->setValue(u"session-token-2"_s);
            f.auth().setState(State::signedIn(user));
        };
        if (way == u"401") {
            f.auth().handle(RunnerError::unauthorized(f.auth().tokenBox()->serial()));
            QVERIFY(page && page->isHidden());
            QVERIFY(sheet && !sheet->isVisible()); // the sign-in form is not under a sheet
            signInAgain(u"Ada"_s);
        } else if (way == u"stopped") {
            // Waited for to its end, so that the gate can be compared directly on the next line.
            QCoro::waitFor(f.model->supervisor().stop());
            QCOMPARE(gate.presentation(), Presentation::RunnerDown);
            QVERIFY(sheet && !sheet->isVisible());
            f.startRunner();
        } else if (way == u"gone") {
            f.model->supervisor().boot(); // the health checks that find it gone
            // The supervisor was given this port when the model was made, so the runner must
            // listen on the same one again to be found.
            const int port = f.runner.port();
            f.runner.close();
            // The health checks run on the manual clock: the closed runner goes unnoticed until
            // runUntil moves the time forward.
            QVERIFY(
                f.clock.runUntil([&] { return gate.presentation() == Presentation::RunnerDown; }, 60'000));
            QVERIFY(sheet && !sheet->isVisible());
            QVERIFY(f.runner.listen(quint16(port)));
            f.startRunner();
        } else if (way == u"restarts") {
            detach(f.model->supervisor().restart()); // as its watchdog would, asking nothing
            QTRY_VERIFY(gate.presentation() != Presentation::Page);
            QVERIFY(sheet && !sheet->isVisible());
            QVERIFY(f.clock.runUntil([&] { return gate.presentation() == Presentation::Page; }, 60'000));
        } else if (way == u"another user") {
            f.auth().handle(RunnerError::unauthorized(f.auth().tokenBox()->serial()));
            signInAgain(u"Bob"_s);
        } else {
            // Ready before the action that raises the question. Its answered() then proves that
            // the user was asked at all.
            Test::AlertScript discard(u"Discard Changes"_s);
            if (way == u"restart")
                f.model->restartRunner();
            else
                f.model->signOutRunner();
            QTRY_VERIFY(discard.answered());
            // Waits until the old page has gone from view; otherwise the check for Page after the
            // branches could pass before anything had happened.
            QTRY_VERIFY(gate.presentation() != Presentation::Page);
            if (way == u"restart")
                f.startRunner();
            else
                signInAgain(u"Ada"_s);
        }
        // All seven ways end at the page; from here the test asks whether it is the first one or a
        // fresh one.
        QTRY_COMPARE(gate.presentation(), Presentation::Page);
        QTRY_VERIFY(gate.shown() && gate.shown()->isVisible());
        // Let go means destroyed, not hidden: page and sheet are deleted, a second page is built,
        // and its field holds nothing of what was typed.
        if (!kept) {
            QTRY_VERIFY(!page);
            QTRY_VERIFY(!sheet);
            QCOMPARE(built, 2);
            auto *fresh = gate.shown()->findChild<QLineEdit *>(QStringLiteral("pageField"));
            QVERIFY(fresh);
            QCOMPARE(fresh->text(), QString());
            return;
        }
        QCOMPARE(built, 1);
        QVERIFY(page);
        QCOMPARE(gate.shown(), page.data());
        QCOMPARE(pageField->text(), u"typed in the page"_s);
        QVERIFY(sheet);
        // The test does not reopen the sheet; it has to come back on its own after the page.
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(name->text(), u"EDITED-NAME"_s);
        QCOMPARE(note->text(), u"EDITED-NOTE"_s);
        // Asks the sheet for its own focus field, which holds even when the window system has not
        // made the window active.
        QCOMPARE(sheet->focusWidget(), note);
        QVERIFY(sheet->isEdited());
        // Still listed by the edit guard as edited, so the unsaved work is not just on screen but
        // known to the model.
        QVERIFY(f.model->edits().edited(EditGuard::Scope::everything()).contains(sheet.data()));
    }

    // A run page kept through an ended session reads again when the same account signs in: what the
    // runner refused under the ended session (the run itself, or its Variables tab) no longer says
    // the session expired.
    void aRunPageReadsAgainWhenTheSameAccountIsBack_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::newRow("the run") << u"/api/runs/r1"_s;
        QTest::newRow("its Variables tab") << u"/api/runs/r1/variables"_s;
    }
    void aRunPageReadsAgainWhenTheSameAccountIsBack()
    {
        QFETCH(QString, refused);
        Test::AppFixture f;
        f.runner.route("GET", "/api/auth/status", Test::FakeResponse::json("{\"hasUser\":true}"));
        f.runner.route(
            "GET", "/api/auth/validate", Test::FakeResponse::json(R"({"valid":true,"name":"Ada"})"));
        // Called once before the start and again before the second sign-in, when it puts good
        // answers back over the 401.
        const auto routeRun = [&f] {
            f.runner.route("GET", "/api/runs/r1",
                Test::FakeResponse::json(R"({"id":"r1","workflowId":"wf-1","workflowName":"Checkout",)"
                                         R"("status":"completed","startedAt":"2026-01-01T11:59:00Z"})"));
            f.runner.route("GET", "/api/runs/r1/variables",
                Test::FakeResponse::json(R"({"variables":[{"key":"total","stepIndex":0}]})"));
        };
        routeRun();
        f.runner.route("GET", "/api/runs/r1/timeline", Test::FakeResponse::json(R"({"timeline":[]})"));
        f.runner.route("GET", "/api/runs/r1/events", Test::FakeResponse::json(R"({"events":[]})"));
        f.runner.route("GET", "/api/execution-engine/checkpoints/r1", Test::FakeResponse::json("{}"));
        const QString expired = RunnerError::unauthorized().errorDescription();
        RunDetailView *view = nullptr;
        const auto detail = RunDetailView::factory({ .runner = { f.model->supervisor(), f.model->auth() },
            .events = f.model->events(),
            .confirmations = nullptr });
        RunnerGate gate(*f.model, [&](QWidget *parent) {
            view = static_cast<RunDetailView *>(detail(u"r1"_s, false));
            view->setParent(parent);
            return view;
        });
        gate.resize(900, 700);
        gate.show();
        // The run is refused from its very first read. The Variables row sets its 401 later,
        // because the run has to load before its tab can be opened.
        if (refused == u"/api/runs/r1")
            f.runner.route("GET", refused, Test::FakeResponse::json("{}", 401));
        f.signInConnected();
        QTRY_VERIFY(view);
        // Gives null while the pane shown is another one, so checking it also proves that the
        // Variables tab is open.
        const auto variables = [&] { return qobject_cast<RunVariablesPane *>(view->pane()); };
        if (refused == u"/api/runs/r1") {
            // Nothing here reports the 401 by hand: the page's own refused read is what sends the
            // gate to the sign-in form.
            QTRY_COMPARE(gate.presentation(), Presentation::SignIn);
            QTRY_COMPARE(view->failureText()->text(), expired); // the page syncs at its pacer's rate
        } else {
            QTRY_COMPARE(view->pages()->currentIndex(), 2);
            f.runner.route("GET", refused, Test::FakeResponse::json("{}", 401));
            view->model().setTab(RunDetailTab::Variables);
            QTRY_COMPARE(gate.presentation(), Presentation::SignIn);
            QVERIFY(variables());
            QTRY_COMPARE(variables()->overlay()->failureMessage(), expired);
        }
        QVERIFY(view->isHidden());
        // The base for the count below: if the path was asked for once so far, the return of the
        // account must bring it to two.
        const int asked = f.count("GET", refused.toUtf8());

        // The good answers go back before the sign-in, since the page reads again as soon as the
        // account returns and would otherwise meet the 401 once more.
        routeRun();
        f.auth().tokenBox()->setValue(u"session-token-2"_s);
        f.auth().setState(State::signedIn(u"Ada"_s));
        QTRY_COMPARE(gate.shown(), view);
        QTRY_COMPARE(f.count("GET", refused.toUtf8()), asked + 1);
        QTRY_COMPARE(view->pages()->currentIndex(), 2); // the run, not its failure
        if (refused != u"/api/runs/r1") {
            // The one variable served, "total", must fill one row with no overlay left over it.
            QTRY_COMPARE(variables()->loader().state(), LoadState::loaded());
            QCOMPARE(variables()->overlay()->showing(), LoadingOverlay::Showing::Nothing);
            QCOMPARE(variables()->rows().size(), 1);
        }
        QVERIFY(!view->failureText()->isVisible());
    }

    // A sign-in the keyring refuses works for this launch and says so above the page; signed out,
    // the form says it before the next sign-in; a sign-in the keyring keeps ends both.
    void aSessionTheKeyringRefusedIsTold()
    {
        // The test and the keychain share this store, so switching its available flag changes what
        // the keychain does in the middle of the test.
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
        // The note is looked up anew at each call, in whatever view the gate shows. It is called
        // only while the form is up, as no other view is expected to have it.
        QVERIFY(!note()->isVisible());
        const QString refused = KeychainError(KeychainError::Kind::Unavailable).userMessage();

        // From here the keyring refuses the token, but the login must still succeed and open the
        // page, with the banner as the only sign of trouble.
        store->available = false;
        QCoro::waitFor(f.auth().login(QStringLiteral("pw"), f.endpoint()));
        QCOMPARE(gate.presentation(), Presentation::Page);
        QVERIFY(gate.notKeptBanner()->isVisible());
        QCOMPARE(gate.notKeptBanner()->message(), refused);
        Test::saveShot(gate, QStringLiteral("gate-not-kept"));

        // Ending the session moves the message from the banner above the page to the note in the
        // form, in the same words.
        f.auth().handle(RunnerError::unauthorized(f.auth().tokenBox()->serial()));
        QCOMPARE(gate.presentation(), Presentation::SignIn);
        QVERIFY(!gate.notKeptBanner()->isVisible());
        QVERIFY(note()->isVisible());
        QCOMPARE(note()->message(), refused);

        store->available = true;
        QCoro::waitFor(f.auth().login(QStringLiteral("pw"), f.endpoint()));
        QCOMPARE(gate.presentation(), Presentation::Page);
        QVERIFY(!gate.notKeptBanner()->isVisible());
        // Signing out a second time shows that the kept sign-in cleared the message itself, and
        // not just the banner that displayed it.
        f.auth().handle(RunnerError::unauthorized(f.auth().tokenBox()->serial()));
        QVERIFY(!note()->isVisible());
    }
};

// A class with Q_OBJECT declared in a .cpp file needs the output of moc included after it, hence
// the last line.
PELORIN_TEST(tst_RunnerGate)
#include "tst_RunnerGate.moc"
