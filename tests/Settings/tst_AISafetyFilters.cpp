/*
 * Drives the content filter settings against a fake runner: how its list is read, how a sample is
 * matched, when the editor lets a filter be saved, and which requests leave the tab. A filter has
 * no key of its own on the wire, so its position in the list is its id, and much of what is
 * checked here follows from that. A change first reads the list again, goes out if the filter
 * still stands at its position, and is followed by a reload. The fixture serves one shared list
 * that a test rewrites midway, and counts the GETs so that a chosen one can be held open. Tests
 * then wait for the model's state or for a held request before they look at what was sent.
 */
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AIFilterEditor.h"
#include "Settings/AI/AIFiltersModel.h"
#include "Settings/AI/AIFiltersTab.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "TestMetaTypes.h"
#include "TestRegistry.h"
#include "Widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Builds a filter from the two members that matching looks at here; the others keep their
// defaults.
AIContentFilter aiFilter(const QString &type, const QString &pattern)
{
    AIContentFilter filter;
    filter.type = Outside(type);
    filter.pattern = Outside(pattern);
    return filter;
}

// A leaves out nothing but `enabled`, B is a regex, and C has neither type nor action, so a test
// that sends C back sees the defaults filled in.
const QByteArray aiFiltersABC = R"({"filters":[
    {"name":"A","pattern":"alpha","type":"keyword","action":"warn"},
    {"name":"B","pattern":"b+","type":"regex","action":"block"},
    {"name":"C","pattern":"gamma"}]})";

// The runner's list, which a test changes as another client would; GET number `holdAt` (from 1)
// is held for the test to answer.
struct AIFiltersFixture
{
    // Declared first, so it is built before the constructor body runs and is destroyed after the
    // list and counters. The GET route holds `this`, so the fixture must stay where it was built.
    Test::SettingsFixture f;
    QByteArray list = aiFiltersABC;
    int gets = 0;
    int holdAt = 0;

    AIFiltersFixture()
    {
        // The supervisor has to be started and made ready before a model can load. A failure here
        // ends the whole run, since no test could say anything useful after it.
        QCoro::waitFor(f.supervisor().start());
        if (!f.makeReady())
            qFatal("runner not ready");
        f.runner.route("GET", u"/api/ai-safety/content-filters"_s, [this](const Test::FakeRequest &) {
            // Counts first and compares after, so the first GET is number 1 and `holdAt` 0 holds
            // none. The list is read when the request arrives, so a test can assign a new one
            // between two requests.
            return ++gets == holdAt ? FakeResponse::held() : FakeResponse::json(list);
        });
        f.runner.route("POST", u"/api/ai-safety/content-filters"_s, FakeResponse::json("{}"));
        f.runner.routePrefix("PUT", u"/api/ai-safety/content-filters/"_s, FakeResponse::json("{}"));
        f.runner.routePrefix("DELETE", u"/api/ai-safety/content-filters/"_s, FakeResponse::json("{}"));
    }

    // The requests that would alter the filters, in the order they came. GETs are left out, so the
    // checks and reloads around a change don't disturb a test's counts.
    QList<Test::FakeRequest> changes() const
    {
        QList<Test::FakeRequest> out;
        for (const auto &request : f.runner.requests()) {
            if (request.method != "GET" && request.rawPath.startsWith("/api/ai-safety"))
                out.append(request);
        }
        return out;
    }
};

} // namespace

