/*
 * Drives the workflow editor in a shown window against a scripted runner server, and checks what a
 * user would see and what ends up in the document, the library and the requests. Window tests
 * build a ViewHost, which sets the replies, shows the view and waits for its load; they then
 * change the model or send keys and clicks, and read the widgets back. Replies, issue checks and
 * closing sheets land on later turns of the event loop, so those checks retry, while plain
 * compares demand an immediate effect. The outline model tests feed documents straight to
 * WFOutlineModel without a window. With PELORIN_GRAB set, pictures are saved as well.
 */
#include "AlertScript.h"
#include "EditorFixture.h"
#include "PageWidths.h"
#include "PostedEvents.h"
#include "ScreenPaints.h"
#include "Shared/EditGuard.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/SheetPresenter.h"
#include "Widgets/Theme.h"
#include "WorkflowEditor/WFAddStepMenu.h"
#include "WorkflowEditor/WFHistoryPane.h"
#include "WorkflowEditor/WFInputsEditor.h"
#include "WorkflowEditor/WFInspector.h"
#include "WorkflowEditor/WFJSONEditor.h"
#include "WorkflowEditor/WFKeyValueEditor.h"
#include "WorkflowEditor/WFPaneWidgets.h"
#include "WorkflowEditor/WFSettingsEditor.h"
#include "WorkflowEditor/WFStepOutline.h"
#include "WorkflowEditor/WorkflowEditorView.h"
#include "WorkflowEditor/WorkflowScheduleEditor.h"
#include "WorkflowEditor/WorkflowSchedulesView.h"
#include "Workflows/WFInputsSheet.h"
#include "Workflows/WFStepCatalog.h"
#include "Workflows/WorkflowJSON.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>

#include <QTextDocument>
#include <QToolButton>
#include <QUndoGroup>
#include <algorithm>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;
using Test::json;

namespace {

// The tests address these steps by position, so changing one breaks keys and counts elsewhere. Top
// steps are 0 to 4; step 1 holds "1/thenSteps:0", "1/thenSteps:1" and "1/elseSteps:0", and step 2
// has two branches of one step. Step 3, the wait without ms, is there to give the editor an error.
// In the outline this makes 14 rows and the end row.
const QByteArray viewFixture = R"({"id":"demo","name":"Checkout smoke test","version":3,"steps":[
  {"type":"openUrl","url":"https:\/\/shop.example.com"},
  {"type":"ifCondition","condition":"vars.loggedIn","thenSteps":[{"type":"click","selector":"#cart"},{"type":"wait","ms":500}],
   "elseSteps":[{"type":"type","text":"ada@example.com"}]},
  {"type":"parallel","branches":[[{"type":"screenshot","name":"a"}],[{"type":"runShell","command":"ls"}]]},
  {"type":"wait"},
  {"type":"aiPrompt","prompt":"Summarise the page","optional":true,"stepId":"sum"}]})";

// Reads the badge of each row, slot headers and the end row included, so that two models compare
// as plain lists with the position telling which row differs.
QList<WFOutlineModel::Badge> viewOutlineBadges(const WFOutlineModel &rows)
{
    QList<WFOutlineModel::Badge> badges;
    for (int i = 0; i < rows.rowCount(); ++i)
        badges.append(rows.badge(i));
    return badges;
}

// The pass over the event loop runs even when no folder is set, so a test that grabs behaves the
// same with and without pictures. An unset or empty PELORIN_GRAB skips the saving.
void viewGrab(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("PELORIN_GRAB");
    QCoreApplication::processEvents();
    if (!folder.isEmpty())
        widget.grab().save(QDir(folder).filePath(name + ".png"));
}

// An editor in its own window, with everything it talks to. The fixture is declared before the
// window, so the window and the view inside it are destroyed first, while the library and the
// runner link they use still exist. The close callback captures this, so a host must stay where it
// was built.
struct ViewHost
{
    Test::EditorFixture f;
    QMainWindow window;
    // Nothing here hands this group to the view; undoGroupFollowsTheEditorOnScreen expects the
    // view's stack to become the active one in it all the same.
    QUndoGroup *group = new QUndoGroup(&window);
    SheetPresenter *sheets = new SheetPresenter(&window);
    // Owned by the window once set as its central widget. A test that deletes the view itself must
    // also clear this pointer, as approvalsGoBeforeTheEditorsSheets does.
    WorkflowEditorView *view = nullptr;

    // The seed's id is "demo" whatever the document says, so a document with the id "c" is still
    // opened under "demo". Pass isNew for a workflow that was never saved: its Save button is then
    // enabled from the start.
    explicit ViewHost(const QByteArray &doc, bool isNew = false)
        : ViewHost(WFEditorSeed { QStringLiteral("demo"), json(doc), isNew, std::nullopt })
    { }
    explicit ViewHost(WFEditorSeed seed)
    {
        // The replies are set before the view exists, so a request made while it loads already
        // finds one. This prefix answers each GET below /api/workflows/ with versions 3 and 2;
        // tests select version 3. A test that needs another history routes the same prefix again
        // before it opens the tab.
        f.runner.server.routePrefix("GET", "/api/workflows/", FakeResponse::json(R"({"history":[
            {"id":3,"version":3,"savedAt":"2026-01-02T10:00:00Z","label":"Before AI","workflowJson":{"id":"demo","name":"Checkout smoke test","steps":[{"type":"wait","ms":1}]}},
            {"id":2,"version":2,"savedAt":"2026-01-01T09:00:00Z","workflowJson":{"id":"demo","steps":[]}}]})"));
        // The schedule's cron text is what anUnsavedScheduleAsksBeforeItGoes looks for to find the
        // cron field, so both must change together.
        f.runner.server.route("GET", "/api/workflow-schedules", FakeResponse::json(R"({"schedules":[
            {"workflowId":"demo","workflowName":"Checkout smoke test","cronExpr":"0 9 * * 1-5","timezone":"UTC","enabled":true}]})"));
        f.runner.server.route("POST", "/api/schedule-next",
            FakeResponse::json(R"({"nextExecutions":["2026-01-05T09:00:00Z","2026-01-06T09:00:00Z"]})"));
        WorkflowEditorModel::Callbacks callbacks;
        // Closing is recorded, not carried out: the view stays alive and usable, so one host can
        // go through several closes, and tests count the entries in closed.
        callbacks.onClose = [this] { f.closed.append(QStringLiteral("close")); };
        view = new WorkflowEditorView(
            f.library, f.runner.link(), std::move(seed), callbacks, *sheets, &window);
        // The window takes ownership of the view here. Deleting the view directly is still
        // allowed, because a QObject removes itself from its parent when it is destroyed.
        window.setCentralWidget(view);
        // longTitleKeepsTheWindowWidth compares against this width of 1280.
        window.resize(1280, 820);
        window.show();
        // Tests that check keyboard focus need an active window. When activation times out there
        // is a warning and the test goes on, so a later focus failure can be traced to this line
        // in the log.
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
        // The load finishes on a later turn. Waiting here lets each test start from a loaded model
        // instead of repeating the wait.
        if (!QTest::qWaitFor([this] { return view->model().loaded(); }))
            qWarning("editor did not load");
    }
};

// The library's files as "id=name", sorted.
QStringList viewLibraryNames()
{
    QStringList names;
    for (const QFileInfo &info : QDir(WorkflowLibrary::folder()).entryInfoList({ "*.json" }, QDir::Files)) {
        QFile file(info.filePath());
        // A file that can't be opened is left out of the list.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A file that doesn't parse falls back to an empty value instead of being skipped, so a
        // damaged file still shows up in the comparison.
        const JSONValue doc = JSONValue::parse(file.readAll()).value_or(JSONValue());
        names.append(
            doc["id"].string().value_or(QString()) + u'=' + doc["name"].string().value_or(QString()));
    }
    // Sorting makes the result independent of the order in which the folder lists its files, so
    // expectations can be written down as fixed lists.
    names.sort();
    return names;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. There is no shared init or cleanup: a test builds its own host or model
// on the stack and its state ends with it. The theme is process-wide, so the tests that change it
// set it back to light.
class tst_WorkflowEditorView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toolbarFollowsTheState();
    void longTitleKeepsTheWindowWidth();
    void elidedTitleKeepsItsNameIsolated();
    void titlesWholeAtTheSmallestWindow();
    void subtitleDrawsItsUnderscores();
    void everyTabAsksTheSameWidth();
    void historyWithoutVersionsSaysSoWhole();
    void historyDiffShowsTheStartOfALongLine();
    void undoGroupFollowsTheEditorOnScreen();
    void minimisingKeepsTheEditorOnScreen();
    void closeConfirmation();
    void approvalsGoBeforeTheEditorsSheets();
    void tabQuestionsAreSheets_data();
    void tabQuestionsAreSheets();
    void anUnsavedScheduleAsksBeforeItGoes();
    void theSchedulesPageSaysAFailedReadAndReloads();
    void typedTextOutlivesAnApproval();
    void runWithInputsStaysOpenUntilTheRunStarted();
    void pageShortcuts();
    void issuesPopover();
    void conflictDialog_data();
    void conflictDialog();
    void outlineRowsUnderTheTester();
    void outlineFollowsEditsInPlace_data();
    void outlineFollowsEditsInPlace();
    void outlineBadgesFollowTheirSteps_data();
    void outlineBadgesFollowTheirSteps();
    void outlineDropsAndMenu();
    void outlineShowsEachEdit_data();
    void outlineShowsEachEdit();
    void inspectorShowsTheSelection();
    void inspectorOpensALongStoredTextsStart();
    void paneFieldsKeepALongStoredTextWhole();
    void issuesOfOutsideTextShowAsText();
    void aLongRunnerIssueFitsAndKeepsOurMarkFirst();
    void namesOfALoadedFileShowTheirStart();
    void inspectorFollowsAnEditOnceChecked();
    void formSectionsOpenInPlace();
    void formColouredTextsPaintAsStyleSheets();
    void look();
};

// Uses three hosts: the shared fixture taken through an edit and a broken JSON draft, a valid
// document whose issue count goes from none to one and back, and an unsaved document without
// steps.
void tst_WorkflowEditorView::toolbarFollowsTheState()
{
    ViewHost host(viewFixture);
    auto &model = host.view->model();
    QVERIFY(!host.view->saveButton()->isEnabled()); // saved and clean
    QVERIFY(host.view->runButton()->isEnabled());
    // Selections are sets of step keys, and "0" is the first top step. Deleting it makes the
    // document dirty while the wait without ms stays behind as an error.
    model.setSelection({ QStringLiteral("0") });
    model.deleteSelected();
    QVERIFY(host.view->saveButton()->isEnabled());
    QVERIFY(host.view->windowTitleText().endsWith(u" — Edited"));
    // The model's own count is already right in the same turn; the button's text is the part that
    // has to be waited for.
    QVERIFY(model.errorCount() >= 1); // the wait without ms, at least
    // The count follows when the pool's check of the edited document lands.
    QTRY_COMPARE(host.view->issuesButton()->text(),
        model.errorCount() == 1 ? QStringLiteral("1 Issue")
                                : QStringLiteral("%1 Issues").arg(model.errorCount()));
    // Adding steps and the inspector belong to the outline, so the toolbar hides both on the JSON
    // tab.
    model.setTab(WFEditorTab::JSON);
    QVERIFY(!host.view->addStepMenu()->isVisible());
    QVERIFY(!host.view->inspectorButton()->isVisible());
    // A lone brace can't be parsed, so this draft can't be applied. It survives the change of tab
    // below, which is what the banner is about.
    model.setJsonDraft(QStringLiteral("{"));
    model.setTab(WFEditorTab::Inputs);
    QVERIFY(host.view->bannerTexts().contains(u"The JSON tab has edits that aren't applied yet."));
    // Ctrl+S with a bad draft: the JSON tab and the refusal.
    QTest::keyClick(host.view->tabContent(), Qt::Key_S, Qt::ControlModifier);
    // The refused save brings the user to the tab that holds the problem, away from Inputs, where
    // the key was pressed.
    QCOMPARE(model.tab(), WFEditorTab::JSON);
    QVERIFY(host.view->bannerTexts().contains(u"Not saved — the JSON tab has a problem:"));

    // From "Validate" to "1 Issue" and back, the issues button keeps its width, and the title has
    // room for " — Edited" from the start, so the toolbar, the page and the window are not laid
    // out again.
    ViewHost clean(R"({"id":"c","name":"C","steps":[{"type":"wait","ms":1}]})");
    QCOMPARE(clean.view->issuesButton()->text(), QStringLiteral("Validate"));
    // The positions are taken before the edit, so the later compares show that neither the new
    // button text nor the longer title moved anything.
    const QRect issuesAt = clean.view->issuesButton()->geometry();
    auto *tabs = clean.view->findChild<SegmentedControl *>();
    const QRect tabsAt = tabs->geometry();
    // What the set-up posted is laid out first, a level of parents a turn.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // Counts layout requests that reach the window, the view and the toolbar from here on. It is
    // installed after the loop above so the requests of the set-up aren't counted, and the total
    // must still be 0 after the edit and its undo.
    Test::EventCounter relayouts(QEvent::LayoutRequest);
    for (QWidget *laidOut : { clean.view->window(), static_cast<QWidget *>(clean.view),
             clean.view->issuesButton()->parentWidget() })
        laidOut->installEventFilter(&relayouts);
    // Replaces the only step by a wait without ms, which gives exactly one issue and so the
    // singular "1 Issue".
    clean.view->model().setStep(WFStepPath::top(0), json(R"({"type":"wait"})"));
    QTRY_COMPARE(clean.view->issuesButton()->text(), QStringLiteral("1 Issue"));
    QCoreApplication::processEvents();
    QCOMPARE(clean.view->issuesButton()->geometry(), issuesAt);
    // An edited title wraps the name in isolate marks before our suffix; a clean title is the bare
    // name, as longTitleKeepsTheWindowWidth checks.
    QCOMPARE(clean.view->windowTitleText(), OutsideText::isolated(u"C") + QStringLiteral(" — Edited"));
    QCOMPARE(tabs->geometry(), tabsAt);
    // Undoing the only edit makes the document valid again, so the button has to go back to its
    // first text without a new layout.
    clean.view->model().undoStack()->undo();
    QTRY_COMPARE(clean.view->issuesButton()->text(), QStringLiteral("Validate"));
    QCoreApplication::processEvents();
    QCOMPARE(clean.view->issuesButton()->geometry(), issuesAt);
    QCOMPARE(relayouts.count, 0);

    // Having no steps stops a run but not a save: a new workflow can be stored before it does
    // anything.
    ViewHost empty(R"({"id":"e","name":"E","steps":[]})", true);
    QVERIFY(!empty.view->runButton()->isEnabled());
    QVERIFY(empty.view->saveButton()->isEnabled()); // never saved
}

