/*
 * Drives WorkflowEditorModel through its public calls and checks the document, selection, undo
 * stack, drafts, messages and issues it ends up with. The tests build their own EditorFixture,
 * which brings a runner with canned HTTP replies, a clock moved by hand, the drafts and the
 * editor. Library files are put on disk first, the editor is opened on a seed, edits go in, and
 * the results are read back. Work that finishes through the event loop is awaited with
 * QCoro::waitFor or polled with QTRY macros, whereas clock.advance moves the editor's own timing.
 * Table-driven tests encode their steps as short strings that the test body interprets.
 */
#include "EditorFixture.h"
#include "TestRegistry.h"
#include "Workflows/WorkflowJSON.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;
using Test::json;

namespace {

// Names and positions run in parallel: a is key "0", b is "1", c is "2" and d is "3". The tables
// below rely on that, for instance when selecting "1" and "3" means b and d.
const QByteArray editorFourSteps = R"({"id":"wf1","name":"Flow","version":1,"steps":[
    {"type":"wait","ms":1,"n":"a"},{"type":"wait","ms":1,"n":"b"},
    {"type":"wait","ms":1,"n":"c"},{"type":"wait","ms":1,"n":"d"}]})";

// Covers the three kinds of nested list: thenSteps, elseSteps and branches. The step named "if" is
// key "1", so t0 is "1/thenSteps:0" and e0 is "1/elseSteps:0". The middle branch of "par" is empty
// on purpose, to show that empty branches keep their place.
const QByteArray editorNested = R"({"id":"wf1","name":"Flow","version":1,"steps":[
    {"type":"wait","ms":1,"n":"a"},
    {"type":"ifCondition","condition":"x","n":"if","thenSteps":[{"type":"wait","ms":1,"n":"t0"},{"type":"wait","ms":1,"n":"t1"}],
     "elseSteps":[{"type":"wait","ms":1,"n":"e0"}]},
    {"type":"parallel","n":"par","branches":[[{"type":"wait","ms":1,"n":"p0"}],[],[{"type":"wait","ms":1,"n":"p2"}]]}]})";

// The "n" members of the steps of a list, for short expectations.
QString editorNames(const JSONValue &list)
{
    // A step without "n" shows up by its type, and one without either as "?". Steps the editor
    // creates have no "n", which is why expectations read "a,b,c,d,wait" after adding a wait, or
    // "a,ifCondition,d" after a wrap.
    QStringList names;
    for (const JSONValue &step : list.elements())
        names.append(step["n"].string().value_or(step["type"].string().value_or(QStringLiteral("?"))));
    return names.join(u',');
}

// A QSet has no stable order, so the keys are sorted as text before comparing. Expected lists in
// the tables must therefore be written in text order too, such as "1/thenSteps:1" before "2".
QStringList editorSorted(const QSet<QString> &keys)
{
    QStringList list(keys.cbegin(), keys.cend());
    list.sort();
    return list;
}

// The name of the entry the next undo would take back. QUndoStack gives an empty string when there
// is nothing to undo, and the undo table uses "" for that case.
QString editorUndoText(const WorkflowEditorModel &editor)
{
    return editor.undoStack()->undoText();
}

// The keys the outline compares the shown issues by are theirs, the runner's included.
bool editorKeysFollowTheIssues(const WorkflowEditorModel &editor)
{
    return editor.shownIssueKeys() == WFOutlineModel::keysOf(editor.shownIssues());
}

} // namespace

// Qt Test calls the private slots one after another. A slot with the suffix _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row. No
// members are kept here, so nothing carries over from one slot to the next through this object.
class tst_WorkflowEditorModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadFromSeed_data();
    void loadFromSeed();
    void loadFailures();
    void undoFunnel_data();
    void undoFunnel();
    void undoBringsBackTheFirstKeystroke();
    void structuralEdits_data();
    void structuralEdits();
    void wrapRefusesStepsOfDifferentLists();
    void drafts();
    void draftsAreTheirAccountsOnly();
    void failedLoadKeepsAnotherEditorsDraft();
    void aWorkflowTheEndedSessionKeptFromOpeningOpensOnItsReturn();
    void draftOfAChangedIdComesBack_data();
    void draftOfAChangedIdComesBack();
    void unsavedTitlesListsEveryDraft();
    void saveOutcomes();
    void saveConflicts();
    void editDuringSaveSurvives();
    void quitHookSavesTheOpenEditor();
    void restore();
    void restoreRefusesAChangedFile();
    void issuesMergeAndServerCheck();
    void issuesFollowEveryEdit();
    void startRun();
};

void tst_WorkflowEditorModel::loadFromSeed_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<bool>("dirty");
    // Whether the origin names an id: a document that was never saved has none, even though its
    // JSON already carries "wf1".
    QTest::addColumn<bool>("originHasId");
    QTest::newRow("new document is dirty at once, no origin") << true << true << false;
    QTest::newRow("saved document is clean, origin names its id") << false << false << true;
}

void tst_WorkflowEditorModel::loadFromSeed()
{
    QFETCH(bool, isNew);
    QFETCH(bool, dirty);
    QFETCH(bool, originHasId);
    Test::EditorFixture f;
    // The name is empty and the version missing so that the fallbacks show. The subtitle counts
    // nested steps as well: one ifCondition plus its two waits gives 3.
    auto &editor = f.openDoc(R"({"id":"wf1","name":"","steps":[{"type":"ifCondition","condition":"x",
        "thenSteps":[{"type":"wait","ms":1},{"type":"wait","ms":1}]}]})",
        isNew);
    QVERIFY(f.waitLoaded());
    QCOMPARE(editor.dirty(), dirty);
    QCOMPARE(editor.origin().id.has_value(), originHasId);
    QCOMPARE(editor.title().wire(), QStringLiteral("Untitled workflow"));
    QCOMPARE(editor.subtitle(), QStringLiteral("3 steps · wf1"));
    // Opening a document selects its first top-level step. Later tests count on this when they
    // call deleteSelected() or insertAfterSelection() without selecting anything first.
    QCOMPARE(editor.selection(), QSet<QString> { QStringLiteral("0") });
    QCOMPARE(editor.doc()["version"], JSONValue(1)); // normalised
    // Leaving is what writes drafts. The new document is dirty without any edit, so it is kept;
    // the saved one is clean and leaves nothing behind.
    editor.disappear();
    QCOMPARE(f.drafts().docs().contains(QStringLiteral("wf1")), isNew); // a new one leaves a draft
}

void tst_WorkflowEditorModel::loadFailures()
{
    Test::EditorFixture f;
    // The prefix route answers for whatever id follows it. An empty history is a successful reply
    // with no definition in it, which the editor must report as a load error and not as an empty
    // document.
    f.runner.server.routePrefix("GET", "/api/workflows/", FakeResponse::json(R"({"history":[]})"));
    auto &editor = f.open({ QStringLiteral("ghost"), std::nullopt, false, std::nullopt });
    QVERIFY(f.waitLoaded());
    QCOMPARE(editor.loadError(),
        QStringLiteral(
            "The runner has no stored definition for this workflow. Import its JSON file to edit it."));
    // A failed load must not count as an unsaved change.
    QVERIFY(!editor.dirty());

    // A library file is read without the runner.
    Test::putLibraryFile(QStringLiteral("a.json"), R"({"id":"a","name":"A","version":2,"steps":[]})");
    auto &second = f.open({ QStringLiteral("a"), std::nullopt, false, WFEditorTab::JSON });
    QVERIFY(f.waitLoaded());
    QCOMPARE(second.doc()["name"], JSONValue("A"));
    QCOMPARE(second.tab(), WFEditorTab::JSON);
    // The stamp belongs to a document read from a library file. The save tests further down show
    // what it goes with: a file changed since it was read is not silently overwritten.
    QVERIFY(second.origin().stamp.has_value());
    QVERIFY(second.selection().isEmpty()); // no steps, nothing selected
}

