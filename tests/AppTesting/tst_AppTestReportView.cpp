/*
 * Builds the whole report page on a fake runner, shows it at a given size and checks what a user
 * could read or press. Loading and row building go on after the page is shown, so a test first
 * waits for a text or a model state and only then reads the rest. The helpers look widgets up by
 * their visible text, which ties the tests to the wording on the page. Because the list builds
 * rows only near the screen, the window size decides which texts exist at all.
 */
#include "AppTesting/AppTestCoverageView.h"
#include "AppTesting/AppTestReportModel.h"
#include "AppTesting/AppTestReportView.h"
#include "AppTestingFixture.h"
#include "Shared/NavPath.h"
#include "TestRegistry.h"
#include "Widgets/Cards.h"
#include "Widgets/LazyRowList.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Collects the label texts in the page, leaving out empty ones and those hidden themselves or by a
// parent inside it. Rows the list hasn't built have no labels, so their text is absent too.
QStringList visibleTexts(QWidget &root)
{
    QStringList texts;
    for (QLabel *label : root.findChildren<QLabel *>()) {
        // isVisibleTo asks whether the label would show if the root did, so the answer doesn't
        // depend on the root's own window being on screen.
        if (label->isVisibleTo(&root) && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

// Returns null when no visible button has exactly this text. One test relies on that to check that
// a button is gone, so a caller that clicks has to check first.
QPushButton *button(QWidget &root, const QString &text)
{
    for (QPushButton *candidate : root.findChildren<QPushButton *>()) {
        if (candidate->text() == text && candidate->isVisibleTo(&root))
            return candidate;
    }
    return nullptr;
}

// Registers a complete report for run r1: the run, its results, the trend and the coverage. A test
// can replace one of these afterwards by registering the same key again.
void answerReport(Test::AppTestingFixture &f)
{
    // 8 of 10 passed gives the grade B. The plan makes Checkout critical and Login high, which the
    // priority card uses to sort the results.
    f.reply(u"GET /api/app-testing/runs/r1"_s, R"({"run":{"id":"r1","projectId":"p1","status":"failed",
        "scenariosTotal":10,"scenariosPassed":8,"scenariosFailed":2,"durationMs":65000,"branch":"main",
        "commitSha":"0123456789abcdef","prNumber":12,"environment":"staging","environmentUrl":"staging.example",
        "repoAnalysis":"Routes live under app/.",
        "scenarios":[{"name":"Checkout","priority":"critical"},{"name":"Login","priority":"high"}]}})");
    // The status "error" counts as a failure as well, so Checkout and Search together make
    // "Failures (2)".
    f.reply(u"GET /api/app-testing/runs/r1/results"_s, R"({"results":[
        {"id":"1","scenarioName":"Checkout","status":"failed","viewport":"mobile","errorMessage":"Button not found",
         "aiExplanation":"The button moved."},
        {"id":"2","scenarioName":"Login","status":"passed"},
        {"id":"3","scenarioName":"Search","status":"error","errorMessage":"Timed out"}]})");
    f.reply(u"GET /api/app-testing/analytics/sparklines/p1"_s,
        R"({"sparkline":[{"passRate":0.6},{"passRate":0.9},{"passRate":0.8}]})");
    f.reply(u"GET /api/app-testing/analytics/coverage/p1"_s,
        R"({"coverage":{"coveragePercent":50,"framework":"next","routes":[{"path":"/cart","pelorinCovered":true}]}})");
}

} // namespace

