#include "Panes/PaneState.h"
#include "Settings/Connect/ConnSecret.h"
#include "Settings/Connect/SecretsModel.h"
#include "SettingsFixture.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

JSONValue secretsJSON(const char *text)
{
    return JSONValue::parse(text).value_or(JSONValue());
}

Test::FakeRequest secretsLast(const Test::FakeServer &runner, const QByteArray &method, const QString &path)
{
    const auto requests = runner.requests();
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        if (it->method == method && it->path == path)
            return *it;
    }
    return {};
}

int secretsCount(const Test::FakeServer &runner, const QByteArray &method, const QString &path)
{
    int n = 0;
    for (const auto &request : runner.requests())
        n += request.method == method && request.path == path;
    return n;
}

const char secretsList[] = R"({"secrets":[
    {"id":"s1","name":"OPENAI_API_KEY","scope":"personal","updated_at":"2026-01-02T03:04:05Z"},
    {"id":"s2","name":"DB_PASSWORD","description":"Main Api database","scope":"shared"},
    {"id":"a/..","name":"ODD"}]})";

} // namespace

class tst_ConnSecrets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recordsReadTheirKeysWithDefaults()
    {
        const ConnSecret full = ConnSecret::fromJSON(secretsJSON(
            R"({"id":7,"name":"K","description":"d","scope":"team","expires_at":1767225600,
                "updated_at":"bad","created_at":"2026-01-01T00:00:00.250Z"})"));
        QCOMPARE(full.id, u"7"_s);
        QCOMPARE(full.scope, u"team"_s);
        QCOMPARE(full.description, std::optional<QString>(u"d"_s));
        QCOMPARE(full.expiresAt->toSecsSinceEpoch(), 1767225600);
        QCOMPARE(full.updatedAt->toMSecsSinceEpoch(),
            QDateTime::fromString(u"2026-01-01T00:00:00.250Z"_s, Qt::ISODateWithMs).toMSecsSinceEpoch());
        // Seconds and milliseconds name the same moment.
        QCOMPARE(
            ConnSecret::fromJSON(secretsJSON(R"({"expires_at":1767225600000})")).expiresAt, full.expiresAt);

        const ConnSecret bare = ConnSecret::fromJSON(secretsJSON("[1]"));
        QCOMPARE(bare.name, u"?"_s);
        QCOMPARE(bare.scope, u"personal"_s);
        QVERIFY(!bare.description && !bare.expiresAt && !bare.updatedAt);
        QCOMPARE(bare.id.size(), 36);
        QVERIFY(ConnSecret::fromJSON(secretsJSON("[1]")).id != bare.id);
    }

    void draftsAndSaveBodies_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("expires");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new, no expiry, no value")
            << false << false << QString() << uR"({"name":"KEY","description":" d ","scope":"shared"})"_s;
        QTest::newRow("update, expiry switched off")
            << true << false << QString()
            << uR"({"name":"KEY","description":" d ","scope":"shared","expiresAt":null})"_s;
        QTest::newRow("update, spaces as value, expiry on")
            << true << true << u"   "_s
            << uR"({"name":"KEY","description":" d ","scope":"shared","value":"   ","expiresAt":1767225600000})"_s;
    }
    void draftsAndSaveBodies()
    {
        QFETCH(bool, existing);
        QFETCH(bool, expires);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        ConnSecretDraft draft = ConnSecretDraft::fresh();
        if (existing)
            draft.id = u"s1"_s;
        draft.name = u"\u00a0KEY\t"_s;
        draft.description = u" d "_s;
        draft.scope = u"shared"_s;
        draft.value = value;
        draft.expires = expires;
        draft.expiresAt = QDateTime::fromSecsSinceEpoch(1767225600);
        QCOMPARE(QString::fromUtf8(*draft.saveBody().serialize()), expected);
    }

    void draftOfASecretNeverHoldsItsValue()
    {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600);
        ConnSecret secret = ConnSecret::fromJSON(secretsJSON(R"({"id":"s1","name":"A"})"));
        ConnSecretDraft draft = ConnSecretDraft::of(secret, now);
        QCOMPARE(draft.id, std::optional<QString>(u"s1"_s));
        QVERIFY(draft.value.isEmpty());
        QVERIFY(!draft.expires);
        QCOMPARE(draft.expiresAt, now.toLocalTime().addDays(90));
        secret.expiresAt = now;
        QVERIFY(ConnSecretDraft::of(secret, now).expires);
        QCOMPARE(ConnSecretDraft::fresh(now).expiresAt, now.toLocalTime().addDays(90));
        QCOMPARE(connTrimBlanks(u" \t\na\n\t "_s), u"\na\n"_s);
    }

    void textsOfTheTable()
    {
        QCOMPARE(SecretsModel::usageText(0), u"—"_s);
        QCOMPARE(SecretsModel::usageText(1), u"1 workflow"_s);
        QCOMPARE(SecretsModel::usageText(2), u"2 workflows"_s);
        QCOMPARE(SecretsModel::scopeText(u"sHARED team"_s), u"Shared Team"_s);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600);
        ConnSecret secret;
        QCOMPARE(SecretsModel::expiry(secret, now), SecretsModel::Expiry::Never);
        secret.expiresAt = now.addDays(-1);
        QCOMPARE(SecretsModel::expiry(secret, now), SecretsModel::Expiry::Expired);
        secret.expiresAt = now.addDays(3);
        QCOMPARE(SecretsModel::expiry(secret, now), SecretsModel::Expiry::Soon);
        secret.expiresAt = now.addDays(30);
        QCOMPARE(SecretsModel::expiry(secret, now), SecretsModel::Expiry::Later);
        QCOMPARE(SecretsModel::deleteTitle(std::nullopt), u"Delete secret?"_s);
    }

    // The list and usage load together; the filter, the counts and a delete work on them.
    void loadFilterAndDelete()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/secrets"_s, FakeResponse::json(secretsList));
        f.runner.route("GET", u"/api/secrets/usage"_s, FakeResponse::json(R"({"usage":[
            {"secretName":"DB_PASSWORD","workflowIds":["w1",2,null]}, [], {}, {"workflowIds":["x"]}]})"));
        f.runner.route("DELETE", u"/api/secrets/a%2F.."_s, FakeResponse::json("{}"));
        SecretsModel model(*f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.secrets().size(), 3);
        QCOMPARE(model.workflows(u"DB_PASSWORD"_s), (QStringList { u"w1"_s, u"2"_s }));
        QCOMPARE(model.usage().size(), 1);
        QCOMPARE(model.deleteMessage(model.secrets()[1]),
            u"2 workflows reference this secret and will fail until it's added again."_s);
        QCOMPARE(model.deleteMessage(model.secrets()[0]),
            u"Workflows that reference it will fail. This can't be undone."_s);

        model.setFilter(u"api"_s);
        QCOMPARE(model.shown().size(), 2);
        model.setFilter(u" "_s);
        QCOMPARE(model.shown().size(), 1); // only the description has a space
        model.setFilter(QString());

        model.remove(*model.secret(u"a/.."_s));
        QTRY_COMPARE(model.secrets().size(), 2);
        QCOMPARE(model.state().notice(), std::optional<QString>(u"Deleted ODD."_s));
        QCOMPARE(secretsCount(f.runner, "GET", u"/api/secrets"_s), 1);
        QCOMPARE(model.usage().size(), 1);
    }

    void usageFailureIsSilent()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/secrets"_s, FakeResponse::json(secretsList));
        f.runner.route("GET", u"/api/secrets/usage"_s, FakeResponse::json(R"({"error":"boom"})", 500));
        SecretsModel model(*f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.secrets().size(), 3);
        QVERIFY(model.usage().isEmpty());
        QVERIFY(!model.state().error());
    }

    // Saves send the draft's body, reload, and give a failure's text to the editor, not the banner.
    void saveCreatesUpdatesAndReportsFailures()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/secrets"_s, FakeResponse::json(secretsList));
        f.runner.route("GET", u"/api/secrets/usage"_s, FakeResponse::json(R"({"usage":[]})"));
        f.runner.route("POST", u"/api/secrets"_s, FakeResponse::json("{}", 201));
        f.runner.route("PUT", u"/api/secrets/s1"_s, FakeResponse::json(R"({"error":"Name taken"})", 409));
        SecretsModel model(*f.model);
        QCoro::waitFor(model.load());

        ConnSecretDraft draft = ConnSecretDraft::fresh();
        draft.name = u" NEW "_s;
        draft.value = u"marker-value"_s;
        QCOMPARE(QCoro::waitFor(model.save(draft)), std::nullopt);
        QCOMPARE(model.state().notice(), std::optional<QString>(u"Saved NEW."_s));
        QCOMPARE(secretsCount(f.runner, "GET", u"/api/secrets"_s), 2);
        const JSONValue sent
            = JSONValue::parse(secretsLast(f.runner, "POST", u"/api/secrets"_s).body).value_or(JSONValue());
        QCOMPARE(sent["value"].string(), u"marker-value"_s);

        ConnSecretDraft edit = ConnSecretDraft::of(model.secrets()[0]);
        const std::optional<QString> failed = QCoro::waitFor(model.save(edit));
        QVERIFY(failed && failed->contains(u"Name taken"_s));
        QVERIFY(!model.state().error());
        QCOMPARE(secretsCount(f.runner, "GET", u"/api/secrets"_s), 2);
    }

    void importHandsBackTheAnswerOrTheError()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/secrets"_s, FakeResponse::json(secretsList));
        f.runner.route("GET", u"/api/secrets/usage"_s, FakeResponse::json(R"({"usage":[]})"));
        f.runner.route(
            "POST", u"/api/secrets/import-env"_s, FakeResponse::json(R"({"imported":2,"skipped":1})"));
        SecretsModel model(*f.model);
        const JSONValue answer = QCoro::waitFor(model.importEnv(u"A=1\r\nB=2\n"_s));
        QCOMPARE(answer["imported"].intValue(), 2);
        const JSONValue sent
            = JSONValue::parse(secretsLast(f.runner, "POST", u"/api/secrets/import-env"_s).body)
                  .value_or(JSONValue());
        QCOMPARE(sent["envContent"].string(), u"A=1\r\nB=2\n"_s);
        QCOMPARE(model.secrets().size(), 3);

        f.runner.route(
            "POST", u"/api/secrets/import-env"_s, FakeResponse::json(R"({"error":"Bad line"})", 400));
        const JSONValue failed = QCoro::waitFor(model.importEnv(u"x"_s));
        QVERIFY(failed["error"].string()->contains(u"Bad line"_s));
        QVERIFY(model.state().error());
    }
};

PELORIN_TEST(tst_ConnSecrets)
#include "tst_ConnSecrets.moc"
