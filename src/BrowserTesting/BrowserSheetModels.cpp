/*
 * Drives the three sheets that save a project, start a run and generate a suite. Each checks its
 * form, turns its fields into a JSON body, sends it, and then either shows an error in the open
 * sheet or asks to be closed. The busy flag and the error they share live in the base model. A
 * sheet may be destroyed while its request is under way, so each action takes a guarded pointer
 * and a copy of its callbacks before it waits, and uses no member afterwards without checking that
 * pointer. The run sheet also loads its suites first, and its body depends on them.
 */
#include "BrowserTesting/BrowserSheetModels.h"

#include "AppModel/AppModel.h"
#include "BrowserTesting/BrowserRequests.h"
#include "Runner/RunnerClient.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"
#include "TestingKit/TestingLinks.h"
#include "TestingKit/TestingRules.h"

#include <QPointer>

namespace Pelorin {

namespace {

// An edit is a PUT that names the stored project's id in the path; without one the same body is
// POSTed to the collection as a new project.
HttpRequest browserProjectWrite(const std::optional<BrowserTestProject> &editing, JSONValue body)
{
    if (editing)
        return BrowserRequests::make(
            "PUT", { QStringLiteral("projects"), editing->id.wire() }, std::move(body));
    return BrowserRequests::make("POST", { QStringLiteral("projects") }, std::move(body));
}

HttpRequest browserSuitesGet(const QString &projectId, CancellationToken cancel)
{
    return BrowserRequests::get(
        { QStringLiteral("projects"), projectId, QStringLiteral("suites") }, std::move(cancel));
}

HttpRequest browserRunPost(const QString &projectId, JSONValue body)
{
    return BrowserRequests::make(
        "POST", { QStringLiteral("projects"), projectId, QStringLiteral("runs") }, std::move(body));
}

// Passes a timeout of its own, unlike the other requests built here.
HttpRequest browserGeneratePost(const QString &projectId, JSONValue body)
{
    return BrowserRequests::make("POST",
        { QStringLiteral("projects"), projectId, QStringLiteral("generate-suite") }, std::move(body),
        BrowserRequests::aiTimeout);
}

// A reply's suite when it holds a whole one; nothing otherwise.
std::optional<BrowserTestSuite> browserReplySuite(const std::expected<BrowserSuiteReply, RunnerError> &reply)
{
    // A failed request and a reply without a whole suite give the same empty result, so a caller
    // that must tell them apart has to look at the reply itself.
    if (!reply)
        return std::nullopt;
    return reply->record;
}

} // namespace

BrowserSheetModel::BrowserSheetModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{ }

// Signals even when the error is the same as before, unlike setBusy(). An empty value clears the
// error.
void BrowserSheetModel::setError(std::optional<ShownText> error)
{
    m_error = std::move(error);
    Q_EMIT changed();
}

void BrowserSheetModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

// ---- project ----

BrowserProjectSheetModel::BrowserProjectSheetModel(
    AppModel &app, std::optional<BrowserTestProject> editing, OnSave onSave, QObject *parent)
    : BrowserSheetModel(app, parent)
    , m_editing(std::move(editing))
    , m_onSave(std::move(onSave))
{ }

ShownText BrowserProjectSheetModel::title() const
{
    return ShownText::ours(isEdit() ? tr("Edit Project") : tr("New Browser Testing Project"));
}

ShownText BrowserProjectSheetModel::actionTitle() const
{
    return ShownText::ours(isEdit() ? tr("Save") : tr("Create"));
}

// Leaves a new project's form at its defaults. For an edit, a mode this code does not know falls
// back to the built-in one, and a missing branch is filled in as "main".
void BrowserProjectSheetModel::fill()
{
    if (!m_editing)
        return;
    const BrowserTestProject &p = *m_editing;
    // The form edits the project as stored: the same characters go back.
    name = p.name.wire();
    description = p.description.value_or(Outside()).wire();
    appUrl = p.appUrl.wire();
    mode = browserProjectMode(p.mode.wire()).value_or(BrowserProjectMode::BuiltIn);
    projectDir = p.projectDir.value_or(Outside()).wire();
    const QList<BrowserRunnerKind> kinds = p.runners();
    runners = QSet<BrowserRunnerKind>(kinds.begin(), kinds.end());
    githubRepo = p.githubRepo.value_or(Outside()).wire();
    githubBranch = p.githubBranch.value_or(Outside(QStringLiteral("main"))).wire();
    env = EnvVars::rows(p.envVars);
    touch();
}

// The name is trimmed for the check only: one of nothing but spaces is refused, while " Shop "
// passes and body() sends it with its spaces. The folder counts only when needsFolder() asks for
// it.
bool BrowserProjectSheetModel::isValid() const
{
    if (trimmedHorizontally(name).isEmpty())
        return false;
    if (!TestingLinks::hasHost(appUrl))
        return false;
    if (needsFolder() && projectDir.isEmpty())
        return false;
    return !runners.isEmpty() && EnvVars::isValid(env);
}

JSONValue BrowserProjectSheetModel::body() const
{
    QStringList enabled;
    // Walks the fixed list of kinds rather than the set, whose order is not defined, so the same
    // choice gives the same body.
    for (BrowserRunnerKind kind : allBrowserRunnerKinds)
        if (runners.contains(kind))
            enabled.append(rawValue(kind));
    // A folder typed earlier is sent as empty text when needsFolder() no longer holds; the form
    // field itself keeps it.
    return JSONValue::object({
        { QStringLiteral("name"), name },
        { QStringLiteral("description"), description },
        { QStringLiteral("appUrl"), appUrl },
        { QStringLiteral("mode"), rawValue(mode) },
        { QStringLiteral("projectDir"), needsFolder() ? projectDir : QString() },
        { QStringLiteral("enabledRunners"), JSONValue::strings(enabled) },
        { QStringLiteral("githubRepo"), githubRepo },
        { QStringLiteral("githubBranch"), githubBranch },
        { QStringLiteral("envVars"), EnvVars::json(env) },
    });
}

QCoro::Task<> BrowserProjectSheetModel::save()
{
    if (!canSave())
        co_return;
    // Both are taken before the first wait, because this object may be gone when the reply
    // arrives.
    QPointer self(this);
    const OnSave onSave = m_onSave;
    setBusy(true);
    const auto reply = co_await BrowserRequests::act(m_app, browserProjectWrite(m_editing, body()));
    if (!reply) {
        if (self) {
            setError(reply.error().errorDescription());
            setBusy(false);
        }
        co_return;
    }
    // The project is stored by now, so the callback runs even when the sheet is gone. It is
    // awaited before the close, which keeps an open sheet busy until it is done.
    if (onSave)
        co_await onSave();
    // Checked again, since the sheet can also go away during the callback.
    if (!self)
        co_return;
    Q_EMIT closeRequested();
    setBusy(false);
}

// ---- run ----

BrowserRunSheetModel::BrowserRunSheetModel(AppModel &app, BrowserTestProject project,
    std::optional<QString> preselectedSuite, Callbacks callbacks, QObject *parent)
    : BrowserSheetModel(app, parent)
    , m_project(std::move(project))
    , m_preselected(std::move(preselectedSuite))
    , m_callbacks(std::move(callbacks))
{ }

void BrowserRunSheetModel::loadSuites()
{
    // Relies on the project having at least one runner, as first() needs a list that is not empty.
    runner = m_project.runners().first();
    touch();
    m_load.start([this](CancellationToken cancel) { return fetchSuites(cancel); });
}

// Loads again without touching the runner, so a choice made since loadSuites() stays.
void BrowserRunSheetModel::retrySuites()
{
    m_load.start([this](CancellationToken cancel) { return fetchSuites(cancel); });
}

QCoro::Task<> BrowserRunSheetModel::fetchSuites(CancellationToken cancel)
{
    QPointer self(this);
    auto reply = co_await BrowserRequests::get<BrowserSuitesReply>(
        m_app, browserSuitesGet(m_project.id.wire(), cancel));
    // A cancelled load must not write, or its late answer could replace that of a newer one.
    if (!self || cancel.isCancelled())
        co_return;
    // Built-in tests only, and the sheet says why no suite is offered.
    if (!reply) {
        m_suitesState = LoadState::failed(reply.error().errorDescription());
        touch();
        co_return;
    }
    m_suitesState = LoadState::loaded();
    QList<BrowserTestSuite> suites = std::move(reply->items);
    suites.removeIf([](const BrowserTestSuite &s) { return !s.isActive; });
    m_suites = std::move(suites);
    // The wanted suite counts only if it is among the active ones just loaded. If it has been
    // switched off, the first suite is chosen instead and useSuite stays as it was; with no suites
    // at all the choice is empty.
    const bool preselected = m_preselected
        && std::any_of(m_suites.begin(), m_suites.end(),
            [&](const BrowserTestSuite &s) { return s.id.key() == *m_preselected; });
    if (preselected) {
        useSuite = true;
        suiteId = m_preselected;
    } else {
        suiteId = m_suites.isEmpty() ? std::nullopt : std::optional(m_suites.first().id.key());
    }
    touch();
}

JSONValue BrowserRunSheetModel::body() const
{
    QList<JSONValue::Member> members {
        { QStringLiteral("runner"), rawValue(runner) },
        { QStringLiteral("headed"), headed },
    };
    if (suiteMode()) {
        QString kindText = QStringLiteral("smoke-test");
        QString wireId;
        // suiteId holds the suite's key, while the request needs its wire id, so the suite is
        // looked up. Without a match wireId stays empty, which start() checks before sending.
        for (const BrowserTestSuite &suite : m_suites)
            if (suite.id.key() == *suiteId) {
                // A "regression" suite is started as "full-regression"; any other type keeps
                // "smoke-test".
                if (suite.suiteType == u"regression")
                    kindText = QStringLiteral("full-regression");
                wireId = suite.id.wire();
                break;
            }
        members.append({ QStringLiteral("suiteId"), wireId });
        members.append({ QStringLiteral("testKind"), kindText });
    } else {
        members.append({ QStringLiteral("testKind"), rawValue(kind) });
        members.append({ QStringLiteral("updateSnapshots"), updateSnapshots });
    }
    return JSONValue::object(std::move(members));
}

QCoro::Task<> BrowserRunSheetModel::start()
{
    if (!canStart())
        co_return;
    QPointer self(this);
    const Callbacks callbacks = m_callbacks;
    if (suiteMode() && body()["suiteId"].string().value_or(QString()).isEmpty()) {
        // A suite the runner gave no id: no start names it.
        setError(ShownText::ours(HttpFailure::refusalText(HttpFailure::Kind::MissingSegment)));
        co_return;
    }
    setBusy(true);
    const auto reply = co_await BrowserRequests::get<TestingStart::StartedRun>(
        m_app, browserRunPost(m_project.id.wire(), body()));
    // An error that doneUnread() accepts is not treated as a failure: the start went through and
    // only its answer could not be read. It goes on to the check for a run id.
    if (!reply && !TestingRequests::doneUnread(reply.error())) {
        if (self) {
            setError(reply.error().errorDescription());
            setBusy(false);
        }
        co_return;
    }
    const std::optional<QString> runId = TestingStart::runId(reply);
    if (!runId) {
        // The runner took the start without naming the run: the page shows it once it reloads.
        if (callbacks.reloadPresenter)
            callbacks.reloadPresenter();
        if (self) {
            setError(TestingText::noRunId());
            setBusy(false);
        }
        co_return;
    }
    // Only the closing depends on the sheet. The callback below comes from the copy and gets the
    // run's id even when the sheet has gone in the meantime.
    if (self) {
        Q_EMIT closeRequested();
        setBusy(false);
    }
    if (callbacks.started)
        callbacks.started(*runId);
}

ShownText BrowserRunSheetModel::suiteLabel(const BrowserTestSuite &suite)
{
    // A suite named Checkout with 12 scenarios at version 3 reads "Checkout · 12 scenarios · v3".
    return OutsideText::sentence(
        QStringLiteral("%1 · %2 scenarios · v%3"), suite.name, suite.scenarios.size(), suite.version);
}

// ---- generate ----

BrowserGenerateSheetModel::BrowserGenerateSheetModel(
    AppModel &app, BrowserTestProject project, OnGenerated onGenerated, QObject *parent)
    : BrowserSheetModel(app, parent)
    , m_project(std::move(project))
    , m_onGenerated(std::move(onGenerated))
{
    githubRepo = m_project.githubRepo.value_or(Outside()).wire();
}

// Checks just the input that the chosen source uses. For a repository "owner/repo" passes and
// "repo" does not; a diff must not be empty; other sources need nothing more.
bool BrowserGenerateSheetModel::canGenerate() const
{
    if (busy())
        return false;
    if (source == u"github-repo" && !githubRepo.contains(u'/'))
        return false;
    if (source == u"git-diff" && gitDiff.isEmpty())
        return false;
    return true;
}

JSONValue BrowserGenerateSheetModel::body() const
{
    QList<JSONValue::Member> members {
        { QStringLiteral("source"), source },
        { QStringLiteral("suiteType"), suiteType },
    };
    // Each extra field goes along with its own source only, so a diff typed before switching to
    // the repository is not sent.
    if (source == u"github-repo")
        members.append({ QStringLiteral("githubRepo"), githubRepo });
    if (source == u"git-diff")
        members.append({ QStringLiteral("gitDiff"), gitDiff });
    return JSONValue::object(std::move(members));
}

QCoro::Task<> BrowserGenerateSheetModel::generate()
{
    if (!canGenerate())
        co_return;
    QPointer self(this);
    const OnGenerated onGenerated = m_onGenerated;
    setBusy(true);
    // Clears the error of an earlier try, so it does not stay on show during this one.
    setError(std::nullopt);
    // A generation answered without a whole suite was done: the project reloads its suites.
    const auto reply = co_await BrowserRequests::get<BrowserSuiteReply>(
        m_app, browserGeneratePost(m_project.id.wire(), body()));
    // An unreadable answer passes this check and is handled like a success: the sheet closes, and
    // the callback is given no suite.
    if (!reply && !reply.error().isUnreadableAnswer()) {
        if (self) {
            setError(reply.error().errorDescription());
            setBusy(false);
        }
        co_return;
    }
    if (self) {
        Q_EMIT closeRequested();
        setBusy(false);
    }
    if (onGenerated)
        onGenerated(browserReplySuite(reply));
}

} // namespace Pelorin
