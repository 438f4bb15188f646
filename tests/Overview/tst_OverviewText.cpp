/*
 * Checks the exact wording, numbers and colours that OverviewText produces, without building any
 * widget. The tile and anomaly tests are tables: a slot ending in _data adds rows of input and
 * expected output, and the slot of the same name runs once per row. The other slots call one or
 * two helpers directly and change the same local object between checks, so their statements depend
 * on order. A theme runs through the expected values: a figure that is missing reads as a dash,
 * while a real zero reads as 0.
 */
#include "Overview/OverviewText.h"
#include "TestRegistry.h"

#include <QLocale>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Tile = OverviewText::Tile;

// QTest stores column values through Qt's meta-type system, which this declares the struct to. The
// macro belongs at global scope, hence the full name and its place before the anonymous namespace.
Q_DECLARE_METATYPE(Pelorin::OverviewText::TileInputs)

namespace {

// The rate is a percentage, not a fraction: 75 is expected to read "75%". An empty optional means
// the figure is absent, which differs from passing 0.
OverviewStats overviewStats(qint64 total, std::optional<double> rate, std::optional<qint64> failed)
{
    return { .totalRuns = total, .successRate = rate, .failedRuns = failed };
}

// Sets just what the progress test reads. The duration test starts from the same run and adds its
// timestamps itself.
WorkflowRun overviewRun(const QString &status, qint64 total, std::optional<qint64> current)
{
    WorkflowRun run;
    run.status = Outside(status);
    run.totalSteps = total;
    run.currentStepIndex = current;
    return run;
}

} // namespace