// The subtitle names the workflow's id as written: its underscores are drawn, not cut off below
// the line.
// However narrow the title, a name's isolate that the cut reaches is closed before our text: a
// right-to-left override in the name never reverses " — Edited".
void tst_WorkflowEditorView::elidedTitleKeepsItsNameIsolated()
{
    // The label is never shown. Resizing it is enough, since shownText gives the cut text for its
    // current width.
    WFElidedLabel title;
    const QString text
        = OutsideText::isolated(u"Nightly \u202Echeckout of every storefront") + QStringLiteral(" — Edited");
    title.setText(text);
    const int full = title.fontMetrics().horizontalAdvance(text);
    // Steps by half an average character so that cuts fall at many places in the text; the max
    // keeps the step at 1 or more, or a tiny font would loop forever. With an average of 8 the
    // widths are 1, 5, 9 and so on.
    for (int width = 1; width <= full + 1; width += std::max(1, title.fontMetrics().averageCharWidth() / 2)) {
        title.resize(width, title.sizeHint().height());
        const QString shown = title.shownText();
        // Counts open isolates: U+2068 adds one and U+2069 takes one away. A cut name followed by
        // our suffix must go to 1 and back to 0; if the cut dropped the closing mark the count
        // would end at 1. Closing the isolate also ends the override inside it, which is why the
        // override itself needs no count.
        int depth = 0;
        for (const QChar c : shown) {
            depth += c == u'\u2068' ? 1 : c == u'\u2069' ? -1 : 0;
            // Below zero there would be a closing mark before any opening one, which the final
            // check for 0 alone could miss.
            QVERIFY2(depth >= 0, qPrintable(shown));
        }
        QVERIFY2(depth == 0, qPrintable(QStringLiteral("at %1: %2").arg(width).arg(shown)));
    }
    // With a little more room than the text needs, the label must show it uncut, with its marks
    // untouched.
    title.resize(full + title.fontMetrics().averageCharWidth(), title.sizeHint().height());
    QCOMPARE(title.shownText(), text);
}

void tst_WorkflowEditorView::subtitleDrawsItsUnderscores()
{
    ViewHost host(R"({"id":"wf_invoice_sync","name":"Invoice sync","steps":[{"type":"wait","ms":1}]})");
    WFElidedLabel *subtitle = nullptr;
    // The cast tests the C++ class itself, so the search works whether or not the label class has
    // its own meta-object. The subtitle starts with the step count, hence the compare of its end.
    for (QWidget *widget : host.view->findChildren<QWidget *>())
        if (auto *label = dynamic_cast<WFElidedLabel *>(widget);
            label && label->text().endsWith(u"wf_invoice_sync"))
            subtitle = label;
    QVERIFY(subtitle);
    QCoreApplication::processEvents();
    viewGrab(*subtitle, QStringLiteral("subtitle-underscores"));
    // The text sits on the line's baseline; its ink, underscores included, ends inside the label.
    const QFontMetrics metrics = subtitle->fontMetrics();
    // The tight rectangle is measured from the baseline with y growing downwards, so adding the
    // ascent gives label coordinates. With an ascent of 12 and ink to 3 below the baseline, the
    // ink ends at 15, and a label whose contents end at 14 would cut the underscores.
    const int inkBottom = metrics.ascent() + metrics.tightBoundingRect(subtitle->text()).bottom();
    QVERIFY2(inkBottom <= subtitle->contentsRect().bottom(),
        qPrintable(
            QStringLiteral("ink to %1, label to %2").arg(inkBottom).arg(subtitle->contentsRect().bottom())));
}

// A name wider than the toolbar is cut in its middle, " — Edited" included, with the whole title as
// the tooltip; the window keeps its width.
void tst_WorkflowEditorView::longTitleKeepsTheWindowWidth()
{
    // Eight times 37 characters, less the space that trimmed() takes off the end: a name of 295
    // characters, far wider than the toolbar.
    const QString name = QStringLiteral("Nightly checkout of every storefront ").repeated(8).trimmed();
    ViewHost host(
        QStringLiteral(R"({"id":"demo","name":"%1","steps":[{"type":"wait","ms":1}]})").arg(name).toUtf8());
    auto &model = host.view->model();
    WFElidedLabel *title = host.view->titleLabel();
    // A label that asked for its whole text as minimum width would already have pushed the window
    // past this.
    QCOMPARE(host.window.width(), 1280);
    QCOMPARE(title->text(), name);
    QVERIFY(title->shownText().contains(u'…'));
    QCOMPARE(title->toolTip(), OutsideText::toolTip(name));
    // Duplicating a valid step makes the document dirty without adding an issue, so the title is
    // what changes.
    model.setSelection({ QStringLiteral("0") });
    model.duplicateSelected();
    // The widths are measured after the check of the edit has landed, because the issues button
    // may be updated then.
    QTRY_VERIFY(model.issuesCurrent());
    QCoreApplication::processEvents();
    QCOMPARE(host.window.width(), 1280);
    QCOMPARE(title->text(), OutsideText::isolated(name) + QStringLiteral(" — Edited"));
    // The cut falls in the name and not at the end, so the suffix that tells the user about
    // unsaved edits stays readable.
    QVERIFY(title->shownText().endsWith(QStringLiteral(" — Edited")));
    QVERIFY(title->fontMetrics().horizontalAdvance(title->shownText()) <= title->width());
    QCOMPARE(title->toolTip(), OutsideText::toolTip(title->text()));
    // A short name is shown whole, without a tooltip.
    model.setDocument(QStringLiteral("Rename"), std::nullopt,
        wfSetting(model.doc(), QStringLiteral("name"), JSONValue(QStringLiteral("Short"))));
    // Gives the label a turn to take its new text and size before the shown text is read.
    QCoreApplication::processEvents();
    QCOMPARE(title->shownText(), OutsideText::isolated(u"Short") + QStringLiteral(" — Edited"));
    QVERIFY(title->toolTip().isEmpty());
    QCOMPARE(host.window.width(), 1280);
}

// At the smallest window's editor width the toolbar's actions go under the titles: the name, edited
// or not, and the subtitle are shown whole, and every action stays inside the toolbar.
void tst_WorkflowEditorView::titlesWholeAtTheSmallestWindow()
{
    // Two steps, so the subtitle has the plural, and both valid, so an edit of one changes only
    // the title.
    ViewHost host(R"({"id":"daily_report","name":"Daily report","steps":[{"type":"wait","ms":1},
        {"type":"wait","ms":2}]})");
    host.window.resize(650, 600);
    WFElidedLabel *title = host.view->titleLabel();
    WFElidedLabel *subtitle = host.view->subtitleLabel();
    // A window system may apply a resize later than the call, so nothing is measured before the
    // width has arrived.
    QTRY_COMPARE(host.window.width(), 650);
    // Checks the toolbar in its present state and is run for the clean and for the edited title. A
    // QVERIFY that fails in here returns from the lambda alone, so the test has to ask afterwards
    // whether it failed.
    const auto whole = [&] {
        Test::handlePosted();
        viewGrab(host.window, QStringLiteral("toolbar-narrow"));
        for (WFElidedLabel *label : { title, subtitle })
            QVERIFY2(label->shownText() == label->text(), qPrintable(label->shownText()));
        // The toolbar's rectangle starts at 0,0 in its own coordinates, so each action is mapped
        // into the toolbar before the two are compared; the actions need not be its direct
        // children.
        const QRect bar(QPoint(0, 0), title->parentWidget()->size());
        for (QWidget *action : { host.view->addStepMenu(), static_cast<QWidget *>(host.view->issuesButton()),
                 static_cast<QWidget *>(host.view->runButton()),
                 static_cast<QWidget *>(host.view->saveButton()),
                 static_cast<QWidget *>(host.view->inspectorButton()) })
            QVERIFY(action->isVisible()
                && bar.contains(QRect(action->mapTo(title->parentWidget(), QPoint(0, 0)), action->size())));
    };
    whole();
    // Without this return the test would run on after a failed check inside the lambda.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(title->text(), QStringLiteral("Daily report"));
    QCOMPARE(subtitle->text(), QStringLiteral("2 steps · daily_report"));
    host.view->model().setStep(WFStepPath::top(1), json(R"({"type":"wait","ms":3})"));
    QTRY_COMPARE(
        title->text(), OutsideText::isolated(QStringLiteral("Daily report")) + QStringLiteral(" — Edited"));
    // The suffix makes the title longer, so this is the harder of the two cases at this width.
    whole();
}

// A workflow without versions says so in the History tab, every line of it inside the list, at the
// editor's width in the smallest window too.
// A diff line of a megabyte (the view does not wrap) is laid out as its start; every line after it
// keeps its own line and mark.
void tst_WorkflowEditorView::historyDiffShowsTheStartOfALongLine()
{
    // One x and 1,048,576 l: the line can be told from the short ones by its start and is far too
    // long to lay out whole.
    const QString mega = u"x"_s + QString(1 << 20, u'l');
    WFLineDiffView diff;
    // The second text has the long line between the two lines of the first, so the diff is one
    // unchanged line, one added, one unchanged.
    diff.compare(u"a\nb"_s, u"a\n"_s + mega + u"\nb"_s);
    // The comparison isn't ready when compare returns, so its lines are waited for.
    QTRY_VERIFY(!diff.lines().isEmpty());
    auto *view = diff.findChild<QPlainTextEdit *>();
    QVERIFY(view);
    const QTextDocument *document = view->document();
    // One text block for each diff line is what lets a mark on block n belong to line n.
    QCOMPARE(document->blockCount(), diff.lines().size());
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next())
        QVERIFY2(block.length() < 2'000, qPrintable(QString::number(block.length())));
    // The line after the long one is unchanged and shown with a prefix of two spaces; its being
    // last and whole shows that the cut didn't swallow it.
    QVERIFY(view->toPlainText().endsWith(u"  b"));
    // The stored diff line keeps the full text; the bound applies to what the view lays out.
    QVERIFY(std::ranges::any_of(diff.lines(), [&](const WFLineDiffLine &line) { return line.text == mega; }));
    // One added line, so one highlighted block.
    QCOMPARE(view->extraSelections().size(), 1);

    // The History tab comparing a version with a 300-character word keeps the page in its window.
    const QByteArray word(300, 'w');
    ViewHost host("{\"id\":\"demo\",\"name\":\"" + word + "\",\"steps\":[{\"type\":\"type\",\"text\":\""
        + word + "\"}]}");
    host.view->model().setTab(WFEditorTab::History);
    WFHistoryPane *pane = nullptr;
    // The pane appears after the tab is opened and its versions arrive with the reply, so each try
    // looks the pane up again before it reads the versions.
    QTRY_VERIFY((pane = host.view->findChild<WFHistoryPane *>()) && !pane->model().versions().isEmpty());
    pane->model().setSelection(3);
    WFLineDiffView *shown = pane->findChild<WFLineDiffView *>();
    QVERIFY(shown);
    // The stored version has neither the long name nor the long text, so the word has to turn up
    // among the differing lines.
    QTRY_VERIFY(std::ranges::any_of(shown->lines(),
        [&](const WFLineDiffLine &line) { return line.text.contains(QString::fromLatin1(word)); }));
    // The helper describes what was too wide, and an empty answer means that everything fitted.
    const QString wide = Test::tooWideAtEitherSize(host.window);
    QVERIFY2(wide.isEmpty(), qPrintable(wide));
}

// Checks both empty messages of the History tab, the list's and the detail's, for text, visibility
// and room.
void tst_WorkflowEditorView::historyWithoutVersionsSaysSoWhole()
{
    ViewHost host(R"({"id":"demo","name":"Daily report","steps":[{"type":"wait","ms":1}]})");
    // Replaces the host's reply before the tab is opened, so the first read of the history already
    // gets no versions.
    host.f.runner.server.routePrefix("GET", "/api/workflows/", FakeResponse::json(R"({"history":[]})"));
    host.window.resize(650, 560);
    host.view->model().setTab(WFEditorTab::History);
    WFHistoryPane *pane = nullptr;
    // The list is empty before the reply too. Waiting for the Loaded state makes sure that the
    // message is about a finished read.
    QTRY_VERIFY((pane = host.view->findChild<WFHistoryPane *>())
        && pane->model().state().kind == LoadState::Kind::Loaded);
    auto *empty = pane->findChild<EmptyState *>(QStringLiteral("noVersions"));
    auto *noSelection = pane->findChild<EmptyState *>(QStringLiteral("noSelection"));
    QVERIFY(empty && noSelection);
    QTRY_VERIFY(empty->isVisible());
    QVERIFY(noSelection->isVisible());
    Test::handlePosted();
    viewGrab(host.window, QStringLiteral("history-empty"));
    QCOMPARE(empty->title(), QStringLiteral("No Versions Yet"));
    QCOMPARE(empty->message(),
        QStringLiteral("Each save records a version in the runner, so you can compare and roll back."));
    QCOMPARE(noSelection->title(), QStringLiteral("Select a Version"));
    // Each message has the lines it needs, inside its own side of the tab.
    const QTableWidget *table = pane->findChild<QTableWidget *>();
    // Mapped into the pane's coordinates, so the list and the message labels can be compared
    // although they have different parents.
    const QRect list(table->mapTo(pane, QPoint(0, 0)), table->size());
    // All that lies right of the list. QRect::right() is the last column inside, so for a list
    // over columns 0 to 299 in a pane of 800 the detail starts at 300 and is 800 - 299 - 1 = 500
    // wide.
    const QRect detail(list.right() + 1, 0, pane->width() - list.right() - 1, pane->height());
    for (const auto &[state, side] : { std::pair { empty, list }, std::pair { noSelection, detail } }) {
        const QLabel *message = state->messageLabel();
        const QRect box(message->mapTo(pane, QPoint(0, 0)), message->size());
        // A wrapped label that is given too little height clips its last lines without any sign,
        // so its height is compared with what its text needs at its real width. The rectangle must
        // also lie in its own side.
        QVERIFY2(message->height() >= message->heightForWidth(message->width()) && side.contains(box),
            qPrintable(QStringLiteral("%1: %2,%3 %4x%5 (needs %6 high) in %7,%8 %9x%10")
                           .arg(message->text())
                           .arg(box.x())
                           .arg(box.y())
                           .arg(box.width())
                           .arg(box.height())
                           .arg(message->heightForWidth(message->width()))
                           .arg(side.x())
                           .arg(side.y())
                           .arg(side.width())
                           .arg(side.height())));
    }
}

// The editor's minimum width is the same on every tab, so changing tabs never moves the window's
// sidebar.
void tst_WorkflowEditorView::everyTabAsksTheSameWidth()
{
    ViewHost host(QByteArrayLiteral(R"({"id":"demo","name":"Demo","steps":[{"type":"wait","ms":1}]})"));
    auto &model = host.view->model();
    QList<int> widths;
    // Steps stands at both ends, so the list also shows that the first tab asks for the same width
    // after the others have been built.
    for (WFEditorTab tab : { WFEditorTab::Steps, WFEditorTab::Inputs, WFEditorTab::Settings,
             WFEditorTab::JSON, WFEditorTab::History, WFEditorTab::Schedule, WFEditorTab::Steps }) {
        model.setTab(tab);
        QCoreApplication::processEvents();
        widths.append(host.view->minimumSizeHint().width());
    }
    // Compares with a list that repeats the first width, so a failure prints the position of the
    // tab that differs.
    QCOMPARE(widths, QList<int>(widths.size(), widths.first()));
}

// The window's undo commands follow the active stack of its group, so the visible editor's stack
// must be the active one and a hidden editor must let go of it at once.
void tst_WorkflowEditorView::undoGroupFollowsTheEditorOnScreen()
{
    ViewHost host(viewFixture);
    QCOMPARE(host.group->activeStack(), host.view->model().undoStack());
    // "1" is the If / Else step. The text "Duplicate" shows that the group passes on the entries
    // of this very stack.
    host.view->model().setSelection({ QStringLiteral("1") });
    host.view->model().duplicateSelected();
    QCOMPARE(host.group->undoText(), QStringLiteral("Duplicate"));
    host.view->hide();
    QVERIFY(!host.group->activeStack());
}

