/*
 * Drives the load testing pages and sheets as real widgets against a fake runner and checks what a
 * user would see: labels, menus, buttons, charts and sizes. A test builds a ViewsReady fixture,
 * whose JSON answers and clock are set before it is made ready, then a page or sheet on the
 * fixture's model. Changes arrive by new answers, by pushed progress events or by clicks, and the
 * QTRY macros turn the event loop until the page has caught up. An answer therefore has to be
 * replaced before the event, refresh or click that should meet it. Some tests also save pictures
 * of the page.
 */
#include "AppModel/DeepLinks.h"
#include "Charts/SampleChart.h"
#include "JsonFixture.h"
#include "LoadTesting/LoadProjectView.h"
#include "LoadTesting/LoadRunDetailView.h"
#include "LoadTesting/LoadTestingSheets.h"
#include "LoadTesting/LoadTestingTables.h"
#include "LoadTesting/LoadTestingView.h"
#include "LoadTestingFixture.h"
#include "PageWidths.h"
#include "Runner/RunnerAuth.h"
#include "RunnerAccount/RunnerGate.h"
#include "RunnerAccount/RunnerSignInView.h"
#include "ScreenPaints.h"
#include "Shared/NavPath.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "TestingKit/TestingRoles.h"
#include "Widgets/Cards.h"
#include "Widgets/ConsoleTextView.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// The three projects differ in what the tests need: "api" has both modes and a relative folder,
// "web" is archived and builtin only, "docs" is pytest only with a folder that shouldn't exist.
// With "web" archived the list starts with 2 rows, and 3 once archived ones are shown.
const QByteArray viewProjects = R"({"projects":[
  {"id":"api","name":"Checkout API","description":"The payment path","testMode":"both","targetUrl":"https:\/\/shop.example","totalRuns":12,"lastRunAt":"2026-03-01T00:00:00Z","workingDir":"shop"},
  {"id":"web","name":"Storefront","testMode":"builtin","archived":true,"totalRuns":3},
  {"id":"docs","name":"Docs","testMode":"pytest","workingDir":"\/nowhere\/docs"}
]})";

// One run for each state the pages treat apart, newest first. Only "live" is running, so it alone
// accounts for the banner and the disabled Run buttons; "s1" and "s2" have differing figures, so a
// tile that read the wrong run would show another number.
const QByteArray viewRuns = R"({"runs":[
  {"id":"live","status":"running","configId":"c1","startedAt":"2026-03-01T12:00:00Z","requestsTotal":4200},
  {"id":"s1","status":"completed","configId":"c1","maxRps":812.6,"p95LatencyMs":420,"requestsTotal":12345,"requestsFailed":2,"durationMs":60000,"startedAt":"2026-03-01T10:00:00Z"},
  {"id":"s2","status":"stopped","testMode":"builtin","maxRps":640,"p95LatencyMs":950,"startedAt":"2026-03-01T09:00:00Z","durationMs":30000},
  {"id":"p1","status":"failed","passed":8,"failed":2,"totalTests":10,"durationMs":1500,"startedAt":"2026-02-28T09:00:00Z"}
]})";

// "c1" has endpoints and can be run, while "c2" has none, so its Run button stays off even when no
// run is in progress. The order matters: tests take the first configuration and the first button
// to be those of "c1".
const QByteArray viewConfigs = R"({"configs":[
  {"id":"c1","name":"Browse and buy","source":"ai","endpoints":[{"path":"\/a"},{"method":"POST","path":"\/cart","weight":3}],"concurrency":50,"durationSeconds":60},
  {"id":"c2","name":"Empty draft"}
]})";

// Builds a metrics answer of count samples one second apart, the first at the second when the
// "live" run starts. Remainders make the figures vary yet come out the same on each call: at i = 4
// the rate is 300 + 148 % 120 = 328. A count of 0 gives an empty list that is still valid JSON.
QByteArray samplesUpTo(int count)
{
    QByteArray list = "{\"metrics\":[";
    // The comma goes before each sample but the first, so the list never ends in one. The ranges
    // don't overlap, 20 to 26 for P50, 60 to 84 for P95 and 110 to 169 for P99, which keeps the
    // percentiles in order; connections climb by 2 and stay at 50 from i = 25.
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + QByteArray(R"({"timestamp":)") + QByteArray::number(1'772'366'400 + i)
            + R"(,"requestsPerSecond":)" + QByteArray::number(300 + (i * 37) % 120) + R"(,"latencyP50":)"
            + QByteArray::number(20 + i % 7) + R"(,"latencyP95":)" + QByteArray::number(60 + (i * 3) % 25)
            + R"(,"latencyP99":)" + QByteArray::number(110 + (i * 11) % 60) + R"(,"errorRate":)"
            + QByteArray::number((i % 9) / 300.0) + R"(,"activeConnections":)"
            + QByteArray::number(std::min(50, i * 2)) + "}";
    return list + "]}";
}

// The common start of the tests here. A test declares it before its page, so the page is destroyed
// first and never outlives the model it was given.
struct ViewsReady : Test::LoadTestingFixture
{
    ViewsReady()
    {
        // The answers go in before makeReady(), so whatever is requested from then on finds them.
        // A test that needs others replaces these members before it builds its page.
        projects = FakeResponse::json(viewProjects);
        runs = FakeResponse::json(viewRuns);
        configs = FakeResponse::json(viewConfigs);
        // Moves the fixture's clock to 42 seconds after the "live" run's start, so times worked
        // out from now don't depend on the day the test runs. The target is in UTC, as the JSON
        // times are, so the machine's time zone doesn't matter either.
        clock.advanceWithoutEvents(
            clock.now().msecsTo(QDateTime(QDate(2026, 3, 1), QTime(12, 0, 42), Qt::UTC)));
        makeReady();
    }
};

// Turns a menu into a list that one comparison can check for order, separators and enabled state:
// a separator becomes "-" and a disabled Delete… becomes "Delete… (off)".
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(
            action->isSeparator() ? u"-"_s : action->text() + (action->isEnabled() ? u""_s : u" (off)"_s));
    return texts;
}

