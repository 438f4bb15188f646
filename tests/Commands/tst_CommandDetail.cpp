/*
 * Checks the command detail pane and the text helpers behind it. Commands and executions are
 * written as short JSON, decoded leniently and handed to the pane through setContent(); the tests
 * then read the labels, cards, dividers and text views found in its widget tree. Clicks and
 * toggle() drive the open execution and the callbacks. Where layout or a click needs the event
 * loop, a test waits or processes events before it looks.
 */
#include "Commands/CommandDetail.h"
#include "Commands/CommandDetailText.h"
#include "ManualClock.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

#include <algorithm>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Both the parse and the decode are dereferenced unchecked, so `json` has to be well formed;
// absent fields are fine in lenient mode.
CommandExecution detailExecution(const QByteArray &json)
{
    return *JSONDecoder::decode<CommandExecution>(*JSONValue::parse(json), JSONDecoder::Mode::Lenient);
}

RunnerCommand detailCommand(const QByteArray &json)
{
    // Fixtures name only what a test looks at.
    return *JSONDecoder::decode<RunnerCommand>(*JSONValue::parse(json), JSONDecoder::Mode::Lenient);
}

// Every label text under `root`, in creation order.
QStringList detailTexts(const QWidget &root)
{
    // Empty labels are left out but a blank " " is kept, which the description checks rely on.
    // Visibility plays no part: a hidden label still in the tree is listed.
    QStringList texts;
    for (const QLabel *label : root.findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

// Takes the first label found in each card as its title, so a card needs at least one label and
// its title must come before its other labels.
QStringList detailCardTitles(const QWidget &root)
{
    QStringList titles;
    for (const SectionCard *card : root.findChildren<SectionCard *>())
        titles.append(card->findChildren<QLabel *>().first()->text());
    return titles;
}

// Counts horizontal line frames anywhere under `root`, so a line added to another card would
// change the numbers the tests expect.
int detailDividers(const QWidget &root)
{
    int n = 0;
    for (const QFrame *frame : root.findChildren<QFrame *>())
        n += frame->frameShape() == QFrame::HLine;
    return n;
}

} // namespace

// The pane tests declare the clock before the pane: locals are destroyed in reverse order, so the
// clock outlives the pane that was given it.
class tst_CommandDetail : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows name only the fields they need: without "iterations" the text is "0 iterations", and
    // without "startedAt" the duration is a dash.
    void passesAndDurations_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("passes");
        QTest::addColumn<QString>("duration");
        // "now" is 2026-01-01 00:00:10 UTC.
        QTest::newRow("3 passes, no maximum")
            << QByteArray(R"({"iterations":3,"status":"completed"})") << u"3 iterations"_s << u"—"_s;
        QTest::newRow("3 of 5") << QByteArray(R"({"iterations":3,"maxIterations":5})") << u"3/5 iterations"_s
                                << u"—"_s;
        QTest::newRow("one pass has no singular")
            << QByteArray(R"({"iterations":1})") << u"1 iterations"_s << u"—"_s;
        // The end lies 0.250 s after the start, and a span this short is written in whole
        // milliseconds.
        QTest::newRow("completed after 250 ms")
            << QByteArray(R"({"startedAt":"2026-01-01T00:00:00Z","completedAt":"2026-01-01T00:00:00.250Z"})")
            << u"0 iterations"_s << u"250ms"_s;
        // With no end, a running execution is measured up to the given now: 00:00:10 less 00:00:00
        // is "10.0s".
        QTest::newRow("running: to now")
            << QByteArray(R"({"status":"running","startedAt":"2026-01-01T00:00:00Z"})") << u"0 iterations"_s
            << u"10.0s"_s;
        QTest::newRow("failed without an end: zero")
            << QByteArray(R"({"status":"failed","startedAt":"2026-01-01T00:00:00Z"})") << u"0 iterations"_s
            << u"0ms"_s;
        // The span would be minus five seconds; it shows as a dash, not as a negative number or
        // zero.
        QTest::newRow("an end before the start")
            << QByteArray(R"({"startedAt":"2026-01-01T00:00:05Z","completedAt":"2026-01-01T00:00:00Z"})")
            << u"0 iterations"_s << u"—"_s;
    }
    void passesAndDurations()
    {
        QFETCH(QByteArray, json);
        const CommandExecution execution = detailExecution(json);
        // Now is passed in rather than read from the system, so the running row gives the same
        // text on each run.
        const QDateTime now(QDate(2026, 1, 1), QTime(0, 0, 10), Qt::UTC);
        QTEST(CommandDetailText::passes(execution), "passes");
        QTEST(CommandDetailText::duration(execution, now), "duration");
        // The start is a dash exactly when there is none: true for the first three rows, false for
        // the other four.
        QCOMPARE(CommandDetailText::start(execution) == u"—", !execution.startedAt.has_value());
    }

    void valuesAndResults_data()
    {
        QTest::addColumn<QByteArray>("value");
        // An empty optional means there is nothing to show, which differs from a text that happens
        // to be short, such as "{}".
        QTest::addColumn<std::optional<QString>>("parameters");
        QTest::addColumn<std::optional<QString>>("result");
        // The keys go in as b, a and come out as a, b, with two spaces for each level; parameters
        // and result share this form.
        QTest::newRow("object: sorted and pretty")
            << QByteArray(R"({"b":1,"a":[true]})")
            << std::optional(u"{\n  \"a\": [\n    true\n  ],\n  \"b\": 1\n}"_s)
            << std::optional(u"{\n  \"a\": [\n    true\n  ],\n  \"b\": 1\n}"_s);
        // The two helpers part here: an empty object is no parameters at all, yet it is a result
        // worth showing.
        QTest::newRow("empty object")
            << QByteArray("{}") << std::optional<QString>() << std::optional(u"{}"_s);
        QTest::newRow("array") << QByteArray("[1]") << std::optional<QString>()
                               << std::optional(u"[\n  1\n]"_s);
        // Null is the one value here that gives no result text.
        QTest::newRow("null") << QByteArray("null") << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("a string without quotes")
            << QByteArray(R"("done")") << std::optional<QString>() << std::optional(u"done"_s);
        QTest::newRow("a number") << QByteArray("42") << std::optional<QString>() << std::optional(u"42"_s);
        QTest::newRow("a boolean") << QByteArray("true") << std::optional<QString>()
                                   << std::optional(u"true"_s);
    }
    void valuesAndResults()
    {
        QFETCH(QByteArray, value);
        const JSONValue json = *JSONValue::parse(value);
        QTEST(CommandDetailText::parameters(json), "parameters");
        QTEST(CommandDetailText::result(json), "result");
    }

    void theCommandsParts()
    {
        Test::ManualClock clock;
        CommandDetail pane(clock);
        pane.resize(700, 900);
        // The parameter has an empty name and the loop a maximum of 0, to show that neither makes
        // its part disappear.
        pane.setContent(
            detailCommand(R"({"id":"c","name":"Lint","slug":"lint","category":"docs","builtin":true,
            "tags":["ci"],"instruction":"run","parameters":[{"name":"","type":"number","required":true,"default":"3"}],
            "loopConfig":{"maxIterations":0}})"),
            {});
        const QStringList texts = detailTexts(pane);
        // The parameter's name and default are isolated in our words.
        QVERIFY(texts.contains(u"{{\u2068\u2069}}"_s));
        // U+2068 and U+2069 isolate the text between them, so a right-to-left value can't reorder
        // the words around it.
        QVERIFY(texts.contains(u"default \u20683\u2069"_s));
        QVERIFY(texts.contains(u"/lint"_s));
        // The titles are compared as a whole list, which fixes the order of the cards as well as
        // their presence. A maximum of 0 is enough for the Loop card.
        QCOMPARE(detailCardTitles(pane),
            (QStringList { u"Instruction"_s, u"Parameters"_s, u"Loop"_s, u"Executions (0)"_s }));
        // filter() matches substrings, so the sentence may sit inside a longer label, but only in
        // one.
        QVERIFY(texts.filter(u"Not run yet."_s).size() == 1);
        QVERIFY(texts.filter(u"<code>execute_command</code>"_s).size() == 1);
        QVERIFY(pane.editButton()->isEnabled()); // built-in commands too

        // No description line when empty; one for a blank. No parameters: no card; a condition
        // without passes: no loop card.
        pane.setContent(
            detailCommand(R"({"id":"c","description":" ","loopConfig":{"completionCondition":"x"}})"), {});
        QVERIFY(detailTexts(pane).contains(u" "_s));
        QCOMPARE(detailCardTitles(pane), (QStringList { u"Instruction"_s, u"Executions (0)"_s }));
        pane.setContent(detailCommand(R"({"id":"c","loopConfig":{"maxIterations":5}})"), {});
        // The same pane is filled again and read at once, so the labels of the previous command
        // must already be out of its tree; one merely waiting for deletion would still be found.
        QVERIFY(!detailTexts(pane).contains(u" "_s));
        QVERIFY(detailTexts(pane).contains(u"—"_s)); // "Stops when"
    }

    // The detail beside the list in the smallest window is about 400 wide: the slug and the tags
    // wrap under the name, so nothing (the Enabled switch, Edit…) is cut at the pane's edge.
    void aNarrowPaneShowsTheWholeHeader()
    {
        Test::ManualClock clock;
        CommandDetail pane(clock);
        pane.resize(400, 700);
        pane.setContent(detailCommand(R"({"id":"c","name":"Tidy module","slug":"tidy-module-0",
            "category":"refactoring","builtin":true,"tags":["cleanup","team-0","nightly"],
            "instruction":"Look through the folder for dead code and remove it. Keep the public API."})"),
            {});
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        auto *scroll = pane.findChild<QScrollArea *>();
        // Retried because the layout may need more turns of the event loop after the window is
        // exposed. Content no wider than the viewport means no sideways scrolling.
        QTRY_VERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        QPushButton *edit = pane.editButton();
        // Maps the button's right edge into the viewport: a button at 300 that is 60 wide ends at
        // 360, which has to be within the viewport's width.
        QVERIFY(edit->mapTo(scroll->viewport(), QPoint(edit->width(), 0)).x() <= scroll->viewport()->width());
    }

    void theSwitchAsksAndKeepsShowingTheHandedInValue()
    {
        Test::ManualClock clock;
        CommandDetail pane(clock);
        int toggles = 0;
        int edits = 0;
        pane.onToggle = [&] { ++toggles; };
        pane.onEdit = [&] { ++edits; };
        // The JSON has no "enabled", and the switch is still expected to be on.
        pane.setContent(detailCommand(R"({"id":"c","instruction":""})"), {});
        pane.show();
        QVERIFY(pane.enabledSwitch()->isChecked());
        pane.enabledSwitch()->click();
        QCOMPARE(toggles, 1);
        // The callback only counts and hands in no new content, so the click must not leave the
        // switch off: the pane shows the value from setContent() until another arrives.
        QVERIFY(pane.enabledSwitch()->isChecked());
        pane.editButton()->click();
        QCOMPARE(edits, 1);
        // Puts a known text on the clipboard first, so finding it empty afterwards proves that
        // copying an empty instruction really replaced it.
        QGuiApplication::clipboard()->setText(u"before"_s);
        pane.copyButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    // Executions that couldn't be read are said in their card, never "Not run yet".
    void executionsThatFailedToLoadAreSaid()
    {
        Test::ManualClock clock;
        CommandDetail pane(clock);
        const RunnerCommand command = detailCommand(R"({"id":"c"})");
        pane.setContent(command, {}, Outside(u"Refused"_s).wrapped()); // the runner's message
        pane.show();
        // With a failure and no runs the title carries no count, since "(0)" would claim that
        // there are none.
        QCOMPARE(detailCardTitles(pane).last(), u"Executions"_s);
        QVERIFY(detailTexts(pane).contains(u"Couldn't load the executions: \u2068Refused\u2069"_s));
        QVERIFY(detailTexts(pane).filter(u"Not run yet"_s).isEmpty());
        // The runs read before stay, with the failure beside them.
        pane.setContent(command, { detailExecution(R"({"id":"A","commandId":"c","status":"done"})") },
            Outside(u"Refused"_s).wrapped());
        QCOMPARE(detailCardTitles(pane).last(), u"Executions (1)"_s);
        QVERIFY(detailTexts(pane).contains(u"Couldn't load the executions: \u2068Refused\u2069"_s));
        // Leaving out the third argument clears the failure, and the count and the "Not run yet."
        // line return.
        pane.setContent(command, {});
        QCOMPARE(detailCardTitles(pane).last(), u"Executions (0)"_s);
        QCOMPARE(detailTexts(pane).filter(u"Not run yet."_s).size(), 1);
    }

    void oneExecutionOpensAtATime()
    {
        Test::ManualClock clock;
        CommandDetail pane(clock);
        pane.resize(700, 900);
        // A has an error and a pass log, B has parameters and a result, and C has an empty array
        // and a null.
        const QList<CommandExecution> runs { detailExecution(R"({"id":"A","status":"failed","error":"boom",
                "iterationLog":[{"iteration":1,"result":"first","conditionMet":true}]})"),
            detailExecution(R"({"id":"B","parameters":{"b":1,"a":2},"result":"done"})"),
            detailExecution(R"({"id":"C","parameters":[],"result":null})") };
        const RunnerCommand command = detailCommand(R"({"id":"c"})");
        pane.setContent(command, runs);
        pane.show();
        QCOMPARE(detailCardTitles(pane).last(), u"Executions (3)"_s);
        // Three rows have two lines between them; the single row further down has none.
        QCOMPARE(detailDividers(pane), 2); // none below the last
        QCOMPARE(pane.executionHeaders().size(), 3);
        QVERIFY(!detailTexts(pane).contains(u"boom"_s)); // details only while open

        // The headers are asked for again before each click, so the test doesn't depend on the
        // same widgets living on after a toggle.
        QTest::mouseClick(pane.executionHeaders().at(0), Qt::LeftButton);
        QTRY_COMPARE(pane.expanded(), u"A"_s);
        QVERIFY(detailTexts(pane).contains(u"boom"_s));
        QVERIFY(detailTexts(pane).contains(u"#1"_s));
        QTest::mouseClick(pane.executionHeaders().at(1), Qt::LeftButton);
        QTRY_COMPARE(pane.expanded(), u"B"_s);
        // Opening B closes A, so A's error has to be gone from the tree, not just hidden.
        QVERIFY(!detailTexts(pane).contains(u"boom"_s));
        QVERIFY(detailTexts(pane).contains(u"{\n  \"a\": 2,\n  \"b\": 1\n}"_s));
        QVERIFY(detailTexts(pane).contains(u"done"_s));
        // A second click on the open header closes it and leaves no execution open.
        QTest::mouseClick(pane.executionHeaders().at(1), Qt::LeftButton);
        QTRY_VERIFY(!pane.expanded());

        // The open execution survives another command; an id that is gone leaves all closed.
        pane.toggle(u"C"_s);
        // C isn't among the runs handed in here, yet expanded() keeps its id, so it is open again
        // once its run is back.
        pane.setContent(detailCommand(R"({"id":"other"})"), { runs.at(0) });
        QCOMPARE(pane.expanded(), u"C"_s);
        QCOMPARE(detailDividers(pane), 0);
        pane.setContent(command, runs);
        QCOMPARE(pane.expanded(), u"C"_s);
    }

    void aLargeResultOpensWithoutFreezing()
    {
        Test::ManualClock clock;
        CommandDetail pane(clock);
        pane.resize(700, 900);
        pane.show();
        QByteArray big = R"({"id":"L","result":[)";
        // Each entry but the first is preceded by a comma, which keeps the array valid. The last
        // has the line number 19999, looked for below.
        for (int i = 0; i < 20'000; ++i)
            big += (i ? ",{\"line\":" : "{\"line\":") + QByteArray::number(i)
                + R"(,"text":"some output of the agent"})";
        // Adds 200 nested arrays as a parameter, so deep values are formatted along with the long
        // one.
        big += R"(],"parameters":{"deep":)" + QByteArray(200, '[') + "1" + QByteArray(200, ']') + "}}";
        QVERIFY(JSONValue::parse(big));
        pane.setContent(detailCommand(R"({"id":"c"})"), { detailExecution(big) });
        pane.toggle(u"L"_s);
        // Lets the pending layout and paint work run now, within the test, before the widgets are
        // measured.
        QCoreApplication::processEvents();
        // A long text goes into one scrolling view of bounded height, never a label laid out whole.
        for (const QLabel *label : pane.findChildren<QLabel *>())
            QVERIFY(label->text().size() <= 20'000);
        const auto views = pane.findChildren<QPlainTextEdit *>();
        // 19999 occurs only in the last entry, so finding it shows that the view holds the result
        // to its end.
        QVERIFY(std::ranges::any_of(
            views, [](const QPlainTextEdit *view) { return view->toPlainText().contains(u"19999"_s); }));
        // Allows 21 lines and 20 pixels for the frame and margins: with a line spacing of 16 that
        // is 21 * 16 + 20 = 356.
        for (const QPlainTextEdit *view : views)
            QVERIFY(view->height() <= 21 * view->fontMetrics().lineSpacing() + 20);
    }

    // The slug, a parameter's type and an execution's status are the runner's own words: each shows
    // its bounded start, where a megabyte one went whole into its label or badge.
    void theRunnersWordsShowTheirStart()
    {
        Test::ManualClock clock;
        CommandDetail pane(clock);
        pane.resize(700, 900);
        // 1 << 20 is 1,048,576 characters, used for the slug, the parameter's type and the status
        // alike.
        const QByteArray word(1 << 20, 'w');
        pane.setContent(detailCommand(R"({"id":"c","slug":")" + word
                            + R"(","parameters":[{"name":"n","type":")" + word + R"("}]})"),
            { detailExecution(R"({"id":"E","status":")" + word + R"("})") });
        const QStringList texts = detailTexts(pane);
        // A wrapping label holds its start with a break opportunity in each long run.
        const auto bounded = [](const QString &text) { return text.size() <= 2 * OutsideText::shownLimit; };
        for (const QString &text : texts)
            QVERIFY2(bounded(text), qPrintable(text.left(20) + u' ' + QString::number(text.size())));
        // The slug is shown after a slash and the type without one, so the two anchored patterns
        // tell them apart. The match is case-sensitive, so the status, shown as "Www", can't be
        // taken for the type.
        QVERIFY(texts.filter(QRegularExpression(u"^/www"_s)).size() == 1);
        QVERIFY(texts.filter(QRegularExpression(u"^www"_s)).size() == 1);
        const auto badges = pane.findChildren<Capsule *>();
        const auto status = std::ranges::find_if(
            badges, [](const Capsule *badge) { return badge->text().startsWith(u"Www"_s); });
        // Checked before the iterator is dereferenced, so a missing badge fails the test instead
        // of reading past the list.
        QVERIFY(status != badges.end());
        QVERIFY2(bounded((*status)->text()), qPrintable(QString::number((*status)->text().size())));
    }

    // A result of one long token wraps anywhere: wrapping at words lays out a run it cannot break
    // in quadratic time, so its view held the window.
    void aLongTokenWrapsAnywhere()
    {
        Test::ManualClock clock;
        CommandDetail pane(clock);
        pane.resize(700, 900);
        pane.show();
        // The result is 1,048,576 letters without a space, so there is no word boundary at which
        // to wrap.
        pane.setContent(detailCommand(R"({"id":"c"})"),
            { detailExecution(R"({"id":"L","result":")" + QByteArray(1 << 20, 'r') + R"("})") });
        pane.toggle(u"L"_s);
        QCoreApplication::processEvents();
        const auto views = pane.findChildren<QPlainTextEdit *>();
        const auto view = std::ranges::find_if(
            views, [](const QPlainTextEdit *each) { return each->toPlainText().startsWith(u"rrrr"_s); });
        QVERIFY(view != views.end());
        // The mode is compared rather than the time taken, so the outcome doesn't depend on the
        // machine's speed.
        QCOMPARE((*view)->wordWrapMode(), QTextOption::WrapAnywhere);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp, and it
// has to come after the class.
PELORIN_TEST(tst_CommandDetail)
#include "tst_CommandDetail.moc"
