/*
 * Holds what one project's page shows and keeps it current from two sources: load reads the
 * project, runs and suites in turn, and handle merges live events or reads single runs and the
 * suites again. Results pass through setters that compare before they signal, so a list is changed
 * on a copy and then handed over. A coroutine that goes on after a wait first checks a QPointer to
 * the model, which may be gone by then. Failed reads end up in the load state's text, failed
 * actions in m_actionError.
 */
#include "BrowserTesting/BrowserProjectModel.h"

#include "AppModel/AppModel.h"
#include "BrowserTesting/BrowserRequests.h"
#include "BrowserTesting/BrowserTestRoute.h"
#include "Charts/StaleFigures.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerClient.h"
#include "Shared/OutsideText.h"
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

// Serves both DELETE, which passes no body, and PUT, which passes the changed fields.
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

// Builds the list from each scenario's raw JSON rather than from the parsed fields. Removing b
// from a, b, c sends a and c; removing the last one left sends an empty array, not an absent key.
JSONValue projectScenariosBody(const BrowserTestSuite &suite, const RowId &removedId)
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
    // Ends the suite reloads and run fetches that carry this token. The actions are sent without
    // it, so a stop, delete or edit already asked for is not cut off here.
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
    // The page rebuilds its suite cards on suitesChanged, so an equal list has to stop here.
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
        // An active run counts in runs and sets the flag, but stays out of the failures and the
        // test totals. With one active run, one that passed 8 of 10 and one failed without totals,
        // the figures are 3 runs, 1 failed, 10 tests and 8 passed.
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

ShownText BrowserProjectModel::title() const
{
    return m_project ? m_project->name.shown() : ShownText::ours(tr("Project"));
}

ShownText BrowserProjectModel::subtitle() const
{
    return m_project ? m_project->appUrl.shown() : ShownText();
}

QList<BrowserTestRun> BrowserProjectModel::sortedRuns(RunSort sort, Qt::SortOrder order) const
{
    QList<BrowserTestRun> rows = m_runs;
    const auto before = [sort](const BrowserTestRun &a, const BrowserTestRun &b) {
        return sort == RunSort::Started ? a.startedSortKey() < b.startedSortKey()
                                        : a.durationSortKey() < b.durationSortKey();
    };
    // Descending swaps the arguments instead of reversing the ascending rows, so ties keep the
    // list's order both ways. Durations A 5, B 9, C 5 give B, A, C; a reversal would give B, C, A.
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
    // A start 5 seconds before now gives 5000 milliseconds, so the text grows with the caller's
    // clock.
    return Fmt::duration(double(run.startedAt->msecsTo(now)));
}

qsizetype BrowserProjectModel::runIndex(const QString &id) const
{
    for (qsizetype i = 0; i < m_runs.size(); ++i)
        if (m_runs[i].id.key() == id)
            return i;
    return -1;
}

// The pointer leads into m_runs and holds only until that list changes; a caller that needs the
// run later must copy it.
const BrowserTestRun *BrowserProjectModel::runTarget(const QSet<QString> &ids) const
{
    for (const BrowserTestRun &run : m_runs)
        if (ids.contains(run.id.key()))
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
    // A made id is not the runner's, so there is nothing useful to copy.
    if (!run.id.isMade())
        items.append({ Kind::CopyId, tr("Copy Run ID") });
    return items;
}

bool BrowserProjectModel::showsFolder() const
{
    return m_project && m_project->projectDir && m_project->mode != u"built-in";
}

bool BrowserProjectModel::showFolder() const
{
    // showsFolder must come first: it proves that the project and its folder are set before they
    // are dereferenced.
    return showsFolder() && TestingLinks::openFolder(m_project->projectDir->wire(), m_openFolder);
}

