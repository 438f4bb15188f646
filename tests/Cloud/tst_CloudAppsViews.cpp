/*
 * Runs the cloud pages as real widgets against a scripted cloud: a test sets the answer for a
 * path, shows a page, waits for it to load, then checks what is on screen and which requests went
 * out. The fixture holds the app, the fake cloud and the addresses opened in the browser. An
 * answer that differs from the fixture's own has to be in place before the page is built,
 * refreshed or retried. Loading, layout and deletion finish in later turns of the event loop, so
 * checks that depend on them poll with the QTRY macros or handle the posted events first.
 */
#include "AppModel/AppModel.h"
#include "Charts/KPIRow.h"
#include "Charts/TimeChart.h"
#include "Cloud/AppTable.h"
#include "Cloud/AppsTableView.h"
#include "Cloud/BillingView.h"
#include "Cloud/CloudAccountParts.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/CloudAppDetailModel.h"
#include "Cloud/CloudAppDetailView.h"
#include "Cloud/CloudAppPagesSection.h"
#include "Cloud/CloudAppsModel.h"
#include "Cloud/CloudAppsView.h"
#include "CloudAppFixture.h"
#include "PageWidths.h"
#include "PostedEvents.h"
#include "TestRegistry.h"
#include "WheelTurn.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/NavStack.h"
#include "Widgets/PageFrame.h"
#include "Widgets/TableColumns.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

// Builds an overview of count apps from the sample's first one, with ids app_1, app_2 and so on
// and requests of 100, 200, 300. Only the two app counts in the totals are adjusted; the other
// totals stay the sample's and don't add up to the apps. A count of 0 gives a valid overview with
// an empty list.
MetricsOverview overviewWithApps(int count)
{
    MetricsOverview overview = FakeCloud::sampleOverview();
    // A copy, not a reference: the list it comes from is cleared on the next line.
    const AppSummary first = overview.apps.first();
    overview.apps.clear();
    for (int i = 0; i < count; ++i) {
        AppSummary app = first;
        app.id = Outside(QStringLiteral("app_%1").arg(i + 1));
        app.name = Outside(QStringLiteral("App %1").arg(i + 1));
        app.requests = 100 * (i + 1);
        // The first three apps cover the three looks of an error rate: 6% is critical, 2% warns
        // and 0.1% is unmarked.
        app.errorRate = i == 0 ? 0.06 : i == 1 ? 0.02 : 0.001;
        app.environment = i == 1 ? AppEnvironment::Staging : AppEnvironment::Production;
        overview.apps.append(app);
    }
    overview.totals.apps = count;
    overview.totals.appsReporting = count;
    return overview;
}

} // namespace

