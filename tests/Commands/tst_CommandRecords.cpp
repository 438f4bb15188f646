#include "Commands/CommandRecords.h"
#include "TestRegistry.h"

#include <QRegularExpression>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

JSONValue recordJSON(const QByteArray &text)
{
    return *JSONValue::parse(text);
}

QByteArray recordCompact(const JSONValue &value)
{
    return *value.serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted);
}

} // namespace

class tst_CommandRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandDefaults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("string") << QByteArray(R"("x")");
        QTest::newRow("number") << QByteArray("4");
        QTest::newRow("null") << QByteArray("null");
    }
    void commandDefaults()
    {
        QFETCH(QByteArray, json);
        const RunnerCommand command = RunnerCommand::fromJSON(recordJSON(json));
        QVERIFY(QRegularExpression(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s)
                    .match(command.id)
                    .hasMatch());
        QCOMPARE(command.name, u"Command"_s);
        QCOMPARE(command.category, u"general"_s);
        QVERIFY(command.slug.isEmpty() && command.instruction.isEmpty() && command.tags.isEmpty());
        QVERIFY(command.parameters.isEmpty());
        QVERIFY(!command.maxIterations && !command.completionCondition);
        QVERIFY(!command.builtin);
        QVERIFY(command.enabled);
    }

    void commandFields()
    {
        const RunnerCommand command
            = RunnerCommand::fromJSON(recordJSON(R"({"id":42,"name":true,"category":"",
            "tags":["ci",3,true,{"x":1},null],"parameters":[5,{"name":"path","default":5}],
            "loopConfig":{"maxIterations":"5"},"maxIterations":9,"enabled":"YES"})"));
        QCOMPARE(command.id, u"42"_s);
        QCOMPARE(command.name, u"true"_s);
        QCOMPARE(command.category, QString()); // an empty text stays empty
        QCOMPARE(command.tags, (QStringList { u"ci"_s, u"3"_s, u"true"_s }));
        QCOMPARE(command.parameters.size(), 2);
        QCOMPARE(command.parameters[0].name, QString());
        QCOMPARE(command.parameters[0].type, u"string"_s);
        QCOMPARE(command.parameters[1].defaultValue, u"5"_s);
        QCOMPARE(command.maxIterations, std::optional<qint64>(5));
        QVERIFY(!command.completionCondition);
        QVERIFY(command.enabled);
        // Reading twice gives new parameter ids.
        QVERIFY(RunnerCommand::fromJSON(recordJSON(R"({"id":"a","parameters":[{}]})"))
            != RunnerCommand::fromJSON(recordJSON(R"({"id":"a","parameters":[{}]})")));
    }

    void enabledAndLoop_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<std::optional<qint64>>("maxIterations");
        QTest::newRow("enabled null") << QByteArray(R"({"enabled":null})") << true << std::optional<qint64>();
        QTest::newRow("enabled object") << QByteArray(R"({"enabled":{}})") << true << std::optional<qint64>();
        QTest::newRow("enabled 0") << QByteArray(R"({"enabled":0})") << false << std::optional<qint64>();
        QTest::newRow("enabled off") << QByteArray(R"({"enabled":"off"})") << false
                                     << std::optional<qint64>();
        QTest::newRow("loop 2.9") << QByteArray(R"({"loopConfig":{"maxIterations":2.9}})") << true
                                  << std::optional<qint64>(2);
        QTest::newRow("loop text") << QByteArray(R"({"loopConfig":{"maxIterations":"many"}})") << true
                                   << std::optional<qint64>();
        QTest::newRow("loop array") << QByteArray(R"({"loopConfig":[{"maxIterations":3}]})") << true
                                    << std::optional<qint64>();
        QTest::newRow("loop empty") << QByteArray(R"({"loopConfig":{}})") << true << std::optional<qint64>();
    }
    void enabledAndLoop()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, enabled);
        QFETCH(std::optional<qint64>, maxIterations);
        const RunnerCommand command = RunnerCommand::fromJSON(recordJSON(json));
        QCOMPARE(command.enabled, enabled);
        QCOMPARE(command.maxIterations, maxIterations);
    }

    void parameterWrittenBack_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray head = R"("description":"","name":"p","required":false,)";
        QTest::newRow("number 5") << u"number"_s << u"5"_s
                                  << R"({"default":5,)" + head + R"("type":"number"})";
        QTest::newRow("number abc") << u"number"_s << u"abc"_s
                                    << R"({"default":"abc",)" + head + R"("type":"number"})";
        QTest::newRow("number with blank")
            << u"number"_s << u" 5"_s << R"({"default":" 5",)" + head + R"("type":"number"})";
        QTest::newRow("string 5") << u"string"_s << u"5"_s
                                  << R"({"default":"5",)" + head + R"("type":"string"})";
        QTest::newRow("boolean Yes") << u"boolean"_s << u"Yes"_s
                                     << R"({"default":true,)" + head + R"("type":"boolean"})";
        QTest::newRow("boolean on") << u"boolean"_s << u"on"_s
                                    << R"({"default":false,)" + head + R"("type":"boolean"})";
        QTest::newRow("Number capital")
            << u"Number"_s << u"5"_s << R"({"default":"5",)" + head + R"("type":"Number"})";
        QTest::newRow("empty default") << u"number"_s << QString() << "{" + head + R"("type":"number"})";
        QTest::newRow("one blank") << u"string"_s << u" "_s
                                   << R"({"default":" ",)" + head + R"("type":"string"})";
    }
    void parameterWrittenBack()
    {
        QFETCH(QString, type);
        QFETCH(QString, defaultValue);
        QFETCH(QByteArray, expected);
        RunnerCommand::Parameter parameter;
        parameter.name = u"p"_s;
        parameter.type = type;
        parameter.defaultValue = defaultValue;
        QCOMPARE(recordCompact(parameter.json()), expected);
    }

    void categoryLabels()
    {
        QCOMPARE(RunnerCommand::categoryLabel(u"docs"_s), u"Documentation"_s);
        QCOMPARE(RunnerCommand::categoryLabel(u"a11y"_s), u"Accessibility"_s);
        QCOMPARE(RunnerCommand::categoryLabel(u"Docs"_s), u"Docs"_s);
        QCOMPARE(RunnerCommand::categoryLabel(u"review"_s), u"Review"_s);
        QCOMPARE(RunnerCommand::categoryLabel(u"PERF-tuning"_s), u"Perf-Tuning"_s);
        QCOMPARE(RunnerCommand::categoryLabel(QString()), QString());
        QCOMPARE(RunnerCommand::categories().size(), 8);
    }

    void executions()
    {
        const CommandExecution bare = CommandExecution::fromJSON(recordJSON("{}"));
        QCOMPARE(bare.status, u"running"_s);
        QCOMPARE(bare.iterations, 0);
        QVERIFY(bare.parameters.isNull() && bare.result.isNull());
        const CommandExecution full = CommandExecution::fromJSON(recordJSON(R"({"id":"e","commandId":"c",
            "status":"","parameters":[1,{"a":2}],"iterations":"3","maxIterations":5,
            "iterationLog":[{"iteration":1,"result":{"x":1},"conditionMet":"yes"},7],
            "result":{"x":1},"error":"boom","startedAt":1700000000})"));
        QCOMPARE(full.status, QString());
        QVERIFY(full.parameters.isArray());
        QCOMPARE(full.iterations, 3);
        QCOMPARE(full.log.size(), 2);
        QCOMPARE(full.log[0].result, QString()); // a pass's result is text only
        QVERIFY(full.log[0].conditionMet);
        QCOMPARE(full.log[1].iteration, 0);
        QVERIFY(full.result.isObject()); // the execution's result is kept whole
        QCOMPARE(full.error, std::optional(u"boom"_s));
        QCOMPARE(full.startedAt, std::optional(QDateTime::fromSecsSinceEpoch(qint64(1700000000), Qt::UTC)));
    }
};

PELORIN_TEST(tst_CommandRecords)
#include "tst_CommandRecords.moc"
