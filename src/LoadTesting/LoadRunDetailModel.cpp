/*
 * Loads one run and its samples through the runner, folds the run's progress events into that
 * state, and derives from it the texts and tiles that a view draws. Requests and events both end
 * in the same small setters, which compare before they assign and signal. A load publishes the run
 * first and the samples second, while an event edits a copy of the run and publishes it once. An
 * event that leaves the run finished goes on into a reload, so the stored record has the last word
 * over the live figures.
 */
#include "LoadTesting/LoadRunDetailModel.h"

#include "AppModel/AppModel.h"
#include "Charts/StaleFigures.h"
#include "LoadTesting/LoadTestingTables.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEventPayloads.h"
#include "Shared/OutsideText.h"

#include <QLocale>
#include <QPointer>
#include <cmath>

namespace Pelorin {

LoadRunDetailModel::LoadRunDetailModel(AppModel &app, QString runId, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_runId(std::move(runId))
{ }

LoadRunDetailModel::~LoadRunDetailModel() = default;

void LoadRunDetailModel::start()
{
    // The first callback reads everything anew, the second applies one event to what is already
    // held. Both capture this, so they rely on m_events, a member, to stop calling them once the
    // model is gone.
    m_events.start(
        this, m_app.events(), [this] { return reload(); },
        [this](RunnerEvent event) { return handle(std::move(event)); });
}

// Followed by a change of the load state, which the view redraws on.
void LoadRunDetailModel::setSamplesFailed(bool failed)
{
    m_samplesFailed = failed;
}

void LoadRunDetailModel::setRun(std::optional<LoadTestRun> run)
{
    // handle() calls this after every matching event, even one that altered nothing, so this
    // comparison is what keeps runChanged from firing each time.
    if (m_run == run)
        return;
    m_run = std::move(run);
    Q_EMIT runChanged();
}

void LoadRunDetailModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

void LoadRunDetailModel::setStopping(bool stopping)
{
    if (m_stopping == stopping)
        return;
    m_stopping = stopping;
    Q_EMIT stoppingChanged();
}

// ---- derived ----

ShownText LoadRunDetailModel::title() const
{
    return ShownText::ours(m_run ? QStringLiteral("%1 run").arg(m_run->kindWord()) : QStringLiteral("Run"));
}

ShownText LoadRunDetailModel::subtitle() const
{
    return m_run ? ShownText::ours(LoadTesting::dateText(m_run->startedAt)) : ShownText();
}

QString LoadRunDetailModel::consoleText() const
{
    // The stored output is used only when the run is over and that output is not empty. A finished
    // run stored without output therefore still shows the tail gathered live.
    if (m_run && !m_run->isActive() && !m_run->output.isEmpty())
        return m_run->output.wire(); // for the console view, which bounds its lines
    return m_outputTail;
}

QString LoadRunDetailModel::consoleEmptyText() const
{
    return isActive() ? QStringLiteral("Waiting for output…") : QStringLiteral("No output.");
}

LoadRunHeader LoadRunDetailModel::header(const QDateTime &now) const
{
    return m_run ? header(*m_run, m_samples, m_elapsed, now) : LoadRunHeader();
}

namespace {

std::optional<double> loadPeakRps(const QList<StressSample> &samples)
{
    // Starts empty rather than at zero, so a list without a finite rate gives no peak instead of a
    // peak of 0. Rates of 10, NaN, 25 and 20 give 25; the NaN is skipped before it can reach
    // std::max.
    std::optional<double> peak;
    for (const StressSample &sample : samples)
        if (std::isfinite(sample.rps))
            peak = std::max(peak.value_or(sample.rps), sample.rps);
    return peak;
}

} // namespace

// Works only from its arguments, so a header can be built for a run that no model holds.
LoadRunHeader LoadRunDetailModel::header(const LoadTestRun &run, const QList<StressSample> &samples,
    const std::optional<Elapsed> &elapsed, const QDateTime &now)
{
    LoadRunHeader header;
    header.status = run.status;
    // A total of zero or less gives no progress, nor does a finished run, although the last
    // elapsed figures stay held.
    if (elapsed && elapsed->total > 0 && run.isActive()) {
        // A runner clock behind the run's start reports a negative count: no time has passed yet.
        const qint64 seconds = std::max<qint64>(elapsed->now, 0);
        // Only the value is capped at the total; the caption keeps the count as reported. With a
        // total of 60, a count of 75 gives the value 60 and the caption "75s of 60s", and a count
        // of -3 gives 0 and "0s of 60s".
        header.progress = LoadRunHeader::Progress { std::min(seconds, elapsed->total), elapsed->total,
            QString::number(seconds) + u"s of " + QString::number(elapsed->total) + u's' };
    }
    const QLocale locale;
    // Our labels and our formatted figures.
    const auto tile = [](const QString &title, const QString &value) {
        return LoadRunHeader::Tile { ShownText::ours(title), ShownText::ours(value) };
    };
    if (run.isStress()) {
        LoadRunHeader::Tile requests
            = tile(QStringLiteral("Requests"), locale.toString(run.requestsTotal.value_or(0)));
        // The detail appears only when the run reports a failure count: a reported 0 reads "0
        // failed" in the secondary color, 3 reads "3 failed" in red, and an absent count shows
        // nothing.
        if (run.requestsFailed) {
            requests.detail
                = ShownText::ours(QStringLiteral("%1 failed").arg(locale.toString(*run.requestsFailed)));
            requests.detailColor = *run.requestsFailed > 0 ? NamedColor::Red : NamedColor::Secondary;
        }
        const StressSample *latest = samples.isEmpty() ? nullptr : &samples.last();
        // The run's own figure wins whenever it is present, even if it is 0. Until then the newest
        // sample stands in, with its p50 in the place of the average, and without samples the
        // value stays empty.
        const auto fromLatest = [&](std::optional<double> own, double StressSample::*field) {
            return own ? own : latest ? std::optional(latest->*field) : std::nullopt;
        };
        header.tiles = {
            requests,
            tile(QStringLiteral("Peak RPS"),
                LoadTesting::wholeNumber(run.maxRps ? run.maxRps : loadPeakRps(samples))),
            tile(QStringLiteral("Avg latency"),
                Fmt::duration(fromLatest(run.avgLatencyMs, &StressSample::p50))),
            tile(QStringLiteral("p95 / p99"),
                Fmt::duration(fromLatest(run.p95LatencyMs, &StressSample::p95)) + u" / "
                    + Fmt::duration(fromLatest(run.p99LatencyMs, &StressSample::p99))),
        };
    } else {
        header.tiles = {
            tile(QStringLiteral("Passed"), LoadTesting::countText(run.passed)),
            tile(QStringLiteral("Failed"), LoadTesting::countText(run.failed)),
            tile(QStringLiteral("Errors"), LoadTesting::countText(run.errors)),
            tile(QStringLiteral("Total"), LoadTesting::countText(run.totalTests)),
        };
    }
    // Added after the branch so that both kinds of run end with it. The text depends on the time
    // passed in, so a caller must build the header again to move it on.
    header.tiles.append(tile(QStringLiteral("Duration"), run.durationText(now)));
    return header;
}

// ---- loading ----

QCoro::Task<> LoadRunDetailModel::reload()
{
    co_await m_load.run([this](CancellationToken cancel) { return load(cancel); });
}

void LoadRunDetailModel::refresh()
{
    detach(reload());
}

QCoro::Task<> LoadRunDetailModel::load(CancellationToken cancel)
{
    // The model can be destroyed during either co_await, so self is tested after each one before
    // any member is touched. A cancelled load also leaves there without setting a state, since the
    // outcome is then the newer load's to report.
    QPointer self(this);
    setLoadState(LoadState::loading());
    UrlPath runPath = LoadTesting::path({ QStringLiteral("runs"), m_runId });
    // A record of another run never shows as this one: Stop would name this one.
    auto record = co_await LoadTesting::get<LoadTestRunReply>(m_app,
        LoadTesting::request("GET", std::move(runPath), std::nullopt, QList<HttpQueryItem>(),
            LoadTesting::requestTimeout, cancel),
        m_runId);
    if (!self || cancel.isCancelled())
        co_return;
    if (!record) {
        // The run and samples already held stay in place, so a failed reload does not blank the
        // page.
        setLoadState(LoadState::failed(record.error().errorDescription()));
        co_return;
    }
    // Published before the samples are requested, so the run shows even if that second request
    // fails.
    setRun(std::move(record->record));

    UrlPath metricsPath = LoadTesting::path({ QStringLiteral("runs"), m_runId, QStringLiteral("metrics") });
    // Failed samples, or a reply without their list, keep the charts shown, and the page says so;
    // a run without samples sends an empty list.
    auto list = co_await LoadTesting::get<StressSamplesReply>(m_app,
        LoadTesting::request("GET", std::move(metricsPath), std::nullopt, QList<HttpQueryItem>(),
            LoadTesting::requestTimeout, cancel));
    if (!self || cancel.isCancelled())
        co_return;
    setSamplesFailed(!list);
    if (!list) {
        setLoadState(LoadState::failed(OutsideText::lines({ list.error().errorDescription(),
            ShownText::ours(StaleFigures::unread({ QStringLiteral("Samples") })) })));
        co_return;
    }
    QList<StressSample> fetched;
    // Entries that hold no readable sample are left out here, so the length compared below counts
    // usable samples only.
    for (ListedStressSample &listed : list->items) {
        if (listed.sample)
            fetched.append(std::move(*listed.sample));
    }
    // With 12 samples held, a reply of 10 is dropped, 12 equal ones change nothing, and 12 that
    // differ or 13 replace the list. Equal lengths must pass, or corrected figures would never be
    // taken over.
    if (fetched.size() >= m_samples.size() && fetched != m_samples) {
        m_samples = std::move(fetched);
        Q_EMIT samplesReset();
    }
    setLoadState(LoadState::loaded());
}

// ---- actions ----

QCoro::Task<> LoadRunDetailModel::stop()
{
    QPointer self(this);
    setStopping(true);
    UrlPath path = LoadTesting::path({ QStringLiteral("runs"), m_runId, QStringLiteral("stop") });
    const auto reply = co_await LoadTesting::act(
        m_app, LoadTesting::request("POST", std::move(path), JSONValue::emptyObject()));
    if (!self)
        co_return;
    // Only a failure is reported here. Success leaves the run as it is, and its new status arrives
    // through an event or a load.
    if (!reply)
        m_actionError.show(
            ShownText::ours(QStringLiteral("Couldn't stop the run")), reply.error().errorDescription());
    setStopping(false);
}

// ---- live events ----

QCoro::Task<> LoadRunDetailModel::handle(RunnerEvent event)
{
    if (event.runId() != m_runId)
        co_return;
    const bool stress = event.type() == u"stress_test_progress";
    if (!stress && event.type() != u"load_test_progress")
        co_return;
    // Edits go to a copy so that status and counters reach listeners as one runChanged. Before the
    // first load the copy is empty and stays so, which makes the setRun() below do nothing.
    std::optional<LoadTestRun> run = m_run;
    if (stress) {
        const auto payload
            = readPayload<StressTestProgressPayload>(event.payload()).value_or(StressTestProgressPayload {});
        // Read in the runner's forms, as the run's own samples are; one without a usable
        // timestamp is no sample.
        const auto sample = JSONDecoder::decode<StressSample>(payload.metrics, JSONDecoder::Mode::Runner);
        if (sample && sample->timestamp.isValid()) {
            m_samples.append(*sample);
            // Removes the whole excess, not just one entry, because a load can leave more than the
            // limit: with 4,000 held, the next append makes 4,001 and drops the oldest 401.
            if (m_samples.size() > sampleLimit)
                m_samples.remove(0, m_samples.size() - sampleLimit);
            Q_EMIT sampleAppended(*sample);
        }
        if (payload.elapsedSeconds) {
            const Elapsed elapsed { *payload.elapsedSeconds, payload.totalSeconds };
            if (m_elapsed != elapsed) {
                m_elapsed = elapsed;
                Q_EMIT elapsedChanged();
            }
        }
        if (payload.status && run)
            run->status = *payload.status;
    } else {
        const auto payload
            = readPayload<LoadTestProgressPayload>(event.payload()).value_or(LoadTestProgressPayload {});
        if (const std::optional<Outside> status = event.status(); status && run)
            run->status = *status;
        if (run) {
            // A count the event leaves out stays as it was.
            for (auto [given, field] : { std::pair { payload.passed, &run->passed },
                     std::pair { payload.failed, &run->failed }, std::pair { payload.errors, &run->errors },
                     std::pair { payload.totalTests, &run->totalTests } })
                if (given)
                    *field = given;
        }
        // An empty tail does not clear the text already shown, and a repeated one raises no
        // signal.
        if (payload.outputTail && !payload.outputTail->isEmpty() && *payload.outputTail != m_outputTail) {
            m_outputTail = *payload.outputTail;
            Q_EMIT outputTailChanged();
        }
    }
    setRun(std::move(run));
    // Tests the run just published, so listeners see the final status before the reload begins.
    // The reload brings what events do not carry, such as the stored output that consoleText()
    // then prefers.
    if (m_run && !m_run->isActive())
        co_await reload();
}

} // namespace Pelorin

#include "moc_LoadRunDetailModel.cpp"
