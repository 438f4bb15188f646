/*
 * Checks agent rules from their stored JSON up to the settings pane: how a rule is read, judged,
 * summed up and sent, and how the pane and the editor change it. Tests of the rule alone decode
 * JSON through agentRule() and need no runner. Pane tests begin with AgentRulesFixture, which
 * readies a fake runner and its routes, and wait for the gate to show content before they touch a
 * rule. They replace a route just before the step that should meet the new answer, then look at
 * both the pane and the recorded requests. Editors hand the finished rule to a callback, so they
 * are also tested without a pane.
 */
#include "PageWidths.h"
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AIAgentRuleEditor.h"
#include "Settings/AI/AgentRulesModel.h"
#include "Settings/AI/AgentRulesPane.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "TestMetaTypes.h"
#include "TestRegistry.h"
#include "Widgets/SegmentedControl.h"

#include <QCheckBox>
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
using Category = AIAgentRule::Category;

namespace {

// A stored rule: an id is added where the fixture has none.
AIAgentRule agentRule(const QByteArray &json)
{
    // The parsed value is used unchecked, so the text must be valid JSON and an object.
    QList<JSONValue::Member> members = JSONValue::parse(json)->members();
    // An id given by the test is kept. Without one, {"category":"customRule"} is read as if it
    // began with "id":"t", because a rule with no id doesn't decode.
    if (std::none_of(members.cbegin(), members.cend(), [](const auto &m) { return m.first == u"id"; }))
        members.prepend({ u"id"_s, u"t"_s });
    // Failure ends the whole run through qFatal(), since this helper returns a value and QVERIFY
    // can only leave a function that returns nothing.
    const auto rule = RunnerClient::decode<AIAgentRule>(JSONValue::object(members));
    if (!rule)
        qFatal("no rule: %s", json.constData());
    return *rule;
}

// Tests rely on these positions: 0 is the app blocklist, 1 the region lock, 2 the keyword guard.
// The slash in "r/4" shows whether an id is escaped when it becomes part of a path.
const QByteArray agentRulesConfig = R"({"globalEnabled":false,"rules":[
    {"id":"r1","category":"appBlocklist","name":"Passwords","patterns":["1Password","Keychain Access"]},
    {"id":"r3","category":"screenRegionLock","name":"Dock","enabled":false,"regions":[{"x":0,"y":840,"width":1440,"height":60,"label":"Dock"}]},
    {"id":"r/4","category":"keywordGuard","name":"Destructive","patterns":["rm -rf"],"caseSensitive":true}]})";

// A settings fixture whose runner is up and answers the rule requests. The pane is left to each
// test, which can then change a route before the first load.
struct AgentRulesFixture
{
    Test::SettingsFixture f;

    AgentRulesFixture()
    {
        // The supervisor is started and the runner made ready before any route is set, and a
        // runner that doesn't get ready stops the run here instead of letting each later wait time
        // out.
        QCoro::waitFor(f.supervisor().start());
        if (!f.makeReady())
            qFatal("runner not ready");
        f.runner.route("GET", u"/api/agent-rules/config"_s, FakeResponse::json(agentRulesConfig));
        f.runner.route("POST", u"/api/agent-rules/rules"_s, FakeResponse::json("{}"));
        // Changing or deleting a rule puts its id in the path, so these two match by prefix, while
        // adding posts to one fixed path.
        f.runner.routePrefix("PUT", u"/api/agent-rules/rules/"_s, FakeResponse::json("{}"));
        f.runner.routePrefix("DELETE", u"/api/agent-rules/rules/"_s, FakeResponse::json("{}"));
    }

    // Counts requests to a path whatever their method, so a PUT to the config path would count
    // along with the GETs that load it.
    qsizetype sentTo(const QByteArray &path) const
    {
        qsizetype n = 0;
        for (const auto &request : f.runner.requests())
            n += request.rawPath == path;
        return n;
    }

    // The requests keep the order they arrived in, so last() on the result is the newest. The list
    // is empty if none was sent, and last() must not be called on it then.
    QList<Test::FakeRequest> sent(const QByteArray &method) const
    {
        QList<Test::FakeRequest> out;
        for (const auto &request : f.runner.requests()) {
            if (request.method == method)
                out.append(request);
        }
        return out;
    }
};

// An editor of `rule` whose Save keeps what it would send in `saved`.
AIAgentRuleEditor *savingEditor(const AIAgentRule &rule, std::optional<AIAgentRule> &saved)
{
    // The callback holds `saved` by reference, so the caller's variable has to outlive the editor.
    // Returning nullopt reports no error, which the editor takes as a successful save. The editor
    // has no parent, so the caller also has to see to its deletion.
    return new AIAgentRuleEditor(rule, [&saved](AIAgentRule r) -> QCoro::Task<std::optional<ShownText>> {
        saved = std::move(r);
        co_return std::nullopt;
    });
}

} // namespace

