/*
 * Checks the rules behind the testing pages without building a widget: grades, viewports,
 * variables, cron text, heatmap cells, toast timing, sorting, and the coroutines for loads, turns
 * and requests. A slot ending in _data supplies rows that its namesake fetches one at a time. The
 * coroutine tests start small helpers with detach(), which report through flags in the test's own
 * frame, and then let the event loop run until those flags settle. The helpers write through raw
 * pointers, so a test has to bring its waiters to an end before its locals go. Request tests start
 * a fake runner and check both the reply and what reached the server.
 */
#include "FakeRunnerFixture.h"
#include "JsonFixture.h"
#include "ManualClock.h"
#include "Shared/JSONRecord.h"
#include "TestRegistry.h"
#include "TestingKit/KeyedTurns.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/RetryAction.h"
#include "TestingKit/TestingCharts.h"
#include "TestingKit/TestingDownload.h"
#include "TestingKit/TestingRequests.h"
#include "TestingKit/TestingRules.h"
#include "TestingKit/TestingSort.h"
#include "TestingKit/TestingToastText.h"
#include "TestingKit/TestingViewport.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::json;

namespace {

// Gives every row a fresh id, so two rows with the same key are still different rows and a test of
// repeated names repeats only the name.
EnvVarRow kitRow(const QString &key, const QString &value = u"v"_s)
{
    return EnvVarRow { QUuid::createUuid(), key, value };
}

// Runs the event loop until the task ends and hands back its result, which lets a plain test slot
// call a coroutine. The task is moved in, so the caller keeps no handle to it.
template<class T> T kitWait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// A list reply as the pages read one: the list under its key.
struct KitSessions
{
    QList<JSONValue> sessions;
    // Ties the JSON key "sessions" to the member; a reply of {"sessions":[]} therefore decodes to
    // an empty list, not an error.
    static constexpr FieldTable fields { field("sessions", &KitSessions::sessions) };
};

// A load that ends when the test opens its gate, or on a later turn once cancelled (as a request does).
class LoadGate : public QObject
{
    Q_OBJECT
public:
    // An emission reaches only a load already waiting on the signal. Opening a gate before its
    // load has started is lost, and that load would then wait for another one.
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// The arguments are copied into the coroutine's frame, but gate and cancelled are only pointers:
// both objects have to outlive the load. Writing *cancelled is the load's last act, so the flag
// turning true also tells a test that a cancelled load has ended.
QCoro::Task<> gatedLoad(LoadGate *gate, CancellationToken cancel, bool *cancelled)
{
    // The queued call opens the gate from the event loop, not from inside the cancel itself, so
    // the load is still suspended when the canceller carries on. The registration is a local of
    // the frame and so lasts across the wait below.
    const auto registration
        = cancel.onCancel([gate] { QMetaObject::invokeMethod(gate, &LoadGate::open, Qt::QueuedConnection); });
    // Both endings resume here, the test's open() and the queued one after a cancel; the token
    // read afterwards tells them apart.
    co_await qCoro(gate, &LoadGate::opened);
    *cancelled = cancel.isCancelled();
}

// Plays the part of a page that awaits a reload. Two flags keep two events apart: the load sets
// cancelled when it ends, and this waiter sets done when run() lets it go, which may be much later
// or earlier than the load's end.
QCoro::Task<> awaitLoad(NewestLoad *load, LoadGate *gate, bool *cancelled, bool *done)
{
    // The lambda only forwards its captures as arguments to a free coroutine. The load's frame
    // holds its own copies and doesn't depend on the lambda staying alive.
    co_await load->run(
        [gate, cancelled](CancellationToken cancel) { return gatedLoad(gate, cancel, cancelled); });
    *done = true;
}

QCoro::Task<> finishedLoad(CancellationToken)
{
    co_return; // a load with nothing to fetch (a cleared selection) ends before run() returns
}

// Has no gate to open, so a caller can expect done to be true as soon as the detached call
// returns, without a turn of the event loop.
QCoro::Task<> awaitFinishedLoad(NewestLoad *load, bool *done)
{
    co_await load->run([](CancellationToken cancel) { return finishedLoad(cancel); });
    *done = true;
}

// Writes 1 when the turn was granted and 0 when take() ended without one. Tests preset the result
// to -1, which then means "still waiting". The key is taken by value because the coroutine can
// outlive the temporary string it was called with.
QCoro::Task<> takeTurn(KeyedTurns *turns, QString key, int *result)
{
    *result = co_await turns->take(std::move(key)) ? 1 : 0;
}

} // namespace

// Has no fields: each test builds the loads, clocks and runners it uses, so the slots share no
// state through this class and can run singly.
class tst_TestingKitModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each letter's lower bound belongs to it: 0.9 is an A and 0.8999 already a B, 0.6 is a D and
    // 0.5999 an F. NaN fails every "at least" comparison and so lands on F, while a missing rate
    // is no grade and shows a dash.
    void gradeLetters_data()
    {
        QTest::addColumn<std::optional<double>>("rate");
        QTest::addColumn<QString>("letter");
        QTest::newRow("0.9") << std::optional(0.9) << u"A"_s;
        QTest::newRow("0.8999") << std::optional(0.8999) << u"B"_s;
        QTest::newRow("0.7") << std::optional(0.7) << u"C"_s;
        QTest::newRow("0.6") << std::optional(0.6) << u"D"_s;
        QTest::newRow("0.5999") << std::optional(0.5999) << u"F"_s;
        QTest::newRow("0") << std::optional(0.0) << u"F"_s;
        QTest::newRow("NaN") << std::optional(std::nan("")) << u"F"_s;
        QTest::newRow("none") << std::optional<double>() << u"—"_s;
    }
    void gradeLetters()
    {
        QFETCH(std::optional<double>, rate);
        QTEST(TestingGrade::letter(rate), "letter");
    }