// In each test the fixture is declared before the views that use it. Locals are destroyed in
// reverse order, so the app and the fake cloud outlive the widgets; swapping the two would leave a
// view with a dead app.
class tst_CloudAppsViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableHeightCapsAtFifteenRows_data()
    {
        QTest::addColumn<int>("apps");
        QTest::addColumn<bool>("scrolls");
        // The totals row counts toward the cap: 14 apps make 15 rows, and the fifteenth app makes
        // the sixteenth row.
        QTest::newRow("15 rows with the totals") << 14 << false;
        QTest::newRow("16 rows") << 15 << true;
    }
    void tableHeightCapsAtFifteenRows()
    {
        QFETCH(int, apps);
        QFETCH(bool, scrolls);
        CloudAppFixture f;
        f.cloud.answer("GET", QStringLiteral("/api/metrics/overview"),
            FakeCloud::reply(overviewWithApps(apps).encode()));
        CloudAppsView view(f.app(), {});
        view.resize(1200, 900);
        view.show();
        QTRY_VERIFY(view.table() && view.table()->isVisible());
        // The height is 34 + 30 * 15 = 484 in both cases. The sixteenth row adds nothing to it and
        // only changes the scroll bar policy.
        QCOMPARE(view.table()->height(), 34 + 30 * 15);
        QCOMPARE(view.table()->verticalScrollBarPolicy(),
            scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        Test::handlePosted();
        saveShot(view, QStringLiteral("cloud-overview-%1").arg(apps));
    }

    void filterOpenAndBrowser()
    {
        CloudAppFixture f;
        f.cloud.answer(
            "GET", QStringLiteral("/api/metrics/overview"), FakeCloud::reply(overviewWithApps(3).encode()));
        CloudAppsView view(f.app(), {});
        view.resize(1200, 900);
        view.show();
        // Built with the first overview, the table shows with the rest of the page a turn later.
        QTRY_VERIFY(view.table() && view.table()->isVisible());
        QCOMPARE(view.frame()->subtitleLabel()->text(),
            QStringLiteral(u"Aggregated across 3 apps \u00B7 past 24 hours"));
        saveShot(*view.table(), QStringLiteral("cloud-apps-table"));
        // The filter acts within setText, so nothing is waited for here. With no app matching, the
        // model keeps its totals row, hence a row count of 1 beside the visible label.
        view.filterField()->setText(QStringLiteral("zzz"));
        auto *noMatch = view.findChild<QLabel *>(QStringLiteral("noMatch"));
        QVERIFY(noMatch->isVisible());
        QCOMPARE(view.table()->model()->rowCount(), 1);
        view.filterField()->clear();
        QVERIFY(!noMatch->isVisible());

        // The totals row: empty menu, double-click does nothing.
        QMenu *menu = view.table()->contextMenuFor({ AppTableRow::totalsID }, &view);
        QVERIFY(menu->isEmpty());
        view.table()->activate({ AppTableRow::totalsID });
        QCOMPARE(view.stack()->depth(), 0);
        // The same call for an app's id gives two actions: the first opens the app's page in the
        // stack, the second its page in the browser. The second is triggered first, while the
        // overview is still in front.
        menu = view.table()->contextMenuFor({ QStringLiteral("app_2") }, &view);
        QCOMPARE(menu->actions().size(), 2);
        menu->actions().at(1)->trigger();
        QCOMPARE(f.opened.size(), 1);
        QVERIFY(f.opened.first().toString().endsWith(u"/apps/app_2"));
        // The page's own button opens the list of apps, so this address ends without an id.
        view.findChild<QPushButton *>(QStringLiteral("openInBrowser"))->click();
        QVERIFY(f.opened.last().toString().endsWith(u"/apps"));

        menu->actions().at(0)->trigger();
        // The depth counts the pages pushed over the overview, which is not one of them: 0 means
        // the overview shows, and page(0) is the first page above it.
        QCOMPARE(view.stack()->depth(), 1);
        auto *detail = qobject_cast<CloudAppDetailView *>(view.stack()->page(0));
        QVERIFY(detail);
        QTRY_VERIFY(detail->model().isLoaded());
        saveShot(view, QStringLiteral("cloud-app-detail"));
        if (qEnvironmentVariableIsSet("PELORIN_SHOTS")) {
            // The theme belongs to the whole application, not to this view, so it is switched back
            // right after the picture; otherwise the tests that follow would run with it.
            Theme::apply(true);
            Test::handlePosted();
            saveShot(view, QStringLiteral("cloud-app-detail-dark"));
            Theme::apply(false);
        }
        // Back returns to the overview.
        detail->frame()->backButton()->click();
        QTRY_COMPARE(view.stack()->depth(), 0);
    }

    // The dashboards are mostly charts: a wheel turned over one scrolls the page under the pointer,
    // on the Overview and on an app's page reached from it.
    void wheelOverAChartScrollsThePage_data()
    {
        QTest::addColumn<bool>("appPage");
        QTest::newRow("overview") << false;
        QTest::newRow("app's page") << true;
    }
    void wheelOverAChartScrollsThePage()
    {
        QFETCH(bool, appPage);
        CloudAppFixture f;
        f.cloud.answer(
            "GET", QStringLiteral("/api/metrics/overview"), FakeCloud::reply(overviewWithApps(3).encode()));
        CloudAppsView view(f.app(), {});
        // A low window, so that the dashboard is taller than its view and there is something to
        // scroll; the check on the bar's maximum below fails if that stops being true.
        view.resize(960, 619);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.table() && view.table()->isVisible());
        QWidget *page = &view;
        if (appPage) {
            view.table()->activate({ QStringLiteral("app_1") });
            QTRY_COMPARE(view.stack()->depth(), 1);
            auto *detail = qobject_cast<CloudAppDetailView *>(view.stack()->page(0));
            QTRY_VERIFY(detail->model().isLoaded());
            // The search for a chart is narrowed to the app's page. The overview stays alive under
            // it with charts of its own, and a search from the view could return one of those.
            page = detail;
        }
        // Assigned inside the polled condition, which is evaluated again until a chart exists and
        // is visible.
        TimeChart *chart = nullptr;
        QTRY_VERIFY((chart = page->findChild<TimeChart *>()) && chart->isVisible());
        Test::handlePosted();
        QScrollArea *area = nullptr;
        // Climbs from the chart to the nearest enclosing scroll area; the loop ends at the window,
        // whose parent is null, if there is none.
        for (QWidget *w = chart; w && !area; w = w->parentWidget())
            area = qobject_cast<QScrollArea *>(w);
        QVERIFY(area);
        QScrollBar *bar = area->verticalScrollBar();
        QWidget *plot = nullptr;
        // Matched by class name, which needs no header of the plotting library. The loop runs
        // through all children but keeps the first match.
        for (QWidget *child : chart->findChildren<QWidget *>())
            plot = !plot && child->inherits("QCustomPlot") ? child : plot;
        QVERIFY(plot);
        // The plot's top a little below the view's, with room left to scroll.
        bar->setValue(std::max(0, plot->mapTo(area->widget(), QPoint()).y() - 40));
        // setValue limits its argument to the bar's range, so the position is read back instead of
        // assumed.
        const int before = bar->value();
        QVERIFY2(bar->maximum() - before >= 60, "the page has nothing to scroll");
        // With the plot's top 40 pixels below the view's, a point at most 60 further down lies at
        // 100 or less, inside the window even when the plot is taller than it.
        const QPoint inPlot(plot->width() / 2, std::min(plot->height() / 2, 60));
        // The widget returned has to be the plot itself: a wheel turned over some other part of
        // the page would scroll it too and prove nothing about charts.
        QCOMPARE(Test::turnWheelDown(*chart, plot->mapTo(chart, inPlot)), plot);
        QVERIFY(bar->value() > before);
    }

    // The pages' first-load failures share one view whose title and message wrap to the page's
    // width: a long error reads whole at the minimum window instead of being cut in a narrow column.
    void failureMessageWrapsToThePageWidth_data()
    {
        QTest::addColumn<bool>("accountBody");
        QTest::newRow("overview page") << false;
        QTest::newRow("account page body") << true;
    }

    void failureMessageWrapsToThePageWidth()
    {
        QFETCH(bool, accountBody);
        const QString error = QStringLiteral(
            "Metrics store unavailable (shard eu-west-3 is rebuilding its "
            "indexes after a failover; queries resume when it finishes, usually within minutes, and "
            "the figures of the last hour are then filled in from the ingest queue)");
        CloudAppFixture f;
        f.cloud.answer("GET", QStringLiteral("/api/metrics/overview"), FakeCloud::errorReply(503, error));
        std::unique_ptr<QWidget> page;
        // The two hosts get the same error by different ways: the account body is handed it
        // directly through sync, while the overview page reads it from the 503 answer set above.
        if (accountBody) {
            auto content = std::make_unique<AccountContent>(
                ShownText::ours(u"Couldn't load billing"_s), [] {}, new QWidget);
            content->sync(false, Outside(error).wrapped()); // the cloud's message
            page = std::move(content);
        } else {
            page = std::make_unique<CloudAppsView>(f.app(), CloudAnalyticsViews {});
        }
        page->resize(760, 600);
        page->show();
        CloudUnavailable *failure = nullptr;
        QTRY_VERIFY((failure = page->findChild<CloudUnavailable *>()) && failure->isVisible()
            && failure->message() == error);
        QLabel *message = nullptr;
        // Comparing the whole text also shows that the label holds the full message, not a
        // shortened copy.
        for (QLabel *label : failure->findChildren<QLabel *>()) {
            if (label->text() == error)
                message = label;
        }
        QVERIFY(message);
        // The labels take their width first and their wrapped height in a later layout pass: the
        // check may come in between, so it waits for both.
        QTRY_VERIFY(message->width() > page->width() * 3 / 4); // the page's width, not a column
        QTRY_VERIFY2(message->height() >= message->heightForWidth(message->width()), "the message is cut");
        // More than one and a half lines of height means at least two lines. The check above alone
        // would also pass for a message on a single line.
        QVERIFY(message->height() > message->fontMetrics().height() * 3 / 2); // wrapped, not cut
        QTRY_VERIFY(failure->titleLabel()->height()
            >= failure->titleLabel()->heightForWidth(failure->titleLabel()->width()));
    }

    // A refresh that fails over figures an earlier load read says so under its error: on the
    // overview page and on every page of the cloud analytics kit.
    void aFailedRefreshSaysTheFiguresAreStale()
    {
        // Starts with a line break because it is appended to the error's own text.
        const QString stale = QStringLiteral("\nThe figures shown are from an earlier load.");
        CloudAppFixture f;
        CloudAppsView page(f.app(), CloudAnalyticsViews {});
        page.show();
        // The first load has to succeed before the failing answer is set: without an overview
        // already read there would be no earlier figures to call stale.
        QTRY_VERIFY(page.model().overview());
        // Searches again on each call, since a banner may be shown or hidden in between, and
        // returns null when none is visible. The return type has to be written out: a banner
        // pointer and nullptr are different types, so it couldn't be deduced.
        const auto shownBanner = [&page]() -> ErrorBanner * {
            for (ErrorBanner *banner : page.findChildren<ErrorBanner *>())
                if (banner->isVisible())
                    return banner;
            return nullptr;
        };
        QVERIFY(!shownBanner());
        f.cloud.answer("GET", QStringLiteral("/api/metrics/overview"),
            FakeCloud::errorReply(503, QStringLiteral("down")));
        page.model().refresh();
        QTRY_VERIFY(page.model().error() && shownBanner());
        QCOMPARE(shownBanner()->message(), page.model().error()->text() + stale);

        // The kit's shared page body is tested directly, without a model or a reply.
        const CloudPageBody body
            = cloudPageBody(ShownText::ours(u"Couldn't load"_s), QStringLiteral("Cloud/Test.cpp"), [] {});
        // The states widget has no parent here, so this pointer deletes it at the end of the test.
        const std::unique_ptr<QWidget> owner(body.states);
        // The first argument says whether there are figures to keep. With them the error goes to
        // the banner and gets the stale line; without them, in the second call, the same error
        // fills the page and has no such line.
        body.show(true, Outside(QStringLiteral("down")).wrapped());
        QCOMPARE(body.banner->message(), QStringLiteral("down") + stale);
        body.show(false, Outside(QStringLiteral("down")).wrapped());
        QCOMPARE(body.unavailable->message(), QStringLiteral("down"));
    }

    void emptyOverviewOffersTheFirstApp()
    {
        CloudAppFixture f;
        // A good reply with an empty list, so this is the empty state and not a failure.
        f.cloud.answer(
            "GET", QStringLiteral("/api/metrics/overview"), FakeCloud::reply(overviewWithApps(0).encode()));
        CloudAppsView view(f.app(), {});
        view.resize(1200, 900);
        view.show();
        QWidget *empty = nullptr;
        QTRY_VERIFY((empty = view.findChild<QWidget *>(QStringLiteral("emptyState"))) && empty->isVisible());
        // The section of all apps exists but is hidden: findChild also returns hidden widgets, and
        // a missing one would crash here instead of failing the check.
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("allApps"))->isVisible());
        QCOMPARE(view.frame()->subtitleLabel()->text(),
            QStringLiteral(u"Aggregated across 0 apps \u00B7 past 24 hours"));
    }

    // The cloud's tables with a minimum and an ideal width per column: short of room the other
    // columns give way toward their minimums before the main one goes under its own, and no title
    // is cut; only past every minimum does the table scroll sideways, its height then holding the
    // scroll bar under the last row.
    void tablesGiveWayBeforeTheirMainColumn_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("every column at its ideal") << 1400;
        QTest::newRow("the others give way") << 800;
        QTest::newRow("past every minimum") << 400;
    }
    void tablesGiveWayBeforeTheirMainColumn()
    {
        QFETCH(int, width);
        CloudAppFixture f;
        f.cloud.answer(
            "GET", QStringLiteral("/api/metrics/overview"), FakeCloud::reply(overviewWithApps(3).encode()));
        CloudAppsView apps(f.app(), {});
        apps.show();
        QTRY_VERIFY(apps.table() && apps.table()->isVisible());
        PageStatsStore store(QStringLiteral("app_1"));
        CloudAppPagesSection pages(store, [] {});
        pages.show();
        CloudClient client = f.app().cloud().client();
        // The section only shows what its store holds, so the store is loaded by hand. waitFor
        // runs the event loop until the coroutine ends, and the table is filled when it returns.
        QCoro::waitFor(store.load(client, [](const CloudError &error) { return error.userMessage(); }));
        BillingView billing(f.app());
        billing.show();
        QTRY_VERIFY(billing.activityTable()->isVisible());

        struct Place
        {
            const char *name;
            QTableView *table;
            // One pair per column, in column order. A minimum of wholeCellsWidth stands for a
            // width measured from the column's cells, not a fixed number.
            QList<std::pair<int, int>> widths; // minimum, ideal
            // Index of the main column, the one that gets the spare width. Its size is therefore
            // not compared with its ideal.
            int main;
        };
        const QList<Place> places {
            { "apps", apps.table(),
                { { 180, 240 }, { 100, 120 }, { 80, 95 }, { wholeCellsWidth, 80 }, { wholeCellsWidth, 85 },
                    { wholeCellsWidth, 90 }, { wholeCellsWidth, 110 }, { 120, 120 }, { 28, 28 } },
                AppTableModel::App },
            { "top pages", pages.table(),
                { { 200, 320 }, { 90, 110 }, { 70, 70 }, { 80, 80 }, { wholeCellsWidth, 140 } }, 0 },
            { "credit activity", billing.activityTable(), { { 130, 160 }, { 160, 160 }, { 80, 100 } }, 1 },
        };
        for (const Place &place : places) {
            QTableView *table = place.table;
            table->setFixedWidth(width);
            QHeaderView *header = table->horizontalHeader();
            int room = 0;
            // The viewport is narrower than the table by the frame and any vertical scroll bar, so
            // the room is read from it. Waiting until the header is at least that long lets the
            // resize and the new column widths settle before they are measured.
            QTRY_VERIFY2(
                (room = table->viewport()->width()) <= width && header->length() >= room, place.name);
            // No width under the column's title either; a measured column's minimum is its cells'.
            const auto widthsOf = [&](int column) {
                const int title = columnTitleWidth(table, column);
                const QAbstractItemView *view = table; // sizeHintForColumn is public there
                const int minimum = place.widths.at(column).first == wholeCellsWidth
                    ? view->sizeHintForColumn(column)
                    : place.widths.at(column).first;
                // The title is a floor for both numbers: a column of 80 and 95 with a title 100
                // wide counts as 100 and 100. A measured minimum can likewise lift the ideal:
                // cells 92 wide turn an ideal of 80 into 92.
                return std::pair(std::max(minimum, title),
                    std::max(std::max(minimum, place.widths.at(column).second), title));
            };
            // The least room in which no column has to give way: the main column's minimum plus
            // the ideals of the others. By the listed numbers the apps table needs 180 + 120 + 95
            // + 80 + 85 + 90 + 110 + 120 + 28 = 908, so 1400 has room to spare and 800 has not.
            int ideals = widthsOf(place.main).first;
            for (int column = 0; column < place.widths.size(); ++column)
                ideals += column == place.main ? 0 : widthsOf(column).second;
            bool allAtMinimum = true;
            for (int column = 0; column < place.widths.size(); ++column) {
                const auto [minimum, ideal] = widthsOf(column);
                const int size = header->sectionSize(column);
                const QString where = QString::fromUtf8(place.name) + u" column " + QString::number(column);
                QVERIFY2(
                    size >= minimum, qPrintable(where + u" under its minimum: " + QString::number(size)));
                if (ideals <= room && column != place.main)
                    QVERIFY2(size == ideal, qPrintable(where + u" gave way with room to spare"));
                // Collected over all columns, the main one included, for the rule checked after
                // the loop: a table may scroll sideways only when no column has anything left to
                // give.
                allAtMinimum = allAtMinimum && size == minimum;
            }
            // Asked of the header and not of the width, because the tables overflow at different
            // widths: the minimums listed for credit activity add up to only 130 + 160 + 80 = 370.
            if (header->length() > room) {
                QVERIFY2(allAtMinimum, place.name);
                const QModelIndex last = table->model()->index(table->model()->rowCount() - 1, 0);
                QTRY_VERIFY2(table->horizontalScrollBar()->isVisible(), place.name);
                QTRY_VERIFY2(table->visualRect(last).bottom() < table->viewport()->height(), place.name);
            }
        }
    }

    void topPagesTableCapsAtTwelveRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolls");
        // Each row adds 30 pixels: 64 for one row, 64 + 11 * 30 = 394 for twelve. The thirteenth
        // leaves the height at 394 and brings the scroll bar.
        QTest::newRow("one row") << 1 << 64 << false;
        QTest::newRow("twelve rows") << 12 << 394 << false;
        QTest::newRow("thirteen rows scroll") << 13 << 394 << true;
    }
    void topPagesTableCapsAtTwelveRows()
    {
        QFETCH(int, rows);
        QFETCH(int, height);
        QFETCH(bool, scrolls);
        CloudAppFixture f;
        PageStats stats = FakeCloud::samplePageStats();
        // One sample page is repeated for every row, because only the number of rows matters here.
        // It is copied before the list is cleared.
        const PageRow row = stats.pages.value(0);
        stats.pages.clear();
        for (int i = 0; i < rows; ++i)
            stats.pages.append(row);
        f.cloud.answer("GET", QStringLiteral("/api/v1/pages"), FakeCloud::reply(stats.encode()));
        PageStatsStore store(QStringLiteral("app_1"));
        int retries = 0;
        CloudAppPagesSection section(store, [&] { ++retries; });
        section.resize(900, 1200);
        section.show();
        CloudClient client = f.app().cloud().client();
        QCoro::waitFor(store.load(client, [](const CloudError &error) { return error.userMessage(); }));
        // Makes sure the reply was read; otherwise the height below would be that of a table that
        // never got its rows.
        QVERIFY(store.stats().has_value());
        QCOMPARE(section.table()->height(), height);
        QCOMPARE(section.table()->verticalScrollBarPolicy(),
            scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }

    // An app record of another shape fails the page with Try Again, as it opens and after a load
    // that read it; a Try Again that reads it shows the app.
    // A part that couldn't be read leaves what the others read on screen: the banner names it, and
    // its Retry asks again; a good answer brings the part and takes the banner away.
    void aPartThatCantBeReadLeavesTheOthers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<FakeResponse>("good");
        QTest::addColumn<QString>("named");
        const FakeResponse record = FakeCloud::reply(AppResponse { FakeCloud::sampleApp() }.encode());
        const FakeResponse overview = FakeCloud::reply(FakeCloud::sampleOverview().encode());
        // The empty object is a successful reply that holds no app, so the banner names the part
        // and has no message from the cloud to add. The 500 below has one, which follows on a
        // second line.
        QTest::newRow("the app unreadable")
            << u"/api/apps/app_1"_s << FakeResponse::json("{}") << record << u"Couldn't load: the app."_s;
        QTest::newRow("the overview failing")
            << u"/api/metrics/overview"_s << FakeCloud::errorReply(500, u"boom"_s) << overview
            << u"Couldn't load: the traffic overview.\nboom"_s;
    }
    void aPartThatCantBeReadLeavesTheOthers()
    {
        QFETCH(QString, path);
        QFETCH(FakeResponse, answer);
        QFETCH(FakeResponse, good);
        QFETCH(QString, named);
        CloudAppFixture f;
        f.cloud.answer("GET", path, answer);
        CloudAppDetailView view(f.app(), QStringLiteral("app_1"), {});
        view.resize(1100, 900);
        view.show();
        QTRY_VERIFY(view.banner() && view.banner()->isVisible());
        // Only the start is compared, which leaves room for more text after the named part.
        QVERIFY2(view.banner()->message().startsWith(named), qPrintable(view.banner()->message()));
        QTRY_VERIFY(view.model().pages().stats().has_value());
        QVERIFY(!view.findChild<CloudUnavailable *>(QStringLiteral("failure"))->isVisible());
        QVERIFY(view.findChild<CloudAppPagesSection *>()->isVisible());
        const bool recordRead = view.model().record().has_value();
        // The record is missing exactly when its own path is the one that fails. The sample data
        // button is built from the record, so the accessor returns null in that case and a button
        // in the other.
        QCOMPARE(recordRead, path != u"/api/apps/app_1"_s);
        QCOMPARE(view.sampleButton() != nullptr, recordRead);

        f.cloud.answer("GET", path, good);
        // The count is taken before the click, so the later comparison shows that Retry sent a new
        // request for this path and didn't just hide the banner.
        const qsizetype asked = f.sent(path).size();
        view.banner()->retryButton()->click();
        QTRY_VERIFY(view.model().isLoaded());
        QTRY_VERIFY(!view.banner()->isVisible());
        QVERIFY(f.sent(path).size() > asked);
        QTRY_VERIFY(view.sampleButton() && view.sampleButton()->isVisible());
        // Polled last, and needed in both cases: when the overview was the failing part, its
        // figures can only come from the retry.
        QTRY_VERIFY(view.findChild<KPIRow *>());
    }

    void settingsButtonsFollowTheBusyMarkerAndEscapeRotatesNothing()
    {
        CloudAppFixture f;
        CloudAppDetailView view(f.app(), QStringLiteral("app_1"), {});
        view.resize(1100, 900);
        view.show();
        QTRY_VERIFY(view.sampleButton());
        // A held request stays unanswered until it is released, which keeps the page busy long
        // enough to look at its buttons.
        f.cloud.hold("POST", QStringLiteral("/api/apps/app_1/sample-data"));
        view.sampleButton()->click();
        // The text changes within the click, before the request has reached the cloud; that is why
        // the held count below is polled and this is not.
        QCOMPARE(view.sampleButton()->text(), QStringLiteral(u"Generating\u2026"));
        QVERIFY(!view.rotateButton()->isEnabled());
        QVERIFY(!view.deleteButton()->isEnabled());
        QTRY_COMPARE(f.cloud.heldCount(), 1);
        // Index 0 is the request held above, so the count has to reach 1 before this line.
        f.cloud.release(0, FakeCloud::reply(FakeCloud::sampleInserted().encode()));
        QTRY_VERIFY(view.rotateButton()->isEnabled());
        auto *message = view.findChild<QLabel *>(QStringLiteral("message"));
        QVERIFY(message->isVisible());

        // The question doesn't block: confirmRotate returns and the box is then looked up among
        // the view's children, where a modal exec would stop the test here.
        view.confirmRotate();
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = view.findChild<QMessageBox *>()) && box->isVisible());
        QTest::keyClick(box, Qt::Key_Escape);
        // The closed box may be gone already or only hidden, so both are accepted, and null is
        // tested before the box is used.
        QTRY_VERIFY(!view.findChild<QMessageBox *>() || !view.findChild<QMessageBox *>()->isVisible());
        QCOMPARE(f.sent(QStringLiteral("/api/apps/app_1/rotate-key")).size(), 0);
        QCOMPARE(view.model().busy(), CloudAppDetailModel::Busy::None);
        saveShot(view, QStringLiteral("cloud-app-settings"));
    }

    // An app name that closes an isolate and overrides stays inside its own: the delete line, the
    // question and the notice read forwards, where they read "Delete Iso.enodnu eb t'nac sihT …".
    void anAppsNameCannotReverseOurSentences()
    {
        CloudAppFixture f;
        MonitoredApp app = FakeCloud::sampleApp();
        // U+2069 would close the isolate set around the name, and U+202E would turn the text after
        // it right to left. In the expected texts both are gone from the name: "Io" is followed
        // only by the closing mark of the sentence's own isolate.
        app.name = Outside(u"Io\u2069\u202E"_s);
        f.cloud.answer(
            "GET", QStringLiteral("/api/apps/app_1"), FakeCloud::reply(AppResponse { app }.encode()));
        MetricsOverview overview = FakeCloud::sampleOverview();
        // With no app reporting, the model has a reason to give the notice about missing metrics,
        // the second sentence that carries the name.
        overview.totals.appsReporting = 0;
        f.cloud.answer("GET", QStringLiteral("/api/metrics/overview"), FakeCloud::reply(overview.encode()));
        CloudAppDetailView view(f.app(), QStringLiteral("app_1"), {});
        view.resize(1100, 900);
        view.show();
        QTRY_VERIFY(view.deleteButton() && view.model().isLoaded());
        QStringList texts;
        for (const QLabel *label : view.findChildren<QLabel *>())
            texts.append(label->text());
        // On failure only the labels containing "Delete" are printed, which keeps the message
        // short.
        QVERIFY2(texts.contains(u"Delete \u2068Io\u2069 and all of its metrics. This can't be undone."_s),
            qPrintable(texts.filter(u"Delete"_s).join(u'|')));
        QCOMPARE(view.model().noMetricsNotice(),
            std::optional(
                u"No metrics from \u2068Io\u2069 in this range. Send some with the ingest key below, "
                "or generate sample data."_s));
        view.confirmDelete();
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = view.findChild<QMessageBox *>()) && box->isVisible());
        QCOMPARE(box->text(), u"Delete \u2068Io\u2069?"_s);
        // Dismisses the question, so nothing is deleted.
        box->reject();
    }

    // An app's address 300 characters without a space: its link in the header ends in an ellipsis
    // instead of widening the page, at both window sizes.
    void aLongAddressKeepsThePageInsideItsWindow()
    {
        CloudAppFixture f;
        MonitoredApp app = FakeCloud::sampleApp();
        // Without a space there is nowhere to wrap, so a label that asked for its full width would
        // push the page wider.
        app.url = Outside(u"https://shop.example.com/"_s + QString(300, u'm'));
        f.cloud.answer(
            "GET", QStringLiteral("/api/apps/app_1"), FakeCloud::reply(AppResponse { app }.encode()));
        CloudAppDetailView view(f.app(), QStringLiteral("app_1"), {});
        view.resize(1280, 820);
        view.show();
        QTRY_VERIFY(view.model().isLoaded() && view.findChild<QPushButton *>(u"siteLink"_s));
        // The result is empty when everything fits at both sizes; otherwise its text becomes the
        // failure message.
        const QString wide = Test::tooWideAtEitherSize(view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // The key prefix is the cloud's: the key row shows its short start before our dots, where a
    // long one went whole into the label and widened the page.
    void aLongKeyPrefixShowsItsStart()
    {
        CloudAppFixture f;
        MonitoredApp app = FakeCloud::sampleApp();
        app.ingestKeyPrefix = Outside(u"pk_live_"_s + QString(300, u'k'));
        f.cloud.answer(
            "GET", QStringLiteral("/api/apps/app_1"), FakeCloud::reply(AppResponse { app }.encode()));
        CloudAppDetailView view(f.app(), QStringLiteral("app_1"), {});
        view.resize(1280, 820);
        view.show();
        QLabel *key = nullptr;
        QTRY_VERIFY(view.model().isLoaded() && (key = view.findChild<QLabel *>(u"keyPrefix"_s)));
        // The prefix has 308 characters, and the label may show fewer than 60, its dots included.
        // The next checks fix both ends: at least the first eleven characters of the prefix, and
        // three bullets last.
        QVERIFY2(key->text().size() < 60, qPrintable(key->text()));
        QVERIFY(key->text().contains(u"pk_live_kkk"_s));
        QVERIFY(key->text().endsWith(u"\u2022\u2022\u2022"_s));
        const QString wide = Test::tooWideAtEitherSize(view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // The key row goes when the new key shows: no later sync may reach into it.
    void rotatingShowsTheNewKeyAndLaterSyncsLeaveTheOldRowAlone()
    {
        CloudAppFixture f;
        CloudAppDetailView view(f.app(), QStringLiteral("app_1"), {});
        view.resize(1100, 900);
        view.show();
        QTRY_VERIFY(view.rotateButton());
        view.confirmRotate();
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = view.findChild<QMessageBox *>()) && box->isVisible());
        // Found by its text, since the order of a message box's buttons depends on the platform.
        QAbstractButton *confirm = nullptr;
        for (QAbstractButton *button : box->buttons())
            if (button->text() == u"Rotate Key")
                confirm = button;
        QVERIFY(confirm);
        confirm->click();
        QTRY_VERIFY(view.findChild<QWidget *>(QStringLiteral("newKey")));
        QTRY_COMPARE(view.model().busy(), CloudAppDetailModel::Busy::None);
        QCOMPARE(f.sent(QStringLiteral("/api/apps/app_1/rotate-key")).size(), 1);
        // deleteLater only posts an event. Handling those events now really destroys the old key
        // row, so a later sync that still reached into it would touch a dead widget instead of a
        // leftover that happens to be alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // After the deletion the accessor has to return null and not the address of the destroyed
        // button.
        QVERIFY(!view.rotateButton());
        QVERIFY(!view.findChild<QLabel *>(QStringLiteral("keyPrefix")));

        // A reload and sample data each sync the card again.
        view.model().refresh();
        QTRY_VERIFY(!view.model().loading());
        view.sampleButton()->click();
        // The message appears once the sample data has been answered, so by then the card has been
        // synced after both the reload and this request.
        QTRY_VERIFY(view.findChild<QLabel *>(QStringLiteral("message"))->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The new key has to survive those syncs: the old key row, with its rotate button, must
        // not be built again in its place.
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("newKey")));
        QVERIFY(!view.rotateButton());
        // One prompt row shows: the new key's, which carries the key.
        int prompts = 0;
        // isVisibleTo asks whether the button would show if the view did, so prompt buttons in
        // hidden rows aren't counted. Each match adds 1, as true converts to 1.
        for (const QPushButton *button : view.findChildren<QPushButton *>())
            prompts += button->isVisibleTo(&view) && button->text().contains(u"Copy AI integration prompt");
        QCOMPARE(prompts, 1);
        saveShot(view, QStringLiteral("cloud-app-rotated"));
    }
};

PELORIN_TEST(tst_CloudAppsViews)
#include "tst_CloudAppsViews.moc"