class tst_AgentRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The default locale is process-wide and is set before the first test, so text formatted with
    // it doesn't depend on the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // A stored rule names its id and a known category; members left out take their defaults, and
    // one of the wrong type fails the rule (and so its list).
    void readingKeepsWhatTheRunnerSent()
    {
        // These are decoded directly and not through agentRule(), which would add the missing id
        // and end the run at the first failure. They cover a category in the wrong case, a missing
        // or empty id, a missing category, members of the wrong type and a value that is no
        // object.
        for (const char *bad : { R"({"id":"a","category":"URLBlocklist"})", R"({"id":"a","name":"x"})",
                 R"(["urlBlocklist"])", R"({"category":"urlBlocklist"})",
                 R"({"id":true,"category":"urlBlocklist"})", R"({"id":"","category":"urlBlocklist"})",
                 R"({"id":"a","category":5})", R"({"id":"a","category":"customRule","regions":"none"})" })
            QVERIFY2(!RunnerClient::decode<AIAgentRule>(*JSONValue::parse(bad)), bad);
        // The runner's other forms read: a number pattern as its text, a switch as a word, a region
        // without its height.
        QCOMPARE(agentRule(R"({"id":"a","category":"urlBlocklist","patterns":["a",2]})").patterns,
            (QList<Outside> { Outside(u"a"_s), Outside(u"2"_s) }));
        // The word "no" switches the rule off, though a rule that doesn't mention "enabled" is on.
        QVERIFY(!agentRule(R"({"id":"a","category":"customRule","enabled":"no"})").enabled);
        QCOMPARE(agentRule(R"({"id":"a","category":"screenRegionLock","regions":[{"x":0,"y":0,"width":5}]})")
                     .regions.size(),
            1);

        // Ties two sets of defaults together: a rule read with nothing but an id and a category
        // must equal one from make() given the same id. Changing a default in one place only
        // breaks this comparison.
        const AIAgentRule bare = agentRule(R"({"id":"u1","category":"urlBlocklist"})");
        AIAgentRule expected = AIAgentRule::make(Category::UrlBlocklist);
        expected.id = Outside(u"u1"_s);
        QCOMPARE(bare, expected);

        // A mode and an action the app doesn't know are kept as they came, so that editing a rule
        // doesn't have to lose them on reading. A null promptText reads as an empty one.
        const AIAgentRule read = agentRule(R"({"category":"actionRestriction","name":"n","mode":"odd",
            "actionTypes":["terminal","click","fly"],"regions":[{"x":1,"y":2,"width":3,"height":4}],"promptText":null})");
        QCOMPARE(read.mode, u"odd"_s);
        QCOMPARE(read.actionTypes,
            QSet<Outside>({ Outside(u"terminal"_s), Outside(u"click"_s), Outside(u"fly"_s) }));
        QCOMPARE(read.regions.size(), 1);
        QCOMPARE(read.regions.at(0).height, 4.0);
        QCOMPARE(read.promptText, Outside());
    }

    // The bodies are compared byte for byte, so the order of the members counts as well as which
    // of them are there. No body has the id.
    void bodySendsOnlyTheCategoryFields_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QByteArray>("body");
        // Patterns and instructions are stored with this rule but don't belong to a region lock,
        // so they are left out. The space and the tab around the name go, and so does the empty
        // label.
        QTest::newRow("region lock, no label")
            << QByteArray(R"({"id":"x","category":"screenRegionLock","name":" Dock\t",
            "patterns":["p"],"promptText":"t","regions":[{"x":-5,"y":0.5,"width":100,"height":100,"label":""}]})")
            << QByteArray(
                   R"({"category":"screenRegionLock","name":"Dock","enabled":true,"regions":[{"x":-5,"y":0.5,"width":100,"height":100}]})");
        // The actions are held in a set, which has no order, so the body takes the order of the
        // app's own list: click before terminal. "fly" isn't in that list and is dropped, while
        // the unknown mode is sent on unchanged.
        QTest::newRow("actions in list order")
            << QByteArray(R"({"category":"actionRestriction","name":"n","mode":"odd",
            "actionTypes":["terminal","fly","click"],"caseSensitive":true})")
            << QByteArray(
                   R"({"category":"actionRestriction","name":"n","enabled":true,"actionTypes":["click","terminal"],"mode":"odd"})");
        // The line break at the end of the name stays, unlike the space and tab in the first row.
        // Stored patterns go out untouched, blanks included: trimming belongs to splitPatterns(),
        // not to body().
        QTest::newRow("keyword guard")
            << QByteArray(
                   R"({"category":"keywordGuard","name":"k\n","patterns":[" a ",""],"caseSensitive":true})")
            << QByteArray(
                   R"({"category":"keywordGuard","name":"k\n","enabled":true,"patterns":[" a ",""],"caseSensitive":true})");
        QTest::newRow("custom keeps blank lines")
            << QByteArray(
                   R"({"category":"customRule","name":"c","promptText":"\nBe kind\n","enabled":false})")
            << QByteArray(
                   R"({"category":"customRule","name":"c","enabled":false,"promptText":"\nBe kind\n"})");
    }
    void bodySendsOnlyTheCategoryFields()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QByteArray, body);
        QCOMPARE(*agentRule(rule).body().serialize(), body);
    }

    // Each row checks the two texts together because they are independent: a rule with a problem
    // can still have a summary. An empty problem column means the rule is valid.
    void summaryAndProblem_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("problem");
        // The first four entries are shown and the rest counted, so five give "+1". Each entry
        // stands in its own pair of isolates.
        QTest::newRow("five keywords")
            << QByteArray(
                   R"({"category":"keywordGuard","name":"k","patterns":["a","b","c","d","e"],"caseSensitive":true})")
            << u"\u2068a\u2069, \u2068b\u2069, \u2068c\u2069, \u2068d\u2069 +1 \u00b7 case-sensitive"_s
            << QString();
        // Each entry isolated: one starting right to left no longer takes the others into its run.
        QTest::newRow("right-to-left entry")
            << QByteArray(R"({"category":"urlBlocklist","name":"u","patterns":["\u05d0\u05d1 x","y"]})")
            << u"\u2068\u05d0\u05d1 x\u2069, \u2068y\u2069"_s << QString();
        QTest::newRow("no entries") << QByteArray(R"({"category":"urlBlocklist","name":"u"})") << QString()
                                    << u"Add at least one entry."_s;
        // U+3000 is the ideographic space, so this name has nothing but spaces in it. The rule has
        // no entries either, which shows that the name is reported first.
        QTest::newRow("blank name first") << QByteArray(R"({"category":"urlBlocklist","name":" \u3000"})")
                                          << QString() << u"Give the rule a name."_s;
        // No mode is given, so the wording is that of the default one, and the actions are again
        // in list order and not as stored.
        QTest::newRow("ask before") << QByteArray(
            R"({"category":"actionRestriction","name":"a","actionTypes":["terminal","click"]})")
                                    << u"Ask before: click, terminal"_s << QString();
        // The unknown action is missing from the summary but still counts as a choice, so the rule
        // isn't told to choose one.
        QTest::newRow("only unknown actions") << QByteArray(
            R"({"category":"actionRestriction","name":"a","mode":"allow","actionTypes":["fly"]})")
                                              << u"Allow without asking: "_s << QString();
        QTest::newRow("no actions") << QByteArray(
            R"({"category":"actionRestriction","name":"a","mode":"block"})")
                                    << u"Block: "_s << u"Choose at least one action."_s;
        // Numbers are cut towards zero for display: 300.9 becomes 300, -3.7 becomes -3 and -0.5
        // becomes 0. 1e300 doesn't fit a 64-bit integer and is shown as the largest one. The
        // problem is judged on the stored -0.5, not on the 0 that is shown.
        QTest::newRow("regions")
            << QByteArray(R"({"category":"screenRegionLock","name":"r","regions":[
            {"label":"Dock","x":0,"y":840,"width":1440,"height":60},{"x":-3.7,"y":1e300,"width":300.9,"height":-0.5}]})")
            << u"\u2068Dock\u2069 1440\u00d760 at 0,840; 300\u00d70 at -3,9223372036854775807"_s
            << u"Regions need a positive width and height."_s;
        QTest::newRow("no regions") << QByteArray(R"({"category":"screenRegionLock","name":"r"})")
                                    << QString() << u"Add at least one region."_s;
        // Instructions made of line breaks alone count as none, though the summary still gives
        // them back unchanged.
        QTest::newRow("instructions of line breaks")
            << QByteArray(R"({"category":"customRule","name":"c","promptText":"\n\u2028\r\n"})")
            << u"\n\u2028\r\n"_s << u"Write the rule's instructions."_s;
    }
    void summaryAndProblem()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QString, summary);
        QFETCH(QString, problem);
        const AIAgentRule read = agentRule(rule);
        QCOMPARE(read.summary(), summary);
        QCOMPARE(read.problem().value_or(QString()), problem);
    }

    // make() already gives a region lock one region of 100 by 100 at the origin, so the name is
    // all it lacks. The region has no label, and the body leaves that member out.
    void newRegionLockIsValidOnceNamed()
    {
        AIAgentRule lock = AIAgentRule::make(Category::ScreenRegionLock);
        QCOMPARE(lock.problem(), std::optional(u"Give the rule a name."_s));
        lock.name = Outside(u"Menu bar"_s);
        QVERIFY(!lock.problem());
        QCOMPARE(*lock.body().serialize(),
            QByteArray(
                R"({"category":"screenRegionLock","name":"Menu bar","enabled":true,"regions":[{"x":0,"y":0,"width":100,"height":100}]})"));
    }

    // Besides \r\n, the text breaks at U+0085, the line and paragraph separators, \v, \f, \r and
    // \n. Each piece is trimmed of Unicode spaces too, so a tab, a no-break space, g and an
    // ideographic space give "g". Blank pieces are dropped.
    void patternTextSplitsAtEveryNewline()
    {
        const QString text
            = u"\r\n  1Password \r\n   \r\nKeychain Access\u0085a\u2028b\u2029c\vd\fe\rf\n\t\u00a0g\u3000"_s;
        QCOMPARE(AIAgentRule::splitPatterns(text),
            QStringList({ u"1Password"_s, u"Keychain Access"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s,
                u"f"_s, u"g"_s }));
        QVERIFY(AIAgentRule::splitPatterns(u"\n\n \n"_s).isEmpty());
        // Entries are neither sorted nor made unique: the user's order and the repeated b both
        // stay.
        QCOMPARE(AIAgentRule::splitPatterns(u"b\nA\nb"_s), QStringList({ u"b"_s, u"A"_s, u"b"_s }));
    }

    void paneShowsSectionsAndAppliesTheSwitch()
    {
        AgentRulesFixture a;
        // Shares its path with the fixture's GET route and differs only in method, so loading and
        // switching are answered separately.
        a.f.runner.route("PUT", u"/api/agent-rules/config"_s, FakeResponse::json(R"({"ok":true})"));
        AgentRulesPane pane(*a.f.model);
        pane.resize(700, 900);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QVERIFY(!pane.globalSwitch()->isChecked());
        QVERIFY(pane.globalFooter()->text().startsWith(u"Rules are off."_s));
        // The rules keep the runner's order and go to their sections.
        QCOMPARE(pane.model().rules().size(), 3);
        QCOMPARE(pane.section(Category::AppBlocklist)->findChildren<QWidget *>(u"rule"_s).size(), 1);
        // The hint stands in for missing rules: a section with a rule has none, and the empty
        // custom section has one.
        QVERIFY(pane.section(Category::AppBlocklist)->findChildren<QLabel *>(u"hint"_s).isEmpty());
        QCOMPARE(pane.section(Category::CustomRule)->findChildren<QLabel *>(u"hint"_s).size(), 1);
        const auto summaries = pane.section(Category::ScreenRegionLock)->findChildren<QLabel *>(u"summary"_s);
        QCOMPARE(summaries.first()->text(), u"\u2068Dock\u2069 1440\u00d760 at 0,840"_s);
        Test::saveShotBothSchemes(pane, u"agent-rules"_s);

        // The answer lacks the key: the requested value stands, with its notice.
        pane.globalSwitch()->click();
        QVERIFY(!pane.globalSwitch()->isChecked()); // moves only with the answer
        QTRY_VERIFY(pane.globalSwitch()->isChecked());
        QCOMPARE(pane.model().state().notice(), std::optional(u"Agent rules enforced."_s));
        QCOMPARE(a.sent("PUT").last().body, QByteArray(R"({"globalEnabled":true})"));
    }

    // A rule's name, entries, region label and instructions 300 characters without a space: the
    // pane, about 600 wide in the smallest settings window, is widened by none of them.
    void longTextsKeepThePaneInsideItsWindow()
    {
        // With no space in the text there is nowhere to wrap at a word, so a label that only wraps
        // at words would push the pane wider.
        const QString m(300, u'm');
        AgentRulesFixture a;
        // A single arg() call replaces every %1, so the same long text lands in each field. The
        // route is set before the pane exists, so the first load already gets it.
        a.f.runner.route("GET", u"/api/agent-rules/config"_s,
            FakeResponse::json(QStringLiteral(R"({"globalEnabled":true,"rules":[
                {"id":"r1","category":"appBlocklist","name":"%1","patterns":["%1","%1"]},
                {"id":"r2","category":"screenRegionLock","name":"%1","regions":[{"x":0,"y":0,"width":9,"height":9,"label":"%1"}]},
                {"id":"r3","category":"customRule","name":"%1","promptText":"%1"}]})")
                                   .arg(m)
                                   .toUtf8()));
        AgentRulesPane pane(*a.f.model);
        pane.resize(600, 900);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QTRY_COMPARE(pane.findChildren<QWidget *>(u"rule"_s).size(), 3);
        // An empty result means nothing is too wide. Otherwise the text returned becomes the
        // failure message.
        const QString wide = Test::tooWide(&pane, 600);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // The flip carries no desired state: while one runs, a second is refused from the switch and
    // the menu alike; its answer lands on the rule with that id after a reload moved it.
    void flipReplacesTheRuleByIdAndRunsOnceAtATime()
    {
        AgentRulesFixture a;
        // A held request stays unanswered until release() is called for it, which lets the test
        // act while a flip is under way.
        a.f.runner.routePrefix("POST", u"/api/agent-rules/rules/"_s, FakeResponse::held());
        AgentRulesPane pane(*a.f.model);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        // This is a copy, so it still describes the enabled rule after the model's list has been
        // replaced.
        const AIAgentRule guard = pane.model().rules().at(2);
        pane.model().toggle(guard);
        QTRY_COMPARE(a.f.runner.heldCount(), 1);
        // The slash in the id is sent as %2F. Left as it is, it would split the id into two path
        // segments.
        QCOMPARE(a.f.runner.heldRequest(0).rawPath, QByteArray("/api/agent-rules/rules/r%2F4/toggle"));
        QCOMPARE(a.f.runner.heldRequest(0).body, QByteArray("{}"));
        // The menu is handed over to the caller, so the unique_ptr deletes it. It still says
        // Disable, because the flip hasn't been answered and the rule is shown as on.
        std::unique_ptr<QMenu> menu(pane.rowMenu(guard));
        QCOMPARE(menu->actions().at(1)->text(), u"Disable"_s);
        QVERIFY(!menu->actions().at(1)->isEnabled());
        const auto switches = pane.section(Category::KeywordGuard)->findChildren<QCheckBox *>(u"switch"_s);
        QVERIFY(!switches.isEmpty() && !switches.last()->isEnabled());
        pane.model().toggle(guard);

        // A reload meanwhile puts the rule first.
        a.f.runner.route("GET", u"/api/agent-rules/config"_s,
            FakeResponse::json(R"({"rules":[{"id":"r/4","category":"keywordGuard","name":"Destructive"},
                {"id":"r1","category":"appBlocklist","name":"Passwords"}]})"));
        // The reload moves the rule from position 2 to position 0 while its flip is still waiting,
        // so an answer applied by position would miss it.
        QCoro::waitFor(pane.model().load());
        QCOMPARE(pane.model().rules().at(0).id, u"r/4"_s);
        a.f.runner.release(0,
            FakeResponse::json(
                R"({"id":"r/4","category":"keywordGuard","name":"Destructive","enabled":false})"));
        QTRY_VERIFY(!pane.model().rules().at(0).enabled);
        QCOMPARE(pane.model().rules().at(1).name.wire(), u"Passwords"_s);
        QCOMPARE(a.f.runner.heldCount(), 1); // the second flip was never sent

        // An answer that is no whole rule, or of a rule gone from the list, leaves the list as the
        // runner holds it (read again).
        const QList<AIAgentRule> before = pane.model().rules();
        // Reads are counted from here, so the checks below look only at the reloads these flips
        // cause.
        const qsizetype reads = a.sentTo("/api/agent-rules/config");
        pane.model().toggle(before.at(1));
        // Released requests stay in the count, so the second flip sent makes it 2 and has index 1.
        QTRY_COMPARE(a.f.runner.heldCount(), 2);
        // This answer has an id but no category, so it doesn't decode as a rule, and the list is
        // read again instead.
        a.f.runner.release(1, FakeResponse::json(R"({"id":"r1"})"));
        QTRY_VERIFY(!pane.model().state().isBusy(u"r1"_s));
        QTRY_COMPARE(a.sentTo("/api/agent-rules/config"), reads + 1);
        // The flip had switched this rule off locally. The runner's list doesn't mention
        // "enabled", so after the reload it is on again by default.
        QTRY_VERIFY(pane.model().rules().at(0).enabled); // as the runner's list holds it
        QCOMPARE(pane.model().rules().at(1).name.wire(), u"Passwords"_s);
        QVERIFY(!pane.model().state().error());

        // An answer that is another rule never stands in for the one flipped.
        pane.model().toggle(pane.model().rules().at(1));
        QTRY_COMPARE(a.f.runner.heldCount(), 3);
        // The rule flipped is r1 but the answer is a valid r/4. Neither rule takes it: "Other"
        // never appears, and a further reload brings the list back.
        a.f.runner.release(2,
            FakeResponse::json(R"({"id":"r/4","category":"keywordGuard","name":"Other","enabled":false})"));
        QTRY_COMPARE(a.sentTo("/api/agent-rules/config"), reads + 2);
        QTRY_VERIFY(!pane.model().state().isBusy(u"r1"_s));
        QCOMPARE(pane.model().rules().at(1).id, u"r1"_s);
        QCOMPARE(pane.model().rules().at(1).name.wire(), u"Passwords"_s);
        QCOMPARE(pane.model().rules().at(0).name.wire(), u"Destructive"_s);
    }

    // Goes through add, a refused edit, an edit whose reload fails, and a delete on one pane, so
    // each part starts from the list and routes the part before it left.
    void saveAndDeleteThroughTheEditor()
    {
        AgentRulesFixture a;
        AgentRulesPane pane(*a.f.model);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);

        // Add: the editor waits beside the reason, then posts the body and closes after the reload.
        pane.addButton(Category::UrlBlocklist)->click();
        // A QPointer turns null when its object is deleted, which is how the test sees that the
        // editor has closed.
        QPointer editor = pane.editor();
        QVERIFY(editor);
        QCOMPARE(editor->saveButton()->text(), u"Add Rule"_s);
        QVERIFY(!editor->saveButton()->isEnabled());
        QCOMPARE(editor->problemLabel()->text(), u"Give the rule a name."_s);
        // The spaces typed around the name are gone from the body that is posted below.
        QTest::keyClicks(editor->nameField(), u" Banks "_s);
        editor->patternField()->setPlainText(u"\n\n  \n"_s);
        QCOMPARE(editor->problemLabel()->text(), u"Add at least one entry."_s);
        editor->patternField()->setPlainText(u"\r\n *.bank.example \r\n   \r\nmail.example"_s);
        QVERIFY(editor->saveButton()->isEnabled());
        QVERIFY(!editor->problemLabel()->isVisible());
        editor->saveButton()->click();
        QTRY_VERIFY(!editor);
        QCOMPARE(a.sent("POST").last().body,
            QByteArray(
                R"({"category":"urlBlocklist","name":"Banks","enabled":true,"patterns":["*.bank.example","mail.example"]})"));
        QCOMPARE(pane.model().state().notice(), std::optional(u"Rule added."_s));
        // One read is the first load and the other is the reload after the save.
        QCOMPARE(a.sentTo("/api/agent-rules/config"), 2);

        // Edit fails: the message stays in the editor, the banner stays empty; a retry succeeds.
        a.f.runner.routePrefix(
            "PUT", u"/api/agent-rules/rules/"_s, FakeResponse::json(R"({"error":"Rule is locked"})", 409));
        pane.openEditor(pane.model().rules().at(2));
        editor = pane.editor();
        QCOMPARE(editor->saveButton()->text(), u"Save"_s);
        QVERIFY(editor->caseSensitiveSwitch());
        editor->saveButton()->click();
        QTRY_COMPARE(editor->errorLabel()->text(), u"Rule is locked"_s);
        QVERIFY(editor->saveButton()->isEnabled());
        QVERIFY(!pane.model().state().error());
        QCOMPARE(a.sent("PUT").last().rawPath, QByteArray("/api/agent-rules/rules/r%2F4"));
        a.f.runner.routePrefix("PUT", u"/api/agent-rules/rules/"_s, FakeResponse::json("{}"));
        // The save now succeeds but the reload after it doesn't. The editor must still close, as
        // the rule is already stored and keeping it open would invite a second save.
        a.f.runner.route("GET", u"/api/agent-rules/config"_s, FakeResponse::json(R"({"error":"boom"})", 500));
        editor->saveButton()->click();
        QTRY_VERIFY(!editor); // saved; the failed reload goes to the banner
        QCOMPARE(pane.model().state().error(), std::optional(u"boom"_s));

        // The failed reload left the earlier list in place, so rule 0 is still there to be named
        // and deleted.
        QCOMPARE(AgentRulesModel::deleteTitle(pane.model().rules().at(0)),
            u"Delete rule \u201c\u2068Passwords\u2069\u201d?"_s);
        // remove() sends the request without asking, so confirming is up to its caller. The notice
        // comes even though the config route still answers 500.
        pane.model().remove(pane.model().rules().at(0));
        QTRY_COMPARE(pane.model().state().notice(), std::optional(u"Rule deleted."_s));
        QCOMPARE(a.sent("DELETE").last().rawPath, QByteArray("/api/agent-rules/rules/r1"));
    }

    void editorShowsTheFieldsOfItsCategory()
    {
        Test::SettingsFixture f;
        // No editor in this test is saved, so this callback only satisfies the constructor.
        const auto never
            = [](AIAgentRule) -> QCoro::Task<std::optional<ShownText>> { co_return std::nullopt; };
        AIAgentRuleEditor actions(
            agentRule(R"({"id":"a","category":"actionRestriction","name":"A","mode":"later",
            "actionTypes":["click"]})"),
            never);
        QVERIFY(!actions.patternField() && !actions.caseSensitiveSwitch());
        QCOMPARE(actions.actionBoxes().size(), 12);
        // The stored mode matches no segment, so none is selected. Choosing one for the user would
        // change the rule without their asking, and the mode is checked again below after the
        // actions have changed.
        QCOMPARE(actions.modePicker()->currentIndex(), -1); // kept until the user picks
        // Box 0 stands for the one stored action, so this click unticks it and leaves none.
        actions.actionBoxes().at(0)->click();
        QVERIFY(!actions.saveButton()->isEnabled());
        QCOMPARE(actions.problemLabel()->text(), u"Choose at least one action."_s);
        actions.actionBoxes().at(10)->click();
        QVERIFY(actions.saveButton()->isEnabled());
        QCOMPARE(actions.model().rule().mode, u"later"_s);

        AIAgentRuleEditor lock(AIAgentRule::make(Category::ScreenRegionLock), never);
        lock.resize(580, 500);
        lock.show();
        QTest::keyClicks(lock.nameField(), u"Dock"_s);
        lock.addRegionButton()->click();
        QCOMPARE(lock.model().rule().regions.size(), 2);
        QCOMPARE(lock.model().rule().regions.at(1).width, 100.0);
        const auto widths = [&lock] {
            QList<QLineEdit *> shown; // rows of a rebuild wait for deletion, hidden
            // Fields are found by object name and then narrowed to the visible ones, since
            // findChildren() also returns rows that are about to be deleted.
            for (QLineEdit *field : lock.findChildren<QLineEdit *>(u"W"_s)) {
                if (field->isVisible())
                    shown.append(field);
            }
            return shown;
        };
        QTRY_COMPARE(widths().size(), 2);
        QLineEdit *width = widths().at(1);
        width->selectAll();
        // Text that isn't a number leaves the rule alone, whereas the 0 typed next is a number: it
        // goes into the rule and is then reported as a problem.
        QTest::keyClicks(width, u"abc"_s); // not a number: the value stays
        QCOMPARE(lock.model().rule().regions.at(1).width, 100.0);
        width->selectAll();
        QTest::keyClicks(width, u"0"_s);
        QCOMPARE(lock.problemLabel()->text(), u"Regions need a positive width and height."_s);
        QVERIFY(!lock.saveButton()->isEnabled());
        width->selectAll();
        QTest::keyClicks(width, u"1440.5"_s);
        QCOMPARE(lock.model().rule().regions.at(1).width, 1440.5);
        QVERIFY(lock.saveButton()->isEnabled());
        Test::saveShotBothSchemes(lock, u"agent-rule-editor"_s);
        for (int i = 0; i < 2; ++i) {
            // The old rows have to be gone before the next click, or constFirst() could return the
            // button of a region already removed. The counts expected are 2 and then 1.
            QTRY_COMPARE(lock.findChildren<QPushButton *>(u"removeRegion"_s).size(), 2 - i);
            lock.findChildren<QPushButton *>(u"removeRegion"_s).constFirst()->click();
        }
        QCOMPARE(lock.problemLabel()->text(), u"Add at least one region."_s);

        AIAgentRuleEditor custom(AIAgentRule::make(Category::CustomRule), never);
        // A field that the category doesn't use is a null pointer, so callers have to check before
        // using one.
        QVERIFY(custom.instructionsField() && !custom.modePicker() && !custom.addRegionButton());
    }

    // A stored text of any shape opens in a form cheap to lay out again at a resize (a megabyte on
    // one line took 80 s, and 26 s at each resize): its start read-only, or whole and wrapped anywhere
    // where one run is too long to wrap at words; Save sends it whole.
    void aLongStoredTextOpensBoundedAndSavesWhole_data()
    {
        QTest::addColumn<bool>("patterns"); // else the instructions
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("editable");
        QString lines;
        // This makes 1,088,890 characters, more than either one-line megabyte row below, yet the
        // field stays editable: the size of the text alone doesn't make it read-only.
        for (int i = 0; i < 100'000; ++i)
            lines += u"line "_s + QString::number(i) + u'\n';
        QTest::newRow("a megabyte on one line") << false << QString(1 << 20, u'x') << false;
        // 262,144 words of three letters and the spaces between them come to 1,048,575 characters.
        // Having places to wrap doesn't keep a single line of this length editable.
        QTest::newRow("a megabyte of words on one line")
            << false << QStringList(1 << 18, u"abc"_s).join(u' ') << false;
        QTest::newRow("100k short lines") << false << lines << true;
        // The line has 60,010 characters and is still editable, but the token in it can't be
        // wrapped at words.
        QTest::newRow("a long token among words")
            << false << u"Use "_s + QString(60'000, u't') + u" here."_s << true;
        QTest::newRow("a megabyte pattern") << true << QString(1 << 20, u'p') << false;
    }
    void aLongStoredTextOpensBoundedAndSavesWhole()
    {
        QFETCH(bool, patterns);
        QFETCH(QString, text);
        QFETCH(bool, editable);
        std::optional<AIAgentRule> saved;
        AIAgentRule rule = AIAgentRule::make(patterns ? Category::KeywordGuard : Category::CustomRule);
        rule.name = Outside(u"Long"_s);
        if (patterns)
            rule.patterns = { Outside(text) };
        else
            rule.promptText = Outside(text);
        auto *editor = savingEditor(rule, saved);
        QPointer guard(editor);
        editor->show();
        // The window has to be really shown, as text isn't laid out for a width that isn't known
        // yet. The fixed size set afterwards forces a second layout, the step that is slow when a
        // line is too long.
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QCoreApplication::processEvents();
        editor->setFixedSize(900, 640);
        QCoreApplication::processEvents();

        QPlainTextEdit *field = patterns ? editor->patternField() : editor->instructionsField();
        QVERIFY(field);
        QCOMPARE(!field->isReadOnly(), editable);
        if (editable) {
            QCOMPARE(field->toPlainText(), text);
            // Only the row with the 60,000-letter token has such a run of t, so this picks it out
            // without another data column.
            if (text.contains(QString(10'001, u't')))
                QCOMPARE(field->wordWrapMode(), QTextOption::WrapAnywhere);
        } else {
            QVERIFY2(field->toPlainText().size() <= OutsideText::detailLimit + 1,
                qPrintable(QString::number(field->toPlainText().size())));
            // The last character shown isn't compared, as it isn't part of the stored text. All
            // before it must be the text's own start.
            QVERIFY(text.startsWith(field->toPlainText().chopped(1)));
        }
        // Typing lands after the existing "Long". Changing another field shows that an edited rule
        // still carries the whole long text and not the shortened one on screen.
        QTest::keyClicks(editor->nameField(), u" rule"_s);
        editor->saveButton()->click();
        QTRY_VERIFY(saved);
        QCOMPARE(saved->name.wire(), u"Long rule"_s);
        if (patterns)
            QCOMPARE(saved->patterns, QList<Outside> { Outside(text) });
        else
            QCOMPARE(saved->promptText, Outside(text));
        // Deleting through the QPointer is harmless if the editor is already gone, as the pointer
        // is null then.
        delete guard;
    }

    // A rule stored with a megabyte name opens the name's start, read-only, and Save sends it as
    // stored.
    void aLongStoredNameSavesWhole()
    {
        std::optional<AIAgentRule> saved;
        AIAgentRule rule = AIAgentRule::make(Category::KeywordGuard);
        rule.name = Outside(QString(1 << 20, u'n'));
        // A keyword guard needs an entry to be valid, and without this one Save would stay
        // disabled.
        rule.patterns = { Outside(u"secret"_s) };
        auto *editor = savingEditor(rule, saved);
        QPointer guard(editor);
        editor->show();
        QVERIFY(editor->nameField()->isReadOnly());
        QVERIFY2(editor->nameField()->text().size() <= OutsideText::shownLimit + 1,
            qPrintable(QString::number(editor->nameField()->text().size())));
        editor->saveButton()->click();
        QTRY_VERIFY(saved);
        // Compared with the stored name itself, so sending the shortened text from the field would
        // fail here.
        QCOMPARE(saved->name, rule.name);
        delete guard;
    }

    // A region stored with a megabyte label opens the label's start, read-only, and Save sends it
    // as stored.
    void aLongStoredRegionLabelSavesWhole()
    {
        std::optional<AIAgentRule> saved;
        AIAgentRule rule = AIAgentRule::make(Category::ScreenRegionLock);
        rule.name = Outside(u"Dock"_s);
        AIAgentRule::Region region;
        // Both sizes must be positive for the rule to be valid, so that Save can be clicked.
        region.width = 10;
        region.height = 10;
        region.label = Outside(QString(1 << 20, u'l'));
        rule.regions = { region };
        auto *editor = savingEditor(rule, saved);
        QPointer guard(editor);
        editor->show();
        auto *label = editor->findChild<QLineEdit *>(u"label"_s);
        QVERIFY(label);
        QVERIFY(label->isReadOnly());
        QVERIFY(label->text().size() <= OutsideText::shownLimit + 1);
        editor->saveButton()->click();
        QTRY_VERIFY(saved);
        QCOMPARE(saved->regions.size(), 1);
        // Nothing was edited, so the region must come back with its full label although the field
        // held only the start of it.
        QCOMPARE(saved->regions.at(0).label, region.label);
        delete guard;
    }
};

PELORIN_TEST(tst_AgentRules)
#include "tst_AgentRules.moc"