    // The match is on the exact letter. A lower-case "a" is no grade and gets the same neutral
    // colour as the dash.
    void gradeColours()
    {
        QCOMPARE(TestingGrade::color(u"B"_s), NamedColor::Mint);
        QCOMPARE(TestingGrade::color(u"F"_s), NamedColor::Red);
        QCOMPARE(TestingGrade::color(u"—"_s), NamedColor::Secondary);
        QCOMPARE(TestingGrade::color(u"a"_s), NamedColor::Secondary);
    }

    // One wrong field refuses the whole viewport: a missing height, a number sent as a string,
    // 720.9, or "YES" for a boolean. Name and isMobile may be absent; the name then becomes the
    // size, "1280×720", and isMobile false.
    void viewportsDecodeStrictly()
    {
        const auto decode = [](const char *text) { return JSONDecoder::decode<TestingViewport>(json(text)); };
        const auto v = decode(R"({"width":1280,"height":720})");
        QVERIFY(v);
        QCOMPARE(*v, (TestingViewport { Outside(u"1280×720"_s), 1280, 720, false }));
        QVERIFY(!decode(R"({"width":1280})"));
        QVERIFY(!decode(R"({})"));
        QVERIFY(!decode(R"({"width":"1280","height":720})"));
        QVERIFY(!decode(R"({"width":1280,"height":720.9})"));
        QVERIFY(!decode(R"({"width":1,"height":1,"isMobile":"YES"})"));
        // Decoding checks types, not ranges, so -5 by 0 comes through unchanged. The size limits
        // belong to TestingViewports::custom(), which handles typed sizes.
        const auto mobile = decode(R"({"width":-5,"height":0,"isMobile":true,"name":"m"})");
        QVERIFY(mobile);
        QCOMPARE(*mobile, (TestingViewport { Outside(u"m"_s), -5, 0, true }));
    }

    void viewportIdsAndRequestForm()
    {
        // Same size, different names: the name takes part in both equality and id(), which keeps
        // the two apart in a selection.
        const TestingViewport desktop { Outside(u"desktop"_s), 1280, 720, false };
        const TestingViewport custom { Outside(u"custom"_s), 1280, 720, false };
        QVERIFY(desktop != custom);
        QCOMPARE(desktop.id(), u"desktop-1280x720"_s);
        QCOMPARE(custom.id(), u"custom-1280x720"_s);
        // A desktop request leaves isMobile out instead of sending false. The mobile preset below
        // sends isMobile and adds hasTouch, though the viewport itself holds one flag.
        QCOMPARE(desktop.requestJSON(), json(R"({"name":"desktop","width":1280,"height":720})"));
        QCOMPARE(TestingViewport::presets()[3].requestJSON(),
            json(R"({"name":"mobile","width":375,"height":667,"isMobile":true,"hasTouch":true})"));
        QCOMPARE(TestingViewport::requestJSON({ desktop, custom }).count(), 2);
        // The picker's check box: the name isolated before our size, its "&" no mnemonic, a long one cut.
        QCOMPARE(desktop.label(), u"\u2068desktop\u2069 \u00B7 1280\u00D7720"_s);
        QCOMPARE((TestingViewport { Outside(u"R&D \u05D0"_s), -5, 0, true }).label(),
            u"\u2068R&&D \u05D0\u2069 \u00B7 -5\u00D70"_s);
        QCOMPARE((TestingViewport { Outside(QString(300, u'w') + u"\nsecond"_s), 1, 2, false }).label(),
            u"\u2068"_s + QString(47, u'w') + u"\u2026\u2069 \u00B7 1\u00D72"_s);
    }

    void pickerKeepsCustomViewportsBesidePresets()
    {
        // The fourth preset is the mobile one, 375 by 667. The typed viewport below copies its
        // name and size but isn't mobile, which makes it a different viewport.
        const TestingViewport mobilePreset = TestingViewport::presets()[3];
        QList<TestingViewport> selection = TestingViewports::toggled({}, mobilePreset, true);
        // The last argument is how many are already selected, here 1, and counts towards the limit
        // of ten.
        const auto custom = TestingViewports::custom(u"mobile"_s, u"375"_s, u"667"_s, selection.size());
        QVERIFY(custom);
        QVERIFY(!custom->isMobile);
        selection.append(*custom);
        // One more than the presets, not two: the selected preset is already among the options,
        // and only the custom viewport is added.
        QCOMPARE(TestingViewports::options(selection).size(), TestingViewport::presets().size() + 1);
        // Switching on what is already selected returns the same list, without a duplicate.
        // Switching the preset off must leave its lookalike, so removal compares the whole
        // viewport and not its name or size alone.
        QCOMPARE(TestingViewports::toggled(selection, mobilePreset, true), selection);
        QCOMPARE(TestingViewports::toggled(selection, mobilePreset, false), QList { *custom });
    }

