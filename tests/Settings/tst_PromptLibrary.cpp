/*
 * Drives the environment list, the system prompt and the widgets that edit them against a fake
 * runner, and judges them by the requests the runner recorded and by what the widgets show. The
 * tests work at three depths: JSON decoded and written with no window, models whose coroutines are
 * waited for, and real widgets that are clicked and typed into. A test sets the fake's answer for
 * a method and path, and may replace it halfway to change what the next request meets. The request
 * log keeps growing, so a test that compares an exact sequence loads first, clears the log and
 * then acts.
 */
#include "AlertScript.h"
#include "PageWidths.h"
#include "Panes/PaneActions.h"
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AIEnvironmentEditor.h"
#include "Settings/AI/AIEnvironmentsModel.h"
#include "Settings/AI/AIEnvironmentsTab.h"
#include "Settings/AI/AIShared.h"
#include "Settings/AI/AISystemPromptModel.h"
#include "Settings/AI/AISystemPromptTab.h"
#include "Settings/AI/AITemplatesTab.h"
#include "Settings/AI/PromptLibraryPane.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "TestMetaTypes.h"
#include "TestRegistry.h"
#include "Widgets/Badges.h"
#include "Widgets/Labels.h"
#include "Widgets/SegmentedControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// JSON text; <LF>, <TAB> and <HASH> stand for "\n", "\t" and "#", which in a raw string confuse moc.
JSONValue plJSON(const char *text)
{
    // The line break and tab go in as two-character JSON escapes, since JSON forbids them raw
    // inside a string. "K<LF>" is still a backslash and an "n" in the text and turns into a real
    // line break when parsed.
    const auto value = JSONValue::parse(
        QByteArray(text).replace("<LF>", "\\n").replace("<TAB>", "\\t").replace("<HASH>", "#"));
    // A typing mistake in a test's JSON ends the run here. Otherwise it could pass for the refusal
    // that several tests expect.
    if (!value)
        qFatal("bad JSON in a test: %s", text);
    return *value;
}

// The two entries cover both shapes of "variables": a list for "dev" and an object for "7". "dev"
// is first and active, so index 0 in rows and picker is the active one. "revision" lies outside
// the list, which lets a test check that a write carries it along.
const QByteArray plEnvironments = R"({"environments":[
    {"id":"dev","name":"Dev","color":"#22C55E","variables":[{"key":"HOST","value":"localhost"}],"createdAt":5},
    {"id":"7","name":"Prod","color":"teal","variables":{"B":"2","A":"true"}}],
    "activeEnvironment":"dev","revision":3})";

// Each test, or each round of a loop, builds its own, so routes and recorded requests don't leak
// between them. Declare it before the model or tab that uses it: locals are destroyed in reverse
// order, so it then outlives them.
struct PromptLibraryFixture
{
    Test::SettingsFixture f;

    PromptLibraryFixture()
    {
        // waitFor runs the event loop until the start has finished, so makeReady is not called on
        // a supervisor that is still starting.
        QCoro::waitFor(f.supervisor().start());
        if (!f.makeReady())
            qFatal("runner not ready");
        // A fixed answer: the list stays the same whatever a PUT sent. A test that needs the list
        // to change has to route this path again.
        f.runner.route("GET", u"/api/prompt-library/environments"_s, FakeResponse::json(plEnvironments));
        f.runner.route("PUT", u"/api/prompt-library/environments"_s, FakeResponse::json("{}"));
        f.runner.route("PUT", u"/api/prompt-library/environments/active"_s, FakeResponse::json("{}"));
        f.runner.route("POST", u"/api/prompt-library/environments"_s, FakeResponse::json(R"({"id":"new1"})"));
        // Routed by prefix because the id is the last part of the path, so one route answers a
        // delete of whichever environment.
        f.runner.routePrefix("DELETE", u"/api/prompt-library/environments/"_s, FakeResponse::json("{}"));
        f.runner.route("GET", u"/api/prompt-library/system-prompt"_s,
            FakeResponse::json(
                R"({"systemPrompt":"Be brief.","enabled":true,"applyTo":["workflow","beta"]})"));
        f.runner.route("PUT", u"/api/prompt-library/system-prompt"_s, FakeResponse::json("{}"));
        // For the pane tests, whose first tab is the templates one.
        f.runner.route("GET", u"/api/prompt-library/templates"_s, FakeResponse::json("[]"));
    }

    // "METHOD path" of the environment requests, in the order sent.
    QStringList log() const
    {
        // Requests are picked by "path" but written out from "rawPath", so an escaped id such as
        // "a%2F..%2Fb" shows as it was sent. mid(4) drops the leading "/api".
        QStringList out;
        for (const auto &request : f.runner.requests()) {
            if (request.path.startsWith(u"/api/prompt-library/environments"))
                out.append(
                    QString::fromUtf8(request.method) + u' ' + QString::fromUtf8(request.rawPath.mid(4)));
        }
        return out;
    }
    // Searches from the newest request back. A null path matches whichever path was used. With no
    // match, or a body that doesn't parse, the result is an empty value, so the caller's
    // comparison fails rather than the run crashing.
    JSONValue lastBody(const QByteArray &method, const QString &path = QString()) const
    {
        // The index is signed: with no requests it starts at -1 and the loop is skipped, and
        // otherwise it can step below 0 to end.
        for (qsizetype i = f.runner.requests().size() - 1; i >= 0; --i) {
            const auto &request = f.runner.requests().at(i);
            if (request.method == method && (path.isNull() || request.path == path))
                return JSONValue::parse(request.body).value_or(JSONValue());
        }
        return {};
    }
};

// An environment as the runner sends it; the fixtures are all readable.
AIEnvironment plEnv(const JSONValue &json)
{
    // Tests of input that must be refused call RunnerClient::decode themselves, because a refusal
    // here ends the run.
    const auto env = RunnerClient::decode<AIEnvironment>(json);
    if (!env)
        qFatal("unreadable environment in a test");
    return *env;
}