// Qt Test runs the private slots as tests. As the class is defined in a .cpp, its Q_OBJECT code
// comes from the .moc included at the end.
class tst_OverviewText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before the other slots. Grouping and decimal signs depend on the locale,
    // so a fixed default keeps the expected texts the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The index column picks which tile a row checks, so it relies on the order of the list:
    // runner, running jobs, last hour, anomalies, testing, live events.
    void tilesRead_data()
    {
        QTest::addColumn<OverviewText::TileInputs>("in");
        QTest::addColumn<int>("index");
        QTest::addColumn<Tile>("expected");
        const auto secondary = NamedColor::Secondary;

        // The base for the other inputs: only the port is set, and every figure keeps its default.
        // Rows copy it, so each differs by just the fields it assigns.
        OverviewText::TileInputs none;
        none.port = 3847;
        QTest::newRow("runner without a runner yet is attached")
            << none << 0
            << Tile { u"Runner"_s, u"Idle"_s, u"Attached · 127.0.0.1:3847"_s, secondary,
                   u"bolt.horizontal.circle.fill"_s, secondary };
        // Phase and ownership feed different parts: the phase is the value "Running", the
        // ownership replaces "Attached" with "Managed". The tint turns from secondary to green.
        OverviewText::TileInputs managed = none;
        managed.phase = RunnerSupervisor::Phase::running();
        managed.ownership = RunnerSupervisor::Ownership::Managed;
        QTest::newRow("managed running runner")
            << managed << 0
            << Tile { u"Runner"_s, u"Running"_s, u"Managed · 127.0.0.1:3847"_s, secondary,
                   u"bolt.horizontal.circle.fill"_s, NamedColor::Green };
        // The value is the sum of the kinds, 2 + 0 + 1 = 3, and the detail still lists the kind
        // that has none.
        OverviewText::TileInputs jobs = none;
        jobs.activeWorkflows = 2;
        jobs.activeBetaTests = 1;
        QTest::newRow("running jobs") << jobs << 1
                                      << Tile { u"Running jobs"_s, u"3"_s, u"2 workflows · 0 app · 1 beta"_s,
                                             secondary, u"bolt.fill"_s, NamedColor::Orange };
        // A figure no load read is none the runner lacks: no zero, no "normal range".
        QTest::newRow("last hour not read") << none << 2
                                            << Tile { u"Last hour"_s, u"—"_s, u"Couldn't load"_s, secondary,
                                                   u"clock.arrow.circlepath"_s, NamedColor::Accent };
        // The last hour is just as absent as in the row before; the flag alone turns "Couldn't
        // load" into "Loading…".
        OverviewText::TileInputs loading = none;
        loading.loading = true;
        QTest::newRow("last hour not read yet") << loading << 2
                                                << Tile { u"Last hour"_s, u"—"_s, u"Loading…"_s, secondary,
                                                       u"clock.arrow.circlepath"_s, NamedColor::Accent };
        QTest::newRow("anomalies not read") << none << 3
                                            << Tile { u"Anomalies"_s, u"—"_s, u"Couldn't load"_s, secondary,
                                                   u"waveform.path.ecg"_s, secondary };
        QTest::newRow("testing not read") << none << 4
                                          << Tile { u"Testing"_s, u"—"_s, u"Couldn't load"_s, secondary,
                                                 u"checklist"_s, NamedColor::Accent };
        // With one of the two counts absent there is no honest total, so the value is a dash and
        // not 2. The detail keeps the half that is known.
        OverviewText::TileInputs halfTesting = none;
        halfTesting.appProjects = 2;
        QTest::newRow("testing with the webapps not read")
            << halfTesting << 4
            << Tile { u"Testing"_s, u"—"_s, u"2 app projects · — webapps"_s, secondary, u"checklist"_s,
                   NamedColor::Accent };
        // Here the hour was read and held no runs, so the value is "0 runs" and the absent rates
        // are not shown as dashes. The zero anomalies serve a later row.
        OverviewText::TileInputs quiet = none;
        quiet.lastHour = overviewStats(0, std::nullopt, std::nullopt);
        quiet.anomalies = 0;
        QTest::newRow("no last hour") << quiet << 2
                                      << Tile { u"Last hour"_s, u"0 runs"_s, u"No workflow runs"_s, secondary,
                                             u"clock.arrow.circlepath"_s, NamedColor::Accent };
        // Three failures turn the detail red, while the tint stays the accent colour.
        OverviewText::TileInputs hour = none;
        hour.lastHour = overviewStats(12, 75, 3);
        QTest::newRow("last hour with failures")
            << hour << 2
            << Tile { u"Last hour"_s, u"12 runs"_s, u"75% succeeded · 3 failed"_s, NamedColor::Red,
                   u"clock.arrow.circlepath"_s, NamedColor::Accent };
        // A failure count of 0 is a real reading: it is printed, and the detail keeps its
        // secondary colour.
        OverviewText::TileInputs clean = none;
        clean.lastHour = overviewStats(4, 100, 0);
        QTest::newRow("last hour, none failed")
            << clean << 2
            << Tile { u"Last hour"_s, u"4 runs"_s, u"100% succeeded · 0 failed"_s, secondary,
                   u"clock.arrow.circlepath"_s, NamedColor::Accent };
        OverviewText::TileInputs busy = none;
        // Covers the singular "run", and a success rate of 0 that must print as 0% and not as a
        // dash.
        busy.lastHour = overviewStats(1, 0, 1);
        QTest::newRow("one run") << busy << 2
                                 << Tile { u"Last hour"_s, u"1 run"_s, u"0% succeeded · 1 failed"_s,
                                        NamedColor::Red, u"clock.arrow.circlepath"_s, NamedColor::Accent };
        // Reusing the variable is fine because the earlier row holds its own copy. The expected
        // numbers are formatted through the default locale, giving "12,345 runs".
        busy.lastHour = overviewStats(12345, 50, 6000);
        QTest::newRow("thousands grouped")
            << busy << 2
            << Tile { u"Last hour"_s, QLocale().toString(12345) + u" runs"_s,
                   u"50% succeeded · "_s + QLocale().toString(6000) + u" failed"_s, NamedColor::Red,
                   u"clock.arrow.circlepath"_s, NamedColor::Accent };
        // Figures the runner left out show as none, never as 0.
        OverviewText::TileInputs bare = none;
        // Unlike the quiet hour, there are runs, so each absent figure gets its own dash. An
        // absent failure count does not colour the detail red.
        bare.lastHour = overviewStats(3, std::nullopt, std::nullopt);
        QTest::newRow("last hour without its rates")
            << bare << 2
            << Tile { u"Last hour"_s, u"3 runs"_s, u"— succeeded · — failed"_s, secondary,
                   u"clock.arrow.circlepath"_s, NamedColor::Accent };
        QTest::newRow("no anomalies") << quiet << 3
                                      << Tile { u"Anomalies"_s, u"0"_s, u"Within normal range"_s, secondary,
                                             u"waveform.path.ecg"_s, NamedColor::Green };
        // Any count above zero here means red for both detail and tint, against secondary and
        // green for the zero row.
        OverviewText::TileInputs unusual = none;
        unusual.anomalies = 10;
        QTest::newRow("ten anomalies") << unusual << 3
                                       << Tile { u"Anomalies"_s, u"10"_s, u"Unusual success rates"_s,
                                              NamedColor::Red, u"waveform.path.ecg"_s, NamedColor::Red };
        // Both counts are known, so the value is their sum, 2 + 3 = 5.
        OverviewText::TileInputs testing = none;
        testing.appProjects = 2;
        testing.betaProjects = 3;
        QTest::newRow("testing") << testing << 4
                                 << Tile { u"Testing"_s, u"5"_s, u"2 app projects · 3 webapps"_s, secondary,
                                        u"checklist"_s, NamedColor::Accent };
        // The state sets the value and the tint, the count sets the detail. The default state in
        // the next row reads "Offline" and still shows its count of 0.
        OverviewText::TileInputs live = none;
        live.events = EventStream::State::connected;
        live.eventCount = 42;
        QTest::newRow("live events") << live << 5
                                     << Tile { u"Live events"_s, u"Connected"_s, u"42 received"_s, secondary,
                                            u"dot.radiowaves.left.and.right"_s, NamedColor::Green };
        QTest::newRow("offline") << none << 5
                                 << Tile { u"Live events"_s, u"Offline"_s, u"0 received"_s, secondary,
                                        u"dot.radiowaves.left.and.right"_s, secondary };
    }
    // Fields are compared one by one, so a failure names the part that differs.
    void tilesRead()
    {
        QFETCH(OverviewText::TileInputs, in);
        QFETCH(int, index);
        QFETCH(Tile, expected);
        const QList<Tile> tiles = OverviewText::tiles(in);
        // Must come before the lookup: QCOMPARE leaves the function on failure, so at() is not
        // reached with an index past the end of a shorter list.
        QCOMPARE(tiles.size(), 6);
        const Tile &tile = tiles.at(index);
        QCOMPARE(tile.title, expected.title);
        QCOMPARE(tile.value, expected.value);
        QCOMPARE(tile.detail, expected.detail);
        QCOMPARE(tile.detailColor, expected.detailColor);
        QCOMPARE(tile.symbol, expected.symbol);
        QCOMPARE(tile.tint, expected.tint);
    }

    // The input is JSON text, so these rows cover the decoding of OverviewAnomaly as well as the
    // row text.
    void anomalyRows_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("below");
        QTest::addColumn<QString>("caption");
        // The deviation is cut to one decimal, 2.345 to "2.3σ"; in the next row a whole 3 still
        // gets its decimal, "3.0σ".
        QTest::newRow("below") << QByteArray(
            R"({"workflowName":"Sync","direction":"below","value":40,"baseline":90,"deviation":2.345})")
                               << u"Sync"_s << true << u"Success 40% vs 90% typical · 2.3σ"_s;
        QTest::newRow("above") << QByteArray(
            R"({"workflowName":"Sync","direction":"above","value":99,"baseline":70,"deviation":3})")
                               << u"Sync"_s << false << u"Success 99% vs 70% typical · 3.0σ"_s;
        // An empty object must still decode. The name falls back to "Workflow", the direction
        // counts as not below, and the caption has dashes and no sigma figure.
        QTest::newRow("no numbers, no direction")
            << QByteArray(R"({})") << u"Workflow"_s << false << u"Success — vs — typical · "_s;
    }
    void anomalyRows()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        QFETCH(bool, below);
        QFETCH(QString, caption);
        // The parse result is dereferenced straight away, so the JSON in every row has to be well
        // formed. Only the decoding step is checked, by the QVERIFY below.
        const auto anomaly
            = JSONDecoder::decode<OverviewAnomaly>(*JSONValue::parse(json), JSONDecoder::Mode::Runner);
        QVERIFY(anomaly);
        const OverviewText::AnomalyRow row = OverviewText::anomalyRow(*anomaly);
        QCOMPARE(row.workflowName, name);
        QCOMPARE(row.below, below);
        QCOMPARE(row.caption, caption);
    }

    // The live feed's label of an event: its type with spaces for "_", on one line and by its start
    // for a type of the runner's own (a megabyte one went whole into an eliding label).
    void eventLabels()
    {
        // The type is pasted into the JSON unescaped, so a caller can pass JSON escapes. Text that
        // does not parse yields "unreadable", which shows up as a plain mismatch.
        const auto label = [](const QByteArray &type) {
            const std::optional<JSONValue> payload
                = JSONValue::parse(QByteArray(R"({"type":")" + type + R"("})"));
            return payload ? OverviewText::eventLabel(
                       RunnerEvent::fromPayload(*payload, QDateTime::currentDateTimeUtc()))
                           : u"unreadable"_s;
        };
        QCOMPARE(label("run_started"), u"run started"_s);
        // The type is 1,048,578 bytes long. The label must keep its start, with "_" already
        // replaced, and may exceed rowLimit by one character at most. The failure message gives
        // the length instead of the text.
        const QString long_ = label("a_" + QByteArray(1 << 20, 'x'));
        QVERIFY2(long_.startsWith(u"a xxx") && long_.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(long_.size())));
        // In the raw literal \n is a backslash and an n, which JSON decoding turns into a real
        // line break. The label must not keep it.
        QCOMPARE(label(R"(one\ntwo)").count(u'\n'), 0);
    }

    // The pair is steps done and total steps. A total of 0 gives no progress, a completed run
    // counts as full even at index 1, index 9 of 4 is capped at 4, and a missing index counts as
    // 0.
    void progressOfARun()
    {
        using Progress = std::optional<std::pair<qint64, qint64>>;
        QCOMPARE(OverviewText::progress(overviewRun(u"running"_s, 0, 2)), Progress());
        QCOMPARE(OverviewText::progress(overviewRun(u"completed"_s, 4, 1)), Progress({ 4, 4 }));
        QCOMPARE(OverviewText::progress(overviewRun(u"running"_s, 4, 9)), Progress({ 4, 4 }));
        QCOMPARE(OverviewText::progress(overviewRun(u"running"_s, 4, std::nullopt)), Progress({ 0, 4 }));
    }

    // The current time is passed in, so results do not depend on the clock. One run is altered
    // step by step, and each check builds on the fields left by the one before.
    void durationsOfRecentRuns()
    {
        const QDateTime now(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
        WorkflowRun run = overviewRun(u"completed"_s, 1, 1);
        run.startedAt = now.addSecs(-100);
        // Below a second the text is in milliseconds; the next two cases move on to seconds with a
        // decimal, then to hours and minutes.
        run.completedAt = run.startedAt->addMSecs(850);
        QCOMPARE(OverviewText::duration(run, now), u"850ms"_s);
        run.completedAt = run.startedAt->addMSecs(12'500);
        QCOMPARE(OverviewText::duration(run, now), u"12.5s"_s);
        run.completedAt = run.startedAt->addSecs(3600);
        QCOMPARE(OverviewText::duration(run, now), u"1h 0m"_s);
        // An end before the start gives a dash, not a negative time.
        run.completedAt = run.startedAt->addSecs(-1);
        QCOMPARE(OverviewText::duration(run, now), u"—"_s);
        // The start is 100 seconds before now, so the text is 1m 40s.
        run.completedAt.reset(); // until now
        QCOMPARE(OverviewText::duration(run, now), u"1m 40s"_s);
        // The start time is still set, so it is the pending status alone that gives the dash.
        run.status = Outside(u"pending"_s);
        QCOMPARE(OverviewText::duration(run, now), u"—"_s);
        // This check calls elapsed, which needs a start time and gives a dash without one.
        run.startedAt.reset();
        QCOMPARE(OverviewText::elapsed(run, now), u"—"_s);
    }

    void countsAndProjects()
    {
        // The caller passes the singular noun, and the plural "s" is added for a count of 2.
        QCOMPARE(OverviewText::runningCount(1, u"app test"_s), u"1 app test running"_s);
        QCOMPARE(OverviewText::runningCount(2, u"app test"_s), u"2 app tests running"_s);
        const QDateTime day(QDate(2025, 12, 1), QTime(9, 0), Qt::UTC);
        QList<AppTestProject> projects;
        // Given out of order on purpose: one project without a date, then days 0, 2, 1 and 1 after
        // the base date.
        for (const auto &[id, at] : { std::pair { u"never"_s, std::optional<QDateTime>() },
                 std::pair { u"old"_s, std::optional(day) },
                 std::pair { u"new"_s, std::optional(day.addDays(2)) },
                 std::pair { u"mid"_s, std::optional(day.addDays(1)) },
                 std::pair { u"mid2"_s, std::optional(day.addDays(1)) } }) {
            AppTestProject project;
            project.id = RowId::given(id);
            project.name = Outside(id);
            project.lastTestedAt = at;
            projects.append(project);
        }
        QStringList order;
        // Newest come first, and the equal dates of mid and mid2 keep their given order. With a
        // limit of 4, the project never tested is the one left out.
        for (const AppTestProject &project : OverviewText::recentlyTested(projects, 4))
            order.append(project.id.wire());
        QCOMPARE(order, (QStringList { u"new"_s, u"mid"_s, u"mid2"_s, u"old"_s }));

        OverviewWebapp beta;
        // Only the host remains: scheme, port, path and query are dropped.
        beta.url = Outside(u"https://shop.example.com:8443/cart?x=1"_s);
        QCOMPARE(beta.host().wire(), u"shop.example.com"_s);
        // Text with no host in it comes back whole, so there is still something to show; the
        // single word below behaves alike.
        beta.url = Outside(u"not a url"_s);
        QCOMPARE(beta.host().wire(), u"not a url"_s);
        beta.url = Outside(u"word"_s);
        QCOMPARE(beta.host().wire(), u"word"_s);
    }
};

PELORIN_TEST(tst_OverviewText)
#include "tst_OverviewText.moc"
