#include "PelorinKit/CloudUser.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;

namespace {

JSONValue parsed(const QByteArray &text)
{
    auto value = JSONValue::parse(text);
    if (!value)
        qFatal("test JSON does not parse: %s", text.constData());
    return *value;
}

// Decodes, re-encodes through JSON text and decodes again; both decodes must succeed.
template<class T>
std::optional<T> roundTrip(const T &record)
{
    const auto text = record.encode().serialize();
    if (!text)
        return std::nullopt;
    auto decoded = CloudDecoder::decode<T>(QByteArrayView(*text));
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

template<class T>
QString failurePath(const QByteArray &json)
{
    const auto result = CloudDecoder::decode<T>(parsed(json));
    if (result)
        return QStringLiteral("<decoded>");
    return result.error().path.value_or(QStringList()).join(u'.') + u'/' + result.error().key;
}

} // namespace

Q_DECLARE_METATYPE(Pelorin::CloudUser)

class tst_CloudRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // --- user and account

    void userWithOnlyAnIdHasEveryOptionalAbsent()
    {
        const auto user = CloudUser::decode(parsed(R"({"id":"u1"})"));
        QVERIFY(user.has_value());
        QCOMPARE(user->id, QStringLiteral("u1"));
        QVERIFY(!user->name && !user->email && !user->image && !user->providers && !user->hasPassword);
        QCOMPARE(user->displayName(), QStringLiteral("Account"));
        QVERIFY(!user->signInMethod());
    }