// Actions: "s0:<v>" sets member x of step 0, "s1:<v>" of step 1, "in:<v>" / "set:<v>" / "json:<v>"
// write the document through the tabs' bindings, "w<ms>" moves the clock, "undo", "redo", "same"
// writes step 0 unchanged.
void tst_WorkflowEditorModel::undoFunnel_data()
{
    QTest::addColumn<QStringList>("actions");
    // Compared with the undo stack's index, which is the number of entries applied at the end, not
    // the number recorded. An undone entry therefore does not count.
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("top");

    // The pause is measured from the previous edit, not from the first. The edits fall at 0, 500
    // and 1900 ms; the gaps of 500 and 1400 ms both stay under 1500, so all three merge although
    // the burst as a whole lasts longer than that.
    QTest::newRow("a burst of one field is one entry")
        << QStringList { "s0:a", "w500", "s0:ab", "w1400", "s0:abc" } << 1 << "Edit Step";
    // The boundary belongs to the new entry: a gap of exactly 1500 ms no longer merges.
    QTest::newRow("a pause of 1.5 s opens a second entry")
        << QStringList { "s0:a", "w1500", "s0:ab" } << 2 << "Edit Step";
    // No time passes here, so it is the change of step that splits the entries. Going back to step
    // 0 does not rejoin its earlier entry, because merging looks only at the latest one.
    QTest::newRow("alternating steps give one entry each")
        << QStringList { "s0:a", "s1:a", "s0:b" } << 3 << "Edit Step";
    QTest::newRow("inputs then settings are two entries")
        << QStringList { "in:a", "set:b" } << 2 << "Edit Settings";
    // These edits pass no merge key (std::nullopt), so they stay apart even with no time between
    // them.
    QTest::newRow("every JSON edit is its own entry")
        << QStringList { "json:a", "json:b" } << 2 << "Edit JSON";
    // The first two edits merge into one entry and the undo takes the index back to 0. The third
    // edit must not merge into what was undone: it becomes a fresh entry and the index ends at 1.
    QTest::newRow("an edit after an undo opens a new entry")
        << QStringList { "s0:a", "s0:b", "undo", "s0:c" } << 1 << "Edit Step";
    // The redo puts the index back to 1. Had the next edit merged into the redone entry, the index
    // would stay at 1 instead of reaching 2.
    QTest::newRow("an edit after a redo opens a new entry")
        << QStringList { "s0:a", "undo", "redo", "s0:b" } << 2 << "Edit Step";
    QTest::newRow("a write that changes nothing registers nothing") << QStringList { "same" } << 0 << "";
}

void tst_WorkflowEditorModel::undoFunnel()
{
    QFETCH(QStringList, actions);
    QFETCH(int, entries);
    QFETCH(QString, top);
    Test::EditorFixture f;
    auto &editor = f.openDoc(editorFourSteps);
    for (const QString &action : actions) {
        // Everything after the first colon. It is empty for actions without one, such as "undo" or
        // "w500", whose branches below do not use it.
        const QString value = action.section(u':', 1);
        // Reads the step afresh for each action, so only member x changes and the rest of the step
        // stays as the earlier actions or an undo left it.
        const auto setX = [&](int index) {
            const WFStepPath path = WFStepPath::top(index);
            editor.setStep(path, wfSetting(editor.step(path), QStringLiteral("x"), JSONValue(value)));
        };
        if (action.startsWith(u"s0:"))
            setX(0);
        else if (action.startsWith(u"s1:"))
            setX(1);
        else if (action.startsWith(u"in:"))
            editor.setDocument(QStringLiteral("Edit Inputs"), QStringLiteral("inputs"),
                wfSetting(editor.doc(), QStringLiteral("inputs"), JSONValue::array({ JSONValue(value) })));
        else if (action.startsWith(u"set:"))
            editor.setDocument(QStringLiteral("Edit Settings"), QStringLiteral("settings"),
                wfSetting(editor.doc(), QStringLiteral("mutex"), JSONValue(value)));
        else if (action.startsWith(u"json:"))
            editor.setDocument(QStringLiteral("Edit JSON"), std::nullopt,
                wfSetting(editor.doc(), QStringLiteral("j"), JSONValue(value)));
        else if (action.startsWith(u'w'))
            f.clock.advance(action.mid(1).toInt());
        else if (action == u"undo")
            editor.undoStack()->undo();
        else if (action == u"redo")
            editor.undoStack()->redo();
        else if (action == u"same")
            editor.setStep(WFStepPath::top(0), editor.step(WFStepPath::top(0)));
    }
    // Index and top entry are checked together: the index shows how many entries were made, the
    // text that the last one has the right name.
    QCOMPARE(editor.undoStack()->index(), entries);
    QCOMPARE(editorUndoText(editor), top);
}

void tst_WorkflowEditorModel::undoBringsBackTheFirstKeystroke()
{
    Test::EditorFixture f;
    auto &editor = f.openDoc(editorFourSteps);
    const JSONValue original = editor.doc();
    // The keystrokes come 300 ms apart, well inside the merge window, so they share one entry. A
    // merged entry has to keep the document from before "a" and take the one after "abc";
    // otherwise undo would stop halfway or redo would lose the last letters.
    for (const char *text : { "a", "ab", "abc" }) {
        editor.setStep(WFStepPath::top(0), wfSetting(editor.step(WFStepPath::top(0)), "x", JSONValue(text)));
        f.clock.advance(300);
    }
    const JSONValue edited = editor.doc();
    editor.undoStack()->undo();
    QCOMPARE(editor.doc(), original);
    QCOMPARE(editor.undoStack()->redoText(), QStringLiteral("Edit Step"));
    editor.undoStack()->redo();
    QCOMPARE(editor.doc(), edited);
    // Redo brings the document away from the saved one again, so dirty must follow the document
    // and not just the calls that edit it.
    QVERIFY(editor.dirty());
}

