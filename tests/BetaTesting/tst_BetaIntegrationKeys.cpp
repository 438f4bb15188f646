/*
 * Checks how a webapp's integration keys become stored text, are read back, and are kept in a
 * keychain under the webapp's id, first on the value type alone and then through the webapp
 * editor. The editor case works on an in-memory keychain, so it can plant an item, switch the
 * store off or on, and look at what the editor left behind. Order matters there: the store's
 * availability has to be set before the open or save that is meant to meet it. The last case uses
 * the desktop keyring and skips itself unless an environment variable is set.
 */
#include "BetaTesting/BetaIntegrationKeys.h"
#include "BetaTesting/BetaWebappEditor.h"
#include "BetaTesting/BetaWebappEditorModel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "Platform/SecretServiceKeychain.h"
#include "Shared/InMemoryKeychain.h"
#include "SuspendingKeychain.h"
#include "TestRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

const QString keysService = BetaIntegrationKeys::keychainService;

InMemoryKeychain &memoryKeys(AppModel &app)
{
    // The reference form of dynamic_cast throws if the model holds another kind of keychain, so a
    // wrong setup ends the test instead of working on a different store.
    return dynamic_cast<InMemoryKeychain &>(app.keychain(keysService));
}

struct KeysEditorReady : Test::BetaTestingFixture
{
    // Counts the editor's callback over the whole life of the fixture: open() replaces the editor
    // but does not reset this.
    int saved = 0;
    std::unique_ptr<BetaWebappEditorModel> editor;
    KeysEditorReady() { makeReady(); }
    void open()
    {
        editor = std::make_unique<BetaWebappEditorModel>(*model,
            Test::decoded<BetaProject>(
                Test::json(R"({"id":"w/1","name":"Shop","url":"https:\/\/shop.example.com"})")),
            [this](const QString &) { ++saved; });
        editor->populate();
        // Keys arrive asynchronously. Waiting for the end of Loading, rather than for success,
        // lets the same helper serve the failed read.
        QTRY_VERIFY(editor->keysState() != BetaWebappEditorModel::KeysState::Loading);
    }
};

} // namespace

