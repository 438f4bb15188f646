/*
 * Checks the texts, equality and cancellation test of CloudError. The same error yields three
 * texts: Log::describe for logs, errorDescription for the bare description and userMessage for
 * display, and the tables fix how they differ. Two small local error types show what the free
 * userMessage does with errors that are not a CloudError.
 */
#include "PelorinKit/CloudError.h"
#include "Shared/Log.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;

namespace {
// Has no errorDescription, so userMessage answers with its general sentence.
struct PlainError
{
};
struct DescribedError
{
    ShownText errorDescription() const { return ShownText::ours(QStringLiteral("The disk is full.")); }
};
} // namespace

class tst_CloudError : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The messages hold things like a token or a web address, and the expected log text leaves
    // them out. The server case adds its status: 503 with "token=abc" becomes
    // CloudError.server(503).
    void describeCloudErrorsNamesTheCaseWithoutTheMessage_data()
    {
        QTest::addColumn<CloudError>("error");
        QTest::addColumn<QString>("expected");
        QTest::newRow("payment") << CloudError::paymentRequired("secret text")
                                 << "CloudError.paymentRequired";
        QTest::newRow("server keeps the status")
            << CloudError::server(503, "token=abc") << "CloudError.server(503)";
        QTest::newRow("transport") << CloudError::transport("https://x?token=1") << "CloudError.transport";
        QTest::newRow("decoding") << CloudError::decoding("value 42 at id") << "CloudError.decoding";
        QTest::newRow("unauthorized") << CloudError::unauthorized() << "CloudError.unauthorized";
    }
    void describeCloudErrorsNamesTheCaseWithoutTheMessage()
    {
        QFETCH(CloudError, error);
        QFETCH(QString, expected);
        QCOMPARE(Log::describe(error), expected);
    }

    void textsOfEachCase_data()
    {
        QTest::addColumn<CloudError>("error");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("userText");

        QTest::newRow("payment required carries the message alone")
            << CloudError::paymentRequired("Out of credits.") << "Out of credits."
            << "Out of credits.";
        QTest::newRow("server carries the message alone") << CloudError::server(500, "Boom") << "Boom"
                                                          << "Boom";
        QTest::newRow("transport adds the reach sentence only to the user text")
            << CloudError::transport("The request timed out.") << "The request timed out."
            << "Can't reach Pelorin Cloud. The request timed out.";
        QTest::newRow("decoding closes with a parenthesis and a full stop")
            << CloudError::decoding("missing id") << "Unexpected response from Pelorin Cloud (missing id)."
            << "Unexpected response from Pelorin Cloud (missing id).";
        QTest::newRow("unauthorized asks to sign in again")
            << CloudError::unauthorized() << "Your session has expired. Sign in again."
            << "Your session has expired. Sign in again.";
    }
    // The member and the free function userMessage must agree, while the description may differ
    // from both, as it does for transport.
    void textsOfEachCase()
    {
        QFETCH(CloudError, error);
        QFETCH(QString, description);
        QFETCH(QString, userText);
        QCOMPARE(error.errorDescription(), description);
        QCOMPARE(error.userMessage(), userText);
        QCOMPARE(userMessage(error), userText);
    }

    // The case counts as well as the payload: a payment error and a server error with status 402
    // stay unequal although both carry "m".
    void equalityComparesCaseAndEveryPayload()
    {
        QVERIFY(CloudError::server(500, "m") == CloudError::server(500, "m"));
        QVERIFY(CloudError::server(500, "m") != CloudError::server(502, "m"));
        QVERIFY(CloudError::server(500, "m") != CloudError::server(500, "n"));
        QVERIFY(CloudError::paymentRequired("m") != CloudError::server(402, "m"));
        QVERIFY(CloudError::transport("m") != CloudError::decoding("m"));
        QVERIFY(CloudError::unauthorized() == CloudError::unauthorized());
    }

    // The second argument of transport decides, not the wording: a server error whose message is
    // "cancelled" does not count. The flag also takes part in equality, so two transports with the
    // same text can differ.
    void onlyACancelledTransportIsACancellation()
    {
        QVERIFY(isCancellation(CloudError::transport("cancelled", true)));
        QVERIFY(!isCancellation(CloudError::transport("timed out")));
        QVERIFY(!isCancellation(CloudError::server(499, "cancelled")));
        QVERIFY(CloudError::transport("x", true) != CloudError::transport("x"));
    }

    void userMessageOfOtherErrorsIsTheirDescription()
    {
        QCOMPARE(userMessage(DescribedError {}), QStringLiteral("The disk is full."));
        QCOMPARE(userMessage(PlainError {}), QStringLiteral("The operation couldn't be completed."));
    }
};

PELORIN_TEST(tst_CloudError)
#include "tst_CloudError.moc"
