#include "Shared/Redaction.h"
#include "TestRegistry.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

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
        QTest::newRow("provider key glued to an address is removed whole")
            << "bob@example.comsk-ant-api03-abcdefghijklmnop"
            << "[email][redacted-key]";
        QTest::newRow("product key glued to an address is removed whole") << "bob@example.compat_12345678 ok"
                                                                          << "[email][redacted-key] ok";
        QTest::newRow("key after an address that ends at a non-ASCII letter")
            << QStringLiteral(u"a@b.ccſk-abcdefghijklmnop") << "[email][redacted-key]";
        QTest::newRow("domain ending in a key prefix without a key") << "ops@example.desk-3 ready"
                                                                     << "[email]-3 ready";
        QTest::newRow("top-level domain needs two letters") << "me@host.x"
                                                            << "me@host.x";
        QTest::newRow("GitHub tokens")
            << "ghp_AbCdEfGhIjKlMnOpQrStUvWxYz0123456789 gho_AbCdEfGhIjKlMnOpQrSt12 "
               "github_pat_11ABCDEFG0123456789_abcdefghijklmnopqrstuvwxyz"
            << "[redacted-key] [redacted-key] [redacted-key]";
        QTest::newRow("Slack tokens")
            << "xoxb-1234567890-0987654321-AbCdEfGhIjKl and xoxp-123-456-789-abcdef0123"
            << "[redacted-key] and [redacted-key]";
        QTest::newRow("Slack and Discord webhooks keep their host")
            << "POST https://hooks.slack.com/services/T000/B000/XXXXXXXXXXXXXXXX then "
               "https://discord.com/api/webhooks/123456789012345678/AbC-dEf_GhI done"
            << "POST https://hooks.slack.com/services/[redacted] then "
               "https://discord.com/api/webhooks/[redacted] done";
        QTest::newRow("Telegram bot token, alone and in the bot address")
            << "token 123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw0 at "
               "https://api.telegram.org/bot123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw0/sendMessage"
            << "token [redacted-key] at https://api.telegram.org/bot[redacted-key]/sendMessage";
        QTest::newRow("Google API key") << "maps?key=x&k2 AIzaSyA1bCdEfGhIjKlMnOpQrStUvWxYz012345 ok"
                                        << "maps?key=x&k2 [redacted-key] ok";
        QTest::newRow("PEM private key block, whole")
            << "before\n-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA3Tz2\nmQ+/abc=\n"
               "-----END RSA PRIVATE KEY-----\nafter"
            << "before\n[redacted-private-key]\nafter";
        QTest::newRow("PEM private key cut short") << "key: -----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkq\nAB"
                                                   << "key: [redacted-private-key]";
        QTest::newRow("PGP private key block, whole")
            << "before\n-----BEGIN PGP PRIVATE KEY BLOCK-----\nVersion: GnuPG v2\n\nlQOYBGF0ZXN0AQgA\n=Zm9v\n"
               "-----END PGP PRIVATE KEY BLOCK-----\nafter"
            << "before\n[redacted-private-key]\nafter";
        QTest::newRow("PGP private key cut short after its headers")
            << "key: -----BEGIN PGP PRIVATE KEY BLOCK-----\nComment: laptop key\n\nlQOYBGF0ZXN0AQgA\nAB"
            << "key: [redacted-private-key]";
        QTest::newRow("Slack refresh and app-level tokens")
            << "xoxe-1-My0xLTEyMzQ1Njc4OTAxMjM0LTU2Nzg5 then xapp-1-A0123456789-1234567890123-abcdef0123 ok"
            << "[redacted-key] then [redacted-key] ok";
        QTest::newRow("PGP public parts and Slack look-alikes stay")
            << "-----BEGIN PGP PUBLIC KEY BLOCK----- -----BEGIN PGP SIGNATURE----- xoxe-1 xapp-1-A01 "
               "xoxz-1234567890ab"
            << "-----BEGIN PGP PUBLIC KEY BLOCK----- -----BEGIN PGP SIGNATURE----- xoxe-1 xapp-1-A01 "
               "xoxz-1234567890ab";
        QTest::newRow("Slack, GitHub and Google keys right after a word character")
            << "token%3Dxoxe-1-My0xLTEyMzQ1Njc4OTAx&x SLACK_xoxb-1234567890-abcdef myxapp-1234567890abc "
               "GH_TOKEN_ghp_AbCdEfGhIjKlMnOpQrStUvWxYz0123456789 x%3Dgithub_pat_11ABCDEFG0123456789_abc "
               "key%3DAIzaSyA1bCdEfGhIjKlMnOpQrStUvWxYz012345"
            << "token%3D[redacted-key]&x SLACK_[redacted-key] my[redacted-key] GH_TOKEN_[redacted-key] "
               "x%3D[redacted-key] key%3D[redacted-key]";
        QTest::newRow("indented private key cut short")
            << "config:\n  key: |\n    -----BEGIN RSA PRIVATE KEY-----\n    MIIEpAIBAAKCAQEA3Tz2\n    mQ+/ab"
            << "config:\n  key: |\n    [redacted-private-key]";
        QTest::newRow("private key in log lines, whole")
            << "[runner] -----BEGIN OPENSSH PRIVATE KEY-----\n[runner] b3BlbnNzaC1rZXk\n"
               "[runner] -----END OPENSSH PRIVATE KEY-----\n[runner] done"
            << "[runner] [redacted-private-key]\n[runner] done";
        QTest::newRow("private key with escaped newlines, cut short after its headers")
            << "{\"output\":\"-----BEGIN PGP PRIVATE KEY BLOCK-----\\nVersion: 1\\n\\nlQOYBGF0ZXN0\\nAQgA"
            << "{\"output\":\"[redacted-private-key]";
        QTest::newRow("private key cut short inside a JSON string keeps the string's end")
            << "{\"output\":\"-----BEGIN RSA PRIVATE KEY-----\\nMIIEpAIB\\nComment: "
               "\\\"laptop\\\"\\nmQ+/ab\",\"exit\":1}"
            << "{\"output\":\"[redacted-private-key]\",\"exit\":1}";
        QTest::newRow("blocks before and within a JSON string each end where they should")
            << "-----BEGIN EC PRIVATE KEY-----\nA\n-----END EC PRIVATE KEY----- {\"k\":\"-----BEGIN EC "
               "PRIVATE "
               "KEY-----\\nA\\n-----END EC PRIVATE KEY-----\\n-----BEGIN EC PRIVATE KEY-----\\nB\",\"x\":2}"
            << "[redacted-private-key] {\"k\":\"[redacted-private-key]\\n[redacted-private-key]\",\"x\":2}";
        QTest::newRow("private key spread over JSON lines is removed to the end")
            << "{\"line\":\"-----BEGIN RSA PRIVATE KEY-----\"}\n{\"line\":\"MIIEpAIB\"}"
            << "{\"line\":\"[redacted-private-key]";
        QTest::newRow("an END of another kind does not end the block")
            << "-----BEGIN EC PRIVATE KEY-----\nMHcCAQEE\n-----END CERTIFICATE-----\nMHcCAQEE"
            << "[redacted-private-key]";
        QTest::newRow("a BEGIN that is no private key stays")
            << "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE----- -----BEGIN  PRIVATE KEY-----"
            << "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE----- -----BEGIN  PRIVATE KEY-----";
        QTest::newRow("public key and short look-alikes stay")
            << "-----BEGIN PUBLIC KEY----- ghp_short xoxb-1 AIzaShort 12:ab"
            << "-----BEGIN PUBLIC KEY----- ghp_short xoxb-1 AIzaShort 12:ab";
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

    void redactingTwiceChangesNothing_data()
    {
        redactRemovesCredentialsAndAddresses_data();
        // Inputs where one rule's replacement can make another rule match.
        const QStringList tricky = { u"a@b.ccſk-abcdefghijklmnop"_s, u"a@b.cc\u212Ak-abcdefghijklmnop"_s,
            u"x@y.zzsk_live_abcdefgh"_s, u"a@b.comtoken=secret"_s, u"token=a@b.com"_s, u"Bearer a@b.com"_s,
            u"a@b.combearer abc"_s, u"sk-ant-api03-abcdefghijklmnop@example.com"_s,
            u"bob@example.sk-ant-api03-abcdefghijkl.com"_s, u"[email]@example.com"_s,
            u"[redacted]sk-abcdefghijklmnop"_s, u"a@b.cc@d.ee.ff@g.hh"_s,
            u"password=\"a@b.cc\"sk-abcdefghijkl"_s };
        for (const QString &input : tricky)
            QTest::newRow(qPrintable(u"tricky: "_s + input)) << input << QString();
    }
    void redactingTwiceChangesNothing()
    {
        QFETCH(QString, input);
        const QString once = Diagnostics::redact(input);
        QCOMPARE(Diagnostics::redact(once), once);
    }

    // Every text glued together from three pieces that sit at a rule's edges.
    void redactingTwiceChangesNothingForGluedPieces()
    {
        const QStringList pieces = { u"a@b.cc"_s, u"ſk-abcdefghijklmnop"_s,
            u"sk-ant-api03-abcdefghijklmnop"_s, u"pat_12345678"_s, u"\u212A"_s, u"token="_s, u"Bearer "_s,
            u"\""_s, u"@"_s, u"."_s, u"-"_s, u"[email]"_s, u"x"_s, u"é"_s };
        for (const QString &a : pieces) {
            for (const QString &b : pieces) {
                for (const QString &c : pieces) {
                    const QString input = a + b + c;
                    const QString once = Diagnostics::redact(input);
                    const QString twice = Diagnostics::redact(once);
                    if (twice != once)
                        QFAIL(qPrintable(u"\"%1\" gives \"%2\", then \"%3\""_s.arg(input, once, twice)));
                }
            }
        }
    }

    void aLongBlobIsRedactedWithoutStalling()
    {
        // A backtracking search retries every start of a long run of name characters; a report
        // holding a large base64 blob must still come out at once and correct.
        const QString blob(400'000, u'a');
        QCOMPARE(Diagnostics::redact(blob + u"@mail.example.com tail"), QStringLiteral("[email] tail"));
        QCOMPARE(Diagnostics::redact(blob + u" done"), QString(blob + u" done"));
    }

    // Private key blocks in random shapes: their lines behind a prefix, their newlines escaped,
    // with or without their END, cut anywhere. No key byte survives, the text before the block
    // (and after a whole one) does, and redacting again changes nothing.
    void noKeyByteSurvivesAnyShape()
    {
        const QStringList kinds = { u"RSA PRIVATE KEY"_s, u"PRIVATE KEY"_s, u"ENCRYPTED PRIVATE KEY"_s,
            u"OPENSSH PRIVATE KEY"_s, u"EC PRIVATE KEY"_s, u"PGP PRIVATE KEY BLOCK"_s };
        const QStringList prefixes = { QString(), u"  "_s, u"\t"_s, u"> "_s, u"[runner] "_s,
            u"12:00:01.250 ERROR [runner] "_s, u"# "_s };
        const QStringList newlines = { u"\n"_s, u"\r\n"_s, u"\\n"_s, u"\\r\\n"_s, u"\r"_s };
        const QString base64 = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"_s;
        QRandomGenerator random(76);
        for (int round = 0; round < 3000; ++round) {
            const QString kind = kinds[random.bounded(int(kinds.size()))];
            const QString prefix = prefixes[random.bounded(int(prefixes.size()))];
            const QString newline = newlines[random.bounded(int(newlines.size()))];
            QStringList body;
            for (int line = 1 + random.bounded(6); line > 0; --line) {
                QString text;
                for (int i = 4 + random.bounded(60); i > 0; --i)
                    text += base64[random.bounded(int(base64.size()))];
                body.append(text);
            }
            QString block = u"-----BEGIN "_s + kind + u"-----"_s;
            if (kind.startsWith(u"PGP"))
                block += newline + prefix + u"Version: Keys 1.0"_s + newline + prefix;
            for (const QString &line : std::as_const(body))
                block += newline + prefix + line;
            const bool whole = random.bounded(2) == 0;
            const QString before = u"before: "_s + prefix;
            const QString after = newline + u"after"_s;
            QString input = before;
            if (whole) {
                input += block + newline + prefix + u"-----END "_s + kind + u"-----"_s + after;
            } else {
                const qsizetype beginLine = block.indexOf(u"-----", 5) + 5;
                input += block.first(beginLine + random.bounded(int(block.size() - beginLine) + 1));
            }
            const QString once = Diagnostics::redact(input);
            const QString where = u"\n"_s + input + u"\ngives\n"_s + once;
            for (const QString &line : std::as_const(body)) {
                for (qsizetype at = 0; at + 6 <= line.size(); ++at) {
                    const QString window = line.sliced(at, 6);
                    if (input.contains(window) && once.contains(window))
                        QFAIL(qPrintable(u"a key byte survives"_s + where));
                }
            }
            QVERIFY2(
                once == before + u"[redacted-private-key]" + (whole ? after : QString()), qPrintable(where));
            QCOMPARE(Diagnostics::redact(once), once);
        }
    }

    void redactKeepsTextAroundNonAsciiCharacters()
    {
        const QString text = QStringLiteral(u"Fehler für 😀 jane@example.com — Token: äbc");
        QCOMPARE(Diagnostics::redact(text), QStringLiteral(u"Fehler für 😀 [email] — Token: [redacted]"));
    }
};

PELORIN_TEST(tst_Redaction)
#include "tst_Redaction.moc"
