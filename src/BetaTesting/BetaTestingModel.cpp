/*
 * Keeps the Beta Testing page's list of webapps in step with the runner and steers what the page
 * shows. start() hooks up events, deep links and the stored pane; from then on finished runs,
 * edits and deletions lead to reload(), which hands load() to m_load so that a newer load
 * supersedes an older one. Results reach the views through signals, while visible() filters and
 * sorts a copy on demand. Navigation is a stack of BetaRoute values, pushed singly or replaced as
 * a whole.
 */
#include "BetaTesting/BetaTestingModel.h"
#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"

#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "BetaTesting/BetaRequests.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEvent.h"
#include "TestingKit/TestingRules.h"
#include "TestingKit/TestingSort.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace Pelorin {

// ---- routes ----

BetaRoute BetaRoute::forProject(BetaProject project)
{
    // The factories start from a default route and fill in just what their kind uses. Equality
    // compares all members, so a stray value in an unused one would make two routes to the same
    // place differ.
    BetaRoute route;
    route.kind = Kind::Project;
    route.project = std::move(project);
    return route;
}

BetaRoute BetaRoute::run(QString runId, std::optional<Outside> title)
{
    BetaRoute route;
    route.kind = Kind::Run;
    route.id = std::move(runId);
    route.title = std::move(title);
    return route;
}

BetaRoute BetaRoute::finding(QString runId, QString findingId)
{
    // A finding is addressed by two ids: id holds the run, findingId the finding within it.
    BetaRoute route;
    route.kind = Kind::Finding;
    route.id = std::move(runId);
    route.findingId = std::move(findingId);
    return route;
}

BetaRoute BetaRoute::report(QString runId, std::optional<Outside> title)
{
    BetaRoute route;
    route.kind = Kind::Report;
    route.id = std::move(runId);
    route.title = std::move(title);
    return route;
}

BetaRoute BetaRoute::compare(QString projectId, std::optional<QString> runA, std::optional<QString> runB)
{
    BetaRoute route;
    route.kind = Kind::Compare;
    route.id = std::move(projectId);
    route.runA = std::move(runA);
    route.runB = std::move(runB);
    return route;
}

std::optional<BetaRoute> BetaRoute::fromVariant(const QVariant &value)
{
    // The exact type is checked first because value() gives a default route on a mismatch, which
    // would pass for a real Project route.
    if (value.metaType() != QMetaType::fromType<BetaRoute>())
        return std::nullopt;
    return value.value<BetaRoute>();
}

size_t qHash(const BetaRoute &r, size_t seed)
{
    // The leading 1 or 0 records whether the text is there, so an absent title and an empty one
    // feed different input to the hash.
    const auto optional
        = [](size_t s, const auto &text) { return text ? qHashMulti(s, 1, *text) : qHashMulti(s, 0); };
    seed = qHashMulti(seed, int(r.kind));
    // Hashes just the members that the kind uses. Those left out can't break the rule that equal
    // routes hash alike. Compare leaves the switch and is hashed by the last line.
    switch (r.kind) {
    case BetaRoute::Kind::Project:
        return qHash(r.project, seed);
    case BetaRoute::Kind::Run:
    case BetaRoute::Kind::Report:
        return optional(qHashMulti(seed, r.id), r.title);
    case BetaRoute::Kind::Finding:
        return qHashMulti(seed, r.id, r.findingId);
    case BetaRoute::Kind::Compare:
        break;
    }
    return optional(optional(qHashMulti(seed, r.id), r.runA), r.runB);
}

// ---- panes ----

const QList<BetaPane> &BetaPanes::all()
{
    static const QList<BetaPane> panes { BetaPane::Webapps, BetaPane::Triage, BetaPane::Knowledge,
        BetaPane::Age, BetaPane::Overview };
    return panes;
}

// These texts are also what setPane() stores, so changing one makes a stored choice unknown to
// fromLabel(), which then gives Webapps.
QString BetaPanes::label(BetaPane pane)
{
    switch (pane) {
    case BetaPane::Webapps:
        return QStringLiteral("Webapps");
    case BetaPane::Triage:
        return QStringLiteral("Triage");
    case BetaPane::Knowledge:
        return QStringLiteral("Knowledge Base");
    case BetaPane::Age:
        return QStringLiteral("Finding Age");
    case BetaPane::Overview:
        break;
    }
    return QStringLiteral("Overview");
}

