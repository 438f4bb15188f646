/*
 * Drives the workflows page in a real window, over a fake server and workflow files, and checks
 * what its pane, model and sheets show, save or send. A test builds its own Window, writes files
 * and canned replies, then calls show(), which creates the view and waits for the first load.
 * Helpers that reach the view, its model or its pane work only after that call. Input goes in as
 * clicks, typed keys, emitted signals or direct model calls; results that arrive through the event
 * loop are awaited with the QTRY macros. The last test compares no pictures but writes
 * screenshots, and only when an environment variable names a folder.
 */
#include "PageFixture.h"
#include "PageWidths.h"
#include "PostedEvents.h"
#include "Shared/Log.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/Theme.h"
#include "WorkflowsPage/WFTagSheet.h"
#include "WorkflowsPage/WorkflowGenerateSheet.h"
#include "WorkflowsPage/WorkflowTemplatesView.h"
#include "WorkflowsPage/WorkflowsLibraryPane.h"
#include "WorkflowsPage/WorkflowsTableView.h"
#include "WorkflowsPage/WorkflowsView.h"
#include <QPlainTextEdit>

#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/SheetPresenter.h"
#include "Workflows/WFInputsSheet.h"
#include "Workflows/WFTagViews.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Pelorin;
using Test::FakeResponse;

namespace {

// A window with the page in it, on screen, its first load done.
struct Window
{
    // Declaration order matters here: members are destroyed in reverse, so the presenter goes
    // before the window it points to, and the host the view was built on outlives the window and
    // the view inside it.
    Test::PageFixture host;
    QWidget window;
    SheetPresenter sheets { &window };
    // Owned by the window through its layout. Null until show(), and the accessors below
    // dereference it without a check.
    WorkflowsView *view = nullptr;
    QStringList saved; // proposed names the save panel saw
    std::optional<QString> savePath;

