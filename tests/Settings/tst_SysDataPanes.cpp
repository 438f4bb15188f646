/*
 * Runs the settings panes for storage, health and logs, and the models behind them, against a fake
 * runner whose HTTP answers are set route by route. A test that needs the runner builds its own
 * fixture, starts the supervisor, makes the runner ready, sets the routes and then drives a model
 * directly or through its pane. Setting a route again replaces its answer, so one test can walk
 * through success, failure and recovery. Results are read from the model's state, from the widgets
 * and from the requests the fake runner recorded. Tests of plain texts and limits call static
 * model functions and need no fixture.
 */
#include "PageWidths.h"
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Runner/RunnerError.h"
#include "Settings/System/HealthModel.h"
#include "Settings/System/HealthPane.h"
#include "Settings/System/LogsModel.h"
#include "Settings/System/LogsPane.h"
#include "Settings/System/StorageModel.h"
#include "Settings/System/StoragePane.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "Shared/StandardizedPath.h"
#include "TestRegistry.h"
#include "Widgets/SegmentedControl.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Adds up the comparisons, each counting as 0 or 1. The query is held apart from the path, so tail
// requests for 200 and for 1000 lines count together.
int sysRequestsTo(const Test::FakeServer &runner, const QByteArray &method, const QString &path)
{
    int n = 0;
    for (const auto &request : runner.requests())
        n += request.method == method && request.path == path;
    return n;
}

// Searches backwards, so that after several calls to one route the newest request is the one
// examined. With no match it returns a default request, whose fields then fail the caller's
// comparison.
Test::FakeRequest sysLast(const Test::FakeServer &runner, const QByteArray &method, const QString &path)
{
    // One local list supplies both reverse iterators, which have to come from the same container.
    const auto requests = runner.requests();
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        if (it->method == method && it->path == path)
            return *it;
    }
    return {};
}

// A body that doesn't parse becomes a default value, so a missing or broken request shows up as a
// failed comparison and not as a read of an empty optional.
JSONValue sysBody(const Test::FakeRequest &request)
{
    return JSONValue::parse(request.body).value_or(JSONValue());
}