void BrowserProjectModel::openRun(const QString &key)
{
    // A run the runner gave no id opens a page whose reads name none, so nothing is sent.
    QString id = key;
    // Callers pass a row's key, while the route needs the id as the runner knows it. A key that
    // matches no listed run goes on unchanged, which lets a sheet open a run the list doesn't hold
    // yet.
    for (const BrowserTestRun &run : m_runs)
        if (run.id.key() == key)
            id = run.id.wire();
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
    // A full load reads the runs again, so an earlier failure of a single run no longer counts.
    // Left set, it would make settleLoadState report a failure even when all three reads succeed.
    m_runFailed.reset();
    // Each part is read on its own: one that fails keeps what it showed, the others are still read,
    // and the page names it.
    const auto projects = co_await BrowserRequests::get<BrowserProjectsReply>(m_app, projectListGet(cancel));
    // Checked after each wait, before any member is touched: the model may be gone, or a cancelled
    // load could write old results over newer ones.
    if (!self || cancel.isCancelled())
        co_return;
    if (projects) {
        // A project whose id was made here can't be the one asked for, even if the keys are equal.
        const auto found = std::find_if(projects->items.begin(), projects->items.end(),
            [this](const BrowserTestProject &p) { return !p.id.isMade() && p.id.key() == m_projectId; });
        // Ends the load before the runs and suites are asked for. A list that couldn't be read at
        // all takes the other way: the error is kept and the load goes on with m_projectId.
        if (found == projects->items.end()) {
            setLoadState(LoadState::failed(ShownText::ours(tr("This project no longer exists."))));
            co_return;
        }
        setProject(*found);
    }
    m_projectFailed = projects ? std::nullopt : std::optional(projects.error());
    auto runs
        = co_await BrowserRequests::get<BrowserRunsReply>(m_app, projectPartGet(m_projectId, "runs", cancel));
    if (!self || cancel.isCancelled())
        co_return;
    if (runs)
        setRuns(std::move(runs->items));
    // Stays true once a read has succeeded, as the list from that read is still shown after a
    // later failure.
    m_runsRead = m_runsRead || runs.has_value();
    m_runsFailed = runs ? std::nullopt : std::optional(runs.error());
    auto suites = co_await BrowserRequests::get<BrowserSuitesReply>(
        m_app, projectPartGet(m_projectId, "suites", cancel));
    // The page may have gone while the suites were asked for.
    if (!self || cancel.isCancelled())
        co_return;
    takeSuites(std::move(suites));
    settleLoadState();
}

void BrowserProjectModel::takeSuites(std::expected<BrowserSuitesReply, RunnerError> suites)
{
    // Only the items are moved out; the expected still holds a value, so the two has_value tests
    // below remain right.
    if (suites)
        setSuites(std::move(suites->items));
    m_suitesRead = m_suitesRead || suites.has_value();
    m_suitesFailed = suites ? std::nullopt : std::optional(suites.error());
}

// Loaded when every part read; else the first failure, naming every part that didn't.
void BrowserProjectModel::settleLoadState()
{
    using Part = std::pair<StaleFigures::Figure, std::optional<RunnerError>>;
    // The order of the parts decides whose error is described. If runs and suites both fail, the
    // text gives the runs' error, then names Runs and AI suites.
    QList<StaleFigures::Figure> unread;
    std::optional<RunnerError> first;
    for (const auto &[part, failed] : { Part { tr("Project"), m_projectFailed },
             Part { tr("Runs"), m_runsFailed }, Part { tr("AI suites"), m_suitesFailed },
             Part { m_runFailed
                     ? StaleFigures::Figure(OutsideText::sentence(tr("the run %1"), m_runFailed->first))
                     : StaleFigures::Figure(),
                 m_runFailed ? std::optional(m_runFailed->second) : std::nullopt } }) {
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
        OutsideText::lines({ first->errorDescription(), StaleFigures::unreadNames(unread) })));
}

QCoro::Task<> BrowserProjectModel::reloadSuites()
{
    // Uses the lifetime token, not a load's, so a newer load doesn't cancel it; a cancelled read
    // leaves list and failure as they were.
    QPointer self(this);
    auto suites = co_await BrowserRequests::get<BrowserSuitesReply>(
        m_app, projectPartGet(m_projectId, "suites", m_lifetime.token()));
    // Quiet, as it follows events: a list that can't be read keeps the suites shown, and says so as a
    // load does.
    if (!self || (!suites && isCancellation(suites.error())))
        co_return;
    takeSuites(std::move(suites));
    settleQuietly();
}

