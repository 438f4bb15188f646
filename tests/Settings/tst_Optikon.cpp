/*
 * Checks the Optikon settings pane from the bottom up: first the cleaning of the tool's model
 * list, then the pane model's settings, status, load and download logic, and last the widgets on
 * top of it. Tests that need a runner build an OptikonFixture, drive an OptikonPaneModel or
 * OptikonPane against its canned replies, and then look at both the model's state and the requests
 * the runner recorded. A second route() call for the same method and path replaces the earlier
 * reply, which is how a test makes the runner fail or recover midway. Polls, ticks and elapsed
 * times follow the fixture's clock, so tests move time forward themselves.
 */
#include "PageWidths.h"
#include "Panes/PaneActions.h"
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/OptikonPane.h"
#include "Settings/AI/OptikonPaneModel.h"
#include "SettingsFixture.h"
#include "TestMetaTypes.h"
#include "TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Text that doesn't parse ends the whole run, because a typo in a literal would otherwise look
// like a failure of the code under test. Callers can therefore use the result without checking it.
JSONValue optikonJSON(const QByteArray &text)
{
    const auto value = JSONValue::parse(text);
    if (!value)
        qFatal("bad JSON in a test: %s", text.constData());
    return *value;
}

// The tool's table as it prints it; the runner passed some of its lines on as names.
const QString optikonTable = uR"(┏━━━━━━━━━━┳━━━━━━━━━━━┓
┃ Model    ┃ Task      ┃
┡━━━━━━━━━━╇━━━━━━━━━━━┩
│ abc      │ def       │
│ │ │ │
└──────────┴───────────┘)"_s;

// Settings, status, list, pull and serve are answered from the start. The progress of a single
// pull (GET /api/optikon/models/pull/<name>) is not, so a test that polls a download routes its
// own reply. The status handler captures `this`, so a fixture has to stay where it was built and
// must not be copied or moved.
struct OptikonFixture
{
    Test::SettingsFixture f;
    // Counts the replies of the constructor's status handler only; a test that routes the status
    // anew stops the count.
    int statusCalls = 0;

    OptikonFixture()
    {
        // A QVERIFY in a constructor would by default just return from it and let the test go on
        // with a runner that isn't ready, so a failure here ends the run instead.
        QCoro::waitFor(f.supervisor().start());
        if (!f.makeReady())
            qFatal("runner not ready");
        // No detection or vision model is named here. A pane loaded from this reply therefore has
        // a configuration problem, and its Save stays disabled until a detection name is typed.
        f.runner.route("GET", u"/api/optikon/config"_s,
            FakeResponse::json(R"({"enabled":true,"host":"localhost","port":8100,"timeoutMs":15000})"));
        f.runner.route("PUT", u"/api/optikon/config"_s, FakeResponse::json("{}"));
        // The served model, yolov8, is also in the list below, so its row can be shown as serving.
        // The loaded names a and b are in no list and matter only for the text of loaded models.
        f.runner.route("GET", u"/api/optikon/status"_s, [this](const Test::FakeRequest &) {
            ++statusCalls;
            return FakeResponse::json(R"({"healthy":true,"version":"0.4.1","models":["a","b"],
                "serve":{"running":true,"model":"yolov8","port":8100,"pid":4242}})");
        });
        // One entry for each thing a row can offer: yolov8 is downloaded and being served,
        // qwen2.5-vl has no "downloaded" member and so counts as not downloaded, and tiny is
        // downloaded but idle. Tests count on there being exactly three.
        f.runner.route("GET", u"/api/optikon/models"_s, FakeResponse::json(R"({"models":[
            {"name":"yolov8","task":"detect","description":"Objects │ fast","sizeMb":6,"downloaded":true},
            {"name":"qwen2.5-vl","task":"vlm","sizeMb":4200},
            {"name":"tiny","downloaded":true}]})"));
        f.runner.route(
            "POST", u"/api/optikon/models/pull"_s, FakeResponse::json(R"({"status":"downloading"})"));
        f.runner.route("POST", u"/api/optikon/serve"_s,
            FakeResponse::json(R"({"running":true,"model":"qwen2.5-vl","port":8100,"pid":7})"));
        f.runner.route("POST", u"/api/optikon/serve/stop"_s, FakeResponse::json("{}"));
    }

    // Compares the whole path, so asking for /api/optikon/models doesn't count the requests to
    // /api/optikon/models/pull. The list is a copy taken at the time of the call: a wait for a
    // further request has to call this again, as the QTRY_COMPARE lines do by evaluating it on
    // every try.
    QList<Test::FakeRequest> sent(const QByteArray &method, const QString &path) const
    {
        QList<Test::FakeRequest> out;
        for (const auto &request : f.runner.requests()) {
            if (request.method == method && request.path == path)
                out.append(request);
        }
        return out;
    }
};

} // namespace

