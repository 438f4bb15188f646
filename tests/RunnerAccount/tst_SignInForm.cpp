#include "AccountFixture.h"
#include "AppFixture.h"
#include "Charts/DashboardComponents.h"
#include "RunnerAccount/RunnerSignInView.h"
#include "RunnerAccount/SignInFormModel.h"
#include "TestRegistry.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Mode = SignInFormModel::Mode;
using State = RunnerAuth::State;

namespace {
struct Form
{
    Test::AccountFixture account;
    std::unique_ptr<RunnerSupervisor> supervisor;
    SignInFormModel *form = nullptr;

    explicit Form(int port = 0)
    {
        RunnerSupervisor::Dependencies deps;
        deps.clock = &account.clock;
        deps.defaultPort = port ? port : account.runner.port();
        qputenv("PELORIN_HOME", account.dir.filePath(QStringLiteral("home")).toUtf8());
        supervisor = std::make_unique<RunnerSupervisor>(std::move(deps));
        auto &auth = account.make();
        form = new SignInFormModel(auth, *supervisor, QStringLiteral("Ada Lovelace"));
    }
    ~Form() { qunsetenv("PELORIN_HOME"); }
};
} // namespace

class tst_SignInForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void modeFollowsStateAndReset_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("showingReset");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("primary");
        QTest::newRow("mfa wins over reset") << State::mfa("c") << true << "Two-factor authentication"
                                             << "Verify";
        QTest::newRow("needsSetup") << State::needsSetup() << true << "Create your local account"
                                    << "Create Account";
        QTest::newRow("needsLogin") << State::needsLogin() << false << "Sign in to Pelorin"
                                    << "Sign In";
        QTest::newRow("needsLogin, reset") << State::needsLogin() << true << "Reset password"
                                           << "Reset Password";
    }
    void modeFollowsStateAndReset()
    {
        QFETCH(State, state);
        QFETCH(bool, showingReset);
        QFETCH(QString, title);
        QFETCH(QString, primary);
        Form f;
        f.account.auth->setState(state);
        if (showingReset)
            f.form->toggleReset();
        QCOMPARE(f.form->title(), title);
        QCOMPARE(f.form->primaryLabel(), primary);
    }

    void canSubmit_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QStringList>("fields"); // name, password, confirm, code, recovery key
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("unmet"); // what the form says is missing; empty: nothing
        const auto setup = State::needsSetup();
        const auto login = State::needsLogin();
        const auto mfa = State::mfa("c");
        QTest::newRow("code in two groups of three")
            << mfa << false << QStringList { "", "", "", "123 456", "" } << true << QString();
        QTest::newRow("code with a hyphen")
            << mfa << false << QStringList { "", "", "", "123-456", "" } << true << QString();
        QTest::newRow("five digits") << mfa << false << QStringList { "", "", "", "12 345", "" } << false
                                     << QString();
        QTest::newRow("backup code counted without hyphens")
            << mfa << false << QStringList { "", "", "", "ab-cd-e", "" } << false << QString();
        QTest::newRow("name of only spaces") << setup << false << QStringList { " \t ", "pw", "pw", "", "" }
                                             << false << QStringLiteral("Enter a name for the account.");
        QTest::newRow("confirm differs in case")
            << setup << false << QStringList { "Ada", "pw", "PW", "", "" } << false
            << QStringLiteral("The two passwords don\u2019t match.");
        QTest::newRow("confirm with a trailing space")
            << setup << false << QStringList { "Ada", "pw", "pw ", "", "" } << false
            << QStringLiteral("The two passwords don\u2019t match.");
        QTest::newRow("nothing typed yet asks nothing")
            << setup << false << QStringList { "Ada", "", "", "", "" } << false << QString();
        QTest::newRow("password not yet confirmed")
            << setup << false << QStringList { "Ada", "pw", "", "", "" } << false
            << QStringLiteral("Type the password again under \u201cConfirm password\u201d.");
        QTest::newRow("only the confirmation typed")
            << setup << false << QStringList { "Ada", "", "pw", "", "" } << false
            << QStringLiteral("Enter a password.");
        QTest::newRow("account complete")
            << setup << false << QStringList { " Ada ", "pw", "pw", "", "" } << true << QString();
        QTest::newRow("recovery key of only spaces")
            << login << true << QStringList { "", "new", "", "", "   " } << true << QString();
        QTest::newRow("reset without password")
            << login << true << QStringList { "", "", "", "", "RK" } << false << QString();
        QTest::newRow("sign in with password")
            << login << false << QStringList { "", "pw", "", "", "" } << true << QString();
    }
    void canSubmit()
    {
        QFETCH(State, state);
        QFETCH(bool, reset);
        QFETCH(QStringList, fields);
        QFETCH(bool, expected);
        QFETCH(QString, unmet);
        Form f;
        f.account.auth->setState(state);
        if (reset)
            f.form->toggleReset();
        f.form->setName(fields[0]);
        f.form->setPassword(fields[1]);
        f.form->setConfirm(fields[2]);
        f.form->setCode(fields[3]);
        f.form->setRecoveryKey(fields[4]);
        QCOMPARE(f.form->canSubmit(), expected);
        QCOMPARE(f.form->primaryEnabled(), expected);
        QCOMPARE(f.form->unmetRule().value_or(QString()), unmet);
        // The form says it under the fields.
        RunnerSignInView view(*f.form);
        auto *requirement = view.findChild<QLabel *>(QStringLiteral("requirement"));
        QVERIFY(requirement);
        QCOMPARE(requirement->isVisibleTo(&view) ? requirement->text() : QString(), unmet);
    }

    // The form opens with the application's mark at 72 by 72, whatever sizes a window icon has.
    void formShowsTheApplicationsMarkAtItsSize()
    {
        Form f;
        f.account.auth->setState(State::needsLogin());
        RunnerSignInView view(*f.form);
        view.resize(600, 700);
        view.show();
        auto *mark = view.findChild<BrandMark *>();
        QVERIFY(mark && mark->isVisible());
        QCOMPARE(mark->size(), QSize(72, 72));
    }

    // Without a keyring the form says so where the user signs in, until a sign-in after it.
    void noKeyringIsSaidOnceWhereTheUserSignsIn()
    {
        Form f;
        f.account.keyringAvailable = false;
        f.account.auth->setState(State::needsLogin());
        RunnerSignInView view(*f.form);
        auto *note = view.findChild<ErrorBanner *>(QStringLiteral("keyringNote"));
        QVERIFY(note && note->isVisibleTo(&view));
        QCOMPARE(note->message(), SignInFormModel::noKeyringText());

        // Seen on the form, it goes with the first sign-in and stays gone.
        f.account.auth->setState(State::signedIn(QStringLiteral("Ada")));
        f.account.auth->setState(State::needsLogin());
        QVERIFY(!note->isVisibleTo(&view));
        QVERIFY(!f.form->keyringNote());

        // With a keyring nothing is said.
        Form other;
        other.account.auth->setState(State::needsLogin());
        QVERIFY(!other.form->keyringNote());
    }

    void returnPressedTwiceSendsOneRequest()
    {
        Form f;
        f.account.runner.route("POST", "/api/auth/login",
            Test::FakeResponse::json("{\"token\":\"s\",\"name\":\"Ada\"}").withDelay(50));
        f.account.auth->setState(State::needsLogin());
        f.form->setPassword(QStringLiteral("pw"));
        auto first = f.form->submit();
        auto second = f.form->submit();
        QVERIFY(!f.form->primaryEnabled());
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QCOMPARE(f.account.requestsTo("/api/auth/login").size(), 1);
        QVERIFY(f.account.auth->state().isSignedIn());
        QCOMPARE(f.form->password(), QString()); // secrets cleared on sign-in
        QCOMPARE(f.form->name(), QStringLiteral("Ada Lovelace"));
    }

    void typedTextSurvivesTheFormBeingRebuilt()
    {
        Form f;
        f.account.runner.route(
            "POST", "/api/auth/login", Test::FakeResponse::json("{\"error\":\"Wrong\"}", 401));
        f.account.auth->setState(State::needsLogin());
        auto view = std::make_unique<RunnerSignInView>(*f.form);
        auto *password = view->findChildren<QLineEdit *>().at(1);
        password->setFocus();
        QTest::keyClicks(password, QStringLiteral("secret"));
        QTest::keyClick(password, Qt::Key_Return);
        QTRY_COMPARE(f.account.auth->lastError(), QStringLiteral("Wrong"));
        view.reset(); // the runner went away, or a 401 elsewhere
        f.account.auth->setState(State::needsLogin());
        view = std::make_unique<RunnerSignInView>(*f.form);
        QCOMPARE(view->findChildren<QLineEdit *>().at(1)->text(), QStringLiteral("secret"));
        QCOMPARE(view->findChild<QLabel *>(QStringLiteral("status"))->text(), QStringLiteral("Wrong"));
    }

    void backKeepsThePasswordAndTheTrustChoice()
    {
        Form f;
        f.account.auth->setState(State::mfa("c"));
        f.form->setPassword(QStringLiteral("pw"));
        f.account.auth->setRememberDevice(false);
        f.form->back();
        QCOMPARE(f.form->mode(), Mode::SignIn);
        QCOMPARE(f.form->password(), QStringLiteral("pw"));
        QVERIFY(!f.account.auth->rememberDevice());
    }

    void rateLimitShowsACountdownButCreatingTheAccountStaysPossible()
    {
        Form f;
        f.account.runner.route("POST", "/api/auth/login",
            Test::AccountFixture::failure(429, "Slow", "RATE_LIMITED", "\"retryAfter\":3"));
        f.account.auth->setState(State::needsLogin());
        f.form->setPassword(QStringLiteral("pw"));
        QCoro::waitFor(f.form->submit());
        QCOMPARE(f.form->statusLine(), QStringLiteral("Too many attempts. Try again in 3 seconds."));
        QVERIFY(!f.form->primaryEnabled());
        int redraws = 0;
        connect(f.form, &SignInFormModel::changed, this, [&] { ++redraws; });
        f.account.clock.advance(1000);
        QCOMPARE(f.form->statusLine(), QStringLiteral("Too many attempts. Try again in 2 seconds."));
        QVERIFY(redraws >= 1);

        f.account.auth->setState(State::needsSetup());
        f.form->setConfirm(QStringLiteral("pw"));
        QVERIFY(f.form->primaryEnabled());
        f.account.clock.advance(2000);
        QCOMPARE(f.form->statusLine(), std::nullopt);
    }

    void gitHubNeedsTheDefaultPort()
    {
        Form f(3848);
        f.account.auth->setState(State::needsLogin());
        QVERIFY(f.form->gitHubShown());
        QVERIFY(!f.form->gitHubEnabled());
        QCOMPARE(f.form->gitHubPortCaption(),
            QStringLiteral("GitHub sign-in needs the runner on port 3847; it's on 3848."));
        f.form->toggleReset();
        QVERIFY(!f.form->gitHubShown());
    }

    // Asked to sign in again, the form says why: the session ended (a request answered 401), or
    // the runner no longer accepted the kept session; signed out by the user, or never signed in,
    // it says nothing; signing in again clears it.
    void theFormSaysWhyItAsksAgain_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason"); // empty: none
        QTest::newRow("a request answered 401") << "401"
                                                << "Your session ended. Sign in again to continue.";
        QTest::newRow("the kept session refused") << "refused"
                                                  << "The runner asked you to sign in again.";
        QTest::newRow("the kept session answered 401") << "validate 401"
                                                       << "The runner asked you to sign in again.";
        QTest::newRow("signed out") << "sign out" << QString();
        QTest::newRow("never signed in") << "no session" << QString();
    }
    void theFormSaysWhyItAsksAgain()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        Form f;
        RunnerAuth &auth = *f.account.auth;
        f.account.runner.route("GET", "/api/auth/status", Test::FakeResponse::json(R"({"hasUser":true})"));
        f.account.runner.route("POST", "/api/auth/logout", Test::FakeResponse::json("{}"));
        if (how == u"no session") {
            QCoro::waitFor(auth.refresh(f.account.endpoint()));
        } else {
            auth.tokenBox()->setValue(QStringLiteral("ada"));
            auth.setState(State::signedIn(QStringLiteral("Ada")));
            if (how == u"401") {
                auth.handle(RunnerError::unauthorized(auth.tokenBox()->serial()));
            } else if (how == u"sign out") {
                QCoro::waitFor(auth.signOut(f.account.endpoint()));
            } else {
                f.account.runner.route("GET", "/api/auth/validate",
                    how == u"refused" ? Test::FakeResponse::json(R"({"valid":false})")
                                      : Test::FakeResponse::json(R"({"error":"expired"})", 401));
                QCoro::waitFor(auth.refresh(f.account.endpoint()));
            }
        }
        QCOMPARE(auth.state(), State::needsLogin());
        RunnerSignInView view(*f.form);
        auto *line = view.findChild<QLabel *>(QStringLiteral("reason"));
        QVERIFY(line);
        QCOMPARE(line->isVisibleTo(&view), !reason.isEmpty());
        if (!reason.isEmpty())
            QCOMPARE(line->text(), reason);
        QCOMPARE(line->textFormat(), Qt::PlainText);
        view.resize(640, 760);
        Test::saveShot(view, u"form-sign-in-again-"_s + QString(how).replace(u' ', u'-'));

        // Signed in again, the reason goes: a later sign-out gives none.
        auth.tokenBox()->setValue(QStringLiteral("ada2"));
        auth.setState(State::signedIn(QStringLiteral("Ada")));
        QCoro::waitFor(auth.signOut(f.account.endpoint()));
        QVERIFY(!line->isVisibleTo(&view));
    }

    // Shown in place of a page (after a 401, the page's focus gone to the next button, the
    // account's), the form puts the cursor in its first field: a typed space goes into the
    // password, not to the button. A field elsewhere that holds what the user is typing keeps it.
    // A two-factor challenge moves the cursor to the code.
    void theFormTakesTheCursorWhereItAppears()
    {
        Form f;
        f.account.auth->setState(State::needsLogin());
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *account = new QPushButton(QStringLiteral("Account"));
        auto *elsewhere = new QLineEdit;
        column->addWidget(account);
        column->addWidget(elsewhere);
        QSignalSpy pressed(account, &QPushButton::clicked);
        window.resize(640, 760);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        account->setFocus();
        QTRY_VERIFY(account->hasFocus());
        auto *view = new RunnerSignInView(*f.form);
        column->addWidget(view);
        view->show();
        auto *password = view->findChildren<QLineEdit *>().at(1);
        QTRY_VERIFY(password->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(pressed.count(), 0);
        QCOMPARE(f.form->password(), QStringLiteral(" "));

        // A two-factor challenge: the cursor goes to the code.
        f.account.auth->setState(State::mfa("c"));
        auto *code = view->findChildren<QLineEdit *>().at(3);
        QTRY_VERIFY(code->hasFocus());

        // Typing elsewhere when the form comes: the cursor stays there.
        delete view;
        f.account.auth->setState(State::needsLogin());
        elsewhere->setFocus();
        QTRY_VERIFY(elsewhere->hasFocus());
        QTest::keyClicks(elsewhere, QStringLiteral("draft"));
        view = new RunnerSignInView(*f.form);
        column->addWidget(view);
        view->show();
        QCoreApplication::processEvents();
        QVERIFY(elsewhere->hasFocus());
    }

    void formShots()
    {
        if (qEnvironmentVariableIsEmpty("PELORIN_SHOTS"))
            QSKIP("only for looking at the form");
        Form f(3848);
        f.account.keyringAvailable = false;
        for (const auto &[state, name] : { std::pair { State::needsSetup(), "form-create" },
                 std::pair { State::needsLogin(), "form-sign-in" },
                 std::pair { State::mfa("c"), "form-two-factor" } }) {
            f.account.auth->setState(state);
            f.account.auth->setLastError(QStringLiteral("Incorrect password"));
            f.form->setPassword(QStringLiteral("secret"));
            f.form->setConfirm(QStringLiteral("secre"));
            for (const bool dark : { false, true }) {
                Theme::apply(dark);
                RunnerSignInView view(*f.form);
                view.resize(640, 760);
                Test::saveShot(
                    view, QString::fromLatin1(name) + (dark ? QStringLiteral("-dark") : QString()));
            }
            Theme::apply(false);
        }
    }
};

PELORIN_TEST(tst_SignInForm)
#include "tst_SignInForm.moc"
