/*
 * Checks the cloud apps table without a window: the model that turns an overview into rows, the
 * proxy that sorts them, and the free functions for filtering, texts, bar lengths and error-rate
 * marks. The tests of the model hand it the three-app overview below, or a changed copy, through
 * setOverview, whose second argument is the filter text, and read the rows back. Row 0 is the
 * totals row, so the apps start at row 1 in reply order. Filtering happens in the model, sorting
 * in the proxy on top of it.
 */
#include "Cloud/AppTable.h"
#include "TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QTest>

#include <cmath>

using namespace Pelorin;

namespace {

// Leaving p95 out keeps the optional empty, which is how the sort cases get an app without a
// latency. Fields not set here keep the defaults of AppSummary.
AppSummary tableApp(const QString &id, const QString &name, AppEnvironment environment, double requests,
    std::optional<double> p95 = std::nullopt)
{
    AppSummary app;
    app.id = Outside(id);
    app.name = Outside(name);
    app.environment = environment;
    app.requests = requests;
    app.p95LatencyMs = p95;
    app.color = QStringLiteral("#3366ff");
    return app;
}

// Shop (production, 1200), Shop staging (staging, 300), Lab (development, 300, no p95).
MetricsOverview tableOverview()
{
    // The totals are written by hand and have to agree with the apps: 1200 + 300 + 300 = 1800.
    MetricsOverview overview;
    overview.totals.requests = 1800;
    overview.totals.apps = 3;
    overview.totals.appsReporting = 2;
    overview.apps = { tableApp(
                          QStringLiteral("a"), QStringLiteral("Shop"), AppEnvironment::Production, 1200, 90),
        tableApp(QStringLiteral("b"), QStringLiteral("Shop staging"), AppEnvironment::Staging, 300, 120),
        tableApp(QStringLiteral("c"), QStringLiteral("Lab"), AppEnvironment::Development, 300) };
    return overview;
}

// Reads the ids in the row order of the model passed in: given the proxy it returns the sorted
// order, with the totals id included.
QStringList sortedIds(QAbstractItemModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row, 0).data(AppTableModel::IdRole).toString());
    return ids;
}

} // namespace

