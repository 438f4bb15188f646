/*
 * Drives the saved-scenarios page of App Testing with Qt Test, from the step model up to the whole
 * view with mouse and key input. The model-level tests build a DraftPage, edit through
 * AppTestStepsModel or an editor widget, and read the result back from the page's draft, which the
 * model, step list, inspector and form share. The view-level tests give the fixture canned replies
 * by request key, call makeReady(), build the view and wait with QTRY_ macros, because rows arrive
 * after the request is answered. A slot whose name ends in _data builds the table of rows that the
 * slot of the same name fetches.
 */
#include "AppTesting/AppTestScenarioRows.h"
#include "AppTesting/AppTestScenariosModel.h"
#include "AppTesting/AppTestScenariosView.h"
#include "AppTesting/AppTestingView.h"
#include "AppTesting/ScenarioEditor.h"
#include "AppTestingFixture.h"
#include "JsonFixture.h"
#include "PageWidths.h"
#include "Shared/NavPath.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "TestingKit/TestingRoles.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageFrame.h"
#include "Widgets/SegmentedControl.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::json;

namespace {

// The key under which the fixture's replies are set and its requests counted. The p1 in it is the
// id that webShop() gives the project, so the two have to change together.
const QString libraryKey = u"GET /api/app-testing/projects/p1/scenarios"_s;

// Decodes an empty object first, so the fields not set here hold what decoding leaves for absent
// keys. The id has to be p1 to match libraryKey, or the view would ask for a path that has no
// reply.
AppTestProject webShop()
{
    AppTestProject p = Test::decoded<AppTestProject>(json("{}"));
    p.id = RowId::given(u"p1"_s);
    p.name = Outside(u"Web Shop"_s);
    return p;
}

// Leaves the selector, value and expected text at their defaults. With no description given,
// stepActions() labels the step by its action, which is why most tests can name steps a, b, c and
// d.
AppTestStepDraft draftStep(const QString &action, const QString &description = {})
{
    AppTestStepDraft s;
    s.action = Outside(action);
    s.description = Outside(description);
    return s;
}

// Reduces the steps to one label each so that order can be compared as a plain list. A description
// wins over the action: action "type" with description "Pay" reads "Pay", and without the
// description it reads "type".
QStringList stepActions(const AppTestStepsModel &steps)
{
    QStringList actions;
    for (const AppTestStepDraft &s : steps.steps())
        actions.append(s.description.isEmpty() ? s.action.wire() : s.description.wire());
    return actions;
}

// A page model holding a draft of the given steps, with no runner behind it.
struct DraftPage
{
    // Declared before the page because the page's initialiser reads f.model and f.clock. Members
    // are built in declaration order and destroyed in reverse, so the page is also gone before the
    // fixture.
    Test::AppTestingFixture f;
    AppTestScenariosModel page { WFRunnerLink { f.model->supervisor(), f.model->auth() }, f.clock,
        webShop() };

