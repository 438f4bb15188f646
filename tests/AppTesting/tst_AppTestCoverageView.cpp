/*
 * Checks how a coverage reply turns into route rows, a caption and a gauge colour. A reply enters
 * by one of two ways: AppTestCoverageRows::take judges it whole and sets a coverage and a
 * LoadState, while coverageOf decodes the inner object alone for tests that hand it to the view.
 * Because setCoverage takes coverage and state separately, tests can pair them freely without any
 * runner. Tests about width put the view into a SectionCard of fixed size and wait until it is
 * exposed, since labels have no real width to measure before that.
 */
#include "AppFixture.h"
#include "AppTesting/AppTestCoverageRows.h"
#include "AppTesting/AppTestCoverageView.h"
#include "JsonFixture.h"
#include "PageWidths.h"
#include "TestRegistry.h"
#include "Widgets/Cards.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::json;

namespace {

// One route for each case: covered both ways, by the repo's tests only, not at all, two with one
// path but different files, and one with nothing but a path.
const QByteArray mixed = R"({"coverage":{"coveragePercent":70,"framework":"next","routes":[
    {"path":"/both","sourceFile":"a.tsx","pelorinCovered":true,"nativeTestCovered":true,"pelorinScenarios":["S1","S2"]},
    {"path":"/native","sourceFile":"b.tsx","nativeTestCovered":true},
    {"path":"/","sourceFile":"c.tsx"},
    {"path":"/same","sourceFile":"x.tsx"},{"path":"/same","sourceFile":"y.tsx"},
    {"path":"/bare"}]}})";

// Goes past the shape check of take, so it is meant for replies known to be well formed.
AppTestCoverage coverageOf(const QByteArray &reply)
{
    return Test::decoded<AppTestCoverage>(json(reply)["coverage"]);
}

} // namespace

