// The Accounts pane: the runner account line for each state, and the signed-in card with the
// devices loaded from the fake cloud, revoked after confirmation.
#include "FakeCloud.h"
#include "PelorinKit/CloudSession.h"
#include "Settings/Accounts/AccountSettingsModel.h"
#include "Settings/Accounts/AccountSettingsView.h"
#include "SettingsFixture.h"
#include "Shared/InMemoryKeychain.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using namespace Pelorin::Test;

namespace {

// The fixture's model again, on `cloud` and signed in there as its sample user.
void signedInToCloud(SettingsFixture &f, FakeCloud &cloud, const std::shared_ptr<InMemoryKeychain> &keychain)
{
    // The old model is destroyed before its replacement is built, so two models never share the
    // fixture's defaults, clock and random source, which are lent here as plain pointers.
    f.model.reset();
    AppModel::Dependencies again;
    again.cloudKeychain = keychain;
    again.defaults = f.defaults.get();
    again.clock = &f.clock;
    again.random = &f.random;
    again.supervisor.defaultPort = f.port;
    again.cloudBaseURL = cloud.baseUrl();
    f.model = std::make_unique<AppModel>(std::move(again));
    CloudUser user = FakeCloud::sampleMe().user;
    // The token and the encoded user are written before restore(), through the same keychain
    // object the model was given, so restore() has a stored session to read. waitFor() runs each
    // coroutine to its end, which keeps the three steps in this order.
    QCoro::waitFor(keychain->write(QStringLiteral("pl_pat_secret"), CloudSession::tokenAccount));
    QCoro::waitFor(keychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
    QCoro::waitFor(f.model->cloud().restore());
}

} // namespace

// Every test builds its own fixture, and its own cloud where it needs one, so no stored session,
// route or request count carries over from one test to the next.
class tst_AccountSettingsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a state with two wordings, since the advice depends on where settings are
    // shown. The state travels as an int, which needs no metatype of its own, and is cast back in
    // the test.
    void runnerAccountLineFollowsTheState_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("inMainWindow"); // settings shown as a page of the main window
        using K = RunnerAuth::State::Kind;
        QTest::newRow("no account") << int(K::NeedsSetup)
                                    << "No local account yet. Open the main window to create one."
                                    << "No local account yet. Create one on the Overview page.";
        QTest::newRow("signed out") << int(K::NeedsLogin) << "Signed out. Open the main window to sign in."
                                    << "Signed out. Sign in on the Overview page.";
        QTest::newRow("two-factor challenge reads as signed out")
            << int(K::Mfa) << "Signed out. Open the main window to sign in."
            << "Signed out. Sign in on the Overview page.";
        // The test's fixture has no runner, so Checking reads as a runner that is down. This line
        // gives no directions, so both places show the same text.
        QTest::newRow("checking while the runner is down") << int(K::Checking) << "Runner not running."
                                                           << "Runner not running.";
    }
    // The state is set straight on the auth object, so no login request is involved. Passing false
    // to runnerAccountText() asks for the main window wording. None of these four states has an
    // account name.
    void runnerAccountLineFollowsTheState()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        SettingsFixture f(SettingsFixture::Runner::None);
        f.model->auth().setState(RunnerAuth::State::of(RunnerAuth::State::Kind(kind)));
        AccountSettingsModel model(*f.model);
        QFETCH(QString, inMainWindow);
        QCOMPARE(model.runnerAccountText(), text);
        QCOMPARE(model.runnerAccountText(false), inMainWindow);
        QVERIFY(!model.runnerAccountName());
    }

    // Signed in, a session the keyring refused is said in place of "stored in your keyring".
    void runnerSessionTheKeyringRefusedIsSaid()
    {
        // The test keeps its own handle on the store behind the keychain, so it can still switch
        // the store off and on after the dependencies have been moved into the model.
        auto store = std::make_shared<InMemoryKeychain::Store>();
        AppModel::Dependencies deps;
        deps.runnerKeychain
            = std::make_shared<InMemoryKeychain>(QString::fromLatin1(RunnerAuth::keychainService), store);
        SettingsFixture f(SettingsFixture::Runner::Attached, std::move(deps));
        // The runner accepts both sign-ins below with the same answer, so the keychain is the one
        // thing that differs between them.
        f.runner.route("POST", "/api/auth/login", FakeResponse::json(R"({"token":"s","name":"Ada"})"));
        AccountSettingsView view(*f.model);
        view.show();
        auto *notKept = view.findChild<QLabel *>(QStringLiteral("runnerNotKept"));
        QVERIFY(notKept);

        // A refused write doesn't fail the sign-in: the state is still signed in, and the label
        // carries the keychain error's own message.
        store->available = false;
        QCoro::waitFor(f.model->auth().login(QStringLiteral("pw"), RunnerEndpoint(f.port)));
        QVERIFY(f.model->auth().state().isSignedIn());
        QVERIFY(notKept->isVisible());
        QCOMPARE(notKept->text(), KeychainError(KeychainError::Kind::Unavailable).userMessage());

        // The same view hides the label after the second sign-in, so the line follows the latest
        // attempt to store the session and not the first.
        store->available = true;
        QCoro::waitFor(f.model->auth().login(QStringLiteral("pw"), RunnerEndpoint(f.port)));
        QVERIFY(!notKept->isVisible());
    }

    // Follows one device from the cloud's answer to its removal: the list fills the table, the
    // row's button opens the dialog, and only the dialog's Revoke button leads to the DELETE
    // request that is looked for at the end.
    void devicesLoadAndRevokeAfterConfirmation()
    {
        FakeCloud cloud;
        QVERIFY(cloud.listen());
        auto keychain = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
        AppModel::Dependencies deps;
        deps.cloudKeychain = keychain;
        SettingsFixture f(SettingsFixture::Runner::None, std::move(deps));
        signedInToCloud(f, cloud, keychain);
        QVERIFY(f.model->cloud().user());
        // A device named at length: the confirmation names all of it.
        TokensResponse tokens = FakeCloud::sampleTokens();
        tokens.tokens[1].name = Outside(QStringLiteral(
            "Pelorin on ada-lovelace-workstation.analytical-engine.example (Debian GNU/Linux 12, vm)"));
        cloud.answer("GET", QStringLiteral("/api/tokens"), FakeCloud::reply(tokens.encode()));

        AccountSettingsView view(*f.model);
        view.resize(720, 900);
        view.show();
        // The devices arrive asynchronously, so the table is waited for before the model's list is
        // read and compared with its rows.
        QTRY_VERIFY(view.devicesTable()->isVisible());
        const QList<ApiToken> devices = view.model().tokens().devices();
        QCOMPARE(view.devicesTable()->rowCount(), devices.size());
        QVERIFY(!devices.isEmpty());
        saveShotBothSchemes(view, QStringLiteral("accounts-signed-in"));
        // Beside the agent at 1280 the pane is about 400 px wide: it reads without scrolling sideways.
        view.resize(400, 900);
        // The new width has to go through the layout before the scroll bar's range means anything.
        // A maximum of 0 then says that the content is no wider than the viewport.
        QCoreApplication::processEvents();
        // Only direct children are searched, so a scroll area nested deeper in the pane can't be
        // picked up instead of the outer one.
        auto *pane = view.findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(pane);
        QCOMPARE(pane->horizontalScrollBar()->maximum(), 0);
        view.resize(720, 900);
        auto *revoke = qobject_cast<QPushButton *>(view.devicesTable()->cellWidget(0, 4));
        QVERIFY(revoke);
        revoke->click();
        QTRY_VERIFY(view.revokeDialog());
        QMessageBox *box = view.revokeDialog();
        // U+2068 and U+2069 isolate the device name, so a name written right to left can't reorder
        // the question around it.
        QCOMPARE(box->text(), u"Revoke \u2068" + devices.first().name.wire() + u"\u2069?");
        QTRY_VERIFY(box->isVisible());
        saveShotBothSchemes(*box, QStringLiteral("accounts-revoke-long-name"));
        // This is the object name Qt gives the text label inside a QMessageBox.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        // A wrapping label must be as tall as its text needs at its present width, and a label
        // that doesn't wrap must be wide enough for the whole line. In both cases the long name is
        // shown uncut.
        QVERIFY2(label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                   : label->fontMetrics().horizontalAdvance(box->text()) <= label->width(),
            qPrintable(box->text()));
        // The label's right edge is mapped into the box's coordinates, as a label large enough for
        // its text could still reach past the dialog.
        QVERIFY(label->mapTo(box, QPoint(label->width(), 0)).x() <= box->width());
        QVERIFY2(!box->windowTitle().contains(devices.first().name.wire()), qPrintable(box->windowTitle()));
        // Cancel is the default button, so pressing Enter on the dialog leaves the device alone.
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
        QPushButton *confirm = nullptr;
        for (auto *button : view.revokeDialog()->buttons())
            if (button->text() == QStringLiteral("Revoke"))
                confirm = qobject_cast<QPushButton *>(button);
        QVERIFY(confirm);
        confirm->click();
        // The id is percent-encoded before comparing because rawPath holds the path as it was
        // sent, with its escapes.
        const auto deleted = [&] {
            for (const auto &request : cloud.server().requests())
                if (request.method == "DELETE"
                    && request.rawPath == "/api/tokens/" + QUrl::toPercentEncoding(devices.first().id.wire()))
                    return true;
            return false;
        };
        // The second argument builds the failure message, a list of each method and path the cloud
        // received.
        QTRY_VERIFY2(deleted(),
            [&] {
                QByteArray all;
                for (const auto &r : cloud.server().requests())
                    all += r.method + " " + r.rawPath + "; ";
                return all;
            }()
                .constData());
        QVERIFY(!view.model().revokeCandidate());
        // The DELETE reaches the cloud before its reply is handled here, so the busy mark is
        // waited for, and the error is checked only once it has gone.
        QTRY_VERIFY(!view.model().tokens().busyId());
        QVERIFY(!view.model().actionError());
    }

    // A sign-in method that can't be read is named with Try Again, which asks again; the method
    // read before stays, and the line goes once one reads.
    // A device's prefix is the cloud's: its cell shows the row's start, where a megabyte one went
    // whole into the table.
    void aLongDevicePrefixShowsItsStart()
    {
        FakeCloud cloud;
        QVERIFY(cloud.listen());
        auto keychain = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
        AppModel::Dependencies deps;
        deps.cloudKeychain = keychain;
        SettingsFixture f(SettingsFixture::Runner::None, std::move(deps));
        signedInToCloud(f, cloud, keychain);
        TokensResponse tokens = FakeCloud::sampleTokens();
        tokens.tokens[1].tokenPrefix = Outside(u"plt_"_s + QString(1 << 20, u'd'));
        cloud.answer("GET", QStringLiteral("/api/tokens"), FakeCloud::reply(tokens.encode()));

        AccountSettingsView view(*f.model);
        view.resize(720, 900);
        view.show();
        QTRY_VERIFY(view.devicesTable()->isVisible());
        // The long prefix was given to entry 1 of the sample, yet it is found in row 0 of a table
        // with one row: the table doesn't list every token the cloud sends.
        QCOMPARE(view.devicesTable()->rowCount(), 1);
        const QTableWidgetItem *prefix = view.devicesTable()->item(0, 3);
        QVERIFY(prefix);
        QVERIFY2(prefix->text().size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(prefix->text().size())));
        QVERIFY(prefix->text().startsWith(u"plt_ddd"_s));
    }

    // The profile request is answered in turn with a 500, with a body that isn't JSON and with the
    // sample profile. The error line and the button stay through both failures and go at the
    // success, while the title never changes.
    void failedSignInMethodIsNamed()
    {
        FakeCloud cloud;
        QVERIFY(cloud.listen());
        auto keychain = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
        AppModel::Dependencies deps;
        deps.cloudKeychain = keychain;
        SettingsFixture f(SettingsFixture::Runner::None, std::move(deps));
        signedInToCloud(f, cloud, keychain);
        cloud.answer(
            "GET", QStringLiteral("/api/tokens"), FakeCloud::reply(FakeCloud::sampleTokens().encode()));
        AccountSettingsView view(*f.model);
        view.resize(720, 900);
        view.show();
        auto *title = view.findChild<QLabel *>(QStringLiteral("methodTitle"));
        auto *line = view.findChild<QLabel *>(QStringLiteral("methodError"));
        auto *retry = view.findChild<QPushButton *>(QStringLiteral("methodRetry"));
        QVERIFY(title && line && retry);
        // The title is copied only after the first load has finished, so the later comparisons are
        // with a method that was really read.
        QTRY_VERIFY(view.model().signInMethod());
        const QString method = title->text();
        QVERIFY(!line->isVisible() && !retry->isVisible());

        const auto asked = [&] {
            int n = 0;
            for (const auto &request : cloud.server().requests())
                n += request.method == "GET" && request.rawPath == "/api/me";
            return n;
        };
        cloud.answer(
            "GET", QStringLiteral("/api/me"), FakeCloud::errorReply(500, QStringLiteral("Profile down")));
        view.model().startLoads();
        QTRY_VERIFY(line->isVisible());
        QCOMPARE(line->text(), QStringLiteral("Couldn't load: sign-in method.\nProfile down"));
        QVERIFY(retry->isVisible());
        QCOMPARE(title->text(), method);
        // The count is taken before the click, so the check below proves that the button sends
        // exactly one new request.
        const int before = asked();
        cloud.answer("GET", QStringLiteral("/api/me"), FakeCloud::body(FakeCloud::Body::NotJSON));
        retry->click();
        QTRY_COMPARE(asked(), before + 1);
        // The line is already visible from the first failure. Waiting for its text to change makes
        // sure the next check sees the second failure and not what the first one left.
        QTRY_VERIFY(line->text() != QStringLiteral("Couldn't load: sign-in method.\nProfile down"));
        QVERIFY(
            line->isVisible() && line->text().startsWith(QStringLiteral("Couldn't load: sign-in method.")));

        cloud.answer("GET", QStringLiteral("/api/me"), FakeCloud::reply(FakeCloud::sampleMe().encode()));
        retry->click();
        QTRY_VERIFY(!line->isVisible());
        QVERIFY(!retry->isVisible());
        QCOMPARE(title->text(), method);
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so its .moc is included after it.
PELORIN_TEST(tst_AccountSettingsView)
#include "tst_AccountSettingsView.moc"
