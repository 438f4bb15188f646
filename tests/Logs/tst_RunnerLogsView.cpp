/*
 * Drives the runner's log table, its models and the page around them against a LogsFixture, with
 * no real runner behind it. A test first sets the fixture's replies, then calls makeReady(), then
 * builds the model or the view, since loading can begin as soon as the view exists. Results arrive
 * through the event loop, so the first check after a load is a QTRY_ macro that waits, and plain
 * checks follow once that state is reached. The fixture also records the requests, which lets
 * tests count page loads and read what was sent. The first test works on the models alone; the
 * others show a RunnerLogsView and act on its widgets.
 */
#include "AlertScript.h"
#include "Logs/AgentLogDetail.h"
#include "Logs/AgentLogTableModel.h"
#include "Logs/RunnerLogsView.h"
#include "LogsFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "TextContrast.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/TableColumns.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

// Ids are read row by row through the table model, so one list comparison checks both which
// entries are present and how they are sorted.
QStringList shownIds(const AgentLogTableModel &rows)
{
    QStringList ids;
    for (int row = 0; row < rows.rowCount(); ++row)
        ids.append(rows.entry(row).id.key());
    return ids;
}

// Five entries: levels and sources mixed, one without a date, c and d at the same minute.
const QByteArray logsMixed = R"({"logs":[
  {"id":"a","level":"info","source":"beta","message":"one","createdAt":"2026-01-01T10:00:00Z"},
  {"id":"b","level":"error","source":"agent","message":"two","createdAt":"2026-01-01T11:00:00Z","meta":{"k":1}},
  {"id":"u","level":"warn","source":"Cmd","message":"undated"},
  {"id":"c","level":"error","source":"beta","message":"three","createdAt":"2026-01-01T09:00:00Z"},
  {"id":"d","level":"fatal","source":"agent","message":"four","createdAt":"2026-01-01T09:00:00Z","sessionId":"s9"}
],"total":5})";

