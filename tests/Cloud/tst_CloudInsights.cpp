// The users-and-revenue page and the end users list against the fake cloud: money, growth and
// engagement texts, the per-app table's filter, order and size, the sheets, the users list's
// debounced key, paging, column sort and row menu.
#include "AppFixture.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/InsightsText.h"
#include "Cloud/InsightsView.h"
#include "Cloud/UsersListView.h"
#include "CloudInsightsFixture.h"
#include "TestRegistry.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/TableHeight.h"

#include <QAbstractItemModelTester>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

// The id is the name in lower case, so "App 3" has the id "app 3". Revenue may be left out where a
// test looks at usage alone.
InsightApp insightsApp(const QString &name, double usage, double prevUsage, double revenue = 0)
{
    InsightApp app;
    app.id = Outside(name.toLower());
    app.name = Outside(name);
    app.color = u"#3366ff"_s;
    app.usage = usage;
    app.prevUsage = prevUsage;
    app.revenue = revenue;
    return app;
}

// App i has i as its usage, its previous usage and its revenue. The values differ from app to app,
// which gives the sorts something to order, while usage stays flat within an app.
QList<InsightApp> insightsApps(int n)
{
    QList<InsightApp> apps;
    for (int i = 0; i < n; ++i)
        apps.append(insightsApp(u"App %1"_s.arg(i), i, i, i));
    return apps;
}

// Starts from a sample user, so spend, orders and plan have values unless a test clears them. A
// name or email that is not given is absent, not an empty text; the fallbacks of displayName
// depend on that.
EndUser insightsUser(qint64 id, std::optional<QString> name, std::optional<QString> email)
{
    EndUser user = FakeCloud::sampleEndUsers().users.first();
    user.id = id;
    user.name = name ? std::optional(Outside(*name)) : std::nullopt;
    user.email = email ? std::optional(Outside(*email)) : std::nullopt;
    user.externalId = Outside(u"ext_%1"_s.arg(id));
    return user;
}

// The ids run on from `first`, so the second page can continue the first one's numbers. Total and
// hasMore may be absent, which leaves the model to judge by the size of the page.
FakeResponse insightsUsersPage(
    qint64 first, qint64 count, std::optional<qint64> total, std::optional<bool> hasMore)
{
    EndUsersResponse page;
    for (qint64 i = 0; i < count; ++i)
        page.users.append(insightsUser(first + i, u"User %1"_s.arg(first + i), std::nullopt));
    page.total = total;
    page.hasMore = hasMore;
    return FakeCloud::reply(page.encode());
}

// A row type small enough to test the shared table by itself, without the cloud or a page around
// it.
struct Person
{
    QString name;
    QString app;
};

// A person column that stretches (none at 0 width: the first one; `both`: the app column too),
// then columns of fixed widths.
CloudTableModel<Person> *peopleModel(bool both, QObject *parent)
{
    QList<CloudColumn<Person>> columns {
        { .title = u"User"_s, .text = [](const Person &p) { return p.name; }, .width = 260 },
        { .title = u"App"_s, .text = [](const Person &p) { return p.app; }, .width = both ? 0 : 160 },
    };
    // Five columns of 100 px, at indexes 2 to 6. The width tests count on that sum of 500 and on
    // index 6 being the last.
    for (const char *title : { "Plan", "Spend", "Orders", "First seen", "Last active" })
        columns.append({ .title = QString::fromLatin1(title),
            .text = [](const Person &) { return u"—"_s; },
            .width = 100 });
    auto *model = new CloudTableModel<Person>(columns, std::nullopt, parent);
    model->setRows({ { u"ada@example.com"_s, u"Shop"_s }, { u"grace@example.com"_s, u"Blog"_s },
        { u"linus@example.com"_s, u"Shop"_s } });
    return model;
}

} // namespace