// Qt Test calls a slot once for each row of its _data partner, so every row starts with a new
// model and proxy.
class tst_CloudAppsTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Number texts such as "4.9%" are compared literally, so the default locale is fixed once,
    // before the first test.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }

    // For a descending sort QSortFilterProxyModel swaps the operands of its comparison, so a
    // totals row that merely compared smallest would end up last. Hence both orders on each
    // column.
    void totalsRowStaysFirstUnderEverySort()
    {
        AppTableModel table;
        AppTableSortProxy proxy;
        proxy.setSourceModel(&table);
        // Attached before the rows arrive, so the tester also checks the signals sent by
        // setOverview and by each sort, and reports a broken one as a test failure.
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        table.setOverview(tableOverview(), QString());
        for (int column = AppTableModel::App; column <= AppTableModel::LastSeen; ++column) {
            for (const Qt::SortOrder order : { Qt::AscendingOrder, Qt::DescendingOrder }) {
                proxy.sort(column, order);
                QCOMPARE(sortedIds(proxy).first(), AppTableRow::totalsID);
            }
        }
    }

    void sortsByValueKeepingReplyOrderForTies_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QStringList>("ids");
        const QString all = AppTableRow::totalsID;
        // Apps b and c tie at 300 requests and stay b, c in both directions, so the ascending list
        // below (b, c, a) is not this one reversed.
        QTest::newRow("requests, largest first; ties in reply order")
            << int(AppTableModel::Requests) << Qt::DescendingOrder << QStringList { all, "a", "b", "c" };
        QTest::newRow("requests, smallest first")
            << int(AppTableModel::Requests) << Qt::AscendingOrder << QStringList { all, "b", "c", "a" };
        // An absent p95 ranks below any number: c (none), a (90), b (120).
        QTest::newRow("p95 ascending puts the app without one first")
            << int(AppTableModel::P95) << Qt::AscendingOrder << QStringList { all, "c", "a", "b" };
        QTest::newRow("p95 descending puts it last")
            << int(AppTableModel::P95) << Qt::DescendingOrder << QStringList { all, "b", "a", "c" };
        QTest::newRow("name, case-sensitive plain order")
            << int(AppTableModel::App) << Qt::AscendingOrder << QStringList { all, "c", "a", "b" };
    }
    void sortsByValueKeepingReplyOrderForTies()
    {
        QFETCH(int, column);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QStringList, ids);
        AppTableModel table;
        AppTableSortProxy proxy;
        proxy.setSourceModel(&table);
        table.setOverview(tableOverview(), QString());
        proxy.sort(column, order);
        QCOMPARE(sortedIds(proxy), ids);
    }

    void trendAndOpenColumnsKeepTheOrder()
    {
        AppTableModel table;
        AppTableSortProxy proxy;
        proxy.setSourceModel(&table);
        table.setOverview(tableOverview(), QString());
        // Ascending gives b, c, a, which differs from the reply order, so a Trend sort that fell
        // back to the source order would be noticed.
        proxy.sort(AppTableModel::Requests, Qt::AscendingOrder);
        const QStringList before = sortedIds(proxy);
        proxy.sort(AppTableModel::Trend, Qt::DescendingOrder);
        QCOMPARE(sortedIds(proxy), before);
        QCOMPARE(proxy.sortColumn(), int(AppTableModel::Requests));
    }

    void filterMatchesNameAndEnvironment_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("environment stag") << "stag" << QStringList { "b" };
        QTest::newRow("environment prod, any case") << "PROD" << QStringList { "a" };
        // The filter is one phrase, not separate words: "shop s" occurs in "Shop staging" but not
        // in "Shop".
        QTest::newRow("name across the space") << "shop s" << QStringList { "b" };
        QTest::newRow("blanks match all") << "   " << QStringList { "a", "b", "c" };
        QTest::newRow("trimmed") << "  lab " << QStringList { "c" };
        QTest::newRow("nothing") << "zzz" << QStringList {};
    }
    void filterMatchesNameAndEnvironment()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, ids);
        QStringList matched;
        for (const AppSummary &app : matching(tableOverview().apps, filter))
            matched.append(app.id.wire());
        QCOMPARE(matched, ids);
        AppTableModel table;
        table.setOverview(tableOverview(), filter);
        // The totals row is never filtered out: "zzz" matches nothing and still leaves one row.
        QCOMPARE(table.rowCount(), 1 + ids.size());
        QVERIFY(table.rows().first().isTotals());
    }

    void headerAndNoMatchTexts()
    {
        MetricsOverview overview = tableOverview();
        QCOMPARE(tableHeader(overview), QStringLiteral("2 of 3 apps reporting in this range"));
        // Without the counts in the totals, the header takes 3 from the list of apps and reads the
        // reporting count as 0.
        overview.totals.apps.reset();
        overview.totals.appsReporting.reset();
        QCOMPARE(tableHeader(overview), QStringLiteral("0 of 3 apps reporting in this range"));
        // The filter is trimmed and put between U+2068 and U+2069, so right-to-left input can't
        // reorder the sentence around it.
        QCOMPARE(noMatchText(QStringLiteral("  zz ")),
            QStringLiteral(u"No apps match \u201C\u2068zz\u2069\u201D."));
    }

    void volumeBarsKeepTheWholeOverviewsScale()
    {
        AppTableModel table;
        // The largest app is filtered out: the others still measure against it.
        table.setOverview(tableOverview(), QStringLiteral("staging"));
        // Row 1 is now Shop staging: 300 / 1200 = 0.25. Measured against the visible rows alone it
        // would be 1.
        QCOMPARE(table.index(1, AppTableModel::Requests).data(AppTableModel::FractionRole).toDouble(), 0.25);
        MetricsOverview idle = tableOverview();
        for (AppSummary &app : idle.apps)
            app.requests = 0;
        table.setOverview(idle, QString());
        // With no requests at all the largest value is 0; a scale of 1 avoids 0 / 0 and gives
        // empty bars.
        QCOMPARE(volumeScale(idle.apps), 1.0);
        QCOMPARE(table.index(1, AppTableModel::Requests).data(AppTableModel::FractionRole).toDouble(), 0.0);
        QCOMPARE(shownFraction(1.5), 1.0);
        QCOMPARE(shownFraction(-2), 0.0);
        // NaN needs its own case, because comparisons with it are false and a plain clamp would
        // let it through.
        QCOMPARE(shownFraction(qQNaN()), 0.0);
    }

    void errorRateMarksAndColours_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("color"); // -1: primary
        // Each limit belongs to the level above it: 0.01 already warns and 0.05 is already
        // critical. The text has two decimals below 1% and one from there on.
        QTest::newRow("under 1%") << 0.0099 << true << ""
                                  << "0.99%" << -1;
        QTest::newRow("exactly 1% warns")
            << 0.01 << true << QStringLiteral(u"\u25B2") << "1.0%" << int(NamedColor::Orange);
        QTest::newRow("under 5% still warns")
            << 0.049 << true << QStringLiteral(u"\u25B2") << "4.9%" << int(NamedColor::Orange);
        QTest::newRow("exactly 5% is critical")
            << 0.05 << true << QStringLiteral(u"\u25CF") << "5.0%" << int(NamedColor::Red);
        QTest::newRow("totals row: never marked") << 0.2 << false << ""
                                                  << "20.0%" << -1;
        QTest::newRow("not a number") << qQNaN() << true << "" << QStringLiteral(u"\u2014") << -1;
    }
    void errorRateMarksAndColours()
    {
        QFETCH(double, rate);
        QFETCH(bool, marked);
        QFETCH(QString, mark);
        QFETCH(QString, text);
        QFETCH(int, color);
        const ErrorRateLook look = errorRateLook(rate, marked);
        QCOMPARE(look.mark, mark);
        QCOMPARE(look.text, text);
        // An absent colour is folded into -1 so that one int column can hold both cases.
        QCOMPARE(look.color ? int(*look.color) : -1, color);
    }

    void browserOnlyAppsSayWhatTheySend()
    {
        MetricsOverview overview = tableOverview();
        overview.apps[0].serverReporting = false;
        // Both apps have the flag set to false; the 40 page views are what make the second one
        // "Browser only".
        overview.apps[1].serverReporting = false;
        overview.apps[1].pageViews = 40;
        AppTableModel table;
        table.setOverview(overview, QString());
        const auto text = [&](int row, int column) { return table.index(row, column).data().toString(); };
        QCOMPARE(text(1, AppTableModel::Requests), QStringLiteral("No server metrics"));
        QCOMPARE(text(2, AppTableModel::Requests), QStringLiteral("Browser only"));
        QCOMPARE(text(1, AppTableModel::ErrorRate), QStringLiteral(u"\u2014"));
        // No flag in the reply: reporting.
        QCOMPARE(text(3, AppTableModel::Requests), QStringLiteral("300"));
        QCOMPARE(text(0, AppTableModel::LastSeen), QStringLiteral(u"\u2014"));
        QCOMPARE(text(0, AppTableModel::App), QStringLiteral(u"\u03A3 All apps"));
    }
};

PELORIN_TEST(tst_CloudAppsTable)
#include "tst_CloudAppsTable.moc"
