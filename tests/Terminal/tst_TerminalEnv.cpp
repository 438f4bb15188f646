/*
 * Checks how the runner's reply about its shell and tools is decoded, and the help text made from
 * the result. The first table uses the decoder's default mode on well-formed replies, the second
 * its runner mode on looser ones. Where the reply names no shell, both expect /bin/zsh. A reply
 * that is not an object must fail to decode, which keeps a bad answer apart from a good one that
 * lists no tools.
 */
#include "Terminal/TerminalEnvInfo.h"
#include "Terminal/TerminalPageModel.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

class tst_TerminalEnv : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void probeReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shell");
        QTest::addColumn<bool>("claude");
        QTest::addColumn<QString>("version"); // "-" for none
        QTest::addColumn<bool>("npm");
        QTest::addColumn<QString>("help");

        // In the help, the version stands between U+2068 and U+2069, which isolate its text
        // direction from the sentence around it.
        QTest::newRow("installed with a version") << QByteArray(
            R"({"shell":"/bin/bash","claude":{"installed":true,"version":"2.0.1"},"npm":{"installed":true}})")
                                                  << "/bin/bash" << true << "2.0.1" << true
                                                  << "Run Claude Code in this tab (\u20682.0.1\u2069)";
        // Without a version the help drops the parentheses too.
        QTest::newRow("installed without a version, no shell")
            << QByteArray(R"({"claude":{"installed":true},"npm":{"installed":false}})") << "/bin/zsh" << true
            << "-" << false << "Run Claude Code in this tab";
        // The help is the same as in the row above: a tool that is not installed does not change
        // it.
        QTest::newRow("neither") << QByteArray(R"({"claude":{"installed":false},"npm":{"installed":false}})")
                                 << "/bin/zsh" << false << "-" << false << "Run Claude Code in this tab";
    }

    void probeReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, shell);
        QFETCH(bool, claude);
        QFETCH(QString, version);
        QFETCH(bool, npm);
        QFETCH(QString, help);
        // The rows are all valid JSON, so the parse result is taken without a check; the decoding
        // is what is tested.
        const auto decoded = JSONDecoder::decode<TerminalEnvInfo>(JSONValue::parse(reply).value());
        QVERIFY(decoded);
        const TerminalEnvInfo &env = *decoded;
        QCOMPARE(env.shell, shell);
        QCOMPARE(env.claudeInstalled, claude);
        // The text column cannot hold an absent value, so the "-" of the table is turned into one
        // here.
        QCOMPARE(env.claudeVersion, version == u"-" ? std::nullopt : std::optional(Outside(version)));
        QCOMPARE(env.npmInstalled, npm);
        QCOMPARE(TerminalPageModel::launchHelp(env), help);
    }

    // The runner's forms of the probe: a boolean as a word or a number, a tool left out or of
    // another shape as not installed, a shell of a number as its text.
    void probeRepliesInTheRunnersForms_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shell");
        QTest::addColumn<bool>("claude");
        QTest::addColumn<bool>("npm");
        // An object with no members still decodes, with each field at its fallback.
        QTest::newRow("empty object") << QByteArray("{}") << u"/bin/zsh"_s << false << false;
        QTest::newRow("no npm") << QByteArray(R"({"claude":{"installed":true}})") << u"/bin/zsh"_s << true
                                << false;
        // Capitals do not matter here: "YES" counts as true, and so does the number 1.
        QTest::newRow("installed as text and number")
            << QByteArray(R"({"claude":{"installed":"YES"},"npm":{"installed":1}})") << u"/bin/zsh"_s << true
            << true;
        QTest::newRow("installed as no, 0 and null")
            << QByteArray(R"({"claude":{"installed":"no"},"npm":{"installed":0}})") << u"/bin/zsh"_s << false
            << false;
        // A null is read as not installed and does not make the whole reply fail.
        QTest::newRow("installed null")
            << QByteArray(R"({"claude":{"installed":null},"npm":{"installed":true}})") << u"/bin/zsh"_s
            << false << true;
        // A bare true in place of the object does not count as installed, although it would inside
        // "installed". The shell beside it is still read.
        QTest::newRow("members that are no objects")
            << QByteArray(R"({"shell":"/bin/sh","claude":true,"npm":"yes"})") << u"/bin/sh"_s << false
            << false;
        // The number becomes the text "5" and does not fall back to /bin/zsh.
        QTest::newRow("a shell of a number")
            << QByteArray(R"({"shell":5,"claude":{"installed":true},"npm":{"installed":true}})") << u"5"_s
            << true << true;
    }
    void probeRepliesInTheRunnersForms()
    {
        QFETCH(QByteArray, reply);
        // The mode is what admits these forms, so it has to be passed explicitly.
        const auto env = JSONDecoder::decode<TerminalEnvInfo>(
            JSONValue::parse(reply).value(), JSONDecoder::Mode::Runner);
        QVERIFY(env);
        // QTEST looks up the expected value in the named column itself, so these three need no
        // QFETCH.
        QTEST(env->shell, "shell");
        QTEST(env->claudeInstalled, "claude");
        QTEST(env->npmInstalled, "npm");
    }

    // A reply that is no object is no environment: it is said, never read as one without the tools.
    void probeReplyOfNoObjectDoesntDecode()
    {
        // The array wraps an object that has a shell, so this also shows that the decoder does not
        // reach inside for it. The second reply is a bare string.
        for (const char *reply : { R"([{"shell":"/bin/sh"}])", R"("walk")" })
            QVERIFY2(!JSONDecoder::decode<TerminalEnvInfo>(
                         JSONValue::parse(reply).value(), JSONDecoder::Mode::Runner),
                reply);
    }
};

PELORIN_TEST(tst_TerminalEnv)
#include "tst_TerminalEnv.moc"