// Operations on editorNested; selection keys before, "op" (and its argument), then the top-level
// and nested lists by their "n" names, the selection after and the undo entry's name.
void tst_WorkflowEditorModel::structuralEdits_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("top");
    // An empty text means that the nested lists are not checked in that row. For the untouched
    // nested document the text is "t0,t1|e0|p0//p2", where the double slash is the empty middle
    // branch.
    QTest::addColumn<QString>("inner"); // "then" names | "else" names | branches joined by "/"
    // Selection keys name positions after the operation, not the steps that were selected before
    // it. An added step at the end of four is "4", for example.
    QTest::addColumn<QStringList>("after");
    // An empty name means that no undo entry may appear at all; otherwise exactly one must, with
    // this name.
    QTest::addColumn<QString>("name");

    const QByteArray four = editorFourSteps;
    const QByteArray nested = editorNested;
    QTest::newRow("add with nothing selected appends at the top") << four << QStringList {} << "addAfter"
                                                                  << "a,b,c,d,wait"
                                                                  << "" << QStringList { "4" } << "Add Step";
    // The new step goes into the list of the selected one: after t0 in thenSteps, which makes it
    // "1/thenSteps:1" and pushes t1 to 2.
    QTest::newRow("add after a nested step lands beside it")
        << nested << QStringList { "1/thenSteps:0" } << "addAfter"
        << "a,if,par"
        << "t0,wait,t1|e0|p0//p2" << QStringList { "1/thenSteps:1" } << "Add Step";
    // An index out of range is brought into range instead of refused: -5 becomes 0 here, and 99 in
    // the next row becomes 4, the end of the list.
    QTest::newRow("insert at -5 goes to the front") << four << QStringList {} << "insert:-5"
                                                    << "wait,a,b,c,d"
                                                    << "" << QStringList { "0" } << "Add Step";
    QTest::newRow("insert past the end appends") << four << QStringList {} << "insert:99"
                                                 << "a,b,c,d,wait"
                                                 << "" << QStringList { "4" } << "Add Step";
    // The child goes with its parent, so its own key must not remove something else once the
    // parent is gone. The list shrinks by one step only, while the entry's name is plural because
    // two steps were selected.
    QTest::newRow("deleting a step with its child removes it once")
        << nested << QStringList { "1", "1/thenSteps:0" } << "delete"
        << "a,par"
        << "" << QStringList {} << "Delete Steps";
    // Keys refer to the list before the deletion. Taking out "1" first would shift d from 3 to 2
    // and leave "3" pointing past the end, so the result must not depend on removals shifting one
    // another.
    QTest::newRow("deleting the second and fourth steps") << four << QStringList { "1", "3" } << "delete"
                                                          << "a,c"
                                                          << "" << QStringList {} << "Delete Steps";
    QTest::newRow("delete one") << four << QStringList { "2" } << "delete"
                                << "a,b,d"
                                << "" << QStringList {} << "Delete Step";
    // Each copy lands right behind its source. The copy of b is at 2, which pushes d from 3 to 4
    // and its copy to 5; hence "2" and "5".
    QTest::newRow("duplicating b and d selects both copies")
        << four << QStringList { "1", "3" } << "duplicate"
        << "a,b,b,c,d,d"
        << "" << QStringList { "2", "5" } << "Duplicate";
    // With a parent and its child both selected, both are copied. The expected then list
    // "t0,t0,t1" is that of the first ifCondition, at key 1; the copied child is "1/thenSteps:1"
    // and the copied parent "2".
    QTest::newRow("duplicating a step and its child copies the child first")
        << nested << QStringList { "1", "1/thenSteps:0" } << "duplicate"
        << "a,if,if,par"
        << "t0,t0,t1|e0|p0//p2" << QStringList { "1/thenSteps:1", "2" } << "Duplicate";
    // A move that has nowhere to go must leave the undo stack alone as well as the list, or undo
    // would take a step that changes nothing.
    QTest::newRow("move up the first step changes nothing") << four << QStringList { "0" } << "shift:-1"
                                                            << "a,b,c,d"
                                                            << "" << QStringList { "0" } << "";
    QTest::newRow("move down the last step changes nothing") << four << QStringList { "3" } << "shift:1"
                                                             << "a,b,c,d"
                                                             << "" << QStringList { "3" } << "";
    QTest::newRow("move up with two selected does nothing") << four << QStringList { "1", "2" } << "shift:-1"
                                                            << "a,b,c,d"
                                                            << "" << QStringList { "1", "2" } << "";
    QTest::newRow("move down a nested step")
        << nested << QStringList { "1/thenSteps:0" } << "shift:1"
        << "a,if,par"
        << "t1,t0|e0|p0//p2" << QStringList { "1/thenSteps:1" } << "Move Step";
    // The wrapper takes the place of the first wrapped step: b and c at 1 and 2 become one
    // ifCondition at 1, with both in thenSteps in their old order. It has no "n", so it is listed
    // by its type.
    QTest::newRow("wrap steps 2 and 3 in an if") << four << QStringList { "1", "2" } << "wrap:ifCondition"
                                                 << "a,ifCondition,d"
                                                 << "b,c||" << QStringList { "1" } << "Wrap Steps";
    // A parallel step gets one branch per wrapped step but at least two. One step gives "a/",
    // which is branch a and an empty one; three steps in the next row give "a/b/c".
    QTest::newRow("wrap one step in parallel gives a second, empty branch")
        << four << QStringList { "0" } << "wrap:parallel"
        << "parallel,b,c,d"
        << "||a/" << QStringList { "0" } << "Wrap Steps";
    QTest::newRow("wrap three steps in parallel gives three branches")
        << four << QStringList { "0", "1", "2" } << "wrap:parallel"
        << "parallel,d"
        << "||a/b/c" << QStringList { "0" } << "Wrap Steps";
    QTest::newRow("wrap a nested step in place")
        << nested << QStringList { "1/thenSteps:1" } << "wrap:ifCondition"
        << "a,if,par"
        << "t0,ifCondition|e0|p0//p2" << QStringList { "1/thenSteps:1" } << "Wrap Steps";
    QTest::newRow("move up a nested step")
        << nested << QStringList { "1/thenSteps:1" } << "shift:-1"
        << "a,if,par"
        << "t1,t0|e0|p0//p2" << QStringList { "1/thenSteps:0" } << "Move Step";
    QTest::newRow("removing the else slot removes the member")
        << nested << QStringList { "1" } << "removeBranch:1:elseSteps"
        << "a,if,par"
        << "t0,t1||p0//p2" << QStringList {} << "Remove Branch";
    // The slot token "branches#1" means the branch at index 1, here the empty one. Its neighbours
    // keep their contents and the last one moves from index 2 to 1, so "p0//p2" becomes "p0/p2".
    QTest::newRow("removing branch 1 of three leaves 0 and 2")
        << nested << QStringList { "2" } << "removeBranch:2:branches#1"
        << "a,if,par"
        << "t0,t1|e0|p0/p2" << QStringList {} << "Remove Branch";
    // The target is the then slot of t0, which lies inside the dragged step 1. Carrying this out
    // would cut the step off together with its own target, so the move has to be refused without
    // an entry.
    QTest::newRow("dragging a step into its own child changes nothing")
        << nested << QStringList { "1" } << "moveInto:1:1/thenSteps:0"
        << "a,if,par"
        << "t0,t1|e0|p0//p2" << QStringList { "1" } << "";
    // The step leaves elseSteps, which reads as an empty list afterwards, and joins the end of the
    // top level at index 3, where the selection follows it.
    QTest::newRow("dragging a nested step to the top level end")
        << nested << QStringList {} << "moveEnd:1/elseSteps:0"
        << "a,if,par,e0"
        << "t0,t1||p0//p2" << QStringList { "3" } << "Move Step";
    QTest::newRow("toggle a mix makes all optional") << four << QStringList { "0", "1" } << "optional:0"
                                                     << "a,b,c,d"
                                                     << "" << QStringList { "0", "1" } << "Make Optional";
    // Both steps must be optional for the toggle to turn it off. Step 0 holds the text "YES" and
    // step 1 the boolean true, so the text has to count as true for the entry to be called "Make
    // Required".
    QTest::newRow("toggle all optional (YES counts) makes them required")
        << four << QStringList { "0", "1" } << "optional:YES"
        << "a,b,c,d"
        << "" << QStringList { "0", "1" } << "Make Required";
    // Neither key leads to a step: "9" lies past the end and "x/y" is no path. Deleting then
    // records nothing, and the selection ends up empty.
    QTest::newRow("a stale selection changes nothing") << four << QStringList { "9", "x/y" } << "delete"
                                                       << "a,b,c,d"
                                                       << "" << QStringList {} << "";
}

