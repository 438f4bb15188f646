/*
 * Checks how workflow library items, schedules, versions, runs and run events are read from JSON
 * text. Bodies become a JSON value through json() and then go either to JSONDecoder, in its strict
 * default mode or in Runner mode, or to a record's own factory such as WorkflowItem::fromFile. The
 * two modes differ on purpose: strict decoding refuses a run whose status is a number, while
 * Runner mode turns it into text. A slot named with _data fills the table that its partner reads
 * one row at a time through QFETCH or QTEST. The slots share no state, so they can run in any
 * order.
 */
#include "JsonFixture.h"
#include "Shared/JSONDecoder.h"
#include "TestRegistry.h"
#include "Workflows/LibraryRecords.h"
#include "Workflows/RunRecords.h"
#include "Workflows/WorkflowEvents.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;

namespace {

using Test::json;

// A record as the runner writes it.
template<class T> auto runner(const char *body)
{
    // Runner mode is the lenient reading: it takes numbers from text and text from numbers, and
    // puts defaults in place of most missing members. A refused record comes back empty, so a
    // result must be tested before it is read.
    return JSONDecoder::decode<T>(json(body), JSONDecoder::Mode::Runner);
}

// ISODateWithMs keeps the fraction, so a time ending in 00.250Z stays 250 ms past the second. The
// result is put in UTC to match what the records hold.
QDateTime utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC();
}

} // namespace

