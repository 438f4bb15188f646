#include "BrowserTesting/BrowserProjectModel.h"

#include "AppModel/AppModel.h"
#include "BrowserTesting/BrowserRequests.h"
#include "BrowserTesting/BrowserTestRoute.h"
#include "Charts/StaleFigures.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerClient.h"
#include "TestingKit/TestingLinks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>
#include <algorithm>

namespace Pelorin {

namespace {

HttpRequest projectListGet(CancellationToken cancel)
{
    return BrowserRequests::get({ QStringLiteral("projects") }, std::move(cancel));
}

HttpRequest projectPartGet(const QString &projectId, const char *part, CancellationToken cancel)
{
    return BrowserRequests::get(
        { QStringLiteral("projects"), projectId, QString::fromLatin1(part) }, std::move(cancel));
}

HttpRequest projectRunGet(const QString &runId, CancellationToken cancel)
{
    return BrowserRequests::get({ QStringLiteral("runs"), runId }, std::move(cancel));
}

HttpRequest projectRunStop(const QString &runId)
{
    return BrowserRequests::make(
        "POST", { QStringLiteral("runs"), runId, QStringLiteral("stop") }, JSONValue::emptyObject());
}

HttpRequest projectSuiteRequest(QByteArray method, const QString &suiteId, std::optional<JSONValue> body)
{
    return BrowserRequests::make(std::move(method), { QStringLiteral("suites"), suiteId }, std::move(body));
}

HttpRequest projectSuiteRegenerate(const QString &suiteId)
{
    return BrowserRequests::make("POST", { QStringLiteral("suites"), suiteId, QStringLiteral("regenerate") },
        JSONValue::emptyObject(), BrowserRequests::aiTimeout);
}

JSONValue projectActiveBody(bool active)
{
    return JSONValue::object({ { QStringLiteral("isActive"), active } });
}

JSONValue projectScenariosBody(const BrowserTestSuite &suite, const QString &removedId)
{
    QList<JSONValue> kept;
    for (const BrowserTestScenario &scenario : suite.scenarios)
        if (scenario.id != removedId)
            kept.append(scenario.raw);
    return JSONValue::object({ { QStringLiteral("scenarios"), JSONValue::array(std::move(kept)) } });
}

} // namespace

BrowserProjectModel::BrowserProjectModel(AppModel &app, QString projectId, NavPath &path, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_projectId(std::move(projectId))
    , m_path(path)
{ }

BrowserProjectModel::~BrowserProjectModel()
{
    m_lifetime.cancel();
}

void BrowserProjectModel::start()
{
    m_events.start(
        this, m_app.events(), [this] { return reload(); },
        [this](RunnerEvent event) { return handle(std::move(event)); });
}

// ---- state ----

void BrowserProjectModel::setTab(int tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged();
}

void BrowserProjectModel::setProject(std::optional<BrowserTestProject> project)
{
    if (m_project == project)
        return;
    m_project = std::move(project);
    Q_EMIT projectChanged();
}

void BrowserProjectModel::setRuns(QList<BrowserTestRun> runs)
{
    if (m_runs == runs)
        return;
    m_runs = std::move(runs);
    Q_EMIT runsChanged();
}

void BrowserProjectModel::setSuites(QList<BrowserTestSuite> suites)
{
    if (m_suites == suites)
        return;
    m_suites = std::move(suites);
    Q_EMIT suitesChanged();
}

void BrowserProjectModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

void BrowserProjectModel::setRegenerating(std::optional<QString> id)
{
    if (m_regenerating == id)
        return;
    m_regenerating = std::move(id);
    Q_EMIT regeneratingChanged();
}

// ---- derived ----

BrowserProjectModel::Figures BrowserProjectModel::figures() const
{
    Figures f;
    f.runs = m_runs.size();
    for (const BrowserTestRun &run : m_runs) {
        if (run.isActive()) {
            f.activeRun = true;
            continue;
        }
        if (run.status == u"failed")
            ++f.failedRuns;
        if (run.totalTests && *run.totalTests > 0) {
            f.totalTests += *run.totalTests;
            f.passedTests += run.passedTests.value_or(0);
        }
    }
    return f;
}

QString BrowserProjectModel::title() const
{
    return m_project ? m_project->name : tr("Project");
}

QString BrowserProjectModel::subtitle() const
{
    return m_project ? m_project->appUrl : QString();
}

QList<BrowserTestRun> BrowserProjectModel::sortedRuns(RunSort sort, Qt::SortOrder order) const
{
    QList<BrowserTestRun> rows = m_runs;
    const auto before = [sort](const BrowserTestRun &a, const BrowserTestRun &b) {
        return sort == RunSort::Started ? a.startedSortKey() < b.startedSortKey()
                                        : a.durationSortKey() < b.durationSortKey();
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), before);
    else
        std::stable_sort(
            rows.begin(), rows.end(), [&](const auto &a, const auto &b) { return before(b, a); });
    return rows;
}

QString BrowserProjectModel::durationText(const BrowserTestRun &run, const QDateTime &now)
{
    if (!run.isActive())
        return Fmt::duration(run.durationMs);
    if (!run.startedAt)
        return QStringLiteral("—");
    return Fmt::duration(double(run.startedAt->msecsTo(now)));
}

qsizetype BrowserProjectModel::runIndex(const QString &id) const
{
    for (qsizetype i = 0; i < m_runs.size(); ++i)
        if (m_runs[i].id == id)
            return i;
    return -1;
}

const BrowserTestRun *BrowserProjectModel::runTarget(const QSet<QString> &ids) const
{
    for (const BrowserTestRun &run : m_runs)
        if (ids.contains(run.id))
            return &run;
    return nullptr;
}

QList<BrowserProjectModel::RunMenuItem> BrowserProjectModel::runMenu(const BrowserTestRun &run)
{
    using Kind = RunMenuItem::Kind;
    QList<RunMenuItem> items { { Kind::Open, tr("Open") } };
    if (run.isActive())
        items.append({ Kind::Stop, tr("Stop") });
    if (run.cliCommand)
        items.append({ Kind::CopyCommand, tr("Copy CLI Command") });
    items.append({ Kind::CopyId, tr("Copy Run ID") });
    return items;
}

bool BrowserProjectModel::showsFolder() const
{
    return m_project && m_project->projectDir && m_project->mode != u"built-in";
}

bool BrowserProjectModel::showFolder() const
{
    return showsFolder() && TestingLinks::openFolder(*m_project->projectDir, m_openFolder);
}

void BrowserProjectModel::openRun(const QString &id)
{
    m_path.push(BrowserTestRoute::run(id).toVariant());
}

void BrowserProjectModel::copy(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

// ---- loading ----

QCoro::Task<> BrowserProjectModel::reload()
{
    co_await m_load.run([this](CancellationToken cancel) { return load(cancel); });
}

QCoro::Task<> BrowserProjectModel::load(CancellationToken cancel)
{
    QPointer self(this);
    setLoadState(LoadState::loading());
    const auto listed = co_await BrowserRequests::send(m_app, projectListGet(cancel));
    if (!self || cancel.isCancelled())
        co_return;
    // Read as none, a reply of the wrong shape would say the project no longer exists.
    if (const auto list = RunnerClient::listIn(listed, "projects"); !list) {
        setLoadState(LoadState::failed(list.error().errorDescription()));
        co_return;
    }
    const QList<BrowserTestProject> projects = browserRecordsOf<BrowserTestProject>(*listed, "projects");
    const auto found = std::find_if(projects.begin(), projects.end(),
        [this](const BrowserTestProject &p) { return p.id == m_projectId; });
    if (found == projects.end()) {
        setLoadState(LoadState::failed(tr("This project no longer exists.")));
        co_return;
    }
    setProject(*found);
    // The runs and the suites: each is taken when it reads; one that fails keeps what it showed,
    // and the page names it.
    const auto runs = co_await BrowserRequests::send(m_app, projectPartGet(m_projectId, "runs", cancel));
    if (!self || cancel.isCancelled())
        co_return;
    const auto runList = RunnerClient::listIn(runs, "runs");
    if (runList)
        setRuns(browserRecordsOf<BrowserTestRun>(*runs, "runs"));
    m_runsRead = m_runsRead || runList.has_value();
    m_runsFailed = !runList;
    const auto suites = co_await BrowserRequests::send(m_app, projectPartGet(m_projectId, "suites", cancel));
    if (!self || cancel.isCancelled())
        co_return;
    const auto suiteList = RunnerClient::listIn(suites, "suites");
    if (suiteList)
        setSuites(browserRecordsOf<BrowserTestSuite>(*suites, "suites"));
    m_suitesRead = m_suitesRead || suiteList.has_value();
    m_suitesFailed = !suiteList;
    if (runList && suiteList) {
        setLoadState(LoadState::loaded());
        co_return;
    }
    const QString error = (!runList ? runList.error() : suiteList.error()).errorDescription();
    QStringList unread;
    if (!runList)
        unread.append(tr("Runs"));
    if (!suiteList)
        unread.append(tr("AI suites"));
    setLoadState(LoadState::failed(error + u'\n' + StaleFigures::unread(unread)));
}

QCoro::Task<> BrowserProjectModel::reloadSuites()
{
    QPointer self(this);
    const auto reply
        = co_await BrowserRequests::send(m_app, projectPartGet(m_projectId, "suites", m_lifetime.token()));
    // Quiet, as it follows events: a list that can't be read keeps the suites shown.
    if (self && RunnerClient::listIn(reply, "suites"))
        setSuites(browserRecordsOf<BrowserTestSuite>(*reply, "suites"));
}

QCoro::Task<> BrowserProjectModel::handle(RunnerEvent event)
{
    if (event.type() == u"browser_test_suite_generated") {
        if (event.projectId() == m_projectId)
            co_await reloadSuites();
        co_return;
    }
    if (event.type() != u"browser_test_progress" || !event.runId())
        co_return;
    const QString runId = *event.runId();
    const qsizetype at = runIndex(runId);
    if (at < 0) {
        if (event.projectId() == m_projectId)
            co_await fetchRun(runId);
        co_return;
    }
    QList<BrowserTestRun> runs = m_runs;
    BrowserTestRun &run = runs[at];
    run.apply(event.payload(), m_app.clock().now());
    const bool finished = !run.isActive();
    setRuns(std::move(runs));
    if (finished)
        co_await fetchRun(runId);
}

QCoro::Task<> BrowserProjectModel::fetchRun(QString runId)
{
    QPointer self(this);
    const auto reply = co_await BrowserRequests::send(m_app, projectRunGet(runId, m_lifetime.token()));
    // A reply without the run (or naming another) would list a run of defaults under a new id,
    // and every later event of the asked run would fetch and list one more.
    const auto record = RunnerClient::runIn(reply, "run");
    if (!self || !record)
        co_return;
    const BrowserTestRun run = BrowserTestRun::fromJSON(*record);
    if (run.id != runId)
        co_return;
    QList<BrowserTestRun> runs = m_runs;
    const qsizetype at = runIndex(runId);
    if (at >= 0)
        runs[at] = run;
    else
        runs.prepend(run);
    setRuns(std::move(runs));
}

// ---- actions ----

QCoro::Task<> BrowserProjectModel::stop(BrowserTestRun run)
{
    QPointer self(this);
    const auto reply = co_await BrowserRequests::send(m_app, projectRunStop(run.id));
    if (self && !reply)
        m_actionError.show(tr("Couldn't stop the run"), reply.error().errorDescription());
}

void BrowserProjectModel::generated(const std::optional<BrowserTestSuite> &suite)
{
    setTab(1);
    if (!suite) {
        reloadSuites();
        return;
    }
    QList<BrowserTestSuite> suites = m_suites;
    suites.removeIf([&](const BrowserTestSuite &s) { return s.id == suite->id; });
    suites.prepend(*suite);
    setSuites(std::move(suites));
}

QCoro::Task<> BrowserProjectModel::deleteSuite(BrowserTestSuite suite)
{
    QPointer self(this);
    const auto reply
        = co_await BrowserRequests::send(m_app, projectSuiteRequest("DELETE", suite.id, std::nullopt));
    if (!self)
        co_return;
    if (!reply) {
        m_actionError.show(tr("Couldn't delete the suite"), reply.error().errorDescription());
        co_return;
    }
    QList<BrowserTestSuite> suites = m_suites;
    suites.removeIf([&](const BrowserTestSuite &s) { return s.id == suite.id; });
    setSuites(std::move(suites));
}

QCoro::Task<> BrowserProjectModel::regenerate(BrowserTestSuite suite)
{
    QPointer self(this);
    setRegenerating(suite.id);
    const auto reply = co_await BrowserRequests::send(m_app, projectSuiteRegenerate(suite.id));
    if (!self)
        co_return;
    if (reply)
        applySuiteReply(suite.id, *reply);
    else
        m_actionError.show(tr("Couldn't regenerate the suite"), reply.error().errorDescription());
    setRegenerating(std::nullopt);
}

QCoro::Task<> BrowserProjectModel::setActive(BrowserTestSuite suite, bool active)
{
    const QString id = suite.id;
    return editSuite(
        id, [active](const BrowserTestSuite &) { return projectActiveBody(active); }, std::move(suite),
        tr("Couldn't update the suite"));
}

QCoro::Task<> BrowserProjectModel::removeScenario(BrowserTestScenario scenario, BrowserTestSuite suite)
{
    const QString id = suite.id;
    return editSuite(
        id,
        [removed = scenario.id](
            const BrowserTestSuite &current) { return projectScenariosBody(current, removed); },
        std::move(suite), tr("Couldn't remove the scenario"));
}

QCoro::Task<> BrowserProjectModel::editSuite(QString suiteId,
    std::function<JSONValue(const BrowserTestSuite &)> body, BrowserTestSuite fallback, QString failure)
{
    QPointer self(this);
    if (!co_await m_suiteEdits.take(suiteId))
        co_return;
    const qsizetype listed = suiteIndex(suiteId);
    const JSONValue sent = body(listed >= 0 ? m_suites[listed] : fallback);
    const auto reply = co_await BrowserRequests::send(m_app, projectSuiteRequest("PUT", suiteId, sent));
    if (!self)
        co_return;
    if (reply)
        applySuiteReply(suiteId, *reply);
    else
        m_actionError.show(failure, reply.error().errorDescription());
    m_suiteEdits.giveBack(suiteId);
}

qsizetype BrowserProjectModel::suiteIndex(const QString &id) const
{
    for (qsizetype i = 0; i < m_suites.size(); ++i)
        if (m_suites[i].id == id)
            return i;
    return -1;
}

void BrowserProjectModel::applySuiteReply(const QString &suiteId, const JSONValue &reply)
{
    const auto suite = RunnerClient::recordIn(reply, "suite");
    if (!suite) {
        reloadSuites(); // no suite of defaults goes into the list
        return;
    }
    const qsizetype at = suiteIndex(suiteId);
    if (at < 0)
        return; // the suite left the list meanwhile
    QList<BrowserTestSuite> suites = m_suites;
    suites[at] = BrowserTestSuite::fromJSON(*suite);
    setSuites(std::move(suites));
}

} // namespace Pelorin