void tst_WorkflowEditorModel::structuralEdits()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, selection);
    QFETCH(QString, op);
    QFETCH(QString, top);
    QFETCH(QString, inner);
    QFETCH(QStringList, after);
    QFETCH(QString, name);

    Test::EditorFixture f;
    auto &editor = f.openDoc(document);
    if (op.startsWith(u"optional:")) {
        // Step 0 carries the given "optional"; step 1 is optional too only for "YES".
        const QString flag = op.section(u':', 1);
        JSONValue doc = editor.doc();
        WFTree::setStep(doc, WFStepPath::top(0),
            wfSetting(*WFTree::step(doc, WFStepPath::top(0)), "optional", JSONValue(flag)));
        if (flag == u"YES")
            WFTree::setStep(doc, WFStepPath::top(1),
                wfSetting(*WFTree::step(doc, WFStepPath::top(1)), "optional", JSONValue(true)));
        // This preparation makes an undo entry of its own, so the baseline index must be read
        // after it. Without a merge key it also stays separate from the toggle that is being
        // tested.
        editor.setDocument(QStringLiteral("setup"), std::nullopt, doc);
    }
    const int before = editor.undoStack()->index();
    editor.setSelection(QSet<QString>(selection.cbegin(), selection.cend()));
    // Closed beforehand, so that finding it open at the end proves that the operation opened it.
    editor.setShowInspector(false);
    // Just the part between the first and the second colon. Operations whose argument is a path
    // key with a colon in it, such as "moveEnd:1/elseSteps:0", have to join two sections below to
    // get the whole key.
    const QString arg = op.section(u':', 1, 1);
    if (op == u"addAfter")
        editor.insertAfterSelection(QStringLiteral("wait"));
    else if (op.startsWith(u"insert:"))
        editor.insert(QStringLiteral("wait"), std::nullopt, WFSlot::steps(), arg.toInt());
    else if (op == u"delete")
        editor.deleteSelected();
    else if (op == u"duplicate")
        editor.duplicateSelected();
    else if (op.startsWith(u"shift:"))
        editor.shiftSelected(arg.toInt());
    else if (op.startsWith(u"wrap:"))
        editor.wrapSelected(arg);
    else if (op.startsWith(u"removeBranch:"))
        editor.removeBranch(*WFStepPath::fromKey(arg), *WFSlot::fromToken(op.section(u':', 2)));
    else if (op.startsWith(u"moveInto:"))
        editor.move(*WFStepPath::fromKey(arg), std::nullopt, WFStepPath::fromKey(op.section(u':', 2, 3)),
            WFSlot { QStringLiteral("thenSteps"), std::nullopt });
    else if (op.startsWith(u"moveEnd:"))
        editor.move(
            *WFStepPath::fromKey(op.section(u':', 1, 2)), std::nullopt, std::nullopt, WFSlot::steps());
    else if (op.startsWith(u"optional:"))
        editor.toggleOptional();

    const JSONValue doc = editor.doc();
    QCOMPARE(editorNames(doc["steps"]), top);
    if (!inner.isEmpty()) {
        // The first control step's lists: then | else | branches.
        JSONValue control;
        for (const JSONValue &step : doc["steps"].elements()) {
            if (step["type"] == JSONValue("ifCondition") || step["type"] == JSONValue("parallel")) {
                if (control.isNull() || step["type"] == JSONValue("parallel"))
                    control = control.isNull() ? step : control;
            }
        }
        QStringList branches;
        JSONValue parallel;
        for (const JSONValue &step : doc["steps"].elements())
            if (step["type"] == JSONValue("parallel"))
                parallel = step;
        for (const JSONValue &branch : parallel["branches"].elements())
            branches.append(editorNames(branch));
        // The first ifCondition counts, even when there are several. In the row that duplicates
        // one, this is the source at index 1 and not its copy at 2.
        JSONValue condition;
        for (const JSONValue &step : doc["steps"].elements())
            if (step["type"] == JSONValue("ifCondition") && condition.isNull())
                condition = step;
        // When the document lacks one of the kinds, its part stays empty. A result with only a
        // parallel step therefore starts with "||", and one with only an ifCondition ends with
        // "||".
        QCOMPARE(editorNames(condition["thenSteps"]) + u'|' + editorNames(condition["elseSteps"]) + u'|'
                + branches.join(u'/'),
            inner);
    }
    QCOMPARE(editorSorted(editor.selection()), after);
    if (name.isEmpty()) {
        QCOMPARE(editor.undoStack()->index(), before);
    } else {
        QCOMPARE(editor.undoStack()->index(), before + 1);
        QCOMPARE(editorUndoText(editor), name);
    }
    // Step 1 is the one to look at because the setup left it without the member in one row and
    // with true in the other. Making it required must leave no value behind, not even false.
    if (op.startsWith(u"optional:"))
        QCOMPARE(doc["steps"].at(1)["optional"], name == u"Make Optional" ? JSONValue(true) : JSONValue());
    if (op == u"addAfter" || op.startsWith(u"wrap:"))
        QVERIFY(editor.showInspector());
    // Index 2 is a copy in both duplicating rows: b in "a,b,b,c,d,d" and the ifCondition in
    // "a,if,if,par". A copy must not carry a stepId, as two steps would otherwise share it.
    if (op == u"duplicate")
        QVERIFY(!doc["steps"].at(2).contains(u"stepId"));
}

void tst_WorkflowEditorModel::wrapRefusesStepsOfDifferentLists()
{
    Test::EditorFixture f;
    auto &editor = f.openDoc(editorNested);
    // The first pair mixes the top level with a nested list. The second has two steps at the same
    // depth under the same parent but in different slots, so comparing depth or parent alone would
    // not be enough to refuse it.
    for (const QSet<QString> &keys :
        { QSet<QString> { "0", "1/thenSteps:0" }, QSet<QString> { "1/thenSteps:0", "1/elseSteps:0" } }) {
        const JSONValue before = editor.doc();
        editor.setSelection(keys);
        editor.wrapSelected(QStringLiteral("forEach"));
        QCOMPARE(editor.doc(), before);
        QCOMPARE(editor.message()->text, QStringLiteral("Select steps at the same level to wrap them."));
        QVERIFY(editor.message()->isError);
    }
}

void tst_WorkflowEditorModel::drafts()
{
    // The selection is step 0 on opening, so the document kept is b, c, d. The JSON text is stored
    // next to it under the same key, even though it does not parse.
    Test::EditorFixture f;
    // Leaving with edits keeps the document; the next editor on the key restores it.
    auto &first = f.openDoc(editorFourSteps);
    first.deleteSelected();
    const JSONValue edited = first.doc();
    first.setJsonDraft(QStringLiteral("{ oops"));
    first.disappear();
    QCOMPARE(f.drafts().docs().value(QStringLiteral("wf1")), edited);
    QCOMPARE(f.drafts().jsonText().value(QStringLiteral("wf1")), QStringLiteral("{ oops"));
    // The hook for the open editor must go when the editor leaves, or the same work would be
    // counted both as open and as a draft.
    QVERIFY(!f.drafts().open());

    auto &second = f.openDoc(editorFourSteps);
    QCOMPARE(second.doc(), edited);
    QVERIFY(second.restoredDraft());
    QCOMPARE(second.jsonDraft(), QStringLiteral("{ oops"));
    second.discardRestoredDraft();
    QCOMPARE(second.doc(), second.saved());
    QVERIFY(!second.dirty());
    QVERIFY(f.drafts().docs().isEmpty() && f.drafts().jsonText().isEmpty());
    // Discarding starts from the saved document with an empty history, so undo cannot bring the
    // discarded draft back.
    QCOMPARE(second.undoStack()->count(), 0); // no undo entry

    // A draft equal to the document is not a restore; a JSON text alone is, and makes it dirty.
    second.disappear();
    // Normalised because the editor normalises what it loads. The raw JSON could differ from the
    // loaded document and would then pass for a real change.
    f.drafts().docs().insert(QStringLiteral("wf1"), WorkflowLibrary::normalized(json(editorFourSteps)));
    f.drafts().jsonText().insert(QStringLiteral("wf1"), QStringLiteral("{}"));
    auto &third = f.openDoc(editorFourSteps);
    QVERIFY(third.restoredDraft());
    QCOMPARE(third.doc(), third.saved());
    QVERIFY(third.dirty());

    // Don't Save drops the drafts and leaves.
    third.closeWithoutSaving();
    QCOMPARE(f.closed.size(), 1);
    // Closing without saving has already dropped the drafts, and the leaving that follows must not
    // write them again.
    third.disappear();
    QVERIFY(f.drafts().docs().isEmpty() && f.drafts().jsonText().isEmpty());

    // An edit made on a restored draft goes with it when the editor is left again.
    auto &fourth = f.openDoc(editorFourSteps);
    fourth.deleteSelected();
    fourth.disappear();
    auto &fifth = f.openDoc(editorFourSteps);
    QVERIFY(fifth.restoredDraft() && fifth.dirty());
    fifth.deleteSelected();
    const JSONValue further = fifth.doc();
    // Drafts are written on leaving, not on every edit. Until then the stored draft is still the
    // one the editor was opened with.
    QVERIFY(further != f.drafts().docs().value(QStringLiteral("wf1")));
    fifth.disappear();
    QCOMPARE(f.drafts().docs().value(QStringLiteral("wf1")), further);
}

