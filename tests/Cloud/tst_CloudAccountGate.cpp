// The cloud sign-in gate and its prompt, the one sign-in action and the computer's name.
#include "CloudAccountHarness.h"
#include "TestRegistry.h"

#include "Cloud/CloudGate.h"
#include "Shared/Keychain.h"
#include "Shared/MachineName.h"
#include "Shared/TaskRunner.h"
#include "Widgets/ErrorBanner.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

using namespace Pelorin;
using namespace Qt::StringLiterals;

class tst_CloudAccountGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void machineName_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("name");
        QTest::newRow("quoted pretty name")
            << QByteArray("CHASSIS=laptop\nPRETTY_HOSTNAME=\"Ada's Laptop\"\n") << u"ada-x1"_s
            << u"Ada's Laptop"_s;
        QTest::newRow("bare pretty name") << QByteArray("PRETTY_HOSTNAME=Studio\n") << u"h"_s << u"Studio"_s;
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
        QCOMPARE(CloudSignIn::deviceName(name), u"Pelorin for Linux ("_s + name + u')');
    }

    void signInNamesThisComputer()
    {
        Test::CloudAccountHarness h(false);
        detach(CloudSignIn::run(h.session()));
        QTRY_COMPARE(h.signInPages.size(), 1);
        QCOMPARE(QUrlQuery(h.signInPages.first()).queryItemValue(u"device"_s, QUrl::FullyDecoded),
            u"Pelorin for Linux ("_s + Pelorin::machineName() + u')');
        h.session().cancelSignIn();
    }

    // Signed out: the prompt; signing in: a spinner, disabled, and Cancel; a failure: red text that
    // the next attempt clears; a user: the page alone.
    void promptFollowsTheSession()
    {
        Test::CloudAccountHarness h(false);
        int built = 0;
        CloudGate gate(*h.model, [&built](QWidget *parent) {
            ++built;
            auto *page = new QLabel(u"page"_s, parent);
            page->setObjectName(u"page"_s);
            return page;
        });
        gate.resize(800, 600);
        gate.show();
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
        QCOMPARE(h.session().state().kind(), CloudSession::State::Kind::SigningIn);
        QVERIFY(!prompt->signInButton()->isEnabled());
        QVERIFY(prompt->isSpinning());
        QVERIFY(prompt->cancelButton()->isVisible());

        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(h.session().state().kind(), CloudSession::State::Kind::SignedOut);
        QVERIFY(prompt->signInButton()->isEnabled());
        QVERIFY(!prompt->isSpinning());
        QVERIFY(!prompt->errorLabel()->isVisible());

        h.browserOpens = false;
        QTest::mouseClick(prompt->signInButton(), Qt::LeftButton);
        QTRY_VERIFY(prompt->errorLabel()->isVisible());
        QCOMPARE(prompt->errorLabel()->text(), *h.session().lastError());
        QCOMPARE(prompt->errorLabel()->textFormat(), Qt::PlainText);
        Test::cloudAccountShot(gate, u"signin"_s);

        h.browserOpens = true;
        QTest::mouseClick(prompt->signInButton(), Qt::LeftButton);
        QVERIFY(!prompt->errorLabel()->isVisible());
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
        h.keychain->store()->available = false;
        CloudGate gate(*h.model, [](QWidget *parent) { return new QLabel(u"page"_s, parent); });
        gate.resize(800, 600);
        gate.show();
        QVERIFY(gate.prompt()->keyringNote()->isVisible());
        QCOMPARE(gate.prompt()->keyringNote()->message(), keyringMissingNote());
        QVERIFY(!gate.notKeptBanner()->isVisible());
        Test::cloudAccountShot(gate, u"signin-no-keyring"_s);

        QTest::mouseClick(gate.prompt()->signInButton(), Qt::LeftButton);
        QTRY_COMPARE(h.signInPages.size(), 1);
        QVERIFY(h.session().handleCallback(QUrl(u"pelorin://auth/callback?code=abc"_s)));
        QTRY_VERIFY(gate.content());
        QTRY_VERIFY(gate.notKeptBanner()->isVisible());
        QCOMPARE(
            gate.notKeptBanner()->message(), KeychainError(KeychainError::Kind::Unavailable).userMessage());
        QVERIFY(h.session().user().has_value()); // signed in for this launch
        Test::cloudAccountShot(gate, u"signin-not-kept"_s);

        // A sign-in the keyring keeps clears it.
        h.keychain->store()->available = true;
        QCoro::waitFor(h.session().signOut());
        QTest::mouseClick(gate.prompt()->signInButton(), Qt::LeftButton);
        QTRY_COMPARE(h.signInPages.size(), 2);
        QVERIFY(h.session().handleCallback(QUrl(u"pelorin://auth/callback?code=abc"_s)));
        QTRY_VERIFY(gate.content());
        QVERIFY(!gate.notKeptBanner()->isVisible());

        // With a keyring there is no note.
        Test::CloudAccountHarness kept(false);
        CloudGate other(*kept.model, [](QWidget *parent) { return new QLabel(u"page"_s, parent); });
        other.show();
        QVERIFY(!other.prompt()->keyringNote()->isVisible());
    }

    // A sign-out drops the page at once; the next sign-in builds it afresh.
    void signOutDropsThePage()
    {
        Test::CloudAccountHarness h;
        int built = 0;
        CloudGate gate(*h.model, [&built](QWidget *parent) {
            ++built;
            return new QLabel(u"page"_s, parent);
        });
        gate.show();
        QPointer<QWidget> first = gate.content();
        QVERIFY(first && first->isVisible());
        h.session().handle(CloudError::unauthorized(h.session().tokenBox()->serial()));
        QVERIFY(gate.prompt()->isVisible());
        QCOMPARE(gate.content(), nullptr);
        QTRY_VERIFY(!first);
        h.signInToCloud();
        QTRY_VERIFY(gate.content());
        QCOMPARE(built, 2);
    }
};

PELORIN_TEST(tst_CloudAccountGate)
#include "tst_CloudAccountGate.moc"
