/*
 * Checks how the two approval records, DesktopConfirmation and WFPendingConfirmation, are read
 * from the runner's JSON and what they show to the person deciding. Most tests are tables, where a
 * function ending in _data supplies the rows and its namesake runs once per row. No server or
 * clock takes part: payloads are parsed directly and a fixed receiving time is passed in. Shown
 * texts are mostly compared after withoutRunOrder, so that the characters are checked apart from
 * the marks that hold their order.
 */
#include "Approvals/DesktopConfirmation.h"
#include "Approvals/WFPendingConfirmation.h"
#include "ApprovalsFixture.h"
#include "RunOrder.h"
#include "TestRegistry.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace Pelorin;
using Test::hostileCommand;
using Test::hostileShown;
using Test::json;

namespace {
using Text = std::optional<QString>;
// A fixed UTC time makes dates and timeouts exact: an expiry of 12:00:30 on this day is 30 seconds
// away on any machine.
const QDateTime received(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// For tests that need a record. A payload that is refused is a mistake in the test, so it ends the
// run instead of failing one row; refusals are tested through read itself.
DesktopConfirmation desktop(const QByteArray &text)
{
    auto record = DesktopConfirmation::read(json(text), received);
    if (!record)
        qFatal("fixture yields no record");
    return *record;
}

// A pending row the runner sent; a fixture that doesn't read as one fails at the row's use.
WFPendingRow row(const QByteArray &text)
{
    return JSONDecoder::decode<WFPendingRow>(json(text), JSONDecoder::Mode::Runner).value_or(WFPendingRow {});
}
} // namespace

class tst_ApprovalRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // An empty expected token means the whole record must be refused. A number or true is not
    // turned into text, so 42 doesn't become the token "42".
    void desktopRecordNeedsATextTokenAndNothingOfAnotherType_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<Text>("token");
        QTest::newRow("no token") << QByteArray(R"({"action":"type"})") << Text();
        QTest::newRow("empty token") << QByteArray(R"({"token":""})") << Text();
        QTest::newRow("not an object") << QByteArray(R"(["token"])") << Text();
        QTest::newRow("object token") << QByteArray(R"({"token":{}})") << Text();
        QTest::newRow("numeric token") << QByteArray(R"({"token":42})") << Text();
        QTest::newRow("token true") << QByteArray(R"({"token":true})") << Text();
        // A good token is not enough: an action of the wrong type refuses the record too. A
        // createdAt that is no date, in the next row, only falls back to the receiving time.
        QTest::newRow("action a number") << QByteArray(R"({"token":"t","action":5})") << Text();
        // Without a date in its time, it is dated when received.
        QTest::newRow("time not a date")
            << QByteArray(R"({"token":"t","createdAt":"soon"})") << Text(u"t"_qs);
        QTest::newRow("a text token")
            << QByteArray(R"({"token":"t","createdAt":1700000000})") << Text(u"t"_qs);
    }
    void desktopRecordNeedsATextTokenAndNothingOfAnotherType()
    {
        QFETCH(QByteArray, payload);
        QFETCH(Text, token);
        const auto record = DesktopConfirmation::read(json(payload), received);
        // A refused record and an absent token both become an empty optional, so one column covers
        // reading and refusing.
        QCOMPARE(record ? Text(record->token) : Text(), token);
    }

    void desktopRecordDefaults()
    {
        // Only the token is sent, so everything checked below is a default.
        const auto c = desktop(R"({"token":"t"})");
        QCOMPARE(c.action, u"action"_qs);
        QCOMPARE(c.ruleName.wire(), u"Agent rule"_qs);
        QCOMPARE(c.source, u"desktop"_qs);
        QVERIFY(c.params.isNull() && c.ruleId.isEmpty() && c.reason.isEmpty() && !c.label && !c.summary);
        QCOMPARE(c.createdAt, received);
        QCOMPARE(c.actionLabel(), u"Action"_qs);
        QCOMPARE(c.symbol(), u"hand.raised"_qs);
        // With nothing known about the action there is no detail or payload to show, and it
        // doesn't count as risky.
        QVERIFY(!c.detail() && !c.payloadText() && !c.isRisky());
        // Epoch milliseconds and ISO text both read as the creation date.
        QCOMPARE(desktop(R"({"token":"t","createdAt":1767225600000})").createdAt,
            QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    }

    void desktopDescriptions_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<Text>("detail");
        // Caption and text are joined by a bar to fit one column; an empty optional means there is
        // no payload box at all.
        QTest::addColumn<Text>("payloadText"); // "caption|text"
        QTest::addColumn<bool>("risky");

        // Exactly at the limit of a quoted text, so that one more character tells whole from
        // clipped.
        const QString t120(120, u'x');
        QTest::newRow("click at a point")
            << QByteArray(R"({"token":"t","action":"click","params":{"x":10,"y":20.5}})") << "Click"
            << "cursorarrow.click.2" << Text(u"at (\u206810\u2069, \u206820.5\u2069)"_qs) << Text() << false;
        // With one coordinate missing the whole detail is dropped, rather than showing half a
        // point.
        QTest::newRow("click without y")
            << QByteArray(R"({"token":"t","action":"click","params":{"x":10}})") << "Click"
            << "cursorarrow.click.2" << Text() << Text() << false;
        QTest::newRow("drag")
            << QByteArray(R"({"token":"t","action":"drag","params":{"fromX":1,"fromY":2,"toX":3,"toY":4}})")
            << "Drag"
            << "cursorarrow.click.2"
            << Text(u"from (\u20681\u2069, \u20682\u2069) to (\u20683\u2069, \u20684\u2069)"_qs) << Text()
            << false;
        QTest::newRow("type 120 characters whole")
            << (QByteArray(R"({"token":"t","action":"type","params":{"text":")") + t120.toUtf8() + "\"}}")
            << "Type text"
            << "keyboard" << Text(u"“\u2068"_qs + t120 + u"\u2069”"_qs) << Text(u"Text to type|"_qs + t120)
            << true;
        // The detail gives the 120 x and an ellipsis in place of the y, while the payload text
        // still holds all 121 characters, so nothing that would be typed is out of reach.
        QTest::newRow("type 121 characters clipped")
            << (QByteArray(R"({"token":"t","action":"type","params":{"text":")") + t120.toUtf8() + "y\"}}")
            << "Type text"
            << "keyboard" << Text(u"“\u2068"_qs + t120 + u"…\u2069”"_qs)
            << Text(u"Text to type|"_qs + t120 + u'y') << true;
        // The number 4 among the keys is shown as text, not skipped, so the person sees the full
        // combination.
        QTest::newRow("keys list") << QByteArray(
            R"({"token":"t","action":"key-press","params":{"keys":["cmd","shift",4]}})")
                                   << "Press keys"
                                   << "keyboard" << Text(u"cmd + shift + 4"_qs) << Text() << true;
        // An empty list counts as no list, and the single key is used instead.
        QTest::newRow("empty keys, key")
            << QByteArray(R"({"token":"t","action":"key-press","params":{"keys":[],"key":"return"}})")
            << "Press keys"
            << "keyboard" << Text(u"return"_qs) << Text() << true;
        // Without parameters the line still says what will happen: down, by 3 steps.
        QTest::newRow("scroll defaults")
            << QByteArray(R"({"token":"t","action":"scroll","params":{}})") << "Scroll"
            << "scroll" << Text(u"down 3 steps"_qs) << Text() << false;
        QTest::newRow("macro with three steps")
            << QByteArray(
                   R"({"token":"t","action":"run-macro","params":{"name":"Deploy","steps":[{},{},{}]}})")
            << "Run a macro"
            << "list.bullet.rectangle" << Text(u"“\u2068Deploy\u2069” · 3 steps"_qs) << Text() << true;
        // One step takes the singular, and without a name the quoted part and its dot are left
        // out.
        QTest::newRow("macro with one step")
            << QByteArray(R"({"token":"t","action":"run-macro","params":{"steps":[{}]}})") << "Run a macro"
            << "list.bullet.rectangle" << Text(u"1 step"_qs) << Text() << true;
        // Steps that aren't a list give no count; the three letters of "abc" must not become 3
        // steps.
        QTest::newRow("macro with steps as text")
            << QByteArray(R"({"token":"t","action":"run-macro","params":{"steps":"abc"}})") << "Run a macro"
            << "list.bullet.rectangle" << Text() << Text() << true;
        // The delay is accepted as text and read as a number. The prompt itself goes to the
        // payload box and not into the detail line.
        QTest::newRow("prompt delay as text")
            << QByteArray(
                   R"({"token":"t","action":"queue-prompt","params":{"delaySeconds":"5","prompt":"go"}})")
            << "Queue a prompt"
            << "terminal" << Text(u"after 5 s"_qs) << Text(u"Prompt|go"_qs) << true;
        QTest::newRow("prompt without parts")
            << QByteArray(R"({"token":"t","action":"queue-prompt"})") << "Queue a prompt"
            << "terminal" << Text() << Text() << true;
        QTest::newRow("terminal keystrokes")
            << QByteArray(R"({"token":"t","action":"terminal","params":{"text":"ls"}})")
            << "Run in a terminal"
            << "terminal" << Text(u"“\u2068ls\u2069”"_qs) << Text(u"Keystrokes|ls"_qs) << true;
        // Without parameters the clipboard action is described as a read, and it still counts as
        // risky.
        QTest::newRow("clipboard read")
            << QByteArray(R"({"token":"t","action":"clipboard","params":{}})") << "Use the clipboard"
            << "doc.on.clipboard" << Text(u"Read what's on the clipboard"_qs) << Text() << true;
        // An action outside the known ones gets its name from its own words, "open-url" to "Open
        // Url", and the default symbol. Its command is shown all the same.
        QTest::newRow("unknown action")
            << QByteArray(R"({"token":"t","action":"open-url","params":{"command":"x"}})") << "Open Url"
            << "hand.raised" << Text(u"$ x"_qs) << Text(u"Command|x"_qs) << false;
        // For an agent's request the detail comes from the summary alone: the empty summary gives
        // none, and the text in params is not used in its place.
        QTest::newRow("agent cleanup") << QByteArray(
            R"({"token":"t","action":"cleanup_temp","source":"agent","summary":"","params":{"text":"x"}})")
                                       << "Cleanup Temp"
                                       << "trash" << Text() << Text() << true;
        // An empty label that was sent differs from one that is absent: it stays empty and is not
        // replaced by a name made from "write_file".
        QTest::newRow("agent label kept even empty")
            << QByteArray(
                   R"({"token":"t","action":"write_file","source":"agent","label":"","summary":"a.txt"})")
            << ""
            << "exclamationmark.shield" << Text(u"a.txt"_qs) << Text() << true;
        // A summary is clipped to 120 characters as read, found in its start, however long it is.
        const auto agentSummary = [](const QString &summary) -> QByteArray {
            // The summary is pasted into the JSON unescaped, so callers may only pass text without
            // quotes, backslashes or control characters.
            return QByteArray(R"({"token":"t","action":"write_file","source":"agent","label":"","summary":")")
                + summary.toUtf8() + "\"}";
        };
        QTest::newRow("agent summary of a megabyte")
            << agentSummary(QString(1024 * 1024, u'w')) << ""
            << "exclamationmark.shield" << Text(QString(120, u'w') + u'…') << Text() << true;
        // The e and its 1805 combining accents form one character as read, the 120th after 119 x.
        // The clip must keep all the accents, each shown as its code, and cut only "tail";
        // counting code units would cut within the character.
        const QString longLast = QString(119, u'x') + u'e' + QString(1805, u'\u0301');
        QTest::newRow("agent summary whose 120th character runs long")
            << agentSummary(longLast + u"tail"_qs) << ""
            << "exclamationmark.shield"
            << Text(QString(119, u'x') + u'e' + u"⟨U+0301⟩"_qs.repeated(1805) + u'…') << Text() << true;
        QTest::newRow("screenshot") << QByteArray(R"({"token":"t","action":"screenshot"})")
                                    << "Take a screenshot"
                                    << "camera.viewfinder" << Text() << Text() << false;
        // The text "Yes" counts as true, and submitting makes an otherwise harmless screenshot
        // risky.
        QTest::newRow("screenshot that submits")
            << QByteArray(R"({"token":"t","action":"screenshot","params":{"submit":"Yes"}})")
            << "Take a screenshot"
            << "camera.viewfinder" << Text() << Text() << true;
        // A false pressEnter must not end the search: enter is looked at too, and its 1 counts as
        // true.
        QTest::newRow("enter after a false pressEnter")
            << QByteArray(R"({"token":"t","action":"click","params":{"pressEnter":false,"enter":1}})")
            << "Click"
            << "cursorarrow.click.2" << Text() << Text() << true;
    }
    void desktopDescriptions()
    {
        QFETCH(QByteArray, payload);
        const auto c = desktop(payload);
        QTEST(c.actionLabel(), "label");
        QTEST(c.symbol(), "symbol");
        // What it quotes of the request is held in run order; the characters are what counts here.
        const Text detail = c.detail();
        // An absent detail is compared as absent; only a present one has its order marks removed.
        QTEST(detail ? Text(TestSupport::withoutRunOrder(*detail)) : detail, "detail");
        const auto p = c.payloadText();
        QTEST(p ? Text(p->label + u'|' + p->text) : Text(), "payloadText");
        QTEST(c.isRisky(), "risky");
    }

    void macroStepsShowTheirPayloadAndReturn()
    {
        // The two return marks mean different things: the one inside the quotes is the newline in
        // the text, the one after them is the enter flag. A step without an action is still
        // listed, as "step", so the list is as long as the macro.
        const auto c = desktop(R"({"token":"t","action":"run-macro","params":{"steps":[
            {"action":"type","text":"ls -la\n","enter":true},
            {"action":"click","x":1,"y":2},
            {"action":"screenshot"},
            {}]}})");
        QCOMPARE(TestSupport::withoutRunOrder(c.macroSteps()),
            QStringList({ u"type “\u2068ls -la↵\u2069” ↵"_qs, u"click at (\u20681\u2069, \u20682\u2069)"_qs,
                u"screenshot"_qs, u"step"_qs }));
        // Steps are only read for a macro; the same parameter on another action yields nothing.
        QVERIFY(desktop(R"({"token":"t","action":"type","params":{"steps":[{}]}})").macroSteps().isEmpty());
    }

    // What an approval shows of a text: breaks and tabs marked, every other character as the one
    // formatter shows it, in order.
    void visibleWhitespaceShowsEveryCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // A carriage return as its code: the control picture drew as an empty box in the default font.
        QTest::newRow("breaks and tabs") << u"a\tb\r\nc\rd\n"_qs << u"a⇥b⟨U+000D⟩↵\nc⟨U+000D⟩d↵\n"_qs;
        // Escape, delete and U+0001 would draw nothing or act on a terminal, so each shows as its
        // code, padded to at least four hex digits. The plain space and the letter é stay.
        QTest::newRow("controls as their codes")
            << u"\x1b[2K\x7f\x01 x é"_qs << u"⟨U+001B⟩[2K⟨U+007F⟩⟨U+0001⟩ x é"_qs;
        QTest::newRow("hidden and reordering characters") << hostileCommand() << hostileShown;
        // Marks the text itself contains are shown as codes, so a bare mark in the output can only
        // stand for a real break or tab.
        QTest::newRow("written marks are no breaks") << u"a↵b⇥c␍"_qs << u"a⟨U+21B5⟩b⟨U+21E5⟩c⟨U+240D⟩"_qs;
        // Only the opening bracket needs replacing: a code has to start with it, so the "U+202E⟩"
        // left behind can't be taken for one.
        QTest::newRow("a written code is no character") << u"⟨U+202E⟩"_qs << u"⟨U+27E8⟩U+202E⟩"_qs;
        QTest::newRow("other breaks as their codes")
            << u"a\u2028b\u0085c\u2029"_qs << u"a⟨U+2028⟩b⟨U+0085⟩c⟨U+2029⟩"_qs;
        // The é held as one character stays, while an accent sent separately shows as its code, so
        // the two spellings look different.
        QTest::newRow("letters stay, marks show")
            << u"echo 😀 é e\u0301 日本"_qs << u"echo 😀 é e⟨U+0301⟩ 日本"_qs;
    }
    void visibleWhitespaceShowsEveryCharacter()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // Here the expected text is put through inRunOrderLines and the result is left as it came,
        // so the output is compared in full.
        QCOMPARE(DesktopConfirmation::visibleWhitespace(text), TestSupport::inRunOrderLines(shown));
    }

    // No two texts show alike: what is shown reads back as the text, over random mixes of marks,
    // written marks and codes, breaks, controls and characters that draw nothing.
    void visibleWhitespaceReadsBackAsTheText()
    {
        // Anchored at the start, so it only matches a code at the reading position. Four to six
        // hex digits cover every code point up to U+10FFFF.
        static const QRegularExpression code(u"^⟨U\\+([0-9A-F]{4,6})⟩"_qs);
        // Undoes the formatter one piece at a time from the front. The order of the branches
        // matters: a complete break mark or code is tried before the branch that rejects a lone
        // bracket, return mark or newline.
        const auto readBack = [](QStringView shown) {
            QString text;
            while (!shown.isEmpty()) {
                if (shown.startsWith(u"↵\n")) {
                    text += u'\n';
                    // The return mark and the newline after it are two code units that stand for
                    // the one newline in the text.
                    shown = shown.sliced(2);
                } else if (shown.startsWith(u'⇥')) {
                    text += u'\t';
                    shown = shown.sliced(1);
                } else if (const auto match = code.match(shown.toString()); match.hasMatch()) {
                    // The hex digits are the code point itself: "⟨U+202E⟩" gives 0x202E, which
                    // fromUcs4 turns back into one character, as a surrogate pair if it lies above
                    // U+FFFF.
                    const char32_t c = match.captured(1).toUInt(nullptr, 16);
                    text += QString::fromUcs4(&c, 1);
                    shown = shown.sliced(match.capturedLength());
                } else if (shown.front() == u'⟨' || shown.front() == u'↵' || shown.front() == u'\n') {
                    // The formatter must never leave these bare. The returned phrase can't be made
                    // from the pieces below, so the comparison fails and shows why.
                    return u"(a mark or code out of place)"_qs;
                } else {
                    // Copies one UTF-16 unit at a time; the two halves of an emoji follow each
                    // other and join up again.
                    text += shown.front();
                    shown = shown.sliced(1);
                }
            }
            return text;
        };
        // The pieces are chosen to collide: a whole written code, its brackets, "U" and "+" can
        // line up into something like a real code, and written marks can land next to real breaks.
        const QStringList pieces = { u"a"_qs, u"U"_qs, u"+"_qs, u"⟨"_qs, u"⟩"_qs, u"⟨U+000A⟩"_qs, u"\n"_qs,
            u"\r"_qs, u"\r\n"_qs, u"\t"_qs, u"↵"_qs, u"␍"_qs, u"⇥"_qs, u"\x1b"_qs, u"\u202E"_qs, u"\u2028"_qs,
            u"\u200B"_qs, QString::fromUcs4(U"\U000E0072"), u"😀"_qs, u" "_qs, u"\u00A0"_qs };
        // The fixed seed gives the same 5000 texts on every run, so a failure can be repeated.
        QRandomGenerator random(84);
        for (int round = 0; round < 5000; ++round) {
            QString text;
            // Zero to seven pieces, so the empty text is tried too.
            for (int i = random.bounded(8); i > 0; --i)
                text += pieces[random.bounded(int(pieces.size()))];
            // The order marks are removed first, since the reader above knows only break marks,
            // tabs and codes and would return them as part of the text.
            QCOMPARE(
                readBack(TestSupport::withoutRunOrder(DesktopConfirmation::visibleWhitespace(text))), text);
        }
    }

    // Every value of the request a line of the approval holds shows as the formatter shows it.
    void desktopLinesShowTheValuesExactly_data()
    {
        // Each row puts the same hostile text under one parameter of one action; only the wording
        // around it differs.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("detail");
        const QString shown = hostileShown;
        QTest::newRow("a terminal command") << u"terminal"_qs << u"command"_qs << (u"$ "_qs + shown);
        // Typed text stands in quotes with an isolate inside them, so an override in the text
        // can't move the closing quote. An app name or key has no words around it and is shown
        // alone.
        QTest::newRow("typed text") << u"type"_qs << u"text"_qs << (u"“\u2068"_qs + shown + u"\u2069”"_qs);
        QTest::newRow("an app to open") << u"open-app"_qs << u"name"_qs << shown;
        QTest::newRow("a key") << u"key-press"_qs << u"key"_qs << shown;
        QTest::newRow("a macro's name")
            << u"run-macro"_qs << u"name"_qs << (u"“\u2068"_qs + shown + u"\u2069”"_qs);
        QTest::newRow("a terminal app")
            << u"queue-prompt"_qs << u"terminalApp"_qs << (u"in \u2068"_qs + shown + u"\u2069"_qs);
        // Not an action of the runner: the test body takes this word as the sign to build an
        // agent's request.
        QTest::newRow("an agent's summary") << u"agent"_qs << u"summary"_qs << shown;
    }
    void desktopLinesShowTheValuesExactly()
    {
        QFETCH(QString, action);
        QFETCH(QString, key);
        // Built as a value and not as JSON text, so the hidden characters arrive unchanged and
        // need no escaping.
        const JSONValue value(hostileCommand());
        const bool agent = action == u"agent";
        QList<JSONValue::Member> members { { u"token"_qs, JSONValue(u"t"_qs) },
            { u"action"_qs, JSONValue(agent ? u"tool"_qs : action) },
            { u"params"_qs, JSONValue::object({ { key, value } }) } };
        // The agent's line is read from the summary beside the action, not from params, so the
        // value is added there as well.
        if (agent)
            members.append({ { u"source"_qs, JSONValue(u"agent"_qs) }, { u"summary"_qs, value } });
        const auto c = DesktopConfirmation::read(JSONValue::object(std::move(members)), received);
        QVERIFY(c);
        QFETCH(QString, detail);
        const Text shown = c->detail();
        // The detail must exist before it is dereferenced below; a parameter that gave none would
        // be hidden from the person approving.
        QVERIFY(shown);
        QCOMPARE(TestSupport::withoutRunOrder(*shown), detail);
    }

    void macroStepsShowTheirValuesExactly()
    {
        // The action's own name carries an override here, as a step's name comes from the request
        // just like its text. The added newline must end up as a mark inside the closing quote.
        const JSONValue step = JSONValue::object({ { u"action"_qs, JSONValue(u"ty\u202Eep"_qs) },
            { u"text"_qs, JSONValue(hostileCommand() + u"\n"_qs) } });
        const auto c = DesktopConfirmation::read(
            JSONValue::object(
                { { u"token"_qs, JSONValue(u"t"_qs) }, { u"action"_qs, JSONValue(u"run-macro"_qs) },
                    { u"params"_qs, JSONValue::object({ { u"steps"_qs, JSONValue::array({ step }) } }) } }),
            received);
        QVERIFY(c);
        QCOMPARE(TestSupport::withoutRunOrder(c->macroSteps()),
            QStringList { u"ty⟨U+202E⟩ep “\u2068"_qs + hostileShown + u"↵\u2069”"_qs });
    }

    void planHash()
    {
        // No plan gives a plain dash and not a digest, so a record without a plan is easy to tell
        // by its id.
        QCOMPARE(WFPendingConfirmation::hash(JSONValue()), u"-"_qs);
        const QString scalar = WFPendingConfirmation::hash(JSONValue(u"abc"_qs));
        QCOMPARE(scalar.size(), 12);
        QVERIFY(QRegularExpression(u"^[0-9a-f]{12}$"_qs).match(scalar).hasMatch());
        // The keys come in another order at both levels, yet the hash is the same: the order in
        // which the runner writes an object says nothing about the plan.
        QCOMPARE(WFPendingConfirmation::hash(json(R"({"a":1,"b":[1,{"c":"x/y","d":2}]})")),
            WFPendingConfirmation::hash(json(R"({"b":[1,{"d":2,"c":"x/y"}],"a":1})")));
        QVERIFY(WFPendingConfirmation::hash(json(R"({"a":1})"))
            != WFPendingConfirmation::hash(json(R"({"a":2})")));
        // Canonically equivalent texts are equal values, so they hash alike.
        const JSONValue composed = JSONValue::object({ { u"é"_qs, JSONValue(u"café"_qs) } });
        // The same word in key and value, with the accent as a separate character.
        const JSONValue decomposed = JSONValue::object({ { u"e\u0301"_qs, JSONValue(u"cafe\u0301"_qs) } });
        // Checked first because the hash has to agree with equality: two plans that compare equal
        // must not get different ids.
        QCOMPARE(composed == decomposed, true);
        QCOMPARE(WFPendingConfirmation::hash(composed), WFPendingConfirmation::hash(decomposed));
        // Deep inside a plan whose other texts are already composed, too.
        QCOMPARE(WFPendingConfirmation::hash(json(R"({"a":["x",{"k":"cafe\u0301"}],"b":"y"})")),
            WFPendingConfirmation::hash(json(R"({"a":["x",{"k":"caf\u00e9"}],"b":"y"})")));
    }

    void timeoutAndDeadline_data()
    {
        // The timeout is in seconds and is given for every payload, 60 when nothing usable was
        // sent. The deadline may be absent.
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<double>("timeout");
        QTest::addColumn<std::optional<QDateTime>>("deadline");
        const auto none = std::optional<QDateTime>();
        QTest::newRow("timeoutMs") << QByteArray(R"({"timeoutMs":90000})") << 90.0 << none;
        QTest::newRow("timeoutMs as text") << QByteArray(R"({"timeoutMs":"45000"})") << 45.0 << none;
        // Zero is no timeout, so the expiry decides: 12:00:30 less the receiving time is 30
        // seconds. A date sent as text gives no deadline, while the numeric ones further down do.
        QTest::newRow("timeoutMs zero falls through")
            << QByteArray(R"({"timeoutMs":0,"expiresAt":"2026-03-01T12:00:30Z"})") << 30.0 << none;
        QTest::newRow("timeoutMs negative, no date") << QByteArray(R"({"timeoutMs":-5})") << 60.0 << none;
        // The date is an hour in the past; the timeout stops at 1 second instead of going
        // negative.
        QTest::newRow("expiresAt before since")
            << QByteArray(R"({"expiresAt":"2026-03-01T11:00:00Z"})") << 1.0 << none;
        QTest::newRow("neither") << QByteArray(R"({})") << 60.0 << none;
        QTest::newRow("an array") << QByteArray(R"([1])") << 60.0 << none;
        QTest::newRow("expiresAt in milliseconds")
            << QByteArray(R"({"expiresAt":1893456000000})")
            << double(received.secsTo(QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC)))
            << std::optional(QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC));
        // The two results come from different fields: timeoutMs wins for the timeout, where 1 ms
        // is 0.001 s and is not raised to 1, while the deadline still comes from expiresAt. A
        // number too large for a date is held at the end of the year 9999.
        QTest::newRow("far future saturates")
            << QByteArray(R"({"timeoutMs":1,"expiresAt":1e300})") << 0.001
            << std::optional(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    }
    void timeoutAndDeadline()
    {
        QFETCH(QByteArray, payload);
        QTEST(WFPendingConfirmation::timeoutFrom(json(payload), received), "timeout");
        QTEST(WFPendingConfirmation::deadlineFrom(json(payload)), "deadline");
    }

    void targetLookup_data()
    {
        QTest::addColumn<QByteArray>("plan");
        QTest::addColumn<QByteArray>("target");
        // The lookup returns the whole candidate, not only its id, as the label is needed for the
        // summary.
        QTest::newRow("by id") << QByteArray(
            R"({"candidates":[{"id":"a"},{"id":"b","label":"OK"}],"next_action":{"target_id":"b"}})")
                               << QByteArray(R"({"id":"b","label":"OK"})");
        // Ids are compared as numbers, so 7 and 7.0 name the same candidate however the runner
        // wrote them.
        QTest::newRow("7 matches 7.0")
            << QByteArray(R"({"candidates":[{"id":7.0}],"next_action":{"target_id":7}})")
            << QByteArray(R"({"id":7})");
        // Two absent ids match each other: with no target id, the candidate without an id is the
        // one found.
        QTest::newRow("no id, no target id")
            << QByteArray(R"({"candidates":[{"label":"x"}]})") << QByteArray(R"({"label":"x"})");
        QTest::newRow("no match") << QByteArray(R"({"candidates":[{"id":1}],"next_action":{"target_id":2}})")
                                  << QByteArray("null");
        QTest::newRow("not an object") << QByteArray(R"("plan")") << QByteArray("null");
    }
    void targetLookup()
    {
        QFETCH(QByteArray, plan);
        QFETCH(QByteArray, target);
        QCOMPARE(WFPendingConfirmation::targetIn(json(plan)), json(target));
    }

    // The request's own label cannot reverse the question around it.
    void desktopTitleIsolatesTheLabel()
    {
        // The label's first letter is lowered to fit the sentence, "Type text" to "type text", and
        // isolates keep it apart from the words around it.
        QCOMPARE(desktop(R"({"token":"t","action":"type"})").title(),
            u"Allow the agent to \u2068type text\u2069?"_qs);
        // U+2069 in the label would close the isolate early and let the override after it act on
        // the rest of the question. Neither may appear in the title, which keeps only "io".
        QCOMPARE(desktop(R"({"token":"t","source":"agent","label":"Io\u2069\u202E"})").title(),
            u"Allow the agent to \u2068io\u2069?"_qs);
    }

    void actionSummaryShowsThePlanExactly()
    {
        WFPendingConfirmation item;
        item.setPlan(JSONValue::object({ { u"next_action"_qs,
                         JSONValue::object({ { u"type"_qs, JSONValue(u"sh\u202Eell"_qs) } }) } }),
            std::nullopt);
        item.target = JSONValue::object({ { u"label"_qs, JSONValue(u"Sa\u200Bve"_qs) } });
        QCOMPARE(TestSupport::withoutRunOrder(item.actionSummary()),
            u"Sh⟨U+202E⟩ell “\u2068Sa⟨U+200B⟩ve\u2069”"_qs);
        // Without a target label the description is the whole summary; the verb of the next action
        // is not put before it, although the plan is still set.
        item.target = JSONValue();
        item.description = hostileCommand();
        QCOMPARE(TestSupport::withoutRunOrder(item.actionSummary()), hostileShown);
        // With a limit, only the start a box shows is formatted: the whole summary's start.
        for (const QString &key : { u"label"_qs, u"description"_qs }) {
            // The override is the very last character, so its code shows up only if the text was
            // formatted to the end.
            const QString huge = QString(1024 * 1024, u'l') + u'\u202E';
            // The first round measures the label. The second clears the target so that the
            // description, equally long, is what gets used.
            item.target = key == u"label" ? JSONValue::object({ { key, JSONValue(huge) } }) : JSONValue();
            item.description = huge;
            const QString whole = TestSupport::withoutRunOrder(item.actionSummary());
            const QString start = TestSupport::withoutRunOrder(item.actionSummary(200));
            // The limit is 200, and the margin up to 300 leaves room for the verb, the quotes and
            // the mark of the cut.
            QVERIFY2(start.size() < 300, qPrintable(key));
            QVERIFY2(
                whole.startsWith(start.first(start.size() - 2)), qPrintable(key)); // less the closing quote
            // Without a limit nothing is cut: the code of the last character is there, after more
            // than a million letters.
            QVERIFY2(whole.contains(u"⟨U+202E⟩"_qs) && whole.size() > 1024 * 1024, qPrintable(key));
        }
    }

    void recordFromEventIdAndSummary()
    {
        const auto now = received;
        // The step index is sent as text and the target id as a number; both must be read.
        auto item = WFPendingConfirmation::fromEvent(u"r1"_qs, json(R"({"stepIndex":"2","payload":{
            "planHash":"9f2c","goal":"Save the invoice",
            "plan":{"next_action":{"type":"click","target_id":7},"candidates":[{"id":7,"label":"Save"}],"risks":["a"]},
            "timeoutMs":30000}})"),
            now);
        // The id is made of the run, the step and the runner's plan hash, in that order.
        QCOMPARE(item.id(), u"r1:2:9f2c"_qs);
        QCOMPARE(item.description, Text(u"Save the invoice"_qs));
        QCOMPARE(item.risks, QStringList { u"a"_qs });
        // The target label wins over the description, which is set here as well.
        QCOMPARE(TestSupport::withoutRunOrder(item.actionSummary()), u"Click “\u2068Save\u2069”"_qs);
        QCOMPARE(item.timeout, 30.0);
        QCOMPARE(item.since, now);

        // An empty runner hash is absent; a non-object payload gives the defaults.
        auto bare = WFPendingConfirmation::fromEvent(u"r1"_qs, json(R"({"payload":{"planHash":""}})"), now);
        // With no step sent the index is 0, and with neither a runner hash nor a plan the last
        // part is the dash that stands for a null plan.
        QCOMPARE(bare.id(), u"r1:0:-"_qs);
        QCOMPARE(TestSupport::withoutRunOrder(bare.actionSummary()), u"Act"_qs);
        auto text = WFPendingConfirmation::fromEvent(u"r1"_qs, json(R"({"payload":"x","step":3})"), now);
        // A payload that is plain text must not be lost: the record exists with nothing in it, so
        // the approval can still be shown, with the default timeout.
        QVERIFY(text.plan.isNull() && !text.runnerPlanHash && !text.deadline && text.risks.isEmpty());
        QCOMPARE(text.timeout, 60.0);

        item.target = json(R"({"label":"Submit"})");
        item.plan = json(R"({"next_action":{"type":"type_text"}})");
        // The verb is made from the action's type, split at the underscore and capitalised:
        // "type_text" becomes "Type Text".
        QCOMPARE(TestSupport::withoutRunOrder(item.actionSummary()), u"Type Text “\u2068Submit\u2069”"_qs);
        item.target = JSONValue();
        item.description.reset();
        item.plan = json(R"({"next_action":{"type":"navigate"}})");
        // With neither label nor description only the verb is left; a plan without a type gave
        // "Act" above.
        QCOMPARE(TestSupport::withoutRunOrder(item.actionSummary()), u"Navigate"_qs);

        auto replanned = item;
        replanned.replanned = true;
        // The flag counts in the comparison but not in the id: the record is seen to have changed,
        // yet it can still be found as the same one.
        QVERIFY(replanned != item);
        QCOMPARE(replanned.id(), item.id());
    }

    void replacementKeepsWhatTheRowLacks()
    {
        auto item = WFPendingConfirmation::fromEvent(u"r1"_qs,
            json(R"({"stepIndex":1,"timestamp":"2026-03-01T11:59:00Z","payload":{"description":"d"}})"),
            received);
        // Set by hand, as the event carries no workflow name, so the test can see whether the
        // replacement keeps it.
        item.workflowName = Outside(u"Flow"_qs);
        // The row brings only a plan and its hash. The step, the start time, the description and
        // the workflow name must therefore come from the item it replaces.
        const auto next
            = WFPendingConfirmation::replacing(item, row(R"({"plan":{"v":2},"planHash":"h2"})"), received);
        QCOMPARE(next.stepIndex, 1);
        QCOMPARE(next.since, item.since);
        QCOMPARE(next.description, item.description);
        QCOMPARE(next.workflowName, item.workflowName);
        QCOMPARE(next.runnerPlanHash, Text(u"h2"_qs));
        QVERIFY(!next.localPlanHash); // the runner's hash stands in: a plan can be megabytes
        QVERIFY(next.id().endsWith(u":h2"_qs));
        QVERIFY(next.replanned);
        // Without a hash from the runner, one is worked out from the new plan and closes the id
        // instead, so a changed plan still leads to a changed id.
        const auto unhashed = WFPendingConfirmation::replacing(item, row(R"({"plan":{"v":2}})"), received);
        QCOMPARE(unhashed.localPlanHash, Text(WFPendingConfirmation::hash(json(R"({"v":2})"))));
        QVERIFY(unhashed.id().endsWith(u':' + *unhashed.localPlanHash));
    }
};

// As Q_OBJECT stands in this source file, the moc output included below is what defines the
// class's meta-object.
PELORIN_TEST(tst_ApprovalRecords)
#include "tst_ApprovalRecords.moc"
