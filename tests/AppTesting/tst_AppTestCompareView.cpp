/*
 * Drives the page that compares two runs, from one canned reply to the texts and cards on screen.
 * Its showing() gives the state: 0 while loading, 1 for the failure, 2 for the comparison. Tests
 * poll that value first and only then collect texts with shownTexts, since a page still loading
 * would show others. Putting the key into held before a load keeps the request waiting, so the
 * loading state can be observed until release answers it. Clicks on the run cards are checked
 * through the NavPath given to the view, which must outlive it.
 */
#include "AppTesting/AppTestCompareModel.h"
#include "AppTesting/AppTestCompareView.h"
#include "AppTesting/AppTestRoute.h"
#include "AppTestingFixture.h"
#include "Shared/NavPath.h"
#include "TestRegistry.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/RefreshButton.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Carries no query, so the same reply answers whichever two runs are asked for. That the right ids
// are sent is checked apart from this, on the recorded request.
const QString compareKey = u"GET /api/app-testing/runs/compare"_s;

// isVisibleTo asks whether a widget would show if root did, which leaves out the labels of pages
// hidden behind the current one. Labels are listed before badges, not in screen order, so callers
// look for texts with contains and don't rely on positions.
QStringList shownTexts(QWidget &root)
{
    QStringList texts;
    for (QLabel *label : root.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&root) && !label->text().isEmpty())
            texts.append(label->text());
    }
    for (Capsule *badge : root.findChildren<Capsule *>()) {
        if (badge->isVisibleTo(&root))
            texts.append(badge->text());
    }
    return texts;
}

// The page comparing runs a/1 and b of project p1, over `reply`, shown at 1280 × 820.
std::unique_ptr<AppTestCompareView> comparisonOf(
    Test::AppTestingFixture &f, const QByteArray &reply, NavPath &path)
{
    // The reply has to be in place before show(), which sets off the load.
    f.reply(compareKey, reply);
    f.makeReady();
    std::unique_ptr<AppTestCompareView> view(
        AppTestCompareView::make(*f.model, u"p1"_s, u"a/1"_s, u"b"_s, path));
    view->resize(1280, 820);
    view->show();
    return view;
}

} // namespace

