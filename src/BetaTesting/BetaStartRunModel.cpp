/*
 * Turns the start form into a JSON request, posts it and hands the new run's id to the opener.
 * Edits change m_form and emit changed(), while config() and body() read the form only at the
 * moment start() builds its request. loadTests() fills a fallback list that setTestId() and
 * selectedTest() search through testList(). Both coroutines check after their await that the model
 * still exists before they touch a member.
 */
#include "BetaTesting/BetaStartRunModel.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaRequests.h"
#include "BetaTesting/BetaWebappEditorModel.h"
#include "Runner/RunnerClient.h"
#include "TestingKit/TestingRules.h"

#include <QPointer>

namespace Pelorin {

const QStringList &BetaStartRunModel::browserIds()
{
    static const QStringList ids { QStringLiteral("chromium"), QStringLiteral("firefox"),
        QStringLiteral("webkit") };
    return ids;
}

const QList<std::pair<QString, QString>> &BetaStartRunModel::liveViews()
{
    static const QList<std::pair<QString, QString>> modes {
        { QStringLiteral("Screenshot stream"), QStringLiteral("screenshot_stream") },
        { QStringLiteral("Visible browser window"), QStringLiteral("headed") },
        { QStringLiteral("Chrome DevTools"), QStringLiteral("cdp") },
        { QStringLiteral("Video recording"), QStringLiteral("video") },
        { QStringLiteral("Off"), QStringLiteral("off") },
    };
    return modes;
}

const QList<std::pair<QString, QString>> &BetaStartRunModel::throttles()
{
    static const QList<std::pair<QString, QString>> profiles {
        { QStringLiteral("Normal"), QString() },
        { QStringLiteral("Fast 3G"), QStringLiteral("fast3g") },
        { QStringLiteral("Slow 3G"), QStringLiteral("slow3g") },
    };
    return profiles;
}

BetaStartRunModel::BetaStartRunModel(AppModel &app, BetaProject project, QList<BetaTest> tests,
    std::optional<BetaTest> preselected, std::function<void(const QString &)> onStart, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_project(std::move(project))
    , m_tests(std::move(tests))
    , m_onStart(std::move(onStart))
{
    // Nothing can be connected yet, so the changed() that apply() emits here reaches no one, and
    // the first values have to be read from form(). The preselected test need not be in the list:
    // its id is stored anyway, but selectedTest() finds nothing until the list holds it.
    if (preselected)
        apply(*preselected);
}

void BetaStartRunModel::edit(const std::function<void(Form &)> &change)
{
    change(m_form);
    Q_EMIT changed();
}

void BetaStartRunModel::setTestId(const QString &id)
{
    // Stored before the search, so an unknown id stays in the form too. A match returns early
    // because apply() has already emitted changed(), which keeps it to one signal per choice.
    m_form.testId = id;
    for (const BetaTest &test : testList()) {
        if (test.id == id) {
            apply(test);
            return;
        }
    }
    Q_EMIT changed();
}

void BetaStartRunModel::apply(const BetaTest &test)
{
    m_form.testId = test.id.wire();
    // The limits and the viewports are optional in a test and the three checks are not. After a
    // test with 5 pages, choosing one without a page limit leaves 5, not the form's initial 20,
    // while the checks are overwritten each time.
    if (test.maxPages)
        m_form.maxPages = *test.maxPages;
    if (test.maxInteractions)
        m_form.maxInteractions = *test.maxInteractions;
    m_form.edgeCases = test.testEdgeCases;
    m_form.accessibility = test.testAccessibility;
    m_form.performance = test.testPerformance;
    if (!test.viewports.isEmpty())
        m_form.viewports = test.viewports;
    Q_EMIT changed();
}

void BetaStartRunModel::setBrowser(const QString &id, bool on)
{
    if (!browserIds().contains(id))
        return;
    // A removal needs at least two chosen browsers, so with only chromium chosen, switching it off
    // changes nothing. changed() is still emitted then, which lets a listener show the stored
    // choice again.
    if (on)
        m_form.browsers.insert(id);
    else if (m_form.browsers.size() >= 2)
        m_form.browsers.remove(id);
    Q_EMIT changed();
}

std::optional<BetaTest> BetaStartRunModel::selectedTest() const
{
    if (m_form.testId.isEmpty())
        return std::nullopt;
    for (const BetaTest &test : testList())
        if (test.id == m_form.testId)
            return test;
    return std::nullopt;
}

QCoro::Task<> BetaStartRunModel::loadTests(CancellationToken cancel)
{
    // Only the page's own tests stop the request; a list loaded here earlier does not, and a later
    // successful call replaces it.
    if (!m_tests.isEmpty())
        co_return;
    QPointer self(this);
    HttpRequest request = BetaRequests::make("GET",
        { QStringLiteral("projects"), m_project.id.wire(), QStringLiteral("tests") }, std::nullopt, cancel);
    m_testsState = LoadState::loading();
    auto list = co_await BetaRequests::get<BetaTestsReply>(m_app, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    if (!list) {
        // A quick run still starts; the sheet says why no test is offered.
        m_testsState = LoadState::failed(BetaRequests::failureText(list.error()));
        Q_EMIT changed();
        co_return;
    }
    m_loadedTests = std::move(list->items);
    m_testsState = LoadState::loaded();
    Q_EMIT changed();
}

std::optional<qint64> BetaStartRunModel::maxDurationMs() const
{
    const std::optional<qint64> minutes = BetaWebappEditing::wholeNumber(m_form.maxMinutes);
    // Past 2^53 a JSON number no longer holds every millisecond.
    constexpr qint64 exact = qint64(1) << 53;
    // The bound is checked before multiplying, so the product cannot overflow. 2^53 / 60000 rounds
    // down to 150119987579 minutes, the largest value accepted; 30 minutes gives 1800000.
    if (!minutes || *minutes > exact / 60000 || *minutes < -exact / 60000)
        return std::nullopt;
    return *minutes * 60000;
}

bool BetaStartRunModel::timeLimitReadable() const
{
    // maxDurationMs() gives nothing both for an empty field and for an unusable one, so emptiness
    // is tested on its own: a blank field means no limit and must not block Start.
    return m_form.maxMinutes.isEmpty() || maxDurationMs().has_value();
}

JSONValue BetaStartRunModel::config() const
{
    // A visible browser window cannot be headless, so this live view sends headless as false
    // whatever the form's own switch says.
    const bool headed = m_form.liveView == u"headed";
    QStringList browsers;
    // Walks the fixed list because a QSet has no dependable order: webkit and chromium chosen in
    // any order are sent as chromium, webkit.
    for (const QString &id : browserIds())
        if (m_form.browsers.contains(id))
            browsers.append(id);
    QList<JSONValue::Member> members {
        { QStringLiteral("liveViewMode"), JSONValue(m_form.liveView) },
        { QStringLiteral("maxPages"), JSONValue::number(double(m_form.maxPages)) },
        { QStringLiteral("maxInteractions"), JSONValue::number(double(m_form.maxInteractions)) },
        { QStringLiteral("testEdgeCases"), JSONValue(m_form.edgeCases) },
        { QStringLiteral("testAccessibility"), JSONValue(m_form.accessibility) },
        { QStringLiteral("testPerformance"), JSONValue(m_form.performance) },
        { QStringLiteral("enableVisualRegression"), JSONValue(m_form.visualRegression) },
        { QStringLiteral("headless"), JSONValue(!headed && m_form.headless) },
        { QStringLiteral("browsers"), JSONValue::strings(browsers) },
    };
    if (!m_form.viewports.isEmpty())
        members.append({ QStringLiteral("viewports"), TestingViewport::requestJSON(m_form.viewports) });
    if (!m_form.throttle.isEmpty())
        members.append({ QStringLiteral("networkThrottle"), JSONValue(m_form.throttle) });
    // The objective stays in the form while a test is chosen, so it is sent again once the choice
    // goes back to none.
    if (m_form.testId.isEmpty() && !m_form.objective.isEmpty())
        members.append({ QStringLiteral("objective"), JSONValue(m_form.objective) });
    QList<JSONValue::Member> budget;
    if (const std::optional<qint64> ms = maxDurationMs())
        budget.append({ QStringLiteral("maxDurationMs"), JSONValue::number(double(*ms)) });
    if (m_form.stopOnCritical)
        budget.append({ QStringLiteral("stopOnCritical"), JSONValue(true) });
    // With neither a time limit nor stopOnCritical the runBudget member is left out rather than
    // sent empty.
    if (!budget.isEmpty())
        members.append({ QStringLiteral("runBudget"), JSONValue::object(std::move(budget)) });
    return JSONValue::object(std::move(members));
}

JSONValue BetaStartRunModel::body() const
{
    QList<JSONValue::Member> members { { QStringLiteral("config"), config() } };
    // Geo drops only the id; the options apply() copied from the test still travel in config.
    if (!m_form.geo && !m_form.testId.isEmpty())
        members.append({ QStringLiteral("testId"), JSONValue(m_form.testId) });
    return JSONValue::object(std::move(members));
}

void BetaStartRunModel::clearError()
{
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT changed();
}

void BetaStartRunModel::retry()
{
    clearError();
    m_retry.run();
}

QCoro::Task<> BetaStartRunModel::start()
{
    if (!canStart())
        co_return;
    QPointer self(this);
    // Set before the await, so canStart() refuses a second start while this one is under way.
    m_starting = true;
    Q_EMIT changed();
    HttpRequest request = BetaRequests::make("POST",
        { QStringLiteral("projects"), m_project.id.wire(),
            m_form.geo ? QStringLiteral("geo-test") : QStringLiteral("runs") },
        body());
    const auto reply = co_await BetaRequests::get<TestingStart::StartedRun>(m_app, std::move(request));
    if (!self)
        co_return;
    m_starting = false;
    // An error for which doneUnread() holds is not treated as a failed start: it goes on to the
    // run id check below.
    if (!reply && !TestingRequests::doneUnread(reply.error())) {
        const RunnerError &error = reply.error();
        m_retry.set(RetryAction::after(error, [this] { return start(); }));
        m_error = error.isServer() && error.message().contains(u"No geo regions")
            ? ShownText::ours(
                QStringLiteral("Add a geo region (Geo Regions tab) before starting a geo-distributed run."))
            : BetaRequests::failureText(error);
        Q_EMIT changed();
        co_return;
    }
    // A reply that names no run is no start the sheet can vouch for: it stays open and says so.
    const std::optional<QString> runId = TestingStart::runId(reply);
    if (!runId)
        m_error = TestingText::noRunId();
    // Emitted on both outcomes, since m_starting has changed even when no error was set.
    Q_EMIT changed();
    if (!runId)
        co_return;
    Q_EMIT closeRequested();
    if (m_onStart)
        m_onStart(*runId);
}

} // namespace Pelorin

#include "moc_BetaStartRunModel.cpp"
