/*
 * Feeds canned runner replies to the analytics model and page and checks what they make of them. A
 * test registers a body for each request key on an AppTestingFixture, then drives either a bare
 * AppTestAnalyticsModel, through the Analytics bundle, or the whole view. Loads called directly
 * are awaited with QCoro::waitFor; those started by setProjectId, refresh or showing the page are
 * polled with the QTRY macros. Replies can be replaced on the same fixture between loads, which is
 * how one model is walked through failure, recovery and late answers. Whatever the model or view
 * refers to is declared before it, so that it is destroyed after it.
 */
#include "AppTesting/AppTestAnalyticsModel.h"
#include "AppTesting/AppTestAnalyticsView.h"
#include "AppTesting/AppTestRoute.h"
#include "AppTestingFixture.h"
#include "JsonFixture.h"
#include "Shared/NavPath.h"
#include "TestRegistry.h"
#include "TestingKit/TestingFiles.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// The two requests behind loadSummary. They succeed or fail apart from each other, so tests set
// each one's reply by itself.
const QString summaryKey = u"GET /api/app-testing/analytics/summary"_s;
const QString projectListKey = u"GET /api/app-testing/projects"_s;

// Joins kind and project as the last two path segments: "heatmap" and "p1" give "GET
// /api/app-testing/analytics/heatmap/p1". Nothing is escaped, so an id used here must be plain
// path text.
QString analyticsKey(const QString &kind, const QString &project)
{
    return u"GET /api/app-testing/analytics/"_s + kind + u'/' + project;
}

// Three projects whose dates and archived flag pull apart: "gone" has the latest date but is
// archived, so the project picked by default is "new". A test that wants another summary sets it
// after calling this, since the later reply for a key is the one that counts.
void answerProjects(Test::AppTestingFixture &f)
{
    f.reply(summaryKey, R"({"totalProjects":3,"overallPassRate":95,"runsToday":4})");
    f.reply(projectListKey, R"({"projects":[
        {"id":"old","name":"Old","lastTestedAt":"2026-01-01T00:00:00Z"},
        {"id":"new","name":"New","lastTestedAt":"2026-06-01T00:00:00Z"},
        {"id":"gone","name":"Gone","archived":true,"lastTestedAt":"2026-12-01T00:00:00Z"}]})");
}

// A model together with the fixture that answers it. The fixture is held by reference and must
// outlive this object.
struct Analytics
{
    Test::AppTestingFixture &f;
    AppTestAnalyticsModel model;
    // An initial of nullopt means the route named no project, which leaves the choice to the model
    // or to a later setProjectId. Left out, files is a default-constructed AppTestFiles; only a
    // test that saves something needs to fill it.
    Analytics(Test::AppTestingFixture &fixture, std::optional<QString> initial, AppTestFiles files = {})
        : f(fixture)
        , model({ fixture.model->supervisor(), fixture.model->auth() }, fixture.clock, std::move(initial),
              std::move(files))
    { }
};