    // These two projects are the default for a test; putLibrary() refers to them by p1 and p2. A
    // test may replace them before show(), as the long-name test does.
    Window() { host.projects(R"({"projects":[{"id":"p1","name":"Ops"},{"id":"p2","name":"Growth"}]})"); }
    bool show()
    {
        view = new WorkflowsView(host, sheets, {}, &window);
        view->setPanels([](QWidget *) { return QStringList(); },
            [this](QWidget *, const QString &proposed) {
                saved.append(proposed);
                return savePath;
            });
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        window.resize(1300, 800);
        window.show();
        // Gives false if the library has not reached Loaded before qWaitFor's default timeout,
        // which is why callers wrap show() in QVERIFY: going on would check a half-loaded page.
        return QTest::qWaitFor(
            [&] { return model().library().state().kind == WorkflowLibrary::LoadState::Kind::Loaded; });
    }
    WorkflowsPageModel &model() { return view->model(); }
    WorkflowsLibraryPane &pane() { return *view->pane(); }
    // Ids of the workflows left after filtering, in the model's order, so a comparison checks the
    // sorting as well as the filter.
    QStringList rows()
    {
        QStringList out;
        for (const WorkflowItem &item : model().visible())
            out.append(item.id);
        return out;
    }
    // Matches the whole chip text and gives null when there is none. Callers dereference the
    // result, so a wrong label crashes the test instead of failing a check.
    WFTagChip *chip(const QString &label)
    {
        for (WFTagChip *chip : pane().chips()) {
            if (chip->text() == label)
                return chip;
        }
        return nullptr;
    }
    // Separators become "---", so a single list comparison covers the entries, their order and
    // their grouping.
    QStringList menuTexts(QMenu *menu)
    {
        QStringList out;
        for (QAction *action : menu->actions())
            out.append(action->isSeparator() ? QStringLiteral("---") : action->text());
        return out;
    }
    // The text must match exactly, including the ellipsis character and any invisible isolate
    // marks around a name; otherwise the result is null.
    QAction *action(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
};

// Three workflows that differ in what the filters look at: alpha is in p1 with four tags and a
// description, beta has one tag and no project, gamma is in p2 with an input and no tags. Expected
// rows, chip counts and menu entries in several tests follow from this set, so a change here has
// to be carried through them.
void putLibrary()
{
    // The second argument is a run of JSON members without the enclosing braces.
    Test::putWorkflow(
        "alpha", R"("tags":["daily","ops","web","extra"],"projectId":"p1","description":"Checks the site")");
    Test::putWorkflow("beta", R"("tags":["daily"])");
    Test::putWorkflow("gamma", R"("projectId":"p2","inputs":[{"name":"email"}])");
}

} // namespace

// Qt Test runs the private slots in the order they are declared. In the tests below, files are
// written after the Window exists and before show(), so that the first load finds them.
class tst_WorkflowsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the default locale, so text formatted through it does not vary with the machine
        // that runs the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Only the presence of the variable counts; set to an empty value, it still turns the dark
        // theme on.
        if (qEnvironmentVariableIsSet("WORKFLOWS_SNAPSHOT_DARK"))
            Theme::apply(true);
    }

    void filterBarNarrowsTheTable()
    {
        Window w;
        putLibrary();
        QVERIFY(w.show());
        QCOMPARE(w.rows(), (QStringList { "alpha", "beta", "gamma" }));
        QCOMPARE(w.pane().subtitle()->text(), QStringLiteral("3 workflows · 0 running"));

        // step: the picker lists both fixed entries, a separator and the projects
        QComboBox *picker = w.pane().projectPicker();
        // Two fixed entries, a separator and two projects make five. The separator takes an index
        // of its own, so the positions are 0 for the unfiltered list, 1 for No Project, 3 for Ops
        // and 4 for Growth.
        QCOMPARE(picker->count(), 5);
        QCOMPARE(picker->itemText(3), QStringLiteral("Ops"));
        picker->setCurrentIndex(3);
        // Qt emits activated only when a user picks an entry, not on setCurrentIndex(), so the
        // test has to emit it to set the filter.
        Q_EMIT picker->activated(3);
        QCOMPARE(w.rows(), QStringList { "alpha" });
        // step: the project menu offers rename and delete for a known project
        w.pane().projectMenuButton()->menu()->aboutToShow();
        QCOMPARE(w.menuTexts(w.pane().projectMenuButton()->menu()),
            (QStringList { QStringLiteral("New Project\u2026"),
                QStringLiteral("Rename \u201c\u2068Ops\u2069\u201d\u2026"),
                QStringLiteral("Delete \u201c\u2068Ops\u2069\u201d\u2026") }));
        Q_EMIT picker->activated(1); // No Project
        QCOMPARE(w.rows(), QStringList { "beta" });
        // The signal is not emitted a second time here, so the entries have to follow the change
        // of filter without it.
        QCOMPARE(w.menuTexts(w.pane().projectMenuButton()->menu()),
            QStringList { QStringLiteral("New Project\u2026") });
        Q_EMIT picker->activated(0);

        // step: chips: All tags then the library's tags; a click filters, a second clears
        QCOMPARE(w.pane().chips().size(), 5);
        QVERIFY(w.chip("All tags")->isChipSelected());
        QTest::mouseClick(w.chip("daily"), Qt::LeftButton);
        QCOMPARE(w.rows(), (QStringList { "alpha", "beta" }));
        QVERIFY(w.chip("daily")->isChipSelected());
        QTest::mouseClick(w.chip("daily"), Qt::LeftButton);
        QVERIFY(!w.model().tagFilter());
        QVERIFY(w.chip("All tags")->isChipSelected());

        // step: search
        QTest::keyClicks(w.pane().searchField(), "CHECKS");
        QCOMPARE(w.rows(), QStringList { "alpha" });
        // keyClicks adds to what the field already holds, so the search text is now "CHECKSzzz".
        QTest::keyClicks(w.pane().searchField(), "zzz");
        QCOMPARE(w.rows(), QStringList {});
        QCOMPARE(w.pane().overlay()->showing(), LoadingOverlay::Showing::Empty);
        // The title tells a filter that matches nothing from a library that is empty; the latter
        // reads "No Workflows".
        QCOMPARE(w.pane().emptyTitle(), QStringLiteral("No Matches"));
        w.pane().searchField()->clear();
        QCOMPARE(w.pane().overlay()->showing(), LoadingOverlay::Showing::Nothing);
    }

    // A 300-character name without a space, as a workflow's name, description, tag, input and
    // project: the list ends each in an ellipsis inside the window, at both window sizes.
    void longNamesKeepThePageInsideItsWindow()
    {
        const QByteArray word(300, 'W');
        Window w;
        // Replaces the projects set by the Window constructor, and has to come before show() for
        // the first load to pick it up.
        w.host.projects("{\"projects\":[{\"id\":\"p1\",\"name\":\"" + word + "\"}]}");
        Test::putLibraryFile(QStringLiteral("long.json"),
            "{\"id\":\"long\",\"name\":\"" + word + "\",\"description\":\"" + word + "\",\"tags\":[\"" + word
                + "\"],\"inputs\":[{\"name\":\"" + word + "\"}],\"projectId\":\"p1\",\"steps\":[]}");
        QVERIFY(w.show());
        QCOMPARE(w.rows(), QStringList { "long" });
        // The All tags chip and the one long tag.
        QTRY_COMPARE(w.pane().chips().size(), 2);
        // An empty string means that everything fits; otherwise the text becomes the failure
        // message.
        const QString wide = Test::tooWideAtEitherSize(w.window);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // Beside the sidebar in the smallest window the page is about 660 wide: the toolbar's buttons
    // and the search prompt keep their widths (on a row of their own) and stay inside the page.
    void headerKeepsItsControlsWholeWhenNarrow()
    {
        Window w;
        putLibrary();
        QVERIFY(w.show());
        for (const int width : { 1300, 660 }) {
            w.window.resize(width, 600);
            // A resize leaves layout work in the event queue. Measuring before it is handled could
            // give the widths of the previous size.
            QCoreApplication::processEvents();
            QLineEdit *search = w.pane().searchField();
            // Measured in the field's own font, so the limit moves with the platform's font
            // instead of being a fixed width.
            QVERIFY2(
                search->width() >= search->fontMetrics().horizontalAdvance(search->placeholderText()) + 24,
                qPrintable(QString::number(search->width())));
            // The list type is spelled out because the two pointers have different types and the
            // loop could not deduce a common one.
            for (QWidget *control : std::initializer_list<QWidget *> { w.pane().newButton(), search }) {
                QVERIFY(control->width() >= control->minimumSizeHint().width());
                // Maps the control's right edge into window coordinates. In the 660 pass, a
                // control at x 500 that is 150 wide ends at 650 and passes; at x 520 it would end
                // at 670 and fail.
                QVERIFY(control->mapTo(&w.window, QPoint(control->width(), 0)).x() <= width);
            }
        }
    }

    // A message takes precedence over the load warning: while it is set the warning strip is
    // hidden, and closing it uncovers a warning that still holds.
    void stripsShowTheMessageOrTheWarning()
    {
        Window w;
        Test::putWorkflow("alpha");
        w.host.library("{}");
        // The registry request fails while alpha exists as a file, so the page has something to
        // list and something to warn about.
        w.host.server().route(
            "GET", "/api/workflow-definitions", FakeResponse::json(R"({"error":"down"})", 500));
        // as every page's reload banner, it is written to the log
        const auto logged = [] {
            return std::ranges::count_if(Log::recentEntries(), [](const Log::Entry &entry) {
                return entry.message.startsWith(
                    u"Error shown on WorkflowsLibraryPane.cpp: Showing library files only — ");
            });
        };
        // The log may already hold such entries, so the test compares the growth and not the
        // total.
        const auto before = logged();
        QVERIFY(w.show());
        // step: a failed registry with files shows the warning strip
        QTRY_VERIFY(w.pane().warningStrip()->isVisible());
        QVERIFY(
            w.pane().warningStrip()->message().startsWith(QStringLiteral("Showing library files only — ")));
        // Exactly one more: the banner is logged when it appears, not again for each refresh.
        QCOMPARE(logged(), before + 1);
        // step: a message hides it; closing the message brings it back
        w.model().setMessage(PageMessage { ShownText::ours(QStringLiteral("Done.")), false });
        QVERIFY(w.pane().messageStrip()->isVisible());
        QVERIFY(!w.pane().warningStrip()->isVisible());
        // Goes through the strip's own close button, because the click has to clear the message in
        // the model and not just hide the strip.
        w.pane().messageStrip()->findChild<QToolButton *>()->click();
        QVERIFY(!w.model().message());
        QVERIFY(w.pane().warningStrip()->isVisible());
        // step: the banner, singular, and Not Now
        w.model().setTauriFound(1);
        QVERIFY(w.pane().banner()->isVisible());
        QCOMPARE(w.pane().banner()->label()->text(),
            QStringLiteral("Found 1 workflow from the old Pelorin desktop app."));
        for (QPushButton *button : w.pane().banner()->findChildren<QPushButton *>()) {
            if (button->text() == "Not Now")
                button->click();
        }
        QVERIFY(!w.pane().banner()->isVisible());
        // A new count after Not Now must not bring the banner back.
        w.model().setTauriFound(3);
        QVERIFY(!w.pane().banner()->isVisible());
    }

    void emptyLibraryOffersThreeWaysIn()
    {
        Window w;
        QVERIFY(w.show());
        QCOMPARE(w.pane().overlay()->showing(), LoadingOverlay::Showing::Empty);
        QCOMPARE(w.pane().emptyTitle(), QStringLiteral("No Workflows"));
        // With no workflows at all there is nothing to export; a filled library enables the
        // button.
        QVERIFY(!w.pane().exportButton()->isEnabled());
        for (QPushButton *button : w.pane().overlay()->findChildren<QPushButton *>()) {
            if (button->text() == "Browse Templates")
                button->click();
        }
        QCOMPARE(w.model().path().routes().size(), 1);
        QCOMPARE(w.model().path().top().value<WorkflowRoute>(), WorkflowRoute::templates());
    }

    void rowMenusPerKindAndCount()
    {
        Window w;
        putLibrary();
        // Known to the server only, without a file, which is the case that loses the file actions
        // below.
        w.host.library(R"({"definitions":[{"workflowId":"reg","name":"Registry only"}]})");
        QVERIFY(w.show());
        WorkflowsTableView *table = w.pane().table();
        const int alpha = w.model().table().rowOf("alpha");
        QMenu *one = table->rowMenu(alpha);
        QCOMPARE(w.menuTexts(one),
            (QStringList { "Run", "Edit", "Duplicate", "---", QStringLiteral("Edit Tags\u2026"),
                "Move to Project", QStringLiteral("Schedule\u2026"), "---", "Show Runs", "Analytics", "---",
                QStringLiteral("Export\u2026"), "Copy JSON", "Copy Workflow ID", "Show in Folder", "---",
                QStringLiteral("Move to Trash\u2026") }));
        // Asking for the menu of an unselected row also selects that row.
        QCOMPARE(w.model().selection(), QSet<QString> { "alpha" });
        QCOMPARE(w.menuTexts(w.action(one, "Move to Project")->menu()),
            (QStringList { "No Project", "Ops", "Growth" }));
        // step: a registry-only workflow has no file actions
        QMenu *registry = table->rowMenu(w.model().table().rowOf("reg"));
        // The list ends at the id entry, so Show in Folder and Move to Trash, which follow it in
        // alpha's menu, are absent.
        QCOMPARE(w.menuTexts(registry).last(), QStringLiteral("Copy Workflow ID"));
        // step: several, one without a file
        w.model().setSelection({ "beta", "reg" });
        // Row beta is part of the selection, so its menu covers both workflows. The counts differ
        // because both can be exported but only beta has a file to move to the trash.
        QMenu *several = table->rowMenu(w.model().table().rowOf("beta"));
        QCOMPARE(w.menuTexts(several),
            (QStringList { QStringLiteral("Export 2 Workflows\u2026"), "Move to Project", "---",
                QStringLiteral("Move 1 to Trash\u2026") }));
        // step: trash asks with the one file-backed workflow
        w.action(several, QStringLiteral("Move 1 to Trash\u2026"))->trigger();
        QCOMPARE(w.model().confirmTrash().size(), 1);
        QTRY_VERIFY(qobject_cast<QMessageBox *>(w.sheets.current()));
        QCOMPARE(qobject_cast<QMessageBox *>(w.sheets.current())->text(),
            QStringLiteral("Move \u201c\u2068beta\u2069\u201d to the Trash?"));
        // step: Analytics pushes its route; Edit Tags opens the sheet
        w.action(one, "Analytics")->trigger();
        QCOMPARE(w.model().path().top().value<WorkflowRoute>(),
            WorkflowRoute::analytics("alpha", Outside(QStringLiteral("alpha"))));
        QCOMPARE(w.view->stack()->depth(), 1);
    }

    void theRunButtonAsksForInputsThenRuns()
    {
        Window w;
        putLibrary();
        // Both runs in this test get this same reply; the id r7 in it is what the pushed route is
        // checked against.
        w.host.server().route("POST", "/api/runs", FakeResponse::json(R"({"runId":"r7"})"));
        QVERIFY(w.show());
        WorkflowsTableView *table = w.pane().table();
        const int gamma = w.model().table().rowOf("gamma");
        const QRect cell = table->visualRect(w.model().table().index(gamma, WorkflowTableModel::RunColumn));
        // visualRect() answers in viewport coordinates, so the click has to go to the viewport and
        // not to the table.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_VERIFY(qobject_cast<WFInputsSheet *>(w.sheets.current()));
        // Opening the sheet must not start the run; the request waits for its Run button.
        QCOMPARE(w.host.count("POST", "/api/runs"), 0);
        auto *sheet = qobject_cast<WFInputsSheet *>(w.sheets.current());
        QTest::keyClicks(qobject_cast<QLineEdit *>(sheet->control(0)), "a@b.c");
        sheet->runButton()->click();
        QTRY_COMPARE(w.host.count("POST", "/api/runs"), 1);
        // Compared as parsed JSON, so spacing in the request body does not matter.
        QCOMPARE(
            Test::json(w.host.last("POST", "/api/runs")->body)["inputs"], Test::json(R"({"email":"a@b.c"})"));
        QTRY_COMPARE(w.model().path().top().value<WorkflowRoute>(), WorkflowRoute::run("r7"));
        QVERIFY(!w.model().inputsFor());
        // step: a workflow without inputs starts at once
        const int beta = w.model().table().rowOf("beta");
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
            table->visualRect(w.model().table().index(beta, WorkflowTableModel::RunColumn)).center());
        // The count goes from one to two without a sheet being filled in, because beta declares no
        // inputs.
        QTRY_COMPARE(w.host.count("POST", "/api/runs"), 2);
    }

    void tagSheetSavesTheEditedList()
    {
        Window w;
        putLibrary();
        QVERIFY(w.show());
        w.model().setTagEditing(*w.model().library().item("beta"));
        QTRY_VERIFY(qobject_cast<WFTagSheet *>(w.sheets.current()));
        auto *sheet = qobject_cast<WFTagSheet *>(w.sheets.current());
        QCOMPARE(sheet->editor()->tags(), QStringList { "daily" });
        QTest::keyClicks(sheet->editor()->field(), "nightly");
        QTest::keyClick(sheet->editor()->field(), Qt::Key_Return);
        QCOMPARE(sheet->editor()->tags(), (QStringList { "daily", "nightly" }));
        // Return adds the typed tag and must not also close the sheet.
        QVERIFY(sheet->isVisible());
        // Text typed but not entered with Return is left out on Save: the stored list below has
        // daily and nightly only.
        QTest::keyClicks(sheet->editor()->field(), "unsubmitted");
        sheet->saveButton()->click();
        // Looks the item up afresh on each try, since the library may take up the saved tags only
        // after the click has returned.
        QTRY_COMPARE(w.model().library().item("beta")->tags,
            (QList<Outside> { Outside(QStringLiteral("daily")), Outside(QStringLiteral("nightly")) }));
        QVERIFY(!w.model().tagEditing());
    }

    // A stored project name too long to edit opens as its start, read-only, and stays whole.
    void renameSheetKeepsALongStoredNameWhole()
    {
        Window w;
        putLibrary();
        QVERIFY(w.show());
        // One letter plus 1,048,576 more, 1,048,577 characters in all.
        const QString name = QStringLiteral("P") + QString(1 << 20, u'p');
        w.model().renameProject({ RowId::given(QStringLiteral("p1")), Outside(name), std::nullopt });
        QTRY_VERIFY(w.sheets.current());
        auto *field = w.sheets.current()->findChild<QLineEdit *>();
        QVERIFY(field);
        QVERIFY(field->isReadOnly());
        QVERIFY2(field->text().size() < 2'000, qPrintable(QString::number(field->text().size())));
        // The shortened text is for display only. If it flowed back into the model, saving would
        // cut the stored name.
        QCOMPARE(w.model().projectName(), name);
    }

    void toolbarExportsTheSelectionElseTheList()
    {
        Window w;
        putLibrary();
        QVERIFY(w.show());
        QVERIFY(w.pane().exportButton()->isEnabled());
        QCOMPARE(w.pane().exportButton()->toolTip(), QStringLiteral("Export the listed workflows as a ZIP"));
        // A selection changes what the button exports, and its tooltip has to say so.
        w.model().setSelection({ "gamma" });
        QCOMPARE(
            w.pane().exportButton()->toolTip(), QStringLiteral("Export the selected workflows as a ZIP"));
        // The search hides gamma but leaves it selected. The export still takes gamma, as the
        // proposed name gamma.zip shows, and not the listed alpha.
        w.pane().searchField()->setText("alpha");
        QDir folder(w.host.config.path());
        w.savePath = folder.filePath("out.zip");
        w.pane().exportButton()->click();
        QTRY_VERIFY(w.model().message().has_value());
        QCOMPARE(w.saved, QStringList { "gamma.zip" });
        // The message names the file alone, without its folder.
        QCOMPARE(w.model().message()->text, QStringLiteral("Exported 1 workflow to \u2068out.zip\u2069."));
        QVERIFY(QFileInfo::exists(*w.savePath));
        // step: nothing listed, nothing selected: the export's own failure, no panel
        w.model().setSelection({});
        w.pane().searchField()->setText("no such workflow");
        w.pane().exportButton()->click();
        // Waits for the warning flag because the first export also left a message, so the mere
        // presence of one would not show that this export had failed.
        QTRY_VERIFY(w.model().message()->warning);
        QCOMPARE(w.model().message()->text,
            QStringLiteral("Export failed: \u2068None of the selected workflows has a stored definition to "
                           "export.\u2069"));
        // Still the single name from the first export: the failure comes before the save panel is
        // asked.
        QCOMPARE(w.saved.size(), 1);
        // step: New Workflow's click and its first entry push a new editor
        w.pane().newButton()->click();
        QCOMPARE(w.model().path().routes().size(), 1);
        // The menu entry pushes a second editor on top of the one the click opened, hence two
        // routes.
        w.pane().newButton()->menu()->actions().first()->trigger();
        QCOMPARE(w.model().path().routes().size(), 2);
        QVERIFY(w.model().path().top().value<WorkflowRoute>().seed.isNew);
    }

    void snapshot()
    {
        const QByteArray folder = qgetenv("WORKFLOWS_SNAPSHOT_DIR");
        // qgetenv gives an empty value both for an unset and for an empty variable, so either one
        // skips the test.
        if (folder.isEmpty())
            QSKIP("WORKFLOWS_SNAPSHOT_DIR names no folder");
        Window w;
        const QStringList names { "Nightly backup", "Daily report", "Deploy staging", "Login smoke test",
            "Invoice export", "Flow 2", "Flow 10", "flow 3", "Screenshot news", "Summarize TODOs" };
        for (int i = 0; i < 30; ++i) {
            // The number is padded to two digits, so 4 gives wf_04. The schedules and the
            // selection further down name workflows by these ids.
            const QString id = QStringLiteral("wf_%1").arg(i, 2, 10, QChar(u'0'));
            // Names repeat every ten, so from 10 on the index is added to keep them distinct. The
            // remainders below then decide the other members: 17 is named "flow 3 17" and gets the
            // web tags with the description, project p1 and two inputs.
            QByteArray members = "\"name\":\"" + names.at(i % names.size()).toUtf8()
                + (i >= 10 ? " " + QByteArray::number(i) : QByteArray()) + "\"";
            if (i % 3 == 0)
                members += R"(,"tags":["daily","ops"])";
            if (i % 4 == 1)
                members += R"(,"tags":["web","smoke","qa","release"],"description":"Runs against staging")";
            if (i % 5 == 2)
                members += R"(,"projectId":"p1")";
            if (i % 7 == 3)
                members += R"(,"inputs":[{"name":"email"},{"name":"env"}])";
            QByteArray body
                = "{\"id\":\"" + id.toUtf8() + "\"," + members + ",\"steps\":[{\"type\":\"wait\"}]}";
            Test::putLibraryFile(id + ".json", body);
        }
        w.host.library(
            R"({"definitions":[{"workflowId":"reg_1","name":"Registry import","description":"Known to the runner only"}]})");
        w.host.server().route("GET", "/api/workflow-schedules",
            FakeResponse::json(
                R"({"schedules":[{"workflowId":"wf_01","cronExpr":"0 9 * * *","enabled":true},{"workflowId":"wf_04","cronExpr":"0 9 * * *","enabled":false}]})"));
        QVERIFY(w.show());
        w.model().setTauriFound(4);
        w.model().setMessage(PageMessage { OutsideText::sentence(QStringLiteral("Duplicated \u201c%1\u201d."),
                                               Outside(QStringLiteral("Daily report"))),
            false });
        w.model().setSelection({ "wf_05" });
        // Lets the posted updates from the model calls above take effect before the picture is
        // taken.
        Test::handlePosted();
        const QDir out(QString::fromLocal8Bit(folder));
        // Dark and light runs write different file names, so both sets fit in one folder.
        const QString suffix = Theme::isDark() ? QStringLiteral("-dark.png") : QStringLiteral(".png");
        w.window.grab().save(out.filePath("workflows" + suffix));

        w.host.server().route("GET", "/api/workflow-templates", FakeResponse::json(R"({"templates":[
            {"id":"t1","name":"Daily report","description":"Collects the runs of yesterday and mails a summary to the team","category":"Reports","tags":["mail","daily"],"stepCount":4,"hasSchedule":true},
            {"id":"t2","name":"Login smoke test","description":"Signs in to a web app and checks the dashboard","category":"Testing","tags":["smoke","web","qa","login","auth","extra"],"stepCount":6,"inputCount":2},
            {"id":"t3","name":"Screenshot a page","description":"Opens a page in the browser and saves a screenshot","category":"Browser","stepCount":2},
            {"id":"t4","name":"Summarize TODOs","description":"Runs Claude Code over a repository","category":"AI","tags":["claude"],"stepCount":3,"inputCount":1},
            {"id":"t5","name":"Backup folder","category":"Ops","stepCount":5}]})"));
        w.model().openTemplates();
        // The templates view may not exist yet on the first tries; the left side of the condition
        // keeps cards() from being called on null.
        QTRY_VERIFY(w.view->findChild<WorkflowTemplatesView *>()
            && !w.view->findChild<WorkflowTemplatesView *>()->cards().isEmpty());
        Test::handlePosted();
        w.window.grab().save(out.filePath("templates" + suffix));
        w.model().path().popToRoot();

        w.host.server().route("POST", "/api/workflows/generate",
            FakeResponse::json(R"({"hasDangerousSteps":true,"workflow":{"name":"Summarize TODOs","steps":[
            {"type":"shell","command":"cd ~/code/app"},{"type":"ifCondition","condition":"true","requiresReview":true,"thenSteps":[{"type":"wait","ms":500},{"type":"screenshot"}]},
            {"type":"claudeCode","prompt":"summarize TODOs","requiresReview":true}]}})"));
        w.model().setGenerating(true);
        QTRY_VERIFY(qobject_cast<WorkflowGenerateSheet *>(w.sheets.current()));
        auto *sheet = qobject_cast<WorkflowGenerateSheet *>(w.sheets.current());
        sheet->promptEditor()->setPlainText("Every morning, run claude -p to summarize TODOs in ~/code/app");
        sheet->generateButton()->click();
        // The reply comes in through the event loop, so the sheet has no result right after the
        // click.
        QTRY_VERIFY(sheet->model().result().has_value());
        Test::handlePosted();
        sheet->grab().save(out.filePath("generate" + suffix));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the full definition.
PELORIN_TEST(tst_WorkflowsView)
#include "tst_WorkflowsView.moc"