class tst_AppTestCompareView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A reply with both runs and the three lists shows them, each run read as the runner writes it;
    // any other shape fails the page, never showing two "Pending" runs of nothing or lists of none.
    void replyShapes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("showing"); // 1: the failure, 2: the comparison
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        // Builds a reply from its parts. lists is spliced in as raw object members, and both runs
        // have good defaults, so a row can spoil one thing and leave the rest valid.
        const auto comparison
            = [](const QByteArray &lists,
                  const QByteArray &runA = R"({"id":"a/1","status":"passed","scenariosPassed":3})",
                  const QByteArray &runB
                  = R"({"id":"b","status":"failed","scenariosTotal":8,"scenariosPassed":7})") -> QByteArray {
            return "{\"runA\":" + runA + ",\"runB\":" + runB + "," + lists + "}";
        };
        const QByteArray lists = R"("newlyFailing":[],"newlyPassing":[],"stable":[])";
        const QStringList unreadable { u"The runner's reply couldn't be read."_s };
        // What a comparison made of nothing but default values would display. The rows that must
        // fail check that none of it leaks through.
        const QStringList noDefaults { u"Pending"_s, u"Newly failing (0)"_s };
        // Run B passed 7 of 8, 87.5 %, shown as 88%. Run A passed 3 but sent no total, so it gets
        // no rate; 38% would mean its 3 had been divided by B's 8.
        QTest::newRow("no total: no rate; 7 of 8")
            << comparison(lists) << 2
            << QStringList { u"Before"_s, u"After"_s, u"Passed"_s, u"Failed"_s, u"88%"_s,
                   u"Newly failing (0)"_s, u"Newly passing (0)"_s, u"Unchanged (0)"_s, u"None"_s }
            << QStringList { u"38%"_s };
        QTest::newRow("names become rows")
            << comparison(R"("newlyFailing":["Checkout","Login"],"newlyPassing":[],"stable":[])") << 2
            << QStringList { u"Newly failing (2)"_s, u"Checkout"_s, u"Login"_s, u"Unchanged (0)"_s }
            << QStringList {};
        // Names are texts as the runner writes them: a number is its text, a null is no name.
        QTest::newRow("names of a number and a null")
            << comparison(R"("newlyFailing":[1,"two",null],"newlyPassing":[],"stable":[])") << 2
            << QStringList { u"Newly failing (2)"_s, u"1"_s, u"two"_s }
            << QStringList { u"Newly failing (3)"_s };
        // A record is no name and is dropped, but the list is still a list, so the page shows the
        // comparison with a count of 0.
        QTest::newRow("names of records")
            << comparison(R"("newlyFailing":[{"name":"x"}],"newlyPassing":[],"stable":[])") << 2
            << QStringList { u"Newly failing (0)"_s } << QStringList { u"Newly failing (1)"_s };
        // The page asked for "a/1". A reply about some other run fails as unreadable, since its
        // figures would appear under the wrong run.
        QTest::newRow("another run than the one asked for")
            << comparison(lists, R"({"id":"other","status":"passed"})") << 1 << unreadable << noDefaults;
        QTest::newRow("an id of true")
            << comparison(lists, R"({"id":true,"status":"passed"})") << 1 << unreadable << noDefaults;
        // An odd status is tolerated where an odd id is not: the id ties the reply to the request,
        // the status is only displayed.
        QTest::newRow("a status of 5") << comparison(lists, R"({"id":"a/1","status":5})") << 2
                                       << QStringList { u"Newly failing (0)"_s } << unreadable;
        QTest::newRow("another run by number")
            << comparison(lists, R"({"id":1,"status":"passed"})") << 1 << unreadable << noDefaults;
        QTest::newRow("empty object") << QByteArray("{}") << 1 << unreadable << noDefaults;
        QTest::newRow("a bare array") << QByteArray("[1,2]") << 1 << unreadable << noDefaults;
        QTest::newRow("a list as an object")
            << comparison(R"("newlyFailing":[],"newlyPassing":[],"stable":{"a":1})") << 1 << unreadable
            << noDefaults;
        QTest::newRow("a run without its id")
            << comparison(lists, R"({"status":"passed"})") << 1 << unreadable << noDefaults;
        // Here "Pending" is the right reading, because the run is identified and simply has no
        // status. This is why noDefaults is not used for this row.
        QTest::newRow("a run without its status")
            << comparison(lists, R"({"id":"a/1"})") << 2
            << QStringList { u"Pending"_s, u"Newly failing (0)"_s } << unreadable;
        QTest::newRow("a run as a list") << comparison(lists, "[]") << 1 << unreadable << noDefaults;
    }

    void replyShapes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, showing);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        Test::AppTestingFixture f;
        NavPath path;
        const std::unique_ptr<AppTestCompareView> view = comparisonOf(f, reply, path);
        // Settles the state before any text is read; the lists of expected and absent texts are
        // only meaningful for a finished load.
        QTRY_COMPARE(view->showing(), showing);
        const QStringList texts = shownTexts(*view);
        for (const QString &text : expected)
            QVERIFY2(texts.contains(text), qPrintable(text + u" in "_s + texts.join(u'|')));
        for (const QString &text : absent)
            QVERIFY2(!texts.contains(text), qPrintable(text));
    }

    // A scenario name goes into a wrapping label: a megabyte there held the window.
    void aLongScenarioNameShowsItsStart()
    {
        Test::AppTestingFixture f;
        NavPath path;
        const std::unique_ptr<AppTestCompareView> view = comparisonOf(f,
            R"({"runA":{"id":"a/1","status":"passed"},"runB":{"id":"b","status":"failed"},"newlyFailing":[")"
                + QByteArray(1'000'000, 'n') + R"("],"newlyPassing":[],"stable":[]})",
            path);
        QTRY_COMPARE(view->showing(), 2);
        qsizetype longest = 0;
        for (const QString &text : shownTexts(*view))
            longest = std::max(longest, text.size());
        // The bound covers every visible label and badge, so the long name can't turn up whole
        // elsewhere on the page either.
        QVERIFY2(longest < 2000, qPrintable(QString::number(longest)));
        // Shortening touches only the display: the name still counts as one scenario.
        QVERIFY(shownTexts(*view).contains(u"Newly failing (1)"_s));
    }

    void cardsOpenTheRunsThePageWasGiven()
    {
        Test::AppTestingFixture f;
        f.reply(compareKey,
            R"({"runA":{"id":"a/1","status":"passed"},"runB":{"id":"b","status":"passed"},
            "newlyFailing":[],"newlyPassing":[],"stable":[]})");
        f.makeReady();
        NavPath path;
        // The page's own route is put on the path first, so opening a run makes the size 2.
        path.push(AppTestRoute::compare(u"p1"_s, u"a/1"_s, u"b"_s).toVariant());
        std::unique_ptr<AppTestCompareView> view(
            AppTestCompareView::make(*f.model, u"p1"_s, u"a/1"_s, u"b"_s, path));
        view->resize(740, 600);
        view->show();
        QTRY_COMPARE(view->showing(), 2);
        // The ids go as query items, so "a/1" stays one value.
        const Test::FakeRequest sent = f.runner.requests().last();
        QCOMPARE(sent.query,
            (QList<std::pair<QString, QString>> { { u"runA"_s, u"a/1"_s }, { u"runB"_s, u"b"_s } }));
        // The run cards are told from the page's other frames by their tooltip. They come in the
        // order Before, After, which is why cards[1] opens "b" and cards[0] opens "a/1".
        QList<CardFrame *> cards;
        for (CardFrame *card : view->findChildren<CardFrame *>()) {
            if (card->toolTip() == u"Open this run")
                cards.append(card);
        }
        QCOMPARE(cards.size(), 2);
        QTest::mouseClick(cards[1], Qt::LeftButton);
        QCOMPARE(path.routes().size(), 2);
        QCOMPARE(AppTestRoute::fromVariant(path.routes().last()), AppTestRoute::run(u"b"_s));
        QTest::mouseClick(cards[0], Qt::LeftButton);
        QCOMPARE(AppTestRoute::fromVariant(path.routes().last()), AppTestRoute::run(u"a/1"_s));
        // A 700-wide column stacks the two lists.
        QWidget *failing = nullptr;
        QWidget *passing = nullptr;
        for (SectionCard *card : view->findChildren<SectionCard *>()) {
            const QStringList texts = shownTexts(*card);
            if (texts.contains(u"Newly failing (0)"_s))
                failing = card;
            if (texts.contains(u"Newly passing (0)"_s))
                passing = card;
        }
        // Both were found by their headings, and a null here would crash the geometry checks
        // below.
        QVERIFY(failing && passing);
        // Stacked means that the second list starts below the end of the first. The check is
        // polled because the layout settles in the event loop.
        QTRY_VERIFY(passing->geometry().top() > failing->geometry().bottom());
        view->resize(1280, 820);
        // Side by side, the two cards share the same top edge once the window is wide enough.
        QTRY_COMPARE(passing->geometry().top(), failing->geometry().top());
    }

    void failuresAndReloads()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        f.reply(compareKey, R"({"error":"Run not found"})", 404);
        NavPath path;
        std::unique_ptr<AppTestCompareView> view(
            AppTestCompareView::make(*f.model, u"p1"_s, u"a/1"_s, u"b"_s, path));
        view->show();
        QTRY_COMPARE(view->showing(), 1);
        QCOMPARE(view->failureView()->message(), u"Run not found"_s);
        // Held before the click, so the reload can't finish before the loading state has been
        // seen.
        f.held.insert(compareKey);
        QPushButton *retry = nullptr;
        for (QPushButton *button : view->findChildren<QPushButton *>()) {
            if (button->text() == u"Try Again")
                retry = button;
        }
        // The button is looked up by its caption, so a changed caption ends the test here and not
        // in a null call.
        QVERIFY(retry);
        retry->click();
        QTRY_COMPARE(view->showing(), 0);
        QTRY_VERIFY(f.isHeld(compareKey));
        QVERIFY(f.release(
            compareKey, R"({"runA":{"id":"a/1","status":"passed"},"runB":{"id":"b","status":"passed"},
            "newlyFailing":[],"newlyPassing":[],"stable":["Login"]})"));
        QTRY_COMPARE(view->showing(), 2);
        QVERIFY(shownTexts(*view).contains(u"Login"_s));
        // Coming back on screen reloads, showing the spinner rather than the old comparison.
        view->hide();
        // The key was never taken out of held, so this reload waits as well and the page stays at
        // 0 instead of passing quickly to 2.
        view->show();
        QTRY_COMPARE(view->showing(), 0);
        QTRY_VERIFY(f.isHeld(compareKey));
    }

    // The header's Refresh, which Ctrl+R presses as on the other pages, loads the comparison
    // again and turns while it loads.
    void refreshLoadsAgain()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        const QByteArray reply
            = R"({"runA":{"id":"a/1","status":"passed"},"runB":{"id":"b","status":"passed"},
            "newlyFailing":[],"newlyPassing":[],"stable":["Login"]})";
        f.reply(compareKey, reply);
        NavPath path;
        std::unique_ptr<AppTestCompareView> view(
            AppTestCompareView::make(*f.model, u"p1"_s, u"a/1"_s, u"b"_s, path));
        // Marks the view as the area whose refresh button the key presses; keyTarget below then
        // finds the button within it.
        RefreshButton::setKeyArea(view.get());
        view->show();
        QTRY_COMPARE(view->showing(), 2);
        RefreshButton *refresh = RefreshButton::keyTarget(view.get());
        QVERIFY(refresh);
        Test::savePageShots(*view, u"app-compare"_s);
        QVERIFY(!refresh->isLoading());
        QVERIFY(refresh->isKeyTarget());
        // Without the hold the load could end before isLoading is looked at, and the turning would
        // be missed.
        f.held.insert(compareKey);
        refresh->click();
        QTRY_VERIFY(f.isHeld(compareKey));
        QVERIFY(refresh->isLoading());
        // Releasing with the same body shows that the button stops because the load ended, whether
        // or not anything changed.
        QVERIFY(f.release(compareKey, reply));
        QTRY_COMPARE(view->showing(), 2);
        QTRY_VERIFY(!refresh->isLoading());
    }
};

PELORIN_TEST(tst_AppTestCompareView)
#include "tst_AppTestCompareView.moc"