// Bob edits and leaves; Tester signs in and opens the same workflow: nothing of Bob's restores or
// waits to be saved at quit, also while Bob's editor is still open when Tester comes in. Bob signing
// in again (after his session ended, and after Tester) finds his edit.
void tst_WorkflowEditorModel::draftsAreTheirAccountsOnly()
{
    Test::EditorFixture f;
    RunnerAuth &auth = f.runner.auth;
    const auto signIn = [&](const QString &name) {
        // The token goes in before the state changes, so that whatever reacts to the sign-in
        // already finds the new account's token.
        auth.tokenBox()->setValue(name + QStringLiteral("-token"));
        auth.setState(RunnerAuth::State::signedIn(name));
    };
    signIn(QStringLiteral("Bob"));
    auto &bobs = f.openDoc(editorFourSteps);
    bobs.deleteSelected();
    const JSONValue edited = bobs.doc();
    QCOMPARE(f.drafts().unsavedTitles().size(), 1); // the open editor, dirty

    // Ends the session the way a 401 reply does. The error carries the serial of the token now in
    // use, so it speaks of the current session and not of an earlier one.
    auth.handle(RunnerError::unauthorized(auth.tokenBox()->serial()));
    signIn(QStringLiteral("Tester")); // Bob's editor is still open: it leaves into Bob's drafts
    QVERIFY(f.drafts().unsavedTitles().isEmpty());
    QVERIFY(!f.drafts().open());
    auto &testers = f.openDoc(editorFourSteps); // leaves Bob's editor
    QVERIFY(!testers.restoredDraft());
    QVERIFY(!testers.dirty());
    QVERIFY(f.drafts().unsavedTitles().isEmpty());
    testers.disappear();

    auth.handle(RunnerError::unauthorized(auth.tokenBox()->serial()));
    signIn(QStringLiteral("Bob"));
    // Bob's draft is checked in the store before an editor is opened, which shows that signing in
    // alone brings it back.
    QCOMPARE(f.drafts().docs().value(QStringLiteral("wf1")), edited);
    auto &again = f.openDoc(editorFourSteps);
    QVERIFY(again.restoredDraft());
    QCOMPARE(again.doc(), edited);
}

void tst_WorkflowEditorModel::draftOfAChangedIdComesBack_data()
{
    QTest::addColumn<bool>("fromLibrary");
    QTest::newRow("workflow read from the library") << true;
    QTest::newRow("document handed to the editor") << false;
}

// The id edited in Settings or JSON, then a run opened over the editor and closed again.
void tst_WorkflowEditorModel::draftOfAChangedIdComesBack()
{
    QFETCH(bool, fromLibrary);
    Test::EditorFixture f;
    Test::putLibraryFile(QStringLiteral("wf1.json"), editorFourSteps);
    // The two ways in are both tried because the editor gets its document differently: from the
    // file by its id, or directly with the seed.
    auto &editor = fromLibrary ? f.open({ QStringLiteral("wf1"), std::nullopt, false, std::nullopt })
                               : f.openDoc(editorFourSteps);
    QVERIFY(f.waitLoaded());
    QVERIFY(!editor.restoredDraft());
    // Id and name change in one call. The document now says "renamed" while the editor was opened
    // as "wf1", so a draft looked up under only one of the two ids could be missed or listed
    // twice.
    editor.mutate(QStringLiteral("Edit Settings"), std::nullopt, [](JSONValue &doc) {
        doc = wfSetting(doc, QStringLiteral("id"), JSONValue("renamed"));
        doc = wfSetting(doc, QStringLiteral("name"), JSONValue("Renamed flow"));
    });
    QVERIFY(!editor.restoredDraft()); // an edit is no restore
    const JSONValue edited = editor.doc();

    editor.disappear();
    QCOMPARE(f.drafts().unsavedTitles(), QStringList { "Renamed flow" }); // listed once
    // The same editor object comes back here; no new one is opened. It has to load again and find
    // its draft although the document's id no longer matches the one it was opened with.
    editor.appear();
    QCoro::waitFor(editor.load());
    QCOMPARE(editor.doc(), edited);
    QVERIFY(editor.restoredDraft());
    QVERIFY(editor.dirty());
    QCOMPARE(f.drafts().open()->title, QStringLiteral("Renamed flow"));
    QVERIFY(f.drafts().unsavedTitles() == QStringList { "Renamed flow" });

    // Saved under the new id, its drafts go, and leaving it clean keeps none.
    QVERIFY(QCoro::waitFor(editor.save(false)));
    // The seed takes over the new id once the save has gone through, so a later return looks for
    // "renamed".
    QCOMPARE(editor.seed().id, QStringLiteral("renamed"));
    editor.disappear();
    QVERIFY(f.drafts().docs().isEmpty() && f.drafts().jsonText().isEmpty());
    QVERIFY(!f.drafts().open());
}

void tst_WorkflowEditorModel::failedLoadKeepsAnotherEditorsDraft()
{
    Test::EditorFixture f;
    // A 500 is a failure to answer, unlike the empty history in loadFailures().
    f.runner.server.routePrefix("GET", "/api/workflows/", FakeResponse::json(R"({"error":"down"})", 500));
    f.drafts().docs().insert(QStringLiteral("lost"), json(R"({"id":"lost","name":"Kept","steps":[]})"));
    auto &editor = f.open({ QStringLiteral("lost"), std::nullopt, false, std::nullopt });
    QVERIFY(f.waitLoaded());
    QVERIFY(editor.loadError());
    // An editor that never got a document has nothing to keep. Treating that as clean and dropping
    // the draft under its key would destroy work it never showed.
    editor.disappear();
    QVERIFY(f.drafts().docs().contains(QStringLiteral("lost")));
}

// Refused by the 401 that ended the session, the workflow opens once the same account is back,
// with no Try Again.
void tst_WorkflowEditorModel::aWorkflowTheEndedSessionKeptFromOpeningOpensOnItsReturn()
{
    Test::EditorFixture f;
    f.runner.server.routePrefix("GET", "/api/workflows/", FakeResponse::json(R"({"error":"expired"})", 401));
    auto &editor = f.open({ QStringLiteral("demo"), std::nullopt, false, std::nullopt });
    QVERIFY(f.waitLoaded());
    QVERIFY(editor.loadError());
    // Polled because the session ends as a result of the 401 reply, which may take effect after
    // the load itself has given up.
    QTRY_VERIFY(!f.runner.auth.state().isSignedIn());

    f.runner.server.routePrefix("GET", "/api/workflows/", FakeResponse::json(R"({"history":[
        {"id":3,"version":3,"savedAt":"2026-01-02T10:00:00Z","workflowJson":{"id":"demo","name":"Smoke","steps":[]}}]})"));
    // No load is requested here. The editor has to notice the sign-in by itself and fetch the
    // document again, this time from the history entry's workflowJson.
    Test::FakeRunnerFixture::signIn(f.runner.auth);
    QTRY_VERIFY(editor.loaded());
    QVERIFY(!editor.loadError());
    QCOMPARE(editor.title().wire(), QStringLiteral("Smoke"));
}