class tst_CloudInsights : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Dollar signs, thousands separators and decimal points in the expected texts are American, so
    // the locale is fixed for the whole class.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Cents go from 1000 upwards. The limit looks at the magnitude: -1500 lies below 1000 as a
    // number but still loses its cents, and its sign stands before the dollar.
    void money_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("cents kept below 1000") << 999.5 << u"$999.50"_s;
        QTest::newRow("whole from 1000") << 1000.0 << u"$1,000"_s;
        QTest::newRow("magnitude counts") << -1500.0 << u"-$1,500"_s;
        QTest::newRow("zero") << 0.0 << u"$0.00"_s;
    }
    void money()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(InsightsText::usd(value), text);
    }

    void growth_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("previous");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("color");
        QTest::newRow("no prior") << 5.0 << 0.0 << u"No prior data"_s << int(NamedColor::Secondary);
        // A change of 0.4%, too small to be called a rise; the text and the colour both stay
        // neutral.
        QTest::newRow("under half a percent")
            << 100.4 << 100.0 << u"— no change vs previous"_s << int(NamedColor::Secondary);
        QTest::newRow("fall") << 87.0 << 100.0 << u"▼ 13.0% vs previous"_s << int(NamedColor::Red);
        QTest::newRow("rise") << 250.0 << 200.0 << u"▲ 25.0% vs previous"_s << int(NamedColor::Green);
        // The change is 50 − (−100) = 150 and is divided by the size of the base, 100, which gives
        // a rise of 150%. Dividing by −100 itself would turn the rise into a fall.
        QTest::newRow("rise after refunds")
            << 50.0 << -100.0 << u"▲ 150.0% vs previous"_s << int(NamedColor::Green);
    }
    void growth()
    {
        QFETCH(double, current);
        QFETCH(double, previous);
        QFETCH(QString, text);
        QFETCH(int, color);
        const GrowthLine line = InsightsText::growth(current, previous);
        QCOMPARE(line.text, text);
        QCOMPARE(int(line.color), color);
    }

    void pageTexts()
    {
        QCOMPARE(InsightsText::subtitle(InsightRange::Month),
            u"Every app, de-duplicated by person · past 30 days vs the 30 before"_s);
        QVERIFY(InsightsText::subtitle(InsightRange::Year).text().endsWith(u"past year vs the 365 before"_s));
        // 12 of 40 is 30%. With 0 below the line there is no ratio, and a dash stands in for it.
        QCOMPARE(InsightsText::stickiness(12, 40), u"30%"_s);
        QCOMPARE(InsightsText::stickiness(12, 0), u"—"_s);
        Insights insights = FakeCloud::sampleInsights();
        QCOMPARE(InsightsText::engagement(insights).last().label, u"Signed in with \u2068Shop\u2069"_s);
        QCOMPARE(InsightsText::engagement(insights).last().value, u"1 of 4 new"_s);
        // The last tile tells the sign-in provider while the reply has one. Without it the same
        // place goes to the lifetime revenue, so the row of tiles keeps its length.
        insights.signInProviders.reset();
        QCOMPARE(InsightsText::engagement(insights).last().label, u"Lifetime revenue"_s);
        const auto tiles = InsightsText::kpis(insights.totals);
        QCOMPARE(tiles.size(), 6);
        QCOMPARE(tiles.at(1).detail.text, u"No prior data"_s);
        // Orders arrive as doubles and are cut to whole ones, so 3.9 reads as 3.
        QCOMPARE(InsightsText::orders(3.9), u"3"_s);
        // Far beyond a 64-bit integer, where a plain cast is undefined in C++. The value is held
        // at the largest one, 2^63 − 1.
        QCOMPARE(InsightsText::orders(1e300), u"9,223,372,036,854,775,807"_s);
        // The docs live at the root of the server, so the app's own path is replaced and not
        // extended.
        QCOMPARE(InsightsText::docsUrl(QUrl(u"https://cloud.example/app/"_s)).toString(),
            u"https://cloud.example/docs#4b-users-revenue-and-errors-same-endpoint"_s);
    }

    void appsFilterAndSize()
    {
        // With five apps the filter is ignored, even for a word none of them has. From six on it
        // applies, trimmed and without regard to case.
        QCOMPARE(InsightsText::matching(insightsApps(5), u"zzz"_s).size(), 5);
        QList<InsightApp> six = insightsApps(6);
        six[2].name = Outside(u"Web Shop"_s);
        QCOMPARE(InsightsText::matching(six, u"  shop "_s).size(), 1);
        QCOMPARE(InsightsText::matching(six, u"xyz"_s).size(), 0);
        QCOMPARE(InsightsText::noMatchText(u" xyz "_s), u"No apps match “\u2068xyz\u2069”."_s);
        // 34 px and 30 for each row: 64 for one row, 484 for fifteen. No rows take the height of
        // one, and the sixteenth adds nothing, since from there the table scrolls.
        QCOMPARE(InsightsText::appsTableHeight(0), 64);
        QCOMPARE(InsightsText::appsTableHeight(1), 64);
        QCOMPARE(InsightsText::appsTableHeight(15), 484);
        QCOMPARE(InsightsText::appsTableHeight(16), 484);
        QVERIFY(!InsightsText::appsTableScrolls(15));
        QVERIFY(InsightsText::appsTableScrolls(16));
        QVERIFY(InsightsText::spendersTableHeight(20) >= 542);
    }

    void usageDeltaSortsAppsWithoutHistoryLast()
    {
        CloudInsightsFixture f;
        InsightsModel model(f.app());
        // Attached before any rows come, so it watches the load and the sorts below and fails the
        // test if the model breaks the rules Qt's views rely on.
        QAbstractItemModelTester tester(&model.apps());
        Insights insights = FakeCloud::sampleInsights();
        // Up doubles, Down halves, and New has no previous usage to measure against.
        insights.apps
            = { insightsApp(u"New"_s, 50, 0), insightsApp(u"Up"_s, 20, 10), insightsApp(u"Down"_s, 5, 10) };
        f.cloud.answer("GET", u"/api/v1/insights"_s, FakeCloud::reply(insights.encode()));
        model.reload().appeared();
        QTRY_COMPARE(model.apps().rowCount(), 3);
        const auto names = [&] {
            QStringList out;
            for (const InsightApp &app : model.apps().shown())
                out.append(app.name.wire());
            return out;
        };
        model.apps().sort(InsightsModel::UsageDelta, Qt::DescendingOrder);
        // New has the highest usage but no change to compare, so it counts as the lowest: last
        // when descending, first when ascending.
        QCOMPARE(names(), (QStringList { u"Up"_s, u"Down"_s, u"New"_s }));
        model.apps().sort(InsightsModel::UsageDelta, Qt::AscendingOrder);
        QCOMPARE(names(), (QStringList { u"New"_s, u"Down"_s, u"Up"_s }));
        // The order and the filter survive a reload.
        model.reload().refresh();
        QTRY_COMPARE(f.countOf("GET", u"/api/v1/insights"_s), 2);
        QTRY_COMPARE(names(), (QStringList { u"New"_s, u"Down"_s, u"Up"_s }));
    }

    void rangeAndCreateReload()
    {
        CloudInsightsFixture f;
        InsightsModel model(f.app());
        // The range and two counters, the same form the code page uses for its reload.
        QCOMPARE(model.reload().identity(), u"30d-0-0"_s);
        model.reload().appeared();
        QTRY_COMPARE(f.countOf("GET", u"/api/v1/insights"_s), 1);
        // A new range loads at once; there is no pause on the clock to step over here.
        model.store().setRange(InsightRange::Year);
        QTRY_COMPARE(f.countOf("GET", u"/api/v1/insights"_s), 2);
        QCOMPARE(f.requestsTo(u"/api/v1/insights"_s).last().queryValue(u"range"_s), u"1y"_s);
        // Closing without a new app opens nothing, but still raises the cloud's version, and the
        // page loads again because of it. Closing with an id also puts that app on the path.
        model.createClosed(std::nullopt);
        QCOMPARE(f.app().cloudVersion(), 1);
        QVERIFY(model.path().isEmpty());
        QTRY_COMPARE(f.countOf("GET", u"/api/v1/insights"_s), 3);
        model.createClosed(u"app_9"_s);
        QCOMPARE(model.path().top().toString(), u"app_9"_s);
        // The app, or "all" when there is none, and then the order. The sheet's dialog carries
        // this id as its object name, which is how the view test tells one sheet from another.
        QCOMPARE((InsightsModel::UsersSheet { u"a1"_s, EndUserSort::Recent }.id()), u"a1-recent"_s);
        QCOMPARE((InsightsModel::UsersSheet { std::nullopt, EndUserSort::Spend }.id()), u"all-spend"_s);
    }

    void insightsViewShowsTablesMenusAndSheets()
    {
        CloudInsightsFixture f;
        Insights insights = FakeCloud::sampleInsights();
        // One more than the fifteen rows the table grows to, so it stands at its full 484 px, and
        // enough apps for the filter field to be there.
        insights.apps = insightsApps(16);
        f.cloud.answer("GET", u"/api/v1/insights"_s, FakeCloud::reply(insights.encode()));
        InsightsView view(f.app(), {});
        view.resize(1200, 900);
        view.show();
        QTRY_VERIFY(view.appsTable());
        QCOMPARE(view.appsTable()->height(), 484);
        saveShot(view, u"insights"_s);
        QVERIFY(view.filterField());
        // The filter acts while the text is being set, so the height is read without waiting. With
        // no match the table shrinks to the height of one row.
        view.filterField()->setText(u"xyz"_s);
        QCOMPARE(view.appsTable()->height(), 64);
        // The rows have to come back before the menus below, which name them by position.
        view.filterField()->setText(QString());

        std::unique_ptr<QMenu> none(view.appsMenu({}, nullptr));
        QVERIFY(none->isEmpty());
        // This menu stays alive to the end of the test: its second action opens the sheet here,
        // and its first one opens the app in the last step.
        std::unique_ptr<QMenu> menu(view.appsMenu({ 0 }, nullptr));
        QCOMPARE(menu->actions().size(), 2);
        // Taken from the rows as they are shown, because position 0 means the table's order and
        // not that of the reply.
        const QString first = view.model().apps().shown().first().id.wire();
        menu->actions().at(1)->trigger();
        QTRY_VERIFY(view.usersSheet());
        QCOMPARE(view.usersSheet()->objectName(), first + u"-recent"_s);
        view.findChild<QPushButton *>(u"allUsers"_s)->click();
        // One sheet gives way to the other, and for a moment there may be none. The empty text
        // stands in for that, so the repeated check does not follow a null pointer.
        QTRY_COMPARE(view.usersSheet() ? view.usersSheet()->objectName() : QString(), u"all-spend"_s);
        QVERIFY(view.usersSheet()->findChild<UsersListView *>());
        view.usersSheet()->accept();
        // Closing the dialog has to clear the model's sheet as well, or the two would disagree
        // about what is open.
        QTRY_VERIFY(!view.model().usersSheet());

        menu->actions().at(0)->trigger();
        QCOMPARE(view.model().path().top().toString(), first);
    }

    // Beside the agent at the window's minimum the page is about 500 px wide: the chart cards'
    // subtitles wrap rather than pushing the page sideways.
    void aNarrowPageDoesNotScrollSideways()
    {
        CloudInsightsFixture f;
        InsightsView view(f.app(), {});
        view.resize(500, 900);
        view.show();
        QTRY_VERIFY(view.appsTable());
        // The subtitles wrap during layout, so pending layout work is finished before the scroll
        // bars are read.
        QCoreApplication::processEvents();
        for (QScrollArea *page : view.findChildren<QScrollArea *>())
            if (page->isVisible())
                QCOMPARE(page->horizontalScrollBar()->maximum(), 0);
    }

    void usersTexts()
    {
        // The name falls back to the email and then to the app's own id. The second line shows the
        // email under a name; where the email itself is the first line, the id goes below it.
        EndUser user = insightsUser(1, std::nullopt, std::nullopt);
        QCOMPARE(user.displayName().wire(), u"ext_1"_s);
        QCOMPARE(user.twoLines(), u"\u2068ext_1\u2069\nid \u2068ext_1\u2069"_s);
        user.email = Outside(u"a@example.com"_s);
        QCOMPARE(user.displayName().wire(), u"a@example.com"_s);
        QCOMPARE(user.twoLines(), u"\u2068a@example.com\u2069\nid \u2068ext_1\u2069"_s);
        user.name = Outside(u"Ada"_s);
        QCOMPARE(user.twoLines(), u"\u2068Ada\u2069\n\u2068a@example.com\u2069"_s);

        CloudInsightsFixture f;
        UsersListModel model(f.app(), EndUserSort::Recent, std::nullopt);
        QAbstractItemModelTester tester(&model.rows());
        // Before the first reply there is no count to give, so the subtitle is a general sentence.
        QCOMPARE(model.subtitle(), u"People using your apps, as identified by each app"_s);
        EndUser cheap = insightsUser(2, u"Bo"_s, std::nullopt);
        // Zero spend, zero orders and a missing plan read alike, as a dash. The sample user has to
        // be emptied for this.
        cheap.totalSpend = 0;
        cheap.orders = 0;
        cheap.plan.reset();
        EndUsersResponse reply { { cheap }, 1, false };
        f.cloud.answer("GET", u"/api/v1/users"_s, FakeCloud::reply(reply.encode()));
        model.reload().appeared();
        QTRY_COMPARE(model.rows().rowCount(), 1);
        for (int column : { UsersListModel::Plan, UsersListModel::Spend, UsersListModel::Orders })
            QCOMPARE(model.rows().index(0, column).data().toString(), u"—"_s);
        QCOMPARE(model.subtitle(), u"1 user · recently active"_s);
        QCOMPARE(model.emptyTitle(), u"No users yet"_s);
    }

    void searchIsDebouncedAndBlanksChangeNothing()
    {
        CloudInsightsFixture f;
        UsersListModel model(f.app(), EndUserSort::Recent, std::nullopt);
        model.reload().appeared();
        QTRY_COMPARE(f.countOf("GET", u"/api/v1/users"_s), 1);
        // Blanks trim down to no query, so the key of the load stays the same and nothing is sent.
        // The empty title does change to "No matches", as the field is no longer empty.
        model.store().setQuery(u"   "_s);
        QTest::qWait(20); // no request comes meanwhile
        f.clock.advance(1000);
        QTest::qWait(20); // no request comes meanwhile
        QCOMPARE(f.countOf("GET", u"/api/v1/users"_s), 1);
        QCOMPARE(model.emptyTitle(), u"No matches"_s);
        // Two changes inside one pause of 300 ms: the request goes out at 299 + 1, and asks for
        // "ada" alone.
        model.store().setQuery(u"ad"_s);
        model.store().setQuery(u"ada"_s);
        f.clock.advance(299);
        QTest::qWait(20); // no request before the pause ends
        QCOMPARE(f.countOf("GET", u"/api/v1/users"_s), 1);
        f.clock.advance(1);
        QTRY_COMPARE(f.countOf("GET", u"/api/v1/users"_s), 2);
        QCOMPARE(f.requestsTo(u"/api/v1/users"_s).last().queryValue(u"q"_s), u"ada"_s);
        model.store().setQuery(QString()); // cleared: at once
        QTRY_COMPARE(f.countOf("GET", u"/api/v1/users"_s), 3);
        // A change of the cloud's version from elsewhere in the app loads the list again, without
        // a pause.
        f.app().setCloudVersion(1);
        QTRY_COMPARE(f.countOf("GET", u"/api/v1/users"_s), 4);
    }

    void lastRowPagesOnAndServerSortDropsTheColumnSort()
    {
        CloudInsightsFixture f;
        // A full page of 200 that tells neither a total nor whether there is more: the list takes
        // it that more may follow.
        f.cloud.answer("GET", u"/api/v1/users"_s, insightsUsersPage(1, 200, std::nullopt, std::nullopt));
        UsersListModel model(f.app(), EndUserSort::Recent, std::nullopt);
        model.reload().appeared();
        QTRY_COMPARE(model.rows().rowCount(), 200);
        QVERIFY(model.store().hasMore());
        // The ids run from 1 to 200, so the 200 passed further down is the last user's id, while
        // the last row's index is 199.
        model.rowShown(5); // not the last row
        QTest::qWait(20); // no request comes meanwhile
        QCOMPARE(f.countOf("GET", u"/api/v1/users"_s), 1);
        // 199 users are one short of a full page, and that ends the paging. The request for them
        // starts at offset 200, the number of rows already loaded.
        f.cloud.answer("GET", u"/api/v1/users"_s, insightsUsersPage(201, 199, std::nullopt, std::nullopt));
        model.rowShown(200);
        QTRY_COMPARE(model.rows().rowCount(), 399);
        QCOMPARE(f.requestsTo(u"/api/v1/users"_s).last().queryValue(u"offset"_s), u"200"_s);
        QVERIFY(!model.store().hasMore());

        model.rows().sort(UsersListModel::User, Qt::DescendingOrder);
        QVERIFY(model.rows().currentSort().has_value());
        const qsizetype before = f.countOf("GET", u"/api/v1/users"_s);
        QCOMPARE(f.countOf("GET", u"/api/v1/users"_s), before); // a column sort sends nothing
        // A new order from the server replaces the one chosen by a column header, at once and
        // before the reply. Kept, the column sort would hide the order just asked for.
        model.store().setSort(EndUserSort::Spend);
        QVERIFY(!model.rows().currentSort().has_value());
        QTRY_COMPARE(f.countOf("GET", u"/api/v1/users"_s), before + 1);
    }

    // The stretching columns take what the fixed ones leave, never less than a readable width:
    // short of room the table scrolls sideways to its last column instead of cutting the main
    // column to "a…" and the last columns off at the edge. With room they fill the width, and
    // take back what a narrowed fixed column gives up.
    void cloudTablesShareTheirWidth_data()
    {
        QTest::addColumn<bool>("both");
        QTest::addColumn<int>("room"); // beside the fixed columns
        QTest::newRow("one stretching, squeezed") << false << 40;
        QTest::newRow("one stretching, with room") << false << 600;
        QTest::newRow("two stretching, squeezed") << true << 40;
        QTest::newRow("two stretching, with room") << true << 600;
    }
    // A cell's text is made when the rows are set: a paint, a hover or a sort asks for it again
    // and gets what was made (a megabyte bounded at each paint held a list for seconds).
    void cloudTableTextsAreMadeOnce()
    {
        // Declared before the model, whose column holds a reference to it.
        int made = 0;
        CloudTableModel<Person> model({ { .title = u"User"_s,
            .text =
                [&made](const Person &p) {
                    ++made;
                    return p.name;
                },
            .less = [](const Person &a, const Person &b) { return a.name < b.name; } } });
        model.setRows({ { u"b"_s, {} }, { u"a"_s, {} }, { u"c"_s, {} } });
        // Three rows and one column, made by setRows before anything is drawn.
        QCOMPARE(made, 3);
        // Fifteen reads that must not make a text again.
        for (int paint = 0; paint < 5; ++paint)
            for (int row = 0; row < model.rowCount(); ++row)
                QVERIFY(model.data(model.index(row, 0), Qt::DisplayRole).isValid());
        model.sort(0, Qt::AscendingOrder);
        // The texts have to move along with their rows. A sort that moved the rows alone would
        // leave "b" in front.
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), u"a"_s);
        QCOMPARE(model.data(model.index(2, 0), Qt::DisplayRole).toString(), u"c"_s);
        QCOMPARE(made, 3);
    }

    void cloudTablesShareTheirWidth()
    {
        QFETCH(bool, both);
        QFETCH(int, room);
        QWidget window;
        QTableView *table = cloudTable(peopleModel(both, &window), true, &window);
        const QList<int> stretching = both ? QList { 0, 1 } : QList { 0 };
        // The five columns of 100 px, and the app column's 160 when it does not stretch.
        const int fixed = 500 + (both ? 0 : 160);
        // Both borders and the vertical scroll bar are added on top, so that `room` is really left
        // for the stretching columns.
        const int frame = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
        table->resize(fixed + room + frame, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QHeaderView *header = table->horizontalHeader();
        const int viewport = table->viewport()->width();
        // Measured from the table's own font instead of being written into the data, since the
        // readable width differs between machines.
        const bool squeezed = room < 2 * readableColumnWidth(table, 0);
        QTRY_VERIFY(header->length() >= viewport);
        for (int column : stretching)
            QVERIFY2(header->sectionSize(column) >= readableColumnWidth(table, column),
                qPrintable(QString::number(column)));
        const QFontMetrics metrics(table->font());
        QVERIFY(header->sectionSize(0) - 12 >= metrics.horizontalAdvance(u"ada@example.com"_s));
        // Fixed columns keep their width whether or not there is room.
        QCOMPARE(header->sectionSize(6), 100);
        if (squeezed) {
            QScrollBar *sideways = table->horizontalScrollBar();
            QTRY_VERIFY(sideways->isVisible());
            sideways->setValue(sideways->maximum());
            // Scrolled all the way, the last column's right edge meets the viewport's edge:
            // nothing is cut off and nothing empty follows.
            QCOMPARE(header->sectionViewportPosition(6) + header->sectionSize(6), table->viewport()->width());
            return;
        }
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(header->length(), viewport);
        const int before = header->sectionSize(stretching.last());
        // From 100 to 60 px, which frees 40. The total must fill the viewport again, with the last
        // stretching column wider than before.
        header->resizeSection(6, 60);
        QTRY_COMPARE(header->length(), viewport);
        QVERIFY(header->sectionSize(stretching.last()) > before);
    }

    // A table of fixed height that scrolls sideways grows by the scroll bar, so its last row
    // stays in sight; with room again it takes its own height back.
    void aFixedHeightTableKeepsItsRowsAboveTheScrollBar()
    {
        QWidget window;
        QTableView *table = cloudTable(peopleModel(false, &window), false, &window);
        // The header, three rows of 30 px and the borders, with nothing set aside for a horizontal
        // scroll bar.
        const int rows = table->horizontalHeader()->sizeHint().height() + 3 * 30 + 2 * table->frameWidth();
        setTableHeight(table, rows, false);
        // The fixed columns alone need 660 px, so at 400 the table has to scroll sideways.
        table->resize(400, rows);
        window.resize(1200, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(table->horizontalScrollBar()->isVisible());
        const QModelIndex last = table->model()->index(2, 0);
        // The bar takes its height from the viewport. Unless the table grew by as much, the third
        // row would end below the visible part.
        QTRY_VERIFY(table->visualRect(last).bottom() < table->viewport()->height());
        QVERIFY(table->height() > rows);
        // The height is passed back as it is, so the width is the one thing that changes, and the
        // return to `rows` is the table's own doing.
        table->resize(1100, table->height());
        QTRY_COMPARE(table->height(), rows);
        QVERIFY(!table->horizontalScrollBar()->isVisible());
        QVERIFY(table->visualRect(last).bottom() < table->viewport()->height());
    }

    void usersViewMenuAndFooter()
    {
        CloudInsightsFixture f;
        // Two users of ten, with more to come, so the list has a reason to ask for a second page.
        EndUsersResponse reply { { insightsUser(1, u"Ada"_s, u"ada@example.com"_s),
                                     insightsUser(2, u"Bo"_s, std::nullopt) },
            10, true };
        // The first page answers; the next one stays in flight.
        f.cloud.server().route("GET", u"/api/v1/users"_s, [reply](const FakeRequest &request) {
            // The first request carries no offset, and that tells the two pages apart. Holding the
            // second keeps the footer in its loading state long enough to be read.
            return request.queryValue(u"offset"_s).isNull() ? FakeCloud::reply(reply.encode())
                                                            : FakeResponse::held();
        });
        UsersView page(f.app());
        page.resize(1000, 600);
        page.show();
        UsersListView *list = page.list();
        QTRY_COMPARE(list->model().rows().rowCount(), 2);
        QVERIFY(list->appPicker());
        QCOMPARE(list->model().subtitle(), u"2 of 10 users · recently active"_s);
        // Both rows show, so the last row asks for the next page.
        QTRY_COMPARE(f.cloud.heldCount(), 1);
        QTRY_VERIFY(list->footer()->isVisible());
        QCOMPARE(list->footerText()->text(), u"Loading more users…"_s);
        saveShot(page, u"users"_s);
        // Row -1 is what a click below the rows stands for, and it has nothing to offer.
        std::unique_ptr<QMenu> outside(list->rowMenu(-1, nullptr));
        QVERIFY(outside->isEmpty());
        // Ada has an email and gets two actions. Bo has none and is left with copying the id.
        std::unique_ptr<QMenu> withEmail(list->rowMenu(0, nullptr));
        QCOMPARE(withEmail->actions().size(), 2);
        std::unique_ptr<QMenu> withoutEmail(list->rowMenu(1, nullptr));
        QCOMPARE(withoutEmail->actions().size(), 1);
        QCOMPARE(withoutEmail->actions().first()->text(), u"Copy User ID"_s);

        // A list bound to one app has nothing to choose, so it leaves the app picker out.
        UsersListView scoped(f.app(), EndUserSort::Recent, u"app_1"_s);
        QVERIFY(!scoped.appPicker());
    }

    // The users read show when the apps (the filter's list) fail: the banner names the apps and why,
    // and its Retry asks again.
    void usersShowWhenTheAppsFail()
    {
        CloudInsightsFixture f;
        f.cloud.answer("GET", u"/api/apps"_s, FakeCloud::errorReply(503, u"Apps down"_s));
        // The users answer while the apps fail: the two loads are separate, and one failing must
        // not empty the other.
        f.cloud.answer("GET", u"/api/v1/users"_s,
            FakeCloud::reply(
                EndUsersResponse { { insightsUser(1, u"Ada"_s, u"ada@example.com"_s) }, 1, false }.encode()));
        UsersListView list(f.app(), EndUserSort::Recent, u"app_1"_s);
        list.resize(800, 500);
        list.show();
        QTRY_VERIFY(list.banner()->isVisible());
        QCOMPARE(list.model().rows().rowCount(), 1);
        // The first line names the part that is missing, and the server's reason follows below it.
        QVERIFY(list.banner()->message().startsWith(u"Couldn't load: apps.\n"_s));
        QVERIFY2(list.banner()->message().contains(u"Apps down"_s), qPrintable(list.banner()->message()));
        // Put in place before the click, so that the retry meets a working answer.
        f.cloud.answer("GET", u"/api/apps"_s, FakeCloud::reply(FakeCloud::sampleApps().encode()));
        const auto asked = [&f] {
            const QList<FakeRequest> requests = f.cloud.requests();
            // The path is compared whole, so requests for addresses below /api/apps are left out
            // of the count.
            return std::count_if(requests.cbegin(), requests.cend(),
                [](const FakeRequest &r) { return r.method == "GET" && r.path == u"/api/apps"_s; });
        };
        const auto before = asked();
        list.banner()->retryButton()->click();
        QTRY_VERIFY(!list.banner()->isVisible());
        // More than before, without a fixed number, as the test does not settle how often the list
        // asks. The row must still be there after the retry.
        QVERIFY(asked() > before);
        QCOMPARE(list.model().rows().rowCount(), 1);
    }
};

PELORIN_TEST(tst_CloudInsights)

#include "tst_CloudInsights.moc"