BetaPane BetaPanes::fromLabel(const QString &text)
{
    for (BetaPane pane : all())
        if (label(pane) == text)
            return pane;
    return BetaPane::Webapps;
}

// ---- cell texts ----

QString BetaTesting::scheduleText(const std::optional<Outside> &cron)
{
    if (!cron)
        return QStringLiteral("On");
    // The expression must match a preset to the character; a cron that is merely equivalent is
    // shown as its own text.
    for (const TestingCron::Preset &preset : TestingCron::presets())
        if (preset.expression == cron->wire())
            return preset.label;
    return cron->row();
}

QString BetaTesting::reliabilityText(std::optional<double> score)
{
    // NaN has to be caught here, as it compares false with 1 and would go on to the whole-number
    // branch.
    if (!score || std::isnan(*score))
        return QStringLiteral("—");
    // Exactly 1 still counts as a fraction, so it reads as a full percentage and not as a score of
    // 1. A score of 87.4 goes past this and shows as 87.
    if (*score <= 1)
        return Fmt::percent(*score);
    const std::optional<qint64> whole = wholeScore(score);
    return whole ? QString::number(*whole) : QStringLiteral("—");
}

// ---- model ----

BetaTestingModel::BetaTestingModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_toast(app.clock())
{ }

BetaTestingModel::~BetaTestingModel() = default;

void BetaTestingModel::start()
{
    // When this gives false, the connections below aren't made, so they can't be doubled.
    if (!m_events.start(
            this, m_app.events(), [this] { return reload(); },
            [this](RunnerEvent event) { return handle(std::move(event)); }))
        return;
    connect(&m_app.deepLinks(), &DeepLinks::changed, this,
        [this](DeepLinks::Target target) { takeDeepLink(int(target)); });
    // Catches a pane setting changed elsewhere, not just through setPane().
    connect(&m_app.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key == BetaPanes::setting.name())
            Q_EMIT paneChanged();
    });
    // A link set before the connection above has already signalled, so pending ones are fetched by
    // hand. Later ones replace the stack, so with several pending the finding wins over the
    // report, and the report over the run.
    for (DeepLinks::Target target :
        { DeepLinks::Target::BetaTestRun, DeepLinks::Target::BetaTestReport, DeepLinks::Target::BetaFinding })
        takeDeepLink(int(target));
}

void BetaTestingModel::takeDeepLink(int raw)
{
    DeepLinks &links = m_app.deepLinks();
    const auto target = DeepLinks::Target(raw);
    QVariantList routes;
    if (target == DeepLinks::Target::BetaFinding) {
        const std::optional<DeepLinks::Finding> finding = links.betaFinding();
        if (!finding)
            return;
        // The link is cleared before navigating, so it is used once. Should clearing it signal a
        // change, the nested call finds nothing and returns. The finding was copied out above and
        // outlives this.
        links.setBetaFinding(std::nullopt);
        routes = { BetaRoute::finding(finding->runId, finding->findingId).toVariant() };
    } else if (target == DeepLinks::Target::BetaTestRun || target == DeepLinks::Target::BetaTestReport) {
        const std::optional<QString> runId = links.id(target);
        if (!runId)
            return;
        links.setId(target, std::nullopt);
        routes = { BetaRoute::run(*runId).toVariant() };
        // The report is laid over its run: a link to the report of r7 gives the stack Run r7,
        // Report r7, and going back leads to the run.
        if (target == DeepLinks::Target::BetaTestReport)
            routes.append(BetaRoute::report(*runId).toVariant());
    } else {
        return;
    }
    setPane(BetaPane::Webapps);
    m_path.setRoutes(std::move(routes));
}

BetaPane BetaTestingModel::pane() const
{
    // The pane has no member of its own; the stored label is the single source, read afresh on
    // each call.
    return BetaPanes::fromLabel(m_app.defaults().get(BetaPanes::setting));
}