void tst_WorkflowEditorModel::unsavedTitlesListsEveryDraft()
{
    Test::EditorFixture f;
    f.drafts().docs().insert(QStringLiteral("other"), json(R"({"id":"other","name":"Other flow"})"));
    f.drafts().docs().insert(QStringLiteral("nameless"), json(R"({"id":"nameless"})"));
    // A draft with only JSON text has no document to take a name from, so its key "third" serves
    // as the title.
    f.drafts().jsonText().insert(QStringLiteral("third"), QStringLiteral("{"));
    f.drafts().docs().insert(QStringLiteral("wf1"), json(R"({"id":"wf1","name":"Stale"})"));
    auto &editor = f.openDoc(editorFourSteps);
    editor.discardRestoredDraft(); // clean, and its own draft gone
    // Selected explicitly, as the restored draft "Stale" had no steps. The deletion below needs a
    // step to work on.
    editor.setSelection({ QStringLiteral("0") });
    QStringList titles = f.drafts().unsavedTitles();
    // The three other drafts. The open editor is clean at this point and adds nothing, and its own
    // stale draft is gone.
    QCOMPARE(titles.size(), 3);
    editor.deleteSelected();
    titles = f.drafts().unsavedTitles();
    // Once dirty, the open editor comes first, under its document's name. The remaining titles are
    // sorted before comparing, so their order is not fixed by this test.
    QCOMPARE(titles.first(), QStringLiteral("Flow"));
    titles.removeFirst();
    titles.sort();
    QCOMPARE(titles, (QStringList { "Other flow", "nameless", "third" }));
    // The hook follows the editor's state at call time, and goes with it.
    QVERIFY(f.drafts().open()->isDirty());
    f.editor.reset();
    QVERIFY(!f.drafts().open());
}

void tst_WorkflowEditorModel::saveOutcomes()
{
    Test::EditorFixture f;
    auto &editor = f.openDoc(R"({"id":"wf1","name":"Flow","steps":[{"type":"wait","ms":1}]})", true);

    // A JSON draft that does not parse: the JSON tab, the message, the draft kept.
    editor.setJsonDraft(QStringLiteral("{\n  \"steps\": [1,]\n}"));
    QVERIFY(!QCoro::waitFor(editor.save(false)));
    QCOMPARE(editor.tab(), WFEditorTab::JSON);
    QVERIFY(
        editor.message()->text.text().startsWith(u"Not saved — the JSON tab has a problem: Invalid JSON: "));
    QVERIFY(editor.message()->text.text().contains(u"(line 2, column"));
    QVERIFY(editor.message()->text.text().endsWith(u" Fix it, or Revert it."));
    QVERIFY(editor.jsonDraft());

    // A JSON draft without a name applies (one undo entry), then the name error refuses the save.
    editor.setJsonDraft(QStringLiteral(R"({"id":"wf1","name":"","steps":[{"type":"wait","ms":1}]})"));
    const int entries = editor.undoStack()->count();
    QVERIFY(!QCoro::waitFor(editor.save(false)));
    QVERIFY(!editor.jsonDraft());
    // Applying the JSON text is an edit of its own and stays in place when the save is refused
    // afterwards, so the user can undo it separately.
    QCOMPARE(editor.undoStack()->count(), entries + 1);
    QCOMPARE(editorUndoText(editor), QStringLiteral("Edit JSON"));
    QCOMPARE(editor.message()->text, QStringLiteral("The workflow needs a name."));
    // Neither refused save may touch the disk: even the library folder has not been created yet.
    QVERIFY(!QDir(WorkflowLibrary::folder()).exists());

    // The first save of a new workflow: the file, the version, the message for 4 s, the new seed.
    editor.setDocument(QStringLiteral("Edit Settings"), QStringLiteral("settings"),
        wfSetting(editor.doc(), QStringLiteral("name"), JSONValue("Flow")));
    QSignalSpy seeds(&editor, &WorkflowEditorModel::seedReported);
    QVERIFY(QCoro::waitFor(editor.save(false)));
    QVERIFY(!editor.isNew() && !editor.dirty());
    QCOMPARE(editor.message()->text, QStringLiteral("Saved · version 7."));
    QVERIFY(editor.origin().stamp && editor.origin().id == QStringLiteral("wf1"));
    QCOMPARE(seeds.size(), 1);
    QCOMPARE(editor.seed(), (WFEditorSeed { QStringLiteral("wf1"), std::nullopt, false, std::nullopt }));
    // The message lasts 4000 ms: at 3999 it is still there, one more and it is gone.
    f.clock.advance(3999);
    QVERIFY(editor.message());
    f.clock.advance(1);
    QVERIFY(!editor.message());

    // The clear removes only that save's message.
    editor.setStep(WFStepPath::top(0), json(R"({"type":"wait","ms":2})"));
    QVERIFY(QCoro::waitFor(editor.save(false)));
    // The save's timer would fire at 4000 ms. "Later" is set at 1000 and checked at 4500, so the
    // timer has run out in between and must have left the newer message alone.
    f.clock.advance(1000);
    editor.setMessage(WorkflowEditorModel::Message { ShownText::ours(QStringLiteral("Later")), false });
    f.clock.advance(3500);
    QCOMPARE(editor.message()->text, QStringLiteral("Later"));

    // The runner down: the file is written, the note stays as an error.
    f.runner.server.routePrefix("PUT", "/api/workflows/", FakeResponse::json(R"({"error":"boom"})", 500));
    editor.setStep(WFStepPath::top(0), json(R"({"type":"wait","ms":3})"));
    // The save still counts as done because the file was written; the runner's failure only shows
    // in the message. As an error it does not expire, which the 5000 ms below confirm.
    QVERIFY(QCoro::waitFor(editor.save(false)));
    QVERIFY(editor.message()->isError);
    QVERIFY(editor.message()->text.text().startsWith(
        u"Saved to the library, but the runner didn't record a version: "));
    f.clock.advance(5000);
    QVERIFY(editor.message());
}

void tst_WorkflowEditorModel::saveConflicts()
{
    Test::EditorFixture f;
    Test::putLibraryFile(QStringLiteral("wf1.json"),
        R"({"id":"wf1","name":"Flow","version":1,"steps":[{"type":"wait","ms":1}]})");
    auto &editor = f.open({ QStringLiteral("wf1"), std::nullopt, false, std::nullopt });
    QVERIFY(f.waitLoaded());
    editor.setStep(WFStepPath::top(0), json(R"({"type":"wait","ms":5})"));

    // Changed on disk: the dialog's title and message; Reload takes the disk's version.
    Test::putLibraryFile(
        QStringLiteral("wf1.json"), R"({"id":"wf1","name":"Theirs","version":1,"steps":[]})");
    // The file no longer matches what the editor read, so a save without overwrite is refused and
    // the conflict holds the disk's document for Reload.
    QVERIFY(!QCoro::waitFor(editor.save(false)));
    QVERIFY(editor.conflict() && editor.conflict()->current);
    QCOMPARE(editor.conflictTitle(), QStringLiteral("“\u2068Flow\u2069” changed on disk"));
    QVERIFY(editor.conflictMessage().text().startsWith(u"Someone (the agent"));
    editor.reloadFromDisk(*editor.conflict()->current);
    editor.clearConflict();
    QCOMPARE(editor.doc()["name"], JSONValue("Theirs"));
    QCOMPARE(editorUndoText(editor), QStringLiteral("Reload from Disk"));
    QCOMPARE(editor.message()->text, QStringLiteral("Reloaded the version on disk."));
    // After a reload the disk's version is also the saved one, so the editor is clean although an
    // undo entry was made.
    QVERIFY(!editor.dirty());

    // Reloading a document equal to the editor's: no undo entry.
    const int entries = editor.undoStack()->count();
    editor.reloadFromDisk(editor.doc());
    QCOMPARE(editor.undoStack()->count(), entries);

    // Deleted: a conflict without a document; Overwrite recreates it.
    QFile::remove(QDir(WorkflowLibrary::folder()).filePath(QStringLiteral("wf1.json")));
    editor.setStep(WFStepPath::top(0), json(R"({"type":"wait","ms":6})"));
    QVERIFY(!QCoro::waitFor(editor.save(false)));
    // An empty "current" is how a deleted file differs from a changed one. The dialog's text
    // depends on it, and there is nothing to reload.
    QVERIFY(editor.conflict() && !editor.conflict()->current);
    QVERIFY(editor.conflictMessage().text().startsWith(u"The library file was deleted"));
    editor.clearConflict();
    // Passing true is the Overwrite choice: it goes ahead where the same call with false was
    // refused just before.
    QVERIFY(QCoro::waitFor(editor.save(true)));

    // An id held by another file.
    Test::putLibraryFile(
        QStringLiteral("other.json"), R"({"id":"other","name":"Other","version":1,"steps":[]})");
    // Writing the file does not by itself update the list held here, so the folder is read again
    // and other.json is among the items before the id is changed to clash with it.
    f.library.setItems(WorkflowLibrary::readFiles());
    editor.setDocument(QStringLiteral("Edit Settings"), QStringLiteral("settings"),
        wfSetting(editor.doc(), QStringLiteral("id"), JSONValue("other")));
    QVERIFY(!QCoro::waitFor(editor.save(false)));
    QCOMPARE(editor.conflictTitle(), QStringLiteral("Another workflow uses this id"));
    // The names are wrapped in the Unicode isolates U+2068 and U+2069, so that text in another
    // writing direction cannot disturb the sentence around them. Comparisons must include these
    // invisible characters.
    QCOMPARE(editor.conflictMessage(),
        QStringLiteral("Saving would overwrite “\u2068Other\u2069”, which already uses the id "
                       "\u2068other\u2069. Change the id in "
                       "Settings or JSON to keep both."));
}

