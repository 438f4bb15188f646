/*
 * Exercises the form behind creating, editing and duplicating a command, with no widget involved.
 * Each slot builds its own CommandsFixture and then a CommandEditorModel on the fixture's model,
 * so no form and no recorded request passes from one row to the next. The first slots load a
 * target, push values through the setters and compare fields, validity and the JSON body. The
 * later ones call save() and wait for its coroutine, checking the requests the fixture saw, the id
 * given to the callback, the finished signal and the error text. The fixture must be made ready
 * before save() is called, and it has to be declared before the form that refers to its model.
 */
#include "Commands/CommandEditorModel.h"
#include "CommandsFixture.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Kind = CommandEditorTarget::Kind;

namespace {

// Neither result is checked before it is dereferenced, so the JSON handed in has to be well formed
// and decodable; a typing error in a row shows up here and not in an assertion.
RunnerCommand editorCommand(const QByteArray &json)
{
    // Fixtures name only what a test looks at.
    return *JSONDecoder::decode<RunnerCommand>(*JSONValue::parse(json), JSONDecoder::Mode::Lenient);
}

// Two values are awkward on purpose of the tests below: the id holds a slash, which has to be
// escaped in a request path, and the tag "b,c" holds a comma, the character that separates tags in
// the form's text field.
const QByteArray editorLint
    = R"({"id":"c/1","name":"Lint","slug":"lint","description":"Checks","instruction":"run it",
  "category":"security","tags":["a","b,c"],"parameters":[{"name":"path","type":"string"}]})";

// For Create the JSON is never parsed, which is why create rows can pass an empty byte array, or a
// command that then has no effect. Edit and Duplicate share the second path and differ only in the
// kind stored beside the decoded command.
CommandEditorTarget editorTarget(Kind kind, const QByteArray &json)
{
    if (kind == Kind::Create)
        return CommandEditorTarget::create();
    return { kind, editorCommand(json) };
}

// A form that passes every rule.
void editorMakeValid(CommandEditorModel &form)
{
    form.setName(u"Lint"_s);
    form.setInstruction(u"run"_s);
}

// The callback for forms whose outcome is not looked at. The co_return is what makes this function
// a coroutine; without it the body would have to build and return a task itself.
QCoro::Task<> editorNoSave(std::optional<QString>)
{
    co_return;
}

} // namespace

