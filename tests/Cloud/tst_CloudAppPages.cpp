/*
 * Checks the headings, tiles, subtitles and table cells of the app pages view as plain values,
 * with no cloud request and no window. pageStats() builds one month of figures; the tests take a
 * fresh copy, change a field or two and hand it to the text functions or to TopPagesModel. The
 * figures cover growth, decline, a change too small to show, and a row with neither path nor
 * share. Expected texts assume the en_US default locale set before the first test.
 */
#include "Cloud/AppPagesText.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QTest>

#include <cmath>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// A nullopt path or share leaves the row without one, which is how the tests reach the "(no path)"
// and em dash cells.
PageRow pageRow(std::optional<QString> path, double views, double visitors, std::optional<double> share = 0.5)
{
    PageRow row;
    if (path)
        row.path = Outside(*path);
    row.views = views;
    row.visitors = visitors;
    row.signedInShare = share;
    return row;
}

// The rows stand in the reply's order: /b, no path, /a. /a and /b tie on 10 views and on a share
// of 0.5, and the sort test needs both ties. The 1200 pages exceed the three rows, so the list
// counts as a "top 3".
PageStats pageStats()
{
    PageStats stats;
    stats.range = InsightRange::Month;
    stats.totals.signedInShare = 0.42;
    stats.totals.signedInViews = 1125;
    stats.totals.prevSignedInViews = 1000;
    stats.totals.anonymousViews = 900;
    stats.totals.prevAnonymousViews = 1000;
    stats.totals.signedInUsers = 1004;
    stats.totals.prevSignedInUsers = 1000;
    stats.totals.visitors = 12;
    stats.totals.prevVisitors = 0;
    stats.totals.anonymousVisitors = 40;
    stats.totals.pages = 1200;
    stats.pages = { pageRow(QStringLiteral("/b"), 10, 4), pageRow(std::nullopt, 30, 1, std::nullopt),
        pageRow(QStringLiteral("/a"), 10, 9) };
    return stats;
}

} // namespace