    // Covers the edges of the typed size and of the selection. Width 320 and height 2160 pass;
    // 319, 3841, 239 and 2161 don't. A plus sign is accepted, but a space, a fraction or a number
    // too large for an integer isn't. With nine selected a tenth is allowed, with ten no more.
    void customViewportBounds_data()
    {
        QTest::addColumn<QString>("w");
        QTest::addColumn<QString>("h");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("smallest width, largest height") << u"320"_s << u"2160"_s << 0 << true;
        QTest::newRow("width 319") << u"319"_s << u"600"_s << 0 << false;
        QTest::newRow("width 3841") << u"3841"_s << u"600"_s << 0 << false;
        QTest::newRow("height 239") << u"800"_s << u"239"_s << 0 << false;
        QTest::newRow("height 2161") << u"800"_s << u"2161"_s << 0 << false;
        QTest::newRow("signed") << u"+800"_s << u"600"_s << 0 << true;
        QTest::newRow("a space") << u"800 "_s << u"600"_s << 0 << false;
        QTest::newRow("a fraction") << u"800.5"_s << u"600"_s << 0 << false;
        QTest::newRow("huge") << u"99999999999999999999"_s << u"600"_s << 0 << false;
        QTest::newRow("ten selected") << u"800"_s << u"600"_s << 10 << false;
        QTest::newRow("nine selected") << u"800"_s << u"600"_s << 9 << true;
    }
    void customViewportBounds()
    {
        QFETCH(QString, w);
        QFETCH(QString, h);
        QFETCH(int, selected);
        // The empty name makes the accepted viewport fall back to "custom", checked below for the
        // rows that yield one.
        const auto viewport = TestingViewports::custom(QString(), w, h, selected);
        QTEST(viewport.has_value(), "allowed");
        if (viewport)
            QCOMPARE(viewport->name.wire(), u"custom"_s);
    }

    // An empty optional means the rows are fine; otherwise it holds the first problem found. The
    // count is judged before any name, so the order of the checks decides which message a user
    // with several mistakes sees.
    void variablesValidateInOrder_data()
    {
        QTest::addColumn<QList<EnvVarRow>>("rows");
        QTest::addColumn<std::optional<QString>>("problem");
        QTest::newRow("one blank row") << QList { kitRow({}, {}) } << std::optional<QString>();
        QTest::newRow("leading digit")
            << QList { kitRow(u"1ABC"_s) }
            << std::optional(
                   u"“\u20681ABC\u2069” isn't a valid variable name. Use letters, digits and underscores, not starting with a digit."_s);
        // A row blank on both sides is ignored, but a value without a name would be lost without a
        // word, so it is refused.
        QTest::newRow("value without name")
            << QList { kitRow({}, u"x"_s) } << std::optional(u"Every variable needs a name."_s);
        QTest::newRow("repeated") << QList { kitRow(u"API_KEY"_s), kitRow(u"API_KEY"_s) }
                                  << std::optional(u"Variable names must be unique."_s);
        QTest::newRow("trailing space")
            << QList { kitRow(u"A "_s) }
            << std::optional(
                   u"“\u2068A \u2069” isn't a valid variable name. Use letters, digits and underscores, not starting with a digit."_s);
        // The isolating marks are closed before the line break and opened again after it, because
        // an isolate doesn't reach past the end of a paragraph. The expected text therefore ends
        // in an empty pair.
        QTest::newRow("trailing line break")
            << QList { kitRow(u"A\n"_s) }
            << std::optional(
                   u"“\u2068A\u2069\n\u2068\u2069” isn't a valid variable name. Use letters, digits and underscores, not starting with a digit."_s);
        // The first row has a bad name and there are 51 rows, so two rules are broken at once. The
        // expected message shows that the limit of 50 is checked first.
        QList<EnvVarRow> many;
        for (int i = 0; i < 51; ++i)
            many.append(kitRow(i == 0 ? u"1bad"_s : u"V"_s + QString::number(i)));
        QTest::newRow("51 rows before any name")
            << many << std::optional(u"At most 50 environment variables are allowed."_s);
        // Now 50 named rows and a blank one: still 51 in the list, but 50 that count. The limit
        // passes and the bad first name is reported.
        many.removeLast();
        many.append(kitRow({}, {}));
        QTest::newRow("blank rows do not count")
            << many
            << std::optional(
                   u"“\u20681bad\u2069” isn't a valid variable name. Use letters, digits and underscores, not starting with a digit."_s);
    }
    void variablesValidateInOrder()
    {
        QFETCH(QList<EnvVarRow>, rows);
        QTEST(TestingEnvVars::validate(rows), "problem");
    }