void tst_WorkflowEditorModel::editDuringSaveSurvives()
{
    Test::EditorFixture f;
    // A held reply keeps the save waiting at the runner for as long as the test needs to edit in
    // the middle of it.
    f.runner.server.routePrefix("PUT", "/api/workflows/", FakeResponse::held());
    auto &editor = f.openDoc(R"({"id":"bad id","name":"Flow","steps":[{"type":"wait","ms":1}]})", true);
    // QCoro tasks start at once and run to their first suspension, so saving() is already true on
    // the next line, before the event loop has turned.
    auto saving = editor.save(false);
    QVERIFY(editor.saving());
    QVERIFY(!QCoro::waitFor(editor.save(false))); // a second save while one runs
    editor.setStep(WFStepPath::top(0), json(R"({"type":"wait","ms":9})"));
    // The request reaches the server only through the event loop. Releasing index 0 before it is
    // held would have nothing to answer.
    QTRY_COMPARE(f.runner.server.heldCount(), 1);
    f.runner.server.release(0, FakeResponse::json(R"({"version":1})"));
    QVERIFY(QCoro::waitFor(std::move(saving)));
    // The finished save must merge into the current document and not put back the one it started
    // with: ms stays 9 from the edit, while the id, invalid because of its space, is replaced by a
    // generated one.
    QCOMPARE(editor.doc()["steps"].at(0)["ms"], JSONValue(9));
    const QString newId = editor.doc()["id"].string().value_or(QString());
    QVERIFY(newId.startsWith(u"wf_"));
    QCOMPARE(editor.saved()["id"], JSONValue(newId));
    // The saved document has the new id but still ms 1, so the edit made meanwhile remains
    // unsaved.
    QVERIFY(editor.dirty());
}

void tst_WorkflowEditorModel::quitHookSavesTheOpenEditor()
{
    Test::EditorFixture f;
    auto &editor = f.openDoc(editorFourSteps);
    QVERIFY(!f.drafts().open()->isDirty());
    editor.deleteSelected();
    // The hook is the way to ask about the open editor and save it without knowing the editor
    // itself. Its dirty state is asked for at call time: false before the deletion, true after it.
    WFEditorDrafts::Open *hook = f.drafts().open();
    QCOMPARE(hook->title, QStringLiteral("Flow"));
    QVERIFY(hook->isDirty());
    QVERIFY(QCoro::waitFor(hook->save()));
    QVERIFY(!editor.dirty());
    QVERIFY(f.drafts().unsavedTitles().isEmpty());
}

