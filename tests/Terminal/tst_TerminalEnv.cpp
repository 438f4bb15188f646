#include "Terminal/TerminalEnvInfo.h"
#include "Terminal/TerminalPageModel.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;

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

        QTest::newRow("installed with a version") << QByteArray(
            R"({"shell":"/bin/bash","claude":{"installed":true,"version":"2.0.1"},"npm":{"installed":true}})")
                                                  << "/bin/bash" << true << "2.0.1" << true
                                                  << "Run Claude Code in this tab (\u20682.0.1\u2069)";
        QTest::newRow("installed without a version, no shell")
            << QByteArray(R"({"claude":{"installed":true},"npm":{"installed":false}})") << "/bin/zsh" << true
            << "-" << false << "Run Claude Code in this tab";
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
        const auto decoded = JSONDecoder::decode<TerminalEnvInfo>(JSONValue::parse(reply).value());
        QVERIFY(decoded);
        const TerminalEnvInfo &env = *decoded;
        QCOMPARE(env.shell, shell);
        QCOMPARE(env.claudeInstalled, claude);
        QCOMPARE(env.claudeVersion, version == u"-" ? std::nullopt : std::optional(Outside(version)));
        QCOMPARE(env.npmInstalled, npm);
        QCOMPARE(TerminalPageModel::launchHelp(env), help);
    }

    // The page acts on whether each tool is there: a reply that doesn't say is no environment without
    // the tools.
    void probeRepliesOfTheWrongShapeDontDecode_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("no npm") << QByteArray(R"({"claude":{"installed":true}})");
        QTest::newRow("installed as text")
            << QByteArray(R"({"claude":{"installed":"YES"},"npm":{"installed":1}})");
        QTest::newRow("installed null")
            << QByteArray(R"({"claude":{"installed":null},"npm":{"installed":false}})");
        QTest::newRow("members that are no objects")
            << QByteArray(R"({"shell":"/bin/sh","claude":true,"npm":"yes"})");
        QTest::newRow("a shell of a number")
            << QByteArray(R"({"shell":5,"claude":{"installed":true},"npm":{"installed":true}})");
        QTest::newRow("a reply that is no object") << QByteArray(R"([{"shell":"/bin/sh"}])");
    }
    void probeRepliesOfTheWrongShapeDontDecode()
    {
        QFETCH(QByteArray, reply);
        QVERIFY(!JSONDecoder::decode<TerminalEnvInfo>(
            JSONValue::parse(reply).value(), JSONDecoder::Mode::Runner));
    }
};

PELORIN_TEST(tst_TerminalEnv)
#include "tst_TerminalEnv.moc"