void BetaTestingModel::setPane(BetaPane pane)
{
    // Must be read before the setting is written, or the comparison below would find no change.
    const BetaPane before = this->pane();
    m_app.defaults().set(BetaPanes::setting, BetaPanes::label(pane));
    if (before != pane)
        Q_EMIT paneChanged();
}

void BetaTestingModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

// ---- table state ----

void BetaTestingModel::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    Q_EMIT filterChanged();
}

void BetaTestingModel::sortBy(SortKey key)
{
    QList<SortRule> order = m_sortOrder;
    SortRule rule { key, Qt::AscendingOrder };
    // A key that isn't first starts ascending, even if it already has a rule further down. From
    // LastTested descending, a click on Name gives Name ascending, LastTested descending; a second
    // click turns Name to descending; a click on LastTested then gives LastTested ascending, Name
    // descending.
    if (!order.isEmpty() && order.first().key == key)
        rule.order = order.first().order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    // The key's old rule is removed before the new one goes in front, so a key never appears twice
    // and earlier clicks remain as tie-breakers.
    order.removeIf([key](const SortRule &r) { return r.key == key; });
    order.prepend(rule);
    setSortOrder(std::move(order));
}

void BetaTestingModel::setSortOrder(QList<SortRule> order)
{
    if (m_sortOrder == order)
        return;
    m_sortOrder = std::move(order);
    Q_EMIT filterChanged();
}

void BetaTestingModel::setSelection(QSet<QString> ids)
{
    if (m_selection == ids)
        return;
    m_selection = std::move(ids);
    Q_EMIT selectionChanged();
}

QList<BetaProject> BetaTestingModel::visible() const
{
    QList<BetaProject> rows;
    rows.reserve(m_projects.size());
    for (const BetaProject &project : m_projects) {
        // Under the user's locale, as a search field reads; accents still count.
        if (m_search.isEmpty() || project.name.wire().contains(m_search, Qt::CaseInsensitive)
            || project.url.wire().contains(m_search, Qt::CaseInsensitive))
            rows.append(project);
    }
    // Gives a negative, zero or positive number for ascending order. Names and URLs are compared
    // by character code, unlike the search above, so "Zoo" comes before "apple".
    const auto compare = [](SortKey key, const BetaProject &a, const BetaProject &b) -> int {
        switch (key) {
        case SortKey::Name:
            return QString::compare(a.name.wire(), b.name.wire());
        case SortKey::Url:
            return QString::compare(a.url.wire(), b.url.wire());
        case SortKey::Runs:
            return TestingSort::threeWay(a.totalRuns, b.totalRuns);
        case SortKey::LastTested:
            break;
        }
        return TestingSort::threeWay(a.lastTestedSortKey(), b.lastTestedSortKey());
    };
    // A stable sort leaves webapps that tie under the rules in the order of the reply, so rows
    // don't jump between calls.
    std::stable_sort(rows.begin(), rows.end(), [&](const BetaProject &a, const BetaProject &b) {
        return TestingSort::before(m_sortOrder, [&](auto key) { return compare(key, a, b); });
    });
    return rows;
}

std::optional<BetaProject> BetaTestingModel::selected() const
{
    if (m_selection.size() != 1)
        return std::nullopt;
    // The selected id may belong to a webapp that is no longer listed, in which case this gives
    // nothing.
    return actedOn(m_selection);
}

std::optional<BetaProject> BetaTestingModel::actedOn(const QSet<QString> &ids) const
{
    // Walks the list rather than the ids because a QSet has no dependable order. The search isn't
    // considered, so a webapp filtered out of the table can still be found.
    for (const BetaProject &project : m_projects)
        if (ids.contains(project.id.key()))
            return project;
    return std::nullopt;
}

ShownText BetaTestingModel::subtitle() const
{
    const qsizetype count = m_projects.size();
    return ShownText::ours(counted(count, u"webapp", u"webapps"));
}

void BetaTestingModel::openProject(const BetaProject &project)
{
    m_path.push(BetaRoute::forProject(project).toVariant());
}

