/*
 * Checks the chat code below the user interface: parsing stream payloads, folding them into a
 * message, writing a message back as wire JSON, and the helpers for labels, suggestions, previews
 * and Markdown. Data runs from the payload text through AgentChunk::parse into
 * AgentStreamState::apply, which edits the message that the assertions read. Slots ending in _data
 * fill a table for the slot of the same name, which fetches the columns by name. The small
 * builders ahead of the class keep a test down to the values it varies, and the slots share no
 * state.
 */
#include "PelorinKit/AgentChat.h"
#include "PelorinKit/AgentChunk.h"
#include "PelorinKit/AgentMarkdown.h"
#include "PelorinKit/AgentStreamState.h"
#include "TestRegistry.h"

#include <QRegularExpression>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

// Qt Test carries table values in a QVariant, so these types need a metatype before addColumn and
// QFETCH can use them. The macro must stand at global scope with the full name.
Q_DECLARE_METATYPE(Pelorin::AgentToolPart)
Q_DECLARE_METATYPE(Pelorin::AgentMessage)

namespace {

using ChunkKind = AgentChunk::Kind;
using ToolState = AgentToolPart::State;

// Takes valid JSON only, as the parse result is dereferenced without a check.
AgentJSON chatJson(const char *text)
{
    return *AgentJSON::parse(QByteArray(text));
}

// qFatal ends the whole test program, so use this only for payloads that must parse. Payloads that
// must be turned down belong in the table of chunksParse.
AgentChunk chatChunk(const char *payload)
{
    const std::optional<AgentChunk> parsed = AgentChunk::parse(QString::fromUtf8(payload));
    if (!parsed)
        qFatal("unparsable chunk in a test: %s", payload);
    return *parsed;
}

// Folds the payloads in order and drops what apply returns, so a test that needs the settled tool
// part calls apply itself. The id "new" is the fallback for when there is neither a start chunk
// with an id nor an assistant message to continue.
AgentStreamState chatFold(
    const QList<const char *> &payloads, const std::optional<AgentMessage> &continuing = {})
{
    AgentStreamState state(continuing, u"new"_s);
    for (const char *payload : payloads)
        state.apply(chatChunk(payload));
    return state;
}

// The call id is fixed at c1, which is why the expected wire strings below contain it. Input,
// output and approval stay unset until a test fills them in.
AgentToolPart chatTool(const char *name, ToolState state)
{
    AgentToolPart part;
    part.toolCallId = Outside(u"c1"_s);
    part.toolName = Outside(QString::fromUtf8(name));
    part.state = state;
    return part;
}

AgentMessage chatUser(const QString &text, const QString &id = u"u1"_s)
{
    AgentTextPart part;
    part.text = text;
    return AgentMessage(id, AgentMessage::Role::User, { AgentPart::text(part) });
}

// Sorted keys make the text independent of insertion order: {"b":1,"a":2} comes out as
// {"a":2,"b":1}. An absent value becomes the word none, so a table row can expect that a message
// is not sent at all.
QString chatWire(const std::optional<AgentJSON> &value)
{
    if (!value)
        return u"none"_s;
    return QString::fromUtf8(
        *value->toJSONValue().serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted));
}

} // namespace

