// The cloud sign-in gate and its prompt, what it keeps of its page through a session's end, the
// cloud forms' edits, the one sign-in action and the computer's name.
#include "CloudAccountHarness.h"
#include "TestRegistry.h"

#include "Cloud/AppSheets.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/CloudGate.h"
#include "Cloud/CloudProjectsModel.h"
#include "Cloud/CloudProjectsView.h"
#include "Cloud/DevelopersView.h"
#include "PelorinKit/ProjectsStore.h"
#include "Shared/Keychain.h"
#include "Shared/MachineName.h"
#include "Shared/TaskRunner.h"
#include "Widgets/ErrorBanner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace Pelorin;
using namespace Qt::StringLiterals;

// Puts a CloudGate in front of a fake cloud account and follows it through sign-in, failure,
// cancel and the end of a session. Each gate test builds its own harness, hands the gate a factory
// for its page, then moves the session by a click, a callback or an unauthorized error and looks
// at which of prompt and page is shown. QPointers tell a page that is merely hidden from one that
// was deleted. State that arrives through the event loop is polled with the QTRY macros, while
// plain checks mark what must hold at once.
class tst_CloudAccountGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows run through the order of fallback: the pretty name from the info text, then the
    // host name, then the fixed word "computer".
    void machineName_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("name");
        QTest::newRow("quoted pretty name")
            << QByteArray("CHASSIS=laptop\nPRETTY_HOSTNAME=\"Ada's Laptop\"\n") << u"ada-x1"_s
            << u"Ada's Laptop"_s;
        // The host is "h" here so that the row can only pass when the pretty name wins over the
        // host name.
        QTest::newRow("bare pretty name") << QByteArray("PRETTY_HOSTNAME=Studio\n") << u"h"_s << u"Studio"_s;
        // A pretty name that is present but empty counts as none: PRETTY_HOSTNAME="" with the host
        // ada-x1 gives ada-x1, not an empty name.
        QTest::newRow("empty pretty name")
            << QByteArray("PRETTY_HOSTNAME=\"\"\n") << u"ada-x1"_s << u"ada-x1"_s;
        QTest::newRow("no file") << QByteArray() << u"ada-x1"_s << u"ada-x1"_s;
        QTest::newRow("no name at all") << QByteArray() << QString() << u"computer"_s;
    }
    void machineName()
    {
        QFETCH(QByteArray, info);
        QFETCH(QString, host);
        QFETCH(QString, name);
        QCOMPARE(machineNameFrom(info, host), name);
        // The device name wraps whatever name was chosen, so the row with Studio gives "Pelorin
        // for Linux (Studio)".
        QCOMPARE(CloudSignIn::deviceName(name), u"Pelorin for Linux ("_s + name + u')');
    }

    void signInNamesThisComputer()
    {
        // Passing false starts the harness signed out; the default starts it with a user.
        Test::CloudAccountHarness h(false);
        // No callback comes in this test, so the sign-in is started without waiting for its end.
        // Waiting on it here would keep the test from reaching the request it wants to read.
        detach(CloudSignIn::run(h.session()));
        QTRY_COMPARE(h.signInPages.size(), 1);
        // A computer's name can hold spaces, apostrophes and brackets, which travel
        // percent-encoded in the address. The value is fully decoded before it is compared with
        // the plain text.
        QCOMPARE(QUrlQuery(h.signInPages.first()).queryItemValue(u"device"_s, QUrl::FullyDecoded),
            u"Pelorin for Linux ("_s + Pelorin::machineName() + u')');
        // The attempt is still waiting for its callback, so it is ended before the harness goes.
        h.session().cancelSignIn();
    }

    // Signed out: the prompt; signing in: a spinner, disabled, and Cancel; a failure: red text that
    // the next attempt clears; a user: the page alone.
    void promptFollowsTheSession()
    {
        Test::CloudAccountHarness h(false);
        // Counts the calls of the factory. It stays 0 as long as nobody is signed in and is 1
        // after the sign-in below, so the page is built on demand and only once, whatever the
        // failed attempts before it did.
        int built = 0;
        CloudGate gate(*h.model, [&built](QWidget *parent) {
            ++built;
            auto *page = new QLabel(u"page"_s, parent);
            page->setObjectName(u"page"_s);
            return page;
        });
        gate.resize(800, 600);
        gate.show();
        // One prompt serves the whole test: the gate shows and hides it, and the attempts below
        // all go through this same object.
        CloudSignInView *prompt = gate.prompt();
        QCOMPARE(gate.content(), nullptr);
        QCOMPARE(built, 0);
        QVERIFY(prompt->isVisible());
        QVERIFY(prompt->signInButton()->isEnabled());
        QCOMPARE(prompt->signInButton()->text(), u"Sign In with Browser"_s);
        QVERIFY(!prompt->isSpinning());
        QVERIFY(!prompt->cancelButton()->isVisible());
        QVERIFY(!prompt->errorLabel()->isVisible());

        QTest::mouseClick(prompt->signInButton(), Qt::LeftButton);
        // Checked without waiting: the click itself must move the session to SigningIn, so that a
        // second click finds the button already disabled.
        QCOMPARE(h.session().state().kind(), CloudSession::State::Kind::SigningIn);
        QVERIFY(!prompt->signInButton()->isEnabled());
        QVERIFY(prompt->isSpinning());
        QVERIFY(prompt->cancelButton()->isVisible());

        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        // Cancelling is the user's choice and no failure, so once the session is signed out again
        // the button is back and no red text appears.
        QTRY_COMPARE(h.session().state().kind(), CloudSession::State::Kind::SignedOut);
        QVERIFY(prompt->signInButton()->isEnabled());
        QVERIFY(!prompt->isSpinning());
        QVERIFY(!prompt->errorLabel()->isVisible());

        // The browser now refuses to open, which makes the next attempt fail and gives the prompt
        // something to report.
        h.browserOpens = false;
        QTest::mouseClick(prompt->signInButton(), Qt::LeftButton);
        QTRY_VERIFY(prompt->errorLabel()->isVisible());
        // The label repeats the session's own last error. The optional is dereferenced, so the
        // session must hold its error by the time the label shows.
        QCOMPARE(prompt->errorLabel()->text(), *h.session().lastError());
        // Plain text keeps a message that holds markup from being rendered as such.
        QCOMPARE(prompt->errorLabel()->textFormat(), Qt::PlainText);
        Test::cloudAccountShot(gate, u"signin"_s);

        h.browserOpens = true;
        QTest::mouseClick(prompt->signInButton(), Qt::LeftButton);
        // The old message must go with the click, before the new attempt has any result, hence no
        // waiting here.
        QVERIFY(!prompt->errorLabel()->isVisible());
        // Ends the attempt the click began, so the sign-in below does not meet one still under
        // way.
        h.session().cancelSignIn();

        h.signInToCloud();
        QTRY_VERIFY(gate.content());
        QCOMPARE(built, 1);
        QVERIFY(gate.content()->isVisible());
        QVERIFY(!prompt->isVisible());
    }

    // Without a keyring the prompt says the sign-in won't be kept; a sign-in the keyring refused
    // says so over the page it opens.
    void signInTheKeyringCannotKeepIsTold()
    {
        Test::CloudAccountHarness h(false);
        h.keyringReachable = false;
        // The harness has two switches, and the part of the test after the sign-out turns only
        // this one back on. The banner then stays hidden although keyringReachable is still false,
        // so it follows the refused save and not the prompt's note.
        h.keychain->store()->available = false;
        CloudGate gate(*h.model, [](QWidget *parent) { return new QLabel(u"page"_s, parent); });
        gate.resize(800, 600);
        gate.show();
        QVERIFY(gate.prompt()->keyringNote()->isVisible());
        QCOMPARE(gate.prompt()->keyringNote()->message(), keyringMissingNote());
        // No sign-in has been saved or refused yet, so only the note in the prompt shows.
        QVERIFY(!gate.notKeptBanner()->isVisible());
        Test::cloudAccountShot(gate, u"signin-no-keyring"_s);

        QTest::mouseClick(gate.prompt()->signInButton(), Qt::LeftButton);
        QTRY_COMPARE(h.signInPages.size(), 1);
        // Stands in for the browser handing the callback address back. It comes after the sign-in
        // page was asked for, so that an attempt is there to receive it, and the true result says
        // the address was taken.
        QVERIFY(h.session().handleCallback(QUrl(u"pelorin://auth/callback?code=abc"_s)));
        QTRY_VERIFY(gate.content());
        QTRY_VERIFY(gate.notKeptBanner()->isVisible());
        // The expected text is taken from the error type itself, so the test follows its wording
        // when that changes.
        QCOMPARE(
            gate.notKeptBanner()->message(), KeychainError(KeychainError::Kind::Unavailable).userMessage());
        QVERIFY(h.session().user().has_value()); // signed in for this launch
        Test::cloudAccountShot(gate, u"signin-not-kept"_s);

        // A sign-in the keyring keeps clears it.
        h.keychain->store()->available = true;
        // The page must give way to the prompt again before its button can be clicked, so the
        // sign-out is waited for.
        QCoro::waitFor(h.session().signOut());
        QTest::mouseClick(gate.prompt()->signInButton(), Qt::LeftButton);
        // The list of sign-in pages keeps growing across attempts, so the second attempt is known
        // by a count of 2.
        QTRY_COMPARE(h.signInPages.size(), 2);
        QVERIFY(h.session().handleCallback(QUrl(u"pelorin://auth/callback?code=abc"_s)));
        QTRY_VERIFY(gate.content());
        QVERIFY(!gate.notKeptBanner()->isVisible());

        // With a keyring there is no note.
        Test::CloudAccountHarness kept(false);
        // A second harness with its keyring left as it comes; the gate above keeps its own state
        // and is not touched by it.
        CloudGate other(*kept.model, [](QWidget *parent) { return new QLabel(u"page"_s, parent); });
        other.show();
        QVERIFY(!other.prompt()->keyringNote()->isVisible());
    }

    // A session's end hides the page with its sheet and what was typed, kept for its user; another
    // user's sign-in, or the user's own sign-out (nothing edited: nothing to ask), lets it go and the
    // next sign-in builds it afresh.
    void aSessionEndHidesThePageAndKeepsItForItsUser_data()
    {
        // The page is kept only when both conditions hold: the session ended without the user
        // asking, and the same user returns. A 401 followed by u1 keeps it, a 401 followed by u2
        // does not, and the user's own sign-out drops it even for u1.
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("back"); // the user who signs in next
        QTest::addColumn<bool>("kept");
        QTest::newRow("a 401, the same user back") << u"401"_s << u"u1"_s << true;
        QTest::newRow("the session forgotten, the same user back") << u"forgotten"_s << u"u1"_s << true;
        QTest::newRow("a 401, another user in") << u"401"_s << u"u2"_s << false;
        QTest::newRow("the user's sign-out") << u"sign-out"_s << u"u1"_s << false;
    }
    void aSessionEndHidesThePageAndKeepsItForItsUser()
    {
        QFETCH(QString, end);
        QFETCH(QString, back);
        QFETCH(bool, kept);
        Test::CloudAccountHarness h;
        int built = 0;
        // The page is a bare widget with a plain line edit, which declares no edits to anyone.
        // That is why signOutCloud() below ends the session without a question even though text
        // was typed.
        CloudGate gate(*h.model, [&built](QWidget *parent) {
            ++built;
            auto *page = new QWidget(parent);
            (new QVBoxLayout(page))->addWidget(new QLineEdit);
            return page;
        });
        gate.resize(600, 400);
        gate.show();
        QPointer<QWidget> first = gate.content();
        QVERIFY(first && first->isVisible());
        QPointer<QLineEdit> field = first->findChild<QLineEdit *>();
        QTest::keyClicks(field, u"typed"_s);
        // The dialog is a window of its own though the page owns it. Deleting the page deletes it
        // too, but hiding the page does not by itself hide a child window, so its visibility is
        // checked separately.
        QPointer<QDialog> sheet = new QDialog(first);
        QPointer<QLineEdit> sheetField = new QLineEdit(sheet);
        sheet->show();
        QTest::keyClicks(sheetField, u"in the sheet"_s);

        // The three ends differ in who asks. The 401 carries the serial of the token now in use,
        // the session's own signOut() ends it without the model, and the model's signOutCloud() is
        // the user's action.
        if (end == u"401")
            h.session().handle(CloudError::unauthorized(h.session().tokenBox()->serial()));
        else if (end == u"forgotten")
            QCoro::waitFor(h.session().signOut());
        else
            h.model->signOutCloud();
        QTRY_VERIFY(!h.session().user());
        QVERIFY(gate.prompt()->isVisible());
        // While signed out the gate offers no content. A page that waits for its user is reachable
        // through keptContent() alone.
        QCOMPARE(gate.content(), nullptr);
        // The rows that let the page go check nothing here: whether another user comes is known
        // only at the next sign-in.
        if (kept) {
            QCOMPARE(gate.keptContent(), first.data());
            QVERIFY(!first->isVisible());
            QVERIFY(sheet && !sheet->isVisible());
        }

        h.signInToCloud(back);
        QTRY_VERIFY(gate.content());
        QVERIFY(!gate.prompt()->isVisible());
        if (kept) {
            // The same pointer and a build count still at 1 show that the old page came back, not
            // a new one that looks like it.
            QCOMPARE(gate.content(), first.data());
            QCOMPARE(built, 1);
            QVERIFY(first->isVisible());
            QCOMPARE(field->text(), u"typed"_s);
            QVERIFY(sheet && sheet->isVisible());
            QCOMPARE(sheetField->text(), u"in the sheet"_s);
        } else {
            QCOMPARE(built, 2);
            // The page's deletion may come through the event loop, so it is waited for. The sheet
            // is the page's child and goes in the same step, so it needs no wait.
            QTRY_VERIFY(!first);
            QVERIFY(!sheet);
            QVERIFY(gate.content()->isVisible());
        }
    }

    // The cloud's forms hold their edits from the page or sheet that hosts them: the user's sign-out
    // asks, Cancel keeps the form, an ended session keeps it for the same user, and "Discard
    // Changes" lets it go with the sign-out.
    void cloudFormsAskBeforeSignOutAndComeBackAsTyped_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("the QA project form") << 0;
        QTest::newRow("an API token's name") << 1;
        QTest::newRow("the New App sheet") << 2;
    }
    void cloudFormsAskBeforeSignOutAndComeBackAsTyped()
    {
        QFETCH(int, form);
        Test::CloudAccountHarness h;
        QPointer<QLineEdit> field;
        // The factory picks the page by the row's number. For the New App sheet the page is only
        // an empty host, and the sheet is opened on it once the gate has built it.
        CloudGate gate(*h.model, [&](QWidget *parent) -> QWidget * {
            QWidget *page = nullptr;
            switch (form) {
            case 0:
                page = new CloudProjectsView(*h.model, parent);
                break;
            case 1:
                page = new DevelopersView(*h.model, parent);
                break;
            default:
                page = new QWidget(parent);
                break;
            }
            return page;
        });
        gate.resize(1000, 800);
        gate.show();
        QPointer<QWidget> page = gate.content();
        QVERIFY(page);
        QPointer<QWidget> sheet;
        if (form == 2) {
            auto *created = new CreateAppSheet(*h.model, {}, page);
            created->open();
            sheet = created;
            field = created->nameField();
        } else {
            // The fields are found by object name, so renaming them in the views breaks this
            // lookup and the check below.
            field = page->findChild<QLineEdit *>(form == 0 ? u"projectName"_s : u"tokenName"_s);
        }
        QVERIFY(field);
        // Typing waits until the field is shown, since a form may stay hidden while its page still
        // loads.
        QTRY_VERIFY(field->isVisible());
        QTest::keyClicks(field, u"Leave walk"_s);

        h.model->signOutCloud();
        QMessageBox *box = nullptr;
        // signOutCloud() returns before the question is answered, so the box is polled for. The
        // inner brackets mark the assignment as meant, and the found box is used for the click
        // below.
        QTRY_VERIFY((box = discardQuestion()));
        box->button(QMessageBox::Cancel)->click();
        // The first box must be gone before the 401 below, or the check that an ended session asks
        // nothing could find this one.
        QTRY_VERIFY(!discardQuestion());
        QVERIFY(h.session().user());
        QCOMPARE(field->text(), u"Leave walk"_s);

        // A session ended by the cloud leaves nothing to choose, so no question comes up: the form
        // is only hidden, with its text.
        h.session().handle(CloudError::unauthorized(h.session().tokenBox()->serial()));
        QVERIFY(!h.session().user());
        QVERIFY(!discardQuestion());
        QVERIFY(field && !field->isVisible());
        h.signInToCloud();
        QTRY_VERIFY(field->isVisible());
        QCOMPARE(gate.content(), page.data());
        QCOMPARE(field->text(), u"Leave walk"_s);

        h.model->signOutCloud();
        QTRY_VERIFY((box = discardQuestion()));
        for (QAbstractButton *button : box->buttons())
            if (button->text() == u"Discard Changes")
                button->click();
        QTRY_VERIFY(!h.session().user());
        // Page and sheet must both be deleted now. In the two rows without a sheet the pointer was
        // never set, so its check passes at once.
        QTRY_VERIFY(!page);
        QTRY_VERIFY(!sheet);
    }

    // The form's message of a create the ended session refused goes once a new session begins, as
    // does the session's own "Your session ended." over the page.
    void aFormMessageOfAnEndedSessionGoesWithTheNewSession()
    {
        Test::CloudAccountHarness h;
        // The refusal comes as the answer to the create itself, so the click on the form's button
        // is what ends the session, with no direct call to the session.
        h.cloud.answer("POST", u"/api/projects"_s, Test::FakeCloud::errorReply(401, u"expired"_s));
        CloudGate gate(*h.model, [&](QWidget *parent) { return new CloudProjectsView(*h.model, parent); });
        gate.resize(1000, 800);
        gate.show();
        QPointer<QLineEdit> name = gate.content()->findChild<QLineEdit *>(u"projectName"_s);
        QLabel *error = gate.content()->findChild<QLabel *>(u"formError"_s);
        QTRY_VERIFY(name->isVisible()); // the form shows once the page has read
        QTest::keyClicks(name, u"Checkout"_s);
        QTest::mouseClick(gate.content()->findChild<QPushButton *>(u"createProject"_s), Qt::LeftButton);
        QTRY_VERIFY(!h.session().user());
        // The text is checked and not the visibility: the gate has hidden the page by now, and a
        // label in a hidden page never counts as visible.
        QVERIFY(!error->text().isEmpty());
        QCOMPARE(h.session().lastError(), std::optional(CloudSession::sessionEndedText()));

        h.signInToCloud();
        QTRY_VERIFY(name->isVisible());
        QCOMPARE(name->text(), u"Checkout"_s);
        // Now that the page is shown again, a hidden label really means that the message was taken
        // away.
        QVERIFY(!error->isVisible());
        QCOMPARE(h.session().lastError(), std::nullopt);
        QVERIFY(!gate.notKeptBanner()->isVisible());
    }

    // What the ended session left on the kept page goes when the same user signs in again, and the
    // page reads afresh: a load its end dropped (the page still loading), a load it refused (a 401:
    // its message goes as the new load begins), or a load that failed otherwise (its message stays
    // until that load answers).
    void theSameUserBackReloadsWhatTheEndedSessionLeft_data()
    {
        // The first word selects both the answers the fake cloud gives and the way the session is
        // ended below.
        QTest::addColumn<QString>("first"); // how the page's first load ends
        QTest::addColumn<bool>("messageWhileReloading");
        QTest::newRow("dropped with the session") << u"dropped"_s << false;
        QTest::newRow("refused with a 401") << u"401"_s << false;
        QTest::newRow("a server error, then a 401 elsewhere") << u"500"_s << true;
    }
    void theSameUserBackReloadsWhatTheEndedSessionLeft()
    {
        QFETCH(QString, first);
        QFETCH(bool, messageWhileReloading);
        Test::CloudAccountHarness h;
        // The page reads these two lists together, so held requests are counted in twos
        // throughout.
        const QStringList lists { u"/api/projects"_s, u"/api/app-testing/projects"_s };
        // Each held list from `from` on gets its read.
        const auto answerHeld = [&h](int from) {
            for (int i = from; i < h.cloud.heldCount(); ++i) {
                // The two reads may arrive in either order, so the path of each held request
                // decides which body it gets.
                const bool suites = h.cloud.server().heldRequest(i).path == u"/api/app-testing/projects";
                h.cloud.release(i,
                    suites ? Test::FakeCloud::reply(Test::FakeCloud::sampleSuites().encode())
                           : Test::FakeCloud::reply(Test::FakeCloud::sampleProjects().encode()));
            }
        };
        // The answers are set before the gate is built: the harness is already signed in, so the
        // page starts reading as soon as it exists.
        for (const QString &list : lists) {
            if (first == u"dropped")
                h.cloud.hold("GET", list);
            else if (first == u"401")
                h.cloud.answer("GET", list, Test::FakeCloud::errorReply(401, u"expired"_s));
            else
                h.cloud.answer("GET", list, Test::FakeCloud::errorReply(500, u"Down"_s));
        }
        CloudGate gate(*h.model, [&](QWidget *parent) { return new CloudProjectsView(*h.model, parent); });
        gate.resize(1000, 800);
        gate.show();
        auto *page = qobject_cast<CloudProjectsView *>(gate.content());
        QVERIFY(page);
        QPointer<QLineEdit> name = page->findChild<QLineEdit *>(u"projectName"_s);
        auto *failure = page->findChild<CloudUnavailable *>();
        // Gives the shown message, or an empty string when the failure view is hidden, so one
        // check covers both being hidden and having nothing to say.
        const auto failed = [&] { return failure->isVisible() ? failure->message() : QString(); };
        const auto endSession
            = [&] { h.session().handle(CloudError::unauthorized(h.session().tokenBox()->serial())); };
        // The 401 row has no branch here, because its refused reads end the session by themselves.
        if (first == u"dropped") {
            QTRY_COMPARE(h.cloud.heldCount(), 2);
            endSession();
            answerHeld(0); // too late: the session they went under has ended
        } else if (first == u"500") {
            QTRY_VERIFY(!failed().isEmpty());
            endSession();
        }
        QTRY_VERIFY(!h.session().user());
        // A read dropped with its session must still finish the load, or the store would stay
        // loading and the next sign-in could not be told from it.
        QTRY_VERIFY(!page->model().store().isLoading());
        QVERIFY(!page->model().store().projects() && !page->model().store().suites());
        // A dropped read is no failure and leaves no error, while the 401 and the 500 both leave
        // one.
        QCOMPARE(page->model().store().error().has_value(), first != u"dropped");

        // Holding the new reads stops the page between asking and being answered, the only moment
        // at which the rows differ.
        for (const QString &list : lists)
            h.cloud.hold("GET", list);
        // The base for counting the new reads. In the 401 and 500 rows nothing was held before, so
        // it is 0 and the page must bring it to 2.
        const int held = h.cloud.heldCount();
        h.signInToCloud();
        QTRY_VERIFY(gate.content() == page && page->isVisible());
        QTRY_COMPARE(h.cloud.heldCount(), held + 2); // the page reads again
        QCOMPARE(!failed().isEmpty(), messageWhileReloading);
        QVERIFY(!name->isVisible());
        answerHeld(held);
        QTRY_VERIFY(name->isVisible());
        QVERIFY(failed().isEmpty());
        QVERIFY(page->model().store().projects());
        QCOMPARE(page->model().store().error(), std::nullopt);
        QVERIFY(!gate.notKeptBanner()->isVisible());
    }

private:
    // A message box is a window of its own, so it is sought among the top-level widgets. The
    // visibility test passes over boxes already closed but not yet deleted, and null means no
    // question is open, which lets callers poll for either state.
    static QMessageBox *discardQuestion()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(top);
                box && box->isVisible() && box->text() == u"Discard unsaved changes?")
                return box;
        return nullptr;
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in this source file;
// without it the meta-object code would be missing at link time.
PELORIN_TEST(tst_CloudAccountGate)
#include "tst_CloudAccountGate.moc"