    // Starts from blank() so that the step list is the one thing the caller decides. The braces at
    // the call sites pass a list of steps, and {} gives a draft with none.
    explicit DraftPage(const QList<AppTestStepDraft> &steps)
    {
        AppTestSavedScenario draft = AppTestSavedScenario::blank();
        draft.steps = steps;
        page.setDraft(draft);
    }
};

// Finds a button by its text, skipping ones hidden inside root, since a view can hold the same
// caption in a page that is not showing. isVisibleTo() also works when root itself has not been
// shown. Returns null when nothing matches, so callers check before clicking.
QPushButton *shownButton(QWidget &root, const QString &text)
{
    for (QPushButton *candidate : root.findChildren<QPushButton *>()) {
        if (candidate->text() == text && candidate->isVisibleTo(&root))
            return candidate;
    }
    return nullptr;
}

// visualRect() is in viewport coordinates, so the click goes to the viewport and not to the table,
// where a header would shift it. The row has to exist and be laid out, which is why callers first
// wait for the row count.
void clickTableRow(QTableView *table, int row)
{
    const QRect rect = table->visualRect(table->model()->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

// The class has no data members, so no slot depends on what another left behind and each can be
// run alone by name.
class tst_AppTestScenariosView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row starts from the steps a, b, c, d. The operation is a word and, except for add, a
    // zero-based row: "remove 3" with d selected leaves a, b, c and selects c.
    void stepEditsFollowTheSelection_data()
    {
        QTest::addColumn<int>("selected"); // -1: none
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("selection"); // the selected step's action, "" for none
        QTest::newRow("add, nothing selected: appended and selected")
            << -1 << u"add"_s << QStringList { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"click"_s } << u"click"_s;
        QTest::newRow("add after the second of four")
            << 1 << u"add"_s << QStringList { u"a"_s, u"b"_s, u"click"_s, u"c"_s, u"d"_s } << u"click"_s;
        QTest::newRow("remove the selected last: the new last")
            << 3 << u"remove 3"_s << QStringList { u"a"_s, u"b"_s, u"c"_s } << u"c"_s;
        // Removing selects the step that takes the removed row, even if a different step was
        // selected before: d is selected, a goes, and b, now at row 0, becomes the selection.
        QTest::newRow("remove the first while the last is selected: its follower")
            << 3 << u"remove 0"_s << QStringList { u"b"_s, u"c"_s, u"d"_s } << u"b"_s;
        QTest::newRow("duplicate keeps the selection")
            << 1 << u"duplicate 1"_s << QStringList { u"a"_s, u"b"_s, u"b"_s, u"c"_s, u"d"_s } << u"b"_s;
        // A move changes the row of the step but not which step is selected: c is selected at row
        // 2, goes up to row 1, and is still the selection there.
        QTest::newRow("move up follows the step")
            << 2 << u"up 2"_s << QStringList { u"a"_s, u"c"_s, u"b"_s, u"d"_s } << u"c"_s;
        QTest::newRow("move down follows the step")
            << 0 << u"down 0"_s << QStringList { u"b"_s, u"a"_s, u"c"_s, u"d"_s } << u"a"_s;
    }

    void stepEditsFollowTheSelection()
    {
        QFETCH(int, selected);
        QFETCH(QString, operation);
        QFETCH(QStringList, after);
        QFETCH(QString, selection);
        DraftPage d({ draftStep(u"a"_s), draftStep(u"b"_s), draftStep(u"c"_s), draftStep(u"d"_s) });
        AppTestStepsModel steps(d.page);
        // Watches the model's signals during the edits and turns a broken sequence, such as a row
        // count that disagrees with the announced insert, into a test failure. It has to exist
        // before the edit to see it.
        QAbstractItemModelTester tester(&steps, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Selection is by step id, so the row from the table is turned into an id first. A value
        // of -1 skips this and leaves nothing selected, the case in which add appends at the end.
        if (selected >= 0)
            steps.setSelection(steps.steps()[selected].id);
        // The operation "add" has no second word. value(1) then gives an empty string where [1]
        // would be out of range, toInt() makes it 0, and the add branch does not read the row.
        const QStringList words = operation.split(u' ');
        const int row = words.value(1).toInt();
        if (words[0] == u"add")
            steps.add(u"click"_s);
        else if (words[0] == u"remove")
            steps.remove(steps.steps()[row].id);
        else if (words[0] == u"duplicate")
            steps.duplicate(row);
        else if (words[0] == u"up")
            steps.moveUp(row);
        else
            steps.moveDown(row);
        QCOMPARE(stepActions(steps), after);
        // Every edit lands in the page's draft.
        QCOMPARE(d.page.draft()->steps, steps.steps());
        // selectedStep() is an optional. transform() maps it to the action's text and value_or()
        // turns no selection into an empty string, so a lost selection shows up as a failed
        // comparison and not as a read of an empty optional.
        QCOMPARE(
            steps.selectedStep().transform([](const auto &s) { return s.action.wire(); }).value_or(QString()),
            selection);
        // Positions count from 1 and have to close up after each kind of edit: removing a from a,
        // b, c, d must leave b at position 1, c at 2 and d at 3.
        for (int i = 0; i < steps.rowCount(); ++i)
            QCOMPARE(steps.index(i).data(AppTestStepsModel::PositionRole).toInt(), i + 1);
    }

    // The destination follows Qt's moveRows() convention: the row, counted before the move, in
    // front of which the rows land. Moving rows 0 and 1 to destination 4 puts them after d, giving
    // c, d, a, b. For row 1, destination 2 is the gap right behind it, so nothing would change,
    // and rows 3 and 4 reach past a list of four.
    void movesOfSeveralRows_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("two down to the end") << 0 << 2 << 4 << QStringList { u"c"_s, u"d"_s, u"a"_s, u"b"_s };
        QTest::newRow("two up to the start") << 2 << 2 << 0 << QStringList { u"c"_s, u"d"_s, u"a"_s, u"b"_s };
        QTest::newRow("one into the middle") << 3 << 1 << 1 << QStringList { u"a"_s, u"d"_s, u"b"_s, u"c"_s };
        QTest::newRow("onto itself: refused")
            << 1 << 1 << 2 << QStringList { u"a"_s, u"b"_s, u"c"_s, u"d"_s };
        QTest::newRow("past the end: refused")
            << 3 << 2 << 0 << QStringList { u"a"_s, u"b"_s, u"c"_s, u"d"_s };
    }

    // What a drag of rows within the list does: the standard move of positions to a destination.
    void movesOfSeveralRows()
    {
        QFETCH(int, source);
        QFETCH(int, count);
        QFETCH(int, destination);
        QFETCH(QStringList, after);
        DraftPage d({ draftStep(u"a"_s), draftStep(u"b"_s), draftStep(u"c"_s), draftStep(u"d"_s) });
        AppTestStepsModel steps(d.page);
        QAbstractItemModelTester tester(&steps, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Taken before the move, because afterwards row source can hold a different step. In the
        // first case row 0 holds a now and c once a and b have gone to the end.
        const QUuid selected = steps.steps()[source].id;
        steps.setSelection(selected);
        // Both parents are the invalid index since the list is flat. A refused move shows as an
        // unchanged order in the comparison below, and the selection has to survive that case too.
        steps.moveRows({}, source, count, {}, destination);
        QCOMPARE(stepActions(steps), after);
        QCOMPARE(d.page.draft()->steps, steps.steps());
        QCOMPARE(steps.selection(), std::optional(selected)); // the selection is an id
    }

    // Compares the menu with the catalogue in AppTestStepDraft::actions(), group by group and in
    // order, so a new group there needs no change here. It then follows one menu entry through to
    // the draft and the inspector.
    void addMenuHasOneSectionPerGroup()
    {
        DraftPage d({});
        AppTestStepsModel steps(d.page);
        StepListEditor editor(steps);
        QStringList sections;
        QAction *click = nullptr;
        // Section headings in a QMenu are separator actions that carry a text, so the separators'
        // texts are the group names and the remaining entries are the step kinds.
        for (QAction *action : editor.addButton()->menu()->actions()) {
            if (action->isSeparator())
                sections.append(action->text());
            else if (action->text() == u"Click")
                click = action;
        }
        QStringList groups;
        for (const AppTestStepDraft::Group &group : AppTestStepDraft::actions())
            groups.append(group.group);
        QCOMPARE(sections, groups);
        QVERIFY(click);
        // trigger() runs the entry as a pick would, without opening the menu. The new step becomes
        // the selection, which is what brings up the inspector checked next.
        click->trigger();
        QCOMPARE(stepActions(steps), QStringList { u"click"_s });
        QVERIFY(editor.showsInspector());
        // The Selector row appears although it is still empty, because a click uses one. Value and
        // Expected stay away: a click does not call for them and the new step holds nothing there.
        QCOMPARE(editor.inspector()->shownRows(),
            (QStringList { u"Action"_s, u"Description"_s, u"Selector"_s, u"hint"_s }));
    }

    // The keys "retries" and "note" have no field in the step's form, so a copy made field by
    // field would lose them. The duplicate has to carry them along, and it needs its own id
    // because selection and removal go by id.
    void duplicateCopiesUnmodelledKeysUnderANewId()
    {
        AppTestStepDraft source = Test::decoded<AppTestStepDraft>(
            json(R"({"action":"type","selector":"input","value":"x","retries":3,"note":{"a":1}})"));
        DraftPage d({ source });
        AppTestStepsModel steps(d.page);
        steps.duplicate(0);
        QCOMPARE(steps.rowCount(), 2);
        // Copied by value so that its id can be overwritten without touching the model. With the
        // ids made equal, comparing the whole steps shows that nothing else differs.
        AppTestStepDraft copy = steps.steps()[1];
        QVERIFY(copy.id != source.id);
        copy.id = source.id;
        QCOMPARE(copy, source);
    }

    void removingTheOnlyStepShowsBothPlaceholders()
    {
        DraftPage d({ draftStep(u"click"_s) });
        AppTestStepsModel steps(d.page);
        StepListEditor editor(steps);
        QVERIFY(editor.showsEmpty() == false);
        // Nothing is selected, so the new step goes to the end and becomes the selection. That
        // opens the inspector and brings the count in the header to 2.
        editor.add(u"wait"_s);
        QVERIFY(editor.showsInspector());
        QCOMPARE(editor.header()->text(), u"Steps (2)"_s);
        // The same expression twice removes both steps: once the first is gone, the second has
        // moved up to row 0.
        editor.remove(steps.steps()[0].id);
        editor.remove(steps.steps()[0].id);
        QCOMPARE(steps.rowCount(), 0);
        QVERIFY(!steps.selection());
        QVERIFY(editor.showsEmpty());
        QVERIFY(!editor.showsInspector());
        // A stale selection (another scenario's step) appends.
        steps.setSelection(QUuid::createUuid());
        // The selected id belongs to no step here, so there is no row to insert after and the step
        // is appended. It becomes the selection, and the second add lands behind it, giving click,
        // type.
        editor.add(u"click"_s);
        editor.add(u"type"_s);
        QCOMPARE(stepActions(steps), (QStringList { u"click"_s, u"type"_s }));
    }

    void rowMenuDisablesMovesAtTheEnds()
    {
        DraftPage d({ draftStep(u"a"_s), draftStep(u"b"_s) });
        AppTestStepsModel steps(d.page);
        StepListEditor editor(steps);
        // Flattens the menu into strings so that one comparison covers order, separators and
        // enabled state. A separator becomes an empty string and a disabled entry gets a trailing
        // "-", so a disabled "Move Up" reads "Move Up-".
        const auto titles = [&](int row) {
            QMenu menu;
            editor.fillMenu(menu, row);
            QStringList list;
            for (const QAction *action : menu.actions())
                list.append(action->isSeparator() ? QString()
                                                  : action->text() + (action->isEnabled() ? u""_s : u"-"_s));
            return list;
        };
        // Row 0 has nothing above it and row 1, the last of two, has nothing below it. The blocked
        // move is disabled and not left out, so the menu keeps the same entries on both rows.
        QCOMPARE(titles(0),
            (QStringList { u"Duplicate"_s, u"Move Up-"_s, u"Move Down"_s, QString(), u"Delete"_s }));
        QCOMPARE(titles(1),
            (QStringList { u"Duplicate"_s, u"Move Up"_s, u"Move Down-"_s, QString(), u"Delete"_s }));
    }

    // The rows marked unknown expect a symbol picked by the start of the name: assert_title gets
    // the check mark, check_seo the stethoscope, ai_plan the sparkles. The gear stands for the
    // rest. Case counts, so "Click" gets the gear and not the pointer symbol. Titles turn
    // underscores into spaces and capitalise each word, as in verify_url to "Verify Url".
    void symbolsTitlesAndSummaries_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        QTest::newRow("navigate") << u"navigate"_s << u"arrow.right.circle"_s << u"Navigate"_s;
        QTest::newRow("wait for navigation")
            << u"wait_for_navigation"_s << u"arrow.right.circle"_s << u"Wait For Navigation"_s;
        QTest::newRow("hover") << u"hover"_s << u"cursorarrow.click"_s << u"Hover"_s;
        QTest::newRow("switch tab") << u"switch_tab"_s << u"gearshape"_s << u"Switch Tab"_s;
        QTest::newRow("verify url") << u"verify_url"_s << u"checkmark.circle"_s << u"Verify Url"_s;
        QTest::newRow("assert, unknown") << u"assert_title"_s << u"checkmark.circle"_s << u"Assert Title"_s;
        QTest::newRow("check, unknown") << u"check_seo"_s << u"stethoscope"_s << u"Check Seo"_s;
        QTest::newRow("mock response") << u"mock_response"_s << u"network"_s << u"Mock Response"_s;
        QTest::newRow("ai, unknown") << u"ai_plan"_s << u"sparkles"_s << u"Ai Plan"_s;
        QTest::newRow("drag") << u"drag"_s << u"gearshape"_s << u"Drag"_s;
        QTest::newRow("upper-case Click") << u"Click"_s << u"gearshape"_s << u"Click"_s;
    }

    void symbolsTitlesAndSummaries()
    {
        QFETCH(QString, action);
        QFETCH(QString, symbol);
        QFETCH(QString, title);
        QCOMPARE(StepListEditor::symbol(action), symbol);
        QCOMPARE(AppTestStepsModel::title(action), title);
        // Each part of the summary is the runner's: each stands in its own isolate.
        const auto isolated = [](const QString &part) -> QString { return u'\u2068' + part + u'\u2069'; };
        // The step grows by one part at a time. An empty selector or value adds neither a
        // separator nor an empty pair of isolates, so hover alone gives one isolated word, and
        // with "#pay" two joined by a middle dot.
        AppTestStepDraft s = draftStep(action);
        QCOMPARE(AppTestStepsModel::summary(s), isolated(action));
        s.selector = Outside(u"#pay"_s);
        QCOMPARE(AppTestStepsModel::summary(s), isolated(action) + u" \u00B7 "_s + isolated(u"#pay"_s));
        s.value = Outside(u"3"_s);
        QCOMPARE(AppTestStepsModel::summary(s),
            isolated(action) + u" \u00B7 "_s + isolated(u"#pay"_s) + u" \u00B7 "_s + isolated(u"3"_s));
    }

    // A step's description, selector and value come from the library's file: a row holds a bounded
    // start of each, made when the steps are set, and a selector starting right to left keeps the
    // value after it, and the separators, in their order.
    void stepRowsHoldABoundedStartOfEachPart()
    {
        const QString huge(1'000'000, u'd');
        const QString hebrew = u"\u05E2\u05E9\u05DF"_s;
        AppTestStepDraft step = draftStep(u"type"_s, huge);
        step.selector = Outside(hebrew);
        step.value = Outside(huge);
        DraftPage d({ step });
        AppTestStepsModel steps(d.page);
        const QString title = steps.index(0).data().toString();
        // A loose ceiling: it tells a bounded start from the million characters without tying the
        // test to the exact limit.
        QVERIFY2(title.size() < 2000, qPrintable(QString::number(title.size())));
        QVERIFY(title.startsWith(u"ddd"));
        const QString summary = steps.index(0).data(AppTestStepsModel::SummaryRole).toString();
        QVERIFY2(summary.size() < 2000, qPrintable(QString::number(summary.size())));
        // The text is compared character by character up to the value. Each part's closing isolate
        // has to come before the separator, or the Hebrew selector could pull the dot and the
        // value after it into its own direction.
        QVERIFY2(
            summary.startsWith(u"\u2068type\u2069 \u00B7 \u2068"_s + hebrew + u"\u2069 \u00B7 \u2068ddd"_s),
            qPrintable(summary.left(40)));
        // An edit made in the inspector is shown the same way.
        step.description = Outside(hebrew);
        // The edited copy still has the id of the step in row 0, so setStep() replaces that row.
        // The title kept for the row has to be made again, or it would go on showing the old
        // description.
        steps.setStep(step);
        QCOMPARE(steps.index(0).data().toString(), hebrew);
    }

    // The rows are listed in the order the inspector shows them, with the hint last. The value
    // prompt is given even for kinds whose Value row is hidden, because the field exists and keeps
    // a prompt either way.
    void inspectorShowsTheFieldsOfTheKind_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("valuePrompt");
        const QString hint = u"hint"_s;
        QTest::newRow("click") << u"{\"action\":\"click\"}"_s
                               << QStringList { u"Action"_s, u"Description"_s, u"Selector"_s, hint }
                               << u"Value (supports ${VAR})"_s;
        QTest::newRow("api request") << u"{\"action\":\"api_request\"}"_s
                                     << QStringList { u"Action"_s, u"Description"_s, u"Selector"_s,
                                            u"Value"_s, u"Expected"_s, hint }
                                     << u"Value (supports ${VAR})"_s;
        QTest::newRow("verify text") << u"{\"action\":\"verify_text\"}"_s
                                     << QStringList { u"Action"_s, u"Description"_s, u"Selector"_s,
                                            u"Expected"_s, hint }
                                     << u"Value (supports ${VAR})"_s;
        QTest::newRow("verify url") << u"{\"action\":\"verify_url\"}"_s
                                    << QStringList { u"Action"_s, u"Description"_s, u"Expected"_s, hint }
                                    << u"Value (supports ${VAR})"_s;
        QTest::newRow("wait for navigation")
            << u"{\"action\":\"wait_for_navigation\"}"_s
            << QStringList { u"Action"_s, u"Description"_s, hint } << u"Value (supports ${VAR})"_s;
        // A click has no Value row of its own, but this step stores one. The row is shown so that
        // the stored value can be seen and cleared and is not carried along unnoticed.
        QTest::newRow("click keeps a typed value")
            << u"{\"action\":\"click\",\"value\":\"x\"}"_s
            << QStringList { u"Action"_s, u"Description"_s, u"Selector"_s, u"Value"_s, hint }
            << u"Value (supports ${VAR})"_s;
        QTest::newRow("wait") << u"{\"action\":\"wait\"}"_s
                              << QStringList { u"Action"_s, u"Description"_s, u"Value"_s, hint }
                              << u"milliseconds"_s;
        QTest::newRow("navigate with unmodelled keys")
            << u"{\"action\":\"navigate\",\"zeta\":1,\"alpha\":2}"_s
            << QStringList { u"Action"_s, u"Description"_s, u"Value"_s, u"Other fields"_s, hint }
            << u"/path or https://\u2026"_s;
        // Kinds are matched with case, so "Click" is not the click of the catalogue: it gets no
        // Selector row, and the picker is left without a current entry.
        QTest::newRow("upper-case Click")
            << u"{\"action\":\"Click\"}"_s << QStringList { u"Action"_s, u"Description"_s, hint }
            << u"Value (supports ${VAR})"_s;
    }

    void inspectorShowsTheFieldsOfTheKind()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, rows);
        QFETCH(QString, valuePrompt);
        // The name is qualified because the fetched variable json hides the function of that name
        // brought in at the top.
        const AppTestStepDraft s = Test::decoded<AppTestStepDraft>(Test::json(json.toUtf8()));
        DraftPage d({ s });
        AppTestStepsModel steps(d.page);
        steps.setSelection(s.id);
        StepInspector inspector(steps);
        QCOMPARE(inspector.shownRows(), rows);
        QCOMPARE(inspector.valueField()->placeholderText(), valuePrompt);
        // A QComboBox reports index -1 when no entry is current. That is expected for "Click"
        // alone, since the other actions in the table are in the catalogue.
        const bool known = inspector.actionPicker()->currentIndex() >= 0;
        QCOMPARE(known, s.action != u"Click");
        // The names of the keys without a field are listed in alphabetical order, so "alpha" comes
        // before "zeta" although the JSON has them the other way round.
        if (rows.contains(u"Other fields"_s))
            QCOMPARE(inspector.otherFields()->text(), u"alpha, zeta"_s);
    }

    void inspectorWritesTheDraftAndHidesAnEmptiedField()
    {
        const AppTestStepDraft s
            = Test::decoded<AppTestStepDraft>(json(R"({"action":"type","value":"hello"})"));
        DraftPage d({ s });
        AppTestStepsModel steps(d.page);
        steps.setSelection(s.id);
        StepInspector inspector(steps);
        QComboBox *picker = inspector.actionPicker();
        // The entry's user data holds the action as stored, which differs from the caption shown.
        // The index has to be above 0: entry 0 is a group heading, and -1 would mean the action is
        // not there.
        const int click = picker->findData(u"click"_s, Qt::UserRole);
        QVERIFY(click > 0);
        picker->setCurrentIndex(click);
        // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so the
        // signal is sent by hand to stand in for the pick.
        Q_EMIT picker->activated(click);
        QCOMPARE(d.page.draft()->steps[0].action, u"click"_s);
        // Changing the kind must not drop what was typed. Click has no Value row of its own, so
        // the row stays just because "hello" is still there.
        QCOMPARE(d.page.draft()->steps[0].value, Outside(u"hello"_s));
        QVERIFY(inspector.shownRows().contains(u"Value"_s));
        // Emptying the field writes an empty value to the draft. With nothing left to show and a
        // kind that does not ask for a value, the row goes away.
        inspector.valueField()->clear();
        QCOMPARE(d.page.draft()->steps[0].value, Outside());
        QVERIFY(!inspector.shownRows().contains(u"Value"_s));
        // The catalogue's group headings cannot be picked.
        QCOMPARE(picker->itemText(0), u"Navigation"_s);
        // A heading is an ordinary item of the picker's model with the enabled flag taken off,
        // which keeps mouse and keyboard from choosing it as an action.
        QVERIFY(!(
            qobject_cast<const QStandardItemModel *>(picker->model())->item(0)->flags() & Qt::ItemIsEnabled));
    }

    // The text is cut at commas, the pieces are trimmed and empty ones dropped, while order, case
    // and repeats stay. " Smoke , , payments " gives Smoke and payments. Trimming takes tabs and
    // no-break spaces but leaves line breaks, so "a\n" keeps its break; QString::trimmed() would
    // remove it.
    void tagsText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("spaces and empty pieces")
            << u" Smoke , , payments "_s << QStringList { u"Smoke"_s, u"payments"_s };
        QTest::newRow("repeats stay") << u"a, a, b"_s << QStringList { u"a"_s, u"a"_s, u"b"_s };
        QTest::newRow("cleared") << QString() << QStringList {};
        QTest::newRow("tabs and no-break spaces") << u"\tx\u00A0,y"_s << QStringList { u"x"_s, u"y"_s };
        QTest::newRow("a line break is kept") << u"a\n, b"_s << QStringList { u"a\n"_s, u"b"_s };
    }

    void tagsText()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, tags);
        QStringList read;
        for (const Outside &tag : ScenarioEditor::tagsOf(typed))
            read.append(tag.wire());
        QCOMPARE(read, tags);
    }

    // Follows the typing from the form's fields into the draft, and a replaced draft back into the
    // form. The editor has to be shown, because the edges compared depend on its layout and the
    // tags field needs real focus.
    void formWritesTheDraftAndKeepsTypedTags()
    {
        DraftPage d({});
        AppTestSavedScenario stored = AppTestSavedScenario::blank();
        stored.suiteName = Outside(u"Smoke"_s);
        d.page.setDraft(stored);
        ScenarioEditor editor(d.page);
        editor.resize(900, 700);
        editor.show();
        // The fields above and below the rule start at one edge.
        QTRY_COMPARE(editor.suiteField()->mapTo(&editor, QPoint(0, 0)).x(),
            editor.nameField()->mapTo(&editor, QPoint(0, 0)).x());
        QVERIFY(!editor.suiteMenu()->isVisibleTo(&editor)); // nothing loaded: no suites to offer
        QTest::keyClicks(editor.nameField(), u"Checkout"_s);
        QCOMPARE(d.page.draft()->name.wire(), u"Checkout"_s);
        editor.tagsField()->setFocus();
        QTRY_VERIFY(editor.tagsField()->hasFocus());
        // The draft has the one tag a while the field keeps the comma and space. If the field were
        // rewritten from the draft at each key, the separator would vanish as it was typed and a
        // second tag could not be started.
        QTest::keyClicks(editor.tagsField(), u"a, "_s);
        QCOMPARE(d.page.draft()->tags, QList<Outside> { Outside(u"a"_s) });
        QCOMPARE(editor.tagsField()->text(), u"a, "_s);
        QTest::keyClicks(editor.tagsField(), u"b"_s);
        QCOMPARE(d.page.draft()->tags, (QList<Outside> { Outside(u"a"_s), Outside(u"b"_s) }));
        editor.nameField()->setFocus();
        QTRY_COMPARE(editor.tagsField()->text(), u"a, b"_s);
        // An unknown priority selects no segment; a segment writes the lower-case word.
        AppTestSavedScenario urgent = *d.page.draft();
        // A priority that is none of the picker's words has to show as no segment, not as the
        // nearest one, so the stored word stays as it is until a segment is picked.
        urgent.priority = Outside(u"urgent"_s);
        d.page.setDraft(urgent);
        QCOMPARE(editor.priorityPicker()->currentIndex(), -1);
        // The picker's signal is emitted directly in place of a click. Segments count from 0, so 1
        // is the second, and the draft receives "high" and not the caption.
        Q_EMIT editor.priorityPicker()->activated(1);
        QCOMPARE(d.page.draft()->priority, u"high"_s);
    }

    // A scenario stored with a text past what an editor edits in time (one line of 100 000
    // characters) opens every field's start read-only: typing into each leaves the draft holding
    // the stored bytes, and a short text edits again.
    void storedTextsTooLongToEditKeepTheirBytes()
    {
        // Five characters repeated 20 001 times make 100 005, just past the 100 000 up to which a
        // text can be edited here.
        const Outside stored(u"word "_s.repeated(20'001));
        AppTestStepDraft step = draftStep(u"type"_s);
        step.description = stored;
        step.selector = stored;
        step.value = stored;
        step.expected = stored;
        DraftPage d({ step });
        AppTestSavedScenario draft = *d.page.draft();
        draft.name = stored;
        draft.description = stored;
        draft.route = stored;
        draft.suiteName = stored;
        draft.tags = { stored };
        d.page.setDraft(draft);
        ScenarioEditor editor(d.page);
        editor.resize(960, 619);
        editor.show();
        // value(0) gives a default step if the list were empty, where [0] would be out of range.
        // Selecting the step is what brings up the inspector, whose four fields are tested along
        // with the five of the form.
        editor.steps().setSelection(editor.steps().steps().value(0).id);
        QTRY_VERIFY(editor.stepList()->showsInspector());
        StepInspector *inspector = editor.stepList()->inspector();
        QVERIFY(inspector);
        // Some fields are single-line and some multi-line, so they are held as plain widgets. The
        // name beside each goes into the failure message, to tell which of the nine went wrong.
        const QList<std::pair<const char *, QWidget *>> fields {
            { "name", editor.nameField() },
            { "description", editor.descriptionField() },
            { "route", editor.routeField() },
            { "suite", editor.suiteField() },
            { "tags", editor.tagsField() },
            { "step description", inspector->descriptionField() },
            { "selector", inspector->selectorField() },
            { "value", inspector->valueField() },
            { "expected", inspector->expectedField() },
        };
        for (const auto &[name, field] : fields) {
            // One of the two casts is expected to succeed for each field, and the pointer that is
            // set picks the matching accessor below.
            const auto *line = qobject_cast<QLineEdit *>(field);
            const auto *box = qobject_cast<QPlainTextEdit *>(field);
            QVERIFY2(line || box, name);
            QVERIFY2(line ? line->isReadOnly() : box->isReadOnly(), name);
            const QString held = line ? line->text() : box->toPlainText();
            QVERIFY2(held.startsWith(u"word word"), name);
            QVERIFY2(
                held.size() < 30'000, qPrintable(u"%1 holds %2"_s.arg(QLatin1String(name)).arg(held.size())));
            // If the key were accepted, or the field wrote its text back, the shortened start
            // would replace the 100 005 stored characters in the draft. The comparisons after the
            // loop look for exactly that.
            QTest::keyClicks(field, u"x"_s);
        }
        // A reference into the live draft, good until setDraft() below replaces it. The changed
        // version is therefore a copy, and later checks read the draft again.
        const AppTestSavedScenario &kept = *d.page.draft();
        QCOMPARE(kept.name, stored);
        QCOMPARE(kept.description, stored);
        QCOMPARE(kept.route, stored);
        QCOMPARE(kept.suiteName, stored);
        QCOMPARE(kept.tags, QList<Outside> { stored });
        QCOMPARE(kept.steps.size(), 1);
        QCOMPARE(kept.steps[0].description, stored);
        QCOMPARE(kept.steps[0].selector, stored);
        QCOMPARE(kept.steps[0].value, stored);
        QCOMPARE(kept.steps[0].expected, stored);

        AppTestSavedScenario shorter = kept;
        shorter.name = Outside(u"Checkout"_s);
        shorter.description = Outside(u"Pays"_s);
        d.page.setDraft(shorter);
        QVERIFY(!editor.nameField()->isReadOnly());
        QVERIFY(!editor.descriptionField()->isReadOnly());
        QTest::keyClicks(editor.nameField(), u"s"_s);
        QCOMPARE(d.page.draft()->name, Outside(u"Checkouts"_s));
        // The read-only state is decided field by field: name and description can be edited again,
        // while the route, still too long, keeps its stored text.
        QCOMPARE(d.page.draft()->route, stored);
    }

    // A priority of the runner's own, a megabyte long: its cell holds its bounded start.
    void anUnknownPriorityShowsItsStart()
    {
        Test::AppTestingFixture f;
        // 1 << 20 is 1 048 576 characters, put into the reply in place of %1. The text holds only
        // the letter r, so the JSON needs no escaping.
        f.reply(libraryKey,
            QStringLiteral(R"({"scenarios":[{"id":"s1","name":"Checkout","priority":"%1"}]})")
                .arg(QString(1 << 20, u'r'))
                .toUtf8());
        f.makeReady();
        NavPath path;
        // make() returns a plain pointer and the unique_ptr takes ownership. It is declared last,
        // so the view is destroyed before the path and the fixture whose model it was built from.
        std::unique_ptr<AppTestScenariosView> view(AppTestScenariosView::make(*f.model, webShop(), path));
        view->show();
        QTRY_COMPARE(view->rows()->rowCount(), 1);
        const QString shown
            = view->rows()->index(0, AppTestScenariosTableModel::PriorityColumn).data().toString();
        // An unknown priority is shown with its first letter in upper case, hence "Rrr" from a run
        // of r. The size may exceed the row limit by one character and no more.
        QVERIFY2(shown.startsWith(u"Rrr") && shown.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(shown.size())));
    }

    // Walks the guard through both answers: keeping the edits leaves draft and row as they were,
    // discarding them moves on to the row that was clicked.
    void discardQuestionGuardsTheSelection()
    {
        Test::AppTestingFixture f;
        f.reply(libraryKey, R"({"scenarios":[
            {"id":"s1","name":"Checkout","priority":"critical","isPinned":true,"suiteName":"Smoke"},
            {"id":"s2","name":"Login","priority":"high"},
            {"id":"s3","name":"Search","priority":"low","isArchived":true}]})");
        f.makeReady();
        NavPath path;
        std::unique_ptr<AppTestScenariosView> view(AppTestScenariosView::make(*f.model, webShop(), path));
        QAbstractItemModelTester tester(view->rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        view->resize(1280, 820);
        view->show();
        // Three scenarios are stored but s3 is archived, so two rows are shown, the pinned s1
        // first. Smoke is the one suite in the reply, so the suite picker holds it and one further
        // entry.
        QTRY_COMPARE(view->rows()->rowCount(), 2);
        QVERIFY(view->filterBar()->isVisibleTo(view.get()));
        QCOMPARE(view->suitePicker()->count(), 2);
        QCOMPARE(view->rows()->idAt(0), u"s1"_s);
        QVERIFY(view->rows()->index(0, 0).data(TestingRoles::Pinned).toBool());

        clickTableRow(view->table(), 1);
        QTRY_COMPARE(view->model().draft()->id, u"s2"_s);
        QVERIFY(view->editor());
        QVERIFY(!view->unsavedLabel()->isVisibleTo(view.get()));
        // Two characters make "Login" into "Login 2", enough for the draft to differ from the
        // stored scenario. Save then becomes available, under the caption for a scenario that
        // already exists.
        QTest::keyClicks(view->editor()->nameField(), u" 2"_s);
        QVERIFY(view->unsavedLabel()->isVisibleTo(view.get()));
        QVERIFY(view->saveButton()->isEnabled());
        QCOMPARE(view->saveButton()->text(), u"Save"_s);

        // With unsaved edits, a click on another row must not load that scenario straight away.
        // The view asks first and keeps the draft of s2 in the meantime.
        clickTableRow(view->table(), 0);
        QTRY_VERIFY(view->question());
        QCOMPARE(view->question()->text(), u"Discard unsaved changes?"_s);
        QCOMPARE(view->findChildren<QMessageBox *>().size(), 1);
        // The old row stays selected while the question is open.
        QCOMPARE(view->table()->selectionModel()->selectedRows().value(0).row(), 1);
        // Rejecting the box is the answer that keeps the edits. The click is then forgotten, so
        // the same row has to be clicked again to bring the question back.
        view->question()->reject();
        QTRY_VERIFY(!view->question());
        QCOMPARE(view->model().draft()->name.wire(), u"Login 2"_s);

        clickTableRow(view->table(), 0);
        QTRY_VERIFY(view->question());
        QMessageBox *box = view->question();
        // The button is found by its caption among those of the box. Pressing it lets the
        // held-back selection go through, so draft and table both move to s1, which has no unsaved
        // edits.
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == u"Discard Changes")
                button->click();
        }
        QTRY_COMPARE(view->model().draft()->id, u"s1"_s);
        QCOMPARE(view->table()->selectionModel()->selectedRows().value(0).row(), 0);
        QVERIFY(!view->unsavedLabel()->isVisibleTo(view.get()));
        QVERIFY(!view->revertButton()->isEnabled());
    }

    // A failed refresh over the rows keeps them and says so; its Retry loads again, and a load
    // that works takes the banner away.
    void aFailedRefreshOverTheRowsIsSaid()
    {
        Test::AppTestingFixture f;
        f.reply(libraryKey, R"({"scenarios":[{"id":"s1","name":"Login"}]})");
        f.makeReady();
        NavPath path;
        std::unique_ptr<AppTestScenariosView> view(AppTestScenariosView::make(*f.model, webShop(), path));
        view->resize(960, 600);
        view->show();
        QTRY_COMPARE(view->table()->model()->rowCount(), 1);
        QVERIFY(!view->loadError()->isVisible());
        // Setting a reply for the same key replaces the earlier one, so the next request fails
        // with status 500. The banner's message is the "error" text of the body.
        f.reply(libraryKey, R"({"error":"library down"})", 500);
        view->model().refresh();
        QTRY_VERIFY(view->loadError()->isVisible());
        QCOMPARE(view->loadError()->message(), u"library down"_s);
        QCOMPARE(view->table()->model()->rowCount(), 1);
        f.reply(libraryKey, R"({"scenarios":[{"id":"s1","name":"Login"}]})");
        // Counted just before the click, so the wait below looks for exactly one more request,
        // however many went before. The request being sent is not yet an answer, so the load state
        // is waited for separately.
        const int asked = f.count(u"GET /api/app-testing/projects/p1/scenarios"_s);
        view->loadError()->retryButton()->click();
        QTRY_COMPARE(f.count(u"GET /api/app-testing/projects/p1/scenarios"_s), asked + 1);
        QTRY_COMPARE(view->model().loadState(), LoadState::loaded());
        QVERIFY(!view->loadError()->isVisible());
    }

    void newScenarioAndEmptyViews()
    {
        Test::AppTestingFixture f;
        // A list of the wrong shape fails with Try Again, never "No Saved Scenarios".
        f.reply(libraryKey, R"({"scenarios":{}})");
        f.makeReady();
        NavPath path;
        std::unique_ptr<AppTestScenariosView> view(AppTestScenariosView::make(*f.model, webShop(), path));
        view->resize(960, 600);
        view->show();
        QTRY_COMPARE(view->overlay()->showing(), LoadingOverlay::Showing::Failure);
        f.reply(libraryKey, R"({"scenarios":[]})");
        view->overlay()->tryAgainButton()->click();
        QTRY_COMPARE(view->overlay()->showing(), LoadingOverlay::Showing::Empty);
        QCOMPARE(view->emptyTitle(), u"No Saved Scenarios"_s);
        // Export needs a loaded scenario.
        QMenu *files = view->fileButton()->menu();
        // The menu is never opened here, so aboutToShow is emitted by hand before its actions are
        // read.
        Q_EMIT files->aboutToShow();
        QCOMPARE(files->actions().size(), 2);
        QVERIFY(files->actions()[0]->isEnabled());
        QVERIFY(!files->actions()[1]->isEnabled());
        QVERIFY(!view->filterBar()->isVisibleTo(view.get()));
        view->searchField()->setText(u"zz"_s);
        // An empty list with a search text gets its own title. The typed text stands in isolates
        // inside the quotation marks, so a right-to-left search cannot move the marks.
        QCOMPARE(view->emptyTitle(), u"No Results for \u201C\u2068zz\u2069\u201D"_s);
        QPushButton *create = shownButton(*view, u"New Scenario"_s);
        view->searchField()->clear();
        create = shownButton(*view, u"New Scenario"_s);
        QVERIFY(create);
        create->click();
        QVERIFY(view->model().draft());
        QCOMPARE(view->saveButton()->text(), u"Create"_s);
        // A new scenario counts as unsaved from the start because nothing of it is stored yet. For
        // the same reason there is nothing to revert to, and Save reads "Create".
        QVERIFY(view->unsavedLabel()->isVisibleTo(view.get()));
        QVERIFY(!view->saveButton()->isEnabled()); // no name yet
        QVERIFY(!view->revertButton()->isEnabled());
        // The step list is not empty although nothing was added, so a new scenario comes with a
        // step. None is selected, and so the inspector stays closed.
        QVERIFY(view->editor()->stepList()->showsEmpty() == false);
        QVERIFY(!view->editor()->stepList()->showsInspector());
        // Blanks alone do not count as a name, so Create stays disabled after two spaces. The x
        // that follows, making "  x", enables it.
        QTest::keyClicks(view->editor()->nameField(), u"  "_s);
        QVERIFY(!view->saveButton()->isEnabled());
        QTest::keyClicks(view->editor()->nameField(), u"x"_s);
        QVERIFY(view->saveButton()->isEnabled());
    }

    // A name, a route and a suite come from the runner: the table and the suite picker show their
    // start, once, and a right-to-left suite stays inside its isolate beside the route.
    void outsideNamesAreShownByTheirStart()
    {
        const QString huge(1'000'000, u'n');
        const QString hebrew = u"\u05E2\u05E9\u05DF"_s;
        Test::AppTestingFixture f;
        // The two-argument arg() fills both markers in one pass. The million-character text serves
        // as the name of s1 and as the suite of s2, the Hebrew one as the suite of s1.
        f.reply(libraryKey,
            QStringLiteral(R"({"scenarios":[{"id":"s1","name":"%1","route":"/checkout","suiteName":"%2"},
                {"id":"s2","name":"B","suiteName":"%1"}]})")
                .arg(huge, hebrew)
                .toUtf8());
        f.makeReady();
        NavPath path;
        std::unique_ptr<AppTestScenariosView> view(AppTestScenariosView::make(*f.model, webShop(), path));
        view->resize(1280, 820);
        view->show();
        QTRY_COMPARE(view->rows()->rowCount(), 2);
        // The row is looked up by id, so the test does not depend on how the table sorts the two
        // scenarios.
        const int row = view->rows()->rowOf(u"s1"_s);
        QVERIFY(row >= 0);
        const QString name = view->rows()->index(row, 0).data().toString();
        QVERIFY2(name.size() < 2000, qPrintable(QString::number(name.size())));
        QVERIFY(name.startsWith(u"nnn"));
        const QString detail = view->rows()->index(row, 0).data(TestingRoles::Detail).toString();
        QVERIFY2(detail.contains(u'\u2068' + hebrew + u'\u2069'), qPrintable(detail));
        QVERIFY(detail.contains(u"/checkout"));
        // The entry's data holds the complete suite name, which is what findData() matches, while
        // its caption is the short start. An index above 0 rules out both a missing entry (-1) and
        // the first one.
        const int hugeSuite = view->suitePicker()->findData(huge);
        QVERIFY(hugeSuite > 0);
        QVERIFY2(view->suitePicker()->itemText(hugeSuite).size() < 2000,
            qPrintable(QString::number(view->suitePicker()->itemText(hugeSuite).size())));
    }

    // A tag and a step's selector are the library's: with a 300-character one planted in each, the
    // library, its tag filter, the open scenario and its step inspector fit the window at both sizes.
    void longTagsAndSelectorsFitTheWindow()
    {
        // One word without a space, so a label cannot make itself narrower by wrapping between
        // words. It has to be cut short or broken for the window to keep its width.
        const QString word(300, u'w');
        Test::AppTestingFixture f;
        f.reply(libraryKey,
            QStringLiteral(R"({"scenarios":[{"id":"s1","name":"Login","suiteName":"%1","tags":["%1","smoke"],
                "steps":[{"action":"click","description":"%1","selector":"%1","value":"%1","expected":"%1"}]}]})")
                .arg(word)
                .toUtf8());
        f.makeReady();
        NavPath path;
        std::unique_ptr<AppTestScenariosView> view(AppTestScenariosView::make(*f.model, webShop(), path));
        view->resize(1280, 820);
        view->show();
        QTRY_COMPARE(view->rows()->rowCount(), 1);
        QVERIFY(view->filterBar()->isVisibleTo(view.get()));
        clickTableRow(view->table(), 0);
        QTRY_VERIFY(view->editor());
        AppTestStepsModel &steps = view->editor()->steps();
        QCOMPARE(steps.rowCount(), 1);
        // The inspector is opened before the measuring, because its fields hold the long selector,
        // value and expected text and are to be part of what is measured.
        steps.setSelection(steps.steps().first().id);
        QTRY_VERIFY(view->editor()->stepList()->showsInspector());
        // Gives back a text about what is too wide, empty when everything fits, so the same string
        // serves as the check and as the failure message.
        const QString wide = Test::tooWideAtEitherSize(*view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        // The filter offers the tag as it came.
        QVERIFY(view->tagPicker()->findData(word) > 0);
    }

    void rowMenuOffersTheFlagsAndDeleteAsks()
    {
        Test::AppTestingFixture f;
        f.reply(libraryKey, R"({"scenarios":[{"id":"s1","name":"","isPinned":true,"isEnabled":false}]})");
        f.makeReady();
        NavPath path;
        std::unique_ptr<AppTestScenariosView> view(AppTestScenariosView::make(*f.model, webShop(), path));
        view->resize(1280, 820);
        view->show();
        QTRY_COMPARE(view->rows()->rowCount(), 1);
        QCOMPARE(view->rows()->index(0, 0).data().toString(), u"Untitled"_s);
        // The flag entries name the change and not the state: pinned gives Unpin, disabled gives
        // Enable, and not archived gives Archive. The empty string marks the separator before
        // Delete.
        QCOMPARE(view->menuTitles(0),
            (QStringList {
                u"Unpin"_s, u"Enable"_s, u"Archive"_s, u"Duplicate"_s, QString(), u"Delete\u2026"_s }));
        clickTableRow(view->table(), 0);
        QTRY_VERIFY(view->model().selection());
        // The Delete key on the selected row asks before it does anything. After a rejection the
        // request count has to be 0, which shows that nothing was sent while the question was
        // open.
        QTest::keyClick(view->table(), Qt::Key_Delete);
        QTRY_VERIFY(view->question());
        QCOMPARE(view->question()->text(), u"Delete \u201C"_s + OutsideText::isolated(u"") + u"\u201D?"_s);
        view->question()->reject();
        QTRY_VERIFY(!view->question());
        QCOMPARE(f.count(u"DELETE /api/app-testing/projects/p1/scenarios/s1"_s), 0);
    }

    void leavingWithUnsavedEditsAsksFirst_data()
    {
        QTest::addColumn<int>("way"); // 0 the back chevron, 1 Alt+Left, 2 another page of the window
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("discard");
        // The first element spells out std::pair and so fixes the type of the list; the braces
        // after it convert to that type. Three ways with three outcomes give nine rows. There is
        // none for discarding without edits, because then no question is asked.
        for (const auto &[way, name] : { std::pair(0, "back chevron"), { 1, "Alt+Left" }, { 2, "window" } }) {
            QTest::addRow("%s, no edits: leaves at once", name) << way << false << false;
            QTest::addRow("%s, edits kept: stays", name) << way << true << false;
            QTest::addRow("%s, edits discarded: leaves", name) << way << true << true;
        }
    }
    void leavingWithUnsavedEditsAsksFirst()
    {
        QFETCH(int, way);
        QFETCH(bool, edited);
        QFETCH(bool, discard);
        Test::AppTestingFixture f;
        // The page that hosts the scenarios lists the projects itself, so that request needs an
        // answer as well as the library's.
        f.reply(u"GET /api/app-testing/projects"_s, R"({"projects":[]})");
        f.reply(libraryKey, R"({"scenarios":[{"id":"s1","name":"Checkout"}]})");
        f.makeReady();
        AppTestingView page(*f.model);
        f.model->edits().addPlace(EditGuard::Place::Page, &page); // as the window's page
        page.resize(1280, 820);
        page.show();
        page.model().push(AppTestRoute::scenarios(webShop()));
        // Leaving the scenarios can destroy the view. A QPointer turns null when that happens, so
        // the check after leaving can test it, where a plain pointer would dangle.
        QPointer<AppTestScenariosView> view;
        // The assignment sits inside the condition so that each retry searches again, until the
        // view has been created and is visible.
        QTRY_VERIFY((view = page.findChild<AppTestScenariosView *>()) && view->isVisible());
        QTRY_COMPARE(view->rows()->rowCount(), 1);
        clickTableRow(view->table(), 0);
        QTRY_COMPARE(view->model().draft()->id, u"s1"_s);
        if (edited)
            QTest::keyClicks(view->editor()->nameField(), u" 2"_s);
        // Typing put the focus in the name field. The table takes it back because Alt+Left is sent
        // there and has to reach the page's shortcut from the table.
        view->table()->setFocus();
        QTRY_VERIFY(view->table()->hasFocus());

        bool windowLeft = false;
        // Starts one of the three ways out. leavePage() takes a callback that is run once leaving
        // is allowed, so for the window's way the flag is the sign of having left; the other two
        // empty the page's own path.
        const auto leave = [&] {
            if (way == 0)
                view->findChild<PageFrame *>()->backButton()->click();
            else if (way == 1)
                QTest::keyClick(view->table(), Qt::Key_Left, Qt::AltModifier);
            else
                f.model->leavePage([&] { windowLeft = true; });
        };
        const auto left = [&] { return way == 2 ? windowLeft : page.model().path().isEmpty(); };
        leave();
        // Without edits the way out is taken within the call itself, so this is checked at once
        // and not waited for. The view may already be gone, hence the null test before asking it
        // for a question.
        if (!edited) {
            QVERIFY(left());
            QVERIFY(!view || !view->question());
            return;
        }
        QTRY_VERIFY(view->question());
        QCOMPARE(view->question()->text(), u"Discard unsaved changes?"_s);
        QVERIFY(!left());
        leave(); // a second try while it asks opens no second question
        QCOMPARE(view->findChildren<QMessageBox *>().size(), 1);
        // Keeping the edits cancels the leaving for good: neither the path nor the flag changes
        // afterwards, and the draft still holds "Checkout 2".
        if (!discard) {
            view->question()->reject();
            QTRY_VERIFY(!view->question());
            QVERIFY(!left());
            QCOMPARE(view->model().draft()->name.wire(), u"Checkout 2"_s);
            return;
        }
        for (QAbstractButton *button : view->question()->buttons()) {
            if (button->text() == u"Discard Changes")
                button->click();
        }
        // The leaving that was held back goes through once the question is answered, so it is
        // waited for and not expected within the click.
        QTRY_VERIFY(left());
    }

    // Inside the App Testing page, whose own Ctrl+N makes a project: the page's shortcuts win.
    void pageShortcutsInsideTheAppTestingPage()
    {
        Test::AppTestingFixture f;
        f.reply(u"GET /api/app-testing/projects"_s, R"({"projects":[]})");
        f.reply(libraryKey, R"({"scenarios":[{"id":"s1","name":"Checkout"}]})");
        f.makeReady();
        AppTestingView page(*f.model);
        page.resize(1280, 820);
        page.show();
        page.model().push(AppTestRoute::scenarios(webShop()));
        AppTestScenariosView *view = nullptr;
        QTRY_VERIFY((view = page.findChild<AppTestScenariosView *>()) && view->isVisible());
        QTRY_COMPARE(view->rows()->rowCount(), 1);
        view->table()->setFocus();
        QTRY_VERIFY(view->table()->hasFocus());
        // The key goes to the table inside the scenarios view, where both the view and the page
        // around it have a use for Ctrl+N. A draft titled "Create" shows that the view took it.
        QTest::keyClick(view->table(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(view->model().draft());
        QCOMPARE(view->model().saveTitle(), u"Create"_s);
        // Passes when the project dialog was never made and also when one exists but is hidden. A
        // visible one would mean that the outer page's shortcut had fired.
        QVERIFY(!page.findChild<QDialog *>() || !page.findChild<QDialog *>()->isVisible());
    }
};

// Registers the class with the test program. The .moc include after it is needed because a
// Q_OBJECT class is defined in a source file: its meta-object, through which Qt Test finds the
// slots, is compiled in here.
PELORIN_TEST(tst_AppTestScenariosView)
#include "tst_AppTestScenariosView.moc"