class tst_AppTestCoverageView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A coverage reply of the wrong shape is no coverage: routes of junk never show as "/" at 0 %.
    // What the runner writes in its other forms, or leaves out, reads as the runner means it.
    void repliesOfTheWrongShapeAreNoCoverage_data()
    {
        // The percent and path columns matter only where read is true; the test returns before
        // them otherwise.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("read");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("path");
        QTest::newRow("whole") << QByteArray(
            R"({"coverage":{"routes":[{"path":"/a"}],"coveragePercent":50}})")
                               << true << 0.5 << u"/a"_s;
        QTest::newRow("routes of junk")
            << QByteArray(R"({"coverage":{"routes":[1,"two",null],"coveragePercent":0}})") << false << 0.0
            << QString();
        // A record without a path is still a route and reads as "/". The row above differs in that
        // its elements are no records at all.
        QTest::newRow("a route without its path")
            << QByteArray(R"({"coverage":{"routes":[{"sourceFile":"a.tsx"}],"coveragePercent":0}})") << true
            << 0.0 << u"/"_s;
        QTest::newRow("routes as an object")
            << QByteArray(R"({"coverage":{"routes":{},"coveragePercent":0}})") << false << 0.0 << QString();
        QTest::newRow("no percent") << QByteArray(R"({"coverage":{"routes":[{"path":"/a"}]}})") << true << 0.0
                                    << u"/a"_s;
        QTest::newRow("a percent of text")
            << QByteArray(R"({"coverage":{"routes":[{"path":"/a"}],"coveragePercent":"62.5"}})") << true
            << 0.625 << u"/a"_s;
        // The number 404 becomes the text "404". A percent of 1 means one in a hundred and so
        // gives 0.01, not full coverage.
        QTest::newRow("a path of a number")
            << QByteArray(R"({"coverage":{"routes":[{"path":404}],"coveragePercent":1}})") << true << 0.01
            << u"404"_s;
        QTest::newRow("empty object") << QByteArray("{}") << false << 0.0 << QString();
    }
    void repliesOfTheWrongShapeAreNoCoverage()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, read);
        std::optional<AppTestCoverage> coverage;
        LoadState state;
        // Fills both outputs at once: a reply that can't be read leaves coverage empty and puts
        // the reason into the state.
        AppTestCoverageRows::take(json(reply), coverage, state);
        QCOMPARE(coverage.has_value(), read);
        QCOMPARE(state,
            read ? LoadState::loaded()
                 : LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
        if (!read)
            return;
        QTEST(coverage->percent, "percent");
        // value(0) yields a default route when the list is empty, so a lost route fails the
        // comparison instead of crashing.
        QTEST(coverage->routes.value(0).path.wire(), "path");
    }

    void rowsFollowTheFilter_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("rows");
        // A row reads "path | detail | state". The detail is the first scenario where scenarios
        // cover the route, S1 of S1 and S2, and otherwise the source file; "/bare" has neither, so
        // its middle is empty.
        QTest::newRow("all, reply order, same path twice")
            << 0
            << QStringList { u"/both | S1 | Covered by Pelorin"_s,
                   u"/native | b.tsx | Covered by the repo's tests"_s, u"/ | c.tsx | Untested"_s,
                   u"/same | x.tsx | Untested"_s, u"/same | y.tsx | Untested"_s, u"/bare |  | Untested"_s };
        QTest::newRow("covered: by scenarios only")
            << 1 << QStringList { u"/both | S1 | Covered by Pelorin"_s };
        // "/native" is therefore in neither filtered list, and the two do not add up to all six
        // rows: 1 and 4.
        QTest::newRow("untested: neither, so not the native one")
            << 2
            << QStringList { u"/ | c.tsx | Untested"_s, u"/same | x.tsx | Untested"_s,
                   u"/same | y.tsx | Untested"_s, u"/bare |  | Untested"_s };
    }

    void rowsFollowTheFilter()
    {
        QFETCH(int, filter);
        QFETCH(QStringList, rows);
        AppTestCoverageView view;
        view.setCoverage(coverageOf(mixed), LoadState::loaded());
        view.setFilterIndex(filter);
        QCOMPARE(view.rowTexts(), rows);
        // The framework is the runner's word: isolated after ours.
        QCOMPARE(view.statusText(), u"6 routes \u00B7 \u2068next\u2069"_s);
    }

    void shotsOfTheSection()
    {
        for (const bool dark : { false, true }) {
            // Applied before the widgets are made, so that they are built under the theme being
            // captured.
            Theme::apply(dark);
            auto *view = new AppTestCoverageView;
            view->setCoverage(coverageOf(mixed), LoadState::loaded());
            SectionCard card(ShownText::ours(u"Route coverage"_s), view);
            card.resize(560, card.sizeHint().height());
            card.show();
            QVERIFY(QTest::qWaitForWindowExposed(&card));
            Test::saveShot(card, dark ? u"coverage-dark"_s : u"coverage-light"_s);
        }
        // The theme is shared by the whole application, so the light one is put back for whatever
        // runs next.
        Theme::apply(false);
    }

    // A scenario name longer than the row has room for shows its start and ends in an ellipsis,
    // where the right-aligned label cut it at its start.
    void aLongScenarioNameEndsInAnEllipsis()
    {
        const QString name = u"Checkout with a saved card, a coupon and a gift message for a friend"_s;
        auto *view = new AppTestCoverageView;
        view->setCoverage(coverageOf(R"({"coverage":{"routes":[{"path":"/checkout","pelorinCovered":true,)"
                                     R"("pelorinScenarios":[")"
                              + name.toUtf8() + R"("]}],"coveragePercent":50}})"),
            LoadState::loaded());
        SectionCard card(ShownText::ours(u"Route coverage"_s), view);
        card.resize(360, card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // text() keeps the whole name and shownText() what is painted of it; the checks below
        // compare the two.
        auto *detail = dynamic_cast<ElidedLabel *>(view->findChild<QLabel *>(u"detail"_s));
        QVERIFY(detail);
        QTRY_VERIFY(detail->width() > 0);
        // A precondition of the test: if the whole name fitted, an ellipsis would not be needed
        // and the next checks would say nothing.
        QVERIFY(detail->fontMetrics().horizontalAdvance(detail->text()) > detail->contentsRect().width());
        const QString shown = detail->shownText();
        // With the ellipsis chopped off, the rest must be the beginning of the name, which proves
        // that the cut is at the end.
        QVERIFY2(
            shown.endsWith(QChar(0x2026)) && detail->text().startsWith(shown.chopped(1)), qPrintable(shown));
        QVERIFY(detail->fontMetrics().horizontalAdvance(shown) <= detail->contentsRect().width());
    }

    // A route's path, its source file and the framework are the repository's: 300-character ones
    // end in an ellipsis or wrap instead of widening the section past its card.
    void aLongPathDoesNotWidenTheSection()
    {
        // An unbroken run of 301 characters, the slash included, used for the framework, the path
        // and the source file alike.
        const QByteArray path = "/" + QByteArray(300, 'p');
        auto *view = new AppTestCoverageView;
        view->setCoverage(coverageOf(R"({"coverage":{"framework":")" + path + R"(","routes":[{"path":")"
                              + path + R"(","sourceFile":")" + path + R"("}],"coveragePercent":50}})"),
            LoadState::loaded());
        SectionCard card(ShownText::ours(u"Route coverage"_s), view);
        card.resize(360, card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // An empty result means that nothing is wider than the 360 of the card; otherwise the text
        // is printed as the failure message.
        const QString wide = Test::tooWide(&card, 360);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        auto *shown = view->findChild<QLabel *>(u"path"_s);
        QVERIFY(shown);
        // What the elided label can't show remains readable in its tooltip.
        QVERIFY(shown->toolTip().contains(QString::fromLatin1(path)));
    }

    void atMostTwoHundredRowsWhileTheCaptionKeepsTheTotal()
    {
        // Three different numbers keep the sources apart: 999 is the total the reply claims, 250
        // the routes it lists and 200 the most rows shown. The caption must use the first.
        QByteArray reply = R"({"coverage":{"totalRoutes":999,"coveragePercent":1,"routes":[)";
        for (int i = 0; i < 250; ++i)
            reply += (i ? "," : "") + QByteArray(R"({"path":"/p)") + QByteArray::number(i) + "\"}";
        AppTestCoverageView view;
        view.setCoverage(coverageOf(reply + "]}}"), LoadState::loaded());
        QCOMPARE(view.rowTexts().size(), 200);
        // The reply names no framework, so "unknown" takes its place, isolated like a name that
        // was sent.
        QCOMPARE(view.statusText(), u"999 routes \u00B7 \u2068unknown\u2069"_s);
        view.setFilterIndex(1);
        QVERIFY(view.rowTexts().isEmpty()); // "No routes."
    }

    void gaugeTurnsGreenAtSeventyPercent()
    {
        // The bound itself is green: 70 decodes to 0.7, while 69.9, just below it, gives orange.
        // There is no red, as the tint of 0 shows.
        QCOMPARE(AppTestCoverageRows::gaugeTint(
                     coverageOf(R"({"coverage":{"routes":[],"coveragePercent":70}})").percent),
            NamedColor::Green);
        QCOMPARE(AppTestCoverageRows::gaugeTint(
                     coverageOf(R"({"coverage":{"routes":[],"coveragePercent":69.9}})").percent),
            NamedColor::Orange);
        QCOMPARE(AppTestCoverageRows::gaugeTint(0), NamedColor::Orange);
    }

    void withoutACoverageTheStateIsOneLine()
    {
        AppTestCoverageView view;
        QCOMPARE(view.statusText(), u"Maps the app's routes to scenarios and to the repo's own tests."_s);
        view.setCoverage(std::nullopt, LoadState::loading());
        QCOMPARE(view.statusText(), u"Reading the repository's routes\u2026"_s);
        // The state's text is shown as it is, with no wording added around it.
        view.setCoverage(std::nullopt, LoadState::failed(Outside(u"boom"_s).shown()));
        QCOMPARE(view.statusText(), u"boom"_s);
        // A shown coverage stays through a later failure, and the filter keeps its choice.
        view.setCoverage(coverageOf(mixed), LoadState::loaded());
        view.setFilterIndex(2);
        // A coverage passed along with a failed state still wins over the failure. The four rows
        // are the untested ones, so the filter was applied to the new coverage too and not only
        // remembered.
        view.setCoverage(coverageOf(mixed), LoadState::failed(Outside(u"later"_s).shown()));
        QCOMPARE(view.filterIndex(), 2);
        QCOMPARE(view.rowTexts().size(), 4);
    }
};

PELORIN_TEST(tst_AppTestCoverageView)
#include "tst_AppTestCoverageView.moc"