    void variablesPayloadAndStoredRows()
    {
        QCOMPARE(TestingEnvVars::payload({ kitRow({}, {}) }), json("{}"));
        // Rows without a name are dropped even when they hold a value, as "y" is here. Values go
        // out as typed: " x " keeps its spaces, and an empty value is sent as an empty string.
        QCOMPARE(
            TestingEnvVars::payload({ kitRow(u"A"_s, u" x "_s), kitRow({}, u"y"_s), kitRow(u"B"_s, {}) }),
            json(R"({"A":" x ","B":""})"));
        // The variables are given as b, a and come back as a, b, so stored rows appear in key
        // order. Each gets an id of its own.
        const QList<EnvVarRow> rows
            = TestingEnvVars::rows({ { u"b"_s, Outside(u"2"_s) }, { u"a"_s, Outside(u"1"_s) } });
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].key, u"a"_s);
        QCOMPARE(rows[1].value, u"2"_s);
        QVERIFY(rows[0].id != rows[1].id);
    }

    // Validity rests on the number of fields, five or six, split on runs of white space. The
    // description is a separate answer: the wording of a known preset, the general line for
    // another valid expression, or the complaint about fields. An empty text is invalid yet has no
    // description, so an untouched field shows no complaint.
    void cronRules_data()
    {
        QTest::addColumn<QString>("cron");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<std::optional<QString>>("description");
        const std::optional<QString> clock(u"Runs on the runner's clock (this computer must be awake)."_s);
        const std::optional<QString> fields(
            u"A cron expression has 5 fields: minute hour day month weekday."_s);
        QTest::newRow("preset") << u"0 9 * * 1-5"_s << true << std::optional(u"Weekdays at 09:00"_s);
        QTest::newRow("preset padded")
            << u"  0 9 * * 1-5\t"_s << true << std::optional(u"Weekdays at 09:00"_s);
        QTest::newRow("other five") << u"5 4 * * *"_s << true << clock;
        // The double space doesn't make an empty field: this is six fields, not seven.
        QTest::newRow("six, doubled spaces") << u"0  0 1 * * 2026"_s << true << clock;
        QTest::newRow("four") << u"0 9 * *"_s << false << fields;
        QTest::newRow("seven") << u"0 9 * * * * *"_s << false << fields;
        QTest::newRow("three") << u"a b c"_s << false << fields;
        QTest::newRow("empty") << QString() << false << std::optional<QString>();
    }
    void cronRules()
    {
        QFETCH(QString, cron);
        QTEST(TestingCron::looksValid(cron), "valid");
        QTEST(TestingCron::describe(cron), "description");
    }

    // The user reads the runner's own words where there are some ("Busy") and a fixed sentence
    // otherwise. The low-level reason "refused" isn't shown. A request that was never sent
    // explains itself with its own text.
    void failureLine()
    {
        QCOMPARE(TestingText::failure(RunnerError::unreachable(u"refused"_s)),
            u"The runner isn't responding. It may be restarting; try again in a moment."_s);
        QCOMPARE(TestingText::failure(RunnerError::server(409, u"Busy"_s)), u"Busy"_s);
        QCOMPARE(TestingText::failure(RunnerError::unauthorized()),
            u"Your runner session has expired. Sign in again."_s);
        QCOMPARE(
            TestingText::failure(RunnerError::notSent(u"This item has no ID, so the request wasn't sent."_s)),
            u"This item has no ID, so the request wasn't sent."_s);
    }

    // Trims both ends and turns what is then empty into JSON null, so a field holding only spaces
    // counts as unset. The space inside "a b" stays.
    void optionalStringTrimsToNull()
    {
        QCOMPARE(JSONValue::optionalString(u"  \n"_s), JSONValue());
        QCOMPARE(JSONValue::optionalString(u" a b "_s), JSONValue(u"a b"_s));
    }

    void heatmapOnAWednesday()
    {
        // The grid is filled by weeks that start on Sunday, so a Wednesday is row 3 of its column
        // and leaves three future days to check in the current week.
        const QDate wednesday(2026, 3, 4);
        QCOMPARE(wednesday.dayOfWeek(), 3);
        const QDateTime noon(wednesday, QTime(12, 0));
        const QList<TestingHeatmapDay> days {
            { noon, 3, 1.0 }, // today: green
            { noon.addSecs(3600), 5, 0.1 }, // the same day again: ignored, but counted
            { noon.addDays(-1), 2, 0.9 }, // exactly 0.9
            { noon.addDays(-2), 2, 0.6 }, // exactly 0.6
            { noon.addDays(-3), 2, 0.59 }, // Sunday
            { noon.addDays(-7), 0, 1.0 }, // no runs
            { noon.addDays(-8), 4, std::nullopt }, // runs, no rate
            { noon.addDays(-400), 7, 1.0 }, // outside the grid
        };
        // Cell index is week * 7 + day, with Sunday as day 0 and the current week last. With 26
        // weeks the current Sunday is 175 and today, 4 March, is 178.
        const QList<TestingHeatmapGrid::Cell> cells = TestingHeatmapGrid::cells(days, 26, wednesday);
        QCOMPARE(cells.size(), 26 * 7);
        using F = TestingHeatmapGrid::Fill;
        const qsizetype last = 25 * 7; // the current week's Sunday
        QCOMPARE(cells[last].date, QDate(2026, 3, 1));
        QCOMPARE(cells[0].date.dayOfWeek(), 7);
        // From Sunday: 0.59 is red, 0.6 orange, 0.9 and 1.0 green, so each bound belongs to the
        // better colour. Thursday to Saturday are still to come and stay clear, which differs from
        // Empty, a past day without runs.
        const QList<F> week { F::Red, F::Orange, F::Green, F::Green, F::Clear, F::Clear, F::Clear };
        for (int r = 0; r < 7; ++r)
            QCOMPARE(cells[last + r].fill, week[r]);
        // Two entries fall on today, with 3 and 5 runs. The cell keeps the first, so it shows 3
        // and not 5 or 8.
        QCOMPARE(cells[last + 3].day->count, 3);
        QCOMPARE(cells[last - 7 + 3].fill, F::Empty); // a week ago: no runs
        // Tuesday 24 February had 4 runs but no rate. It gets the accent colour, since neither
        // Empty nor a grade colour would be true of it.
        QCOMPARE(cells[last - 7 + 2].fill, F::Accent);
        QCOMPARE(cells[last - 7 + 4].fill, F::Empty); // no day at all
        const auto label
            = [](const TestingHeatmapDay &day) -> QString { return QString::number(day.count) + u" runs"_s; };
        // An entry with no runs is passed to the caller's label and reads "0 runs". A date with no
        // entry has nothing to pass, so the grid supplies "no runs" itself.
        QVERIFY(TestingHeatmapGrid::tooltip(cells[last - 7 + 3], label).endsWith(u": 0 runs"_s));
        QVERIFY(TestingHeatmapGrid::tooltip(cells[last - 7 + 4], label).endsWith(u": no runs"_s));
        // The total is taken over the entries, not the cells: 3 + 5 + 2 + 2 + 2 + 0 + 4 + 7 = 25.
        // It includes the repeated day and the one 400 days back.
        QCOMPARE(
            TestingHeatmapGrid::accessibleLabel(days, 26), u"Activity over the last 26 weeks: 25 runs"_s);
    }

    void sparklineSpeaksItsLatestValue()
    {
        // A single value makes no line, so there is nothing to speak; from two values on, the last
        // one is read out as a percentage.
        QVERIFY(!TestingSparklineText::accessibleValue({ 0.5 }));
        const QString spoken = TestingSparklineText::accessibleValue({ 0.5, 1.0 }).value();
        QVERIFY2(spoken.startsWith(u"Latest 100"_s), qPrintable(spoken));
    }

    void toastShowsEachTextForItsOwnTime()
    {
        // The clock moves only when the test moves it, so the waits can be checked to the
        // millisecond and without real delays.
        Test::ManualClock clock;
        TestingToastText toast(clock);
        // Shown at 0 and again at 1000, the text is gone at 2500. Repeating it neither restarts
        // nor extends the wait.
        toast.show(ShownText::ours(u"Saved"_s));
        clock.advance(1000);
        toast.show(ShownText::ours(u"Saved"_s)); // the same text again: the first wait stands
        clock.advance(1500);
        QCOMPARE(toast.text(), std::nullopt);

        // "One" starts at 0 and "Two" at 2000. At 3000 the first wait would have ended and "Two"
        // is still there; it lasts until 4500, 2500 after its own start.
        toast.show(ShownText::ours(u"One"_s));
        clock.advance(2000);
        toast.show(ShownText::ours(u"Two"_s)); // the first wait must not clear the second text
        clock.advance(1000);
        QCOMPARE(toast.text(), u"Two"_s);
        clock.advance(1499);
        QCOMPARE(toast.text(), u"Two"_s);
        clock.advance(1);
        QCOMPARE(toast.text(), std::nullopt);
    }

    // For a success the outcome is the decoded body, where a byte that isn't UTF-8 becomes U+FFFD.
    // For a failure it is the body's "error" text if there is one, else the standard phrase for
    // the status. The body "3" is valid JSON but has no such field, so it gets the phrase too.
    void downloadStatuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("ok") << 200 << QByteArray("a\xff") << u"a\uFFFD"_s;
        QTest::newRow("empty ok") << 204 << QByteArray() << QString();
        QTest::newRow("404 with error")
            << 404 << QByteArray(R"({"error":"No such run"})") << u"No such run"_s;
        QTest::newRow("404 with html") << 404 << QByteArray("<html>x</html>") << u"Not Found"_s;
        QTest::newRow("500 bare") << 500 << QByteArray("3") << u"Internal Server Error"_s;
    }
    void downloadStatuses()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        Test::FakeRunnerFixture runner;
        QVERIFY(runner.start());
        // The slash in the id "a/b" is sent as %2F. A route for the encoded path shows that the id
        // stays one segment and doesn't split into two.
        runner.server.route(
            "GET", u"/api/app-testing/runs/a%2Fb/report"_s, Test::FakeResponse::text(body, status));
        const WFRunnerLink link { *runner.supervisor, runner.auth };
        const auto text = kitWait(TestingDownload::text(link,
            UrlPath::segments({ u"app-testing"_s, u"runs"_s, u"a/b"_s, u"report"_s }),
            { { u"to"_s, u"b"_s }, { u"from"_s, u"a"_s } }));
        // The query was given as to, from and arrives as from, to: it is sent in key order,
        // whatever order the caller used.
        QCOMPARE(runner.server.lastRequest().rawQuery, QByteArray("from=a&to=b"));
        QCOMPARE(runner.server.lastRequest().header("authorization"), QByteArray("Bearer session-token"));
        if (status < 300) {
            QVERIFY(text);
            QCOMPARE(*text, outcome);
        } else {
            QVERIFY(!text);
            QCOMPARE(text.error().status(), status);
            QCOMPARE(text.error().errorDescription(), outcome);
        }
        // The same answer read as bytes comes back untouched: the 0xff that text() replaced is
        // still 0xff here. The status decides between value and error in the same way.
        const auto bytes = kitWait(TestingDownload::data(
            link, UrlPath::segments({ u"app-testing"_s, u"runs"_s, u"a/b"_s, u"report"_s })));
        QCOMPARE(bytes.has_value(), status < 300);
        if (bytes)
            QCOMPARE(*bytes, body);
    }

    void downloadWithoutTokenStillSignsOutOn401()
    {
        Test::FakeRunnerFixture runner;
        QVERIFY(runner.start());
        // With no token stored, the request goes out without an authorization header. A 401 to it
        // must still end the session, or the page would stay signed in with no token to use.
        runner.auth.tokenBox()->setValue(std::nullopt);
        runner.server.route("GET", u"/api/file"_s, Test::FakeResponse::empty(401));
        const auto text
            = kitWait(TestingDownload::text({ *runner.supervisor, runner.auth }, UrlPath("/file")));
        QVERIFY(!text);
        QVERIFY(text.error().isUnauthorized());
        QVERIFY(!runner.server.lastRequest().hasHeader("authorization"));
        QVERIFY(!runner.auth.state().isSignedIn());
    }

    // Starting a load cancels the one before it, but a caller of the older run() is interested in
    // the page being loaded, not in its own attempt. It is therefore held until the newest load
    // ends.
    void newestLoadReleasesItsWaitersOnlyWithTheNewest()
    {
        NewestLoad load;
        LoadGate firstGate, secondGate;
        bool firstCancelled = false, secondCancelled = false, firstDone = false, secondDone = false;
        // The first gate isn't opened by the test. The second start cancels the first load, and
        // the cancellation opens the gate on a later turn.
        detach(awaitLoad(&load, &firstGate, &firstCancelled, &firstDone));
        detach(awaitLoad(&load, &secondGate, &secondCancelled, &secondDone));
        QTRY_VERIFY(firstCancelled); // the older load was cancelled and has ended...
        QVERIFY(!firstDone); // ...but its waiter waits for the newest
        QVERIFY(load.isRunning());
        secondGate.open();
        QTRY_VERIFY(firstDone && secondDone);
        QVERIFY(!secondCancelled);
        QVERIFY(!load.isRunning());
        // Cancelled: the load's token says so and its waiter resumes without waiting for it.
        LoadGate thirdGate;
        bool thirdCancelled = false, thirdDone = false;
        detach(awaitLoad(&load, &thirdGate, &thirdCancelled, &thirdDone));
        // Cancelling isn't replaced by a newer start here, so the waiter has nothing left to wait
        // for. The two flags are awaited separately, since the waiter may resume before its load
        // has noticed.
        load.cancel();
        QTRY_VERIFY(thirdDone);
        QTRY_VERIFY(thirdCancelled);
        QVERIFY(!load.isRunning());
    }

    // A waiter parked while its load runs is woken more than once in one turn (a cancel, a clear
    // whose load ends at once, a new start): it must resume once, and the wake-ups that find it
    // gone must touch nothing.
    void newestLoadSurvivesStartsBackToBack_data()
    {
        // finishedStarts counts loads that end inside run(). Along with the optional cancel, they
        // decide how many wake-ups pile up before the event loop gets a turn.
        QTest::addColumn<bool>("cancelFirst");
        QTest::addColumn<int>("finishedStarts");
        QTest::newRow("cancel, then a start that ends at once") << true << 1;
        QTest::newRow("two starts that end at once") << false << 2;
        QTest::newRow("cancel, then two starts that end at once") << true << 2;
    }

    void newestLoadSurvivesStartsBackToBack()
    {
        QFETCH(bool, cancelFirst);
        QFETCH(int, finishedStarts);
        NewestLoad load;
        LoadGate firstGate, secondGate, lastGate;
        bool firstCancelled = false, secondCancelled = false, lastCancelled = false;
        bool firstDone = false, secondDone = false, lastDone = false;
        // Sets up two suspended waiters: the first, whose own load is cancelled and over, and the
        // second, whose load still runs. Both must get through the burst of starts that follows.
        detach(awaitLoad(&load, &firstGate, &firstCancelled, &firstDone));
        detach(awaitLoad(&load, &secondGate, &secondCancelled, &secondDone));
        QTRY_VERIFY(firstCancelled); // the first waiter now waits for the newest load
        if (cancelFirst)
            load.cancel();
        // make_unique sets the flags to false, and the array never moves, so the addresses given
        // to the coroutines stay good.
        const auto finishedDone = std::make_unique<bool[]>(finishedStarts);
        for (int i = 0; i < finishedStarts; ++i) {
            detach(awaitFinishedLoad(&load, &finishedDone[i]));
            // Checked with no turn of the event loop in between. Waiting here would let the
            // earlier wake-ups run one by one, and the burst would no longer be a burst.
            QVERIFY(finishedDone[i]);
        }
        // This last load has to stay running, undisturbed by wake-ups left over from the earlier
        // ones. It ends only when its gate opens, and by then every waiter must be free.
        detach(awaitLoad(&load, &lastGate, &lastCancelled, &lastDone));
        QVERIFY(load.isRunning());
        QTRY_VERIFY(secondCancelled);
        QVERIFY(!lastDone);
        lastGate.open();
        QTRY_VERIFY(firstDone && secondDone && lastDone);
        QVERIFY(!lastCancelled);
        QVERIFY(!load.isRunning());
    }

    // The owner goes while one waiter outlived its own load and the other's load still runs. Both
    // hold a raw pointer to it, so what they do after run() returns must not touch it; here they
    // write only a flag of the test.
    void destroyingTheOwnerReleasesEveryWaiter()
    {
        auto load = std::make_unique<NewestLoad>();
        LoadGate firstGate, secondGate;
        bool firstCancelled = false, secondCancelled = false, firstDone = false, secondDone = false;
        detach(awaitLoad(load.get(), &firstGate, &firstCancelled, &firstDone));
        detach(awaitLoad(load.get(), &secondGate, &secondCancelled, &secondDone));
        QTRY_VERIFY(firstCancelled);
        // Nobody opens the second gate: its load ends because destroying the owner cancels it,
        // which the last check confirms.
        load.reset(); // a page closed while a reload is awaited
        QTRY_VERIFY(firstDone && secondDone); // nobody is left suspended, so no frame leaks
        QVERIFY(secondCancelled);
    }

    // Turns are counted per key. The first "s1" and the "s2" are granted at once or soon after,
    // while the second "s1" waits until the first is given back.
    void keyedTurnsRunOneAtATimeAndReleaseWaitersOfAGoneOwner()
    {
        auto turns = std::make_unique<KeyedTurns>();
        int first = -1, second = -1, other = -1, late = -1;
        detach(takeTurn(turns.get(), u"s1"_s, &first));
        detach(takeTurn(turns.get(), u"s1"_s, &second));
        detach(takeTurn(turns.get(), u"s2"_s, &other));
        QTRY_COMPARE(first, 1);
        QTRY_COMPARE(other, 1); // another key does not wait
        // Still -1 after the event loop has run for the two others, so it is waiting and not
        // merely slow to start.
        QCOMPARE(second, -1);
        turns->giveBack(u"s1"_s);
        QTRY_COMPARE(second, 1);
        // "s1" belongs to the second taker now, so this one has to wait. When the owner goes it
        // resumes with 0: it was released without the turn and must not act as if it held the key.
        detach(takeTurn(turns.get(), u"s1"_s, &late));
        turns.reset(); // the page closed while an edit waited
        QTRY_COMPARE(late, 0);
    }

    // Two keys given back in one turn wake a waiter twice; it must resume once.
    void keyedTurnsGivenBackTogetherResumeAWaiterOnce()
    {
        KeyedTurns turns;
        int a = -1, b = -1, waiting = -1, after = -1;
        detach(takeTurn(&turns, u"a"_s, &a));
        detach(takeTurn(&turns, u"b"_s, &b));
        QTRY_VERIFY(a == 1 && b == 1);
        // Key "a" is taken, so this waits. Giving back "b" first wakes it while "a" is still held;
        // giving back "a" wakes it again before the event loop has had a turn.
        detach(takeTurn(&turns, u"a"_s, &waiting));
        turns.giveBack(u"b"_s);
        turns.giveBack(u"a"_s);
        QTRY_COMPARE(waiting, 1);
        // The key is the waiter's now: a later taker waits behind it.
        detach(takeTurn(&turns, u"a"_s, &after));
        // Two turns let any wake-up left from the double release arrive. If one did grant the key
        // again, after would no longer be -1.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(after, -1);
        turns.giveBack(u"a"_s);
        QTRY_COMPARE(after, 1);
    }

    void downloadOfAGoneRunnerIsUnreachable()
    {
        Test::FakeRunnerFixture runner;
        QVERIFY(runner.start());
        // The port is closed but the supervisor still has its endpoint, so the request is
        // attempted and the connection fails. That is reported as unreachable, not as a status
        // from the runner.
        runner.server.close();
        const auto bytes
            = kitWait(TestingDownload::data({ *runner.supervisor, runner.auth }, UrlPath("/file")));
        QVERIFY(!bytes);
        QVERIFY(bytes.error().isUnreachable());
        QCOMPARE(TestingText::failure(bytes.error()),
            u"The runner isn't responding. It may be restarting; try again in a moment."_s);
    }

    // An empty list of segments means the collection and is sent. A segment that is itself empty
    // is a missing id: joined in as it stands, it would turn the request for one record into one
    // for the whole collection. In "../../runs" the dots may stay, since the encoded slashes keep
    // it a single segment.
    void requestsPutEachIdInOneSegmentAndRefuseAMissingOne_data()
    {
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QString>("sent"); // empty: refused, nothing sent
        QTest::newRow("the collection") << QStringList {} << u"/api/auto-testing/sessions"_s;
        QTest::newRow("one record") << QStringList { u"s1"_s } << u"/api/auto-testing/sessions/s1"_s;
        QTest::newRow("an id that climbs")
            << QStringList { u"../../runs"_s } << u"/api/auto-testing/sessions/..%2F..%2Fruns"_s;
        QTest::newRow("an empty id, not the collection") << QStringList { QString() } << QString();
        QTest::newRow("an empty id before an action") << QStringList { QString(), u"stop"_s } << QString();
    }

    void requestsPutEachIdInOneSegmentAndRefuseAMissingOne()
    {
        QFETCH(QStringList, segments);
        QFETCH(QString, sent);
        Test::FakeRunnerFixture runner;
        QVERIFY(runner.start());
        // Answers everything below the prefix with a valid list. A request that slipped through to
        // a wrong path would succeed, so the recorded paths are what gives it away.
        runner.server.routePrefix(
            "*", u"/api/auto-testing/"_s, Test::FakeResponse::json(R"({"sessions":[]})"));
        const HttpRequest request = TestingRequests::make(
            { u"auto-testing"_s, u"sessions"_s }, "GET", segments, std::nullopt, std::chrono::seconds(5), {});
        QCOMPARE(request.timeout, std::chrono::milliseconds(5000));
        const auto reply
            = kitWait(TestingRequests::get<KitSessions>({ *runner.supervisor, runner.auth }, request));
        // The quiet reader keeps the same rule.
        const auto quiet = kitWait(TestingRequests::getQuietly<KitSessions>(
            runner.auth.client(runner.supervisor->endpoint()), request));
        QStringList paths;
        // Keeps only the paths this test is about; whatever else the runner was asked for doesn't
        // count.
        for (const Test::FakeRequest &r : runner.server.requests())
            if (r.rawPath.startsWith("/api/auto-testing"))
                paths.append(QString::fromUtf8(r.rawPath));
        if (sent.isEmpty()) {
            // Refused here, not answered by whatever the runner has at a shorter path; it says what
            // is wrong, and nothing keeps it to be sent again.
            const RunnerError refused
                = RunnerError::notSent(u"This item has no ID, so the request wasn't sent."_s);
            // The left side must come first: error() may be read only when there is no value, and
            // && stops before it otherwise.
            QVERIFY(!reply && reply.error() == refused);
            QVERIFY(!quiet && quiet.error() == refused);
            QVERIFY(paths.isEmpty());
            // Offering a retry for this error would be pointless: the same request would be
            // refused again for the same missing id.
            QVERIFY(!RetryAction::after(reply.error(), [] { return QCoro::Task<>(); }));
        } else {
            QVERIFY(reply);
            QVERIFY(quiet);
            // Exactly two requests with the expected path, one from each reader, so neither
            // repeated its request or tried a second path.
            QCOMPARE(paths, QStringList(2, sent));
        }
    }

    void aRefusedTokenSignsOutThroughSendButNotThroughTheQuietSender()
    {
        Test::FakeRunnerFixture runner;
        QVERIFY(runner.start());
        runner.server.routePrefix(
            "*", u"/api/auto-testing/"_s, Test::FakeResponse::json(R"({"error":"no"})", 401));
        const HttpRequest request = TestingRequests::make(
            { u"auto-testing"_s }, "GET", { u"sessions"_s }, std::nullopt, TestingRequests::timeout, {});
        // The quiet reader has to go first. The other one ends the session on its 401, after which
        // "still signed in" could no longer be observed.
        const auto quiet = kitWait(TestingRequests::getQuietly<KitSessions>(
            runner.auth.client(runner.supervisor->endpoint()), request));
        QVERIFY(!quiet);
        QVERIFY(quiet.error().isUnauthorized());
        QVERIFY(runner.auth.state().isSignedIn());
        const auto loud
            = kitWait(TestingRequests::get<KitSessions>({ *runner.supervisor, runner.auth }, request));
        QVERIFY(!loud);
        QVERIFY(!runner.auth.state().isSignedIn());
    }

    void sortRulesDecideInTurnAndLatestKeepsTheFirstOfEquals()
    {
        struct Row
        {
            QString name;
            int score = 0;
            int started = 0;
        };
        enum class Key { Name, Score };
        struct Rule
        {
            Key key;
            Qt::SortOrder order;
        };
        // Compares upwards whatever the rule says. Turning the result round for a descending rule
        // is left to before(), which also moves on to the next rule when two rows are equal.
        const auto compare = [](Key key, const Row &a, const Row &b) {
            return key == Key::Name ? TestingSort::threeWay(a.name, b.name)
                                    : TestingSort::threeWay(a.score, b.score);
        };
        QList<Row> rows { { u"b"_s, 1, 5 }, { u"a"_s, 1, 9 }, { u"c"_s, 2, 9 }, { u"a"_s, 3, 1 } };
        const auto sorted = [&](const QList<Rule> &rules) {
            QList<Row> out = rows;
            // Stable, so rows that no rule separates keep their order. With an empty list of rules
            // before() is false for every pair and the sort changes nothing.
            std::stable_sort(out.begin(), out.end(), [&](const Row &a, const Row &b) {
                return TestingSort::before(rules, [&](Key key) { return compare(key, a, b); });
            });
            QStringList names;
            // Two rows are named "a"; the score behind the name tells them apart, as in "a3" and
            // "a1".
            for (const Row &row : out)
                names << row.name + QString::number(row.score);
            return names.join(u' ');
        };
        // By score downwards: a3, c2, then the two at 1, which the name orders as a1, b1. With the
        // rules swapped the name leads and the score only separates the two "a" rows.
        QCOMPARE(sorted({ { Key::Score, Qt::DescendingOrder }, { Key::Name, Qt::AscendingOrder } }),
            u"a3 c2 a1 b1"_s);
        QCOMPARE(sorted({ { Key::Name, Qt::AscendingOrder }, { Key::Score, Qt::DescendingOrder } }),
            u"a3 a1 b1 c2"_s);
        QCOMPARE(sorted({}), u"b1 a1 c2 a3"_s); // no rule: the order stays
        // a1 and c2 both started at 9. Keeping the first means that a later row replaces the
        // result only when it is strictly greater. An empty list has no latest and gives an empty
        // optional.
        const std::optional<Row> newest = TestingSort::latest(rows, &Row::started);
        QVERIFY(newest);
        QCOMPARE(newest->name + QString::number(newest->score), u"a1"_s); // the first of the two at 9
        QVERIFY(!TestingSort::latest(QList<Row>(), &Row::started));
    }
};

// LoadGate and the test class declare Q_OBJECT in a .cpp, so their generated code has to be
// included here, after both definitions.
PELORIN_TEST(tst_TestingKitModel)
#include "tst_TestingKitModel.moc"