class tst_AppTestReportView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsTheReportAndAnalyzesOnRequest()
    {
        Test::AppTestingFixture f;
        answerReport(f);
        f.makeReady();
        NavPath path;
        // make returns a bare pointer and the test takes ownership. The view is declared after the
        // fixture and the path, so it is destroyed before them.
        std::unique_ptr<AppTestReportView> view(
            AppTestReportView::make(*f.model, u"r1"_s, std::nullopt, path));
        // There is nothing to export before the report has loaded; the button is checked again
        // once it has.
        QVERIFY(!view->exportButton()->isEnabled());
        view->resize(1280, 820);
        view->show();
        QTRY_VERIFY(view->model().sparkline().size() == 3);
        // The model has its data before the page has built the rows for it, so the text is waited
        // for separately.
        QTRY_VERIFY(visibleTexts(*view).contains(u"Pass-rate trend (last 3 runs)"_s));
        const QStringList texts = visibleTexts(*view);
        // The 16-character commit is shown by its first 10 characters and the pull request as
        // "#12". "1/1" is Login under high, and "0/1" is Checkout under critical. Without a given
        // name the title is "Report", with the run id beneath it.
        for (const QString &text : { u"B"_s, u"Failures (2)"_s, u"Button not found"_s, u"0123456789"_s,
                 u"#12"_s, u"1/1"_s, u"0/1"_s, u"Routes live under app/."_s, u"Report"_s, u"r1"_s })
            QVERIFY2(texts.contains(text), qPrintable(text));
        QVERIFY(view->exportButton()->isEnabled());
        QCOMPARE(view->exportButton()->menu()->actions().size(), 4);

        QPushButton *analyze = button(*view, u"Analyze"_s);
        QVERIFY(analyze);
        analyze->click();
        QTRY_VERIFY(view->model().coverage());
        QVERIFY(!button(*view, u"Analyze"_s)); // asked once per visit
        // The coverage reply lists a single route, so there is a single row.
        QCOMPARE(view->findChild<AppTestCoverageView *>()->rowTexts().size(), 1);
        // Side by side (the page beside the sidebar), the shorter card's title stays level with the
        // taller one's.
        view->resize(1050, 790);
        // Looks the titles up as widgets because their geometry is needed, not just their text.
        const auto title = [&view](const QString &text) -> QLabel * {
            for (QLabel *label : view->findChildren<QLabel *>())
                if (label->text() == text && label->isVisible())
                    return label;
            return nullptr;
        };
        QLabel *priority = title(u"By priority"_s);
        QLabel *run = title(u"Run"_s);
        QVERIFY(priority && run);
        // Laid out at the new width: the two cards side by side, of one height.
        QTRY_VERIFY(priority->parentWidget()->y() == run->parentWidget()->y()
            && priority->parentWidget()->height() == run->parentWidget()->height()
            && run->parentWidget()->width() < 600);
        // A label centres its text in its height: both, where they start and how tall they are.
        QCOMPARE(priority->pos(), run->pos());
        QCOMPARE(priority->height(), run->height());
        view->resize(1280, 820);
        Test::saveShot(*view, u"report-light"_s);
        Theme::apply(true);
        view->resize(960, 600);
        Test::saveShot(*view, u"report-dark-narrow"_s);
        // The theme isn't tied to this view, so it is set back to light for the tests that run
        // after this one.
        Theme::apply(false);
    }

    // The run failing as the report opens: the failures its results read show under the banner
    // naming the run, where the report showed nothing.
    void resultsShowThoughTheRunFailsAsItOpens()
    {
        Test::AppTestingFixture f;
        // The run comes wrapped in a list, which makes it unreadable, while the results below it
        // are fine.
        f.reply(u"GET /api/app-testing/runs/r1"_s,
            R"({"run":[{"scenarioName":"S","id":"r1","status":"failed"}]})");
        f.reply(u"GET /api/app-testing/runs/r1/results"_s,
            R"({"results":[{"id":"1","scenarioName":"Cart","status":"failed"}]})");
        f.makeReady();
        NavPath path;
        std::unique_ptr<AppTestReportView> view(
            AppTestReportView::make(*f.model, u"r1"_s, Outside(u"Nightly"_s), path));
        view->resize(1280, 820); // rows are built only near the screen
        view->show();
        QTRY_COMPARE(view->model().loadState(),
            LoadState::failed(OutsideText::lines({ ShownText::ours(u"Couldn't load: the run."_s),
                ShownText::ours(u"The runner's reply couldn't be read."_s) })));
        // The failure's row is built after the load state has changed, so it needs a wait of its
        // own. The banner is then read as one label holding both lines.
        QTRY_VERIFY(visibleTexts(*view).contains(u"Cart"_s));
        QVERIFY(
            visibleTexts(*view).contains(u"Couldn't load: the run.\nThe runner's reply couldn't be read."_s));
    }

    // Its results failing as the report opens: the run shows, its results named as not loaded, and
    // nothing says there are none, where "No results to break down." and "Every scenario passed." showed.
    void theRunShowsThoughItsResultsFailAsItOpens()
    {
        Test::AppTestingFixture f;
        f.reply(u"GET /api/app-testing/runs/r1"_s,
            R"({"run":{"scenarioName":"S","id":"r1","status":"passed","scenariosTotal":2}})");
        // An object where the list should be is a failed read, not an empty list, and the page has
        // to tell those two apart.
        f.reply(u"GET /api/app-testing/runs/r1/results"_s, R"({"results":{}})");
        f.makeReady();
        NavPath path;
        std::unique_ptr<AppTestReportView> view(
            AppTestReportView::make(*f.model, u"r1"_s, Outside(u"Nightly"_s), path));
        view->resize(1280, 820);
        view->show();
        QTRY_COMPARE(view->model().loadState(),
            LoadState::failed(OutsideText::lines({ ShownText::ours(u"Couldn't load: its results."_s),
                ShownText::ours(u"The runner's reply couldn't be read."_s) })));
        // The checks below look for texts that must be absent. Without first waiting for this line
        // they would pass on a page that hasn't filled in yet.
        QTRY_VERIFY(visibleTexts(*view).contains(u"Couldn't load the results."_s));
        const QStringList texts = visibleTexts(*view);
        QVERIFY2(
            !texts.contains(u"No results to break down."_s) && !texts.contains(u"Every scenario passed."_s),
            qPrintable(texts.join(u" | ")));
    }

    // No reply is registered at first, so the first load gets a 404. The name passed to make is
    // still shown as the title, since it doesn't depend on the run being read.
    void aFailedFirstLoadOffersTryAgain()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        NavPath path;
        std::unique_ptr<AppTestReportView> view(
            AppTestReportView::make(*f.model, u"r1"_s, Outside(u"Nightly"_s), path));
        view->resize(1280, 820); // rows are built only near the screen
        view->show();
        QTRY_VERIFY(visibleTexts(*view).contains(u"Couldn't load report"_s));
        QVERIFY(visibleTexts(*view).contains(u"Nightly"_s));
        // The replies are put in place before the click, so the retry itself finds a complete
        // report.
        answerReport(f);
        QPushButton *retry = button(*view, u"Try Again"_s);
        QVERIFY(retry);
        retry->click();
        QTRY_VERIFY(visibleTexts(*view).contains(u"Failures (2)"_s));
    }

    // Beside the agent in the smallest window the failure's long message wraps across the page,
    // every line shown, rather than cut to a sliver in the middle.
    void aFailedLoadsMessageWrapsWholeInANarrowPage()
    {
        Test::AppTestingFixture f;
        f.reply(u"GET /api/app-testing/runs/r1"_s,
            R"({"error":"The report store is rebuilding its indexes after an upgrade; reports come back when it finishes"})",
            503);
        f.makeReady();
        NavPath path;
        std::unique_ptr<AppTestReportView> view(
            AppTestReportView::make(*f.model, u"r1"_s, std::nullopt, path));
        view->resize(515, 480);
        view->show();
        QLabel *message = nullptr;
        // Searches afresh on each try, since the label appears only after the failed load, and
        // leaves it in message for the measurements below.
        const auto find = [&] {
            for (QLabel *label : view->findChildren<QLabel *>())
                if (label->isVisible() && label->text().contains(u"rebuilding"_s))
                    message = label;
            return message != nullptr;
        };
        QTRY_VERIFY(find());
        // Lets pending layout work finish, so the sizes read next belong to the final width.
        QCoreApplication::processEvents();
        QVERIFY2(message->width() > view->width() / 2, qPrintable(QString::number(message->width())));
        // heightForWidth is the height the wrapped text needs at the label's present width.
        // Anything smaller would cut lines off.
        QVERIFY(message->height() >= message->heightForWidth(message->width()));
    }

    void thousandsOfFailuresBuildOnlyWhatTheScreenShows()
    {
        Test::AppTestingFixture f;
        answerReport(f);
        // Replaces the three results with 3000 failed ones. The run still says that 2 scenarios
        // failed, so the heading's 3000 can only come from the results.
        QByteArray results = "{\"results\":[";
        for (int i = 0; i < 3000; ++i)
            results += (i ? "," : "") + QByteArray("{\"id\":\"") + QByteArray::number(i)
                + "\",\"scenarioName\":\"Scenario " + QByteArray::number(i)
                + "\",\"status\":\"failed\",\"errorMessage\":\"Timed out\"}";
        results += "]}";
        f.reply(u"GET /api/app-testing/runs/r1/results"_s, results);
        f.makeReady();
        NavPath path;
        std::unique_ptr<AppTestReportView> view(
            AppTestReportView::make(*f.model, u"r1"_s, std::nullopt, path));
        view->resize(1280, 820);
        view->show();
        QTRY_VERIFY(visibleTexts(*view).contains(u"Failures (3000)"_s));
        // It opens at its top, and far rows wait until they come near.
        QVERIFY(visibleTexts(*view).contains(u"Health grade"_s));
        // More than 5 rows shows that the screen has been filled; fewer than 200 shows that the
        // 3000 weren't all built.
        QTRY_VERIFY(view->list()->builtCount() > 5);
        QVERIFY(view->list()->builtCount() < 200);
        QVERIFY(!visibleTexts(*view).contains(u"Scenario 2999"_s));
        QScrollBar *bar = view->list()->verticalScrollBar();
        // Jumps from the top to the bottom in one step. The count checked afterwards must still be
        // small, so the rows jumped over may not be built on the way.
        bar->setValue(bar->maximum());
        QTRY_VERIFY(visibleTexts(*view).contains(u"Scenario 2999"_s));
        QVERIFY(view->list()->builtCount() < 200);
    }
};

// As the class is declared in this .cpp file, its moc file is included after it.
PELORIN_TEST(tst_AppTestReportView)
#include "tst_AppTestReportView.moc"