void tst_WorkflowEditorModel::restore()
{
    Test::EditorFixture f;
    Test::putLibraryFile(QStringLiteral("wf1.json"),
        R"({"id":"wf1","name":"Flow","projectId":"p1","version":3,"steps":[{"type":"wait","ms":1}]})");
    f.runner.server.route("GET", "/api/workflow-definitions", FakeResponse::json(R"({"workflows":[]})"));
    auto &editor = f.open({ QStringLiteral("wf1"), std::nullopt, false, std::nullopt });
    QVERIFY(f.waitLoaded());
    // Starts on History so that the switch to Steps after a successful restore can be seen.
    editor.setTab(WFEditorTab::History);

    // A refusal comes back as text at once and must leave the undo stack untouched. The object is
    // checked first, then its "steps".
    QCOMPARE(
        editor.restore(json(R"({"id":"wf1"})"), 1), QStringLiteral("The document needs a \"steps\" array."));
    QCOMPARE(editor.restore(JSONValue(), 1), QStringLiteral("The document must be a JSON object."));
    QCOMPARE(editor.undoStack()->count(), 0);

    // No text returned means the document was taken. Writing the file goes on after the call, so
    // the message is polled below.
    QVERIFY(!editor.restore(json(R"({"id":"wf1","name":"Old","projectId":"p0","steps":[]})"), 2));
    QCOMPARE(editor.tab(), WFEditorTab::Steps);
    QCOMPARE(editorUndoText(editor), QStringLiteral("Revert to v2"));
    QCOMPARE(editor.doc()["projectId"], JSONValue("p1")); // the current project stays
    // The message may still be missing while polling, so an empty one stands in for it until the
    // real one arrives.
    QTRY_COMPARE(editor.message().value_or(WorkflowEditorModel::Message {}).text,
        QStringLiteral("Reverted to version 2."));
    QVERIFY(!editor.dirty());
    QFile file(QDir(WorkflowLibrary::folder()).filePath(QStringLiteral("wf1.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE((*JSONValue::parse(file.readAll()))["name"], JSONValue("Old"));
}

void tst_WorkflowEditorModel::restoreRefusesAChangedFile()
{
    Test::EditorFixture f;
    Test::putLibraryFile(QStringLiteral("wf1.json"), R"({"id":"wf1","name":"Flow","version":3,"steps":[]})");
    auto &editor = f.open({ QStringLiteral("wf1"), std::nullopt, false, std::nullopt });
    QVERIFY(f.waitLoaded());
    Test::putLibraryFile(
        QStringLiteral("wf1.json"), R"({"id":"wf1","name":"Theirs","version":4,"steps":[]})");
    // The restored document is valid, so the call itself reports no problem; the refusal concerns
    // the file, which changed after the editor read it.
    QVERIFY(!editor.restore(json(R"({"id":"wf1","name":"Old","steps":[]})"), 1));
    QTRY_VERIFY(editor.message());
    QVERIFY(editor.message()->isError);
    QVERIFY(editor.message()->text.text().startsWith(
        u"Reverted in the editor, but the library file couldn't be written: "));
    // The revert stays in the editor as an unsaved change and the disk keeps its own version.
    QVERIFY(editor.dirty());
    QVERIFY(!QCoro::waitFor(editor.save(false)));
    QVERIFY(editor.conflict()); // Save now offers the conflict dialog
}

// issues() is of the document now, at once; what the views show catches up when the pool's check
// lands, announced by issuesChanged, after a burst of edits as after one.
void tst_WorkflowEditorModel::issuesFollowEveryEdit()
{
    Test::EditorFixture f;
    auto &editor = f.openDoc(R"({"id":"wf1","name":"Flow","steps":[{"type":"wait"}]})");
    QVERIFY(f.waitLoaded());
    QCOMPARE(editor.shownIssues(), WFValidator::validate(editor.doc()));
    QVERIFY(editorKeysFollowTheIssues(editor));
    QCOMPARE(editor.subtitle(), QStringLiteral("1 step · wf1"));
    QSignalSpy landed(&editor, &WorkflowEditorModel::issuesChanged);
    // Each round replaces step 0 and adds an ifCondition, without returning to the event loop.
    // That makes 1 + 5 = 6 steps, the number the subtitle shows once the check has landed.
    for (int ms = 1; ms <= 5; ++ms) {
        editor.setStep(
            WFStepPath::top(0), json(QByteArray(R"({"type":"wait","ms":)") + QByteArray::number(ms) + "}"));
        editor.insertAfterSelection(QStringLiteral("ifCondition"));
        QCOMPARE(editor.issues(), WFValidator::validate(editor.doc()));
    }
    editor.setStep(WFStepPath::top(1), json(R"({"type":"nope"})"));
    // Taken after the last edit. A check of an earlier document from the burst must not end up as
    // the shown result.
    const QList<WFIssue> now = WFValidator::validate(editor.doc());
    QCOMPARE(editor.issues(), now);
    QTRY_VERIFY(editor.issuesCurrent());
    QCOMPARE(editor.shownIssues(), now);
    QVERIFY(editorKeysFollowTheIssues(editor));
    QCOMPARE(editor.shownErrorCount(), editor.errorCount());
    QCOMPARE(editor.subtitle(), QStringLiteral("6 steps · wf1"));
    QVERIFY(!landed.isEmpty());
    // Undo and redo land the check of the document they put back.
    for (const bool undo : { true, false, true }) {
        undo ? editor.undoStack()->undo() : editor.undoStack()->redo();
        QCOMPARE(editor.issues(), WFValidator::validate(editor.doc()));
        QTRY_VERIFY(editor.issuesCurrent());
        QCOMPARE(editor.shownIssues(), WFValidator::validate(editor.doc()));
        QVERIFY(editorKeysFollowTheIssues(editor));
        QCOMPARE(editor.shownErrorCount(), editor.errorCount());
    }
}

void tst_WorkflowEditorModel::issuesMergeAndServerCheck()
{
    Test::EditorFixture f;
    auto &editor = f.openDoc(R"({"id":"wf1","name":"Flow","steps":[{"type":"wait"}]})");
    const QList<WFIssue> local = editor.issues();
    QVERIFY(!local.isEmpty());
    const QString localMessage = local.first().message.wire();
    // Three diagnostics: the local message on step 0 as a warning, an error that only the runner
    // has, and the local message again without a step. The text comes from the local issue itself,
    // so the match does not depend on how the validator words it.
    const QByteArray reply = QByteArray(R"({"diagnostics":[{"severity":"warning","message":")")
        + localMessage.toUtf8() + R"(","stepIndex":0},{"severity":"error","message":"Only the runner"},)"
        + R"({"severity":"warning","message":")" + localMessage.toUtf8() + R"("}]})";
    f.runner.server.route("POST", "/api/workflows/validate-import", FakeResponse::json(reply));
    QCoro::waitFor(editor.validateOnServer());
    // A duplicate needs the same step as well as the same message, so the third diagnostic stays.
    // With one local error this gives 1 + 2 = 3 issues, of which two are errors.
    QCOMPARE(editor.issues().size(), local.size() + 2); // the duplicate on step 0 is dropped
    // For the dropped duplicate the local severity wins over the runner's "warning".
    QCOMPARE(editor.issues().at(0).severity, local.first().severity);
    QCOMPARE(editor.errorCount(), local.size() + 1);
    QVERIFY(editorKeysFollowTheIssues(editor));
    QVERIFY(!editor.message());

    // An edit empties the runner's issues; a check that finds nothing says so.
    editor.setStep(WFStepPath::top(0), json(R"({"type":"wait","ms":5})"));
    // Both sources are empty now: the wait has its ms, so the local check finds nothing, and the
    // runner's findings applied to the document before the edit.
    QVERIFY(editor.issues().isEmpty());
    f.runner.server.route("POST", "/api/workflows/validate-import", FakeResponse::json(R"({})"));
    QCoro::waitFor(editor.validateOnServer());
    QCOMPARE(editor.message()->text, QStringLiteral("The runner accepted this workflow."));

    // A result that comes back after an edit is dropped.
    f.runner.server.route("POST", "/api/workflows/validate-import", FakeResponse::held());
    auto checking = editor.validateOnServer();
    QVERIFY(editor.validating());
    QTRY_COMPARE(f.runner.server.heldCount(), 1);
    // The edit comes while the check is under way. Its answer speaks of the earlier document, so
    // neither its error may show nor may the editor stay in the validating state.
    editor.setStep(WFStepPath::top(0), json(R"({"type":"wait","ms":6})"));
    f.runner.server.release(
        0, FakeResponse::json(R"({"diagnostics":[{"severity":"error","message":"stale"}]})"));
    QCoro::waitFor(std::move(checking));
    QVERIFY(!editor.validating());
    QVERIFY(editor.issues().isEmpty());

    // Opening an issue moves to its step or its tab.
    editor.setShowIssues(true);
    editor.openIssue(
        WFIssue { WFIssue::Severity::Error, Outside(u"m"_s), WFStepPath::fromKey(u"0/thenSteps:1"), {}, {} });
    // The document has no such nested step; the selection takes the issue's path as it is given.
    QCOMPARE(editor.selection(), QSet<QString> { QStringLiteral("0/thenSteps:1") });
    QVERIFY(!editor.showIssues());
    // Without a step the issue's field decides the tab: "inputs" leads to Inputs, "name" to
    // Settings.
    editor.openIssue(
        WFIssue { WFIssue::Severity::Error, Outside(u"m"_s), std::nullopt, QStringLiteral("inputs"), {} });
    QCOMPARE(editor.tab(), WFEditorTab::Inputs);
    editor.openIssue(
        WFIssue { WFIssue::Severity::Error, Outside(u"m"_s), std::nullopt, QStringLiteral("name"), {} });
    QCOMPARE(editor.tab(), WFEditorTab::Settings);
}

void tst_WorkflowEditorModel::startRun()
{
    Test::EditorFixture f;
    f.runner.server.route("POST", "/api/runs", FakeResponse::json(R"({"runId":"r1"})"));
    auto &editor = f.openDoc(R"({"id":"wf1","name":"Flow","projectId":"p","steps":[{"type":"wait"}]})");
    editor.startRun();
    QCOMPARE(editor.message()->text, QStringLiteral("Fix 1 problem before running."));
    QVERIFY(editor.showIssues());
    // The refusal is local: a workflow with errors must not cause any request to the runner.
    QCOMPARE(f.runner.server.requestCount(), 0);

    editor.setStep(WFStepPath::top(0), json(R"({"type":"wait","ms":5})"));
    editor.startRun();
    QTRY_COMPARE(f.runs, QStringList { "r1" });
    const JSONValue body = *JSONValue::parse(f.runner.server.lastRequest().body);
    // No inputs are declared, so the body leaves the member out. The workflow is sent without
    // projectId too, although the document has one.
    QVERIFY(!body.contains(u"inputs"));
    QVERIFY(!body["workflow"].contains(u"projectId"));

    QSignalSpy asked(&editor, &WorkflowEditorModel::inputsRequested);
    editor.setDocument(QStringLiteral("Edit Inputs"), QStringLiteral("inputs"),
        wfSetting(editor.doc(), QStringLiteral("inputs"), json(R"([{"name":"a"}])")));
    // With an input declared, startRun() only asks for values through the signal. The run itself
    // is started by run(), which is given the answers and sends them as "inputs".
    editor.startRun();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(editor.declaredInputs().size(), 1);
    QCoro::waitFor(editor.run(json(R"({"a":1})")));
    QCOMPARE((*JSONValue::parse(f.runner.server.lastRequest().body))["inputs"], json(R"({"a":1})"));

    f.runner.server.route("POST", "/api/runs", FakeResponse::json(R"({"error":"nope"})", 400));
    // An empty object of values is allowed here; the failure comes from the runner's 400 and is
    // shown as a message.
    QCoro::waitFor(editor.run(JSONValue::object(QList<JSONValue::Member>())));
    QVERIFY(editor.message()->text.text().startsWith(u"Couldn't start the run: "));
}

// Makes the class known to the shared test registry. The moc file is included after it because a
// Q_OBJECT class defined in a source file needs its generated code compiled into the same unit.
PELORIN_TEST(tst_WorkflowEditorModel)
#include "tst_WorkflowEditorModel.moc"