// Every slot builds its own fixture, so no test depends on what another left behind. A slot with a
// _data partner runs once for each row of it.
class tst_Optikon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Sizes are formatted with the default QLocale, and texts such as "1.05 MB" are compared
    // literally. Without a fixed locale the decimal sign would depend on the machine running the
    // test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void listIsCleanedOfTableLines()
    {
        // Each line of the drawn table becomes an element with the whole line as its name. Of the
        // six lines only the row of abc yields a model: the borders and the row of bare bars hold
        // no name, and the header's "Model" is refused as a name.
        QList<AIOptikonModel::Listed> elements;
        for (const QString &line : optikonTable.split(u'\n'))
            elements.append({ Outside(line), Outside(u"x"_s), std::nullopt, 5, std::nullopt });
        // One letter and 99 more make 100 characters, the longest name that is kept. With the
        // extra c below it is 101 and is dropped.
        const QString longest = u"a"_s + QString(99, u'b');
        // The first abc came from the table, so this one is a duplicate and its task and size are
        // ignored. Digits and the word "true" are ordinary names. The header word in any case, a
        // leading dot, dash or underscore, a colon inside and a trailing newline each cost the
        // element its place.
        const auto listed = RunnerClient::decode<QList<AIOptikonModel::Listed>>(optikonJSON(R"([
            {"name":"abc","task":"second","sizeMb":1},
            {"name":"7"},{"name":"true","downloaded":true},{"name":"MoDeL"},{"name":".x"},{"name":"-x"},{"name":"_x"},
            {"name":"a b"},{"name":"x:1"},{"name":"ok\n"},
            {"name":"plain","task":" │ detect │ ","sizeMb":-3,"downloaded":false}])"));
        QVERIFY(listed);
        elements += *listed;
        elements.append({ Outside(longest), {}, {}, {}, {} });
        elements.append({ Outside(longest + u'c'), {}, {}, {}, {} });
        elements.append({ Outside(u"\u252cabc2"_s), {}, {}, {}, {} }); // not a table character

        // The result keeps the order in which names were first seen, and the checks by index below
        // rely on it: 0 is abc, 2 is "true" and 4 is plain.
        const QList<AIOptikonModel> models = AIOptikonModel::clean(elements);
        QStringList names;
        for (const AIOptikonModel &m : models)
            names.append(m.name.wire());
        // "a b" is cut at its blank like a table line: it lists "a".
        QCOMPARE(names, (QStringList { u"abc"_s, u"7"_s, u"true"_s, u"a"_s, u"plain"_s, longest }));
        // Size 5 shows that the table line won over the later abc of size 1. The "x" that was
        // given beside the line is gone, since a name cut out of a table line doesn't bring its
        // neighbouring text along.
        QCOMPARE(models.at(0), (AIOptikonModel { Outside(u"abc"_s), Outside(), Outside(), 5, false }));
        QVERIFY(models.at(2).downloaded);
        QCOMPARE(models.at(4),
            (AIOptikonModel { Outside(u"plain"_s), Outside(u"detect"_s), Outside(), -3, false }));
        // A negative size is kept as it was sent, -3, but has no text to show.
        QCOMPARE(models.at(4).sizeText(), std::nullopt);
        // An element that is no model fails the whole list.
        for (const char *bad : { R"(["junk"])", R"([{"name":"a"},3])" })
            QVERIFY2(!RunnerClient::decode<QList<AIOptikonModel::Listed>>(optikonJSON(bad)), bad);
        // Members of other types read as their text forms: a number name is its digits, a name
        // of null is none (skipped), a list description is empty, a flag of another word is off.
        const auto others = RunnerClient::decode<QList<AIOptikonModel::Listed>>(optikonJSON(
            R"([{"name":7},{"name":null},{"name":"a","description":["no"],"downloaded":"nope"},
                {"name":"b","downloaded":"YES","sizeMb":"12"}])"));
        // Only a list element that isn't an object breaks the decoding; members of odd types are
        // read as far as they go. "YES" turns the flag on and "12" becomes the number 12.
        QVERIFY(others);
        QCOMPARE(AIOptikonModel::clean(*others),
            (QList<AIOptikonModel> { { Outside(u"7"_s), Outside(), Outside(), 0, false },
                { Outside(u"a"_s), Outside(), Outside(), 0, false },
                { Outside(u"b"_s), Outside(), Outside(), 12, true } }));

        // Sizes count units of 1048576 bytes but are shown in SI units: 1 × 1048576 bytes is
        // 1.048576 million, which rounds to 1.05 MB.
        QCOMPARE(AIOptikonModel { .sizeMb = 1 }.sizeText(), std::optional(u"1.05 MB"_s));
        // Multiplying the largest qint64 by 1048576 would overflow, so the byte count stops at the
        // largest qint64 and the text is that of the limit.
        QCOMPARE((AIOptikonModel { .sizeMb = std::numeric_limits<qint64>::max() }.sizeText()),
            std::optional(QLocale().formattedDataSize(
                std::numeric_limits<qint64>::max(), 2, QLocale::DataSizeSIFormat)));
    }

    void settingsLoadCheckAndSave()
    {
        // No runner is needed here: the settings are handed to the model directly as JSON.
        Test::SettingsFixture f;
        OptikonPaneModel model(*f.model);
        // Milliseconds become whole seconds, rounded down and never below 1: 1999 gives 1, 0 and
        // -5 are raised to 1, and 30000 gives 30. Null falls back to 15. That row has to stay
        // last, because the refused settings after the loop are expected to leave its 15 in place.
        const QList<std::pair<const char *, int>> timeouts { { "0", 1 }, { "999", 1 }, { "-5", 1 },
            { "1000", 1 }, { "1999", 1 }, { "30000", 30 }, { "600000", 600 }, { "null", 15 } };
        for (const auto &[ms, seconds] : timeouts) {
            // A document with nothing but a timeout is enough to be accepted as settings.
            QVERIFY2(model.applySettings(optikonJSON(QByteArray(R"({"timeoutMs":)") + ms + "}")), ms);
            QVERIFY2(model.timeoutSeconds() == seconds, ms);
        }
        // Settings of another shape, or none of them, change nothing.
        for (const char *bad : { "[]", "{}", R"({"theme":"dark"})" })
            QVERIFY2(!model.applySettings(optikonJSON(bad)), bad);
        QCOMPARE(model.timeoutSeconds(), 15);
        QCOMPARE(model.host(), u"localhost"_s);
        QCOMPARE(model.port(), 8100);
        // Numbers and flags as the runner may write them.
        QVERIFY(model.applySettings(optikonJSON(R"({"timeoutMs":"2500","port":"8200","enabled":"yes"})")));
        // The text "2500" is read as a number and then rounded down like the others, to 2 seconds.
        QCOMPARE(model.timeoutSeconds(), 2);
        QCOMPARE(model.port(), 8200);
        QVERIFY(model.enabled());
        // Accepted settings replace the old ones as a whole. Port and enabled are absent here, so
        // they return to 8100 and off instead of keeping 8200 and on from the step before.
        QVERIFY(model.applySettings(optikonJSON(R"({"timeoutMs":null})")));
        QCOMPARE(model.timeoutSeconds(), 15);
        QCOMPARE(model.port(), 8100);
        QVERIFY(!model.enabled());
        QCOMPARE(model.detectionModel(), QString());
        QCOMPARE(model.configProblem(), std::optional(u"Detection model name is invalid."_s));

        // One problem is reported at a time, the host's before the detection model's and that
        // before the vision model's: the second row has a blank host and a bad detection name, and
        // only the host is named. Blanks and tabs around a name are forgiven, a newline at its end
        // is not. The name of 101 characters is one over the limit.
        const struct
        {
            QString host, detection, vlm;
            std::optional<QString> problem;
        } checks[] = {
            { u"localhost"_s, u" yolov8\t"_s, u"qwen2.5-vl"_s, std::nullopt },
            { u"  "_s, u"-bad"_s, u""_s, u"Enter a host."_s },
            { u"h"_s, u"a"_s, u"7"_s, std::nullopt },
            { u"h"_s, u"yolo v8"_s, u"ok"_s, u"Detection model name is invalid."_s },
            { u"h"_s, u"ok"_s, u"x:1"_s, u"Vision model name is invalid."_s },
            { u"h"_s, u"ok"_s, u".x"_s, u"Vision model name is invalid."_s },
            { u"h"_s, QString(101, u'a'), u"ok"_s, u"Detection model name is invalid."_s },
            { u"h"_s, u"ok\n"_s, u"ok"_s, u"Detection model name is invalid."_s },
        };
        for (const auto &check : checks) {
            // All three fields are set in every round, so the rows don't depend on their order.
            model.setHost(check.host);
            model.setDetectionModel(check.detection);
            model.setVlmModel(check.vlm);
            QVERIFY2(model.configProblem() == check.problem, qPrintable(check.detection + u'/' + check.vlm));
        }
        // What is sent is the trimmed form of the fields, and the timeout goes back to
        // milliseconds: 15 seconds become 15000. The port is still the 8100 that the null settings
        // above restored.
        model.setHost(u" example.lan "_s);
        model.setDetectionModel(u" yolov8\t"_s);
        model.setVlmModel(u"qwen2.5-vl"_s);
        model.setTimeoutSeconds(15);
        model.setEnabled(true);
        QCOMPARE(model.settingsBody(), optikonJSON(R"({"enabled":true,"host":"example.lan","port":8100,
            "timeoutMs":15000,"detectionModel":"yolov8","vlmModel":"qwen2.5-vl"})"));
    }

    void statusRowsReadTheReply()
    {
        OptikonFixture o;
        OptikonPaneModel model(*o.f.model);
        // One load reads the settings, the status and the list, so all three can be checked as
        // soon as it has finished.
        QCoro::waitFor(model.load());
        QVERIFY(model.healthy());
        QCOMPARE(model.serverText(), u"Healthy"_s);
        QCOMPARE(model.version(), std::optional(u"0.4.1"_s));
        // Each name is isolated: a right-to-left one never moves the port or the comma.
        QCOMPARE(model.loadedModels(), u"\u2068a\u2069, \u2068b\u2069"_s);
        // Name, port and process id are joined by dots; the rows further down show what is left
        // when the reply lacks them.
        QCOMPARE(model.servingText(), u"\u2068yolov8\u2069 · :8100 · pid 4242"_s);
        QCOMPARE(model.models().size(), 3);
        // What a row offers follows from the status and the downloaded flag passed in. yolov8 is
        // the model the status names as served, so it is Serving; the other two aren't, and the
        // flag alone decides between Serve and Download.
        QCOMPARE(model.control(u"yolov8"_s, true).kind, OptikonPaneModel::RowControl::Kind::Serving);
        QCOMPARE(model.control(u"tiny"_s, true).kind, OptikonPaneModel::RowControl::Kind::Serve);
        QCOMPARE(model.control(u"qwen2.5-vl"_s, false).kind, OptikonPaneModel::RowControl::Kind::Download);

        // A server that runs without saying what it serves gives an empty text, while one that
        // doesn't run gives "Nothing", even if a model is named beside it. "YES", "true" and 1 all
        // count as true. When the server isn't healthy, an error text takes the place of "Not
        // reachable". The row with "CLI missing" has to stay last, since the unreadable replies
        // after this loop are expected to leave its text standing.
        const struct
        {
            QByteArray reply;
            bool healthy;
            QString server, serving;
        } rows[] = {
            { R"({"healthy":true,"serve":{"running":true}})", true, u"Healthy"_s, QString() },
            { R"({"healthy":"YES","serve":{"running":"true"}})", true, u"Healthy"_s, QString() },
            { R"({"healthy":1})", true, u"Healthy"_s, u"Nothing"_s },
            { R"({})", false, u"Not reachable"_s, u"Nothing"_s },
            { R"({"healthy":false,"error":"CLI missing","serve":{"running":false,"model":"x"}})", false,
                u"CLI missing"_s, u"Nothing"_s },
        };
        for (const auto &row : rows) {
            o.f.runner.route("GET", u"/api/optikon/status"_s, FakeResponse::json(row.reply));
            // Returns before the reply is in. The model has to be busy with "status" by then, or
            // the wait below would end too early and compare the previous row's values.
            model.refreshStatus();
            QTRY_VERIFY(!model.state().isBusy(u"status"_s));
            QCOMPARE(model.healthy(), row.healthy);
            QCOMPARE(model.serverText(), row.server);
            QCOMPARE(model.servingText(), row.serving);
            // The first load read 0.4.1. None of these replies has a version, so each one clears
            // it: nothing is carried over from an older status that was followed by a readable
            // one.
            QCOMPARE(model.version(), std::nullopt);
        }
        // A status that doesn't read keeps the last one under the banner.
        for (const char *bad : { "null", R"("walk")", R"({"serve":[true]})" }) {
            o.f.runner.route("GET", u"/api/optikon/status"_s, FakeResponse::json(bad));
            // Takes down the banner of the round before, so that the wait below can only end on
            // the one this reply causes.
            model.state().setError(std::nullopt);
            model.refreshStatus();
            QTRY_VERIFY2(model.state().error(), bad);
            QCOMPARE(model.state().error(), RunnerError::unreadable().errorDescription().text());
            QCOMPARE(model.serverText(), u"CLI missing"_s);
        }

        // A failed list load keeps the rows and says why.
        o.f.runner.route(
            "GET", u"/api/optikon/models"_s, FakeResponse::json(R"({"error":"optikon crashed"})", 500));
        QCoro::waitFor(model.loadModels());
        QCOMPARE(model.models().size(), 3);
        QCOMPARE(model.modelsError(), std::optional(u"optikon crashed"_s));
        // The hint is for a list known to be empty. Here the rows of the last good load are still
        // shown, with the error beside them.
        QCOMPARE(model.emptyText(), std::nullopt);
        o.f.runner.route("GET", u"/api/optikon/models"_s, FakeResponse::json(R"({"models":{}})"));
        QCoro::waitFor(model.loadModels());
        QCOMPARE(model.models().size(), 3); // unreadable: never "No models listed"
        QCOMPARE(model.modelsError(), RunnerError::unreadable().errorDescription().text());
        o.f.runner.route("GET", u"/api/optikon/models"_s, FakeResponse::json(R"({"models":[]})"));
        // A readable empty list is the one answer here that removes the rows. It also clears the
        // error of the failed loads before it, which is when the hint may appear.
        QCoro::waitFor(model.loadModels());
        QVERIFY(model.models().isEmpty() && !model.modelsError());
        QCOMPARE(model.emptyText(), std::optional(u"No models listed. Is the optikon CLI installed?"_s));
    }

    // A download is asked for every 2 s (never sooner) until it leaves "downloading"; then the list
    // reloads and the poll and the one-second tick stop. A failing status request changes nothing.
    // The status and the list are parts of the load: one that fails is named in the load's banner
    // (whose Retry loads again) over the settings and what was read before, never "No models
    // listed"; the next load that reads them takes the banner down.
    // A status never read is said as such, never as a server that isn't reachable.
    void statusNotReadIsNoState()
    {
        for (const FakeResponse &failure :
            { FakeResponse::json(R"({"error":"CLI hung"})", 500), FakeResponse::json(R"("walk")") }) {
            // Built anew for each failure, because the text checked here is only for a model that
            // has never read a status. After one good read, a failed one would keep showing the
            // old values.
            OptikonFixture o;
            o.f.runner.route("GET", u"/api/optikon/status"_s, failure);
            OptikonPaneModel model(*o.f.model);
            QCoro::waitFor(model.load());
            // The settings were read, and they alone decide whether the load as a whole succeeds.
            // The status is a part of it, whose failure raises the banner but leaves the pane
            // usable.
            QCOMPARE(model.state().phase(), LoadState::loaded());
            QVERIFY(model.state().error());
            QVERIFY(!model.healthy());
            QCOMPARE(model.serverText(), u"Couldn't read the status"_s);
        }
    }

    void failedStatusOrListIsNamedByTheLoad_data()
    {
        // The expected banner names the part that failed on its first line and gives the reason on
        // the second: the runner's own words for a 500, the standard text for a reply of the wrong
        // shape.
        QTest::addColumn<QString>("route");
        QTest::addColumn<FakeResponse>("failure");
        QTest::addColumn<QString>("banner");
        const QString unreadable = RunnerError::unreadable().errorDescription();
        QTest::newRow("status 500") << u"/api/optikon/status"_s
                                    << FakeResponse::json(R"({"error":"CLI hung"})", 500)
                                    << u"Couldn't load: Optikon status.\nCLI hung"_s;
        QTest::newRow("status a string") << u"/api/optikon/status"_s << FakeResponse::json(R"("walk")")
                                         << u"Couldn't load: Optikon status.\n"_s + unreadable;
        QTest::newRow("models 500") << u"/api/optikon/models"_s
                                    << FakeResponse::json(R"({"error":"optikon crashed"})", 500)
                                    << u"Couldn't load: models.\noptikon crashed"_s;
        QTest::newRow("models as an object")
            << u"/api/optikon/models"_s << FakeResponse::json(R"({"models":{}})")
            << u"Couldn't load: models.\n"_s + unreadable;
    }
    void failedStatusOrListIsNamedByTheLoad()
    {
        QFETCH(QString, route);
        QFETCH(FakeResponse, failure);
        QFETCH(QString, banner);
        OptikonFixture o;
        OptikonPaneModel model(*o.f.model);
        // A complete first load, so that there are settings, rows and a version for the failing
        // one to preserve.
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), std::nullopt);
        QCOMPARE(model.models().size(), 3);

        o.f.runner.route("GET", route, failure);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        QCOMPARE(model.state().error(), banner);
        QVERIFY(model.state().errorIsFromLoad());
        // The settings come from the load that just ended, the rows and the version from the one
        // before or from the part that could still be read. Either way the user loses nothing to
        // the failed part.
        QVERIFY(model.enabled());
        QCOMPARE(model.models().size(), 3);
        QCOMPARE(model.version(), std::optional(u"0.4.1"_s));
        QCOMPARE(model.emptyText(), std::nullopt);

        // Any reply that reads is enough to recover: a status with only a version, or a list with
        // no models in it. Neither has to bring back what the first load showed.
        o.f.runner.route("GET", route,
            FakeResponse::json(route.endsWith(u"status") ? R"({"version":"0.4.1"})" : R"({"models":[]})"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), std::nullopt);
    }

    void downloadIsPolledUntilItSettles_data()
    {
        // One reply for each poll, in order. The last entry has to be the one that settles the
        // download, since the number of polls must equal the number of entries. "{}" in the middle
        // shows that a reply without a status counts as still downloading.
        QTest::addColumn<QList<QByteArray>>("replies"); // an empty entry answers 500
        QTest::addColumn<QString>("settled"); // the status at the end, empty: removed
        QTest::addColumn<bool>("notice");
        QTest::newRow("complete") << QList<QByteArray> { R"({"status":"downloading"})", "{}",
            R"({"status":"complete"})" }
                                  << u"complete"_s << true;
        QTest::newRow("failing status")
            << QList<QByteArray> { QByteArray(), QByteArray(), R"({"status":"complete"})" } << u"complete"_s
            << true;
        QTest::newRow("runner error")
            << QList<QByteArray> { R"({"status":"error","error":"No space left"})" } << u"error"_s << false;
        // "idle" means the runner has no such download going, so the entry is removed, with
        // neither a notice nor an error.
        QTest::newRow("idle") << QList<QByteArray> { R"({"status":"idle"})" } << QString() << false;
    }
    void downloadIsPolledUntilItSettles()
    {
        QFETCH(QList<QByteArray>, replies);
        QFETCH(QString, settled);
        QFETCH(bool, notice);
        OptikonFixture o;
        QList<qint64> asked;
        o.f.runner.route("GET", u"/api/optikon/models/pull/qwen2.5-vl"_s, [&](const Test::FakeRequest &) {
            // The index is the number of polls so far, read before this one is added. Should the
            // model ask once too often, it gets the last reply again and the comparison of counts
            // below fails, with no index out of range.
            const QByteArray reply = replies.value(asked.size(), replies.last());
            asked.append(o.f.clock.monotonicMs());
            return reply.isEmpty() ? FakeResponse::json(R"({"error":"busy"})", 500)
                                   : FakeResponse::json(reply);
        });
        OptikonPaneModel model(*o.f.model);
        QSignalSpy ticks(&model, &OptikonPaneModel::ticked);
        // Taken before the pull, so that the spacing check covers the wait before the first poll
        // too.
        const qint64 start = o.f.clock.monotonicMs();
        model.pull(u"qwen2.5-vl"_s);
        // True as soon as pull() returns, before the runner has answered the POST, so the row can
        // change on the click.
        QVERIFY(model.isDownloading());
        // A download that ends idle is recognised by its entry being gone, the others by the
        // entry's status.
        const auto done = [&] {
            const auto it = model.pulls().find(u"qwen2.5-vl"_s);
            return settled.isEmpty() ? it == model.pulls().end()
                                     : it != model.pulls().end() && it->second.status == settled;
        };
        QVERIFY(o.f.runUntil(done, 30'000));
        QCOMPARE(asked.size(), replies.size());
        // The first poll is measured from the start and each later one from its predecessor, so
        // with three replies the last can't come before 6000 ms.
        for (qsizetype i = 0; i < asked.size(); ++i)
            QVERIFY2(asked.at(i) - (i ? asked.at(i - 1) : start) >= 2000, qPrintable(QString::number(i)));
        // The count may be one short of the whole seconds that passed: a last poll at 6000 ms asks
        // for at least 6 - 1 = 5 ticks.
        QVERIFY(ticks.size() >= (asked.last() - start) / 1000 - 1);
        // load() was never called here, so the single request for the list is the reload after the
        // download settled. It happens for "error" and "idle" as well.
        QTRY_COMPARE(o.sent("GET", u"/api/optikon/models"_s).size(), 1);
        QCOMPARE(model.state().notice(),
            notice ? std::optional(u"Downloaded \u2068qwen2.5-vl\u2069."_s) : std::nullopt);
        // Neither failing polls nor a failed download raise the pane's banner; the reason belongs
        // to the row.
        QVERIFY(!model.state().error());
        if (settled == u"error")
            QCOMPARE(model.control(u"qwen2.5-vl"_s, false).error, std::optional(Outside(u"No space left"_s)));

        // Ten more seconds would have room for five polls and ten ticks. Unchanged counts show
        // that both timers have ended.
        const qsizetype ticked = ticks.size();
        o.f.clock.advance(10'000);
        QCOMPARE(asked.size(), replies.size());
        QCOMPARE(ticks.size(), ticked);
    }

    void downloadStartsAndTheirFailures()
    {
        OptikonFixture o;
        // Never settles, so this download goes on until its model is destroyed.
        o.f.runner.route(
            "GET", u"/api/optikon/models/pull/a"_s, FakeResponse::json(R"({"status":"downloading"})"));
        // On the heap so that the test can destroy it midway while the runner and the clock live
        // on.
        auto model = std::make_unique<OptikonPaneModel>(*o.f.model);
        // A name with a slash or a blank is refused before an entry is made or a request sent; the
        // single POST counted below confirms the latter.
        model->pull(u"../etc"_s);
        model->pull(u"bad name"_s);
        QVERIFY(model->pulls().empty());

        // The field's blanks and tabs are cut off before the name is checked and sent, and the
        // field is emptied once the pull has begun.
        model->setPullName(u" \ta\t"_s);
        QVERIFY(model->canPullByName());
        model->pullByName();
        QCOMPARE(model->pullName(), QString());
        QTRY_COMPARE(o.sent("POST", u"/api/optikon/models/pull"_s).size(), 1);
        QCOMPARE(o.sent("POST", u"/api/optikon/models/pull"_s).last().body, QByteArray(R"({"model":"a"})"));
        QCOMPARE(model->otherPulls(), QStringList { u"a"_s });

        // Elapsed time as the row shows it, moved by the one-second tick.
        const qint64 start = o.f.clock.monotonicMs();
        // 61 000 ms are 61 seconds, shown as "1m 1s".
        QVERIFY(o.f.runUntil([&] { return o.f.clock.monotonicMs() - start >= 61'000; }, 70'000, 500));
        QCOMPARE(model->control(u"a"_s, false).text, u"Downloading · 1m 1s"_s);
        // A poll every 2 s makes about 30 in 61 s; 25 leaves some slack but would catch a poll
        // that had stopped or slowed down.
        QVERIFY(o.sent("GET", u"/api/optikon/models/pull/a"_s).size() >= 25);

        // Closing the pane ends the poll: no pass after the cancelled sleep.
        const qsizetype asked = o.sent("GET", u"/api/optikon/models/pull/a"_s).size();
        model.reset();
        o.f.clock.advance(10'000);
        QCOMPARE(o.sent("GET", u"/api/optikon/models/pull/a"_s).size(), asked);

        // A refused start becomes "error" with the runner's text, offered again as Retry.
        o.f.runner.route(
            "POST", u"/api/optikon/models/pull"_s, FakeResponse::json(R"({"error":"Unknown model"})", 404));
        OptikonPaneModel again(*o.f.model);
        again.pull(u"b"_s);
        // The entry exists as soon as pull() returns, so at() finds it on the first try and the
        // wait is only for its status to change.
        QTRY_COMPARE(again.pulls().at(u"b"_s).status, u"error"_s);
        const auto control = again.control(u"b"_s, false);
        QCOMPARE(control.kind, OptikonPaneModel::RowControl::Kind::Retry);
        QCOMPARE(control.error, std::optional(Outside(u"Unknown model"_s)));
        QVERIFY(!again.state().error());

        // A start answered with no status is still downloading, and is asked after.
        o.f.runner.route("POST", u"/api/optikon/models/pull"_s, FakeResponse::json("{}"));
        o.f.runner.route(
            "GET", u"/api/optikon/models/pull/c"_s, FakeResponse::json(R"({"status":"complete"})"));
        again.pull(u"c"_s);
        // The runner keeps its record across both models: one POST each for a, b and c.
        QTRY_COMPARE(o.sent("POST", u"/api/optikon/models/pull"_s).size(), 3);
        // Read as an error, it would never be asked after.
        QVERIFY(o.f.runUntil(
            [&] {
                const auto it = again.pulls().find(u"c"_s);
                return it != again.pulls().end() && it->second.status == u"complete"_s;
            },
            10'000));
        // The first poll already answered "complete", so a second one would mean that the poll
        // outlived its download.
        QCOMPARE(o.sent("GET", u"/api/optikon/models/pull/c"_s).size(), 1);
        QVERIFY(!again.state().error());
    }

    // The tool's texts 300 characters without a space: the pane, about 600 wide in the smallest
    // settings window, is not widened by any of them.
    void longNamesKeepThePaneInsideItsWindow()
    {
        const QString m(300, u'm');
        OptikonFixture o;
        // Every text a status can carry is long here. The server is unhealthy so that its error is
        // shown as the server text, and running so that the served model's name is shown too.
        o.f.runner.route("GET", u"/api/optikon/status"_s,
            FakeResponse::json(QJsonDocument(
                QJsonObject { { u"healthy"_s, false }, { u"version"_s, m }, { u"error"_s, m },
                    { u"models"_s, QJsonArray { m, m } },
                    { u"serve"_s,
                        QJsonObject { { u"running"_s, true }, { u"model"_s, m }, { u"port"_s, 8100 } } } })
                                   .toJson()));
        // The first row has the long text even for its name. The second keeps a short name by
        // which the test can find it, and has a description of 1 << 20, or 1 048 576, characters.
        o.f.runner.route("GET", u"/api/optikon/models"_s,
            FakeResponse::json(QJsonDocument(
                QJsonObject { { u"models"_s,
                    QJsonArray { QJsonObject { { u"name"_s, m }, { u"task"_s, m }, { u"description"_s, m },
                                     { u"sizeMb"_s, 6 }, { u"downloaded"_s, true } },
                        // A listed model whose task and description are the long ones.
                        QJsonObject { { u"name"_s, u"wide"_s }, { u"task"_s, m },
                            { u"description"_s, QString(1 << 20, u'd') } } } } })
                                   .toJson()));
        OptikonPane pane(*o.f.model);
        pane.resize(600, 900);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QTRY_VERIFY(pane.servingLabel()->text().startsWith(u"\u2068mmm"));
        QTRY_VERIFY(pane.row(u"wide"_s));
        // Empty when nothing is wider than 600; otherwise the text says what is and serves as the
        // failure message.
        const QString wide = Test::tooWide(&pane, 600);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        // The row holds the start of the megabyte description, not the whole of it.
        const auto *description = pane.row(u"wide"_s)->findChild<QLabel *>(u"description"_s);
        QVERIFY(description);
        QVERIFY(description->text().startsWith(u"ddd"));
        QVERIFY2(description->text().size() < 4000, qPrintable(QString::number(description->text().size())));
    }

    void paneShowsStatusSettingsAndModels()
    {
        OptikonFixture o;
        // Stays at "downloading", so the row is still in progress for the elapsed text and the
        // picture at the end.
        o.f.runner.route("GET", u"/api/optikon/models/pull/qwen2.5-vl"_s,
            FakeResponse::json(R"({"status":"downloading"})"));
        OptikonPane pane(*o.f.model);
        pane.resize(720, 900);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QTRY_VERIFY(pane.row(u"tiny"_s));
        QCOMPARE(pane.serverLabel()->text(), u"Healthy"_s);
        QCOMPARE(pane.servingLabel()->text(), u"\u2068yolov8\u2069 · :8100 · pid 4242"_s);
        QVERIFY(pane.stopButton()->isVisibleTo(&pane));
        QCOMPARE(pane.problemLabel()->text(), u"Detection model name is invalid."_s);
        QVERIFY(!pane.actions()->saveButton()->isEnabled());
        // findChild goes by objectName, so these strings have to match the ones the pane sets. A
        // name that doesn't match gives null, and the call on it crashes instead of failing with a
        // message.
        QCOMPARE(pane.row(u"yolov8"_s)->findChild<QLabel *>(u"servingMark"_s)->text(), u"Serving"_s);
        // 4200 × 1048576 is 4 404 019 200 bytes, which reads as 4.40 GB.
        QCOMPARE(pane.row(u"qwen2.5-vl"_s)->findChild<QLabel *>(u"size"_s)->text(),
            QLocale().formattedDataSize(4200LL * 1048576, 2, QLocale::DataSizeSIFormat));

        // Filled in, Save sends the six keys, then asks for the status again.
        QTest::keyClicks(pane.findChild<QLineEdit *>(u"detectionModel"_s), u"yolov8"_s);
        QTest::keyClicks(pane.findChild<QLineEdit *>(u"vlmModel"_s), u"qwen2.5-vl"_s);
        QVERIFY(pane.actions()->saveButton()->isEnabled());
        // Loading the pane has already asked for the status, so only the increase after the click
        // says anything about Save.
        const int statusBefore = o.statusCalls;
        pane.actions()->saveButton()->click();
        QTRY_COMPARE(pane.model().state().notice(), std::optional(u"Optikon settings saved."_s));
        QTRY_COMPARE(o.statusCalls, statusBefore + 1);
        // Compared as parsed JSON, so the order of the keys and the spacing don't matter.
        QCOMPARE(JSONValue::parse(o.sent("PUT", u"/api/optikon/config"_s).last().body),
            optikonJSON(R"({"enabled":true,"host":"localhost","port":8100,"timeoutMs":15000,
                "detectionModel":"yolov8","vlmModel":"qwen2.5-vl"})"));

        // While the server starts, every Serve button and Stop Serving wait.
        o.f.runner.route("POST", u"/api/optikon/serve"_s, FakeResponse::held());
        pane.row(u"tiny"_s)->findChild<QPushButton *>(u"serve"_s)->click();
        // Until the request has arrived there is nothing to inspect or release at index 0.
        QTRY_COMPARE(o.f.runner.heldCount(), 1);
        QVERIFY(!pane.stopButton()->isEnabled());
        QVERIFY(!pane.row(u"tiny"_s)->findChild<QPushButton *>(u"serve"_s)->isEnabled());
        QVERIFY(pane.findChild<QLabel *>(u"starting"_s)->isVisibleTo(&pane));
        QCOMPARE(JSONValue::parse(o.f.runner.heldRequest(0).body), optikonJSON(R"({"model":"tiny"})"));
        o.f.runner.release(0, FakeResponse::json(R"({"running":true,"model":"tiny","port":8101})"));
        QTRY_COMPARE(pane.model().state().notice(), std::optional(u"Serving \u2068tiny\u2069."_s));
        // The status route still names yolov8 as the served model, so tiny's row is expected to
        // offer Serve again although the notice says it is being served. The row is looked up
        // afresh in each step, because a pointer kept from before a refresh would dangle if the
        // row had been rebuilt.
        QTRY_VERIFY(pane.row(u"tiny"_s)->findChild<QPushButton *>(u"serve"_s));
        QVERIFY(pane.row(u"tiny"_s)->findChild<QPushButton *>(u"serve"_s)->isEnabled());

        pane.stopButton()->click();
        QTRY_COMPARE(pane.model().state().notice(), std::optional(u"Stopped the model server."_s));
        QCOMPARE(o.sent("POST", u"/api/optikon/serve/stop"_s).last().body, QByteArray("{}"));

        pane.row(u"qwen2.5-vl"_s)->findChild<QPushButton *>(u"download"_s)->click();
        QTRY_VERIFY(pane.row(u"qwen2.5-vl"_s)->findChild<QLabel *>(u"elapsed"_s));
        // The clock has stood still since the click, so the elapsed time is exactly 1000 ms. Below
        // a minute it is shown with a decimal, "1.0s", unlike the "1m 1s" of longer downloads.
        o.f.clock.advance(1000);
        QTRY_COMPARE(
            pane.row(u"qwen2.5-vl"_s)->findChild<QLabel *>(u"elapsed"_s)->text(), u"Downloading · 1.0s"_s);
        // Comes last so that the picture shows the download row in progress.
        Test::saveShotBothSchemes(pane, u"optikon-downloading"_s);
    }
};

// The .moc include has to follow the class: a Q_OBJECT class declared in a source file gets its
// meta-object code from there, and that code needs the full declaration.
PELORIN_TEST(tst_Optikon)
#include "tst_Optikon.moc"
