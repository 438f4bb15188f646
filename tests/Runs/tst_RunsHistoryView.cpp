/*
 * Works the runs page as a user would, clicking and selecting in real widgets, and then checks the
 * model's query and path as well as what the widgets show. ViewFixture lays the page over the
 * model of RunsFixture and supplies plain labels as detail pages. Its open() starts the runner and
 * builds the page, so it comes before any use of view. Replies come through the event loop, so a
 * test waits for the load before it reads rows.
 */
#include "PageWidths.h"
#include "PostedEvents.h"
#include "Runs/RunsBoard.h"
#include "Runs/RunsHistoryView.h"
#include "Runs/RunsKanbanBoard.h"
#include "Runs/RunsTableView.h"
#include "RunsFixture.h"
#include "Shared/Log.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <memory>

using namespace Pelorin;
using Test::FakeRequest;
using Test::FakeResponse;
using Test::runsReply;

namespace {

// A page over the fixture's model, with detail pages that name what they show.
struct ViewFixture : Test::RunsFixture
{
    // Members of this struct are destroyed before those of its base, so the page goes before the
    // model it was built on.
    std::unique_ptr<RunsHistoryView> view;
    // One entry for each detail page made, in order: the run's id, then ":embedded" for the split
    // pane or ":page" for a page of its own.
    QStringList detailsMade;

    bool open(Test::FakeServer::Handler runs = {})
    {
        if (!start(std::move(runs)))
            return false;
        RunsPageFactories factories;
        // A label takes the place of a real detail page. Its object name lets a test find it in
        // the pane, and its text tells which run it was made for.
        factories.runDetail = [this](const QString &id, bool embedded) {
            detailsMade.append(id + (embedded ? ":embedded" : ":page"));
            auto *label = new QLabel(QStringLiteral("Run ") + id);
            label->setObjectName(QStringLiteral("detail"));
            return label;
        };
        view = std::make_unique<RunsHistoryView>(*model, factories);
        view->resize(1200, 700);
        view->show();
        // Waits for the window to be exposed but goes on either way, so a platform that never
        // reports it doesn't fail the tests.
        return QTest::qWaitForWindowExposed(view.get()) || true;
    }

    // Saves the page under $RUNS_SHOTS, light and dark, when that is set (for looking at it).
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("RUNS_SHOTS");
        if (dir.isEmpty())
            return;
        for (const bool dark : { false, true }) {
            Theme::apply(dark);
            // Posted events are handled between the change of theme and the picture, so the
            // picture doesn't miss what they update.
            Test::handlePosted();
            view->grab().save(dir + u'/' + name + (dark ? u"-dark.png" : u"-light.png"));
        }
        // Ends in the light theme, so the checks after a picture don't depend on whether one was
        // taken.
        Theme::apply(false);
    }
};

QByteArray showcaseReply()
{
    // Six runs with six different statuses, one of them the runner's own word timed_out. r5 has no
    // times and no steps, and r2 has no current step. The total of 126 over 3 pages is more than
    // the rows sent, which keeps the pager's numbers apart from the row count.
    return R"({"runs":[
 {"id":"r1","workflowId":"w1","workflowName":"Nightly checkout","status":"running","startedAt":"2026-01-01T11:58:00Z","totalSteps":5,"currentStepIndex":2},
 {"id":"r2","workflowId":"w2","workflowName":"Build, test","status":"completed","startedAt":"2026-01-01T10:00:00Z","completedAt":"2026-01-01T10:01:05Z","totalSteps":4,"dryRun":true},
 {"id":"r3","workflowId":"w1","workflowName":"Nightly checkout","status":"failed","startedAt":"2026-01-01T09:00:00Z","completedAt":"2026-01-01T09:00:12Z","totalSteps":5,"currentStepIndex":3,"error":"Element #login not found","resumedFromCheckpoint":2},
 {"id":"r4","workflowId":"w3","workflowName":"Export invoices","status":"stopped","startedAt":"2025-12-31T18:00:00Z","completedAt":"2025-12-31T18:03:00Z","totalSteps":2,"currentStepIndex":1},
 {"id":"r5","workflowId":"w4","workflowName":"Sign-up smoke","status":"pending","totalSteps":0},
 {"id":"r6","workflowId":"w2","workflowName":"Build, test","status":"timed_out","startedAt":"2025-12-30T08:00:00Z","completedAt":"2025-12-30T08:10:00Z","totalSteps":6,"currentStepIndex":6,"error":"Timed out after 600 s"}
 ],"pagination":{"total":126,"totalPages":3}})";
}

} // namespace