class tst_WorkflowRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The cells must match the column types exactly, which is why the counts are written as
    // qint64(0): a plain 0 is an int, and Qt Test stops on the mismatch.
    void fileItemsFallBackToTheFileName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("stepCount");
        QTest::newRow("neither id nor name") << "daily-report.json" << QByteArray("{}") << "daily-report"
                                             << "daily-report" << qint64(0);
        // An id written as a number is taken as its text, so 42 becomes "42" and the file name
        // isn't used.
        QTest::newRow("number id") << "x.json" << QByteArray(R"({"id":42,"name":"N"})") << "42"
                                   << "N" << qint64(0);
        // Only a missing id falls back to the file name. An empty one counts as given, and the
        // name then still comes from the file, not from the id.
        QTest::newRow("empty id is kept") << "x.json" << QByteArray(R"({"id":""})") << ""
                                          << "x" << qint64(0);
        QTest::newRow("only the last extension goes") << "backup.old.json" << QByteArray("{}") << "backup.old"
                                                      << "backup.old" << qint64(0);
        // Three entries stand directly in steps; the two inside thenSteps aren't counted, so the
        // result is 3 and not 5.
        QTest::newRow("top-level steps only")
            << "w.json" << QByteArray(R"({"steps":[{},{"thenSteps":[{},{}]},{}]})") << "w"
            << "w" << qint64(3);
        // Steps must be a list to be counted: an object with one member gives 0, not 1.
        QTest::newRow("steps as an object") << "w.json" << QByteArray(R"({"steps":{"a":1}})") << "w"
                                            << "w" << qint64(0);
        // A document that is a list still gives an item. The id inside its first element isn't
        // looked at, so id and name both come from the file name.
        QTest::newRow("not an object") << "w.json" << QByteArray(R"([{"id":"x"}])") << "w"
                                       << "w" << qint64(0);
    }
    void fileItemsFallBackToTheFileName()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, document);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(qint64, stepCount);
        // The document is handed over beside the URL, so the path needn't exist. Only the
        // modification time depends on the file itself.
        const QUrl url = QUrl::fromLocalFile(u"/nowhere/" + file);
        const WorkflowItem item = WorkflowItem::fromFile(url, json(document));
        QCOMPARE(item.id, id);
        QCOMPARE(item.name.wire(), name);
        // A file item has a known count even when it is 0. That differs from a registry item,
        // whose count is nullopt.
        QCOMPARE(item.stepCount, std::optional(stepCount));
        QCOMPARE(item.stepSortKey(), stepCount);
        QCOMPARE(item.source, WorkflowItem::Source::File);
        QCOMPARE(item.fileURL, std::optional(url));
        QCOMPARE(item.updatedAt, std::nullopt); // no such file
        // The document is kept whole as it was given, even where it is a list and none of its
        // fields could be read.
        QCOMPARE(item.json, std::optional(json(document)));
        QCOMPARE(item.sourceLabel(), "Library");
    }

    void fileItemReadsFieldsAndTheModificationTime()
    {
        // The folder is deleted when this object goes out of scope, so it has to live until
        // fromFile has looked at the file.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath("w.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QDateTime modified = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
        // setFileTime works only on an open file. ReadWrite opens it without truncating, and
        // nothing is written afterwards, so the time that was set survives the close.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
        // The document mixes usable and unusable entries: four tags of which the null drops out,
        // and four inputs of which the bare string and the one with a null name drop out. Its own
        // updatedAt is set to another year, so that it can't pass for the file's time.
        const JSONValue document = json(
            R"({"id":"w","description":"d","tags":["b","a",3,null],"projectId":"p",)"
            R"("updatedAt":"2020-01-01T00:00:00Z","inputs":[)"
            R"({"name":"x","type":"number","required":"Yes","default":5,"constraints":{"enumValues":["a",1,true,null]}},)"
            R"("string",)"
            R"({"name":null},)"
            R"({"name":"y","required":"no","constraints":["a"]}]})");
        const WorkflowItem item = WorkflowItem::fromFile(QUrl::fromLocalFile(file.fileName()), document);
        QCOMPARE(item.updatedAt, std::optional(modified)); // the file's, not the document's
        QCOMPARE(item.description, std::optional(Outside(QStringLiteral("d"))));
        // Tags keep the document's order, "b" before "a", and aren't sorted. The number 3 becomes
        // "3".
        QCOMPARE(item.tags,
            QList<Outside>({ Outside(QStringLiteral("b")), Outside(QStringLiteral("a")),
                Outside(QStringLiteral("3")) }));
        QCOMPARE(item.projectId, std::optional<QString>("p"));
        // The size is checked before the at() calls below, since QCOMPARE leaves the slot on
        // failure and at() mustn't be given an index outside the list.
        QCOMPARE(item.inputs.size(), 2);
        const WorkflowInput &x = item.inputs.at(0);
        QCOMPARE(x.name.wire(), "x");
        QCOMPARE(x.type.wire(), "number");
        // The flag was the text "Yes", which counts as true whatever its capitals.
        QVERIFY(x.required);
        QCOMPARE(x.defaultValue.wire(), "5");
        // Allowed values are held as text whatever their JSON kind: 1 becomes "1" and true becomes
        // "true", while null is left out.
        QCOMPARE(x.enumValues,
            QList<Outside>({ Outside(QStringLiteral("a")), Outside(QStringLiteral("1")),
                Outside(QStringLiteral("true")) }));
        // This input shows the defaults: without a type it is "string", without a default value it
        // holds empty text, and constraints given as a list instead of an object yield no allowed
        // values.
        const WorkflowInput &y = item.inputs.at(1);
        QCOMPARE(y.type.wire(), "string");
        QVERIFY(!y.required);
        QVERIFY(y.enumValues.isEmpty());
        QCOMPARE(y.defaultValue.wire(), "");
        QVERIFY(!item.hasSchedule && !item.scheduleEnabled);
        // A copy must hash like its source, or hashed containers couldn't find an equal item
        // again.
        QCOMPARE(qHash(item), qHash(WorkflowItem(item)));
    }

    void inputsRequiredFlag()
    {
        // Numbers count as true when they aren't 0, so 2 is required. Of the texts here "Yes" and
        // "1" are true and "no" is false. Null and a list are false, even a list holding true.
        const std::pair<const char *, bool> cases[]
            = { { R"("Yes")", true }, { "true", true }, { "2", true }, { R"("no")", false }, { "0", false },
                  { "null", false }, { R"("1")", true }, { "[true]", false } };
        for (const auto &[value, required] : cases) {
            const auto input
                = WorkflowInput::fromJSON(json(QByteArray(R"({"name":"n","required":)") + value + "}"));
            QVERIFY(input);
            // The value is passed as the message, so a failure inside the loop tells which case it
            // was.
            QVERIFY2(input->required == required, value);
        }
        // An input needs a name that can be read as text. Empty text will do, but an object won't,
        // and neither will an input that isn't an object itself.
        QCOMPARE(WorkflowInput::fromJSON(json(R"({"name":""})"))->name.wire(), "");
        QVERIFY(!WorkflowInput::fromJSON(json(R"({"name":{}})")));
        QVERIFY(!WorkflowInput::fromJSON(json(R"("name")")));
    }

    void registryItems()
    {
        // The steps member is there to show that a definition's steps aren't counted: the item
        // made from it below still has no step count.
        const auto named = JSONDecoder::decode<WFDefinition>(json(
            R"({"workflowId":"w1","workflowName":"One","updatedAt":"2023-11-14T22:13:20Z","steps":[1]})"));
        QVERIFY(named);
        const WorkflowItem item = WorkflowItem::fromRegistry(*named);
        QCOMPARE(item.id, "w1");
        QCOMPARE(item.name.wire(), "One");
        QCOMPARE(item.updatedAt, std::optional(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)));
        QCOMPARE(item.stepCount, std::nullopt);
        // An unknown count sorts as -1, which keeps it apart from a workflow known to have 0 steps
        // and places it below.
        QCOMPARE(item.stepSortKey(), -1);
        QCOMPARE(item.json, std::nullopt);
        QCOMPARE(item.sourceLabel(), "Runner registry");
        QVERIFY(item.tags.isEmpty());
        QCOMPARE(item.updatedSortKey(), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));

        // Without a name the item shows its id, so "w2" serves as both.
        const WorkflowItem bare = WorkflowItem::fromRegistry(
            WFDefinition { Outside(QStringLiteral("w2")), std::nullopt, std::nullopt });
        QCOMPARE(bare.name.wire(), "w2");
        // A missing date sorts before the epoch, and so before any item dated 1970 or later.
        QVERIFY(bare.updatedSortKey() < QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
        QCOMPARE(
            WorkflowItem::sourceNamed(u"Runner registry"), std::optional(WorkflowItem::Source::Registry));
        // The match is exact, capitals included: the label is "Library", so "library" finds no
        // source.
        QCOMPARE(WorkflowItem::sourceNamed(u"library"), std::nullopt);
        // A definition names its workflow: without one it isn't one, as opening it would fetch an id
        // of ours. Its other members read in the runner's forms.
        for (const char *body : { "{}", R"({"workflowId":true})", R"({"workflowId":""})" })
            QVERIFY2(!runner<WFDefinition>(body), body);
        // In Runner mode the id 5 and the name 7 become text, and a bare number is read as seconds
        // since the epoch, giving the same moment as the ISO text above.
        const auto loose
            = runner<WFDefinition>(R"({"workflowId":5,"workflowName":7,"updatedAt":1700000000})");
        QVERIFY(loose);
        const WorkflowItem looseItem = WorkflowItem::fromRegistry(*loose);
        QCOMPARE(looseItem.id, "5");
        QCOMPARE(looseItem.name.wire(), "7");
        QCOMPARE(looseItem.updatedAt, std::optional(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)));
    }

    void projectsSchedulesAndVersions()
    {
        const auto project = JSONDecoder::decode<WFProject>(json(R"({"id":"p1","name":"Ops"})"));
        QVERIFY(project);
        // An id that came with the record is marked as given, which sets it apart from a made key
        // even if the two texts were alike.
        QCOMPARE(project->id, RowId::given(QStringLiteral("p1")));
        QCOMPARE(project->description, std::nullopt);
        // Without an id, a project shows under a key of ours that nothing sends.
        const auto keyed = JSONDecoder::decode<WFProject>(json(R"({"name":"Ops"})"));
        QVERIFY(keyed);
        // The made key is there to tell rows apart, while wire() stays empty because there is no
        // id to send.
        QCOMPARE(keyed->id.key().size(), 36);
        QVERIFY(keyed->id.isMade() && keyed->id.wire().isEmpty());
        // A made key stands in only for a missing id. One that is present but unusable, a boolean
        // or empty text, fails the project even in Runner mode.
        for (const char *body : { R"({"id":true,"name":"Ops"})", R"({"id":"","name":"Ops"})" })
            QVERIFY2(!runner<WFProject>(body), body);
        // A project without a name is "Project".
        const auto unnamed = runner<WFProject>(R"({"id":"p1"})");
        QVERIFY(unnamed);
        QCOMPARE(unnamed->name.wire(), "Project");

        const auto schedule = JSONDecoder::decode<WFSchedule>(json(
            R"({"workflowId":"w","cronExpr":"0 9 * * *","enabled":true,"lastRunAt":"2023-11-14T22:13:20Z",)"
            R"("nextRunAt":"2024-05-01T08:00:00.250Z","workflowJson":{"id":"w"}})"));
        QVERIFY(schedule);
        // Without a workflowName the schedule shows its workflow's id.
        QCOMPARE(schedule->workflowName.wire(), "w");
        QCOMPARE(schedule->timezone.wire(), "UTC");
        QVERIFY(schedule->enabled);
        QCOMPARE(schedule->lastRunAt, std::optional(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)));
        // The quarter second must survive decoding, which comparing whole seconds would not show.
        QCOMPARE(schedule->nextRunAt, std::optional(utc("2024-05-01T08:00:00.250Z")));
        QCOMPARE(schedule->workflowJson, json(R"({"id":"w"})"));
        const auto bare
            = JSONDecoder::decode<WFSchedule>(json(R"({"workflowId":"w","cronExpr":"x","enabled":false})"));
        QVERIFY(bare);
        // A missing document reads as JSON null, the value of a default JSONValue, and the
        // schedule still decodes.
        QCOMPARE(bare->workflowJson, JSONValue());
        // A schedule that has never run sorts with the distant past, so sorting needs no special
        // case for the missing date.
        QCOMPARE(bare->lastRunSortKey(), wfDistantPast());
        // The list acts on a schedule by its workflow's id: one without it, or of another kind, isn't one.
        for (const char *body :
            { R"({"cronExpr":"0 9 * * *"})", R"({"workflowId":true})", R"({"workflowId":""})" })
            QVERIFY2(!runner<WFSchedule>(body), body);
        // Without an expression it has none, without a switch it is off, without a time zone it runs
        // in UTC; its switch reads as the runner writes it.
        const auto unset = runner<WFSchedule>(R"({"workflowId":"w","timezone":5})");
        QVERIFY(unset);
        QVERIFY(unset->cronExpr.isEmpty());
        QVERIFY(!unset->enabled);
        // Only a missing time zone becomes UTC. One that is present is kept as its text, so 5
        // reads as "5" although it names no zone.
        QCOMPARE(unset->timezone.wire(), "5");
        QCOMPARE(runner<WFSchedule>(R"({"workflowId":"w"})")->timezone.wire(), "UTC");
        // "YES" switches a schedule on in any capitals, as do true and 1, but "on" is not among
        // the words accepted and leaves it off.
        for (const auto &[enabled, on] : QList<std::pair<const char *, bool>> { { R"("YES")", true },
                 { "true", true }, { "1", true }, { R"("on")", false }, { "0", false } }) {
            const QByteArray body
                = QByteArray(R"({"workflowId":"w","cronExpr":"x","enabled":)") + enabled + '}';
            QCOMPARE(runner<WFSchedule>(body.constData())->enabled, on);
        }
        // Entries that aren't objects fail the whole list; they aren't dropped to leave an empty
        // one.
        QVERIFY(!JSONDecoder::decode<QList<WFSchedule>>(json(R"([1,"two",null])")));

        const auto seven = JSONDecoder::decode<WFVersion>(json(R"({"version":7,"workflowJson":{}})"));
        QVERIFY(seven);
        QCOMPARE(seven->id, 7);
        // With both numbers present each keeps its own: the id is 3 and the version 9, so the
        // version number is only a fallback for the id. The document may be any JSON value, here a
        // list.
        const auto labelled
            = JSONDecoder::decode<WFVersion>(json(R"({"id":3,"version":9,"label":"v","workflowJson":[1]})"));
        QVERIFY(labelled);
        QCOMPARE(labelled->id, 3);
        QCOMPARE(labelled->label, std::optional(Outside(QStringLiteral("v"))));
        QCOMPARE(labelled->workflow, json("[1]"));
        // Without an id a version is named by its number, without either it is 0; without a document
        // it holds null (which a restore hands on as it stands).
        const auto bareVersion = runner<WFVersion>("{}");
        QVERIFY(bareVersion);
        QCOMPARE(bareVersion->id, 0);
        QCOMPARE(bareVersion->version, 0);
        QCOMPARE(bareVersion->workflow, JSONValue());
        // Numbers are read from text and lose their fraction, so "7.9" gives version 7 and not 8.
        const auto textual = runner<WFVersion>(R"({"id":"3","version":"7.9"})");
        QVERIFY(textual);
        QCOMPARE(textual->id, 3);
        QCOMPARE(textual->version, 7);
        QCOMPARE(runner<WFVersion>(R"({"version":"7"})")->id, 7);
    }

    void runProgress_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QString>("progress");
        // A row holds only some members of a run object; the test puts the id and names before
        // them and adds the closing brace. With a total of 0 there is nothing to measure against,
        // so a dash is shown even for a completed run.
        QTest::newRow("no steps") << QByteArray(R"("status":"completed","totalSteps":0,"currentStepIndex":3)")
                                  << "—";
        QTest::newRow("negative total") << QByteArray(R"("status":"running","totalSteps":-2)") << "—";
        // A completed run shows its total on both sides, 4/4, although its step index stopped at
        // 1.
        QTest::newRow("completed shows the total")
            << QByteArray(R"("status":"completed","totalSteps":4,"currentStepIndex":1)") << "4/4";
        // "Completed" isn't the status "completed", so the step index counts and the label is 1/4.
        QTest::newRow("status is case-sensitive")
            << QByteArray(R"("status":"Completed","totalSteps":4,"currentStepIndex":1)") << "1/4";
        QTest::newRow("no step index") << QByteArray(R"("status":"running","totalSteps":6)") << "0/6";
        // The index is capped at the total, so 9 of 6 shows as 6/6.
        QTest::newRow("index beyond the total")
            << QByteArray(R"("status":"running","totalSteps":6,"currentStepIndex":9)") << "6/6";
    }
    void runProgress()
    {
        QFETCH(QByteArray, run);
        QFETCH(QString, progress);
        // This decodes in strict mode, so the three members added here are required; without them
        // no row would reach the label check.
        const auto decoded = JSONDecoder::decode<WorkflowRun>(
            json(R"({"id":"r","workflowId":"w","workflowName":"n",)" + run + '}'));
        QVERIFY(decoded);
        QCOMPARE(decoded->progressLabel(), progress);
    }

    void runFields()
    {
        const JSONValue object
            = json(R"({"id":"r1","workflowId":"w","workflowName":"Flow","status":"failed",)"
                   R"("startedAt":"2024-05-01T08:00:00Z","error":"x","dryRun":true,)"
                   R"("resumedFromCheckpoint":0,"priority":"high"})");
        const auto run = JSONDecoder::decode<WorkflowRun>(object);
        QVERIFY(run);
        QVERIFY(run->dryRun);
        QCOMPARE(run->startedSortKey(), utc("2024-05-01T08:00:00Z"));
        // Decoding the same object twice must give equal runs, so nothing made up afresh on each
        // decoding may take part in the comparison.
        QCOMPARE(JSONDecoder::decode<WorkflowRun>(object), run);
        // Only the priority is changed before comparing, which proves that equality takes it into
        // account.
        WorkflowRun changed = *run;
        changed.priority = std::nullopt;
        QVERIFY(changed != *run);
        changed.startedAt = std::nullopt;
        QCOMPARE(changed.startedSortKey(), wfDistantPast());
    }

    void eventRowMessages_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<std::optional<QString>>("message");
        // The message comes from the first suitable payload member, and error stands before
        // message.
        QTest::newRow("error before message")
            << QByteArray(R"({"error":"E","message":"M"})") << std::optional<QString>("E");
        // Being present is what counts, not having content: an empty error gives an empty message
        // and the "M" behind it isn't used.
        QTest::newRow("empty error still wins")
            << QByteArray(R"({"error":"","message":"M"})") << std::optional<QString>("");
        QTest::newRow("reasoning before duration")
            << QByteArray(R"({"reasoning":"R","durationMs":5})") << std::optional<QString>("R");
        QTest::newRow("number counts as text")
            << QByteArray(R"({"workflowName":3})") << std::optional<QString>("3");
        // Durations are in milliseconds: 1500 is shown as 1.5s, while 500, being under a second,
        // stays 500ms.
        QTest::newRow("1500 ms") << QByteArray(R"({"durationMs":1500})") << std::optional<QString>("1.5s");
        QTest::newRow("500 ms") << QByteArray(R"({"durationMs":500})") << std::optional<QString>("500ms");
        // 90000 ms are 90 seconds, split into 1m 30s. In the next row 7260000 ms are 7260 seconds,
        // which is 2 hours and 60 seconds over, shown as 2h 1m.
        QTest::newRow("90 s") << QByteArray(R"({"durationMs":90000})") << std::optional<QString>("1m 30s");
        QTest::newRow("2 h 1 min") << QByteArray(R"({"durationMs":7260000})")
                                   << std::optional<QString>("2h 1m");
        QTest::newRow("negative") << QByteArray(R"({"durationMs":-5})") << std::optional<QString>("—");
        // 1e400 is beyond the range of a double and counts as infinite. Like a negative duration
        // it still gives a message, the dash, and not none.
        QTest::newRow("infinite") << QByteArray(R"({"durationMs":1e400})") << std::optional<QString>("—");
        // Text that spells infinity isn't taken as a number, so there is no duration and no
        // message at all, unlike the row above.
        QTest::newRow("inf as text is no number")
            << QByteArray(R"({"durationMs":"inf"})") << std::optional<QString>();
        QTest::newRow("nothing") << QByteArray(R"({"other":1})") << std::optional<QString>();
        QTest::newRow("payload not an object") << QByteArray(R"("text")") << std::optional<QString>();
    }
    void eventRowMessages()
    {
        QFETCH(QByteArray, payload);
        QFETCH(std::optional<QString>, message);
        const auto row = JSONDecoder::decode<WorkflowEventRow>(
            json(QByteArray(R"({"type":"step_completed","payload":)") + payload + "}"));
        QVERIFY(row);
        // The optional is unwrapped by hand so that no message and an empty message stay different
        // in the comparison.
        QCOMPARE(row->message ? std::optional(row->message->wire()) : std::nullopt, message);
    }

    void eventRowFields()
    {
        const auto row = JSONDecoder::decode<WorkflowEventRow>(json(
            R"({"type":"step_completed","stepIndex":2,"level":"warn","timestamp":"2023-11-14T22:13:20Z",)"
            R"("payload":{"stepType":"wait","stepIndex":9}})"));
        QVERIFY(row);
        QCOMPARE(row->type.wire(), "step_completed");
        // The event's own step index 2 wins over the 9 in its payload, though the step type is
        // taken from the payload.
        QCOMPARE(row->stepIndex, std::optional<qint64>(2));
        QCOMPARE(row->stepType, std::optional<QString>("wait"));
        QCOMPARE(row->level.wire(), "warn");
        QCOMPARE(row->at, std::optional(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)));
        // Without an id, a row is named by what the event says, in any member order but its run.
        const auto again = JSONDecoder::decode<WorkflowEventRow>(json(
            R"({"runId":"r","level":"warn",)"
            R"("payload":{"stepType":"wait","stepIndex":9},"stepIndex":2,"timestamp":"2023-11-14T22:13:20Z",)"
            R"("type":"step_completed"})"));
        QVERIFY(again);
        QCOMPARE(again->id, row->id);
        // An id derived from the content starts with c, while a given one such as "e1" below is
        // used unchanged.
        QVERIFY(row->id.wire().startsWith(u'c'));
        const auto nested = JSONDecoder::decode<WorkflowEventRow>(
            json(R"({"id":"e1","type":"log","payload":{"stepIndex":3}})"));
        QVERIFY(nested);
        QCOMPARE(nested->id.wire(), "e1");
        // The payload's step index isn't a fallback either: with none on the event itself the row
        // has no step.
        QCOMPARE(nested->stepIndex, std::nullopt);
        QCOMPARE(nested->level.wire(), "info");
        const auto stringPayload
            = JSONDecoder::decode<WorkflowEventRow>(json(R"({"type":"log","payload":"hi"})"));
        QVERIFY(stringPayload);
        // A payload that is plain text is kept as it is, but it isn't taken for the message.
        QCOMPARE(stringPayload->payload.value(), JSONValue("hi"));
        QCOMPARE(stringPayload->message, std::nullopt);
        // A live event takes its type from the stream, and is read leniently.
        const auto live
            = WorkflowEventRow::live(json(R"({"stepIndex":"1"})"), QStringLiteral("step_started"));
        QVERIFY(live);
        QCOMPARE(live->type.wire(), "step_started");
        QCOMPARE(live->stepIndex, std::optional<qint64>(1));
        // With no type from the stream and none in the body, a live event is called "event" and
        // isn't refused.
        QCOMPARE(WorkflowEventRow::live(json(R"({"stepIndex":1})"), std::nullopt)->type.wire(), "event");
        QVERIFY(!WorkflowEventRow::live(json("[1]"), QStringLiteral("step_started")));
        // The strict reading refuses what the live one lets through: a missing type, or a step
        // index written as text. The timestamp must be text here too, not a number of seconds.
        for (const char *body :
            { "[1]", "{}", R"({"type":5})", R"({"type":"log","id":true})", R"({"type":"log","id":""})",
                R"({"type":"log","stepIndex":"2"})", R"({"type":"log","timestamp":1700000000})" })
            QVERIFY2(!JSONDecoder::decode<WorkflowEventRow>(json(body)), body);
    }

    void strictRuns()
    {
        // This body has to decode as it stands. Only then does a failure further down prove that
        // the one replaced member caused it.
        const QByteArray whole = R"({"id":"r1","workflowId":"w","workflowName":"Checkout","status":"failed",)"
                                 R"("startedAt":"2024-05-01T08:00:00Z","resumedFromCheckpoint":0})";
        const auto run = JSONDecoder::decode<WorkflowRun>(json(whole));
        QVERIFY(run);
        QCOMPARE(run->identity(), "r1");
        // Checkpoint 0 is a real value and must not be confused with no checkpoint.
        QCOMPARE(run->resumedFromCheckpoint, std::optional<qint64>(0));
        QCOMPARE(run->totalSteps, 0);
        QCOMPARE(run->progressLabel(), "—");
        QVERIFY(!run->dryRun && !run->priority && !run->currentStepIndex);
        // Each pair breaks one member of the valid body, and a removed member takes its comma
        // along so that the rest stays valid JSON. If a first text no longer matched the body,
        // nothing would be replaced, the run would decode and the check would fail, so a stale
        // pair can't go unnoticed.
        for (const auto &[from, to] : QList<std::pair<QByteArray, QByteArray>> {
                 { R"("id":"r1")", R"("id":true)" }, { R"("id":"r1")", R"("id":5)" },
                 { R"("id":"r1")", R"("id":"")" }, { R"("status":"failed")", R"("status":5)" },
                 { R"("status":"failed")", R"("status":false)" }, { R"("status":"failed",)", "" },
                 { R"("workflowId":"w",)", "" }, { R"("workflowName":"Checkout",)", "" },
                 { R"("resumedFromCheckpoint":0)", R"("resumedFromCheckpoint":"0")" },
                 { R"("startedAt":"2024-05-01T08:00:00Z")", R"("startedAt":"yesterday")" } }) {
            // replace() edits in place, so it works on a copy and the next pair starts from the
            // whole body again.
            const QByteArray body = QByteArray(whole).replace(from, to);
            QVERIFY2(!JSONDecoder::decode<WorkflowRun>(json(body)), body.constData());
        }
        QVERIFY(!JSONDecoder::decode<QList<WorkflowRun>>(json(R"([1,"two",null])")));
        QVERIFY(!JSONDecoder::decode<WorkflowRun>(json(R"("run")")));
    }

    // The runner's run objects read as it writes them: what is missing or unreadable takes its
    // default, numbers come from text, and only the id is required.
    void runnerRuns_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("workflowId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("totalSteps");
        QTest::addColumn<bool>("dryRun");
        QTest::newRow("only an id") << QByteArray(R"({"id":"r1"})") << "r1"
                                    << ""
                                    << "Workflow"
                                    << "pending" << qint64(0) << false;
        // Null is treated like a missing member, so this row expects the same values as the one
        // before.
        QTest::newRow("nulls take the defaults") << QByteArray(
            R"({"id":"r1","workflowId":null,"workflowName":null,"status":null,"totalSteps":null})")
                                                 << "r1"
                                                 << ""
                                                 << "Workflow"
                                                 << "pending" << qint64(0) << false;
        QTest::newRow("total steps as text") << QByteArray(R"({"id":"r1","totalSteps":"5"})") << "r1"
                                             << ""
                                             << "Workflow"
                                             << "pending" << qint64(5) << false;
        // The fraction is cut off, not rounded: 5.9 gives 5.
        QTest::newRow("total steps of 5.9") << QByteArray(R"({"id":"r1","totalSteps":5.9})") << "r1"
                                            << ""
                                            << "Workflow"
                                            << "pending" << qint64(5) << false;
        // Here a status of 5 becomes "5" and a name of true becomes "true". A boolean is refused
        // only as an id, as the end of the test shows.
        QTest::newRow("numbers and booleans as text")
            << QByteArray(R"({"id":42,"workflowId":7,"workflowName":true,"status":5,"dryRun":"yes"})") << "42"
            << "7"
            << "true"
            << "5" << qint64(0) << true;
        // Objects, lists and text without a number in it can't be converted, so each such member
        // takes its default and the run itself still decodes.
        QTest::newRow("an object or a list is unreadable")
            << QByteArray(R"({"id":"r1","workflowName":{},"status":[1],"totalSteps":"many","dryRun":{}})")
            << "r1"
            << ""
            << "Workflow"
            << "pending" << qint64(0) << false;
    }
    void runnerRuns()
    {
        QFETCH(QByteArray, body);
        const auto run = JSONDecoder::decode<WorkflowRun>(json(body), JSONDecoder::Mode::Runner);
        QVERIFY(run);
        // QTEST finds the expected value by column name, so these names must match the ones added
        // in runnerRuns_data.
        QTEST(run->id.wire(), "id");
        QTEST(run->workflowId.wire(), "workflowId");
        QTEST(run->workflowName.wire(), "name");
        QTEST(run->status.wire(), "status");
        QTEST(run->totalSteps, "totalSteps");
        QTEST(run->dryRun, "dryRun");
        QCOMPARE(run->resumedFromCheckpoint, std::nullopt);
        QCOMPARE(JSONDecoder::decode<WorkflowRun>(
                     json(R"({"id":"r","resumedFromCheckpoint":"0"})"), JSONDecoder::Mode::Runner)
                     ->resumedFromCheckpoint,
            std::optional<qint64>(0));
        // A run without an id, or with one of no text form, is none we can name: it fails.
        for (const char *bad : { "{}", R"({"id":true})", R"({"id":""})", R"("run")" })
            QVERIFY2(!JSONDecoder::decode<WorkflowRun>(json(bad), JSONDecoder::Mode::Runner), bad);
    }

    void runEventReadings()
    {
        using namespace WorkflowEvents;
        QVERIFY(isRunEvent(u"run_paused") && !isRunEvent(u"unknown"));
        // Starting with "step" isn't enough to be a step event: "steps" is refused.
        QVERIFY(isStepEvent(u"step_retrying") && !isStepEvent(u"steps"));
        QVERIFY(isWorkflowEvent(u"workflow_saved"));
        QCOMPARE(stepIndex(json(R"({"type":"step_completed"})")), std::nullopt);
        // An approval's step is looked for in three places: first stepIndex on the event, then
        // step in the payload, then 0. With 1 on the event and 3 in the payload the answer is 1.
        QCOMPARE(approvalStepIndex(json(R"({"payload":{"step":3}})")), 3);
        QCOMPARE(approvalStepIndex(json(R"({"stepIndex":1,"payload":{"step":3}})")), 1);
        QCOMPARE(approvalStepIndex(json("{}")), 0);
        // A completed run's event may carry its own status, and that wins: "failed" is reported as
        // failed. Without one the outcome is "completed".
        QCOMPARE(runOutcome(u"run_complete", json("{}")), std::optional<QString>("completed"));
        QCOMPARE(
            runOutcome(u"run_complete", json(R"({"status":"failed"})")), std::optional<QString>("failed"));
        QCOMPARE(runOutcome(u"run_timed_out", json("{}")), std::optional<QString>("timed_out"));
        // An event that doesn't end the run has no outcome, so a caller can tell it from a final
        // one.
        QCOMPARE(runOutcome(u"run_started", json("{}")), std::nullopt);
        QCOMPARE(runError(json(R"({"payload":{"error":"p"}})")), std::optional<QString>("p"));
        // An error on the event itself comes before the one in its payload.
        QCOMPARE(runError(json(R"({"error":"top","payload":{"error":"p"}})")), std::optional<QString>("top"));
    }
};

// The moc include after this line must follow the class: Q_OBJECT stands in a .cpp file, so the
// generated code needs the full class definition in front of it.
PELORIN_TEST(tst_WorkflowRecords)
#include "tst_WorkflowRecords.moc"