    void userDisplayName_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name wins") << QByteArray(R"({"id":"u","name":"Ada","email":"a@x.io"})") << "Ada";
        QTest::newRow("empty name still wins") << QByteArray(R"({"id":"u","name":"","email":"a@x.io"})") << "";
        QTest::newRow("email without name") << QByteArray(R"({"id":"u","email":"a@x.io"})") << "a@x.io";
        QTest::newRow("null name falls through") << QByteArray(R"({"id":"u","name":null,"email":"a@x.io"})") << "a@x.io";
        QTest::newRow("neither") << QByteArray(R"({"id":"u"})") << "Account";
    }

    void userDisplayName()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const auto user = CloudUser::decode(parsed(json));
        QVERIFY(user.has_value());
        QCOMPARE(user->displayName(), expected);
    }

    void userSignInMethod_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title"); // empty: no method
        QTest::addColumn<QString>("detail");
        const QString connect = QStringLiteral("Connect Trustkin for passkeys and two-factor sign-in.");
        const QString managed = QStringLiteral("Passkeys, two-factor and connected apps are managed in your Trustkin account.");
        QTest::newRow("no providers") << QByteArray(R"({"id":"u","hasPassword":true})") << "" << "";
        QTest::newRow("github and google") << QByteArray(R"({"id":"u","providers":["github","google"]})") << QStringLiteral("GitHub \u00B7 Google") << connect;
        QTest::newRow("email links merge") << QByteArray(R"({"id":"u","providers":["email","nodemailer","github"]})") << QStringLiteral("Email link \u00B7 GitHub") << connect;
        QTest::newRow("trustkin anywhere wins") << QByteArray(R"({"id":"u","providers":["google","trustkin"]})") << "Trustkin" << managed;
        QTest::newRow("trustkin match is case-sensitive") << QByteArray(R"({"id":"u","providers":["Trustkin"]})") << "Trustkin" << connect;
        QTest::newRow("unknown id as itself") << QByteArray(R"({"id":"u","providers":["apple"]})") << "apple" << connect;
        QTest::newRow("repeated display name once") << QByteArray(R"({"id":"u","providers":["GitHub","github"]})") << "GitHub" << connect;
        QTest::newRow("empty list with password") << QByteArray(R"({"id":"u","providers":[],"hasPassword":true})") << "Email and password" << connect;
        QTest::newRow("empty list without password") << QByteArray(R"({"id":"u","providers":[],"hasPassword":false})") << "Email link" << connect;
        QTest::newRow("empty list, password unknown") << QByteArray(R"({"id":"u","providers":[]})") << "Email link" << connect;
        QTest::newRow("password counts only for an empty list") << QByteArray(R"({"id":"u","providers":["email"],"hasPassword":true})") << "Email link" << connect;
    }

    void userSignInMethod()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        const auto user = CloudUser::decode(parsed(json));
        QVERIFY(user.has_value());
        const auto method = user->signInMethod();
        if (title.isEmpty()) {
            QVERIFY(!method);
            return;
        }
        QVERIFY(method);
        QCOMPARE(method->title, title);
        QCOMPARE(method->detail, detail);
    }

    void userRoundTripKeepsAbsentAndEmptyProvidersApart_data()
    {
        QTest::addColumn<CloudUser>("user");
        CloudUser bare{QStringLiteral("u1")};
        CloudUser empty = bare;
        empty.providers = QStringList();
        CloudUser full{QStringLiteral("u2"), QStringLiteral("Ada"), QStringLiteral("a@x.io"),
                       QStringLiteral("https://x.io/a.png"), QStringList{QStringLiteral("github")}, false};
        QTest::newRow("only id") << bare;
        QTest::newRow("empty providers") << empty;
        QTest::newRow("every field") << full;
    }

    void userRoundTripKeepsAbsentAndEmptyProvidersApart()
    {
        QFETCH(CloudUser, user);
        const auto again = roundTrip(user);
        QVERIFY(again);
        QCOMPARE(*again, user);
        QCOMPARE(qHash(*again), qHash(user));
        const QByteArray text = *user.encode().serialize();
        QVERIFY(!text.contains("null"));
        QVERIFY(!text.contains("image") || user.image);
    }

    void userFieldsCompareAndHashTogether()
    {
        CloudUser a{QStringLiteral("u"), QStringLiteral("Ada")};
        CloudUser b = a;
        b.providers = QStringList();
        QVERIFY(a != b);
        QVERIFY(qHash(a) != qHash(b));
    }

    void accountRepliesFailOnBrokenRequiredKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failure");
        QTest::newRow("me decodes") << QByteArray(R"({"user":{"id":"u"},"billing":{"enabled":true,"balance":12}})") << "<decoded>";
        QTest::newRow("me without balance") << QByteArray(R"({"user":{"id":"u"},"billing":{"enabled":true}})") << "billing/balance";
        QTest::newRow("me user without id") << QByteArray(R"({"user":{"name":"A"},"billing":{"enabled":true,"balance":1}})") << "user/id";
        QTest::newRow("me balance as text") << QByteArray(R"({"user":{"id":"u"},"billing":{"enabled":true,"balance":"1"}})") << "billing.balance/";
        QTest::newRow("me user null") << QByteArray(R"({"user":null,"billing":{"enabled":true,"balance":1}})") << "user/";
    }

    void accountRepliesFailOnBrokenRequiredKeys()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, failure);
        QCOMPARE(failurePath<MeResponse>(json), failure);
    }

    void meBalanceReadsAnIntegerAsANumber()
    {
        const auto me = MeResponse::decode(parsed(R"({"user":{"id":"u"},"billing":{"enabled":false,"balance":12}})"));
        QVERIFY(me.has_value());
        QCOMPARE(me->billing.balance, 12.0);
        QCOMPARE(me->billing.enabled, false);
        const auto again = roundTrip(*me);
        QVERIFY(again);
        QCOMPARE(again->user, me->user);
        QCOMPARE(again->billing.balance, 12.0);
    }

    void nativeTokenReplyNeedsTokenAndUser()
    {
        QCOMPARE(failurePath<NativeTokenResponse>(R"({"user":{"id":"u"}})"), QStringLiteral("/token"));
        QCOMPARE(failurePath<NativeTokenResponse>(R"({"token":"t"})"), QStringLiteral("/user"));
        const auto reply = NativeTokenResponse::decode(parsed(R"({"token":"pat_1","user":{"id":"u"}})"));
        QVERIFY(reply.has_value());
        QCOMPARE(reply->token, QStringLiteral("pat_1"));
        const auto again = roundTrip(*reply);
        QVERIFY(again);
        QCOMPARE(again->token, reply->token);
        QCOMPARE(again->user, reply->user);
    }
};

PELORIN_TEST(tst_CloudRecords)
#include "tst_CloudRecords.moc"