// Minimising can send a view hide events from the window system although nobody left the editor.
// It must not be treated like hide(): no draft is written, and document, undo stack and history
// stay as they were.
void tst_WorkflowEditorView::minimisingKeepsTheEditorOnScreen()
{
    ViewHost host(viewFixture);
    WorkflowEditorModel &editor = host.view->model();
    editor.setSelection({ QStringLiteral("1") });
    editor.duplicateSelected();
    // Kept to compare after the window is back. Together with the restoredDraft check it separates
    // an editor that stayed from one that was rebuilt with the same content.
    const JSONValue edited = editor.doc();
    host.window.showMinimized();
    QTRY_VERIFY(host.window.isMinimized());
    QVERIFY(editor.onScreen());
    // Nothing was put aside as a draft while the window was minimised.
    QVERIFY(host.f.drafts().docs().isEmpty());
    host.window.showNormal();
    QTRY_VERIFY(!host.window.isMinimized());
    QVERIFY(editor.onScreen());
    QCOMPARE(editor.doc(), edited);
    QVERIFY(!editor.restoredDraft());
    QCOMPARE(host.group->activeStack(), editor.undoStack());
    QCOMPARE(host.group->undoText(), QStringLiteral("Duplicate"));
}

// Goes through each way out: a clean leave, then Cancel, Don't Save and Save. The closed list
// grows by one for each real leave, so its size reads 1, 1, 2 and 3.
void tst_WorkflowEditorView::closeConfirmation()
{
    ViewHost host(viewFixture);
    auto &model = host.view->model();
    model.back();
    QCOMPARE(host.f.closed.size(), 1); // clean: leaves at once
    QVERIFY(!host.sheets->current());

    // The window's sheet: Cancel stays with the edits, Don't Save leaves, Save writes, then leaves.
    model.setSelection({ QStringLiteral("0") });
    model.deleteSelected();
    model.back();
    // answerSheet presses the button with this text and returns what the sheet said, so the
    // wording and modality can be checked after the sheet has been answered.
    const Test::AlertSeen seen = Test::answerSheet(host.sheets->current(), QStringLiteral("Cancel"));
    QVERIFY(seen.answered);
    QCOMPARE(seen.text, QStringLiteral("Save changes to “\u2068Checkout smoke test\u2069”?"));
    QCOMPARE(seen.informative, QStringLiteral("Your edits aren't saved to the library yet."));
    QCOMPARE(seen.buttons, (QStringList { "Cancel", "Don't Save", "Save" }));
    QCOMPARE(seen.modality, Qt::WindowModal);
    // Still 1: Cancel must not run the close callback, and the edit has to stay.
    QCOMPARE(host.f.closed.size(), 1);
    QVERIFY(model.dirty());
    // The sheet goes away on a later turn. It must be gone before the next back(), or the next
    // answer could go to the old sheet.
    QTRY_VERIFY(!host.sheets->current());

    model.back();
    QVERIFY(Test::answerSheet(host.sheets->current(), QStringLiteral("Don't Save")).answered);
    QCOMPARE(host.f.closed.size(), 2);
    // Don't Save clears the dirty state, so the Save case below needs a fresh edit before the
    // editor asks again.
    QVERIFY(!model.dirty());

    model.setSelection({ QStringLiteral("0") });
    model.deleteSelected();
    model.back();
    QVERIFY(Test::answerSheet(host.sheets->current(), QStringLiteral("Save")).answered);
    // Saving takes more than one turn, and the close comes after it, so the third entry is waited
    // for.
    QTRY_COMPARE(host.f.closed.size(), 3);
    QVERIFY(!model.dirty());
    QVERIFY(QFile::exists(QDir(WorkflowLibrary::folder()).filePath(QStringLiteral("demo.json"))));
    // Hiding an editor whose edits were saved leaves no draft behind.
    host.view->hide();
    QVERIFY(host.f.drafts().docs().isEmpty());
}

// An approval that comes while the editor asks shows first; the editor's question returns after it
// and still answers. An editor that goes takes its waiting question with it.
void tst_WorkflowEditorView::approvalsGoBeforeTheEditorsSheets()
{
    ViewHost host(viewFixture);
    auto &model = host.view->model();
    model.setSelection({ QStringLiteral("0") });
    model.deleteSelected();
    model.back();
    // A QPointer, because the sheet is deleted when an approval takes its place. It turns null
    // then, which is how the test sees the deletion below.
    QPointer<QDialog> question = host.sheets->current();
    QVERIFY(qobject_cast<QMessageBox *>(question));
    int approvals = 0;
    // A sheet is given as a key, a function that builds the dialog, a callback for when it is
    // done, and a priority. The presenter needs the function because a sheet put back in line is
    // deleted and later built again.
    host.sheets->present({ QStringLiteral("approval"),
        [](QWidget *parent) {
            auto *approval = new QDialog(parent);
            approval->setWindowTitle(QStringLiteral("Approve"));
            return approval;
        },
        [&approvals] { ++approvals; }, SheetPresenter::WorkflowApproval });
    // No wait here: the approval takes the place of the question within the call.
    QVERIFY(host.sheets->isShowing(QStringLiteral("approval")));
    QTRY_VERIFY(!question); // put back in line, built again when its turn comes
    // Ending the approval, even by a refusal, runs its callback once and makes room for the
    // question.
    host.sheets->current()->reject();
    QCOMPARE(approvals, 1);
    // This is a new message box, not the one from before. It has to be connected to the same
    // editor, which the answer below shows by closing it.
    QTRY_VERIFY(qobject_cast<QMessageBox *>(host.sheets->current()));
    QVERIFY(Test::answerSheet(host.sheets->current(), QStringLiteral("Don't Save")).answered);
    QCOMPARE(host.f.closed.size(), 1);

    // Gone while its question waits behind an approval: the question never shows.
    model.setSelection({ QStringLiteral("0") });
    model.deleteSelected();
    model.back();
    host.sheets->present({ QStringLiteral("approval"), [](QWidget *parent) { return new QDialog(parent); },
        {}, SheetPresenter::DesktopApproval });
    // The view dies while its question waits in line. Clearing the pointer keeps the host from
    // offering a deleted view.
    delete host.view;
    host.view = nullptr;
    host.sheets->current()->reject();
    // Gives a question still in line the chance to appear, so finding no sheet means that it was
    // withdrawn and not merely late.
    QCoreApplication::processEvents();
    QVERIFY(!host.sheets->current());
}

// The History and Schedule tabs ask through the window too; the answer reaches the runner.
void tst_WorkflowEditorView::tabQuestionsAreSheets_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("request"); // "METHOD path"
    // Version 3 comes from the history that ViewHost scripts, and the schedule of the next row
    // from its list of schedules; the expected requests name the same workflow id.
    QTest::newRow("revert") << int(WFEditorTab::History) << "Revert to v3…"
                            << "Revert to version 3?"
                            << "Revert"
                            << "POST /api/workflows/demo/revert/3";
    QTest::newRow("delete schedule") << int(WFEditorTab::Schedule) << "Delete Schedule"
                                     << "Delete the schedule for “\u2068Checkout smoke test\u2069”?"
                                     << "Delete"
                                     << "DELETE /api/workflow-schedules/demo";
}

void tst_WorkflowEditorView::tabQuestionsAreSheets()
{
    QFETCH(int, tab);
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(QString, answer);
    QFETCH(QString, request);
    ViewHost host(viewFixture);
    host.view->model().setTab(WFEditorTab(tab));
    // The pane exists on the History tab alone. There a version has to be selected before
    // reverting can be offered, so the versions are waited for first.
    if (auto *history = host.view->findChild<WFHistoryPane *>()) {
        QTRY_VERIFY(!history->model().versions().isEmpty());
        history->model().setSelection(3);
    }
    QPushButton *ask = nullptr;
    // Looks the button up anew on each try, since the tab may still be filling itself. It counts
    // once it is visible and enabled.
    QTRY_VERIFY((ask = [&]() -> QPushButton * {
        for (auto *b : host.view->tabContent()->findChildren<QPushButton *>()) {
            if (b->text() == button && b->isVisible() && b->isEnabled())
                return b;
        }
        return nullptr;
    }()));
    // The server's record of requests, written as "METHOD path", is searched for the expected one.
    const auto sent = [&] {
        for (const auto &r : host.f.runner.server.requests()) {
            if (QString::fromLatin1(r.method) + u' ' + r.path == request)
                return true;
        }
        return false;
    };
    ask->click();
    Test::AlertSeen seen = Test::answerSheet(host.sheets->current(), QStringLiteral("Cancel"));
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.modality, Qt::WindowModal);
    // The first sheet must be gone before the button is pressed again, or the second answer could
    // meet the cancelled sheet.
    QTRY_VERIFY(!host.sheets->current());
    ask->click();
    // The second time the action's own button is pressed, and its request has to arrive at the
    // server.
    QVERIFY(Test::answerSheet(host.sheets->current(), answer).answered);
    QTRY_VERIFY(sent());
}

// The run-with-inputs sheet keeps what was typed until the runner started the run: a run that
// failed to start says why in the sheet, which stays.
void tst_WorkflowEditorView::runWithInputsStaysOpenUntilTheRunStarted()
{
    // The workflow declares an input, so startRun asks for values in a sheet before it posts
    // anything.
    ViewHost host(R"({"id":"in","name":"In","inputs":[{"name":"email"}],"steps":[{"type":"wait","ms":5}]})");
    // The runner refuses with a 503 and a reason, and the sheet has to show that reason.
    host.f.runner.server.route("POST", "/api/runs", FakeResponse::json(R"({"error":"Runner busy"})", 503));
    host.view->model().startRun();
    // Held in a QPointer because a sheet that closed too early would be deleted; the checks below
    // can then fail cleanly instead of reading freed memory.
    QPointer inputs = qobject_cast<WFInputsSheet *>(host.sheets->current());
    QVERIFY(inputs);
    QTest::keyClicks(inputs->control(0), "ada@example.com");
    inputs->runButton()->click();
    // Counts the posted runs, so that one press of the button can be seen to send exactly one
    // request.
    const auto runsPosted = [&] {
        qsizetype posts = 0;
        for (const auto &r : host.f.runner.server.requests())
            posts += r.method == "POST" && r.path == u"/api/runs";
        return posts;
    };
    QTRY_COMPARE(runsPosted(), 1);
    // Hidden labels don't count: the reason must be on screen.
    const auto saysWhy = [&] {
        for (QLabel *label : inputs->findChildren<QLabel *>())
            if (label->isVisible() && label->text().contains(u"Runner busy"))
                return true;
        return false;
    };
    // The pointer is tested first, since saysWhy searches the sheet and may not run once it is
    // deleted.
    QTRY_VERIFY2(inputs && inputs->isVisible() && saysWhy(), "the failed run's sheet is gone or silent");
    QCOMPARE(host.sheets->current(), inputs.data());
    QCOMPARE(qobject_cast<QLineEdit *>(inputs->control(0))->text(), QStringLiteral("ada@example.com"));
    // The button has to be usable again after the failure, so the user can retry with the values
    // already typed.
    QVERIFY(inputs->runButton()->isEnabled());

    // Routing the same path again replaces the refusal with a started run.
    host.f.runner.server.route("POST", "/api/runs", FakeResponse::json(R"({"runId":"r1"})"));
    inputs->runButton()->click();
    QTRY_VERIFY(!host.sheets->current());
    // Two in all: the refused run and the one that started.
    QCOMPARE(runsPosted(), 2);
}

// A sheet that takes typing and waits behind an approval returns with what was typed.
void tst_WorkflowEditorView::typedTextOutlivesAnApproval()
{
    ViewHost host(R"({"id":"in","name":"In","inputs":[{"name":"email"}],"steps":[{"type":"wait","ms":5}]})");
    // Puts an approval over the sheet that is showing and refuses it at once, so the sheet is put
    // back in line and built again.
    const auto interrupt = [&] {
        host.sheets->present({ QStringLiteral("approval"),
            [](QWidget *parent) { return new QDialog(parent); }, {}, SheetPresenter::WorkflowApproval });
        QVERIFY(host.sheets->isShowing(QStringLiteral("approval")));
        host.sheets->current()->reject();
    };

    host.view->model().startRun();
    auto *inputs = qobject_cast<WFInputsSheet *>(host.sheets->current());
    QVERIFY(inputs);
    QTest::keyClicks(inputs->control(0), "ada@example.com");
    interrupt();
    // The old pointer refers to a deleted sheet after the interruption, so it is assigned again
    // before anything reads it.
    QTRY_VERIFY((inputs = qobject_cast<WFInputsSheet *>(host.sheets->current())));
    QCOMPARE(qobject_cast<QLineEdit *>(inputs->control(0))->text(), QStringLiteral("ada@example.com"));
    // Cancelling ends this showing, and with it the kept text; the next startRun checks that
    // nothing is carried over.
    inputs->cancelButton()->click();
    QTRY_VERIFY(!host.sheets->current());
    host.view->model().startRun(); // a new showing starts from the defaults
    QVERIFY((inputs = qobject_cast<WFInputsSheet *>(host.sheets->current())));
    QCOMPARE(qobject_cast<QLineEdit *>(inputs->control(0))->text(), QString());
    inputs->cancelButton()->click();
    QTRY_VERIFY(!host.sheets->current());

    host.view->model().setTab(WFEditorTab::Settings);
    QPushButton *newProject = nullptr;
    // The button is found by its text among those of the Settings tab.
    for (auto *b : host.view->tabContent()->findChildren<QPushButton *>()) {
        if (b->text() == u"New Project…")
            newProject = b;
    }
    QVERIFY(newProject);
    newProject->click();
    // The second kind of sheet that takes typing is Qt's own input dialog, whose text has to be
    // carried across in the same way.
    auto *name = qobject_cast<QInputDialog *>(host.sheets->current());
    QVERIFY(name);
    QCOMPARE(name->windowTitle(), QStringLiteral("New Project"));
    QCOMPARE(name->labelText(), QStringLiteral("Name"));
    name->setTextValue(QStringLiteral("Shop"));
    interrupt();
    QTRY_VERIFY((name = qobject_cast<QInputDialog *>(host.sheets->current())));
    QCOMPARE(name->textValue(), QStringLiteral("Shop"));
    name->accept();
    // The name sent must be the one typed before the interruption, which shows that the rebuilt
    // dialog is still connected to the action.
    QTRY_VERIFY([&] {
        for (const auto &r : host.f.runner.server.requests()) {
            if (r.method == "POST" && r.path.endsWith(u"/projects") && r.body.contains("Shop"))
                return true;
        }
        return false;
    }());
}

