/*
 * Checks how the runner's JSON becomes RunnerCommand and CommandExecution records, and how a
 * parameter turns back into JSON, using plain byte strings and no fixture. Two helpers decode in
 * the decoder's default mode and reduce any failure to an empty optional, so a slot about bad
 * input only has to test that nothing came back. The last slot decodes with Mode::Runner, which
 * accepts shapes that the default mode refuses; a change to either mode should be checked against
 * both groups.
 */
#include "Commands/CommandRecords.h"
#include "TestRegistry.h"

#include <QRegularExpression>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// The reason for a failure is dropped on purpose of brevity, and a success is moved out of the
// decoder's result. No mode is passed, so these are the rules of the default mode.
std::optional<RunnerCommand> commandFrom(const QByteArray &text)
{
    auto command = JSONDecoder::decode<RunnerCommand>(QByteArrayView(text));
    return command ? std::optional(std::move(*command)) : std::nullopt;
}

std::optional<CommandExecution> executionFrom(const QByteArray &text)
{
    auto execution = JSONDecoder::decode<CommandExecution>(QByteArrayView(text));
    return execution ? std::optional(std::move(*execution)) : std::nullopt;
}

// Sorted keys give one fixed text for each value, so the expected results can be written as bytes.
QByteArray recordCompact(const JSONValue &value)
{
    return *value.serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted);
}

} // namespace

