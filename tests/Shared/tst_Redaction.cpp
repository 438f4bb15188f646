#include "Shared/Redaction.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;

class tst_Redaction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void redactRemovesCredentialsAndAddresses_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        QTest::newRow("bearer credential, any case") << "sent BEARER abc.DEF-123_~+/= to the cloud"
                                                     << "sent BEARER [redacted] to the cloud";
        QTest::newRow("authorization header loses scheme and credential")
            << "Authorization: Bearer eyJhbGciOi.payload.sig"
            << "Authorization: [redacted] [redacted]";
        QTest::newRow("JSON value keeps key, quotes and colon") << R"({"token": "abc def", "name": "x"})"
                                                                << R"({"token": "[redacted]", "name": "x"})";
        QTest::newRow("quoted key with single quote before colon") << R"('api_key': "k-123")"
                                                                   << R"('api_key': "[redacted]")";
        QTest::newRow("unquoted password ends at the ampersand")
            << "login?user=bob&password=hunter2&next=/home"
            << "login?user=bob&password=[redacted]&next=/home";
        QTest::newRow("single-quoted value") << "secret='s3cr3t' rest"
                                             << "secret='[redacted]' rest";
        QTest::newRow("ingest key with hyphen, value ends at comma") << "ingest-key=abc123,other=1"
                                                                     << "ingest-key=[redacted],other=1";
        QTest::newRow("value ends at white space") << "APIKEY = zzz more"
                                                   << "APIKEY = [redacted] more";
        QTest::newRow("product keys") << "key pl_live_ABCdef123456 and pat_12345678 and ik_abcdefgh"
                                      << "key [redacted-key] and [redacted-key] and [redacted-key]";
        QTest::newRow("product key too short stays") << "pl_short1"
                                                     << "pl_short1";
        QTest::newRow("product prefix inside a word stays") << "xpl_abcdefghij"
                                                            << "xpl_abcdefghij";
        QTest::newRow("provider keys") << "use sk-ant-api03-abcdefghijkl or SK-abcdefghijkl1234"
                                       << "use [redacted-key] or [redacted-key]";
        QTest::newRow("provider key too short stays") << "sk-abc"
                                                      << "sk-abc";
        QTest::newRow("e-mail address anywhere") << "user Jane.Doe+qa@mail.example.co.uk failed"
                                                 << "user [email] failed";
        QTest::newRow("address after a run of name characters and a failed one")
            << "a@b x.y%z@mail.example.org."
            << "a@b [email].";
        QTest::newRow("top-level domain needs two letters") << "me@host.x"
                                                            << "me@host.x";
        QTest::newRow("plain text is untouched") << "Runner HTTP 503: Service Unavailable"
                                                 << "Runner HTTP 503: Service Unavailable";
        QTest::newRow("empty") << ""
                               << "";
    }
    void redactRemovesCredentialsAndAddresses()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(Diagnostics::redact(input), expected);
    }

    void redactingTwiceChangesNothing_data() { redactRemovesCredentialsAndAddresses_data(); }
    void redactingTwiceChangesNothing()
    {
        QFETCH(QString, input);
        const QString once = Diagnostics::redact(input);
        QCOMPARE(Diagnostics::redact(once), once);
    }

    void aLongBlobIsRedactedWithoutStalling()
    {
        // A backtracking search retries every start of a long run of name characters; a report
        // holding a large base64 blob must still come out at once and correct.
        const QString blob(400'000, u'a');
        QCOMPARE(Diagnostics::redact(blob + u"@mail.example.com tail"), QStringLiteral("[email] tail"));
        QCOMPARE(Diagnostics::redact(blob + u" done"), QString(blob + u" done"));
    }

    void redactKeepsTextAroundNonAsciiCharacters()
    {
        const QString text = QStringLiteral(u"Fehler für 😀 jane@example.com — Token: äbc");
        QCOMPARE(Diagnostics::redact(text), QStringLiteral(u"Fehler für 😀 [email] — Token: [redacted]"));
    }
};

PELORIN_TEST(tst_Redaction)
#include "tst_Redaction.moc"