// Saves the page at two window sizes, so "load-list" gives load-list-1280 and load-list-960. The
// page is left at 960 by 600 afterwards; a check that depends on its size has to resize it again.
void shoot(QWidget &page, const QString &name)
{
    // Events are processed between the resize and the picture so that the layout has taken the new
    // size before it is saved.
    for (const QSize size : { QSize(1280, 820), QSize(960, 600) }) {
        page.resize(size);
        QApplication::processEvents();
        Test::saveShot(page, name + u'-' + QString::number(size.width()));
    }
}

} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase(), init() and the _data slot.
// Each test builds its own fixture, so answers, requests and sign-in state don't carry over from
// one to the next.
class tst_LoadTestingViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected texts are in US English form, such as "4,200" with its comma. Without a fixed
    // default locale they would follow the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Runs before each test. It is enough that PELORIN_DARK is set, whatever its value, for the
    // pages and their pictures to take the other theme.
    void init() { Theme::apply(qEnvironmentVariableIsSet("PELORIN_DARK")); }

    void listShowsProjectsWithTheirSpinnerAndMenu()
    {
        ViewsReady f;
        QList<QUrl> opened;
        // The folder of "api" has to exist, or its Show Working Folder entry would be off, as it
        // is for "docs" below.
        QVERIFY(QDir().mkpath(LoadTesting::workspacesFolder() + u"/shop"_s));
        // The page gets its own way to open a URL. This one records the URL and reports success,
        // so the test can read it and no file manager starts.
        LoadTestingView page(*f.model, { [&](const QUrl &url) {
            opened.append(url);
            return true;
        } });
        page.resize(1280, 820);
        page.show();
        QTRY_COMPARE(page.tableModel()->rowCount(), 2);
        QCOMPARE(page.frame()->subtitleLabel()->text(), u"2 projects"_s);
        // The list's own answer says nothing of a running run; the spinner is turned on by this
        // event, matched to its row by projectId.
        f.pushEvent(R"({"type":"stress_test_progress","projectId":"api","runId":"live","status":"running"})");
        QTRY_VERIFY(page.tableModel()->index(0, 0).data(TestingRoles::Busy).toBool());
        shoot(page, u"load-list"_s);
        // Beside the sidebar in the smallest window: every column in sight, the name no narrower than
        // its minimum.
        page.resize(730, 570);
        QTRY_COMPARE(page.table()->viewport()->width(), 730);
        // A maximum of 0 means there is nothing to scroll sideways, so all the columns fit in the
        // 730 pixels.
        QCOMPARE(page.table()->horizontalScrollBar()->maximum(), 0);
        QVERIFY(page.table()->horizontalHeader()->sectionSize(0) >= 180);

        // The menu has the page as parent and a unique_ptr as owner. The pointer is declared after
        // the page and so goes first, which takes the menu out of the page's children before the
        // page deletes the rest.
        std::unique_ptr<QMenu> menu(page.menuFor({ u"api"_s }, &page));
        QCOMPARE(menuTexts(menu.get()),
            (QStringList {
                u"Open"_s, u"Edit…"_s, u"Archive"_s, u"Show Working Folder"_s, u"-"_s, u"Delete… (off)"_s }));
        // Entry 3 is Show Working Folder, as the comparison just above has confirmed.
        menu->actions()[3]->trigger();
        QCOMPARE(opened.size(), 1);
        // The project stores only "shop", so the URL shows that a relative folder is resolved
        // against the workspaces folder and handed over as an absolute path.
        QCOMPARE(opened.first().toLocalFile(),
            QFileInfo(LoadTesting::workspacesFolder() + u"/shop"_s).absoluteFilePath());
        std::unique_ptr<QMenu> docs(page.menuFor({ u"docs"_s }, &page));
        QCOMPARE(menuTexts(docs.get())[3], u"Show Working Folder (off)"_s); // not a folder: nothing opens
        // With no project selected the menu is still made, but empty, so a caller gets an object
        // to look at and not a null pointer.
        std::unique_ptr<QMenu> none(page.menuFor({}, &page));
        QVERIFY(none->actions().isEmpty());

        page.archivedToggle()->click();
        QTRY_COMPARE(page.tableModel()->rowCount(), 3);
        // The search is made with all three projects showing, so the empty state comes from the
        // text alone. It then reads as a search without matches and offers no button.
        page.searchField()->setText(u"zzz"_s);
        QTRY_COMPARE(page.overlay()->showing(), LoadingOverlay::Showing::Empty);
        QCOMPARE(page.emptyState()->title(), u"No Matches"_s);
        QVERIFY(!page.emptyState()->actionButton()->isVisible());

        page.model().openProject(u"api"_s);
        QTRY_VERIFY(qobject_cast<LoadProjectView *>(page.stack()->currentWidget()));
    }

    void aRunningProjectsSpinnerTurnsUntilItsRunEnds()
    {
        ViewsReady f;
        LoadTestingView page(*f.model);
        page.resize(1280, 820);
        page.show();
        QTRY_COMPARE(page.tableModel()->rowCount(), 2);
        // Counts from here on, after the rows have loaded, so the paints of the first showing
        // don't add to the count. The filter sits on the viewport because that is the widget a
        // table paints its rows on.
        Test::EventCounter paints(QEvent::Paint);
        page.table()->viewport()->installEventFilter(&paints);
        f.pushEvent(R"({"type":"stress_test_progress","projectId":"api","runId":"live","status":"running"})");
        // The table's one delegate turns it: the viewport keeps repainting with nothing else changing.
        QTRY_VERIFY(paints.count >= 5);
        // Only the status differs from the first event. The row has to leave the busy state by
        // this event, since the test asks for no refresh.
        f.pushEvent(
            R"({"type":"stress_test_progress","projectId":"api","runId":"live","status":"completed"})");
        QTRY_VERIFY(!page.tableModel()->index(0, 0).data(TestingRoles::Busy).toBool());
    }

    void pendingRunOpensItsPageOverTheList()
    {
        ViewsReady f;
        f.run = FakeResponse::json(R"({"run":{"id":"r7","status":"running","testMode":"builtin"}})");
        // The id is left in the model before the page exists, as when a link is followed while
        // another page is showing. The constructor has to pick it up: the run page is checked
        // right after it, with no turn of the event loop between.
        f.model->deepLinks().setId(DeepLinks::Target::LoadTestRun, u"r7"_s);
        LoadTestingView page(*f.model);
        auto *run = qobject_cast<LoadRunDetailView *>(page.stack()->currentWidget());
        QVERIFY(run);
        QCOMPARE(run->model().runId(), u"r7"_s);
        // Opening the run takes the id out of the model. Were it left there, the next list page
        // built would open the same run again.
        QVERIFY(!f.model->deepLinks().id(DeepLinks::Target::LoadTestRun));
        run->backButton()->click();
        QTRY_COMPARE(page.stack()->currentWidget(), page.stack()->root());
    }

    void projectPageShowsHeaderBannerConfigsAndRuns()
    {
        ViewsReady f;
        NavPath path;
        LoadProjectView page(*f.model, u"api"_s, path);
        page.resize(1280, 820);
        page.show();
        QTRY_VERIFY(page.model().project().has_value());
        QTRY_COMPARE(page.model().loadState(), LoadState::loaded());
        QCOMPARE(page.runsModel()->rowCount(), 4);
        QCOMPARE(page.titleLabel()->text(), u"Checkout API"_s);
        // The two escapes are Unicode isolates around the address. They keep text that came from
        // outside from changing the reading direction of the words beside it.
        QCOMPARE(page.subtitleLabel()->text(), u"pytest + stress · \u2068https://shop.example\u2069"_s);
        QStringList values;
        for (StatTile *tile : page.tiles())
            values.append(tile->valueLabel()->text());
        // The first tile is the project's totalRuns of 12. The last two match run "s1": 812.6 is
        // rounded to 813 and 420 gets its unit, where "s2" would have given 640 and 950ms.
        QCOMPARE(values, (QStringList { u"12"_s, u"1"_s, u"813"_s, u"420ms"_s }));
        QVERIFY(page.banner()->isVisible());
        QCOMPARE(page.banner()->findChild<QLabel *>()->text().isEmpty(), false);
        QVERIFY(!page.runPytestButton()->isEnabled());
        QCOMPARE(page.runPytestButton()->toolTip(), u"A run is already in progress"_s);
        QVERIFY(page.topPane()->height() >= 120 && page.topPane()->height() <= 420);
        // Each configuration's row names its button "run", and they are found in row order: 0 is
        // "c1" and 1 is "c2".
        const auto runButtons = page.configsCard()->findChildren<QPushButton *>(u"run"_s);
        QCOMPARE(runButtons.size(), 2);
        QVERIFY(!runButtons[0]->isEnabled()); // a run is in progress
        // Comes from "c1", the only configuration with "source":"ai".
        QVERIFY(page.configsCard()->findChild<QLabel *>(u"aiMark"_s));
        shoot(page, u"load-project"_s);

        // The ids are passed with "s1" first, yet the menu is that of "live", which stands higher
        // in the table. The order of the rows decides, not the order of the selection; Stop shows
        // which run it is for, as "s1" has already completed.
        std::unique_ptr<QMenu> menu(page.runMenuFor({ u"s1"_s, u"live"_s }, &page));
        QCOMPARE(menuTexts(menu.get()),
            (QStringList { u"Open"_s, u"Stop"_s, u"Copy Run ID"_s })); // the first in order
        menu->actions()[2]->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"live"_s);

        // The new answer goes in before the event, so that a reload started by the event finds no
        // running run. In the other order the reload could bring "live" back, and the banner with
        // it.
        f.runs = FakeResponse::json(R"({"runs":[{"id":"s1","status":"completed","configId":"c1"}]})");
        f.pushEvent(
            R"({"type":"stress_test_progress","projectId":"api","runId":"live","status":"completed"})");
        QTRY_VERIFY(!page.banner()->isVisible());
        QTRY_VERIFY(page.runPytestButton()->isEnabled());
        QCOMPARE(page.runPytestButton()->toolTip(), u"Run the pytest load suite"_s);
        // The buttons are looked up again because the rows are made anew when the runs change; the
        // pointers in runButtons may by now belong to deleted rows.
        const auto enabled = page.configsCard()->findChildren<QPushButton *>(u"run"_s);
        QVERIFY(enabled[0]->isEnabled());
        QVERIFY(!enabled[1]->isEnabled()); // no endpoints
    }

    // A config the runner sent without its id says so on its row, and neither its Run nor its menu
    // acts on the id made for it; the config beside it, with its id, offers all of them.
    void aConfigWithoutAnIdSaysSoAndOffersNothingToDo()
    {
        ViewsReady f;
        f.runs = FakeResponse::json(R"({"runs":[]})");
        f.configs = FakeResponse::json(R"({"configs":[
            {"id":"c1","name":"Browse","endpoints":[{"path":"\/a"}]},
            {"name":"Orphan","endpoints":[{"path":"\/b"}]}]})");
        NavPath path;
        LoadProjectView page(*f.model, u"api"_s, path);
        page.resize(1280, 820);
        page.show();
        QTRY_VERIFY(page.model().project().has_value());
        QTRY_COMPARE(page.model().loadState(), LoadState::loaded());
        QTRY_COMPARE(page.model().configs().size(), 2);
        const QString noId = u"This item has no ID, so the request wasn't sent."_s;
        // Finds the row anew on each call, by the object name built from the configuration's key.
        // The one sent without an id still has a key, made for it, which is how its row can be
        // found at all.
        const auto rowOf = [&](qsizetype index) {
            return page.configsCard()->findChild<QWidget *>(
                u"config:"_s + page.model().configs().at(index).id.key());
        };
        // The rows are made again at each change, and a row made into a shown card shows on the
        // next turn of the event loop.
        QTRY_VERIFY(rowOf(1) && rowOf(1)->findChild<QLabel *>(u"noId"_s)
            && rowOf(1)->findChild<QLabel *>(u"noId"_s)->isVisible());
        // The same checks run over both rows, 0 with its id and 1 without, so each one shows the
        // difference and not just the disabled side.
        for (const qsizetype index : { 0, 1 }) {
            const bool made = index == 1;
            QWidget *row = rowOf(index);
            QVERIFY(row);
            const QLabel *note = row->findChild<QLabel *>(u"noId"_s);
            // A row with an id passes whether the note is missing or only hidden, hence the null
            // check here and before the text is read.
            QCOMPARE(note && note->isVisible(), made);
            if (note)
                QCOMPARE(note->text(), noId);
            const auto *run = row->findChild<QPushButton *>(u"run"_s);
            QCOMPARE(run->isEnabled(), !made);
            QCOMPARE(run->toolTip(), made ? noId : QString());
            QMenu *menu = row->findChild<QToolButton *>(u"more"_s)->menu();
            QCOMPARE(menuTexts(menu),
                made ? (QStringList {
                    u"Edit… (off)"_s, u"Generate pytest File (off)"_s, u"-"_s, u"Delete… (off)"_s })
                     : (QStringList { u"Edit…"_s, u"Generate pytest File"_s, u"-"_s, u"Delete…"_s }));
            // On the row without an id each entry gives the reason as its tooltip, separators left
            // out; on the other row no entry may have it.
            for (QAction *action : menu->actions())
                QCOMPARE(action->toolTip() == noId, made && !action->isSeparator());
        }
        const QString wide = Test::tooWide(&page, 1280);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        Test::saveShot(page, u"load-config-without-id"_s);
    }

    // A 300-character folder or configuration name neither widens the page past the smallest
    // window nor cuts what shows of it without an ellipsis.
    void longNamesKeepTheProjectPageInsideTheWindow()
    {
        // One word without spaces has no place to wrap, so a label that took its full width would
        // push the page wider.
        const QString name(300, u'w');
        ViewsReady f;
        f.projects = FakeResponse::json(QJsonDocument(
            QJsonObject { { u"projects"_s,
                QJsonArray { QJsonObject { { u"id"_s, u"api"_s }, { u"name"_s, u"Checkout API"_s },
                    { u"testMode"_s, u"both"_s }, { u"workingDir"_s, name } } } } })
                                            .toJson());
        f.configs = FakeResponse::json(QJsonDocument(
            QJsonObject { { u"configs"_s,
                QJsonArray { QJsonObject { { u"id"_s, u"c1"_s }, { u"name"_s, name },
                    { u"endpoints"_s, QJsonArray { QJsonObject { { u"path"_s, u"/a"_s } } } } } } } })
                                           .toJson());
        NavPath path;
        LoadProjectView page(*f.model, u"api"_s, path);
        page.resize(960, 619);
        page.show();
        QTRY_COMPARE(page.model().loadState(), LoadState::loaded());
        QTRY_VERIFY(page.configsCard()->findChild<QWidget *>(u"config:c1"_s));
        const QString wide = Test::tooWide(&page, 960);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // A status of the runner's own, a megabyte long, is titled from its word: the cell holds its
    // bounded start.
    void anUnknownRunStatusShowsItsStart()
    {
        ViewsReady f;
        // 1 << 20 is 1,048,576 characters, enough for a cell that kept the whole text to be far
        // past the limit checked below.
        f.runs = FakeResponse::json(
            QStringLiteral(R"({"runs":[{"id":"r1","status":"%1"}]})").arg(QString(1 << 20, u'v')).toUtf8());
        NavPath path;
        LoadProjectView page(*f.model, u"api"_s, path);
        QTRY_COMPARE(page.runsModel()->rowCount(), 1);
        const QString shown = page.runsModel()->index(0, LoadRunTableModel::Status).data().toString();
        // The comparison leaves room for one character past the limit, such as an ellipsis. On
        // failure only the length is printed, so the log doesn't receive the whole text.
        QVERIFY2(shown.startsWith(u"Vvv") && shown.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(shown.size())));
    }

    // Return or Enter opens the current run, as a double click does.
    void theKeysOpenTheCurrentRun_data()
    {
        // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter, so a
        // handler for just one of them would miss the other.
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }

    void theKeysOpenTheCurrentRun()
    {
        QFETCH(int, key);
        ViewsReady f;
        NavPath path;
        LoadProjectView page(*f.model, u"api"_s, path);
        page.resize(1280, 820);
        page.show();
        QTRY_COMPARE(page.runsModel()->rowCount(), 4);
        QTableView *runs = page.runsTable();
        QVERIFY(runs);
        // The second row is used so that a page which opened the first row whatever was current
        // would fail.
        const QModelIndex second = runs->model()->index(1, 0);
        const QString id = second.data(TestingRoles::Id).toString();
        QVERIFY(!id.isEmpty());
        runs->setCurrentIndex(second);
        runs->setFocus();
        QTest::keyClick(runs, Qt::Key(key));
        // Exactly one route: a key press handled twice, by the table and by the page for example,
        // would push two.
        QCOMPARE(path.routes().size(), 1);
        QCOMPARE(LoadTestRoute::fromVariant(path.routes().last()), LoadTestRoute::run(id));
    }

    // A Save of the stress configuration editor met a 401: the editor waits, hidden with its page,
    // and shows again with what was typed when the same user signs in.
    void theStressConfigEditorWaitsThroughA401OnSave()
    {
        ViewsReady f;
        NavPath path;
        // The gate builds the project page through this function and decides whether that page or
        // the sign-in view is showing. The test reaches the page through gate.shown() and doesn't
        // own it.
        RunnerGate gate(*f.model,
            [&](QWidget *parent) { return new LoadProjectView(*f.model, u"api"_s, path, {}, parent); });
        gate.resize(1280, 820);
        gate.show();
        // QPointers for the page and the sheet turn null if the object is deleted, so the checks
        // after sign-in can tell one that was kept from one that was made again.
        QPointer<LoadProjectView> page = qobject_cast<LoadProjectView *>(gate.shown());
        QVERIFY(page);
        QTRY_COMPARE(page->model().loadState(), LoadState::loaded());
        QVERIFY(!page->model().configs().isEmpty());
        const LoadTestConfig config = page->model().configs().first();
        page->editConfig(config);
        QPointer<StressConfigSheet> sheet = page->findChild<StressConfigSheet *>();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QLineEdit *name = nullptr;
        // The fields are told apart by their text: the name field is the one that holds the
        // configuration's name. If none does, the pointer stays null and the next check stops the
        // test.
        for (QLineEdit *field : sheet->findChildren<QLineEdit *>())
            name = field->text() == config.name.wire() ? field : name;
        QVERIFY(name);
        name->setFocus();
        // The cursor stands at the end of a field whose text was set by code, so the typed keys
        // are appended: "Browse and buy EDITED-CFG".
        QTest::keyClicks(name, u" EDITED-CFG"_s);
        const QString typed = config.name.wire() + u" EDITED-CFG"_s;
        QCOMPARE(name->text(), typed);

        // Only the PUT that Save sends is refused. Other requests keep their answers, so the
        // sign-in state can change for no reason but the save.
        f.runner.setAnswerFilter([](const Test::FakeRequest &request, Test::FakeResponse response) {
            if (request.method == "PUT")
                return Test::FakeResponse::json(R"({"error":"expired"})", 401);
            return response;
        });
        // Assigning the member tells no one, so changed() is emitted by hand; the sheet then looks
        // at the form again and enables its confirm button.
        sheet->model().targetUrl = u"https://shop.example"_s; // the sample has none
        Q_EMIT sheet->model().changed();
        QVERIFY(sheet->confirmButton()->isEnabled());
        sheet->confirmButton()->click();
        QTRY_COMPARE(f.model->auth().state().kind, RunnerAuth::State::Kind::NeedsLogin);
        QTRY_VERIFY(qobject_cast<RunnerSignInView *>(gate.shown()));
        // Hidden but still alive. A sheet deleted along with the view switch would have taken the
        // typed text with it.
        QVERIFY(sheet && !sheet->isVisible());
        f.runner.setAnswerFilter({});

        // The new token is stored before the state changes, so that whatever starts loading on
        // sign-in already finds it.
        f.model->auth().tokenBox()->setValue(u"second"_s);
        f.model->auth().setState(RunnerAuth::State::signedIn(u"Ada"_s));
        // The same page object comes back. A page built anew would have neither the sheet nor its
        // text.
        QTRY_COMPARE(gate.shown(), page.data());
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        // name is a plain pointer into the sheet; it may be read here only because the checks
        // above have shown that the sheet still exists.
        QCOMPARE(name->text(), typed);
        QCOMPARE(sheet->focusWidget(), name);
    }

    void aFailedRefreshKeepsTheListAndItsRetryLoadsAgain()
    {
        ViewsReady f;
        LoadTestingView page(*f.model);
        page.resize(1280, 820);
        page.show();
        QTRY_COMPARE(page.tableModel()->rowCount(), 2);
        QVERIFY(!page.loadError()->isVisible());
        // The text under "error" in the answer is what the banner shows, and the rows loaded
        // earlier have to stay under it.
        f.projects = FakeResponse::json(R"({"error":"Database is locked"})", 500);
        page.model().refresh();
        QTRY_VERIFY(page.loadError()->isVisible());
        QCOMPARE(page.loadError()->message(), u"Database is locked"_s);
        QCOMPARE(page.tableModel()->rowCount(), 2); // the rows stay
        f.projects = FakeResponse::json(viewProjects);
        // Forgets the requests made so far, so the count of 1 at the end is the retry's alone and
        // a retry that loaded twice would show.
        f.runner.clearRequests();
        page.loadError()->retryButton()->click();
        QTRY_COMPARE(page.model().loadState(), LoadState::loaded());
        QVERIFY(!page.loadError()->isVisible());
        QCOMPARE(f.count("GET", "/api/load-testing/projects"), 1);
    }

    void aFailedRefreshKeepsTheProjectAndItsRetryLoadsAgain()
    {
        ViewsReady f;
        NavPath path;
        LoadProjectView page(*f.model, u"api"_s, path);
        page.resize(1280, 820);
        page.show();
        QTRY_COMPARE(page.model().loadState(), LoadState::loaded());
        QVERIFY(!page.loadError()->isVisible());

        // Only the runs fail here while the page's other requests succeed. The message therefore
        // has a second line naming the part that couldn't be loaded.
        f.runs = FakeResponse::json(R"({"error":"Database is locked"})", 500);
        page.model().refresh();
        QTRY_VERIFY(page.loadError()->isVisible());
        QCOMPARE(page.loadError()->message(), u"Database is locked\nCouldn't load: Runs."_s);
        QVERIFY(page.runsTable()->isVisible());
        QCOMPARE(page.runsModel()->rowCount(), 4); // the rows stay

        f.runs = FakeResponse::json(viewRuns);
        f.runner.clearRequests();
        page.loadError()->retryButton()->click();
        QTRY_VERIFY(!page.loadError()->isVisible());
        QTRY_COMPARE(page.model().loadState(), LoadState::loaded());
        QCOMPARE(f.count("GET", "/api/load-testing/projects/api/runs"), 1);
    }

    void aFailedRefreshKeepsTheRunAndItsRetryLoadsAgain()
    {
        ViewsReady f;
        // The test sets no run answer of its own for the first load, so it starts from the one the
        // fixture brings; only the refresh below meets the error.
        LoadRunDetailView page(*f.model, u"r1"_s);
        page.show();
        QTRY_COMPARE(page.model().loadState(), LoadState::loaded());
        QVERIFY(!page.loadError()->isVisible());
        f.run = FakeResponse::json(R"({"error":"Database is locked"})", 500);
        page.model().refresh();
        QTRY_VERIFY(page.loadError()->isVisible());
        QCOMPARE(page.loadError()->message(), u"Database is locked"_s);
        QVERIFY(page.console()->isVisible()); // the run stays
        f.run = FakeResponse::json(R"({"run":{"id":"r1","status":"running","testMode":"builtin"}})");
        f.runner.clearRequests();
        page.loadError()->retryButton()->click();
        QTRY_COMPARE(page.model().loadState(), LoadState::loaded());
        QVERIFY(!page.loadError()->isVisible());
        QCOMPARE(f.count("GET", "/api/load-testing/runs/r1"), 1);
    }

    // A pytest project has no configurations card and a builtin one no pytest button, where "api"
    // with both modes has the two. "web" is archived and still opens by its id.
    void projectModesDecideTheSections()
    {
        ViewsReady f;
        NavPath path;
        LoadProjectView pytest(*f.model, u"docs"_s, path);
        pytest.show();
        QTRY_COMPARE(pytest.model().loadState(), LoadState::loaded());
        QVERIFY(!pytest.configsCard()->isVisible());
        QVERIFY(pytest.runPytestButton()->isVisible());
        LoadProjectView builtin(*f.model, u"web"_s, path);
        builtin.show();
        QTRY_COMPARE(builtin.model().loadState(), LoadState::loaded());
        QVERIFY(builtin.configsCard()->isVisible());
        QVERIFY(!builtin.runPytestButton()->isVisible());
        std::unique_ptr<QMenu> menu(builtin.configMenuFor(builtin.model().configs().first(), &builtin));
        // With builtin only there is no suite to generate a file for, so that entry is left out
        // altogether, not shown as off.
        QCOMPARE(menuTexts(menu.get()), (QStringList { u"Edit…"_s, u"-"_s, u"Delete…"_s }));
    }

    void stressRunShowsTilesProgressAndLiveCharts()
    {
        ViewsReady f;
        f.run = FakeResponse::json(
            R"({"run":{"id":"live","status":"running","configId":"c1","startedAt":"2026-03-01T12:00:00Z","requestsTotal":4200,"requestsFailed":3}})");
        // Forty samples, the last 39 seconds after the run's start. The event below is stamped one
        // second later, so it has to be added as the 41st point and can't be taken for one already
        // drawn.
        f.metrics = FakeResponse::json(samplesUpTo(40));
        LoadRunDetailView page(*f.model, u"live"_s);
        page.resize(1280, 820);
        page.show();
        QTRY_COMPARE(page.charts().first()->pointCount(), 40);
        QCOMPARE(page.titleLabel()->text(), u"Stress run"_s);
        QVERIFY(page.stopButton()->isVisible());
        // The event has no projectId; the page knows its run by runId alone.
        f.pushEvent(
            R"({"type":"stress_test_progress","runId":"live","elapsedSeconds":42,"totalSeconds":60,"metrics":{"timestamp":1772366440,"requestsPerSecond":999,"latencyP50":1,"latencyP95":2,"latencyP99":3}})");
        QTRY_COMPARE(page.charts()[1]->pointCount(), 41);
        QCOMPARE(page.charts()[2]->pointCount(), 41);
        // The header is drawn a turn after the charts, once for a burst of events.
        QTRY_COMPARE(page.progressCaption()->text(), u"42s of 60s"_s);
        // The bar counts seconds, 42 out of 60; as a percentage it would stand at 70.
        QCOMPARE(page.progressBar()->value(), 42);
        QStringList values;
        for (StatTile *tile : page.tiles())
            values.append(tile->valueLabel()->text());
        // The event carries no request total, so the 4,200 and the 3 failed stay from the loaded
        // run, while the rate and the latencies are those of the newest sample, the last two
        // sharing one tile.
        QCOMPARE(values, (QStringList { u"4,200"_s, u"999"_s, u"1ms"_s, u"2ms / 3ms"_s, u"42.0s"_s }));
        QCOMPARE(page.tiles().first()->detailLabel()->text(), u"3 failed"_s);
        QVERIFY(!page.charts().first()->overlay()->isVisible());
        shoot(page, u"load-stress-run"_s);
    }

    void pytestRunShowsItsConsole()
    {
        ViewsReady f;
        // Neither this answer nor the stress run's has a testMode. This one has test counts and
        // output and is titled a pytest run; the other has a configId and is titled a stress run.
        f.run = FakeResponse::json(
            R"({"run":{"id":"p1","status":"failed","passed":8,"failed":2,"totalTests":10,"durationMs":1500,"output":"test_scale.py::test_checkout FAILED\n2 failed, 8 passed"}})");
        LoadRunDetailView page(*f.model, u"p1"_s);
        page.resize(1280, 820);
        page.show();
        QTRY_VERIFY(page.model().run().has_value());
        QCOMPARE(page.titleLabel()->text(), u"pytest run"_s);
        QVERIFY(!page.chartRow()->isVisible());
        QVERIFY(!page.stopButton()->isVisible());
        QVERIFY(page.console()->toPlainText().contains(u"2 failed, 8 passed"_s));
        QCOMPARE(page.console()->height(), 380);
        shoot(page, u"load-pytest-run"_s);
    }

    // A search of one long word that matches nothing keeps the list inside its window.
    void aLongSearchKeepsTheListInsideItsWindow()
    {
        ViewsReady f;
        LoadTestingView page(*f.model, { [](const QUrl &) { return true; } });
        page.resize(1280, 820);
        page.show();
        QTRY_COMPARE(page.tableModel()->rowCount(), 2);
        page.searchField()->setText(QString(300, u'w'));
        QTRY_COMPARE(page.overlay()->showing(), LoadingOverlay::Showing::Empty);
        const QString wide = Test::tooWideAtEitherSize(page);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    void configSheetKeepsStoredValuesUntilStepped()
    {
        ViewsReady f;
        std::optional<LoadTestConfig> saved;
        // The stored 5000 and 250 are values the sheet has to take as they are: opening a
        // configuration mustn't change what is sent back for it.
        auto *model = new StressConfigSheetModel(*f.model,
            Test::decoded<LoadTestConfig>(
                R"({"id":"c","name":"n","targetUrl":"https:\/\/a.example","concurrency":5000,"endpoints":[{"weight":250}]})"),
            [&](const LoadTestConfig &config) { saved = config; }, {});
        auto *sheet = new StressConfigSheet(model);
        sheet->show();
        LoadStepSpinBox *concurrency = sheet->concurrencyBox();
        QCOMPARE(concurrency->value(), 5000);
        QCOMPARE(model->body()["endpoints"].at(0)["weight"].intValue(), 250);
        // Steps go to the next multiple of 25 and don't add 25 to what is there: 45 goes up to 50,
        // not 70, and then to 75, while 50 goes down to 25.
        concurrency->setStoredValue(45);
        concurrency->stepBy(1);
        QCOMPARE(model->concurrency, 50);
        concurrency->stepBy(1);
        QCOMPARE(model->concurrency, 75);
        concurrency->setStoredValue(50);
        concurrency->stepBy(-1);
        QCOMPARE(model->concurrency, 25);
        QVERIFY(sheet->confirmButton()->isEnabled());
        sheet->close();
    }

    // A method the runner stored that the sheet doesn't list shows its row's start in the box, and
    // the body sends it as stored, also after another method was chosen and it again.
    void configSheetShowsAnUnknownMethodBoundedAndSendsItAsStored()
    {
        ViewsReady f;
        // The line break and the word after it check that the box shows only a start of the text:
        // DELETE, a real method, must not appear as if it were the one stored.
        const QString stored = QString(100'000, u'Q') + u"\nDELETE"_s;
        auto *model = new StressConfigSheetModel(*f.model,
            Test::decoded<LoadTestConfig>(JSONValue::object({ { u"id"_s, JSONValue("c") },
                { u"name"_s, JSONValue("n") }, { u"targetUrl"_s, JSONValue("https://a.example") },
                { u"endpoints"_s,
                    JSONValue::array({ JSONValue::object({ { u"method"_s, JSONValue(stored) } }) }) } })),
            [](const LoadTestConfig &) {}, {});
        auto *sheet = new StressConfigSheet(model);
        sheet->show();
        QComboBox *method = nullptr;
        // The sheet may hold other boxes; the one for the method is known by its GET entry.
        for (QComboBox *box : sheet->findChildren<QComboBox *>())
            if (box->findText(u"GET"_s) >= 0)
                method = box;
        QVERIFY(method);
        QVERIFY2(method->currentText().size() <= OutsideText::rowLimit + 1,
            qPrintable(method->currentText().left(20)));
        QVERIFY(!method->currentText().contains(u"DELETE"_s));
        // The box shows a shortened text but keeps the stored one as the item's data, and the body
        // is built from that. Built from the shown text, it would send the cut version.
        QCOMPARE(method->currentData().toString(), stored);
        QCOMPARE(model->body()["endpoints"].at(0)["method"].string(), stored);
        method->setCurrentIndex(method->findData(u"POST"_s));
        QCOMPARE(model->body()["endpoints"].at(0)["method"].string(), u"POST"_s);
        // findData() looks for the whole stored text, so the entry has to stay in the list, uncut,
        // after POST was chosen.
        method->setCurrentIndex(method->findData(stored));
        QCOMPARE(model->body()["endpoints"].at(0)["method"].string(), stored);
        sheet->close();
    }

    // A configuration stored with a megabyte body on one line and a long path and name opens each
    // field's start, read-only, and Save sends them as stored; a short body stays editable.
    void configSheetOpensALongStoredBodyReadOnlyAndSavesItWhole()
    {
        ViewsReady f;
        const QString body = u"{\"k\":\""_s + QString(1 << 20, u'b') + u"\"}"_s;
        const QString path = u"/"_s + QString(200'000, u'p');
        const QString name(200'000, u'n');
        auto *model = new StressConfigSheetModel(*f.model,
            Test::decoded<LoadTestConfig>(JSONValue::object(
                { { u"id"_s, u"c"_s }, { u"name"_s, name }, { u"targetUrl"_s, u"https://a.example"_s },
                    { u"endpoints"_s,
                        JSONValue::array({ JSONValue::object({ { u"method"_s, u"POST"_s },
                                               { u"path"_s, path }, { u"body"_s, body } }),
                            JSONValue::object({ { u"method"_s, u"PUT"_s }, { u"body"_s, u"{}"_s } }) }) } })),
            {}, {});
        auto *sheet = new StressConfigSheet(model);
        QPointer guard(sheet);
        sheet->show();
        // Looks the editors up on each call, because adding an endpoint replaces the rows and with
        // them the editors found before.
        auto bodies = [&] { return sheet->findChildren<QPlainTextEdit *>(); };
        // Used before and after the rows are laid out again. A failing check inside returns from
        // the lambda only: the test is marked failed but goes on after the call.
        const auto check = [&] {
            const QList<QPlainTextEdit *> shown = bodies();
            QVERIFY(shown.size() >= 2);
            QVERIFY(shown.at(0)->isReadOnly());
            // The body is one line without spaces, so wrapping at words would find no place to
            // break it.
            QCOMPARE(shown.at(0)->wordWrapMode(), QTextOption::WrapAnywhere);
            QVERIFY2(shown.at(0)->toPlainText().size() <= OutsideText::detailLimit + 1,
                qPrintable(QString::number(shown.at(0)->toPlainText().size())));
            QVERIFY(!shown.at(1)->isReadOnly());
            for (QLineEdit *field : sheet->findChildren<QLineEdit *>()) {
                // Of the line fields, the long path and the long name have to be read-only and the
                // rest, such as the target address, editable. An editable field that showed only a
                // start could overwrite the whole text with it.
                const bool stored = field->text().startsWith(u"/ppp"_s) || field->text().startsWith(u"nnn"_s);
                QCOMPARE(field->isReadOnly(), stored);
                QVERIFY2(
                    field->text().size() <= OutsideText::shownLimit + 1, qPrintable(field->objectName()));
            }
        };
        check();
        const QList<QLineEdit *> fields = sheet->findChildren<QLineEdit *>();
        // Counts them as well, since the loop in check() would also pass if neither long text were
        // shown in a field.
        QCOMPARE(
            std::count_if(fields.begin(), fields.end(), [](QLineEdit *field) { return field->isReadOnly(); }),
            2);
        // An edit in the short body before the rows are made again, to see that it is carried over
        // along with the untouched long texts.
        bodies().at(1)->setPlainText(u"{\"x\":1}"_s);
        // Adding an endpoint lays the rows out again from the form, which holds the stored texts.
        sheet->findChild<QPushButton *>(u"addEndpoint"_s)->click();
        QTRY_COMPARE(model->endpoints.size(), 3);
        QCOMPARE(bodies().size(), 3);
        check();
        // The long texts come out whole although no field ever held more than their start, which
        // shows that the body is built from the form and not read back from the widgets.
        const JSONValue sent = model->body();
        QCOMPARE(sent["name"].string(), std::optional(name));
        QCOMPARE(sent["endpoints"].at(0)["path"].string(), std::optional(path));
        QCOMPARE(sent["endpoints"].at(0)["body"].string(), std::optional(body));
        QCOMPARE(sent["endpoints"].at(1)["body"].string(), std::optional(u"{\"x\":1}"_s));
        sheet->close();
    }

    void projectSheetChoosesAFolderAndEnablesCreate()
    {
        ViewsReady f;
        QString asked;
        auto *model = new LoadProjectSheetModel(*f.model, {}, {});
        // The folder chooser is passed in as a function, so no dialog opens: this one notes where
        // it was asked to start and answers with a fixed path. An empty optional is the way its
        // type allows for no choice.
        auto *sheet
            = new LoadProjectSheet(model, [&](const QString &start, QWidget *) -> std::optional<QString> {
                  asked = start;
                  return u"/srv/chosen"_s;
              });
        sheet->show();
        QVERIFY(!sheet->confirmButton()->isEnabled());
        sheet->findChildren<QLineEdit *>().first()->setText(u"API"_s);
        sheet->findChild<QPushButton *>(u"choose"_s)->click();
        // The form has no folder yet, so choosing starts in the workspaces folder.
        QCOMPARE(asked, LoadTesting::workspacesFolder());
        QCOMPARE(model->workingDir, u"/srv/chosen"_s);
        // The button was off on the empty form and is on once a name and a folder are given.
        QVERIFY(sheet->confirmButton()->isEnabled());
        sheet->close();
    }
};

// The class is declared in a .cpp file and has Q_OBJECT, so its .moc file has to be included after
// it; without that its meta-object code wouldn't be built and the tests couldn't be found by name.
PELORIN_TEST(tst_LoadTestingViews)
#include "tst_LoadTestingViews.moc"