// A separator becomes a null string, so QString() in an expected list marks where the divider must
// stand.
QStringList menuTitles(QMenu *menu)
{
    QStringList titles;
    for (QAction *action : menu->actions())
        titles.append(action->isSeparator() ? QString() : action->text());
    return titles;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase() before the tests,
// and a slot ending in _data supplies the rows for its namesake. Each test builds its own fixture,
// so no replies or recorded requests carry over between them.
class tst_RunnerLogsView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected texts are in English, so the default locale is pinned before any widget or
    // model exists; otherwise the machine's own settings could change how numbers and dates are
    // written.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void theTableSortsOnKeysAndFollowsChanges()
    {
        LogsFixture f;
        // The same five entries answer any page request, whatever filter or offset it carries.
        f.page = [](const FakeRequest &) { return logsMixed; };
        f.makeReady();
        RunnerLogsModel model(*f.model);
        AgentLogTableModel rows(model);
        // The tester follows the model's signals for as long as it lives and reports a broken
        // insert, removal or reset as a test failure. It is attached before start() so that the
        // first load is watched too.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.start();
        QTRY_COMPARE(rows.rowCount(), 5);
        // Newest first; equal times keep the stored order; the undated entry last.
        QCOMPARE(shownIds(rows), (QStringList { u"b"_s, u"a"_s, u"c"_s, u"d"_s, u"u"_s }));
        // Turning the direction round does not turn ties round: c and d share 09:00 and still come
        // in stored order. The undated u moves from last to first.
        rows.sort(AgentLogTableModel::Time, Qt::AscendingOrder);
        QCOMPARE(shownIds(rows), (QStringList { u"u"_s, u"c"_s, u"d"_s, u"a"_s, u"b"_s }));
        // Levels go by rank, not by alphabet: error (b, c), warn (u), info (a), and then fatal
        // (d), which would come second in an alphabetical list.
        rows.sort(AgentLogTableModel::Level, Qt::AscendingOrder);
        QCOMPARE(shownIds(rows), (QStringList { u"b"_s, u"c"_s, u"u"_s, u"a"_s, u"d"_s }));
        // Sources compare with case counted: the capital C of "Cmd" ranks below the small letters,
        // so descending gives beta (a, c), agent (b, d), Cmd (u). Ignoring case would put u first.
        rows.sort(AgentLogTableModel::Source, Qt::DescendingOrder);
        QCOMPARE(shownIds(rows), (QStringList { u"a"_s, u"c"_s, u"b"_s, u"d"_s, u"u"_s }));
        rows.sort(AgentLogTableModel::Message, Qt::AscendingOrder); // does not sort
        // The request leaves the earlier sort in force, and the places of the pushed entries below
        // depend on it.
        QCOMPARE(rows.sortColumn(), int(AgentLogTableModel::Source));
        QVERIFY(rows.isConsistent());

        // Events go to their sorted places; a delete takes its row out.
        f.pushEvent(R"({"type":"agent_log","log":{"id":"e","source":"beta"}})");
        f.pushEvent(R"({"type":"agent_log","log":{"id":"f","source":"Cmd"}})");
        QTRY_COMPARE(rows.rowCount(), 7);
        // The new beta entry e lands ahead of a and c, and the new Cmd entry f ahead of u: among
        // equal sources, a pushed entry stands before those already loaded.
        QCOMPARE(shownIds(rows), (QStringList { u"e"_s, u"a"_s, u"c"_s, u"b"_s, u"d"_s, u"f"_s, u"u"_s }));
        QVERIFY(rows.isConsistent());
        // One id came with the page and the other by event, so both kinds are deleted. waitFor()
        // runs the event loop until the coroutine ends, and the rows must be gone by then, hence
        // the plain comparison after it.
        QCoro::waitFor(model.deleteEntries(model.picked({ u"c"_s, u"f"_s })));
        QCOMPARE(shownIds(rows), (QStringList { u"e"_s, u"a"_s, u"b"_s, u"d"_s, u"u"_s }));
        QVERIFY(rows.isConsistent());

        // A batch spread over more places than inserting row by row is worth: reset, same order.
        f.page = [](const FakeRequest &) {
            // Builds m0 to m149, each with a source of its own (s0 to s149), with a comma before
            // all but the first.
            QByteArray many = "[";
            for (int i = 0; i < 150; ++i)
                many += QByteArray(i ? "," : "") + "{\"id\":\"m" + QByteArray::number(i) + "\",\"source\":\"s"
                    + QByteArray::number(i) + "\"}";
            return LogsFixture::reply(many + "]", 150);
        };
        QCoro::waitFor(model.refreshHead());
        // The five entries left after the delete are not in this reply and still count: 5 + 150 =
        // 155. A refresh of the head adds to what is loaded instead of replacing it.
        QCOMPARE(rows.rowCount(), 155);
        QVERIFY(rows.isConsistent());
    }

    void thePageShowsCountsEmptyStatesAndTheDetail()
    {
        LogsFixture f;
        // Stays in force for the filtered load further down too, until the reply is swapped just
        // before the filters are cleared.
        f.page = [](const FakeRequest &) { return LogsFixture::reply("[]", 0); };
        f.makeReady();
        RunnerLogsView view(*f.model);
        view.resize(1000, 700);
        view.show();
        QTRY_COMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Empty);
        QCOMPARE(view.emptyTitle()->text(), u"No Logs Yet"_s);
        // isHidden() reads the button's own flag, so the result does not depend on whether its
        // parents are on screen.
        QVERIFY(view.clearFiltersButton()->isHidden());
        QVERIFY(!view.clearAction()->isEnabled());
        QCOMPARE(view.clearAction()->text(), u"Clear All Logs…"_s);
        // Striping is off while there are no rows and comes back with them, as checked after the
        // filters are cleared.
        QVERIFY(!view.table()->alternatingRowColors());
        QCOMPARE(view.subtitle()->text(), u"0 entries"_s);

        // A filter with nothing matching offers to clear the filters, which reloads everything.
        view.levelPicker()->setCurrentIndex(view.levelPicker()->findData(u"warn"_s));
        // Setting the index from code does not emit activated(), which a combo box sends only for
        // a user's choice, so the test sends it by hand.
        Q_EMIT view.levelPicker()->activated(view.levelPicker()->currentIndex());
        // One request for the first load and one for the filter. Waiting for the second keeps the
        // title check below from judging the old state.
        QTRY_COMPARE(f.pages().size(), 2);
        QTRY_COMPARE(view.emptyTitle()->text(), u"No Matching Entries"_s);
        // Must be swapped before the click, because the click is what starts the load.
        f.page = [](const FakeRequest &) { return logsMixed; };
        view.clearFiltersButton()->click();
        QTRY_COMPARE(view.table()->model()->rowCount(), 5);
        QCOMPARE(view.model().level(), QString());
        QCOMPARE(view.levelPicker()->currentData().toString(), QString());
        QCOMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Nothing);
        QVERIFY(view.clearAction()->isEnabled());
        // Beside the sidebar of the smallest window: the message takes the room left, no more.
        view.resize(640, 700);
        QHeaderView *columns = view.table()->horizontalHeader();
        // The section widths add up to exactly the viewport's width, so nothing scrolls sideways
        // and no gap is left. The columns may settle only after the resize is handled, hence the
        // wait.
        QTRY_COMPARE(columns->length(), view.table()->viewport()->width());
        QVERIFY(columns->sectionSize(AgentLogTableModel::Message)
            >= readableColumnWidth(view.table(), AgentLogTableModel::Message));
        view.resize(1000, 700);
        QVERIFY(view.table()->alternatingRowColors());
        QCOMPARE(view.subtitle()->text(), u"5 entries"_s);
        QCOMPARE(view.sourcePicker()->count(), 5); // All Sources, a divider, three sources

        // One row: its detail with the metadata; two rows: none.
        view.table()->selectRow(0);
        QTRY_VERIFY(view.detail());
        QCOMPARE(view.detail()->messageLabel()->text(), u"two"_s);
        QVERIFY(view.detail()->metaLabel());
        // Either spacing before the colon passes; the check is that the key and its value are
        // shown.
        QVERIFY(view.detail()->metaLabel()->text().contains(u"\"k\" : 1"_s)
            || view.detail()->metaLabel()->text().contains(u"\"k\": 1"_s));
        saveShot(view, u"logs-detail"_s);
        view.detail()->copyButton()->click();
        // Row 0 of the table is b, the newest, but b is stored second, so its metadata comes from
        // logs()[1].
        QCOMPARE(QGuiApplication::clipboard()->text(),
            u"two\n"_s + AgentLogText::metaText(view.model().logs()[1].meta).wire());
        // Select without Clear adds to the selection, and Rows widens the single index to its
        // whole row, which makes two rows selected.
        view.table()->selectionModel()->select(
            view.table()->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(view.model().selection().size(), 2);
        QVERIFY(!view.detail());

        // Row menus: copy lines in stored order, whatever the table's order.
        QMenu *menu = view.buildMenu({ u"d"_s, u"a"_s, u"nope"_s }, &view);
        // The unknown id "nope" matches no entry and is left out of the count, so three ids give
        // titles for two.
        QCOMPARE(menuTitles(menu), (QStringList { u"Copy 2 Messages"_s, QString(), u"Delete 2 Entries"_s }));
        menu->actions().first()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(),
            u"2026-01-01T10:00:00Z [info] beta: one\n2026-01-01T09:00:00Z [fatal] agent: four"_s);
        menu = view.buildMenu({ u"d"_s }, &view);
        // U+2068 and U+2069 isolate the source's name, so a name written right to left cannot
        // reorder the words and quotes around it.
        QCOMPARE(menuTitles(menu),
            (QStringList { u"Copy Message"_s, u"Show Only “\u2068agent\u2069”"_s, u"Copy Session ID"_s,
                QString(), u"Delete Entry"_s }));
        // Show Only sets the source filter in the model, and both the picker and the title of the
        // clear action must follow it.
        menu->actions()[1]->trigger();
        QCOMPARE(view.model().source(), u"agent"_s);
        QCOMPARE(view.sourcePicker()->currentText(), u"agent"_s);
        QCOMPARE(view.clearAction()->text(), u"Clear “\u2068agent\u2069” Logs…"_s);
        // With no known entry among the ids the menu is still returned, but has no actions.
        QVERIFY(view.buildMenu({ u"nope"_s }, &view)->isEmpty());
    }

    // Over the table at the window's minimum, the empty state's description and a long failure
    // wrap whole: no line loses the top or bottom of its letters.
    // The meta marker after a message reads as braces: its ink stands as tall as the font's
    // capitals, where a smaller one closed up into a "0".
    void theMetaMarkerStandsAsTallAsTheText()
    {
        LogsFixture f;
        f.page = [](const FakeRequest &) {
            return LogsFixture::reply(
                R"([{"id":"m","level":"info","source":"s","message":"x","meta":{"k":1}}])", 1);
        };
        f.makeReady();
        RunnerLogsView view(*f.model);
        view.resize(1000, 400);
        view.show();
        QTRY_COMPARE(view.table()->model()->rowCount(), 1);
        const QModelIndex message = view.table()->model()->index(0, AgentLogTableModel::Message);
        const QRect cell = view.table()->visualRect(message);
        const QImage grab = view.table()->viewport()->grab().toImage().copy(cell);
        // The marker is the rightmost ink of the cell; its rows are those with ink past the text.
        const QColor background = grab.pixelColor(grab.width() - 1, 0);
        // Pixel columns left of this hold the message itself and are skipped; otherwise the ink of
        // the "x" would be measured with the marker's.
        const int textEnd = 6 + view.table()->fontMetrics().horizontalAdvance(u"x"_s) + 2;
        // Starting with top below bottom means that a cell without a marker leaves bottom < top,
        // which the check after the loop catches.
        int top = grab.height();
        int bottom = -1;
        for (int y = 0; y < grab.height(); ++y)
            for (int x = textEnd; x < grab.width(); ++x)
                if (Test::greyDistance(grab.pixelColor(x, y), background) > 40) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        QVERIFY(bottom >= top);
        const int capitals = view.table()->fontMetrics().capHeight();
        // Both end rows count, hence the + 1: ink from row 5 to row 14 is 10 rows tall.
        QVERIFY2(bottom - top + 1 >= capitals,
            qPrintable(QString::number(bottom - top + 1) + u" < " + QString::number(capitals)));
    }

    // Both rows run through the same test body, since the empty state and the failure share one
    // overlay and one rule for wrapping.
    void emptyAndFailureTextsWrapWhole_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("no logs yet") << false;
        QTest::newRow("failed load") << true;
    }
    void emptyAndFailureTextsWrapWhole()
    {
        QFETCH(bool, failing);
        LogsFixture f;
        // The failing status and its text are set before makeReady(), so that the very first load
        // meets them.
        if (failing) {
            f.pageStatus = 503;
            f.pageError = "The logs database is locked by another process; close it or restart the runner, "
                          "then try again. Entries written meanwhile are kept.";
        }
        f.makeReady();
        RunnerLogsView view(*f.model);
        view.resize(760, 600);
        view.show();
        const auto shown = failing ? LoadingOverlay::Showing::Failure : LoadingOverlay::Showing::Empty;
        QTRY_COMPARE(view.overlay()->showing(), shown);
        // Pending layout and resize events are handled first, because the label's height is
        // measured below.
        QCoreApplication::processEvents();
        saveShot(view, failing ? u"logs-failed"_s : u"logs-empty"_s);
        const QString text = failing ? QString::fromUtf8(f.pageError) : u"Agents, commands"_s;
        QLabel *label = nullptr;
        // The label is found by how its text begins, and hidden ones are passed over, so a label
        // kept for another state is not measured by mistake.
        for (QLabel *candidate : view.overlay()->findChildren<QLabel *>())
            if (candidate->isVisible() && candidate->text().startsWith(text))
                label = candidate;
        QVERIFY(label);
        // More than one and a half lines proves at least two: with a line of 16, one line (16)
        // fails against 24 and two lines (32) pass.
        QVERIFY(label->height() > label->fontMetrics().height() * 3 / 2); // wrapped
        // heightForWidth() is the height the wrapped text needs at the label's present width;
        // anything less would cut a line.
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
            qPrintable(u"%1 < %2"_s.arg(label->height()).arg(label->heightForWidth(label->width()))));
    }

    void clearingAsksFirstAndAFailedExportSaysWhy()
    {
        LogsFixture f;
        f.page = [](const FakeRequest &) { return logsMixed; };
        f.makeReady();
        RunnerLogsView view(*f.model);
        view.show();
        QTRY_COMPARE(view.table()->model()->rowCount(), 5);
        view.model().setLevel(u"error"_s);
        // Changing the level loads again. Waiting for that request keeps it from mixing with the
        // clearing below.
        QTRY_COMPARE(f.pages().size(), 2);
        {
            // The script is created before the trigger so that it is there when the alert opens.
            // The block ends its life before the next script, which gives another answer.
            AlertScript cancel(u"Cancel"_s);
            view.clearAction()->trigger();
            QTRY_VERIFY(cancel.answered());
            QCOMPARE(cancel.seen().text, u"Clear all logs?"_s);
            QCOMPARE(cancel.seen().informative, u"Only error entries are deleted."_s);
        }
        // Waits until the model has dropped the question; only then does the absence of a request
        // show that Cancel sent nothing.
        QTRY_VERIFY(!view.model().confirmClear());
        QVERIFY(f.sent("POST", "/api/agent-logs/clear").isEmpty());
        {
            AlertScript clear(u"Clear"_s);
            view.clearAction()->trigger();
            QTRY_VERIFY(clear.answered());
        }
        QTRY_COMPARE(f.sent("POST", "/api/agent-logs/clear").size(), 1);
        // Both sides are parsed, so spacing and key order do not matter. The body carries the
        // level alone, so the clear is limited as the alert said.
        QCOMPARE(JSONValue::parse(f.sent("POST", "/api/agent-logs/clear").first().body),
            JSONValue::parse(R"({"level":"error"})"));

        // An export to a folder that is not there: the alert, titled as designed.
        QTemporaryDir dir;
        // Stands in for the file dialog. The path lies in "gone", a folder never created inside
        // the new temporary one, so the file cannot be opened for writing.
        view.setFileChooser(
            [&](const QString &name) { return std::optional(dir.filePath(u"gone/"_s + name)); });
        AlertScript ok(u"OK"_s);
        view.moreMenu()->actions().first()->trigger();
        QTRY_VERIFY(ok.answered());
        // The heading may come back as the alert's title or, when the title is empty, as its text,
        // since some platforms show no title on a message box.
        QCOMPARE(ok.seen().title.isEmpty() ? ok.seen().text : ok.seen().title, u"Export failed"_s);
        // Once the alert is answered the model's error is cleared, so the same failure is not
        // shown again.
        QTRY_VERIFY(!view.model().actionError().value());
    }

    void reachingTheOldestLoadedRowAsksForMore()
    {
        LogsFixture f;
        f.page = [](const FakeRequest &request) {
            // A request without an offset reads as 0 and gets 500 entries; any other offset gets
            // the remaining 200, for 700 in all.
            const int offset = request.queryValue(u"offset"_s).toInt();
            return LogsFixture::reply(
                LogsFixture::entries(offset ? 200 : 500, offset ? u"o"_s : u"e"_s, offset), 700);
        };
        f.makeReady();
        RunnerLogsView view(*f.model);
        view.resize(900, 500);
        view.show();
        QTRY_COMPARE(view.table()->model()->rowCount(), 500);
        QCOMPARE(view.subtitle()->text(), u"500 of 700 entries"_s);
        QTest::qWait(20); // no page is asked meanwhile
        QCOMPARE(f.pages().size(), 1); // the oldest row is off screen
        view.table()->scrollToBottom();
        QTRY_COMPARE(f.pages().size(), 2);
        // The next page starts at the number of entries already loaded, so none is skipped or
        // fetched twice.
        QCOMPARE(f.pages().last().queryValue(u"offset"_s), u"500"_s);
        QTRY_COMPARE(view.table()->model()->rowCount(), 700);
        // With everything loaded, the "of 700" part goes away.
        QCOMPARE(view.subtitle()->text(), u"700 entries"_s);
        QVERIFY(view.loadingMoreBar()->isHidden());
    }

    // Home and End go to the first and the last row as Page Up and Page Down go a page; rows of
    // new filters start at the top (the newest), not where the old rows were left.
    void theKeysReachEveryRowAndNewFiltersStartAtTheTop()
    {
        LogsFixture f;
        f.page = [](const FakeRequest &request) {
            // The id prefix tells the two loads apart: "w" for the warn filter, "e" for the rest.
            const bool warn = request.queryValue(u"level"_s) == u"warn";
            return LogsFixture::reply(LogsFixture::entries(300, warn ? u"w"_s : u"e"_s), 300);
        };
        f.makeReady();
        RunnerLogsView view(*f.model);
        view.resize(900, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTableView *table = view.table();
        QTRY_COMPARE(table->model()->rowCount(), 300);
        table->setFocus();
        table->selectRow(10);
        // A row counts as shown only when it fits whole. With a viewport 400 high and rows of 24,
        // a row at 380 ends at 404 and does not count; a negative position means it starts above
        // the top.
        const auto rowShown = [&](int row) {
            const int y = table->rowViewportPosition(row);
            return y >= 0 && y + table->rowHeight(row) <= table->viewport()->height();
        };
        QTest::keyClick(table, Qt::Key_End);
        QCOMPARE(table->currentIndex().row(), 299);
        QVERIFY(rowShown(299));
        // Ids count from 1, so row 299 is e300. End also moves the selection: row 10, selected
        // before, is no longer in it.
        QCOMPARE(view.model().selection(), QSet<QString> { u"e300"_s });
        QTest::keyClick(table, Qt::Key_Home);
        QCOMPARE(table->currentIndex().row(), 0);
        QVERIFY(rowShown(0));
        // Shift extends the selection from the first row, where Home left it, to the last, so all
        // 300 are selected.
        QTest::keyClick(table, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(view.model().selection().size(), 300);
        QTest::keyClick(table, Qt::Key_PageUp);
        QVERIFY(table->currentIndex().row() < 299);

        QTest::keyClick(table, Qt::Key_End);
        // Confirms that the table is scrolled down first; without this, the zero expected after
        // the filter change would prove nothing.
        QVERIFY(table->verticalScrollBar()->value() > 0);
        view.levelPicker()->setCurrentIndex(view.levelPicker()->findData(u"warn"_s));
        Q_EMIT view.levelPicker()->activated(view.levelPicker()->currentIndex());
        // Waits for an id that only the filtered reply holds, so the scroll position is read after
        // the new rows have arrived.
        QTRY_COMPARE(view.model().logs().front().id.key(), u"w1"_s);
        QCOMPARE(table->verticalScrollBar()->value(), 0);
        QVERIFY(rowShown(0));
    }

    // The level's badge on a selected row takes the selection's text colour, as the message does,
    // so an INFO badge stays readable on the selection.
    void aSelectedRowsBadgeStandsOutOfTheSelection()
    {
        LogsFixture f;
        f.page = [](const FakeRequest &) { return logsMixed; };
        f.makeReady();
        RunnerLogsView view(*f.model);
        view.resize(900, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTableView *table = view.table();
        QTRY_COMPARE(table->model()->rowCount(), 5);
        const int info = 1; // "a", info
        // Guards the row number: newest first puts b at 0 and a at 1, and a change of order would
        // otherwise measure another badge.
        QCOMPARE(static_cast<AgentLogTableModel *>(table->model())->entry(info).level, u"info"_s);
        table->setFocus();
        table->selectRow(info);
        QCoreApplication::processEvents();
        const QRect cell = table->visualRect(table->model()->index(info, AgentLogTableModel::Level));
        const QImage shot = table->viewport()->grab(cell).toImage();
        // The selection's fill covers most of the cell, so the commonest colour is the background
        // that the badge's text must stand out from.
        const QColor background = Test::commonestColor(shot);
        // Keeps the greatest grey distance found in the cell. One strongly contrasting pixel sets
        // it, so thin, smoothed letters still count.
        int strongest = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                strongest = std::max(strongest, Test::greyDistance(shot.pixelColor(x, y), background));
        QVERIFY2(strongest >= 100, qPrintable(QString::number(strongest)));
    }

    // A long unbroken value (a 3,000-character token, a 20 kB line of metadata) wraps inside the
    // detail pane, anywhere in a word wider than the pane: the pane never scrolls sideways.
    void aLongUnbrokenValueWrapsInTheDetail()
    {
        // Four characters and 2,996 more make the 3,000. Both strings are declared before the
        // fixture, whose page callback holds them by reference, so they outlive it.
        const QString token = u"tok_"_s + QString(2996, u'x');
        const QString line = QString(20000, u'y');
        LogsFixture f;
        f.page = [&](const FakeRequest &) {
            const QList<JSONValue> logs { JSONValue::object({ { u"id"_s, u"t"_s }, { u"level"_s, u"info"_s },
                { u"source"_s, u"agent"_s }, { u"message"_s, QString(u"token " + token + u" ends") },
                { u"meta"_s, JSONValue::object({ { u"line"_s, line } }) } }) };
            return LogsFixture::reply(JSONValue::array(logs).serialize().value_or(QByteArray()), 1);
        };
        f.makeReady();
        RunnerLogsView view(*f.model);
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(view.table()->model()->rowCount(), 1);
        view.table()->selectRow(0);
        QTRY_VERIFY(view.detail());
        // A scroll area keeps its widget inside a viewport, so the area is the grandparent. The
        // cast gives null if that nesting changes, which the next check reports.
        auto *pane = qobject_cast<QScrollArea *>(view.detail()->parentWidget()->parentWidget());
        QVERIFY(pane);
        QTRY_VERIFY(view.detail()->width() > 0);
        QCoreApplication::processEvents();
        // A maximum of 0 leaves the bar no range, so the pane cannot be moved sideways.
        QCOMPARE(pane->horizontalScrollBar()->maximum(), 0);
        QVERIFY(view.detail()->width() <= pane->viewport()->width());
        // The label still holds the exact message, so wrapping must not put break characters into
        // the text.
        QCOMPARE(view.detail()->messageLabel()->text(), QString(u"token " + token + u" ends"));
        const int lineHeight = view.detail()->messageLabel()->fontMetrics().lineSpacing();
        QVERIFY(view.detail()->messageLabel()->height() > 10 * lineHeight); // the token on many lines
        QVERIFY(view.detail()->metaLabel()->text().contains(line));
        QVERIFY(view.detail()->metaLabel()->height() > 50 * lineHeight);
    }

    // A source the runner names with a megabyte: its cell and the detail's header hold its start,
    // made once, where each paint elided the whole.
    void aMegabyteSourceShowsItsStart()
    {
        const QString source(1 << 20, u's');
        LogsFixture f;
        f.page = [&](const FakeRequest &) {
            const QList<JSONValue> logs { JSONValue::object(
                { { u"id"_s, u"t"_s }, { u"source"_s, source }, { u"message"_s, u"hi"_s } }) };
            return LogsFixture::reply(JSONValue::array(logs).serialize().value_or(QByteArray()), 1);
        };
        // The picker's list comes from a reply of its own, apart from the entries, so the long
        // name has to be set here as well.
        f.sources = JSONValue::object({ { u"sources"_s, JSONValue::array({ JSONValue(source) }) } })
                        .serialize()
                        .value_or(QByteArray());
        f.makeReady();
        RunnerLogsView view(*f.model);
        view.resize(900, 600);
        view.show();
        QTRY_COMPARE(view.table()->model()->rowCount(), 1);
        // The picker shows the source's start and filters by the whole of it.
        QTRY_COMPARE(view.sourcePicker()->findData(source), 2);
        // Index 2 follows "All Sources" and the divider. The item's data is the full name, found
        // above, while its text is cut.
        const QString entry = view.sourcePicker()->itemText(2);
        QVERIFY2(entry.startsWith(u"sss") && entry.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(entry.size())));
        const QString cell = view.table()->model()->index(0, AgentLogTableModel::Source).data().toString();
        QVERIFY2(cell.startsWith(u"sss") && cell.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(cell.size())));
        view.table()->selectRow(0);
        QTRY_VERIFY(view.detail());
        // Without this flag the loop would pass even if no label showed the source at all.
        bool headed = false;
        for (const QLabel *label : view.detail()->findChildren<QLabel *>()) {
            if (!label->text().startsWith(u"sss"))
                continue;
            headed = true;
            // The detail's header is held to shownLimit, while the cell and the picker are held to
            // rowLimit.
            QVERIFY2(label->text().size() <= OutsideText::shownLimit + 1,
                qPrintable(QString::number(label->text().size())));
        }
        QVERIFY(headed);
    }

    // A level of the runner's own with a megabyte: its cell and the detail's badge show its start,
    // made once, where each paint measured and drew the whole.
    void aMegabyteLevelShowsItsStart()
    {
        const QString level(1 << 20, u'l');
        LogsFixture f;
        f.page = [&](const FakeRequest &) {
            const QList<JSONValue> logs { JSONValue::object(
                { { u"id"_s, u"t"_s }, { u"level"_s, level }, { u"message"_s, u"hi"_s } }) };
            return LogsFixture::reply(JSONValue::array(logs).serialize().value_or(QByteArray()), 1);
        };
        f.makeReady();
        RunnerLogsView view(*f.model);
        view.resize(900, 600);
        view.show();
        QTRY_COMPARE(view.table()->model()->rowCount(), 1);
        const QModelIndex index = view.table()->model()->index(0, AgentLogTableModel::Level);
        const QString cell = index.data().toString();
        // The level was sent in small letters and is shown in capitals, hence "LLL".
        QVERIFY2(cell.startsWith(u"LLL") && cell.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(cell.size())));
        // The role still gives the whole level as it was sent, uncut and in its own case; only the
        // display text is shortened.
        QCOMPARE(index.data(AgentLogTableModel::LevelRole).toString(), level);
        view.table()->selectRow(0);
        QTRY_VERIFY(view.detail());
        const auto *badge = view.detail()->findChild<LogLevelBadge *>();
        QVERIFY(badge);
        QVERIFY2(badge->text().startsWith(u"LLL") && badge->text().size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(badge->text().size())));
        // The badge's wish for width must stay below the view's, or a long level could force the
        // layout wider than the window.
        QVERIFY2(
            badge->sizeHint().width() < view.width(), qPrintable(QString::number(badge->sizeHint().width())));
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so moc's output is included at the end, where
// the full definition is already known.
PELORIN_TEST(tst_RunnerLogsView)
#include "tst_RunnerLogsView.moc"