// Qt Test runs the private slots one by one, and each that needs a runner builds its own fixture,
// so no list or request log carries over. `matching_data` feeds its rows to `matching`.
class tst_AISafetyFilters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests, so that text formatted by locale is the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void readingKeepsPositions()
    {
        Test::SettingsFixture f;
        AIFiltersModel model(*f.model);
        // Four entries with members left out or odd, none of which may be dropped: a skipped entry
        // would shift the positions after it, and a later change would go to the wrong filter.
        QVERIFY(model.apply(
            *JSONValue::parse(R"({"filters":[{"pattern":""},{"name":"7","pattern":"","type":"Regex"},
            {"pattern":"x","enabled":false},{"pattern":"y","enabled":null}]})")));
        const auto &filters = model.filters();
        QCOMPARE(filters.size(), 4);
        AIContentFilter plain;
        // The position is the one thing that sets the first entry apart from a default filter: an
        // entry with just an empty pattern reads as all defaults.
        plain.id = 0;
        QCOMPARE(filters.at(0), plain);
        QCOMPARE(filters.at(1).id, 1);
        QCOMPARE(filters.at(1).name.wire(), u"7"_s);
        QVERIFY(!filters.at(1).isRegex()); // only "regex" exactly
        // Absent, absent, false, null: a flag that isn't given counts as on, and null is the same
        // as not given.
        const QList<bool> enabled { true, true, false, true };
        for (int i = 0; i < enabled.size(); ++i)
            QVERIFY2(filters.at(i).enabled == enabled.at(i), qPrintable(QString::number(i)));
        // The type goes back as it was read, "Regex" with its capital, though it isn't treated as
        // a regex. The position stays out of the body, and the missing action is written as
        // "warn".
        QCOMPARE(*filters.at(1).json().serialize(),
            QByteArray(R"({"name":"7","pattern":"","type":"Regex","action":"warn","enabled":true})"));
        // A list that doesn't read whole never shows, nor replaces the one shown.
        for (const QByteArray &reply : { QByteArray("[]"), QByteArray(R"({"filters":{}})"), QByteArray("{}"),
                 QByteArray(R"({"filters":[1,"two",null]})") }) {
            QVERIFY2(!model.apply(*JSONValue::parse(reply)), reply.constData());
            QCOMPARE(model.filters().size(), 4); // unreadable: never an empty list
        }
        // A filter's members in the runner's other forms read: no pattern is an empty one, a number
        // name its digits, a flag as a word.
        QVERIFY(model.apply(*JSONValue::parse(R"({"filters":[{"name":"no pattern"},{"pattern":"p","name":7},)"
                                              R"({"pattern":"p","enabled":"YES"}]})")));
        QCOMPARE(model.filters().size(), 3);
        QCOMPARE(model.filters().at(0).pattern.wire(), QString());
        QCOMPARE(model.filters().at(1).name.wire(), u"7"_s);
        QVERIFY(model.filters().at(2).enabled);
        AIContentFilter named;
        named.name = Outside(u"N"_s);
        // The isolate marks stay even around an empty name, so the title has the same shape for a
        // filter without one.
        QCOMPARE(
            AIFiltersModel::deleteTitle(AIContentFilter()), u"Delete filter \u201c\u2068\u2069\u201d?"_s);
        QCOMPARE(AIFiltersModel::deleteTitle(named), u"Delete filter \u201c\u2068N\u2069\u201d?"_s);
    }

    void matching_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("sample");
        QTest::addColumn<bool>("matches");
        QTest::newRow("keyword, other case") << u"keyword"_s << u"Secret"_s << u"a SECRET plan"_s << true;
        // Case is folded but accents are not: "é" and "E" are different letters, while "é" and "É"
        // in the next row are the same.
        QTest::newRow("keyword, accents count") << u"keyword"_s << u"résumé"_s << u"RESUME"_s << false;
        QTest::newRow("keyword, accented case") << u"keyword"_s << u"résumé"_s << u"My RÉSUMÉ"_s << true;
        QTest::newRow("regex is case-sensitive") << u"regex"_s << u"Secret"_s << u"a SECRET plan"_s << false;
        QTest::newRow("regex anywhere") << u"regex"_s << u"\\d{3}-\\d{4}"_s << u"call 555-1234 now"_s << true;
        // Any type but the exact "regex" is matched as plain text. "a.c" is found in "xa.cx" as it
        // stands; the next row would match as a regex, since the dot takes the "b" in "abc", and
        // must not.
        QTest::newRow("other type is a keyword") << u"REGEX"_s << u"a.c"_s << u"xa.cx"_s << true;
        QTest::newRow("other type no regex") << u"REGEX"_s << u"a.c"_s << u"abc"_s << false;
        // The sample equals the pattern, so a fallback to plain text would match. A regex that
        // doesn't compile matches nothing instead.
        QTest::newRow("invalid regex") << u"regex"_s << u"[abc"_s << u"[abc"_s << false;
        // Every text contains the empty one, so a bare search would mark every sample. An empty
        // pattern has to be ruled out first, as does an empty sample, which ".*" in the next row
        // would otherwise match.
        QTest::newRow("empty pattern") << u"keyword"_s << QString() << u"x"_s << false;
        QTest::newRow("empty sample") << u"regex"_s << u".*"_s << QString() << false;
        QTest::newRow("blank sample counts") << u"regex"_s << u"\\s"_s << u"  "_s << true;
        // "Ö" has to count as an uppercase letter for the match to start there; a pattern limited
        // to ASCII classes would miss the word.
        QTest::newRow("icu syntax") << u"regex"_s << u"\\p{Lu}\\p{Ll}+"_s << u"say Ölfeld"_s << true;
    }
    void matching()
    {
        QFETCH(QString, type);
        QFETCH(QString, pattern);
        QFETCH(QString, sample);
        QFETCH(bool, matches);
        // The editor's matcher is called directly, without a window or a runner.
        QCOMPARE(AIFilterEditor::matches(aiFilter(type, pattern), sample), matches);
    }

    void runawayPatternEndsAsNoMatch()
    {
        // Nested repeats can split a run of "a" in a huge number of ways, and the "!" at the end
        // makes each one fail at "$", so the engine would try them all.
        const AIContentFilter runaway = aiFilter(u"regex"_s, u"(a+)+$"_s);
        const QString sample = QString(1 << 20, u'a') + u'!'; // a megabyte that backtracks without end
        // Unlimited, this never ends: the test's own time limit names it.
        QVERIFY(!AIFilterEditor::matches(runaway, sample));
        QVERIFY(!AIFilterEditor::matches(runaway, sample)); // compiled once, limited every time
        // Running into the limit must not spoil the pattern: on a short sample, where "$" is
        // reached at once, the same filter still matches.
        QVERIFY(AIFilterEditor::matches(runaway, u"aaa"_s));
    }

    void editorSaveRule()
    {
        Test::SettingsFixture f;
        // Stands in for the save callback the editor needs. Its empty optional means there is no
        // error to show. Save is not clicked in this test, so it isn't run.
        const auto never
            = [](AIContentFilter) -> QCoro::Task<std::optional<ShownText>> { co_return std::nullopt; };
        AIFilterEditor editor(AIContentFilter(), true, never);
        editor.show();
        QCOMPARE(editor.saveButton()->text(), u"Add"_s);
        QVERIFY(!editor.saveButton()->isEnabled());
        QTest::keyClicks(editor.nameField(), u"   "_s);
        QTest::keyClicks(editor.patternField(), u"[abc"_s);
        QVERIFY(!editor.saveButton()->isEnabled()); // a blank name
        // `setText` doesn't emit `textEdited`, the signal for typing, so the test emits it by hand
        // for the editor to take the new name. The spaces around "Card" are there to be kept, as
        // the body below shows.
        editor.nameField()->setText(u" Card "_s);
        Q_EMIT editor.nameField()->textEdited(editor.nameField()->text());
        QVERIFY(editor.saveButton()->isEnabled());
        QVERIFY(!editor.patternErrorLabel()->isVisible());
        // Segment 1 is the regex type. The pattern "[abc" was fine as a keyword and now fails to
        // compile, so the error shows and Save is blocked, though no text has changed.
        Q_EMIT editor.typePicker()->activated(1);
        QVERIFY(editor.patternErrorLabel()->isVisible());
        QVERIFY(!editor.saveButton()->isEnabled());
        // Back to keyword: the error must go with the type that caused it, and Save must come back
        // without another edit.
        Q_EMIT editor.typePicker()->activated(0);
        QVERIFY(!editor.patternErrorLabel()->isVisible());
        QVERIFY(editor.saveButton()->isEnabled());
        const JSONValue body = editor.model().filter().json();
        QCOMPARE(body["name"].string(), std::optional(u" Card "_s));
        QCOMPARE(body["type"].string(), std::optional(u"keyword"_s));
        // Name, pattern, type, action and enabled. A sixth key would mean that the position had
        // slipped into the body.
        QCOMPARE(body.keys().size(), 5);
        // A pattern of spaces counts as blank and blocks Save, just as a blank name does.
        editor.patternField()->setText(u"  "_s);
        Q_EMIT editor.patternField()->textEdited(u"  "_s);
        QVERIFY(!editor.saveButton()->isEnabled());
    }

    // A filter stored with a megabyte name and pattern opens each field's start, read-only, and
    // what Save sends holds both as stored.
    void editorKeepsALongStoredNameAndPatternWhole()
    {
        Test::SettingsFixture f;
        const auto never
            = [](AIContentFilter) -> QCoro::Task<std::optional<ShownText>> { co_return std::nullopt; };
        AIContentFilter stored;
        stored.name = Outside(QString(1 << 20, u'n'));
        stored.pattern = Outside(QString(1 << 20, u'p'));
        // The `false` opens a filter that already exists, where the test above opened a new one
        // with `true`.
        AIFilterEditor editor(stored, false, never);
        editor.show();
        // The field holds a cut copy, so it must be read-only: an edit of the start would
        // otherwise replace the megabyte with what little is shown.
        for (QLineEdit *field : { editor.nameField(), editor.patternField() }) {
            QVERIFY2(field->isReadOnly(), qPrintable(field->objectName()));
            QVERIFY2(field->text().size() <= OutsideText::shownLimit + 1, qPrintable(field->objectName()));
        }
        const JSONValue body = editor.model().filter().json();
        QCOMPARE(body["name"].string(), std::optional(stored.name.wire()));
        QCOMPARE(body["pattern"].string(), std::optional(stored.pattern.wire()));
    }

    // Positions move when the list changes: nothing is sent to a position whose filter is no
    // longer the one the user acted on, and changes wait for each other.
    void staleListNeverTouchesAnotherFilter()
    {
        AIFiltersFixture a;
        AIFiltersTab tab(*a.f.model);
        tab.resize(640, 700);
        tab.show();
        // The tab loads by itself once shown. Content means that the first GET has been answered,
        // which the count in `holdAt` below relies on.
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        // A copy, not a reference, so the filters stay as the user saw them while the model's own
        // list is replaced.
        const QList<AIContentFilter> shown = tab.model().filters();
        QCOMPARE(shown.size(), 3);

        // Delete A; its reload is held; a switch of B meanwhile is dropped, not sent.
        a.holdAt = 3; // the load, the check before DELETE, then the reload
        tab.model().remove(shown.at(0));
        // A held GET here is the reload, so the DELETE before it has been answered and the model
        // sits between the change and the new list.
        QTRY_COMPARE(a.f.runner.heldCount(), 1);
        QCOMPARE(a.changes().size(), 1);
        QCOMPARE(a.changes().at(0).rawPath, QByteArray("/api/ai-safety/content-filters/0"));
        QVERIFY(tab.model().changing());
        QVERIFY(!tab.addButton()->isEnabled());
        // B is still at position 1 in the shown list but already at 0 in the runner's, so a
        // request sent now would go to C.
        tab.model().toggle(shown.at(1), false);
        // Set before the release, so that the held reload and the GETs after it agree on B at 0
        // and C at 1.
        a.list
            = R"({"filters":[{"name":"B","pattern":"b+","type":"regex","action":"block"},{"name":"C","pattern":"gamma"}]})";
        a.f.runner.release(0, FakeResponse::json(a.list));
        QTRY_VERIFY(!tab.model().changing());
        QCOMPARE(a.changes().size(), 1);
        QCOMPARE(tab.model().filters().at(0).name.wire(), u"B"_s);
        QCOMPARE(tab.model().state().notice(), std::optional(u"Filter deleted."_s));

        // Another client removed B: switching it (position 0) would hit C; nothing goes out.
        a.list = R"({"filters":[{"name":"C","pattern":"gamma"}]})";
        // The model still shows B at 0. The check before the PUT finds C there, so the change is
        // refused, and the list just read replaces the one shown.
        tab.model().toggle(tab.model().filters().at(0), false);
        QTRY_COMPARE(tab.model().state().error(), std::optional(AIFiltersModel::staleText));
        QTRY_VERIFY(!tab.model().changing());
        QCOMPARE(a.changes().size(), 1);
        QCOMPARE(tab.model().filters().size(), 1);
        QCOMPARE(tab.model().filters().at(0).name.wire(), u"C"_s);

        // Now the shown list and the runner's agree, so the same switch goes through. Its body
        // holds the one changed member, unlike a save from the editor, which sends all five.
        tab.model().toggle(tab.model().filters().at(0), false);
        QTRY_COMPARE(a.changes().size(), 2);
        QCOMPARE(a.changes().at(1).method, QByteArray("PUT"));
        QCOMPARE(a.changes().at(1).rawPath, QByteArray("/api/ai-safety/content-filters/0"));
        QCOMPARE(a.changes().at(1).body, QByteArray(R"({"enabled":false})"));
    }

    // A pattern that starts right to left stays inside its isolate: "Keyword" and "Regex" keep
    // their place before it.
    void aRowIsolatesItsPattern()
    {
        AIFiltersFixture a;
        a.list = R"({"filters":[{"name":"H","pattern":"\u05d0\u05d1 x"},
            {"name":"R","pattern":"\u05d2+","type":"regex"}]})";
        AIFiltersTab tab(*a.f.model);
        tab.resize(640, 700);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QStringList kinds;
        // Labels of rows that were replaced can linger until they are deleted, so only visible
        // ones are read.
        for (QLabel *kind : tab.findChildren<QLabel *>(u"kind"_s))
            if (kind->isVisible())
                kinds.append(kind->text());
        QCOMPARE(kinds,
            QStringList(
                { u"Keyword \u00b7 \u2068\u05d0\u05d1 x\u2069"_s, u"Regex \u00b7 \u2068\u05d2+\u2069"_s }));
    }

    void editorSavesThroughTheTab()
    {
        AIFiltersFixture a;
        AIFiltersTab tab(*a.f.model);
        tab.resize(640, 700);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);

        // "Try it": marks only while there is a sample.
        QVERIFY(tab.findChildren<QLabel *>(u"match"_s).isEmpty());
        // "ALPHA" matches A's keyword in another case, "bbb" matches B's `b+`, and nothing holds
        // C's "gamma", which gives the three tips expected below in list order.
        tab.sampleField()->setPlainText(u"ALPHA and bbb"_s);
        const auto tips = [&tab] {
            QStringList shown; // rows of a rebuild wait for deletion, hidden
            for (QLabel *mark : tab.findChildren<QLabel *>(u"match"_s)) {
                if (mark->isVisible())
                    shown.append(mark->toolTip());
            }
            return shown;
        };
        QTRY_COMPARE(
            tips(), QStringList({ u"Matches the sample"_s, u"Matches the sample"_s, u"No match"_s }));
        Test::saveShotBothSchemes(tab, u"ai-safety-filters"_s);

        // A failed edit shows in the sheet, not in the banner; the retry saves and closes it.
        a.f.runner.routePrefix(
            "PUT", u"/api/ai-safety/content-filters/"_s, FakeResponse::json(R"({"error":"Nope"})", 400));
        // Position 2 is C. The save callback runs through the tab's model, so the check, the PUT
        // and the reload are the real ones.
        tab.openEditor(tab.model().filters().at(2), false);
        // A `QPointer` turns null when the sheet is deleted, which is how the test sees that a
        // save has closed it.
        QPointer editor = tab.editor();
        // Typed after the "C" already in the field, so the name becomes "C2".
        QTest::keyClicks(editor->nameField(), u"2"_s);
        editor->saveButton()->click();
        QTRY_COMPARE(editor->errorLabel()->text(), u"Nope"_s);
        QVERIFY(!tab.model().state().error());
        QVERIFY(editor->saveButton()->isEnabled());
        a.f.runner.routePrefix("PUT", u"/api/ai-safety/content-filters/"_s, FakeResponse::json("{}"));
        editor->saveButton()->click();
        QTRY_VERIFY(!editor);
        // The whole filter is sent, with the type, action and flag that the runner's list left out
        // for C filled in from the defaults.
        QCOMPARE(a.changes().last().rawPath, QByteArray("/api/ai-safety/content-filters/2"));
        QCOMPARE(a.changes().last().body,
            QByteArray(R"({"name":"C2","pattern":"gamma","type":"keyword","action":"warn","enabled":true})"));
        QCOMPARE(tab.model().state().notice(), std::optional(u"Filter saved."_s));

        // An edit opened on a list that has changed since goes nowhere and says why.
        const AIContentFilter c = tab.model().filters().at(2);
        // Two filters are left, so position 2, where the edit was opened, no longer exists.
        a.list = R"({"filters":[{"name":"A","pattern":"a"},{"name":"B","pattern":"b"}]})";
        tab.openEditor(c, false);
        editor = tab.editor();
        editor->saveButton()->click();
        QTRY_COMPARE(editor->errorLabel()->text(), AIFiltersModel::staleText);
        // The refusal also brings the shown list up to date behind the sheet, which stays open
        // with its error.
        QCOMPARE(tab.model().filters().size(), 2);
        // Counted here so that the add below is measured by itself: it must send one request more.
        const qsizetype sent = a.changes().size();
        editor->close();

        // A new filter has no position, so it goes out as a POST to the list itself.
        tab.addButton()->click();
        editor = tab.editor();
        QTest::keyClicks(editor->nameField(), u"D"_s);
        QTest::keyClicks(editor->patternField(), u"delta"_s);
        editor->saveButton()->click();
        QTRY_VERIFY(!editor);
        QCOMPARE(a.changes().size(), sent + 1);
        QCOMPARE(a.changes().last().method, QByteArray("POST"));
        QCOMPARE(tab.model().state().notice(), std::optional(u"Filter added."_s));
    }
};

// The moc include that follows is needed because a class with `Q_OBJECT` is defined in this source
// file and not in a header.
PELORIN_TEST(tst_AISafetyFilters)
#include "tst_AISafetyFilters.moc"
