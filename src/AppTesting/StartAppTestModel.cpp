/*
 * Holds the form for starting an app test run, collects the scenario names it can be narrowed to,
 * and posts the start. loadScenarioNames fills the known names and selects them all; setChosen and
 * chooseAll then change that selection, which canStart checks and runBody turns into a filter.
 * Requests go through get, and each coroutine checks after every await that the model still
 * exists. A failed start leaves an error and a retry action, while success ends in the started
 * signal with the run's id.
 */
#include "AppTesting/StartAppTestModel.h"

#include "Shared/OutsideText.h"
#include "TestingKit/AppTestScenarios.h"

#include "AppTesting/AppTestRequests.h"
#include "Charts/StaleFigures.h"
#include "Runner/RunnerClient.h"
#include "Shared/UrlPath.h"
#include "TestingKit/TestingRules.h"

#include <QPointer>
#include <QRegularExpression>

namespace Pelorin {

namespace {

using NamedResults = ListUnder<"results", NamedResult>;

} // namespace

StartAppTestModel::StartAppTestModel(WFRunnerLink runner, AppTestProject project, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_project(std::move(project))
{
    // Without environments the form keeps its default; canStart refuses an empty one.
    if (!m_project.environments.isEmpty())
        m_form.environment = m_project.environments.first().name.wire();
    m_form.viewports = m_project.defaultViewports;
}

void StartAppTestModel::setChosen(const QString &name, bool on)
{
    // Names outside the known list are ignored, so the chosen set stays a subset of it, which the
    // size comparison in runBody relies on. A call that would change nothing emits nothing.
    if (!m_known.contains(name) || m_chosen.contains(name) == on)
        return;
    if (on)
        m_chosen.insert(name);
    else
        m_chosen.remove(name);
    Q_EMIT changed();
}

void StartAppTestModel::chooseAll(bool all)
{
    m_chosen = all ? QSet<QString>(m_known.begin(), m_known.end()) : QSet<QString>();
    Q_EMIT changed();
}

void StartAppTestModel::clearError()
{
    // The retry action is dropped even when no error is shown; the signal is sent only if an error
    // was removed.
    m_retry.clear();
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT changed();
}

void StartAppTestModel::retry()
{
    // Copied first, because clearError empties m_retry before the action runs.
    RetryAction again = m_retry;
    clearError();
    again.run();
}

std::optional<qint64> StartAppTestModel::wholeNumber(const QString &text)
{
    // Checked before the conversion because toLongLong also accepts surrounding spaces: "+12"
    // gives 12, while " 12" and "12a" give nothing.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Digits beyond the qint64 range, such as 9223372036854775808, match the pattern but fail
    // here.
    return ok ? std::optional(value) : std::nullopt;
}

bool StartAppTestModel::canStart() const
{
    // An empty PR number is fine, but one that is typed must be whole, even for a dry run. With
    // the filter on, at least one name must be chosen.
    return !m_starting && !m_form.environment.isEmpty()
        && (m_form.prNumber.isEmpty() || wholeNumber(m_form.prNumber))
        && (!m_form.filterOn || !m_chosen.isEmpty());
}

JSONValue StartAppTestModel::runBody() const
{
    // A dry run sends the environment alone; the mode, PR number, viewports and filter are left
    // out.
    QList<JSONValue::Member> members { { QStringLiteral("environment"), JSONValue(m_form.environment) } };
    if (m_form.dryRun)
        return JSONValue::object(std::move(members));
    members.append({ QStringLiteral("generationMode"), JSONValue(m_form.mode) });
    if (const std::optional<qint64> pr
        = m_form.prNumber.isEmpty() ? std::nullopt : wholeNumber(m_form.prNumber))
        members.append({ QStringLiteral("prNumber"), JSONValue(*pr) });
    if (!m_form.viewports.isEmpty())
        members.append({ QStringLiteral("viewports"), TestingViewport::requestJSON(m_form.viewports) });
    // A full selection sends no filter. With three known names and two chosen, those two are sent
    // in the order of m_known, since a QSet has no stable order.
    if (m_form.filterOn && m_chosen.size() < m_known.size()) {
        QStringList names;
        for (const QString &name : m_known) {
            if (m_chosen.contains(name))
                names.append(name);
        }
        members.append({ QStringLiteral("scenarioFilter"), JSONValue::strings(names) });
    }
    return JSONValue::object(std::move(members));
}

template<class Reply>
QCoro::Task<std::expected<Reply, RunnerError>> StartAppTestModel::get(QByteArray method, UrlPath path,
    std::optional<JSONValue> body, QList<HttpQueryItem> query, CancellationToken cancel)
{
    HttpRequest request
        = AppTestRequests::request(std::move(path), std::move(cancel), std::move(method), std::move(body));
    request.query = std::move(query);
    return TestingRequests::get<Reply>(m_runner, std::move(request));
}

namespace {

// Puts the common root in front: "projects", id, "runs" becomes app-testing, projects, id, runs.
UrlPath startPath(QStringList segments)
{
    segments.prepend(QStringLiteral("app-testing"));
    return UrlPath::segments(segments);
}

} // namespace

// Gathers names from the enabled saved scenarios and from the last run's results. A failed read
// doesn't stop the others, but cancellation or the model's destruction ends the load with the
// names, selection and state untouched.
QCoro::Task<> StartAppTestModel::loadScenarioNames(CancellationToken cancel)
{
    QPointer self(this);
    const QString id = m_project.id.wire();
    QStringList names;
    UrlPath scenariosPath
        = startPath(QStringList { QStringLiteral("projects"), id, QStringLiteral("scenarios") });
    const QList<HttpQueryItem> noQuery;
    const auto saved
        = co_await get<AppTestScenarioList>("GET", std::move(scenariosPath), std::nullopt, noQuery, cancel);
    // The model may have been destroyed during the await, so self is tested before any member is
    // used. The token is the coroutine's own copy and stays readable.
    if (!self || cancel.isCancelled())
        co_return;
    // Each read that fails (or holds no list) is named with why: the names offered are then not all
    // there are.
    QStringList unread;
    QList<ShownText> reasons;
    // Two reads failing for the same reason list both parts but give the reason once.
    const auto failed = [&](const QString &part, const RunnerError &error) {
        unread.append(part);
        if (const ShownText reason = AppTestRequests::failureText(error); !reasons.contains(reason))
            reasons.append(reason);
    };
    if (const auto &list = saved; !list) {
        failed(QStringLiteral("saved scenarios"), list.error());
    } else {
        for (const AppTestSavedScenario &scenario : list->items) {
            if (scenario.isEnabled)
                names.append(scenario.name.wire());
        }
    }
    UrlPath runsPath = startPath(QStringList { QStringLiteral("projects"), id, QStringLiteral("runs") });
    QList<HttpQueryItem> latest;
    // Only the first item is used below, so one run is enough.
    latest.append(HttpQueryItem { QStringLiteral("limit"), QStringLiteral("1") });
    const auto runList
        = co_await get<AppTestRunList>("GET", std::move(runsPath), std::nullopt, std::move(latest), cancel);
    if (!self || cancel.isCancelled())
        co_return;
    if (!runList)
        failed(QStringLiteral("the last run"), runList.error());
    // A last run without an id has no results to ask for.
    if (runList && !runList->items.isEmpty() && !runList->items.first().id.isMade()) {
        UrlPath resultsPath = startPath(QStringList {
            QStringLiteral("runs"), runList->items.first().id.wire(), QStringLiteral("results") });
        const auto results
            = co_await get<NamedResults>("GET", std::move(resultsPath), std::nullopt, noQuery, cancel);
        if (!self || cancel.isCancelled())
            co_return;
        if (const auto &list = results; !list) {
            failed(QStringLiteral("the last run's results"), list.error());
        } else {
            for (const NamedResult &result : list->items)
                if (result.scenarioName)
                    names.append(result.scenarioName->wire());
        }
    }
    // The first occurrence stays: saved A, B and results B, C give A, B, C.
    names.removeDuplicates();
    // A partial failure marks the state as failed, yet the names that were read are still offered.
    m_namesState = unread.isEmpty() ? LoadState::loaded()
                                    : LoadState::failed(OutsideText::lines(
                                        QList { ShownText::ours(StaleFigures::unread(unread)) } + reasons));
    m_known = names;
    // Each completed load selects everything again, replacing earlier choices.
    m_chosen = QSet<QString>(names.begin(), names.end());
    Q_EMIT changed();
}

QCoro::Task<> StartAppTestModel::start()
{
    // Blocks a second start while one is in flight. canStart is not consulted here, so checking
    // the form is up to the caller.
    if (m_starting)
        co_return;
    QPointer self(this);
    m_starting = true;
    Q_EMIT changed();
    // The path and the body are both built from the form before the request is awaited, so later
    // edits don't affect a start already under way.
    const QString action = m_form.dryRun ? QStringLiteral("dry-run") : QStringLiteral("runs");
    UrlPath path = startPath(QStringList { QStringLiteral("projects"), m_project.id.wire(), action });
    const QList<HttpQueryItem> noQuery;
    const CancellationToken never;
    const auto reply
        = co_await get<TestingStart::StartedRun>("POST", std::move(path), runBody(), noQuery, never);
    if (!self)
        co_return;
    m_starting = false;
    // An error accepted by doneUnread is not reported as a failed start here; it goes on to the
    // run id check below.
    if (!reply && !TestingRequests::doneUnread(reply.error())) {
        m_error = AppTestRequests::failureText(reply.error());
        // The retry calls start again, which reads the form as it stands then.
        m_retry.set(RetryAction::after(reply.error(), [this] { return start(); }));
        Q_EMIT changed();
        co_return;
    }
    // A reply that names no run is no start the sheet can vouch for: it stays open and says so.
    const std::optional<QString> runId = TestingStart::runId(reply);
    if (!runId) {
        m_error = AppTestRequests::noRunIdText();
        m_retry.set([this] { return start(); });
    }
    // Sent with m_starting already false and any error set, ahead of started.
    Q_EMIT changed();
    if (runId)
        Q_EMIT started(*runId);
}

} // namespace Pelorin
