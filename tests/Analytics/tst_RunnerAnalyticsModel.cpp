#include "Analytics/RunnerAnalyticsModel.h"
#include "AnalyticsFixture.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

QString analyticsQuery(const Test::FakeRequest &request)
{
    QStringList items;
    for (const auto &[name, value] : request.query)
        items.append(name + u'=' + value);
    return items.join(u'&');
}

} // namespace

class tst_RunnerAnalyticsModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Windows of every request, per period, against a clock at 2026-01-01T00:00:00Z plus 1 ms.
    void requestTablePerPeriod_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QStringList>("expected"); // "path?query" for requests whose window moves
        const qint64 t = 1767225600001; // the fixture's clock after advancing 1 ms
        const auto ms = [](qint64 v) { return QString::number(v); };
        QTest::newRow("7 days")
            << u"7d"_s
            << QStringList {
                   u"/api/stats?from="_s + ms(t - 604800000) + u"&to="_s + ms(t),
                   u"/api/stats?from="_s + ms(t - 1209600000) + u"&to="_s + ms(t - 604800000),
                   u"/api/stats/timeseries?end="_s + ms(t) + u"&granularity=day&start="_s + ms(t - 604800000),
                   u"/api/stats/quality-trend?days=7"_s,
                   u"/api/stats/dormant?days=30"_s,
                   u"/api/insights/productivity?endDate=2026-01-01&startDate=2025-12-25"_s,
                   u"/api/insights/roi?hourlyRate=50"_s,
               };
        QTest::newRow("90 days, unknown stored text is 30")
            << u"14d"_s
            << QStringList {
                   u"/api/stats?from="_s + ms(t - 2592000000) + u"&to="_s + ms(t),
                   u"/api/stats/quality-trend?days=30"_s,
                   u"/api/insights/productivity?endDate=2026-01-01&startDate=2025-12-25"_s,
               };
        QTest::newRow("90 days") << u"90d"_s
                                 << QStringList {
                                        u"/api/stats/timeseries?end="_s + ms(t) + u"&granularity=day&start="_s
                                            + ms(t - 7776000000),
                                        u"/api/stats/quality-trend?days=90"_s,
                                        u"/api/stats/top-failed?limit=10"_s,
                                    };
    }
    void requestTablePerPeriod()
    {
        QFETCH(QString, period);
        QFETCH(QStringList, expected);
        Test::AnalyticsFixture f;
        f.defaults->setValue(u"analytics.period"_s, JSONValue(period));
        f.makeReady();
        f.clock.advance(1);
        RunnerAnalyticsModel model(*f.model);
        QCoro::waitFor(model.load());
        QStringList sent;
        for (const Test::FakeRequest &request : f.runner.requests())
            sent.append(request.path + (request.hasQuery ? u"?"_s + analyticsQuery(request) : QString()));
        for (const QString &request : expected)
            QVERIFY2(sent.contains(request), qPrintable(request + u" not in\n"_s + sent.join(u'\n')));
        // The gate, the eighteen, the ROI figures.
        QCOMPARE(f.statsRequests(), 20);
        QVERIFY(model.data().stats.has_value());
        QCOMPARE(model.data().workflows.size(), 1);
        QVERIFY(model.data().roi);
        QCOMPARE(model.data().roi->estimatedHoursSaved, 4.0);
        QVERIFY(!model.loading());
    }

    void gateFailureKeepsDataAndSendsNothingElse_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("server error") << QByteArray("{}") << u"broken"_s << false;
        QTest::newRow("unauthorized")
            << QByteArray("401") << u"Your runner session has expired. Sign in again."_s << true;
    }
    void gateFailureKeepsDataAndSendsNothingElse()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        QFETCH(bool, signedOut);
        Test::AnalyticsFixture f;
        f.makeReady();
        RunnerAnalyticsModel model(*f.model);
        QCoro::waitFor(model.load());
        const AnalyticsData loaded = model.data();
        QVERIFY(loaded.stats.has_value());
        f.runner.clearRequests();
        if (reply == "{}")
            f.replies.remove(u"/api/stats"_s);
        else
            f.replies[u"/api/stats"_s] = reply;
        QCoro::waitFor(model.load());
        QCOMPARE(model.error().value_or(ShownText()), error);
        AnalyticsData shown = model.data();
        QCOMPARE(shown.stale, AnalyticsRequests::shownFigures(loaded));
        shown.stale.clear();
        QVERIFY(shown == loaded);
        QCOMPARE(f.statsRequests(), 1);
        QVERIFY(!model.loading());
        QCOMPARE(f.auth().state().kind == RunnerAuth::State::Kind::SignedIn, !signedOut);
    }

    void runnerDownShowsUnreachable()
    {
        Test::AnalyticsFixture f;
        f.makeReady();
        RunnerAnalyticsModel model(*f.model);
        f.runner.close();
        QCoro::waitFor(model.load());
        QVERIFY2(model.error().value_or(ShownText()).text().startsWith(u"The runner is not reachable ("_s),
            qPrintable(model.error() ? model.error()->text() : u"none"_s));
        QVERIFY(model.data() == AnalyticsData());
    }

    // One statistics request failing or answering oddly empties only its field, which is named as not
    // loaded, and clears the error.
    void oddRepliesFallBackPerField()
    {
        Test::AnalyticsFixture f;
        f.makeReady();
        RunnerAnalyticsModel model(*f.model);
        f.replies.remove(u"/api/stats"_s);
        QCoro::waitFor(model.load());
        QVERIFY(model.error().has_value());
        f.replies[u"/api/stats"_s] = R"({"totalRuns":3})";
        f.replies.remove(u"/api/stats/percentiles"_s);
        f.replies[u"/api/stats/timeseries"_s] = R"({"points":{"date":"2025-01-01"}})";
        f.replies[u"/api/stats/weekly-heatmap"_s] = R"([1,2])";
        f.replies[u"/api/insights/productivity"_s] = "null";
        f.replies.remove(u"/api/insights/roi"_s);
        QCoro::waitFor(model.load());
        QVERIFY(!model.error().has_value());
        QVERIFY(!model.data().percentiles.has_value());
        QVERIFY(model.data().timeseries.isEmpty());
        QVERIFY(model.data().heatmap.isEmpty());
        QVERIFY(!model.data().productivity.has_value()); // an empty answer is no figures
        QVERIFY(!model.data().roi.has_value());
        QCOMPARE(model.data().workflows.size(), 1);
        QCOMPARE(model.data().unread,
            QStringList({ u"Run volume and success rate"_s, u"When runs happen"_s, u"p50 / p95"_s,
                u"Productivity"_s, u"ROI"_s }));
        QVERIFY(model.data().stale.isEmpty());
    }

    // A reload whose requests fail keeps what the window showed, the ROI too at the same rate; another
    // rate or window never shows the old figures.
    void aFailedReloadKeepsTheWindowsFigures()
    {
        Test::AnalyticsFixture f;
        f.makeReady();
        RunnerAnalyticsModel model(*f.model);
        QCoro::waitFor(model.load());
        QVERIFY(model.data().percentiles.has_value());
        QCOMPARE(model.data().histogram.size(), 1);
        QVERIFY(model.data().roi.has_value());

        for (const QString &path :
            { u"/api/stats/percentiles"_s, u"/api/stats/histogram"_s, u"/api/insights/roi"_s })
            f.replies.remove(path);
        QCoro::waitFor(model.load());
        QVERIFY(!model.error().has_value());
        QVERIFY(model.data().percentiles.has_value());
        QCOMPARE(model.data().histogram.size(), 1);
        QVERIFY(model.data().roi.has_value());

        model.setHourlyRate(model.hourlyRate() + 10);
        QTRY_VERIFY(!model.data().roi.has_value());
        model.setPeriod(AnalyticsPeriod::Week);
        QCoro::waitFor(model.load());
        QVERIFY(!model.data().percentiles.has_value());
        QVERIFY(model.data().histogram.isEmpty());
    }

    // What a failed request left as an earlier load read it is named stale until a request reads it
    // again; a failed gate leaves every figure shown stale beside its error.
    void keptFiguresAreNamedStale()
    {
        Test::AnalyticsFixture f;
        f.makeReady();
        RunnerAnalyticsModel model(*f.model);
        QCoro::waitFor(model.load());
        QVERIFY(model.data().stale.isEmpty());

        const QHash<QString, QByteArray> good = f.replies;
        for (const QString &path :
            { u"/api/stats/percentiles"_s, u"/api/stats/histogram"_s, u"/api/stats/dormant"_s })
            f.replies.remove(path);
        QCoro::waitFor(model.load());
        // The dormant list was empty: nothing of it is kept, so it is named as not loaded.
        QCOMPARE(model.data().stale, QStringList({ u"p50 / p95"_s, u"Duration histogram"_s }));
        QCOMPARE(model.data().unread, QStringList { u"Dormant workflows"_s });
        f.replies.remove(u"/api/insights/roi"_s);
        QCoro::waitFor(model.loadROI());
        QCOMPARE(model.data().stale, QStringList({ u"p50 / p95"_s, u"Duration histogram"_s, u"ROI"_s }));

        f.replies = good;
        f.replies.remove(u"/api/stats"_s);
        QCoro::waitFor(model.load());
        QCOMPARE(model.error(), std::optional(u"broken"_s));
        QCOMPARE(model.data().stale, AnalyticsRequests::shownFigures(model.data()));
        QVERIFY(model.data().stale.contains(u"Run totals"_s));
        QVERIFY(model.data().unread.isEmpty()); // the error says it

        f.replies = good;
        QCoro::waitFor(model.load());
        QVERIFY(!model.error());
        QVERIFY(model.data().stale.isEmpty());
        QVERIFY(model.data().unread.isEmpty());
    }

    // Each request's reply lands in its own field, decoded as its record, and its failure names that
    // field's figure: stale over what an earlier load read, not loaded where none had. A reply of the
    // wrong shape fails as a failed request does: a list of the wrong items, `{}`, the list as an
    // object, a list or record figure of the wrong type or an identity left out never shows as
    // figures. A scalar figure the runner wrote as something else reads as the record reads it.
    void everyRequestFillsItsOwnField()
    {
        struct Row
        {
            QString path;
            QByteArray member; // empty: the field holds the whole reply
            QString figure;
            QByteArray record; // the members of a record the field reads, a required one first
            QByteArray figureKey; // a figure of the record, sent as `true` to be of the wrong type
            bool required = false; // whether the record's first member is its identity
            bool figureScalar = true; // whether `true` for the figure reads, as for a scalar
        };
        const QList<Row> rows {
            { u"/api/stats"_s, {}, u"Run totals"_s, R"("totalRuns":3)", "successRate", true },
            { u"/api/stats"_s, {}, u"Previous period"_s, R"("totalRuns":3)", "totalRuns", true },
            { u"/api/stats/timeseries"_s, "points", u"Run volume and success rate"_s,
                R"("date":"2025-12-30")", "runs" },
            { u"/api/stats/weekly-heatmap"_s, "cells", u"When runs happen"_s, R"("day":1,"hour":9)",
                "count" },
            { u"/api/stats/anomalies"_s, "anomalies", u"Anomalies"_s, R"("workflowName":"N")", "value" },
            { u"/api/insights/proactive"_s, "cards", u"Insights"_s, R"("title":"T")", "body" },
            { u"/api/stats/flakiness"_s, "scores", u"Flakiness by step type"_s, R"("stepType":"click")",
                "flakinessRate" },
            { u"/api/stats/percentiles"_s, {}, u"p50 / p95"_s, R"("p50":1200)", "p95" },
            { u"/api/stats/histogram"_s, "buckets", u"Duration histogram"_s, R"("bucket":"<1s")", "count" },
            { u"/api/stats/dormant"_s, "workflows", u"Dormant workflows"_s, R"("workflowName":"N")",
                "lastRunAt" },
            { u"/api/stats/top-failed"_s, "workflows", u"Most failures"_s, R"("workflowId":"w1")",
                "failedRuns", true },
            { u"/api/stats/correlated-failures"_s, "correlations", u"Failing together"_s, R"("count":2)",
                "workflowNames" },
            { u"/api/stats/step-breakdown"_s, "breakdown", u"Time by step type"_s, R"("stepType":"click")",
                "totalDurationMs" },
            { u"/api/stats/intervention-rate"_s, {}, u"Human intervention"_s, R"("interventionRate":12)",
                "totalRuns" },
            { u"/api/stats/quality-trend"_s, "points", u"Quality trend"_s, R"("date":"2025-12-30")",
                "composite" },
            { u"/api/stats/workflows"_s, "workflows", u"Workflows"_s, R"("workflowId":"w1")", "totalRuns",
                true },
            // A health without its workflow's id joins no row: it is read all the same.
            { u"/api/stats/health"_s, "workflows", u"Workflow health"_s, R"("workflowId":"w1")", "status" },
            { u"/api/insights/productivity"_s, {}, u"Productivity"_s, R"("topApps":[])", "summary", false,
                false },
        };
        // Plain literals: the meta-object compiler misreads unbalanced braces inside raw strings.
        const auto body = [](const Row &row, const QByteArray &record) -> QByteArray {
            if (row.member.isEmpty())
                return "{" + record + "}";
            return "{\"" + row.member + "\":[{" + record + "}]}";
        };
        Test::AnalyticsFixture f;
        for (const Row &row : rows)
            f.replies[row.path] = body(row, row.record);
        f.makeReady();
        RunnerAnalyticsModel model(*f.model);
        QCoro::waitFor(model.load());
        QVERIFY(model.data().stale.isEmpty() && model.data().unread.isEmpty());
        QCOMPARE(AnalyticsRequests::shownFigures(model.data()), AnalyticsRequests::figureNames());
        QCOMPARE(AnalyticsRequests::figureNames().first(rows.size()), [&] {
            QStringList names;
            for (const Row &row : rows)
                names.append(row.figure);
            return names;
        }());
        const AnalyticsData loaded = model.data();
        // Totals without any of their members are none read: shown, they would be zeros and "No Runs
        // in This Period". A count as text is that count. The gate, which reads nothing, lets the
        // load go on.
        for (const auto &[totals, runs] : { std::pair { QByteArray("{}"), std::optional<qint64>() },
                 std::pair { QByteArray(R"({"totalRuns":"3"})"), std::optional<qint64>(3) } }) {
            const QByteArray reply = std::exchange(f.replies[u"/api/stats"_s], totals);
            RunnerAnalyticsModel first(*f.model);
            QCoro::waitFor(first.load());
            QVERIFY(!first.error());
            QCOMPARE(first.data().unread,
                runs ? QStringList() : (QStringList { u"Run totals"_s, u"Previous period"_s }));
            QCOMPARE(first.data().stats.has_value(), runs.has_value());
            if (runs)
                QCOMPARE(first.data().stats->totalRuns, *runs);
            f.replies[u"/api/stats"_s] = reply;
        }
        for (const Row &row : rows.mid(2)) { // "/api/stats" is also the gate: its failure fails the load
            const QByteArray good = f.replies.take(row.path);
            const QByteArray wrongType = row.record + ",\"" + row.figureKey + "\":true";
            QList<QByteArray> failures { QByteArray(), QByteArray(R"("walk")"), QByteArray("{}"),
                QByteArray("null"), QByteArray(R"([1,"two",null])") };
            if (!row.figureScalar)
                failures.append(body(row, wrongType));
            if (row.member.isEmpty()) {
                failures.append("[{" + row.record + "}]"); // the record in a list
            } else {
                failures.append("{\"" + row.member + "\":[1,\"two\",null]}");
                failures.append("{\"" + row.member + "\":{" + row.record + "}}"); // the list as an object
                failures.append("{\"" + row.member + "\":[{" + row.record + "},5]}");
                failures.append("[{" + row.record + "}]");
            }
            if (row.required) {
                const qsizetype comma = row.record.indexOf(',');
                failures.append(body(row, comma < 0 ? QByteArray() : row.record.mid(comma + 1))); // left out
                failures.append(
                    body(row, row.record.left(row.record.indexOf(':') + 1) + "true")); // wrong type
            }
            for (const QByteArray &failure : failures) {
                if (failure.isEmpty())
                    f.replies.remove(row.path); // a 500
                else
                    f.replies[row.path] = failure;
                QCoro::waitFor(model.load());
                QVERIFY2(model.data().stale == QStringList { row.figure },
                    qPrintable(row.figure + u": "_s + QString::fromUtf8(failure) + u" read as "_s
                        + model.data().stale.join(u", "_s)));
                QVERIFY2(
                    model.data() ==
                        [&] {
                            AnalyticsData kept = loaded;
                            kept.stale = { row.figure };
                            return kept;
                        }(),
                    qPrintable(row.figure + u": "_s + QString::fromUtf8(failure)));
            }
            RunnerAnalyticsModel first(*f.model);
            QCoro::waitFor(first.load());
            QCOMPARE(first.data().unread, QStringList { row.figure });
            QVERIFY(first.data().stale.isEmpty());
            if (row.figureScalar) {
                f.replies[row.path] = body(row, wrongType);
                QCoro::waitFor(model.load());
                QVERIFY2(model.data().stale.isEmpty(), qPrintable(row.figure + u" of the wrong type"_s));
                QVERIFY(AnalyticsRequests::shownFigures(model.data()).contains(row.figure));
            }
            f.replies[row.path] = good;
            QCoro::waitFor(model.load());
            QVERIFY(model.data().stale.isEmpty());
        }
    }

    // The newest load wins: a period change cancels the load of the old window, which applies nothing.
    void periodChangeDropsTheOlderLoad()
    {
        Test::AnalyticsFixture f;
        f.makeReady();
        RunnerAnalyticsModel model(*f.model);
        f.replies[u"/api/stats/workflows"_s] = "held";
        QStringList log;
        connect(&model, &RunnerAnalyticsModel::dataChanged, &model,
            [&] { log.append(u"data "_s + QString::number(model.data().workflows.size())); });
        connect(&model, &RunnerAnalyticsModel::loadingChanged, &model,
            [&] { log.append(model.loading() ? u"loading"_s : u"idle"_s); });
        model.start();
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.replies[u"/api/stats/workflows"_s] = R"({"workflows":[{"workflowId":"a"},{"workflowId":"b"}]})";
        model.setPeriod(AnalyticsPeriod::Week);
        QCOMPARE(f.defaults->raw(u"analytics.period"_s), std::optional(JSONValue(u"7d"_s)));
        QTRY_VERIFY(!model.loading());
        // The old reply released last changes nothing.
        f.runner.release(0, Test::FakeResponse::json(R"({"workflows":[]})"));
        QTest::qWait(50); // the old reply changes nothing meanwhile
        QCOMPARE(log, (QStringList { u"loading"_s, u"data 2"_s, u"data 2"_s, u"idle"_s }));
        QCOMPARE(model.data().workflows.size(), 2);
        QCOMPARE(f.sent(u"/api/stats/workflows"_s).last().queryValue(u"from"_s).toLongLong() + 604800000,
            f.sent(u"/api/stats/workflows"_s).last().queryValue(u"to"_s).toLongLong());
    }

    // Run events reload at most once per 10 s, dropped rather than queued.
    void runEventsReloadAtMostEveryTenSeconds()
    {
        Test::AnalyticsFixture f;
        f.makeReady();
        RunnerAnalyticsModel model(*f.model);
        model.start();
        QTRY_COMPARE(f.count(u"/api/insights/roi"_s), 1);
        const auto gates = [&] { return f.count(u"/api/stats/percentiles"_s); };
        QCOMPARE(gates(), 1);
        for (const char *type : { "run_started", "step_completed", "workflow_completed", "Run_completed" })
            f.pushEvent(QByteArray("{\"type\":\"") + type + "\",\"runId\":\"r1\"}");
        f.pushEvent(R"({"type":"run_completed","runId":"r1"})");
        QTRY_COMPARE(f.count(u"/api/insights/roi"_s), 2);
        QCOMPARE(gates(), 2);
        f.clock.advance(5000);
        f.pushEvent(R"({"type":"run_failed","runId":"r2"})");
        f.clock.advance(5000); // 10 s: not more than 10
        f.pushEvent(R"({"type":"run_failed","runId":"r3"})");
        f.clock.advance(1000);
        f.pushEvent(R"({"type":"run_stopped","runId":"r4"})");
        QTRY_COMPARE(f.count(u"/api/insights/roi"_s), 3);
        QTest::qWait(50); // no further gate comes meanwhile
        QCOMPARE(gates(), 3);
    }

    void exportWritesOnlyTheChosenFile()
    {
        Test::AnalyticsFixture f;
        f.runner.route("GET", u"/api/stats/export"_s, [](const Test::FakeRequest &request) {
            return request.queryValue(u"format"_s) == u"csv"
                ? Test::FakeResponse::text("id,status\nr1,=cmd\n", 200, "text/csv")
                : Test::FakeResponse::text("", 200, "application/json");
        });
        f.defaults->setValue(u"analytics.period"_s, JSONValue(u"7d"_s));
        f.makeReady();
        RunnerAnalyticsModel model(*f.model);
        QTemporaryDir folder;
        QStringList asked;
        std::optional<QString> choose = folder.filePath(u"runs.csv"_s);
        model.setSaveExport([&](const QByteArray &data, const QString &name,
                                bool csv) -> std::expected<std::optional<QString>, QString> {
            asked.append(name + (csv ? u" csv"_s : u" json"_s));
            if (!choose)
                return std::nullopt;
            QFile file(*choose);
            if (!file.open(QIODevice::WriteOnly))
                return std::unexpected(u"Permission denied"_s);
            file.write(data);
            return choose;
        });
        QCoro::waitFor(model.exportRuns(true));
        const Test::FakeRequest request = f.sent(u"/api/stats/export"_s).last();
        QCOMPARE(analyticsQuery(request).section(u'&', 0, 0), u"format=csv"_s);
        QCOMPARE(
            request.queryValue(u"to"_s).toLongLong() - request.queryValue(u"from"_s).toLongLong(), 604800000);
        QCOMPARE(request.queryValue(u"to"_s).toLongLong(), f.clock.now().toMSecsSinceEpoch());
        QCOMPARE(asked, QStringList { u"pelorin-analytics-7d.csv csv"_s });
        QFile written(*choose);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("id,status\nr1,=cmd\n"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList { u"runs.csv"_s });

        // A failed write shows; an empty reply still offers a file; a cancel keeps the error line.
        choose = u"/proc/forbidden/runs.json"_s;
        QCoro::waitFor(model.exportRuns(false));
        QCOMPARE(model.error(), std::optional(u"Export failed: \u2068Permission denied\u2069"_s));
        QCOMPARE(asked.last(), u"pelorin-analytics-7d.json json"_s);
        choose.reset();
        QCoro::waitFor(model.exportRuns(true));
        QCOMPARE(model.error(), std::optional(u"Export failed: \u2068Permission denied\u2069"_s));

        // A failed request opens no panel.
        f.runner.route(
            "GET", u"/api/stats/export"_s, Test::FakeResponse::json(R"({"error":"disk full"})", 500));
        const qsizetype panels = asked.size();
        QCoro::waitFor(model.exportRuns(true));
        QCOMPARE(model.error(), std::optional(u"Export failed: \u2068disk full\u2069"_s));
        QCOMPARE(asked.size(), panels);
    }

    void roiFollowsTheRateAndItsFailureKeepsTheFigures()
    {
        Test::AnalyticsFixture f;
        f.makeReady();
        RunnerAnalyticsModel model(*f.model);
        QCoro::waitFor(model.load());
        // A rate stored anywhere (here straight into the defaults) asks for the figures again.
        const qsizetype asked = f.sent(u"/api/insights/roi"_s).size();
        f.replies[u"/api/insights/roi"_s] = R"({"estimatedHoursSaved":7})";
        f.defaults->set(analyticsHourlyRateSetting, 62.4);
        QTRY_COMPARE(model.data().roi.value_or(AnalyticsROI()).estimatedHoursSaved, 7.0);
        QCOMPARE(f.sent(u"/api/insights/roi"_s).size(), asked + 1);
        QCOMPARE(f.sent(u"/api/insights/roi"_s).last().queryValue(u"hourlyRate"_s), u"62"_s);
        QVERIFY(model.data().roi.has_value());
        f.replies.remove(u"/api/insights/roi"_s);
        QCoro::waitFor(model.loadROI());
        QCOMPARE(f.sent(u"/api/insights/roi"_s).size(), asked + 2);
        QVERIFY(model.data().roi.has_value()); // of this rate still
        QVERIFY(model.data().stats.has_value());
        QVERIFY(!model.error().has_value());
        // The runner's forms read: hours as text, a count it can't read left out.
        f.replies[u"/api/insights/roi"_s] = R"({"estimatedHoursSaved":"7","totalRuns":"many"})";
        QCoro::waitFor(model.loadROI());
        QVERIFY(model.data().stale.isEmpty());
        QCOMPARE(model.data().roi.value_or(AnalyticsROI()).estimatedHoursSaved, 7.0);
        QVERIFY(!model.data().roi.value_or(AnalyticsROI()).totalRuns);
        // A reply of the wrong shape fails the same way, where read as it came it showed no figures.
        for (const QByteArray &body : { QByteArray(R"("walk")"), QByteArray("{}"),
                 QByteArray(R"({"error":"down"})"), QByteArray(R"([1,"two",null])") }) {
            f.replies[u"/api/insights/roi"_s] = body;
            QCoro::waitFor(model.loadROI());
            QVERIFY2(model.data().roi.value_or(AnalyticsROI()).estimatedHoursSaved == 7.0, body.constData());
            QCOMPARE(model.data().stale, QStringList { u"ROI"_s });
        }
    }

    void storedSettingsReadAsTheirDefaults_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("expected");
        QTest::newRow("lower case") << u"quality"_s << int(AnalyticsTab::Overview);
        QTest::newRow("exact") << u"Quality"_s << int(AnalyticsTab::Quality);
    }
    void storedSettingsReadAsTheirDefaults()
    {
        QFETCH(QString, tab);
        QFETCH(int, expected);
        Test::AnalyticsFixture f;
        f.defaults->setValue(u"analytics.tab"_s, JSONValue(tab));
        RunnerAnalyticsModel model(*f.model);
        QCOMPARE(int(model.tab()), expected);
        QCOMPARE(model.period(), AnalyticsPeriod::Month);
        QCOMPARE(model.hourlyRate(), 50.0);
        model.setTab(AnalyticsTab::Workflows);
        QCOMPARE(f.defaults->raw(u"analytics.tab"_s), std::optional(JSONValue(u"Workflows"_s)));
        QCOMPARE(model.tab(), AnalyticsTab::Workflows);
    }
};

PELORIN_TEST(tst_RunnerAnalyticsModel)
#include "tst_RunnerAnalyticsModel.moc"
