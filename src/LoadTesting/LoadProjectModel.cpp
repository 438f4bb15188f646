#include "LoadTesting/LoadProjectModel.h"

#include "Charts/StaleFigures.h"

#include "AppModel/AppModel.h"
#include "LoadTesting/LoadTestingModel.h"
#include "LoadTesting/LoadTestingTables.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEventPayloads.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingRules.h"

#include <algorithm>

namespace Pelorin {

namespace {

QList<HttpQueryItem> loadLimit()
{
    return { { QStringLiteral("limit"), QString::number(LoadProjectModel::listLimit) } };
}

ShownText wroteNotice(const std::expected<WrotePytest, RunnerError> &reply)
{
    if (reply && reply->filePath)
        return OutsideText::sentence(QStringLiteral("Wrote %1"), *reply->filePath);
    return ShownText::ours(QStringLiteral("Wrote a pytest file"));
}

} // namespace

LoadProjectModel::LoadProjectModel(AppModel &app, QString projectId, NavPath &path, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_projectId(std::move(projectId))
    , m_path(&path)
{ }

LoadProjectModel::~LoadProjectModel() = default;

void LoadProjectModel::start()
{
    m_events.start(
        this, m_app.events(), [this] { return reload(); },
        [this](RunnerEvent event) { return handle(std::move(event)); });
}

// ---- state ----

void LoadProjectModel::setProject(std::optional<LoadTestProject> project)
{
    if (m_project == project)
        return;
    m_project = std::move(project);
    Q_EMIT projectChanged();
}

void LoadProjectModel::setRuns(QList<LoadTestRun> runs)
{
    if (m_runs == runs)
        return;
    m_runs = std::move(runs);
    Q_EMIT runsChanged();
}

void LoadProjectModel::setConfigs(QList<LoadTestConfig> configs)
{
    if (m_configs == configs)
        return;
    m_configs = std::move(configs);
    Q_EMIT configsChanged();
}

void LoadProjectModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

void LoadProjectModel::setStarting(bool starting)
{
    if (m_starting == starting)
        return;
    m_starting = starting;
    Q_EMIT startingChanged();
}

void LoadProjectModel::setPytestBusy(std::optional<QString> id)
{
    if (m_pytestBusy == id)
        return;
    m_pytestBusy = std::move(id);
    Q_EMIT pytestBusyChanged();
}

void LoadProjectModel::setNotice(std::optional<ShownText> notice)
{
    if (m_notice == notice)
        return;
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}

void LoadProjectModel::setRunSort(RunSort sort)
{
    if (m_runSort == sort)
        return;
    m_runSort = sort;
    Q_EMIT runSortChanged();
}

void LoadProjectModel::openRun(const QString &id)
{
    // A row that came without an id opens as a page whose requests name none, so are never sent.
    const bool made = std::any_of(m_runs.begin(), m_runs.end(),
        [&](const LoadTestRun &run) { return run.id.isMade() && run.id.key() == id; });
    if (m_path)
        m_path->push(LoadTestRoute::run(made ? QString() : id).toVariant());
}

// ---- derived ----

std::optional<LoadTestRun> LoadProjectModel::active() const
{
    for (const LoadTestRun &run : m_runs)
        if (run.isActive())
            return run;
    return std::nullopt;
}

QList<LoadTestRun> LoadProjectModel::sortedRuns() const
{
    QList<LoadTestRun> rows = m_runs;
    const auto less = [key = m_runSort.key](const LoadTestRun &a, const LoadTestRun &b) {
        if (key == RunSortKey::Duration)
            return a.durationSortKey() < b.durationSortKey();
        return a.startedSortKey() < b.startedSortKey();
    };
    if (m_runSort.order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) { return less(b, a); });
    return rows;
}

ShownText LoadProjectModel::title() const
{
    return m_project ? m_project->name.shown() : ShownText::ours(QStringLiteral("Project"));
}

ShownText LoadProjectModel::subtitle() const
{
    if (!m_project)
        return {};
    // A mode of the runner's own goes in isolated, as the address does.
    const std::optional<LoadTestMode> mode = LoadTestModes::fromRawValue(m_project->testMode.wire());
    if (m_project->targetUrl)
        return mode ? OutsideText::sentence(QStringLiteral("%1 \u00B7 %2"),
                   OutsideText::Ours { LoadTestModes::label(*mode) }, *m_project->targetUrl)
                    : OutsideText::sentence(
                        QStringLiteral("%1 \u00B7 %2"), m_project->testMode, *m_project->targetUrl);
    return mode ? ShownText::ours(LoadTestModes::label(*mode))
                : OutsideText::sentence(QStringLiteral("%1"), m_project->testMode);
}

bool LoadProjectModel::offersPytest() const
{
    return m_project && m_project->testMode != u"builtin";
}

bool LoadProjectModel::showsConfigs() const
{
    return m_project && m_project->testMode != u"pytest";
}

QString LoadProjectModel::runPytestHelp() const
{
    return active() ? QStringLiteral("A run is already in progress")
                    : QStringLiteral("Run the pytest load suite");
}

LoadProjectTiles LoadProjectModel::tiles(const QDateTime &now) const
{
    LoadProjectTiles tiles;
    // Counts of runs never read are none, not 0.
    if (!m_runsRead) {
        tiles.failedRuns = ShownText::ours(QStringLiteral("—"));
        tiles.peakRps = ShownText::ours(QStringLiteral("—"));
        tiles.bestP95 = ShownText::ours(QStringLiteral("—"));
        if (m_project)
            tiles.runs = ShownText::ours(QString::number(m_project->totalRuns));
        return tiles;
    }
    if (m_project) {
        tiles.runs = ShownText::ours(QString::number(m_project->totalRuns));
        if (m_project->lastRunAt)
            tiles.runsDetail = ShownText::ours(
                u"Last " + Fmt::relative(m_project->lastRunAt, now, PLFormat::RelativeWords::Counted));
    }
    qint64 failed = 0;
    std::optional<double> peak;
    std::optional<double> best;
    for (const LoadTestRun &run : m_runs) {
        if (run.isActive())
            continue;
        failed += run.status == u"failed";
        if (!run.isStress())
            continue;
        if (run.maxRps)
            peak = std::max(peak.value_or(*run.maxRps), *run.maxRps);
        if (run.p95LatencyMs)
            best = std::min(best.value_or(*run.p95LatencyMs), *run.p95LatencyMs);
    }
    tiles.failedRuns = ShownText::ours(QString::number(failed));
    tiles.peakRps = ShownText::ours(LoadTesting::wholeNumber(peak));
    tiles.bestP95 = ShownText::ours(Fmt::duration(best));
    return tiles;
}

std::optional<LoadTestRun> LoadProjectModel::menuRun(const QSet<QString> &ids) const
{
    for (const LoadTestRun &run : m_runs)
        if (ids.contains(run.id.key()))
            return run;
    return std::nullopt;
}

std::optional<QString> LoadProjectModel::folderToOpen() const
{
    return m_project ? LoadTesting::existingFolder(m_project->workingDir.wire()) : std::nullopt;
}

// ---- loading ----

UrlPath LoadProjectModel::projectPath(const QString &tail) const
{
    QStringList segments { QStringLiteral("projects"), m_projectId };
    if (!tail.isEmpty())
        segments.append(tail);
    return LoadTesting::path(segments);
}

QCoro::Task<> LoadProjectModel::reload()
{
    co_await m_load.run([this](CancellationToken cancel) { return load(cancel); });
}

void LoadProjectModel::refresh()
{
    detach(reload());
}

QCoro::Task<> LoadProjectModel::load(CancellationToken cancel)
{
    QPointer self(this);
    setLoadState(LoadState::loading());
    // Each part is read on its own: one that fails keeps what it showed, the others are still read,
    // and the page names it.
    UrlPath projectsPath = LoadTesting::path({ QStringLiteral("projects") });
    const auto projects = co_await LoadTesting::get<LoadTestProjectsReply>(m_app,
        LoadTesting::request(
            "GET", std::move(projectsPath), std::nullopt, loadLimit(), LoadTesting::requestTimeout, cancel));
    if (!self || cancel.isCancelled())
        co_return;
    if (projects) {
        std::optional<LoadTestProject> found;
        for (const LoadTestProject &project : projects->items) {
            if (!project.id.isMade() && project.id.key() == m_projectId) {
                found = project;
                break;
            }
        }
        if (!found) {
            setLoadState(
                LoadState::failed(ShownText::ours(QStringLiteral("This project no longer exists."))));
            co_return;
        }
        setProject(std::move(found));
    }
    m_projectFailed = projects ? std::nullopt : std::optional(projects.error());

    auto runs = co_await LoadTesting::get<LoadTestRunsReply>(m_app,
        LoadTesting::request("GET", projectPath(QStringLiteral("runs")), std::nullopt, loadLimit(),
            LoadTesting::requestTimeout, cancel));
    if (!self || cancel.isCancelled())
        co_return;
    if (runs)
        setRuns(std::move(runs->items));
    m_runsRead = m_runsRead || runs.has_value();
    m_runsFailed = runs ? std::nullopt : std::optional(runs.error());

    auto configs = co_await LoadTesting::get<LoadTestConfigsReply>(m_app,
        LoadTesting::request("GET", projectPath(QStringLiteral("configs")), std::nullopt,
            QList<HttpQueryItem>(), LoadTesting::requestTimeout, cancel));
    if (!self || cancel.isCancelled())
        co_return;
    takeConfigs(std::move(configs));
}

void LoadProjectModel::takeConfigs(std::expected<LoadTestConfigsReply, RunnerError> configs)
{
    if (configs)
        setConfigs(std::move(configs->items));
    m_configsRead = m_configsRead || configs.has_value();
    m_configsFailed = configs ? std::nullopt : std::optional(configs.error());
    settleLoadState();
}

// Loaded when every part read; else the first failure, naming every part that didn't.
void LoadProjectModel::settleLoadState()
{
    QStringList unread;
    std::optional<RunnerError> first;
    for (const auto &[part, failed] : { std::pair { QStringLiteral("Project"), m_projectFailed },
             std::pair { QStringLiteral("Runs"), m_runsFailed },
             std::pair { QStringLiteral("Stress configs"), m_configsFailed } }) {
        if (!failed)
            continue;
        unread.append(part);
        if (!first)
            first = failed;
    }
    if (!first) {
        setLoadState(LoadState::loaded());
        return;
    }
    setLoadState(LoadState::failed(
        OutsideText::lines({ first->errorDescription(), ShownText::ours(StaleFigures::unread(unread)) })));
}

QCoro::Task<> LoadProjectModel::reloadConfigs()
{
    co_await m_configLoad.start([this](CancellationToken cancel) { return loadConfigs(cancel); });
}

QCoro::Task<> LoadProjectModel::loadConfigs(CancellationToken cancel)
{
    QPointer self(this);
    auto reply = co_await LoadTesting::get<LoadTestConfigsReply>(m_app,
        LoadTesting::request("GET", projectPath(QStringLiteral("configs")), std::nullopt,
            QList<HttpQueryItem>(), LoadTesting::requestTimeout, cancel));
    if (!self || cancel.isCancelled())
        co_return;
    // A list that can't be read keeps the configurations shown, and says so as a load does.
    takeConfigs(std::move(reply));
}

// ---- actions ----

QCoro::Task<> LoadProjectModel::startRun(UrlPath path, JSONValue body, ShownText failureTitle)
{
    QPointer self(this);
    setStarting(true);
    const auto reply = co_await LoadTesting::get<TestingStart::StartedRun>(
        m_app, LoadTesting::request("POST", std::move(path), std::move(body)));
    if (!self)
        co_return;
    if (!reply && !reply.error().isUnreadableAnswer()) {
        m_actionError.show(failureTitle, reply.error().errorDescription());
    } else if (const std::optional<QString> runId = TestingStart::runId(reply)) {
        co_await reload(); // the run's page opens with the run listed
        if (!self)
            co_return;
        openRun(*runId);
    } else {
        // Nothing to open, which must not pass for a start; a run it did start shows after the reload.
        m_actionError.show(failureTitle, TestingText::noRunId());
        co_await reload();
        if (!self)
            co_return;
    }
    setStarting(false);
}

QCoro::Task<> LoadProjectModel::startPytest()
{
    UrlPath path = projectPath(QStringLiteral("runs"));
    JSONValue body = JSONValue::object({ { QStringLiteral("testMode"), JSONValue("pytest") } });
    co_await startRun(
        std::move(path), std::move(body), ShownText::ours(QStringLiteral("Couldn't start the run")));
}

QCoro::Task<> LoadProjectModel::runConfig(LoadTestConfig config)
{
    UrlPath path = LoadTesting::path({ QStringLiteral("projects"), m_projectId, QStringLiteral("configs"),
        config.id.wire(), QStringLiteral("run") });
    co_await startRun(std::move(path), JSONValue::emptyObject(),
        ShownText::ours(QStringLiteral("Couldn't start the stress test")));
}

ShownText LoadProjectModel::noIdText()
{
    return ShownText::ours(HttpFailure::refusalText(HttpFailure::Kind::MissingSegment));
}

QCoro::Task<> LoadProjectModel::generatePytest(LoadTestConfig config)
{
    QPointer self(this);
    if (config.id.isMade()) {
        m_actionError.show(ShownText::ours(QStringLiteral("Couldn't generate the pytest file")), noIdText());
        co_return;
    }
    setPytestBusy(config.id.key());
    JSONValue body = JSONValue::object({ { QStringLiteral("configId"), JSONValue(config.id.wire()) } });
    const auto reply = co_await LoadTesting::get<WrotePytest>(m_app,
        LoadTesting::request("POST", projectPath(QStringLiteral("generate-pytest")), std::move(body),
            QList<HttpQueryItem>(), LoadTesting::writeTimeout));
    if (!self)
        co_return;
    if (reply || reply.error().isUnreadableAnswer())
        setNotice(wroteNotice(reply));
    else
        m_actionError.show(ShownText::ours(QStringLiteral("Couldn't generate the pytest file")),
            reply.error().errorDescription());
    setPytestBusy(std::nullopt);
}

QCoro::Task<> LoadProjectModel::stop(LoadTestRun run)
{
    QPointer self(this);
    UrlPath path = LoadTesting::path({ QStringLiteral("runs"), run.id.wire(), QStringLiteral("stop") });
    const auto reply = co_await LoadTesting::act(
        m_app, LoadTesting::request("POST", std::move(path), JSONValue::emptyObject()));
    if (self && !reply)
        m_actionError.show(
            ShownText::ours(QStringLiteral("Couldn't stop the run")), reply.error().errorDescription());
}

QCoro::Task<> LoadProjectModel::deleteConfig(LoadTestConfig config)
{
    QPointer self(this);
    UrlPath path = LoadTesting::path({ QStringLiteral("configs"), config.id.wire() });
    const auto reply = co_await LoadTesting::act(m_app, LoadTesting::request("DELETE", std::move(path)));
    if (!self)
        co_return;
    if (!reply) {
        m_actionError.show(
            ShownText::ours(QStringLiteral("Couldn't delete the config")), reply.error().errorDescription());
        co_return;
    }
    QList<LoadTestConfig> kept = m_configs;
    kept.removeIf([&](const LoadTestConfig &c) { return c.id == config.id; });
    setConfigs(std::move(kept));
}

void LoadProjectModel::configGenerated(const LoadTestConfig &config)
{
    QList<LoadTestConfig> configs = m_configs;
    configs.prepend(config);
    setConfigs(std::move(configs));
    Q_EMIT editConfigRequested(config);
}

void LoadProjectModel::configSaved(const LoadTestConfig &config)
{
    QList<LoadTestConfig> configs = m_configs;
    const auto it = std::find_if(
        configs.begin(), configs.end(), [&](const LoadTestConfig &c) { return c.id == config.id; });
    if (it == configs.end())
        return;
    *it = config;
    setConfigs(std::move(configs));
}

// ---- live events ----

QCoro::Task<> LoadProjectModel::handle(RunnerEvent event)
{
    const bool pytest = event.type() == u"load_test_progress";
    if (!pytest && event.type() != u"stress_test_progress")
        co_return;
    if (event.projectId() != m_projectId || !event.runId())
        co_return;
    QList<LoadTestRun> runs = m_runs;
    const auto it = std::find_if(
        runs.begin(), runs.end(), [&](const LoadTestRun &run) { return run.id.key() == *event.runId(); });
    if (it == runs.end()) {
        co_await reload();
        co_return;
    }
    if (const std::optional<Outside> status = event.status())
        it->status = *status;
    if (pytest) {
        // A count the event leaves out stays as it was; a payload that is no object leaves them all.
        const auto payload
            = readPayload<LoadTestProgressPayload>(event.payload()).value_or(LoadTestProgressPayload {});
        for (auto [given, field] : { std::pair { payload.passed, &it->passed },
                 std::pair { payload.failed, &it->failed }, std::pair { payload.errors, &it->errors },
                 std::pair { payload.totalTests, &it->totalTests } })
            if (given)
                *field = given;
    }
    const bool finished = !it->isActive();
    setRuns(std::move(runs));
    if (finished)
        co_await reload();
}

} // namespace Pelorin

#include "moc_LoadProjectModel.cpp"