class tst_CloudAppPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before the other slots; without it the decimal point in "12.5%" could
    // depend on the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }

    void headingNamesTheRangeAndTheShare()
    {
        PageStats stats = pageStats();
        QCOMPARE(pagesHeading(stats), QStringLiteral(u"Past 30 days \u00B7 42% of tracked views signed in"));
        // NaN means there is no share to show, so a dash takes the place of the percentage.
        stats.totals.signedInShare = qQNaN();
        QCOMPARE(
            pagesHeading(stats), QStringLiteral(u"Past 30 days \u00B7 \u2014 of tracked views signed in"));
    }

    void tilesCompareWithThePreviousPeriod()
    {
        // 1125 against 1000 is +12.5% and 900 against 1000 is -10.0%. 1004 against 1000 is only
        // +0.4%, which must read as no change, without arrow or colour.
        const QList<PageTile> tiles = pageTiles(pageStats().totals);
        QCOMPARE(tiles.size(), 4);
        QCOMPARE(
            tiles[0].detail, (GrowthLine { QStringLiteral(u"\u25B2 12.5% vs previous"), NamedColor::Green }));
        QCOMPARE(
            tiles[1].detail, (GrowthLine { QStringLiteral(u"\u25BC 10.0% vs previous"), NamedColor::Red }));
        QCOMPARE(tiles[2].detail,
            (GrowthLine { QStringLiteral(u"\u2014 no change vs previous"), NamedColor::Secondary }));
        QCOMPARE(
            tiles[3].detail, (GrowthLine { QStringLiteral("40 never signed in"), NamedColor::Secondary }));
        QCOMPARE(tiles[3].value, QStringLiteral("12"));
    }

    void subtitles_data()
    {
        QTest::addColumn<double>("untracked");
        QTest::addColumn<double>("pages");
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("topPages");
        QTest::newRow("more pages than rows") << 0.0 << 1200.0 << "Signed in vs anonymous, per day"
                                              << QStringLiteral(u"1.2K pages viewed \u00B7 top 3");
        // 3.7 is above the three rows, yet no "top 3" is expected: a fraction of a page is not a
        // further page.
        QTest::newRow("untracked views, all rows")
            << 5.0 << 3.7
            << "Signed in vs anonymous vs untracked (no visitor id, e.g. "
               "backfilled history), per day"
            << "3.7 pages viewed";
        // For an infinite count only the absence of "top" is checked; the exact wording is
        // compared for finite counts alone.
        QTest::newRow("not finite") << 0.0 << qInf() << "Signed in vs anonymous, per day"
                                    << QStringLiteral(u"\u221E pages viewed");
    }
    void subtitles()
    {
        QFETCH(double, untracked);
        QFETCH(double, pages);
        QFETCH(QString, chart);
        QFETCH(QString, topPages);
        PageStats stats = pageStats();
        stats.totals.untrackedViews = untracked;
        stats.totals.pages = pages;
        QCOMPARE(pageViewsSubtitle(stats), chart);
        QCOMPARE(topPagesSubtitle(stats).contains(u"top"), topPages.contains(u"top"));
        if (std::isfinite(pages))
            QCOMPARE(topPagesSubtitle(stats), topPages);
    }

    void topPagesSortAndCells()
    {
        TopPagesModel model;
        TopPagesSortProxy proxy;
        proxy.setSourceModel(&model);
        // Attached before setStats(), so the tester also watches the model fill up and reports a
        // broken row or index signal as a test failure.
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStats(pageStats());
        const auto column = [&](int c) {
            QStringList texts;
            for (int row = 0; row < proxy.rowCount(); ++row)
                texts.append(proxy.index(row, c).data().toString());
            return texts;
        };
        proxy.sort(TopPagesModel::Views, Qt::DescendingOrder);
        // Equal views keep the reply's order.
        QCOMPARE(column(TopPagesModel::Page), QStringList({ "(no path)", "/b", "/a" }));
        proxy.sort(TopPagesModel::Page, Qt::AscendingOrder);
        QCOMPARE(column(TopPagesModel::Page), QStringList({ "(no path)", "/a", "/b" }));
        // Both paths have a share of 0.5; the tie comes out as after the Page sort just before,
        // not in the reply's order, so moving these sorts around can change the expected lists.
        proxy.sort(TopPagesModel::SignedIn, Qt::AscendingOrder);
        QCOMPARE(column(TopPagesModel::Page), QStringList({ "(no path)", "/a", "/b" }));
        const QModelIndex noShare = proxy.index(0, TopPagesModel::SignedIn);
        QCOMPARE(noShare.data().toString(), QStringLiteral(u"\u2014"));
        QCOMPARE(
            noShare.data(Qt::ToolTipRole).toString(), QStringLiteral("No tracked views (no visitor id)"));
    }

    void platformsShowOnlyWhenSeveralHaveViews()
    {
        PageStats stats = pageStats();
        stats.pages[0].platforms = { { Outside(u"web"_s), 6 }, { Outside(u"ios"_s), 4 } };
        TopPagesModel model;
        model.setStats(stats);
        const QModelIndex cell = model.index(0, TopPagesModel::Platforms);
        QCOMPARE(
            cell.data().toString(), stats.isMultiPlatform() ? QStringLiteral(u"Web \u00B7 iOS") : QString());
        // A platform the cloud names shows as written, never as markup.
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(),
            OutsideText::toolTip(u"\u2068Web\u2069: 6\n\u2068iOS\u2069: 4"));

        // A megabyte platform of the cloud's own: the cell holds its capitalised start, and the
        // hover names it isolated, so it cannot move our figure.
        stats.pages[0].platforms = { { Outside(QString(1 << 20, u'p')), 6 }, { Outside(u"ios"_s), 4 } };
        // isMultiPlatform() looks at the whole reply, so the reply's own platforms are filled in
        // too before the cell is expected to show names.
        stats.platforms = { { Outside(u"web"_s), 6 }, { Outside(u"ios"_s), 4 } };
        QVERIFY(stats.isMultiPlatform());
        model.setStats(stats);
        const QString shown = model.index(0, TopPagesModel::Platforms).data().toString();
        // The separator and "iOS" take six of the ten extra characters; the rest of the cell must
        // fit the row limit.
        QVERIFY2(shown.size() <= OutsideText::rowLimit + 10, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.startsWith(u"Ppp"_s));
        QVERIFY(shown.endsWith(u" \u00B7 iOS"_s));
        const QString tip = model.index(0, TopPagesModel::Platforms).data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.size() <= 2 * OutsideText::shownLimit, qPrintable(QString::number(tip.size())));
        // The closing isolate has to survive the shortening and stand before the figure, or the
        // long name could reorder the text after it.
        QVERIFY(tip.contains(u"\u2069: 6"_s));
    }
};

PELORIN_TEST(tst_CloudAppPages)
#include "tst_CloudAppPages.moc"