// Sends the keys to the widgets a user would have focused and reads the model: the page's keys
// first, then the outline's, then those of the JSON tab.
void tst_WorkflowEditorView::pageShortcuts()
{
    ViewHost host(viewFixture);
    auto &model = host.view->model();
    QWidget *page = host.view->tabContent();
    // Ctrl+Alt+I: the inspector.
    QTest::keyClick(page, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    // The inspector starts shown, so the first press hides it and the second brings it back.
    QVERIFY(!model.showInspector());
    QTest::keyClick(page, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(model.showInspector());

    // In the outline: Ctrl+D duplicates, Ctrl+Alt+Down and Up move, Delete deletes.
    QListView *list = host.view->findChild<WFStepOutline *>()->list();
    // The keys below belong to the outline, so its list gets the focus first.
    list->setFocus();
    model.setSelection({ QStringLiteral("0") });
    QTest::keyClick(list, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(model.undoStack()->undoText(), QStringLiteral("Duplicate"));
    // The copy goes right after its original and becomes the selection, so the next key acts on
    // the copy.
    QCOMPARE(model.selection(), QSet<QString> { QStringLiteral("1") });
    // The order before is openUrl, its copy, ifCondition. Moving the copy down puts ifCondition at
    // 1 and the copy at 2, and the selection follows the copy.
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(model.undoStack()->undoText(), QStringLiteral("Move Step"));
    QCOMPARE(model.selection(), QSet<QString> { QStringLiteral("2") });
    QCOMPARE(model.doc()["steps"].at(1)["type"], JSONValue("ifCondition"));
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(model.selection(), QSet<QString> { QStringLiteral("1") });
    // Six steps here, the five of the fixture and the copy. Delete takes the selected copy and
    // leaves five.
    const qsizetype before = model.doc()["steps"].count();
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(model.doc()["steps"].count(), before - 1);

    // Ctrl+Return with errors: no run, the issues and why.
    QTest::keyClick(page, Qt::Key_Return, Qt::ControlModifier);
    // The wait without ms is an error, so instead of a run the issues open and a message says what
    // stands in the way.
    QVERIFY(model.showIssues());
    QVERIFY(model.message() && model.message()->text.text().startsWith(u"Fix "));
    QTRY_VERIFY(host.view->issuesPopover());
    // An open popup takes the key input of the application, so it is closed before the next
    // shortcuts are sent.
    host.view->issuesPopover()->close();
    QVERIFY(host.f.runs.isEmpty());

    // Ctrl+Shift+Return in the JSON tab applies the draft, and does nothing without one.
    model.setTab(WFEditorTab::JSON);
    auto *json = host.view->findChild<WFJSONEditor *>();
    QVERIFY(json);
    json->text()->setFocus();
    // Focus moves on a later turn, and the shortcut is meant for the editor that has it.
    QTRY_VERIFY(json->text()->hasFocus());
    // Taken before the key, to show that applying without a draft adds no undo entry.
    const int entries = model.undoStack()->count();
    QTest::keyClick(json->text(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(model.undoStack()->count(), entries);
    // Replacing the text makes a draft but leaves the document alone; the document changes when
    // the shortcut applies it.
    json->text()->setPlainText(QStringLiteral(R"({"id":"demo","name":"Typed","steps":[]})"));
    QVERIFY(model.jsonDraft());
    QTest::keyClick(json->text(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(model.doc()["name"], JSONValue("Typed"));
    QVERIFY(!model.jsonDraft());
    QCOMPARE(model.undoStack()->undoText(), QStringLiteral("Edit JSON"));
}

// Follows the popover through its life: opened by the button, refilled while open, checked with
// the runner, closed by choosing an issue and closed from outside, and last with an empty and with
// a long list.
void tst_WorkflowEditorView::issuesPopover()
{
    ViewHost host(viewFixture);
    auto &model = host.view->model();
    // A held reply keeps the request open until release() is called, which makes the state in
    // between long enough to look at.
    host.f.runner.server.route("POST", "/api/workflows/validate-import", FakeResponse::held());
    QTest::mouseClick(host.view->issuesButton(), Qt::LeftButton);
    QVERIFY(model.showIssues());
    // A QPointer, to see later that the popover was deleted and not just hidden.
    QPointer<WFIssuesPopover> popover = host.view->issuesPopover();
    QVERIFY(popover && popover->isVisible());
    QVERIFY(popover->windowFlags() & Qt::Popup);
    QCOMPARE(popover->width(), 400);
    // One row for each issue in the same order; the click further down relies on equal positions.
    QCOMPARE(popover->rows().size(), model.issues().size());
    QVERIFY(!model.issues().isEmpty());
    // Signals while it is open refill the same popover, not another one.
    model.setMessage(WorkflowEditorModel::Message { ShownText::ours(QStringLiteral("x")), false });
    QCOMPARE(host.view->issuesPopover(), popover.data());
    // Counts the popovers in the view, so a second one hidden behind the first would be noticed
    // too.
    QCOMPARE(host.view->findChildren<WFIssuesPopover *>().size(), 1);

    // A check in flight: "Checking…", disabled.
    QTest::mouseClick(popover->checkButton(), Qt::LeftButton);
    QTRY_VERIFY(model.validating());
    QCOMPARE(popover->checkButton()->text(), QStringLiteral("Checking…"));
    QVERIFY(!popover->checkButton()->isEnabled());
    QTRY_COMPARE(host.f.runner.server.heldCount(), 1);
    // Releases the first held request with no findings, which ends the check.
    host.f.runner.server.release(0, FakeResponse::json(R"({"diagnostics":[]})"));
    QTRY_VERIFY(!model.validating());
    QCOMPARE(popover->checkButton()->text(), QStringLiteral("Check with Runner"));

    // Opening an issue with a step: the Steps tab, only that step, the inspector; the popover goes.
    model.setTab(WFEditorTab::Settings);
    // The wrong tab and a hidden inspector are set on purpose, so the click has something to
    // change in both.
    model.setShowInspector(false);
    // Looks for the first issue that names a step. An issue about the whole document has no path
    // and couldn't select anything.
    qsizetype withPath = -1;
    for (qsizetype i = 0; i < model.issues().size() && withPath < 0; ++i) {
        if (model.issues().at(i).path)
            withPath = i;
    }
    QVERIFY(withPath >= 0);
    // Copied before the click, since the model may replace its list of issues.
    const WFIssue issue = model.issues().at(withPath);
    popover->rows().at(withPath)->click();
    QCOMPARE(model.tab(), WFEditorTab::Steps);
    QCOMPARE(model.selection(), QSet<QString> { issue.path->key() });
    QVERIFY(model.showInspector());
    QVERIFY(!model.showIssues());
    // Choosing a row deletes the popover on a later turn.
    QTRY_VERIFY(!popover);

    // Closed from outside (a click elsewhere): showIssues follows.
    model.setShowIssues(true);
    QTRY_VERIFY(host.view->issuesPopover() && host.view->issuesPopover()->isVisible());
    // close() stands for a click elsewhere. The model has to hear of it in the same turn, or its
    // next request to show the issues would look like no change.
    host.view->issuesPopover()->close();
    QVERIFY(!model.showIssues());

    // A clean document: "No problems found.".
    ViewHost clean(R"({"id":"c","name":"Clean","steps":[{"type":"wait","ms":5}]})");
    clean.view->model().setShowIssues(true);
    QTRY_VERIFY(clean.view->issuesPopover());
    // A popover without issues has no rows but still opens and says so in a label of its own.
    QVERIFY(clean.view->issuesPopover()->rows().isEmpty());
    QVERIFY(clean.view->issuesPopover()->findChild<QLabel *>(QStringLiteral("noProblems")));

    // A list longer than the popover scrolls down, never sideways: each row fits beside the bar.
    QByteArray many = R"({"id":"m","name":"Many","steps":[{"type":"wait"})";
    // Forty more waits without ms, 41 in all. Each gives an issue, which is well over the 20 rows
    // asked for below.
    for (int i = 0; i < 40; ++i)
        many += R"(,{"type":"wait"})";
    ViewHost longList(many + "]}");
    longList.view->model().setShowIssues(true);
    QTRY_VERIFY(longList.view->issuesPopover() && longList.view->issuesPopover()->isVisible());
    auto *scroll = longList.view->issuesPopover()->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    QVERIFY(longList.view->issuesPopover()->rows().size() > 20);
    // The vertical bar takes some of the width. The content has to shrink to what is left, or a
    // horizontal bar would be needed.
    QTRY_VERIFY(scroll->widget()->width() <= scroll->viewport()->width());
    // A row's minimum is what would force the content wider, so each one is compared and not just
    // the present width.
    for (QPushButton *row : longList.view->issuesPopover()->rows())
        QVERIFY2(row->minimumSizeHint().width() <= scroll->viewport()->width(),
            qPrintable(QString::number(row->minimumSizeHint().width())));
}

// Each row is one way for the saved file to have changed behind the editor, with one answer. The
// files column lists the whole library afterwards, which shows both what was written and what was
// left alone.
void tst_WorkflowEditorView::conflictDialog_data()
{
    QTest::addColumn<QString>("conflict"); // changed, deleted, idInUse
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("name"); // the editor's name afterwards
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<QStringList>("files");
    // The three buttons shared by the rows where there is a version on disk to go back to.
    const QStringList changed { "Cancel", "Overwrite", "Reload from Disk" };
    QTest::newRow("changed on disk: Reload from Disk takes theirs")
        << "changed"
        << "Reload from Disk" << changed << "Theirs" << false << QStringList { "wf1=Theirs" };
    QTest::newRow("changed on disk: Overwrite writes mine")
        << "changed"
        << "Overwrite" << changed << "Mine" << false << QStringList { "wf1=Mine" };
    QTest::newRow("changed on disk: Cancel keeps both")
        << "changed"
        << "Cancel" << changed << "Mine" << true << QStringList { "wf1=Theirs" };
    // A deleted file leaves nothing to reload, so that button is missing, and Overwrite creates
    // the file again.
    QTest::newRow("deleted: no reload; Overwrite recreates it")
        << "deleted"
        << "Overwrite" << QStringList { "Cancel", "Overwrite" } << "Mine" << false
        << QStringList { "wf1=Mine" };
    // The editor's document takes over the file of the other id, while wf1 stays in the library
    // under its old name.
    QTest::newRow("id in use: Replace It writes over the other")
        << "idInUse"
        << "Replace It" << QStringList { "Cancel", "Replace It" } << "Mine" << false
        << QStringList { "other=Mine", "wf1=Flow" };
    QTest::newRow("id in use: Cancel writes nothing")
        << "idInUse"
        << "Cancel" << QStringList { "Cancel", "Replace It" } << "Mine" << true
        << QStringList { "other=Other", "wf1=Flow" };
}

// Loads a workflow from a real file, changes the library outside the editor, edits and saves, then
// answers the question that the save raises.
void tst_WorkflowEditorView::conflictDialog()
{
    QFETCH(QString, conflict);
    QFETCH(QString, answer);
    QFETCH(QStringList, buttons);
    QFETCH(QString, name);
    QFETCH(bool, dirty);
    QFETCH(QStringList, files);
    // The library lies in the fixture's runner home, so the file comes after the view, then a load.
    ViewHost host(WFEditorSeed { QStringLiteral("wf1"), std::nullopt, false, std::nullopt });
    Test::putLibraryFile(QStringLiteral("wf1.json"),
        R"({"id":"wf1","name":"Flow","version":1,"steps":[{"type":"wait","ms":1}]})");
    auto &model = host.view->model();
    // Starts the load without waiting for it; the name arriving in the document tells that it is
    // done.
    detach(model.load());
    QTRY_COMPARE(model.doc()["name"], JSONValue("Flow"));
    // The edit starts from the loaded document, so the difference from the file is the name, and
    // in one case the id as well.
    JSONValue mine = wfSetting(model.doc(), QStringLiteral("name"), JSONValue("Mine"));
    // The file is rewritten directly and the editor isn't told, so the conflict has to be found by
    // the save.
    if (conflict == u"changed") {
        Test::putLibraryFile(
            QStringLiteral("wf1.json"), R"({"id":"wf1","name":"Theirs","version":1,"steps":[]})");
    } else if (conflict == u"deleted") {
        QVERIFY(QFile::remove(QDir(WorkflowLibrary::folder()).filePath(QStringLiteral("wf1.json"))));
    } else {
        Test::putLibraryFile(
            QStringLiteral("other.json"), R"({"id":"other","name":"Other","version":1,"steps":[]})");
        // Here the library has to know the other workflow, so its items are read again from the
        // folder.
        host.f.library.setItems(WorkflowLibrary::readFiles());
        mine = wfSetting(mine, QStringLiteral("id"), JSONValue("other"));
    }
    // Put in as an edit of the settings, which makes the document dirty and lets Ctrl+S act.
    model.setDocument(QStringLiteral("Edit Settings"), QStringLiteral("settings"), mine);

    QTest::keyClick(host.view->tabContent(), Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY(host.sheets->current());
    const Test::AlertSeen seen = Test::answerSheet(host.sheets->current(), answer);
    QVERIFY(seen.answered);
    QCOMPARE(seen.buttons, buttons);
    // A deleted file is announced with the same words as a changed one; the id in use has its own
    // text.
    QCOMPARE(seen.text,
        conflict == u"idInUse" ? QStringLiteral("Another workflow uses this id")
                               : QStringLiteral("“\u2068Mine\u2069” changed on disk"));
    QCOMPARE(seen.modality, Qt::WindowModal);
    QTRY_VERIFY(!model.saving());
    // Cancel leaves the edit unsaved, while Reload, Overwrite and Replace It end clean.
    QTRY_COMPARE(model.dirty(), dirty);
    QVERIFY(!model.conflict()); // dismissed
    QCOMPARE(model.doc()["name"], JSONValue(name));
    QTRY_COMPARE(viewLibraryNames(), files);
    // Of the answers, reloading throws the user's edit away, so it is the one that must be
    // announced in the banner.
    if (answer == u"Reload from Disk")
        QCOMPARE(host.view->bannerTexts(), QStringLiteral("Reloaded the version on disk."));
}

// Checks how a document turns into rows. A step's id is its path key, such as "1/thenSteps:0"; a
// slot header's is "slot", the owning step and the slot name; the last row is the end of the top
// steps.
void tst_WorkflowEditorView::outlineRowsUnderTheTester()
{
    WFOutlineModel rows;
    // The tester checks the rules of Qt's item models at each signal and reports a breach as a
    // failure of this test.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    rows.setDocument(json(viewFixture), {});
    QStringList ids;
    for (const auto &row : rows.rows())
        ids.append(row.id());
    QCOMPARE(ids,
        (QStringList { "0", "1", "slot|1|thenSteps", "1/thenSteps:0", "1/thenSteps:1", "slot|1|elseSteps",
            "1/elseSteps:0", "2", "slot|2|branches#0", "2/branches#0:0", "slot|2|branches#1",
            "2/branches#1:0", "3", "4", "end|root|steps" }));
    // Row 2 is the header of the slot in step 1, so it is indented by one.
    QCOMPARE(rows.rows().at(2).depth, 1);
    // Steps that aren't a list are shown as none, with the end row still there to drop on.
    rows.setDocument(json(R"({"steps":"no"})"), {});
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.rows().first().id(), QStringLiteral("end|root|steps"));
    // A parallel step with no branches still shows branch 0.
    rows.setDocument(json(R"({"steps":[{"type":"parallel","branches":[]}]})"), {});
    QCOMPARE(rows.rows().at(1).id(), QStringLiteral("slot|0|branches#0"));
}

// Each edit changes the rows in place (under the tester); the rows always equal a fresh build of
// the edited document, and untouched rows are neither removed nor reset.
void tst_WorkflowEditorView::outlineFollowsEditsInPlace_data()
{
    // The two numbers are the rows that the model may insert and remove for the edit, which keeps
    // an edit from being answered with a rebuild.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("insertedRows");
    QTest::addColumn<int>("removedRows");
    QTest::newRow("field of a nested step") << "nested" << 0 << 0;
    QTest::newRow("insert at the top") << "insertTop" << 1 << 0;
    QTest::newRow("insert in the middle") << "insertMiddle" << 1 << 0;
    // The new step has the step id of the last one, so a match of old and new rows by id alone
    // would pick the wrong row.
    QTest::newRow("insert a step id a later step holds") << "insertTakenId" << 1 << 0;
    // Six rows go: the step itself, its two slot headers and the three steps inside.
    QTest::newRow("delete a step with slots") << "deleteIf" << 0 << 6;
    // The parallel step has five rows (itself, two headers, two nested steps) and the wait has
    // one, so the swap takes six out and puts six in.
    QTest::newRow("swap two steps") << "swap" << 6 << 6;
    // The forEach takes over the row of the step it wraps; the rows added are its slot header and
    // the step now inside.
    QTest::newRow("wrap the last step") << "wrapLast" << 2 << 0;
    QTest::newRow("append at the end") << "append" << 1 << 0;
    // All but the end row, which is 14 of the 15 rows.
    QTest::newRow("clear the steps") << "clear" << 0 << 14;
    QTest::newRow("issues only") << "issues" << 0 << 0;
}

// Applies one edit to a model that already shows the document, and checks the signals it sent, the
// rows, the badges and the lookup by id. A second model gets the document first and the issues
// later, as happens on screen.
void tst_WorkflowEditorView::outlineFollowsEditsInPlace()
{
    QFETCH(QString, edit);
    QFETCH(int, insertedRows);
    QFETCH(int, removedRows);
    WFOutlineModel rows;
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    JSONValue doc = json(viewFixture);
    const QList<WFIssue> before = WFValidator::validate(doc);
    rows.setDocument(doc, before);
    WFOutlineModel lagging; // shown issues land a turn after the document
    lagging.setDocument(doc, before);
    QList<WFIssue> issues = before;
    // The branches edit the document itself. For "nested" the step keeps its place and loses its
    // ms, so its badge may change but no row may come or go.
    if (edit == u"nested") {
        WFTree::setStep(doc, *WFStepPath::fromKey(u"1/thenSteps:1"), json(R"({"type":"wait"})"));
    } else if (edit == u"insertTop") {
        WFTree::insert(doc, json(R"({"type":"wait","ms":1})"), std::nullopt, WFSlot::steps(), 0);
    } else if (edit == u"insertTakenId") {
        WFTree::insert(
            doc, json(R"({"type":"wait","ms":1,"stepId":"sum"})"), std::nullopt, WFSlot::steps(), 0);
    } else if (edit == u"insertMiddle") {
        WFTree::insert(doc, json(R"({"type":"wait","ms":1})"), std::nullopt, WFSlot::steps(), 2);
    } else if (edit == u"deleteIf") {
        WFTree::remove(doc, WFStepPath::top(1));
    } else if (edit == u"swap") {
        // Moving position 2 to 3 swaps the parallel step with the wait after it.
        WFTree::editSteps(
            doc, std::nullopt, WFSlot::steps(), [](QList<JSONValue> &steps) { steps.move(2, 3); });
    } else if (edit == u"wrapLast") {
        WFTree::editSteps(doc, std::nullopt, WFSlot::steps(), [](QList<JSONValue> &steps) {
            steps.last()
                = wfSetting(json(R"({"type":"forEach"})"), "steps", JSONValue::array({ steps.last() }));
        });
    } else if (edit == u"append") {
        // 99 is past the end, and the insert then appends.
        WFTree::insert(doc, json(R"({"type":"wait","ms":1})"), std::nullopt, WFSlot::steps(), 99);
    } else if (edit == u"clear") {
        doc = wfSetting(doc, "steps", JSONValue::array(QList<JSONValue>()));
    } else {
        // The document stays as it was and one error is added to step 3, so nothing but badges may
        // change.
        issues.append(
            { WFIssue::Severity::Error, Outside(u"new"_s), WFStepPath::top(3), std::nullopt, std::nullopt });
    }
    if (edit != u"issues")
        issues = WFValidator::validate(doc);
    // Connected after the first setDocument, so the signals counted are those of the edit alone.
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    int insertedCount = 0;
    // Both ends are inclusive: a signal for rows 2 to 3 stands for 3 - 2 + 1 = 2 rows. Counting
    // rows and not signals leaves the model free to split its changes.
    connect(&rows, &QAbstractItemModel::rowsInserted, this,
        [&](const QModelIndex &, int first, int last) { insertedCount += last - first + 1; });
    int removedCount = 0;
    connect(&rows, &QAbstractItemModel::rowsRemoved, this,
        [&](const QModelIndex &, int first, int last) { removedCount += last - first + 1; });
    rows.setDocument(doc, issues);
    // rowsOf builds the rows from the document alone, so equality shows that changing in place led
    // to the same result.
    QCOMPARE(rows.rows(), WFOutlineModel::rowsOf(doc));
    WFOutlineModel fresh;
    fresh.setDocument(doc, issues);
    QCOMPARE(viewOutlineBadges(rows), viewOutlineBadges(fresh));
    QCOMPARE(resets.size(), 0);
    QCOMPARE(insertedCount, insertedRows);
    QCOMPARE(removedCount, removedRows);
    // The lookup has to be rebuilt as rows move: each row's id must lead back to its present
    // position.
    for (int i = 0; i < rows.rowCount(); ++i)
        QCOMPARE(rows.rowOf(rows.rows().at(i).id()), i);
    // Ids without a row give -1: a step past the end, a text that is no key, a number with a sign
    // that must not be read as 1, and a slot that doesn't exist.
    QCOMPARE(rows.rowOf(QStringLiteral("99")), -1);
    QCOMPARE(rows.rowOf(QStringLiteral("x")), -1);
    QCOMPARE(rows.rowOf(QStringLiteral("+1")), -1);
    QCOMPARE(rows.rowOf(QStringLiteral("slot|1|nope")), -1);
    // Until the new issues land, the steps after the change keep their badges as they move.
    const QList<WFOutlineModel::Badge> old = viewOutlineBadges(lagging);
    // The new document together with the old issues, which is the state between an edit and the
    // end of its check.
    lagging.setDocument(doc, before);
    const QList<WFOutlineModel::Badge> moved = viewOutlineBadges(lagging);
    // Counts the equal top steps from the end backwards. For "insert in the middle" the last three
    // of the five old steps match the last three of the six new ones, and the fourth pair differs,
    // so the result is 3.
    const qsizetype unchangedTail = [&] {
        qsizetype n = 0;
        const JSONValue oldSteps = json(viewFixture)["steps"];
        const JSONValue newSteps = doc["steps"];
        while (n < oldSteps.count() && n < newSteps.count()
            && oldSteps.at(oldSteps.count() - 1 - n) == newSteps.at(newSteps.count() - 1 - n))
            ++n;
        return n;
    }();
    // Turns those steps into rows. It starts at 1 for the end row and walks upwards while the
    // row's top step, the first hop of its path, lies in the unchanged part. In the same example
    // these are the rows of steps 3, 4 and 5, which is 5 + 1 + 1, and with the end row 8.
    const qsizetype tailRows = [&] {
        qsizetype n = 1; // the end row
        for (qsizetype i = rows.rowCount() - 2; i >= 0; --i) {
            const auto *row = rows.row(int(i));
            const qsizetype top = row->path.hops.at(0).index;
            if (top < doc["steps"].count() - unchangedTail)
                break;
            ++n;
        }
        return n;
    }();
    // Both lists are compared from their own ends, because the edit may have changed the number of
    // rows above.
    QCOMPARE(moved.mid(moved.size() - tailRows), old.mid(old.size() - tailRows));
    // Once the right issues arrive, the model that lagged has to agree with the one that got both
    // together.
    lagging.setIssues(issues);
    QCOMPARE(lagging.rows(), rows.rows());
    QCOMPARE(viewOutlineBadges(lagging), viewOutlineBadges(rows));
    // A second edit before any issues land: the badges move again, and the issues that land then
    // give the badges of a fresh build.
    JSONValue again = doc;
    // The inserted wait has no ms and so an issue of its own, which didn't exist in the issues
    // shown meanwhile.
    WFTree::insert(again, json(R"({"type":"wait"})"), std::nullopt, WFSlot::steps(), 1);
    const QList<WFIssue> late = WFValidator::validate(again);
    // The issues passed here belong to the document before this insert; those for the new one
    // follow in the next call.
    lagging.setDocument(again, issues);
    lagging.setIssues(late);
    WFOutlineModel freshAgain;
    freshAgain.setDocument(again, late);
    QCOMPARE(viewOutlineBadges(lagging), viewOutlineBadges(freshAgain));
}

// One issue per step, named after its step id, errors before warnings, each in document order (as
// the local check sorts them), and one about the document first.
QList<WFIssue> viewTaggedIssues(const JSONValue &doc)
{
    // Naming each issue after its step lets a test tell from a badge's text which step it belongs
    // to. The issue about the document has no path and checks that such a one disturbs nothing.
    QList<WFIssue> errors { { WFIssue::Severity::Error, Outside(u"document"_s), std::nullopt, std::nullopt,
        std::nullopt } };
    QList<WFIssue> warnings;
    for (const WFStepPath &path : WFTree::allPaths(doc)) {
        const QString id = WFTree::step(doc, path)->operator[]("stepId").string().value_or(QString());
        // A step without an id gets no issue, so its badge is expected to be empty.
        if (id.isEmpty())
            continue;
        // The last digit decides: s3 and s10 become warnings because 3 and 0 divide by 3, while
        // s12 is an error because of its 2. The two kinds are mixed through the document but
        // sorted apart in the list, so the position of an issue doesn't give away its step.
        const bool warning = id.back().digitValue() % 3 == 0;
        (warning ? warnings : errors)
            .append({ warning ? WFIssue::Severity::Warning : WFIssue::Severity::Error, Outside(id), path,
                std::nullopt, std::nullopt });
    }
    return errors + warnings;
}

void tst_WorkflowEditorView::outlineBadgesFollowTheirSteps_data()
{
    QTest::addColumn<int>("edits");
    // Two edits are one insert and one replacement; five and fourteen go on through the cycle of
    // insert, replace and remove.
    QTest::newRow("a step added, then another's issue gone") << 2;
    QTest::newRow("a few edits") << 5;
    QTest::newRow("more edits than the model keeps apart") << 14;
}

// Edits made before their issues land: every step keeps its own badge as the rows around it come
// and go, a new step has none, and the issues that land give the badges of a fresh build.
void tst_WorkflowEditorView::outlineBadgesFollowTheirSteps()
{
    QFETCH(int, edits);
    // Top steps s0 to s23, where s6 also holds n1 and n2, so badges inside a slot have to move
    // along with their owner.
    QList<JSONValue> steps;
    for (int i = 0; i < 24; ++i) {
        steps.append(i == 6
                ? json(R"({"type":"ifCondition","condition":"x","stepId":"s6",
                          "thenSteps":[{"type":"wait","ms":1,"stepId":"n1"},{"type":"wait","ms":2,"stepId":"n2"}]})")
                : wfSetting(json(R"({"type":"wait","ms":1})"), "stepId", QStringLiteral("s%1").arg(i)));
    }
    JSONValue doc = wfSetting(json(R"({"id":"tags"})"), "steps", JSONValue::array(steps));
    // These issues belong to the first document and are passed again after each edit, so their
    // paths drift further from the rows with every round.
    const QList<WFIssue> shown = viewTaggedIssues(doc);
    WFOutlineModel rows;
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    rows.setDocument(doc, shown);
    // Ids of steps that were overwritten; their badges are left out of the comparison inside the
    // loop.
    QSet<QString> replaced;
    for (int edit = 0; edit < edits; ++edit) {
        // Read again in each round, since inserts and removals change it; the remainder below then
        // always gives a valid position.
        const qsizetype count = doc["steps"].count();
        switch (edit % 3) {
        case 0: // a new step, with no issue
            // An ms of 77 marks the steps added here, so the checks can recognise them. A badge
            // kept by position instead of by step would show up on one of them.
            WFTree::insert(
                doc, json(R"({"type":"wait","ms":77})"), std::nullopt, WFSlot::steps(), (edit * 5) % count);
            break;
        case 1: { // no id: its issue goes
            // In round 1 this is (3 + 1) % 25 = 4. A step was inserted at 0 before, so position 4
            // holds s3, and s3 is the id noted as replaced.
            const WFStepPath path = WFStepPath::top((edit * 3 + 1) % count);
            replaced.insert(WFTree::step(doc, path)->operator[]("stepId").string().value_or(QString()));
            // A different step without an id takes the place, so the old badge has no step to
            // belong to any more.
            WFTree::setStep(doc, path, json(R"({"type":"wait","ms":9})"));
            break;
        }
        case 2:
            // In round 2 this is (14 + 3) % 25 = 17, which is s16 after the insert at the top; the
            // badges below it must move up with their rows.
            WFTree::remove(doc, WFStepPath::top((edit * 7 + 3) % count));
            break;
        }
        rows.setDocument(doc, shown);
        QCOMPARE(rows.rows(), WFOutlineModel::rowsOf(doc));
        for (int i = 0; i < rows.rowCount(); ++i) {
            // Slot headers and the end row have no step and so no id to compare with.
            if (rows.row(i)->kind != WFOutlineModel::Row::Kind::Step)
                continue;
            const QString id = rows.stepAt(i)["stepId"].string().value_or(QString());
            const QString text = rows.badge(i).text;
            // A new step must stay blank until its own issues land; another step must still show
            // the id it was tagged with.
            if (rows.stepAt(i)["ms"].intValue() == 77)
                QVERIFY2(text.isEmpty(), qPrintable(id + u" shows " + text));
            else if (!id.isEmpty() && !replaced.contains(id))
                QVERIFY2(text == id, qPrintable(id + u" shows " + text));
        }
    }
    const QList<WFIssue> landed = viewTaggedIssues(doc);
    rows.setIssues(landed);
    WFOutlineModel fresh;
    fresh.setDocument(doc, landed);
    QCOMPARE(viewOutlineBadges(rows), viewOutlineBadges(fresh));
    for (int i = 0; i < rows.rowCount(); ++i) {
        // After the landing the badge must equal the step's own id for each step, and an empty
        // text is right for those without one.
        if (rows.row(i)->kind == WFOutlineModel::Row::Kind::Step)
            QCOMPARE(rows.badge(i).text, rows.stepAt(i)["stepId"].string().value_or(QString()));
    }
}

// Drops rows by key the way a drag does, then compares the menu for several steps with the one for
// a single step.
void tst_WorkflowEditorView::outlineDropsAndMenu()
{
    ViewHost host(viewFixture);
    auto &model = host.view->model();
    auto *outline = host.view->findChild<WFStepOutline *>();
    QVERIFY(outline);
    WFOutlineModel *rows = outline->rowsModel();
    QVERIFY(!rows->drop(QStringLiteral("not a key"), 0)); // refused, nothing changes
    QCOMPARE(model.undoStack()->count(), 0);
    // Dropping on a slot's header appends to that slot. The else slot had one step, so the dropped
    // one becomes "1/elseSteps:1"; it came from below step 1, so that step's own number doesn't
    // shift.
    QVERIFY(rows->drop(QStringLiteral("4"), rows->rowOf(QStringLiteral("slot|1|elseSteps"))));
    QCOMPARE(model.doc()["steps"].at(1)["elseSteps"].count(), 2);
    QCOMPARE(model.selection(), QSet<QString> { QStringLiteral("1/elseSteps:1") });
    // A step can't go into its own slot. The drop is accepted but changes nothing, so the undo
    // count stays at the 1 of the drop before.
    QVERIFY(rows->drop(QStringLiteral("1"), rows->rowOf(QStringLiteral("1/thenSteps:0")))); // into itself
    QCOMPARE(model.undoStack()->count(), 1);

    // The menu is owned by the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> many(outline->selectionMenu({ "0", "2", "3" }));
    QStringList titles;
    for (QAction *action : many->actions())
        titles.append(action->text());
    QCOMPARE(titles.first(), QStringLiteral("Duplicate 3 Steps"));
    QCOMPARE(titles.last(), QStringLiteral("Delete 3 Steps"));
    // Moving and copying as JSON are offered for a single step, so neither may appear for three.
    QVERIFY(
        !titles.contains(QStringLiteral("Move Up")) && !titles.contains(QStringLiteral("Copy Step JSON")));
    std::unique_ptr<QMenu> one(outline->selectionMenu({ "0" }));
    titles.clear();
    for (QAction *action : one->actions())
        titles.append(action->text());
    QVERIFY(titles.contains(QStringLiteral("Insert Before")) && titles.contains(QStringLiteral("Move Up")));
}

void tst_WorkflowEditorView::outlineShowsEachEdit_data()
{
    QTest::addColumn<QString>("edit");
    // "change-then-insert": a step below the selection changes, then a step is inserted above it,
    // in one turn. "grow-above-view": a step out of view above becomes one with steps inside.
    for (const char *edit : { "insert", "delete", "duplicate", "wrap", "move", "undo", "redo", "badge",
             "change-then-insert", "grow-above-view" })
        QTest::newRow(edit) << QString::fromLatin1(edit);
}

// After an edit, the list on screen (the window's backing store) is what a full repaint draws: no
// row is left showing what it showed before.
void tst_WorkflowEditorView::outlineShowsEachEdit()
{
    // The edits are made while a long list is scrolled to its middle, where rows above, below and
    // at the edge of the view all have to be painted anew or moved.
    QFETCH(QString, edit);
    QList<JSONValue> steps;
    for (int i = 0; i < 60; ++i) {
        // Three kinds of rows are mixed, and each wait has its own number, so a stale row shows a
        // text that differs from the fresh one. Positions 30, 34 and 2, which the edits use, are
        // plain waits.
        steps.append(i % 7 == 3
                ? json(R"({"type":"ifCondition","condition":"x","thenSteps":[{"type":"wait","ms":1}]})")
                : i % 2 ? json(R"({"type":"click","selector":"#buy"})")
                        : json(QStringLiteral(R"({"type":"wait","ms":%1})").arg(i + 1).toUtf8()));
    }
    const JSONValue doc = wfSetting(json(R"({"id":"demo","name":"Long"})"), "steps", JSONValue::array(steps));
    ViewHost host(WFEditorSeed { QStringLiteral("demo"), doc, false, std::nullopt });
    auto &model = host.view->model();
    auto *outline = host.view->findChild<WFStepOutline *>();
    QListView *list = outline->list();
    QWidget *port = list->viewport();
    // Waits for the check of the edit, which may still change badges, and then gives layouts and
    // paints that are put off by a turn three turns to finish.
    const auto settled = [&] {
        QTRY_VERIFY_WITH_TIMEOUT(model.issuesCurrent(), 5000);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    model.setSelection({ QStringLiteral("30") });
    const QModelIndex target = list->model()->index(outline->rowsModel()->rowOf("30"), 0);
    // Puts the selected step in the middle, so rows on both sides of the edit are in view.
    list->scrollTo(target, QAbstractItemView::PositionAtCenter);
    // Undo and redo need something to act on. The insert followed by undo leaves an entry to redo;
    // for the undo case it is redone again, so that undoing is the edit under test. The selection
    // is put back as in the other cases.
    if (edit == u"undo" || edit == u"redo") {
        model.insertAfterSelection(QStringLiteral("wait"));
        settled();
        model.undoStack()->undo();
        if (edit == u"undo")
            model.undoStack()->redo();
        model.setSelection({ QStringLiteral("30") });
    }
    // All of the preparation must be painted before the edit, or a later repaint could hide a row
    // that the edit failed to refresh.
    settled();
    if (edit == u"insert")
        model.insertAfterSelection(QStringLiteral("wait"));
    else if (edit == u"delete")
        model.deleteSelected();
    else if (edit == u"duplicate")
        model.duplicateSelected();
    else if (edit == u"wrap")
        model.wrapSelected(QStringLiteral("forEach"));
    else if (edit == u"move")
        model.shiftSelected(1);
    else if (edit == u"undo")
        model.undoStack()->undo();
    else if (edit == u"redo")
        model.undoStack()->redo();
    else if (edit == u"badge")
        model.setStep(WFStepPath::top(30), json(R"({"type":"wait","ms":"no"})"));
    else if (edit == u"grow-above-view")
        model.setStep(WFStepPath::top(2),
            json(
                R"({"type":"ifCondition","condition":"y","thenSteps":[{"type":"wait","ms":2},{"type":"wait","ms":3}]})"));
    else {
        // Both changes are made without a turn in between, so the model sends the change and the
        // insert before the list has painted either.
        model.setStep(WFStepPath::top(34), json(R"({"type":"wait","ms":12345})"));
        model.insertAfterSelection(QStringLiteral("wait"));
    }
    settled();
    // The list and its scroll bar on screen are what full repaints draw.
    for (QWidget *part : { port, static_cast<QWidget *>(list->verticalScrollBar()) }) {
        // The screen is read before the fresh picture is made, so that drawing the part again
        // can't repair what is being checked. The part is mapped into the window because the
        // window's picture is what is cut.
        const QImage shown
            = Test::onScreen(host.window, QRect(part->mapTo(&host.window, QPoint(0, 0)), part->size()));
        const QImage fresh = Test::repainted(*part);
        QCOMPARE(shown.size(), fresh.size());
        // Each pixel has to match. The class name tells whether the viewport or the scroll bar was
        // stale.
        QVERIFY2(shown == fresh, part->metaObject()->className());
    }
}

// A step type read from an imported file and the runner's diagnostics show as the characters they
// are, in the step form's issue line and the outline row's tooltip, where they showed as markup.
void tst_WorkflowEditorView::issuesOfOutsideTextShowAsText()
{
    ViewHost host(R"({"id":"demo","name":"Flow","steps":[{"type":"<b>bold</b>"}]})");
    auto &model = host.view->model();
    // The scripted finding has markup in its message and refers to step 0, so it appears next to
    // the local issue about the unknown type.
    host.f.runner.server.route("POST", "/api/workflows/validate-import",
        FakeResponse::json(
            R"({"diagnostics":[{"severity":"error","message":"<img src=\"file:///x\"> <i>no</i>","stepIndex":0}]})"));
    // Runs the event loop until the check is finished, so the findings are in the model before the
    // step is selected.
    QCoro::waitFor(model.validateOnServer());
    model.setSelection({ "0" });
    auto *inspector = host.view->findChild<WFInspector *>();
    QTRY_VERIFY(inspector->form());
    QStringList issueTexts;
    for (const QLabel *label : inspector->form()->findChildren<QLabel *>()) {
        // Picks the labels that carry the outside text by looking for the markup in it, as it
        // would be in plain text.
        if (!label->text().contains(u"<b>") && !label->text().contains(u"<img"))
            continue;
        issueTexts.append(label->text());
        // With plain text format a label shows the characters as they are and doesn't guess from
        // the content that it is rich text.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    // Exactly one line for the local issue and one for the runner's, so neither is missing nor
    // doubled.
    QVERIFY2(issueTexts.filter(u"Unknown step type").size() == 1, qPrintable(issueTexts.join(u'|')));
    QVERIFY2(issueTexts.filter(u"<img src=\"file:///x\"> <i>no</i>").size() == 1,
        qPrintable(issueTexts.join(u'|')));

    const WFOutlineModel *rows = host.view->findChild<WFStepOutline *>()->rowsModel();
    const QString tip = rows->index(0).data(Qt::ToolTipRole).toString();
    // The tooltip is rich text of our own, so the outside parts have to be escaped in it: an
    // opening bracket of theirs may not appear as such.
    QVERIFY2(tip.startsWith(u"<qt>") && !tip.contains(u"<img") && !tip.contains(u"<b>"), qPrintable(tip));
    // Turning the tooltip back into plain text shows what a reader sees, which must be the
    // original characters.
    QTextDocument shown;
    shown.setHtml(tip);
    QVERIFY2(
        shown.toPlainText().contains(u"<img src=\"file:///x\"> <i>no</i>"), qPrintable(shown.toPlainText()));
}

// A runner finding of one long word that starts right to left: the step form's issue line keeps
// our mark before it and wraps it inside the window, and the problems list wraps it in its row.
void tst_WorkflowEditorView::aLongRunnerIssueFitsAndKeepsOurMarkFirst()
{
    ViewHost host(R"({"id":"demo","name":"Flow","steps":[{"type":"wait","ms":1}]})");
    auto &model = host.view->model();
    // Two Hebrew letters and then 300 w without a space: the start would turn the line to right to
    // left, and the rest offers no place to wrap.
    const QString message = QStringLiteral("\u05d0\u05d1") + QString(300, u'w');
    host.f.runner.server.route("POST", "/api/workflows/validate-import",
        FakeResponse::json(R"({"diagnostics":[{"severity":"error","message":")" + message.toUtf8()
            + R"(","stepIndex":0}]})"));
    QCoro::waitFor(model.validateOnServer());
    // The step itself is valid, so the runner's finding is the one issue and no other line can be
    // mistaken for it.
    QCOMPARE(model.issues().size(), 1);
    model.setSelection({ "0" });
    auto *inspector = host.view->findChild<WFInspector *>();
    QVERIFY(inspector);
    QTRY_VERIFY(inspector->form());
    const QLabel *line = nullptr;
    for (const QLabel *label : inspector->form()->findChildren<QLabel *>()) {
        if (label->text().contains(u"\u05d0\u05d1"))
            line = label;
    }
    QVERIFY(line);
    QVERIFY2(line->text().startsWith(u"✕ "), qPrintable(line->text().left(20)));
    // The direction of a text follows its first strong letter, and our mark isn't one. Without an
    // isolate around the finding, its Hebrew start would decide and move the mark to the other
    // side.
    QVERIFY2(!line->text().isRightToLeft(), "the finding sets the direction of our mark");
    // The zero-width spaces are the places where the word may break. With them removed the whole
    // word must be there, so nothing was cut to make it fit.
    QVERIFY(line->text().remove(QChar(0x200B)).contains(QString(300, u'w')));
    const QString wide = Test::tooWideAtEitherSize(host.window);
    QVERIFY2(wide.isEmpty(), qPrintable(wide));

    // Sets the size again after the check at other widths, so the popover opens over a window of
    // the usual size.
    host.window.resize(1280, 820);
    model.setShowIssues(true);
    QPointer<WFIssuesPopover> popover = host.view->issuesPopover();
    QTRY_VERIFY(popover && popover->isVisible());
    QCOMPARE(popover->rows().size(), 1);
    const QLabel *row = nullptr;
    for (const QLabel *label : popover->rows().at(0)->findChildren<QLabel *>()) {
        if (label->text().contains(u"\u05d0\u05d1"))
            row = label;
    }
    QVERIFY(row);
    // Lays the row's text out at its real width with height to spare. A word that can't break
    // would make the result wider than the row.
    const QRect laidOut
        = row->fontMetrics().boundingRect(QRect(0, 0, row->width(), 100'000), Qt::TextWordWrap, row->text());
    QVERIFY2(laidOut.width() <= row->width(),
        qPrintable(QStringLiteral("%1 of %2").arg(laidOut.width()).arg(row->width())));
}

// A step type no kind has, a step id and an input name, as a loaded file has them: a megabyte or a
// 300-character word that starts right to left. The step form's title, the outline's rows and the
// input's heading show their bounded start, the editor stays inside the window, and the outline
// keeps our "#" before the id.
void tst_WorkflowEditorView::namesOfALoadedFileShowTheirStart()
{
    const QByteArray mega(1 << 20, 'm');
    const QString hebrew = u"\u05d0\u05d1"_s;
    const QByteArray word = hebrew.toUtf8() + QByteArray(300, 'w');
    // The first input and the first step carry the megabyte, the second ones the long word, so
    // each place is tried with both.
    ViewHost host("{\"id\":\"demo\",\"name\":\"Odd\",\"inputs\":[{\"name\":\"" + mega
        + "\",\"type\":\"string\"},{\"name\":\"" + word + "\",\"type\":\"string\"}],\"steps\":[{\"type\":\""
        + mega + "\",\"stepId\":\"" + mega + "\"},{\"type\":\"" + word + "\",\"stepId\":\"" + word + "\"}]}");
    auto &model = host.view->model();
    // The document keeps the name whole; the limits below concern what is shown.
    QCOMPARE(model.doc()["steps"].at(0)["type"].string()->size(), mega.size());

    const WFStepOutline *outline = host.view->findChild<WFStepOutline *>();
    QVERIFY(outline);
    const WFOutlineModel *rows = outline->rowsModel();
    QVERIFY(rows);
    for (int row : { 0, 1 }) {
        const QString title = rows->index(row).data(Qt::DisplayRole).toString();
        // The title may be one character longer than the limit. The tag below is allowed three
        // more than that, for the "#" and the two isolate marks.
        QVERIFY2(title.size() <= OutsideText::rowLimit + 1, qPrintable(QString::number(title.size())));
        QVERIFY2(title.startsWith(row == 0 ? u"mmm"_s : hebrew + u"ww"), qPrintable(title.left(10)));
        const WFOutlineModel::Row::Texts *made = rows->texts(row);
        QVERIFY(made);
        QVERIFY2(made->tag.text().size() <= OutsideText::rowLimit + 4,
            qPrintable(QString::number(made->tag.text().size())));
        // Our "#" stands before the isolate, so a right-to-left id can't move it.
        QVERIFY2(made->tag.text().startsWith(u"#\u2068"), qPrintable(made->tag.text().left(10)));
    }
    QVERIFY(rows->texts(1) && rows->texts(1)->tag.text().startsWith(u"#\u2068" + hebrew + u"ww"));

    auto *inspector = host.view->findChild<WFInspector *>();
    QVERIFY(inspector);
    // Finds the form's title by its start. It reads the current form without a check, so it may be
    // called only after the wait for the form.
    const auto titleOf = [&](const QString &start) -> const QLabel * {
        for (const QLabel *label : inspector->form()->findChildren<QLabel *>()) {
            if (label->text().startsWith(start))
                return label;
        }
        return nullptr;
    };
    model.setSelection({ "0" });
    // Waits for the path and not just for a form, since the form of the step before may still be
    // showing.
    QTRY_VERIFY(inspector->form() && inspector->form()->path() == WFStepPath::top(0));
    const QLabel *title = titleOf(u"mmm"_s);
    QVERIFY(title);
    QVERIFY2(
        title->text().size() <= OutsideText::rowLimit + 1, qPrintable(QString::number(title->text().size())));
    model.setSelection({ "1" });
    QTRY_VERIFY(inspector->form() && inspector->form()->path() == WFStepPath::top(1));
    title = titleOf(hebrew);
    QVERIFY(title);
    QVERIFY(title->text().startsWith(hebrew + u"www"));
    QString wide = Test::tooWideAtEitherSize(host.window);
    QVERIFY2(wide.isEmpty(), qPrintable(wide));

    model.setTab(WFEditorTab::Inputs);
    auto *inputs = host.view->findChild<WFInputsEditor *>();
    QVERIFY(inputs);
    QStringList headings;
    for (const QGroupBox *group : inputs->findChildren<QGroupBox *>()) {
        // The first label in each group is its heading.
        const QList<QLabel *> labels = group->findChildren<QLabel *>();
        QVERIFY(!labels.isEmpty());
        headings.append(labels.first()->text());
    }
    QCOMPARE(headings.size(), 2);
    for (const QString &heading : headings)
        QVERIFY2(heading.size() <= OutsideText::rowLimit + 1, qPrintable(QString::number(heading.size())));
    // The order of the groups follows the order of the inputs in the document.
    QVERIFY(headings.at(0).startsWith(u"mmm"));
    QVERIFY(headings.at(1).startsWith(hebrew + u"www"));
    wide = Test::tooWideAtEitherSize(host.window);
    QVERIFY2(wide.isEmpty(), qPrintable(wide));
}

// Covers none, several and one step selected, and above all when a form is reused: steps of the
// same kind share one form, and edits must go to the step it shows at the time.
void tst_WorkflowEditorView::inspectorShowsTheSelection()
{
    ViewHost host(viewFixture);
    auto &model = host.view->model();
    auto *inspector = host.view->findChild<WFInspector *>();
    model.setSelection({});
    QCOMPARE(inspector->emptyTitle(), QStringLiteral("No Step Selected"));
    model.setSelection({ "0", "1", "2" });
    QCOMPARE(inspector->emptyTitle(), QStringLiteral("3 Steps Selected"));
    model.setSelection({ "1/thenSteps:1" });
    WFStepForm *form = inspector->form();
    QVERIFY(form);
    auto *ms = qobject_cast<QLineEdit *>(form->field(QStringLiteral("ms")));
    QVERIFY(ms);
    ms->setFocus();
    // The field holds 500 with the cursor at its end, so typing 0 gives 5000.
    QTest::keyClicks(ms, "0");
    QCOMPARE(model.doc()["steps"].at(1)["thenSteps"].at(1)["ms"], JSONValue(5000));
    // A rebuilt form would lose the focus and the cursor in the middle of typing.
    QCOMPARE(inspector->form(), form); // the same form, updated in place
    QCOMPARE(ms->text(), QStringLiteral("5000"));
    // clear() doesn't emit textEdited, which is for changes by the user, and Backspace finds
    // nothing to delete in an empty field. The signal is therefore raised directly, as if the user
    // had emptied the field.
    ms->clear();
    QTest::keyClick(ms, Qt::Key_Backspace);
    ms->textEdited(QString());
    // An empty field takes the key out of the step instead of storing an empty value.
    QVERIFY(!model.doc()["steps"].at(1)["thenSteps"].at(1).contains(u"ms"));
    // Converting to the same kind writes nothing.
    const int entries = model.undoStack()->count();
    form->convertTo(QStringLiteral("wait"));
    QCOMPARE(model.undoStack()->count(), entries);
    // Another step of the same kind keeps the form; its fields show and write that step.
    QTest::keyClicks(ms, "7");
    model.setSelection({ "3" });
    QCOMPARE(inspector->form(), form);
    QCOMPARE(form->path(), WFStepPath::top(3));
    // Step 3 has no ms, so the 7 of the step before must not stay in the shared field.
    QCOMPARE(ms->text(), QString());
    QTest::keyClicks(ms, "9");
    QCOMPARE(model.doc()["steps"].at(3)["ms"], JSONValue(9));
    // The 7 written earlier is still in its own step: the second typing went to step 3 alone.
    QCOMPARE(model.doc()["steps"].at(1)["thenSteps"].at(1)["ms"], JSONValue(7));
    // A step of another kind gets its own form a turn later; back on a wait, the wait form returns.
    model.setSelection({ "1" });
    QTRY_VERIFY(inspector->form() && inspector->form()->kindType() == u"ifCondition");
    model.setSelection({ "1/thenSteps:1" });
    // The wait form was kept while the other kind was showing, so it is back in the same turn.
    QCOMPARE(inspector->form(), form);
    QCOMPARE(ms->text(), QStringLiteral("7"));
    QVERIFY(form->isVisible());
}

// A step stored with a megabyte text shows its start, read-only, and the document keeps it whole;
// the same form on a short step of that kind edits it again.
void tst_WorkflowEditorView::inspectorOpensALongStoredTextsStart()
{
    const QByteArray mega(1 << 20, 'm');
    // Two long texts, one in a field of several lines and one in a single line, and a short step
    // of the first kind to go back to.
    ViewHost host("{\"id\":\"demo\",\"name\":\"Long\",\"steps\":[{\"type\":\"type\",\"text\":\"" + mega
        + "\"},{\"type\":\"screenshot\",\"name\":\"" + mega + "\"},{\"type\":\"type\",\"text\":\"short\"}]}");
    auto &model = host.view->model();
    auto *inspector = host.view->findChild<WFInspector *>();
    QVERIFY(inspector);
    model.setSelection({ "0" });
    QTRY_VERIFY(inspector->form() && inspector->form()->kindType() == u"type");
    WFStepForm *form = inspector->form();
    auto *text = qobject_cast<QPlainTextEdit *>(form->field(QStringLiteral("text")));
    QVERIFY(text);
    // Read-only, because the field has just the start: writing it back would cut the stored text.
    QVERIFY(text->isReadOnly());
    QVERIFY2(text->toPlainText().size() <= OutsideText::detailLimit + 1,
        qPrintable(QString::number(text->toPlainText().size())));
    model.setSelection({ "1" });
    QTRY_VERIFY(inspector->form() && inspector->form()->kindType() == u"screenshot");
    auto *name = qobject_cast<QLineEdit *>(inspector->form()->field(QStringLiteral("name")));
    QVERIFY(name);
    QVERIFY(name->isReadOnly());
    // A single-line field has its own limit, apart from the one for the larger text field.
    QVERIFY(name->text().size() <= OutsideText::shownLimit + 1);
    model.setSelection({ "2" });
    QTRY_VERIFY(inspector->form() && inspector->form()->kindType() == u"type");
    text = qobject_cast<QPlainTextEdit *>(inspector->form()->field(QStringLiteral("text")));
    QVERIFY(text);
    // The form may be the one that was read-only for step 0, so the lock has to be lifted again
    // for a short text.
    QVERIFY(!text->isReadOnly());
    QCOMPARE(text->toPlainText(), QStringLiteral("short"));
    // Typing goes in at the cursor, which is moved to the end to turn "short" into "shorter".
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, "er");
    QCOMPARE(model.doc()["steps"].at(2)["text"].string(), std::optional(QStringLiteral("shorter")));
    // Having been shown, the two long texts must still be whole in the document.
    QCOMPARE(model.doc()["steps"].at(0)["text"].string(), std::optional(QString::fromLatin1(mega)));
    QCOMPARE(model.doc()["steps"].at(1)["name"].string(), std::optional(QString::fromLatin1(mega)));
}

// The issues shown under a field of the form, one text.
// The form's error lines as read: without the isolates and break opportunities around a finding.
QString viewFormIssues(WFStepForm *form)
{
    QStringList texts;
    for (QLabel *label : form->findChildren<QLabel *>()) {
        // Visibility is asked relative to the form, so a section that is closed is left out even
        // if the form itself isn't on screen. The marks are taken out so that expected texts can
        // be written plainly.
        if (label->isVisibleTo(form) && label->text().startsWith(u"✕"))
            texts.append(label->text().remove(QChar(0x2068)).remove(QChar(0x2069)).remove(QChar(0x200B)));
    }
    return texts.join(u'\n');
}

// An edit that selects another step: the form follows it once the check of the edit has landed,
// with that step's issues; a form that waited writes again, also when the selection came back to
// its own step meanwhile.
// A key/value row and a pane's field (an input, a cron expression) given a stored text past what a
// field edits show its start, read-only; an edit of another row writes the stored text back whole.
void tst_WorkflowEditorView::paneFieldsKeepALongStoredTextWhole()
{
    const QString mega = u"v"_s + QString(1 << 20, u'm');
    // Collects each write of the editor, so the last entry is what would be stored.
    QList<WFKeyValueEditor::Pairs> written;
    WFKeyValueEditor editor(u"Key"_s, [&](const WFKeyValueEditor::Pairs &pairs) { written.append(pairs); });
    editor.show({ { u"LONG"_s, mega }, { u"A"_s, u"b"_s } });
    const QList<QLineEdit *> fields = editor.findChildren<QLineEdit *>();
    // Two pairs with a key and a value field each.
    QCOMPARE(fields.size(), 4);
    QLineEdit *longValue = nullptr;
    QLineEdit *shortValue = nullptr;
    for (QLineEdit *field : fields) {
        // The long value starts with "vm" and no other field does, so it is found without relying
        // on the order of the children.
        if (field->text().startsWith(u"vm"))
            longValue = field;
        else if (field->text() == u"b")
            shortValue = field;
    }
    QVERIFY(longValue && shortValue);
    QVERIFY(longValue->isReadOnly());
    QVERIFY2(longValue->text().size() < 2'000, qPrintable(QString::number(longValue->text().size())));
    // Typing after the b gives "bc". The editor writes all its pairs at once, so this edit also
    // writes the long one.
    QTest::keyClicks(shortValue, u"c"_s);
    QVERIFY(!written.isEmpty());
    // The long value must come back in full although its field holds only the start; taking it
    // from the field would lose the rest.
    const WFKeyValueEditor::Pairs expected { { u"LONG"_s, mega }, { u"A"_s, u"bc"_s } };
    QVERIFY(written.constLast() == expected);

    QLineEdit field;
    WFPaneWidgets::setText(&field, QString(40'000, u'c'));
    QVERIFY(field.isReadOnly());
    QVERIFY2(field.text().size() < 2'000, qPrintable(QString::number(field.text().size())));
    // The same field is used again with a short text and must become editable.
    WFPaneWidgets::setText(&field, u"0 9 * * 1"_s);
    QVERIFY(!field.isReadOnly());
    QCOMPARE(field.text(), u"0 9 * * 1"_s);
}

// An edit moves the selection at once, but the form follows when the check lands. In between it
// must neither write to the wrong step nor lose its own.
void tst_WorkflowEditorView::inspectorFollowsAnEditOnceChecked()
{
    ViewHost host(viewFixture);
    auto &model = host.view->model();
    auto *inspector = host.view->findChild<WFInspector *>();
    // Asks for the position and the kind, since after a wrap the same position holds a step of
    // another kind.
    const auto shows = [&](int index, const char *kind) {
        return inspector->form() && inspector->form()->path() == WFStepPath::top(index)
            && inspector->form()->kindType() == QLatin1String(kind);
    };

    // Inserted, then the step clicked again before the check landed: the same form stays on it
    // and writes to it.
    model.setSelection({ QStringLiteral("3") });
    QTRY_VERIFY(shows(3, "wait"));
    WFStepForm *waitForm = inspector->form();
    // The insert selects the new step at 4, and the next line goes back to 3 in the same turn,
    // before the check can land.
    model.insertAfterSelection(QStringLiteral("wait"));
    model.setSelection({ QStringLiteral("3") });
    QTRY_VERIFY(model.issuesCurrent());
    QTRY_VERIFY(shows(3, "wait"));
    // The same object, so the form wasn't built again for a selection that came and went.
    QCOMPARE(inspector->form(), waitForm);
    auto *ms = qobject_cast<QLineEdit *>(waitForm->field(QStringLiteral("ms")));
    QVERIFY(ms);
    // Shows that the form, which had paused for the check, writes to the document again.
    QTest::keyClicks(ms, "42");
    QCOMPARE(model.doc()["steps"].at(3)["ms"], JSONValue(42));

    // Wrapped: the new If / Else shows its own issue and its condition writes to it.
    model.wrapSelected(QStringLiteral("ifCondition"));
    // After the wrap, position 3 holds the If / Else and the wait is inside it, so a form of the
    // other kind has to take over.
    QTRY_VERIFY(shows(3, "ifCondition"));
    QTRY_COMPARE(viewFormIssues(inspector->form()), QStringLiteral("✕ If / Else: Condition is required."));
    auto *condition = qobject_cast<QPlainTextEdit *>(inspector->form()->field(QStringLiteral("condition")));
    QVERIFY(condition);
    condition->setPlainText(QStringLiteral("vars.ready"));
    QCOMPARE(model.doc()["steps"].at(3)["condition"], JSONValue(QStringLiteral("vars.ready")));
    // With a condition set the issue goes once the next check has landed.
    QTRY_COMPARE(viewFormIssues(inspector->form()), QString());
}

// The form's tab-focusable widgets, in the order Tab takes them from its first one: a field by its
// key, the JSON text as "json", a button by its text.
QStringList viewFormTabChain(WFStepForm *form)
{
    QList<WFStepField> fields = WFStepCatalog::commonFields();
    // A type that the catalog doesn't know has the common fields alone.
    if (const WFStepKind *kind = WFStepCatalog::kind(form->kindType()))
        fields += kind->fields;
    const auto named = [&](QWidget *w) -> QString {
        for (const WFStepField &field : fields) {
            // Compares the widget with the one that the form gives for each key, so the chain
            // reads as field names.
            if (form->field(field.key) == w)
                return field.key;
        }
        if (form->jsonEditor() && w == form->jsonEditor()->editor())
            return QStringLiteral("json");
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            return button->text();
        // A widget of none of these sorts is named by its class, so an unexpected stop for Tab
        // shows up in the comparison by name.
        return QString::fromLatin1(w->metaObject()->className());
    };
    QStringList chain;
    QWidget *first = nullptr;
    // Qt's focus chain is a ring through the whole window. The walk ends when it is back at the
    // form, or at the first widget already listed.
    for (QWidget *w = form->nextInFocusChain(); w != form; w = w->nextInFocusChain()) {
        if (w == first)
            break;
        // Leaves out what Tab would pass over as well: widgets outside the form, those that take
        // no focus by Tab, hidden ones such as those of a closed section, and disabled ones.
        if (!form->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(form)
            || !w->isEnabled())
            continue;
        if (!first)
            first = w;
        chain.append(named(w));
    }
    return chain;
}

// The collapsed sections open where they are: Tab goes through their fields where it did when they
// were built with the form (the options before their toggle, the JSON before its own); their fields
// show and write the step, and each form keeps its sections open or closed as it follows other steps.
void tst_WorkflowEditorView::formSectionsOpenInPlace()
{
    ViewHost host(viewFixture);
    auto &model = host.view->model();
    auto *inspector = host.view->findChild<WFInspector *>();
    model.setSelection({ QStringLiteral("3") });
    QTRY_VERIFY(inspector->form() && inspector->form()->path() == WFStepPath::top(3));
    WFStepForm *form = inspector->form();
    // Finds the button that opens and closes a section by its title. It reads the variable form,
    // so it works on the second form too once that has been assigned.
    const auto toggle = [&](const QString &title) -> QToolButton * {
        for (QToolButton *button : form->findChildren<QToolButton *>()) {
            if (button->text() == title)
                return button;
        }
        return nullptr;
    };
    const QStringList options { "timeoutMs", "optional", "stepId", "dependsOn", "idempotencyKey",
        "transactionGroup", "heartbeatIntervalMs" };
    const QStringList json { "json", "Apply", "Reset" };
    // The expected order for any state of the two sections. With just the JSON open it is Change
    // Type, ms, Execution options, json, Apply, Reset, JSON, Delete Step.
    const auto chain = [&](bool showOptions, bool showJSON) {
        return QStringList { "Change Type", "ms" } + (showOptions ? options : QStringList())
            + QStringList { "Execution options" } + (showJSON ? json : QStringList())
            + QStringList { "JSON", "Delete Step" };
    };
    QCOMPARE(viewFormTabChain(form), chain(false, false));
    // The later section is opened first, so the options then have to take their place before it
    // and not at the end of the chain.
    toggle(QStringLiteral("JSON"))->click();
    QCOMPARE(viewFormTabChain(form), chain(false, true));
    toggle(QStringLiteral("Execution options"))->click();
    QCOMPARE(viewFormTabChain(form), chain(true, true));
    // Tab from the type menu takes the field, then the options.
    form->field(QStringLiteral("ms"))->setFocus();
    QTRY_VERIFY(form->field(QStringLiteral("ms"))->hasFocus());
    // Sends a real Tab from the field, to show that Qt moves the focus the way the list of the
    // chain says.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->field(QStringLiteral("timeoutMs")));
    // The options show the step and write it.
    auto *stepId = qobject_cast<QLineEdit *>(form->field(QStringLiteral("stepId")));
    QVERIFY(stepId && stepId->isVisible());
    QTest::keyClicks(stepId, "s1");
    QCOMPARE(model.doc()["steps"].at(3)["stepId"], JSONValue(QStringLiteral("s1")));
    QPlainTextEdit *text = form->jsonEditor()->editor();
    QVERIFY(text->isVisible());
    // The JSON section is open at the same time, so it must show the id typed into the options.
    QVERIFY(text->toPlainText().contains(u"\"s1\""));
    // Closed again, the chain is as it was; a form following another step keeps them as they are.
    toggle(QStringLiteral("JSON"))->click();
    QCOMPARE(viewFormTabChain(form), chain(true, false));
    model.setSelection({ QStringLiteral("1/thenSteps:1") });
    QTRY_VERIFY(inspector->form() && inspector->form()->path() == WFStepPath::fromKey(u"1/thenSteps:1"));
    QCOMPARE(inspector->form(), form);
    // The options stay open for the other step, and the id typed for step 3 must not be shown
    // here.
    QVERIFY(stepId->isVisible() && stepId->text().isEmpty());
    QVERIFY(!text->isVisible());
    // The closed JSON section follows the new step as well, so it is right when it is opened
    // again.
    QVERIFY(text->toPlainText().contains(u"500"));
    QCOMPARE(viewFormTabChain(form), chain(true, false));

    // An If / Else, its code field before the options, opened the other way round.
    model.setSelection({ QStringLiteral("1") });
    QTRY_VERIFY(inspector->form() && inspector->form()->kindType() == u"ifCondition");
    form = inspector->form();
    // Starts from the form as it is with both sections closed and adds the names in the places
    // where they must appear.
    QStringList expected = viewFormTabChain(form);
    QCOMPARE(expected.mid(0, 2), QStringList({ "Change Type", "condition" }));
    toggle(QStringLiteral("Execution options"))->click();
    for (const QString &key : options)
        expected.insert(expected.indexOf(u"Execution options"), key);
    QCOMPARE(viewFormTabChain(form), expected);
    toggle(QStringLiteral("JSON"))->click();
    for (const QString &key : json)
        expected.insert(expected.indexOf(u"JSON"), key);
    QCOMPARE(viewFormTabChain(form), expected);
}

// The form's captions, issues and Delete Step take their colour from their palette: they paint as
// the same widgets coloured by a style sheet.
void tst_WorkflowEditorView::formColouredTextsPaintAsStyleSheets()
{
    // Both colour schemes are compared, since the colours come from the theme.
    for (const bool dark : { false, true }) {
        Theme::apply(dark);
        ViewHost host(viewFixture);
        auto &model = host.view->model();
        auto *inspector = host.view->findChild<WFInspector *>();
        model.setSelection({ QStringLiteral("3") });
        QTRY_VERIFY(inspector->form() && inspector->form()->path() == WFStepPath::top(3));
        // Wrapping gives a form with an error line and a hint about nested steps, so more kinds of
        // coloured labels are there to compare.
        model.wrapSelected(QStringLiteral("ifCondition")); // a step with an issue
        QTRY_COMPARE(
            viewFormIssues(inspector->form()), QStringLiteral("✕ If / Else: Condition is required."));
        // Paints over a fill of the window's colour. The empty flags leave out the widget's own
        // background and its children, so what is compared is the text itself.
        const auto drawn = [](QWidget &widget) {
            QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(widget.palette().color(QPalette::Window));
            widget.render(&image, {}, {}, {});
            return image;
        };
        const auto sheetOf = [](const QColor &colour) {
            // The name with alpha keeps a translucent colour as it is; without alpha the reference
            // would be painted opaque.
            return QStringLiteral("color: %1").arg(colour.name(QColor::HexArgb));
        };
        int compared = 0;
        for (QLabel *label : inspector->form()->findChildren<QLabel *>()) {
            // Takes just the visible labels in one of the two colours under test, and skips empty
            // ones, which have nothing to paint.
            const QColor colour = label->palette().color(QPalette::WindowText);
            if (!label->isVisibleTo(inspector->form()) || label->text().isEmpty()
                || (colour != Theme::secondaryLabel() && colour != QColor(0xE0, 0x3E, 0x3E)))
                continue;
            // Copies what has an influence on the painting, so the way the colour is set is the
            // one difference left.
            QLabel reference(label->text());
            reference.setTextFormat(label->textFormat());
            reference.setWordWrap(label->wordWrap());
            reference.setAlignment(label->alignment());
            reference.setFont(label->font());
            reference.setStyleSheet(sheetOf(colour));
            reference.resize(label->size());
            QVERIFY2(drawn(*label) == drawn(reference), qPrintable(label->text()));
            // The count guards against a loop that finds no label and so passes without having
            // compared anything.
            ++compared;
        }
        QVERIFY(compared >= 4); // the location, summary, help, nested-steps hint and the issue
        QPushButton *remove = nullptr;
        for (QPushButton *button : inspector->form()->findChildren<QPushButton *>()) {
            if (button->text() == u"Delete Step")
                remove = button;
        }
        QVERIFY(remove);
        QPushButton reference(remove->text());
        reference.setStyleSheet(sheetOf(QColor(0xE0, 0x3E, 0x3E)));
        reference.resize(remove->size());
        QVERIFY(drawn(*remove) == drawn(reference));
    }
    // The theme outlives the test, so it is set back for those that follow.
    Theme::apply(false);
}

// Takes pictures for a person to look at and is skipped unless a folder is given. It walks through
// the tabs in both schemes and waits for each tab's data before the picture.
void tst_WorkflowEditorView::look()
{
    if (qEnvironmentVariableIsEmpty("PELORIN_GRAB"))
        QSKIP("set PELORIN_GRAB to a folder to save the pictures");
    for (const bool dark : { false, true }) {
        Theme::apply(dark);
        const QString scheme = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        ViewHost host(viewFixture);
        auto &model = host.view->model();
        QCoro::waitFor(model.validateOnServer());
        model.setSelection({ QStringLiteral("3") });
        auto *inspector = host.view->findChild<WFInspector *>();
        QTRY_VERIFY(inspector->form() && inspector->form()->path() == WFStepPath::top(3));
        if (auto *form = inspector->form()) {
            // Opens the options, so the picture shows the longer form.
            for (auto *toggle : form->findChildren<QToolButton *>()) {
                if (toggle->text() == u"Execution options")
                    toggle->setChecked(true);
            }
        }
        viewGrab(host.window, QStringLiteral("steps") + scheme);
        // The close question over the editor: the screen on a display, else the window with the
        // sheet drawn where it shows.
        model.setSelection({ QStringLiteral("0") });
        model.deleteSelected();
        model.back();
        QTRY_VERIFY(host.sheets->current() && host.sheets->current()->isVisible());
        Test::handlePosted();
        // A sheet is a window of its own, so a picture of the editor's window wouldn't contain it.
        // On a real display the whole screen is taken instead.
        if (QGuiApplication::platformName() != u"offscreen") {
            host.window.screen()->grabWindow(0).save(
                QDir(qEnvironmentVariable("PELORIN_GRAB")).filePath("close-sheet" + scheme + ".png"));
        } else {
            QPixmap shot = host.window.grab();
            QPainter painter(&shot);
            QDialog *sheet = host.sheets->current();
            // Both positions are in screen coordinates, and their difference is the place in the
            // picture. A sheet at 540,300 over a window at 100,100 is drawn at 440,200.
            painter.drawPixmap(sheet->geometry().topLeft() - host.window.geometry().topLeft(), sheet->grab());
            // The painter has to let go of the picture before it is saved.
            painter.end();
            shot.save(QDir(qEnvironmentVariable("PELORIN_GRAB")).filePath("close-sheet" + scheme + ".png"));
        }
        Test::answerSheet(host.sheets->current(), QStringLiteral("Cancel"));
        // Brings back the deleted step, so the pictures that follow show the full fixture.
        model.undoStack()->undo();
        model.setShowIssues(true);
        QTRY_VERIFY(host.view->issuesPopover());
        viewGrab(*host.view->issuesPopover(), QStringLiteral("issues") + scheme);
        model.setShowIssues(false);
        model.setTab(WFEditorTab::History);
        QTRY_VERIFY(!host.view->findChild<WFHistoryPane *>()->model().versions().isEmpty());
        host.view->findChild<WFHistoryPane *>()->model().setSelection(3);
        Test::handlePosted();
        viewGrab(host.window, QStringLiteral("history") + scheme);
        model.setTab(WFEditorTab::Schedule);
        QTRY_VERIFY(host.view->findChild<WorkflowScheduleEditor *>()
            && host.view->findChild<WorkflowScheduleEditor *>()->model().loaded());
        Test::handlePosted();
        viewGrab(host.window, QStringLiteral("schedule") + scheme);
        model.setTab(WFEditorTab::Settings);
        viewGrab(host.window, QStringLiteral("settings") + scheme);
        model.setTab(WFEditorTab::Inputs);
        viewGrab(host.window, QStringLiteral("inputs") + scheme);
        model.setTab(WFEditorTab::JSON);
        viewGrab(host.window, QStringLiteral("json") + scheme);
        // This page belongs to no host. It is declared after the host whose library, runner link
        // and sheets it uses, so it is destroyed before them.
        WorkflowSchedulesView schedules(host.f.library, host.f.runner.link(), {}, *host.sheets);
        schedules.resize(1000, 500);
        schedules.show();
        QCoro::waitFor(schedules.model().reload());
        Test::handlePosted();
        viewGrab(schedules, QStringLiteral("schedules") + scheme);
    }
    Theme::apply(false);
}

// The standalone Schedules page says a list it couldn't read, with Retry, over the schedules read
// before; never "No Schedules · 0 enabled". Ctrl+R presses its Refresh.
void tst_WorkflowEditorView::theSchedulesPageSaysAFailedReadAndReloads()
{
    // The order of these locals matters. The presenter is a child of the window but lives on the
    // stack; being declared later it is destroyed first and leaves its parent, so the window
    // doesn't try to delete it.
    Test::EditorFixture f;
    QWidget window;
    SheetPresenter sheets(&window);
    const QString unreadable = u"The runner's reply couldn't be read."_s;
    // A reply with status 200 in which the schedules are an object instead of a list, so the
    // request succeeds and the reading fails.
    f.runner.server.route("GET", "/api/workflow-schedules", FakeResponse::json(R"({"schedules":{}})"));
    WorkflowSchedulesView view(f.library, f.runner.link(), {}, sheets);
    view.resize(1000, 500);
    view.show();
    QTRY_VERIFY(view.model().error());
    QCOMPARE(*view.model().error(), unreadable);
    QTRY_VERIFY(view.errorBanner()->isVisible());
    QCOMPARE(view.errorBanner()->message(), unreadable);
    // The line for an empty list must stay hidden: after a failed read it isn't known whether
    // there are schedules.
    QVERIFY(!view.emptyLine()->isVisible());
    QVERIFY(view.subtitle().isEmpty());
    // The widget that the reload key would press for this page is its own Refresh button.
    QCOMPARE(RefreshButton::keyTarget(&view), view.refreshButton());

    // Retry reads it again.
    f.runner.server.route("GET", "/api/workflow-schedules",
        FakeResponse::json(R"({"schedules":[{"workflowId":"demo","cronExpr":"0 9 * * *","enabled":true}]})"));
    // The server answers properly by now, so Retry must both fill the list and take the error
    // away.
    view.errorBanner()->retryButton()->click();
    QTRY_COMPARE(view.model().rows().size(), 1);
    QVERIFY(!view.model().error());
    QTRY_VERIFY(!view.errorBanner()->isVisible());
    QCOMPARE(view.subtitle(), u"1 enabled"_s);

    // A 500 is said over the list read before, which stays; Refresh reads again.
    f.runner.server.route("GET", "/api/workflow-schedules", FakeResponse::json(R"({"error":"boom"})", 500));
    // Taken before the press, to show that Refresh sent a new request.
    const qsizetype before = f.runner.server.requestCount();
    view.refreshButton()->click();
    // The error was cleared by the good read, so an error now can come only from this one.
    QTRY_VERIFY(view.model().error());
    QVERIFY(f.runner.server.requestCount() > before);
    QCOMPARE(*view.model().error(), u"boom"_s);
    QTRY_VERIFY(view.errorBanner()->isVisible());
    // The row read before is still there under the banner, and the subtitle goes on counting it.
    QCOMPARE(view.model().rows().size(), 1);
    QCOMPARE(view.subtitle(), u"1 enabled"_s);
    QVERIFY(!view.emptyLine()->isVisible());
}

// The schedule is the runner's, apart from the document: a cron typed and not saved is an edit that
// another tab and every way out ask about; Discard puts back what was read.
void tst_WorkflowEditorView::anUnsavedScheduleAsksBeforeItGoes()
{
    // The guard stands for the application's question about unsaved edits. It is declared after
    // the host, so it goes first, while the window it watches still exists.
    ViewHost host(viewFixture);
    EditGuard guard;
    guard.addPlace(EditGuard::Place::Page, &host.window);
    WorkflowEditorModel &model = host.view->model();
    model.setTab(WFEditorTab::Schedule);
    WorkflowScheduleEditor *schedule = nullptr;
    QTRY_VERIFY((schedule = host.view->findChild<WorkflowScheduleEditor *>()) && schedule->model().loaded());
    // Loading the schedule isn't an edit, so the guard starts with nothing to ask about.
    QVERIFY(guard.edited(EditGuard::Scope::everything()).isEmpty());
    QLineEdit *cron = nullptr;
    for (QLineEdit *field : schedule->findChildren<QLineEdit *>())
        if (field->text() == u"0 9 * * 1-5")
            cron = field;
    QVERIFY(cron);
    // With all of it selected, typing replaces the old text instead of adding to it.
    cron->selectAll();
    QTest::keyClicks(cron, QStringLiteral("30 17 * * 5"));
    QCOMPARE(schedule->model().cron(), QStringLiteral("30 17 * * 5"));
    QCOMPARE(guard.edited(EditGuard::Scope::everything()).size(), 1);
    // Read again (the runner came back): what was typed stays, still an edit.
    QCoro::waitFor(schedule->model().load());
    // The reload brings the stored schedule again but must not write over a field with an unsaved
    // edit.
    QCOMPARE(cron->text(), QStringLiteral("30 17 * * 5"));
    QCOMPARE(guard.edited(EditGuard::Scope::everything()).size(), 1);

    // Another tab asks; Cancel keeps the tab and the text.
    auto *tabs = host.view->findChild<SegmentedControl *>();
    QVERIFY(tabs);
    // Raises the signal that choosing a tab would send. It carries the position in the list of
    // tabs, not the value of the enum.
    Q_EMIT tabs->activated(int(WFEditorTabs::all().indexOf(WFEditorTab::Steps)));
    QMessageBox *question = nullptr;
    // Looks for the question among the window's own children and not through the host's sheets.
    QTRY_VERIFY((question = host.window.findChild<QMessageBox *>()));
    QCOMPARE(question->text(), QStringLiteral("Discard unsaved changes?"));
    for (QAbstractButton *button : question->buttons())
        if (button->text() == u"Cancel")
            button->click();
    // A dismissed box may be hidden for a while before it is deleted, so either state counts as
    // gone.
    QTRY_VERIFY(
        !host.window.findChild<QMessageBox *>() || !host.window.findChild<QMessageBox *>()->isVisible());
    QCOMPARE(model.tab(), WFEditorTab::Schedule);
    QCOMPARE(cron->text(), QStringLiteral("30 17 * * 5"));

    // Leaving asks too; Discard lets the tab's form go back to what was read.
    bool left = false;
    // Returns false because there is something to ask first; the function passed in runs later,
    // once the answer allows leaving.
    QVERIFY(!guard.leave(EditGuard::Scope::within(&host.window), [&] { left = true; }));
    QTRY_VERIFY((question = host.window.findChild<QMessageBox *>()) && question->isVisible());
    for (QAbstractButton *button : question->buttons())
        if (button->text() == u"Discard Changes")
            button->click();
    QTRY_VERIFY(left);
    // Discarding puts the stored cron back into the form, so the guard has no edit left to report.
    QCOMPARE(schedule->model().cron(), QStringLiteral("0 9 * * 1-5"));
    QVERIFY(guard.edited(EditGuard::Scope::everything()).isEmpty());
}

// The include below it is needed because the class with Q_OBJECT is defined in a source file: the
// generated meta-object code has to be compiled where the class is visible.
PELORIN_TEST(tst_WorkflowEditorView)
#include "tst_WorkflowEditorView.moc"