// The logs pane showing its log files over a ready runner with one log file and `tail`; none when
// the runner never got ready or the files never showed.
std::unique_ptr<LogsPane> showLogFiles(Test::SettingsFixture &f, const QByteArray &tail)
{
    QCoro::waitFor(f.supervisor().start());
    if (!f.makeReady())
        return nullptr;
    // These answers have to be in place before the pane is shown, since showing it starts the load
    // that asks for them.
    f.runner.route("GET", u"/api/config/safety"_s, FakeResponse::json(R"({"logging":{"level":"info"}})"));
    f.runner.route("GET", u"/api/config/logs"_s,
        FakeResponse::json(R"({"files":["pelorin.log"],"currentLog":"/nowhere/pelorin.log"})"));
    f.runner.route("GET", u"/api/config/logs/tail"_s, FakeResponse::json(tail));
    // The pane takes its mode from this setting when it is built, so the setting has to come
    // first. Without it the cast below could meet another view and give null.
    f.defaults->set(LogsModel::modeSetting, u"files"_s);
    auto pane = std::make_unique<LogsPane>(*f.model, DiagnosticsExporter {});
    pane->resize(720, 700);
    pane->show();
    auto *files = qobject_cast<SysLogFilesView *>(pane->current());
    // The content shows once the load has ended, so callers get a pane whose first requests are
    // already answered. On a timeout the wait gives false and the caller gets no pane.
    if (!files || !QTest::qWaitFor([files] {
            return files->gate()->presentation() == RunnerPaneModel::Presentation::Content;
        }))
        return nullptr;
    return pane;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the rows for the slot
// of the same name. A failed check leaves its slot at once, so a later check may rely on the ones
// before it, such as a pointer tested with QVERIFY.
class tst_SysDataPanes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The picker must be able to show whatever the runner has stored, so a value outside the fixed
    // list is added to it. Zero means forever and stays at the end, which makes the order differ
    // from a plain ascending sort.
    void retentionChoicesTable_data()
    {
        QTest::addColumn<qint64>("current");
        QTest::addColumn<QList<qint64>>("choices");
        // A current value already in this list must leave it as it is, with no duplicate. Both 30
        // and 0 check that.
        const QList<qint64> base { 1, 7, 14, 30, 60, 90, 180, 365, 0 };
        QTest::newRow("one of the list") << qint64(30) << base;
        QTest::newRow("forever") << qint64(0) << base;
        QTest::newRow("between") << qint64(45) << QList<qint64> { 1, 7, 14, 30, 45, 60, 90, 180, 365, 0 };
        // By number 5000 belongs after 365, yet it has to stay ahead of 0, which stands for no
        // limit.
        QTest::newRow("above, before forever")
            << qint64(5000) << QList<qint64> { 1, 7, 14, 30, 60, 90, 180, 365, 5000, 0 };
        // A negative value is still offered as it was read. It is brought up to 0 when the body
        // for a save is built, not here.
        QTest::newRow("negative first")
            << qint64(-3) << QList<qint64> { -3, 1, 7, 14, 30, 60, 90, 180, 365, 0 };
    }
    void retentionChoicesTable()
    {
        QFETCH(qint64, current);
        QFETCH(QList<qint64>, choices);
        QCOMPARE(StorageModel::retentionChoices(current), choices);
    }

    // Decoding keeps what the runner sent, and body() brings the numbers into range: quality 250
    // goes out as 100 and retention -4 as 0, which means forever.
    void storageBodyClampsAndLeavesTheEmptyFolderOut()
    {
        QCOMPARE(StorageModel::retentionText(1), u"1 day"_s);
        QCOMPARE(StorageModel::retentionText(45), u"45 days"_s);
        QCOMPARE(StorageModel::retentionText(0), u"Forever"_s);
        const auto read = *JSONDecoder::decode<StorageModel::Values>(
            *JSONValue::parse(R"({"screenshotFormat":"avif","screenshotQuality":250,"retentionDays":-4})"));
        QCOMPARE(read.screenshotFormat, u"avif"_s);
        const JSONValue body = read.body();
        QCOMPARE(body["screenshotFormat"].string(), u"avif"_s);
        QCOMPARE(body["screenshotQuality"].intValue(), 100);
        QCOMPARE(body["retentionDays"].intValue(), 0);
        // The folder was missing from the answer, so the body leaves its key out and doesn't send
        // an empty path. The count of three keys below also catches any other key that slips in.
        QVERIFY(!body.contains(u"artifactsPath"));
        QCOMPARE(body.keys().size(), 3);
        // The wrong shape fails the whole decode: a list in place of the object, or a quality
        // given as the string "80", which is not turned into a number.
        QVERIFY(!JSONDecoder::decode<StorageModel::Values>(*JSONValue::parse("[1]")));
        QVERIFY(
            !JSONDecoder::decode<StorageModel::Values>(*JSONValue::parse(R"({"screenshotQuality":"80"})")));
    }

    // Save keeps the values it sent; maintenance results read the runner's words or fall back.
    void storageSavesAndRunsMaintenance()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        // Quality 0 is a real value here and must not be taken for a missing one. The setting for
        // concurrent runs isn't one this form edits, and it is there to show that a save leaves it
        // out.
        f.runner.route("GET", u"/api/settings"_s,
            FakeResponse::json(R"({"screenshotFormat":"jpeg","screenshotQuality":0,"retentionDays":30,
                "artifactsPath":"/data/a","maxConcurrentRuns":4})"));
        f.runner.route("POST", u"/api/settings"_s, FakeResponse::json("{}"));
        // An answer of null carries no message, so the notice has to come from the model's own
        // words.
        f.runner.route("POST", u"/api/settings/maintenance/vacuum"_s, FakeResponse::json("null"));
        f.runner.route(
            "POST", u"/api/settings/maintenance/cleanup"_s, FakeResponse::json(R"({"deleted":3})"));
        StorageModel model(*f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.values().screenshotQuality, 0);
        QVERIFY(!model.hasChanges());
        // Editing goes through a copy of all the values that is set back whole, so the fields the
        // test doesn't touch keep what was loaded.
        auto edited = model.values();
        edited.retentionDays = 45;
        model.setValues(edited);
        QVERIFY(model.hasChanges());
        // The sentence names 30 days although the form now holds 45: a cleanup goes by the
        // retention the runner has saved, not by an edit that hasn't been sent.
        QCOMPARE(
            model.cleanupDetail(), u"Deletes completed runs older than 30 days, with their artifacts."_s);
        model.save();
        // save() returns before the runner has answered, so the test waits for the notice. After
        // that the sent values count as the saved ones and nothing is left to change.
        QTRY_COMPARE(model.state().notice(), std::optional(u"Storage settings saved."_s));
        QVERIFY(!model.hasChanges());
        const JSONValue body = sysBody(sysLast(f.runner, "POST", u"/api/settings"_s));
        // The quality the user left goes back as the runner sent it.
        QCOMPARE(body["screenshotQuality"].intValue(), 0);
        QCOMPARE(body["retentionDays"].intValue(), 45);
        QCOMPARE(body["artifactsPath"].string(), u"/data/a"_s);
        QVERIFY(!body.contains(u"maxConcurrentRuns"));

        model.vacuum();
        QTRY_VERIFY(!model.maintenanceBusy());
        QCOMPARE(model.state().notice(), std::optional(u"Database optimized."_s));
        // The time of the run follows in parentheses and differs at each run, so the check stops
        // at the opening one.
        QVERIFY(model.lastVacuum()->text().startsWith(u"Database optimized. ("_s));
        model.cleanup();
        QTRY_VERIFY(!model.maintenanceBusy());
        QCOMPARE(model.lastCleanup(), std::optional(u"Deleted 3 run(s)."_s));
        // Once a cleanup has run, its result takes the place of the sentence that says what a
        // cleanup would delete.
        QCOMPARE(model.cleanupDetail(), u"Deleted 3 run(s)."_s);

        // A failed cleanup reports the runner's error but leaves the last good result standing, so
        // "Deleted 3 run(s)." is still there afterwards.
        f.runner.route("POST", u"/api/settings/maintenance/cleanup"_s,
            FakeResponse::json(R"({"error":"Database is busy"})", 500));
        model.cleanup();
        QTRY_VERIFY(!model.maintenanceBusy());
        QCOMPARE(model.state().error(), std::optional(u"Database is busy"_s));
        QCOMPARE(model.lastCleanup(), std::optional(u"Deleted 3 run(s)."_s));

        // The runner's own words, in a right-to-left script, keep our time after them.
        f.runner.route("POST", u"/api/settings/maintenance/vacuum"_s,
            FakeResponse::json(R"({"message":"\u05d0\u05d1 done"})"));
        // The escapes in the raw string reach the runner's answer as JSON escapes and become
        // Hebrew letters when the model parses it.
        model.vacuum();
        QTRY_VERIFY(!model.maintenanceBusy());
        QVERIFY(model.lastVacuum());
        // U+2068 and U+2069 isolate the runner's text: its direction is worked out within the pair
        // and can't reorder the parenthesis and time that follow.
        QVERIFY2(model.lastVacuum()->text().startsWith(u"\u2068\u05d0\u05d1 done\u2069 ("_s),
            qPrintable(*model.lastVacuum()));
    }

    void storageViewFollowsTheForm()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        // Retention 0 keeps runs forever, so there is nothing for a cleanup to delete and its
        // button is off. Save is off as well, since nothing has been edited.
        f.runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"retentionDays":0})"));
        StoragePane pane(*f.model);
        pane.resize(720, 900);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QVERIFY(!pane.qualitySlider()->isVisible());
        QVERIFY(!pane.cleanupButton()->isEnabled());
        QVERIFY(!pane.saveButton()->isEnabled());
        QCOMPARE(pane.retentionPicker()->currentText(), u"Forever"_s);
        // Setting the index from code doesn't emit activated(), which Qt keeps for a choice made
        // by the user. The test therefore emits it by hand, or the pane would not hear of the new
        // format.
        pane.formatPicker()->setCurrentIndex(1);
        Q_EMIT pane.formatPicker()->activated(1);
        // The second format has a quality to set, so the slider appears, and the changed format
        // makes Save available.
        QTRY_VERIFY(pane.qualitySlider()->isVisible());
        QVERIFY(pane.saveButton()->isEnabled());
        QVERIFY(!pane.cleanupButton()->isEnabled()); // follows the saved retention
        Test::saveShotBothSchemes(pane, u"storage-pane"_s);
    }

    // A megabyte folder from the runner: the field holds its start, a save sends it whole.
    void storageFolderShowsItsStart()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        // The path is 6 + 1,048,576 characters long, far more than a line edit should be given to
        // lay out.
        const QString folder = u"/data/"_s + QString(1 << 20, u'f');
        f.runner.route("GET", u"/api/settings"_s,
            FakeResponse::json(*JSONValue::object({ { u"artifactsPath"_s, folder } }).serialize()));
        f.runner.route("POST", u"/api/settings"_s, FakeResponse::json("{}"));
        StoragePane pane(*f.model);
        pane.resize(1280, 820);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        auto *field = pane.findChild<QLineEdit *>(u"artifactsPath"_s);
        QVERIFY(field);
        QVERIFY(field->text().startsWith(u"/data/fff"_s));
        // The field may be one character longer than the row limit, and the size is printed on
        // failure because the text itself would flood the log.
        QVERIFY2(field->text().size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(field->text().size())));
        // The edit changes the retention alone and goes through the model. The folder that is sent
        // must therefore come from the model's values, not from the shortened text in the field.
        auto edited = pane.model().values();
        edited.retentionDays = 7;
        pane.model().setValues(edited);
        pane.model().save();
        // The request is awaited before its body is read, as save() doesn't block. A count of
        // exactly 1 also shows that the edit by itself sent nothing.
        QTRY_COMPARE(sysRequestsTo(f.runner, "POST", u"/api/settings"_s), 1);
        QCOMPARE(sysBody(sysLast(f.runner, "POST", u"/api/settings"_s))["artifactsPath"].string(), folder);
    }

    // A whole number keeps one decimal in the query, so 5 becomes "5.0", while 7.25 keeps both of
    // its own and isn't rounded.
    void healthTextsTable()
    {
        QCOMPARE(HealthModel::thresholdQuery(5), u"5.0"_s);
        QCOMPARE(HealthModel::thresholdQuery(0.1), u"0.1"_s);
        QCOMPARE(HealthModel::thresholdQuery(10000), u"10000.0"_s);
        QCOMPARE(HealthModel::thresholdQuery(7.25), u"7.25"_s);
        QCOMPARE(HealthModel::color(std::nullopt), NamedColor::Secondary);
        QCOMPARE(HealthModel::color(Outside(u"healthy"_s)), NamedColor::Green);
        QCOMPARE(HealthModel::color(Outside(u"degraded"_s)), NamedColor::Orange);
        // The colour goes by the exact word: "OK" in capitals is not one it knows and turns red.
        // The text below only changes the capitals, giving "Ok". No status at all is neither good
        // nor bad, so it gets the secondary colour and "Unknown".
        QCOMPARE(HealthModel::color(Outside(u"OK"_s)), NamedColor::Red);
        QCOMPARE(HealthModel::statusText(Outside(u"OK"_s)), u"Ok"_s);
        QCOMPARE(HealthModel::statusText(Outside(u"healthy"_s)), u"Healthy"_s);
        QCOMPARE(HealthModel::statusText(std::nullopt), u"Unknown"_s);
    }

    // The disk use decides the load: its failure ends the load without waiting for the others;
    // the warning check still runs after it, with the threshold brought into range.
    // A space check that never read says so where its line would be, with Try Again; one that reads
    // takes it down.
    void aFailedSpaceCheckIsNamedWhereItsLineWouldBe()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        // The other three answers read, so the pane shows its figures and the failed space check
        // is the one thing wrong.
        f.runner.route("GET", u"/api/data/disk-usage"_s, FakeResponse::json(R"({"total":2000})"));
        f.runner.route("GET", u"/api/data/health"_s, FakeResponse::json(R"({"status":"ok"})"));
        f.runner.route("GET", u"/api/data/schema-version"_s, FakeResponse::json(R"({"schemaVersion":12})"));
        f.runner.route(
            "GET", u"/api/data/disk-warning"_s, FakeResponse::json(R"({"error":"Disk check down"})", 500));
        HealthPane pane(*f.model);
        pane.show();
        QTRY_VERIFY(pane.model().warningLine());
        QVERIFY(pane.model().warningLine()->failed);
        QCOMPARE(
            pane.warningLabel()->text(), u"Couldn't check the free space: \u2068Disk check down\u2069"_s);
        QVERIFY(pane.warningRetry()->isVisible());

        // This answer arrives with a success status but is a list where an object is needed. It
        // has to be reported like a failure, with the text for an unreadable answer as its reason.
        f.runner.route("GET", u"/api/data/disk-warning"_s, FakeResponse::json(R"([1,"two",null])"));
        pane.warningRetry()->click();
        // The expected line is built with the same helper and error text that the application
        // uses, so a change of the wording doesn't break the test. Retry works in the background,
        // so the old text may still stand for a moment.
        QTRY_COMPARE(pane.warningLabel()->text(),
            OutsideText::sentence(u"Couldn't check the free space: %1"_s,
                Outside(RunnerError::unreadable().errorDescription().text())));
        QVERIFY(pane.warningRetry()->isVisible());

        f.runner.route("GET", u"/api/data/disk-warning"_s,
            FakeResponse::json(R"({"exceeded":false,"totalGb":1,"thresholdGb":5})"));
        pane.warningRetry()->click();
        QTRY_VERIFY(!pane.model().warningLine()->failed);
        // The used figure is text from the runner and is wrapped in direction isolates, while the
        // limit stands plain in our sentence.
        QCOMPARE(pane.warningLabel()->text(), u"\u20681\u2069 GB used of the 5 GB limit."_s);
        QVERIFY(!pane.warningRetry()->isVisible());
    }

    // Two loads with opposite faults. In the first the disk use fails, which fails the load; in
    // the second the disk use reads and the health fails, which leaves the load good with a note
    // of what is missing. Later loads check what is kept when an answer stops being readable.
    void healthLoadFailsFastAndStillChecksTheWarning()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/data/disk-usage"_s, FakeResponse::json(R"({"error":"Disk gone"})", 500));
        // A held request gets no answer. If load() waited for the health or the schema, the wait
        // below would not come back.
        f.runner.route("GET", u"/api/data/health"_s, FakeResponse::held());
        f.runner.route("GET", u"/api/data/schema-version"_s, FakeResponse::held());
        f.runner.route("GET", u"/api/data/disk-warning"_s,
            FakeResponse::json(R"({"exceeded":true,"totalGb":7.5,"thresholdGb":5})"));
        HealthModel model(*f.model);
        // 0 is under the lowest threshold. By the end of the load it has become 0.1, and that is
        // also what the query carries.
        model.setThresholdGb(0);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::failed(Outside(u"Disk gone"_s).wrapped()));
        QCOMPARE(model.thresholdGb(), 0.1);
        const auto check = sysLast(f.runner, "GET", u"/api/data/disk-warning"_s);
        QCOMPARE(check.query, (QList<std::pair<QString, QString>> { { u"thresholdGb"_s, u"0.1"_s } }));
        // The limit in the line is the 5 from the runner's answer, not the 0.1 the model asked
        // with.
        QCOMPARE(model.warningLine()->text,
            u"The Pelorin folder uses \u20687.5\u2069 GB, over your 5 GB limit."_s);
        QVERIFY(model.warningLine()->exceeded);

        // A total without a breakdown still counts as read. The four rows are there, but the first
        // has no bytes: a missing figure is kept apart from a real 0.
        f.runner.route("GET", u"/api/data/disk-usage"_s, FakeResponse::json(R"({"total":2000})"));
        // The body has no error text, so the message falls back on the standard phrase for status
        // 503, "Service Unavailable".
        f.runner.route("GET", u"/api/data/health"_s, FakeResponse::json("{}", 503));
        f.runner.route("GET", u"/api/data/schema-version"_s, FakeResponse::json(R"({"schemaVersion":12})"));
        f.runner.route("GET", u"/api/data/disk-warning"_s, FakeResponse::json(R"({"error":"x"})", 500));
        // Above the range the threshold comes down to 10000, which the query writes as "10000.0".
        model.setThresholdGb(50000);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        QCOMPARE(model.breakdown().size(), 4);
        QCOMPARE(model.breakdown().at(0).bytes, std::nullopt);
        QVERIFY(!model.health());
        // The health that failed is named over the figures that read.
        QCOMPARE(model.state().error(), u"Couldn't load: database health.\nService Unavailable"_s);
        QVERIFY(model.schema());
        // The runner sent the number 12, and the model keeps it as the text "12". Another test
        // sends a string, and both forms have to be accepted.
        QCOMPARE(model.schema()->schemaVersion, Outside(u"12"_s));
        QVERIFY(model.loadedAt());
        QCOMPARE(model.thresholdGb(), 10000.0);
        QCOMPARE(sysLast(f.runner, "GET", u"/api/data/disk-warning"_s).query.value(0).second, u"10000.0"_s);
        // A failed check keeps the last line and names its failure under it, until one reads.
        QVERIFY(model.warningLine()->exceeded);
        // Both flags hold together: exceeded belongs to the last line that read, and failed to the
        // check just made.
        QVERIFY(model.warningLine()->failed);
        QCOMPARE(model.warningLine()->text,
            u"The Pelorin folder uses \u20687.5\u2069 GB, over your 5 GB limit.\n"
            "Couldn't check the free space again: \u2068x\u2069"_s);

        // Figures that don't read are unreadable or named; the last health read stays.
        f.runner.route("GET", u"/api/data/health"_s, FakeResponse::json(R"({"status":"ok"})"));
        // The space check still answers 500 here, yet the error is empty. Its failure shows on its
        // own line and doesn't enter the state's error.
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), std::nullopt);
        f.runner.route("GET", u"/api/data/health"_s, FakeResponse::json("[]"));
        QCoro::waitFor(model.load());
        // An empty list is not a health answer, so the load names the health as missing but keeps
        // the "ok" read just before it.
        QVERIFY(model.health());
        QCOMPARE(model.health()->status, u"ok"_s);
        QVERIFY(model.state()
                    .error()
                    .value_or(ShownText())
                    .text()
                    .startsWith(u"Couldn't load: database health."_s));
        // A bare string in place of the disk figures gives the plain unreadable error, without a
        // list of parts, though the health is still unreadable too. The breakdown of the earlier
        // load keeps its four rows.
        f.runner.route("GET", u"/api/data/disk-usage"_s, FakeResponse::json(R"("walk")"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), RunnerError::unreadable().errorDescription().text());
        QCOMPARE(model.breakdown().size(), 4);
    }

    // Three kinds of answer go through one model: a check that found damage, a check that failed
    // with an error, and a route the runner doesn't have. The first two are results and the third
    // is an error of the application's own.
    void integrityTurnsRunnerAnswersIntoResults()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        HealthModel model(*f.model);
        f.runner.route("GET", u"/api/data/integrity-check"_s,
            FakeResponse::json(R"({"passed":false,"integrityCheck":"row 4 missing","message":"m"})"));
        model.runIntegrity();
        QTRY_VERIFY(model.integrity());
        // The text of the check itself wins over the general message, so "row 4 missing" shows and
        // "m" does not.
        QCOMPARE(model.integrityLine()->text, u"\u2068row 4 missing\u2069"_s);
        f.runner.route("GET", u"/api/data/integrity-check"_s,
            FakeResponse::json(R"({"error":"database disk image is malformed"})", 500));
        model.runIntegrity();
        // A result is already there from the first run, so waiting for one would end at once. The
        // busy flag tells when this second answer has been handled.
        QTRY_VERIFY(!model.state().isBusy(u"integrity"_s));
        QCOMPARE(model.integrityLine()->text, u"\u2068database disk image is malformed\u2069"_s);
        // A 500 from the check says something about the database, so it becomes the integrity line
        // and no error is raised beside it.
        QVERIFY(!model.state().error());
        // An old runner without the route: the update hint, the last result kept.
        f.runner.route(
            "GET", u"/api/data/integrity-check"_s, FakeResponse::json(R"({"error":"Not found"})", 404));
        model.runIntegrity();
        QTRY_VERIFY(!model.state().isBusy(u"integrity"_s));
        QVERIFY(model.state().error()->text().startsWith(u"This runner doesn't support that yet"_s));
        QCOMPARE(model.integrityLine()->text, u"\u2068database disk image is malformed\u2069"_s);
    }

    // A failed check's answer of a megabyte of lines, or one 300-character word, shows its start in
    // the integrity row, inside the window.
    void integrityAnswerShowsItsStartInsideTheWindow()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        // 40,000 lines of some 45 characters make about 1.8 million characters, all of them in one
        // answer.
        QString lines;
        for (int i = 0; i < 40'000; ++i)
            lines += u"row %1 missing from index sqlite_autoindex\n"_s.arg(i);
        f.runner.route("GET", u"/api/data/disk-usage"_s, FakeResponse::json(R"({"total":4000000000})"));
        f.runner.route("GET", u"/api/data/health"_s, FakeResponse::json(R"({"status":"healthy"})"));
        f.runner.route("GET", u"/api/data/schema-version"_s, FakeResponse::json(R"({"schemaVersion":"42"})"));
        f.runner.route("GET", u"/api/data/disk-warning"_s,
            FakeResponse::json(R"({"exceeded":false,"totalGb":4,"thresholdGb":5})"));
        HealthPane pane(*f.model);
        pane.resize(1280, 820);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        auto *label = pane.findChild<QLabel *>(u"integrity"_s);
        QVERIFY(label);
        // The short answers have no line breaks to hide behind: 300 letters without a space can't
        // be wrapped between words and would widen the row if they were shown as they are.
        for (const QString &answer : { lines, QString(300, u'w') }) {
            f.runner.route("GET", u"/api/data/integrity-check"_s,
                FakeResponse::json(
                    *JSONValue::object({ { u"passed"_s, false }, { u"integrityCheck"_s, answer } })
                         .serialize()));
            pane.model().runIntegrity();
            // The label still holds the first answer when the second check starts, so the wait
            // looks for the first 20 characters of the answer being tested and not just for a
            // visible label.
            QTRY_VERIFY(label->isVisible() && label->text().contains(answer.left(20)));
            // The helper returns an empty text when the pane fits, and otherwise a text that
            // serves as the failure message.
            const QString wide = Test::tooWideAtEitherSize(pane);
            QVERIFY2(wide.isEmpty(), qPrintable(wide));
            // The 100 characters over the limit leave room for what the row adds around the
            // runner's text.
            QVERIFY2(label->text().size() <= OutsideText::shownLimit + 100,
                qPrintable(QString::number(label->text().size())));
        }
    }

    // The schema's version, the used gigabytes and a status the pane has no word for are the
    // runner's text: a right-to-left one keeps our words in their order, and a 300-character word or
    // a megabyte shows its start inside the window.
    void healthOutsideFiguresShowTheirStartInsideTheWindow_data()
    {
        // The rows differ in what they can break: a word with no place to wrap, a text too large
        // to lay out, and a right-to-left text that could pull the words after it out of order.
        QTest::addColumn<QString>("value");
        QTest::newRow("word") << QString(300, u'v');
        QTest::newRow("megabyte") << QString(1 << 20, u'm');
        QTest::newRow("right-to-left") << u"\u05D0\u05D1 2"_s;
    }
    void healthOutsideFiguresShowTheirStartInsideTheWindow()
    {
        QFETCH(QString, value);
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/data/disk-usage"_s, FakeResponse::json(R"({"total":4000000000})"));
        // A status the pane has no word for is the runner's text too.
        f.runner.route("GET", u"/api/data/health"_s,
            FakeResponse::json(*JSONValue::object(
                { { u"status"_s, value },
                    { u"database"_s,
                        JSONValue::object({ { u"status"_s, value }, { u"sizeBytes"_s, 2000 } }) } })
                                    .serialize()));
        f.runner.route("GET", u"/api/data/schema-version"_s,
            FakeResponse::json(*JSONValue::object({ { u"schemaVersion"_s, value } }).serialize()));
        // The used gigabytes come as a string and are shown as text, so a value that isn't a
        // number still has to make a proper sentence.
        f.runner.route("GET", u"/api/data/disk-warning"_s,
            FakeResponse::json(*JSONValue::object(
                { { u"exceeded"_s, true }, { u"totalGb"_s, value }, { u"thresholdGb"_s, 5 } })
                                    .serialize()));
        HealthPane pane(*f.model);
        pane.resize(1280, 820);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        // The space check runs after the figures, so the content can be showing before its line is
        // there. It needs a wait of its own.
        QTRY_VERIFY(pane.warningLabel()->isVisible());
        auto *version = pane.findChild<QLabel *>(u"version"_s);
        QVERIFY(version);
        // Twelve characters are enough to tell the start, and the right-to-left value is shorter
        // than that, so there the whole value is compared.
        QVERIFY(version->text().startsWith(value.left(12)));
        QLabel *status = pane.statusLabel();
        QLabel *database = pane.databaseLabel();
        // Both labels are checked before either is used, as they are pointers handed out by the
        // pane.
        QVERIFY(status && database);
        // Capitalised as the pane's own words are.
        QVERIFY(status->text().startsWith(value.left(12), Qt::CaseInsensitive));
        // The size stays after the status, whichever way the status reads.
        const QString size = Fmt::byteCount(2000);
        // The status sits between U+2068 and U+2069, and the dot and size come after the closing
        // mark. Without the marks a right-to-left status could move the size to its other side.
        QVERIFY2(database->text().startsWith(u'\u2068' + value.left(12), Qt::CaseInsensitive),
            qPrintable(database->text().left(40)));
        QVERIFY2(
            database->text().endsWith(u"\u2069 \u00b7 "_s + size), qPrintable(database->text().right(40)));
        // The limit applies to the runner's part of the text, so 200 characters are allowed on top
        // for our words and the size.
        for (const QLabel *label : { version, pane.warningLabel(), status, database })
            QVERIFY2(label->text().size() <= OutsideText::shownLimit + 200,
                qPrintable(QString::number(label->text().size())));
        const QString wide = Test::tooWideAtEitherSize(pane);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        const auto line = pane.model().warningLine();
        QVERIFY(line);
        const QString &text = line->text.text();
        // The start and the end of the sentence are checked apart, because what lies between them
        // is the shortened value and depends on the row.
        QVERIFY2(text.startsWith(u"The Pelorin folder uses \u2068"_s), qPrintable(text.left(40)));
        QVERIFY2(text.endsWith(u"\u2069 GB, over your 5 GB limit."_s), qPrintable(text.right(40)));
    }

    void healthViewShowsTheFigures()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/data/disk-usage"_s,
            FakeResponse::json(R"({"total":4000000000,"breakdown":{"runs":2500000000,"recordings":900000000,
                "betaTesting":100000000,"database":500000000}})"));
        f.runner.route("GET", u"/api/data/health"_s,
            FakeResponse::json(R"({"status":"healthy","database":{"status":"degraded","sizeBytes":500000000,
                "totalRuns":12345},"lastSuccessfulRun":{"completedAt":"2026-12-17T09:00:00Z"}})"));
        f.runner.route("GET", u"/api/data/schema-version"_s,
            FakeResponse::json(R"({"schemaVersion":"42","totalMigrations":1200,"appliedAt":1700000000})"));
        f.runner.route("GET", u"/api/data/disk-warning"_s,
            FakeResponse::json(R"({"exceeded":false,"totalGb":4,"thresholdGb":5})"));
        HealthPane pane(*f.model);
        pane.resize(720, 1000);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QTRY_VERIFY(pane.warningLabel()->isVisible());
        QCOMPARE(pane.warningLabel()->text(), u"\u20684\u2069 GB used of the 5 GB limit."_s);
        QCOMPARE(pane.thresholdField()->text(), u"5"_s);
        // Our words for a status keep to one line beside their dot.
        QCOMPARE(pane.databaseLabel()->text(), u"Degraded \u00b7 "_s + Fmt::byteCount(500000000));
        // A height below two line spacings proves that the text stayed on one line, whatever the
        // font and its margins.
        QVERIFY2(pane.databaseLabel()->height() < 2 * pane.databaseLabel()->fontMetrics().lineSpacing(),
            qPrintable(QString::number(pane.databaseLabel()->height())));
        Test::saveShotBothSchemes(pane, u"health-pane"_s);

        // Typing 0 and Return: the stored threshold and the field become 0.1, and the check sends it.
        QLineEdit *field = pane.thresholdField();
        // The field holds "5", so it is selected first and the typed 0 replaces it. Otherwise the
        // digit would be added to the 5 and a different threshold tested.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, u"0"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(field->text(), u"0.1"_s);
        QCOMPARE(pane.model().thresholdGb(), 0.1);
        // The first check went out with the threshold of 5, so the test waits until the newest one
        // carries 0.1.
        QTRY_COMPARE(sysLast(f.runner, "GET", u"/api/data/disk-warning"_s).query.value(0).second, u"0.1"_s);
    }

    // Empty lines aren't counted as copied: "a\n\nb\n" has two lines with text and gives "Copied 2
    // lines". A last line without a line break still counts.
    void logTextsTable()
    {
        QCOMPARE(LogsModel::filesTitle(0), u"0 files"_s);
        QCOMPARE(LogsModel::filesTitle(1), u"1 file"_s);
        QCOMPARE(LogsModel::copiedNotice(u"a\n\nb\n"_s), u"Copied 2 lines"_s);
        QCOMPARE(LogsModel::copiedNotice(u"only"_s), u"Copied 1 line"_s);
    }

    // What the tail view holds: a short log as it is, a long one's last lines within the bounds.
    void shownTailKeepsTheEnd()
    {
        // Within the bounds nothing is touched: the empty log, a closing line break and Windows
        // line ends all come back as they were.
        for (const QString &log : { QString(), u"a\n"_s, u"one\r\ntwo\n\nthree"_s })
            QCOMPARE(LogsModel::shownTail(log), log);
        // The numbers 0 to 1499 make 1500 lines. Keeping the last 1000 means that the text starts
        // at 500.
        QStringList many;
        for (int i = 0; i < 1500; ++i)
            many.append(QString::number(i));
        const QString last = LogsModel::shownTail(many.join(u'\n'));
        QCOMPARE(last.split(u'\n').size(), LogsModel::tailLines);
        QVERIFY(last.startsWith(u"500\n"_s) && last.endsWith(u"\n1499"_s));
        // 300 lines of 5000 characters are few enough by count but 1.5 million characters in all,
        // so here the limits on a line and on the whole text do the cutting.
        QStringList wide;
        for (int i = 0; i < 300; ++i)
            wide.append(QString(5000, QChar(u'a' + i % 26)));
        const QString end = LogsModel::shownTail(wide.join(u'\n'));
        QVERIFY2(end.size() <= LogsModel::tailLimit, qPrintable(QString::number(end.size())));
        // The last line has index 299, and 299 % 26 is 13, so it is made of the letter n. It is
        // cut at its end and marked with an ellipsis, while the lines dropped are those at the
        // start.
        QVERIFY(end.endsWith(QString(100, QChar(u'a' + 299 % 26)) + u'\u2026'));
        // The lower bound keeps the cut from being too greedy: no more than about one line's worth
        // of the allowed size may go unused.
        QVERIFY(end.size() > LogsModel::tailLimit - LogsModel::lineLimit - 1);
    }

    // 404 on the configuration hides the level; another failure there ends the load at once.
    // A tail of megabyte lines shows to its end on lines that don't wrap: a wrapped megabyte line is
    // laid out again at every resize.
    void longTailLinesShowUnwrapped()
    {
        Test::SettingsFixture f;
        // The pane opens with a short log, so the long lines arrive through a refresh of a view
        // already laid out.
        const auto pane = showLogFiles(f, R"({"content":"x"})");
        QVERIFY(pane);
        auto *files = qobject_cast<SysLogFilesView *>(pane->current());
        QVERIFY(files);
        const QString line(1 << 20, u'l');
        f.runner.route("GET", u"/api/config/logs/tail"_s,
            FakeResponse::json(
                *JSONValue::object({ { u"content"_s, QString(line + u'\n' + line + u"\nend"_s) } })
                     .serialize()));
        // The refresh is awaited and the pending events are then processed, so the view has taken
        // the new text before it is read.
        QCoro::waitFor(files->model().refreshTail());
        QCoreApplication::processEvents();
        QVERIFY(files->tailView()->toPlainText().endsWith(u"end"_s));
        QCOMPARE(files->tailView()->lineWrapMode(), QPlainTextEdit::NoWrap);
        // A new size makes the view lay itself out again with the long lines in it, and the width
        // is measured after that.
        pane->resize(960, 619);
        QCoreApplication::processEvents();
        const QString wide = Test::tooWideAtEitherSize(*pane);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    void logsLoadReadsFilesTailAndLevel()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        // Of the three files the runner will name, b.log alone is created on this computer, which
        // is what the reveal checks below depend on.
        QDir().mkpath(f.dir.filePath(u"logs"_s));
        QFile file(f.dir.filePath(u"logs/b.log"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString current = f.dir.filePath(u"logs/c.log"_s);
        // A 404 here means a runner without this configuration. The level is then unavailable, but
        // the load is good and no error is set.
        f.runner.route("GET", u"/api/config/safety"_s, FakeResponse::json(R"({"error":"no config"})", 404));
        f.runner.route("GET", u"/api/config/logs"_s,
            FakeResponse::json(
                QJsonDocument(QJsonObject { { u"files"_s, QJsonArray { u"a.log"_s, u"c.log"_s, u"b.log"_s } },
                                  { u"currentLog"_s, current } })
                    .toJson()));
        f.runner.route("GET", u"/api/config/logs/tail"_s, FakeResponse::json(R"({"content":"one\ntwo"})"));
        LogsModel model(*f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        QVERIFY(!model.levelAvailable());
        // The runner listed a, c, b and the model gives c, b, a, so the order shown doesn't follow
        // the order of the answer.
        QCOMPARE(model.sortedFiles(),
            QList<Outside>({ Outside(u"c.log"_s), Outside(u"b.log"_s), Outside(u"a.log"_s) }));
        // The folder is taken from the path of the current log, as the file list has bare names.
        QCOMPARE(model.logDir(), f.dir.filePath(u"logs"_s));
        QCOMPARE(model.tail().wire(), u"one\ntwo"_s);
        // 200 lines is what the model asks for until setLines() changes it.
        QCOMPARE(sysLast(f.runner, "GET", u"/api/config/logs/tail"_s).query.value(0).second, u"200"_s);

        QCOMPARE(model.revealPath(u"b.log"_s), f.dir.filePath(u"logs/b.log"_s));
        QVERIFY(!model.state().error());
        // "a.log" isn't on the disk. "../logs/b.log" leads to a file that does exist and is
        // refused all the same: a name that steps out of the log folder is not accepted, and
        // neither is "..".
        for (const QString &name : { u"a.log"_s, u"../logs/b.log"_s, u".."_s }) {
            QVERIFY(!model.revealPath(name));
            QCOMPARE(model.state().error(),
                OutsideText::isolated(name)
                    + u" isn't on this computer (the runner may be running elsewhere)."_s);
        }

        f.runner.route(
            "GET", u"/api/config/safety"_s, FakeResponse::json(R"({"logging":{"level":"verbose"}})"));
        // The list in the body has no error text, so the reason shown is the phrase for status
        // 500. The tail from the first load has to survive it.
        f.runner.route("GET", u"/api/config/logs/tail"_s, FakeResponse::json("[]", 500));
        QCoro::waitFor(model.load());
        QVERIFY(model.levelAvailable());
        QCOMPARE(model.level(), u"verbose"_s);
        // A loaded level becomes both the chosen and the saved one, so nothing waits to be applied
        // after a load.
        QCOMPARE(model.savedLevel(), u"verbose"_s);
        QCOMPARE(model.tail().wire(), u"one\ntwo"_s); // kept, and named
        QCOMPARE(model.state().error(), u"Couldn't load: current log.\nInternal Server Error"_s);

        // A level that fails is named over the files and the tail, and no level row shows.
        LogsModel fresh(*f.model);
        // A new model has no earlier level to fall back on, so with a 500 the level stays unknown.
        // Unlike the 404 above, this failure is named.
        f.runner.route("GET", u"/api/config/safety"_s, FakeResponse::json(R"({"error":"Broken"})", 500));
        f.runner.route("GET", u"/api/config/logs/tail"_s, FakeResponse::json(R"({"content":"one"})"));
        QCoro::waitFor(fresh.load());
        QCOMPARE(fresh.state().phase(), LoadState::loaded());
        QCOMPARE(fresh.state().error(), u"Couldn't load: log level.\nBroken"_s);
        QVERIFY(!fresh.levelKnown());
        QCOMPARE(fresh.files().size(), 3);
        QCOMPARE(fresh.tail().wire(), u"one"_s);
        // Files that fail are named over the tail; the files read before stay.
        f.runner.route("GET", u"/api/config/logs"_s, FakeResponse::json(R"({"error":"Gone"})", 500));
        QCoro::waitFor(fresh.load());
        // The parts that failed are joined in one sentence and their reasons follow on lines of
        // their own in the same order: "Gone" for the files, then "Broken" for the level.
        QCOMPARE(fresh.state().error(), u"Couldn't load: log files and log level.\nGone\nBroken"_s);
        QCOMPARE(fresh.files().size(), 3);
        QCOMPARE(fresh.tail().wire(), u"one"_s);
        // Nothing read fails the load.
        f.runner.route("GET", u"/api/config/logs/tail"_s, FakeResponse::json("{}", 500));
        // A third model is needed because the one before still holds files and a tail. With
        // nothing read and nothing kept the load fails, and the files' reason, "Gone", is the one
        // given.
        LogsModel failing(*f.model);
        QCoro::waitFor(failing.load());
        QCOMPARE(failing.state().phase(), LoadState::failed(Outside(u"Gone"_s).wrapped()));
    }

    // A tail that fails or doesn't read, at the first load or on a refresh, never shows as an
    // empty log: the banner names it over what was read, and a later read takes the banner down.
    void failedTailIsNamedNotEmpty_data()
    {
        QTest::addColumn<FakeResponse>("failure");
        QTest::addColumn<QString>("reason");
        const QString unreadable = RunnerError::unreadable().errorDescription();
        QTest::newRow("500") << FakeResponse::json(R"({"error":"Log rotated"})", 500) << u"Log rotated"_s;
        // The answer is valid JSON with a success status but not an object, so the reason comes
        // from the application and not from the runner.
        QTest::newRow("bare string") << FakeResponse::json(R"("walk")") << unreadable;
    }
    void failedTailIsNamedNotEmpty()
    {
        QFETCH(FakeResponse, failure);
        QFETCH(QString, reason);
        Test::SettingsFixture f;
        const auto pane = showLogFiles(f, R"({"content":""})");
        QVERIFY(pane);
        auto *files = qobject_cast<SysLogFilesView *>(pane->current());
        LogsModel &model = files->model();
        const QString banner = u"Couldn't load: current log.\n"_s + reason;
        // The pane's first load read "" (an empty log); a fresh pane whose tail fails shows none.
        QTRY_COMPARE(files->tailView()->toPlainText(), u"The log is empty."_s);
        // The first pane has finished its load by now, so the new answer goes to the second pane
        // and the two states can be told apart.
        f.runner.route("GET", u"/api/config/logs/tail"_s, failure);
        LogsPane second(*f.model, DiagnosticsExporter {});
        second.show();
        auto *secondFiles = qobject_cast<SysLogFilesView *>(second.current());
        QTRY_COMPARE(secondFiles->gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QCOMPARE(secondFiles->model().state().error(), banner);
        QCOMPARE(secondFiles->filesMenu()->text(), u"1 file"_s);
        // The view stays blank. The words "The log is empty." would claim that a log was read,
        // which is not so here.
        QCOMPARE(secondFiles->tailView()->toPlainText(), QString());

        // A refresh that fails keeps the tail and says so; the next one that reads takes it down.
        f.runner.route("GET", u"/api/config/logs/tail"_s, FakeResponse::json(R"({"content":"started"})"));
        QCoro::waitFor(model.refreshTail());
        QCOMPARE(model.tail().wire(), u"started"_s);
        f.runner.route("GET", u"/api/config/logs/tail"_s, failure);
        QCoro::waitFor(model.refreshTail());
        QCOMPARE(model.tail().wire(), u"started"_s);
        QCOMPARE(model.state().error(), banner);
        f.runner.route("GET", u"/api/config/logs/tail"_s, FakeResponse::json(R"({"content":"listening"})"));
        QCoro::waitFor(model.refreshTail());
        QCOMPARE(model.state().error(), std::nullopt);
        QCOMPARE(files->tailView()->toPlainText(), u"listening"_s);
    }

    // A tail answer without its text is an empty log, as the runner means it.
    void tailWithoutContentIsAnEmptyLog()
    {
        // Missing content and content that isn't text both count as an empty log, as long as the
        // answer is an object. That is the difference from the bare string, which is a failure.
        for (const char *answer : { "{}", R"({"content":[]})" }) {
            Test::SettingsFixture f;
            const auto pane = showLogFiles(f, answer);
            QVERIFY(pane);
            auto *files = qobject_cast<SysLogFilesView *>(pane->current());
            QTRY_COMPARE(files->tailView()->toPlainText(), u"The log is empty."_s);
            QCOMPARE(files->model().state().error(), std::nullopt);
        }
    }

    // Files must be read whole: an answer of the wrong shape is named, never "0 files", over the
    // tail it read; a configuration that isn't an object is named.
    void logsLoadNamesAnUnreadableListOrConfiguration()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        // A configuration object without a logging part is no failure: the errors below name the
        // log files and say nothing of the level.
        f.runner.route("GET", u"/api/config/safety"_s, FakeResponse::json("{}"));
        f.runner.route("GET", u"/api/config/logs/tail"_s, FakeResponse::json(R"({"content":"x"})"));
        const QString unreadable = RunnerError::unreadable().errorDescription();
        // The shapes are a bare string, an object without the list, and a list that is an object.
        // Each gets a new model, so no earlier files can stand in for the ones that don't read.
        for (const char *shape : { R"("walk")", "{}", R"({"files":{}})" }) {
            f.runner.route("GET", u"/api/config/logs"_s, FakeResponse::json(shape));
            LogsModel model(*f.model);
            QCoro::waitFor(model.load());
            QVERIFY2(model.state().phase() == LoadState::loaded(), shape);
            QCOMPARE(model.state().error(), u"Couldn't load: log files.\n"_s + unreadable);
            // This is what lets the pane tell files that were not read from a folder with no
            // files. The empty list set further down does read and raises no error.
            QVERIFY(!model.filesRead());
            QCOMPARE(model.tail().wire(), u"x"_s);
        }
        f.runner.route("GET", u"/api/config/logs"_s, FakeResponse::json(R"({"files":[]})"));
        f.runner.route("GET", u"/api/config/safety"_s, FakeResponse::json("[]"));
        LogsModel model(*f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), u"Couldn't load: log level.\n"_s + unreadable);
        QVERIFY(!model.levelKnown());
    }

    // No load is made here, so the tail requests counted below come from following the log or from
    // the change in the number of lines.
    void logsLevelSaveAndFollow()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("PUT", u"/api/config/logging"_s, FakeResponse::json("{}"));
        f.runner.route("GET", u"/api/config/logs/tail"_s, FakeResponse::json(R"({"content":"x"})"));
        LogsModel model(*f.model);
        model.setLevel(u"warn"_s);
        model.saveLevel();
        // The saved level moves once the runner has accepted the change, so the notice is awaited
        // first. The level's name is isolated within it.
        QTRY_COMPARE(model.state().notice(), std::optional(u"Log level set to \u2068warn\u2069."_s));
        QCOMPARE(model.savedLevel(), u"warn"_s);
        QCOMPARE(sysBody(sysLast(f.runner, "PUT", u"/api/config/logging"_s)),
            *JSONValue::parse(R"({"level":"warn"})"));

        model.setFollow(true);
        // This is a short real wait, while the follow timer runs on the fixture's clock. A request
        // sent at once would have arrived by the end of it.
        QTest::qWait(50); // no request before the first wait
        QCOMPARE(sysRequestsTo(f.runner, "GET", u"/api/config/logs/tail"_s), 0); // waits first
        // Following reads the tail every 3000 ms on the fixture's clock, so the test moves that
        // clock and doesn't have to sleep.
        f.clock.advance(3000);
        QTRY_COMPARE(sysRequestsTo(f.runner, "GET", u"/api/config/logs/tail"_s), 1);
        // The first answer has to be in before the clock moves again, so that the second step
        // meets a new wait.
        QTRY_COMPARE(model.tail().wire(), u"x"_s);
        f.clock.advance(3000);
        QTRY_COMPARE(sysRequestsTo(f.runner, "GET", u"/api/config/logs/tail"_s), 2);
        model.setFollow(false);
        // 6000 ms would be time for two more reads if following were still on. The third request
        // comes from the new number of lines, as its query of 1000 shows.
        f.clock.advance(6000);
        model.setLines(1000);
        QTRY_COMPARE(sysRequestsTo(f.runner, "GET", u"/api/config/logs/tail"_s), 3);
        QCOMPARE(sysLast(f.runner, "GET", u"/api/config/logs/tail"_s).query.value(0).second, u"1000"_s);
    }

    // The log files open at the end of the current log, the lines that matter, also when the
    // tail arrived before the view was laid out.
    void logFilesOpenAtTheEnd()
    {
        Test::SettingsFixture f;
        QStringList lines;
        for (int i = 1; i <= 200; ++i)
            lines.append(u"line %1"_s.arg(i));
        const QJsonObject content { { u"content"_s, lines.join(u'\n') } };
        // The helper returns as soon as the content shows, so the text and the scroll position may
        // still be settling, and both are awaited below.
        const auto pane = showLogFiles(f, QJsonDocument(content).toJson());
        QVERIFY(pane);
        auto *files = qobject_cast<SysLogFilesView *>(pane->current());
        QTRY_VERIFY(files->tailView()->toPlainText().endsWith(u"line 200"_s));
        QScrollBar *bar = files->tailView()->verticalScrollBar();
        // Before the layout is done the maximum can be 0, and a value of 0 would then pass for the
        // end. Asking for a maximum above 0 rules that out.
        QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
    }

    // A tail of megabyte lines under a 300-character log name: the view holds each line's start
    // and the log's end, unwrapped, Copy takes the whole tail, and the pane stays inside its window.
    void longTailAndLogNameShowTheirStart()
    {
        Test::SettingsFixture f;
        const QString line(1 << 20, u'l');
        // The tail has two lines of 1,048,576 characters and a short last one, more than two
        // million characters in all.
        const QString tail = line + u'\n' + line + u"\nend"_s;
        const auto pane = showLogFiles(f, *JSONValue::object({ { u"content"_s, tail } }).serialize());
        QVERIFY(pane);
        auto *files = qobject_cast<SysLogFilesView *>(pane->current());
        QVERIFY(files);
        const QString name = QString(300, u'n') + u".log"_s;
        f.runner.route("GET", u"/api/config/logs"_s,
            FakeResponse::json(*JSONValue::object({ { u"files"_s, JSONValue::array({ JSONValue(name) }) },
                                                      { u"currentLog"_s, JSONValue(u"/nowhere/"_s + name) } })
                                    .serialize()));
        // A full load brings in the new file name along with the tail, where a refresh would read
        // the tail alone.
        QCoro::waitFor(files->model().load());
        QCOMPARE(files->tailView()->lineWrapMode(), QPlainTextEdit::NoWrap);
        const QString shown = files->tailView()->toPlainText();
        QVERIFY2(shown.size() < 20'000, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.startsWith(u"llll"_s));
        // The second line ends in an ellipsis and the short last line is whole, so the long lines
        // are cut one by one and the end of the log isn't lost.
        QVERIFY(shown.endsWith(u"\u2026\nend"_s));
        // Two line breaks make three lines: shortening a line neither drops it nor joins it to the
        // next.
        QCOMPARE(shown.count(u'\n'), 2);
        auto *logName = files->findChild<QLabel *>(u"logName"_s);
        QVERIFY(logName);
        QVERIFY(logName->text().startsWith(u"nnnn"_s));
        QVERIFY2(logName->text().size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(logName->text().size())));
        const QString wide = Test::tooWideAtEitherSize(*pane);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        // Copy has to take the model's tail. The text in the view is already shortened and would
        // lose nearly all of the two long lines.
        files->copyButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), tail);
    }

    void logsPaneRemembersItsMode()
    {
        Test::SettingsFixture f;
        const auto pane = showLogFiles(f, R"({"content":"started\nlistening"})");
        QVERIFY(pane);
        auto *files = qobject_cast<SysLogFilesView *>(pane->current());
        QTRY_COMPARE(files->tailView()->toPlainText(), u"started\nlistening"_s);
        QCOMPARE(files->filesMenu()->text(), u"1 file"_s);
        // The level is the one just loaded, so there is no change to apply.
        QVERIFY(!files->applyButton()->isEnabled());
        Test::saveShotBothSchemes(*pane, u"logs-files"_s);
        // Index 0 is the live mode. The signal is emitted by hand, as a user's choice would do,
        // and the pane then swaps its view and stores the mode in the same call, so the checks
        // below need no wait.
        Q_EMIT pane->modePicker()->activated(0);
        QVERIFY(!qobject_cast<SysLogFilesView *>(pane->current()));
        QCOMPARE(f.defaults->get(LogsModel::modeSetting), u"live"_s);
    }
};

// The class has Q_OBJECT and lives in a .cpp file, so the moc output is included below, after the
// class is complete. Without it the class would lack its meta-object code and not link.
PELORIN_TEST(tst_SysDataPanes)
#include "tst_SysDataPanes.moc"