class tst_BetaIntegrationKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedFormHoldsTheFieldsThatAreSet()
    {
        BetaIntegrationKeys keys;
        // With no field set the stored form is empty text, not "{}".
        QCOMPARE(keys.storedText(), QString());
        keys.linearApiKey = u"lin"_s;
        QCOMPARE(keys.storedText(), u"{\"linearApiKey\":\"lin\"}"_s);
        QVERIFY(!keys.hasLinear());
        keys.linearTeamId = u"  "_s; // spaces are a value
        QVERIFY(keys.hasLinear());
        QCOMPARE(BetaIntegrationKeys::fromStored(keys.storedText()), keys);
        // Three of the four Jira fields do not count as Jira being set up; the project key
        // completes the set.
        keys.jiraBaseUrl = u"https://x.example.com/"_s, keys.jiraEmail = u"a@b"_s, keys.jiraApiToken = u"t"_s;
        QVERIFY(!keys.hasJira());
        keys.jiraProjectKey = u"ENG"_s;
        QVERIFY(keys.hasJira());
        QCOMPARE(BetaIntegrationKeys::fromStored(keys.storedText()), keys);
    }

    // Scalars are read as their text, and null or an object as an empty field. Text that is no
    // JSON object gives empty keys rather than an error.
    void damagedOrOddItemsReadLeniently_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("linearApiKey");
        QTest::addColumn<QString>("sentryDsn");
        QTest::newRow("boolean") << u"{\"linearApiKey\":true}"_s << u"true"_s << QString();
        QTest::newRow("whole number") << u"{\"linearApiKey\":42}"_s << u"42"_s << QString();
        QTest::newRow("fraction") << u"{\"linearApiKey\":2.5}"_s << u"2.5"_s << QString();
        QTest::newRow("null and object")
            << u"{\"linearApiKey\":null,\"sentryDsn\":{}}"_s << QString() << QString();
        QTest::newRow("escaped slash")
            << u"{\"sentryDsn\":\"https:\\/\\/k@s.io\\/1\"}"_s << QString() << u"https://k@s.io/1"_s;
        QTest::newRow("array") << u"[\"linearApiKey\"]"_s << QString() << QString();
        QTest::newRow("string") << u"\"x\""_s << QString() << QString();
        QTest::newRow("not JSON") << u"linearApiKey=x"_s << QString() << QString();
    }

    void damagedOrOddItemsReadLeniently()
    {
        QFETCH(QString, stored);
        QFETCH(QString, linearApiKey);
        QFETCH(QString, sentryDsn);
        const BetaIntegrationKeys keys = BetaIntegrationKeys::fromStored(stored);
        QCOMPARE(keys.linearApiKey, linearApiKey);
        QCOMPARE(keys.sentryDsn, sentryDsn);
    }

    void saveRemovesEmptyKeysAndWebappsStayApart()
    {
        Test::SuspendingKeychain keychain(keysService);
        BetaIntegrationKeys one;
        one.datadogApiKey = u"dd"_s;
        QVERIFY(QCoro::waitFor(one.save(keychain, u"a"_s)).has_value());
        BetaIntegrationKeys two;
        two.pagerdutyKey = u"pd"_s;
        QVERIFY(QCoro::waitFor(two.save(keychain, u"b"_s)).has_value());
        QCOMPARE(*QCoro::waitFor(BetaIntegrationKeys::load(keychain, u"a"_s)), one);
        // An id that was never saved loads successfully as empty keys, so a caller can tell it
        // from a store that cannot be read.
        QCOMPARE(*QCoro::waitFor(BetaIntegrationKeys::load(keychain, u"never"_s)), BetaIntegrationKeys());
        // Saving keys with nothing set removes the item: of the two stored, "a" goes and 1 is
        // left.
        QVERIFY(QCoro::waitFor(BetaIntegrationKeys().save(keychain, u"a"_s)).has_value());
        QCOMPARE(keychain.store()->items.size(), 1);
        QCOMPARE(*QCoro::waitFor(BetaIntegrationKeys::load(keychain, u"b"_s)), two);

        // A locked store is an error, not empty keys.
        keychain.store()->available = false;
        QVERIFY(!QCoro::waitFor(BetaIntegrationKeys::load(keychain, u"b"_s)).has_value());
    }

    void editorSavesKeysAfterTheWebappAndNeverOverAFailedRead()
    {
        KeysEditorReady f;
        BetaIntegrationKeys stored;
        stored.sentryDsn = u"dsn"_s;
        QVERIFY(QCoro::waitFor(stored.save(memoryKeys(*f.model), u"w/1"_s)).has_value());

        // The keyring cannot be read: the section says so, edits are refused, the item is kept.
        memoryKeys(*f.model).store()->available = false;
        f.open();
        QCOMPARE(f.editor->keysState(), BetaWebappEditorModel::KeysState::Failed);
        {
            // The inner scope destroys the sheet before the model it refers to is edited and later
            // replaced.
            BetaWebappEditor sheet(*f.editor);
            QCOMPARE(sheet.findChild<QLabel *>(u"keysState"_s)->text(), BetaKeysText::loadFailed());
            QVERIFY(!sheet.findChild<QLineEdit *>(u"sentryDsn"_s)->isEnabled());
        }
        f.editor->editKeys([](BetaIntegrationKeys &keys) { keys.sentryDsn.clear(); });
        // The store works again before the save, so only the editor's memory of the failed read
        // keeps the cleared field from overwriting the item.
        memoryKeys(*f.model).store()->available = true;
        QCoro::waitFor(f.editor->save());
        QCOMPARE(f.saved, 1);
        QCOMPARE(*QCoro::waitFor(BetaIntegrationKeys::load(memoryKeys(*f.model), u"w/1"_s)), stored);

        // Read, edited and saved: the whole item is replaced, and the cache follows.
        f.open();
        QCOMPARE(f.editor->keys(), stored);
        QCOMPARE(BetaKeysCache::of(*f.model).cached(u"w/1"_s), stored);
        f.editor->editKeys(
            [](BetaIntegrationKeys &keys) { keys.sentryDsn.clear(), keys.linearApiKey = u"k"_s; });
        QCoro::waitFor(f.editor->save());
        BetaIntegrationKeys expected;
        expected.linearApiKey = u"k"_s;
        QCOMPARE(*QCoro::waitFor(BetaIntegrationKeys::load(memoryKeys(*f.model), u"w/1"_s)), expected);
        QCOMPARE(BetaKeysCache::of(*f.model).cached(u"w/1"_s), expected);

        // The keyring refuses the write: the editor stays open and says why.
        f.open();
        f.editor->editKeys([](BetaIntegrationKeys &keys) { keys.linearTeamId = u"T"_s; });
        memoryKeys(*f.model).store()->available = false;
        QSignalSpy closed(f.editor.get(), &BetaWebappEditorModel::closeRequested);
        QCoro::waitFor(f.editor->save());
        QCOMPARE(closed.size(), 0);
        // The two earlier saves make 2; the refused one must not run the callback.
        QCOMPARE(f.saved, 2);
        QCOMPARE(
            f.editor->error(), BetaKeysText::saveFailed(KeychainError(KeychainError::Kind::Unavailable)));
        QVERIFY(!f.editor->isSaving());
    }

    void roundTripThroughTheDesktopKeyring()
    {
        if (qEnvironmentVariableIsEmpty("PELORIN_TEST_KEYRING"))
            QSKIP("needs the private keyring of run-with-keyring.sh");
        SecretServiceKeychain keychain(keysService);
        BetaIntegrationKeys keys;
        keys.jiraBaseUrl = u"https://acme.example.com/jira"_s;
        // The spaces around the token have to survive the round trip.
        keys.jiraApiToken = u" tok "_s;
        QVERIFY(QCoro::waitFor(keys.save(keychain, u"w/1"_s)).has_value());
        // A second keychain object does the reading, so the value cannot come from anything held
        // by the first.
        SecretServiceKeychain again(keysService);
        QCOMPARE(*QCoro::waitFor(BetaIntegrationKeys::load(again, u"w/1"_s)), keys);
        QVERIFY(QCoro::waitFor(BetaIntegrationKeys().save(again, u"w/1"_s)).has_value());
        const auto gone = QCoro::waitFor(again.lookup(u"w/1"_s));
        // The outer value says the lookup itself worked, the empty inner one that no item exists.
        QVERIFY(gone.has_value() && !gone->has_value());
    }
};

PELORIN_TEST(tst_BetaIntegrationKeys)
#include "tst_BetaIntegrationKeys.moc"