// After a quiet read: a load under way settles the banner itself when it ends.
void BrowserProjectModel::settleQuietly()
{
    if (m_state.kind != LoadState::Kind::Loading)
        settleLoadState();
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
    const QString runId = event.runId()->wire();
    const qsizetype at = runIndex(runId);
    // An unlisted run is fetched only when the event names this project; a listed one needs no
    // such check.
    if (at < 0) {
        if (event.projectId() == m_projectId)
            co_await fetchRun(runId);
        co_return;
    }
    // The event is applied to a copy. Changed in place, m_runs would equal the new list in setRuns
    // and no signal would fire.
    QList<BrowserTestRun> runs = m_runs;
    BrowserTestRun &run = runs[at];
    run.apply(event.payload(), m_app.clock().now());
    // Read before the list is moved away, since run refers into it.
    const bool finished = !run.isActive();
    setRuns(std::move(runs));
    // The event carries only what it reports, so the finished run is read again for its complete
    // record.
    if (finished)
        co_await fetchRun(runId);
}

QCoro::Task<> BrowserProjectModel::fetchRun(QString runId)
{
    QPointer self(this);
    // A reply without the run, or naming another, would list a run of defaults under a new id, and
    // every later event of the asked run would fetch and list one more.
    const auto reply = co_await BrowserRequests::get<BrowserRunReply>(
        m_app, projectRunGet(runId, m_lifetime.token()), runId);
    if (!self)
        co_return;
    if (!reply) {
        // A cancelled fetch is no failure to show.
        if (!isCancellation(reply.error())) {
            m_runFailed = { runId, reply.error() };
            settleQuietly();
        }
        co_return;
    }
    // Only a good read of the same run clears the failure; another run's success leaves it.
    if (m_runFailed && m_runFailed->first == runId) {
        m_runFailed.reset();
        settleQuietly();
    }
    QList<BrowserTestRun> runs = m_runs;
    // Looked up after the wait, as the list can change while the reply is on its way and an
    // earlier index could point at another run.
    const qsizetype at = runIndex(runId);
    if (at >= 0)
        runs[at] = reply->record;
    else
        runs.prepend(reply->record);
    setRuns(std::move(runs));
}

// ---- actions ----

QCoro::Task<> BrowserProjectModel::stop(BrowserTestRun run)
{
    // Success changes nothing here: the run's new status comes with its events or the next load.
    QPointer self(this);
    const auto reply = co_await BrowserRequests::act(m_app, projectRunStop(run.id.wire()));
    if (self && !reply)
        m_actionError.show(ShownText::ours(tr("Couldn't stop the run")), reply.error().errorDescription());
}

void BrowserProjectModel::generated(const std::optional<BrowserTestSuite> &suite)
{
    setTab(1);
    if (!suite) {
        // The task is not awaited; a QCoro task runs on after its handle is dropped.
        reloadSuites();
        return;
    }
    QList<BrowserTestSuite> suites = m_suites;
    // Removes an entry with the same id first, so A, B with a new B becomes B, A and not B, A, B.
    suites.removeIf([&](const BrowserTestSuite &s) { return s.id == suite->id; });
    suites.prepend(*suite);
    setSuites(std::move(suites));
}

QCoro::Task<> BrowserProjectModel::deleteSuite(BrowserTestSuite suite)
{
    QPointer self(this);
    const auto reply
        = co_await BrowserRequests::act(m_app, projectSuiteRequest("DELETE", suite.id.wire(), std::nullopt));
    if (!self)
        co_return;
    if (!reply) {
        m_actionError.show(
            ShownText::ours(tr("Couldn't delete the suite")), reply.error().errorDescription());
        co_return;
    }
    // Copied after the reply, so changes made during the wait are kept. If the suite has already
    // left the list, nothing is removed and no signal fires.
    QList<BrowserTestSuite> suites = m_suites;
    suites.removeIf([&](const BrowserTestSuite &s) { return s.id == suite.id; });
    setSuites(std::move(suites));
}

