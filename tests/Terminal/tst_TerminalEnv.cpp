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
                                                  << "Run Claude Code in this tab (2.0.1)";
        QTest::newRow("installed without a version")
            << QByteArray(R"({"claude":{"installed":true}})") << "/bin/zsh" << true << "-" << false
            << "Run Claude Code in this tab";
        QTest::newRow("YES in capitals and the number 1 are true")
            << QByteArray(R"({"claude":{"installed":"YES"},"npm":{"installed":1}})") << "/bin/zsh" << true
            << "-" << true << "Run Claude Code in this tab";
        QTest::newRow("no, 0 and null are false")
            << QByteArray(R"({"claude":{"installed":"no"},"npm":{"installed":0}})") << "/bin/zsh" << false
            << "-" << false << "Run Claude Code in this tab";
        QTest::newRow("null installed") << QByteArray(R"({"claude":{"installed":null}})") << "/bin/zsh"
                                        << false << "-" << false << "Run Claude Code in this tab";
        QTest::newRow("members that are no objects")
            << QByteArray(R"({"shell":5,"claude":true,"npm":"yes"})") << "5" << false << "-" << false
            << "Run Claude Code in this tab";
        QTest::newRow("a reply that is no object") << QByteArray(R"([{"shell":"/bin/sh"}])") << "/bin/zsh"
                                                   << false << "-" << false << "Run Claude Code in this tab";
    }

    void probeReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, shell);
        QFETCH(bool, claude);
        QFETCH(QString, version);
        QFETCH(bool, npm);
        QFETCH(QString, help);
        const TerminalEnvInfo env(JSONValue::parse(reply).value());
        QCOMPARE(env.shell, shell);
        QCOMPARE(env.claudeInstalled, claude);
        QCOMPARE(env.claudeVersion, version == u"-" ? std::nullopt : std::optional<QString>(version));
        QCOMPARE(env.npmInstalled, npm);
        QCOMPARE(TerminalPageModel::launchHelp(env), help);
    }
};

PELORIN_TEST(tst_TerminalEnv)
#include "tst_TerminalEnv.moc"