void BetaTestingModel::quickRunStarted(const BetaProject &project, const QString &runId)
{
    m_path.setRoutes(
        { BetaRoute::forProject(project).toVariant(), BetaRoute::run(runId, project.name).toVariant() });
}

QCoro::Task<> BetaTestingModel::created(QString id)
{
    QPointer self(this);
    co_await reload();
    if (!self)
        co_return;
    // Looks through the list as it stands after the reload. If the load failed or the webapp isn't
    // in it, the stack stays as it was.
    for (const BetaProject &project : m_projects) {
        if (project.id.key() == id) {
            m_path.setRoutes({ BetaRoute::forProject(project).toVariant() });
            co_return;
        }
    }
}

QCoro::Task<> BetaTestingModel::edited()
{
    // Shown before the reload, since the save has already succeeded and a failed load doesn't undo
    // it.
    m_toast.show(ShownText::ours(QStringLiteral("Webapp saved")));
    co_await reload();
}

// ---- loading ----

QCoro::Task<> BetaTestingModel::reload()
{
    co_await m_load.run([this](CancellationToken cancel) { return load(cancel); });
}

void BetaTestingModel::refresh()
{
    detach(reload());
}

QCoro::Task<> BetaTestingModel::load(CancellationToken cancel)
{
    QPointer self(this);
    setLoadState(LoadState::loading());
    HttpRequest request = BetaRequests::make("GET", { QStringLiteral("projects") }, std::nullopt, cancel);
    auto list = co_await BetaRequests::get<BetaProjectsReply>(m_app, std::move(request));
    // A cancelled load leaves without touching the state, not even to end "loading", because the
    // load that replaced it sets that. The self test comes first, as nothing else may be used once
    // the model is gone.
    if (!self || cancel.isCancelled())
        co_return;
    if (!list) {
        // Returns before m_projects is assigned, so the last good list stays on show beside the
        // failure.
        setLoadState(LoadState::failed(BetaRequests::failureText(list.error())));
        co_return;
    }
    QList<BetaProject> projects = std::move(list->items);
    // Comparing first avoids a signal when a reload brings the same list. The list is replaced
    // before the state turns to loaded, so whoever reacts to that state sees the new webapps.
    if (m_projects != projects) {
        m_projects = std::move(projects);
        Q_EMIT projectsChanged();
    }
    setLoadState(LoadState::loaded());
}

// ---- actions ----

void BetaTestingModel::retryAction()
{
    // The old error is cleared before the action runs again, so a new failure isn't wiped.
    m_actionError.clear();
    m_retry.run();
}

QCoro::Task<> BetaTestingModel::remove(BetaProject project)
{
    QPointer self(this);
    HttpRequest request = BetaRequests::make("DELETE", { QStringLiteral("projects"), project.id.wire() });
    const auto reply = co_await BetaRequests::act(m_app, std::move(request));
    if (!self)
        co_return;
    if (!reply) {
        // The webapp is captured by value, since the retry may run long after this coroutine has
        // ended.
        m_retry.set(RetryAction::after(reply.error(), [this, project] { return remove(project); }));
        m_actionError.set(ActionError(ShownText::ours(QStringLiteral("Couldn't delete the webapp")),
            BetaRequests::failureText(reply.error())));
        co_return;
    }
    // Starts from the selection at the time of the reply, so changes made during the wait are
    // kept. The deleted id is dropped before the reload, while the row itself stays until the new
    // list arrives.
    QSet<QString> selection = m_selection;
    selection.remove(project.id.key());
    setSelection(std::move(selection));
    m_toast.show(OutsideText::sentence(QStringLiteral("Deleted %1"), project.name));
    co_await reload();
}

// ---- live events ----

QCoro::Task<> BetaTestingModel::handle(RunnerEvent event)
{
    if (event.type() != u"beta_test_progress")
        co_return;
    // Progress events without a terminal status stop here, so a long run doesn't reload the list
    // at every step.
    const std::optional<Outside> status = event.status();
    if (!status || !RunnerEvent::terminalStatuses.contains(*status))
        co_return;
    // Awaited rather than detached, so this call doesn't finish before the list is up to date.
    co_await reload();
}

} // namespace Pelorin

#include "moc_BetaTestingModel.cpp"