class tst_RunsHistoryView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableModelIsConsistent();
    void aStatusOfTheRunnersOwnIsItsCellsStart();
    void showsRowsPagerAndSubtitle();
    void emptyStatesOverTheTable();
    void aFailedRefreshOverRowsIsALoggedBanner();
    void workflowsThatCouldntBeListedAreSaid_data();
    void workflowsThatCouldntBeListedAreSaid();
    void headClicksSortOnTheRunner();
    void splitShowsDetailOfOneSelectedRun();
    void boardColumnsByStatus();
    void emptyBoardColumnKeepsItsHeaderAtTheTop();
    void doubleClickOpensTheRun();
    void longNamesKeepThePageInsideItsWindow_data();
    void longNamesKeepThePageInsideItsWindow();
};

void tst_RunsHistoryView::tableModelIsConsistent()
{
    ViewFixture f;
    QVERIFY(f.start([](const FakeRequest &) { return FakeResponse::json(showcaseReply()); }));
    // Set up before the load, so the tester follows each change the model signals from the first
    // rows on and reports a broken one as a test failure.
    QAbstractItemModelTester tester(
        &f.model->table(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    f.model->start();
    QTRY_VERIFY(f.loaded());
    // Completing step 3 makes 4 the current step, and both the text and the progress value of the
    // cell must follow without a reload.
    f.push(R"({"type":"step_completed","runId":"r1","stepIndex":3})");
    QTRY_COMPARE(f.model->runs().at(0).currentStepIndex, 4);
    const RunsTableModel &table = f.model->table();
    QCOMPARE(table.index(0, RunsTableModel::Steps).data().toString(), "4/5");
    QCOMPARE(
        table.index(0, RunsTableModel::Steps).data(RunsTableModel::ProgressRole).toPointF(), QPointF(4, 5));
    // Lets a second pass for the rows still running, so their duration updates are also seen by
    // the tester.
    f.clock.advance(1000);
    f.model->reload();
    QTRY_COMPARE(f.runRequests().size(), 2);
    // The reply still says step 2, and a reload takes the runner's word over what the events had
    // set.
    QTRY_COMPARE(table.index(0, RunsTableModel::Steps).data().toString(), "2/5");
    // A completed run has no progress to draw, so the role gives an invalid value, not a full one.
    QVERIFY(!table.index(1, RunsTableModel::Steps).data(RunsTableModel::ProgressRole).isValid());
    // From 10:00:00 to 10:01:05 is 65 seconds.
    QCOMPARE(table.index(1, RunsTableModel::Duration).data().toString(), "1m 5s");
    QCOMPARE(table.index(4, RunsTableModel::Started).data().toString(), "—");
    QCOMPARE(table.index(4, RunsTableModel::Duration).data().toString(), "—");
}

// A status of the runner's own is the cell's bounded words, where a megabyte one went whole to the
// view; the badge still reads the whole status.
void tst_RunsHistoryView::aStatusOfTheRunnersOwnIsItsCellsStart()
{
    // The table model needs only a source for the current time, so it can be tested without a
    // runner or a page.
    RunsTableModel table([] { return QDateTime::currentDateTimeUtc(); });
    WorkflowRun run;
    run.id = Outside(QStringLiteral("r"));
    // 1 << 20 makes 1,048,576 characters.
    run.status = Outside(QString(1 << 20, u's'));
    table.setRuns({ run });
    const QModelIndex cell = table.index(0, RunsTableModel::Status);
    const QString shown = cell.data().toString();
    // One character beyond the limit is allowed for.
    QVERIFY2(shown.size() <= OutsideText::rowLimit + 1, qPrintable(QString::number(shown.size())));
    QVERIFY(shown.startsWith(u"sss"));
    QCOMPARE(cell.data(RunsTableModel::StatusRole).toString(), run.status);
}

void tst_RunsHistoryView::showsRowsPagerAndSubtitle()
{
    ViewFixture f;
    QVERIFY(f.open([](const FakeRequest &) { return FakeResponse::json(showcaseReply()); }));
    QTRY_VERIFY(f.loaded());
    QCOMPARE(f.view->table()->model()->rowCount(), 6);
    QCOMPARE(f.view->subtitleLabel()->text(), "126 runs · 2 running");
    // The range follows the page size and the total, so it reads 1–50 although the reply held six
    // rows.
    QCOMPARE(f.view->rangeLabel()->text(), "1–50 of 126");
    QCOMPARE(f.view->pageLabel()->text(), "Page 1 of 3");
    QVERIFY(!f.view->previousButton()->isEnabled());
    QVERIFY(f.view->nextButton()->isEnabled());
    QVERIFY(!f.view->compareButton()->isVisible());
    QVERIFY(!f.view->clearFiltersButton()->isVisible());
    QVERIFY(f.view->overlay()->isHidden());
    // The search prompt, the view segments and the count read whole, also in the page of the
    // smallest window (about 660 beside the sidebar), where the controls take a row of their own.
    for (const int width : { 1040, 740, 660 }) {
        f.view->resize(width, 700);
        // A resize only asks for a new layout; the widths below are right once the events have
        // been handled.
        QCoreApplication::processEvents();
        QLineEdit *search = f.view->searchField();
        QVERIFY2(search->width() >= search->fontMetrics().horizontalAdvance(search->placeholderText()) + 48,
            qPrintable(QString::number(search->width())));
        QVERIFY2(f.view->modePicker()->width() >= f.view->modePicker()->sizeHint().width(),
            qPrintable(QString::number(f.view->modePicker()->width())));
        QLabel *count = f.view->subtitleLabel();
        QVERIFY(count->width() >= count->fontMetrics().horizontalAdvance(count->text()));
        SegmentedControl *mode = f.view->modePicker();
        // A widget can have its full width and still stick out, so its right edge is also compared
        // with the window's, in the window's coordinates.
        QVERIFY(mode->mapTo(mode->window(), QPoint(mode->width(), 0)).x() <= mode->window()->width());
    }
    f.view->resize(1200, 700);

    f.view->table()->selectRow(0);
    // Shift with the arrow key extends the selection by a row, which makes the two runs that a
    // comparison needs.
    QTest::keyClick(f.view->table(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(f.model->selection(), (QSet<QString> { "r1", "r2" }));
    QCOMPARE(f.view->selectedLabel()->text(), "2 selected");
    QVERIFY(f.view->compareButton()->isEnabled());
    f.model->setMessage(RunsMessage { OutsideText::sentence(QStringLiteral("Couldn't resume: %1"),
                                          Outside(QStringLiteral("runner said no"))),
        true });
    f.shot("table");
    QTest::mouseClick(f.view->compareButton(), Qt::LeftButton);
    QCOMPARE(f.model->path().routes(), QVariantList { RunsRoute::compare({ "r1", "r2" }).toVariant() });

    // The comparison lies over the list, so it is closed before the list's own buttons are clicked
    // again.
    f.model->path().popToRoot();
    QTest::mouseClick(f.view->nextButton(), Qt::LeftButton);
    QCOMPARE(f.model->query().page, 2);
    f.view->statusPicker()->setCurrentIndex(3);
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex(), so the signal
    // is sent by hand for the page to take the choice.
    Q_EMIT f.view->statusPicker()->activated(3);
    QCOMPARE(f.model->query().status, WFRunStatusFilter::Failed);
    // Next had moved to page 2, and the new filter goes back to the first.
    QCOMPARE(f.model->query().page, 1);
    QVERIFY(f.view->clearFiltersButton()->isVisible());
    f.view->datesBox()->setChecked(true);
    QVERIFY(f.view->fromEdit()->isVisible());
    QVERIFY(f.model->query().from);
    QTest::mouseClick(f.view->clearFiltersButton(), Qt::LeftButton);
    // Clearing works both ways: the model's query is reset, and the box and date fields on the
    // page follow.
    QVERIFY(!f.view->datesBox()->isChecked());
    QVERIFY(!f.view->fromEdit()->isVisible());
    QCOMPARE(f.model->query(), RunsQuery {});
}

// A refresh that fails with the runs on screen keeps them under the page's reload banner, which
// the log records as every banner's, and whose Retry loads again; the good load takes it away.
void tst_RunsHistoryView::aFailedRefreshOverRowsIsALoggedBanner()
{
    ViewFixture f;
    // The flag is shared and atomic: the handler keeps its own hold on it and can read it while
    // the test changes it.
    auto failing = std::make_shared<std::atomic_bool>(false);
    QVERIFY(f.open([failing](const FakeRequest &) {
        return *failing ? FakeResponse::json(R"({"error":"database is locked"})", 503)
                        : FakeResponse::json(showcaseReply());
    }));
    QTRY_VERIFY(f.loaded());
    // Counts only the lines for this page and this error. The log may already hold some, so the
    // test compares with the count taken before.
    const auto logged = [] {
        qsizetype lines = 0;
        for (const Log::Entry &entry : Log::recentEntries())
            lines += entry.message.startsWith(u"Error shown on RunsHistoryView.cpp: Couldn't refresh: ")
                && entry.message.contains(u"database is locked");
        return lines;
    };
    const qsizetype before = logged();
    *failing = true;
    f.model->reload();
    QTRY_VERIFY(f.view->reloadError()->isVisible());
    QVERIFY(f.view->reloadError()->message().contains(u"database is locked"));
    // The banner already tells of the failure, so the message line must not say it a second time.
    QVERIFY(f.view->messageLine()->isHidden());
    QCOMPARE(f.model->runs().size(), 6);
    QCOMPARE(logged(), before + 1);
    *failing = false;
    // Counted just before the click, so that Retry is seen to send one request for runs.
    const qsizetype requests = f.runRequests().size();
    QTest::mouseClick(f.view->reloadError()->retryButton(), Qt::LeftButton);
    QTRY_COMPARE(f.runRequests().size(), requests + 1);
    QTRY_VERIFY(f.view->reloadError()->isHidden());
    // One failure makes one line in the log, and recovering from it adds none.
    QCOMPARE(logged(), before + 1);
}

// Three ways to get no list: an error status, JSON that isn't an object, and an object without
// definitions. Each must be told of, not taken for a runner without workflows.
void tst_RunsHistoryView::workflowsThatCouldntBeListedAreSaid_data()
{
    QTest::addColumn<FakeResponse>("reply");
    QTest::newRow("server error") << FakeResponse::json(R"({"error":"boom"})", 500);
    QTest::newRow("a bare string") << FakeResponse::json(R"("walk")");
    QTest::newRow("no list") << FakeResponse::json("{}");
}

// The workflow filter's choices that couldn't be listed are said over the runs, which still load,
// and the banner's Retry asks for them again.
void tst_RunsHistoryView::workflowsThatCouldntBeListedAreSaid()
{
    QFETCH(FakeResponse, reply);
    ViewFixture f;
    QVERIFY(f.open([](const FakeRequest &) { return FakeResponse::json(showcaseReply()); }));
    QTRY_VERIFY(f.loaded());
    // The route changes after the first load, so the reload below is what meets the bad reply.
    f.runner.server.route("GET", "/api/workflow-definitions", reply);
    f.model->reload();
    QTRY_VERIFY(f.view->reloadError()->isVisible());
    QVERIFY2(f.view->reloadError()->message().startsWith(u"Couldn't load the workflows to filter by: "),
        qPrintable(f.view->reloadError()->message()));
    QTRY_VERIFY(f.loaded());
    QCOMPARE(f.model->runs().size(), 6);
    QVERIFY(f.view->reloadError()->isVisible()); // the runs loading again doesn't end it
    // The good reply has to be in place before Retry is clicked, as the click asks for the list
    // again.
    f.runner.server.route("GET", "/api/workflow-definitions",
        FakeResponse::json(R"({"definitions":[{"workflowId":"w","workflowName":"Nightly"}]})"));
    QTest::mouseClick(f.view->reloadError()->retryButton(), Qt::LeftButton);
    QTRY_COMPARE(f.model->workflows().size(), 1);
    QTRY_VERIFY(f.view->reloadError()->isHidden());
}

void tst_RunsHistoryView::emptyStatesOverTheTable()
{
    ViewFixture f;
    QVERIFY(f.open([](const FakeRequest &request) {
        // Only the Stopped filter fails; other requests get an empty list. One handler thus leads
        // to both empty views and to the failure.
        if (request.queryValue("status") == "stopped")
            return FakeResponse::json(R"({"error":"database is locked"})", 503);
        return FakeResponse::json(runsReply({}, 0, 0));
    }));
    QTRY_VERIFY(f.loaded());
    QCOMPARE(f.view->overlay()->showing(), LoadingOverlay::Showing::Empty);
    QVERIFY(f.view->overlay()->findChild<QLabel *>()); // the empty view is built
    // Labels that are hidden don't count, since the overlay can hold them without the user seeing
    // them.
    const auto visibleTexts = [&f] {
        QStringList texts;
        for (QLabel *label : f.view->overlay()->findChildren<QLabel *>()) {
            if (label->isVisible())
                texts.append(label->text());
        }
        return texts;
    };
    QVERIFY(visibleTexts().contains("No Runs Yet"));
    QCOMPARE(f.view->rangeLabel()->text(), "0–0 of 0");
    QCOMPARE(f.view->pageLabel()->text(), "Page 1 of 1");
    QVERIFY(!f.view->previousButton()->isEnabled() && !f.view->nextButton()->isEnabled());
    // A filter changes the wording: no runs at all and no runs that match are told apart.
    f.model->setStatusFilter(WFRunStatusFilter::Completed);
    QTRY_VERIFY(visibleTexts().contains("No Matching Runs"));
    f.model->setStatusFilter(WFRunStatusFilter::Stopped);
    // With no rows to keep on screen, the failure takes the whole overlay, and the message line
    // stays hidden so that it isn't told twice.
    QTRY_COMPARE(f.view->overlay()->showing(), LoadingOverlay::Showing::Failure);
    QVERIFY(f.view->overlay()->failureMessage().contains("database is locked"));
    QVERIFY(f.view->messageLine()->isHidden());
    f.shot("failed");
    const qsizetype before = f.runRequests().size();
    QTest::mouseClick(f.view->overlay()->tryAgainButton(), Qt::LeftButton);
    QTRY_COMPARE(f.runRequests().size(), before + 1);
}

void tst_RunsHistoryView::headClicksSortOnTheRunner()
{
    ViewFixture f;
    QVERIFY(f.open([](const FakeRequest &) { return FakeResponse::json(showcaseReply()); }));
    QTRY_VERIFY(f.loaded());
    QHeaderView *header = f.view->table()->horizontalHeader();
    // Clicks 20 pixels into the section and halfway down, away from the edge where a press would
    // resize the column.
    const auto clickHead = [header](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 20, header->height() / 2));
    };
    clickHead(RunsTableModel::Workflow);
    QCOMPARE(f.model->query().sortBy, "workflowName");
    QVERIFY(f.model->query().ascending);
    // A second click on the same head turns the order round.
    clickHead(RunsTableModel::Workflow);
    QVERIFY(!f.model->query().ascending);
    // Duration can't be sorted by. Qt's header moves its arrow on a click by itself, so the arrow
    // must be back on Workflow, the column the runs are still sorted by.
    clickHead(RunsTableModel::Duration);
    QCOMPARE(f.model->query().sortBy, "workflowName");
    QCOMPARE(header->sortIndicatorSection(), int(RunsTableModel::Workflow));
    clickHead(RunsTableModel::Status);
    QCOMPARE(f.model->query().sortBy, "status");
    // Sorting is left to the runner, which gets the column in a new request. The table must not
    // sort the rows it holds, as they are only one page of the list.
    QTRY_VERIFY(f.runRequests().last().contains("sortBy=status"));
    // Rows stay in the runner's order.
    QCOMPARE(f.view->table()->model()->index(0, 0).data(RunsTableModel::IdRole).toString(), "r1");
}

void tst_RunsHistoryView::splitShowsDetailOfOneSelectedRun()
{
    ViewFixture f;
    QVERIFY(f.open([](const FakeRequest &) { return FakeResponse::json(showcaseReply()); }));
    QTRY_VERIFY(f.loaded());
    // The picker's buttons are found by position: 0 is the table and 1 the split view.
    QTest::mouseClick(f.view->modePicker()->findChildren<QAbstractButton *>().at(1), Qt::LeftButton);
    QCOMPARE(f.model->mode(), RunsViewMode::Split);
    QVERIFY(f.view->detailPane()->isVisible());
    // No label in the pane reads as an empty text, which is how the test sees that no run is
    // shown.
    const auto detailText = [&f] {
        auto *label = f.view->detailPane()->findChild<QLabel *>(QStringLiteral("detail"));
        return label ? label->text() : QString();
    };
    QCOMPARE(detailText(), QString());
    f.view->table()->selectRow(2);
    QTRY_COMPARE(detailText(), "Run r3");
    QCOMPARE(f.detailsMade, QStringList { "r3:embedded" });
    f.shot("split");
    // Extending the selection to two rows empties the pane, as it shows a run only when that run
    // alone is selected.
    QTest::keyClick(f.view->table(), Qt::Key_Down, Qt::ShiftModifier);
    QTRY_COMPARE(detailText(), QString());
    QTableView *table = f.view->table();
    // A plain click drops the other rows from the selection, so row 3, which is r4, is left alone
    // and shown.
    QTest::mouseClick(
        table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(3, 1)).center());
    QTRY_COMPARE(detailText(), "Run r4");
    QTest::mouseClick(f.view->modePicker()->findChildren<QAbstractButton *>().at(0), Qt::LeftButton);
    QVERIFY(!f.view->detailPane()->isVisible());
}

void tst_RunsHistoryView::boardColumnsByStatus()
{
    ViewFixture f;
    f.saveTo = std::nullopt;
    QVERIFY(f.open([](const FakeRequest &) { return FakeResponse::json(showcaseReply()); }));
    QTRY_VERIFY(f.loaded());
    f.model->setMode(RunsViewMode::Kanban);
    QVERIFY(f.view->board()->isVisible());
    const auto &columns = f.view->board()->columns();
    QCOMPARE(columns.size(), 4);
    QStringList counts;
    for (const auto &column : columns)
        counts.append(column.count->text());
    // Pending goes with running, and the runner's own timed_out goes with failed. That makes r1
    // and r5, then r2, then r3 and r6, then r4.
    QCOMPARE(counts, (QStringList { "2", "1", "2", "1" }));
    // Stop is offered for the running r1 and left out for r3, which has already failed.
    QCOMPARE(f.view->board()->cardMenu("r1"), (QStringList { "Open Run", "Stop Run", "Copy Run ID" }));
    QCOMPARE(f.view->board()->cardMenu("r3"), (QStringList { "Open Run", "Copy Run ID" }));
    f.shot("board");
    QListView *running = columns.at(0).list;
    // The second card of the first column is r5, the pending run. On the board a single click is
    // enough to open it.
    QTest::mouseClick(
        running->viewport(), Qt::LeftButton, {}, running->visualRect(running->model()->index(1, 0)).center());
    QCOMPARE(f.model->path().routes(), QVariantList { RunsRoute::run("r5").toVariant() });
}

void tst_RunsHistoryView::emptyBoardColumnKeepsItsHeaderAtTheTop()
{
    ViewFixture f;
    // A single running run fills the first column and leaves the others empty, so a full and an
    // empty column can be compared.
    QVERIFY(f.open([](const FakeRequest &) { return FakeResponse::json(Test::runsReply({ "a:running" })); }));
    QTRY_VERIFY(f.loaded());
    f.model->setMode(RunsViewMode::Kanban);
    QVERIFY(f.view->board()->isVisible());
    const auto &columns = f.view->board()->columns();
    QCoreApplication::processEvents();
    // Gives the top of a column's count in the board's coordinates, since positions within each
    // column can't be compared with one another.
    const auto headerTop
        = [&](int column) { return columns.at(column).count->mapTo(f.view->board(), QPoint()).y(); };
    QVERIFY(columns.at(1).none->isVisible());
    QCOMPARE(headerTop(1), headerTop(0)); // not halfway down the empty column
    // The note for an empty column belongs right under its header, so it must start within 60
    // pixels of it.
    QVERIFY(columns.at(1).none->mapTo(f.view->board(), QPoint()).y() < headerTop(1) + 60);
}

void tst_RunsHistoryView::doubleClickOpensTheRun()
{
    ViewFixture f;
    QVERIFY(f.open([](const FakeRequest &) { return FakeResponse::json(showcaseReply()); }));
    QTRY_VERIFY(f.loaded());
    QTableView *table = f.view->table();
    const QPoint at = table->visualRect(table->model()->index(1, 1)).center();
    // A double click begins with a single one, so that is sent first. Exactly one page may come of
    // the two, which the path and detailsMade both show.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(f.model->path().routes(), QVariantList { RunsRoute::run("r2").toVariant() });
    // The depth counts the pages over the list, so it is 1 with the run open and 0 after going
    // back.
    QCOMPARE(f.view->stack()->depth(), 1);
    QCOMPARE(f.detailsMade, QStringList { "r2:page" });
    // The way back is the tool button found first on the opened page.
    auto *back = f.view->stack()->page(0)->findChild<QToolButton *>();
    QVERIFY(back);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(f.view->stack()->depth(), 0);
}

void tst_RunsHistoryView::longNamesKeepThePageInsideItsWindow_data()
{
    // The mode travels as an int and is turned back into the enum in the test.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("analytics");
    QTest::newRow("table") << int(RunsViewMode::Table) << false;
    QTest::newRow("split") << int(RunsViewMode::Split) << false;
    QTest::newRow("a workflow's analytics") << int(RunsViewMode::Table) << true;
}

// A 300-character word as a run's workflow name and error and as a listed workflow's name: each
// way of showing the runs, and a workflow's analytics pushed over them, stay inside the window.
void tst_RunsHistoryView::longNamesKeepThePageInsideItsWindow()
{
    QFETCH(int, mode);
    QFETCH(bool, analytics);
    // One word without a space gives a label nowhere to wrap, so the layout itself has to keep it
    // inside.
    const QByteArray word(300, 'W');
    ViewFixture f;
    f.saveTo = std::nullopt;
    QVERIFY(f.open([word](const FakeRequest &) {
        return FakeResponse::json(R"({"runs":[{"id":"r1","workflowId":"w1","workflowName":")" + word
            + R"(","status":"failed","startedAt":"2026-01-01T09:00:00Z","completedAt":"2026-01-01T09:00:12Z",)"
              R"("totalSteps":5,"currentStepIndex":3,"error":")"
            + word + R"("}],"pagination":{"total":1,"totalPages":1}})");
    }));
    f.runner.server.route("GET", "/api/workflow-definitions",
        FakeResponse::json(R"({"definitions":[{"workflowId":"w1","workflowName":")" + word + R"("}]})"));
    QTRY_VERIFY(f.loaded());
    f.model->setMode(RunsViewMode(mode));
    // The analytics page is pushed over the list with the long word as its title, so the names in
    // both are measured.
    if (analytics)
        f.model->path().push(
            RunsRoute::analytics(QStringLiteral("w1"), Outside(QString::fromLatin1(word))).toVariant());
    // The text says what is too wide and is empty when everything fits, so a failing run prints
    // the cause.
    const QString wide = Test::tooWideAtEitherSize(*f.view);
    QVERIFY2(wide.isEmpty(), qPrintable(wide));
}

PELORIN_TEST(tst_RunsHistoryView)
#include "tst_RunsHistoryView.moc"