class tst_AgentChat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The text column stands for either the chunk's text or its error text, and is empty where the
    // chunk carries neither. An unknown chunk carries the name of its type.
    void chunksParse_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("kind"); // -1: nothing
        QTest::addColumn<QString>("text");

        // Whitespace around the end marker is ignored, but its case is not: the next row is
        // neither the marker nor valid JSON.
        QTest::newRow("done with spaces") << " \n[DONE] " << int(ChunkKind::Done) << "";
        QTest::newRow("done in lower case is nothing") << "[done]" << -1 << "";
        QTest::newRow("array") << "[1]" << -1 << "";
        QTest::newRow("string") << "\"x\"" << -1 << "";
        QTest::newRow("null") << "null" << -1 << "";
        QTest::newRow("no type") << "{}" << -1 << "";
        QTest::newRow("numeric type") << R"({"type":3})" << -1 << "";
        // Only the prefix with its hyphen makes a data part. A well-formed object of another type
        // is kept as Unknown instead of being dropped.
        QTest::newRow("type data is unknown") << R"({"type":"data"})" << int(ChunkKind::Unknown) << "data";
        // Presence decides, not the value: a null data member is still data, while the next row
        // lacks the member and gives nothing.
        QTest::newRow("data part with null data")
            << R"({"type":"data-x","data":null})" << int(ChunkKind::Part) << "";
        QTest::newRow("data part without data") << R"({"type":"data-x"})" << -1 << "";
        // A delta must be a string. The empty string in the next row qualifies, so a check for
        // emptiness would be wrong here.
        QTest::newRow("numeric delta") << R"({"type":"text-delta","id":"a","delta":1})" << -1 << "";
        QTest::newRow("empty delta") << R"({"type":"text-delta","id":"a","delta":""})"
                                     << int(ChunkKind::TextDelta) << "";
        // Approval must be a real boolean; the text "true" must not count as consent.
        QTest::newRow("approved as text")
            << R"({"type":"tool-approval-response","approvalId":"a","approved":"true"})" << -1 << "";
        // An error with missing or unusable text is still reported, with a default that depends on
        // its kind. Dropping the chunk would hide the failure.
        QTest::newRow("error default")
            << R"({"type":"error","errorText":5})" << int(ChunkKind::Error) << "The agent hit an error.";
        QTest::newRow("output error default") << R"({"type":"tool-output-error","toolCallId":"c"})"
                                              << int(ChunkKind::ToolOutputError) << "Tool failed";
        QTest::newRow("input error default")
            << R"({"type":"tool-input-error","toolCallId":"c","toolName":"t"})"
            << int(ChunkKind::ToolInputError) << "Invalid tool input";
        // A wrong type in an optional member does not cost the chunk, unlike the missing tool name
        // two rows below.
        QTest::newRow("start with numeric id")
            << R"({"type":"start","messageId":4})" << int(ChunkKind::Start) << "";
        QTest::newRow("type case matters") << R"({"type":"Start"})" << int(ChunkKind::Unknown) << "Start";
        QTest::newRow("missing tool name") << R"({"type":"tool-input-start","toolCallId":"c"})" << -1 << "";

        // Flat deltas skip the full reader: they must read exactly as it reads them.
        const int delta = int(ChunkKind::TextDelta);
        QTest::newRow("delta escapes")
            << "{\"type\":\"text-delta\",\"id\":\"a\",\"delta\":\"a\\n\\\"b\\\\\\/\\t\\u00e9\\u00E9\"}"
            << delta << u"a\n\"b\\/\t\u00e9\u00e9"_s;
        // Two escaped surrogates must join into the single character U+1F600.
        QTest::newRow("delta escaped pair")
            << R"({"type":"text-delta","id":"a","delta":"\ud83d\ude00"})" << delta << u"\U0001F600"_s;
        QTest::newRow("delta raw pair")
            << u"{\"type\":\"text-delta\",\"id\":\"a\",\"delta\":\"\U0001F600!\"}"_s << delta
            << u"\U0001F600!"_s;
        // The delta is x first and y later, and the later one wins. The type also comes after the
        // first delta, so a reader cannot settle on a value at its first sight.
        QTest::newRow("delta repeated keys: the last one")
            << R"({"delta":"x","type":"text-delta","id":"a","delta":"y"})" << delta << "y";
        QTest::newRow("delta with spaces")
            << " { \"type\" : \"text-delta\" ,\t\"id\":\"a\",\r\n\"delta\":\"b\" } " << delta << "b";
        // The member m is not flat, yet the delta must come out the same as in the flat case.
        QTest::newRow("delta with a nested member")
            << R"({"type":"text-delta","id":"a","delta":"b","m":{"k":[1]}})" << delta << "b";
        // Nine members, with the three that matter at the end, so the result must not depend on
        // how many come before them.
        QTest::newRow("delta with many members")
            << R"({"a":"1","b":"2","c":"3","d":"4","e":"5","f":"6","type":"text-delta","id":"a","delta":"b"})"
            << delta << "b";
        QTest::newRow("delta without id") << R"({"type":"text-delta","delta":"b"})" << -1 << "";
        QTest::newRow("delta unknown escape")
            << R"({"type":"text-delta","id":"a","delta":"\x41"})" << -1 << "";
        QTest::newRow("delta short unicode escape")
            << R"({"type":"text-delta","id":"a","delta":"\u0x1f"})" << -1 << "";
        // C++ turns \t into a real tab here, and JSON forbids raw control characters inside a
        // string.
        QTest::newRow("delta raw control character")
            << QString::fromUtf8("{\"type\":\"text-delta\",\"id\":\"a\",\"delta\":\"a\tb\"}") << -1 << "";
        // Here and in the next two rows the delta itself can be read in full, but the text around
        // it is not one complete JSON object, so nothing may be returned.
        QTest::newRow("delta and more text") << R"({"type":"text-delta","id":"a","delta":"b"} x)" << -1 << "";
        QTest::newRow("delta unterminated")
            << "{\"type\":\"text-delta\",\"id\":\"a\",\"delta\":\"b" << -1 << "";
        QTest::newRow("delta trailing comma") << R"({"type":"text-delta","id":"a","delta":"b",})" << -1 << "";
        QTest::newRow("reasoning delta") << R"({"type":"reasoning-delta","id":"r","delta":"why"})"
                                         << int(ChunkKind::ReasoningDelta) << "why";
        // The fragment is a piece of JSON, {"a", and is carried as plain text. It makes sense only
        // once it is joined with its neighbours.
        QTest::newRow("tool input delta")
            << "{\"type\":\"tool-input-delta\",\"toolCallId\":\"c\",\"inputTextDelta\":\"{\\\"a\\\"\"}"
            << int(ChunkKind::ToolInputDelta) << "{\"a\"";
    }

    void chunksParse()
    {
        QFETCH(QString, payload);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const std::optional<AgentChunk> parsed = AgentChunk::parse(payload);
        QCOMPARE(parsed.has_value(), kind >= 0);
        // Rows with kind -1 end here, since there is no chunk to look into.
        if (!parsed)
            return;
        QCOMPARE(int(parsed->kind), kind);
        // An error's text is the cloud's, of its own type; any other text a chunk carries is ours to read.
        QCOMPARE(parsed->errorText ? parsed->errorText->wire() : parsed->text.value_or(QString()), text);
        // Error text and ordinary text exclude each other, so a reader of one never has to choose
        // between the two.
        QVERIFY(!(parsed->errorText && parsed->text));
        // The fold needs an id to find the part a delta belongs to. For tool input it comes from
        // toolCallId, the only id in that payload.
        if (kind == int(ChunkKind::TextDelta) || kind == int(ChunkKind::ReasoningDelta)
            || kind == int(ChunkKind::ToolInputDelta))
            QVERIFY(!parsed->id.isEmpty());
    }

    // Copies may share storage with the text that goes on growing, so an append to one must never
    // show in another. This lets a published message stay as it was while the stream continues.
    void textCopiesKeepTheirCharacters()
    {
        AgentText live(u"ab"_s);
        const AgentText published = live;
        live.append(u"c");
        AgentText other = published;
        other.append(u"x"); // the buffer's end is taken: this copy writes elsewhere
        QCOMPARE(published.toString(), u"ab"_s);
        QCOMPARE(live.toString(), u"abc"_s);
        QCOMPARE(other.toString(), u"abx"_s);
        // The number is how many leading characters to compare: abc and ab agree on two, while abc
        // and abx differ at the third.
        QVERIFY(live.startsWith(published, 2));
        QVERIFY(!live.startsWith(other, 3));
        QVERIFY(!published.startsWith(live, 3)); // longer than this text
        QVERIFY(live == AgentText(u"abc"_s));
        QVERIFY(!(live == published));
        QVERIFY(AgentText() == AgentText(u""_s));

        // Across the buffer's growth, every copy keeps what it had.
        QList<AgentText> copies;
        QString expected;
        // Every 97th index keeps a copy, from 0 to 1940, which makes 21 copies of different
        // lengths spread over the growth. The plain QString beside it is the independent record of
        // what live must hold.
        for (int index = 0; index < 2000; ++index) {
            const QString token = QString::number(index) + u' ';
            live.append(token);
            expected += token;
            if (index % 97 == 0)
                copies.append(live);
        }
        QCOMPARE(live.toString(), u"abc"_s + expected);
        for (const AgentText &copy : copies) {
            QVERIFY(live.startsWith(copy, copy.size()));
            // The characters are compared as well, so the check does not rest on startsWith alone.
            QCOMPARE(copy.view(), live.view().first(copy.size()));
        }
    }

    void chunkDefaultsAndRaw()
    {
        // Missing values have different defaults: an absent input becomes an empty object, an
        // absent output becomes null, and an input error leaves the value unset.
        QCOMPARE(chatChunk(R"({"type":"tool-input-available","toolCallId":"c","toolName":"t"})").value,
            AgentJSON(AgentJSON::Object()));
        QCOMPARE(chatChunk(R"({"type":"tool-output-available","toolCallId":"c"})").value, AgentJSON());
        QVERIFY(!chatChunk(R"({"type":"tool-input-error","toolCallId":"c","toolName":"t"})").value);
        // A finish chunk's reason member is not taken over into the reason field.
        QVERIFY(!chatChunk(R"({"type":"finish","reason":"stop"})").reason);
        const AgentChunk start
            = chatChunk(R"({"type":"tool-input-start","toolCallId":"c","toolName":"t","extra":[1]})");
        // raw keeps the members of the payload as they came, including type and ones without a
        // field of their own, such as extra.
        QCOMPARE(start.raw.value(u"extra"_s), chatJson("[1]"));
        QCOMPARE(start.raw.value(u"type"_s), AgentJSON(u"tool-input-start"_s));
    }

    // The text deltas come without a start chunk, so the first one must open the part itself, and
    // the second joins it because both name x: Hel and lo give Hello.
    void textAndReasoningFold()
    {
        const AgentStreamState state = chatFold({
            R"({"type":"start","messageId":"m1"})",
            R"({"type":"text-delta","id":"x","delta":"Hel"})",
            R"({"type":"text-delta","id":"x","delta":"lo"})",
            R"({"type":"reasoning-start","id":"r"})",
            R"({"type":"reasoning-delta","id":"r","delta":"why"})",
            R"({"type":"reasoning-end","id":"r"})",
            R"({"type":"finish"})",
        });
        QCOMPARE(state.message.id, u"m1"_s);
        QCOMPARE(state.message.parts.size(), 2);
        const AgentTextPart &text = *state.message.parts[0].textPart();
        QCOMPARE(text.text.toString(), u"Hello"_s);
        // The id x served only to match the deltas and is not stored on the text part, while the
        // reasoning part below keeps its r.
        QVERIFY(!text.id);
        QVERIFY(text.isStreaming); // a finish closes nothing by itself
        QCOMPARE(state.message.parts[1].textPart()->id, u"r"_s);
        QVERIFY(!state.message.parts[1].textPart()->isStreaming);
        QVERIFY(state.finished);
        // Closing works on a copy, as the folded state is const, and must end the text part that
        // finish left open.
        AgentStreamState closed = state;
        closed.closeOpenParts();
        QVERIFY(!closed.message.parts[0].textPart()->isStreaming);
    }

    // A continued assistant message keeps its id and old parts, and loses the mark that it was
    // stopped.
    void continuingAndResetStep()
    {
        AgentMessage stopped(u"a1"_s, AgentMessage::Role::Assistant);
        stopped.parts.append(AgentPart::text({ std::nullopt, u"old"_s, false, std::nullopt }));
        stopped.interruption = AgentMessage::Interruption::Stopped;
        // The old text, the step marker, a and b make four parts. The reset drops a and b but
        // keeps the marker, and the next delta for x then opens a new part instead of joining the
        // dropped one, which leaves three.
        AgentStreamState state
            = chatFold({ R"({"type":"start-step"})", R"({"type":"text-delta","id":"x","delta":"a"})",
                           R"({"type":"text-delta","id":"y","delta":"b"})", R"({"type":"reset-step"})",
                           R"({"type":"text-delta","id":"x","delta":"c"})" },
                stopped);
        QCOMPARE(state.message.id, u"a1"_s);
        QVERIFY(!state.message.interruption);
        QCOMPARE(state.message.parts.size(), 3); // old text, step marker, the new part after the reset
        QCOMPARE(state.message.parts[2].textPart()->text.toString(), u"c"_s);

        // A user message is not continued: the fold starts an assistant message of its own with
        // the fallback id.
        const AgentStreamState fresh = chatFold({}, chatUser(u"hi"_s));
        QCOMPARE(fresh.message.id, u"new"_s);
        QCOMPARE(fresh.message.role, AgentMessage::Role::Assistant);
    }

    // Follows one call from its first input fragment to its final output, with checks after the
    // stages where input, raw text or the return value changes.
    void toolInputStreamsAndSettles()
    {
        AgentStreamState state(std::nullopt, u"m"_s);
        state.apply(chatChunk(
            R"({"type":"tool-input-start","toolCallId":"c","toolName":"queryMetric","dynamic":true})"));
        state.apply(
            chatChunk("{\"type\":\"tool-input-delta\",\"toolCallId\":\"c\",\"inputTextDelta\":\"{\"}"));
        const AgentToolPart *part = state.message.parts[0].toolPart();
        // A lone brace is not complete JSON, so the input stays unset and the fragment is kept as
        // raw text. Once "a":1 and the closing brace follow, the joined text parses to {"a":1}.
        QVERIFY(!part->input);
        QCOMPARE(part->rawInput, u"{"_s);
        state.apply(chatChunk(
            "{\"type\":\"tool-input-delta\",\"toolCallId\":\"c\",\"inputTextDelta\":\"\\\"a\\\":1\"}"));
        state.apply(
            chatChunk("{\"type\":\"tool-input-delta\",\"toolCallId\":\"c\",\"inputTextDelta\":\"}\"}"));
        // The part is fetched again after more chunks, because apply may change the list the old
        // pointer leads into.
        part = state.message.parts[0].toolPart();
        QCOMPARE(part->input, chatJson(R"({"a":1})"));
        QVERIFY(part->isDynamic);
        // The complete input wins over what was streamed: {"a":1} gives way to {"b":2}, and the
        // raw text is no longer needed.
        state.apply(chatChunk(
            R"({"type":"tool-input-available","toolCallId":"c","toolName":"queryMetric","input":{"b":2},"title":"T"})"));
        part = state.message.parts[0].toolPart();
        QCOMPARE(part->input, chatJson(R"({"b":2})"));
        QVERIFY(!part->rawInput);
        QCOMPARE(part->extras.value(u"title"_s), AgentJSON(u"T"_s));
        // apply returns a tool part only once its output is final. A preliminary output updates
        // the part but must not be reported as done.
        QVERIFY(!state.apply(
            chatChunk(R"({"type":"tool-output-available","toolCallId":"c","output":1,"preliminary":true})")));
        QVERIFY(state.message.parts[0].toolPart()->preliminary);
        const std::optional<AgentToolPart> done = state.apply(chatChunk(
            R"({"type":"tool-output-available","toolCallId":"c","output":2,"providerMetadata":{"p":1}})"));
        QVERIFY(done);
        QCOMPARE(done->output, AgentJSON(2.0));
        // Metadata that comes with the output is stored under a key of its own, so it can be told
        // apart from metadata of the call and held back on the wire.
        QCOMPARE(done->extras.value(u"resultProviderMetadata"_s), chatJson(R"({"p":1})"));
        // A chunk for a call that is not there changes nothing.
        const AgentStreamState before = state;
        state.apply(chatChunk(R"({"type":"tool-output-denied","toolCallId":"zz"})"));
        QCOMPARE(state.message, before.message);
    }

    void toolInStepAndApprovals()
    {
        // A call id is matched only within the current step. Both steps use c, so the parts are
        // marker, call, marker, call, and the later chunks must leave the first call alone.
        AgentStreamState state = chatFold({
            R"({"type":"start-step"})",
            R"({"type":"tool-input-available","toolCallId":"c","toolName":"t","input":{"x":1}})",
            R"({"type":"start-step"})",
            R"({"type":"tool-input-start","toolCallId":"c","toolName":"t"})",
            R"({"type":"tool-input-error","toolCallId":"c","toolName":"t"})",
            R"({"type":"tool-approval-request","approvalId":"a1","toolCallId":"c","isAutomatic":"true","reason":"r","signature":null})",
        });
        QCOMPARE(state.message.parts.size(), 4); // the second step has a tool part of its own
        const AgentToolPart &second = *state.message.parts[3].toolPart();
        QCOMPARE(second.state, ToolState::ApprovalRequested);
        // The payload says "true" as text, and only a real boolean marks an approval as automatic.
        // Otherwise the user would not be asked.
        QVERIFY(!second.approval->isAutomatic);
        // The reason for asking is kept apart from the reason given in the answer, which has its
        // own field.
        QCOMPARE(second.approval->extras.value(u"requestReason"_s), AgentJSON(u"r"_s));
        // A null signature still counts as sent, so its key must be there.
        QVERIFY(second.approval->extras.contains(u"signature"_s));
        QCOMPARE(second.errorText, std::optional(Outside(u"Invalid tool input"_s)));
        QCOMPARE(state.message.parts[1].toolPart()->state, ToolState::InputAvailable);

        // The second answer overrides the decision but brings no reason, so approved ends as false
        // while the reason stays "first".
        state.message.answerApproval(Outside(u"a1"_s), true, Outside(u"first"_s));
        state.message.answerApproval(Outside(u"a1"_s), false, std::nullopt);
        QCOMPARE(state.message.parts[3].toolPart()->approval->approved, false);
        QCOMPARE(state.message.parts[3].toolPart()->approval->reason, Outside(u"first"_s));
        QCOMPARE(state.message.parts[3].toolPart()->state, ToolState::ApprovalResponded);
    }

    // Only a string id replaces an earlier data part. The two chunks with the number 7 each add a
    // part, the two with "7" share one that ends at 4, and the transient note is not stored: three
    // parts.
    void dataParts()
    {
        const AgentStreamState state = chatFold({
            R"({"type":"data-progress","id":7,"data":1})",
            R"({"type":"data-progress","id":7,"data":2})",
            R"({"type":"data-progress","id":"7","data":3})",
            R"({"type":"data-progress","id":"7","data":4})",
            R"({"type":"data-note","data":5,"transient":true})",
        });
        QCOMPARE(state.message.parts.size(), 3);
        QCOMPARE((*state.message.parts[2].json())[u"data"], AgentJSON(4.0));
    }

    void toolValues_data()
    {
        QTest::addColumn<AgentToolPart>("part");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("failed");

        // The detail joins the known input members with a middle dot and puts # before a numeric
        // id; limit is not among them. The output counts as failed because it has an error member,
        // even though that is null.
        AgentToolPart metric = chatTool("queryMetric", ToolState::OutputAvailable);
        metric.input = chatJson(R"({"metric":"signups","range":"7d","id":42,"limit":3})");
        metric.output = chatJson(R"({"error":null})");
        QTest::newRow("metric, error member null") << metric << u"signups \u00B7 7d \u00B7 #42"_s << true;
        AgentToolPart status = chatTool("x", ToolState::OutputAvailable);
        status.input = chatJson(R"({"status":"resolved","q":"","href":"/errors"})");
        // The word error is an element of an array here, not a member of an object, so the call
        // has not failed.
        status.output = chatJson(R"(["error"])");
        QTest::newRow("empty q skipped, array output") << status << u"resolved \u00B7 /errors"_s << false;
        // There is no output to look at, so the failure must come from the state alone.
        AgentToolPart numbers = chatTool("x", ToolState::OutputError);
        numbers.input = chatJson(R"({"range":2.5})");
        QTest::newRow("fraction, output error") << numbers << u"2.5"_s << true;
        AgentToolPart array = chatTool("x", ToolState::InputAvailable);
        array.input = chatJson(R"(["metric"])");
        QTest::newRow("array input") << array << QString() << false;
    }

    void toolValues()
    {
        QFETCH(AgentToolPart, part);
        QFETCH(QString, detail);
        QFETCH(bool, failed);
        // A missing detail and an empty one compare equal here, which lets the table use an empty
        // string for both.
        QCOMPARE(part.detail().value_or(QString()), detail);
        QCOMPARE(part.isFailed(), failed);
    }

    void toolFlagsAndLabels()
    {
        AgentToolPart automatic = chatTool("navigate", ToolState::ApprovalRequested);
        // An automatic approval is settled without the user, so although the state is
        // ApprovalRequested the call neither asks nor counts as running.
        automatic.approval
            = AgentToolPart::Approval { Outside(u"a"_s), std::nullopt, std::nullopt, true, {} };
        QVERIFY(!automatic.needsUserApproval());
        QVERIFY(!automatic.isRunning());
        QCOMPARE(automatic.label(), u"Opened page"_s);
        AgentToolPart superseded = chatTool("mystery", ToolState::ApprovalRequested);
        superseded.superseded = true;
        QVERIFY(!superseded.needsUserApproval());
        QCOMPARE(superseded.label(), u"mystery"_s);
        // A name the table lacks is the cloud's: its label is one bounded line, never all of it.
        AgentToolPart huge = chatTool("", ToolState::InputAvailable);
        // The name combines both hazards for a one-line label, a line break and 100,000 further
        // characters.
        huge.toolName = Outside(u"line\n"_s + QString(100'000, u'x'));
        QVERIFY(huge.label().size() < 1'000);
        QVERIFY(!huge.label().contains(u'\n'));
        // Pins the size of the label table, so adding or removing an entry means changing this
        // number too.
        QCOMPARE(AgentChat::toolLabels().size(), 29);
    }

    void messageText()
    {
        AgentMessage message(u"m"_s, AgentMessage::Role::Assistant);
        message.parts = { AgentPart::text({ {}, u"A"_s, false, {} }),
            AgentPart::reasoning({ Outside(u"r"_s), u"x"_s, false, {} }),
            AgentPart::text({ {}, QString(), false, {} }), AgentPart::text({ {}, u"B"_s, false, {} }) };
        // Text parts are joined by a blank line and the reasoning is left out. The empty part
        // still takes its place, so A, nothing and B give four line breaks between the letters.
        QCOMPARE(message.text(), u"A\n\n\n\nB"_s);
        // Reasoning and step markers alone leave nothing to see. A tool call counts from the
        // start, even while its input is still streaming.
        AgentMessage hidden(u"h"_s, AgentMessage::Role::Assistant,
            { AgentPart::reasoning({ Outside(u"r"_s), u"x"_s, false, {} }), AgentPart::stepStart() });
        QVERIFY(!hidden.hasVisibleContent());
        hidden.parts.append(AgentPart::tool(chatTool("t", ToolState::InputStreaming)));
        QVERIFY(hidden.hasVisibleContent());
    }

    void wireForms_data()
    {
        QTest::addColumn<AgentMessage>("message");
        QTest::addColumn<QString>("expected");

        QTest::newRow("user text")
            << chatUser(u"hello"_s)
            << R"({"id":"u1","parts":[{"state":"done","text":"hello","type":"text"}],"role":"user"})";
        // A call that is still running is not sent, and a step marker by itself is not worth a
        // message, so the whole message is left out.
        AgentMessage onlyRunning(u"a"_s, AgentMessage::Role::Assistant,
            { AgentPart::stepStart(), AgentPart::tool(chatTool("t", ToolState::InputAvailable)) });
        QTest::newRow("step and running call: none") << onlyRunning << "none";
        AgentMessage stepText(u"a"_s, AgentMessage::Role::Assistant,
            { AgentPart::stepStart(), AgentPart::text({ {}, u"x"_s, true, {} }) });
        QTest::newRow("streaming text is done")
            << stepText
            << R"({"id":"a","parts":[{"type":"step-start"},{"state":"done","text":"x","type":"text"}],"role":"assistant"})";

        // The wire form needs both members for a finished call, so a missing input is written as
        // {} and a missing output as null.
        AgentToolPart empty = chatTool("getError", ToolState::OutputAvailable);
        QTest::newRow("output without input or output")
            << AgentMessage(u"a"_s, AgentMessage::Role::Assistant, { AgentPart::tool(empty) })
            << R"({"id":"a","parts":[{"input":{},"output":null,"state":"output-available","toolCallId":"c1","type":"tool-getError"}],"role":"assistant"})";
        // A dynamic call has the fixed type dynamic-tool and moves its name to toolName, where
        // other calls have it in the type. The missing input is not filled in here, but the
        // missing error text is.
        AgentToolPart dynamicError = chatTool("getError", ToolState::OutputError);
        dynamicError.isDynamic = true;
        QTest::newRow("dynamic error without text")
            << AgentMessage(u"a"_s, AgentMessage::Role::Assistant, { AgentPart::tool(dynamicError) })
            << R"({"id":"a","parts":[{"errorText":"Tool failed","state":"output-error","toolCallId":"c1","toolName":"getError","type":"dynamic-tool"}],"role":"assistant"})";
        // The stored approval says true, but the state says denied, and the wire form must follow
        // the state.
        AgentToolPart denied = chatTool("t", ToolState::OutputDenied);
        denied.approval = AgentToolPart::Approval { Outside(u"p"_s), true, Outside(u"why"_s), false, {} };
        QTest::newRow("denied says false")
            << AgentMessage(u"a"_s, AgentMessage::Role::Assistant, { AgentPart::tool(denied) })
            << R"({"id":"a","parts":[{"approval":{"approved":false,"id":"p","reason":"why"},"input":{},"state":"output-denied","toolCallId":"c1","type":"tool-t"}],"role":"assistant"})";
        // Result metadata waits for a result, which this state does not have yet. isAutomatic is
        // written here because it is true; the denied row above leaves its false out.
        AgentToolPart responded = chatTool("t", ToolState::ApprovalResponded);
        responded.input = chatJson("{}");
        responded.approval = AgentToolPart::Approval { Outside(u"p"_s), true, std::nullopt, true, {} };
        responded.extras.insert(u"resultProviderMetadata"_s, AgentJSON(1.0));
        QTest::newRow("responded keeps result metadata back")
            << AgentMessage(u"a"_s, AgentMessage::Role::Assistant, { AgentPart::tool(responded) })
            << R"({"id":"a","parts":[{"approval":{"approved":true,"id":"p","isAutomatic":true},"input":{},"state":"approval-responded","toolCallId":"c1","type":"tool-t"}],"role":"assistant"})";
        // A refusal contradicts an output that is there, so the approval is left out and the
        // output sent.
        AgentToolPart refused = chatTool("t", ToolState::OutputAvailable);
        refused.approval = AgentToolPart::Approval { Outside(u"p"_s), false, std::nullopt, false, {} };
        QTest::newRow("refused approval not sent with output")
            << AgentMessage(u"a"_s, AgentMessage::Role::Assistant, { AgentPart::tool(refused) })
            << R"({"id":"a","parts":[{"input":{},"output":null,"state":"output-available","toolCallId":"c1","type":"tool-t"}],"role":"assistant"})";
    }

    void wireForms()
    {
        QFETCH(AgentMessage, message);
        QFETCH(QString, expected);
        QCOMPARE(chatWire(message.wireJSON()), expected);
    }

    // Only the calls after the last step marker decide. The call named old is still unsettled but
    // belongs to an earlier step, so it does not hold back the answered one.
    void resendRule()
    {
        AgentToolPart answered = chatTool("t", ToolState::ApprovalResponded);
        answered.approval = AgentToolPart::Approval { Outside(u"p"_s), true, std::nullopt, false, {} };
        AgentToolPart streaming = chatTool("u", ToolState::OutputAvailable);
        streaming.preliminary = true;
        AgentMessage last(u"a"_s, AgentMessage::Role::Assistant,
            { AgentPart::tool(chatTool("old", ToolState::InputAvailable)), AgentPart::stepStart(),
                AgentPart::tool(answered) });
        QVERIFY(AgentChat::shouldResendForApprovals({ last }));
        QCOMPARE(AgentChat::answeredApprovalIds({ last }), QSet<QString> { u"p"_s });
        // A preliminary output is not final, so the step is still open and the approval must wait.
        last.parts.append(AgentPart::tool(streaming));
        QVERIFY(!AgentChat::shouldResendForApprovals({ last }));
        QVERIFY(!AgentChat::shouldResendForApprovals({ last, chatUser(u"x"_s) }));
    }

    void suggestionsAndIds()
    {
        // Suggestions depend on the path: the list page, one app and a path under /desktop each
        // have expected values of their own.
        QCOMPARE(AgentChat::suggestions(u"/apps").size(), 6);
        QCOMPARE(AgentChat::suggestions(u"/apps/a1").first(), u"How do I add Pelorin to a Next.js app?"_s);
        QCOMPARE(
            AgentChat::suggestions(u"/desktop/runs/9").first(), u"What failed in my latest test runs?"_s);
        QCOMPARE(AgentChat::suggestions(u"/errorsxyz").first(), u"What are the top errors this week?"_s);
        QCOMPARE(AgentChat::suggestions(u"/macs").first(), u"Which computers are online?"_s);
        const QRegularExpression shape(u"^[0-9A-Za-z]{16}$"_s);
        QSet<QString> seen;
        // With 62 characters in 16 places a chance repeat among 200 random ids is negligible, so a
        // smaller set points to poor randomness and not to bad luck.
        for (int i = 0; i < 200; ++i) {
            const QString id = AgentChat::makeId();
            QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 200);
    }

    void previewScenarios()
    {
        AgentRequest request;
        // The upper-case word must still lead to the scenario that asks for an approval.
        request.messages = { *chatUser(u"Please RESOLVE it"_s).wireJSON() };
        QStringList lines = AgentChat::previewStream(request);
        QVERIFY(lines.join(u'\n').contains(u"tool-approval-request"_s));
        QCOMPARE(lines.last(), QString());
        // A stream alternates data lines and blank lines, as server-sent events end with a blank
        // one. The end marker is therefore second to last, and the loop below finds a blank at
        // each odd index.
        QCOMPARE(lines[lines.size() - 2], u"data: [DONE]"_s);
        for (qsizetype index = 1; index < lines.size(); index += 2)
            QCOMPARE(lines[index], QString());

        // A request without messages must still produce a usable stream, here one that calls
        // getOverview.
        request.messages.clear();
        lines = AgentChat::previewStream(request);
        QVERIFY(lines.first().contains(u"\"messageId\":\"msg_"_s));
        QVERIFY(lines.join(u'\n').contains(u"getOverview"_s));

        // An assistant message with an approved call continues that call: the stream opens with
        // the id preview and must deliver the output for it.
        request.messages = {
            chatJson(
                R"({"role":"assistant","parts":[{"state":"approval-responded","toolCallId":"c","input":{"id":7},"approval":{"approved":true}}]})")
        };
        lines = AgentChat::previewStream(request);
        QVERIFY(lines.first().contains(u"\"messageId\":\"preview\""_s));
        QVERIFY(lines.join(u'\n').contains(u"{\"id\":7,\"status\":\"resolved\"}"_s)
            || lines.join(u'\n').contains(u"\"status\":\"resolved\""_s));
        QVERIFY(lines.join(u'\n').contains(u"tool-output-available"_s));
    }

    void markdownEscaping()
    {
        QCOMPARE(AgentMarkdown::escaped(u"plain text"), u"plain text"_s);
        // The escape character must itself be doubled, or it would swallow the meaning of whatever
        // follows it.
        QCOMPARE(AgentMarkdown::escaped(u"\\"), u"\\\\"_s);
        QCOMPARE(AgentMarkdown::escaped(u"**"), u"\\*\\*"_s);
        // Puts many of the characters with a meaning in Markdown into one label. Escaping, parsing
        // and taking the visible text must return it unchanged, so a missed escape shows up as a
        // lost character.
        const QString label = u"a_b *c* [d](e) `f` #g <h> !"_s;
        QCOMPARE(
            InlineMarkdown::visibleText(AgentMarkdown::inlineRuns(AgentMarkdown::escaped(label))), label);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its moc code has to be included after it,
// as the next line does.
PELORIN_TEST(tst_AgentChat)
#include "tst_AgentChat.moc"