class tst_CommandEditorModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fillingTheForm_data()
    {
        // The kind travels through the table as an int and is cast back to the enum in the slot.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<bool>("loops");
        QTest::addColumn<qint64>("maxIterations");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("parameters");
        // A new form already holds 5 passes while its loop is off, so turning the loop on starts
        // from 5.
        QTest::newRow("create: initial values")
            << int(Kind::Create) << QByteArray() << QString() << u"general"_s << QString() << false
            << qint64(5) << QString() << 0;
        QTest::newRow("edit without loop settings")
            << int(Kind::Edit) << editorLint << u"Lint"_s << u"security"_s << u"a, b,c"_s << false
            << qint64(5) << QString() << 1;
        QTest::newRow("duplicate: the name gets ' copy'")
            << int(Kind::Duplicate) << editorLint << u"Lint copy"_s << u"security"_s << u"a, b,c"_s << false
            << qint64(5) << QString() << 1;
        QTest::newRow("edit with 12 passes and no condition")
            << int(Kind::Edit) << QByteArray(R"({"id":"x","loopConfig":{"maxIterations":12}})")
            << u"Command"_s << u"general"_s << QString() << true << qint64(12) << QString() << 0;
        // The condition "green" does not reach the form at all: without maxIterations the loop
        // counts as absent, and the form shows the same 5 passes and empty condition as a new one.
        QTest::newRow("a condition without passes is not a loop")
            << int(Kind::Edit) << QByteArray(R"({"id":"x","loopConfig":{"completionCondition":"green"}})")
            << u"Command"_s << u"general"_s << QString() << false << qint64(5) << QString() << 0;
        // Loading does not clamp. The stepper's upper limit is 100, yet a stored 150 has to be
        // shown, or saving an unrelated change would alter the loop.
        QTest::newRow("150 passes are shown as loaded")
            << int(Kind::Edit)
            << QByteArray(R"({"id":"x","loopConfig":{"maxIterations":150,"completionCondition":"done"}})")
            << u"Command"_s << u"general"_s << QString() << true << qint64(150) << u"done"_s << 0;
    }
    void fillingTheForm()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, json);
        Test::CommandsFixture f;
        // The target stays in a local because its parameter ids are compared at the end. Decoding
        // makes new parameter ids each time, so a second decode of the same JSON could not serve
        // as the expected value.
        const CommandEditorTarget target = editorTarget(Kind(kind), json);
        CommandEditorModel form(*f.model, target, editorNoSave);
        QTEST(form.name(), "name");
        QTEST(form.category(), "category");
        QTEST(form.tags(), "tags");
        QTEST(form.loops(), "loops");
        QTEST(form.maxIterations(), "maxIterations");
        QTEST(form.condition(), "condition");
        // QTEST compares with the column's exact type, and the column is an int while size() is
        // not.
        QTEST(int(form.parameters().size()), "parameters");
        QVERIFY(form.slug().isEmpty()); // never filled from the command
        if (target.command && !target.command->parameters.isEmpty())
            QCOMPARE(form.parameters().first().id, target.command->parameters.first().id);
    }

    void slugs_data()
    {
        // What passes and fails here pins the rule: an empty slug is allowed, otherwise at least
        // two characters, lower-case letters and digits, with hyphens inside but not at either
        // end. Two hyphens in a row are accepted. "ab\n" is in the failing list because a plain $
        // in a regular expression also matches just before a final line break.
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("valid");
        for (const QString &good : { QString(), u"ab"_s, u"a1"_s, u"my-command"_s, u"a--b"_s })
            QTest::newRow(qPrintable(u"passes: '" + good + u"'")) << good << true;
        for (const QString &bad :
            { u"a"_s, u"-ab"_s, u"ab-"_s, u"Ab"_s, u"a_b"_s, u"a b"_s, u" ab"_s, u"ab\n"_s })
            QTest::newRow(qPrintable(u"fails: '" + bad + u"'")) << bad << false;
    }
    void slugs()
    {
        QFETCH(QString, slug);
        QFETCH(bool, valid);
        // The rule is checked on its own and then through valid(). The form is given a good name
        // and instruction first, so the slug alone decides the second result.
        QCOMPARE(CommandEditorModel::slugValid(slug), valid);
        Test::CommandsFixture f;
        CommandEditorModel form(*f.model, CommandEditorTarget::create(), editorNoSave);
        editorMakeValid(form);
        form.setSlug(slug);
        QCOMPARE(form.valid(), valid);
    }

    void validity_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("instruction");
        QTest::addColumn<bool>("loops");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("parameter"); // a row with this name; "-" for no row
        QTest::addColumn<bool>("valid");
        QTest::newRow("all set") << u"Lint"_s << u"run"_s << false << QString() << u"-"_s << true;
        // A no-break space counts as blank for the name, just like a space or a tab, while the
        // line break in the next row does not.
        QTest::newRow("name of spaces and a tab")
            << u" \t\u00a0"_s << u"run"_s << false << QString() << u"-"_s << false;
        QTest::newRow("a line break is not a blank")
            << u"\n"_s << u"run"_s << false << QString() << u"-"_s << true;
        QTest::newRow("instruction of blanks and line breaks")
            << u"Lint"_s << u" \n\t\n "_s << false << QString() << u"-"_s << false;
        QTest::newRow("loop without condition")
            << u"Lint"_s << u"run"_s << true << QString() << u"-"_s << false;
        // The condition and a parameter's name are only tested for being empty, not for being
        // blank: one space is enough for both, whereas a command name made of spaces fails.
        QTest::newRow("loop with a blank condition")
            << u"Lint"_s << u"run"_s << true << u" "_s << u"-"_s << true;
        QTest::newRow("parameter without name")
            << u"Lint"_s << u"run"_s << false << QString() << QString() << false;
        QTest::newRow("parameter named by a blank")
            << u"Lint"_s << u"run"_s << false << QString() << u" "_s << true;
    }
    void validity()
    {
        QFETCH(QString, name);
        QFETCH(QString, instruction);
        QFETCH(bool, loops);
        QFETCH(QString, condition);
        QFETCH(QString, parameter);
        Test::CommandsFixture f;
        CommandEditorModel form(*f.model, CommandEditorTarget::create(), editorNoSave);
        form.setName(name);
        form.setInstruction(instruction);
        form.setLoops(loops);
        form.setCondition(condition);
        // The dash stands for "no row" so that an empty string remains free to mean a row whose
        // name is empty, which is the case that must fail.
        if (parameter != u"-") {
            form.addParameter();
            // The row is a copy. Renaming it changes nothing in the form until setParameter()
            // hands it back, still carrying the id addParameter() gave it.
            RunnerCommand::Parameter row = form.parameters().first();
            row.name = Outside(parameter);
            form.setParameter(row);
        }
        QTEST(form.valid(), "valid");
    }

    void theRequestBody_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<bool>("loops");
        QTest::addColumn<QByteArray>("body");
        // "a, ,b ,,c" splits at its commas into five pieces: "a", a blank, "b ", an empty one and
        // "c". Trimming turns "b " into "b", and the two pieces with nothing in them are dropped,
        // leaving three tags.
        QTest::newRow("create: tags split and trimmed, slug sent, loop null")
            << int(Kind::Create) << QByteArray() << u"my-lint"_s << u"a, ,b ,,c"_s << false
            << QByteArray(
                   R"({"category":"general","description":"","instruction":"\n run \n","loopConfig":null,"name":"Lint","parameters":[],"slug":"my-lint","tags":["a","b","c"]})");
        QTest::newRow("create without a slug sends none")
            << int(Kind::Create) << QByteArray() << QString() << QString() << false
            << QByteArray(
                   R"({"category":"general","description":"","instruction":"\n run \n","loopConfig":null,"name":"Lint","parameters":[],"tags":[]})");
        // The tags "a" and "b,c" are joined to "a, b,c" for the field, and splitting that text
        // again gives a, b and c. The typed slug is set on the form but must not appear in the
        // body.
        QTest::newRow("edit never sends a slug; a tag with a comma becomes two")
            << int(Kind::Edit) << editorLint << u"typed"_s << QString() << false
            << QByteArray(
                   R"({"category":"security","description":"Checks","instruction":"\n run \n","loopConfig":null,"name":"Lint","parameters":[{"description":"","name":"path","required":false,"type":"string"}],"tags":["a","b","c"]})");
        // Neither loop value is tidied on the way back: 150 is not cut to the stepper's limit, and
        // the single space of the condition is not trimmed away.
        QTest::newRow("a loop of 150 passes goes back untouched")
            << int(Kind::Edit)
            << QByteArray(
                   R"({"id":"x","name":"L","instruction":"i","loopConfig":{"maxIterations":150,"completionCondition":" "}})")
            << QString() << QString() << true
            << QByteArray(
                   R"({"category":"general","description":"","instruction":"\n run \n","loopConfig":{"completionCondition":" ","maxIterations":150},"name":"Lint","parameters":[],"tags":[]})");
    }
    void theRequestBody()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, json);
        QFETCH(QString, slug);
        QFETCH(QString, tags);
        QFETCH(bool, loops);
        QFETCH(QByteArray, body);
        Test::CommandsFixture f;
        CommandEditorModel form(*f.model, editorTarget(Kind(kind), json), editorNoSave);
        // The name is sent trimmed, as "Lint", but the instruction keeps its blanks and line
        // breaks, since every expected body contains "\n run \n" unchanged.
        form.setName(u" Lint\t"_s);
        form.setInstruction(u"\n run \n"_s);
        form.setSlug(slug);
        // An empty column leaves the tags as loaded. The edit row relies on this: calling
        // setTags() with an empty text would wipe the tags it wants to see split.
        if (!tags.isEmpty())
            form.setTags(tags);
        form.setLoops(loops);
        // Sorted keys make the bytes independent of the order in which body() inserts its members.
        QCOMPARE(*form.body().serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted), body);
    }

    void turningTheLoopOffSendsNull()
    {
        Test::CommandsFixture f;
        CommandEditorModel form(*f.model,
            CommandEditorTarget::edit(
                editorCommand(R"({"id":"x","loopConfig":{"maxIterations":3,"completionCondition":"c"}})")),
            editorNoSave);
        QVERIFY(form.loops());
        form.setLoops(false);
        // The null is checked together with the key's presence, because a body that simply left
        // loopConfig out would not tell the runner to drop the loop.
        QVERIFY(form.body()["loopConfig"].isNull());
        QVERIFY(form.body().contains(u"loopConfig"));
    }

    void theStepperStaysWithinOneToAHundred()
    {
        Test::CommandsFixture f;
        CommandEditorModel form(*f.model, CommandEditorTarget::create(), editorNoSave);
        // The form starts at 5, so four steps reach 1 and the other six must do nothing. Going up,
        // 99 steps lead from 1 to 100 and the remaining 21 must do nothing.
        for (int i = 0; i < 10; ++i)
            form.stepDown();
        QCOMPARE(form.maxIterations(), 1);
        QVERIFY(!form.canStepDown());
        for (int i = 0; i < 120; ++i)
            form.stepUp();
        QCOMPARE(form.maxIterations(), 100);
        QVERIFY(!form.canStepUp());
        CommandEditorModel loaded(*f.model,
            CommandEditorTarget::edit(editorCommand(R"({"id":"x","loopConfig":{"maxIterations":150}})")),
            editorNoSave);
        // Above the range, stepping up is refused and leaves 150 alone instead of pulling it down
        // to 100; stepping down goes straight to 100, not to 149.
        QVERIFY(!loaded.canStepUp());
        loaded.stepUp();
        QCOMPARE(loaded.maxIterations(), 150);
        loaded.stepDown(); // one step brings it inside
        QCOMPARE(loaded.maxIterations(), 100);
    }

    void removingTheMiddleRowKeepsTheOthersInOrder()
    {
        Test::CommandsFixture f;
        CommandEditorModel form(*f.model, CommandEditorTarget::create(), editorNoSave);
        // The spy has to exist before the first row is added, as the final count of 4 is made of
        // three additions and one removal.
        QSignalSpy rows(&form, &CommandEditorModel::parameterRowsChanged);
        form.addParameter();
        form.addParameter();
        form.addParameter();
        // Ids are copied out before the removal because positions shift: the row that was at index
        // 2 is at index 1 afterwards, and only its id shows that it is the same row.
        const auto ids
            = std::array { form.parameters()[0].id, form.parameters()[1].id, form.parameters()[2].id };
        QCOMPARE(form.parameters()[0].type, u"string"_s);
        form.removeParameter(ids[1]);
        QCOMPARE(form.parameters().size(), 2);
        QCOMPARE(form.parameters()[0].id, ids[0]);
        QCOMPARE(form.parameters()[1].id, ids[2]);
        QCOMPARE(rows.size(), 4);
    }

    void saveSendsOneRequestAndHandsOnTheReplysId_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("request");
        QTest::addColumn<std::optional<QString>>("id");
        // The slash of "c/1" is sent as %2F; left as it is, it would split the id into two path
        // segments.
        QTest::newRow("edit: PUT, the id as one segment")
            << int(Kind::Edit) << QByteArray(R"({"id":"c/1"})") << u"PUT /api/commands/c%2F1"_s
            << std::optional(u"c/1"_s);
        QTest::newRow("duplicate: POST, a number id as text")
            << int(Kind::Duplicate) << QByteArray(R"({"id":42})") << u"POST /api/commands"_s
            << std::optional(u"42"_s);
        // A reply without a usable id is still a successful save: the callback runs with an empty
        // optional and finished follows.
        QTest::newRow("create: an empty object gives nothing")
            << int(Kind::Create) << QByteArray("{}") << u"POST /api/commands"_s << std::optional<QString>();
        QTest::newRow("an object without id gives nothing")
            << int(Kind::Create) << QByteArray(R"({"name":"x"})") << u"POST /api/commands"_s
            << std::optional<QString>();
        QTest::newRow("an array gives nothing") << int(Kind::Create) << QByteArray(R"([{"id":"x"}])")
                                                << u"POST /api/commands"_s << std::optional<QString>();
        QTest::newRow("an object id gives nothing") << int(Kind::Create) << QByteArray(R"({"id":{"v":1}})")
                                                    << u"POST /api/commands"_s << std::optional<QString>();
    }
    void saveSendsOneRequestAndHandsOnTheReplysId()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, reply);
        QFETCH(QString, request);
        Test::CommandsFixture f;
        // The row's reply is set in both places, so one slot can serve the edit row's PUT and the
        // other rows' POST.
        f.saveReply = reply;
        f.switchReply = reply;
        f.makeReady();
        QStringList log;
        // The callback and the finished signal write to the same list, which lets the comparison
        // below check their order as well: onSave first, finished second.
        const auto onSave = [&log](std::optional<QString> id) -> QCoro::Task<> {
            log.append(u"onSave " + id.value_or(u"(none)"_s));
            co_return;
        };
        CommandEditorModel form(*f.model, editorTarget(Kind(kind), editorLint), onSave);
        editorMakeValid(form);
        connect(&form, &CommandEditorModel::finished, this, [&] { log.append(u"finished"_s); });
        // A QCoro task starts running when it is called and not when it is awaited, so saving() is
        // already true on the next line. The task is kept in order to wait for it after the second
        // call.
        auto saving = form.save();
        QVERIFY(form.saving());
        QCoro::waitFor(form.save()); // a second Save while one runs sends nothing
        QCoro::waitFor(std::move(saving));
        QVERIFY(!form.saving());
        QCOMPARE(f.sent(), QStringList { request });
        QFETCH(std::optional<QString>, id);
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the comma inside the braces.
        QCOMPARE(log, (QStringList { u"onSave "_s + id.value_or(u"(none)"_s), u"finished"_s }));
        QCOMPARE(f.last(request.startsWith(u"PUT") ? "PUT" : "POST").header("authorization"),
            QByteArray("Bearer session-token"));
    }

    void aFailedSaveShowsTheErrorAndKeepsTheForm()
    {
        Test::CommandsFixture f;
        f.failing.insert(u"POST /api/commands"_s);
        f.makeReady();
        int saved = 0;
        const auto onSave = [&saved](std::optional<QString>) -> QCoro::Task<> {
            ++saved;
            co_return;
        };
        CommandEditorModel form(*f.model, CommandEditorTarget::create(), onSave);
        editorMakeValid(form);
        form.setTags(u"x, y"_s);
        QSignalSpy finished(&form, &CommandEditorModel::finished);
        // The first failure is the fixture's own refusal. The form must stay valid and stop
        // saving, so that Save can be pressed again without retyping.
        QCoro::waitFor(form.save());
        QCOMPARE(form.error(), u"Refused"_s);
        QVERIFY(!form.saving());
        QVERIFY(form.valid());
        f.failing = {};
        // The second failure is a routed 409, whose "error" text has to replace the earlier
        // "Refused". The counts that follow cover both attempts: neither the callback nor finished
        // may have run.
        f.runner.route("POST", u"/api/commands"_s, Test::FakeResponse::json(R"({"error":"Conflict"})", 409));
        QCoro::waitFor(form.save());
        QCOMPARE(form.error(), u"Conflict"_s);
        QCOMPARE(form.name(), u"Lint"_s);
        QCOMPARE(form.tags(), u"x, y"_s);
        QCOMPARE(saved, 0);
        QCOMPARE(finished.size(), 0);
        // An unauthorised answer also ends the session.
        f.runner.route("POST", u"/api/commands"_s, Test::FakeResponse::json("{}", 401));
        QCoro::waitFor(form.save());
        // The 401 body is an empty object, so this message cannot come from the reply.
        QCOMPARE(form.error(), u"Your runner session has expired. Sign in again."_s);
        // The sign-in state is polled, since it may change only after save() has returned.
        QTRY_COMPARE(f.auth().state().kind, RunnerAuth::State::Kind::NeedsLogin);
    }

    void aSaveOutlivesItsSheet()
    {
        Test::CommandsFixture f;
        f.makeReady();
        f.runner.route("POST", u"/api/commands"_s, Test::FakeResponse::held());
        std::optional<QString> received;
        bool called = false;
        const auto onSave = [&](std::optional<QString> id) -> QCoro::Task<> {
            called = true;
            received = id;
            co_return;
        };
        // The form lives on the heap so that it can be destroyed in the middle of the request,
        // while the task and the callback's variables stay in this slot.
        auto form = std::make_unique<CommandEditorModel>(*f.model, CommandEditorTarget::create(), onSave);
        editorMakeValid(*form);
        auto saving = form->save();
        // The request must have arrived before the form goes, otherwise release(0) would have no
        // held request to answer.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        form.reset(); // Cancel while the request runs
        QVERIFY(f.runner.release(0, Test::FakeResponse::json(R"({"id":"late"})")));
        QCoro::waitFor(std::move(saving));
        // The flag is separate from the id because an id that never arrived and a callback given
        // no id would both leave an empty optional.
        QVERIFY(called);
        QCOMPARE(received, u"late"_s);
    }

    void anEditOfACommandWithoutIdSendsNothing()
    {
        Test::CommandsFixture f;
        f.makeReady();
        CommandEditorModel form(*f.model,
            CommandEditorTarget::edit(editorCommand(R"({"id":"","name":"N","instruction":"i"})")),
            editorNoSave);
        // An empty id is no validity rule, so Save is available; it is save() itself that stops
        // before any request, sets an error and leaves the saving state.
        QVERIFY(form.valid());
        QCoro::waitFor(form.save());
        QVERIFY(f.sent().isEmpty());
        QVERIFY(form.error().has_value());
        QVERIFY(!form.saving());
    }
};

PELORIN_TEST(tst_CommandEditorModel)
#include "tst_CommandEditorModel.moc"