QCoro::Task<> BrowserProjectModel::regenerate(BrowserTestSuite suite)
{
    QPointer self(this);
    // Set before the request, so the card shows its busy mark at once, and cleared below on
    // success and failure alike.
    setRegenerating(suite.id.key());
    const auto reply = co_await BrowserRequests::get<BrowserSuiteReply>(
        m_app, projectSuiteRegenerate(suite.id.wire()), suite.id.wire());
    if (!self)
        co_return;
    // An unreadable answer raises no alert, as the work may be done: applySuiteReply reads the
    // list again instead.
    if (reply || reply.error().isUnreadableAnswer())
        applySuiteReply(suite.id, reply);
    else
        m_actionError.show(
            ShownText::ours(tr("Couldn't regenerate the suite")), reply.error().errorDescription());
    setRegenerating(std::nullopt);
}

QCoro::Task<> BrowserProjectModel::setActive(BrowserTestSuite suite, bool active)
{
    // Copied first, because the suite is moved in the same call and C++ doesn't fix the order in
    // which arguments are evaluated.
    const RowId id = suite.id;
    return editSuite(
        id, [active](const BrowserTestSuite &) { return projectActiveBody(active); }, std::move(suite),
        ShownText::ours(tr("Couldn't update the suite")));
}

QCoro::Task<> BrowserProjectModel::removeScenario(BrowserTestScenario scenario, BrowserTestSuite suite)
{
    const RowId id = suite.id;
    return editSuite(
        id,
        [removed = scenario.id](
            const BrowserTestSuite &current) { return projectScenariosBody(current, removed); },
        std::move(suite), ShownText::ours(tr("Couldn't remove the scenario")));
}

QCoro::Task<> BrowserProjectModel::editSuite(RowId suiteId,
    std::function<JSONValue(const BrowserTestSuite &)> body, BrowserTestSuite fallback, ShownText failure)
{
    QPointer self(this);
    // Waits for the suite's turn. If a model that is gone ends the wait, m_suiteEdits is gone too,
    // so nothing is given back.
    if (!co_await m_suiteEdits.take(suiteId.key()) || !self)
        co_return;
    const qsizetype listed = suiteIndex(suiteId.key());
    // Built only now, from the listed suite. After two quick removals of 1 and 2 from 1, 2, 3, the
    // second sees 2, 3 and sends 3; built from the suite at the click it would send 1, 3 and bring
    // 1 back. The fallback serves a suite that has left the list.
    const JSONValue sent = body(listed >= 0 ? m_suites[listed] : fallback);
    const auto reply = co_await BrowserRequests::get<BrowserSuiteReply>(
        m_app, projectSuiteRequest("PUT", suiteId.wire(), sent), suiteId.wire());
    if (!self)
        co_return;
    if (reply || reply.error().isUnreadableAnswer())
        applySuiteReply(suiteId, reply);
    else
        m_actionError.show(failure, reply.error().errorDescription());
    // Given back after the reply is in the list, so the next edit builds on it, and after a
    // failure too, or later edits of this suite would keep waiting.
    m_suiteEdits.giveBack(suiteId.key());
}

qsizetype BrowserProjectModel::suiteIndex(const QString &id) const
{
    for (qsizetype i = 0; i < m_suites.size(); ++i)
        if (m_suites[i].id.key() == id)
            return i;
    return -1;
}

// The action was done: an answer that names no whole suite of that id reloads the list.
void BrowserProjectModel::applySuiteReply(
    const RowId &suiteId, const std::expected<BrowserSuiteReply, RunnerError> &suite)
{
    if (!suite) {
        reloadSuites(); // no suite of defaults, nor another suite, goes into the list
        return;
    }
    const qsizetype at = suiteIndex(suiteId.key());
    if (at < 0)
        return; // the suite left the list meanwhile
    QList<BrowserTestSuite> suites = m_suites;
    suites[at] = suite->record;
    setSuites(std::move(suites));
}

} // namespace Pelorin