// Decodes the JSON instead of filling the struct, so a row can name just the fields it is about
// and the decoder settles the rest.
AppTestProject projectOf(const char *json)
{
    return Test::decoded<AppTestProject>(Test::json(json));
}

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name. A fixture is local to
// one test function, or to one row of it, so no reply or held request reaches the next.
class tst_AppTestAnalyticsView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultProject_data()
    {
        QTest::addColumn<QList<AppTestProject>>("projects");
        QTest::addColumn<QString>("chosen"); // "" for none
        // c has the September date yet loses to b's March one, because an archived project is no
        // candidate at all.
        QTest::newRow("latest tested, archived left out")
            << QList<AppTestProject> { projectOf(R"({"id":"a","lastTestedAt":"2026-01-01T00:00:00Z"})"),
                   projectOf(R"({"id":"b","lastTestedAt":"2026-03-01T00:00:00Z"})"),
                   projectOf(R"({"id":"c","archived":true,"lastTestedAt":"2026-09-01T00:00:00Z"})") }
            << u"b"_s;
        // A missing date does not rule a project out; with nothing to rank by, list order decides.
        QTest::newRow("no dates: the first")
            << QList<AppTestProject> { projectOf(R"({"id":"a"})"), projectOf(R"({"id":"b"})") } << u"a"_s;
        // An equal date must not displace an earlier entry. Comparing with "not older" in place of
        // "newer" would choose b here.
        QTest::newRow("a tie: the first")
            << QList<AppTestProject> { projectOf(R"({"id":"a","lastTestedAt":"2026-01-01T00:00:00Z"})"),
                   projectOf(R"({"id":"b","lastTestedAt":"2026-01-01T00:00:00Z"})") }
            << u"a"_s;
        // With no candidate left the answer is an empty optional and not the archived project.
        QTest::newRow("only archived")
            << QList<AppTestProject> { projectOf(R"({"id":"a","archived":true})") } << QString();
    }

    void defaultProject()
    {
        QFETCH(QList<AppTestProject>, projects);
        QFETCH(QString, chosen);
        // The empty optional is turned into an empty string to match the QString column. A project
        // whose own id was empty would look the same here, so the rows give each one an id.
        QCOMPARE(AppTestAnalyticsModel::latestTested(projects).value_or(QString()), chosen);
    }

    void colourBounds()
    {
        // Rates are fractions and each bound belongs to the better colour: green from 0.9 up,
        // orange from 0.6 up, red below. 0.899 and 0.59 lie just under the two bounds, so a bound
        // that moves or turns exclusive fails a point.
        const std::pair<double, NamedColor> points[]
            = { { 0.9, NamedColor::Green }, { 0.899, NamedColor::Orange }, { 0.6, NamedColor::Orange },
                  { 0.59, NamedColor::Red }, { 1, NamedColor::Green } };
        for (const auto &[rate, color] : points)
            QCOMPARE(AppTestAnalyticsModel::pointColor(rate), color);
        // Scores run the other way, high being bad, and the bound again goes to the better colour:
        // 0.3 is still orange and 0.1 still green, while 0.31 is red and 0.11 orange.
        const std::pair<double, NamedColor> scores[] = { { 0.31, NamedColor::Red },
            { 0.3, NamedColor::Orange }, { 0.11, NamedColor::Orange }, { 0.1, NamedColor::Green } };
        for (const auto &[score, color] : scores)
            QCOMPARE(AppTestAnalyticsModel::scoreTint(score), color);
    }

    // Of the summary and the project list each is kept when it reads and the other fails, which
    // is named; the route's project waits for a project list that read.
    void initialProjectWaitsForTheProjectsAndEachPartIsKept()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        f.reply(summaryKey, R"({"error":"down"})", 500);
        // This one arrives with a good status but holds an object where a list belongs, so it
        // counts as failed just as the 500 does.
        f.reply(projectListKey, R"({"projects":{}})");
        Analytics a(f, u"gone"_s);
        QCoro::waitFor(a.model.loadSummary());
        // "gone" is not taken on trust from the route: until a project list has been read there is
        // no project at all.
        QVERIFY(!a.model.projectId());
        // The banner's first line is the reason of one failure, here the summary's "down", and its
        // last line names every part that failed. The list's own reason is not shown.
        QCOMPARE(a.model.error(), std::optional(u"down\nCouldn't load: the summary and the project list."_s));
        QVERIFY(!a.model.summary().totalProjects);
        // summaryRead tells a summary that never arrived from one that arrived without some of its
        // fields; totalProjects is unset in both cases.
        QVERIFY(!a.model.summaryRead());
        // The summary answers but the projects fail: the summary is taken, the list named.
        f.reply(summaryKey, R"({"totalProjects":3})");
        f.reply(projectListKey, R"({"error":"no"})", 500);
        QCoro::waitFor(a.model.loadSummary());
        QCOMPARE(a.model.summary().totalProjects, std::optional<qint64>(3));
        // The reason now comes from the list, the only part that failed, and the summary is no
        // longer named.
        QCOMPARE(a.model.error(), std::optional(u"no\nCouldn't load: the project list."_s));
        QVERIFY(!a.model.projectId());
        answerProjects(f);
        QCoro::waitFor(a.model.loadSummary());
        // The route's project, though archived; the load that worked takes the banner away.
        QCOMPARE(a.model.projectId(), std::optional(u"gone"_s));
        QTRY_VERIFY(!a.model.error());
        // A later refresh keeps the user's choice.
        a.model.setProjectId(u"old"_s);
        // The route's project counts only until one is set. Applying it again on this second load
        // would jump back to "gone", and choosing by date would give "new".
        QCoro::waitFor(a.model.loadSummary());
        QCOMPARE(a.model.projectId(), std::optional(u"old"_s));
    }

    void projectRepliesAreReadWhole()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        // The second run has no runId and its rate is on another scale, to show what is filled in
        // and what is passed through.
        f.reply(analyticsKey(u"sparklines"_s, u"p1"_s), R"({"sparkline":[
            {"startedAt":"2026-05-01T10:00:00Z","passRate":0.5,"runId":"r1"},
            {"startedAt":"2026-05-02T10:00:00Z","passRate":85}]})");
        f.reply(analyticsKey(u"heatmap"_s, u"p1"_s), R"({"heatmap":[
            {"date":"2026-05-01","count":3,"passRate":1},{"date":"2026-05-03"}]})");
        f.reply(analyticsKey(u"flakiness"_s, u"p1"_s), R"({"flakiness":[
            {"scenarioName":"Steady","flakinessScore":0},{"scenarioName":"Flaky","flakinessScore":45}]})");
        Analytics a(f, std::nullopt);
        a.model.setProjectId(u"p1"_s);
        // One row of the two remains: "Steady" has a score of 0 and is left out. The trend and
        // heatmap are compared straight afterwards, so they have to be in place by the time the
        // flakiness rows are.
        QTRY_COMPARE(a.model.flakiness().size(), 1);
        QCOMPARE(a.model.trend().size(), 2);
        QCOMPARE(a.model.trend()[0].id, u"r1"_s);
        // A run sent without an id is given one, so that no entry of the trend has an empty id.
        QVERIFY(!a.model.trend()[1].id.isEmpty());
        // The rate stays as sent, 85, and is not brought down to 0.85. The flakiness score below
        // is treated differently: 45 becomes 0.45.
        QCOMPARE(a.model.trend()[1].rate, 85.0);
        QCOMPARE(a.model.heatmap().size(), 2);
        QCOMPARE(a.model.heatmap()[1].count, 0);
        // A day without a count reads as 0 runs, but a day without a pass rate has no value, which
        // keeps "no rate" apart from a rate of zero.
        QVERIFY(!a.model.heatmap()[1].value);
        QCOMPARE(a.model.flakiness()[0].score, 0.45);
        QVERIFY(!a.model.error());
    }

    // A run without its date or pass rate, or a day without its date or that is no day, is left out;
    // the rest still show, with no error.
    void pointsWithoutWhatPlacesThemAreLeftOut()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        // Only the third run has both a date and a rate, and its rate is text: "0.5" still reads
        // as 0.5.
        f.reply(analyticsKey(u"sparklines"_s, u"p1"_s), R"({"sparkline":[{"passRate":0.9},
            {"startedAt":"2026-05-01T10:00:00Z"},{"startedAt":"2026-05-02T10:00:00Z","passRate":"0.5"}]})");
        // "soon" and true are no dates and the third entry has none, so just the last day stays,
        // its count of "3" read as 3.
        f.reply(analyticsKey(u"heatmap"_s, u"p1"_s), R"({"heatmap":[{"date":"soon","count":2},
            {"date":true,"count":4},{"count":5},{"date":"2026-05-01","count":"3"}]})");
        // A good row for the wait below: its arrival shows that the load has come in, which lists
        // that end up short could not show by themselves.
        f.reply(analyticsKey(u"flakiness"_s, u"p1"_s),
            R"({"flakiness":[{"scenarioName":"Flaky","flakinessScore":0.5}]})");
        Analytics a(f, std::nullopt);
        a.model.setProjectId(u"p1"_s);
        QTRY_COMPARE(a.model.flakiness().size(), 1);
        QCOMPARE(a.model.trend().size(), 1);
        QCOMPARE(a.model.trend()[0].rate, 0.5);
        QCOMPARE(a.model.heatmap().size(), 1);
        QCOMPARE(a.model.heatmap()[0].count, 3);
        QVERIFY(!a.model.error());
    }

    // A part whose reply holds anything but its records shows nothing of it, and is named; the
    // others stay shown.
    void partsOfTheWrongShapeAreNamed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("part");
        // The outer shape is right, a list under the expected key, but no element in it is a
        // record. An empty list would have been a proper answer of no runs.
        QTest::newRow("trend of junk")
            << u"sparklines"_s << QByteArray(R"({"sparkline":[1,"two",null]})") << u"Pass rate by run"_s;
        // Days of which none has its date are no activity: as none they would read "No runs yet.".
        QTest::newRow("days without their dates")
            << u"heatmap"_s << QByteArray(R"({"heatmap":[{"count":2},{"date":null,"count":1}]})")
            << u"Activity"_s;
        QTest::newRow("activity of junk")
            << u"heatmap"_s << QByteArray(R"({"heatmap":[1,"two",null]})") << u"Activity"_s;
        QTest::newRow("flakiness of junk")
            << u"flakiness"_s << QByteArray(R"({"flakiness":[1,"two",null]})") << u"Flakiness"_s;
        QTest::newRow("flakiness as an object")
            << u"flakiness"_s << QByteArray(R"({"flakiness":{}})") << u"Flakiness"_s;
    }
    void partsOfTheWrongShapeAreNamed()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(QString, part);
        Test::AppTestingFixture f;
        f.makeReady();
        // All three parts first get a good reply with one record each; the row's body then
        // replaces the one under test.
        f.reply(analyticsKey(u"sparklines"_s, u"p1"_s),
            R"({"sparkline":[{"startedAt":"2026-05-01T10:00:00Z","passRate":0.5}]})");
        f.reply(analyticsKey(u"heatmap"_s, u"p1"_s), R"({"heatmap":[{"date":"2026-05-01","count":3}]})");
        f.reply(analyticsKey(u"flakiness"_s, u"p1"_s),
            R"({"flakiness":[{"scenarioName":"Flaky","flakinessScore":0.5}]})");
        // Has to follow the three replies above, or the good body would replace the bad one and
        // nothing would fail.
        f.reply(analyticsKey(kind, u"p1"_s), body);
        Analytics a(f, std::nullopt);
        a.model.setProjectId(u"p1"_s);
        QTRY_VERIFY(a.model.error());
        QCOMPARE(*a.model.error(), u"The runner's reply couldn't be read.\nCouldn't load: "_s + part + u'.');
        // The bad part is empty while the two others keep their single record, so one unreadable
        // reply does not throw away its neighbours.
        QCOMPARE(a.model.trend().size(), kind == u"sparklines" ? 0 : 1);
        QCOMPARE(a.model.heatmap().size(), kind == u"heatmap" ? 0 : 1);
        QCOMPARE(a.model.flakiness().size(), kind == u"flakiness" ? 0 : 1);
    }

    // A flakiness row as the runner writes it: a score as text is the number, a row without its
    // scenario is "Scenario".
    void flakinessRowsReadAsTheRunnerWritesThem()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        // Empty lists are readable replies. Left unanswered, these two parts would fail and raise
        // the banner that must stay away here.
        f.reply(analyticsKey(u"sparklines"_s, u"p1"_s), R"({"sparkline":[]})");
        f.reply(analyticsKey(u"heatmap"_s, u"p1"_s), R"({"heatmap":[]})");
        // The text "45" becomes the number 45 and then 0.45, the same way as the plain 40 becomes
        // 0.4. The run count "5" is read as 5.
        f.reply(analyticsKey(u"flakiness"_s, u"p1"_s),
            R"({"flakiness":[{"scenarioName":"A","flakinessScore":"45"},{"flakinessScore":40,"totalRuns":"5"}]})");
        Analytics a(f, std::nullopt);
        a.model.setProjectId(u"p1"_s);
        QTRY_COMPARE(a.model.flakiness().size(), 2);
        QVERIFY(!a.model.error());
        QCOMPARE(a.model.flakiness()[0].scenarioName, Outside(u"A"_s));
        QCOMPARE(a.model.flakiness()[0].score, 0.45);
        // The fallback word is held as Outside, the same type as a name the runner did send.
        QCOMPARE(a.model.flakiness()[1].scenarioName, Outside(u"Scenario"_s));
        QCOMPARE(a.model.flakiness()[1].score, 0.4);
        QCOMPARE(a.model.flakiness()[1].totalRuns, 5);
    }

    // A project's part that fails is named and never shows as none; one read before keeps its
    // figures; the banner goes with a load that works, however it was started.
    void failedPartsAreNamedAndStaleRepliesAreDropped()
    {
        Test::AppTestingFixture f;
        answerProjects(f);
        f.makeReady();
        Analytics a(f, std::nullopt);
        // No analytics reply is registered for p1, so all three requests come back as Not Found.
        a.model.setProjectId(u"p1"_s);
        QTRY_VERIFY(a.model.error());
        QCOMPARE(*a.model.error(), u"Not Found\nCouldn't load: Pass rate by run, Activity and Flakiness."_s);
        // Unread means never read for this project. It is what lets the page tell a part that
        // failed from one that is truly empty.
        QVERIFY(a.model.partUnread(AppTestAnalyticsModel::Part::Trend));

        const QString trend = analyticsKey(u"sparklines"_s, u"p1"_s);
        const QString heatmap = analyticsKey(u"heatmap"_s, u"p1"_s);
        const QString flakiness = analyticsKey(u"flakiness"_s, u"p1"_s);
        f.reply(trend, R"({"sparkline":[{"startedAt":"2026-05-01T10:00:00Z","passRate":0.5}]})");
        f.reply(heatmap, R"({"heatmap":[{"date":"2026-05-01","count":3}]})");
        f.reply(flakiness, R"({"flakiness":[]})");
        // This load goes through refresh and the later ones through loadProject; clearing the
        // banner must not depend on which of them ran.
        a.model.refresh();
        QTRY_VERIFY(!a.model.error());
        QCOMPARE(a.model.trend().size(), 1);
        // The activity reply lacks its "heatmap" key, so it can't be read, while flakiness fails
        // with a status and a text of its own.
        f.reply(heatmap, R"({"days":[]})");
        f.reply(flakiness, R"({"error":"flaky broke"})", 500);
        QCoro::waitFor(a.model.loadProject());
        QCOMPARE(a.model.heatmap().size(), 1); // kept, and said to be
        // Both parts were read once, flakiness as an empty list, so the wording is "Not refreshed"
        // and not "Couldn't load". The reason given is that of Activity, the first part named;
        // "flaky broke" does not appear.
        QCOMPARE(*a.model.error(),
            u"The runner's reply couldn't be read.\nNot refreshed: Activity and Flakiness. These show "
            u"figures from "
            "an earlier load."_s);
        // A failed refresh does not turn a part that was read back into an unread one.
        QVERIFY(!a.model.partUnread(AppTestAnalyticsModel::Part::Activity));
        f.reply(heatmap, R"({"heatmap":[]})");
        f.reply(flakiness, R"({"flakiness":[]})");
        QCoro::waitFor(a.model.loadProject());
        QVERIFY(!a.model.error());

        const QString oldTrend = analyticsKey(u"sparklines"_s, u"p2"_s);
        f.held.insert(oldTrend);
        a.model.setProjectId(u"p2"_s);
        // The request must have reached the fixture before the key is taken out of held. Cleared
        // earlier, it would be answered at once and no late reply would be left to test.
        QTRY_VERIFY(f.isHeld(oldTrend));
        f.held.clear();
        f.reply(analyticsKey(u"flakiness"_s, u"p3"_s),
            R"({"flakiness":[{"scenarioName":"Mine","flakinessScore":0.5}]})");
        // p3 has a reply for flakiness only. Its trend fails and stays empty, so any run seen
        // afterwards could only have come from p2.
        a.model.setProjectId(u"p3"_s);
        QTRY_COMPARE(a.model.flakiness().size(), 1);
        // The answer to p2's request arrives while p3 is chosen. Its two runs belong to a project
        // no longer shown and must not land in the trend.
        f.release(oldTrend, R"({"sparkline":[{"startedAt":"2026-05-01T10:00:00Z","passRate":0.5},
            {"startedAt":"2026-05-02T10:00:00Z","passRate":0.7}]})");
        QCOMPARE(a.model.flakiness()[0].scenarioName, Outside(u"Mine"_s));
        // Still empty: a reply is matched to the project it was asked for and not to the one
        // chosen when it arrives.
        QVERIFY(a.model.trend().isEmpty());
    }

    // A spreadsheet takes a cell that begins with "=" for a formula. The saved file puts an
    // apostrophe before it, which makes the cell plain text, and leaves the other cells as they
    // came.
    void exportNeutralisesTheRunnersCsv()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        // Put into replies directly as a text/csv response, since the export is no JSON body.
        f.replies.insert(u"GET /api/app-testing/analytics/export"_s,
            Test::FakeResponse::text("name,status\n=cmd(),passed\n", 200, "text/csv"));
        QTemporaryDir dir;
        std::optional<QString> savedTo;
        bool cancel = false;
        AppTestFiles files;
        // Only the choice of a path is replaced: TestingDownload::save itself runs and writes the
        // file. The lambdas capture dir, savedTo and cancel by reference, so these are declared
        // before the model that will call them.
        files.save = [&](const QByteArray &data, const QString &name) {
            return TestingDownload::save(nullptr, data, name,
                [&](QWidget *, const QString &suggested, const QStringList &) -> std::optional<QString> {
                    // An empty optional is what a dismissed file dialog amounts to.
                    if (cancel)
                        return std::nullopt;
                    savedTo = dir.filePath(suggested);
                    return savedTo;
                });
        };
        Analytics a(f, std::nullopt, std::move(files));
        QCoro::waitFor(a.model.exportCSV());
        QVERIFY(savedTo);
        QVERIFY(savedTo->endsWith(u"app-testing-analytics.csv"));
        QFile file(*savedTo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Just the cell "=cmd()" gains the apostrophe; the header, the "passed" cells and the line
        // ends are byte for byte the same.
        QCOMPARE(file.readAll(), QByteArray("name,status\n'=cmd(),passed\n"));
        QCOMPARE(a.model.toast().text(), std::optional(u"CSV saved"_s));
        savedTo.reset();
        cancel = true;
        f.clock.advance(3000);
        QCoro::waitFor(a.model.exportCSV());
        // Backing out of the dialog is the user's choice, so it must not raise the banner.
        QVERIFY(!a.model.error());
    }

    // The most failing scenario is the runner's name: its direction controls stay inside its tile's
    // value and set no direction after it.
    void theMostFailingScenarioIsIsolated()
    {
        Test::AppTestingFixture f;
        answerProjects(f);
        // Replaces the summary that answerProjects has just set; the order of the two calls
        // matters.
        f.reply(summaryKey, R"({"topFailingScenario":"\u05d0 Login\u202e"})");
        f.makeReady();
        NavPath path;
        std::unique_ptr<AppTestAnalyticsView> view(AppTestAnalyticsView::make(*f.model, std::nullopt, path));
        view->resize(1280, 820);
        view->show();
        // The override U+202E from the end of the name is gone, and what remains sits between the
        // isolate marks U+2068 and U+2069. The Hebrew letter stays, as it is text and not a
        // control.
        QTRY_VERIFY(view->tileTexts().contains(u"\u2068\u05d0 Login\u2069"_s));
    }

    void pageShowsTilesProjectsAndFlakiness()
    {
        Test::AppTestingFixture f;
        answerProjects(f);
        f.reply(summaryKey, R"({"totalProjects":3,"runsToday":4})");
        QByteArray flaky = "{\"flakiness\":[";
        // Names count down while scores go up: i = 1 gives S12 with 0.05 and i = 12 gives S1 with
        // 0.6. The reply is thus in the reverse of the order the table must show.
        for (int i = 1; i <= 12; ++i)
            flaky += (i > 1 ? "," : "") + QByteArray("{\"scenarioName\":\"S") + QByteArray::number(13 - i)
                + "\",\"flakinessScore\":" + QByteArray::number(i / 20.0)
                + ",\"passCount\":2,\"failCount\":1}";
        flaky += "]}";
        // Keyed to "new", the project the page picks by itself when the route names none.
        f.reply(analyticsKey(u"flakiness"_s, u"new"_s), flaky);
        f.makeReady();
        NavPath path;
        std::unique_ptr<AppTestAnalyticsView> view(AppTestAnalyticsView::make(*f.model, std::nullopt, path));
        // Watches the table's model through the load and the sorts below and fails the test on any
        // breach of the item model rules. Declared after the view, it is destroyed before the
        // model it watches.
        QAbstractItemModelTester tester(
            view->flakinessTable()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // No "None" of a summary not read yet.
        QVERIFY(!view->tileTexts().contains(u"None"_s));
        view->resize(1280, 820);
        view->show();
        QTRY_COMPARE(view->model().projectId(), std::optional(u"new"_s));
        QVERIFY(view->showsSections());
        const QStringList tiles = view->tileTexts();
        // Once the summary is read, its missing figures show as a dash and a missing failing
        // scenario as "None", the word that had to be absent before.
        for (const QString &text : { u"3"_s, u"4"_s, u"\u2014"_s, u"Grade \u2014"_s, u"None"_s })
            QVERIFY2(tiles.contains(text), qPrintable(text));
        // Archived projects have no item.
        QCOMPARE(view->projectPicker()->count(), 3);
        // The three items are the prompt at index 0 and the two projects not archived; the one
        // chosen by default is also the one displayed.
        QCOMPARE(view->projectPicker()->currentText(), u"New"_s);
        QVERIFY(view->openRunsButton()->isVisibleTo(view.get()));

        QTableView *table = view->flakinessTable();
        QTRY_COMPARE(table->model()->rowCount(), 12);
        QVERIFY(table->minimumHeight() >= 294);
        QCOMPARE(table->model()->index(0, 0).data().toString(), u"S1"_s); // the highest score
        QCOMPARE(table->model()->index(0, 3).data().toString(), u"2 / 1"_s);
        table->horizontalHeader()->setSortIndicator(3, Qt::AscendingOrder); // Pass / Fail: no sort
        QCOMPARE(table->model()->index(0, 0).data().toString(), u"S1"_s);
        table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
        QCOMPARE(table->model()->index(0, 0).data().toString(), u"S1"_s);
        // Row 0 proves little, as S1 leads by score and by name. Row 1 decides: names sort as
        // text, so S10 comes before S2, whereas by score S2 with 0.55 would be second.
        QCOMPARE(table->model()->index(1, 0).data().toString(), u"S10"_s);

        view->openRunsButton()->click();
        QCOMPARE(path.routes().size(), 1);
        QCOMPARE(AppTestRoute::fromVariant(path.routes().last())->kind, AppTestRoute::Kind::Project);
        // "Choose a project" puts the panel back.
        view->projectPicker()->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which QComboBox keeps for a choice made by the
        // user, so the signal is sent by hand.
        Q_EMIT view->projectPicker()->activated(0);
        QVERIFY(!view->showsSections());
        QVERIFY(!view->openRunsButton()->isVisibleTo(view.get()));
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
PELORIN_TEST(tst_AppTestAnalyticsView)
#include "tst_AppTestAnalyticsView.moc"