class tst_CommandRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A command the runner sent without its id still shows, under an id of ours it never sees.
    void commandDefaults()
    {
        const auto command = commandFrom(R"({})");
        QVERIFY(command);
        // A made id has the form of a UUID in capitals. The pattern is anchored at both ends, so
        // nothing may be added around it.
        QVERIFY(QRegularExpression(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s)
                    .match(command->id.key())
                    .hasMatch());
        QVERIFY(command->id.isMade());
        // key() is filled but identity() is empty, which is how code that needs the runner's own
        // id can tell that there is none.
        QCOMPARE(command->identity(), QString());
        QCOMPARE(command->name.wire(), u"Command"_s);
        QCOMPARE(command->category, u"general"_s);
        QVERIFY(command->slug.isEmpty() && command->instruction.isEmpty() && command->tags.isEmpty());
        QVERIFY(command->parameters.isEmpty());
        QVERIFY(!command->maxIterations && !command->completionCondition);
        QVERIFY(!command->builtin);
        // Commands count as enabled unless the JSON says otherwise, while builtin has to be stated
        // to be true.
        QVERIFY(command->enabled);
    }

    void commandFields()
    {
        // The two defaults are a number and a boolean in the JSON, yet they are kept as the texts
        // "5" and "true"; the parameter's type is what decides how they are written back.
        const auto command = commandFrom(R"({"id":"42","name":"Lint","category":"",
            "tags":["ci","web"],"parameters":[{"name":"n","default":5},{"name":"path","default":true}],
            "loopConfig":{"maxIterations":5},"maxIterations":9,"enabled":false})");
        QVERIFY(command);
        QCOMPARE(command->id, RowId::given(u"42"_s));
        QCOMPARE(command->identity(), u"42"_s);
        QCOMPARE(command->category, QString()); // an empty text stays empty
        QCOMPARE(command->tags, (QList<Outside> { Outside(u"ci"_s), Outside(u"web"_s) }));
        QCOMPARE(command->parameters.size(), 2);
        QCOMPARE(command->parameters[0].type, u"string"_s);
        QCOMPARE(command->parameters[0].defaultValue.wire(), u"5"_s);
        QCOMPARE(command->parameters[1].defaultValue.wire(), u"true"_s);
        // The 5 comes from loopConfig, although a maxIterations of 9 stands beside it at the top
        // level.
        QCOMPARE(command->maxIterations, std::optional<qint64>(5));
        QVERIFY(!command->completionCondition);
        QVERIFY(!command->enabled);
        // A top-level maxIterations makes no loop.
        QCOMPARE(commandFrom(R"({"id":"a","enabled":true,"maxIterations":3})")->maxIterations, std::nullopt);
        // Reading twice gives new parameter ids.
        QVERIFY(commandFrom(R"({"id":"a","enabled":true,"parameters":[{"name":"p"}]})")
            != commandFrom(R"({"id":"a","enabled":true,"parameters":[{"name":"p"}]})"));
    }

    // Nothing of the wrong type reads as a command: not as a default, not as a text form.
    void commandsOfTheWrongShape_data()
    {
        // In the rows that are objects, the other fields are acceptable, so a refusal can only
        // come from the field the row is named after.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("string") << QByteArray(R"("x")");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("enabled as text") << QByteArray(R"({"id":"a","enabled":"YES"})");
        QTest::newRow("id of true") << QByteArray(R"({"id":true,"enabled":true})");
        // Replies to a save are read more freely: there the editor takes the number 42 as the id
        // "42".
        QTest::newRow("id of 42") << QByteArray(R"({"id":42,"enabled":true})");
        QTest::newRow("name of true") << QByteArray(R"({"id":"a","name":true,"enabled":true})");
        QTest::newRow("tags of the wrong items")
            << QByteArray(R"({"id":"a","tags":["ci",3],"enabled":true})");
        QTest::newRow("tags as one text") << QByteArray(R"({"id":"a","tags":"ci,web","enabled":true})");
        QTest::newRow("parameters of the wrong items")
            << QByteArray(R"({"id":"a","parameters":[1,"two",null],"enabled":true})");
        QTest::newRow("parameter without a name")
            << QByteArray(R"({"id":"a","parameters":[{}],"enabled":true})");
        QTest::newRow("parameters as an object")
            << QByteArray(R"({"id":"a","parameters":{"name":"p"},"enabled":true})");
        QTest::newRow("default an object")
            << QByteArray(R"({"id":"a","parameters":[{"name":"p","default":{}}],"enabled":true})");
        QTest::newRow("loop as text")
            << QByteArray(R"({"id":"a","loopConfig":{"maxIterations":"5"},"enabled":true})");
        // The fraction is refused instead of being cut to 2.
        QTest::newRow("loop of 2.9") << QByteArray(
            R"({"id":"a","loopConfig":{"maxIterations":2.9},"enabled":true})");
        // The same array is accepted in Runner mode, as the last slot shows.
        QTest::newRow("loop an array") << QByteArray(R"({"id":"a","loopConfig":[],"enabled":true})");
    }
    void commandsOfTheWrongShape()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!commandFrom(json));
    }

    void parameterWrittenBack_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QByteArray>("expected");
        // This is the part every expected text shares. It is cut to fit sorted order: "default"
        // sorts before "description" and "type" comes last, so the rows add their own pieces on
        // either side.
        const QByteArray head = R"("description":"","name":"p","required":false,)";
        // The default is held as text and converted by type. For "number", "5" becomes the number
        // 5, while "abc" and " 5" do not read as numbers and are sent as text, so nothing the user
        // typed is lost.
        QTest::newRow("number 5") << u"number"_s << u"5"_s
                                  << R"({"default":5,)" + head + R"("type":"number"})";
        QTest::newRow("number abc") << u"number"_s << u"abc"_s
                                    << R"({"default":"abc",)" + head + R"("type":"number"})";
        QTest::newRow("number with blank")
            << u"number"_s << u" 5"_s << R"({"default":" 5",)" + head + R"("type":"number"})";
        QTest::newRow("string 5") << u"string"_s << u"5"_s
                                  << R"({"default":"5",)" + head + R"("type":"string"})";
        // A boolean does not fall back to text: "Yes" gives true and "on" gives false.
        QTest::newRow("boolean Yes") << u"boolean"_s << u"Yes"_s
                                     << R"({"default":true,)" + head + R"("type":"boolean"})";
        QTest::newRow("boolean on") << u"boolean"_s << u"on"_s
                                    << R"({"default":false,)" + head + R"("type":"boolean"})";
        // The type is compared with its case, so "Number" is not the number type and the default
        // stays text.
        QTest::newRow("Number capital")
            << u"Number"_s << u"5"_s << R"({"default":"5",)" + head + R"("type":"Number"})";
        // An empty default leaves the key out altogether, whereas the single blank in the next row
        // is a value and is sent.
        QTest::newRow("empty default") << u"number"_s << QString() << "{" + head + R"("type":"number"})";
        QTest::newRow("one blank") << u"string"_s << u" "_s
                                   << R"({"default":" ",)" + head + R"("type":"string"})";
    }
    void parameterWrittenBack()
    {
        QFETCH(QString, type);
        QFETCH(QString, defaultValue);
        QFETCH(QByteArray, expected);
        // The description and the required flag are not set, so the expected texts also pin their
        // initial values.
        RunnerCommand::Parameter parameter;
        parameter.name = Outside(u"p"_s);
        parameter.type = Outside(type);
        parameter.defaultValue = Outside(defaultValue);
        QCOMPARE(recordCompact(parameter.json()), expected);
    }

    void categoryLabels()
    {
        // Known keys have labels of their own, matched with their case: "docs" gives
        // "Documentation", but "Docs" is not found and is merely capitalised. That fallback works
        // on each part between hyphens and lowers the remaining letters, so "PERF-tuning" becomes
        // "Perf-Tuning".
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
        // commandId and status are all an execution needs; the id is made when it is absent, as
        // for commands.
        const auto bare = executionFrom(R"({"commandId":"c","status":"running"})");
        QVERIFY(bare);
        QVERIFY(bare->id.isMade() && !bare->id.key().isEmpty());
        QCOMPARE(bare->iterations, 0);
        // Parameters and result are kept as raw JSON, so an absent one is a JSON null.
        QVERIFY(bare->parameters.isNull() && bare->result.isNull());
        const auto full = executionFrom(R"({"id":"e","commandId":"c",
            "status":"done","parameters":[1,{"a":2}],"iterations":3,"maxIterations":5,
            "iterationLog":[{"iteration":1,"result":"ok","conditionMet":true},{"iteration":2}],
            "result":{"x":1},"error":"boom","startedAt":"2023-11-14T22:13:20Z"})");
        QVERIFY(full);
        QCOMPARE(full->id.wire(), u"e"_s);
        QCOMPARE(full->status, u"done"_s);
        QVERIFY(full->parameters.isArray());
        QCOMPARE(full->iterations, 3);
        QCOMPARE(full->log.size(), 2);
        QCOMPARE(full->log[0].result.wire(), u"ok"_s);
        QVERIFY(full->log[0].conditionMet);
        // The second pass does not mention conditionMet, and a missing flag must read as not met.
        QVERIFY(!full->log[1].conditionMet);
        QVERIFY(full->result.isObject()); // the execution's result is kept whole
        QCOMPARE(full->error, std::optional(Outside(u"boom"_s)));
        // The time is given in UTC, and 1700000000 seconds after the epoch is exactly
        // 2023-11-14T22:13:20Z.
        QCOMPARE(full->startedAt, std::optional(QDateTime::fromSecsSinceEpoch(qint64(1700000000), Qt::UTC)));
        // The first two lack one of the two required keys and the rest have a value of the wrong
        // type. In the last one a pass has an object as its result, which is refused here although
        // the execution's own result may be an object. On failure the message is the JSON that was
        // wrongly accepted.
        for (const char *bad : { R"({"status":"running"})", R"({"commandId":"c"})",
                 R"({"commandId":"c","status":5})", R"({"commandId":true,"status":"done"})",
                 R"({"commandId":"c","status":"done","iterations":"3"})",
                 R"({"commandId":"c","status":"done","iterationLog":[7]})",
                 R"({"commandId":"c","status":"done","iterationLog":[{"iteration":1,"result":{"x":1}}]})" })
            QVERIFY2(!executionFrom(bad), bad);
    }

    // As the runner writes them: a loop setting that is no object is no loop, and a pass that is no
    // object, or whose result is no text, reads as a pass of its defaults.
    void runnersLoopsAndPasses()
    {
        // The decoder is called directly because the helpers above offer no way to choose a mode.
        const auto command = JSONDecoder::decode<RunnerCommand>(
            QByteArrayView(R"({"id":"a","loopConfig":[],"enabled":true})"), JSONDecoder::Mode::Runner);
        QVERIFY(command);
        QCOMPARE(command->maxIterations, std::nullopt);
        const auto execution = JSONDecoder::decode<CommandExecution>(
            QByteArrayView(
                R"({"commandId":"c","status":"done","iterationLog":[7,{"iteration":2,"result":{"x":1}}]})"),
            JSONDecoder::Mode::Runner);
        QVERIFY(execution);
        // Both entries must keep their places: the 7 becomes a pass with iteration 0, and the
        // second loses only its result while its number 2 is kept.
        QCOMPARE(execution->log.size(), 2);
        QCOMPARE(execution->log[0].iteration, 0);
        QCOMPARE(execution->log[1].iteration, 2);
        QCOMPARE(execution->log[1].result.wire(), QString());
    }
};

PELORIN_TEST(tst_CommandRecords)
#include "tst_CommandRecords.moc"
