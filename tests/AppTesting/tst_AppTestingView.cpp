/*
 * Runs AppTestingView against a fake runner whose answers are registered per "METHOD path" key,
 * and checks what the user then sees. Each test registers its replies, makes the fixture ready,
 * shows the view and waits for the rows, because loading is asynchronous. From there it works
 * through the view's own widgets or its model and reads the outcome from the table model, overlay,
 * banner and toast. Registering a key again changes what later requests get, which is how a test
 * turns success into failure and back.
 */
#include "AppTesting/AppTestProjectsTableModel.h"
#include "AppTesting/AppTestingView.h"
#include "AppTestingFixture.h"
#include "TestRegistry.h"
#include "TestingKit/TestingToast.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/PageFrame.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

const QString viewProjectsKey = u"GET /api/app-testing/projects"_s;

// The three projects differ on purpose: Checkout is pinned, scheduled and has an environment, Docs
// has no environment and so cannot run tests, and Old is archived and so hidden at first. The row
// counts, subtitle and menu titles expected below all follow from this mix.
const QByteArray viewProjectsReply
    = "{\"projects\":[ "
      "{\"id\":\"a\",\"name\":\"Checkout\",\"githubRepo\":\"acme/shop\",\"totalRuns\":4,\"isPinned\":true, "
      "\"environments\":[{\"name\":\"production\",\"url\":\"https://"
      "shop.example\"}],\"lastTestedAt\":\"2026-01-01T00:00:00Z\", "
      "\"scheduleEnabled\":true,\"scheduleCron\":\"0 9 * * 1-5\",\"description\":\"The <b>shop</b>\"}, "
      "{\"id\":\"b\",\"name\":\"Docs\",\"githubRepo\":\"acme/docs\",\"totalRuns\":1}, "
      "{\"id\":\"c\",\"name\":\"Old\",\"archived\":true}]}";

// The projects and the one trend they ask for (a trend left unanswered is a failure the page says).
void replyProjects(Test::AppTestingFixture &f)
{
    f.reply(viewProjectsKey, viewProjectsReply);
    f.reply(u"GET /api/app-testing/analytics/sparklines/a"_s, R"({"sparkline":[]})");
}

} // namespace