// The padding is the point of these values: the key " TOKEN\t" is expected to be written as
// "TOKEN", while the value " s3 " must keep its spaces. Several expected bodies below rest on
// exactly these texts.
AIEnvironment plEnvWithVariable(const QString &id, const QString &name)
{
    // Goes through the decoder, so that the id counts as one the runner gave, which env.json()
    // then writes.
    AIEnvironment env = plEnv(JSONValue::object({ { u"id"_s, id }, { u"name"_s, name } }));
    AIEnvVariable variable;
    variable.key = Outside(u" TOKEN\t"_s);
    variable.value = Outside(u" s3 "_s);
    variable.secret = true;
    env.variables.append(variable);
    return env;
}

} // namespace

class tst_PromptLibrary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // In the cases here, decoding fails for something that is no object and for an id that is a
    // switch or empty. Other missing or odd members fall back to a default or are read as text.
    void environmentsDecodeStrictly()
    {
        const AIEnvironment empty = plEnv(plJSON("{}"));
        QCOMPARE(empty.id.wire().size(), 36); // the row's, never sent
        QCOMPARE(empty.id.wire(), empty.id.wire().toUpper());
        QVERIFY(!empty.runnerId);
        QVERIFY(!empty.json().contains(u"id"));
        QCOMPARE(empty.name.wire(), u"Environment"_s);
        QCOMPARE(empty.color, u"#6366f1"_s);
        QVERIFY(empty.variables.isEmpty());
        // An environment without an id gets a new one at each decode, so two of them can't be
        // taken for the same row.
        QVERIFY(plEnv(plJSON("{}")).id != empty.id);
        QCOMPARE(plEnv(plJSON(R"({"id":"7","name":""})")).runnerId, std::optional(u"7"_s));
        // A null name counts as a missing one and gets the default.
        QCOMPARE(plEnv(plJSON(R"({"id":"7","name":null})")).name.wire(), u"Environment"_s);

        // The object form sorts by code point after NFC: "B" and "a" < "é" (composed), U+1F600 last.
        const AIEnvironment map = plEnv(plJSON("{\"variables\":{\"\xF0\x9F\x98\x80\":\"1\",\"e\xCC\x81\":"
                                               "\"\",\"a\":\"x\",\"B\":\"2\",\"A\":\"t\"}}"));
        QStringList keys;
        QStringList values;
        for (const AIEnvVariable &v : map.variables) {
            keys.append(v.key.wire());
            values.append(v.value.wire());
            QVERIFY(!v.secret);
        }
        // Composing serves the ordering alone: the key comes back as the two code points that were
        // sent. Capitals come first because "A" and "B" are 0x41 and 0x42, and "a" is 0x61.
        QCOMPARE(keys, (QStringList { u"A"_s, u"B"_s, u"a"_s, u"e\u0301"_s, u"\U0001F600"_s }));
        QCOMPARE(values, (QStringList { u"t"_s, u"2"_s, u"x"_s, QString(), u"1"_s }));

        const AIEnvironment list = plEnv(plJSON(R"({"variables":[
            {"key":"A","value":"1","secret":true},{"key":"B"},{"key":"C","secret":false}]})"));
        QList<bool> secrets;
        for (const AIEnvVariable &v : list.variables)
            secrets.append(v.secret);
        // A variable without "secret" is not secret, the same as one that says false.
        QCOMPARE(secrets, (QList<bool> { true, false, false }));
        QCOMPARE(list.variables.at(1).value, Outside());
        // Here the id comes from the JSON, so two decodes compare equal, unlike two decodes of
        // "{}", whose ids differ.
        QVERIFY(plEnv(plJSON(R"({"id":"a"})")) == plEnv(plJSON(R"({"id":"a"})")));
        QVERIFY(list != plEnv(plJSON(R"({"id":"a"})")));

        // An id of the wrong type: unreadable.
        for (const char *bad : { "[1]", R"({"id":true})", R"({"id":""})" })
            QVERIFY2(!RunnerClient::decode<AIEnvironment>(plJSON(bad)), bad);
        // Variables of another kind are none; an element of another kind is a variable of an empty
        // key and value, which is not written back.
        for (const char *none : { R"({"variables":"x"})", R"({"variables":4})", R"({"variables":true})" })
            QVERIFY2(RunnerClient::decode<AIEnvironment>(plJSON(none))->variables.isEmpty(), none);
        const auto junk = RunnerClient::decode<AIEnvironment>(
            plJSON(R"({"id":"j","variables":["junk",3,null,{},{"key":"K","value":"v"}]})"));
        QVERIFY(junk);
        // Odd elements keep their places rather than being skipped, the empty object among them,
        // so "K" is still at index 4.
        QCOMPARE(junk->variables.size(), 5);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(junk->variables.at(i).key, Outside());
            QCOMPARE(junk->variables.at(i).value, Outside());
            QVERIFY(!junk->variables.at(i).secret);
        }
        // Writing leaves out variables with a blank key, so the five that were read shrink to one.
        QCOMPARE(junk->json()["variables"].count(), 1);
        QCOMPARE(junk->json()["variables"].at(0)["key"].string(), u"K"_s);
        const auto mixed
            = RunnerClient::decode<AIEnvironment>(plJSON(R"({"variables":{"B":2,"A":true,"C":null}})"));
        QStringList mixedKeys;
        QStringList mixedValues;
        for (const AIEnvVariable &v : mixed->variables) {
            mixedKeys.append(v.key.wire());
            mixedValues.append(v.value.wire());
        }
        QCOMPARE(mixedKeys, (QStringList { u"A"_s, u"B"_s, u"C"_s }));
        // Values become text: 2 reads as "2", true as "true" and null as an empty string. The keys
        // arrive as B, A, C and come out sorted.
        QCOMPARE(mixedValues, (QStringList { u"true"_s, u"2"_s, QString() }));
        // "secret" as a word or a number.
        for (const auto &[secret, on] : { std::pair { R"("YES")", true }, { R"("1")", true }, { "1", true },
                 { R"("on")", false }, { "0", false }, { R"("false")", false } })
            QVERIFY2(
                RunnerClient::decode<AIEnvironment>(
                    plJSON(QByteArray(QByteArray(R"({"variables":[{"key":"A","secret":)") + secret + "}]}")
                               .constData()))
                        ->variables.at(0)
                        .secret
                    == on,
                secret);
        // The runner's other forms read: a number id as its digits, a number name as its text, a
        // switch as a word, a variable without its key as one of an empty key.
        for (const char *other : { R"({"id":7})", R"({"name":5})", R"({"variables":[{"value":"v"}]})",
                 R"({"variables":[{"key":"A","secret":"YES"}]})" })
            QVERIFY2(RunnerClient::decode<AIEnvironment>(plJSON(other)), other);
        // The id is kept as text even when it came as a number, so 7 and "7" give the same
        // runnerId.
        QCOMPARE(RunnerClient::decode<AIEnvironment>(plJSON(R"({"id":7})"))->runnerId, std::optional(u"7"_s));
        QVERIFY(RunnerClient::decode<AIEnvironment>(plJSON(R"({"variables":[{"key":"A","secret":"YES"}]})"))
                    ->variables.at(0)
                    .secret);
        const auto keyless = RunnerClient::decode<AIEnvironment>(plJSON(R"({"variables":[{"value":"v"}]})"));
        QCOMPARE(keyless->variables.at(0).key, Outside());
        QCOMPARE(keyless->variables.at(0).value, Outside(u"v"_s));
        QCOMPARE(
            RunnerClient::decode<AIEnvironment>(plJSON(R"({"variables":{"A":true}})"))->variables.at(0).value,
            Outside(u"true"_s));
    }

    void environmentJSONTrimsKeysAndDropsBlankOnes()
    {
        // Three variables go in and two come out: the one with a blank key is dropped, and its
        // value "lost" goes with it.
        AIEnvironment env = plEnvWithVariable(u"e1"_s, u" Staging "_s);
        AIEnvVariable blank;
        blank.key = Outside(u" \t "_s);
        blank.value = Outside(u"lost"_s);
        AIEnvVariable newline;
        // Trimming takes spaces and tabs but leaves a line break, so "K\n" is neither blank nor
        // shortened.
        newline.key = Outside(u"K\n"_s);
        env.variables.append(blank);
        env.variables.append(newline);
        const JSONValue json = env.json();
        // The key is the trimmed part: the name " Staging " and the value " s3 " are written with
        // their spaces.
        QCOMPARE(json, plJSON(R"({"id":"e1","name":" Staging ","color":"<HASH>6366f1","variables":[
            {"key":"TOKEN","value":" s3 ","secret":true},{"key":"K<LF>","value":"","secret":false}]})"));
        const AIEnvironment back = plEnv(json);
        QCOMPARE(back.id, env.id);
        QCOMPARE(back.name, env.name);
        QCOMPARE(back.variables.size(), 2);
        QCOMPARE(back.variables.at(0).key.wire(), u"TOKEN"_s);
        // A variable's id belongs to the row in memory and is not written, so the same variable
        // read back is a new row.
        QVERIFY(back.variables.at(0).id != env.variables.at(0).id);
    }

    void wholeListWriteMergesIntoTheRunnersList()
    {
        // The edit has the id "7", which two entries of the reply share, after an entry with no id
        // at all.
        const AIEnvironment edit = plEnvWithVariable(u"7"_s, u"Seven"_s);
        const JSONValue reply = plJSON(R"({"activeEnvironment":"x","environments":[
            {"name":"no id"},{"id":"7","name":"old","createdAt":1,"variables":[{"key":"Z","note":"n"}]},
            {"id":"7","name":"second"}]})");
        const auto merged = AIEnvironmentsModel::mergedList(reply, edit, true);
        QVERIFY(merged);
        // Members beside the list pass through a merge unchanged.
        QCOMPARE((*merged)["activeEnvironment"], JSONValue(u"x"_s));
        const JSONValue list = (*merged)["environments"];
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.at(0), plJSON(R"({"name":"no id"})"));
        // The edit is laid over the stored entry: "createdAt" survives, since the edit doesn't
        // name it, and the colour is added. "variables" is replaced whole, so "Z" and its note are
        // gone.
        QCOMPARE(list.at(1), plJSON(R"({"id":"7","name":"Seven","createdAt":1,"color":"<HASH>6366f1",
            "variables":[{"key":"TOKEN","value":" s3 ","secret":true}]})"));
        // The first match takes the edit; a second entry with the same id stays as it was.
        QCOMPARE(list.at(2), plJSON(R"({"id":"7","name":"second"})"));

        const AIEnvironment missing = plEnvWithVariable(u"gone"_s, u"Gone"_s);
        // The last argument decides what happens to an environment the reply doesn't hold: with
        // false the list keeps its 3 entries, with true the environment is appended at index 3.
        QCOMPARE((*AIEnvironmentsModel::mergedList(reply, missing, false))["environments"].count(), 3);
        QCOMPARE(
            (*AIEnvironmentsModel::mergedList(reply, missing, true))["environments"].at(3), missing.json());
        // A list that doesn't read whole is never written back, with or without the edit.
        for (const char *noList :
            { "null", "[]", R"({"environments":{}})", R"({"items":[]})", R"({"environments":["junk"]})" })
            QVERIFY2(!AIEnvironmentsModel::mergedList(plJSON(noList), missing, true), noList);
    }

    void keysAreCheckedForDuplicatesAndShape_data()
    {
        // "duplicate" and "bad" hold the key expected to be reported, in its trimmed form. A null
        // string means nothing is reported.
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("duplicate");
        QTest::addColumn<QString>("bad");
        // Two blank keys count neither as duplicates nor as badly shaped, in keeping with
        // env.json(), which drops such variables.
        QTest::newRow("clean") << QStringList { u"_a1"_s, u"B"_s, u""_s, u"  "_s } << QString() << QString();
        // Keys are compared after trimming, so "KEY" and " KEY" collide, just as they would once
        // written.
        QTest::newRow("spaces around one") << QStringList { u"KEY"_s, u" KEY"_s } << u"KEY"_s << QString();
        QTest::newRow("case differs") << QStringList { u"key"_s, u"KEY"_s } << QString() << QString();
        QTest::newRow("leading digit") << QStringList { u"ok"_s, u" 1abc "_s } << QString() << u"1abc"_s;
        QTest::newRow("hyphen") << QStringList { u"a-b"_s } << QString() << u"a-b"_s;
        QTest::newRow("inner space") << QStringList { u"a b"_s } << QString() << u"a b"_s;
        // The line break survives trimming, as it does when written, and then fails the shape
        // check.
        QTest::newRow("line break kept") << QStringList { u"A\n"_s } << QString() << u"A\n"_s;
        QTest::newRow("non-ASCII letter") << QStringList { u"é"_s } << QString() << u"é"_s;
    }
    void keysAreCheckedForDuplicatesAndShape()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, duplicate);
        QFETCH(QString, bad);
        QList<AIEnvVariable> variables;
        for (const QString &key : keys) {
            AIEnvVariable v;
            v.key = Outside(key);
            variables.append(v);
        }
        // "Nothing found" becomes an empty text, which compares equal to the null string of the
        // data row.
        QCOMPARE(AIEnvironmentEditorModel::duplicateKey(variables).value_or(Outside()).wire(), duplicate);
        QCOMPARE(AIEnvironmentEditorModel::badKey(variables).value_or(Outside()).wire(), bad);
    }

    void systemPromptReadsTargetsAndCounts()
    {
        Test::SettingsFixture f;
        AISystemPromptModel model(*f.model);
        // Of the wrong type, or holding none of the setting: unreadable, and nothing changes.
        for (const char *bad : { "{}", "null", "[]", R"({"theme":"dark"})" })
            QVERIFY2(!model.apply(plJSON(bad)), bad);
        // The setting in the runner's other forms reads as it.
        for (const char *other : { R"({"systemPrompt":42})", R"({"enabled":"yes"})", R"({"applyTo":[1]})" }) {
            // A new model for each reply, so that a reading owes nothing to the one before it.
            AISystemPromptModel reading(*f.model);
            QVERIFY2(reading.apply(plJSON(other)), other);
        }
        QVERIFY(model.apply(plJSON(R"({"systemPrompt":"42","enabled":true,"applyTo":["workflow","beta"]})")));
        QCOMPARE(model.prompt(), u"42"_s);
        QVERIFY(model.enabled());
        QVERIFY(!model.isOn(u"all"_s) && model.isOn(u"beta"_s));
        // The targets are kept as a set and written sorted, so "workflow","beta" goes out as
        // "beta","workflow" and the body doesn't depend on the set's own order.
        QCOMPARE(
            model.body(), plJSON(R"({"systemPrompt":"42","enabled":true,"applyTo":["beta","workflow"]})"));
        // The model still holds "42", switched on, from the reply above, so this also shows that a
        // part missing from a reply is reset and not left over. A missing or empty target list
        // from the runner reads as "all".
        for (const char *reply : { R"({"systemPrompt":null})", R"({"applyTo":[],"enabled":false})" }) {
            QVERIFY2(model.apply(plJSON(reply)), reply);
            QVERIFY2(!model.enabled() && model.applyTo() == QSet<QString> { u"all"_s }, reply);
            QCOMPARE(model.countText(), u"0 characters"_s);
            // With the prompt off, even the "all" switch can't be used.
            QVERIFY(!model.isTargetEnabled(u"all"_s));
        }

        model.apply(plJSON(R"({"enabled":true,"applyTo":["all","workflow","custom"]})"));
        QVERIFY(model.isTargetEnabled(u"all"_s));
        QVERIFY(!model.isTargetEnabled(u"workflow"_s)); // "all" covers it
        // Targets under "all", and one the tab has no name for such as "custom", are still written
        // back, so a save doesn't lose what the runner stored.
        QCOMPARE(model.body()["applyTo"], plJSON(R"(["all","custom","workflow"])"));
        // Switching "all" off empties the whole set, "workflow" and "custom" included. Unlike an
        // empty list in a reply, an empty set made by the user stays empty and brings up the hint.
        model.setTarget(u"all"_s, false);
        QVERIFY(model.applyTo().isEmpty());
        QCOMPARE(model.hint(), std::optional(u"Choose where it applies."_s));
        model.setTarget(u"beta"_s, true);
        QVERIFY(!model.hint());
        QCOMPARE(model.body()["applyTo"], plJSON(R"(["beta"])"));
        model.setTarget(u"workflow"_s, true);
        // "beta" and "workflow" are on at this point, and "all" takes their place rather than
        // joining them.
        model.setTarget(u"all"_s, true);
        QCOMPARE(model.applyTo(), QSet<QString> { u"all"_s });
        model.setTarget(u"all"_s, false);
        model.setEnabled(false);
        QVERIFY(!model.hint()); // with the prompt off an empty list may be saved

        // Characters as read: an accented letter written as two code points, a family emoji.
        model.setPrompt(u"cafe\u0301 \U0001F468\u200D\U0001F469\u200D\U0001F467"_s);
        // Three letters, the accented one, the space and the family make 6. The same text is 14
        // UTF-16 units: 6 up to and including the space, then 8 for the family with its two
        // joiners.
        QCOMPARE(model.countText(), u"6 characters"_s);
    }

    void systemPromptTabSavesTheWholeSetting()
    {
        PromptLibraryFixture p;
        AISystemPromptTab tab(*p.f.model);
        tab.show();
        // The reply arrives through the event loop, so the fields are read once the tab reports
        // its content as shown.
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QCOMPARE(tab.promptField()->toPlainText(), u"Be brief."_s);
        QCOMPARE(tab.countLabel()->text(), u"9 characters"_s);
        const QList<QCheckBox *> &toggles = tab.targetToggles();
        // Toggle 1 is "workflow" and toggle 2 is "beta", as the body saved at the end of the test
        // confirms.
        QVERIFY(!toggles.at(0)->isChecked() && toggles.at(1)->isChecked() && toggles.at(2)->isChecked());
        toggles.at(1)->click();
        toggles.at(2)->click();
        // With both targets off and the prompt still on there is nowhere to apply it, so the hint
        // comes up and Save is blocked until one target is back.
        QVERIFY(tab.hintLabel()->isVisibleTo(&tab));
        QVERIFY(!tab.actions()->saveButton()->isEnabled());
        toggles.at(2)->click();
        // The leading space and the closing line break must reach the runner: the prompt is sent
        // as typed, not trimmed.
        tab.promptField()->setPlainText(u" Be brief.\n"_s);
        tab.actions()->saveButton()->click();
        QTRY_COMPARE(tab.model().state().notice(), std::optional(u"System prompt saved."_s));
        QCOMPARE(p.lastBody("PUT"),
            plJSON(R"({"systemPrompt":" Be brief.<LF>","enabled":true,"applyTo":["beta"]})"));
    }

    // A stored prompt of a megabyte on one line shows its start, read-only, without holding the
    // tab at its load or a resize; a change elsewhere keeps it, and Save sends it whole.
    void systemPromptTabKeepsALongStoredPromptWhole()
    {
        PromptLibraryFixture p;
        // 1 << 20 is 1048576 characters.
        const QString prompt(1 << 20, u'p');
        p.f.runner.route("GET", u"/api/prompt-library/system-prompt"_s,
            FakeResponse::json(*JSONValue::object({ { u"systemPrompt"_s, prompt }, { u"enabled"_s, true },
                                                      { u"applyTo"_s, JSONValue::array({ u"beta"_s }) } })
                                    .serialize()));
        AISystemPromptTab tab(*p.f.model);
        tab.resize(700, 600);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        // The field holds a mere beginning of the text, so typing into it must be ruled out: the
        // shortened text could otherwise replace the stored one.
        QVERIFY(tab.promptField()->isReadOnly());
        QVERIFY2(tab.promptField()->toPlainText().size() <= OutsideText::detailLimit + 1,
            qPrintable(QString::number(tab.promptField()->toPlainText().size())));
        tab.resize(1000, 700);
        // Lets the layout that follows the resize run now, inside the test.
        QCoreApplication::processEvents();
        tab.targetToggles().at(1)->click();
        // The model holds the whole text. A change to a target must not copy the field's shortened
        // text back into it.
        QCOMPARE(tab.model().prompt(), prompt);
        tab.actions()->saveButton()->click();
        QTRY_COMPARE(tab.model().state().notice(), std::optional(u"System prompt saved."_s));
        QCOMPARE(p.lastBody("PUT")["systemPrompt"].string(), std::optional(prompt));
    }

    // A create with variables: POST (trimmed name), then GET and PUT (the name as typed, the
    // variables); after a failed PUT the same sheet's retry writes again without a second POST.
    void createWritesVariablesAndItsRetryPostsOnce()
    {
        PromptLibraryFixture p;
        AIEnvironmentsModel model(*p.f.model);
        QCoro::waitFor(model.load());
        // Removes the GET of the load, so the log below starts with the create.
        p.f.runner.clearRequests();

        // The same draft is passed to create() twice, which makes the second call a retry of the
        // first and not another new environment.
        AIEnvironment draft = AIEnvironmentsModel::blank();
        draft.name = Outside(u"  Staging\t"_s);
        draft.variables = plEnvWithVariable(u"x"_s, u"x"_s).variables;
        p.f.runner.route("PUT", u"/api/prompt-library/environments"_s,
            FakeResponse::json(R"({"error":"Disk full"})", 500));
        // The POST succeeds and the list write fails, so the environment exists without its
        // variables. The message comes from the "error" member of the reply.
        QCOMPARE(QCoro::waitFor(model.create(draft)), std::optional(u"Disk full"_s));
        // The failure goes to the caller, which shows it in its own sheet. It is not also left in
        // the model's state.
        QVERIFY(!model.state().error());
        QCOMPARE(p.log(),
            (QStringList { u"POST /prompt-library/environments"_s, u"GET /prompt-library/environments"_s,
                u"PUT /prompt-library/environments"_s }));
        // The POST carries the trimmed name and the colour. The variables are left to the list
        // write that follows.
        QCOMPARE(p.lastBody("POST"), plJSON(R"({"name":"Staging","color":"<HASH>6366f1"})"));

        p.f.runner.clearRequests();
        p.f.runner.route("PUT", u"/api/prompt-library/environments"_s, FakeResponse::json("{}"));
        // The model still knows that this draft was created as "new1", so the retry goes straight
        // to reading and writing the list. The last GET is the reload after success.
        QCOMPARE(QCoro::waitFor(model.create(draft)), std::nullopt);
        QCOMPARE(p.log(),
            (QStringList { u"GET /prompt-library/environments"_s, u"PUT /prompt-library/environments"_s,
                u"GET /prompt-library/environments"_s }));
        const JSONValue put = p.lastBody("PUT");
        // The revision comes from the list just fetched and goes back with the write.
        QCOMPARE(put["revision"], JSONValue(3));
        // Two fetched environments and the new one, which the fetched list doesn't hold and which
        // is therefore appended at index 2.
        QCOMPARE(put["environments"].count(), 3);
        QCOMPARE(
            put["environments"].at(2), plJSON(R"({"id":"new1","name":"  Staging<TAB>","color":"<HASH>6366f1",
            "variables":[{"key":"TOKEN","value":" s3 ","secret":true}]})"));
        QCOMPARE(model.state().notice(), std::optional(u"Environment created."_s));

        // Without variables only the POST goes out before the reload.
        p.f.runner.clearRequests();
        // A new draft, so a POST goes out again.
        QCOMPARE(QCoro::waitFor(model.create(AIEnvironmentsModel::blank())), std::nullopt);
        QCOMPARE(p.log(),
            (QStringList { u"POST /prompt-library/environments"_s, u"GET /prompt-library/environments"_s }));
    }

    // A create answered with no object is created all the same; with no id its variables go nowhere.
    void createAnsweredWithNoObjectWritesNoVariables()
    {
        for (const FakeResponse &answer : { FakeResponse::empty(204), FakeResponse::json(R"(["new1"])") }) {
            PromptLibraryFixture p;
            AIEnvironmentsModel model(*p.f.model);
            QCoro::waitFor(model.load());
            p.f.runner.clearRequests();
            p.f.runner.route("POST", u"/api/prompt-library/environments"_s, answer);
            AIEnvironment draft = AIEnvironmentsModel::blank();
            draft.name = Outside(u"Staging"_s);
            draft.variables = plEnvWithVariable(u"x"_s, u"x"_s).variables;
            // No error comes back even though the variables were not written: the environment
            // itself was made.
            QCOMPARE(QCoro::waitFor(model.create(draft)), std::nullopt);
            QCOMPARE(p.log(),
                (QStringList {
                    u"POST /prompt-library/environments"_s, u"GET /prompt-library/environments"_s }));
            QCOMPARE(model.state().notice(), std::optional(u"Environment created."_s));
        }
    }

    void saveWithoutAListSendsNothing()
    {
        PromptLibraryFixture p;
        AIEnvironmentsModel model(*p.f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.environments().size(), 2);
        QCOMPARE(model.active(), u"dev"_s);
        // Routed after the load, so the model has its two environments while the list that the
        // save fetches can't be read.
        p.f.runner.route("GET", u"/api/prompt-library/environments"_s, FakeResponse::json(R"({"items":[]})"));
        const auto message = QCoro::waitFor(model.update(model.environments().at(0)));
        QVERIFY(message && message->text().contains(u"nothing was saved"));
        // The log still holds the earlier GETs, which don't matter here: the test asks just
        // whether a PUT is missing.
        QVERIFY(!p.log().contains(u"PUT /prompt-library/environments"_s));
        QCOMPARE(model.environments().size(), 2); // no reload after a failure

        // A runner that drops the write: the sheet gets the reason, the banner stays clear.
        p.f.runner.route("GET", u"/api/prompt-library/environments"_s, FakeResponse::json(plEnvironments));
        p.f.runner.route("PUT", u"/api/prompt-library/environments"_s, FakeResponse::closeWithoutAnswer());
        const auto dropped = QCoro::waitFor(model.update(model.environments().at(0)));
        // The start alone is compared, leaving open the reason given in the brackets.
        QVERIFY(dropped && dropped->text().startsWith(u"The runner is not reachable ("));
        QVERIFY(!model.state().error());
    }

    // A save started while a delete runs waits for it, so its list write never sends the deleted
    // environment back.
    void actionsRunOneAfterAnother()
    {
        PromptLibraryFixture p;
        AIEnvironmentsModel model(*p.f.model);
        QCoro::waitFor(model.load());
        p.f.runner.clearRequests();
        // A held request gets no answer until release(), which keeps the delete running while the
        // other two actions are started.
        p.f.runner.routePrefix("DELETE", u"/api/prompt-library/environments/"_s, FakeResponse::held());
        // The id contains slashes and dots to show that it is escaped into one part of the path,
        // "a%2F..%2Fb", instead of naming another path.
        AIEnvironment odd = model.environments().at(1);
        odd.id = Outside(u"a/../b"_s);
        odd.runnerId = odd.id;
        model.remove(odd);
        // Waits for the delete to reach the runner before anything else starts, so it is certainly
        // first.
        QTRY_COMPARE(p.f.runner.heldCount(), 1);
        // The outer optional tells whether the save has finished, the inner one whether it
        // returned an error.
        std::optional<std::optional<QString>> saved;
        // The coroutine reads its captures from the lambda object after it resumes, so the lambda
        // needs a name and has to live until the save is done.
        auto save = [&]() -> QCoro::Task<> {
            auto update = model.update(model.environments().at(0));
            saved = co_await std::move(update);
        };
        // A QCoro task starts running when it is called, so the save takes its place in the queue
        // before the activation below does.
        auto task = save();
        model.activate(Outside(u"7"_s));
        // Both wait for their turn: neither has started its run.
        QVERIFY(!model.state().isBusy(u"save"_s) && !model.state().isBusy(u"active"_s));
        QCOMPARE(p.log(), (QStringList { u"DELETE /prompt-library/environments/a%2F..%2Fb"_s }));
        // Swapped while the delete is still held: later reads see the runner's list as it is after
        // the delete, with "dev" alone.
        p.f.runner.route("GET", u"/api/prompt-library/environments"_s,
            FakeResponse::json(R"({"environments":[{"id":"dev","name":"Dev"}],"activeEnvironment":"7"})"));
        QVERIFY(p.f.runner.release(0, FakeResponse::json("{}")));
        QTRY_VERIFY(saved.has_value());
        QTRY_COMPARE(model.active(), u"7"_s);
        // The reload already names "7" as active: the activation's own write may still be on its way.
        QTRY_VERIFY(p.log().contains(u"PUT /prompt-library/environments/active"_s));
        const QStringList log = p.log();
        QCOMPARE(log.at(1), u"GET /prompt-library/environments"_s);
        // One entry proves that the save read the list after the delete. A list read earlier would
        // have had two and brought the other one back.
        QCOMPARE(p.lastBody("PUT", u"/api/prompt-library/environments"_s)["environments"].count(), 1);
        // The activation was asked for last and is sent last.
        QVERIFY(log.indexOf(u"PUT /prompt-library/environments/active"_s)
            > log.indexOf(u"PUT /prompt-library/environments"_s));
    }

    void editorChecksKeysAndShowsTheSaveFailure()
    {
        QList<AIEnvironment> received;
        // The callback reads this by reference, so the test can let the first save fail and the
        // second succeed with the same editor.
        bool fail = true;
        AIEnvironment env = plEnv(plJSON(R"({"id":"e","name":"Dev","color":"<HASH>EF4444"})"));
        // Made with new and not deleted here, because the editor destroys itself after a
        // successful save. The QPointer below turns null when that happens.
        auto *editor = new AIEnvironmentEditor(
            env, false, [&](AIEnvironment edited) -> QCoro::Task<std::optional<ShownText>> {
                received.append(edited);
                co_return fail ? std::optional(ShownText::ours(u"Runner said no"_s)) : std::nullopt;
            });
        QPointer guard(editor);
        editor->show();
        const QList<AIEnvironmentSwatch *> &swatches = editor->swatches();
        QCOMPARE(swatches.size(), 7);
        QVERIFY(swatches.at(2)->ringed()); // #ef4444 in upper case still rings
        // Exactly one swatch is ringed, so matching without regard to case doesn't ring a second.
        QCOMPARE(std::count_if(swatches.begin(), swatches.end(), [](auto *s) { return s->ringed(); }), 1);
        QCOMPARE(editor->confirmButton()->text(), u"Save"_s);

        editor->addButton()->click();
        editor->addButton()->click();
        QCOMPARE(editor->variableRows().size(), 2);
        // Typed as key events, so the editor's checks run as they do for a user. The rows are
        // fetched anew each time because adding and removing changes the list.
        QTest::keyClicks(editor->variableRows().at(0).key, u"KEY"_s);
        QTest::keyClicks(editor->variableRows().at(1).key, u" KEY"_s);
        // The key is shown trimmed. The characters U+2068 and U+2069 around it isolate its writing
        // direction, so a right-to-left key can't reorder the sentence.
        QCOMPARE(editor->footerLabel()->text(), u"\u201c\u2068KEY\u2069\u201d is defined twice."_s);
        QVERIFY(!editor->confirmButton()->isEnabled());
        editor->variableRows().at(1).remove->click();
        QCOMPARE(editor->variableRows().size(), 1);
        QVERIFY(editor->confirmButton()->isEnabled());
        editor->variableRows().at(0).secret->click();
        QCOMPARE(editor->variableRows().at(0).value->echoMode(), QLineEdit::Password);
        editor->nameField()->clear();
        // A name of spaces alone counts as empty and blocks saving, yet the spaces stay in the
        // field and become part of "  Stage" below.
        QTest::keyClicks(editor->nameField(), u"  "_s);
        QVERIFY(!editor->confirmButton()->isEnabled());
        QTest::keyClicks(editor->nameField(), u"Stage"_s);
        swatches.at(0)->click();
        QVERIFY(swatches.at(0)->ringed() && !swatches.at(2)->ringed());
        Test::saveShotBothSchemes(*editor, u"prompt-library-environment-editor"_s);

        editor->confirmButton()->click();
        QTRY_COMPARE(editor->errorLabel()->text(), u"Runner said no"_s);
        // A failed save leaves the editor open with its entries, and the same button tries again.
        QVERIFY(editor->isVisible());
        // The editor hands over the name as typed; the trimming for the POST is done by the
        // model's create().
        QCOMPARE(received.last().name.wire(), u"  Stage"_s);
        QCOMPARE(received.last().color, u"#22c55e"_s);
        QCOMPARE(received.last().variables.at(0).key.wire(), u"KEY"_s);
        QVERIFY(received.last().variables.at(0).secret);
        fail = false;
        editor->confirmButton()->click();
        QTRY_VERIFY(!guard);
    }

    // An environment stored with a megabyte name, key and value shows their starts read-only,
    // and Save sends them as stored (each took half a second to open and to type in).
    void editorKeepsLongStoredTextsWhole()
    {
        const QString huge(1 << 20, u'v');
        // Here the name is long as well as the variable's key and value, so all three kinds of
        // field are put to the test.
        AIEnvironment env = plEnv(JSONValue::object({ { u"id"_s, u"e"_s }, { u"name"_s, huge } }));
        AIEnvVariable variable;
        variable.key = Outside(huge);
        variable.value = Outside(huge);
        env.variables.append(variable);
        std::optional<AIEnvironment> received;
        auto *editor = new AIEnvironmentEditor(
            env, false, [&](AIEnvironment edited) -> QCoro::Task<std::optional<ShownText>> {
                received = std::move(edited);
                co_return std::nullopt;
            });
        QPointer guard(editor);
        editor->show();
        QCoreApplication::processEvents();
        QCOMPARE(editor->variableRows().size(), 1);
        for (QLineEdit *field :
            { editor->nameField(), editor->variableRows().at(0).key, editor->variableRows().at(0).value }) {
            QVERIFY2(field->isReadOnly(), qPrintable(field->objectName()));
            QVERIFY2(field->text().size() <= OutsideText::shownLimit + 1, qPrintable(field->objectName()));
        }
        // A change beside the long texts: saving has to take the new switch and still return the
        // stored name, key and value, not the starts on show.
        editor->variableRows().at(0).secret->click();
        editor->confirmButton()->click();
        QTRY_VERIFY(received);
        QCOMPARE(received->name.wire(), huge);
        QCOMPARE(received->variables.size(), 1);
        QCOMPARE(received->variables.at(0).key.wire(), huge);
        QCOMPARE(received->variables.at(0).value.wire(), huge);
        QVERIFY(received->variables.at(0).secret);
        QTRY_VERIFY(!guard);
    }

    void environmentsTabShowsRowsBadgeAndMenus()
    {
        PromptLibraryFixture p;
        AIEnvironmentsTab tab(*p.f.model);
        tab.resize(640, 480);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        const auto rows = tab.findChildren<QWidget *>(u"environment"_s);
        QCOMPARE(rows.size(), 2);
        // The badge sits in the row of "dev", which the reply names as active, and in no other.
        QCOMPARE(rows.at(0)->findChildren<Capsule *>(u"activeBadge"_s).size(), 1);
        QCOMPARE(rows.at(1)->findChildren<Capsule *>(u"activeBadge"_s).size(), 0);
        QCOMPARE(rows.at(0)->findChild<QLabel *>(u"count"_s)->text(), u"1 variable"_s);
        QCOMPARE(rows.at(1)->findChild<QLabel *>(u"count"_s)->text(), u"2 variables"_s);
        QCOMPARE(tab.activePicker()->currentText(), u"Dev"_s);
        // A short name shows whole where its row has room.
        for (const QWidget *row : rows) {
            const auto *name = row->findChild<ElidedLabel *>();
            QVERIFY(name);
            QVERIFY2(name->shownText() == name->text(),
                qPrintable(u"“%1” in %2 px"_s.arg(name->shownText()).arg(name->width())));
        }
        Test::saveShotBothSchemes(tab, u"prompt-library-environments"_s);

        // The caller owns the menu. It is declared after the tab and so is destroyed before it.
        std::unique_ptr<QMenu> menu(tab.rowMenu(tab.model().environments().at(0)));
        QStringList texts;
        for (QAction *action : menu->actions())
            texts.append(action->isSeparator()
                    ? u"-"_s
                    : action->text() + (action->isEnabled() ? u""_s : u" (off)"_s));
        // "dev" is already active, so making it active is switched off in its menu.
        QCOMPARE(texts, (QStringList { u"Edit…"_s, u"Make Active (off)"_s, u"-"_s, u"Delete"_s }));

        // Choosing the active one sends nothing; a failed change puts the picker back.
        tab.activePicker()->activated(0);
        p.f.runner.route("PUT", u"/api/prompt-library/environments/active"_s,
            FakeResponse::json(R"({"error":"No"})", 400));
        // Setting the index in code changes what the picker shows but doesn't emit activated(), so
        // the test emits the signal that a user's choice would send.
        tab.activePicker()->setCurrentIndex(1);
        tab.activePicker()->activated(1);
        QTRY_COMPARE(tab.model().state().error(), std::optional(u"No"_s));
        QCOMPARE(tab.activePicker()->currentText(), u"Dev"_s);
        // One PUT in the whole log: the refused change to "7". The earlier choice of the active
        // entry added none.
        QCOMPARE(p.log().count(u"PUT /prompt-library/environments/active"_s), 1);
        QCOMPARE(p.lastBody("PUT"), plJSON(R"({"environmentId":"7"})"));

        p.f.runner.route("GET", u"/api/prompt-library/environments"_s,
            FakeResponse::json(R"({"environments":[{"id":"solo"}]})"));
        QCoro::waitFor(tab.model().load());
        menu.reset(tab.rowMenu(tab.model().environments().at(0)));
        QVERIFY(!menu->actions().last()->isEnabled()); // the last one cannot be deleted
        // The reply gives this environment no name, so the title uses the default one.
        QCOMPARE(AIEnvironmentsModel::deleteTitle(tab.model().environments().at(0)),
            u"Delete \u201c\u2068Environment\u2069\u201d?"_s);
    }

    // An environment's name 300 characters without a space widens neither its row nor the active
    // picker past the pane, about 600 wide in the smallest settings window.
    void aLongNameKeepsTheTabInsideItsWindow()
    {
        PromptLibraryFixture p;
        p.f.runner.route("GET", u"/api/prompt-library/environments"_s,
            FakeResponse::json(
                QStringLiteral(R"({"environments":[{"id":"a","name":"%1"}],"activeEnvironmentId":"a"})")
                    .arg(QString(300, u'm'))
                    .toUtf8()));
        AIEnvironmentsTab tab(*p.f.model);
        tab.resize(600, 480);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QCOMPARE(tab.findChildren<QWidget *>(u"environment"_s).size(), 1);
        // Returns a description of what is wider than 600, the width given to the tab; an empty
        // text means that everything fits.
        const QString wide = Test::tooWide(&tab, 600);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    void paneOpensTheStoredTab_data()
    {
        // "shown" is the tab's number: 0 templates, 1 environments, 2 system prompt.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("nothing stored") << QString() << 0;
        QTest::newRow("system prompt") << u"systemPrompt"_s << 2;
        QTest::newRow("environments") << u"environments"_s << 1;
        // A stored tab is matched by its exact identifier. The visible label, or the identifier in
        // other capitals, opens the first tab instead.
        QTest::newRow("a label") << u"System Prompt"_s << 0;
        QTest::newRow("other case") << u"Environments"_s << 0;
    }
    void paneOpensTheStoredTab()
    {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        PromptLibraryFixture p;
        // Written before the pane exists, because the pane picks its tab as it is built. The null
        // string of the first row leaves the setting untouched.
        if (!stored.isNull())
            p.f.defaults->set(PromptLibraryTabs::promptLibraryTab, stored);
        PromptLibraryPane pane(*p.f.model);
        pane.show();
        QCOMPARE(int(pane.tab()), shown);
        QCOMPARE(pane.tabBar()->control()->currentIndex(), shown);
        // Laid out in the order of the tab numbers, so views[shown] checks that the widget itself
        // is the right one, not just the number beside it.
        const bool views[] = { qobject_cast<AITemplatesTab *>(pane.tabView()) != nullptr,
            qobject_cast<AIEnvironmentsTab *>(pane.tabView()) != nullptr,
            qobject_cast<AISystemPromptTab *>(pane.tabView()) != nullptr };
        QVERIFY(views[shown]);
        // Opening the pane doesn't rewrite the setting: a value it doesn't recognise stays stored.
        // With nothing stored, the setting reads as its default "templates".
        QCOMPARE(p.f.defaults->get(PromptLibraryTabs::promptLibraryTab),
            stored.isNull() ? u"templates"_s : stored);

        // Choosing a tab stores it and builds it afresh.
        pane.tabBar()->control()->activated(2);
        QCOMPARE(p.f.defaults->get(PromptLibraryTabs::promptLibraryTab), u"systemPrompt"_s);
        auto *prompt = qobject_cast<AISystemPromptTab *>(pane.tabView());
        QVERIFY(prompt);
        QTRY_COMPARE(prompt->gate()->presentation(), RunnerPaneModel::Presentation::Content);
        // The row that began on the system prompt ends here; the other rows go on to the question
        // about unsaved text.
        if (shown == 2) {
            Test::saveShotBothSchemes(pane, u"prompt-library-system-prompt"_s);
            return;
        }
        // Unsaved text asks before another tab replaces it: Cancel keeps it where it was typed,
        // "Discard Changes" lets it go.
        QTest::keyClicks(prompt->promptField(), u"unsaved"_s);
        {
            // Set up before the click, so that it is ready when the question appears. The block
            // ends it before the next script with a different answer is made.
            Test::AlertScript cancel(u"Cancel"_s);
            pane.tabBar()->control()->activated(0);
            QTRY_VERIFY2(cancel.answered(), "another tab dropped the unsaved text without asking");
            QCOMPARE(cancel.seen().text, u"Discard unsaved changes?"_s);
        }
        // The question has to be off the screen before the pane is judged and another tab is
        // chosen.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // The same widget as before, not a rebuilt one, which is why the typed text is still
        // there.
        QCOMPARE(pane.tabView(), prompt);
        QCOMPARE(int(pane.tab()), 2);
        // The control had already moved to tab 0 with the click, so Cancel has to put it back on
        // 2.
        QCOMPARE(pane.tabBar()->control()->currentIndex(), 2);
        QVERIFY(prompt->promptField()->toPlainText().contains(u"unsaved"_s));
        {
            Test::AlertScript discard(u"Discard Changes"_s);
            pane.tabBar()->control()->activated(0);
            QTRY_VERIFY(discard.answered());
        }
        // The switch follows the answer through the event loop, so it is waited for. The switch
        // without a question, just below, is done at once.
        QTRY_COMPARE(int(pane.tab()), 0);
        pane.tabBar()->control()->activated(2); // nothing edited: no question
        QCOMPARE(int(pane.tab()), 2);
        // Each switch builds a new tab, so the old pointer must not be used any more.
        prompt = qobject_cast<AISystemPromptTab *>(pane.tabView());
        QVERIFY(prompt);
        QTRY_COMPARE(prompt->gate()->presentation(), RunnerPaneModel::Presentation::Content);
        // The tab built anew shows the runner's text: the discarded typing was neither saved nor
        // carried over.
        QCOMPARE(prompt->promptField()->toPlainText(), u"Be brief."_s);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the code that moc generates for it has to
// be included in this same file, after the class is complete.
PELORIN_TEST(tst_PromptLibrary)
#include "tst_PromptLibrary.moc"