// Each test builds its own fixture and view, so no rows or replies carry over. The clipboard and
// the theme belong to the whole application and do outlive a test.
class tst_AppTestingView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A project's environments cell isolates each name: one starting right to left no longer makes
    // the cell a right-to-left line that puts the names after it first.
    void environmentNamesAreEachIsolated()
    {
        Test::AppTestingFixture f;
        // The JSON is built as UTF-16 and converted, so the Hebrew name reaches the view as UTF-8
        // bytes. That name comes first because the first strong letter would otherwise set the
        // direction of the whole cell.
        f.reply(viewProjectsKey,
            QStringLiteral(R"({"projects":[{"id":"a","name":"Shop","environments":[{"name":"אב","url":"u"},)"
                           R"({"name":"staging","url":"u"}]}]})")
                .toUtf8());
        f.reply(u"GET /api/app-testing/analytics/sparklines/a"_s, R"({"sparkline":[]})");
        f.makeReady();
        AppTestingView view(*f.model);
        view.resize(1280, 820);
        view.show();
        QTRY_COMPARE(view.rows()->rowCount(), 1);
        // U+2068 opens an isolate and U+2069 closes it. The comma stays outside both, so it
        // follows the cell's direction and not that of a name.
        QCOMPARE(view.rows()
                     ->data(view.rows()->index(0, AppTestProjectsTableModel::EnvironmentsColumn))
                     .toString(),
            u"\u2068\u05d0\u05d1\u2069, \u2068staging\u2069"_s);
    }

    void tableShowsProjectsAndTheirMenu()
    {
        Test::AppTestingFixture f;
        f.reply(viewProjectsKey, viewProjectsReply);
        f.reply(u"GET /api/app-testing/analytics/sparklines/a"_s,
            R"({"sparkline":[{"passRate":0.5},{"passRate":0.95}]})");
        f.makeReady();
        AppTestingView view(*f.model);
        view.resize(1280, 820);
        view.show();
        // The reply holds three projects, but the archived one is left out until it is asked for.
        QTRY_COMPARE(view.rows()->rowCount(), 2);
        QCOMPARE(view.frame()->subtitleLabel()->text(), u"2 projects · 1 archived"_s);
        // The cron text "0 9 * * 1-5" reads as minute 0, hour 9, any day of the month, any month,
        // Monday to Friday.
        QCOMPARE(
            view.rows()->data(view.rows()->index(0, AppTestProjectsTableModel::ScheduleColumn)).toString(),
            u"Weekdays at 09:00"_s);
        QCOMPARE(view.rows()
                     ->data(view.rows()->index(1, AppTestProjectsTableModel::EnvironmentsColumn))
                     .toString(),
            u"None"_s);
        // The trend comes from a request of its own, so rows on screen don't mean it has arrived;
        // this waits again.
        QTRY_COMPARE(view.rows()
                         ->data(view.rows()->index(0, 0), AppTestProjectsTableModel::TrendRole)
                         .value<QList<double>>()
                         .size(),
            2);

        // The steps share one view, and each starts from the state the previous one left, so their
        // order matters. The name is what a failing step prints.
        struct Step
        {
            const char *name;
            std::function<void()> act;
            std::function<bool()> check;
        };
        // The rectangle is worked out at each click, not once, since a row's place can change when
        // archived projects appear.
        const auto rowRect = [&](int row) { return view.table()->visualRect(view.rows()->index(row, 1)); };
        const Step steps[] = {
            { "nothing selected: Run Tests off", [] {}, [&] { return !view.runButton()->isEnabled(); } },
            { "select Checkout",
                [&] { QTest::mouseClick(view.table()->viewport(), Qt::LeftButton, {}, rowRect(0).center()); },
                [&] {
                    return view.model().selection() == QSet<QString> { u"a"_s }
                    && view.runButton()->isEnabled();
                } },
            { "select Docs: no environment",
                [&] { QTest::mouseClick(view.table()->viewport(), Qt::LeftButton, {}, rowRect(1).center()); },
                [&] { return !view.runButton()->isEnabled(); } },
            { "show archived", [&] { view.archivedButton()->click(); },
                [&] { return view.rows()->rowCount() == 3; } },
            { "double click opens the runs",
                [&] {
                    // A single click comes first, as with a real mouse. The runs page then takes
                    // the stack from depth 0 to 1, and the next step pops it again.
                    QTest::mouseClick(view.table()->viewport(), Qt::LeftButton, {}, rowRect(0).center());
                    QTest::mouseDClick(view.table()->viewport(), Qt::LeftButton, {}, rowRect(0).center());
                },
                [&] { return view.stack()->depth() == 1; } },
            { "back", [&] { view.model().path().pop(); }, [&] { return view.stack()->depth() == 0; } },
        };
        // The check is polled because an action may take effect only after events are handled. A
        // failing check leaves the test, so later steps never run from a wrong state.
        for (const Step &step : steps) {
            step.act();
            QTRY_VERIFY2(step.check(), step.name);
        }

        // An empty string stands for a separator. Run Tests is enabled for the two projects
        // together, as Checkout has an environment, while Docs alone gets it disabled in the next
        // check.
        QCOMPARE(view.menuTitles({ u"b"_s, u"a"_s }),
            QStringList({ u"Open Runs"_s, u"Run Tests…"_s, u"Edit Project…"_s, u"Scenarios"_s, u"Analytics"_s,
                QString(), u"Unpin"_s, u"Archive"_s, u"Open Repository on GitHub"_s, u"Copy Project ID"_s,
                QString(), u"Delete Project…"_s }));
        QCOMPARE(view.menuTitles({ u"b"_s }).at(1), u"Run Tests… (disabled)"_s);
        QVERIFY(view.menuTitles({}).isEmpty());
        QMenu menu;
        // The menu is filled but never opened: a popup would wait for input, while triggering its
        // actions runs the same handlers directly.
        view.fillMenu(menu, { u"a"_s });
        for (QAction *action : menu.actions()) {
            if (action->text() == u"Copy Project ID"_s)
                action->trigger();
            if (action->text() == u"Open Repository on GitHub"_s)
                action->trigger();
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), u"a"_s);
        // The fixture records addresses, so no browser is needed. The list must hold exactly one,
        // built from the project's "acme/shop".
        QCOMPARE(f.opened, QList<QUrl> { QUrl(u"https://github.com/acme/shop"_s) });
        Test::saveShot(view, u"app-testing"_s);
        Theme::apply(true);
        view.resize(960, 600);
        // Handles the pending resize and restyle events before the picture is taken.
        QCoreApplication::processEvents();
        Test::saveShot(view, u"app-testing-dark"_s);
        // The theme is application-wide, so it is put back for the tests that follow.
        Theme::apply(false);
    }

    void emptyAndFailedStates()
    {
        Test::AppTestingFixture f;
        // The only project is archived, so the table is empty although the runner does have a
        // project. The overlay must tell this case from having none at all.
        f.reply(viewProjectsKey, R"({"projects":[{"id":"c","archived":true}]})");
        f.makeReady();
        AppTestingView view(*f.model);
        view.resize(960, 600);
        view.show();
        QTRY_COMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Empty);
        // The label is looked up and read at each call, as its text changes with the state.
        const auto title = [&] { return view.findChild<QLabel *>(u"emptyTitle"_s)->text(); };
        QCOMPARE(title(), u"All Projects Archived"_s);
        view.searchField()->setText(u"zzz"_s);
        // While a search is typed, its message takes the place of the archived one. The typed text
        // is isolated so it can't reorder the quotes around it.
        QCOMPARE(title(), u"No Results for “\u2068zzz\u2069”"_s);
        view.searchField()->clear();
        // The search must be cleared first: the button acts for the state on show, and here it
        // brings the archived project into the table.
        view.findChild<QPushButton *>(u"emptyAction"_s)->click();
        QTRY_COMPARE(view.rows()->rowCount(), 1);
        QCOMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Nothing);

        // With the server closed the reload gets no answer at all, unlike an error reply. The
        // failure shows in the load state, and the overlay must not cover the row already there.
        f.runner.close();
        view.model().refresh();
        QTRY_COMPARE(view.model().loadState().kind, LoadState::Kind::Failed);
        QCOMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Nothing); // rows stay on screen
    }

    void toastAfterAnActionAndBannerAfterAFailure()
    {
        Test::AppTestingFixture f;
        replyProjects(f);
        f.reply(u"DELETE /api/app-testing/projects/b"_s, "{}");
        f.reply(u"POST /api/app-testing/projects/a/archive"_s, R"({"error":"Archive refused"})", 400);
        f.makeReady();
        AppTestingView view(*f.model);
        view.resize(1280, 820);
        view.show();
        QTRY_COMPARE(view.rows()->rowCount(), 2);
        // Waiting for the coroutine to finish lets the toast be checked at once, without polling.
        // Index 1 is Docs; Checkout keeps index 0 after the deletion.
        QCoro::waitFor(view.model().remove(view.model().projects()[1]));
        QCOMPARE(view.toast()->shownText(), u"Deleted \u2068Docs\u2069"_s);
        QCoro::waitFor(view.model().toggle(view.model().projects()[0], u"archive"_s));
        QVERIFY(view.banner()->isVisible());
        QCOMPARE(view.banner()->message(), u"Archive refused"_s);
        // Retry does the archive again: refused once more, then accepted.
        view.banner()->retryButton()->click();
        // The request is counted before the banner is looked at, because the banner of the first
        // refusal could still be up and would pass the check before the retry was sent.
        QTRY_COMPARE(f.count(u"POST /api/app-testing/projects/a/archive"_s), 2);
        QTRY_VERIFY(view.banner()->isVisible());
        QCOMPARE(view.banner()->message(), u"Archive refused"_s);
        f.reply(u"POST /api/app-testing/projects/a/archive"_s, "{}");
        view.banner()->retryButton()->click();
        QTRY_COMPARE(f.count(u"POST /api/app-testing/projects/a/archive"_s), 3);
        QTRY_VERIFY(!view.banner()->isVisible());
    }

    void aFailedReloadWithRowsOnScreenShowsTheBannerAndRetryReloads()
    {
        Test::AppTestingFixture f;
        replyProjects(f);
        f.makeReady();
        AppTestingView view(*f.model);
        view.resize(1280, 820);
        view.show();
        QTRY_COMPARE(view.rows()->rowCount(), 2);
        QVERIFY(!view.banner()->isVisible());
        // From here on a reload fails, while the rows of the first load are still on screen.
        f.reply(viewProjectsKey, R"({"error":"Database locked"})", 503);
        view.model().refresh();
        QTRY_VERIFY(view.banner()->isVisible());
        QCOMPARE(view.banner()->message(), u"Database locked"_s);
        QCOMPARE(view.rows()->rowCount(), 2);
        QCOMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Nothing);

        f.reply(viewProjectsKey, viewProjectsReply);
        view.banner()->retryButton()->click();
        // The three requests are the first load, the failed refresh and the retry.
        QTRY_COMPARE(f.count(viewProjectsKey), 3);
        // The count rises when the request reaches the runner, before its answer is handled, so
        // the load state has to be awaited as well.
        QTRY_COMPARE(view.model().loadState(), LoadState::loaded());
        QVERIFY(!view.banner()->isVisible());
        QCOMPARE(view.rows()->rowCount(), 2);
    }

    // A trend that fails is named over the rows, where it showed as an empty trend; the one drawn
    // stays, Retry asks it again and a load that reads it takes the banner down.
    void aFailedTrendIsNamedAndRetryAsksItAgain_data()
    {
        // Status 200 doesn't make a trend good: the last two rows answer with JSON of the wrong
        // shape, and both must be reported as unreadable instead of drawn as empty.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("500") << 500 << QByteArray(R"({"error":"Trend broke"})") << u"Trend broke"_s;
        QTest::newRow("a bare string")
            << 200 << QByteArray(R"("walk")") << u"The runner's reply couldn't be read."_s;
        QTest::newRow("its list as an object")
            << 200 << QByteArray(R"({"sparkline":{}})") << u"The runner's reply couldn't be read."_s;
    }
    void aFailedTrendIsNamedAndRetryAsksItAgain()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        const QString trendKey = u"GET /api/app-testing/analytics/sparklines/a"_s;
        const QByteArray goodTrend = R"({"sparkline":[{"passRate":0.5},{"passRate":0.95}]})";
        Test::AppTestingFixture f;
        f.reply(viewProjectsKey, viewProjectsReply);
        f.reply(trendKey, goodTrend);
        f.makeReady();
        AppTestingView view(*f.model);
        view.resize(1280, 820);
        view.show();
        // The good trend must have arrived before its reply is swapped, or there would be no
        // earlier trend to keep.
        QTRY_COMPARE(view.model().sparklines().value(u"a"_s), (QList<double> { 0.5, 0.95 }));
        f.reply(trendKey, body, status);
        view.model().refresh();
        QTRY_VERIFY(view.banner()->isVisible());
        // The first line counts the projects whose trend failed, and the runner's error or the
        // reading failure follows on its own line.
        QCOMPARE(view.banner()->message(), u"Couldn't load: the trends of 1 project.\n"_s + reason);
        QCOMPARE(view.model().sparklines().value(u"a"_s), (QList<double> { 0.5, 0.95 }));
        QCOMPARE(view.rows()->rowCount(), 2);

        f.reply(trendKey, goodTrend);
        // The count is taken before the click, so the check asks for exactly one more request,
        // however many the loads before it sent.
        const int asked = f.count(trendKey);
        view.banner()->retryButton()->click();
        QTRY_COMPARE(f.count(trendKey), asked + 1);
        QTRY_VERIFY(!view.banner()->isVisible());
    }
};

// The class declares Q_OBJECT in a source file, so moc's output has to be included below it;
// without it the meta-object would be undefined when linking.
PELORIN_TEST(tst_AppTestingView)
#include "tst_AppTestingView.moc"
